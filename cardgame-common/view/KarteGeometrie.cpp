/*
 * Maps a card from screen fractions to pixels and tests points against the result.
 * computeKarteRects must have filled the draw record before karteContainsPoint reads it.
 */
#include "view/KarteGeometrie.h"

#include <cmath>

namespace view {

// Option 3 crosses a whole screen in a millisecond. An unknown option moves and turns like option
// 1 but scales at 500 per second.
FlugGeschwindigkeit flugGeschwindigkeit(int option) {
    switch (option) {
    case 0: return {1.0, 350.0, 5.0};
    case 1: return {2.0, 500.0, 8.0};
    case 2: return {4.0, 1000.0, 12.0};
    case 3: return {1000.0, 100000.0, 1000.0};
    default: return {2.0, 500.0, 500.0};
    }
}

// A source from 0 to 100 becomes 8 to 92; the height is kept.
TovRect narrowedSource(const TovRect& s) {
    const float cut = 0.08f * s.width();
    return TovRect(s.left + cut, s.top, s.right - cut, s.bottom);
}

// With whole cycles the angle is zero at both ends, so the shake starts and stops without a jump.
// For duration 1 and 2 cycles, timer 0.875 gives minus the amplitude.
double shakeAngle(double timer, double duration, double cycles, double amplitude) {
    if (timer < 0.0 || duration <= 0.0)
        return 0.0;
    return std::sin(timer / duration * M_PI * 2.0 * cycles) * amplitude;
}

void computeKarteRects(KarteDrawInfo& info, const TovPoint& cardSize, const TovRect& viewRect, double W, double H) {
    // Half extents as fractions of the view: unit 0.025, width 6 and scale 1 give 0.075.
    const double hw = info.unit * cardSize.x * info.scale * 0.5;
    const double hh = info.unit * cardSize.y * info.scale * 0.5;
    const double vw = double(viewRect.right) - viewRect.left;
    const double vh = double(viewRect.bottom) - viewRect.top;
    auto px = [&](double x) { return float(W * (viewRect.left + vw * x)); };
    auto py = [&](double y) { return float(H * (viewRect.top + vh * y)); };
    const TovRect nominal(px(info.position.x - hw), py(info.position.y - hh), px(info.position.x + hw),
                          py(info.position.y + hh));
    // The fit is done in pixels because a screen fraction has different lengths across and down.
    // destRect is then derived from the fitted rectangle, not the nominal one.
    info.pixelRect = nominal.fitKeepingAspect(info.sourceRect);
    info.pixelW = W;
    info.pixelH = H;
    // A target without size would divide by zero; destRect, halfSize and pixelCentre then keep
    // their former values.
    if (W != 0.0 && H != 0.0) {
        info.destRect = TovRect(float(info.pixelRect.left / W), float(info.pixelRect.top / H),
                                float(info.pixelRect.right / W), float(info.pixelRect.bottom / H));
        info.halfSize = {info.destRect.width() * 0.5, info.destRect.height() * 0.5};
        info.pixelCentre = {info.pixelRect.width() * 0.5, info.pixelRect.height() * 0.5};
    }
}

bool karteContainsPoint(const KarteDrawInfo& info, const TovPoint& point) {
    // Without a recorded target size the test runs directly in screen fractions.
    const double sx = info.pixelW > 0.0 ? info.pixelW : 1.0;
    const double sy = info.pixelH > 0.0 ? info.pixelH : 1.0;
    const TovPoint p(point.x * sx, point.y * sy);
    const TovPoint centre((info.destRect.left + info.halfSize.x) * sx, (info.destRect.top + info.halfSize.y) * sy);
    const double a = -info.angle * M_PI / 180.0;
    const double hw = info.destRect.width() * 0.5 * sx;
    const double hh = info.destRect.height() * 0.5 * sy;
    const TovPoint u(std::sin(a) * hh, std::cos(a) * hh); // along the long axis
    const TovPoint r(std::cos(a) * hw, -std::sin(a) * hw); // along the short axis

    // perpendicular distance from the long axis
    const TovPoint axis = u * 2.0;
    const double len = std::hypot(axis.x, axis.y);
    // Stays negative when the card has no height, which makes the final test fail.
    double d = -1.0;
    if (len > 0.0) {
        const TovPoint q = p - (centre - u);
        d = std::fabs(axis.x * q.y - axis.y * q.x) / len;
    }

    auto cross = [](const TovPoint& v, const TovPoint& w) { return v.x * w.y - v.y * w.x; };
    auto sign = [](double x) { return x < 0.0 ? -1 : 1; };
    const TovPoint A = centre + u + r, B = centre + u - r;
    const TovPoint C = centre - u + r, D = centre - u - r;
    // Both short edges run the same way, so a point between them lies on opposite sides of the
    // two. For an unturned card with half height 2 centred at 0, y = 0 gives signs 1 and -1, while
    // y = 3 gives -1 twice and misses.
    const int s1 = sign(cross(B - A, p - A));
    const int s2 = sign(cross(D - C, p - C));
    return d >= 0.0 && d <= hw && s1 != s2;
}

} // namespace view
