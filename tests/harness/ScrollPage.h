#pragma once
// A page of rows in a scroll view as the user meets it: where the view ends in its panel,
// and the page wheeled from its top to its end, looked at after every notch.
#include "LabelText.h"
#include "core/TovGeometry.h"
#include "gfx/TovRenderContext.h"
#include "gui/TovLabel.h"
#include "gui/TovScrollView.h"
#include "gui/TovSlider.h"
#include "gui/TovWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace TovTest {

// Vertical spans (top, bottom) as rows, top to bottom: spans that overlap form one row.
inline std::vector<std::pair<float, float>> mergedIntoRows(std::vector<std::pair<float, float>> spans) {
    std::vector<std::pair<float, float>> rows;
    std::sort(spans.begin(), spans.end());
    for (const auto& s : spans) {
        if (!rows.empty() && s.first < rows.back().second)
            rows.back().second = std::max(rows.back().second, s.second);
        else
            rows.push_back(s);
    }
    return rows;
}

// The largest step from one row's top to the next one's.
inline float rowPitch(const std::vector<std::pair<float, float>>& rows) {
    float pitch = 0.f;
    for (size_t i = 1; i < rows.size(); ++i)
        pitch = std::max(pitch, rows[i].first - rows[i - 1].first);
    return pitch;
}

// The rows of a scroll view's content on the screen, top to bottom: windows whose heights
// overlap form one row.
inline std::vector<std::pair<float, float>> rowsOnScreen(TovEngine::TovScrollView& view,
                                                         const TovEngine::TovRect& screen) {
    std::vector<std::pair<float, float>> spans;
    for (TovEngine::TovWindow* content : view.getChildren())
        for (TovEngine::TovWindow* w : content->getChildren())
            if (w->visible.value() > 0.0) {
                const TovEngine::TovRect r = w->screenContentRect(screen);
                spans.emplace_back(r.top, r.bottom);
            }
    return mergedIntoRows(std::move(spans));
}

// No row is shown only in part at the bottom: a row the view's bottom edge would cut waits
// below the rows shown, and those reach down to within a row of the view's bottom.
inline void checkNoRowCutAtTheBottom(TovEngine::TovScrollView& view, const TovEngine::TovRect& screen,
                                     const std::string& what) {
    const TovEngine::TovRect v = view.screenContentRect(screen);
    const float shownTo = view.rowsShownTo(v);
    // rows with all they draw (a slider's value stands above the slider)
    std::vector<std::pair<float, float>> spans;
    std::function<void(TovEngine::TovWindow*, float&, float&)> extent = [&](TovEngine::TovWindow* w, float& t,
                                                                              float& b) {
        if (!(w->visible.value() > 0.0))
            return;
        const TovEngine::TovRect r = w->screenContentRect(screen);
        t = std::min(t, r.top);
        b = std::max(b, r.bottom);
        for (TovEngine::TovWindow* c : w->getChildren())
            extent(c, t, b);
    };
    for (TovEngine::TovWindow* content : view.getChildren())
        for (TovEngine::TovWindow* w : content->getChildren()) {
            float t = 1e30f, b = -1e30f;
            extent(w, t, b);
            if (t < b)
                spans.emplace_back(t, b);
        }
    const std::vector<std::pair<float, float>> rows = mergedIntoRows(std::move(spans));
    const float pitch = rowPitch(rows);
    for (const auto& [top, bottom] : rows) {
        const float sliver = 1.f + 0.15f * (bottom - top);
        // (a row nearly as tall as the view cannot but be cut)
        if (top < shownTo - sliver && bottom > shownTo + sliver && top > v.top + 1.f &&
            bottom - top < 0.8f * (v.bottom - v.top))
            ADD_FAILURE() << what << ": a row " << top << "-" << bottom << " is shown cut by the bottom at "
                          << shownTo << " (view " << v.top << "-" << v.bottom << ")";
    }
    EXPECT_GE(shownTo, v.bottom - pitch - 1.f) << what << ": rows end " << v.bottom - shownTo
                                              << " px above the view's bottom";
}

