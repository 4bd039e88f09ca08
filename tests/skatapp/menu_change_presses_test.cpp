// A press made while the menus change never reaches a button that only slides past:
// at every frame of the change from the main menu to a page and back, in both
// orientations, a press at any button's resting place takes that button or nothing.

#include "SkatProgramTest.h"

#include "MenuChangePresses.h"

#include <tuple>

namespace {

struct PageOfMainMenu {
    const char* opener;
    const char* page;
    const char* back;
};
const PageOfMainMenu kPagesOfMainMenu[] = {{"BUTTON_MAIN_CREDITS", "MENU_CREDITS", "BUTTON_CREDITS_OK"},
                                                {"BUTTON_MAIN_HELP", "MENU_HELP", "BUTTON_HELP_OK"},
                                                {"BUTTON_MAIN_STATS", "MENU_STATISTICS", "BUTTON_STATS_OK"},
                                                {"BUTTON_MAIN_ACCOUNT", "MENU_ACCOUNT", "BUTTON_ACCOUNT_OK"},
                                                {"BUTTON_MAIN_OPTIONS", "MENU_OPTIONS", "BUTTON_OPTIONS_CANCEL"}};

class LurvenkoMenuChangePresses : public SkatProgram, public ::testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(LurvenkoMenuChangePresses, APressTakesTheButtonRestingThereOrNothing) {
    const bool landscape = std::get<0>(GetParam());
    start(landscape ? 1024 : 768, landscape ? 768 : 1024);
    TovTest::MenuChangePresses presses(*app, *harness);
    ASSERT_TRUE(presses.settle(1000));
    ASSERT_EQ(presses.currentMenu(), "MENU_MAIN");
    const PageOfMainMenu& p = kPagesOfMainMenu[std::get<1>(GetParam())];
    const std::vector<std::string> faults = presses.checkPage(p.opener, p.page, p.back);
    std::string shown;
    for (size_t i = 0; i < faults.size() && i < 8; ++i)
        shown += "\n  " + faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " presses went astray" << shown;
    EXPECT_EQ(presses.currentMenu(), "MENU_MAIN");
}

INSTANTIATE_TEST_SUITE_P(Pages, LurvenkoMenuChangePresses, ::testing::Combine(::testing::Values(false, true), ::testing::Range(0, 5)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             const std::string page = kPagesOfMainMenu[std::get<1>(info.param)].page;
                             return std::string(std::get<0>(info.param) ? "Landscape" : "Portrait") + page.substr(5);
                         });

} // namespace
