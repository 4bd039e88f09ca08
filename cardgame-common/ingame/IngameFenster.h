#pragma once
// The windows of the card table both card programs share: the pause, restart and
// save-override overlays, the evaluation, match-finished, score-table, last-trick
// and chat windows. The programs differ in seat count, design fonts and label
// style (through the builder), and in where the last trick's cards and the
// sliding panels lie.

#include "core/TovGeometry.h"

#include <functional>
#include <string>
#include <vector>

namespace TovEngine {
struct TovRenderContext;
class TovMenu;
class TovWindow;
} // namespace TovEngine

namespace menu {
class BildschirmBau;
}

namespace ingame {

// Overlays, registered on the in-game menu.
void buildPauseOverlay(menu::BildschirmBau& bau, TovEngine::TovMenu& ingameMenu);
void buildRestartOverlay(menu::BildschirmBau& bau, TovEngine::TovMenu& ingameMenu);
void buildSaveOverrideOverlay(menu::BildschirmBau& bau, TovEngine::TovMenu& ingameMenu);

// Where a panel that slides in from above lies while shown, as screen fractions in
// each orientation. Each table places it where it hides none of its own windows.
struct PanelPlatz {
    TovEngine::TovRect portrait;
    TovEngine::TovRect landscape;
};

// The deal's evaluation: headlines, the two parties' columns, close and save.
// withCalculation adds the scrolling calculation text (LABEL_INGAME_AUSWERTUNG_TEXT0
// inside SCROLLVIEW_INGAME_AUSWERTUNG_RECHNUNG); without it TEXT0 is a plain line.
void buildAuswertungWindow(menu::BildschirmBau& bau, TovEngine::TovWindow& ingameRoot, bool withCalculation,
                           const PanelPlatz& platz);
void buildPartyFinishedWindow(menu::BildschirmBau& bau, TovEngine::TovWindow& ingameRoot, const PanelPlatz& platz);

// The score table with a game-number column (its title from roundKey) and one
// literal name column per seat, sharing the width the four columns of a
// four-seat table take.
void buildPunkteTabelleWindow(menu::BildschirmBau& bau, TovEngine::TovWindow& ingameRoot, int seatCount,
                              const std::string& roundKey, const PanelPlatz& platz);

// Where the last trick's cards lie, as screen fractions per seat and orientation,
// and the band of each seat's name row below them (0 = top).
struct LetzterStichSitze {
    int seatCount = 4;
    std::function<TovEngine::TovPoint(int seat, bool landscape)> platz;
    std::vector<int> namenReihe;
};
// The panel frames the cards; the returned window holds it (add the card drawer to it).
TovEngine::TovWindow* buildLetzterStichWindow(menu::BildschirmBau& bau, TovEngine::TovWindow& ingameRoot,
                                              const LetzterStichSitze& sitze);

void buildChatWindow(menu::BildschirmBau& bau, TovEngine::TovWindow& ingameRoot);
// Sizes the chat list (rebuilt from its record) to its text as drawn on the screen of the
// context, and on that screen turned for the other orientation, and shows its last lines.
// chatWindow: WND_INGAME_CHAT or a window holding it.
void fitChatList(TovEngine::TovWindow& chatWindow, const TovEngine::TovRenderContext& context);

} // namespace ingame
