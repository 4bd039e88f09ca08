// Rommé started as a user starts it, on an X display of the test's own: its
// main menu and a table dealt against one computer player, looked at by their
// pixels. Where buttons lie and what they look like comes from the program's
// own packed layouts and pictures, read by the engine.
#include "ProgramRun.h"
#include "RommeProgramData.h"
#include "TexturePicture.h"
#include "TextCodec.h"
#include "XMLFile.h"

#include <filesystem>

namespace {

using namespace romme_program;
using textcodec::utf8ToWide;
using textcodec::wideToUtf8;
using TovTest::ColourSet;
using TovTest::PixelRect;
using TovTest::ScreenPicture;

PixelRect pixelRect(const FloatRect& rect) {
    return {static_cast<int>(rect.left + 0.5f), static_cast<int>(rect.top + 0.5f), static_cast<int>(rect.right + 0.5f),
            static_cast<int>(rect.bottom + 0.5f)};
}

// One button of a menu as the layout places it, with the colours of its
// own picture (plain and under the mouse) and of the panel behind it.
struct ButtonLook {
    std::string name;
    PixelRect place, caption;
    ColourSet own, behind;
};

class RommeProgram : public ProgramData {
protected:
    static void SetUpTestSuite() {
        openProgramData("romme program", "programs_romme", false,
                        {L"data\\Textures\\textures.tex", L"Data\\textures\\rects.tex"});
    }
    static void TearDownTestSuite() { closeProgramData(); }

