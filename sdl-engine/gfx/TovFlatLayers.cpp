#include "gfx/TovFlatLayers.h"

#include "gfx/TovTexture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace TovEngine {

namespace {

// Flat pictures larger than this are not worth keeping (and guard against bad rectangles).
constexpr int kMaxSide = 2048;

SDL_Rect pixels(const TovRect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

uint64_t rectKey(const SDL_Rect& r) {
    return (uint64_t(uint16_t(r.x)) << 48) | (uint64_t(uint16_t(r.y)) << 32) | (uint64_t(uint16_t(r.w)) << 16) |
           uint64_t(uint16_t(r.h));
}

// The smallest margin inside which a width x height ARGB picture is wholly opaque, or -1
// when the opaque inside is too small to be worth a second picture.
int opaqueInset(const std::vector<Uint32>& argb, int width, int height) {
    const int rings = (std::min(width, height) + 1) / 2;
    // ring d: the pixels d away from the nearest edge
    std::vector<char> ringOpaque(size_t(rings), 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((argb[size_t(y) * size_t(width) + size_t(x)] >> 24) != 0xff)
                ringOpaque[size_t(std::min({x, y, width - 1 - x, height - 1 - y}))] = 0;
    int inset = rings;
    while (inset > 0 && ringOpaque[size_t(inset - 1)])
        --inset;
    return inset <= std::min(width, height) / 4 ? inset : -1;
}

} // namespace

TovFlatLayers::Picture::~Picture() = default;

TovFlatLayers::TovFlatLayers(int makesPerFrame, size_t maxPictures)
    : makesPerFrame(makesPerFrame), makesLeft(makesPerFrame), maxPictures(maxPictures) {}

TovFlatLayers::~TovFlatLayers() = default;

void TovFlatLayers::clear() { pictures.clear(); }

bool TovFlatLayers::worthwhile(SDL_Renderer* renderer) {
    if (renderer != askedRenderer) {
        SDL_RendererInfo info;
        askedRenderer = renderer;
        askedWorthwhile = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                          std::strcmp(info.name, "software") == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    }
    return askedWorthwhile;
}

const TovFlatLayers::Picture* TovFlatLayers::find(SDL_Renderer* renderer, const std::vector<Layer>& layers, int width, int height) {
    if (!renderer || layers.empty() || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    if (renderer != pictureRenderer) {
        pictures.clear();
        pictureRenderer = renderer;
    }
    Key key;
    key.parts.reserve(layers.size() * 3 + 1);
    key.parts.push_back((uint64_t(uint32_t(width)) << 32) | uint32_t(height));
    for (const Layer& layer : layers) {
        if (!layer.texture || !layer.texture->isReady())
            return nullptr;
        key.parts.push_back(reinterpret_cast<uintptr_t>(layer.texture));
        key.parts.push_back(layer.texture->getContentVersion());
        key.parts.push_back(rectKey(pixels(layer.source)));
    }
    auto found = pictures.find(key);
    if (found != pictures.end())
        return found->second.get();
    if (makesLeft <= 0)
        return nullptr;
    --makesLeft;
    // Pictures of textures that changed since are never asked for again: start afresh.
    if (pictures.size() >= maxPictures)
        pictures.clear();
    std::unique_ptr<Picture> picture = make(renderer, layers, width, height);
    if (!picture)
        return nullptr;
    const Picture* made = picture.get();
    pictures.emplace(std::move(key), std::move(picture));
    return made;
}

std::unique_ptr<TovFlatLayers::Picture> TovFlatLayers::make(SDL_Renderer* renderer, const std::vector<Layer>& layers,
                                                             int width, int height) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE))
        return nullptr;
    auto picture = std::make_unique<TovRenderTargetTexture>(nullptr, renderer, "flat layers", "", width, height, 32);
    picture->create(nullptr, true);
    SDL_Texture* target = picture->getSDLTexture();
    if (!target)
        return nullptr;
    // Switching targets drops the clip of the target in use: it is put back afterwards.
    SDL_Texture* savedTarget = SDL_GetRenderTarget(renderer);
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_Rect savedClip{0, 0, 0, 0};
    SDL_RenderGetClipRect(renderer, &savedClip);
    auto restore = [&] {
        SDL_SetRenderTarget(renderer, savedTarget);
        if (clipped)
            SDL_RenderSetClipRect(renderer, &savedClip);
    };
    if (SDL_SetRenderTarget(renderer, target) != 0) {
        restore();
        return nullptr;
    }
    Uint8 r0, g0, b0, a0;
    SDL_GetRenderDrawColor(renderer, &r0, &g0, &b0, &a0);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    bool drawn = true;
    for (const Layer& layer : layers) {
        SDL_Texture* t = layer.texture->getSDLTexture();
        Uint8 r, g, b, a;
        SDL_BlendMode mode;
        SDL_GetTextureColorMod(t, &r, &g, &b);
        SDL_GetTextureAlphaMod(t, &a);
        SDL_GetTextureBlendMode(t, &mode);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        const SDL_Rect src = pixels(layer.source);
        drawn = SDL_RenderCopy(renderer, t, &src, nullptr) == 0 && drawn;
        SDL_SetTextureColorMod(t, r, g, b);
        SDL_SetTextureAlphaMod(t, a);
        SDL_SetTextureBlendMode(t, mode);
    }
    // Blending into a clear picture leaves colour times coverage; blended over the frame
    // the picture must give exactly that, so its colour is divided by its coverage.
    std::vector<Uint32> argb(size_t(width) * size_t(height));
    drawn = drawn && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
    restore();
    SDL_SetRenderDrawColor(renderer, r0, g0, b0, a0);
    if (!drawn)
        return nullptr;
    for (Uint32& p : argb) {
        const Uint32 a = p >> 24;
        if (a == 0 || a == 255)
            continue;
        auto channel = [&](int shift) {
            const Uint32 c = (p >> shift) & 0xff;
            return std::min<Uint32>(255, (c * 255 + a / 2) / a) << shift;
        };
        p = (a << 24) | channel(16) | channel(8) | channel(0);
    }
    if (SDL_UpdateTexture(target, nullptr, argb.data(), width * 4) != 0)
        return nullptr;
    picture->markContentChanged();
    auto made = std::make_unique<Picture>();
    made->flat = std::move(picture);
    made->inset = opaqueInset(argb, width, height);
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    const Uint32 format = window ? SDL_GetWindowPixelFormat(window) : SDL_PIXELFORMAT_UNKNOWN;
    if (made->inset < 0 || format == SDL_PIXELFORMAT_UNKNOWN || SDL_BYTESPERPIXEL(format) != 4)
        return made;
    made->core.reset(SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height));
    std::vector<Uint32> native(argb.size());
    if (!made->core ||
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4, format, native.data(),
                          width * 4) != 0 ||
        SDL_UpdateTexture(made->core.get(), nullptr, native.data(), width * 4) != 0 ||
        SDL_SetTextureBlendMode(made->core.get(), SDL_BLENDMODE_NONE) != 0)
        made->core.reset();
    return made;
}

} // namespace TovEngine
