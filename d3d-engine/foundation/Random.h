#pragma once
// The engine's one pseudo-random stream (KISS), bit-exact across machines:
// peers seed it alike before a deal.

#include <cstdint>

namespace Velkor {

uint32_t kissRandom();
double kissRandomRange(const double& min, const double& max);
float kissRandomRangeF(const float& min, const float& max);
// Between min and max - 1; the two ends come half as often as inner values.
int kissRandomInt(const unsigned& min, const unsigned& max);
void kissSeed(unsigned seed);
double powInt(double x, int n);
double roundToDecimals(const double& value, const int& decimals);

} // namespace Velkor
