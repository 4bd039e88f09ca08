// Cards and piles on the screen: pictures of the current card set placed
// into their rotated rectangles, with shadow, invalid and mark overlays, and
// the pixel-exact hit test that reads the face picture's alpha.
#include "CardCover.h"
#include "KarteKiv.h"
#include "KartensetKiv.h"
#include "KartenstapelKiv.h"
#include "Shapes.h"
#include "Sprite.h"
#include "SpriteLayout.h"
#include "StyleKiv.h"
#include "Texture.h"

#include <algorithm>
#include <cmath>

namespace {

// Each channel is clamped to 0..1 before scaling, so an out-of-range style colour cannot spill
// into the neighbouring byte. Alpha goes in the top byte: white at alpha 0.5 gives 127.5, rounded
// to 128, hence 0x80FFFFFF.
uint32_t argbFrom(const D3DXCOLOR& colour) {
    auto channel = [](float value) {
        return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    return channel(colour.a) << 24 | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

// Draws the picture whole, with no regard to covers. The card code falls back to it when
// boxPicture finds no single tile; a null picture draws nothing.
void placePicture(Velkor::BaseSprite& sprite, Velkor::Texture2D* picture, const FloatBox& box, float angle,
                  uint32_t colour) {
    if (!picture)
        return;
    const Velkor::FloatRect rect(box.left, box.top, box.right, box.bottom);
    const Velkor::SpritePlacement placement(rect, angle, D3DXVECTOR2(0.5f, 0.5f), Velkor::PIVOT_RELATIVE);
    const unsigned mode = Velkor::SDP_SCALE;
    const Velkor::D3DCOLOR tint = colour;
    sprite.DrawTexturePlaced(picture, nullptr, &placement, &mode, &mode, &tint);
}

// The mark is opaque at distance 1 or less and fades as the distance grows, but not below markMin.
// With markFalloff 4 and markMin 0.4, distance 3 fades by 2/4 and gives alpha 0.5, while distance
// 9 would fade by 2 and is held at 0.6, giving alpha 0.4. The falloff is at least 1 to avoid
// dividing by zero, and the upper bound at least 0 because std::clamp needs its bounds in order.
uint32_t markColour(const StyleKiv& style, int groupDistance) {
    const float falloff = static_cast<float>(std::max(style.working.markFalloff, 1));
    const float fade = std::clamp((static_cast<float>(groupDistance) - 1.0f) / falloff, 0.0f,
                                  std::max(0.0f, 1.0f - style.working.markMin));
    return argbFrom({1.0f, 1.0f, 1.0f, 1.0f - fade});
}

// A picture scaled into a box turned about its centre: the one piece the
// sprite draws it as, and where its texels land.
struct BoxedPicture {
    Velkor::SpriteTile tile;
    PlacedPicture placed;
    // While this is false, tile and placed hold only defaults and must not be used for drawing or
    // covering.
    bool valid = false;
};

// The rectangle, centre pivot and scale mode must match those in placePicture, so that a card
// lands on the same pixels whichever way it is drawn.
BoxedPicture boxPicture(const Velkor::RECT& source, const FloatBox& box, float angle) {
    BoxedPicture boxed;
    const Velkor::FloatRect rect(box.left, box.top, box.right, box.bottom);
    const Velkor::SpritePlacement placement(rect, angle, D3DXVECTOR2(0.5f, 0.5f), Velkor::PIVOT_RELATIVE);
    std::vector<Velkor::SpriteTile> tiles;
    Velkor::splitSpritePlacement(tiles, placement, source, Velkor::SDP_SCALE, Velkor::SDP_SCALE);
    // One origin and two texel steps can describe only a single tile, so any other split is
    // reported as not valid.
    if (tiles.size() != 1)
        return boxed;
    boxed.tile = tiles.front();
    boxed.placed = placeTile(boxed.tile);
    boxed.valid = true;
    return boxed;
}

// The parts of a picture, or all of it where the parts cannot be told.
void drawParts(Velkor::BaseSprite& sprite, const Velkor::NativeTexturePtr* native, const BoxedPicture& boxed,
               const std::vector<Velkor::RECT>& parts, uint32_t colour) {
    // The tile's whole source goes along with each part, and scale, pivot, angle and position stay
    // those of the whole tile. An empty list draws nothing.
    const Velkor::D3DCOLOR tint = colour;
    for (const Velkor::RECT& part : parts)
        sprite.DrawSprite2DPart(native, boxed.tile.source, part, &boxed.tile.scale, &boxed.tile.pivot,
                                &boxed.tile.angle, &boxed.tile.position, &tint);
}

// An overlay of the face's size shows where the face shows; one of another
// size is drawn whole, which paints nothing that a cover does not paint over.
void drawOverlay(Velkor::BaseSprite& sprite, Velkor::Texture2D* overlay, const BoxedPicture& face,
                 const std::vector<Velkor::RECT>& faceParts, const FloatBox& box, float angle, uint32_t colour) {
    if (!overlay)
        return;
    const Velkor::RECT source = overlay->getRect();
    const BoxedPicture boxed = boxPicture(source, box, angle);
    const int width = source.right - source.left, height = source.bottom - source.top;
    // The face's parts are counted in texels, so they carry over only to an overlay with the same
    // width and height in texels.
    if (!face.valid || !boxed.valid || width != face.tile.source.right - face.tile.source.left ||
        height != face.tile.source.bottom - face.tile.source.top) {
        placePicture(sprite, overlay, box, angle, colour);
        return;
    }
    // The parts are moved from the face's source origin to the overlay's, on a copy because the
    // caller uses the face's list again. With the face source starting at 100 and the overlay's at
    // 20, a part starting at 112 becomes 32, which is 12 texels in for both.
    std::vector<Velkor::RECT> parts = faceParts;
    for (Velkor::RECT& part : parts) {
        part.left += source.left - face.tile.source.left;
        part.right += source.left - face.tile.source.left;
        part.top += source.top - face.tile.source.top;
        part.bottom += source.top - face.tile.source.top;
    }
    drawParts(sprite, overlay->getNativeTexture(), boxed, parts, colour);
}

} // namespace

bool KarteKiv::germanPictures = true;

void KarteKiv::draw(Velkor::BaseSprite& sprite, const CardDrawOptions& options) {
    // A single null stands for the card's own cover. visibleParts skips null entries, so face and
    // shadow are drawn whole.
    const CoverShape* none = nullptr;
    draw(sprite, options, &none, 1);
}

// Picture, bounds and angle must be chosen exactly as in draw: a cover lying anywhere else would
// suppress pixels that this card then does not paint. An empty shape means the card hides nothing.
CoverShape KarteKiv::cover(const CardDrawOptions& options) {
    StyleManagerKiv& registry = StyleManagerKiv::instance();
    const KartensetKiv* set = registry.getKartenset();
    if (!set)
        return {};
    Velkor::Texture2D* picture = faceUp ? set->getFace(rank, suit, options.german) : set->getBack(registry.getBackType());
    if (!picture)
        return {};
    const IntRect bounds = getBounds(true, false);
    const FloatBox box{static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                       static_cast<float>(bounds.right), static_cast<float>(bounds.bottom)};
    const BoxedPicture boxed = boxPicture(picture->getRect(), box, rotation.current + static_cast<float>(wobble));
    if (!boxed.valid)
        return {};
    return placeCover(boxed.placed, set->insideOf(picture));
}

// covers[0] must be this card's own cover, null or empty if it has none, followed by those of
// cards drawn later. The own cover may hide parts of the shadow but must not be applied to the
// face, which would then lose its own inside.
void KarteKiv::draw(Velkor::BaseSprite& sprite, const CardDrawOptions& options, const CoverShape* const* covers,
                    size_t count) {
    StyleManagerKiv& registry = StyleManagerKiv::instance();
    const KartensetKiv* set = registry.getKartenset();
    if (!set)
        return;
    const IntRect bounds = getBounds(true, false);
    const FloatBox box{static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                       static_cast<float>(bounds.right), static_cast<float>(bounds.bottom)};
    const float angle = rotation.current + static_cast<float>(wobble);
    // Covers past this card's own: those of the cards drawn over it.
    const CoverShape* const* above = count > 0 ? covers + 1 : covers;
    // The count is unsigned, so subtracting from zero would wrap round to a huge number.
    const size_t aboveCount = count > 0 ? count - 1 : 0;
    std::vector<Velkor::RECT> parts;
    Velkor::Texture2D* picture = faceUp ? set->getFace(rank, suit, options.german) : set->getBack(registry.getBackType());
    if (!picture)
        return;
    const BoxedPicture boxed = boxPicture(picture->getRect(), box, angle);
    // A face-down card gets neither shadow nor invalid or mark overlay.
    if (!faceUp) {
        if (!boxed.valid) {
            placePicture(sprite, picture, box, angle, 0xFFFFFFFFu);
            return;
        }
        visibleParts(boxed.placed, above, aboveCount, parts);
        drawParts(sprite, picture->getNativeTexture(), boxed, parts, 0xFFFFFFFFu);
        return;
    }
    Velkor::Texture2D* face = picture;
    const StyleKiv& style = registry.style();
    if (options.shadows) {
        // Grouped cards use the second entry of every shadow setting, cards without a group
        // distance the first.
        const int kind = groupDistance != 0 ? 1 : 0;
        const D3DXCOLOR colour = style.shadowColor[kind];
        const int samples = style.shadowSamples[kind];
        const int rings = style.shadowRings[kind];
        if (colour.a > 0.0f && samples > 0 && rings > 0) {
            CardShadowLook look;
            look.tint = argbFrom(colour);
            look.samples = samples;
            look.rings = rings;
            look.radius = style.shadowBlur[kind];
            // A card changing size shows the shadow of the size it is going
            // to, stretched: a picture per size passed would be made, kept
            // and put on the device for one frame each.
            const IntRect sized = scale.current != scale.end ? getBounds(false, false) : bounds;
            look.width = sized.right - sized.left;
            look.height = sized.bottom - sized.top;
            const CardShadowPicture& shadow = set->shadowOf(face, look);
            if (shadow.texture) {
                const float reach = static_cast<float>(shadow.margin);
                const float dx = style.shadowDist[kind].x, dy = style.shadowDist[kind].y;
                const Velkor::RECT whole{0, 0, static_cast<int32_t>(shadow.texture->width),
                                 static_cast<int32_t>(shadow.texture->height)};
                // The box grows by the shadow's margin on every side: a card 100 wide with margin
                // 8 gets a box 116 wide. The offset moves the box before it is turned about its
                // own centre, so the shadow falls in the same screen direction whatever the card's
                // angle.
                const FloatBox shadowBox{box.left + dx - reach, box.top + dy - reach, box.right + dx + reach,
                                         box.bottom + dy + reach};
                const BoxedPicture shadowPicture = boxPicture(whole, shadowBox, angle);
                if (shadowPicture.valid) {
                    // The card's own face is drawn over its shadow.
                    visibleParts(shadowPicture.placed, covers, count, parts);
                    drawParts(sprite, &shadow.texture, shadowPicture, parts, 0xFFFFFFFFu);
                }
            }
        }
    }
    if (!boxed.valid) {
        placePicture(sprite, face, box, angle, 0xFFFFFFFFu);
        if (!valid && set->getInvalid())
            placePicture(sprite, set->getInvalid(), box, angle, style.working.invalidColor);
        if (groupDistance != 0 && set->getMark())
            placePicture(sprite, set->getMark(), box, angle, markColour(style, groupDistance));
        return;
    }
    // The list still holds the shadow's parts here; visibleParts clears it before filling it for
    // the face.
    visibleParts(boxed.placed, above, aboveCount, parts);
    drawParts(sprite, face->getNativeTexture(), boxed, parts, 0xFFFFFFFFu);
    // No parts means the face is wholly hidden, and the overlays share its box.
    if (parts.empty())
        return;
    // The mark comes after the invalid tint and so lies on top when a card has both.
    if (!valid && set->getInvalid())
        drawOverlay(sprite, set->getInvalid(), boxed, parts, box, angle, style.working.invalidColor);
    if (groupDistance != 0 && set->getMark())
        drawOverlay(sprite, set->getMark(), boxed, parts, box, angle, markColour(style, groupDistance));
}

void KartenstapelKiv::draw(Velkor::BaseSprite& sprite) {
    const KartensetKiv* set = StyleManagerKiv::instance().getKartenset();
    if (!set || !set->getStapel())
        return;
    const IntRect bounds = getBounds();
    placePicture(sprite, set->getStapel(),
                 {static_cast<float>(bounds.left), static_cast<float>(bounds.top), static_cast<float>(bounds.right),
                  static_cast<float>(bounds.bottom)},
                 static_cast<float>(wobbleAngle), 0xFFFFFFFFu);
}
