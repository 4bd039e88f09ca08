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
#include <tuple>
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

    // A picture as SDL's software raster copies it turned into a rectangle: kept, so that a
    // thing at rest costs one plain copy per frame, not a scale and a turn. It lands at
    // the rectangle's corner plus (dx, dy).
    struct Placed {
        std::unique_ptr<TovRenderTargetTexture> picture;
        int dx = 0, dy = 0, width = 0, height = 0;
        uint64_t lastUsedFrame = 0;
        ~Placed();
    };

    // A flattened picture; inside the inset margins (in its pixels) every pixel is opaque,
    // and core holds those pixels unblended. No core: nothing opaque enough to pay.
    struct Picture {
        std::unique_ptr<TovRenderTargetTexture> flat;
        std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)> core{nullptr, SDL_DestroyTexture};
        int inset = 0;
        // by size, turn and centre of the rectangle drawn into
        mutable std::map<std::tuple<int, int, uint64_t, int, int>, std::unique_ptr<Placed>> placed;
        ~Picture();
    };

    explicit TovFlatLayers(int makesPerFrame = 4, size_t maxPictures = 128);
    ~TovFlatLayers();
    TovFlatLayers(const TovFlatLayers&) = delete;
    TovFlatLayers& operator=(const TovFlatLayers&) = delete;

    // The layers (bottom first) flattened into a width x height picture whose colours,
    // blended over anything, give what the layers blended in turn give. Null when it
    // cannot be made now: this frame's makes are used up, or the renderer has no targets.
    // pastFrameLimit makes it even when the makes are used up: a thing at rest may be kept
    // in a reused picture, so how it is drawn must not depend on the frame it is first seen in.
    const Picture* find(SDL_Renderer* renderer, const std::vector<Layer>& layers, int width, int height,
                        bool pastFrameLimit = false);
    // Whether flattening saves work on this renderer: only where SDL rasters in software,
    // since there every layer costs a pass over the covered pixels.
    bool worthwhile(SDL_Renderer* renderer);
    // The picture copied into dst turned by angle (degrees) about centre (from dst's corner),
    // made now if need be. Null when the renderer has no targets or the size is out of bounds.
    // ahead: for a later frame, so made only while this frame's few makes ahead last.
    const Placed* place(SDL_Renderer* renderer, const Picture& picture, const SDL_Rect& dst, double angle,
                        const SDL_Point& centre, bool ahead = false);
    // A new frame: new pictures may be made again.
    // Pictures of textures that changed since are never asked for again: a full store starts
    // afresh here, between frames, since a frame's draws may still be held with its pictures.
    void newFrame() {
        makesLeft = makesPerFrame;
        placesAheadLeft = kPlacesAheadPerFrame;
        ++frame;
        if (pictures.size() >= maxPictures)
            clear();
    }
    void clear();
    size_t size() const { return pictures.size(); }
    // Turned copies made so far, ahead and in the frame that drew them (benchmarks, tests).
    uint64_t placedAheadCount() const { return madeAhead; }
    uint64_t placedInFrameCount() const { return madeInFrame; }

private:
    struct Key {
        std::vector<uint64_t> parts;
        bool operator<(const Key& other) const { return parts < other.parts; }
    };
    std::unique_ptr<Picture> make(SDL_Renderer* renderer, const std::vector<Layer>& layers, int width, int height);

    int makesPerFrame;
    int makesLeft;
    // Turned copies made ahead a frame: each costs about a millisecond on the software raster.
    static constexpr int kPlacesAheadPerFrame = 2;
    int placesAheadLeft = kPlacesAheadPerFrame;
    uint64_t madeAhead = 0, madeInFrame = 0;
    size_t maxPictures;
    SDL_Renderer* pictureRenderer = nullptr;
    SDL_Renderer* askedRenderer = nullptr;
    bool askedWorthwhile = false;
    std::map<Key, std::unique_ptr<Picture>> pictures;
    size_t placedCount = 0; // over all pictures
    uint64_t frame = 0;
    // Placed pictures not drawn in this frame or the one before go; all but this frame's when every one was.
    void dropUnusedPlaced();
};

} // namespace TovEngine
