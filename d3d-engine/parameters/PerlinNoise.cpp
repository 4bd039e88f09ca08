#include "PerlinNoise.h"

#include <cmath>
#include <cstdint>

namespace Velkor {

namespace {

constexpr double kPi = 3.141592653589793;

int wrappedAdd(int value, int step) {
    return static_cast<int>(static_cast<uint32_t>(value) + static_cast<uint32_t>(step));
}

// Truncation toward zero into the 32-bit lattice; coordinates beyond its
// range wrap around it, and what is not a number stands at 0.
int latticeCell(double coordinate, double& fraction) {
    if (!std::isfinite(coordinate)) {
        fraction = 0;
        return 0;
    }
    const double whole = std::trunc(coordinate);
    fraction = coordinate - whole;
    const double wrapped = std::fmod(whole, 4294967296.0);
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(wrapped)));
}

} // namespace

int latticeNoise2D(int i, int j, int seed) {
    const uint32_t m = static_cast<uint32_t>(i) + 57u * static_cast<uint32_t>(j) + static_cast<uint32_t>(seed);
    const uint32_t k = m ^ (m << 13);
    const uint32_t h = k * (k * k * 15731u + 789221u) - 771171059u;
    return (h & 0x40000000u) ? 0 : 1;
}

double smoothedNoise2D(int i, int j, const int& seed) {
    const int left = wrappedAdd(i, -1), right = wrappedAdd(i, 1);
    const int below = wrappedAdd(j, -1), above = wrappedAdd(j, 1);
    const double sides =
        (latticeNoise2D(right, j, seed) + latticeNoise2D(left, j, seed) + latticeNoise2D(i, below, seed) +
         latticeNoise2D(i, above, seed)) *
        0.125;
    const double corners =
        (latticeNoise2D(right, below, seed) + latticeNoise2D(left, below, seed) + latticeNoise2D(left, above, seed) +
         latticeNoise2D(right, above, seed)) *
        0.0625;
    return sides + corners + latticeNoise2D(i, j, seed) * 0.25;
}

double interpolatedNoise2D(double x, double z, const int& seed) {
    double fx = 0, fz = 0;
    const int ix = latticeCell(x, fx);
    const int iz = latticeCell(z, fz);
    const double wx = (1 - std::cos(fx * kPi)) * 0.5;
    const double wz = (1 - std::cos(fz * kPi)) * 0.5;
    const int ix1 = wrappedAdd(ix, 1), iz1 = wrappedAdd(iz, 1);
    const double a = smoothedNoise2D(ix, iz, seed) * (1 - wx) + smoothedNoise2D(ix1, iz, seed) * wx;
    const double b = smoothedNoise2D(ix, iz1, seed) * (1 - wx) + smoothedNoise2D(ix1, iz1, seed) * wx;
    return a * (1 - wz) + b * wz;
}

double perlinNoise2D(const double& x, const double& z, const double& persistence, const int& octaves,
                     const int& seed) {
    if (octaves <= 0) return 0;
    const int count = octaves > kMaxPerlinOctaves ? kMaxPerlinOctaves : octaves;
    double total = 0, weight = 0, frequency = 1, amplitude = 1;
    for (int octave = 0; octave < count; ++octave) {
        weight += amplitude;
        total += interpolatedNoise2D(x * frequency, z * frequency, seed) * amplitude;
        frequency *= 2;
        amplitude *= persistence;
    }
    // Negative or enormous persistences can cancel or overflow the weights.
    const double result = total / weight;
    return std::isfinite(result) ? result : 0;
}

} // namespace Velkor
