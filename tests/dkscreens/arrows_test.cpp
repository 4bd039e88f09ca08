// Every tutorial arrow as drawn, in both orientations: the arrow lies on the line
// from its target towards the tutorial window and its tip is the end nearest the
// target, at the step's offset. The arrow's pixels are what changes when the
// arrow picture is taken away.

#include "ScreenWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace dkscreens;

namespace {

// Positions are whole logical pixels, already scaled from the frame, so they compare directly with
// what screenContentRect returns.
struct Pixel { int x, y; };

// A step's arrows are measured by working out from its data where each one should stand, then
// sharing the changed pixels out among those places. clickProbe and the overlay checks of the base
// class play no part here; start, go and settle drive the program.
class ArrowWalk : public ScreenWalk {
protected:
    int checkArrows(size_t first, size_t last);
    // Pixels (logical) that differ between a frame with arrows and the same frame without.
    std::vector<Pixel> arrowPixels() {
        // Both frames advance the clock by zero, so swinging arrows stand still between them and
        // the missing arrow picture is the difference.
        harness->frame(0);
        SDL_Surface* with = harness->readFrame();
        // The region is shared by the whole tour manager and must be put back, or later steps
        // would draw no arrows.
        TovTextureRegion* arrow = tours().arrowRegion;
        tours().arrowRegion = nullptr;
        harness->frame(0);
        SDL_Surface* without = harness->readFrame();
        tours().arrowRegion = arrow;
        std::vector<Pixel> out;
        // A frame that could not be read, or two of unequal size, gives an empty list, and no
        // arrow of that step is then counted.
        if (with && without && with->w == without->w && with->h == without->h)
            for (int y = 0; y < with->h; ++y) {
                // The pitch is in bytes and may include padding, so it is divided by 4 to step
                // through rows of 32-bit pixels.
                const auto* a = static_cast<const uint32_t*>(with->pixels) + y * (with->pitch / 4);
                const auto* b = static_cast<const uint32_t*>(without->pixels) + y * (without->pitch / 4);
                if (std::memcmp(a, b, size_t(with->w) * 4) == 0)
                    continue;
                for (int x = 0; x < with->w; ++x)
                    if (a[x] != b[x])
                        out.push_back(Pixel{x * app->getLogicalWidth() / width, y * app->getLogicalHeight() / height});
            }
        // SDL_FreeSurface accepts null, so a failed read needs no branch of its own.
        SDL_FreeSurface(with);
        SDL_FreeSurface(without);
        return out;
    }
};

} // namespace

// The lower bound keeps the test from passing when hardly anything was measured: at least five
// arrows must count. The range is half open, so tour 7 belongs to the next test.
TEST_P(ArrowWalk, EveryArrowOfTheMenuToursPointsAtItsTarget) { EXPECT_GT(checkArrows(0, 7), 4); }
TEST_P(ArrowWalk, EveryArrowOfTheTableToursPointsAtItsTarget) { EXPECT_GT(checkArrows(7, 14), 4); }