// Wheels the page from its top to its end (notch: one real wheel notch over the view, with
// the frames that handle it) and checks each resting place: a notch moves the rows by at
// least a little and by no more than one row (the tallest row with its gap, or rowPx where a
// page counts a heading and its control as one row), no
// row is cut by the view's top edge nor shown cut at its bottom, and the end shows the last row wholly with no empty
// room after it. Returns the notches.
inline int checkWheeledToItsEnd(TovEngine::TovScrollView& view, const TovEngine::TovRect& screen,
                                const std::function<void()>& notch, const std::string& what, float rowPx = 0.f) {
    const TovEngine::TovRect v = view.screenContentRect(screen);
    std::vector<std::pair<float, float>> rows = rowsOnScreen(view, screen);
    checkNoRowCutAtTheBottom(view, screen, what + " at the top");
    if (rows.size() < 2 || rows.back().second <= v.bottom + 1.f)
        return 0; // nothing to scroll
    const float pitch = std::max(rowPitch(rows), rowPx);
    int notches = 0;
    // a row cut at the top, told once the page has moved on from there: at its end the
    // page shows its last row whole, whatever that leaves at the top
    std::string cut;
    for (; notches < 200; ++notches) {
        const float before = rows.front().first;
        notch();
        rows = rowsOnScreen(view, screen);
        const float moved = before - rows.front().first;
        if (moved < 0.5f)
            break;
        checkNoRowCutAtTheBottom(view, screen, what + " after notch " + std::to_string(notches + 1));
        EXPECT_TRUE(cut.empty()) << cut;
        cut.clear();
        EXPECT_LE(moved, pitch * 1.2f + 1.f) << what << ": notch " << notches + 1 << " moved " << moved
                                             << " px, the tallest row with its gap is " << pitch << " px";
        // (a row nearly as tall as the view cannot but be cut on the way past it; a sliver
        // of a row's edge is no cut)
        for (const auto& [top, bottom] : rows) {
            const float sliver = 1.f + 0.15f * (bottom - top);
            if (top < v.top - sliver && bottom > v.top + sliver && bottom - top < 0.8f * (v.bottom - v.top))
                cut = what + ": after notch " + std::to_string(notches + 1) + " a row " + std::to_string(top) + "-" +
                      std::to_string(bottom) + " is cut by the view's top " + std::to_string(v.top);
        }
    }
    // at the end: the last row wholly in view, and not a row's room of nothing below it
    const std::pair<float, float> last = rows.back();
    EXPECT_LE(last.second, v.bottom + 1.f) << what << ": the last row ends at " << last.second << ", the view at "
                                           << v.bottom;
    EXPECT_GE(last.second, v.bottom - pitch) << what << ": the page scrolls on past its last row to "
                                             << v.bottom - last.second << " px of nothing";
    return notches;
}

// The view reaches down to its panel's bottom, less a small margin, or to the top of a
// button that stands in its way (one whose width it shares).
inline void checkViewFillsItsPanel(const TovEngine::TovRect& v, const TovEngine::TovRect& panel,
                                   const std::vector<TovEngine::TovRect>& buttons, const std::string& what) {
    const float height = panel.bottom - panel.top;
    float limit = panel.bottom;
    for (const TovEngine::TovRect& b : buttons) {
        EXPECT_FALSE(b.left < v.right && v.left < b.right && b.top < v.bottom && v.top < b.bottom)
            << what << ": the view runs under a button";
        if (b.left < v.right && v.left < b.right && b.top < limit)
            limit = std::min(limit, b.top);
    }
    EXPECT_GE(v.bottom, limit - 0.06f * height)
        << what << ": the view ends " << limit - v.bottom << " px above where it may reach";
}

