// The statistics screen: the current profile's figures as one text, and resetting them.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "menu/PanelRahmen.h"
#include "menu/ScreenBuilder.h"
#include "menu/StatistikText.h"
#include "profile/ProfilManager.h"

using namespace TovEngine;

void QuendalDoppelkopfNeuApplication::buildStatisticsMenu() {
    menuStatistics = new TovMenu("MENU_STATISTICS");
    if (!menuManager->addMenu(menuStatistics)) {
        delete menuStatistics;
        menuStatistics = menuManager->findMenu("MENU_STATISTICS");
        return;
    }
    TovWindow* panel = menu::buildPanelScreen(
        *this, menuStatistics,
        {"WND_STATS", "WND_STATS_2", "FRAME_STATS_LINE_HEADLINE", "LABEL_STATS_HEADLINE", "TEXT_HEADLINE_STATS"});
    menu::addPanelButton(*this, panel, "BUTTON_STATS_DELETE", "BUTTON_DELETE", menu::deleteButtonD1(),
                         menu::deleteButtonD0P(), menu::deleteButtonD0L());
    menu::addPanelButton(*this, panel, "BUTTON_STATS_OK", "BUTTON_OPTIONS_OK", menu::okButtonD1(),
                         menu::okButtonD0P(), menu::okButtonD0L());
    TovLabel* text = createTextLabel(TovRect(0.1458333f, 0.09765625f, 0.7630208f, 0.8105469f),
                                     TovRect(0.15625f, 0.14f, 0.8398438f, 0.8072917f), 0, TovColor(1, 1, 1),
                                     "LABEL_STATS", "");
    text->setUseLiteralText(true);
    text->font = fontManager->findFont("FONT_TEXT2_SMALL_DESIGN0");
    panel->addChild(text);

    registerButton("BUTTON_STATS_OK", [this](TovButton&) { switchToMenu("MENU_MAIN"); });
    registerButton("BUTTON_STATS_DELETE", [this](TovButton&) { openOverlay(menuStatistics, "WND_OVERLAY_STATS_DELETE"); });
    registerButton("BUTTON_STATS_DELETE_NO", [this](TovButton&) { closeOverlay(menuStatistics); });
    registerButton("BUTTON_STATS_DELETE_YES", [this](TovButton&) {
        if (profile::ProfilDaten* p = currentProfil())
            p->resetStatistik();
        closeOverlay(menuStatistics);
        refreshStatisticsText();
    });
}

void QuendalDoppelkopfNeuApplication::buildStatisticsDeleteOverlay() {
    if (!menuStatistics)
        return;
    menu::buildQuestionOverlay(*this, menuStatistics, "WND_OVERLAY_STATS_DELETE", "PANEL_STATS_DELETE",
                               "LABEL_STATS_DELETE", "TEXT_STATS_DELETE", "BUTTON_STATS_DELETE_NO",
                               "BUTTON_STATS_DELETE_YES");
}

void QuendalDoppelkopfNeuApplication::refreshStatisticsText() {
    profile::ProfilDaten* p = currentProfil();
    if (!p || !menuManager)
        return;
    auto* label = dynamic_cast<TovLabel*>(menuManager->findWindow("LABEL_STATS"));
    if (!label)
        return;
    const menu::StatistikWerte werte = menu::statistikWerte(p->spielerOptionen.getPlayerName(0), p->statistik);
    label->setText(menu::formatStatistik(localization->getText("TEXT_STATISTIK_INHALT"), werte,
                                         localization->getLanguage()));
}
