// Tutorial sequences: steps, windows moving between menus, arrows, seen flags in YAML,
// and the situations that must never leave a step without its window.

#include "gui_fixture.h"

#include "gfx/TovSpriteRenderer.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace guitest;

namespace {

// Remembers the rotated copies instead of drawing them.
class RecordingRenderer : public TovSpriteRenderer {
public:
    struct Copy {
        SDL_Rect dst;
        double angle;
    };
    void copy(TovTexture*, const SDL_Rect*, const SDL_Rect*) override {}
    void copyEx(TovTexture*, const SDL_Rect*, const SDL_Rect* dst, double angle, const SDL_Point*, int) override {
        copies.push_back({dst ? *dst : SDL_Rect{}, angle});
    }
    std::vector<Copy> copies;
};

TovWindow* tutorialWindow(const std::string& suffix) {
    auto* w = new TovWindow("WND_OVERLAY_TUTORIAL_" + suffix);
    const TovRect hori(0.1f, 0.1f, 0.5f, 0.5f);
    addStandardDesigns(w, TovRect(0.1f, 0.6f, 0.9f, 0.9f), &hori);
    auto* label = new TovLabel("LABEL_TUTORIAL_" + suffix, "");
    addStandardDesigns(label, TovRect(0, 0, 1, 0.8f));
    w->addChild(label);
    auto* ok = new TovButton("BUTTON_TUTORIAL_" + suffix + "_OK", TovButton::Push);
    addStandardDesigns(ok, TovRect(0.4f, 0.8f, 0.6f, 1.f));
    w->addChild(ok);
    return w;
}

class Tutorials : public ::testing::Test {
protected:
    void SetUp() override {
        mm = std::make_unique<TovMenuManager>();
        for (const char* n : {"MENU_A", "MENU_B"}) {
            auto* m = new TovMenu(n);
            mm->addMenu(m);
            auto* root = new TovWindow(std::string("WND_") + (n + 5));
            addStandardDesigns(root, TovRect(0, 0, 1, 1));
            auto* target = new TovButton(std::string("BUTTON_") + (n + 5), TovButton::Push);
            addStandardDesigns(target, TovRect(0.f, 0.f, 0.2f, 0.1f));
            root->addChild(target);
            m->bindRootWindow(root);
        }
        sheet = std::make_unique<TovTextureManager>(nullptr, nullptr);
        tm = std::make_unique<TovTutorialManager>(mm.get(), sheet.get());
        tm->windowShown.connect([this](TovWindow* w) { log.push_back("window " + w->name()); });
        tm->tutorialStarted.connect([this](const std::string& s) { log.push_back("started " + s); });
        tm->stepShown.connect([this](const std::string& s) { log.push_back("step " + s); });
        tm->tutorialEnded.connect([this](const std::string& s) { log.push_back("ended " + s); });

        auto* seq = new TovTutorialSequence("TUTSEQ_INTRO", tm.get());
        for (const char* stepName : {"TUT_1", "TUT_2", "TUT_3"}) {
            auto* step = new TovTutorialStep(stepName, seq, "WND_OVERLAY_TUTORIAL_X", "");
            step->addLabelText("LABEL_TUTORIAL_X", std::string("TEXT_") + stepName);
            step->addArrow("BUTTON_A", TovPoint(0.5, 0.5), TovPoint(1.0, 1.0), 0.1, 0.05, 0.0, 1.0, 1.0);
            step->addArrow("BUTTON_A", TovPoint(0, 0), TovPoint(0, 0), 0.5, 0, 0, 1, 1); // same anchor: dropped
            step->addArrow("BUTTON_MISSING", TovPoint(0.5, 0.5), TovPoint(0.5, 0.5), 0.1, 0.05, 0.0, 1.0, 1.0);
            seq->addStep(step);
        }
        seq->addStep(new TovTutorialStep("TUT_1", seq, "WND_OVERLAY_TUTORIAL_X", "")); // taken name: dropped
        tm->addSequence(seq);
        tm->registerWindow(tutorialWindow("X"));
        tm->registerWindow(tutorialWindow("X")); // taken name: dropped
        window = tm->findTutorialWindow("WND_OVERLAY_TUTORIAL_X");
        label = dynamic_cast<TovLabel*>(window->findChild("LABEL_TUTORIAL_X", true));
        mm->switchToMenu(false, "MENU_A");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            mm->update(1.0 / 60.0);
            tm->update(1.0 / 60.0);
            // never a step on screen without its window on screen or on its way
            if (tm->isShowing())
                ASSERT_TRUE(tm->getPendingWindow() ||
                            (tm->getShownWindow() && tm->getShownWindow()->getMenu() &&
                             tm->getShownWindow()->getMenu()->getShownWindow() == tm->getShownWindow()))
                    << "frame " << i;
        }
    }
    TovTutorialSequence* seq() { return tm->findSequence("TUTSEQ_INTRO"); }

