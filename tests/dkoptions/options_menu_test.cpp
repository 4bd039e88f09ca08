// The options menu in the running program (headless, against the built archive):
// every control edits only its field of the working copy, OK hands the copy to the
// profile manager, CANCEL drops it, settings that preview apply at once.

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "options/OptionenRahmen.h"
#include "options/OptionsMenu.h"

#include "LabelText.h"
#include "ScrollPage.h"
#include "TestHarness.h"
#include "../support/DkProgramFolder.h"
#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovSlider.h"
#include "profile/KartenTexturSet.h"
#include "profile/ProfilManager.h"
#include "view/KartenBilder.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace TovEngine;
namespace fs = std::filesystem;

namespace {

using TovTest::readFile;


class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder.enter("dkoptions"))
            GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
        home = folder.home;
        userFolder = folder.userFolder;
        options::OptionsMenu::registerInstaller();
    }
    void TearDown() override {
        harness.reset();
        if (app)
            options::OptionsMenu::forget(*app);
        app.reset();
        folder.leave();
    }

    void start(int w = 768, int h = 1024, const std::string& profileText = "AnimateMenus: 0\n") {
        fs::create_directories(userFolder);
        std::ofstream(userFolder + "profile0.yaml") << profileText;
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(w, h));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        opts = options::OptionsMenu::of(*app);
        ASSERT_NE(opts, nullptr);
        opts->setFullscreen = [this](bool on) { fullscreenCalls.push_back(on); };
        settle();
    }
    void settle() { harness->frames(12, 16); }
    TovMenuManager& menus() { return *app->getMenuManager(); }
    std::string current() {
        TovMenu* m = menus().getCurrentMenu();
        return m ? m->getName() : "";
    }
    TovWindow* win(const std::string& name) {
        TovWindow* w = menus().findWindow(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A real mouse click at fraction fx across the named window.
    void click(const std::string& name, double fx = 0.5) {
        TovWindow* w = win(name);
        if (!w)
            return;
        const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        const TovRect r = w->screenContentRect(root);
        harness->click(int(r.left + (r.right - r.left) * fx), int((r.top + r.bottom) / 2));
        harness->frames(3);
    }
    // A click as the button delivers it (toggles flip first), for rows scrolled out of view.
    void press(const std::string& name) {
        auto* b = dynamic_cast<TovButton*>(win(name));
        ASSERT_NE(b, nullptr) << name;
        if (b->mode == TovButton::Toggle)
            b->checked = !b->checked;
        app->onButtonClicked(*b);
    }
    void openOptions() {
        click("BUTTON_MAIN_OPTIONS");
        settle();
        ASSERT_EQ(current(), "MENU_OPTIONS");
        ASSERT_NE(app->editedProfil, nullptr);
    }
    // A page of the options as shown: its list, the screen, the window's size and
    // what it is for a failure's message.
    struct ShownPage {
        TovScrollView& view;
        TovRect root;
        int width, height;
        std::string what;
    };
    // The open options at each window size in both languages (the spinner's
    // choice), settled: visit gets the size, the language and the screen.
    void forEachSizeAndLanguage(std::initializer_list<std::pair<int, int>> sizes,
                                const std::function<void(int, int, int, const TovRect&)>& visit) {
        for (const auto& [width, height] : sizes) {
            harness->resizeWindow(width, height);
            settle();
            for (int language : {0, 1}) {
                if (app->getLocalization()->getLanguage() != language)
                    press("BUTTON_RIGHT_SPINNER_OPTIONS_LANGUAGE");
                settle();
                visit(width, height, language,
                      TovRect(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight())));
            }
        }
    }
    // Shows each page at each window size in both languages and hands it over.
    void forEachPage(std::initializer_list<std::pair<int, int>> sizes, const std::function<void(const ShownPage&)>& visit) {
        const char* const tabs[] = {"BUTTON_OPTIONS_TABBAR_GENERAL", "BUTTON_OPTIONS_TABBAR_GFX",
                                    "BUTTON_OPTIONS_TABBAR_RULES", "BUTTON_OPTIONS_TABBAR_PLAYER"};
        const char* const views[] = {"SCROLLVIEW_OPTIONS_GENERAL", "SCROLLVIEW_OPTIONS_GFX",
                                     "SCROLLVIEW_OPTIONS_RULES", "SCROLLVIEW_OPTIONS_PLAYERS"};
        forEachSizeAndLanguage(sizes, [&](int width, int height, int language, const TovRect& root) {
            for (int page = 0; page < 4; ++page) {
                press(tabs[page]);
                settle();
                auto* view = dynamic_cast<TovScrollView*>(win(views[page]));
                ASSERT_NE(view, nullptr) << views[page];
                visit({*view, root, width, height,
                       std::to_string(width) + "x" + std::to_string(height) + (language ? " en " : " de ") +
                           views[page]});
            }
        });
    }
    // The pointer over the page's list, in window pixels.
    void pointAt(const ShownPage& page) {
        const TovRect v = page.view.screenContentRect(page.root);
        harness->mouseMove(int((v.left + v.right) / 2 * page.width / page.root.right),
                           int((v.top + v.bottom) / 2 * page.height / page.root.bottom));
        harness->frames(2);
    }
    // One step of the wheel towards the list's end, and the frames it takes.
    void wheelStep() {
        harness->wheel(-1);
        harness->frames(2);
    }
    std::string labelText(const std::string& name) {
        auto* l = dynamic_cast<TovLabel*>(win(name));
        return l ? l->getText() : "";
    }
    std::string text(const std::string& key) { return app->getLocalization()->getText(key); }
    profile::ProfilDaten& profil() { return *profile::ProfilManager::instance()->current; }
    profile::ProfilDaten& edited() { return *app->editedProfil; }

    TovTest::DkProgramFolder folder;
    std::string home, userFolder;
    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
    options::OptionsMenu* opts = nullptr;
    std::vector<bool> fullscreenCalls;
};

