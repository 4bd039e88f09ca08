// The credits: three texts from the language tables and a picture by language.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "menu/DoppelkopfBau.h"
#include "menu/KontoMenus.h"

using namespace TovEngine;

void QuendalDoppelkopfNeuApplication::buildCreditsMenu() {
    menu::DoppelkopfBau bau(*this);
    // The picture follows the language the program started in.
    if (!menu::buildCreditsMenu(bau, *menuManager,
                                {{"_ger", "IMAGE_COPYRIGHT_GER"}, {"_eng", "IMAGE_COPYRIGHT_ENG"}},
                                localization->getLanguage()))
        return;
    registerButton("BUTTON_CREDITS_OK", [this](TovButton&) { switchToMenu("MENU_MAIN"); });
}
