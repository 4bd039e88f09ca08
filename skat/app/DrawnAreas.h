#pragma once
// A sprite renderer that puts nothing on screen and keeps the pixel rectangles its
// draws would reach, so the frame can ask whether windows cover a place before it
// draws that place underneath them.

#include "gfx/TovSpriteRenderer.h"

#include <vector>

namespace skattisch {

class DrawnAreas : public TovEngine::TovSpriteRenderer {
public:
    // Whole-target draws (no destination, clears) as one rectangle of this size.
    DrawnAreas(float targetWidth, float targetHeight);

    void copy(TovEngine::TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst) override;
    void copyEx(TovEngine::TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst, double angle,
                const SDL_Point* center, int flip) override;
    void clear(const TovEngine::TovColor& color) override;
    void fillRect(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;

    // Bounds of every draw so far, clips left aside (they only make a draw smaller).
    const std::vector<TovEngine::TovRect>& areas() const { return drawn; }

private:
    void whole();
    float width, height;
    std::vector<TovEngine::TovRect> drawn;
};

// The pixel bounds of a w x h rectangle at (x, y) turned by `degrees` about (x, y) + centre.
TovEngine::TovRect turnedBounds(double x, double y, double w, double h, double degrees,
                                const TovEngine::TovPoint& centre);

} // namespace skattisch