using Aenderung = std::function<void(profile::ProfilDaten&)>;

struct Fall {
    int page;            // tab to show first
    std::string control; // window to click
    double fx;           // where across it (arrows and frames)
    bool real;           // a mouse click (else the button's own delivery)
    Aenderung expect;    // what must change in the working copy, and nothing else
};

} // namespace

TEST_F(OptionsTest, EveryRowChangesOnlyItsFieldOfTheWorkingCopy) {
    start();
    openOptions();
    const profile::ProfilDaten before = profil();
    EXPECT_TRUE(edited() == before);

    const Fall faelle[] = {
        {0, "BUTTON_RIGHT_SPINNER_OPTIONS_FULLSCREEN", 0.5, true, [](auto& p) { p.allgemeineOptionen.fullscreen ^= true; }},
        {0, "BUTTON_RIGHT_SLIDER_OPTIONS_MUSIC", 0.5, true, [](auto& p) { p.soundOptionen.musikVolume += 10; }},
        {0, "BUTTON_LEFT_SLIDER_OPTIONS_SOUND", 0.5, true, [](auto& p) { p.soundOptionen.soundVolume -= 10; }},
        {0, "BUTTON_RIGHT_SLIDER_OPTIONS_GAMESLIMIT", 0.5, true, [](auto& p) { p.regelOptionen.MaxRunden += 1; }},
        {0, "BUTTON_RIGHT_SPINNER_OPTIONS_GAMEPLAYSPEED", 0.5, false, [](auto& p) { p.allgemeineOptionen.gameplaySpeed += 1; }},
        {0, "TOGGLEBUTTON_OPTIONS_SKIP_CARD_SHUFFLE_DEAL", 0.5, false,
         [](auto& p) { p.allgemeineOptionen.skipKartenMischenGebenAnimation ^= true; }},
        {0, "TOGGLEBUTTON_OPTIONS_PLAYER_SPEECH", 0.5, false, [](auto& p) { p.soundOptionen.useVertonung ^= true; }},
        {1, "BUTTON_OPTIONS_GFX_CARDSETS_FRAME", 0.8, true, [](auto& p) { p.kartenOptionen.KartenSetIndex += 1; }},
        {1, "BUTTON_OPTIONS_GFX_CARDBACK_FRAME", 0.2, true, [](auto& p) { p.kartenOptionen.DeckblattIndex -= 1; }},
        // Below the visible part of the page: delivered with a click point on the left half.
        {1, "BUTTON_OPTIONS_GFX_BACKGROUND_FRAME", 0.2, false, [](auto& p) { p.allgemeineOptionen.bgIndex -= 1; }},
        {1, "BUTTON_LEFT_SPINNER_OPTIONS_CARDALIGNMENT", 0.5, false, [](auto& p) { p.kartenOptionen.KartenAusrichtung -= 1; }},
        {1, "BUTTON_LEFT_SPINNER_OPTIONS_TRICKALIGNMENT", 0.5, false, [](auto& p) { p.kartenOptionen.StichAusrichung -= 1; }},
        {1, "BUTTON_RIGHT_SPINNER_OPTIONS_CARDLOOK", 0.5, false, [](auto& p) { p.kartenOptionen.KartenAlter += 1; }},
        {1, "BUTTON_RIGHT_SPINNER_OPTIONS_CARDNAMES", 0.5, false, [](auto& p) { p.kartenOptionen.setBezeichnerStd(1); }},
        {1, "BUTTON_RIGHT_SPINNER_OPTIONS_CARDFLYSPEED", 0.5, false,
         [](auto& p) { p.kartenOptionen.KartenFlugGeschwindigkeit += 1; }},
        {1, "BUTTON_LEFT_SPINNER_OPTIONS_CARDSPREAD", 0.5, false, [](auto& p) { p.kartenOptionen.KartenAnzahlAbhSpreizen ^= true; }},
        {1, "TOGGLEBUTTON_OPTIONS_GFX_CARDHALVES", 0.5, false, [](auto& p) { p.kartenOptionen.KartenZurHaelfteAnzeigen ^= true; }},
        {1, "TOGGLEBUTTON_OPTIONS_GFX_MENUANIS", 0.5, false, [](auto& p) { p.allgemeineOptionen.animateMenus ^= true; }},
        {3, "TOGGLEBUTTON_OPTIONS_PLAYERS_SHOW_PROFILE_IMAGES", 0.5, true,
         [](auto& p) { p.spielerOptionen.showProfilBilder ^= true; }},
        {3, "BUTTON_OPTIONS_PLAYERS_PLAYER2_FRAME", 0.8, true, [](auto& p) {
             p.spielerOptionen.playerImageIndex[2] += 1;
             p.spielerOptionen.playerGeschlecht[2] = p.spielerOptionen.playerImageIndex[2] <= 5;
         }},
        {2, "TOGGLEBUTTON_OPTIONS_RULE_0", 0.5, true, [](auto& p) { p.regelOptionen.setOption(0, !p.regelOptionen.getOption(0)); }},
        // The language last: the texts change with it; the card names chosen above stay.
        {0, "BUTTON_LEFT_SPINNER_OPTIONS_LANGUAGE", 0.5, true, [](auto& p) { p.allgemeineOptionen.language = 1; }},
    };
    const char* const tabs[] = {"BUTTON_OPTIONS_TABBAR_GENERAL", "BUTTON_OPTIONS_TABBAR_GFX",
                                "BUTTON_OPTIONS_TABBAR_RULES", "BUTTON_OPTIONS_TABBAR_PLAYER"};
    const char* const views[] = {"SCROLLVIEW_OPTIONS_GENERAL", "SCROLLVIEW_OPTIONS_GFX", "SCROLLVIEW_OPTIONS_RULES",
                                 "SCROLLVIEW_OPTIONS_PLAYERS"};
    const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
    for (const Fall& f : faelle) {
        click(tabs[f.page]);
        profile::ProfilDaten expected = edited();
        f.expect(expected);
        // a row waiting below the shown rows is scrolled to first, as the user does
        auto* view = dynamic_cast<TovScrollView*>(win(views[f.page]));
        ASSERT_NE(view, nullptr);
        for (int notch = 0; f.real && notch < 20 &&
                            win(f.control)->screenContentRect(root).bottom >
                                view->rowsShownTo(view->screenContentRect(root)) + 1.f;
             ++notch) {
            view->wheel(false);
            settle();
        }
        if (f.real)
            click(f.control, f.fx);
        else
            press(f.control);
        EXPECT_TRUE(edited() == expected) << f.control;
        EXPECT_TRUE(profil() == before) << f.control << " touched the current profile";
    }
    // The controls' texts show the working copy, in the language just chosen.
    EXPECT_EQ(app->getLocalization()->getLanguage(), 1);
    EXPECT_EQ(labelText("LABEL_SPINNER_OPTIONS_LANGUAGE"), text("TEXT_LANGUAGE_ENGLISH"));
    EXPECT_EQ(labelText("LABEL_SPINNER_OPTIONS_CARDFLYSPEED"), text("TEXT_SPEED_FAST"));
    EXPECT_EQ(labelText("LABEL_SPINNER_OPTIONS_FULLSCREEN"), text(edited().allgemeineOptionen.fullscreen ? "TEXT_ON" : "TEXT_OFF"));
    EXPECT_EQ(labelText("LABEL_SLIDER_OPTIONS_GAMESLIMIT"), "28");
    EXPECT_EQ(fullscreenCalls, std::vector<bool>{edited().allgemeineOptionen.fullscreen});

    // All 49 rule switches, criteria 11-16 while rule 10 is still on.
    edited().regelOptionen.setOption(10, true);
    opts->refreshRuleToggles();
    std::vector<int> order;
    for (int i = 0; i < app->ruleCount; ++i)
        if (i != 10)
            order.push_back(i);
    order.push_back(10);
    for (int i : order) {
        profile::ProfilDaten expected = edited();
        expected.regelOptionen.setOption(i, !expected.regelOptionen.getOption(i));
        press("TOGGLEBUTTON_OPTIONS_RULE_" + std::to_string(i));
        EXPECT_TRUE(edited() == expected) << "rule " << i;
        EXPECT_EQ(dynamic_cast<TovButton*>(win("TOGGLEBUTTON_OPTIONS_RULE_" + std::to_string(i)))->checked,
                  edited().regelOptionen.getOption(i));
    }
    EXPECT_TRUE(profil() == before);
}

