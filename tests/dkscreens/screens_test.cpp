// Every screen as a player meets it, in both orientations and both languages: a
// click at the centre of each button a player sees reaches that button, and every
// label's text stays inside its rectangle and off the buttons beside it.

#include "ScreenWalk.h"

#include "model/Partie.h"
#include "model/PunkteTabelle.h"
#include "gui/TovScrollView.h"


#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace dkscreens;

namespace {

std::string describe(const TovRect& r) {
    std::ostringstream o;
    o << int(r.left) << "," << int(r.top) << "-" << int(r.right) << "," << int(r.bottom);
    return o.str();
}

// Where the label's text lands when laid out in the rectangle as drawn, without drawing it.
TovRect textAsLaidOut(TovLabel& label, const TovRect& rect, TovRenderContext& context) {
    const int32_t flags = label.flags;
    label.flags |= 0x100;
    label.drawLayers(context, rect, TovColor(1, 1, 1), 1.0);
    label.flags = flags;
    TovRect text = label.textBounds;
    text.normalize();
    return text;
}

} // namespace

class ClickWalk : public ScreenWalk {};
class TextFitWalk : public ScreenWalk {};

// A click at the centre of every visible button of every stop reaches that button
// (its own slot, and the program's handler when it goes through the dispatcher).
TEST_P(ClickWalk, ACentreClickReachesEveryVisibleButtonInTheMenus) { EXPECT_GT(clickAll(Part::Menus), 40); }
TEST_P(ClickWalk, ACentreClickReachesEveryVisibleButtonAtTheTable) { EXPECT_GT(clickAll(Part::Table), 40); }

int ScreenWalk::clickAll(Part part) {
    int checked = 0;
    walk(part, [&](const std::string& stop) {
        std::string taken;
        bool handled = true;
        app->clickProbe = [&](TovButton& b, bool hasHandler) {
            taken = b.name();
            handled = hasHandler;
        };
        for (TovButton* b : pressableButtons()) {
            // An earlier click here (a tab, an own handler) may have changed the screen.
            if (!pressable(b))
                continue;
            const std::string name = b->name();
            // The credits' copyright picture is built as a button that does nothing.
            if (name == "WND_CREDITS_LOGO")
                continue;
            const bool hadSlots = !b->clicked.empty();
            int fired = 0;
            boost::signals2::scoped_connection c = b->clicked.connect([&](TovButton&) { ++fired; });
            taken.clear();
            handled = true;
            const TovRect r = b->screenContentRect(screen());
            clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            ++checked;
            EXPECT_EQ(fired, 1) << stop << ": " << name << " at " << describe(r)
                                << (taken.empty() ? std::string() : " (taken by " + taken + ")");
            EXPECT_TRUE(hadSlots) << stop << ": " << name << " is connected to nothing";
            if (taken == name)
                EXPECT_TRUE(handled) << stop << ": " << name << " has no handler";
        }
        app->clickProbe = nullptr;
    });
    return checked;
}

TEST_P(TextFitWalk, EveryLabelsTextFitsInTheMenus) { EXPECT_GT(checkTexts(Part::Menus), 40); }
TEST_P(TextFitWalk, EveryLabelsTextFitsAtTheTable) { EXPECT_GT(checkTexts(Part::Table), 20); }

