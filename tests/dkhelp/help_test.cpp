// The help screen and the guided tours, run headless against the built archive:
// every tour to its end in both orientations, the match waiting under a tour, the
// card display show leaving the user's own options, and the help page layout.

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/TutorialManager.h"
#include "help/HilfeUndTutorials.h"
#include "ingame/IngameScreens.h"
#include "ingame_extras/IngameExtras.h"
#include "options/OptionsMenu.h"

#include "LabelText.h"
#include "TestHarness.h"
#include "../support/DkProgramFolder.h"
#include "../support/DkScreens.h"
#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovTutorialManager.h"
#include "model/Karte.h"
#include "model/KartenStapel.h"
#include "model/Partie.h"
#include "model/HumanPlayer.h"
#include "model/Player.h"
#include "profile/ProfilManager.h"
#include "view/PartieView.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace TovEngine;
namespace fs = std::filesystem;

namespace {


class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder.enter("dkhelp"))
            GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
        home = folder.home;
        userFolder = folder.userFolder;
        // Every screen the tours point at, installed once per application.
        TovTest::installEveryDkScreen();
    }
    void TearDown() override {
        if (harness)
            harness->finish();
        harness.reset();
        app.reset();
        QuendalDoppelkopfNeuApplication::screenInstaller() = nullptr;
        folder.leave();
    }

    // The program ended and its profile gone, so that the next start is a fresh one.
    void closeForTheNextStart() {
        harness->finish();
        harness.reset();
        app.reset();
        profile::ProfilManager::destroyInstance();
        fs::remove_all(userFolder);
    }

    // A profile file written before start; animateMenus off keeps the frames few.
    void start(int w, int h, bool keepWelcome = false,
               const std::string& profileText = "AnimateMenus: 0\nFirstAppStart: 0\n") {
        fs::create_directories(userFolder);
        std::ofstream(userFolder + "profile0.yaml") << profileText;
        width = w;
        height = h;
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(w, h));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        settle();
        // The main menu's welcome tour is up on a fresh profile.
        if (!keepWelcome && tours().getShownWindow())
            click(okOf(tours().getShownWindow()));
    }
    void settle(int frames = 60) { harness->frames(frames, 16); }

    TovMenuManager& menus() { return *app->getMenuManager(); }
    TovTutorialManager& tours() { return *app->tutorialManager; }
    profile::ProfilDaten& profil() { return *profile::ProfilManager::instance()->current; }
    std::string current() {
        TovMenu* m = menus().getCurrentMenu();
        return m ? m->getName() : "";
    }

    // A real click at the centre of a window (menu window or shown tour window).
    void click(TovWindow* w) {
        ASSERT_NE(w, nullptr);
        const TovRect r = w->screenContentRect(TovRect(0.f, 0.f, float(width), float(height)));
        harness->click(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
        settle(6);
    }
    void click(const std::string& name) { click(menus().findWindow(name)); }
    // The help page from the main menu, its tour clicked away.
    void openHelpPastItsTour() {
        click("BUTTON_MAIN_HELP");
        ASSERT_EQ(current(), "MENU_HELP");
        while (tours().getShownWindow())
            click(okOf(tours().getShownWindow()));
        settle();
    }

    // The help opened past its tour in a fresh program at each size, the program ended after
    // each; body gets the size as "WxH".
    // A main-menu button given as firstClick is clicked before the help opens.
    void forEachOpenHelp(std::initializer_list<std::pair<int, int>> sizes,
                         const std::function<void(const std::string& size)>& body, const char* firstClick = nullptr) {
        for (const auto& [w, h] : sizes) {
            const std::string size = std::to_string(w) + "x" + std::to_string(h);
            SCOPED_TRACE(size);
            start(w, h);
            if (firstClick)
                click(firstClick);
            ASSERT_NO_FATAL_FAILURE(openHelpPastItsTour());
            body(size);
            closeForTheNextStart();
        }
    }
    // The screen in the program's logical units, as its windows are laid out on it.
    TovRect screen() const { return TovRect(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight())); }

    // The shown tour window's OK, found in the window itself.
    TovWindow* okOf(TovWindow* shown) {
        const std::string suffix = shown->name().substr(std::string("WND_OVERLAY_TUTORIAL_").size());
        return shown->findChild("BUTTON_TUTORIAL_" + suffix + "_OK", false);
    }

    // Stored flags are 0/1 or false/true.
    static bool flag(const YAML::Node& n) {
        return n && n.IsScalar() && (n.Scalar() == "1" || n.Scalar() == "true");
    }
    YAML::Node profileFile() { return YAML::LoadFile(userFolder + "profile0.yaml"); }

    TovTest::DkProgramFolder folder;
    std::string home, userFolder;
    int width = 0, height = 0;
    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
};

} // namespace

TEST_F(HelpTest, OverlayWindowsSitWhereTheirSizesPutThem) {
    start(768, 1024);
    struct Row { const char* name; TovRect normal, hori; };
    const Row rows[] = {
        {"WND_OVERLAY_TUTORIAL_WND_CENTER", {0.0443f, 0.3047f, 0.9557f, 0.6953f}, {0.2070f, 0.1745f, 0.7930f, 0.8255f}},
        {"WND_OVERLAY_TUTORIAL_WND_CENTER_SMALL", {0.0443f, 0.3535f, 0.9557f, 0.6465f},
         {0.2070f, 0.2396f, 0.7930f, 0.7604f}},
        {"WND_OVERLAY_TUTORIAL_WND_BOTTOM", {0.0443f, 0.6035f, 0.9557f, 0.8965f}, {0.1338f, 0.5547f, 0.8662f, 0.9453f}},
        {"WND_OVERLAY_TUTORIAL_WND_UP", {0.0443f, 0.1035f, 0.9557f, 0.3965f}, {0.1338f, 0.0547f, 0.8662f, 0.4453f}}};
    for (const Row& r : rows) {
        TovWindow* w = tours().findTutorialWindow(r.name);
        ASSERT_NE(w, nullptr) << r.name;
        for (const auto& [design, want] : {std::pair{"normal", r.normal}, std::pair{"normal_hori", r.hori}}) {
            const TovRect got = w->findDesign(design)->rect;
            EXPECT_NEAR(got.left, want.left, 1e-4) << r.name << design;
            EXPECT_NEAR(got.top, want.top, 1e-4) << r.name << design;
            EXPECT_NEAR(got.right, want.right, 1e-4) << r.name << design;
            EXPECT_NEAR(got.bottom, want.bottom, 1e-4) << r.name << design;
        }
        // Hidden off screen to the left until a step needs it.
        if (w != tours().getShownWindow())
            EXPECT_EQ(w->getDesignName(), "blendout");
        EXPECT_LT(w->findDesign("blendout")->rect.right, 0.f);
    }
}

