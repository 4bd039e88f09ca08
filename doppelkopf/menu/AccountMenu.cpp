// The profile screen: the user's picture and name, and resetting the profile.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "app/NamenListen.h"
#include "app/TutorialManager.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "menu/PanelRahmen.h"
#include "menu/ScreenBuilder.h"
#include "profile/ProfilManager.h"

using namespace TovEngine;
using menu::px;

void QuendalDoppelkopfNeuApplication::buildAccountMenu() {
    menuAccount = new TovMenu("MENU_ACCOUNT");
    if (!menuManager->addMenu(menuAccount)) {
        delete menuAccount;
        menuAccount = menuManager->findMenu("MENU_ACCOUNT");
        return;
    }
    TovWindow* panel = menu::buildPanelScreen(
        *this, menuAccount,
        {"WND_ACCOUNT", "WND_ACCOUNT_2", "FRAME_ACCOUNT_LINE_HEADLINE", "LABEL_ACCOUNT_HEADLINE", "TEXT_HEADLINE_ACCOUNT"});
    menu::addPanelButton(*this, panel, "BUTTON_ACCOUNT_DELETE", "BUTTON_DELETE", menu::deleteButtonD1(),
                         menu::deleteButtonD0P(), menu::deleteButtonD0L());
    menu::addPanelButton(*this, panel, "BUTTON_ACCOUNT_OK", "BUTTON_OPTIONS_OK", menu::okButtonD1(),
                         menu::okButtonD0P(), menu::okButtonD0L());

    auto* frame = new TovButton("BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", TovButton::Push);
    panel->addChild(frame);
    {
        TovWindowDesign d;
        setLayer(d, "normal", "PANEL_OPTIONS_NORMAL");
        d.rect = TovRect(0.1953f, 0.3418f, 0.8047f, 0.7324f);
        frame->addDesign(d, "normal");
        frame->addDesign(d, "pressed");
        d.rect = TovRect(0.3213f, 0.3281f, 0.7080f, 0.7057f);
        frame->addDesign(d, "normal_hori");
        frame->addDesign(d, "pressed_hori");
        frame->setKeepAspect(true);
        frame->setDesign("normal");
        connectButton(frame);
    }
    auto* back = new TovWindow("WND_ACCOUNT_PLAYERS_PLAYER0_BACK");
    frame->addChild(back);
    {
        TovWindowDesign d;
        setLayer(d, "normal", "PANEL_OPTIONS_NORMALBG");
        d.rect = px(45, 10, 313, 238, 358, 257);
        back->addDesign(d, "normal");
        back->addDesign(d, "normal_hori");
        back->setKeepAspect(true);
        back->setDesign("normal");
    }
    auto* image = new TovWindow("WND_ACCOUNT_PLAYERS_PLAYER0_IMAGE");
    back->addChild(image);
    for (int n = 0; n < 12; ++n) {
        TovWindowDesign d;
        const std::string name = "IMAGE_PROFILBILD" + std::to_string(n);
        setLayer(d, "normal", name);
        image->addDesign(d, name);
    }
    image->disableCrossfade();
    image->setDesign("IMAGE_PROFILBILD0");

    const TovRect nameP(0.1302f, 0.2734f, 0.8698f, 0.3418f), nameL(0.2568f, 0.1628f, 0.7490f, 0.2799f);
    auto* namePanel = new TovWindow("WND_ACCOUNT_PLAYERS_PLAYER0_NAME");
    panel->addChild(namePanel);
    {
        TovWindowDesign d;
        setLayer(d, "normal", "PANEL_OPTIONS_PLAYERNAME");
        d.rect = nameP;
        namePanel->addDesign(d, "normal");
        d.rect = nameL;
        namePanel->addDesign(d, "normal_hori");
        namePanel->setDesign("normal");
    }
    const TovRect inputP(nameP.left + 0.0390625f, nameP.top + 0.0068359f, nameP.right - 0.0390625f,
                         nameP.bottom - 0.0068359f);
    const TovRect inputL(nameL.left + 0.0292969f, nameL.top + 0.0091146f, nameL.right - 0.0292969f,
                         nameL.bottom - 0.0091146f);
    TovInputLabel* input =
        createInputLabel(inputP, inputL, "INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0", "TEXT_PLAYER0", "TEXT_WAITFORINPUT");
    input->maxLength = 20;
    input->focusLost.connect([this](TovInputLabel& l) { onPlayerNameInput(l); });
    panel->addChild(input);

    registerButton("BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", [this](TovButton& b) {
        profile::ProfilDaten* p = currentProfil();
        if (!p)
            return;
        const int32_t next = p->spielerOptionen.playerImageIndex[0] + clickStep(b);
        if (next >= 0 && next <= 11) {
            p->spielerOptionen.playerImageIndex[0] = next;
            p->spielerOptionen.playerGeschlecht[0] = next < 6;
        }
        if (TovWindow* w = menuManager->findWindow("WND_ACCOUNT_PLAYERS_PLAYER0_IMAGE"))
            w->changeDesign(animateMenus(), "IMAGE_PROFILBILD" + std::to_string(p->spielerOptionen.playerImageIndex[0]));
    });
    registerButton("BUTTON_ACCOUNT_OK", [this](TovButton&) {
        auto* input = dynamic_cast<TovInputLabel*>(menuManager->findWindow("INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0"));
        if (!input)
            return;
        menuManager->releaseInputFocus(input);
        if (app::trimmed(input->getText()).empty())
            return;
        switchToMenu("MENU_MAIN");
        saveProfiles(menuMain);
    });
    registerButton("BUTTON_ACCOUNT_DELETE", [this](TovButton&) { openOverlay(menuAccount, "WND_OVERLAY_ACCOUNT_DELETE"); });
    registerButton("BUTTON_ACCOUNT_DELETE_NO", [this](TovButton&) { closeOverlay(menuAccount); });
    registerButton("BUTTON_ACCOUNT_DELETE_YES", [this](TovButton&) {
        profile::ProfilDaten fresh;
        tutorialManager->resetSeen();
        fresh.tutorialManager = tutorialManager;
        profile::ProfilManager::instance()->replaceCurrentProfil(&fresh);
        saveProfiles();
        closeOverlay(menuAccount);
        refreshAccountPlayersPanel();
        if (profile::ProfilDaten* p = currentProfil())
            applyOptions(*p);
    });
}

