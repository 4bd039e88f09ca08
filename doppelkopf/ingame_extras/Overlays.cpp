// The overlays of the in-game menu: pause, restart, save override, and the hint
// windows that several menus share.

#include "ingame_extras/IngameExtras.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "ingame/IngameFenster.h"
#include "menu/DoppelkopfBau.h"
#include "menu/HinweisOverlay.h"
#include "menu/ScreenBuilder.h"
#include "sound/TovSoundManager.h"

#include <utility>
#include <vector>

using namespace TovEngine;
using menu::pxL;
using menu::pxP;

namespace ingame_extras {

void IngameExtras::showOverlay(TovMenu* menu, const std::string& name) { app.openOverlay(menu, name); }

void IngameExtras::hideOverlay(TovMenu* menu) { app.closeOverlay(menu); }

// Without an in-game menu nothing is built. The builder object is needed just for the call; the
// windows are made for the menu passed in. The two methods below work the same way.
void IngameExtras::buildPauseOverlay() {
    if (TovMenu* menu = ingameMenu()) {
        menu::DoppelkopfBau bau(app);
        ingame::buildPauseOverlay(bau, *menu);
    }
}

void IngameExtras::buildRestartOverlay() {
    if (TovMenu* menu = ingameMenu()) {
        menu::DoppelkopfBau bau(app);
        ingame::buildRestartOverlay(bau, *menu);
    }
}

void IngameExtras::buildSaveOverrideOverlay() {
    if (TovMenu* menu = ingameMenu()) {
        menu::DoppelkopfBau bau(app);
        ingame::buildSaveOverrideOverlay(bau, *menu);
    }
}

void IngameExtras::buildHint(const std::string& overlayName, const std::string& panelName,
                             const std::string& labelName, const std::string& buttonName, const TovRect& panelP,
                             const TovRect& panelL, const char* const* menuNames, int menuCount) {
    // The menu names arrive as a bare pointer and a count and are copied into a vector, so
    // menuCount must not exceed the length of the array.
    menu::DoppelkopfBau bau(app);
    menu::buildHintOverlay(bau, *menus(), {overlayName, panelName, labelName, buttonName}, panelP, panelL,
                           std::vector<std::string>(menuNames, menuNames + menuCount));
}

void IngameExtras::buildHintOverlay() {
    // The hint is built for these four menus; a further menu needs its name here and a higher
    // count in the call.
    static const char* const kMenus[] = {"MENU_MAIN", "MENU_OPTIONS", "MENU_INGAME", "MENU_HELP"};
    buildHint("WND_OVERLAY_HINT", "PANEL_HINT", "LABEL_HINT", "BUTTON_HINT_OK", pxP(50, 250, 710, 610),
              pxL(230, 50, 790, 500), kMenus, 4);
}

void IngameExtras::buildHintBigOverlay() {
    // The same window with a larger panel, for texts of several paragraphs.
    static const char* const kMenus[] = {"MENU_MAIN", "MENU_OPTIONS", "MENU_INGAME"};
    // The help menu is not in this list, unlike that of the smaller hint, so the count is 3.
    buildHint("WND_OVERLAY_HINTBIG", "PANEL_HINTBIG", "LABEL_HINTBIG", "BUTTON_HINTBIG_OK", pxP(30, 150, 738, 870),
              pxL(130, 30, 894, 738), kMenus, 3);
}

// A null menu means the current one; if there is none either, no hint appears and no sound plays.
// With isKey the text is looked up as a localization key and literal is ignored, as when
// writeSave() passes "TEXT_SAVE_FAILED"; without it literal is shown as it stands and text is
// ignored.
void IngameExtras::showHintIn(const std::string& overlay, const std::string& labelName, const std::string& text,
                              TovMenu* menu, bool isKey, const std::string& literal) {
    TovMenu* m = menu ? menu : menus()->getCurrentMenu();
    if (!m)
        return;
    showOverlay(m, overlay);
    if (TovSoundManager* sm = app.getSoundManager())
        sm->playSound("SOUND_HINT", 1.0);
    if (auto* l = dynamic_cast<TovLabel*>(find(labelName)))
        l->setText(isKey ? this->text(text) : literal);
}

void IngameExtras::showHint(const std::string& text, TovMenu* menu, bool isKey, const std::string& literal) {
    showHintIn("WND_OVERLAY_HINT", "LABEL_HINT", text, menu, isKey, literal);
}

void IngameExtras::showHintBig(const std::string& text, TovMenu* menu, bool isKey, const std::string& literal) {
    showHintIn("WND_OVERLAY_HINTBIG", "LABEL_HINTBIG", text, menu, isKey, literal);
}

// A null menu means the current one, as in showHintIn(), so a hint opened without a menu is closed
// in the menu that is current now.
void IngameExtras::closeHint(TovMenu* menu) {
    TovMenu* m = menu ? menu : menus()->getCurrentMenu();
    // The test is for any shown window and does not ask whether it is a hint; a menu that shows
    // none is left alone.
    if (m && m->getShownWindow())
        hideOverlay(m);
}

} // namespace ingame_extras