TEST_F(HelpTest, TourTableIsRegisteredWithItsArrows) {
    start(768, 1024);
    size_t steps = 0;
    for (const help::SequenzZeile& s : help::tutorialTabelle()) {
        TovTutorialSequence* seq = tours().findSequence(s.name);
        ASSERT_NE(seq, nullptr) << s.name;
        EXPECT_FALSE(seq->replay);
        EXPECT_FALSE(seq->forced);
        ASSERT_EQ(seq->getSteps().size(), s.schritte.size()) << s.name;
        steps += s.schritte.size();
    }
    EXPECT_EQ(help::tutorialTabelle().size(), 14u);
    EXPECT_EQ(steps, 51u);

    struct Arrow { const char* seq; size_t step; size_t arrow; const char* widget; TovPoint a, aH; double size, start; };
    const Arrow arrows[] = {
        {"TUTSEQ_PROFILMENU", 0, 0, "BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", {0.5, 0.5}, {0.5, 0.2}, 0.07, 0.05},
        // the step about the rules page points at the rules tab
        {"TUTSEQ_OPTIONSMENU", 3, 0, "BUTTON_OPTIONS_TABBAR_RULES", {0.5, 0.5}, {0.5, 0.5}, 0.1, 0.05},
        {"TUTSEQ_INGAMEMENU0", 5, 0, "LABEL_INGAME_MENUBAR", {0.2, 0.5}, {0.15, 0.5}, 0.1, 0.05},
        {"TUTSEQ_INGAMEMENU0", 6, 2, "WND_INGAME_PLAYER2", {0.5, 0.5}, {0.5, 0.5}, 0.1, 0.02},
        {"TUTSEQ_INGAMEMENU0", 6, 6, "WND_INGAME_PLAYER2_MINI", {0.5, 0.5}, {0.5, 0.5}, 0.1, 0.02},
        {"TUTSEQ_INGAMEMENU5", 0, 7, "PANEL_INGAME_PLAYER3_MINI_GEBER", {0.5, 0.5}, {0.5, 0.5}, 0.1, 0.01},
        {"TUTSEQ_INGAMEMENU7", 2, 0, "WND_INGAME", {0.5, 0.4}, {0.5, 0.3}, 0.1, 0.05}};
    for (const Arrow& a : arrows) {
        TovTutorialStep* step = tours().findSequence(a.seq)->getSteps()[a.step];
        ASSERT_LT(a.arrow, step->getArrows().size()) << step->getName();
        const TovTutorialArrow& got = step->getArrows()[a.arrow];
        EXPECT_EQ(got.anchorName, a.widget);
        EXPECT_DOUBLE_EQ(got.target.x, a.a.x);
        EXPECT_DOUBLE_EQ(got.target.y, a.a.y);
        EXPECT_DOUBLE_EQ(got.targetHori.x, a.aH.x);
        EXPECT_DOUBLE_EQ(got.targetHori.y, a.aH.y);
        EXPECT_DOUBLE_EQ(got.size, a.size);
        EXPECT_DOUBLE_EQ(got.startOffset, a.start);
        EXPECT_DOUBLE_EQ(got.endOffset, 0.0);
    }
    EXPECT_EQ(tours().findSequence("TUTSEQ_INGAMEMENU0")->getSteps()[6]->getArrows().size(), 8u);
}

// A card onto the trick starts the trick tour on the fourth card; moving cards never
// starts the hand tour (it comes when the user's turn does).
TEST_F(HelpTest, CardMovesStartTheirToursOnlyAtTheirMoment) {
    start(768, 1024);
    struct Case { int from, fromCount, to, toCount; const char* expected; };
    const Case cases[] = {{0, 7, 20, 1, ""}, {1, 7, 20, 1, ""}, {0, 8, 20, 1, ""},
                          {0, 8, 20, 4, "TUTSEQ_INGAMEMENU7"}, {2, 9, 20, 4, "TUTSEQ_INGAMEMENU7"},
                          {0, 7, 20, 4, "TUTSEQ_INGAMEMENU7"}, {0, 7, 21, 4, ""},
                          {-1, 0, 20, 4, "TUTSEQ_INGAMEMENU7"}, {-1, 0, 20, 1, ""}};
    help::HilfeUndTutorials* h = help::HilfeUndTutorials::of(*app);
    ASSERT_NE(h, nullptr);
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<model::Karte>> karten;
        model::KartenStapel from(c.from), to(c.to);
        auto fill = [&](model::KartenStapel& st, int n) {
            for (int i = 0; i < n; ++i) {
                karten.push_back(std::make_unique<model::Karte>(model::Herz, model::Neun));
                st.addKarte(karten.back().get());
            }
        };
        fill(from, c.fromCount);
        fill(to, c.toCount);
        h->onKarteMoved(karten.back().get(), c.from < 0 ? nullptr : &from, &to);
        TovTutorialSequence* seq = tours().getCurrentSequence();
        EXPECT_EQ(seq ? seq->getName() : "", c.expected) << c.from << "/" << c.fromCount << " -> " << c.to << "/"
                                                       << c.toCount;
        if (seq) {
            seq->abandon();
            tours().finish();
        }
        settle(3);
        from.vergessen();
        to.vergessen();
    }
}

