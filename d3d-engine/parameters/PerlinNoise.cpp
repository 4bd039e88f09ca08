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
    // Inside the lattice the remainder is the whole number itself.
    const double wrapped = std::fabs(whole) < 4294967296.0 ? whole : std::fmod(whole, 4294967296.0);
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(wrapped)));
}

double cosineWeight(double fraction) { return (1 - std::cos(fraction * kPi)) * 0.5; }

// The smoothed values at the four corners of cell (ix, iz).
struct CellCorners {
    int seed = 0, ix = 0, iz = 0;
    bool known = false;
    double lowLow = 0, highLow = 0, lowHigh = 0, highHigh = 0; // (x, z)
};

void computeCorners(CellCorners& cell, int ix, int iz, int seed) {
    const int ix1 = wrappedAdd(ix, 1), iz1 = wrappedAdd(iz, 1);
    cell.seed = seed, cell.ix = ix, cell.iz = iz, cell.known = true;
    cell.lowLow = smoothedNoise2D(ix, iz, seed);
    cell.highLow = smoothedNoise2D(ix1, iz, seed);
    cell.lowHigh = smoothedNoise2D(ix, iz1, seed);
    cell.highHigh = smoothedNoise2D(ix1, iz1, seed);
}

double blendCorners(const CellCorners& cell, double wx, double wz) {
    const double a = cell.lowLow * (1 - wx) + cell.highLow * wx;
    const double b = cell.lowHigh * (1 - wx) + cell.highHigh * wx;
    return a * (1 - wz) + b * wz;
}

// Samples taken point after point over a grid (terrain fills) meet the same
// lattice cell many times in a row and only a few distinct cell fractions.
// Each thread keeps, per octave, the last cell's corners and, for all
// octaves, the cosine weights of recent fractions: the values are the ones
// computed afresh, from the same inputs by the same arithmetic.
struct OctaveMemo {
    static constexpr int kWeightSlots = 256;
    CellCorners cells[kMaxPerlinOctaves];
    double fractions[kWeightSlots];
    double weights[kWeightSlots];
    OctaveMemo() {
        for (double& fraction : fractions) fraction = std::nan(""); // matches nothing
    }

    double weight(double fraction) {
        // Fractions lie in (-1, 1); a grid's k / 2^j land in distinct slots.
        const int slot = static_cast<int>(fraction * kWeightSlots) & (kWeightSlots - 1);
        if (fractions[slot] != fraction) {
            fractions[slot] = fraction;
            weights[slot] = cosineWeight(fraction);
        }
        return weights[slot];
    }

    const CellCorners& corners(int octave, int ix, int iz, int seed) {
        CellCorners& cell = cells[octave];
        if (cell.known && cell.seed == seed && cell.iz == iz) {
            if (cell.ix == ix) return cell;
            if (wrappedAdd(cell.ix, 1) == ix) { // the next cell along x shares two corners
                const int ix1 = wrappedAdd(ix, 1), iz1 = wrappedAdd(iz, 1);
                cell.ix = ix;
                cell.lowLow = cell.highLow;
                cell.lowHigh = cell.highHigh;
                cell.highLow = smoothedNoise2D(ix1, iz, seed);
                cell.highHigh = smoothedNoise2D(ix1, iz1, seed);
                return cell;
            }
        }
        computeCorners(cell, ix, iz, seed);
        return cell;
    }
};

thread_local OctaveMemo octaveMemo;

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
    CellCorners cell;
    computeCorners(cell, ix, iz, seed);
    return blendCorners(cell, cosineWeight(fx), cosineWeight(fz));
}

double perlinNoise2D(const double& x, const double& z, const double& persistence, const int& octaves,
                     const int& seed) {
    if (octaves <= 0) return 0;
    const int count = octaves > kMaxPerlinOctaves ? kMaxPerlinOctaves : octaves;
    OctaveMemo& memo = octaveMemo;
    double total = 0, weight = 0, frequency = 1, amplitude = 1;
    for (int octave = 0; octave < count; ++octave) {
        weight += amplitude;
        // interpolatedNoise2D through the memo
        double fx = 0, fz = 0;
        const int ix = latticeCell(x * frequency, fx);
        const int iz = latticeCell(z * frequency, fz);
        const CellCorners& cell = memo.corners(octave, ix, iz, seed);
        total += blendCorners(cell, memo.weight(fx), memo.weight(fz)) * amplitude;
        frequency *= 2;
        amplitude *= persistence;
    }
    // Negative or enormous persistences can cancel or overflow the weights.
    const double result = total / weight;
    return std::isfinite(result) ? result : 0;
}

} // namespace Velkor
