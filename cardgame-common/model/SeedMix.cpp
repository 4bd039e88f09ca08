/*
 * Stirs three words into one seed in nine steps. Each step takes the other two words from one word
 * and XORs in a shifted neighbour, using values already changed by earlier steps, so reordering
 * the lines changes the seed.
 */
#include "model/SeedMix.h"

namespace model {

namespace {
// wrapping arithmetic on signed words, arithmetic right shift
inline int32_t sub(int32_t x, int32_t y) { return static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)); }
inline int32_t shl(int32_t x, int n) { return static_cast<int32_t>(static_cast<uint32_t>(x) << n); }
// The sign bit is copied in from the left: sar(-8192, 13) is -1, where a logical shift would give
// 524287.
inline int32_t sar(int32_t x, int n) { return x >> n; }
} // namespace

uint32_t mixSeed96(int32_t a, int32_t b, int32_t c) {
    a = sub(sub(a, b), c) ^ sar(c, 13);
    b = sub(sub(b, a), c) ^ shl(a, 8);
    c = sub(sub(c, a), b) ^ sar(b, 13);
    a = sub(sub(a, b), c) ^ sar(c, 12);
    b = sub(sub(b, a), c) ^ shl(a, 16);
    c = sub(sub(c, a), b) ^ sar(b, 5);
    a = sub(sub(a, b), c) ^ sar(c, 3);
    b = sub(sub(b, a), c) ^ shl(a, 10);
    c = sub(sub(c, a), b) ^ sar(b, 15);
    return static_cast<uint32_t>(c);
}

} // namespace model
