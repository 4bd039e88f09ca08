/*
 * Answers questions about display 0 through SDL and holds the one adapter the program uses. Each
 * query first makes sure SDL video is running, and falls back to an empty list or fixed sizes when
 * it is not. displayAdapter creates the SDL adapter on demand, while setDisplayAdapter swaps in
 * another one.
 */
#include "DisplayAdapter.h"

#include "VideoStart.h"

#include <SDL.h>

namespace Velkor::platform {

namespace {

D3DFORMAT formatOf(Uint32 sdlFormat) {
    switch (sdlFormat) {
    // SDL's RGB888 is a 32-bit format with an unused top byte, hence X8R8G8B8.
    case SDL_PIXELFORMAT_RGB888: return D3DFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_ARGB8888: return D3DFMT_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB565: return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_ARGB2101010: return D3DFMT_A2R10G10B10;
    case SDL_PIXELFORMAT_RGB555: return D3DFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555: return D3DFMT_A1R5G5B5;
    default: return D3DFMT_UNKNOWN;
    }
}

bool videoUp() {
    // Video is started only if it is not up yet; an empty result counts as success.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 || videostart::startVisibleVideo().empty();
}

class SdlDisplayAdapter : public DisplayAdapter {
public:
    std::vector<D3DDISPLAYMODE> modes(D3DFORMAT format) override {
        std::vector<D3DDISPLAYMODE> out;
        if (!videoUp()) return out;
        const int count = SDL_GetNumDisplayModes(0);
        // A failed count is negative, so the loop does not run and the list stays empty.
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0 || formatOf(mode.format) != format) continue;
            if (mode.w <= 0 || mode.h <= 0) continue;
            D3DDISPLAYMODE m;
            m.Width = static_cast<uint32_t>(mode.w);
            m.Height = static_cast<uint32_t>(mode.h);
            // SDL reports 0 for an unknown rate; 60 stands in.
            m.RefreshRate = mode.refresh_rate > 0 ? static_cast<uint32_t>(mode.refresh_rate) : 60;
            m.Format = format;
            out.push_back(m);
        }
        return out;
    }
    void desktopSize(uint32_t& width, uint32_t& height) override {
        SDL_DisplayMode mode;
        if (videoUp() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            width = static_cast<uint32_t>(mode.w);
            height = static_cast<uint32_t>(mode.h);
        } else {
            width = 1024;
            height = 768;
        }
    }
    void workArea(int& width, int& height) override {
        SDL_Rect area;
        if (videoUp() && SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0) {
            width = area.w;
            height = area.h;
        } else {
            uint32_t w = 0, h = 0;
            // Without usable bounds the whole desktop serves, which itself falls back to 1024 by
            // 768.
            desktopSize(w, h);
            width = static_cast<int>(w);
            height = static_cast<int>(h);
        }
    }
};

std::unique_ptr<DisplayAdapter>& installed() {
    static std::unique_ptr<DisplayAdapter> adapter;
    return adapter;
}

} // namespace

DisplayAdapter& displayAdapter() {
    if (!installed()) installed() = std::make_unique<SdlDisplayAdapter>();
    return *installed();
}

// Destroys the previous adapter, so references taken from displayAdapter before this call are
// dead.
void setDisplayAdapter(std::unique_ptr<DisplayAdapter> adapter) { installed() = std::move(adapter); }

} // namespace Velkor::platform