// Runs the tours [first, last) of the tour table; returns the arrows measured.
int ArrowWalk::checkArrows(size_t first, size_t last) {
    start();
    tours().enabled = true;
    const TovRect s = screen();
    // Arrow offsets and sizes are fractions of the screen diagonal; a logical screen of 1024 by
    // 768 gives 1280.
    const double diag = std::sqrt(double(s.right) * s.right + double(s.bottom) * s.bottom);
    int arrowsChecked = 0;
    const auto& table = help::tutorialTabelle();
    for (size_t index = first; index < last && index < table.size(); ++index) {
        const help::SequenzZeile& seq = table[index];
        SCOPED_TRACE(seq.name);
        // A tour may already be running, such as the welcome tour of a fresh profile. It is kept
        // if it is the wanted one, otherwise ended first.
        if (tours().getCurrentSequence() && tours().getCurrentSequence()->getName() != seq.name) {
            tours().getCurrentSequence()->abandon();
            tours().finish();
            settle(2);
        }
        if (!tours().getCurrentSequence())
            EXPECT_TRUE(tours().startTutorial(seq.name));
        // The function returns a count, so gtest's ASSERT macros, which need a void function,
        // cannot be used; EXPECT is followed by an explicit return.
        if (!tours().getCurrentSequence())
            return arrowsChecked;
        settle(2);
        for (const help::SchrittZeile& z : seq.schritte) {
            TovTutorialStep* step = tours().currentStep();
            EXPECT_NE(step, nullptr) << z.name;
            TovWindow* shown = tours().getShownWindow();
            EXPECT_NE(shown, nullptr) << z.name;
            if (!step || !shown)
                return arrowsChecked;
            const TovRect wr = shown->screenContentRect(s);
            const TovPoint c((wr.left + wr.right) / 2, (wr.top + wr.bottom) / 2);
            const std::vector<Pixel> pixels = step->getArrows().empty() ? std::vector<Pixel>{} : arrowPixels();

            // Each arrow's place as the step draws it.
            struct Placed { TovPoint target, u, centre; double tipOffset; std::vector<Pixel> pixels; };
            std::vector<Placed> placed;
            for (const TovTutorialArrow& a : step->getArrows()) {
                TovWindow* anchor = menus().findWindow(a.anchorName);
                EXPECT_NE(anchor, nullptr) << z.name << " " << a.anchorName;
                if (!anchor)
                    continue;
                bool onScreen = true;
                for (TovWindow* x = anchor; x; x = x->getParent())
                    onScreen = onScreen && x->visible.value() > 0.0 && x->opacity.value() > 0.0;
                if (!onScreen)
                    continue;
                const TovRect ar = anchor->screenContentRect(s);
                // The target is a fraction of the anchor's rectangle: an anchor from 100 to 300
                // with f.x 0.25 gives x 150.
                const TovPoint f = landscape ? a.targetHori : a.target;
                const TovPoint t(ar.left + (ar.right - ar.left) * f.x, ar.top + (ar.bottom - ar.top) * f.y);
                if (t.x < s.left || t.x > s.right || t.y < s.top || t.y > s.bottom)
                    continue; // slid off the screen: no arrow
                TovPoint u = c - t;
                const double len = std::sqrt(u.x * u.x + u.y * u.y);
                // A target exactly at the window's centre has no direction, so straight up is
                // taken instead of dividing by zero.
                u = len > 0.0 ? u / len : TovPoint(0.0, -1.0);
                // the arrow stands at the nearest of its places on the swing
                const int places = tours().arrowStepsPerSecond;
                const double place = places > 0 ? a.speed / places : 0.0;
                // With speed 30 and 10 places, a place is 3 wide, so a.t of 7 rounds to 6. Without
                // places the exact a.t counts.
                const double shown = place > 0.0 ? std::clamp(std::round(a.t / place) * place, 0.0, a.period) : a.t;
                // Offsets running from 0.02 to 0.04, halfway through the period on a diagonal of
                // 1280, give 38.4.
                const double offset = ((a.endOffset - a.startOffset) * (shown / a.period) + a.startOffset) * diag;
                const double length = int(a.size * diag);
                placed.push_back(Placed{t, u, t + u * (offset + length / 2), offset, {}});
                // a player's panel is narrow beside the table: an arrow at it ends on it,
                // not on the cards beside it
                if (a.anchorName.rfind("WND_INGAME_PLAYER", 0) == 0) {
                    const TovPoint tip = t + u * offset;
                    EXPECT_TRUE(tip.x >= ar.left - 2 && tip.x <= ar.right + 2 && tip.y >= ar.top - 2 &&
                                tip.y <= ar.bottom + 2)
                        << z.name << " " << a.anchorName << ": the tip " << tip.x << "," << tip.y << " ends off "
                        << ar.left << "," << ar.top << "-" << ar.right << "," << ar.bottom;
                }
            }
            if (placed.empty()) {
                EXPECT_TRUE(pixels.empty() || step->getArrows().empty()) << z.name << ": an arrow at nothing";
            } else {
                // Each changed pixel goes to the arrow with the nearest expected centre; squared
                // distances suffice for comparing.
                for (const Pixel& p : pixels) {
                    size_t best = 0;
                    double bestD = 1e18;
                    for (size_t k = 0; k < placed.size(); ++k) {
                        const double dx = p.x - placed[k].centre.x, dy = p.y - placed[k].centre.y;
                        if (dx * dx + dy * dy < bestD) {
                            bestD = dx * dx + dy * dy;
                            best = k;
                        }
                    }
                    placed[best].pixels.push_back(p);
                }
                const double length = int(step->getArrows().front().size * diag);
                for (const Placed& a : placed) {
                    if (a.pixels.empty())
                        continue; // hidden behind another arrow of the step
                    // Arrows lying on each other share pixels: not measurable one by one.
                    bool crowded = false;
                    for (const Placed& b : placed)
                        if (&b != &a && std::hypot(a.centre.x - b.centre.x, a.centre.y - b.centre.y) < length)
                            crowded = true;
                    if (crowded)
                        continue;
                    // The arrow's end nearest its target, measured along the line.
                    double tipAlong = 1e18, tipAcross = 0;
                    for (const Pixel& p : a.pixels) {
                        const double dx = p.x - a.target.x, dy = p.y - a.target.y;
                        // As u has length 1, the dot product is the distance along the line and
                        // the cross product the distance beside it. Target (100,100), u (0,-1) and
                        // pixel (103,60) give 40 along and 3 across.
                        const double along = dx * a.u.x + dy * a.u.y;
                        if (along < tipAlong) {
                            tipAlong = along;
                            tipAcross = std::fabs(-dx * a.u.y + dy * a.u.x);
                        }
                    }
                    ++arrowsChecked;
                    EXPECT_LT(tipAcross, 6.0) << z.name << ": the tip lies beside the line to the target";
                    EXPECT_NEAR(tipAlong, a.tipOffset, 8.0) << z.name << ": the tip is not where the step puts it";
                }
            }
            // The button's name is built from the window's: WND_OVERLAY_TUTORIAL_X leads to
            // BUTTON_TUTORIAL_X_OK.
            TovWindow* ok = shown->findChild(
                "BUTTON_TUTORIAL_" + shown->name().substr(std::string("WND_OVERLAY_TUTORIAL_").size()) + "_OK",
                false);
            EXPECT_NE(ok, nullptr);
            if (!ok)
                return arrowsChecked;
            // This click moves the tour on, keeping currentStep level with the table row of the
            // loop.
            go(ok);
            settle(2);
        }
    }
    return arrowsChecked;
}

// Both orientations run, in German only.
INSTANTIATE_TEST_SUITE_P(Screens, ArrowWalk, ::testing::Combine(::testing::Bool(), ::testing::Values(0)),
                         variantName);
