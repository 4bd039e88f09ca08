#pragma once
// Stacks of texture layers drawn as one: each distinct stack (textures, their versions and
// source rectangles) is flattened once into a texture of its own, so a thing that keeps
// moving costs one copy per frame instead of one per layer. Made at most a few per frame,
// so that many new stacks at once never hold up a frame; until then the caller draws the
// layers.

#include "core/TovGeometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct SDL_Renderer;

namespace TovEngine {

class TovTexture;
class TovRenderTargetTexture;

class TovFlatLayers {
public:
    struct Layer {
        TovTexture* texture = nullptr;
        TovRect source; // pixels of texture, stretched over the whole flat picture
    };

    explicit TovFlatLayers(int makesPerFrame = 4, size_t maxPictures = 128);
    ~TovFlatLayers();
    TovFlatLayers(const TovFlatLayers&) = delete;
    TovFlatLayers& operator=(const TovFlatLayers&) = delete;

    // The layers (bottom first) flattened into a width x height picture whose colours,
    // blended over anything, give what the layers blended in turn give. Null when it
    // cannot be made now: this frame's makes are used up, or the renderer has no targets.
    TovTexture* find(SDL_Renderer* renderer, const std::vector<Layer>& layers, int width, int height);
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
    std::unique_ptr<TovRenderTargetTexture> make(SDL_Renderer* renderer, const std::vector<Layer>& layers, int width,
                                                 int height);

    int makesPerFrame;
    int makesLeft;
    size_t maxPictures;
    SDL_Renderer* pictureRenderer = nullptr;
    SDL_Renderer* askedRenderer = nullptr;
    bool askedWorthwhile = false;
    std::map<Key, std::unique_ptr<TovRenderTargetTexture>> pictures;
};

} // namespace TovEngine
