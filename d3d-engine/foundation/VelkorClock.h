#pragma once
// The engine's millisecond tick counter and sleep, replaceable by tests.

#include <cstdint>
#include <functional>

namespace Velkor::platform {

uint64_t tickCount();
void sleepMs(uint32_t milliseconds);

// Installs a fake clock (both together); empty functions restore the real one.
void setClock(std::function<uint64_t()> ticks, std::function<void(uint32_t)> sleep);
// True while a fake clock is installed: waits must then go through its sleep.
bool clockReplaced();

// A manual clock: sleeping advances it, tests move it on by hand.
struct FakeClock {
    uint64_t now = 1000;
    uint64_t slept = 0;
    uint64_t advancePerRead = 0; // lets loops that never sleep see time pass
    void install();
    static void uninstall();
};

} // namespace Velkor::platform
