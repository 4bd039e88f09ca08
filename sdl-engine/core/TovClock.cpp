#include "core/TovClock.h"

#include <SDL.h>

#include <algorithm>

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
    if (d) {
        SDL_PumpEvents();
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            d(ms);
        return;
    }
    // The offscreen and dummy drivers cannot block for input: SDL's wait then looks every
    // millisecond. Their events only come from this process's other threads or a signal,
    // so a look every ten milliseconds answers as soon and keeps a still screen still.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        constexpr uint32_t kLookMs = 10;
        const uint64_t until = SDL_GetTicks64() + ms;
        for (;;) {
            SDL_PumpEvents();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
                return;
            const uint64_t now = SDL_GetTicks64();
            if (now >= until)
                return;
            SDL_Delay(uint32_t(std::min<uint64_t>(kLookMs, until - now)));
        }
    }
    SDL_WaitEventTimeout(nullptr, int(ms));
}

void setTovTickSource(std::function<uint32_t()> source) { tickSource() = std::move(source); }
void setTovDelayFunction(std::function<void(uint32_t)> delay) { delayFunction() = std::move(delay); }

} // namespace TovEngine
