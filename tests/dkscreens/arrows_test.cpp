// Every tutorial arrow as drawn, in both orientations: the arrow lies on the line
// from its target towards the tutorial window and its tip is the end nearest the
// target, at the step's offset. The arrow's pixels are what changes when the
// arrow picture is taken away.

#include "ScreenWalk.h"

#include <cmath>

using namespace dkscreens;

namespace {

struct Pixel { int x, y; };

class ArrowWalk : public ScreenWalk {
protected:
    // Pixels (logical) that differ between a frame with arrows and the same frame without.
    std::vector<Pixel> arrowPixels() {
        harness->frame(0);
        SDL_Surface* with = harness->readFrame();
        TovTextureRegion* arrow = tours().arrowRegion;
        tours().arrowRegion = nullptr;
        harness->frame(0);
        SDL_Surface* without = harness->readFrame();
        tours().arrowRegion = arrow;
        std::vector<Pixel> out;
        if (with && without)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (TovTest::surfacePixel(with, x, y) != TovTest::surfacePixel(without, x, y))
                        out.push_back(Pixel{x * app->getLogicalWidth() / width, y * app->getLogicalHeight() / height});
        SDL_FreeSurface(with);
        SDL_FreeSurface(without);
        return out;
    }
};

} // namespace

TEST_P(ArrowWalk, EveryArrowPointsAtItsTarget) {
    start();
    tours().enabled = true;
    const TovRect s = screen();
    const double diag = std::sqrt(double(s.right) * s.right + double(s.bottom) * s.bottom);
    int arrowsChecked = 0;
    for (const help::SequenzZeile& seq : help::tutorialTabelle()) {
        SCOPED_TRACE(seq.name);
        if (tours().getCurrentSequence() && tours().getCurrentSequence()->getName() != seq.name) {
            tours().getCurrentSequence()->abandon();
            tours().finish();
            settle(4);
        }
        if (!tours().getCurrentSequence())
            ASSERT_TRUE(tours().startTutorial(seq.name));
        settle(4);
        for (const help::SchrittZeile& z : seq.schritte) {
            TovTutorialStep* step = tours().currentStep();
            ASSERT_NE(step, nullptr) << z.name;
            TovWindow* shown = tours().getShownWindow();
            ASSERT_NE(shown, nullptr) << z.name;
            const TovRect wr = shown->screenContentRect(s);
            const TovPoint c((wr.left + wr.right) / 2, (wr.top + wr.bottom) / 2);
            const std::vector<Pixel> pixels = arrowPixels();

            // Each arrow's place as the step draws it.
            struct Placed { TovPoint target, u, centre; double tipOffset; std::vector<Pixel> pixels; };
            std::vector<Placed> placed;
            for (const TovTutorialArrow& a : step->getArrows()) {
                TovWindow* anchor = menus().findWindow(a.anchorName);
                ASSERT_NE(anchor, nullptr) << z.name << " " << a.anchorName;
                bool onScreen = true;
                for (TovWindow* x = anchor; x; x = x->getParent())
                    onScreen = onScreen && x->visible.value() > 0.0 && x->opacity.value() > 0.0;
                if (!onScreen)
                    continue;
                const TovRect ar = anchor->screenContentRect(s);
                const TovPoint f = landscape ? a.targetHori : a.target;
                const TovPoint t(ar.left + (ar.right - ar.left) * f.x, ar.top + (ar.bottom - ar.top) * f.y);
                TovPoint u = c - t;
                const double len = std::sqrt(u.x * u.x + u.y * u.y);
                u = len > 0.0 ? u / len : TovPoint(0.0, -1.0);
                const double offset = ((a.endOffset - a.startOffset) * (a.t / a.period) + a.startOffset) * diag;
                const double length = int(a.size * diag);
                placed.push_back(Placed{t, u, t + u * (offset + length / 2), offset, {}});
            }
            if (placed.empty()) {
                EXPECT_TRUE(pixels.empty() || step->getArrows().empty()) << z.name << ": an arrow at nothing";
            } else {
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
                for (const Placed& a : placed) {
                    if (a.pixels.empty())
                        continue; // hidden behind another arrow of the step
                    // The arrow's end nearest its target, measured along the line.
                    double tipAlong = 1e18, tipAcross = 0;
                    for (const Pixel& p : a.pixels) {
                        const double dx = p.x - a.target.x, dy = p.y - a.target.y;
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
            TovWindow* ok = shown->findChild(
                "BUTTON_TUTORIAL_" + shown->name().substr(std::string("WND_OVERLAY_TUTORIAL_").size()) + "_OK",
                false);
            ASSERT_NE(ok, nullptr);
            go(ok);
            settle(4);
        }
    }
    EXPECT_GT(arrowsChecked, 20);
}

INSTANTIATE_TEST_SUITE_P(Screens, ArrowWalk, ::testing::Combine(::testing::Bool(), ::testing::Values(0)),
                         variantName);