// Every tour from its start to its last OK, by real clicks, in both orientations:
// each step shows its own window and text, the window's switch shows the enabled
// flag, the seen flags reach the profile file and a seen tour never shows again.
TEST_F(HelpTest, EveryTourRunsToItsEndInBothOrientations) {
    for (const auto& [w, h] : {std::pair{768, 1024}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start(w, h, true);
        // Entering the main menu has shown the welcome; run it and every other tour.
        for (const help::SequenzZeile& s : help::tutorialTabelle()) {
            SCOPED_TRACE(s.name);
            if (s.name != "TUTSEQ_INTRO")
                ASSERT_TRUE(tours().startTutorial(s.name));
            settle(12);
            for (const help::SchrittZeile& z : s.schritte) {
                TovTutorialStep* step = tours().currentStep();
                ASSERT_NE(step, nullptr) << z.name;
                EXPECT_EQ(step->getName(), z.name);
                TovWindow* shown = tours().getShownWindow();
                ASSERT_NE(shown, nullptr) << z.name;
                EXPECT_EQ(shown->name(), "WND_OVERLAY_TUTORIAL_" + z.fenster);
                EXPECT_EQ(shown->getDesignName(), w > h ? "normal_hori" : "normal");
                auto* label = dynamic_cast<TovLabel*>(shown->findChild("LABEL_TUTORIAL_" + z.fenster, false));
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->getKey(), "TEXT_" + z.name);
                EXPECT_TRUE(app->getLocalization()->hasText(label->getKey())) << "no text";
                EXPECT_FALSE(label->displayString(*app->getRenderContext()).empty()) << "empty window";
                auto* toggle = dynamic_cast<TovButton*>(
                    shown->findChild("TOGGLEBUTTON_TUTORIAL_" + z.fenster + "_ENABLE", false));
                ASSERT_NE(toggle, nullptr);
                EXPECT_TRUE(toggle->checked);
                if (z.name == "TUT_INTRO0" || z.name == "TUT_OPTIONSMENU1" || z.name == "TUT_INGAME2_4")
                    harness->saveFrame("dkhelp_" + z.name + (w > h ? "_hori" : ""));
                click(okOf(shown));
                EXPECT_TRUE(step->seen) << z.name;
            }
            EXPECT_EQ(tours().getCurrentSequence(), nullptr);
            EXPECT_TRUE(tours().findSequence(s.name)->finished);
            EXPECT_FALSE(tours().startTutorial(s.name));
            settle(5);
            EXPECT_EQ(tours().getShownWindow(), nullptr);
        }
        app->saveProfiles();
        const YAML::Node file = profileFile();
        EXPECT_TRUE(flag(file["TutorialsEnabled"]));
        for (const help::SequenzZeile& s : help::tutorialTabelle()) {
            EXPECT_TRUE(flag(file["Tutorials"][s.name]["seen"])) << s.name;
            for (const help::SchrittZeile& z : s.schritte)
                EXPECT_TRUE(flag(file["Tutorials"][s.name][z.name]["seen"])) << z.name;
        }
        closeForTheNextStart();
    }
}

// Every text a tour step or a screen's label asks for is in both language tables
// and not empty: a missing key would show an empty window or label.
TEST_F(HelpTest, EveryTextATourOrScreenAsksForIsInBothLanguages) {
    start(768, 1024);
    const TovLocalization& texts = *app->getLocalization();
    std::vector<std::string> keys;
    for (const help::SequenzZeile& s : help::tutorialTabelle())
        for (const help::SchrittZeile& z : s.schritte)
            keys.push_back("TEXT_" + z.name);
    std::vector<TovWindow*> windows;
    menus().collectWindows(windows);
    for (TovWindow* w : windows)
        if (auto* l = dynamic_cast<TovLabel*>(w))
            if (!l->usesLiteralText() && !l->getKey().empty())
                keys.push_back(l->getKey());
    ASSERT_GT(keys.size(), 150u);
    for (const std::string& key : keys)
        for (int language : {0, 1}) {
            EXPECT_TRUE(texts.hasTextIn(key, language)) << key << " missing in language " << language;
            if (texts.hasTextIn(key, language))
                EXPECT_FALSE(texts.getTextIn(key, language).empty()) << key << " empty in language " << language;
        }
}

// The help's word on a match's length names the setting as the options page shows it,
// its page and its first value, in both languages.
TEST_F(HelpTest, MatchLengthIsTheSettingTheOptionsShow) {
    start(768, 1024);
    const TovLocalization& texts = *app->getLocalization();
    const std::string deals = std::to_string(profile::ProfilDaten().regelOptionen.MaxRunden * 4);
    for (int language : {0, 1}) {
        const std::string help = texts.getTextIn("TEXT_HELP0", language);
        for (const std::string& part :
             {texts.getTextIn("TEXT_GAMESLIMIT", language), texts.getTextIn("TEXT_OPTIONS_SUBHEADLINE0", language)})
            EXPECT_NE(help.find(part), std::string::npos) << "\"" << part << "\" not in: " << help;
        // the number standing alone, not inside a longer one
        bool alone = false;
        for (size_t at = help.find(deals); at != std::string::npos && !alone; at = help.find(deals, at + 1))
            alone = (at == 0 || !std::isdigit(static_cast<unsigned char>(help[at - 1]))) &&
                    !std::isdigit(static_cast<unsigned char>(help[at + deals.size()]));
        EXPECT_TRUE(alone) << deals << " deals at first, not in: " << help;
    }
}

TEST_F(HelpTest, SwitchingOffInsideATourEndsItAtTheNextOk) {
    start(768, 1024);
    ASSERT_TRUE(tours().startTutorial("TUTSEQ_OPTIONSMENU"));
    settle();
    TovWindow* shown = tours().getShownWindow();
    ASSERT_NE(shown, nullptr);
    click(shown->findChild("TOGGLEBUTTON_TUTORIAL_WND_CENTER_SMALL_ENABLE", false));
    EXPECT_FALSE(tours().enabled);
    EXPECT_FALSE(flag(profileFile()["TutorialsEnabled"])) << "the switch saves at once";
    click(okOf(shown));
    EXPECT_EQ(tours().getCurrentSequence(), nullptr);
    const auto& steps = tours().findSequence("TUTSEQ_OPTIONSMENU")->getSteps();
    EXPECT_TRUE(steps[0]->seen);
    EXPECT_FALSE(steps[1]->seen);
    EXPECT_FALSE(tours().startTutorial("TUTSEQ_STATSMENU")) << "disabled tours start nothing";
}

