#pragma once
// The part of a Doppelkopf or Lurvenko program run that both share: their
// main menu, whose buttons' looks the test took from the program's own menus,
// and a deal started from it.
#include "ProgramRun.h"
#include "SdlMenuLooks.h"

#include <algorithm>

namespace TovTest {

// Every button's picture lies in its place.
inline std::function<bool(const ScreenPicture&)> showsButtons(const std::vector<SdlButtonLook>& buttons) {
    return [&buttons](const ScreenPicture& picture) {
        for (const SdlButtonLook& button : buttons)
            if (!pictureInPlaceFault(picture, button.name, button.place, button.picture).empty()) return false;
        return true;
    };
}

// The main menu fills the window with every button in place; a click on
// "Neues Spiel" then deals, and the user's hand lies inside the window.
inline void expectMenuThenDealtHand(ProgramRun& run, const std::vector<SdlButtonLook>& buttons,
                                    std::chrono::seconds menuWait) {
    const int screenWidth = run.display.width(), screenHeight = run.display.height();
    const ScreenPicture menu = run.stillPicture(menuWait, showsButtons(buttons));
    ASSERT_FALSE(menu.empty()) << "no still main menu\n" << run.program.output();
    run.keep(menu, "main_menu");
    run.expectFilled(menu, "main menu");
    for (const SdlButtonLook& button : buttons)
        EXPECT_EQ(pictureInPlaceFault(menu, button.name, button.place, button.picture), "");

    const auto start = std::find_if(buttons.begin(), buttons.end(),
                                    [](const auto& b) { return b.name == "BUTTTON_MAIN_SINGLEPLAYER"; });
    ASSERT_NE(start, buttons.end());
    run.display.click((start->place.left + start->place.right) / 2, (start->place.top + start->place.bottom) / 2);
    run.display.moveMouse(screenWidth - 1, 0);
    // The deal lays the cards in piles first and then opens the user's hand.
    const PixelRect handArea{0, screenHeight / 2, screenWidth, screenHeight};
    const ScreenPicture table = run.stillPicture(
        std::chrono::seconds(40), [&](const ScreenPicture& picture) { return run.hasCard(picture, handArea); });
    ASSERT_FALSE(table.empty()) << "no still table\n" << run.program.output();
    run.keep(table, "table");
    run.expectFilled(table, "table");
    run.expectCardInside(table, "the user's hand", handArea);
}

} // namespace TovTest