    // Runs body with the tutorials' arrows drawn into a recording sprite
    // renderer over an 800x600 screen; the manager is gone afterwards.
    void withArrowsDrawn(const std::function<void(RecordingRenderer&, TovRenderContext&, const TovRect&)>& body) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(sdl);
        {
            auto arrow = makeTexture(sdl, "arrow", 255, 0, 0);
            TovTextureRegion region("arrow", arrow.get(), TovRect(0, 0, 64, 16));
            tm->arrowRegion = &region;
            RecordingRenderer rec;
            TovRenderContext ctx;
            ctx.spriteRenderer = &rec;
            body(rec, ctx, TovRect(0, 0, 800, 600));
            tm->arrowRegion = nullptr;
            tm.reset();
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }

    std::unique_ptr<TovMenuManager> mm;
    std::unique_ptr<TovTextureManager> sheet;
    std::unique_ptr<TovTutorialManager> tm;
    TovWindow* window = nullptr;
    TovLabel* label = nullptr;
    std::vector<std::string> log;
};

} // namespace

TEST_F(Tutorials, SequenceRunsThroughItsSteps) {
    ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
    EXPECT_EQ(log, (std::vector<std::string>{"window WND_OVERLAY_TUTORIAL_X", "step TUT_1", "started TUTSEQ_INTRO"}));
    EXPECT_TRUE(tm->isShowing());
    EXPECT_EQ(mm->findMenu("MENU_A")->getShownWindow(), window);
    EXPECT_EQ(label->getKey(), "TEXT_TUT_1");
    EXPECT_FALSE(tm->startTutorial("TUTSEQ_INTRO")); // one at a time
    EXPECT_FALSE(tm->startTutorial("TUTSEQ_NOPE"));
    frames(30);
    EXPECT_FALSE(tm->isShowingIn());
    EXPECT_EQ(tm->currentStep()->getArrows().size(), 2u);

    // arrows swing from t = 0 up to the period and back
    frames(66); // 1.1 s
    EXPECT_EQ(tm->currentStep()->getArrows()[0].direction, -1);
    EXPECT_NEAR(tm->currentStep()->getArrows()[0].t, 1.0 - 0.1 - 0.5, 0.02);

    // a step change on the same window: it blends out and in again, the new text at once
    log.clear();
    tm->closeTutorialWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"step TUT_2"}));
    EXPECT_EQ(label->getKey(), "TEXT_TUT_2");
    EXPECT_TRUE(tm->isHiding());
    frames(60);
    EXPECT_EQ(log.back(), "window WND_OVERLAY_TUTORIAL_X");
    EXPECT_EQ(window->opacity.value(), 1.0);

    tm->closeTutorialWindow();
    frames(60);
    tm->closeTutorialWindow();
    EXPECT_EQ(log.back(), "ended TUTSEQ_INTRO");
    EXPECT_FALSE(tm->isShowing());
    EXPECT_TRUE(seq()->finished);
    EXPECT_EQ(label->getKey(), "");
    for (auto* s : seq()->getSteps())
        EXPECT_TRUE(s->seen);
    frames(60);
    EXPECT_EQ(mm->findMenu("MENU_A")->getShownWindow(), nullptr);

    log.clear();
    EXPECT_FALSE(tm->startTutorial("TUTSEQ_INTRO")); // finished in this run: refused silently
    EXPECT_TRUE(log.empty());
    tm->resetSeen();
    EXPECT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
    EXPECT_EQ(tm->currentStep()->getName(), "TUT_1");
}

