#pragma once
// Pure geometry of a drawn card: where its rectangle lies and whether a point hits it.

#include "core/TovGeometry.h"

#include <vector>

namespace TovEngine {
class TovTextureRegion;
}

namespace view {

using TovEngine::TovPoint;
using TovEngine::TovRect;

// Geometry of one draw; kept as the last draw for hit testing.
struct KarteDrawInfo {
    double unit = 0.025;                                    // screen fraction per card-set unit
    std::vector<const TovEngine::TovTextureRegion*> layers; // bottom first
    TovPoint position;                                      // centre, screen fractions
    double angle = 0.0;                                     // degrees, shake included
    double scale = 1.0;
    TovRect destRect{0.f, 0.f, 0.f, 0.f};  // screen fractions, after the aspect fit
    TovRect pixelRect{0.f, 0.f, 0.f, 0.f}; // pixels
    TovRect sourceRect{0.f, 0.f, 0.f, 0.f};
    TovPoint pixelCentre; // rotation centre relative to pixelRect's top-left corner
    TovPoint halfSize;    // half extents of destRect
    double pixelW = 0.0;  // size of the render target the card was drawn on
    double pixelH = 0.0;
};

// Flight speeds of cards and stacks per card option "KartenFlugGeschwindigkeit".
struct FlugGeschwindigkeit {
    double position; // screen fractions per second
    double rotation; // degrees per second
    double scale;    // per second
};
FlugGeschwindigkeit flugGeschwindigkeit(int option);

// The face cut used by sets whose nominal size is not 6 x 9: 8 % of the width on each side.
TovRect narrowedSource(const TovRect& source);

// Extra rotation of a running shake (timer counting down from duration to below 0).
double shakeAngle(double timer, double duration, double cycles, double amplitude);

// Fills destRect, pixelRect, pixelCentre and halfSize from position, scale, unit and
// sourceRect; positions are mapped into viewRect (screen fractions) of a W x H target.
void computeKarteRects(KarteDrawInfo& info, const TovPoint& cardSize, const TovRect& viewRect, double pixelW,
                       double pixelH);

// Whether p (screen fractions) lies on the rotated card of a draw. The turn is applied
// in pixels, so that a turned card is hit where it was drawn on a non-square screen.
bool karteContainsPoint(const KarteDrawInfo& info, const TovPoint& p);

} // namespace view
