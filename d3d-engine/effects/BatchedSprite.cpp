/*
 * Draws textured quads in batches. The draw methods transform corners on the CPU and queue them;
 * End flushes the queues, world quads first so that screen quads cover them. The flush cuts each
 * list into batches by texture slots and ring space and copies them into the ring in memory. World
 * batches go on to the device's vertex buffer and a shader program, while screen batches go to the
 * device as plain pixel quads. OnCreateDevice or OnResetDevice must have filled the ring before
 * Begin accepts a batch.
 */
#include "BatchedSprite.h"

#include "RenderDevice.h"
#include "Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velkor {

namespace {

// World quads: billboards turn about their centre by g_ViewInv (identity
// otherwise), then view and projection place them.
const char* kWorldVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 3) in vec2 texCoord;
layout(location = 4) in float slot;
layout(location = 5) in vec4 centre;
uniform mat4 g_View;
uniform mat4 g_Projection;
uniform mat4 g_ViewInv;
out vec2 uv;
out vec4 tint;
flat out int textureSlot;
void main() {
    vec3 offset = (g_ViewInv * vec4(position.xyz - centre.xyz, 0.0)).xyz;
    gl_Position = g_Projection * (g_View * vec4(centre.xyz + offset, 1.0));
    uv = texCoord;
    tint = colour;
    textureSlot = int(slot + 0.5);
}
)";

// Builds the fragment source around finish, GLSL statements placed after colour is computed and
// before it is written, so they may change colour or discard the texel. GLSL 3.30 lets a sampler
// array be indexed only by a constant, hence eight single samplers and a switch; a slot outside 1
// to 7 reads the first texture.
std::string worldFragmentShader(const char* finish) {
    std::string source = R"(#version 330 core
in vec2 uv;
in vec4 tint;
flat in int textureSlot;
uniform sampler2D g_Textur0;
uniform sampler2D g_Textur1;
uniform sampler2D g_Textur2;
uniform sampler2D g_Textur3;
uniform sampler2D g_Textur4;
uniform sampler2D g_Textur5;
uniform sampler2D g_Textur6;
uniform sampler2D g_Textur7;
out vec4 result;
vec4 texel() {
    switch (textureSlot) {
    case 1: return texture(g_Textur1, uv);
    case 2: return texture(g_Textur2, uv);
    case 3: return texture(g_Textur3, uv);
    case 4: return texture(g_Textur4, uv);
    case 5: return texture(g_Textur5, uv);
    case 6: return texture(g_Textur6, uv);
    case 7: return texture(g_Textur7, uv);
    default: return texture(g_Textur0, uv);
    }
}
void main() {
    vec4 colour = texel() * tint;
)";
    source += finish;
    source += "    result = colour;\n}\n";
    return source;
}

// The names returned here must match those flush chooses, since they are passed on as plain
// strings.
std::vector<GLSLTechnique> spriteTechniques() {
    // 2D quads are drawn in pixels by the device; their techniques share the
    // world sources only so every technique names the same parameters.
    const std::string opaque = worldFragmentShader("    colour.a = 1.0;\n");
    const std::string blended = worldFragmentShader("");
    // The alpha test of the batch: texels of alpha 0 are left out.
    const std::string tested = worldFragmentShader("    if (colour.a <= 0.0) discard;\n");
    return {{L"Render2D", kWorldVertexShader, opaque},
            {L"Render2DAlpha", kWorldVertexShader, blended},
            {L"Render3D", kWorldVertexShader, opaque},
            {L"Render3DAlpha", kWorldVertexShader, blended},
            {L"Render3DAlphaTest", kWorldVertexShader, tested}};
}

} // namespace

SpriteEffectProgram::SpriteEffectProgram(int texCount) : GLSLEffectProgram(spriteTechniques()), texCount_(texCount) {}

// Only Render2D carries the texture count, and flush asks under that name even when it draws with
// Render2DAlpha. Other questions get the caller's fallback back.
int SpriteEffectProgram::annotation(const std::wstring& technique, const std::wstring& name, int fallback) const {
    return technique == L"Render2D" && name == L"TEX_COUNT" ? texCount_ : fallback;
}