// The match stands still while a tour window shows, and the card display show runs
// on the table only: the profile keeps the user's options, also a change made
// while the show runs, and a save during the show writes the user's values.
TEST_F(HelpTest, MatchWaitsUnderATourAndTheCardShowLeavesTheProfile) {
    start(768, 1024);
    profil().regelOptionen.MaxRunden = 1;
    profil().allgemeineOptionen.skipKartenMischenGebenAnimation = true;
    app->startIngame(nullptr, true);
    settle();
    ASSERT_NE(app->partie, nullptr);
    ASSERT_EQ(current(), "MENU_INGAME");
    ASSERT_NE(tours().getCurrentSequence(), nullptr);
    EXPECT_EQ(tours().getCurrentSequence()->getName(), "TUTSEQ_INGAMEMENU0");

    // Waiting: no card moves however long the tour stays up.
    int moves = 0;
    boost::signals2::scoped_connection counter =
        app->partie->karteBewegt.connect([&](model::Karte*, model::KartenStapel*, model::KartenStapel*) { ++moves; });
    harness->frames(100, 40);
    EXPECT_EQ(moves, 0);

    // OK through whatever comes until the pick-up starts the card show.
    auto spread = [&] {
        double lo = 1e9, hi = -1e9;
        for (model::Karte* k : app->partie->getPlayer(0)->getHand().getKarten())
            if (view::KarteView* v = app->partieView->getKarteView(k)) {
                lo = std::min(lo, v->getLastDraw().angle);
                hi = std::max(hi, v->getLastDraw().angle);
            }
        return hi - lo;
    };
    bool reached = false;
    for (int i = 0; i < 400 && !reached; ++i) {
        TovTutorialSequence* seq = tours().getCurrentSequence();
        if (seq && seq->getName() == "TUTSEQ_INGAMEMENU6")
            reached = true;
        else if (tours().getShownWindow() && !tours().isHiding())
            click(okOf(tours().getShownWindow()));
        else
            harness->frames(10, 40);
    }
    ASSERT_TRUE(reached);
    EXPECT_GT(moves, 0);
    const int ownAusrichtung = profil().kartenOptionen.KartenAusrichtung;
    settle();
    ASSERT_EQ(tours().currentStep()->getName(), "TUT_INGAME6_0");
    click(okOf(tours().getShownWindow()));
    ASSERT_EQ(tours().currentStep()->getName(), "TUT_INGAME6_1");
    settle(60);
    // The table shows a straight row while the profile keeps the fan.
    EXPECT_EQ(help::HilfeUndTutorials::of(*app)->kartenDemo().kartenAusrichtung, 2);
    EXPECT_EQ(profil().kartenOptionen.KartenAusrichtung, ownAusrichtung);
    EXPECT_LT(spread(), 1.0);
    harness->saveFrame("dkhelp_TUT_INGAME6_1");

    // The user changes an option meanwhile, and something saves.
    profil().kartenOptionen.KartenZurHaelfteAnzeigen = true;
    app->saveProfiles();
    YAML::Node file = profileFile();
    EXPECT_EQ(file["KartenAusrichtung"].as<int>(), ownAusrichtung);

    while (tours().getCurrentSequence() && tours().getCurrentSequence()->getName() == "TUTSEQ_INGAMEMENU6")
        click(okOf(tours().getShownWindow()));
    settle(60);
    EXPECT_FALSE(help::HilfeUndTutorials::of(*app)->kartenDemo().aktiv());
    EXPECT_EQ(profil().kartenOptionen.KartenAusrichtung, ownAusrichtung);
    EXPECT_TRUE(profil().kartenOptionen.KartenZurHaelfteAnzeigen) << "the change made meanwhile survives";
    EXPECT_GT(spread(), 1.0) << "the fan is back";
    app->saveProfiles();
    file = profileFile();
    EXPECT_EQ(file["KartenAusrichtung"].as<int>(), ownAusrichtung);
    EXPECT_TRUE(flag(file["KartenZurHaelfteAnzeigen"]));
    EXPECT_TRUE(flag(file["KartenAnzahlAbhSpreizen"]));
    app->endMatch();
}

// A match started from the main menu at the fastest speed with no deal shown, on a
// machine so loaded that a frame lasts 1.5 s (several steps of the match each): the
// table tour comes first, at the first match's table, no tour asked for is lost, and the
// full first trick stays on the table as long as its tour shows.
TEST_F(HelpTest, TableToursComeAtTheirMomentOnSlowFramesAtTheFastestSpeed) {
    // The deal and the seats' pauses are fixed.
    std::srand(1);
    const auto mischung = model::Partie::zufallsSeed();
    model::Partie::zufallsSeed() = [] { return 1u; };
    struct Zurueck {
        std::function<uint32_t()> m;
        ~Zurueck() { model::Partie::zufallsSeed() = m; }
    } zurueck{mischung};
    start(768, 1024, false, "FirstAppStart: 0\n");
    profil().allgemeineOptionen.gameplaySpeed = 3;
    profil().allgemeineOptionen.skipKartenMischenGebenAnimation = true;
    profil().regelOptionen.MaxRunden = 1;
    ASSERT_EQ(current(), "MENU_MAIN");
    click("BUTTTON_MAIN_SINGLEPLAYER");
    std::vector<std::string> tourOrder;
    bool trickTourChecked = false;
    for (int i = 0; i < 2000 && !trickTourChecked && app->partie; ++i) {
        TovTutorialSequence* seq = tours().getCurrentSequence();
        if (seq && (tourOrder.empty() || tourOrder.back() != seq->getName()))
            tourOrder.push_back(seq->getName());
        if (seq && seq->getName() == "TUTSEQ_INGAMEMENU7") {
            harness->frames(20, 1500);
            for (const char* step : {"TUT_INGAME7_0", "TUT_INGAME7_1", "TUT_INGAME7_2"}) {
                ASSERT_NE(tours().currentStep(), nullptr);
                EXPECT_EQ(tours().currentStep()->getName(), step);
                EXPECT_EQ(app->partie->getStapel(20)->size(), 4u) << step;
                click(okOf(tours().getShownWindow()));
                harness->frames(5, 1500);
            }
            trickTourChecked = true;
        } else if (tours().getShownWindow() && !tours().isHiding() && !tours().isShowingIn()) {
            click(okOf(tours().getShownWindow()));
        } else if (app->spielwahlShown) {
            click("BUTTON_INGAME_SPIELWAHL_START");
        } else if (app->pendingFrage123) {
            click("BUTTON_INGAME_SPIELABFRAGE_123_1");
        } else if (app->pendingFrageJaNein) {
            click("BUTTON_INGAME_SPIELABFRAGE_JANEIN_NO");
        } else if (app->matchWaitsForTheUsersCard()) {
            auto* human = dynamic_cast<model::HumanPlayer*>(app->partie->getPlayer(0));
            ASSERT_NE(human, nullptr);
            const model::KartenStapel& hand = human->getHand();
            for (unsigned k = 0; k < hand.size() && !human->gewaehlteKarte; ++k)
                if (human->isKarteErlaubt(hand.getKarte(k)))
                    human->gewaehlteKarte = hand.getKarte(k);
            harness->frames(1, 1500);
        } else {
            harness->frames(1, 1500);
        }
    }
    EXPECT_TRUE(trickTourChecked);
    // The table, the dealer and the picked-up hand come before anything is played.
    ASSERT_GE(tourOrder.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(tourOrder.begin(), tourOrder.begin() + 3),
              (std::vector<std::string>{"TUTSEQ_INGAMEMENU0", "TUTSEQ_INGAMEMENU5", "TUTSEQ_INGAMEMENU6"}));
    if (app->partie)
        app->endMatch();
}

