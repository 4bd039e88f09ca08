// A press made while the menus change never reaches a button that only slides past:
// at every frame of the change from the main menu to a page and back, in both
// orientations, a press at any button's resting place takes that button or nothing.

#include "SkatProgramTest.h"

#include "MenuChangePresses.h"

#include <tuple>

namespace {

class LurvenkoMenuChangePresses : public SkatProgram, public ::testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(LurvenkoMenuChangePresses, APressTakesTheButtonRestingThereOrNothing) {
    const bool landscape = std::get<0>(GetParam());
    start(landscape ? 1024 : 768, landscape ? 768 : 1024);
    TovTest::MenuChangePresses presses(*app, *harness);
    TovTest::expectPressesTakeTheRestingButtons(presses, TovTest::kPagesOfMainMenu[std::get<1>(GetParam())]);
}

INSTANTIATE_TEST_SUITE_P(Pages, LurvenkoMenuChangePresses, ::testing::Combine(::testing::Values(false, true), ::testing::Range(0, 5)),
                         TovTest::orientationAndPageName);

} // namespace
