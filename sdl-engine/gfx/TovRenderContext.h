#pragma once
// The record handed to every render call.

#include "core/TovGeometry.h"

#include <cstdint>

struct SDL_Renderer;
struct SDL_Window;

namespace TovEngine {

class TovSpriteRenderer;
class TovTextTextureFactory;
class TovLocalization;

// Draw modulation made on the renderer (alpha 1, white, blended); not the sprite renderer's state.
struct TovDrawState {
    SDL_Renderer* renderer = nullptr;
    double alpha = 1.0;
    TovColor color{1.0, 1.0, 1.0};
    int32_t blendMode = 1;

    TovDrawState() = default;
    explicit TovDrawState(SDL_Renderer* r) : renderer(r) {}
};

// None of the pointers is owned.
struct TovRenderContext {
    SDL_Renderer* renderer = nullptr;
    SDL_Window* window = nullptr;
    TovSpriteRenderer* spriteRenderer = nullptr;
    TovDrawState* drawState = nullptr;
    TovTextTextureFactory* textTextureFactory = nullptr;
    TovLocalization* localization = nullptr;
    int32_t logicalWidth = 0;
    int32_t logicalHeight = 0;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    bool landscape = true;

    TovRenderContext() = default;
    TovRenderContext(SDL_Renderer* r, SDL_Window* w, TovSpriteRenderer* s, TovDrawState* d,
                     TovTextTextureFactory* t, TovLocalization* l)
        : renderer(r), window(w), spriteRenderer(s), drawState(d), textTextureFactory(t), localization(l) {}

    void setSizes(int32_t lw, int32_t lh, int32_t ww, int32_t wh) {
        logicalWidth = lw; logicalHeight = lh; windowWidth = ww; windowHeight = wh;
    }
};

} // namespace TovEngine
