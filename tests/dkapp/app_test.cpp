// The program started headless against the built archive: start-up, the main menu's
// buttons, the profile, credits and statistics screens, music and saving.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "TestHarness.h"
#include "../support/DkProgramFolder.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "profile/ProfilManager.h"
#include "sound/TovMusicPlayer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace TovEngine;
namespace fs = std::filesystem;

namespace {

using TovTest::readFile;


class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder.enter("dkapp"))
            GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
        home = folder.home;
        userFolder = folder.userFolder;
    }
    void TearDown() override {
        harness.reset();
        app.reset();
        folder.leave();
    }

    // Without menu animations every change is immediate; the first test keeps them on.
    void start(int w = 768, int h = 1024, bool animated = false) {
        if (!animated) {
            fs::create_directories(userFolder);
            std::ofstream(userFolder + "profile0.yaml") << "AnimateMenus: 0\n";
        }
        settleFrames = animated ? 60 : 3;
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(w, h));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        settle();
    }
    // Long enough for every blend to end.
    void settle() { harness->frames(settleFrames, 16); }
    int settleFrames = 3;

    TovMenuManager& menus() { return *app->getMenuManager(); }
    std::string current() {
        TovMenu* m = menus().getCurrentMenu();
        return m ? m->getName() : "";
    }
    // A real mouse click on the named window, at fraction fx of its width.
    void click(const std::string& name, double fx = 0.5) {
        TovWindow* w = menus().findWindow(name);
        ASSERT_NE(w, nullptr) << name;
        const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        const TovRect r = w->screenContentRect(root);
        harness->click(int(r.left + (r.right - r.left) * fx), int((r.top + r.bottom) / 2));
        settle();
    }
    void typeText(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(app->getWindow());
        std::snprintf(e.text.text, sizeof(e.text.text), "%s", text.c_str());
        harness->pushEvent(e);
        harness->frame();
    }
    profile::ProfilDaten& profil() { return *profile::ProfilManager::instance()->current; }
    std::string profileFile() { return readFile(userFolder + "profile0.yaml"); }

    TovTest::DkProgramFolder folder;
    std::string home, userFolder;
    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
};

} // namespace

TEST_F(ProgramTest, StartsInFixedOrderIntoTheMainMenu) {
    // An English profile on its first start gets the English card names once.
    fs::create_directories(userFolder);
    std::ofstream(userFolder + "profile0.yaml") << "Language: 1\nFirstAppStart: 1\nAnimateMenus: 1\n";
    start(1024, 768, true);
    const std::vector<std::string> order{"members", "archive", "userFolder", "designSheet", "tutorials",
                                         "profiles", "languages", "splash", "fontsSounds", "cardsNames",
                                         "menus", "options", "focus"};
    EXPECT_EQ(app->startupSteps, order);
    EXPECT_STREQ(SDL_GetWindowTitle(app->getWindow()), "Doppelkopf");
    EXPECT_EQ(app->getLocalization()->getLanguage(), 1);
    EXPECT_FALSE(profil().firstAppStart);
    EXPECT_EQ(profil().kartenOptionen.KartenBezeichnerStd, 2);
    EXPECT_EQ(current(), "MENU_MAIN");
    EXPECT_EQ(app->menNames.empty(), false);
    // The main menu's background and buttons stand in their landscape places.
    EXPECT_EQ(menus().findWindow("BUTTON_MAIN_OPTIONS")->getDesignName().rfind("normal", 0), 0u);
    // The menu music fades in from the first frames.
    EXPECT_EQ(app->musicTrack, 2);
    EXPECT_GT(app->musicLevel, 0.0);
    harness->saveFrame("dkapp_main_landscape_en");
}

