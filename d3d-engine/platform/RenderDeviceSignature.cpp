#include "RenderDevice.h"

#include <cstring>

namespace Velkor::platform {

void RenderDevice::beginSignature() {
    signing_ = true;
    signature_ = 0x243F6A8885A308D3ull;
}

uint64_t RenderDevice::endSignature() {
    signing_ = false;
    // A picture on a back buffer of another size, or after new texels, is another picture.
    sign(static_cast<uint64_t>(static_cast<uint32_t>(width())) << 32 | static_cast<uint32_t>(height()));
    sign(uploads_);
    return signature_;
}

void RenderDevice::signClear(unsigned flags, uint32_t argb, float depth, uint8_t stencil) {
    uint32_t depthBits = 0;
    std::memcpy(&depthBits, &depth, sizeof depthBits);
    sign(0xC1EA5ull << 40 | static_cast<uint64_t>(flags) << 8 | stencil);
    sign(static_cast<uint64_t>(argb) << 32 | depthBits);
}

void RenderDevice::signQuads(TextureId texture, const QuadVertex* corners, size_t quadCount, const DrawState& state) {
    sign(static_cast<uint64_t>(texture) << 32 | static_cast<uint32_t>(quadCount));
    sign(static_cast<uint64_t>(state.stencilEnabled) | static_cast<uint64_t>(state.stencilFunc) << 1 |
         static_cast<uint64_t>(state.stencilRef) << 8 | static_cast<uint64_t>(state.stencilReadMask) << 16 |
         static_cast<uint64_t>(state.stencilWriteMask) << 24 | static_cast<uint64_t>(state.stencilFail) << 32 |
         static_cast<uint64_t>(state.stencilDepthFail) << 40 | static_cast<uint64_t>(state.stencilPass) << 48 |
         static_cast<uint64_t>(state.colourWrite) << 56 | static_cast<uint64_t>(state.scissorEnabled) << 57 |
         static_cast<uint64_t>(state.blending) << 58);
    if (state.blending)
        sign(static_cast<uint64_t>(state.srcBlend) | static_cast<uint64_t>(state.destBlend) << 8 |
             static_cast<uint64_t>(state.blendOp) << 16 | static_cast<uint64_t>(state.separateAlphaBlend) << 24 |
             static_cast<uint64_t>(state.srcBlendAlpha) << 32 | static_cast<uint64_t>(state.destBlendAlpha) << 40 |
             static_cast<uint64_t>(state.blendOpAlpha) << 48);
    if (state.scissorEnabled) {
        sign(static_cast<uint64_t>(static_cast<uint32_t>(state.scissorLeft)) << 32 |
             static_cast<uint32_t>(state.scissorTop));
        sign(static_cast<uint64_t>(static_cast<uint32_t>(state.scissorRight)) << 32 |
             static_cast<uint32_t>(state.scissorBottom));
    }
    // Every corner's position, texture coordinate and colour, as the bits the device would get.
    static_assert(sizeof(QuadVertex) == 20, "a quad's corners fill whole 64-bit words");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(corners);
    const size_t length = quadCount * 4 * sizeof(QuadVertex);
    for (size_t at = 0; at < length; at += sizeof(uint64_t)) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + at, sizeof word);
        sign(word);
    }
}

} // namespace Velkor::platform
