// The statistics screen: the current profile's figures as one text, and resetting them.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "menu/DoppelkopfBau.h"
#include "menu/KontoMenus.h"
#include "menu/StatistikText.h"
#include "model/EngineBruecke.h"
#include "profile/ProfilManager.h"

using namespace TovEngine;

// Builds the statistics screen, connects its buttons and fills in the current profile's figures.
// Deleting goes through an overlay: the first button only opens it, and its yes button does the
// reset. The text is a snapshot, so refreshStatisticsText has to be called whenever the figures
// change or the screen is about to be shown. If the builder returns null, the registered menu is
// looked up and nothing is connected again.
void QuendalDoppelkopfNeuApplication::buildStatisticsMenu() {
    menu::DoppelkopfBau bau(*this);
    menuStatistics = menu::buildStatisticsMenu(bau, *menuManager);
    if (!menuStatistics) {
        menuStatistics = menuManager->findMenu("MENU_STATISTICS");
        return;
    }

    registerButton("BUTTON_STATS_OK", [this](TovButton&) { switchToMenu("MENU_MAIN"); });
    registerButton("BUTTON_STATS_DELETE", [this](TovButton&) { openOverlay(menuStatistics, "WND_OVERLAY_STATS_DELETE"); });
    registerButton("BUTTON_STATS_DELETE_NO", [this](TovButton&) { closeOverlay(menuStatistics); });
    registerButton("BUTTON_STATS_DELETE_YES", [this](TovButton&) {
        if (profile::ProfilDaten* p = currentProfil())
            p->resetStatistik();
        closeOverlay(menuStatistics);
        // The label still holds the old figures after the reset, so the text is built anew.
        refreshStatisticsText();
    });
}

// The overlay belongs to menuStatistics, so buildStatisticsMenu has to run first.
void QuendalDoppelkopfNeuApplication::buildStatisticsDeleteOverlay() {
    menu::DoppelkopfBau bau(*this);
    menu::buildStatisticsDeleteOverlay(bau, *menuManager, menuStatistics);
}

// Collects the figures, formats them and puts the text into the screen. Without a profile or a
// menu manager the old text stays.
void QuendalDoppelkopfNeuApplication::refreshStatisticsText() {
    profile::ProfilDaten* p = currentProfil();
    if (!p || !menuManager)
        return;
    // The default name reads as on the table, in the chosen language.
    const std::string name = model::engineSpielerName(localization, p->spielerOptionen.getPlayerName(0),
                                                      localization->getLanguage());
    const menu::StatistikWerte werte = menu::statistikWerte(name, p->statistik);
    // The layout comes from the language table; the language number goes along to pick the
    // built-in layout if that text fails the check.
    menu::showStatisticsText(*menuManager, menu::formatStatistik(localization->getText("TEXT_STATISTIK_INHALT"),
                                                                 werte, localization->getLanguage()));
}
