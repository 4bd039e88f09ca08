#pragma once
// A card's soft shadow as one picture: the ring of offset copies of the face,
// each tinted and blended over the one before, composed once on the CPU at
// the size the card is drawn, so that a frame draws one quad per shadow
// instead of one per copy.

#include "D3DTypes.h"
#include "Texture.h"

#include <cstdint>

struct CardShadowLook {
    uint32_t tint = 0;  // ARGB of every copy
    int samples = 0;    // copies per ring
    int rings = 0;
    float radius = 0;   // outermost ring, in pixels
    int width = 0;      // the card on the screen, in pixels
    int height = 0;
    bool operator<(const CardShadowLook& other) const;
};

struct CardShadowPicture {
    Velkor::NativeTexturePtr texture;
    // Pixels around the card on each side: the picture is the card's size
    // plus twice this, centred on the card.
    int margin = 0;
};

// The copies are blended in the order of the ring loop (direction outer, ring
// inner), each reading the face scaled to the card's size as the screen does,
// so the picture drawn once gives the pixels of the copies drawn one by one.
// Texels outside the face count as transparent. Null texture for a face that
// cannot be read or a size beyond reason.
CardShadowPicture composeCardShadow(const Velkor::NativeTexture& atlas, const Velkor::RECT& face, const CardShadowLook& look);
