// Every text of every screen, at the three screen sizes and in both
// languages, lies whole inside its control: measured with the fonts the
// program draws with, on its own packed data. The fonts grow with the
// screen's height while the panels keep their size, so a tall screen is the
// hardest.
#include "AppFixture.h"

#include "AppWindows.h"
#include "GUIButton.h"
#include "GUIRecords.h"
#include "GUIText.h"
#include "LobbyKiv.h"
#include "MessageMenusKiv.h"
#include "MultiplayerControllerKiv.h"
#include "MyGlobals.h"
#include "PlayerHudKiv.h"
#include "RommeKiv.h"
#include "SpielParamsMenuKiv.h"

#include <cmath>
#include <set>

namespace RommeAppTest {

namespace {

// One value of the size parameter, in pixels; SetUp passes it on to both the display and the
// config file.
struct ScreenSize {
    int width, height;
};

// Each test instance gets a pair of screen size and language code. SetUp uses only the size,
// because the language is switched later by a button press in the running program. The checks add
// to one shared counter, which the test reads at its end to prove that something was measured.
class TextFit : public AppFixture, public ::testing::WithParamInterface<std::tuple<ScreenSize, const char*>> {
protected:
    // The base set-up comes first, since the folders used below belong to it. Without packed data
    // the skip leaves SetUp at once, and the test body does not run.
    void SetUp() override {
        AppFixture::SetUp();
        if (!usePackedData()) GTEST_SKIP() << "built without data";
        const ScreenSize size = std::get<0>(GetParam());
        useDisplayOfSize(size.width, size.height);
        std::filesystem::create_directories(userFolder);
        // The longest name a profile takes, of wide letters.
        writeMarkup(userFolder + "/profile.prf",
                    "<PROFILE ACTIVE_PROFIL=\"WWWWWWWWWWWWWWWWWWWW\"><PROFIL NAME=\"WWWWWWWWWWWWWWWWWWWW\"/>"
                    "<PROFIL NAME=\"Jana\"/></PROFILE>");
        // The config names the same resolution as the display set above; the test confirms the
        // resulting width before it measures anything.
        writeMarkup(userFolder + "/config.cfg",
                    "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS><DISP_MODE RES_X=\"" +
                        std::to_string(size.width) + "\" RES_Y=\"" + std::to_string(size.height) +
                        "\"/></D3DINITPARAMS></ENGINE_PARAMS></MyEngineParams>");
    }

    // A window's own visible flag says nothing about its parents, so the loop climbs to the root
    // and one hidden ancestor is enough to drop the label. A window still flagged visible but
    // blended out to an alpha of 0.05 or less counts as not shown either.
    static bool shown(const GUIWindow* window) {
        for (const GUIWindow* up = window; up; up = up->getParent())
            if (!up->getOptions().visible) return false;
        return window->getAlphaInTree() > 0.05;
    }

    // Every label on the screen now: its text measured as drawn (unclipped)
    // against its box; what runs out is listed.
    void checkScreen(const std::string& screen, int settle = 60) {
        passUntilAtRest(settle); // every blend has come to rest
        GUITextRenderer* renderer = guiTextRenderer();
        ASSERT_NE(renderer, nullptr);
        const float width = guiScreen().width, height = guiScreen().height;
        std::vector<GUIWindow*> windows;
        GUISystem::instance().collectAllWindows(windows);
        for (GUIWindow* window : windows) {
            auto* label = dynamic_cast<GUILabel*>(window);
            if (!label || !shown(label)) continue;
            const std::wstring text = label->getText();
            // Empty text gives npos here too, so labels holding nothing, or only spaces and line
            // breaks, are passed over.
            if (text.find_first_not_of(L" \n") == std::wstring::npos) continue;
            const FloatRect& area = label->rect();
            // Only labels wholly off the screen are skipped. One that sticks out partly stays in
            // and has to keep its text on the screen.
            if (area.right <= 0 || area.left >= width || area.bottom <= 0 || area.top >= height) continue;
            const GUIFontHandle font = renderer->findFont(label->getFontName());
            if (!font) continue;
            // The casts cut fractions off: an area from 10.6 to 99.9 becomes a box from 10 to 99,
            // so the box can differ from the label by just under a pixel.
            const RECT box{static_cast<int32_t>(area.left), static_cast<int32_t>(area.top),
                           static_cast<int32_t>(area.right), static_cast<int32_t>(area.bottom)};
            // The label's own flags and current style go into the measurement, so that it follows
            // the settings of this label and not some common default.
            const RECT drawn = renderer->drawTextWithFont(font, text, box, label->getFlags() | TEXT_CALCRECT | TEXT_NOCLIP,
                                                          label->currentStyle());
            // A measurement without width is not counted, so it cannot help to reach the minimum
            // count at the end.
            if (drawn.right <= drawn.left) continue;
            ++checked;
            // A glyph's cell may reach a pixel past the box without its ink doing so.
            const int slack = 2;
            // The slack applies to the box but not to the screen. On a screen 1024 wide, a box
            // ending at 1024 accepts text up to 1026, yet text ending at 1025 still fails the
            // screen's limit.
            const bool fits = drawn.left >= box.left - slack && drawn.right <= box.right + slack &&
                              drawn.top >= box.top - slack && drawn.bottom <= box.bottom + slack &&
                              drawn.left >= 0 && drawn.right <= width && drawn.top >= 0 && drawn.bottom <= height;
            // An expectation, not an assertion: the loop goes on after a failure, and one run
            // lists every label that runs out.
            EXPECT_TRUE(fits) << screen << ": " << wideToUtf8(label->getName()) << " \"" << wideToUtf8(text)
                              << "\" takes " << drawn.left << "," << drawn.top << "-" << drawn.right << ","
                              << drawn.bottom << " in " << box.left << "," << box.top << "-" << box.right << ","
                              << box.bottom;
        }
    }

