// Doppelkopf started as a user starts it, on an X display of the test's own:
// its main menu and a dealt table, looked at by their pixels. Where the
// buttons lie and what they look like comes from the program's own menus,
// built headless at the same screen size.
#include "../SdlProgramRun.h"
#include "../../support/DkProgramFolder.h"
#include "app/ProgramScreens.h"
#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/TutorialManager.h"
#include "gui/TovTutorialManager.h"

namespace {

constexpr int screenWidth = 1024, screenHeight = 768;

struct FirstStart {
    // The welcome tour a fresh user meets first: its switch and its OK.
    TovTest::PixelRect tourSwitch, tourOk;
    TovTest::ScreenPicture tourOkPicture;
    std::vector<TovTest::SdlButtonLook> buttons;
};

TovTest::PixelRect placeOf(TovEngine::TovWindow* window) {
    if (!window) return {};
    const TovEngine::TovRect r =
        window->screenContentRect(TovEngine::TovRect(0.f, 0.f, float(screenWidth), float(screenHeight)));
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

int middle(int from, int to) { return (from + to) / 2; }

FirstStart firstStart() {
    TovTest::DkProgramFolder folder;
    if (!folder.enter("programs-dk-layout")) return {};
    FirstStart seen;
    registerProgramScreens();
    {
        TovTest::FakeClock clock;
        QuendalDoppelkopfNeuApplication app(TovTest::headlessSettings(screenWidth, screenHeight));
        TovTest::TestHarness harness(app, &clock);
        harness.frames(120, 16); // every blend of the first start ends
        if (TovEngine::TovWindow* tour = app.tutorialManager->getShownWindow()) {
            const std::string suffix = tour->name().substr(std::string("WND_OVERLAY_TUTORIAL_").size());
            seen.tourSwitch = placeOf(tour->findChild("TOGGLEBUTTON_TUTORIAL_" + suffix + "_ENABLE", false));
            TovEngine::TovWindow* ok = tour->findChild("BUTTON_TUTORIAL_" + suffix + "_OK", false);
            seen.tourOk = placeOf(ok);
            if (ok && ok->layers.count("normal"))
                seen.tourOkPicture = TovTest::layerPicture(app.getRenderer(), ok->layers.at("normal"));
            harness.click(middle(seen.tourSwitch.left, seen.tourSwitch.right),
                          middle(seen.tourSwitch.top, seen.tourSwitch.bottom));
            harness.frames(6, 16);
            harness.click(middle(seen.tourOk.left, seen.tourOk.right), middle(seen.tourOk.top, seen.tourOk.bottom));
            harness.frames(60, 16);
        }
        seen.buttons = TovTest::shownButtons(app);
        harness.finish();
    }
    folder.leave();
    return seen;
}

TEST(DoppelkopfProgram, MainMenuAndADealtTableFillTheWindow) {
    if (!std::filesystem::exists(TovTest::DkProgramFolder::workDir() + "/doppelkopf.gob"))
        GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
    const FirstStart expected = firstStart();
    ASSERT_GE(expected.buttons.size(), 6u);
    ASSERT_FALSE(expected.tourOkPicture.empty()) << "a fresh user is welcomed by a tour";

    TovTest::ProgramRun run("doppelkopf", screenWidth, screenHeight);
    ASSERT_TRUE(run.display.ready()) << run.display.error();
    // The intro is left out by its switch: the test looks at the menus.
    ASSERT_TRUE(run.start(CG_BINARY_DIR "/bin/doppelkopf/doppelkopf", {"--no-intro"}, {}));
    run.display.moveMouse(screenWidth - 1, 0);
    const auto tourShown = [&](const TovTest::ScreenPicture& picture) {
        return TovTest::pictureInPlaceFault(picture, "tour OK", expected.tourOk, expected.tourOkPicture).empty();
    };
    const TovTest::ScreenPicture welcome = run.stillPicture(std::chrono::seconds(40), tourShown);
    ASSERT_FALSE(welcome.empty()) << "no still first screen\n" << run.program.output();
    run.keep(welcome, "welcome");
    const TovTest::PixelRect& tourSwitch = expected.tourSwitch;
    run.display.click(middle(tourSwitch.left, tourSwitch.right), middle(tourSwitch.top, tourSwitch.bottom));
    run.display.click(middle(expected.tourOk.left, expected.tourOk.right),
                      middle(expected.tourOk.top, expected.tourOk.bottom));
    run.display.moveMouse(screenWidth - 1, 0);

    TovTest::expectMenuThenDealtHand(run, expected.buttons, std::chrono::seconds(20));
}

} // namespace