int ScreenWalk::checkTexts(Part part) {
    int checked = 0;
    walk(part, [&](const std::string& stop) {
        TovWindow* top = inputTarget();
        ASSERT_NE(top, nullptr);
        harness->frame(16);
        // Every stop's picture, to look at.
        std::string file = "dkscreens_" + std::string(landscape ? "landscape" : "portrait") +
                           (language == 1 ? "_en_" : "_de_") + stop;
        for (char& ch : file)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_')
                ch = '_';
        harness->saveFrame(file);
        std::vector<TovWindow*> all;
        top->collectSubtree(all);
        std::vector<TovButton*> buttons = pressableButtons();
        for (TovWindow* w : all) {
            auto* l = dynamic_cast<TovLabel*>(w);
            if (!l || !l->font || !drawn(l, top) || l->displayString(*app->getRenderContext()).empty())
                continue;
            const TovRect r = l->screenContentRect(screen());
            TovRect t = textAsLaidOut(*l, r, *app->getRenderContext());
            if (std::getenv("DKSCREENS_TRACE"))
                std::printf("%s %s text %s rect %s\n", stop.c_str(), l->name().c_str(), describe(t).c_str(),
                            describe(r).c_str());
            if (t.right - t.left <= 0 || r.right - r.left <= 0)
                continue;
            // What a clipping parent (a scroll view) lets through is what is seen.
            for (TovWindow* x = l->getParent(); x; x = x->getParent())
                if (x->clipChildren.value() > 0.0)
                    t = t.intersect(x->screenContentRect(screen()));
            t = t.intersect(screen());
            if (t.right - t.left <= 0 || t.bottom - t.top <= 0)
                continue;
            ++checked;
            const float tol = 4.f;
            EXPECT_TRUE(t.left >= r.left - tol && t.right <= r.right + tol && t.top >= r.top - tol &&
                        t.bottom <= r.bottom + tol)
                << stop << ": " << l->name() << " \"" << l->displayString(*app->getRenderContext()) << "\" text "
                << describe(t) << " outside " << describe(r);
            // A button's caption keeps off the button's rim.
            if (auto* owner = dynamic_cast<TovButton*>(l->getParent()); owner && !owner->layers.empty()) {
                const TovRect br = owner->screenContentRect(screen());
                const float margin = 0.02f * (br.right - br.left);
                EXPECT_TRUE(t.left >= br.left + margin && t.right <= br.right - margin)
                    << stop << ": " << l->name() << " \"" << l->displayString(*app->getRenderContext())
                    << "\" touches the rim of " << owner->name();
            }
            // A text running under a button beside it (an arrow, a close cross), a
            // scrolled row under a fixed button included.
            for (TovButton* b : buttons) {
                if (within(l, b) || b->layers.empty())
                    continue;
                const TovRect br = b->screenContentRect(screen());
                const bool holdsLabel = br.left <= r.left + tol && br.right >= r.right - tol &&
                                        br.top <= r.top + tol && br.bottom >= r.bottom - tol;
                if (holdsLabel)
                    continue;
                const TovRect i = t.intersect(br);
                EXPECT_FALSE(i.right - i.left > tol && i.bottom - i.top > tol)
                    << stop << ": " << l->name() << " \"" << l->displayString(*app->getRenderContext())
                    << "\" runs under " << b->name() << " " << describe(br);
            }
        }
    });
    return checked;
}

// A deal's calculation is taller than its view: it opens at its first line, whole, right
// under the title, and the rest is scrolled to.
TEST_P(TextFitWalk, TheEvaluationOpensAtTheCalculationsFirstLine) {
    int checked = 0;
    walk(Part::Table, [&](const std::string& stop) {
        if (stop != "evaluation")
            return;
        auto* text = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_AUSWERTUNG_TEXT0"));
        auto* title = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_AUSWERTUNG_HEADLINE0"));
        TovWindow* view = menus().findWindow("SCROLLVIEW_INGAME_AUSWERTUNG_RECHNUNG");
        ASSERT_TRUE(text && title && view);
        harness->frame(16);
        auto laidOut = [&](TovLabel* l) {
            return textAsLaidOut(*l, l->screenContentRect(screen()), *app->getRenderContext());
        };
        const TovRect calc = laidOut(text), head = laidOut(title), v = view->screenContentRect(screen());
        const float tol = 2.f;
        EXPECT_GT(calc.bottom, v.bottom + tol) << "the walk's calculation fits its view: nothing to scroll";
        EXPECT_GE(calc.top, v.top - tol) << "the calculation's first line lies above its view, under the title: text "
                                         << describe(calc) << ", view " << describe(v);
        EXPECT_LE(head.bottom, v.top + tol) << "the title reaches into the calculation";
        ++checked;
    });
    EXPECT_EQ(checked, 1);
}