TEST_F(OptionsTest, OkHandsTheCopyToTheProfileManagerCancelDropsIt) {
    start();
    int changedSignals = 0;
    boost::signals2::scoped_connection c =
        profile::ProfilManager::instance()->changed.connect([&] { ++changedSignals; });

    // CANCEL: the current profile and its file stay; the preview is taken back.
    openOptions();
    const int bgBefore = app->backgroundIndex;
    const int setBefore = app->kartenTexturSet->getSelectedSetIndex();
    click("BUTTON_OPTIONS_TABBAR_GFX");
    press("BUTTON_OPTIONS_GFX_BACKGROUND_FRAME");
    click("BUTTON_OPTIONS_GFX_CARDSETS_FRAME", 0.8);
    EXPECT_EQ(app->backgroundIndex, bgBefore - 1);
    EXPECT_EQ(app->kartenTexturSet->getSelectedSetIndex(), setBefore + 1);
    app->virtualResolutionPercent = 50.0; // a preview of another resolution
    app->applyLogicalSize();
    const int smallWidth = app->getLogicalWidth();
    const std::string fileBefore = readFile(userFolder + "profile0.yaml");
    press("BUTTON_OPTIONS_CANCEL");
    settle();
    EXPECT_EQ(current(), "MENU_MAIN");
    EXPECT_EQ(app->editedProfil, nullptr);
    EXPECT_EQ(changedSignals, 0);
    EXPECT_EQ(profil().allgemeineOptionen.bgIndex, bgBefore);
    EXPECT_EQ(app->backgroundIndex, bgBefore);
    EXPECT_EQ(app->kartenTexturSet->getSelectedSetIndex(), setBefore);
    EXPECT_EQ(app->virtualResolutionPercent, 100.0);
    EXPECT_GT(app->getLogicalWidth(), smallWidth);
    EXPECT_EQ(readFile(userFolder + "profile0.yaml"), fileBefore);

    // OK: one changed signal, the new values in the current profile and in its file.
    openOptions();
    click("BUTTON_RIGHT_SLIDER_OPTIONS_MUSIC");
    const int music = app->editedProfil->soundOptionen.musikVolume;
    click("BUTTON_OPTIONS_OK");
    settle();
    EXPECT_EQ(current(), "MENU_MAIN");
    EXPECT_EQ(app->editedProfil, nullptr);
    EXPECT_EQ(changedSignals, 1);
    EXPECT_EQ(profil().soundOptionen.musikVolume, music);
    EXPECT_NE(readFile(userFolder + "profile0.yaml").find("MusikVolume: " + std::to_string(music)), std::string::npos);

    // Opened and left unchanged: CANCEL applies nothing.
    openOptions();
    app->virtualResolutionPercent = 50.0;
    app->applyLogicalSize();
    press("BUTTON_OPTIONS_CANCEL");
    settle();
    EXPECT_EQ(app->virtualResolutionPercent, 50.0);
}