// The card show lays the hand out for the screen it runs on: on a wide screen the hand
// after the show lies where the table's own layout puts it.
TEST_F(HelpTest, TheCardShowFitsTheHandToTheScreen) {
    start(1920, 1080);
    profil().regelOptionen.MaxRunden = 1;
    profil().allgemeineOptionen.skipKartenMischenGebenAnimation = true;
    app->startIngame(nullptr, true);
    settle();
    ASSERT_NE(app->partieView, nullptr);
    bool shown = false;
    for (int i = 0; i < 400; ++i) {
        TovTutorialSequence* seq = tours().getCurrentSequence();
        const bool inShow = seq && seq->getName() == "TUTSEQ_INGAMEMENU6";
        shown = shown || inShow;
        if (shown && !inShow)
            break;
        if (tours().getShownWindow() && !tours().isHiding())
            click(okOf(tours().getShownWindow()));
        else
            harness->frames(10, 40);
    }
    ASSERT_TRUE(shown);
    view::KartenStapelView* hand = app->partieView->getStapelView(0);
    ASSERT_NE(hand, nullptr);
    auto targets = [&] {
        std::vector<double> t;
        for (bool land : {true, false}) {
            t.push_back(hand->scale[land ? 0 : 1].target());
            t.push_back(hand->anchorTarget(land).x);
            t.push_back(hand->anchorTarget(land).y);
            t.push_back(hand->effectiveSpacing(land ? 0 : 1, 12));
        }
        return t;
    };
    const std::vector<double> afterShow = targets();
    app->partieView->applyLayout();
    const std::vector<double> table = targets();
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_NEAR(afterShow[i], table[i], 1e-9) << "value " << i;
    app->endMatch();
}

// The help page: blocks stacked in order from their measured heights, pictures by
// language, the tour switch and reset, and OK back to where the help came from.
TEST_F(HelpTest, HelpPageLayoutPicturesSwitchAndReset) {
    for (const auto& [w, h] : {std::pair{768, 1024}, std::pair{1024, 768}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start(w, h);
        click("BUTTON_MAIN_HELP");
        ASSERT_EQ(current(), "MENU_HELP");
        ASSERT_NE(tours().getCurrentSequence(), nullptr);
        EXPECT_EQ(tours().getCurrentSequence()->getName(), "TUTSEQ_HELPMENU");
        harness->saveFrame(std::string("dkhelp_help_tour") + (w > h ? "_hori" : ""));
        while (tours().getShownWindow())
            click(okOf(tours().getShownWindow()));
        settle();
        harness->saveFrame(std::string("dkhelp_help_page") + (w > h ? "_hori" : ""));

        // Blocks follow one another without overlap, each text with a height.
        for (bool hori : {false, true}) {
            double bottom = 0.0;
            for (const help::HilfeBlock& b : help::hilfeInhalt()) {
                TovWindow* win = menus().findWindow(b.fenster);
                ASSERT_NE(win, nullptr) << b.fenster;
                const TovRect r = win->findDesign(hori ? "normal_hori" : "normal")->rect;
                EXPECT_GE(r.top + 1e-6, bottom) << b.fenster;
                EXPECT_GT(r.bottom, r.top) << b.fenster;
                bottom = r.bottom;
            }
            EXPECT_LT(bottom, 1.0) << "the page holds every block";
        }

        // English: the pictures switch to their English variants.
        app->getLocalization()->setLanguage(1);
        help::HilfeUndTutorials::of(*app)->showHelpImagePage();
        for (const auto& [window, region] : {std::pair{"WND_HELP_IMAGE0", "IMAGE_HELP_0_ENG"},
                                             std::pair{"WND_HELP_IMAGE7", "IMAGE_HELP_3_ENG"},
                                             std::pair{"WND_HELP_IMAGE4", "IMAGE_HELP_5_ENG"}}) {
            ASSERT_NE(app->findDesignTexture(region), nullptr) << region;
            TovWindowDesign* d = menus().findWindow(window)->findDesign("normal");
            ASSERT_EQ(d->layers.count("normal"), 1u) << window;
            EXPECT_EQ(d->layers.at("normal").texture, app->findDesignTexture(region)->texture);
            EXPECT_EQ(d->layers.count("normal2"), 0u);
        }
        app->getLocalization()->setLanguage(0);

        // The switch follows the manager; reset clears every seen flag and says so.
        auto* toggle = dynamic_cast<TovButton*>(menus().findWindow("TOGGLEBUTTON_HELP_TUTORIAL_ENABLE"));
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->checked);
        click(toggle);
        EXPECT_FALSE(tours().enabled);
        EXPECT_FALSE(toggle->checked);
        click(toggle);
        EXPECT_TRUE(tours().enabled);
        click("BUTTON_HELP_TUTORIAL_RESET");
        EXPECT_TRUE(tours().enabled);
        ASSERT_NE(menus().findWindow("BUTTON_HINT_OK"), nullptr);
        click("BUTTON_HINT_OK");
        for (TovTutorialStep* s : tours().findSequence("TUTSEQ_HELPMENU")->getSteps())
            EXPECT_FALSE(s->seen);
        EXPECT_FALSE(flag(profileFile()["Tutorials"]["TUTSEQ_HELPMENU"]["TUT_HELPMENU0"]["seen"]));

        click("BUTTON_HELP_OK");
        EXPECT_EQ(current(), "MENU_MAIN");
        closeForTheNextStart();
    }
}

