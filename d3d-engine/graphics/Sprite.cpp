/*
 * Turns sprite draw calls into textured quads and sends them to the render device in batches.
 * BaseSprite splits placements and rectangles into tiles and reduces wrapped textures to native
 * ones, so these calls end in DrawSprite2D or DrawSprite3D. D3DXSprite implements those by
 * transforming the corners and queueing them in runs that share a texture. The queue accepts quads
 * only between Begin and End, which may be nested; the outermost End, a Suspend or a state change
 * flushes it. StateBlock saves the device state and puts it back through the sprite, so that
 * queued quads go out first.
 */
#include "Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
        // The draw has already happened by now, so the short-circuit can't skip any tile.
        any = any || drawn;
    }
    return any;
}

bool BaseSprite::DrawTexturePlaced(Texture2D* texture, const RECT* source, const SpritePlacement* placement,
                                   const unsigned* horizontalMode, const unsigned* verticalMode, const D3DCOLOR* colour) {
    // The colour isn't checked because it is optional: null is passed down to the draw, where
    // D3DXSprite takes it as opaque white.
    if (!texture || !placement || !horizontalMode || !verticalMode) return false;
    const RECT src = source ? *source : texture->getRect();
    std::vector<SpriteTile> tiles;
    splitSpritePlacement(tiles, *placement, src, *horizontalMode, *verticalMode);
    return drawTiles(tiles, texture, nullptr, colour);
}