// A user looks at the menus before the graphics page: by then the chosen cards' pictures are
// decoded, also after another set is chosen there, and the click that shows the page's card
// previews decodes none in its frames.
TEST_F(OptionsTest, TheCardPreviewsDecodeNoPictureInTheClicksFrames) {
    start(1280, 1024);
    // The decoding runs beside the frames, in real time: frames until the program has nothing
    // left to do, bounded by the wall clock, as a loaded machine may hold the worker back.
    auto standStill = [&] {
        const Uint64 until = SDL_GetTicks64() + 20000;
        while (app->idleWaitMs() == 0 && SDL_GetTicks64() < until) {
            harness->frame(16);
            SDL_Delay(1);
        }
    };
    auto undecodedCards = [&] {
        size_t undecoded = 0;
        for (const TovTexture* t : view::kartenTexturen(*app->kartenTexturSet, 48))
            undecoded += t->isDecoded() ? 0 : 1;
        return undecoded;
    };
    auto decodedPictures = [&] {
        std::vector<TovTexture*> decoded;
        app->ingameSheet->collectDecodedTextures(decoded);
        return decoded.size();
    };
    standStill();
    EXPECT_EQ(undecodedCards(), 0u);
    openOptions();
    standStill();
    size_t before = decodedPictures();
    click("BUTTON_OPTIONS_TABBAR_GFX");
    EXPECT_EQ(decodedPictures(), before);

    // another set, chosen on the page: decoded while the page stands
    click("BUTTON_OPTIONS_GFX_CARDSETS_FRAME", 0.8);
    standStill();
    EXPECT_EQ(undecodedCards(), 0u);
}