TEST_F(Tutorials, SkippingSeenStepsAndSwitchingOff) {
    seq()->getSteps()[0]->seen = true;
    ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
    EXPECT_EQ(tm->currentStep()->getName(), "TUT_2");
    frames(30);
    tm->enabled = false; // switched off while a step shows: ends at the next OK, later steps unseen
    log.clear();
    tm->closeTutorialWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"ended TUTSEQ_INTRO"}));
    EXPECT_FALSE(seq()->getSteps()[2]->seen);
    EXPECT_FALSE(tm->startTutorial("TUTSEQ_INTRO"));

    // every step seen (as after a program start): ended without started
    tm->enabled = true;
    tm->resetSeen();
    for (auto* s : seq()->getSteps())
        s->seen = true;
    log.clear();
    EXPECT_FALSE(tm->startTutorial("TUTSEQ_INTRO"));
    EXPECT_EQ(log, (std::vector<std::string>{"ended TUTSEQ_INTRO"}));
}

TEST_F(Tutorials, ArrowPointsAtItsAnchor) {
    withArrowsDrawn([&](RecordingRenderer& rec, TovRenderContext& ctx, const TovRect& screen) {

        ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
        tm->drawArrows(&ctx, screen);
        EXPECT_TRUE(rec.copies.empty()); // not while the window appears
        frames(30);
        tm->drawArrows(&ctx, screen);
        ASSERT_EQ(rec.copies.size(), 1u); // the arrow without anchor is skipped
        // target: centre of BUTTON_A (80, 30); window centre (400, 450); t = 0.5 s into the swing
        const auto& c = rec.copies[0];
        const double len = 0.1 * 1000.0; // a tenth of the diagonal
        EXPECT_NEAR(c.dst.w, len, 1.0);
        EXPECT_NEAR(c.dst.h, len / 4, 1.0);
        const double ux = 320, uy = 420, ul = std::sqrt(ux * ux + uy * uy);
        const double t = tm->currentStep()->getArrows()[0].t;
        const double dist = (0.05 - 0.05 * t) * 1000.0 + len / 2;
        EXPECT_NEAR(c.dst.x + c.dst.w / 2.0, 80 + ux / ul * dist, 1.5);
        EXPECT_NEAR(c.dst.y + c.dst.h / 2.0, 30 + uy / ul * dist, 1.5);
        EXPECT_NEAR(c.angle, (std::atan2(uy, ux) + M_PI) / M_PI * 180.0, 0.01);
        EXPECT_EQ(rec.getAlpha(), 1.0);
    });
}

// The loop may sleep until the arrow next looks different: sleeping a hair less than
// it says never skips a pixel the arrow reaches (nor its turn), and most of its moments
// are real changes, through a whole swing and back.
TEST_F(Tutorials, TheArrowTellsWhenItNextMovesOntoAnotherPixel) {
    withArrowsDrawn([&](RecordingRenderer& rec, TovRenderContext& ctx, const TovRect& screen) {
        const auto drawn = [&] {
            rec.copies.clear();
            tm->drawArrows(&ctx, screen);
            return rec.copies.size() == 1u ? rec.copies[0].dst : SDL_Rect{-1, -1, 0, 0};
        };
        const auto same = [](const SDL_Rect& a, const SDL_Rect& b) {
            return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
        };
        const auto advance = [&](double seconds) {
            mm->update(seconds);
            tm->update(seconds);
        };

        EXPECT_EQ(tm->secondsToNextChange(), std::numeric_limits<double>::infinity());
        ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
        EXPECT_EQ(tm->secondsToNextChange(), 0.0); // the window comes in
        frames(30);
        SDL_Rect before = drawn();
        ASSERT_GT(before.w, 0);
        int moments = 0, changes = 0;
        for (double elapsed = 0.0; elapsed < 2.5;) {
            const double next = tm->secondsToNextChange();
            ASSERT_LT(next, 0.1) << "at " << elapsed << " s";
            const int direction = tm->currentStep()->getArrows()[0].direction;
            if (next > 1e-6) {
                advance(next * 0.98);
                const SDL_Rect early = drawn();
                ASSERT_TRUE(same(early, before)) << "moved " << early.x - before.x << "," << early.y - before.y
                                                 << " px before its moment, at " << elapsed << " s";
            }
            const double rest = std::max(next * 0.04, 1e-4);
            advance(rest);
            elapsed += next * 0.98 + rest;
            const SDL_Rect after = drawn();
            ++moments;
            changes += !same(after, before) || tm->currentStep()->getArrows()[0].direction != direction;
            before = after;
        }
        // 50 px a second along the arrow, 30 across and 40 down: more than a hundred steps
        EXPECT_GT(changes, 100);
        EXPECT_GE(changes, moments * 9 / 10) << "moments without a change";

        tm->finish();
        frames(60);
        EXPECT_EQ(tm->secondsToNextChange(), std::numeric_limits<double>::infinity());
    });
}

