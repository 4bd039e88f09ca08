/*
 * Engine clock and sleep with one replaceable function for each. While no replacement is set,
 * calls go to SDL, or to videostart for the event wait.
 */
#include "core/TovClock.h"

#include "VideoStart.h"

#include <SDL.h>

namespace TovEngine {

namespace {
std::function<uint32_t()>& tickSource() {
    static std::function<uint32_t()> source;
    return source;
}
std::function<void(uint32_t)>& delayFunction() {
    static std::function<void(uint32_t)> delay;
    return delay;
}
} // namespace

uint32_t tovTicks() {
    auto& src = tickSource();
    return src ? src() : SDL_GetTicks();
}

void tovDelay(uint32_t ms) {
    auto& d = delayFunction();
    if (d)
        d(ms);
    else
        SDL_Delay(ms);
}

void tovWaitForEvent(uint32_t ms) {
    auto& d = delayFunction();
    // A replaced sleep must not block for real; pumping first matters because SDL_HasEvents sees
    // only what is already queued.
    if (d) {
        SDL_PumpEvents();
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            d(ms);
        return;
    }
    videostart::waitForEvent(ms);
}

void setTovTickSource(std::function<uint32_t()> source) { tickSource() = std::move(source); }
void setTovDelayFunction(std::function<void(uint32_t)> delay) { delayFunction() = std::move(delay); }

} // namespace TovEngine
