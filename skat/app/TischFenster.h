#pragma once
// The Lurvenko card table's shared windows beside the evaluation and the
// match-finished window: pause, restart and save-override overlays, score-table,
// last-trick and chat windows, built into MENU_INGAME and its WND_INGAME.

#include "core/TovGeometry.h"
#include "ingame/IngameFenster.h"

class LurvenkoApplication;

namespace TovEngine {
class TovMenu;
}

namespace skattisch {

// Builds every window above; false (nothing built) without MENU_INGAME or WND_INGAME.
bool buildTischFenster(LurvenkoApplication& app);

// Where seat 0 (the user, bottom), 1 (left) and 2 (right) put their card in the
// last-trick window, as screen fractions.
TovEngine::TovPoint letzterStichPlatz(int seat, bool landscape);

// Where the evaluation, and the score table and the match-finished window, lie: between
// the opponents' windows, below their names, and clear of the Skat fanned out for the
// evaluation.
ingame::PanelPlatz auswertungPlatz();
ingame::PanelPlatz tabellenPlatz();

// The score table (bound to the running match, names in the header) and the chat.
void openScoreTable(LurvenkoApplication& app);
void closeScoreTable(LurvenkoApplication& app);
void toggleChat(LurvenkoApplication& app);
// Handlers of the windows above; the table's own buttons are the application's.
void registerTischKnoepfe(LurvenkoApplication& app);

} // namespace skattisch