    // Each player's name and total: one line inside its plate, running along
    // a side seat's upright plate.
    void checkNamePlates(RommeKiv& game) {
        for (int index = 0; index < game.getPlayerCount(); ++index) {
            auto* player = dynamic_cast<RommePlayerKiv*>(game.getPlayer(index));
            ASSERT_NE(player, nullptr);
            // The same plate rectangle serves to ask for the text, to place it and to judge it, so
            // all three steps speak of the same area.
            const FloatRectLRTB& plate = player->getDataRect();
            const std::wstring text = player->getPlateText(plate);
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.find(L'\n'), std::wstring::npos) << "seat " << player->getSeat() << " is not one line";
            const RECT drawn = playerTextBox(text, plate, player->getSeat());
            const int slack = 2;
            ++checked;
            EXPECT_TRUE(drawn.right > drawn.left && drawn.left >= plate.left - slack && drawn.right <= plate.right + slack &&
                        drawn.top >= plate.top - slack && drawn.bottom <= plate.bottom + slack)
                << "seat " << player->getSeat() << " \"" << wideToUtf8(text) << "\" takes " << drawn.left << ","
                << drawn.top << "-" << drawn.right << "," << drawn.bottom << " on its plate " << plate.left << ","
                << plate.top << "-" << plate.right << "," << plate.bottom;
            // Seats 2 and 3 must yield a box taller than wide, the others must not. A text 20 wide
            // and 150 high passes at seat 2 and fails at seat 0.
            const bool upright = player->getSeat() == 2 || player->getSeat() == 3;
            EXPECT_EQ(drawn.bottom - drawn.top > drawn.right - drawn.left, upright)
                << "seat " << player->getSeat() << " \"" << wideToUtf8(text) << "\" does not run along its plate";
        }
    }

    // Opens a menu by name, without the button that leads to it. The pass lets the program run on
    // once before the next press or check.
    void showMenu(const wchar_t* menu) {
        GUIMenuManagerN::instance().activateMenu(menu, -1);
        pass();
    }

