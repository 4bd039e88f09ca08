#pragma once
// Octave noise over hashed lattice values: deterministic for a seed, no
// tables, results in [0, 1]. Integer hashing wraps in unsigned 32 bits.

namespace Velkor {

// Octaves beyond this add nothing a float can show and only cost time.
constexpr int kMaxPerlinOctaves = 32;

// The lattice value at (i, j): exactly 0 or 1.
int latticeNoise2D(int i, int j, int seed);
// The lattice value blurred with its eight neighbours: [0, 1] in steps of 1/16.
double smoothedNoise2D(int i, int j, const int& seed);
// One octave, cosine-interpolated between the smoothed lattice values; cells
// are found by truncation toward zero, so cell 0 serves both sides of 0.
double interpolatedNoise2D(double x, double z, const int& seed);
// The amplitude-weighted mean of the octaves (frequency 2^o, amplitude
// persistence^o). Octave counts of 0 or less give 0; counts above
// kMaxPerlinOctaves are held there.
double perlinNoise2D(const double& x, const double& z, const double& persistence, const int& octaves,
                     const int& seed);

} // namespace Velkor
