#include "intro/IntroPlayer.h"

#include <SDL.h>

#include "VideoDecoder.h"
#include "core/TovRendererChoice.h"
#include "core/TovVideoStart.h"

#include <cstdlib>
#include <cstring>

namespace intro {

namespace {

// Everything the player holds; released in reverse order whatever happened.
// The video system stays up for the program: SDL started a second time in one
// process now and then lands on an invisible driver although a display is there.
struct Player {
    introvideo::VideoDecoder decoder{introvideo::PixelLayout::Yuv420};
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool shown = false;

    ~Player() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

// False when Escape was pressed or the window was closed.
bool pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT)
            return false;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)
            return false;
    }
    return true;
}

bool showFrame(Player& p, double pts, Uint32 start) {
    // Wait for the frame's time, polling the keyboard in short steps.
    for (;;) {
        if (!pumpEvents())
            return false;
        const double now = (SDL_GetTicks() - start) / 1000.0;
        if (now >= pts)
            break;
        const double wait = pts - now;
        SDL_Delay(Uint32(wait > 0.02 ? 20 : wait * 1000.0 + 1));
    }
    const uint8_t* const* planes = p.decoder.planes();
    const int* pitches = p.decoder.pitches();
    SDL_UpdateYUVTexture(p.texture, nullptr, planes[0], pitches[0], planes[1], pitches[1], planes[2], pitches[2]);
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(p.renderer, &ww, &wh);
    // Fit the picture into the screen keeping its shape.
    SDL_Rect dst{0, 0, ww, wh};
    const double aspect = double(p.decoder.width()) / double(p.decoder.height());
    if (ww > 0 && wh > 0) {
        if (double(ww) / wh > aspect) {
            dst.w = int(wh * aspect);
            dst.x = (ww - dst.w) / 2;
        } else {
            dst.h = int(ww / aspect);
            dst.y = (wh - dst.h) / 2;
        }
    }
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
    SDL_RenderCopy(p.renderer, p.texture, nullptr, &dst);
    // The window comes up with its first picture: made, its renderer started and the
    // first frame decoded while it was hidden, it never stands black or empty.
    if (!p.shown) {
        SDL_ShowWindow(p.window);
        p.shown = true;
    }
    SDL_RenderPresent(p.renderer);
    return true;
}

} // namespace

bool introSkipped(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "--no-intro") == 0)
            return true;
    const char* env = std::getenv("DOPPELKOPF_NO_INTRO");
    return env && *env && std::strcmp(env, "0") != 0;
}

int playIntroVideo() {
    Player p;
    if (const int failed = p.decoder.open("intro.wmv"))
        return failed;

    // Without a display the program says why when it starts.
    if (!TovEngine::startVisibleVideo().empty())
        return -8;
    // Made for GL where a graphics card draws, SDL need not make the window again for its
    // GL renderer; without one the window never loads GL (its library stays for good).
    const Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    const bool card = TovEngine::tovGraphicsDevicePresent();
    p.window = SDL_CreateWindow("Doppelkopf", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768,
                                flags | (card ? SDL_WINDOW_OPENGL : 0));
    if (!p.window && card) // a display without GL: the renderer takes what there is
        p.window = SDL_CreateWindow("Doppelkopf", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768, flags);
    if (!p.window)
        return -8;
    bool software = false;
    p.renderer = TovEngine::tovCreateWindowRenderer(p.window, 0, software);
    if (!p.renderer)
        return -8;
    p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, p.decoder.width(),
                                  p.decoder.height());
    if (!p.texture)
        return -8;
    SDL_ShowCursor(SDL_DISABLE);

    const Uint32 start = SDL_GetTicks();
    double pts = 0.0;
    while (p.decoder.nextFrame(pts) && showFrame(p, pts, start)) {
    }
    SDL_ShowCursor(SDL_ENABLE);
    return 0;
}

} // namespace intro
