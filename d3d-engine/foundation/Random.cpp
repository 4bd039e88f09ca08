/*
 * Draws from one file-wide generator state that kissSeed resets and the range functions advance;
 * kissRandom with a caller's own state leaves it alone. Equal results on peers need the same seed
 * and the same calls in the same order. The last two functions are plain arithmetic without random
 * state.
 */
#include "Random.h"

#include <cmath>

namespace Velkor {

namespace {
KissState engineState;
constexpr double kDivisor = 4294967295.0;
} // namespace

uint32_t kissRandom(KissState& state) {
    state.y ^= state.y << 13;
    state.y ^= state.y >> 17;
    state.y ^= state.y << 5;
    state.x = 69069u * state.x + 12345u;
    const uint64_t t = 698769069ull * state.z + state.carry;
    state.z = static_cast<uint32_t>(t);
    state.carry = static_cast<uint32_t>(t >> 32);
    return state.x + state.y + state.z;
}

uint32_t kissRandom() { return kissRandom(engineState); }

KissState kissState() { return engineState; }

double kissRandomRange(const double& min, const double& max) {
    const uint32_t r = kissRandom();
    return (static_cast<double>(r) / kDivisor) * (max - min) + min;
}

float kissRandomRangeF(const float& min, const float& max) {
    const uint32_t r = kissRandom();
    volatile float ratio = static_cast<float>(r) / static_cast<float>(4294967295u);
    return ratio * (max - min) + min;
}

// Equal ends return without a draw, so the stream does not advance. For 1 and 7 the sum runs from
// 1.5 to 6.5, truncated to 1..6.
int kissRandomInt(const unsigned& min, const unsigned& max) {
    if (min == max) return static_cast<int>(min);
    const uint32_t r = kissRandom();
    volatile float span = static_cast<float>(max) - 1.0f - static_cast<float>(min);
    return static_cast<int>(static_cast<double>(span) * (static_cast<double>(r) / kDivisor) + min + 0.5);
}

void kissSeed(unsigned seed) {
    engineState = KissState{};
    // Seed 0 becomes 1, so both give the same stream.
    engineState.x = seed == 0 ? 1 : seed;
}

double powInt(double x, int n) {
    double result = 1.0;
    // Widening before the negation keeps the lowest int from overflowing.
    unsigned long long bits = n < 0 ? static_cast<unsigned long long>(-static_cast<long long>(n)) : n;
    while (bits) {
        if (bits & 1) result *= x;
        x *= x;
        bits >>= 1;
    }
    return n < 0 ? 1.0 / result : result;
}

double roundToDecimals(const double& value, const int& decimals) {
    // Negative decimals truncate the factor to 0, which returns value unchanged.
    const double factor = std::trunc(powInt(10.0, decimals));
    if (factor == 0) return value;
    if (value >= 0) return std::floor(value * factor + 0.5) / factor;
    return std::ceil(value * factor - 0.5) / factor;
}

} // namespace Velkor