// Cuts the range into runs of neighbouring quads with the same slot and hands each run to the
// device with its one texture. Slots 0, 0, 1, 0 give three device calls, so sorting by texture
// beforehand saves calls here.
void SpriteEffectProgram::drawQuads(const std::vector<SpriteVertex>& ring, size_t first, size_t count,
                                    const std::vector<NativeTexturePtr>& slots) {
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return;
    std::vector<platform::QuadVertex> corners;
    size_t runStart = first;
    int runSlot = -1;
    auto send = [&](size_t end) {
        // Skips the empty run before the first quad, where runSlot is still -1, and runs whose
        // slot has no texture.
        if (runSlot < 0 || end <= runStart || static_cast<size_t>(runSlot) >= slots.size() || !slots[runSlot]) return;
        corners.clear();
        for (size_t q = runStart; q < end; ++q) {
            // The ring keeps top-left, top-right, bottom-left, bottom-right; the device goes round.
            for (int c : {0, 1, 3, 2}) {
                const SpriteVertex& v = ring[q * 4 + c];
                corners.push_back(platform::QuadVertex{v.position[0], v.position[1], v.uv[0], v.uv[1], v.colour});
            }
        }
        device->drawQuads(slots[runSlot]->deviceTexture(), corners.data(), end - runStart);
    };
    for (size_t q = first; q < first + count; ++q) {
        // The four corners of a quad carry the same slot, so the first one speaks for all.
        const int slot = static_cast<int>(ring[q * 4].slot);
        if (slot != runSlot) {
            send(q);
            runStart = q;
            runSlot = slot;
        }
    }
    // The loop sends a run only when the slot changes, so the last run is still open here.
    send(first + count);
}

// The constructor of Effect for built-in programs connects no device signals, unlike Effect::load,
// so it is done here.
Effect* makeSpriteEffect(int texCount) {
    auto* effect = new Effect(L"sprite", std::make_unique<SpriteEffectProgram>(texCount));
    // Its shader programs live on the device: released before a reset, linked again after.
    textureDeviceLost().connect(effect, &Effect::onDeviceLost);
    textureDeviceReset().connect(effect, &Effect::onDeviceReset);
    return effect;
}

// With identity matrices world quads are taken as clip-space positions until the owner sets a
// camera.
Sprite::Sprite() {
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
}

Sprite::~Sprite() {
    releaseDeviceBuffers();
    if (defaultEffect) defaultEffect->decRefCount();
}

// Disconnects before connecting, so a second call does not leave the handlers registered twice. A
// batch still open is given up by resetting beginCount.
bool Sprite::OnCreateDevice() {
    textureDeviceLost().disconnect(this);
    textureDeviceReset().disconnect(this);
    textureDeviceLost().connect(this, &Sprite::OnLostDevice);
    textureDeviceReset().connect(this, &Sprite::OnResetDevice);
    beginCount = 0;
    OnResetDevice();
    return true;
}

// Builds the ring in memory first and the device copies after it. The ring alone is enough for
// Begin and for screen quads, so buffersReady_ stays true when there is no device or it gives no
// buffers; world batches are then left undrawn by drawWorldBatch.
void Sprite::OnResetDevice() {
    releaseDeviceBuffers();
    vertexWritePos = 0;
    ring_.assign(static_cast<size_t>(RING_QUADS) * 4, SpriteVertex{});
    buffersReady_ = true;
    discardNext_ = false;
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return;
    // A device without geometry draws 2D quads only.
    bufferDevice_ = device;
    // 16,384 quads of 4 corners at 48 bytes make 3,145,728 bytes.
    vertexBuffer_ = device->createVertexBuffer(ring_.size() * sizeof(SpriteVertex),
                                               platform::USAGE_DYNAMIC | platform::USAGE_WRITEONLY, 0,
                                               platform::Pool::Default);
    indexBuffer_ = device->createIndexBuffer(static_cast<size_t>(RING_QUADS) * 6 * sizeof(uint16_t),
                                             platform::USAGE_WRITEONLY, platform::IndexFormat::Bits16,
                                             platform::Pool::Default);
    if (!vertexBuffer_ || !indexBuffer_) {
        releaseDeviceBuffers();
        return;
    }
    if (auto* indices = static_cast<uint16_t*>(device->lockBuffer(indexBuffer_, 0, 0, 0))) {
        // The index pattern never changes: each quad is the triangles 0-1-2 and 1-3-2 over its
        // corners. The last quad starts at vertex 65,532 and ends at 65,535, the largest value 16
        // bits hold, so a larger ring would need wider indices.
        for (int quad = 0; quad < RING_QUADS; ++quad) {
            const auto base = static_cast<uint16_t>(quad * 4);
            const uint16_t six[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                     static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3),
                                     static_cast<uint16_t>(base + 2)};
            std::copy(six, six + 6, indices + quad * 6);
        }
        device->unlockBuffer(indexBuffer_);
    }
    using platform::DeclType;
    using platform::DeclUsage;
    // The offsets follow SpriteVertex: 16 bytes of position, 4 of colour, 8 of texture
    // coordinates, 4 of slot and 16 of centre. A change to that struct has to be repeated here and
    // in the shader inputs.
    declaration_ = device->createVertexDeclaration({{0, 0, DeclType::Float4, 0, DeclUsage::Position, 0},
                                                    {0, 16, DeclType::Colour, 0, DeclUsage::Colour, 0},
                                                    {0, 20, DeclType::Float2, 0, DeclUsage::TexCoord, 0},
                                                    {0, 28, DeclType::Float1, 0, DeclUsage::TexCoord, 1},
                                                    {0, 32, DeclType::Float4, 0, DeclUsage::TexCoord, 2}});
}