// Wheeled, the calculation rests with a line's top at the view's top edge: no piece of the
// line above shows between the title and the first line in view.
TEST_P(TextFitWalk, TheCalculationWheelsByWholeLines) {
    int checked = 0;
    walk(Part::Table, [&](const std::string& stop) {
        if (stop != "evaluation")
            return;
        auto* text = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_AUSWERTUNG_TEXT0"));
        auto* view = dynamic_cast<TovScrollView*>(menus().findWindow("SCROLLVIEW_INGAME_AUSWERTUNG_RECHNUNG"));
        ASSERT_TRUE(text && view);
        harness->frame(16);
        const TovRect v = view->screenContentRect(screen());
        // where each line of the text ends below the text's top, as laid out: its first
        // lines alone, measured
        const std::string whole = text->getText();
        const TovRect place = text->screenContentRect(screen());
        std::vector<float> ends;
        for (size_t at = whole.find('\n'); at != std::string::npos; at = whole.find('\n', at + 1)) {
            text->setText(whole.substr(0, at));
            ends.push_back(textAsLaidOut(*text, place, *app->getRenderContext()).bottom - place.top);
        }
        text->setText(whole);
        ASSERT_GE(ends.size(), 3u);
        harness->mouseMove(int((v.left + v.right) / 2 * width / screen().right),
                           int((v.top + v.bottom) / 2 * height / screen().bottom));
        harness->frames(2, 16);
        for (int notch = 1; notch <= 3; ++notch) {
            const float before = text->screenContentRect(screen()).top;
            harness->wheel(-1);
            harness->frames(2, 16);
            const float top = text->screenContentRect(screen()).top;
            EXPECT_LT(top, before) << "notch " << notch << " did not move the calculation";
            // the view's top in the text's own lay-out: where a line ends, not inside one
            const float at = v.top - top;
            bool between = at < 1.f;
            for (float e : ends)
                between = between || std::fabs(at - e) < 3.f;
            EXPECT_TRUE(between) << "notch " << notch << ": the view's top cuts the text " << at << " px below its top";
            ++checked;
        }
    });
    EXPECT_EQ(checked, 3);
}

// Opened and at every notch down to its end, the calculation's view shows whole lines: its
// bottom edge (where the drawn rows end) cuts no line through.
TEST_P(TextFitWalk, TheCalculationShowsNoLineCutAtTheViewsBottom) {
    int checked = 0;
    walk(Part::Table, [&](const std::string& stop) {
        if (stop != "evaluation")
            return;
        auto* text = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_AUSWERTUNG_TEXT0"));
        auto* view = dynamic_cast<TovScrollView*>(menus().findWindow("SCROLLVIEW_INGAME_AUSWERTUNG_RECHNUNG"));
        ASSERT_TRUE(text && view);
        harness->frame(16);
        const TovRect v = view->screenContentRect(screen());
        // each line's bottom below the text's top, as laid out
        const std::string whole = text->getText();
        const TovRect place = text->screenContentRect(screen());
        std::vector<float> ends;
        for (size_t at = whole.find('\n');; at = whole.find('\n', at + 1)) {
            text->setText(whole.substr(0, at));
            ends.push_back(textAsLaidOut(*text, place, *app->getRenderContext()).bottom - place.top);
            if (at == std::string::npos)
                break;
        }
        text->setText(whole);
        ASSERT_GE(ends.size(), 3u);
        // one line's height: an empty line between two ends is no line to cut
        float pitch = ends[0];
        for (size_t i = 1; i < ends.size(); ++i)
            if (ends[i] - ends[i - 1] > 1.f)
                pitch = std::min(pitch, ends[i] - ends[i - 1]);
        harness->mouseMove(int((v.left + v.right) / 2 * width / screen().right),
                           int((v.top + v.bottom) / 2 * height / screen().bottom));
        harness->frames(2, 16);
        float before = -1e9f;
        for (int notch = 0; notch < 30; ++notch) {
            const float top = text->screenContentRect(screen()).top;
            if (top == before)
                break;
            before = top;
            // the shown part's bottom in the text's own lay-out
            const float seen = std::min(v.bottom, view->rowsShownTo(v)) - top;
            for (float end : ends)
                EXPECT_FALSE(seen > end - pitch + 2.f && seen < end - 2.f)
                    << "notch " << notch << ": the view's bottom cuts the line from " << end - pitch << " to " << end
                    << " px at " << seen;
            EXPECT_GE(seen - (v.top - top), ends[0] - 2.f) << "notch " << notch << ": not one whole line shown";
            ++checked;
            harness->wheel(-1);
            harness->frames(2, 16);
        }
    });
    EXPECT_GE(checked, 2);
}

