#include "gfx/TovFlatLayers.h"

#include "gfx/TovTexture.h"
#include "gfx/TovTurnedRect.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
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

// One copy blended plainly: the texture's own modulation is set aside for it.
bool copyPlain(SDL_Renderer* renderer, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst, double angle,
               const SDL_Point* centre) {
    Uint8 r, g, b, a;
    SDL_BlendMode mode;
    SDL_GetTextureColorMod(t, &r, &g, &b);
    SDL_GetTextureAlphaMod(t, &a);
    SDL_GetTextureBlendMode(t, &mode);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const bool drawn = (angle == 0.0 ? SDL_RenderCopy(renderer, t, src, dst)
                                     : SDL_RenderCopyEx(renderer, t, src, dst, angle, centre, SDL_FLIP_NONE)) == 0;
    SDL_SetTextureColorMod(t, r, g, b);
    SDL_SetTextureAlphaMod(t, a);
    SDL_SetTextureBlendMode(t, mode);
    return drawn;
}

// What draw() blends into a clear width x height picture, as a texture whose colours,
// blended over anything, give the same; argb holds its pixels. Null when it cannot be made.
template <typename Draw>
std::unique_ptr<TovRenderTargetTexture> drawnAlone(SDL_Renderer* renderer, int width, int height,
                                                   std::vector<Uint32>& argb, Draw draw) {
    SDL_RendererInfo info;
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE))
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
    bool drawn = draw();
    // Blending into a clear picture leaves colour times coverage; blended over the frame
    // the picture must give exactly that, so its colour is divided by its coverage.
    argb.assign(size_t(width) * size_t(height), 0);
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
    return picture;
}

// Placed pictures kept in all: the backs of every hand share one flat picture, each card
// at its own turn, and every layout puts them elsewhere.
constexpr size_t kMaxPlaced = 256;
// Room around a turned copy's corners for SDL's rounding.
constexpr int kPlaceMargin = 3;

} // namespace

TovFlatLayers::Placed::~Placed() = default;
TovFlatLayers::Picture::~Picture() = default;

TovFlatLayers::TovFlatLayers(int makesPerFrame, size_t maxPictures)
    : makesPerFrame(makesPerFrame), makesLeft(makesPerFrame), maxPictures(maxPictures) {}

TovFlatLayers::~TovFlatLayers() = default;

void TovFlatLayers::clear() {
    pictures.clear();
    placedCount = 0;
}

bool TovFlatLayers::worthwhile(SDL_Renderer* renderer) {
    if (renderer != askedRenderer) {
        SDL_RendererInfo info;
        askedRenderer = renderer;
        askedWorthwhile = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                          std::strcmp(info.name, "software") == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    }
    return askedWorthwhile;
}

const TovFlatLayers::Picture* TovFlatLayers::find(SDL_Renderer* renderer, const std::vector<Layer>& layers, int width,
                                                  int height, bool pastFrameLimit) {
    if (!renderer || layers.empty() || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    if (renderer != pictureRenderer) {
        clear();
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
    if (makesLeft <= 0 && !pastFrameLimit)
        return nullptr;
    --makesLeft;
    std::unique_ptr<Picture> picture = make(renderer, layers, width, height);
    if (!picture)
        return nullptr;
    const Picture* made = picture.get();
    pictures.emplace(std::move(key), std::move(picture));
    return made;
}

std::unique_ptr<TovFlatLayers::Picture> TovFlatLayers::make(SDL_Renderer* renderer, const std::vector<Layer>& layers,
                                                             int width, int height) {
    std::vector<Uint32> argb;
    std::unique_ptr<TovRenderTargetTexture> picture = drawnAlone(renderer, width, height, argb, [&] {
        bool drawn = true;
        for (const Layer& layer : layers) {
            const SDL_Rect src = pixels(layer.source);
            drawn = copyPlain(renderer, layer.texture->getSDLTexture(), &src, nullptr, 0.0, nullptr) && drawn;
        }
        return drawn;
    });
    if (!picture)
        return nullptr;
    auto made = std::make_unique<Picture>();
    made->flat = std::move(picture);
    made->inset = opaqueInset(argb, width, height);
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    const Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32(SDL_PIXELFORMAT_UNKNOWN);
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

const TovFlatLayers::Placed* TovFlatLayers::place(SDL_Renderer* renderer, const Picture& picture, const SDL_Rect& dst,
                                                  double angle, const SDL_Point& centre, bool ahead) {
    if (!renderer || renderer != pictureRenderer || !picture.flat || !picture.flat->getSDLTexture() || dst.w < 1 ||
        dst.h < 1 || dst.w > kMaxSide || dst.h > kMaxSide || !std::isfinite(angle))
        return nullptr;
    uint64_t angleBits = 0;
    std::memcpy(&angleBits, &angle, sizeof angleBits);
    const auto key = std::make_tuple(dst.w, dst.h, angleBits, centre.x, centre.y);
    auto found = picture.placed.find(key);
    if (found != picture.placed.end()) {
        found->second->lastUsedFrame = frame;
        return found->second.get();
    }
    if (ahead && placesAheadLeft <= 0)
        return nullptr;
    placesAheadLeft -= ahead ? 1 : 0;
    // The copy's bounds from its corner; where it lands inside them does not depend on
    // where the corner lies, since the corner is a whole pixel.
    const TurnedBounds box = turnedBounds(0, 0, dst.w, dst.h, angle, TovPoint(centre.x, centre.y));
    auto placed = std::make_unique<Placed>();
    placed->dx = int(std::floor(box.left)) - kPlaceMargin;
    placed->dy = int(std::floor(box.top)) - kPlaceMargin;
    placed->width = int(std::ceil(box.right)) + kPlaceMargin - placed->dx;
    placed->height = int(std::ceil(box.bottom)) + kPlaceMargin - placed->dy;
    const SDL_Rect into{-placed->dx, -placed->dy, dst.w, dst.h};
    std::vector<Uint32> argb;
    placed->picture = drawnAlone(renderer, placed->width, placed->height, argb, [&] {
        return copyPlain(renderer, picture.flat->getSDLTexture(), nullptr, &into, angle, &centre);
    });
    if (!placed->picture)
        return nullptr;
    if (placedCount >= kMaxPlaced)
        dropUnusedPlaced();
    placed->lastUsedFrame = frame;
    ++placedCount;
    ++(ahead ? madeAhead : madeInFrame);
    return picture.placed.emplace(key, std::move(placed)).first->second.get();
}

void TovFlatLayers::dropUnusedPlaced() {
    // Turns that no layout shows any more are never asked for again; those on screen now
    // stay, so that the frame after does not make them all anew. Still full, only this
    // frame's stay, since its held draws may still use them.
    for (const uint64_t oldestKept : {frame > 0 ? frame - 1 : frame, frame}) {
        placedCount = 0;
        for (auto& [unused, kept] : pictures)
            for (auto it = kept->placed.begin(); it != kept->placed.end();) {
                if (it->second->lastUsedFrame < oldestKept) {
                    it = kept->placed.erase(it);
                } else {
                    ++placedCount;
                    ++it;
                }
            }
        if (placedCount < kMaxPlaced)
            return;
    }
}

} // namespace TovEngine
