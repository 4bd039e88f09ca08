// A press made while the menus change never reaches a button that only slides past:
// at every frame of each change between the main menu and its pages, in both
// orientations, a press at any button's resting place takes that button or nothing.

#include "SkatProgramTest.h"

#include "MenuChangePresses.h"

namespace {

class LurvenkoMenuChangePresses : public SkatProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(LurvenkoMenuChangePresses, APressTakesTheButtonRestingThereOrNothing) {
    const bool landscape = GetParam();
    start(landscape ? 1024 : 768, landscape ? 768 : 1024);
    TovTest::MenuChangePresses presses(*app, *harness);
    ASSERT_TRUE(presses.settle(1000));
    ASSERT_EQ(presses.currentMenu(), "MENU_MAIN");
    const struct {
        const char* opener;
        const char* page;
        const char* back;
    } pages[] = {{"BUTTON_MAIN_CREDITS", "MENU_CREDITS", "BUTTON_CREDITS_OK"},
                 {"BUTTON_MAIN_HELP", "MENU_HELP", "BUTTON_HELP_OK"},
                 {"BUTTON_MAIN_STATS", "MENU_STATISTICS", "BUTTON_STATS_OK"},
                 {"BUTTON_MAIN_ACCOUNT", "MENU_ACCOUNT", "BUTTON_ACCOUNT_OK"},
                 {"BUTTON_MAIN_OPTIONS", "MENU_OPTIONS", "BUTTON_OPTIONS_CANCEL"}};
    for (const auto& p : pages) {
        const std::vector<std::string> faults = presses.checkPage(p.opener, p.page, p.back);
        std::string shown;
        for (size_t i = 0; i < faults.size() && i < 8; ++i)
            shown += "\n  " + faults[i];
        EXPECT_TRUE(faults.empty()) << faults.size() << " presses went astray around " << p.page << shown;
        ASSERT_EQ(presses.currentMenu(), "MENU_MAIN");
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, LurvenkoMenuChangePresses, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Landscape" : "Portrait");
                         });

} // namespace
