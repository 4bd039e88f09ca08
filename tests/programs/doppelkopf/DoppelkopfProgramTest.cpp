// Doppelkopf started as a user starts it, on an X display of the test's own:
// its main menu and a dealt table, looked at by their pixels. Where the
// buttons lie and what they look like comes from the program's own menus,
// built headless at the same screen size.
#include "../ProgramRun.h"
#include "SdlMenuLooks.h"
#include "../../support/DkProgramFolder.h"
#include "app/QuendalDoppelkopfNeuApplication.h"

namespace {

constexpr int screenWidth = 1024, screenHeight = 768;

std::vector<TovTest::SdlButtonLook> mainMenuButtons() {
    TovTest::DkProgramFolder folder;
    if (!folder.enter("programs-dk-layout")) return {};
    std::vector<TovTest::SdlButtonLook> looks;
    {
        TovTest::FakeClock clock;
        QuendalDoppelkopfNeuApplication app(TovTest::headlessSettings(screenWidth, screenHeight));
        TovTest::TestHarness harness(app, &clock);
        harness.frames(120, 16); // every blend of the first start ends
        looks = TovTest::captionedButtons(app);
        harness.finish();
    }
    folder.leave();
    return looks;
}

TEST(DoppelkopfProgram, MainMenuAndADealtTableFillTheWindow) {
    if (!std::filesystem::exists(TovTest::DkProgramFolder::workDir() + "/doppelkopf.gob"))
        GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
    const std::vector<TovTest::SdlButtonLook> buttons = mainMenuButtons();
    ASSERT_EQ(buttons.size(), 8u);

    TovTest::ProgramRun run("doppelkopf", screenWidth, screenHeight);
    ASSERT_TRUE(run.display.ready()) << run.display.error();
    // The intro is left out by its switch: the test looks at the menus.
    ASSERT_TRUE(run.start(CG_BINARY_DIR "/bin/doppelkopf/doppelkopf", {"--no-intro"}, {}));
    run.display.moveMouse(screenWidth - 1, 0);
    const TovTest::ScreenPicture menu = run.stillPicture();
    ASSERT_FALSE(menu.empty()) << "no still main menu\n" << run.program.output();
    run.keep(menu, "main_menu");
    run.expectFilled(menu, "main menu");
    for (const TovTest::SdlButtonLook& button : buttons)
        run.expectPictureUnderCaption(menu, button.name, button.caption, button.own, button.behind);

    const auto start = std::find_if(buttons.begin(), buttons.end(),
                                    [](const auto& b) { return b.name == "BUTTTON_MAIN_SINGLEPLAYER"; });
    ASSERT_NE(start, buttons.end());
    run.display.click((start->place.left + start->place.right) / 2, (start->place.top + start->place.bottom) / 2);
    run.display.moveMouse(screenWidth - 1, 0);
    const TovTest::ScreenPicture table = run.stillPicture();
    ASSERT_FALSE(table.empty()) << "no still table\n" << run.program.output();
    run.keep(table, "table");
    run.expectFilled(table, "table");
    run.expectCardInside(table, "the user's hand", {0, screenHeight / 2, screenWidth, screenHeight});
}

} // namespace