void Sprite::releaseDeviceBuffers() {
    // Buffers of a device no longer in use went with it.
    if (bufferDevice_ && bufferDevice_ == platform::renderDevice()) {
        if (vertexBuffer_) bufferDevice_->destroyBuffer(vertexBuffer_);
        if (indexBuffer_) bufferDevice_->destroyBuffer(indexBuffer_);
        if (declaration_) bufferDevice_->destroyVertexDeclaration(declaration_);
    }
    // Zeroed handles let this run again without destroying anything twice; OnResetDevice relies on
    // that by calling it first.
    bufferDevice_ = nullptr;
    vertexBuffer_ = indexBuffer_ = 0;
    declaration_ = 0;
}

// Gives back the ring's memory as well as the buffers. Until OnResetDevice runs, Begin refuses and
// flush draws nothing.
void Sprite::OnLostDevice() {
    ring_.clear();
    ring_.shrink_to_fit();
    buffersReady_ = false;
    releaseDeviceBuffers();
}

// Opens a batch; fails when one is already open, the ring is missing or there is neither a given
// nor a default effect. No reference is taken on the effect, so the caller keeps it alive until
// End.
bool Sprite::Begin(unsigned beginFlags, Effect* batchEffect) {
    if (beginCount != 0 || !buffersReady_) return false;
    Effect* chosen = batchEffect ? batchEffect : defaultEffect;
    if (!chosen) return false;
    effect = chosen;
    beginCount = 1;
    // Default flags are added to the caller's, so a caller cannot switch one off.
    flags = beginFlags | defaultFlags;
    texturesPerDraw = 4;
    quads2D.clear();
    quads3D.clear();
    stateSaved_ = false;
    // Unless flag 0x1 is given, the device state is kept for End to put back.
    if (!(flags & 0x1))
        if (platform::RenderDevice* device = platform::renderDevice()) {
            saved_ = device->state();
            stateSaved_ = true;
        }
    return true;
}

// Returns true for an open batch even when nothing was queued. The quad lists keep their contents
// until the next Begin clears them.
bool Sprite::End() {
    if (beginCount == 0) return false;
    beginCount = 0;
    flush();
    if (stateSaved_)
        if (platform::RenderDevice* device = platform::renderDevice()) device->setState(saved_);
    return true;
}

namespace {
// Turns a pixel rectangle into texture coordinates by dividing by the texture size: left 16 and
// right 48 on a texture 64 wide give 0.25 and 0.75. The order of the corners is the one SpriteQuad
// uses.
void fillUv(SpriteQuad& quad, const RECT& source, const NativeTexture& texture) {
    const float w = static_cast<float>(texture.width), h = static_cast<float>(texture.height);
    const float u0 = source.left / w, u1 = source.right / w, v0 = source.top / h, v1 = source.bottom / h;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    for (int i = 0; i < 4; ++i) {
        quad.corners[i].uv[0] = uv[i][0];
        quad.corners[i].uv[1] = uv[i][1];
    }
}
} // namespace