// What one resting place of a page shows, piece by piece (a picture, a text as laid out):
// each lies wholly inside the view's shown area (its top edge down to where rows are shown)
// or wholly outside it; a text runs into no other text and into no picture, unless it lies
// wholly on that picture (a caption on its plate) or belongs to it (a slider's value over
// its bar), and keeps a gap from pictures beside it; no text is set at half the page's row
// text (the median of its texts) or less; and a page just opened (opening) that has more
// below shows its rows down to the view's lower half.
inline void checkShownWhole(TovEngine::TovScrollView& view, const TovEngine::TovRect& screen,
                            TovEngine::TovRenderContext& context, const std::string& what, bool opening) {
    using TovEngine::TovRect;
    using TovEngine::TovWindow;
    const TovRect v = view.screenContentRect(screen);
    const float shownTo = view.rowsShownTo(v);
    struct Piece {
        TovWindow* window;
        TovRect r;
        bool text;
    };
    std::vector<Piece> inside;
    std::vector<float> textHeights;
    bool waitsBelow = false;
    float shownBottom = v.top;
    std::function<void(TovWindow*)> walk = [&](TovWindow* w) {
        if (!(w->visible.value() > 0.0) || !(w->opacity.value() > 0.01))
            return;
        Piece piece{w, w->screenContentRect(screen), false};
        bool drawn = !w->layers.empty();
        if (auto* label = dynamic_cast<TovEngine::TovLabel*>(w)) {
            drawn = !label->displayString(context).empty();
            if (drawn) {
                piece.r = measuredTextOf(*label, context, screen);
                piece.text = true;
            }
        }
        if (drawn && piece.r.right - piece.r.left > 0.5f && piece.r.bottom - piece.r.top > 0.5f) {
            const TovRect& r = piece.r;
            if (r.bottom <= v.top + 1.f || r.top >= shownTo - 1.f || r.right <= v.left + 1.f || r.left >= v.right - 1.f) {
                waitsBelow = waitsBelow || r.top >= shownTo - 1.f;
            } else if (r.top < v.top - 1.f || r.bottom > shownTo + 1.f || r.left < v.left - 1.f ||
                       r.right > v.right + 1.f) {
                ADD_FAILURE() << what << ": " << w->getName() << " " << r.left << "," << r.top << " - " << r.right
                              << "," << r.bottom << " is cut by the shown area " << v.left << "," << v.top << " - "
                              << v.right << "," << shownTo;
            } else {
                inside.push_back(piece);
                shownBottom = std::max(shownBottom, r.bottom);
                if (piece.text)
                    textHeights.push_back(r.bottom - r.top);
            }
        }
        for (TovWindow* c : w->getChildren())
            walk(c);
    };
    for (TovWindow* content : view.getChildren())
        walk(content);

    // (edges meeting are no overlap)
    auto overlap = [](const TovRect& a, const TovRect& b) {
        return a.left < b.right - 0.5f && b.left < a.right - 0.5f && a.top < b.bottom - 0.5f && b.top < a.bottom - 0.5f;
    };
    auto within = [](const TovRect& a, const TovRect& b) {
        return a.left >= b.left - 1.f && a.right <= b.right + 1.f && a.top >= b.top - 1.f && a.bottom <= b.bottom + 1.f;
    };
    auto sliderOf = [](const TovWindow* w) -> const TovWindow* {
        for (; w; w = w->getParent())
            if (dynamic_cast<const TovEngine::TovSlider*>(w))
                return w;
        return nullptr;
    };
    for (const Piece& t : inside) {
        if (!t.text)
            continue;
        const float gap = 0.1f * (t.r.bottom - t.r.top);
        const TovRect spaced(t.r.left - gap, t.r.top, t.r.right + gap, t.r.bottom);
        for (const Piece& o : inside) {
            if (&o == &t || (o.text && &o < &t))
                continue;
            const TovWindow* slider = sliderOf(t.window);
            const bool sameSlider = slider && slider == sliderOf(o.window);
            const bool clash =
                o.text ? overlap(t.r, o.r) : overlap(spaced, o.r) && !within(t.r, o.r) && !sameSlider;
            if (clash)
                ADD_FAILURE() << what << ": the text of " << t.window->getName() << " " << t.r.left << "," << t.r.top
                              << " - " << t.r.right << "," << t.r.bottom << " runs into " << o.window->getName() << " "
                              << o.r.left << "," << o.r.top << " - " << o.r.right << "," << o.r.bottom;
        }
    }
    if (!textHeights.empty()) {
        std::vector<float> sorted = textHeights;
        std::sort(sorted.begin(), sorted.end());
        const float rowText = sorted[sorted.size() / 2];
        for (const Piece& t : inside)
            if (t.text)
                EXPECT_GT(t.r.bottom - t.r.top, 0.5f * rowText)
                    << what << ": " << t.window->getName() << " is set at " << t.r.bottom - t.r.top
                    << " px, the page's row text at " << rowText << " px";
    }
    if (opening && waitsBelow)
        EXPECT_GE(shownBottom, v.bottom - (v.bottom - v.top) / 2.f)
            << what << ": the shown rows end " << v.bottom - shownBottom << " px above the view's bottom while more waits below";
}

// Every resting place of a page from its top to its end (notch: one real wheel notch over the
// view, with the frames that handle it), each looked at as checkShownWhole does. Returns the
// notches.
inline int checkEveryPlaceShownWhole(TovEngine::TovScrollView& view, const TovEngine::TovRect& screen,
                                     TovEngine::TovRenderContext& context, const std::function<void()>& notch,
                                     const std::string& what) {
    checkShownWhole(view, screen, context, what + " at the top", true);
    auto contentTop = [&view] {
        float top = 0.f;
        for (const TovEngine::TovWindow* c : view.getChildren())
            top = std::min(top, c->relativeRect().top);
        return top;
    };
    int notches = 0;
    for (; notches < 200; ++notches) {
        const float before = contentTop();
        notch();
        if (std::fabs(before - contentTop()) < 1e-5f)
            break;
        checkShownWhole(view, screen, context, what + " after notch " + std::to_string(notches + 1), false);
    }
    return notches;
}

} // namespace TovTest
