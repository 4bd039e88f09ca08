// Cards and piles on the screen: pictures of the current card set placed
// into their rotated rectangles, with shadow, invalid and mark overlays, and
// the pixel-exact hit test that reads the face picture's alpha.
#include "KarteKiv.h"
#include "KartensetKiv.h"
#include "KartenstapelKiv.h"
#include "Shapes.h"
#include "Sprite.h"
#include "StyleKiv.h"
#include "Texture.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t argbFrom(const D3DXCOLOR& colour) {
    auto channel = [](float value) {
        return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    return channel(colour.a) << 24 | channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
}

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

} // namespace

bool KarteKiv::germanPictures = true;

void KarteKiv::draw(Velkor::BaseSprite& sprite, const CardDrawOptions& options) {
    StyleManagerKiv& registry = StyleManagerKiv::instance();
    const KartensetKiv* set = registry.getKartenset();
    if (!set)
        return;
    const IntRect bounds = getBounds(true, false);
    const FloatBox box{static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                       static_cast<float>(bounds.right), static_cast<float>(bounds.bottom)};
    const float angle = rotation.current + static_cast<float>(wobble);
    if (!faceUp) {
        placePicture(sprite, set->getBack(registry.getBackType()), box, angle, 0xFFFFFFFFu);
        return;
    }
    Velkor::Texture2D* face = set->getFace(rank, suit, options.german);
    if (!face)
        return;
    const StyleKiv& style = registry.style();
    if (options.shadows) {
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
            look.width = bounds.right - bounds.left;
            look.height = bounds.bottom - bounds.top;
            const CardShadowPicture& shadow = set->shadowOf(face, look);
            if (shadow.texture) {
                const float reach = static_cast<float>(shadow.margin);
                const float dx = style.shadowDist[kind].x, dy = style.shadowDist[kind].y;
                const Velkor::RECT whole{0, 0, static_cast<int32_t>(shadow.texture->width),
                                 static_cast<int32_t>(shadow.texture->height)};
                const Velkor::FloatRect rect(box.left + dx - reach, box.top + dy - reach, box.right + dx + reach,
                                             box.bottom + dy + reach);
                const Velkor::SpritePlacement placement(rect, angle, D3DXVECTOR2(0.5f, 0.5f),
                                                        Velkor::PIVOT_RELATIVE);
                const unsigned mode = Velkor::SDP_SCALE;
                const Velkor::D3DCOLOR white = 0xFFFFFFFFu;
                sprite.DrawSpritePlaced(&shadow.texture, &whole, &placement, &mode, &mode, &white);
            }
        }
    }
    placePicture(sprite, face, box, angle, 0xFFFFFFFFu);
    if (!valid && set->getInvalid())
        placePicture(sprite, set->getInvalid(), box, angle, style.working.invalidColor);
    if (groupDistance != 0 && set->getMark()) {
        const float falloff = static_cast<float>(std::max(style.working.markFalloff, 1));
        const float fade = std::clamp((static_cast<float>(groupDistance) - 1.0f) / falloff, 0.0f,
                                      std::max(0.0f, 1.0f - style.working.markMin));
        placePicture(sprite, set->getMark(), box, angle, argbFrom({1.0f, 1.0f, 1.0f, 1.0f - fade}));
    }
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
