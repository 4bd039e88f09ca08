#pragma once
// What of a card picture the cards drawn over it leave to be seen. A card's
// face is opaque inside its rounded rim; where a later card's opaque inside
// lies over a picture, the picture's pixels would be painted over and are
// not drawn. A software rasteriser pays for every pixel of every layer, and
// a stacked pile or a fanned hand is mostly hidden layers.

#include "SpriteLayout.h"
#include "Win32Types.h"

#include <cstddef>
#include <vector>

namespace Velkor {
struct NativeTexture;
}

// A picture's texels as the sprite places them: texel (x, y) of the source,
// counted from its top-left corner, lies on the screen at
// origin + x * acrossX + y * downY.
struct PlacedPicture {
    Velkor::RECT source{};
    double originX = 0, originY = 0;
    double acrossX = 1, acrossY = 0; // one texel along the source's rows
    double downX = 0, downY = 1;     // one texel down its columns
    double screenX(double x, double y) const { return originX + x * acrossX + y * downX; }
    double screenY(double x, double y) const { return originY + x * acrossY + y * downY; }
};

// Where the sprite puts the texels of one tile it draws.
PlacedPicture placeTile(const Velkor::SpriteTile& tile);

// A convex region of a picture's texels, counted from the source's top-left
// corner, that reads fully opaque under bilinear filtering: the box
// [left, right) x [top, bottom) with its four corners cut at 45 degrees by
// `cut` texels. Empty when the picture has no such region.
struct OpaqueInside {
    int left = 0, top = 0, right = 0, bottom = 0, cut = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

// The region of the source whose every texel and neighbours are opaque
// (alpha 255), found as the largest such cut box; empty for a picture that
// cannot be read.
OpaqueInside findOpaqueInside(const Velkor::NativeTexture& texture, const Velkor::RECT& source);

// An opaque inside on the screen: a convex polygon with its bounding box.
struct CoverShape {
    std::vector<double> normalX, normalY, offset; // inside: normal . p >= offset for every edge
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return normalX.empty(); }
    // The point lies inside by at least the margin.
    bool holds(double x, double y, double margin) const;
};

CoverShape placeCover(const PlacedPicture& picture, const OpaqueInside& inside);

// The parts of the picture's source (texel rectangles, whole cells of a few
// pixels) that the covers leave to be seen: none when it is hidden, the
// whole source alone when nothing covers any of it. The covers are those
// drawn over the picture, the first mostCovers of them that meet it; a cell
// is hidden when one cover holds all of it.
void visibleParts(const PlacedPicture& picture, const CoverShape* const* covers, size_t count,
                  std::vector<Velkor::RECT>& parts, size_t mostCovers = 2);