TEST_F(Tutorials, SeenFlagsRoundTripThroughYaml) {
    seq()->getSteps()[0]->seen = true;
    seq()->getSteps()[2]->seen = true;
    tm->enabled = false;
    YAML::Node profile(YAML::NodeType::Map);
    profile["Name"] = "Jürgen";
    tm->writeYaml(profile);
    YAML::Emitter out;
    out << profile;
    const YAML::Node back = YAML::Load(out.c_str());
    EXPECT_EQ(back["TutorialsEnabled"].as<int>(), 0);
    EXPECT_EQ(back["Tutorials"]["TUTSEQ_INTRO"]["seen"].as<int>(), 0);

    TovTutorialManager fresh(mm.get(), sheet.get());
    auto* s = new TovTutorialSequence("TUTSEQ_INTRO", &fresh);
    for (const char* n : {"TUT_1", "TUT_2", "TUT_3"})
        s->addStep(new TovTutorialStep(n, s, "WND", ""));
    fresh.addSequence(s);
    fresh.readYaml(back);
    EXPECT_FALSE(fresh.enabled);
    std::vector<bool> seen;
    for (auto* st : s->getSteps())
        seen.push_back(st->seen);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(s->finished);

    // what does not convert leaves the flags alone
    struct Case {
        const char* yaml;
        bool enabled, firstSeen;
    };
    for (const Case& c : {Case{"TutorialsEnabled: true\nTutorials: {TUTSEQ_INTRO: {TUT_1: {}}}", false, true},
                          Case{"TutorialsEnabled: 7\nTutorials: {TUTSEQ_INTRO: {TUT_1: {seen: 0}}}", true, false},
                          Case{"TutorialsEnabled: [1]\nTutorials: [1, 2]", true, false},
                          Case{"- just a list", true, false}}) {
        fresh.readYaml(YAML::Load(c.yaml));
        EXPECT_EQ(fresh.enabled, c.enabled) << c.yaml;
        EXPECT_EQ(s->getSteps()[0]->seen, c.firstSeen) << c.yaml;
    }
}

TEST_F(Tutorials, StepChangeWhileAppearingIsQueued) {
    ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
    frames(3); // still appearing
    EXPECT_TRUE(tm->isShowingIn());
    tm->closeTutorialWindow();
    ASSERT_NE(tm->currentStep(), nullptr);
    EXPECT_EQ(tm->currentStep()->getName(), "TUT_2");
    EXPECT_EQ(tm->getPendingWindow(), window);
    frames(60);
    EXPECT_EQ(mm->findMenu("MENU_A")->getShownWindow(), window);
    EXPECT_EQ(window->opacity.value(), 1.0);
    tm->closeTutorialWindow();
    tm->closeTutorialWindow(); // twice within one frame: TUT_3 shown, then the end
    frames(60);
    EXPECT_FALSE(tm->isShowing());
    EXPECT_EQ(mm->findMenu("MENU_A")->getShownWindow(), nullptr);
}

TEST_F(Tutorials, MenuSwitchHidingTheWindowEndsTheStep) {
    for (bool animated : {true, false}) {
        log.clear();
        tm->resetSeen();
        ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
        frames(30);
        mm->switchToMenu(animated, animated ? "MENU_B" : "MENU_A");
        frames(80);
        EXPECT_FALSE(tm->isShowing()) << animated;
        EXPECT_EQ(log.back(), "ended TUTSEQ_INTRO");
        EXPECT_FALSE(seq()->getSteps()[0]->seen); // it comes again next time
        EXPECT_EQ(tm->getShownWindow(), nullptr);
    }
    // started again in the other menu, the window moves there
    mm->switchToMenu(false, "MENU_B");
    ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
    EXPECT_EQ(tm->currentStep()->getName(), "TUT_1");
    EXPECT_EQ(mm->findMenu("MENU_B")->getShownWindow(), window);
    EXPECT_FALSE(mm->findMenu("MENU_A")->hasWindow(window->name()));
    EXPECT_EQ(window->getMenu(), mm->findMenu("MENU_B"));

    // without a current menu nothing can appear, so nothing starts
    TovMenuManager bare;
    TovTutorialManager lonely(&bare, sheet.get());
    auto* s = new TovTutorialSequence("S", &lonely);
    s->addStep(new TovTutorialStep("T", s, "WND_OVERLAY_TUTORIAL_Y", ""));
    lonely.addSequence(s);
    lonely.registerWindow(tutorialWindow("Y"));
    EXPECT_FALSE(lonely.startTutorial("S"));
    EXPECT_FALSE(lonely.isShowing());
}

