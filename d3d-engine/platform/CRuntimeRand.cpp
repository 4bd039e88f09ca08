/*
 * Draws numbers from one shared state, so reseeding replays a sequence: from 1 the first draw is
 * 41.
 */
#include "CRuntimeRand.h"

#include <cstdint>

namespace Velkor::platform {

namespace {
uint32_t& state() {
    static uint32_t value = 1;
    return value;
}
} // namespace

int runtimeRand() {
    state() = state() * 214013u + 2531011u;
    return static_cast<int>((state() >> 16) & 0x7FFF);
}

void runtimeSrand(unsigned seed) { state() = seed; }

} // namespace Velkor::platform