bool BaseSprite::DrawSpritePlaced(const NativeTexturePtr* texture, const RECT* source, const SpritePlacement* placement,
                                  const unsigned* horizontalMode, const unsigned* verticalMode, const D3DCOLOR* colour) {
    // Unlike the wrapped-texture variant, this one has no fallback to the whole texture, so the
    // source is required.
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
    // The result is that of the last tile alone, and false if the split gives none; drawTiles
    // instead reports whether any tile was drawn.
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

bool BaseSprite::DrawSprite2DPart(const NativeTexturePtr* texture, const RECT& source, const RECT& part,
                                  const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCentre, const float* rotation,
                                  const D3DXVECTOR2* translation, const D3DCOLOR* colour) {
    // The part's corner lies scaled by the offset from the source's: moving
    // the rotation centre and the translation by it places the part the same.
    const D3DXVECTOR2 scale = scaling ? *scaling : D3DXVECTOR2(1, 1);
    const D3DXVECTOR2 offset(scale.x * static_cast<float>(part.left - source.left),
                             scale.y * static_cast<float>(part.top - source.top));
    // With scale 2 and a part starting 32 to the right of its source, the offset is (64, 0): a
    // centre of (64, 64) becomes (0, 64) and a translation of (100, 100) becomes (164, 100). The
    // two shifts cancel out around the rotation, which leaves the pivot at the same place on
    // screen.
    const D3DXVECTOR2 centre = (rotationCentre ? *rotationCentre : D3DXVECTOR2()) - offset;
    const D3DXVECTOR2 moved = (translation ? *translation : D3DXVECTOR2()) + offset;
    return DrawSprite2D(texture, &part, scaling, &centre, rotation, &moved, colour);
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
    // Only the outermost Begin opens the batch and sets its flags; the flags of nested calls are
    // ignored. The flags are kept for flush and for Resume.
    if (beginCount == 0) {
        if (!platform::renderDevice()) return false;
        open_ = true;
        ++batchBegins;
        beginFlags = flags;
    }
    ++beginCount;
    return true;
}

// True means the batch was really closed. For Begin, Begin, End, End the depth goes 1, 2, 1, 0, so
// the first End returns false without anything having failed, and the second one flushes. An End
// without a Begin also returns false.
bool D3DXSprite::End() {
    if (!created_) return false;
    if (beginCount > 0) --beginCount;
    if (beginCount != 0 || !open_) return false;
    flush();
    open_ = false;
    ++batchEnds;
    return true;
}

// Closes the batch at any nesting depth so that other code can draw in between, and remembers the
// depth for Resume.
void D3DXSprite::Suspend() {
    suspendedCount = beginCount;
    if (suspendedCount != 0) {
        // Pretending to be at the outermost level makes the End below flush, where a depth of 3
        // would only have dropped to 2.
        beginCount = 1;
        End();
        beginCount = 0;
    }
}

void D3DXSprite::Resume() {
    if (suspendedCount != 0) {
        // The depth is zero after Suspend, so this Begin really reopens the batch with its old
        // flags. The saved depth is then restored so that the callers' outstanding End calls still
        // match.
        Begin(beginFlags, nullptr);
        beginCount = suspendedCount;
    }
}

// Draws the runs in queue order and empties the batch, leaving it open if it was. Without a device
// the quads are discarded.
void D3DXSprite::flush() {
    platform::RenderDevice* device = platform::renderDevice();
    if (device && batch_.used > 0) {
        // Kept both as the base for the drawing state, so that settings other than blending carry
        // over, and as the state to restore afterwards.
        const platform::DrawState before = device->state();
        // The batch's render state: blending only when its Begin asked for it,
        // unless the caller keeps the device's state as it set it. Alpha
        // blending sets the colour's blend function; a separate one for the
        // alpha channel stays as the caller set it.
        if (!(beginFlags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) {
            platform::DrawState drawing = before;
            drawing.blending = (beginFlags & D3DXSPRITE_ALPHABLEND) != 0;
            if (drawing.blending) {
                drawing.srcBlend = platform::BlendFactor::SrcAlpha;
                drawing.destBlend = platform::BlendFactor::InvSrcAlpha;
                drawing.blendOp = platform::BlendOp::Add;
            }
            device->setState(drawing);
        }
        for (size_t i = 0; i < batch_.used; ++i) {
            const Run& run = batch_.runs[i];
            // The device texture is looked up at drawing time, not when the quad was queued; a run
            // whose texture has none is skipped. Four corners make one quad.
            const platform::TextureId id = run.texture->deviceTexture();
            if (id) device->drawQuads(id, run.corners.data(), run.corners.size() / 4);
        }
        if (!(beginFlags & D3DXSPRITE_DONOTSAVESTATE)) device->setState(before);
    }
    batch_.clear();
}

void D3DXSprite::setDrawState(const platform::DrawState& state) {
    // Quads queued so far must go out under the old state. The flush may also restore the state it
    // found, so it has to come before the new one is set.
    flush();
    if (platform::RenderDevice* device = platform::renderDevice()) device->setState(state);
}

platform::DrawState D3DXSprite::drawState() const {
    platform::RenderDevice* device = platform::renderDevice();
    return device ? device->state() : platform::DrawState();
}

// Transforms the quad on the CPU and adds it to a run. Returns false outside an open batch or
// without a texture, while an empty source or part counts as success.
bool D3DXSprite::queue(const NativeTexturePtr& texture, const RECT& source, const D3DXMATRIX& m,
                       const D3DXVECTOR3& centre, D3DCOLOR colour, const RECT* part) {
    if (!open_ || !texture) return false;
    const float w = static_cast<float>(source.right - source.left), h = static_cast<float>(source.bottom - source.top);
    if (w == 0 || h == 0) return true; // nothing to see, nothing wrong
    const RECT& drawn = part ? *part : source;
    if (drawn.right == drawn.left || drawn.bottom == drawn.top) return true;
    // The part's corners in the source's own frame, by the same arithmetic
    // as the whole's, so that parts and the whole share their corners.
    const float x0 = static_cast<float>(drawn.left - source.left), y0 = static_cast<float>(drawn.top - source.top);
    const float x1 = drawn.right == source.right ? w : static_cast<float>(drawn.right - source.left);
    const float y1 = drawn.bottom == source.bottom ? h : static_cast<float>(drawn.bottom - source.top);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float texW = static_cast<float>(texture->width), texH = static_cast<float>(texture->height);
    // Texture coordinates are fractions of the whole texture: a left edge of 64 in a texture 256
    // wide gives 0.25.
    const float u0 = drawn.left / texW, u1 = drawn.right / texW, v0 = drawn.top / texH, v1 = drawn.bottom / texH;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    platform::QuadVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        // Taking the centre off before the matrix makes it the point that scaling and rotation
        // turn about, and the one that lands on the translation. Only x and y of the result are
        // kept.
        const D3DXVECTOR3 local(corners[i][0] - centre.x, corners[i][1] - centre.y, -centre.z);
        D3DXVECTOR3 screen;
        D3DXVec3TransformCoord(&screen, &local, &m);
        quad[i] = platform::QuadVertex{screen.x, screen.y, uv[i][0], uv[i][1], colour};
    }
    float left = quad[0].x, top = quad[0].y, right = quad[0].x, bottom = quad[0].y;
    for (const platform::QuadVertex& corner : quad) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    // A quad with a corner that is not finite has no box: it meets everything.
    const bool boxed = std::all_of(quad, quad + 4, [](const platform::QuadVertex& corner) {
        return std::isfinite(corner.x) && std::isfinite(corner.y);
    });
    if (!boxed) {
        left = top = -std::numeric_limits<float>::infinity();
        right = bottom = std::numeric_limits<float>::infinity();
    }
    // Blending order matters only where quads overlap: the quad joins the last
    // run of its texture unless a run drawn after that one meets its box
    // (touching counts).
    Run* target = nullptr;
    // Walks from the newest run backwards. With runs A and B queued, a quad with A's texture joins
    // A if it stays clear of B's box, although it is then drawn before B; if it meets B, it has to
    // start a new run. The limit caps the search per quad, and an unboxed quad skips it.
    for (size_t back = 0; boxed && back < batch_.used && back <= kRunLookBack; ++back) {
        Run& run = batch_.runs[batch_.used - 1 - back];
        if (run.texture == texture) {
            target = &run;
            break;
        }
        // A run's box encloses all its quads, gaps included, so this test may split runs without
        // need but doesn't reorder overlapping quads.
        if (run.meets(left, top, right, bottom)) break;
    }
    if (!target) {
        // Slots left from earlier batches are reused before the vector grows. Growing comes before
        // the address is taken, since it can move the runs.
        if (batch_.used == batch_.runs.size()) batch_.runs.emplace_back();
        target = &batch_.runs[batch_.used++];
        // Texture and box are overwritten for a reused slot but its corners are not, so clearing
        // the batch has to leave them empty.
        target->texture = texture;
        target->left = left;
        target->top = top;
        target->right = right;
        target->bottom = bottom;
    } else {
        // The box must grow with each quad, or later quads could be slipped in beneath this one.
        target->left = std::min(target->left, left);
        target->top = std::min(target->top, top);
        target->right = std::max(target->right, right);
        target->bottom = std::max(target->bottom, bottom);
    }
    // Appending keeps the order of the calls within a run, so overlapping quads of the same
    // texture still blend correctly.
    target->corners.insert(target->corners.end(), quad, quad + 4);
    return true;
}

bool D3DXSprite::DrawSprite2D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR2* scaling,
                              const D3DXVECTOR2* rotationCentre, const float* rotation,
                              const D3DXVECTOR2* translation, const D3DCOLOR* colour) {
    if (!texture || !*texture) return false;
    D3DXMATRIX m;
    // Null scaling, centre or translation pointers leave that step out of the matrix. Scaling is
    // applied first, then the rotation about its centre, then the translation.
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, scaling, rotationCentre, rotation ? *rotation : 0.0f, translation);
    const RECT src = source ? *source : RECT{0, 0, (*texture)->width, (*texture)->height};
    return queue(*texture, src, m, D3DXVECTOR3(), colour ? *colour : 0xFFFFFFFFu);
}