    // Labels and name plates measured so far; a label shown on several screens counts each time.
    int checked = 0;
};

// Walks through the menus, the messages and then a game within a single program run, so each
// screen starts from the state the one before left behind. The callback's result tells whether
// there were menus to walk through at all.
TEST_P(TextFit, EveryTextOfEveryScreenLiesInsideItsControl) {
    const bool english = std::string(std::get<1>(GetParam())) == "en";
    const bool menusLoaded = runFromTheMainMenu({}, [&](QuendalRommeKiv& running) {
        ASSERT_EQ(D3DInterface::instance().getScreenWidth(), static_cast<unsigned>(std::get<0>(GetParam()).width));
        showMenu(L"HAUPTMENU");
        // The language is pressed before the first check, for German as well, so the measured
        // texts do not depend on the language the program starts in.
        press(english ? L"H_SpracheEnglisch" : L"H_SpracheDeutsch");
        checkScreen("main menu");
        press(L"H_Einzelspieler");
        checkScreen("solo menu");
        // The longest value of every rule row.
        for (int step = 0; step < 6; ++step)
            for (const wchar_t* row : {L"E_KIDifficulty_RIGHT", L"E_AssModus_RIGHT", L"E_AssUmDieEckeWert_RIGHT",
                                       L"E_ActivePlayerIfRoundStart_RIGHT"}) {
                press(row);
                // Six rounds over four rows make 24 checks, so each settles with 2 instead of the
                // default 60.
                checkScreen("solo menu, a rule changed", 2);
            }
        press(L"E_NamenCpuButton");
        checkScreen("computer names");
        showMenu(L"CHANGE_NAME_HUMAN_MENU");
        checkScreen("player names");
        showMenu(L"HAUPTMENU");
        press(L"H_Optionen");
        checkScreen("options, general");
        press(L"O_ReiterOptikButton");
        checkScreen("options, look");
        press(L"O_ReiterAllgButton");
        showMenu(L"USE_SETTINGS_MENU");
        checkScreen("keep the display");
        showMenu(L"WARNINGMENU");
        checkScreen("warning");
        showMenu(L"HAUPTMENU");
        press(L"H_Statistik");
        checkScreen("statistics");
        showMenu(L"HAUPTMENU");
        press(L"H_Hilfe");
        checkScreen("help");
        showMenu(L"HAUPTMENU");
        press(L"H_Credits");
        checkScreen("credits");
        showMenu(L"HAUPTMENU");
        press(L"H_Profile");
        checkScreen("profiles");
        showMenu(L"NEUES_PROFILE_MENU");
        checkScreen("new profile");
        for (const wchar_t* menu :
             {L"MULTIPLAYERMENU", L"MULTIPLAYER_HOST_CREATE_MENU", L"MULTIPLAYER_HOST_WAITCLIENTS_MENU",
              L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU", L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU",
              L"MULTIPLAYER_CLIENT_WAITSTART_MENU", L"MEHRSPIELER_MENU", L"MULTIPLAYER_WAIT_MENU",
              L"MULTIPLAYER_CONNECTION_LOST_MENU", L"MULTIPLAYER_INGAME_MENU"}) {
            // Opened by name, these multiplayer screens need no hosted table and no connection.
            showMenu(menu);
            checkScreen(wideToUtf8(menu));
        }
        MessageMenusKiv& messages = running.messages();
        for (const wchar_t* id : {L"CONNECTION_REFUSED_BY_SERVER", L"CONNECTION_TO_RELAY_HALT", L"KICKED_BY_SERVER",
                                  L"NO_CONNECTION_TO_RELAY", L"NO_INTERNET", L"NO_SERVERS_AVAILABLE", L"SERVER_CLOSED",
                                  L"VERBINDUNG_VERLOREN_SERVER", L"TISCHNAME_FEHLT", L"PROFIL_NICHT_GESPEICHERT"}) {
            // The message's id also goes into the check's label, so a failure names the message it
            // belongs to.
            messages.showOkMessage(id, L"", true);
            checkScreen("message " + wideToUtf8(id));
        }
        for (const wchar_t* id : {L"FETCH_SERVERLIST", L"WAIT_FOR_CLIENTS", L"WARTE_AUF_RELAY", L"CONNECTING"}) {
            messages.showCancelMessage(id, L"", true);
            checkScreen("message " + wideToUtf8(id));
        }
        for (const wchar_t* id : {L"DISCONNECTING", L"STARTE_NEUE_RUNDE"}) {
            messages.showWaitMessage(id, L"", true);
            checkScreen("message " + wideToUtf8(id));
        }
        showMenu(L"HAUPTMENU");
        pass(5);

        // The table against three computer players, and the round's evaluation.
        // Computer names as long as their field takes.
        for (unsigned i = 0; i < 3; ++i) NamenManagerKiv::instance().setCpuName(i, L"WWWWWWWWWWWWWWW");
        // Set before the game starts: three computer players and the user make four name plates to
        // check.
        running.rules().soloCpuPlayers = 3;
        running.startSoloGame();
        pass(120);
        checkScreen("table");
        checkNamePlates(*running.getGame());
        RommeKiv* game = running.getGame();
        ASSERT_NE(game, nullptr);
        std::vector<PlayerKiv*> players;
        for (int i = 0; i < game->getPlayerCount(); ++i) players.push_back(game->getPlayer(i));
        // The evaluation is called up directly with all players of the game, so no round has to be
        // played to its end.
        running.showAuswertung(*game, players);
        checkScreen("evaluation");
        running.endGame();
        showMenu(L"HAUPTMENU");
        pass(5);
    });
    // This skip has to precede the count below: without menus nothing may have been measured, and
    // the minimum would fail.
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    // Guards against an empty success: if no label were found shown, the loops would expect
    // nothing and the test would pass.
    EXPECT_GT(checked, 150);
}

// Builds the readable end of each instance's name, such as 1024x768_de. GoogleTest wants these
// names unique and made of letters, digits and underscores, hence the x and the underscore as
// separators.
std::string sizeAndLanguage(const ::testing::TestParamInfo<std::tuple<ScreenSize, const char*>>& info) {
    const ScreenSize size = std::get<0>(info.param);
    return std::to_string(size.width) + "x" + std::to_string(size.height) + "_" + std::get<1>(info.param);
}

// Three sizes combined with two languages give six instances, each with its own SetUp and program
// run.
INSTANTIATE_TEST_SUITE_P(Screens, TextFit,
                         ::testing::Combine(::testing::Values(ScreenSize{1024, 768}, ScreenSize{1280, 1024},
                                                              ScreenSize{1920, 1080}),
                                            ::testing::Values("de", "en")),
                         sizeAndLanguage);

} // namespace

} // namespace RommeAppTest
