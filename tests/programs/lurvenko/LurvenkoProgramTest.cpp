// Lurvenko started as a user starts it, on an X display of the test's own:
// its main menu and a dealt table, looked at by their pixels. Where the
// buttons lie and what they look like comes from the program's own menus,
// built headless at the same screen size.
#include "../SdlProgramRun.h"
#include "app/LurvenkoApplication.h"
#include "model/SkatProfil.h"

namespace {

constexpr int screenWidth = 1024, screenHeight = 768;
const std::string programFolder = CG_BINARY_DIR "/bin/lurvenko";

std::vector<TovTest::SdlButtonLook> mainMenuButtons() {
    const std::filesystem::path oldDir = std::filesystem::current_path();
    std::filesystem::current_path(programFolder);
    const std::string home = TovTest::makeTempDir("programs-lurvenko-layout");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    profile::SkatProfilManager::destroyInstance();
    std::vector<TovTest::SdlButtonLook> looks;
    {
        TovTest::FakeClock clock;
        LurvenkoApplication app(
            TovTest::headlessSettings(screenWidth, screenHeight, TovEngine::TovApplicationSettings::lurvenko()));
        TovTest::TestHarness harness(app, &clock);
        harness.frames(120, 16); // every blend of the first start ends
        looks = TovTest::shownButtons(app);
        harness.finish();
    }
    profile::SkatProfilManager::destroyInstance();
    std::filesystem::current_path(oldDir);
    return looks;
}

TEST(LurvenkoProgram, MainMenuAndADealtTableFillTheWindow) {
    if (!std::filesystem::exists(programFolder + "/skat.gob"))
        GTEST_SKIP() << "data archive not built (target skat-data)";
    const std::vector<TovTest::SdlButtonLook> buttons = mainMenuButtons();
    ASSERT_GE(buttons.size(), 6u);

    TovTest::ProgramRun run("lurvenko", screenWidth, screenHeight);
    ASSERT_TRUE(run.display.ready()) << run.display.error();
    ASSERT_TRUE(run.start(programFolder + "/lurvenko", {}, {}));
    run.display.moveMouse(screenWidth - 1, 0);
    TovTest::expectMenuThenDealtHand(run, buttons, std::chrono::seconds(40));
}

} // namespace
