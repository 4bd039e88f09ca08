// The profile screen: the user's picture and name, and resetting the profile.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "app/NamenListen.h"
#include "app/TutorialManager.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "menu/DoppelkopfBau.h"
#include "menu/KontoMenus.h"
#include "profile/ProfilManager.h"

using namespace TovEngine;

// Wires the profile screen: the name field, the picture button, OK, and the reset with its
// confirming overlay. The handlers change the current profile in place and then update the window
// or save. If the builder returns null, the member takes the menu already registered under that
// name and no handler is connected a second time.
void QuendalDoppelkopfNeuApplication::buildAccountMenu() {
    menu::DoppelkopfBau bau(*this);
    menuAccount = menu::buildAccountMenu(bau, *menuManager);
    if (!menuAccount) {
        menuAccount = menuManager->findMenu("MENU_ACCOUNT");
        return;
    }
    if (auto* input = dynamic_cast<TovInputLabel*>(menuManager->findWindow("INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0")))
        input->focusLost.connect([this](TovInputLabel& l) { onPlayerNameInput(l); });

    registerButton("BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", [this](TovButton& b) {
        profile::ProfilDaten* p = currentProfil();
        if (!p)
            return;
        const int32_t next = p->spielerOptionen.playerImageIndex[0] + clickStep(b);
        // Valid pictures are 0 to 11, and a step past either end changes nothing instead of
        // wrapping round. The flag follows the picture: 5 sets it to true, 6 to false.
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
        // Focus is given up before the text is judged. A name that is empty after trimming keeps
        // the screen open and saves nothing.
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
        // The new profile starts from defaults but keeps the application's tutorial manager, whose
        // seen marks were cleared just before.
        fresh.tutorialManager = tutorialManager;
        profile::ProfilManager::instance()->replaceCurrentProfil(&fresh);
        saveProfiles();
        closeOverlay(menuAccount);
        refreshAccountPlayersPanel();
        // The profile is fetched afresh after the replacement, so the running program takes on the
        // default options too.
        if (profile::ProfilDaten* p = currentProfil())
            applyOptions(*p);
    });
}

// Needs menuAccount, so buildAccountMenu has to run first.
void QuendalDoppelkopfNeuApplication::buildAccountDeleteOverlay() {
    menu::DoppelkopfBau bau(*this);
    menu::buildAccountDeleteOverlay(bau, *menuManager, menuAccount);
}

void QuendalDoppelkopfNeuApplication::refreshAccountPlayersPanel() {
    profile::ProfilDaten* p = currentProfil();
    if (!p || !menuManager)
        return;
    menu::showAccountPlayer(*menuManager, p->spielerOptionen.playerImageIndex[0], p->spielerOptionen.getPlayerName(0));
}
