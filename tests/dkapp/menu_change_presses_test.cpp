// A press made while the menus change never reaches a button that only slides past:
// at every frame of the change from the main menu to a page and back, in both
// orientations, a press at any button's resting place takes that button or nothing.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "MenuChangePresses.h"
#include "TestHarness.h"
#include "../support/DkProgramFolder.h"
#include "../support/DkScreens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <tuple>

namespace {

class DkMenuChangePresses : public ::testing::TestWithParam<std::tuple<bool, int>> {
protected:
    void SetUp() override {
        if (!folder.enter("dkapp-presses"))
            GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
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

    TovTest::DkProgramFolder folder;
    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
};

TEST_P(DkMenuChangePresses, APressTakesTheButtonRestingThereOrNothing) {
    const bool landscape = std::get<0>(GetParam());
    std::filesystem::create_directories(folder.userFolder);
    TovTest::writeAnimatedMenusProfile(folder.userFolder);
    app = std::make_unique<QuendalDoppelkopfNeuApplication>(
        TovTest::headlessSettings(landscape ? 1024 : 768, landscape ? 768 : 1024));
    harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
    TovTest::MenuChangePresses presses(*app, *harness);
    harness->frame(16);
    TovTest::expectPressesTakeTheRestingButtons(presses, TovTest::kPagesOfMainMenu[std::get<1>(GetParam())]);
}

INSTANTIATE_TEST_SUITE_P(Pages, DkMenuChangePresses, ::testing::Combine(::testing::Values(false, true), ::testing::Range(0, 5)),
                         TovTest::orientationAndPageName);

} // namespace
