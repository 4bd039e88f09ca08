#pragma once
// Stacks of texture layers drawn as one: each distinct stack (textures, their versions and
// source rectangles) is flattened once into a texture of its own, so a thing that keeps
// moving costs one copy per frame instead of one per layer. Made at most a few per frame,
// so that many new stacks at once never hold up a frame; until then the caller draws the
// layers. Next to each picture lies its opaque core in the window's own pixel format:
// SDL's software raster copies such pixels straight, where blending converts every one.

#include "core/TovGeometry.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace TovEngine {

class TovTexture;
class TovRenderTargetTexture;

class TovFlatLayers {
public:
    struct Layer {
        TovTexture* texture = nullptr;
        TovRect source; // pixels of texture, stretched over the whole flat picture
    };

    // A flattened picture; inside the inset margins (in its pixels) every pixel is opaque,
    // and core holds those pixels unblended. No core: nothing opaque enough to pay.
    struct Picture {
        std::unique_ptr<TovRenderTargetTexture> flat;
        std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)> core{nullptr, SDL_DestroyTexture};
        int inset = 0;
        ~Picture();
    };

    explicit TovFlatLayers(int makesPerFrame = 4, size_t maxPictures = 128);
    ~TovFlatLayers();
    TovFlatLayers(const TovFlatLayers&) = delete;
    TovFlatLayers& operator=(const TovFlatLayers&) = delete;

    // The layers (bottom first) flattened into a width x height picture whose colours,
    // blended over anything, give what the layers blended in turn give. Null when it
    // cannot be made now: this frame's makes are used up, or the renderer has no targets.
    const Picture* find(SDL_Renderer* renderer, const std::vector<Layer>& layers, int width, int height);
    // Whether flattening saves work on this renderer: only where SDL rasters in software,
    // since there every layer costs a pass over the covered pixels.
    bool worthwhile(SDL_Renderer* renderer);
    // A new frame: new pictures may be made again.
    void newFrame() { makesLeft = makesPerFrame; }
    void clear();
    size_t size() const { return pictures.size(); }

private:
    struct Key {
        std::vector<uint64_t> parts;
        bool operator<(const Key& other) const { return parts < other.parts; }
    };
    std::unique_ptr<Picture> make(SDL_Renderer* renderer, const std::vector<Layer>& layers, int width, int height);

    int makesPerFrame;
    int makesLeft;
    size_t maxPictures;
    SDL_Renderer* pictureRenderer = nullptr;
    SDL_Renderer* askedRenderer = nullptr;
    bool askedWorthwhile = false;
    std::map<Key, std::unique_ptr<Picture>> pictures;
};

} // namespace TovEngine