TEST_F(ProgramTest, MainMenuButtonsLeadToTheirScreensAndBack) {
    start();
    harness->saveFrame("dkapp_main_portrait_de");
    struct Route { const char* button; const char* menu; const char* back; };
    const Route routes[] = {{"BUTTON_MAIN_CREDITS", "MENU_CREDITS", "BUTTON_CREDITS_OK"},
                            {"BUTTON_MAIN_STATS", "MENU_STATISTICS", "BUTTON_STATS_OK"},
                            {"BUTTON_MAIN_ACCOUNT", "MENU_ACCOUNT", "BUTTON_ACCOUNT_OK"}};
    for (const Route& r : routes) {
        click(r.button);
        EXPECT_EQ(current(), r.menu) << r.button;
        // Each menu's texture group is loaded while it shows, freed when it is left.
        TovTexture* panel = app->currentDesignSheet->findTexture("WINDOW_ACCOUNT");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isCreated()) << r.menu;
        harness->saveFrame(std::string("dkapp_") + r.menu);
        click(r.back);
        EXPECT_EQ(current(), "MENU_MAIN") << r.back;
        EXPECT_FALSE(panel->isCreated()) << r.menu;
    }
    // The credits picture follows the language chosen on the main menu; the user's card
    // names (German-suited, one suit and one value named otherwise) stay as chosen.
    profil().kartenOptionen.setBezeichnerStd(1);
    profil().kartenOptionen.KartenFarbeBezeichnerIndex[2] = 0;
    profil().kartenOptionen.KartenWertBezeichnerIndex[1] = 2;
    const profile::KartenOptionen chosenNames = profil().kartenOptionen;
    click("BUTTON_MAIN_LANGUAGE_ENGLISH");
    EXPECT_EQ(app->getLocalization()->getLanguage(), 1);
    EXPECT_EQ(profil().allgemeineOptionen.language, 1);
    EXPECT_TRUE(profil().kartenOptionen == chosenNames);
    // Written when chosen, not only at exit.
    EXPECT_NE(profileFile().find("Language: 1"), std::string::npos);
    click("BUTTON_MAIN_CREDITS");
    EXPECT_EQ(menus().findWindow("WND_CREDITS_LOGO")->getDesignName().rfind("normal_eng", 0), 0u);
    click("BUTTON_CREDITS_OK");
    click("BUTTON_MAIN_LANGUAGE_GERMAN");
    EXPECT_TRUE(profil().kartenOptionen == chosenNames);
    EXPECT_NE(profileFile().find("KartenBezeichnerStd: 1"), std::string::npos);
    EXPECT_NE(profileFile().find("KartenWertBezeichnerIndex1: 2"), std::string::npos);
    click("BUTTON_MAIN_CREDITS");
    EXPECT_EQ(menus().findWindow("WND_CREDITS_LOGO")->getDesignName().rfind("normal_ger", 0), 0u);
    click("BUTTON_CREDITS_OK");
    // Screens of later parts are not there: the buttons keep the main menu.
    for (const char* b : {"BUTTON_MAIN_OPTIONS", "BUTTON_MAIN_HELP", "BUTTON_MAIN_LOAD"}) {
        click(b);
        EXPECT_EQ(current(), "MENU_MAIN") << b;
    }
    // Quit ends the loop; the exit writes the profile with the language.
    click("BUTTON_MAIN_EXIT");
    EXPECT_TRUE(app->quitRequested);
    harness->finish();
    EXPECT_NE(profileFile().find("Language: 0"), std::string::npos);
}

