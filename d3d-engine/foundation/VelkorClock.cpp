/*
 * Time reads and sleeps pass through two replaceable function slots; an empty slot falls back to
 * the steady clock or a real thread sleep. The fake clock fills both slots, so a sleep moves the
 * same counter that reads return.
 */
#include "VelkorClock.h"

#include <chrono>
#include <thread>

namespace Velkor::platform {

namespace {
std::function<uint64_t()>& tickSource() {
    static std::function<uint64_t()> source;
    return source;
}
std::function<void(uint32_t)>& sleepSource() {
    static std::function<void(uint32_t)> source;
    return source;
}
} // namespace

uint64_t tickCount() {
    if (tickSource()) return tickSource()();
    // Counted from the first read, as SDL's ticks are; the relay server reads
    // it too and has no SDL.
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void sleepMs(uint32_t milliseconds) {
    if (sleepSource()) {
        sleepSource()(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void setClock(std::function<uint64_t()> ticks, std::function<void(uint32_t)> sleep) {
    tickSource() = std::move(ticks);
    sleepSource() = std::move(sleep);
}

bool clockReplaced() { return static_cast<bool>(sleepSource()); }

// Both functions hold this object's address, so it must stay alive and in place until uninstall()
// empties the slots. With now at 1000 and advancePerRead at 5, the first read returns 1005.
void FakeClock::install() {
    setClock(
        [this] {
            now += advancePerRead;
            return now;
        },
             [this](uint32_t ms) {
                 now += ms;
                 slept += ms;
             });
}

void FakeClock::uninstall() { setClock(nullptr, nullptr); }

} // namespace Velkor::platform