TEST_F(Tutorials, ManagersGoInEitherOrder) {
    ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
    mm->findMenu("MENU_B")->registerWindow(window); // registered twice
    tm.reset(); // takes its window back from the menus first
    EXPECT_EQ(mm->findMenu("MENU_A")->getShownWindow(), nullptr);
    EXPECT_FALSE(mm->findMenu("MENU_B")->hasWindow("WND_OVERLAY_TUTORIAL_X"));

    tm = std::make_unique<TovTutorialManager>(mm.get(), sheet.get());
    tm->registerWindow(tutorialWindow("Z"));
    auto* s = new TovTutorialSequence("S", tm.get());
    s->addStep(new TovTutorialStep("T", s, "WND_OVERLAY_TUTORIAL_Z", ""));
    tm->addSequence(s);
    ASSERT_TRUE(tm->startTutorial("S"));
    mm.reset(); // the menus leave the tutorial window to its owner
    tm.reset();
}

TEST_F(Tutorials, ResetWhileAStepShowsKeepsTheWindowClosable) {
    ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
    frames(30);
    tm->resetSeen(); // the help menu's reset while a step is up
    EXPECT_FALSE(tm->isShowing());
    EXPECT_EQ(label->getKey(), "TEXT_TUT_1");
    tm->closeTutorialWindow(); // OK on the standing window starts over on it
    ASSERT_TRUE(tm->isShowing());
    EXPECT_EQ(tm->currentStep()->getName(), "TUT_1");
    for (int i = 0; i < 3; ++i) {
        tm->closeTutorialWindow();
        frames(60);
    }
    EXPECT_FALSE(tm->isShowing());
    EXPECT_EQ(mm->findMenu("MENU_A")->getShownWindow(), nullptr);
}

TEST_F(Tutorials, AWindowLeavingWithItsMenuMakesRoomForTheNextMenusTour) {
    // The main menu's tour closed and the table chosen at once: the closing window goes with
    // its menu, and the table's tour, asked for meanwhile, must still come on screen (it
    // holds the match while it runs).
    auto* table = new TovTutorialSequence("TUTSEQ_TABLE", tm.get());
    table->addStep(new TovTutorialStep("TUT_TABLE", table, "WND_OVERLAY_TUTORIAL_Y", ""));
    tm->addSequence(table);
    tm->registerWindow(tutorialWindow("Y"));
    ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
    frames(60);
    for (int i = 0; i < 3; ++i)
        tm->closeTutorialWindow();
    ASSERT_TRUE(tm->isHiding());
    mm->switchToMenu(true, "MENU_B");
    for (int i = 0; i < 300 && mm->isSwitching(); ++i)
        frames(1);
    ASSERT_TRUE(tm->startTutorial("TUTSEQ_TABLE"));
    frames(120);
    EXPECT_TRUE(tm->isShowing());
    EXPECT_EQ(mm->findMenu("MENU_B")->getShownWindow(), tm->findTutorialWindow("WND_OVERLAY_TUTORIAL_Y"));
    EXPECT_EQ(tm->getPendingWindow(), nullptr);
}

TEST_F(Tutorials, AWindowNoStepHoldsGoesOnItsOkWhenNoTourCanStart) {
    ASSERT_TRUE(tm->startTutorial("TUTSEQ_INTRO"));
    frames(30);
    tm->resetSeen();
    tm->enabled = false; // switched off on the standing window
    tm->closeTutorialWindow();
    frames(60);
    EXPECT_FALSE(tm->isShowing());
    EXPECT_EQ(mm->findMenu("MENU_A")->getShownWindow(), nullptr);
    EXPECT_EQ(tm->getShownWindow(), nullptr);
}
