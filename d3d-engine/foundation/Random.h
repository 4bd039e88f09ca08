#pragma once
// The engine's one pseudo-random stream (KISS), bit-exact across machines:
// peers seed it alike before a deal.

#include <cstdint>

namespace Velkor {

// One KISS stream's state, at the published start values. A copy continues
// that stream on its own.
struct KissState {
    uint32_t x = 123456789;
    uint32_t y = 362436000;
    uint32_t z = 521288629;
    uint32_t carry = 7654321;
};

uint32_t kissRandom();
uint32_t kissRandom(KissState& state);
// Where the engine stream stands now; drawing from the copy leaves it alone.
KissState kissState();
double kissRandomRange(const double& min, const double& max);
float kissRandomRangeF(const float& min, const float& max);
// Between min and max - 1; the two ends come half as often as inner values.
int kissRandomInt(const unsigned& min, const unsigned& max);
void kissSeed(unsigned seed);
double powInt(double x, int n);
double roundToDecimals(const double& value, const int& decimals);

} // namespace Velkor
