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
    bool drawsOwnPicture() const override { return true; }
    void render(TovRenderContext& ctx, int pass, const TovRect& parentRect, const TovColor& colour,
                double opacity) override;
    bool answersInput() const override { return true; }
    bool handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& parentRect) override;

    // Keeps every content child inside its scroll range.
    void clampContent();
    // Puts every tall content child's bottom on the view's bottom (newest lines).
    void placeChildren();
    // Moves the content by (dx, dy) view fractions from the given bases (one per child).
    void scrollBy(double dx, double dy, const std::vector<TovRect>* bases = nullptr);
    // One wheel notch: upward (towards the content's top) or downward.
    void wheel(bool up);
    bool isDragging() const { return dragging; }
    // Where the rows are shown down to in the view drawn at viewRect: its bottom, or the top of
    // a row its bottom edge would cut (that row waits to be scrolled to, unless rows are drawn
    // cut).
    float rowsShownTo(const TovRect& viewRect) const;

    bool vertical = true;
    bool horizontal = false;
    // How far one wheel notch moves the content at least (view fractions), upright and in
    // landscape. A notch ends where a row of the content begins (rows: the content's
    // children with what they draw beyond themselves, those whose heights overlap taken as
    // one), unless that lies more than a view away past rows not yet shown whole.
    double wheelStep = 0.1;
    double wheelStepHori = 0.1;
    // The steps are the lines of the content's one text: it rests on whole steps from its
    // top, to its last line's top, so no line is cut at the view's top edge.
    bool stepsAreLines = false;
    // With steps as lines: where the text's first line ends below its top (view fractions,
    // upright and in landscape); 0 takes one step. The view's bottom edge cuts no line.
    double firstLineEnd = 0.0;
    double firstLineEndHori = 0.0;
    // Rows of wrapped text (each text from its row's top): a notch moves one of their lines,
    // as drawn. It rests on a row's top or whole lines below it where one more fits in the
    // row, so no line is cut at the view's top edge; a picture is passed line by line.
    bool stepsByTextLines = false;
    // A row the view's bottom edge would cut waits below until it fits (a row of controls is
    // not shown in part). Off, as a reader expects of a page: what is in view is drawn, cut
    // at the edge.
    bool rowsWaitWhole = true;
    TovColor indicatorColour{0.0, 0.0, 0.0};
    double indicatorAlpha = 0.3;

private:
    bool isContent(const TovWindow* child) const;
    // Marks the content's rows out of view: those ending at the view's top edge or above it
    // and those starting where the rows are shown to (shownTo) or below (viewRect: where the
    // view is drawn). The others are drawn.
    void markRowsOutOfView(const TovRect& viewRect, float shownTo);
    void applyCurrent(TovWindow* child);
    // Where the content's last row ends, as a part of its height (1 when it has none).
    double contentEnd(const TovWindow& content) const;
    // The content's rows (top, bottom) as drawn, as parts of its height, in order.
    std::vector<std::pair<double, double>> rows(const TovWindow& content) const;
    // A row's picture as drawn, as a part of the content (one keeping its aspect takes less).
    TovRect drawnPart(const TovWindow& content, const TovWindow& row) const;

    // How far apart the lines of the content's wrapped texts stand as drawn (logical pixels;
    // 0: none measured), measured as the view draws.
    void measureTextLinePitch(TovRenderContext& ctx, const TovRect& viewRect);
    // With steps by text lines: where the next notch rests (content part at the view's top).
    double nextTextLine(const TovWindow& content, double now, bool up) const;

    // Where the view was last drawn or handled on the screen (none yet: empty).
    TovRect shownRect{0.f, 0.f, 0.f, 0.f};
    float textLinePitch = 0.f;
    bool dragging = false;
    bool moved = false;
    TovPoint dragStart{0.0, 0.0};
    std::vector<TovRect> startRects;
};

} // namespace TovEngine