// A picture of the help page stands right under its heading and is seen whole with it:
// scrolled so the heading stands at the view's top, the picture begins within a few lines
// of the heading's text and ends inside the view, at every size (lying, a heading stood
// over some 300 px of nothing while its picture waited below the view).
TEST_F(HelpTest, HelpPicturesStandUnderTheirHeadingsInView) {
    const std::pair<const char*, const char*> pictures[] = {{"LABEL_HELP1", "WND_HELP_IMAGE0"},
                                                            {"LABEL_HELP3", "WND_HELP_IMAGE1"},
                                                            {"LABEL_HELP7", "WND_HELP_IMAGE2"},
                                                            {"LABEL_HELP11", "WND_HELP_IMAGE7"}};
    for (const auto& [w, h] : {std::pair{1280, 1024}, std::pair{1024, 768}, std::pair{1920, 1080},
                               std::pair{768, 1024}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start(w, h);
        ASSERT_NO_FATAL_FAILURE(openHelpPastItsTour());
        const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        auto* view = dynamic_cast<TovScrollView*>(menus().findWindow("SCROLLVIEW_HELP"));
        ASSERT_NE(view, nullptr);
        const TovRect v = view->screenContentRect(root);
        for (const auto& [heading, picture] : pictures) {
            SCOPED_TRACE(picture);
            auto* label = dynamic_cast<TovLabel*>(menus().findWindow(heading));
            ASSERT_NE(label, nullptr);
            const TovRect top = label->screenContentRect(root);
            view->scrollBy(0.0, -(top.top - v.top) / (v.bottom - v.top));
            harness->frames(1, 16);
            const TovRect t = TovTest::measuredTextOf(*label, *app->getRenderContext(), root);
            const TovRect p = menus().findWindow(picture)->screenContentRect(root);
            const float line = t.bottom - t.top;
            EXPECT_LE(p.top - t.bottom, 2.f * line) << "the picture begins " << (p.top - t.bottom) * w / root.right
                                                    << " px below its heading";
            EXPECT_LE(p.bottom, v.bottom + 1.f) << "the picture ends at " << p.bottom << ", the view at " << v.bottom;
            view->scrollBy(0.0, 100.0);
        }
        harness->saveFrame("dkhelp_pictures_" + std::to_string(w) + "x" + std::to_string(h));
        click("BUTTON_HELP_OK");
        closeForTheNextStart();
    }
}

// Captions as drawn on common screens, in both languages: each main-menu button's caption
// lies right of the divider after its icon, and the tours switch's caption in the help
// keeps its font's size.
TEST_F(HelpTest, CaptionsKeepOffTheDividersAndTheirSize) {
    struct Knopf {
        const char* button;
        const char* label;
        float divider; // where the picture's divider stands, as a part of its width
    };
    const Knopf knoepfe[] = {{"BUTTTON_MAIN_SINGLEPLAYER", "LABEL_MAIN_SINGLEPLAYER", 0.3f},
                             {"BUTTON_MAIN_LOAD", "LABEL_MAIN_LOAD", 0.3f},
                             {"BUTTON_MAIN_OPTIONS", "LABEL_MAIN_OPTIONS", 0.3f},
                             {"BUTTON_MAIN_STATS", "LABEL_MAIN_STATS", 0.3f},
                             {"BUTTON_MAIN_EXIT", "LABEL_MAIN_EXIT", 0.32f},
                             {"BUTTON_MAIN_HELP", "LABEL_MAIN_HELP", 0.32f},
                             {"BUTTON_MAIN_ACCOUNT", "LABEL_MAIN_ACCOUNT", 0.32f},
                             {"BUTTON_MAIN_CREDITS", "LABEL_MAIN_CREDITS", 0.32f}};
    for (const auto& [w, h] : {std::pair{1024, 768}, {1280, 1024}, {1920, 1080}, {768, 1024}})
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (language ? " en" : " de"));
            start(w, h, false, "AnimateMenus: 0\nFirstAppStart: 0\nLanguage: " + std::to_string(language) + "\n");
            const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
            TovRenderContext& ctx = *app->getRenderContext();
            for (const Knopf& k : knoepfe) {
                auto* label = dynamic_cast<TovLabel*>(menus().findWindow(k.label));
                TovWindow* button = menus().findWindow(k.button);
                ASSERT_TRUE(label && button) << k.button;
                const TovRect b = button->screenContentRect(root);
                const TovRect text = TovTest::measuredTextOf(*label, ctx, root);
                const float divider = b.left + k.divider * (b.right - b.left);
                EXPECT_GE(text.left, divider + 0.01f * (b.right - b.left))
                    << "\"" << label->getText() << "\" starts at " << text.left << ", on the divider at " << divider;
            }
            click("BUTTON_MAIN_HELP");
            while (tours().getShownWindow())
                click(okOf(tours().getShownWindow()));
            settle();
            // the help page's own caption (a tour window has one of that name too)
            TovWindow* helpRoot = menus().findMenu("MENU_HELP")->getRootWindow();
            auto* caption = dynamic_cast<TovLabel*>(helpRoot->findChild("LABEL_TUTORIAL_WND_CENTER_ENABLE", true));
            ASSERT_NE(caption, nullptr);
            // the same words in the same font with all the room of the screen
            TovLabel free("LABEL_FREE", caption->getKey());
            TovWindowDesign d;
            d.rect = TovRect(0.f, 0.f, 1.f, 1.f);
            free.addDesign(d, "normal");
            free.setDesign("normal");
            free.font = caption->font;
            free.flags = caption->flags;
            free.shrinkOnly = true;
            const TovRect shown = TovTest::measuredTextOf(*caption, ctx, root);
            const TovRect natural = TovTest::measuredTextOf(free, ctx, root);
            EXPECT_GT(shown.bottom - shown.top, 0.85f * (natural.bottom - natural.top))
                << "\"" << app->getLocalization()->getText(caption->getKey()) << "\" shrank to " << shown.bottom - shown.top << " px of "
                << natural.bottom - natural.top;
            harness.reset();
            app.reset();
            profile::ProfilManager::destroyInstance();
            fs::remove_all(userFolder);
        }
}

