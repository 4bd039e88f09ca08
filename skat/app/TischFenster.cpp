#include "app/TischFenster.h"

#include "app/LurvenkoApplication.h"
#include "app/LurvenkoBau.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "ingame/IngameFenster.h"

using namespace TovEngine;

namespace skattisch {

TovPoint letzterStichPlatz(int seat, bool landscape) {
    // Left, own and right card side by side; the own one a band lower, as at the table.
    static const int kPlatz[3] = {1, 0, 2};
    const int s = seat < 0 ? 0 : seat > 2 ? 2 : seat;
    const double u = (kPlatz[s] - 1) * 0.25;
    const double d = s == 0 ? 0.04 : 0.0;
    if (landscape)
        return TovPoint(u * 0.6 + 0.5, d * 1.2 + 0.465);
    return TovPoint(u * 0.75 + 0.5, d + 0.42);
}

bool buildTischFenster(LurvenkoApplication& app) {
    TovMenuManager* menus = app.getMenuManager();
    TovMenu* ingame = menus ? menus->findMenu("MENU_INGAME") : nullptr;
    TovWindow* root = menus ? menus->findWindow("WND_INGAME") : nullptr;
    if (!ingame || !root)
        return false;
    LurvenkoBau bau(app);
    ingame::buildPunkteTabelleWindow(bau, *root, 3, "TEXT_ROUND_SHORTCUT");
    // The names: the user's row below the others'.
    ingame::buildLetzterStichWindow(bau, *root, ingame::LetzterStichSitze{3, letzterStichPlatz, {1, 0, 0}});
    ingame::buildChatWindow(bau, *root);
    ingame::buildSaveOverrideOverlay(bau, *ingame);
    ingame::buildPauseOverlay(bau, *ingame);
    ingame::buildRestartOverlay(bau, *ingame);
    return true;
}

} // namespace skattisch