TEST_F(OptionsTest, StandardRulesAndRuleCouplingsAndMatchLock) {
    start();
    openOptions();
    click("BUTTON_OPTIONS_TABBAR_RULES");
    for (int i = 0; i < app->ruleCount; ++i)
        edited().regelOptionen.setOption(i, true);
    edited().regelOptionen.MaxRunden = 20;
    click("BUTTON_OPTIONS_RULE_TURNIERREGELN");
    EXPECT_TRUE(edited().regelOptionen == model::RegelOptionen());
    EXPECT_EQ(edited().regelOptionen.MaxRunden, 6);
    for (int t = 12; t <= 21; ++t)
        EXPECT_FALSE(edited().regelOptionen.isSpielArtErlaubt(t)) << t;

    // Rule 10 off dims 11-16 and they refuse clicks; the stored criteria stay.
    edited().regelOptionen.setOption(10, true);
    edited().regelOptionen.setOption(11, true);
    opts->refreshRuleToggles();
    press("TOGGLEBUTTON_OPTIONS_RULE_10");
    EXPECT_FALSE(edited().regelOptionen.getOption(10));
    EXPECT_EQ(win("TOGGLEBUTTON_OPTIONS_RULE_13_WRAP")->getDesignName(), "disabled");
    press("TOGGLEBUTTON_OPTIONS_RULE_13");
    EXPECT_FALSE(edited().regelOptionen.getOption(13));
    EXPECT_FALSE(dynamic_cast<TovButton*>(win("TOGGLEBUTTON_OPTIONS_RULE_13"))->checked);
    EXPECT_TRUE(edited().regelOptionen.getOption(11));
    // Couplings show at once: 29 and 30 exclude each other.
    press("TOGGLEBUTTON_OPTIONS_RULE_30");
    EXPECT_FALSE(dynamic_cast<TovButton*>(win("TOGGLEBUTTON_OPTIONS_RULE_29"))->checked);

    // During a match: rules, opponents and the games limit are locked.
    app->inGame = true;
    opts->refreshOptionsTexts(false);
    EXPECT_EQ(win("SLIDER_OPTIONS_GAMESLIMIT")->getDesignName(), "disabled");
    EXPECT_EQ(win("TOGGLEBUTTON_OPTIONS_RULE_0_WRAP")->getDesignName(), "disabled");
    const profile::ProfilDaten locked = edited();
    press("TOGGLEBUTTON_OPTIONS_RULE_0");
    press("BUTTON_OPTIONS_RULE_TURNIERREGELN");
    press("BUTTON_OPTIONS_PLAYERS_PLAYER1_FRAME");
    press("FRAMEBUTTON_OPTIONS_PLAYERS_RANDOM");
    auto* input = dynamic_cast<TovInputLabel*>(win("INPUTLABEL_OPTIONS_PLAYERS_PLAYER1"));
    input->setText("Neu");
    app->onPlayerNameInput(*input);
    // The dimmed games limit ignores its arrows; the other rows stay usable.
    click("BUTTON_OPTIONS_TABBAR_GENERAL");
    click("BUTTON_RIGHT_SLIDER_OPTIONS_GAMESLIMIT");
    EXPECT_TRUE(edited() == locked);
    EXPECT_EQ(input->getText(), edited().spielerOptionen.getPlayerName(1));
    click("BUTTON_RIGHT_SLIDER_OPTIONS_MUSIC");
    EXPECT_EQ(edited().soundOptionen.musikVolume, locked.soundOptionen.musikVolume + 10);
    EXPECT_EQ(dynamic_cast<TovButton*>(win("TOGGLEBUTTON_OPTIONS_RULE_0"))->checked,
              edited().regelOptionen.getOption(0));
    app->inGame = false;
}

TEST_F(OptionsTest, StoredValuesOutsideTheControlsAreShownAndMended) {
    // 30 rounds is more than the slider offers; alignment 4 is shown but not offered.
    start(768, 1024, "AnimateMenus: 0\nMaxRunden: 30\nKartenAusrichtung: 4\nLanguage: 1\n");
    openOptions();
    EXPECT_EQ(labelText("LABEL_SLIDER_OPTIONS_GAMESLIMIT"), "100");
    EXPECT_EQ(edited().regelOptionen.MaxRunden, 25);
    EXPECT_EQ(labelText("LABEL_SPINNER_OPTIONS_CARDALIGNMENT"), text("TEXT_UNORDERED"));
    press("BUTTON_RIGHT_SPINNER_OPTIONS_CARDALIGNMENT");
    EXPECT_EQ(edited().kartenOptionen.KartenAusrichtung, 3);
    EXPECT_EQ(labelText("LABEL_SPINNER_OPTIONS_CARDALIGNMENT"), text("TEXT_FAN_SMALL"));

    // Names: blank ones are not stored, blanks around a name are, long ones are cut by characters.
    auto* input = dynamic_cast<TovInputLabel*>(win("INPUTLABEL_OPTIONS_PLAYERS_PLAYER3"));
    const std::string old = edited().spielerOptionen.getPlayerName(3);
    struct Name { std::string typed, stored; };
    std::string umlauts;
    for (int i = 0; i < 24; ++i)
        umlauts += "\xC3\xBC";
    const Name names[] = {{"   ", old}, {" Jo ", " Jo "}, {umlauts, umlauts.substr(0, 38)}};
    for (const Name& n : names) {
        input->setText(n.typed);
        app->onPlayerNameInput(*input);
        EXPECT_EQ(edited().spielerOptionen.getPlayerName(3), n.stored) << n.typed;
    }

    // Random opponents: three different names and pictures matching the gender.
    press("FRAMEBUTTON_OPTIONS_PLAYERS_RANDOM");
    const auto& s = edited().spielerOptionen;
    EXPECT_NE(s.playerName[1], s.playerName[2]);
    EXPECT_NE(s.playerName[2], s.playerName[3]);
    EXPECT_NE(s.playerName[1], s.playerName[3]);
    for (int seat = 1; seat <= 3; ++seat) {
        EXPECT_EQ(s.playerGeschlecht[size_t(seat)], s.playerImageIndex[size_t(seat)] <= 5);
        EXPECT_EQ(win("WND_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_IMAGE")->getDesignName(),
                  "IMAGE_PROFILBILD" + std::to_string(s.playerImageIndex[size_t(seat)]));
    }
    // Empty name lists fall back to numbered names.
    app->menNames.clear();
    app->womenNames.clear();
    press("FRAMEBUTTON_OPTIONS_PLAYERS_RANDOM");
    EXPECT_EQ(s.playerName[1], text("TEXT_OPTIONS_PLAYER_NUMBERED") + " 1");
    EXPECT_EQ(s.playerName[3], text("TEXT_OPTIONS_PLAYER_NUMBERED") + " 3");
    EXPECT_NE(text("TEXT_OPTIONS_PLAYER_NUMBERED"), "TEXT_OPTIONS_PLAYER_NUMBERED");
}

