#include "app/DrawnAreas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace skattisch {

using TovEngine::TovPoint;
using TovEngine::TovRect;

TovRect turnedBounds(double x, double y, double w, double h, double degrees, const TovPoint& centre) {
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double cx = x + centre.x, cy = y + centre.y;
    double left = cx, top = cy, right = cx, bottom = cy;
    for (const double px : {x, x + w})
        for (const double py : {y, y + h}) {
            const double dx = px - cx, dy = py - cy;
            const double tx = cx + dx * c - dy * s, ty = cy + dx * s + dy * c;
            left = std::min(left, tx);
            right = std::max(right, tx);
            top = std::min(top, ty);
            bottom = std::max(bottom, ty);
        }
    return TovRect(float(left), float(top), float(right), float(bottom));
}

DrawnAreas::DrawnAreas(float targetWidth, float targetHeight) : width(targetWidth), height(targetHeight) {}

void DrawnAreas::whole() { drawn.emplace_back(0.f, 0.f, width, height); }

void DrawnAreas::copy(TovEngine::TovTexture*, const SDL_Rect*, const SDL_Rect* dst) {
    if (!dst)
        return whole();
    drawn.emplace_back(float(dst->x), float(dst->y), float(dst->x + dst->w), float(dst->y + dst->h));
}

void DrawnAreas::copyEx(TovEngine::TovTexture*, const SDL_Rect*, const SDL_Rect* dst, double angle,
                        const SDL_Point* center, int) {
    if (!dst)
        return whole();
    const TovPoint turn = center ? TovPoint(center->x, center->y) : TovPoint(dst->w * 0.5, dst->h * 0.5);
    drawn.push_back(turnedBounds(dst->x, dst->y, dst->w, dst->h, angle, turn));
}

void DrawnAreas::clear(const TovEngine::TovColor&) { whole(); }

void DrawnAreas::fillRect(float x, float y, float w, float h, uint8_t, uint8_t, uint8_t, uint8_t) {
    drawn.emplace_back(x, y, x + w, y + h);
}

} // namespace skattisch