// Queues a quad in screen pixels, sized by the source rectangle or, without one, the whole
// texture. A source of 10, 20, 42, 52 is 32 by 32; moved by (100, 50) without scaling or rotation
// it covers (100, 50) to (132, 82).
bool Sprite::DrawSprite2D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR2* scaling,
                          const D3DXVECTOR2* rotationCentre, const float* rotation, const D3DXVECTOR2* translation,
                          const D3DCOLOR* colour) {
    if (!texture || !*texture || beginCount == 0) return false;
    const RECT src = source ? *source : RECT{0, 0, (*texture)->width, (*texture)->height};
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, scaling, rotationCentre, rotation ? *rotation : 0.0f, translation);
    const float w = static_cast<float>(src.right - src.left), h = static_cast<float>(src.bottom - src.top);
    const D3DXVECTOR2 local[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    D3DXVECTOR2 screen[4];
    for (int i = 0; i < 4; ++i) D3DXVec2TransformCoord(&screen[i], &local[i], &m);
    // With flag 0x400 a quad outside the target is not queued and the call returns false, as it
    // does for a missing texture. The test uses the box around the four corners, so a rotated quad
    // whose box alone touches the target is still queued.
    if (flags & 0x400) {
        if (platform::RenderDevice* device = platform::renderDevice()) {
            float l = screen[0].x, r = screen[0].x, t = screen[0].y, b = screen[0].y;
            for (const D3DXVECTOR2& p : screen) {
                l = std::min(l, p.x);
                r = std::max(r, p.x);
                t = std::min(t, p.y);
                b = std::max(b, p.y);
            }
            const FloatRect bounds(l, t, r, b);
            const FloatRect target(0, 0, static_cast<float>(device->width()), static_cast<float>(device->height()));
            if (!bounds.intersects(target)) return false;
        }
    }
    SpriteQuad quad;
    quad.texture = *texture;
    const uint32_t argb = colour ? *colour : 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) {
        quad.corners[i].position[0] = screen[i].x;
        quad.corners[i].position[1] = screen[i].y;
        quad.corners[i].position[2] = 0;
        quad.corners[i].position[3] = 1;
        quad.corners[i].colour = argb;
    }
    fillUv(quad, src, **texture);
    quads2D.push_back(std::move(quad));
    // With flag 0x800 the quad is drawn at once in a batch of its own; the list is emptied so that
    // End does not draw it again.
    if (flags & 0x800) {
        flush();
        quads2D.clear();
    }
    return true;
}

// Queues a unit square in world space. Its size comes from scaling alone, while the source
// rectangle only picks the part of the texture shown. Scaling and rotation both use centre as
// their fixed point, and the top edge of the image lies at local y = 0.
bool Sprite::DrawSprite3D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR3* scaling,
                          const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation, const D3DXVECTOR3* centre,
                          const D3DCOLOR* colour) {
    if (!texture || !*texture) return false;
    const RECT src = source ? *source : RECT{0, 0, (*texture)->width, (*texture)->height};
    D3DXMATRIX m;
    D3DXMatrixTransformation(&m, centre, nullptr, scaling, centre, rotation, translation);
    const D3DXVECTOR3 unit[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    SpriteQuad quad;
    quad.texture = *texture;
    float mid[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &unit[i], &m);
        quad.corners[i].position[0] = p.x;
        quad.corners[i].position[1] = p.y;
        quad.corners[i].position[2] = p.z;
        quad.corners[i].position[3] = 1;
        quad.corners[i].colour = colour ? *colour : 0xFFFFFFFFu;
        // The mean of the transformed corners is the point a billboard turns about and the one
        // depth sorting measures from.
        mid[0] += p.x / 4;
        mid[1] += p.y / 4;
        mid[2] += p.z / 4;
    }
    for (SpriteVertex& v : quad.corners) {
        v.centre[0] = mid[0];
        v.centre[1] = mid[1];
        v.centre[2] = mid[2];
        v.centre[3] = 0;
    }
    fillUv(quad, src, **texture);
    quads3D.push_back(std::move(quad));
    return true;
}

