#pragma once
// What holds still under moving things (background, the lowest windows) drawn once into
// a render target and copied back each frame until its draws change. Both card programs
// draw their frame's lowest part through one of these.

#include "core/TovGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace TovEngine {

struct TovRenderContext;
class TovSDLRenderToTexture;

class TovStillLayer {
public:
    TovStillLayer();
    ~TovStillLayer();
    TovStillLayer(const TovStillLayer&) = delete;
    TovStillLayer& operator=(const TovStillLayer&) = delete;

    // Draws `part` (which must cover the whole screen opaquely) or copies the layer made
    // from the same draws. With reuse off, while signing, or without a renderer the part
    // is simply drawn.
    void render(TovRenderContext& ctx, const TovRect& screen, bool reuse, const std::function<void()>& part);

    // A layer for what lies under this one's part and changes less often (the background
    // under resting cards): the part draws it first through this.
    TovStillLayer& lower();

    // How often the layer was made and copied back (benchmarks and tests).
    uint64_t madeCount() const { return made; }
    uint64_t reusedCount() const { return reused; }

private:
    std::unique_ptr<TovSDLRenderToTexture> target;
    std::unique_ptr<TovStillLayer> lowerLayer;
    int width = 0, height = 0;
    bool valid = false;
    uint64_t layerSignature = 0;
    uint64_t lastSignature = 0;
    uint64_t made = 0, reused = 0;
};

} // namespace TovEngine
