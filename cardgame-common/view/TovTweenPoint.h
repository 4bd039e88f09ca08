#pragma once
// A 2-D point moving at constant speed along the straight line to its target.

#include "gui/TovTweenValue.h"

#include <cmath>

namespace TovEngine {

template <> struct TovTweenTraits<TovPoint> {
    static double distance(const TovPoint& a, const TovPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }
    static TovPoint lerp(const TovPoint& s, const TovPoint& t, double p) {
        return {(t.x - s.x) * p + s.x, (t.y - s.y) * p + s.y};
    }
};

using TovTweenPoint = TovTween<TovPoint>;

} // namespace TovEngine
