// The table-background arrows of the options, opened from the main menu as a user
// does: every click steps one background, round the list like the card sets (a
// fresh profile starts near its end), and the preview shows it.

#include "ScreenWalk.h"

using namespace dkscreens;

class BackgroundArrows : public ScreenWalk {};

TEST_P(BackgroundArrows, EveryClickStepsOneBackgroundFromTheMainMenu) {
    start();
    tours().enabled = false;
    while (TovWindow* shown = tours().getShownWindow())
        go(shown->findChild("BUTTON_TUTORIAL_" + shown->name().substr(std::string("WND_OVERLAY_TUTORIAL_").size()) +
                                "_OK",
                            false));
    go("BUTTON_MAIN_OPTIONS");
    go("BUTTON_OPTIONS_TABBAR_GFX");
    TovWindow* frame = menus().findWindow("BUTTON_OPTIONS_GFX_BACKGROUND_FRAME");
    TovWindow* preview = menus().findWindow("WND_OPTIONS_GFX_BACKGROUND");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(preview, nullptr);
    // Scrolled into view with the wheel over the page, as a user does.
    TovWindow* view = menus().findWindow("SCROLLVIEW_OPTIONS_GFX");
    ASSERT_NE(view, nullptr);
    auto centreY = [&](TovWindow* w) {
        const TovRect r = w->screenContentRect(screen());
        return (r.top + r.bottom) / 2;
    };
    for (int i = 0; i < 40 && centreY(frame) > centreY(view); ++i) {
        harness->mouseMove(width / 2, height / 2);
        harness->wheel(-1);
        settle(2);
    }
    const int first = app->backgroundIndex;
    for (int step = 1; step <= 3; ++step) {
        const TovRect r = frame->screenContentRect(screen());
        clickAt(r.left + (r.right - r.left) * 0.9, (r.top + r.bottom) / 2);
        settle(10);
        EXPECT_EQ(app->backgroundIndex, (first + step) % app->backgroundCount) << "click " << step;
        ASSERT_NE(app->ingameBackgroundRegion, nullptr);
        const TovTextureRegion* shown =
            landscape ? app->ingameBackgroundRegionHori : app->ingameBackgroundRegion;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(preview->layers["normal"].texture, shown->texture) << "click " << step;
    }
    // The preview fills its frame's opening as the card-set preview's backing fills its frame.
    auto relative = [&](const char* inner, const char* outer) {
        const TovRect i = menus().findWindow(inner)->screenContentRect(screen());
        const TovRect o = menus().findWindow(outer)->screenContentRect(screen());
        return TovRect(i.left - o.left, i.top - o.top, i.right - o.left, i.bottom - o.top);
    };
    const TovRect cards = relative("WND_OPTIONS_GFX_CARDSETS_BACK", "BUTTON_OPTIONS_GFX_CARDSETS_FRAME");
    const TovRect table = relative("WND_OPTIONS_GFX_BACKGROUND", "BUTTON_OPTIONS_GFX_BACKGROUND_FRAME");
    EXPECT_NEAR(table.left, cards.left, 2.0);
    EXPECT_NEAR(table.right, cards.right, 2.0);
    EXPECT_NEAR(table.top, cards.top, 2.0);
    EXPECT_NEAR(table.bottom, cards.bottom, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Screens, BackgroundArrows, ::testing::Combine(::testing::Bool(), ::testing::Values(0)),
                         variantName);
