// The Lurvenko table's shared windows against the built archive: every picture
// they ask for in both looks, three seats where Doppelkopf has four, and the
// table music's fades.

#include "SdlLogCapture.h"
#include "../skatapp/SkatProgramTest.h"
#include "app/MusikBlende.h"
#include "app/TischFenster.h"

#include "ChatList.h"
#include "SdlMenuLooks.h"
#include "TestHarness.h"
#include "core/TovLocalization.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "model/SimpleChat.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"
#include "sound/TovMusicPlayer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace TovEngine;
namespace fs = std::filesystem;

namespace {

class SkatTisch : public SkatProgram {
protected:
    TovMenu* table() { return menus().findMenu("MENU_INGAME"); }
    bool hasPicture(const std::string& window, const std::string& design) {
        TovWindow* w = menus().findWindow(window);
        TovWindowDesign* d = w ? w->findDesign(design) : nullptr;
        if (!d)
            return false;
        auto it = d->layers.find("normal");
        return it != d->layers.end() && it->second.getTexture();
    }
    // A button pressed through the program's dispatcher, found through the menu manager.
    void press(const std::string& name) {
        auto* b = dynamic_cast<TovButton*>(menus().findWindow(name));
        ASSERT_NE(b, nullptr) << name;
        app->onButton(*b);
        settle();
    }
    std::string designOf(const std::string& name) {
        TovWindow* w = menus().findWindow(name);
        return w ? w->getDesignName() : std::string("<none>");
    }
    std::string labelText(const std::string& name) {
        auto* l = dynamic_cast<TovLabel*>(menus().findWindow(name));
        return l ? l->getText() : std::string("<none>");
    }

};

struct LookCase {
    int variant, width, height;
};

class SkatTischLooks : public SkatTisch, public ::testing::WithParamInterface<LookCase> {};

TEST_P(SkatTischLooks, WindowsHaveTheirPicturesAndThreeSeats) {
    const LookCase c = GetParam();
    start(c.width, c.height);
    app->setDesignVariant(c.variant);
    TovMenu* ingame = table();
    ASSERT_NE(ingame, nullptr);
    app->switchToMenu("MENU_INGAME");
    settle();
    ASSERT_EQ(menus().getCurrentMenu(), ingame);

    // Every region the windows name is in the look's sheet.
    const struct {
        const char* window;
        const char* design;
    } pictures[] = {
        {"PANEL_INGAME_PUNKTETABELLE", "inside"},       {"BUTTON_INGAME_PUNKTETABELLE_CLOSE", "pressed"},
        {"FRAME_INGAME_PUNKTETABELLE_LINE_TABLE", "normal"}, {"PANEL_INGAME_AUSWERTUNG", "outside"},
        {"BUTTON_INGAME_AUSWERTUNG_SAVE", "pressed"},   {"PANEL_INGAME_PARTY_FINISHED", "inside"},
        {"BUTTON_INGAME_PARTY_FINISHED_REPEAT", "pressed"}, {"PANEL_INGAME_LETZTERSTICH", "inside_hori"},
        {"PANEL_INGAME_CHAT", "inside"},                {"BUTTON_INGAME_CHAT_CLOSE", "pressed_hori"},
        {"PANEL_OVERLAY_INGAME_PAUSE", "normal"},       {"BUTTON_INGAME_PAUSE_BUTTON6", "pressed"},
        {"PANEL_OVERLAY_INGAME_RESTART", "normal_hori"}, {"BUTTON_SAVE_OVERRIDE_NO", "pressed"},
    };
    for (const auto& p : pictures)
        EXPECT_TRUE(hasPicture(p.window, p.design)) << p.window << " " << p.design;

    // Three seats: three name columns and three last-trick names, no fourth.
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(menus().findWindow("LABEL_INGAME_PUNKTETABELLE_HEADLINE" + std::to_string(i)), nullptr) << i;
    EXPECT_EQ(menus().findWindow("LABEL_INGAME_PUNKTETABELLE_HEADLINE4"), nullptr);
    EXPECT_NE(menus().findWindow("LABEL_INGAME_LETZTERSTICH_PLAYERNAME2"), nullptr);
    EXPECT_EQ(menus().findWindow("LABEL_INGAME_LETZTERSTICH_PLAYERNAME3"), nullptr);
    // The evaluation has no calculation scroll view.
    EXPECT_EQ(menus().findWindow("SCROLLVIEW_INGAME_AUSWERTUNG_RECHNUNG"), nullptr);
    EXPECT_NE(menus().findWindow("LABEL_INGAME_AUSWERTUNG_TEXT0"), nullptr);

    // The score table starts shown; the pause overlay over it, then the match-finished window.
    const std::string tag = "skattisch_look" + std::to_string(c.variant) + "_" + std::to_string(c.width);
    harness->saveFrame(tag + "_punkte");
    ingame->showWindow("WND_OVERLAY_INGAME_PAUSE");
    settle();
    harness->saveFrame(tag + "_pause");
    ingame->hideWindow();
    const bool hori = c.width > c.height;
    menus().findWindow("PANEL_INGAME_PUNKTETABELLE")->setDesign(hori ? "outside_hori" : "outside");
    menus().findWindow("PANEL_INGAME_PARTY_FINISHED")->blendToDesign(hori ? "inside_hori" : "inside");
    settle();
    harness->saveFrame(tag + "_ende");
    // Something of the panel is drawn where the match-finished panel sits.
    const uint32_t mitte = harness->pixel(c.width / 2, c.height / 2);
    EXPECT_NE(mitte, harness->pixel(2, c.height - 2));
}

INSTANTIATE_TEST_SUITE_P(Table, SkatTischLooks,
                         ::testing::Values(LookCase{0, 768, 1024}, LookCase{1, 1024, 768}),
                         [](const auto& info) {
                             return "look" + std::to_string(info.param.variant) + "_" +
                                    std::to_string(info.param.width);
                         });

struct ScreenSize {
    int width, height;
};

class SkatChatSizes : public SkatTisch, public ::testing::WithParamInterface<ScreenSize> {};

// The opened chat shows its latest line at the list's bottom edge when the record fills more
// than the list, and a short record from the list's top, at the text's natural size.
TEST_P(SkatChatSizes, OpenedChatShowsItsLatestLines) {
    const ScreenSize size = GetParam();
    start(size.width, size.height);
    app->startIngame(nullptr);
    settle();
    ASSERT_NE(app->partie, nullptr);
    float shortLine = 0.f;
    for (const size_t lines : {size_t(3), size_t(25)}) {
        std::vector<model::ChatEntry> entries;
        for (size_t i = 0; i + 1 < lines; ++i)
            entries.emplace_back("Peter", std::to_string(18 + i) + " !");
        entries.emplace_back("Sabine", "Weg!");
        app->partie->getChat()->setEntries(entries);
        press("BUTTON_INGAME_MENUBAR_CHAT");
        ASSERT_TRUE(app->chatOpen);
        auto* text = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_CHAT"));
        TovWindow* view = menus().findWindow("SCROLLVIEW_INGAME_CHAT");
        ASSERT_TRUE(text && view);
        const TovRect shown = view->screenContentRect(screen());
        const TovRect t = textBoundsOf(*text);
        TovTest::expectChatShowsLatestLines(t, shown, lines,
                                            std::to_string(size.width) + "x" + std::to_string(size.height), shortLine);
        press("BUTTON_INGAME_CHAT_CLOSE");
    }
}

INSTANTIATE_TEST_SUITE_P(Chat, SkatChatSizes,
                         ::testing::Values(ScreenSize{1024, 768}, ScreenSize{1280, 1024}, ScreenSize{768, 1024}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A resumed match names its seats as saved, an empty name too: the name panels
// and the players the evaluation and the chat name agree.
TEST_F(SkatTisch, SavedSeatNamesOnThePanelsAndInTheMatch) {
    start(1024, 768);
    app->startIngame(nullptr);
    settle();
    ASSERT_NE(app->partie, nullptr);
    profile::SkatSpielstand stand = profile::SkatSpielstand::fromPartie(*app->partie);
    stand.PlayerName = {"Anna", "", "Carl"};
    app->startIngame(&stand);
    settle();
    ASSERT_NE(app->partie, nullptr);
    for (int seat = 0; seat < 3; ++seat) {
        const std::string shown = labelText("LABEL_INGAME_PLAYER" + std::to_string(seat) + "_NAME");
        EXPECT_EQ(shown, stand.PlayerName[size_t(seat)]) << seat;
        EXPECT_EQ(app->partie->getPlayer(seat)->getName(), shown) << seat;
    }
}

// The score list shows in the frame after its button's click, though that pass after a
// still screen moves it by no time at all.
TEST_F(SkatTisch, TheScoreListShowsInTheFrameAfterItsButton) {
    start(1024, 768);
    app->startIngame(nullptr);
    settle();
    ASSERT_NE(app->partie, nullptr);
    const TovTest::ScreenPicture before = TovTest::framePicture(*harness);
    ASSERT_TRUE(harness->clickWindow("BUTTON_INGAME_MENUBAR_POINTS"));
    harness->frame(0);
    ASSERT_TRUE(app->scoreTableOpen);
    EXPECT_GT(TovTest::changedOutside(before, TovTest::framePicture(*harness),
                                      TovTest::windowPixels(*app, "BUTTON_INGAME_MENUBAR_POINTS").shrunk(-2)),
              1000u)
        << "the frame after the click shows no score list";
}

TEST_F(SkatTisch, ScoreTableChatAndPauseAtTheTable) {
    start(1024, 768);
    app->startIngame(nullptr);
    settle();
    ASSERT_NE(app->partie, nullptr);

    press("BUTTON_INGAME_MENUBAR_POINTS");
    EXPECT_TRUE(app->scoreTableOpen);
    EXPECT_TRUE(app->gamePaused);
    EXPECT_EQ(designOf("PANEL_INGAME_PUNKTETABELLE"), "inside_hori");
    for (int seat = 0; seat < 3; ++seat)
        EXPECT_EQ(labelText("LABEL_INGAME_PUNKTETABELLE_HEADLINE" + std::to_string(seat + 1)),
                  app->partie->getPlayer(seat)->getName());
    // The match-finished window's points button does not close an open table.
    press("BUTTON_INGAME_PARTY_FINISHED_EVALUATION");
    EXPECT_TRUE(app->scoreTableOpen);
    press("BUTTON_INGAME_PUNKTETABELLE_CLOSE");
    EXPECT_FALSE(app->scoreTableOpen);
    EXPECT_FALSE(app->gamePaused);
    EXPECT_EQ(designOf("PANEL_INGAME_PUNKTETABELLE"), "outside_hori");

    press("BUTTON_INGAME_MENUBAR_CHAT");
    EXPECT_TRUE(app->chatOpen);
    EXPECT_EQ(designOf("PANEL_INGAME_CHAT"), "inside_hori");
    press("BUTTON_INGAME_CHAT_CLOSE");
    EXPECT_FALSE(app->chatOpen);

    // Pause, on to the restart question, back, and continue.
    press("BUTTON_INGAME_MENUBAR_MENU");
    ASSERT_NE(table()->getShownWindow(), nullptr);
    EXPECT_EQ(table()->getShownWindow()->getName(), "WND_OVERLAY_INGAME_PAUSE");
    press("BUTTON_INGAME_PAUSE_BUTTON1");
    EXPECT_EQ(table()->getShownWindow()->getName(), "WND_OVERLAY_INGAME_RESTART");
    press("BUTTON_INGAME_RESTART_BUTTON2");
    EXPECT_EQ(table()->getShownWindow()->getName(), "WND_OVERLAY_INGAME_PAUSE");
    // Options and help from the pause overlay lead back to the table.
    press("BUTTON_INGAME_PAUSE_BUTTON5");
    settle();
    EXPECT_EQ(menus().getCurrentMenu()->getName(), "MENU_OPTIONS");
    press("BUTTON_OPTIONS_CANCEL");
    settle();
    EXPECT_EQ(menus().getCurrentMenu()->getName(), "MENU_INGAME");
    press("BUTTON_INGAME_PAUSE_BUTTON4");
    settle();
    EXPECT_EQ(menus().getCurrentMenu()->getName(), "MENU_HELP");
    press("BUTTON_HELP_OK");
    settle();
    EXPECT_EQ(menus().getCurrentMenu()->getName(), "MENU_INGAME");
    press("BUTTON_INGAME_MENUBAR_MENU");
    ASSERT_NE(table()->getShownWindow(), nullptr);
    press("BUTTON_INGAME_PAUSE_BUTTON0");
    EXPECT_EQ(table()->getShownWindow(), nullptr);
    EXPECT_FALSE(app->gamePaused);
    harness->saveFrame("skattisch_tisch_1024");
}

TEST_F(SkatTisch, MusicFadesInWithTheMatchAndOutAfterIt) {
    start(768, 1024);
    TovMusicPlayer& player = *app->musicPlayer;
    ASSERT_FALSE(player.disabled) << "the dummy audio driver opens";
    skattisch::MusikBlende blende;
    auto zufall = [] { return 7; };

    struct Step {
        bool inGame;
        int frames;
        double fadeAfter;
        bool playing;
    } steps[] = {
        {false, 3, 0.0, false}, // the menus: silence, no track
        {true, 1, 0.1, false},  // entering: the fade starts, the level is still 0
        {true, 4, 0.5, true},   // the track (number 7 mod 3) runs and gets louder
        {true, 20, 1.0, true},  // full level, held
        {false, 5, 0.5, true},  // leaving: fading out
        {false, 10, 0.0, false} // out: halted
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.frames; ++i)
            blende.update(0.25, s.inGame, 80, player, zufall);
        EXPECT_NEAR(blende.fade(), s.fadeAfter, 1e-9) << s.inGame << " " << s.frames;
        EXPECT_EQ(!player.isStopped(), s.playing) << s.inGame << " " << s.frames;
    }
    EXPECT_EQ(player.trackPath(), "musik/hintergrundkulisse1.mp3");

    // Muted, or a frame time that is not a number: no track, no stuck fade.
    skattisch::MusikBlende stumm;
    stumm.update(0.25, false, 0, player, zufall);
    for (int i = 0; i < 8; ++i)
        stumm.update(i == 3 ? std::nan("") : 0.25, true, -5, player, zufall);
    EXPECT_TRUE(player.isStopped());
    EXPECT_NEAR(stumm.fade(), 0.7, 1e-9);
}

// The running program plays the table music during a match and lets it fade
// out after it; nothing plays in the menus.
TEST_F(SkatTisch, TheProgramPlaysTableMusicDuringAMatchOnly) {
    start(1024, 768);
    TovMusicPlayer& player = *app->musicPlayer;
    ASSERT_FALSE(player.disabled) << "the dummy audio driver opens";
    settle();
    EXPECT_TRUE(player.isStopped()) << "the menus are quiet";
    app->startIngame(nullptr);
    for (int i = 0; i < 20; ++i)
        harness->frame(250);
    EXPECT_FALSE(player.isStopped()) << "a match plays a track";
    EXPECT_EQ(player.trackPath().rfind("musik/hintergrundkulisse", 0), 0u) << player.trackPath();
    EXPECT_GT(player.volume(), 0);
}

// The table music stops while the program is in the background (its window minimised
// or hidden) and plays on when it is back; another window taking the focus leaves it
// playing.
TEST_F(SkatTisch, MusicPausesInTheBackgroundNotWhenTheFocusMoves) {
    start(1024, 768);
    TovMusicPlayer& player = *app->musicPlayer;
    ASSERT_FALSE(player.disabled) << "the dummy audio driver opens";
    settle();
    app->startIngame(nullptr);
    for (int i = 0; i < 20; ++i)
        harness->frame(250);
    ASSERT_FALSE(player.isStopped()) << "a match plays a track";
    const struct {
        uint8_t event;
        bool paused;
    } steps[] = {{SDL_WINDOWEVENT_FOCUS_LOST, false}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
                 {SDL_WINDOWEVENT_MINIMIZED, true},   {SDL_WINDOWEVENT_RESTORED, false},
                 {SDL_WINDOWEVENT_HIDDEN, true},      {SDL_WINDOWEVENT_SHOWN, false}};
    for (const auto& step : steps) {
        harness->windowEvent(step.event);
        for (int i = 0; i < 3; ++i)
            harness->frame(250);
        EXPECT_EQ(Mix_PausedMusic() != 0, step.paused) << "after window event " << int(step.event);
        EXPECT_FALSE(player.isStopped());
    }
}

// A track that does not load is tried once and reported once, not every frame
// of the match; with none of the three left the table stays quiet.
TEST_F(SkatTisch, MusicThatDoesNotLoadIsTriedOnce) {
    start(768, 1024);
    TovMusicPlayer& player = *app->musicPlayer;
    ASSERT_FALSE(player.disabled) << "the dummy audio driver opens";
    int picks = 0;
    int reported = 0;
    {
        SdlLogCapture log(SDL_LOG_PRIORITY_WARN);
        player.stop();
        player.setFileSystem(nullptr); // no archive: every track fails to load
        skattisch::MusikBlende blende;
        auto zufall = [&] { return ++picks; };
        for (int frame = 0; frame < 200; ++frame)
            blende.update(0.25, frame > 0, 80, player, zufall);
        player.setFileSystem(app->getFileSystem());
        reported = log.linesContaining("hintergrundkulisse");
    }

    EXPECT_EQ(picks, 3);
    EXPECT_EQ(reported, 3);
    EXPECT_TRUE(player.isStopped());
    EXPECT_FALSE(player.hasTrack());
}

} // namespace
