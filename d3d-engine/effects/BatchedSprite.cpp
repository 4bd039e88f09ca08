#include "BatchedSprite.h"

#include "RenderDevice.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

std::vector<std::wstring> SpriteEffectProgram::techniques() const {
    return {L"Render2D", L"Render2DAlpha", L"Render3D", L"Render3DAlpha", L"Render3DAlphaTest"};
}

std::vector<std::wstring> SpriteEffectProgram::parameters() const {
    std::vector<std::wstring> names{L"g_View", L"g_Projection", L"g_ViewInv"};
    for (int i = 0; i < 8; ++i) names.push_back(L"g_Textur" + std::to_wstring(i));
    return names;
}

int SpriteEffectProgram::annotation(const std::wstring& technique, const std::wstring& name, int fallback) const {
    return technique == L"Render2D" && name == L"TEX_COUNT" ? texCount_ : fallback;
}

void SpriteEffectProgram::drawQuads(const std::vector<SpriteVertex>& ring, size_t first, size_t count,
                                    const std::vector<NativeTexturePtr>& slots) {
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return;
    std::vector<platform::QuadVertex> corners;
    size_t runStart = first;
    int runSlot = -1;
    auto send = [&](size_t end) {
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
        const int slot = static_cast<int>(ring[q * 4].slot);
        if (slot != runSlot) {
            send(q);
            runStart = q;
            runSlot = slot;
        }
    }
    send(first + count);
}

Effect* makeSpriteEffect(int texCount) {
    return new Effect(L"sprite", std::make_unique<SpriteEffectProgram>(texCount));
}

Sprite::Sprite() {
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
}

Sprite::~Sprite() {
    if (defaultEffect) defaultEffect->decRefCount();
}

bool Sprite::OnCreateDevice() {
    textureDeviceLost().disconnect(this);
    textureDeviceReset().disconnect(this);
    textureDeviceLost().connect(this, &Sprite::OnLostDevice);
    textureDeviceReset().connect(this, &Sprite::OnResetDevice);
    beginCount = 0;
    OnResetDevice();
    return true;
}

void Sprite::OnResetDevice() {
    vertexWritePos = 0;
    ring_.assign(static_cast<size_t>(RING_QUADS) * 4, SpriteVertex{});
    buffersReady_ = true;
    discardNext_ = false;
}

void Sprite::OnLostDevice() {
    ring_.clear();
    ring_.shrink_to_fit();
    buffersReady_ = false;
}

bool Sprite::Begin(unsigned beginFlags, Effect* batchEffect) {
    if (beginCount != 0 || !buffersReady_) return false;
    Effect* chosen = batchEffect ? batchEffect : defaultEffect;
    if (!chosen) return false;
    effect = chosen;
    beginCount = 1;
    flags = beginFlags | defaultFlags;
    texturesPerDraw = 4;
    quads2D.clear();
    quads3D.clear();
    stateSaved_ = false;
    if (!(flags & 0x1))
        if (platform::RenderDevice* device = platform::renderDevice()) {
            saved_ = device->state();
            stateSaved_ = true;
        }
    return true;
}

bool Sprite::End() {
    if (beginCount == 0) return false;
    beginCount = 0;
    flush();
    if (stateSaved_)
        if (platform::RenderDevice* device = platform::renderDevice()) device->setState(saved_);
    return true;
}

namespace {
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
    if (flags & 0x800) {
        flush();
        quads2D.clear();
    }
    return true;
}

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

bool Sprite::flush() {
    if (!buffersReady_ || (quads2D.empty() && quads3D.empty())) return false;
    if (!quads3D.empty()) {
        const std::wstring technique = (flags & 0x10) && (flags & 0x200) ? L"Render3DAlphaTest"
                                       : (flags & 0x10)                  ? L"Render3DAlpha"
                                                                         : L"Render3D";
        const bool depthSort = (flags & 0xC0) && !((flags & 0x80) && (flags & 0x200));
        if (depthSort) {
            D3DXMATRIX inverse;
            D3DXMatrixIdentity(&inverse);
            D3DXMatrixInverse(&inverse, nullptr, &view);
            const float camera[4] = {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 0};
            for (SpriteQuad& q : quads3D) {
                float sum = 0;
                for (int i = 0; i < 4; ++i) {
                    const float d = q.corners[0].centre[i] - camera[i];
                    sum += d * d;
                }
                q.sortKey = sum;
            }
            const bool farFirst = flags & 0x80;
            std::stable_sort(quads3D.begin(), quads3D.end(), [farFirst](const SpriteQuad& a, const SpriteQuad& b) {
                return farFirst ? a.sortKey > b.sortKey : a.sortKey < b.sortKey;
            });
        }
        drawQuadList(quads3D, technique);
    }
    if (!quads2D.empty()) {
        if (flags & 0x20)
            std::stable_sort(quads2D.begin(), quads2D.end(), [](const SpriteQuad& a, const SpriteQuad& b) {
                return a.texture.get() > b.texture.get();
            });
        if (EffectProgram* program = effect ? effect->program() : nullptr)
            texturesPerDraw = std::clamp(program->annotation(L"Render2D", L"TEX_COUNT", texturesPerDraw), 1, 8);
        drawQuadList(quads2D, (flags & 0x10) ? L"Render2DAlpha" : L"Render2D");
    }
    return true;
}

void Sprite::drawQuadList(std::vector<SpriteQuad>& list, const std::wstring& technique) {
    auto* program = effect ? dynamic_cast<SpriteEffectProgram*>(effect->program()) : nullptr;
    const int perDraw = std::clamp(texturesPerDraw, 1, 8);
    std::vector<NativeTexturePtr> slots;
    size_t batchStart = 0;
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
                    v.slot = static_cast<float>(quad.textureSlot);
                    ring_[static_cast<size_t>(vertexWritePos + q) * 4 + c] = v;
                }
            }
        }
        if (written) {
            drawCalls.push_back(DrawCall{vertexWritePos, count, static_cast<int>(slots.size()), technique});
            if (program) program->drawQuads(ring_, static_cast<size_t>(vertexWritePos), static_cast<size_t>(count), slots);
        }
        const int next = vertexWritePos + count + 4;
        discardNext_ = next >= RING_QUADS;
        vertexWritePos = next % RING_QUADS;
        slots.clear();
        batchStart = end;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        SpriteQuad& quad = list[i];
        auto found = std::find(slots.begin(), slots.end(), quad.texture);
        const int inBatch = static_cast<int>(i - batchStart);
        const bool full = static_cast<int>(slots.size()) >= perDraw && found == slots.end();
        if (inBatch > 0 && (vertexWritePos + inBatch >= RING_QUADS || full)) {
            closeBatch(i);
            found = slots.end();
        }
        if (found == slots.end()) {
            slots.push_back(quad.texture);
            quad.textureSlot = static_cast<uint8_t>(slots.size() - 1);
        } else {
            quad.textureSlot = static_cast<uint8_t>(found - slots.begin());
        }
    }
    if (batchStart < list.size()) closeBatch(list.size());
}

} // namespace Velkor