// Draws both lists without emptying them; that is left to the callers. Returns false when the ring
// is missing or nothing is queued.
bool Sprite::flush() {
    if (!buffersReady_ || (quads2D.empty() && quads3D.empty())) return false;
    if (!quads3D.empty()) {
        const std::wstring technique = (flags & 0x10) && (flags & 0x200) ? L"Render3DAlphaTest"
                                       : (flags & 0x10)                  ? L"Render3DAlpha"
                                                                         : L"Render3D";
        // Flag 0x80 sorts far to near and 0x40 near to far; with both, 0x80 wins. The alpha test
        // technique replaces the far-first sort, so 0x90 sorts and 0x290 keeps the order of the
        // calls.
        const bool depthSort = (flags & 0xC0) && !((flags & 0x80) && (flags & 0x200));
        if (depthSort) {
            D3DXMATRIX inverse;
            D3DXMatrixIdentity(&inverse);
            D3DXMatrixInverse(&inverse, nullptr, &view);
            // With row vectors, the last row of the inverted view matrix is the camera's position.
            const float camera[4] = {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 0};
            for (SpriteQuad& q : quads3D) {
                float sum = 0;
                for (int i = 0; i < 4; ++i) {
                    // The fourth component is 0 on both sides and adds nothing. The squared
                    // distance orders quads just as the distance would, so no root is taken.
                    const float d = q.corners[0].centre[i] - camera[i];
                    sum += d * d;
                }
                q.sortKey = sum;
            }
            const bool farFirst = flags & 0x80;
            // A stable sort keeps quads at equal distance in the order they were queued, so they
            // do not swap from frame to frame.
            std::stable_sort(quads3D.begin(), quads3D.end(), [farFirst](const SpriteQuad& a, const SpriteQuad& b) {
                return farFirst ? a.sortKey > b.sortKey : a.sortKey < b.sortKey;
            });
        }
        D3DXMATRIX viewInverse;
        D3DXMatrixIdentity(&viewInverse);
        if (flags & 0x8) {
            D3DXMatrixInverse(&viewInverse, nullptr, &view);
            // Only the rotation of the inverse is wanted, to turn corner offsets towards the
            // camera; the place comes from the vertex's centre.
            viewInverse.m[3][0] = viewInverse.m[3][1] = viewInverse.m[3][2] = 0;
        }
        if (EffectProgram* program = effect ? effect->program() : nullptr) {
            program->setTechnique(technique);
            program->setMatrix(L"g_ViewInv", viewInverse);
            program->setMatrix(L"g_View", view);
            program->setMatrix(L"g_Projection", projection);
        }
        drawQuadList(quads3D, technique, true);
    }
    if (!quads2D.empty()) {
        // Groups equal textures to save draw calls. The order between different textures then
        // follows their addresses, so overlapping quads with different textures lose their call
        // order; those with the same texture keep it.
        if (flags & 0x20)
            std::stable_sort(quads2D.begin(), quads2D.end(), [](const SpriteQuad& a, const SpriteQuad& b) {
                return a.texture.get() > b.texture.get();
            });
        // Read after the world list has been drawn, so in this flush the count applies to the
        // screen quads. The bounds 1 and 8 match the samplers of the shader.
        if (EffectProgram* program = effect ? effect->program() : nullptr)
            texturesPerDraw = std::clamp(program->annotation(L"Render2D", L"TEX_COUNT", texturesPerDraw), 1, 8);
        drawQuadList(quads2D, (flags & 0x10) ? L"Render2DAlpha" : L"Render2D", false);
    }
    return true;
}

// Copies the batch from the ring to the same place in the device buffer and draws it. Technique
// and matrices must already be set on the program, which flush does. Nothing happens when the
// current device is not the one the buffers were made on.
void Sprite::drawWorldBatch(int first, int count, const std::vector<NativeTexturePtr>& slots, unsigned lockFlags) {
    platform::RenderDevice* device = platform::renderDevice();
    EffectProgram* program = effect ? effect->program() : nullptr;
    if (!device || device != bufferDevice_ || !vertexBuffer_ || !program) return;
    const size_t offset = static_cast<size_t>(first) * 4 * sizeof(SpriteVertex);
    const size_t bytes = static_cast<size_t>(count) * 4 * sizeof(SpriteVertex);
    if (void* target = device->lockBuffer(vertexBuffer_, offset, bytes, lockFlags)) {
        std::memcpy(target, &ring_[static_cast<size_t>(first) * 4], bytes);
        device->unlockBuffer(vertexBuffer_);
    }
    for (size_t slot = 0; slot < slots.size() && slot < 8; ++slot) {
        const platform::TextureId texture = slots[slot] ? slots[slot]->deviceTexture() : 0;
        program->setValue(L"g_Textur" + std::to_wstring(slot), &texture, sizeof texture);
    }
    // The commit comes after the slot textures so that it includes them; if it fails, nothing is
    // drawn.
    const bool linked = program->commitChanges();
    using Blend = platform::RenderDevice::GeometryBlend;
    device->setVertexDeclaration(declaration_);
    device->setStreamSource(0, vertexBuffer_, 0, sizeof(SpriteVertex));
    device->setIndices(indexBuffer_);
    device->setGeometryBlend((flags & 0x10) ? Blend::Alpha : Blend::Off);
    // Six indices and two triangles belong to a quad: a batch of 10 quads at quad 14 starts at
    // index 84 and draws 20 triangles. The indices are absolute in the ring, so the base vertex
    // stays 0.
    if (linked)
        device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 0, RING_QUADS * 4,
                                     static_cast<unsigned>(first) * 6, static_cast<unsigned>(count) * 2);
    device->setGeometryBlend(Blend::Unchanged);
    // Later geometry goes through its own program again.
    device->useProgram(0);
}