TEST_F(OptionsTest, ScreenshotsOfTheFourPages) {
    const char* const tabs[] = {"BUTTON_OPTIONS_TABBAR_GENERAL", "BUTTON_OPTIONS_TABBAR_GFX",
                                "BUTTON_OPTIONS_TABBAR_RULES", "BUTTON_OPTIONS_TABBAR_PLAYER"};
    const char* const pages[] = {"general", "gfx", "rules", "players"};
    start();
    openOptions();
    for (bool landscape : {false, true}) {
        if (landscape) {
            harness->resizeWindow(1024, 768);
            settle();
            ASSERT_TRUE(app->isLandscape());
        }
        for (int language : {0, 1}) {
            if (app->getLocalization()->getLanguage() != language)
                press("BUTTON_RIGHT_SPINNER_OPTIONS_LANGUAGE");
            for (int p = 0; p < 4; ++p) {
                click(tabs[p]);
                harness->frames(5);
                EXPECT_EQ(win(tabs[p])->getParent()->getDesignName(),
                          std::string(options::kTabDesigns[size_t(p)]) + (landscape ? "_hori" : ""));
                EXPECT_EQ(labelText("LABEL_OPTIONS_HEADLINE_SUBTITLE"),
                          text("TEXT_OPTIONS_SUBHEADLINE" + std::to_string(p)));
                harness->saveFrame(std::string("dkoptions_") + pages[p] + (language ? "_en" : "_de") +
                                   (landscape ? "_landscape" : "_portrait"));
            }
        }
    }
}

// Each opponent's picture lies in its frame's opening as the user sees it, upright, in
// landscape and on a 5:4 screen: the page stretches its rows to the view's height, and a
// picture placed beside its frame instead of in it stuck out above and below.
TEST_F(OptionsTest, OpponentPicturesLieInTheirFrames) {
    // the opening of the frame picture (358 x 257 pixels)
    const TovRect opening(45.f / 358.f, 10.f / 257.f, 313.f / 358.f, 238.f / 257.f);
    const struct {
        int width, height;
    } screens[] = {{768, 1024}, {1024, 768}, {1280, 1024}};
    start();
    openOptions();
    click("BUTTON_OPTIONS_TABBAR_PLAYER");
    settle();
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        harness->resizeWindow(s.width, s.height);
        settle();
        const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        for (int seat = 1; seat <= 3; ++seat) {
            SCOPED_TRACE("seat " + std::to_string(seat));
            TovWindow* frame = win("BUTTON_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_FRAME");
            TovWindow* image = win("WND_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_IMAGE");
            ASSERT_TRUE(frame && image);
            const TovRect f = frame->screenContentRect(root), i = image->screenContentRect(root);
            const float fw = f.right - f.left, fh = f.bottom - f.top;
            const TovRect hole(f.left + opening.left * fw, f.top + opening.top * fh, f.left + opening.right * fw,
                               f.top + opening.bottom * fh);
            EXPECT_TRUE(i.left >= hole.left - 2.f && i.right <= hole.right + 2.f && i.top >= hole.top - 2.f &&
                        i.bottom <= hole.bottom + 2.f)
                << "picture " << i.left << "," << i.top << " - " << i.right << "," << i.bottom << ", opening "
                << hole.left << "," << hole.top << " - " << hole.right << "," << hole.bottom;
        }
    }
}

// The headline's letters lie inside the frame, clear of its gold border and the thin line
// within it, upright, in landscape and on a 5:4 screen, in both languages.
TEST_F(OptionsTest, HeadlineKeepsOffTheFramesBorder) {
    start();
    openOptions();
    for (const auto& [width, height] : {std::pair{768, 1024}, {1024, 768}, {1280, 1024}}) {
        harness->resizeWindow(width, height);
        settle();
        for (int language : {0, 1}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (language ? " en" : " de"));
            if (app->getLocalization()->getLanguage() != language)
                press("BUTTON_RIGHT_SPINNER_OPTIONS_LANGUAGE");
            settle();
            const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
            auto* headline = dynamic_cast<TovLabel*>(win("LABEL_OPTIONS_HEADLINE"));
            TovWindow* frame = win("WND_OPTIONS_2");
            ASSERT_TRUE(headline && frame);
            const TovRect text = TovTest::measuredTextOf(*headline, *app->getRenderContext(), root);
            const TovRect f = frame->screenContentRect(root);
            // the border with its inner line takes 2 % of the frame's height
            const float border = 0.02f * (f.bottom - f.top);
            EXPECT_GE(text.top, f.top + border) << "letters from " << text.top << ", frame from " << f.top;
        }
    }
}

