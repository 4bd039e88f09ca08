/*
 * Keeps the current device pointer, a few defaults of the device base class, and the texture, quad
 * and render target half of the recording device. Created objects live in maps under ids from one
 * shared counter, and many calls add a log line for tests to compare. Draws are copied with the
 * state set at that moment. While isSigning() holds, quads and fills go to the signing calls
 * instead of the record. Render targets hold a single fill colour rather than pixels, so reading
 * one back repeats that colour.
 */
#include "RecordingDevice.h"

#include <algorithm>
#include <cstring>

namespace Velkor::platform {

namespace {
// A static inside a function is set up on first use, so code that runs during static
// initialisation can ask for the device too.
RenderDevice*& currentDevice() {
    static RenderDevice* device = nullptr;
    return device;
}
} // namespace

RenderDevice* renderDevice() { return currentDevice(); }
// Stores the pointer without taking ownership; whoever created the device must keep it alive and
// destroy it.
void setRenderDevice(RenderDevice* device) { currentDevice() = device; }

// Builds on readRenderTarget(), so a device that can return floats gets the byte form as well. On
// failure bgra is left untouched.
bool RenderDevice::readRenderTargetBytes(TextureId target, std::vector<uint8_t>& bgra, int& width, int& height) {
    std::vector<float> rgba;
    if (!readRenderTarget(target, rgba, width, height)) return false;
    bgra.resize(rgba.size());
    for (size_t texel = 0; texel + 3 < rgba.size(); texel += 4)
        for (size_t i = 0; i < 4; ++i) {
            // Swaps red and blue: i = 0, 1, 2 takes source channels 2, 1, 0, and alpha stays at 3.
            // Values are clamped first because float targets can hold more than a byte can
            // express.
            const float value = std::clamp(rgba[texel + (i == 3 ? 3 : 2 - i)], 0.f, 1.f);
            // Adding a half rounds to the nearest byte: 0.5 becomes 128.
            bgra[texel + i] = static_cast<uint8_t>(value * 255.f + 0.5f);
        }
    return true;
}

RenderDevice::~RenderDevice() {
    // Destroying the current device makes renderDevice() return null instead of a dangling
    // pointer. Destroying another device changes nothing.
    if (currentDevice() == this) currentDevice() = nullptr;
}

bool DrawState::operator==(const DrawState& o) const {
    // A field added to DrawState must be added here as well, or states that differ only in it
    // compare equal.
    return stencilEnabled == o.stencilEnabled && stencilFunc == o.stencilFunc && stencilRef == o.stencilRef &&
           stencilReadMask == o.stencilReadMask && stencilWriteMask == o.stencilWriteMask &&
           stencilFail == o.stencilFail && stencilDepthFail == o.stencilDepthFail && stencilPass == o.stencilPass &&
           colourWrite == o.colourWrite && blending == o.blending && srcBlend == o.srcBlend &&
           destBlend == o.destBlend && blendOp == o.blendOp && separateAlphaBlend == o.separateAlphaBlend &&
           srcBlendAlpha == o.srcBlendAlpha && destBlendAlpha == o.destBlendAlpha && blendOpAlpha == o.blendOpAlpha &&
           scissorEnabled == o.scissorEnabled && scissorLeft == o.scissorLeft && scissorTop == o.scissorTop &&
           scissorRight == o.scissorRight && scissorBottom == o.scissorBottom;
}

// Tells whether a source of alpha 1 fully covers what is below. SrcAlpha with InvSrcAlpha and Add
// qualifies; One with One does not, as the target still adds in. Only factors and operations are
// looked at, not the blending flag, scissor or stencil.
bool DrawState::opaqueReplaces() const {
    // With source alpha 1 the source must weigh 1 and the target 0.
    auto sourceWhole = [](BlendFactor f) { return f == BlendFactor::One || f == BlendFactor::SrcAlpha; };
    auto targetGone = [](BlendFactor f) { return f == BlendFactor::Zero || f == BlendFactor::InvSrcAlpha; };
    const bool colour = sourceWhole(srcBlend) && targetGone(destBlend) && blendOp == BlendOp::Add;
    if (!separateAlphaBlend) return colour;
    return colour && sourceWhole(srcBlendAlpha) && targetGone(destBlendAlpha) && blendOpAlpha == BlendOp::Add;
}

TextureId RecordingDevice::createTexture(int w, int h, const uint8_t* pixels) {
    // Id 0 stands for failure, which is why nextId starts at 1.
    if (w <= 0 || h <= 0) return 0;
    Texture& t = textures[nextId];
    t.width = w;
    t.height = h;
    // Four bytes a pixel, zeroed first so that a null pixels pointer gives a blank texture.
    t.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    if (pixels) std::memcpy(t.pixels.data(), pixels, t.pixels.size());
    ++uploads;
    noteUpload();
    // Textures, render targets and depth-stencil buffers draw from this one counter, so an id is
    // not shared between the maps. destroyTexture() relies on that when it erases from two of
    // them.
    return nextId++;
}

void RecordingDevice::updateTexture(TextureId texture, int x, int y, int w, int h, const uint8_t* pixels) {
    // A rectangle reaching outside the texture is refused whole, not clipped, and does not count
    // as an upload.
    auto it = textures.find(texture);
    if (it == textures.end() || !pixels || x < 0 || y < 0 || x + w > it->second.width || y + h > it->second.height)
        return;
    // Source rows are packed tightly while the target steps by the full texture width. In a
    // texture 8 wide, x = 2 and y = 1 starts at byte (1 * 8 + 2) * 4 = 40.
    for (int row = 0; row < h; ++row)
        std::memcpy(&it->second.pixels[(static_cast<size_t>(y + row) * it->second.width + x) * 4],
                    pixels + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4);
    ++uploads;
    noteUpload();
}

void RecordingDevice::generateMipmaps(TextureId texture, unsigned levels) {
    auto it = textures.find(texture);
    if (it == textures.end()) return;
    // Only the level count is noted; no smaller images are made.
    it->second.mipLevels = levels;
    noteUpload();
    log.push_back(L"mipmaps " + std::to_wstring(texture) + L" " + std::to_wstring(levels));
}

TextureId RecordingDevice::createVolumeTexture(int w, int h, int depth, const uint8_t* pixels) {
    if (depth <= 0) return 0;
    // The slices are stored as one tall image, so 4x4x3 is created as 4x12 with 192 bytes. The
    // height is then set back to one slice, which also limits updateTexture() to the first slice.
    const TextureId id = createTexture(w, h * depth, pixels);
    if (id) {
        textures[id].height = h;
        textures[id].depth = depth;
        textures[id].kind = Kind::Volume;
    }
    return id;
}

TextureId RecordingDevice::createCubeTexture(int size, const uint8_t* pixels) {
    // Six faces stacked in one image, handled as for a volume; a size of 0 or less is refused by
    // createTexture().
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
    // For volumes and cubes this returns all slices or faces, although h is the height of one.
    out = it->second.pixels;
    w = it->second.width;
    h = it->second.height;
    return true;
}

void RecordingDevice::destroyTexture(TextureId texture) {
    // The id may name a texture or a render target, so both maps are tried; only a target is
    // logged.
    textures.erase(texture);
    if (renderTargets.erase(texture)) log.push_back(L"release target " + std::to_wstring(texture));
    // A stale binding would let clear() bring the erased target back, because it writes through
    // the map's operator[].
    if (boundTarget == texture) boundTarget = 0;
}

void RecordingDevice::drawQuads(TextureId texture, const QuadVertex* corners, size_t count) {
    if (isSigning()) {
        if (count) signQuads(texture, corners, count, current);
        return;
    }
    // Takes copies of the corners, four to a quad, and of the state, so the caller may reuse its
    // array and change state afterwards.
    draws.push_back(Draw{texture, std::vector<QuadVertex>(corners, corners + count * 4), current});
}

size_t RecordingDevice::quadCount() const {
    size_t n = 0;
    for (const Draw& d : draws) n += d.corners.size() / 4;
    return n;
}

// ---- Render targets ----

namespace {
bool offeredTargetFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R32F:
    case D3DFMT_G16R16F:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A32B32G32R32F: return true;
    default: return false;
    }
}
} // namespace