// The tour windows' "show tutorials" caption reads at one size in every window, centred,
// at the top or at the bottom, upright and in landscape.
TEST_F(HelpTest, TourSwitchCaptionHasOneSizeInEveryTourWindow) {
    for (const auto& [w, h] : {std::pair{1024, 768}, {1280, 1024}, {768, 1024}})
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (language ? " en" : " de"));
            start(w, h, false, "AnimateMenus: 0\nFirstAppStart: 0\nLanguage: " + std::to_string(language) + "\n");
            const bool hori = w > h;
            const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
            TovRenderContext& ctx = *app->getRenderContext();
            std::vector<float> heights;
            for (const char* s : {"WND_CENTER", "WND_CENTER_SMALL", "WND_BOTTOM", "WND_UP"}) {
                TovWindow* window = tours().findTutorialWindow(std::string("WND_OVERLAY_TUTORIAL_") + s);
                ASSERT_NE(window, nullptr) << s;
                auto* caption =
                    dynamic_cast<TovLabel*>(window->findChild(std::string("LABEL_TUTORIAL_") + s + "_ENABLE", true));
                ASSERT_NE(caption, nullptr) << s;
                window->setDesign(hori ? "normal_hori" : "normal");
                caption->setDesign(hori ? "normal_hori" : "normal");
                const TovRect text = TovTest::measuredTextOf(*caption, ctx, root);
                heights.push_back(text.bottom - text.top);
                EXPECT_GT(heights.back(), 0.f) << s;
                EXPECT_NEAR(heights.back(), heights.front(), 1.0f) << s;
            }
            harness.reset();
            app.reset();
            profile::ProfilManager::destroyInstance();
            fs::remove_all(userFolder);
        }
}

