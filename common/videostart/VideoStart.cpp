#include "VideoStart.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace videostart {

namespace {

bool invisible(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

const char* const fromADesktop =
    "Start the program from a desktop session (or over ssh with X forwarding, ssh -X).\n";

} // namespace

std::string startVisibleVideo() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool askedByName = asked && *asked;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!invisible(driver) || (askedByName && std::strstr(asked, driver))) return {};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    } else if (askedByName) {
        return std::string("Cannot open a window with the video driver \"") + asked + "\": " + SDL_GetError() + "\n" +
               fromADesktop;
    }

    const char* x11 = setting("DISPLAY");
    const char* wayland = setting("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// GCC 12 follows std::string's copy of one constant text onto the other into the
// small-string buffer the string has already left, and calls it out of bounds.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
        return std::string("Cannot open a window: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n") +
               fromADesktop;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
    // A display is named, so the fallback was SDL's choice, not the machine's: an
    // X server now and then hangs up on a connection made right after another one
    // closed. Ask the real drivers by name, a few times, before blaming the display.
    const std::string drivers = x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland";
    std::string error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) SDL_Delay(20);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!started) error = SDL_GetError();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started) return {};
    }
    return std::string("Cannot open a window: the display ") + (x11 ? x11 : wayland) + " could not be opened (" +
           error + ").\n" + fromADesktop;
}

void waitForEvent(uint32_t ms) {
    // The invisible drivers' events only come from this process's other threads or a
    // signal, so a look every ten milliseconds answers as soon and keeps a still screen still.
    if (invisible(SDL_GetCurrentVideoDriver())) {
        constexpr uint32_t kLookMs = 10;
        const uint64_t until = SDL_GetTicks64() + ms;
        for (;;) {
            SDL_PumpEvents();
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
            const uint64_t now = SDL_GetTicks64();
            if (now >= until) return;
            SDL_Delay(static_cast<uint32_t>(std::min<uint64_t>(kLookMs, until - now)));
        }
    }
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

} // namespace videostart
