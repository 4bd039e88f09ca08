#include "RecordingDevice.h"

#include <cstring>

namespace Velkor::platform {

namespace {
RenderDevice*& current() {
    static RenderDevice* device = nullptr;
    return device;
}
} // namespace

RenderDevice* renderDevice() { return current(); }
void setRenderDevice(RenderDevice* device) { current() = device; }

bool DrawState::operator==(const DrawState& o) const {
    return stencilEnabled == o.stencilEnabled && stencilFunc == o.stencilFunc && stencilRef == o.stencilRef &&
           stencilReadMask == o.stencilReadMask && stencilWriteMask == o.stencilWriteMask &&
           stencilFail == o.stencilFail && stencilDepthFail == o.stencilDepthFail && stencilPass == o.stencilPass &&
           colourWrite == o.colourWrite && scissorEnabled == o.scissorEnabled && scissorLeft == o.scissorLeft &&
           scissorTop == o.scissorTop && scissorRight == o.scissorRight && scissorBottom == o.scissorBottom;
}

TextureId RecordingDevice::createTexture(int w, int h, const uint8_t* pixels) {
    if (w <= 0 || h <= 0) return 0;
    Texture& t = textures[nextId];
    t.width = w;
    t.height = h;
    t.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    if (pixels) std::memcpy(t.pixels.data(), pixels, t.pixels.size());
    ++uploads;
    return nextId++;
}

void RecordingDevice::updateTexture(TextureId texture, int x, int y, int w, int h, const uint8_t* pixels) {
    auto it = textures.find(texture);
    if (it == textures.end() || !pixels || x < 0 || y < 0 || x + w > it->second.width || y + h > it->second.height)
        return;
    for (int row = 0; row < h; ++row)
        std::memcpy(&it->second.pixels[(static_cast<size_t>(y + row) * it->second.width + x) * 4],
                    pixels + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4);
    ++uploads;
}

void RecordingDevice::generateMipmaps(TextureId texture, unsigned levels) {
    auto it = textures.find(texture);
    if (it == textures.end()) return;
    it->second.mipLevels = levels;
    log.push_back(L"mipmaps " + std::to_wstring(texture) + L" " + std::to_wstring(levels));
}

TextureId RecordingDevice::createVolumeTexture(int w, int h, int depth, const uint8_t* pixels) {
    if (depth <= 0) return 0;
    const TextureId id = createTexture(w, h * depth, pixels);
    if (id) {
        textures[id].height = h;
        textures[id].depth = depth;
        textures[id].kind = Kind::Volume;
    }
    return id;
}

TextureId RecordingDevice::createCubeTexture(int size, const uint8_t* pixels) {
    const TextureId id = createTexture(size, size * 6, pixels);
    if (id) {
        textures[id].height = size;
        textures[id].kind = Kind::Cube;
    }
    return id;
}

bool RecordingDevice::readTexture(TextureId texture, int level, std::vector<uint8_t>& out, int& w, int& h) {
    auto it = textures.find(texture);
    if (it == textures.end() || level != 0) return false;
    out = it->second.pixels;
    w = it->second.width;
    h = it->second.height;
    return true;
}

void RecordingDevice::destroyTexture(TextureId texture) { textures.erase(texture); }

void RecordingDevice::drawQuads(TextureId texture, const QuadVertex* corners, size_t count) {
    draws.push_back(Draw{texture, std::vector<QuadVertex>(corners, corners + count * 4), current});
}

size_t RecordingDevice::quadCount() const {
    size_t n = 0;
    for (const Draw& d : draws) n += d.corners.size() / 4;
    return n;
}

} // namespace Velkor::platform