// Opened, the general page sets its rows at their places on the page: each row's top at its
// unit times 0.62 of the page upright and times 0.72 lying, so lying the rows stand 0.15
// units apart, on common screens in both orientations and languages.
TEST_F(OptionsTest, TheGeneralPageSetsItsRowsAtTheirUnits) {
    start();
    openOptions();
    struct Zeile { const char* name; double hoch, quer; };
    const Zeile zeilen[] = {{"SPINNER_OPTIONS_LANGUAGE", 0.06, 0},
                            {"SPINNER_OPTIONS_FULLSCREEN", 0.26, 0.15},
                            {"SLIDER_OPTIONS_MUSIC", 0.46, 0.3},
                            {"SLIDER_OPTIONS_SOUND", 0.66, 0.45},
                            {"SLIDER_OPTIONS_GAMESLIMIT", 0.86, 0.6},
                            {"SPINNER_OPTIONS_GAMEPLAYSPEED", 1.06, 0.75},
                            {"TOGGLEBUTTON_OPTIONS_SKIP_CARD_SHUFFLE_DEAL", 1.185, 0.885},
                            {"WINDOW_OPTIONS_PLAYER_SPEECH_WRAP", 1.285, 0.975}};
    int compared = 0;
    press("BUTTON_OPTIONS_TABBAR_GENERAL");
    forEachSizeAndLanguage({{1024, 768}, {1280, 1024}, {1920, 1080}, {768, 1024}},
                           [&](int width, int height, int language, const TovRect& root) {
        const bool quer = width > height;
        const TovRect page = win("SCROLLABLE_OPTIONS_GENERAL")->screenContentRect(root);
        for (const Zeile& z : zeilen) {
            TovWindow* w = win(z.name);
            ASSERT_NE(w, nullptr) << z.name;
            const float top = w->screenContentRect(root).top - page.top;
            const double soll = (quer ? z.quer * 0.72 : z.hoch * 0.62) * (page.bottom - page.top);
            EXPECT_NEAR(top, soll, 1.0) << width << "x" << height << (language ? " en " : " de ") << z.name;
        }
        ++compared;
    });
    EXPECT_EQ(compared, 8);
    press("BUTTON_OPTIONS_CANCEL");
}

// Every page as the user meets it, on common screens in both languages: the page reaches
// down to the panel's inner line or to the button standing in its way, and the wheel moves
// it row by row, never cutting a row at the top, to its last row and no further.
TEST_F(OptionsTest, PagesFillThePanelAndTheWheelStepsByRows) {
    start();
    openOptions();
    int wheeled = 0;
    forEachPage({{1024, 768}, {1280, 1024}, {1920, 1080}, {768, 1024}}, [&](const ShownPage& page) {
        SCOPED_TRACE(page.what);
        TovTest::checkViewFillsItsPanel(page.view.screenContentRect(page.root),
                                        win("PANEL_OPTIONS")->screenContentRect(page.root),
                                        {win("BUTTON_OPTIONS_CANCEL")->screenContentRect(page.root),
                                         win("BUTTON_OPTIONS_OK")->screenContentRect(page.root)},
                                        page.what);
        pointAt(page);
        wheeled += TovTest::checkWheeledToItsEnd(page.view, page.root, [&] { wheelStep(); }, page.what);
    });
    EXPECT_GT(wheeled, 20);
    press("BUTTON_OPTIONS_CANCEL");
}

// Every page at every resting place of the wheel, on common screens in both orientations and
// languages, as the user sees it: each row's text, control and picture whole in the list's
// shown area or not shown at all, no text on another piece, none set smaller than the rows'.
TEST_F(OptionsTest, EveryPlaceOfEveryPageShowsWholeRows) {
    start();
    openOptions();
    int places = 0;
    forEachPage({{1024, 768}, {1280, 1024}, {768, 1024}}, [&](const ShownPage& page) {
        page.view.scrollBy(0.0, 100.0);
        pointAt(page);
        places += 1 + TovTest::checkEveryPlaceShownWhole(page.view, page.root, *app->getRenderContext(),
                                                         [&] { wheelStep(); }, page.what);
    });
    EXPECT_GT(places, 24);
    press("BUTTON_OPTIONS_CANCEL");
}

