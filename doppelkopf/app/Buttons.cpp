// The one click slot of every button, its handler table, and small helpers the
// screens' handlers share.

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/SystemMeldung.h"

#include "app/NamenListen.h"
#include "app/TutorialManager.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "profile/ProfilManager.h"
#include "sound/TovSoundManager.h"

#include <SDL_log.h>

#include <cstdlib>

using namespace TovEngine;

// The handler is looked up by the button's name at the time of the click, so a button may be
// connected before its handler is registered. A name without a handler gets the sound and nothing
// else.
void QuendalDoppelkopfNeuApplication::onButtonClicked(TovButton& button) {
    const std::string name = button.getName();
    soundManager->playSound(std::rand() % 2 == 0 ? "SOUND_BUTTONCLICK" : "SOUND_BUTTONCLICK2", 0.5);
    // A set probe takes the handler's place: it receives the button and whether a handler would
    // have been found, and the click ends there.
    if (clickProbe) {
        clickProbe(button, hasButtonHandler(name));
        return;
    }
    // A copy: the handler may register buttons or rebuild screens.
    if (const ButtonHandler* handler = buttons.find(name)) {
        const ButtonHandler run = *handler;
        run(button);
    }
}

void QuendalDoppelkopfNeuApplication::registerButton(const std::string& name, ButtonHandler handler) {
    buttons.add(name, std::move(handler));
}

void QuendalDoppelkopfNeuApplication::registerButtonPrefix(const std::string& prefix, ButtonHandler handler) {
    buttons.addPrefix(prefix, std::move(handler));
}

bool QuendalDoppelkopfNeuApplication::hasButtonHandler(const std::string& name) const { return buttons.has(name); }

void QuendalDoppelkopfNeuApplication::connectButton(TovButton* button) {
    if (button)
        button->clicked.connect([this](TovButton& b) { onButtonClicked(b); });
}

// Turns the side of the button that was clicked into a step: x = 0.8 gives 1, x = 0.2 gives -1,
// and exactly 0.5 counts as the left half.
int QuendalDoppelkopfNeuApplication::clickStep(const TovButton& button) {
    return button.getClickPoint().x > 0.5 ? 1 : -1;
}

// exit() destroys the profile manager and then sets exited, so the flag is tested before
// instance() is asked. Callers must expect null, after the exit as well as while no profile is
// current.
profile::ProfilDaten* QuendalDoppelkopfNeuApplication::currentProfil() const {
    if (exited)
        return nullptr;
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    return pm ? pm->current : nullptr;
}

// Without a current profile the answer is false, so menus and overlays then change without
// animation.
bool QuendalDoppelkopfNeuApplication::animateMenus() const {
    profile::ProfilDaten* p = currentProfil();
    return p && p->allgemeineOptionen.animateMenus;
}

// The target is looked up first, so an unknown name leaves the current menu standing and is merely
// logged.
void QuendalDoppelkopfNeuApplication::switchToMenu(const std::string& name) {
    if (!menuManager->findMenu(name)) {
        SDL_Log("menu %s does not exist (yet); staying", name.c_str());
        return;
    }
    menuManager->switchToMenu(animateMenus(), name);
}

void QuendalDoppelkopfNeuApplication::openOverlay(TovMenu* menu, const std::string& window) {
    if (!menu)
        return;
    if (animateMenus())
        menu->blendInWindow(window);
    else
        menu->showWindow(window);
}

void QuendalDoppelkopfNeuApplication::closeOverlay(TovMenu* menu) {
    if (!menu)
        return;
    if (animateMenus())
        menu->blendOutWindow();
    else
        menu->hideWindow();
}

// Having no profile manager counts as success. A false result therefore implies that pm is set,
// which the error text below relies on.
bool QuendalDoppelkopfNeuApplication::saveProfiles(TovMenu* menu) {
    profile::ProfilManager* pm = exited ? nullptr : profile::ProfilManager::instance();
    const bool ok = !pm || pm->saveAll(*fileSystem);
    // The time of this pass is zeroed and the next one marked to be skipped whether or not the
    // save succeeded, so the time spent writing does not become an animation or match step.
    skipNextFrameTime = true;
    frameTime = 0.0;
    if (!ok)
        showHint("", hintMenu(menu), false, app::speicherFehlerText(*localization, pm->speicherFehler()));
    return ok;
}