// With failCallAt = 2 and failRepeat = 2, call 1 passes, calls 2 and 3 fail, and the third also
// resets all three fields so call 4 passes.
bool RecordingDevice::failureDue() {
    if (failCallAt <= 0) return false;
    if (++countedCalls < failCallAt) return false;
    if (countedCalls >= failCallAt + failRepeat - 1) {
        failCallAt = 0;
        failRepeat = 1;
        countedCalls = 0;
    }
    log.push_back(L"injected failure");
    return true;
}

TextureId RecordingDevice::createRenderTarget(int w, int h, D3DFORMAT format, unsigned levels) {
    // failureDue() comes last so that calls refused for their arguments are not counted towards
    // the injected failure.
    if (w <= 0 || h <= 0 || !offeredTargetFormat(format) || failureDue()) return 0;
    RenderTarget& target = renderTargets[nextId];
    target.width = w;
    target.height = h;
    target.format = format;
    target.levels = levels;
    log.push_back(L"target " + std::to_wstring(nextId) + L" " + std::to_wstring(w) + L"x" + std::to_wstring(h) + L" f" +
                  std::to_wstring(format));
    return nextId++;
}

uint32_t RecordingDevice::createDepthStencil(int w, int h, D3DFORMAT format) {
    // Accepts only these two depth formats; as with targets, a refused request is not counted.
    if (w <= 0 || h <= 0 || (format != D3DFMT_D24S8 && format != D3DFMT_D24X8) || failureDue()) return 0;
    depthStencils[nextId] = {w, h};
    return nextId++;
}