// A solo's triple points make the soloist's figures the longest of a row; every figure of
// the list is set at one size all the same, the row numbers too, each figure inside its
// column and apart from the one before it, "Nr." at the size of the names above, and the
// user named in the shown language.
TEST_P(TextFitWalk, TheScoreTableSetsEveryPlayersColumnAtOneSize) {
    int checked = 0;
    const std::vector<std::vector<int>> rows = {{-24, 8, 8, 8}, {-27, 9, 9, 9}, {2, -2, 2, -2},
                                                {-21, 7, 7, 7}, {-30, 10, 10, 10}, {4, 16, -12, -8}};
    walk(Part::Table, [&](const std::string& stop) {
        if (stop == "table") {
            ASSERT_NE(app->partie, nullptr);
            model::PunkteTabelle& tabelle = app->partie->getPunkteTabelle();
            for (const std::vector<int>& row : rows)
                tabelle.addRow(row);
        }
        if (stop != "score table")
            return;
        harness->frame(16);
        if (std::getenv("CG_TEST_OUTPUT"))
            harness->saveFrame(std::string("dkscreens_score_rows_") + (landscape ? "landscape" : "portrait") +
                               (language ? "_en" : "_de"));
        std::vector<float> heights;
        for (int row = 0; row < int(rows.size()); ++row) {
            TovRect texts[5];
            for (int column = 0; column <= 4; ++column) {
                const std::string name =
                    "LABEL_INGAME_PUNKTETABELLE_ROW" + std::to_string(row) + "_COL" + std::to_string(column);
                auto* l = dynamic_cast<TovLabel*>(menus().findWindow(name));
                ASSERT_NE(l, nullptr) << name;
                const TovRect r = l->screenContentRect(screen());
                const TovRect t = textAsLaidOut(*l, r, *app->getRenderContext());
                texts[column] = t;
                // "-" has no digits' height to compare
                if (l->getText() != "-")
                    heights.push_back(t.bottom - t.top);
                if (column == 0)
                    continue;
                EXPECT_TRUE(t.left >= r.left - 2 && t.right <= r.right + 2)
                    << name << " \"" << l->getText() << "\" " << describe(t) << " outside " << describe(r);
                ++checked;
            }
            // each column's text stands apart from the one before it, the row's number too
            const float h = texts[1].bottom - texts[1].top;
            for (int column = 1; column <= 4; ++column)
                EXPECT_GE(texts[column].left - texts[column - 1].right, 0.3f * h)
                    << "row " << row + 1 << ": " << describe(texts[column - 1]) << " touches " << describe(texts[column]);
        }
        const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
        EXPECT_GT(*low, 0.9f * *high) << "texts of the list set at different sizes: " << *low << " to " << *high;
        // "Nr." at the size of the names
        auto heading = [&](int column) {
            auto* l = dynamic_cast<TovLabel*>(
                menus().findWindow("LABEL_INGAME_PUNKTETABELLE_HEADLINE" + std::to_string(column)));
            EXPECT_NE(l, nullptr) << column;
            const TovRect t = l ? textAsLaidOut(*l, l->screenContentRect(screen()), *app->getRenderContext()) : TovRect();
            return t.bottom - t.top;
        };
        EXPECT_GT(heading(0), 0.85f * heading(1)) << "the numbers' heading is set smaller than the names'";
        // each heading stands centred over its column of figures, the user's as the others
        for (int column = 0; column <= 4; ++column) {
            auto* head = dynamic_cast<TovLabel*>(
                menus().findWindow("LABEL_INGAME_PUNKTETABELLE_HEADLINE" + std::to_string(column)));
            TovWindow* cells = menus().findWindow("LABEL_INGAME_PUNKTETABELLE_ROW0_COL" + std::to_string(column));
            ASSERT_TRUE(head && cells) << column;
            const TovRect t = textAsLaidOut(*head, head->screenContentRect(screen()), *app->getRenderContext());
            const TovRect c = cells->screenContentRect(screen());
            EXPECT_NEAR((t.left + t.right) / 2, (c.left + c.right) / 2, 0.1f * (c.right - c.left))
                << "\"" << head->getText() << "\" " << describe(t) << " over its column " << describe(c);
        }
        // the user under the standard name, in the language's word for the user
        const std::string user = language ? "Me" : "Ich";
        for (const char* name : {"LABEL_INGAME_PUNKTETABELLE_HEADLINE1", "LABEL_INGAME_PLAYER0_NAME"}) {
            auto* l = dynamic_cast<TovLabel*>(menus().findWindow(name));
            ASSERT_NE(l, nullptr) << name;
            EXPECT_EQ(l->getText(), user) << name;
        }
    });
    EXPECT_EQ(checked, 24);
}

INSTANTIATE_TEST_SUITE_P(Screens, ClickWalk,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)), variantName);
INSTANTIATE_TEST_SUITE_P(Screens, TextFitWalk,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)), variantName);