// Picks the first menu that owns the hint window, trying the caller's choice before the current
// menu. Either may be null; the main menu is the last resort and is returned without asking for
// the window.
TovMenu* QuendalDoppelkopfNeuApplication::hintMenu(TovMenu* preferred) const {
    for (TovMenu* m : {preferred, menuManager->getCurrentMenu()})
        if (m && m->hasWindow("WND_OVERLAY_HINT"))
            return m;
    // Shown when the user is back in the main menu.
    return menuMain;
}

void QuendalDoppelkopfNeuApplication::moveWindow(const std::string& window, const std::string& design) {
    if (TovWindow* w = menuManager->findWindow(window))
        w->changeDesign(animateMenus(), hori(design));
}

void QuendalDoppelkopfNeuApplication::setLabelKey(const std::string& label, const std::string& key) {
    // dynamic_cast passes null through, so a missing window and a window that is no label are both
    // ignored here.
    if (auto* l = dynamic_cast<TovLabel*>(menuManager->findWindow(label)))
        l->setText(localization->getText(key));
}

void QuendalDoppelkopfNeuApplication::logMissing(const char* what) const {
    SDL_Log("%s: not part of this build yet; skipped", what);
}

void QuendalDoppelkopfNeuApplication::startIngame(const profile::Spielstand* saved, bool fresh) {
    // the table decodes the pictures it draws; the loop keeps no pace for the rest
    cardsAhead.forget();
    if (hooks.startIngame)
        hooks.startIngame(saved, fresh);
    else
        logMissing("startIngame");
}

void QuendalDoppelkopfNeuApplication::endMatch() {
    if (hooks.endMatch)
        hooks.endMatch();
    else
        logMissing("endMatch");
}

void QuendalDoppelkopfNeuApplication::showHint(const std::string& text, TovMenu* menu, bool isKey,
                                               const std::string& literal) {
    showHintThrough(hooks.showHint, text, menu, isKey, literal);
}

void QuendalDoppelkopfNeuApplication::showHintBig(const std::string& text, TovMenu* menu, bool isKey,
                                                  const std::string& literal) {
    showHintThrough(hooks.showHintBig, text, menu, isKey, literal);
}

// Shared path of both hint sizes. With isKey set, text is a localization key; otherwise the log
// fallback prints literal as it stands, which is why callers with a finished message pass an empty
// text.
void QuendalDoppelkopfNeuApplication::showHintThrough(const ScreenHooks::HintShower& shower,
                                                      const std::string& text, TovMenu* menu, bool isKey,
                                                      const std::string& literal) {
    if (shower)
        shower(text, menu, isKey, literal);
    else
        SDL_Log("hint (no hint window in this build): %s",
                isKey ? localization->getText(text).c_str() : literal.c_str());
}

// Without the hook the hint is closed like an ordinary overlay, in the given menu or, for null, in
// the current one.
void QuendalDoppelkopfNeuApplication::closeHint(TovMenu* menu) {
    if (hooks.closeHint)
        hooks.closeHint(menu);
    else
        closeOverlay(menu ? menu : menuManager->getCurrentMenu());
}

// The account screen's field is handled here and never reaches the options hook. Blank input is
// dropped, so the old name stays. Trimming serves just that test: setPlayerName receives the text
// as typed.
void QuendalDoppelkopfNeuApplication::onPlayerNameInput(TovInputLabel& label) {
    const std::string name = label.getName();
    if (name == "INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0") {
        const std::string text = label.getText();
        if (app::trimmed(text).empty())
            return;
        if (profile::ProfilDaten* p = currentProfil())
            p->spielerOptionen.setPlayerName(0, text);
        return;
    }
    if (hooks.onOptionsPlayerNameInput)
        hooks.onOptionsPlayerNameInput(label);
}