TEST_F(ProgramTest, AccountRenamesPicksPictureAndResets) {
    start();
    click("BUTTON_MAIN_ACCOUNT");
    ASSERT_EQ(current(), "MENU_ACCOUNT");
    auto* input = dynamic_cast<TovInputLabel*>(menus().findWindow("INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getText(), profil().spielerOptionen.getPlayerName(0));

    // Picture: left half at picture 0 stays, right half steps; 5 -> 6 turns female.
    click("BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", 0.2);
    EXPECT_EQ(profil().spielerOptionen.playerImageIndex[0], 0);
    for (int i = 0; i < 6; ++i)
        click("BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", 0.8);
    EXPECT_EQ(profil().spielerOptionen.playerImageIndex[0], 6);
    EXPECT_FALSE(profil().spielerOptionen.playerGeschlecht[0]);
    EXPECT_EQ(menus().findWindow("WND_ACCOUNT_PLAYERS_PLAYER0_IMAGE")->getDesignName(), "IMAGE_PROFILBILD6");

    // A blank name keeps the menu; a real one (umlauts, cut by characters) is taken and saved.
    click("INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0");
    input->setText("   ");
    click("BUTTON_ACCOUNT_OK");
    EXPECT_EQ(current(), "MENU_ACCOUNT");
    click("INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0");
    input->setText("");
    typeText("J\xC3\xB6rg \xC3\x9C" "berm\xC3\xBCller-Gr\xC3\xA4" "fe");
    click("BUTTON_ACCOUNT_OK");
    EXPECT_EQ(current(), "MENU_MAIN");
    const std::string name = profil().spielerOptionen.getPlayerName(0);
    EXPECT_EQ(name.rfind("J\xC3\xB6rg \xC3\x9C", 0), 0u);
    EXPECT_LE(name.size(), 19u * 2);
    EXPECT_NE(profileFile().find("J\xC3\xB6rg"), std::string::npos);

    // Reset: NO keeps everything, YES brings the defaults back and writes them at once.
    click("BUTTON_MAIN_ACCOUNT");
    click("BUTTON_ACCOUNT_DELETE");
    EXPECT_NE(app->menuAccount->getShownWindow(), nullptr);
    click("BUTTON_ACCOUNT_DELETE_NO");
    EXPECT_EQ(app->menuAccount->getShownWindow(), nullptr);
    EXPECT_EQ(profil().spielerOptionen.playerImageIndex[0], 6);
    click("BUTTON_ACCOUNT_DELETE");
    click("BUTTON_ACCOUNT_DELETE_YES");
    const profile::ProfilDaten defaults;
    EXPECT_EQ(profil().spielerOptionen.getPlayerName(0), defaults.spielerOptionen.getPlayerName(0));
    EXPECT_EQ(profil().spielerOptionen.playerImageIndex[0], defaults.spielerOptionen.playerImageIndex[0]);
    EXPECT_EQ(input->getText(), defaults.spielerOptionen.getPlayerName(0));
    EXPECT_EQ(profileFile().find("J\xC3\xB6rg"), std::string::npos);
}

TEST_F(ProgramTest, StatisticsShowAndReset) {
    start();
    profile::ProfilStatistik& s = profil().statistik;
    s.gespielteZeitInSec = 3725.9;
    s.anzSpieleGewonnen = 3;
    s.anzSpieleVerloren = 2;
    s.punkteGesamt = 41;
    click("BUTTON_MAIN_STATS");
    ASSERT_EQ(current(), "MENU_STATISTICS");
    auto* label = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_STATS"));
    ASSERT_NE(label, nullptr);
    // 3 of 5 deals won
    EXPECT_NE(label->getText().find("60 %"), std::string::npos) << label->getText();
    EXPECT_NE(label->getText().find("41"), std::string::npos);
    harness->saveFrame("dkapp_statistics");
    click("BUTTON_STATS_DELETE");
    click("BUTTON_STATS_DELETE_NO");
    EXPECT_EQ(s.anzSpieleGewonnen, 3);
    click("BUTTON_STATS_DELETE");
    click("BUTTON_STATS_DELETE_YES");
    EXPECT_EQ(s.anzSpieleGewonnen, 0);
    EXPECT_EQ(s.gespielteZeitInSec, 0.0);
    EXPECT_EQ(label->getText().find("60 %"), std::string::npos);
    EXPECT_EQ(app->menuStatistics->getShownWindow(), nullptr);
}

// The standard profile name is the user's own word in each language, as at the table.
TEST_F(ProgramTest, StatisticsNameTheUserInTheChosenLanguage) {
    const struct {
        const char* flag;
        const char* heading;
    } cases[] = {{"BUTTON_MAIN_LANGUAGE_ENGLISH", "Statistics of Me\n"},
                 {"BUTTON_MAIN_LANGUAGE_GERMAN", "Statistik von Ich\n"}};
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        click(c.flag);
        click("BUTTON_MAIN_STATS");
        ASSERT_EQ(current(), "MENU_STATISTICS");
        auto* label = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_STATS"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText().rfind(c.heading, 0), 0u) << label->getText();
        click("BUTTON_STATS_OK");
    }
    // A name the user typed stays as typed.
    profil().spielerOptionen.playerName[0] = "J\xC3\xB6rg";
    click("BUTTON_MAIN_LANGUAGE_ENGLISH");
    click("BUTTON_MAIN_STATS");
    auto* label = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_STATS"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText().rfind("Statistics of J\xC3\xB6rg\n", 0), 0u) << label->getText();
}

TEST_F(ProgramTest, FocusLossFreezesAndVeils) {
    start();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(app->getWindow());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    harness->pushEvent(e);
    harness->frame();
    EXPECT_FALSE(app->active);
    const double level = app->musicLevel;
    harness->frames(10);
    EXPECT_EQ(app->musicLevel, level);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    harness->pushEvent(e);
    harness->frames(2);
    EXPECT_TRUE(app->active);
}

TEST_F(ProgramTest, DispatcherTakesFirstHandlerAndPrefixes) {
    start();
    std::vector<std::string> calls;
    app->registerButton("BUTTON_TEST_X", [&](TovButton&) { calls.push_back("first"); });
    app->registerButton("BUTTON_TEST_X", [&](TovButton&) { calls.push_back("second"); });
    app->registerButtonPrefix("TOGGLEBUTTON_TEST_RULE_", [&](TovButton& b) { calls.push_back(b.getName()); });
    TovButton x("BUTTON_TEST_X", TovButton::Push), rule("TOGGLEBUTTON_TEST_RULE_7", TovButton::Toggle),
        none("BUTTON_WITHOUT_ACTION", TovButton::Push);
    for (TovButton* b : {&x, &rule, &none})
        app->onButtonClicked(*b);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "TOGGLEBUTTON_TEST_RULE_7"}));
    EXPECT_EQ(app->shadowedButtons(), std::vector<std::string>{"BUTTON_TEST_X"});
    // Every button the built screens hold reaches a handler.
    for (const char* name : {"BUTTTON_MAIN_SINGLEPLAYER", "BUTTON_MAIN_LOAD", "BUTTON_MAIN_OPTIONS", "BUTTON_MAIN_STATS",
                             "BUTTON_MAIN_EXIT", "BUTTON_MAIN_HELP", "BUTTON_MAIN_ACCOUNT", "BUTTON_MAIN_CREDITS",
                             "BUTTON_MAIN_LANGUAGE_GERMAN", "BUTTON_MAIN_LANGUAGE_ENGLISH", "BUTTON_ACCOUNT_OK",
                             "BUTTON_ACCOUNT_DELETE", "BUTTON_ACCOUNT_DELETE_YES", "BUTTON_ACCOUNT_DELETE_NO",
                             "BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", "BUTTON_CREDITS_OK", "BUTTON_STATS_OK",
                             "BUTTON_STATS_DELETE", "BUTTON_STATS_DELETE_YES", "BUTTON_STATS_DELETE_NO"}) {
        EXPECT_NE(menus().findWindow(name), nullptr) << name;
        EXPECT_TRUE(app->hasButtonHandler(name)) << name;
    }
}

// The program's exit saves and ends the profiles; taking the program down after it
// makes no default profile again.
TEST_F(ProgramTest, NoProfileManagerIsMadeAfterExit) {
    start();
    harness->finish();
    EXPECT_FALSE(profile::ProfilManager::hasInstance());
    harness.reset();
    app.reset();
    EXPECT_FALSE(profile::ProfilManager::hasInstance());
}