    // The menu's buttons where the program shows them once the menu is at rest.
    static std::vector<ButtonLook> buttonsOf(const std::wstring& menu, const std::wstring& panel,
                                            std::initializer_list<const wchar_t*> names) {
        GUIMenuManagerN::instance().activateMenu(menu, -1);
        settleGui();
        ColourSet behind;
        if (GUIWindow* back = GUISystem::instance().findWindow(panel))
            behind = ColourSet(TovTest::texturePicture(back->getDrawOptions().getNormalTexture()));
        std::vector<ButtonLook> looks;
        for (const wchar_t* name : names) {
            GUIWindow* window = GUISystem::instance().findWindow(name);
            EXPECT_NE(window, nullptr) << wideToUtf8(name);
            if (!window) continue;
            ButtonLook look;
            look.name = wideToUtf8(name);
            FloatRect area;
            window->getRect(area);
            look.place = pixelRect(area);
            look.caption = look.place;
            if (GUILabel* label = labelOf(name)) {
                label->getRect(area);
                look.caption = pixelRect(area);
            }
            // The plain picture and the one blended in under the mouse.
            look.own = ColourSet(TovTest::texturePicture(window->getDrawOptions().getNormalTexture()));
            look.own.add(TovTest::texturePicture(window->getDrawOptions().getMarkTexture()));
            look.behind = behind;
            EXPECT_FALSE(look.own.empty()) << look.name << " has no picture";
            looks.push_back(look);
        }
        return looks;
    }
    // Every button's picture under its caption: a menu that has blended in.
    static bool allUnderCaptions(const ScreenPicture& picture, const std::vector<ButtonLook>& buttons) {
        for (const ButtonLook& button : buttons)
            if (!TovTest::pictureUnderCaptionFault(picture, button.name, button.caption, button.own, button.behind)
                     .empty())
                return false;
        return true;
    }
    // A click in the middle of the window, as a user aims.
    static void clickOn(TovTest::VirtualDisplay& display, const PixelRect& rect) {
        display.click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    // A profile, so the program opens on the main menu rather than asking for a name.
    static void writeProfile(const TovTest::ProgramRun& run) {
        XMLNode profile;
        ASSERT_TRUE(loadXMLNode(profile, L"<PROFILE ACTIVE_PROFIL=\"Erika\"><PROFIL NAME=\"Erika\"/></PROFILE>", 1));
        std::filesystem::create_directories(run.home + "/Romme");
        ASSERT_TRUE(saveXMLNode(profile.name.empty() ? *profile.children.at(0) : profile,
                                utf8ToWide(run.home + "/Romme/profile.prf")));
    }
};

TEST_F(RommeProgram, MainMenuAndATableAgainstOneComputerPlayerLieInTheWindow) {
    const std::vector<ButtonLook> mainButtons =
        buttonsOf(L"HAUPTMENU", L"H_Hauptmenue",
                  {L"H_Einzelspieler", L"H_Multiplayer", L"H_Profile", L"H_Optionen", L"H_Statistik", L"H_Hilfe",
                   L"H_Credits", L"B_BeendenButton"});
    const std::vector<ButtonLook> soloButtons =
        buttonsOf(L"EINZELSPIELER_MENU", L"E_EinzelspielerMenue", {L"E_Abbrechen", L"E_Start"});
    ASSERT_EQ(mainButtons.size(), 8u);
    ASSERT_EQ(soloButtons.size(), 2u);

    TovTest::ProgramRun run("romme", screenWidth, screenHeight);
    ASSERT_TRUE(run.display.ready()) << run.display.error();
    ASSERT_NO_FATAL_FAILURE(writeProfile(run));
    ASSERT_TRUE(run.start(CG_BINARY_DIR "/bin/romme/romme", {}, {}));

    // The intro plays, the splash loads, the main menu blends in and rests; on
    // a busy machine the splash can stand still for a while first.
    ScreenPicture menu = run.stillPicture(std::chrono::seconds(40), [&](const ScreenPicture& picture) {
        return allUnderCaptions(picture, mainButtons);
    });
    ASSERT_FALSE(menu.empty()) << "no still main menu\n" << run.program.output();
    run.keep(menu, "main_menu");
    run.expectFilled(menu, "main menu");
    for (const ButtonLook& button : mainButtons)
        run.expectPictureUnderCaption(menu, button.name, button.caption, button.own, button.behind);

    // One computer player is the default of the solo menu.
    clickOn(run.display, mainButtons[0].place);
    ScreenPicture solo = run.stillPicture(std::chrono::seconds(20), [&](const ScreenPicture& picture) {
        return allUnderCaptions(picture, soloButtons);
    });
    ASSERT_FALSE(solo.empty()) << "no still solo menu";
    run.keep(solo, "solo_menu");
    for (const ButtonLook& button : soloButtons)
        run.expectPictureUnderCaption(solo, button.name, button.caption, button.own, button.behind);
    clickOn(run.display, soloButtons[1].place);
    // Out of the way of the cards before the table is looked at.
    run.display.moveMouse(screenWidth / 2, screenHeight / 2);
    // The stock lies in the top left corner, the discard pile in the top right
    // one, the user's hand along the bottom.
    const int width = screenWidth, height = screenHeight;
    const PixelRect stock{0, 0, width / 3, height / 2}, discard{2 * width / 3, 0, width, height / 2},
        hand{0, 2 * height / 3, width, height};
    // Setting up the table can take seconds on a busy machine, with the solo
    // menu standing still meanwhile.
    const ScreenPicture table = run.stillPicture(std::chrono::seconds(40), [&](const ScreenPicture& picture) {
        return TovTest::ProgramRun::hasCard(picture, stock) && TovTest::ProgramRun::hasCard(picture, hand);
    });
    ASSERT_FALSE(table.empty()) << "no still table";
    run.keep(table, "table");
    run.expectFilled(table, "table");
    run.expectCardInside(table, "the stock", stock);
    run.expectCardInside(table, "the user's hand", hand);
    // The deal turns no card up: the discard pile holds one only once the
    // opener has discarded, which the user does when the user opens.
    if (TovTest::ProgramRun::hasCard(table, discard))
        run.expectCardInside(table, "the discard pile", discard);
}

// The user left the pointer where "Beenden" comes to lie, started the program
// and clicks once the main menu is there, without moving first.
TEST_F(RommeProgram, AClickBeforeAnyMotionActsWhereThePointerRests) {
    const std::vector<ButtonLook> mainButtons =
        buttonsOf(L"HAUPTMENU", L"H_Hauptmenue",
                  {L"H_Einzelspieler", L"H_Multiplayer", L"H_Profile", L"H_Optionen", L"H_Statistik", L"H_Hilfe",
                   L"H_Credits", L"B_BeendenButton"});
    ASSERT_EQ(mainButtons.size(), 8u);
    const PixelRect quit = mainButtons.back().place;

    TovTest::ProgramRun run("romme", screenWidth, screenHeight);
    ASSERT_TRUE(run.display.ready()) << run.display.error();
    ASSERT_NO_FATAL_FAILURE(writeProfile(run));
    run.display.moveMouse((quit.left + quit.right) / 2, (quit.top + quit.bottom) / 2);
    ASSERT_TRUE(run.start(CG_BINARY_DIR "/bin/romme/romme", {}, {}));
    const ScreenPicture menu = run.stillPicture(std::chrono::seconds(40), [&](const ScreenPicture& picture) {
        return allUnderCaptions(picture, mainButtons);
    });
    ASSERT_FALSE(menu.empty()) << "no still main menu\n" << run.program.output();

    run.display.clickInPlace();
    EXPECT_TRUE(TovTest::waitUntil([&] { return !run.program.running(); }, std::chrono::seconds(20)))
        << "the click on \"Beenden\" did not end the program";
}

} // namespace
