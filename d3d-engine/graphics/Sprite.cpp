#include "Sprite.h"

namespace Velkor {

// ---------------------------------------------------------------- shared draws

bool BaseSprite::drawTiles(const std::vector<SpriteTile>& tiles, Texture2D* texture, const NativeTexturePtr* native,
                           const D3DCOLOR* colour) {
    bool any = false;
    for (const SpriteTile& tile : tiles) {
        const bool drawn = texture ? DrawTexture2D(texture, &tile.source, &tile.scale, &tile.pivot, &tile.angle,
                                                   &tile.position, colour)
                                   : DrawSprite2D(native, &tile.source, &tile.scale, &tile.pivot, &tile.angle,
                                                  &tile.position, colour);
        any = any || drawn;
    }
    return any;
}

bool BaseSprite::DrawTexturePlaced(Texture2D* texture, const RECT* source, const SpritePlacement* placement,
                                   const unsigned* horizontalMode, const unsigned* verticalMode, const D3DCOLOR* colour) {
    if (!texture || !placement || !horizontalMode || !verticalMode) return false;
    const RECT src = source ? *source : texture->getRect();
    std::vector<SpriteTile> tiles;
    splitSpritePlacement(tiles, *placement, src, *horizontalMode, *verticalMode);
    return drawTiles(tiles, texture, nullptr, colour);
}

bool BaseSprite::DrawSpritePlaced(const NativeTexturePtr* texture, const RECT* source, const SpritePlacement* placement,
                                  const unsigned* horizontalMode, const unsigned* verticalMode, const D3DCOLOR* colour) {
    if (!texture || !source || !placement || !horizontalMode || !verticalMode) return false;
    std::vector<SpriteTile> tiles;
    splitSpritePlacement(tiles, *placement, *source, *horizontalMode, *verticalMode);
    return drawTiles(tiles, nullptr, texture, colour);
}

bool BaseSprite::DrawTextureInRect(Texture2D* texture, const RECT* source, const FloatRect* destination,
                                   const unsigned* horizontalMode, const unsigned* verticalMode, const D3DCOLOR* colour) {
    if (!texture || !destination || !horizontalMode || !verticalMode) return false;
    const RECT src = source ? *source : texture->getRect();
    std::vector<SpriteTile> tiles;
    splitSpriteRectFirstRule(tiles, src, *destination, *horizontalMode, *verticalMode);
    bool last = false;
    for (const SpriteTile& tile : tiles)
        last = DrawTexture2D(texture, &tile.source, &tile.scale, &tile.pivot, &tile.angle, &tile.position, colour);
    return last;
}

bool BaseSprite::DrawSpriteInRect(const NativeTexturePtr* texture, const RECT* source, const FloatRect* destination,
                                  const unsigned* horizontalMode, const unsigned* verticalMode, const D3DCOLOR* colour) {
    if (!texture || !source || !destination || !horizontalMode || !verticalMode) return false;
    std::vector<SpriteTile> tiles;
    splitSpriteRectFirstRule(tiles, *source, *destination, *horizontalMode, *verticalMode);
    bool last = false;
    for (const SpriteTile& tile : tiles)
        last = DrawSprite2D(texture, &tile.source, &tile.scale, &tile.pivot, &tile.angle, &tile.position, colour);
    return last;
}

bool BaseSprite::DrawTexture2D(Texture2D* texture, const RECT* source, const D3DXVECTOR2* scaling,
                               const D3DXVECTOR2* rotationCentre, const float* rotation,
                               const D3DXVECTOR2* translation, const D3DCOLOR* colour) {
    if (!texture) return false;
    const RECT src = source ? *source : texture->getRect();
    return DrawSprite2D(texture->getNativeTexture(), &src, scaling, rotationCentre, rotation, translation, colour);
}

bool BaseSprite::DrawTexture3D(Texture2D* texture, const RECT* source, const D3DXVECTOR3* scaling,
                               const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation,
                               const D3DXVECTOR3* centre, const D3DCOLOR* colour) {
    if (!texture) return false;
    const RECT src = source ? *source : texture->getRect();
    return DrawSprite3D(texture->getNativeTexture(), &src, scaling, rotation, translation, centre, colour);
}

// ---------------------------------------------------------------- D3DXSprite

bool D3DXSprite::OnCreateDevice() {
    batch_.clear();
    beginCount = 0;
    open_ = false;
    created_ = platform::renderDevice() != nullptr;
    return created_;
}

bool D3DXSprite::Begin(unsigned flags, Effect*) {
    if (!created_) return false;
    if (beginCount == 0) {
        if (!platform::renderDevice()) return false;
        open_ = true;
        ++batchBegins;
        beginFlags = flags;
    }
    ++beginCount;
    return true;
}

bool D3DXSprite::End() {
    if (!created_) return false;
    if (beginCount > 0) --beginCount;
    if (beginCount != 0 || !open_) return false;
    flush();
    open_ = false;
    ++batchEnds;
    return true;
}

void D3DXSprite::Suspend() {
    suspendedCount = beginCount;
    if (suspendedCount != 0) {
        beginCount = 1;
        End();
        beginCount = 0;
    }
}

void D3DXSprite::Resume() {
    if (suspendedCount != 0) {
        Begin(beginFlags, nullptr);
        beginCount = suspendedCount;
    }
}

void D3DXSprite::flush() {
    platform::RenderDevice* device = platform::renderDevice();
    if (device) {
        for (const Run& run : batch_.runs) {
            const platform::TextureId id = run.texture->deviceTexture();
            if (id) device->drawQuads(id, &batch_.corners[run.firstQuad * 4], run.quads);
        }
    }
    batch_.clear();
}

void D3DXSprite::setDrawState(const platform::DrawState& state) {
    flush();
    if (platform::RenderDevice* device = platform::renderDevice()) device->setState(state);
}

platform::DrawState D3DXSprite::drawState() const {
    platform::RenderDevice* device = platform::renderDevice();
    return device ? device->state() : platform::DrawState();
}

bool D3DXSprite::queue(const NativeTexturePtr& texture, const RECT& source, const D3DXMATRIX& m,
                       const D3DXVECTOR3& centre, D3DCOLOR colour) {
    if (!open_ || !texture) return false;
    const float w = static_cast<float>(source.right - source.left), h = static_cast<float>(source.bottom - source.top);
    if (w == 0 || h == 0) return true; // nothing to see, nothing wrong
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    const float texW = static_cast<float>(texture->width), texH = static_cast<float>(texture->height);
    const float u0 = source.left / texW, u1 = source.right / texW, v0 = source.top / texH, v1 = source.bottom / texH;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR3 local(corners[i][0] - centre.x, corners[i][1] - centre.y, -centre.z);
        D3DXVECTOR3 screen;
        D3DXVec3TransformCoord(&screen, &local, &m);
        batch_.corners.push_back(platform::QuadVertex{screen.x, screen.y, uv[i][0], uv[i][1], colour});
    }
    const size_t quad = batch_.corners.size() / 4 - 1;
    if (!batch_.runs.empty() && batch_.runs.back().texture == texture)
        ++batch_.runs.back().quads;
    else
        batch_.runs.push_back(Run{texture, quad, 1});
    return true;
}