void Sprite::drawScreenBatch(SpriteEffectProgram& program, const std::wstring& technique, int first, int count,
                             const std::vector<NativeTexturePtr>& slots) {
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return;
    // Render2D covers what is below, Render2DAlpha blends by the texels' alpha.
    const platform::DrawState before = device->state();
    // Only blending differs from the state found, and the whole state is put back after the batch.
    platform::DrawState drawing = before;
    drawing.blending = technique == L"Render2DAlpha";
    device->setState(drawing);
    program.drawQuads(ring_, static_cast<size_t>(first), static_cast<size_t>(count), slots);
    device->setState(before);
}

// Walks the list once, giving each quad a texture slot, and closes a batch when the next quad
// needs a slot too many or the ring is full. With two textures a draw, A, B, A, C becomes a batch
// of three quads with slots 0, 1, 0 and a second one where C has slot 0.
void Sprite::drawQuadList(std::vector<SpriteQuad>& list, const std::wstring& technique, bool world) {
    // Screen batches need drawQuads, which only this class offers; with another program they are
    // recorded but not drawn. World batches manage with the general EffectProgram.
    auto* program = effect ? dynamic_cast<SpriteEffectProgram*>(effect->program()) : nullptr;
    const int perDraw = std::clamp(texturesPerDraw, 1, 8);
    std::vector<NativeTexturePtr> slots;
    size_t batchStart = 0;
    // The first lock of a list may not disturb what the device still draws from.
    unsigned lockFlags = platform::LOCK_NOOVERWRITE;
    auto closeBatch = [&](size_t end) {
        const int count = static_cast<int>(end - batchStart);
        bool written = true;
        if (failNextLock) {
            // The ring could not be written: this batch is not drawn from stale vertices.
            failNextLock = false;
            written = false;
        } else {
            for (int q = 0; q < count; ++q) {
                const SpriteQuad& quad = list[batchStart + q];
                for (int c = 0; c < 4; ++c) {
                    SpriteVertex v = quad.corners[c];
                    // The slot is known only now, after batching, so it is written into a copy of
                    // the corner.
                    v.slot = static_cast<float>(quad.textureSlot);
                    ring_[static_cast<size_t>(vertexWritePos + q) * 4 + c] = v;
                }
            }
        }
        if (written) {
            drawCalls.push_back(DrawCall{vertexWritePos, count, static_cast<int>(slots.size()), technique});
            if (world)
                drawWorldBatch(vertexWritePos, count, slots, lockFlags);
            else if (program)
                drawScreenBatch(*program, technique, vertexWritePos, count, slots);
        }
        // The position moves on, leaving four quads unused, even if the batch was dropped: 10
        // quads at 0 put the next batch at 14. A batch that ends exactly at 16,384 gives 16,388,
        // so writing starts again at quad 4 and the next lock in this list discards the old
        // contents.
        const int next = vertexWritePos + count + 4;
        discardNext_ = next >= RING_QUADS;
        lockFlags = discardNext_ ? platform::LOCK_DISCARD : platform::LOCK_NOOVERWRITE;
        vertexWritePos = next % RING_QUADS;
        slots.clear();
        batchStart = end;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        SpriteQuad& quad = list[i];
        auto found = std::find(slots.begin(), slots.end(), quad.texture);
        const int inBatch = static_cast<int>(i - batchStart);
        const bool full = static_cast<int>(slots.size()) >= perDraw && found == slots.end();
        // A batch holds at least one quad, and closing once position plus count reaches the ring
        // size keeps writes inside the ring.
        if (inBatch > 0 && (vertexWritePos + inBatch >= RING_QUADS || full)) {
            closeBatch(i);
            // Closing emptied the slots, so the old iterator is useless and the texture must be
            // entered anew.
            found = slots.end();
        }
        if (found == slots.end()) {
            slots.push_back(quad.texture);
            quad.textureSlot = static_cast<uint8_t>(slots.size() - 1);
        } else {
            quad.textureSlot = static_cast<uint8_t>(found - slots.begin());
        }
    }
    // The loop closes a batch only when another quad follows, which leaves the last one to be
    // closed here.
    if (batchStart < list.size()) closeBatch(list.size());
}

} // namespace Velkor