void QuendalDoppelkopfNeuApplication::buildAccountDeleteOverlay() {
    if (!menuAccount)
        return;
    menu::buildQuestionOverlay(*this, menuAccount, "WND_OVERLAY_ACCOUNT_DELETE", "PANEL_ACCOUNT_DELETE",
                               "LABEL_ACCOUNT_DELETE", "TEXT_ACCOUNT_DELETE", "BUTTON_ACCOUNT_DELETE_NO",
                               "BUTTON_ACCOUNT_DELETE_YES");
    if (TovWindow* gray = menuManager->findWindow("WND_OVERLAY_ACCOUNT_DELETE_GRAYOVERLAY"))
        gray->disableCrossfade();
}

void QuendalDoppelkopfNeuApplication::refreshAccountPlayersPanel() {
    profile::ProfilDaten* p = currentProfil();
    if (!p || !menuManager)
        return;
    if (TovWindow* w = menuManager->findWindow("WND_ACCOUNT_PLAYERS_PLAYER0_IMAGE"))
        w->setDesign("IMAGE_PROFILBILD" + std::to_string(p->spielerOptionen.playerImageIndex[0]));
    if (auto* input = dynamic_cast<TovInputLabel*>(menuManager->findWindow("INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0")))
        input->setText(p->spielerOptionen.getPlayerName(0));
}
