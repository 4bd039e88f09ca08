#pragma once
// How a source rectangle of a texture is laid into a destination: the per-axis
// fill modes, the placed (possibly rotated) box, and the pieces they give.

#include "D3DXMath.h"
#include "Shapes.h"
#include "Win32Types.h"

#include <string>
#include <vector>

namespace Velkor {

class BaseTexture;

// Fill-mode flags, one set per axis.
enum SpriteDrawMode : unsigned {
    SDP_SCALE = 1,
    SDP_REPEAT = 2,
    SDP_STRETCH = 4,
    SDP_ALIGN_FRONT = 8,
    SDP_ALIGN_BACK = 16,
    SDP_CLAMP = 32,
    SDP_STRETCH_NUMBER = 64,
    SDP_REPEAT_INT = 128,
};

// A mode name with or without "SDP_", any case; 0 when unknown.
unsigned parseSpriteDrawMode(const std::wstring& name);

// One drawable piece: its source texels turned by angle about its own
// top-left corner (pivot), scaled, with that corner at position.
struct SpriteTile {
    BaseTexture* texture = nullptr;
    RECT source;
    float angle = 0; // radians
    D3DXVECTOR2 pivot;
    D3DXVECTOR2 scale;
    D3DXVECTOR2 position;
};

enum SpritePivotFlags : unsigned {
    PIVOT_RELATIVE = 1,      // pivot is a fraction of the size
    PIVOT_ABSOLUTE = 2,      // pivot is given in the position's coordinates
    PIVOT_POSITION_IS_PIVOT = 4, // the position names where the pivot lands
};

struct SpritePlacement {
    SpritePlacement() = default;
    SpritePlacement(const FloatRect& rect, const float& angleDegrees, const D3DXVECTOR2& pivot, const unsigned& flags);
    static SpritePlacement fromTile(const SpriteTile& tile);

    float x = 0, y = 0;
    float width = 0, height = 0; // negative values mirror
    float pivotX = 0, pivotY = 0;
    float angle = 0; // degrees
    unsigned pivotFlags = 0;
};

D3DXMATRIX* computeSpriteMatrix(D3DXMATRIX* out, const SpritePlacement& placement);
// The placed box's corners (0,0), (w,0), (w,h), (0,h) on screen.
My2DQuad* buildSpriteQuad(My2DQuad* out, const SpritePlacement& placement);

void splitSpritePlacement(std::vector<SpriteTile>& out, const SpritePlacement& placement, const RECT& source,
                          const unsigned& horizontalMode, const unsigned& verticalMode);
void splitSpriteRect(std::vector<SpriteTile>& out, const RECT& source, const FloatRect& destination,
                     unsigned horizontalMode, unsigned verticalMode);
// The pieces the in-rectangle draws make: only the first rule that applies.
void splitSpriteRectFirstRule(std::vector<SpriteTile>& out, const RECT& source, const FloatRect& destination,
                              unsigned horizontalMode, unsigned verticalMode);

} // namespace Velkor
