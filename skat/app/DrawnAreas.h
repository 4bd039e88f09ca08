#pragma once
// A sprite renderer that puts nothing on screen and keeps where its draws would land,
// so the frame can ask whether something drawn later but lower would meet them.

#include "gfx/TovSpriteRenderer.h"

#include <array>
#include <vector>

namespace skattisch {

// One draw's place: the corners of its (possibly turned) rectangle in pixels.
struct DrawnArea {
    std::array<TovEngine::TovPoint, 4> corners;
};

// Whether two draws come within two pixels of each other (a turned copy may
// reach a pixel past its exact corners).
bool areasMeet(const DrawnArea& one, const DrawnArea& other);
bool areasMeet(const std::vector<DrawnArea>& one, const std::vector<DrawnArea>& other);

// The corners of a w x h rectangle at (x, y) turned by `degrees` about (x, y) + centre.
DrawnArea turnedArea(double x, double y, double w, double h, double degrees, const TovEngine::TovPoint& centre);

class DrawnAreas : public TovEngine::TovSpriteRenderer {
public:
    // Whole-target draws (no destination, clears) cover a target of this size.
    DrawnAreas(float targetWidth, float targetHeight);

    void copy(TovEngine::TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst) override;
    void copyEx(TovEngine::TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst, double angle,
                const SDL_Point* center, int flip) override;
    void clear(const TovEngine::TovColor& color) override;
    void fillRect(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;

    // Every draw so far, clips left aside (they only make a draw smaller).
    const std::vector<DrawnArea>& areas() const { return drawn; }
    void forget() { drawn.clear(); }

private:
    void whole();
    float width, height;
    std::vector<DrawnArea> drawn;
};

} // namespace skattisch
