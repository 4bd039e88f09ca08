/*
 * Supplies the time and the sleeping for code that calls tickCount and sleepMs, from SDL unless
 * setClock has put other functions in place. FakeClock installs two lambdas over one shared
 * counter, so a sleep returns at once and shows in the next reading.
 */
#include "VelkorClock.h"

#include <SDL.h>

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
    return SDL_GetTicks64();
}

void sleepMs(uint32_t milliseconds) {
    if (sleepSource()) {
        sleepSource()(milliseconds);
        return;
    }
    SDL_Delay(milliseconds);
}

void setClock(std::function<uint64_t()> ticks, std::function<void(uint32_t)> sleep) {
    tickSource() = std::move(ticks);
    sleepSource() = std::move(sleep);
}

bool clockReplaced() { return static_cast<bool>(sleepSource()); }

// Both lambdas hold this object's address, so it must outlive their use: call uninstall before it
// goes.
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