bool D3DXSprite::DrawSprite2D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR2* scaling,
                              const D3DXVECTOR2* rotationCentre, const float* rotation,
                              const D3DXVECTOR2* translation, const D3DCOLOR* colour) {
    if (!texture || !*texture) return false;
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, scaling, rotationCentre, rotation ? *rotation : 0.0f, translation);
    const RECT src = source ? *source : RECT{0, 0, (*texture)->width, (*texture)->height};
    return queue(*texture, src, m, D3DXVECTOR3(), colour ? *colour : 0xFFFFFFFFu);
}

bool D3DXSprite::DrawSprite3D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR3* scaling,
                              const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation,
                              const D3DXVECTOR3* centre, const D3DCOLOR* colour) {
    if (!texture || !*texture) return false;
    D3DXMATRIX m;
    D3DXMatrixTransformation(&m, nullptr, nullptr, scaling, nullptr, rotation, translation);
    const RECT src = source ? *source : RECT{0, 0, (*texture)->width, (*texture)->height};
    return queue(*texture, src, m, centre ? *centre : D3DXVECTOR3(), colour ? *colour : 0xFFFFFFFFu);
}

void StateBlock::capture() {
    if (platform::RenderDevice* device = platform::renderDevice()) saved_ = device->state();
}

void StateBlock::apply(D3DXSprite& sprite) const { sprite.setDrawState(saved_); }

} // namespace Velkor