bool D3DXSprite::DrawSprite2DPart(const NativeTexturePtr* texture, const RECT& source, const RECT& part,
                                  const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCentre, const float* rotation,
                                  const D3DXVECTOR2* translation, const D3DCOLOR* colour) {
    if (!texture || !*texture) return false;
    // The part has to lie within the source; one that sticks out is refused rather than clipped.
    if (part.left < source.left || part.top < source.top || part.right > source.right || part.bottom > source.bottom)
        return false;
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, scaling, rotationCentre, rotation ? *rotation : 0.0f, translation);
    // Unlike the base version, this keeps the whole source's matrix and passes the part
    // separately, so neighbouring parts get identical corners and show no seams.
    return queue(*texture, source, m, D3DXVECTOR3(), colour ? *colour : 0xFFFFFFFFu, &part);
}

bool D3DXSprite::DrawSprite3D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR3* scaling,
                              const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation,
                              const D3DXVECTOR3* centre, const D3DCOLOR* colour) {
    if (!texture || !*texture) return false;
    D3DXMATRIX m;
    // The centre is left out of the matrix because queue subtracts it from the corners.
    D3DXMatrixTransformation(&m, nullptr, nullptr, scaling, nullptr, rotation, translation);
    const RECT src = source ? *source : RECT{0, 0, (*texture)->width, (*texture)->height};
    return queue(*texture, src, m, centre ? *centre : D3DXVECTOR3(), colour ? *colour : 0xFFFFFFFFu);
}

// Without a device the previously saved state is kept.
void StateBlock::capture() {
    if (platform::RenderDevice* device = platform::renderDevice()) saved_ = device->state();
}

// Going through the sprite instead of the device flushes its queued quads before the state changes
// under them.
void StateBlock::apply(D3DXSprite& sprite) const { sprite.setDrawState(saved_); }

} // namespace Velkor
