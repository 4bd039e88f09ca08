#pragma once
// The Lurvenko card table's shared windows: pause, restart and save-override
// overlays, evaluation, match-finished, score-table, last-trick and chat
// windows, built into MENU_INGAME and its WND_INGAME once those exist.

#include "core/TovGeometry.h"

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

// After the match was put into the current profile: writes the profiles and tells
// the user on the given menu whether the match is saved. Returns whether it is.
bool writeSaveAndTell(LurvenkoApplication& app, TovEngine::TovMenu* menu);

} // namespace skattisch
