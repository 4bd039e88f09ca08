#pragma once
// A window whose content children may be larger than it; dragged or wheeled.

#include "gui/TovWindow.h"

#include <vector>

namespace TovEngine {

class TovScrollView : public TovWindow {
public:
    explicit TovScrollView(const std::string& name);
    ~TovScrollView() override;

    void drawLayers(TovRenderContext& ctx, const TovRect& r, const TovColor& colour, double opacity) override;
    bool handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& parentRect) override;

    // Keeps every content child inside its scroll range.
    void clampContent();
    // Puts every tall content child's bottom on the view's bottom (newest lines).
    void placeChildren();
    // Moves the content by (dx, dy) view fractions from the given bases (one per child).
    void scrollBy(double dx, double dy, const std::vector<TovRect>* bases = nullptr);
    bool isDragging() const { return dragging; }

    bool vertical = true;
    bool horizontal = false;
    // How far one wheel notch moves the content (view fractions), upright and in landscape.
    double wheelStep = 0.1;
    double wheelStepHori = 0.1;
    TovColor indicatorColour{0.0, 0.0, 0.0};
    double indicatorAlpha = 0.3;

private:
    bool isContent(const TovWindow* child) const;
    void applyCurrent(TovWindow* child);

    bool dragging = false;
    bool moved = false;
    TovPoint dragStart{0.0, 0.0};
    std::vector<TovRect> startRects;
};

} // namespace TovEngine