// Lying, a row's title stands level with its arrows and its value, and every title of the
// general and graphics pages is set at one size (they stood some 25 px above their rows at
// 1280x1024, and the longest title was set a quarter smaller than the rest).
TEST_F(OptionsTest, TitlesStandLevelWithTheirRowsAtOneSize) {
    start();
    openOptions();
    struct Row {
        int page;
        const char* title;
        const char* row;
    };
    const Row rows[] = {{0, "LABEL_OPTIONS_GENERAL_LANGUAGE", "SPINNER_OPTIONS_LANGUAGE"},
                        {0, "LABEL_OPTIONS_GENERAL_FULLSCREEN", "SPINNER_OPTIONS_FULLSCREEN"},
                        {0, "LABEL_OPTIONS_GENERAL_MUSIC", "SLIDER_OPTIONS_MUSIC"},
                        {0, "LABEL_OPTIONS_GENERAL_SOUND", "SLIDER_OPTIONS_SOUND"},
                        {0, "LABEL_OPTIONS_GENERAL_GAMESLIMIT", "SLIDER_OPTIONS_GAMESLIMIT"},
                        {0, "LABEL_OPTIONS_GENERAL_GAMEPLAYSPEED", "SPINNER_OPTIONS_GAMEPLAYSPEED"},
                        {1, "LABEL_OPTIONS_GFX_CARDALIGNMENT", "SPINNER_OPTIONS_CARDALIGNMENT"},
                        {1, "LABEL_OPTIONS_GFX_TRICKALIGNMENT", "SPINNER_OPTIONS_TRICKALIGNMENT"},
                        {1, "LABEL_OPTIONS_GFX_CARDLOOK", "SPINNER_OPTIONS_CARDLOOK"},
                        {1, "LABEL_OPTIONS_GFX_CARDNAMES", "SPINNER_OPTIONS_CARDNAMES"},
                        {1, "LABEL_OPTIONS_GFX_CARDFLYSPEED", "SPINNER_OPTIONS_CARDFLYSPEED"},
                        {1, "LABEL_OPTIONS_GFX_CARDSPREAD", "SPINNER_OPTIONS_CARDSPREAD"}};
    const char* const tabs[] = {"BUTTON_OPTIONS_TABBAR_GENERAL", "BUTTON_OPTIONS_TABBAR_GFX"};
    forEachSizeAndLanguage({{1024, 768}, {1280, 1024}, {1920, 1080}}, [&](int width, int height, int language,
                                                                         const TovRect& root) {
        const float px = float(width) / root.right;
        float smallest = 1e9f, largest = 0.f;
        std::string smallestName, largestName;
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (language ? " en " : " de ") + r.title);
            press(tabs[r.page]);
            settle();
            auto* title = dynamic_cast<TovLabel*>(win(r.title));
            TovWindow* arrow = win(std::string("BUTTON_LEFT_") + r.row);
            ASSERT_TRUE(title && arrow);
            const TovRect t = TovTest::measuredTextOf(*title, *app->getRenderContext(), root);
            const TovRect a = arrow->screenContentRect(root);
            const float off = ((t.top + t.bottom) - (a.top + a.bottom)) / 2 * px;
            EXPECT_LE(std::fabs(off), 0.15f * (a.bottom - a.top) * px)
                << "the title's middle stands " << off << " px below its arrows' middle";
            // the size it is set at: its drawn width over its width at the font's size
            title->fitToRect = false;
            const TovRect natural = TovTest::measuredTextOf(*title, *app->getRenderContext(), root);
            title->fitToRect = true;
            ASSERT_GT(natural.right - natural.left, 0.f);
            const float h = (t.right - t.left) / (natural.right - natural.left);
            if (h < smallest) {
                smallest = h;
                smallestName = r.title;
            }
            if (h > largest) {
                largest = h;
                largestName = r.title;
            }
        }
        EXPECT_GE(smallest, 0.9f * largest) << smallestName << " set at " << smallest << " of its font's size, "
                                            << largestName << " at " << largest << " (" << width << "x" << height
                                            << (language ? " en)" : " de)");
    });
    press("BUTTON_OPTIONS_CANCEL");
}

// A spinner's value fills its row between the arrows and is only ever set smaller than its
// font, so the long choices stay whole.
TEST_F(OptionsTest, SpinnerValuesFillTheirRowAndOnlyShrink) {
    start();
    openOptions();
    for (const char* spinner : {"SPINNER_OPTIONS_LANGUAGE", "SPINNER_OPTIONS_FULLSCREEN", "SPINNER_OPTIONS_GAMEPLAYSPEED",
                                "SPINNER_OPTIONS_CARDALIGNMENT", "SPINNER_OPTIONS_TRICKALIGNMENT",
                                "SPINNER_OPTIONS_CARDLOOK", "SPINNER_OPTIONS_CARDNAMES", "SPINNER_OPTIONS_CARDFLYSPEED",
                                "SPINNER_OPTIONS_CARDSPREAD"}) {
        SCOPED_TRACE(spinner);
        auto* row = win(spinner);
        auto* value = dynamic_cast<TovLabel*>(win(std::string("LABEL_") + spinner));
        ASSERT_TRUE(row && value);
        EXPECT_TRUE(value->shrinkOnly);
        const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        const TovRect r = row->screenContentRect(root), v = value->screenContentRect(root);
        EXPECT_NEAR(v.top, r.top, 0.5f);
        EXPECT_NEAR(v.bottom, r.bottom, 0.5f);
        EXPECT_NEAR(v.left, r.left, 0.5f);
        EXPECT_NEAR(v.right, r.right, 0.5f);
    }
    press("BUTTON_OPTIONS_CANCEL");
}