// The headline's letters lie inside the frame, clear of its gold border and the thin line
// within it, upright, in landscape and on a 5:4 screen.
TEST_F(HelpTest, HeadlineKeepsOffTheFramesBorder) {
    for (const auto& [w, h] : {std::pair{768, 1024}, {1024, 768}, {1280, 1024}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start(w, h);
        ASSERT_NO_FATAL_FAILURE(openHelpPastItsTour());
        const TovRect root(0.f, 0.f, float(w), float(h));
        auto* headline = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_HELP_HEADLINE"));
        TovWindow* frame = menus().findWindow("WND_HELP_2");
        ASSERT_TRUE(headline && frame);
        const TovRect text = TovTest::measuredTextOf(*headline, *app->getRenderContext(), root);
        const TovRect f = frame->screenContentRect(root);
        // the border with its inner line takes 2 % of the frame's height
        EXPECT_GE(text.top, f.top + 0.02f * (f.bottom - f.top)) << "letters from " << text.top << ", frame from " << f.top;
        harness.reset();
        app.reset();
    }
}

// The tours reset (from the help page, in the moment between two steps of its tour) leave
// the tour window standing without a step: its OK still takes it on, also with tours off.
TEST_F(HelpTest, ATourWindowLeftStandingByTheResetGoesOnItsOk) {
    for (bool switchOff : {false, true}) {
        start(768, 1024);
        click("BUTTON_MAIN_HELP");
        ASSERT_TRUE(tours().isShowing()) << "the help page's tour";
        TovWindow* shown = tours().getShownWindow();
        ASSERT_NE(shown, nullptr);
        tours().resetSeen();
        if (switchOff)
            click(shown->findChild("TOGGLEBUTTON_TUTORIAL_WND_CENTER_SMALL_ENABLE", false));
        click(okOf(shown));
        settle();
        TovMenu* help = menus().getCurrentMenu();
        EXPECT_TRUE(tours().isShowing() ? help->getShownWindow() == shown : help->getShownWindow() == nullptr)
            << "switched off: " << switchOff;
        EXPECT_EQ(tours().isShowing(), !switchOff);
        closeForTheNextStart();
    }
}

// Wheeled through the help page notch by notch, upright and on a 5:4 screen, in both
// languages: the rows scrolled out above the view and those waiting below its shown rows
// leave no pixel inside it (hidden, they change nothing the view shows; a picture's frame
// showed as a line at the edge).
TEST_F(HelpTest, RowsOutOfTheViewLeaveNoPixelInIt) {
    for (const auto& [w, h] : {std::pair{1280, 1024}, {768, 1024}})
        for (int language : {0, 1}) {
            const std::string what = std::to_string(w) + "x" + std::to_string(h) + (language ? " en" : " de");
            SCOPED_TRACE(what);
            start(w, h, false, "AnimateMenus: 0\nFirstAppStart: 0\nLanguage: " + std::to_string(language) + "\n");
            ASSERT_NO_FATAL_FAILURE(openHelpPastItsTour());
            const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
            auto* view = dynamic_cast<TovScrollView*>(menus().findWindow("SCROLLVIEW_HELP"));
            TovWindow* page = menus().findWindow("SCROLLABLE_HELP");
            ASSERT_TRUE(view && page);
            const TovRect v = view->screenContentRect(root);
            const double sx = double(app->getWindowWidth()) / app->getLogicalWidth();
            const double sy = double(app->getWindowHeight()) / app->getLogicalHeight();
            harness->mouseMove(int((v.left + v.right) / 2 * sx), int((v.top + v.bottom) / 2 * sy));
            settle(2);
            // the view's pixels in the window, but for the scroll bar at its right edge (it
            // stands as far down as the rows shown, which hidden rows change)
            const int x0 = int(std::floor(v.left * sx)), x1 = int(std::floor((v.right - 0.02f * (v.right - v.left)) * sx));
            const int y0 = int(std::floor(v.top * sy)), y1 = int(std::ceil(v.bottom * sy));
            int notches = 0, above = 0, below = 0;
            for (; notches < 200; ++notches) {
                const float before = page->screenContentRect(root).top;
                harness->wheel(-1);
                settle(4);
                if (std::fabs(page->screenContentRect(root).top - before) < 0.5f)
                    break;
                const float shownTo = view->rowsShownTo(v);
                std::vector<TovWindow*> outside;
                for (TovWindow* row : page->getChildren()) {
                    const TovRect r = row->screenContentRect(root);
                    if (!(row->visible.value() > 0.0) || (r.bottom > v.top + 1.f && r.top < shownTo - 1.f))
                        continue;
                    outside.push_back(row);
                    (r.bottom <= v.top + 1.f ? above : below) += 1;
                }
                if (outside.empty())
                    continue;
                const auto [shown, without] = harness->framesWithAndWithout(outside);
                ASSERT_TRUE(shown && without);
                int differ = 0, firstY = -1;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        if (TovTest::surfacePixel(shown, x, y) != TovTest::surfacePixel(without, x, y)) {
                            ++differ;
                            if (firstY < 0)
                                firstY = y;
                        }
                EXPECT_EQ(differ, 0) << what << ": after notch " << notches + 1 << ", " << differ
                                     << " pixels of rows out of the view show in it, from line " << firstY
                                     << " (the view " << y0 << "-" << y1 << ", rows shown to " << shownTo << ")";
                SDL_FreeSurface(shown);
                SDL_FreeSurface(without);
            }
            EXPECT_GT(notches, 10) << what;
            EXPECT_GT(above, 10) << what;
            EXPECT_GT(below, 10) << what;
            closeForTheNextStart();
        }
}

// A section coming up from below the view shows as far as it is in view: with a block's top
// at three quarters of the view, the window's pixels there differ from those drawn without
// that block, for its pictures and a paragraph, upright and lying (a heading stood over an
// empty space while its picture and text waited below until all of them fitted).
TEST_F(HelpTest, APartlyVisibleSectionIsDrawnAsFarAsInView) {
    forEachOpenHelp({{1280, 1024}, {1024, 1280}}, [&](const std::string& what) {
        const TovRect root = screen();
        auto* view = dynamic_cast<TovScrollView*>(menus().findWindow("SCROLLVIEW_HELP"));
        ASSERT_NE(view, nullptr);
        const TovRect v = view->screenContentRect(root);
        const float vh = v.bottom - v.top;
        const double sx = double(app->getWindowWidth()) / app->getLogicalWidth();
        const double sy = double(app->getWindowHeight()) / app->getLogicalHeight();
        for (const char* block : {"WND_HELP_IMAGE1", "WND_HELP_IMAGE2", "WND_HELP_IMAGE7", "LABEL_HELP4", "LABEL_HELP8_1"}) {
            SCOPED_TRACE(block);
            TovWindow* win = menus().findWindow(block);
            ASSERT_NE(win, nullptr);
            view->scrollBy(0.0, -(win->screenContentRect(root).top - v.top) / vh + 0.75);
            settle(2);
            const TovRect r = win->screenContentRect(root);
            ASSERT_NEAR(r.top, v.top + 0.75f * vh, 2.f);
            ASSERT_GT(r.bottom, v.bottom + 2.f) << "the block is not cut by the view's bottom edge";
            const auto [shown, without] = harness->framesWithAndWithout({win});
            ASSERT_TRUE(shown && without);
            // the view's part below the block's top, but for the scroll bar at its right edge
            const int x0 = int(std::ceil(v.left * sx)), x1 = int(std::floor((v.right - 0.02f * (v.right - v.left)) * sx));
            const int y0 = int(std::ceil(r.top * sy)), y1 = int(std::floor(v.bottom * sy));
            int differ = 0, lastY = -1;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (TovTest::surfacePixel(shown, x, y) != TovTest::surfacePixel(without, x, y)) {
                        ++differ;
                        lastY = y;
                    }
            EXPECT_GT(differ, (x1 - x0) / 4) << what << ": " << block << " draws " << differ
                                              << " pixels in the view below its top (lines " << y0 << "-" << y1 << ")";
            // drawn down to the view's edge, not a line further
            EXPECT_GE(lastY, y1 - int(0.25 * (y1 - y0))) << "drawn only down to line " << lastY;
            SDL_FreeSurface(shown);
            SDL_FreeSurface(without);
        }
        harness->saveFrame("dkhelp_cut_section_" + what);
    });
}

// Each text block of the help page is as tall as its words as drawn, upright and lying, in
// German and after a switch to English: the next block follows the text by its gap alone
// (lying, the texts were measured on the upright screen and a paragraph stood over some
// 150 px of nothing; in English, blocks measured on the German words cut their last lines).
TEST_F(HelpTest, HelpTextBlocksAreAsTallAsTheirText) {
    for (const char* language : {"BUTTON_MAIN_LANGUAGE_GERMAN", "BUTTON_MAIN_LANGUAGE_ENGLISH"}) {
        forEachOpenHelp({{1280, 1024}, {1024, 1280}}, [&](const std::string& size) {
            const std::string what = size + " " + language;
            const TovRect root = screen();
            int texts = 0;
            for (const help::HilfeBlock& b : help::hilfeInhalt()) {
                auto* label = dynamic_cast<TovLabel*>(menus().findWindow(b.fenster));
                if (b.art != help::HilfeBlock::Text || !label)
                    continue;
                const TovRect block = label->screenContentRect(root);
                const TovRect text = TovTest::measuredTextOf(*label, *app->getRenderContext(), root);
                EXPECT_NEAR(block.bottom - block.top, text.bottom - text.top, 2.f)
                    << what << ": " << b.fenster << " is " << block.bottom - block.top << " high, its text "
                    << text.bottom - text.top;
                ++texts;
            }
            EXPECT_GT(texts, 15);
        }, language);
    }
}