void RecordingDevice::destroyDepthStencil(uint32_t depthStencil) { depthStencils.erase(depthStencil); }

bool RecordingDevice::renderTargetDesc(TextureId target, int& w, int& h, D3DFORMAT& format, unsigned& levels) const {
    auto it = renderTargets.find(target);
    if (it == renderTargets.end()) return false;
    w = it->second.width;
    h = it->second.height;
    format = it->second.format;
    levels = it->second.levels;
    return true;
}

bool RecordingDevice::colorFill(TextureId target, uint32_t argb) {
    auto it = renderTargets.find(target);
    if (it == renderTargets.end()) return false;
    // Reports success without changing the fill or the log, so a signing pass leaves the target's
    // recorded colour alone.
    if (isSigning()) {
        signUnrepeatable();
        return true;
    }
    it->second.fill = argb;
    log.push_back(L"fill " + std::to_wstring(target) + L" " + std::to_wstring(argb));
    return true;
}

// The depth-stencil id is ignored. Unlike a fill, this still binds and logs while signing. The
// binding is what directs a later clear() to this target's fill.
bool RecordingDevice::beginRenderTarget(TextureId target, uint32_t, int x, int y, int w, int h) {
    if (!renderTargets.count(target)) return false;
    if (isSigning()) signUnrepeatable();
    boundTarget = target;
    log.push_back(L"begin target " + std::to_wstring(target) + L" at " + std::to_wstring(x) + L"," + std::to_wstring(y) +
                  L" " + std::to_wstring(w) + L"x" + std::to_wstring(h));
    return true;
}

void RecordingDevice::endRenderTarget() {
    // An end without a bound target is ignored and not logged.
    if (!boundTarget) return;
    boundTarget = 0;
    log.push_back(L"end target");
}

bool RecordingDevice::readRenderTarget(TextureId target, std::vector<float>& rgba, int& w, int& h) {
    auto it = renderTargets.find(target);
    if (it == renderTargets.end()) return false;
    const RenderTarget& t = it->second;
    const uint32_t c = t.fill;
    // Unpacks the ARGB fill to floats in RGBA order: 0xFF804000 gives about 0.50, 0.25, 0 and 1.
    float texel[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
    // Channels the format lacks get fixed values: R32F keeps red, G16R16F keeps red and green, the
    // other colours read 0 and alpha reads 1.
    switch (t.format) {
    case D3DFMT_X8R8G8B8: texel[3] = 1; break;
    case D3DFMT_R32F: texel[1] = texel[2] = 0; texel[3] = 1; break;
    case D3DFMT_G16R16F: texel[2] = 0; texel[3] = 1; break;
    default: break;
    }
    rgba.resize(static_cast<size_t>(t.width) * t.height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], texel, sizeof texel);
    w = t.width;
    h = t.height;
    return true;
}

} // namespace Velkor::platform
