// Installation, the button handlers, and what the extras do to the running match:
// pausing, restarting, saving and leaving it.

#include "ingame_extras/IngameExtras.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "ingame/ChatView.h"
#include "ingame/PunkteTabelleView.h"
#include "model/GameEvent.h"
#include "model/Partie.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include "profile/KartenTexturSet.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"
#include "view/PartieView.h"

#include <SDL_log.h>

#include <map>

using namespace TovEngine;

namespace ingame_extras {

namespace {

// The entries are weak because the application's hooks own the object; an owning entry would keep
// it alive for good. The function-local static is built on first use, so the order in which static
// objects are initialised does not matter.
std::map<const QuendalDoppelkopfNeuApplication*, std::weak_ptr<IngameExtras>>& registry() {
    static std::map<const QuendalDoppelkopfNeuApplication*, std::weak_ptr<IngameExtras>> r;
    return r;
}

const char* const kPanels[] = {"PANEL_INGAME_PUNKTETABELLE", "PANEL_INGAME_CHAT", "PANEL_INGAME_LETZTERSTICH"};

} // namespace

IngameExtras::IngameExtras(QuendalDoppelkopfNeuApplication& a) : app(a) {}

IngameExtras::~IngameExtras() = default;

// Gives null when nothing was installed or the object is already gone. The temporary shared
// pointer ends with the return, so the result is valid just as long as the hooks hold the object.
IngameExtras* IngameExtras::of(const QuendalDoppelkopfNeuApplication& app) {
    auto it = registry().find(&app);
    if (it == registry().end())
        return nullptr;
    return it->second.lock().get();
}

IngameExtras& IngameExtras::install(QuendalDoppelkopfNeuApplication& app) {
    auto self = std::make_shared<IngameExtras>(app);
    // The entry must exist before fillHooks() runs, because that method takes its owning pointer
    // from the registry.
    registry()[&app] = self;
    // The object lives as long as the application's hooks: every entry holds it.
    auto& b = app.hooks.builders;
    b["buildPauseOverlay"] = [self] { self->buildPauseOverlay(); };
    b["buildRestartOverlay"] = [self] { self->buildRestartOverlay(); };
    b["buildSaveOverrideOverlay"] = [self] { self->buildSaveOverrideOverlay(); };
    b["buildHintOverlay"] = [self] { self->buildHintOverlay(); };
    b["buildHintBigOverlay"] = [self] { self->buildHintBigOverlay(); };
    b["buildPunkteTabelleWindow"] = [self] { self->buildPunkteTabelleWindow(); };
    b["buildLetzterStichWindow"] = [self] { self->buildLetzterStichWindow(); };
    b["buildChatWindow"] = [self] { self->buildChatWindow(); };
    IngameExtras* e = self.get();
    e->fillHooks();
    // The button handlers capture a bare this, unlike the hooks. They rely on the shared pointers
    // stored in the hooks to keep the object alive.
    e->registerButtons();
    return *e;
}

void IngameExtras::registerInstaller() {
    auto& installer = QuendalDoppelkopfNeuApplication::screenInstaller();
    // The old installer is copied, then replaced through the reference. Capturing the reference
    // instead would make the new function call itself.
    auto previous = installer;
    installer = [previous](QuendalDoppelkopfNeuApplication& app) {
        if (previous)
            previous(app);
        install(app);
    };
}

void IngameExtras::fillHooks() {
    ScreenHooks& h = app.hooks;
    std::shared_ptr<IngameExtras> self = registry()[&app].lock();
    h.showHint = [self](const std::string& t, TovMenu* m, bool k, const std::string& l) {
        self->showHint(t, m, k, l);
    };
    h.showHintBig = [self](const std::string& t, TovMenu* m, bool k, const std::string& l) {
        self->showHintBig(t, m, k, l);
    };
    // Only the hints' OK buttons close a hint; the table then runs again (or stays
    // held by an open score table or last trick), never frozen without a cause.
    h.closeHint = [self](TovMenu* m) {
        self->closeHint(m);
        // Outside a match, closing a hint leaves the paused flag alone.
        if (self->app.inGame)
            self->resume();
    };
    h.refreshLetzterStich = [self] { self->refreshLetzterStich(); };
    h.onOverlaysReset = [self] {
        // The stored card views are touched just while their match and table are still the bound
        // ones; the stacks are laid out afterwards.
        if (self->gebunden())
            self->clearLetzterStichSlots(true);
        if (self->app.partieView)
            self->app.partieView->layoutAllStapel();
    };
    // The earlier hook is copied before it is overwritten, so that the wrapper can call it.
    auto start = h.startIngame;
    h.startIngame = [self, start](const profile::Spielstand* saved, bool fresh) {
        // The saved match this one comes from, while the profile keeps that record:
        // a save over it during play frees it, and a repeat then starts afresh.
        self->herkunft.reset();
        if (profile::ProfilDaten* p = self->app.currentProfil())
            if (saved && p->spielstand.get() == saved)
                self->herkunft = p->spielstand;
        if (start)
            start(saved, fresh);
        // Binding reads the application's current match and table, so it has to follow the earlier
        // start hook.
        self->bindPartie();
    };
    auto end = h.endMatch;
    h.endMatch = [self, end] {
        // The views let go of the match before the earlier end hook runs, while its objects can
        // still be reached.
        self->unbindPartie();
        if (end)
            end();
    };
}

void IngameExtras::registerButtons() {
    // Adapts handlers that take no argument to the button callback, which passes the pressed
    // button.
    auto reg = [this](const char* name, std::function<void()> f) {
        app.registerButton(name, [f = std::move(f)](TovButton&) { f(); });
    };
    reg("BUTTON_INGAME_MENUBAR_MENU", [this] { openPause(); });
    reg("BUTTON_INGAME_MENUBAR_POINTS", [this] { togglePunkteTabelle(); });
    // This button just opens the score table; a plain toggle would close it again when it is
    // already shown.
    reg("BUTTON_INGAME_PARTY_FINISHED_EVALUATION", [this] {
        if (!app.punkteTabelleShown)
            togglePunkteTabelle();
    });
    reg("BUTTON_INGAME_MENUBAR_CHAT", [this] { toggleChat(); });
    reg("BUTTON_INGAME_CHAT_CLOSE", [this] { closeChat(); });
    reg("BUTTON_INGAME_PUNKTETABELLE_CLOSE", [this] { closePunkteTabelle(); });
    reg("BUTTON_INGAME_LETZTERSTICH_CLOSE", [this] { closeLetzterStich(); });
    reg("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1", [this] { toggleLetzterStich(); });

    reg("BUTTON_INGAME_PAUSE_BUTTON0", [this] {
        hideOverlay(ingameMenu());
        resume();
    });
    reg("BUTTON_INGAME_PAUSE_BUTTON1", [this] { showOverlay(ingameMenu(), "WND_OVERLAY_INGAME_RESTART"); });
    reg("BUTTON_INGAME_PAUSE_BUTTON2", [this] { saveMatch(); });
    reg("BUTTON_INGAME_AUSWERTUNG_SAVE", [this] { saveMatch(); });
    reg("BUTTON_INGAME_PAUSE_BUTTON4", [this] {
        // The flag makes the card table refuse mouse events while the help menu is in front;
        // paused stays as it is.
        app.helpOpen = true;
        app.switchToMenu("MENU_HELP");
    });
    reg("BUTTON_INGAME_PAUSE_BUTTON5", [this] {
        app.optionsOpen = true;
        // The profile's card set is selected and the texts are refreshed before the switch, so the
        // options menu opens with current values.
        if (profile::ProfilDaten* p = app.currentProfil())
            if (app.kartenTexturSet)
                app.kartenTexturSet->selectKartenSet(p->kartenOptionen.KartenSetIndex);
        if (app.hooks.refreshOptionsTexts)
            app.hooks.refreshOptionsTexts(true);
        app.switchToMenu("MENU_OPTIONS");
    });
    reg("BUTTON_INGAME_PAUSE_BUTTON6", [this] { leaveMatch(); });

    reg("BUTTON_INGAME_RESTART_BUTTON0", [this] { restartDeal(); });
    reg("BUTTON_INGAME_RESTART_BUTTON1", [this] { restartMatch(true); });
    // Cancelling leads back to the pause overlay if the match is still paused, otherwise to the
    // table.
    reg("BUTTON_INGAME_RESTART_BUTTON2", [this] {
        hideOverlay(ingameMenu());
        if (app.paused)
            showOverlay(ingameMenu(), "WND_OVERLAY_INGAME_PAUSE");
    });
    reg("BUTTON_INGAME_PARTY_FINISHED_REPEAT", [this] { restartMatch(true); });
    reg("BUTTON_INGAME_PARTY_FINISHED_NEW", [this] { restartMatch(false); });
    reg("BUTTON_INGAME_PARTY_FINISHED_MAINMENU", [this] {
        if (!app.punkteTabelleShown)
            leaveMatch();
    });

    // The question can also come from the save button of the evaluation, with no pause overlay
    // before it, so paused decides whether that overlay comes back.
    reg("BUTTON_SAVE_OVERRIDE_NO", [this] {
        hideOverlay(ingameMenu());
        if (app.paused)
            showOverlay(ingameMenu(), "WND_OVERLAY_INGAME_PAUSE");
    });
    reg("BUTTON_SAVE_OVERRIDE_YES", [this] { overwriteSave(); });
    reg("BUTTON_HINTBIG_OK", [this] {
        closeHint(nullptr);
        if (app.inGame)
            resume();
    });
}

// --- helpers ---

TovMenuManager* IngameExtras::menus() const { return app.getMenuManager(); }

TovMenu* IngameExtras::ingameMenu() const {
    return app.menuIngame ? app.menuIngame : menus()->findMenu("MENU_INGAME");
}

TovWindow* IngameExtras::find(const std::string& name) const { return menus()->findWindow(name); }

// Gives null both for an unknown name and for a window that is not a label.
TovLabel* IngameExtras::label(const std::string& name) const { return dynamic_cast<TovLabel*>(find(name)); }

// Without a localization the key itself is returned, so there is still something to show.
std::string IngameExtras::text(const std::string& key) const {
    TovLocalization* loc = app.getLocalization();
    return loc ? loc->getText(key) : key;
}

void IngameExtras::move(const std::string& window, const std::string& design) { app.moveWindow(window, design); }

void IngameExtras::refreshBars() {
    // The user's button bar follows the open panels; its refresher lives with the table.
    if (inRefreshBars || !app.hooks.refreshIngameMarkers || !app.partie)
        return;
    inRefreshBars = true;
    app.hooks.refreshIngameMarkers();
    inRefreshBars = false;
}

// --- the match ---

bool IngameExtras::gebunden() const {
    // Comparing the pointers is not enough, as a new match may be allocated at the address of a
    // freed one. The connection dies with the signal of the match it was made to, so it tells the
    // two apart.
    return gebundenePartie && partieWatch.connected() && app.partie == gebundenePartie &&
           app.partieView == gebundenerTisch;
}

void IngameExtras::bindPartie() {
    model::Partie* p = app.partie;
    view::PartieView* t = app.partieView;
    // Binding the same living pair again does nothing, so this may be called at any time. No match
    // and no table also count as bound already, without asking for a connection.
    if (p == gebundenePartie && t == gebundenerTisch && (!p || partieWatch.connected()))
        return;
    // Another match or table: its card views are not ours to touch any more.
    letzterStichViews = {};
    // The connections are scoped, so clearing the list cuts the slots that the previous match
    // would still call.
    partieConnections.clear();
    partieWatch.disconnect();
    gebundenePartie = p;
    gebundenerTisch = t;
    // A null match empties the score table; the rows are rebuilt in both cases so that none of the
    // old ones stay.
    if (auto* v = dynamic_cast<view::PunkteTabelleView*>(find("SCROLLABLE_INGAME_PUNKTETABELLE"))) {
        v->setPunkteTabelle(p ? &p->getPunkteTabelle() : nullptr);
        v->rebuildRows();
    }
    if (auto* v = dynamic_cast<view::ChatView*>(find("SCROLLABLE_INGAME_CHAT"))) {
        v->setChat(p ? p->getChat() : nullptr);
        v->rebuildText();
    }
    if (p) {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// Boost.Function copies its whole small-object buffer, of which the empty slot fills
// none; GCC reads that copy as a use of the bytes.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
        // The slot does nothing; what counts is whether the connection is still alive, which
        // gebunden() asks.
        partieWatch = p->erstesSpielErstellt.connect([] {});
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        // A new deal: the trick the panel showed is history.
        partieConnections.emplace_back(p->naechstesSpielErstellt.connect([this] { letzterStichViews = {}; }));
        // The chat records the message first (it connected when the match was made).
        partieConnections.emplace_back(p->getGameEventSignal().connect([this](const model::GameEvent*) {
            if (app.chatShown)
                refreshChatScroll();
        }));
    }
}

void IngameExtras::unbindPartie() {
    // The cards can be restored just while the bound match and table still exist. Otherwise the
    // stored views may be gone, and they are forgotten below without being touched.
    if (gebunden())
        clearLetzterStichSlots(true);
    letzterStichViews = {};
    partieConnections.clear();
    partieWatch.disconnect();
    if (auto* v = dynamic_cast<view::PunkteTabelleView*>(find("SCROLLABLE_INGAME_PUNKTETABELLE"))) {
        v->setPunkteTabelle(nullptr);
        v->rebuildRows();
    }
    if (auto* v = dynamic_cast<view::ChatView*>(find("SCROLLABLE_INGAME_CHAT"))) {
        v->setChat(nullptr);
        v->rebuildText();
    }
    gebundenePartie = nullptr;
    gebundenerTisch = nullptr;
    // The flags are cleared too, so that resume() does not hold the next match for a panel of this
    // one.
    app.letzterStichShown = false;
    app.punkteTabelleShown = false;
    app.chatShown = false;
}

void IngameExtras::openPause() {
    showOverlay(ingameMenu(), "WND_OVERLAY_INGAME_PAUSE");
    app.paused = true;
}

// The chat does not hold the table: with just the chat open, paused becomes false.
void IngameExtras::resume() { app.paused = app.letzterStichShown || app.punkteTabelleShown; }

void IngameExtras::hideIngamePanels() {
    // Binding first drops card views that belong to a table that is already gone, before anything
    // below works with the stored ones.
    bindPartie();
    if (app.hooks.resetIngameOverlays) {
        app.hooks.resetIngameOverlays();
        return;
    }
    // Without the table's screens: the extras' own panels.
    if (gebunden())
        clearLetzterStichSlots(true);
    for (const char* name : kPanels)
        if (TovWindow* w = find(name))
            w->setDesign(app.hori("outside"));
    app.punkteTabelleShown = app.letzterStichShown = app.chatShown = false;
}

// The panels are reset while the match still exists; then the match ends, and the main menu comes
// last.
void IngameExtras::leaveMatch() {
    hideOverlay(ingameMenu());
    hideIngamePanels();
    app.endMatch();
    app.switchToMenu("MENU_MAIN");
}

void IngameExtras::restartDeal() {
    hideOverlay(ingameMenu());
    // Without a match, a running deal or its state machine, just the overlay is closed and play
    // goes on.
    if (app.partie && app.partie->getSpiel() && app.partie->getSpiel()->getStateMachine()) {
        app.partie->getSpiel()->getStateMachine()->switchTo(8);
        hideIngamePanels();
    }
    resume();
}

// An open score table blocks the restart. Without a match, just the overlay is closed and the
// pause is worked out anew.
void IngameExtras::restartMatch(bool sameShuffles) {
    if (app.punkteTabelleShown)
        return;
    hideOverlay(ingameMenu());
    if (app.partie) {
        // The shuffles and the first dealer are taken out before endMatch(), as they are needed
        // after the old match has ended.
        const auto mischungen = app.partie->copyKartenMischungen();
        const int geber = app.partie->getErsterGeber();
        // The saved match it came from, when the profile still holds that record.
        const std::shared_ptr<const profile::Spielstand> saved = herkunft.lock();
        app.endMatch();
        app.startIngame(saved.get(), true);
        // The start may leave no match behind, so the pointer is checked again.
        if (app.partie && sameShuffles) {
            app.partie->setKartenMischungen(mischungen);
            // The old first dealer is carried over just when the new match has not settled on one
            // itself.
            if (!app.partie->isErsterGeberGewaehlt())
                app.partie->setErsterGeber(geber);
        }
        if (app.hooks.refreshIngameMarkers)
            app.hooks.refreshIngameMarkers();
    }
    resume();
}

// The checks run from the match to the evaluation to the profile, and the first that fails decides
// the result. If the profile already holds a saved match, nothing is written yet: the question is
// shown, and its yes button goes on in overwriteSave().
Speichern IngameExtras::saveMatch() {
    if (!app.partie)
        return Speichern::KeinePartie;
    if (!app.auswertungShown) {
        app.showHint("TEXT_CANNOT_SAVE_WHILE_NOT_AUSWERTUNG", nullptr, true, "");
        return Speichern::NichtInAuswertung;
    }
    profile::ProfilDaten* p = app.currentProfil();
    if (!p)
        return Speichern::KeinProfil;
    if (p->spielstand) {
        showOverlay(ingameMenu(), "WND_OVERLAY_SAVE_OVERRIDE");
        return Speichern::UeberschreibenFragen;
    }
    return writeSave(false);
}

Speichern IngameExtras::overwriteSave() {
    hideOverlay(ingameMenu());
    if (app.paused)
        showOverlay(ingameMenu(), "WND_OVERLAY_INGAME_PAUSE");
    // The match and the profile are checked again, because the answer arrives later than the
    // checks in saveMatch().
    if (!app.partie)
        return Speichern::KeinePartie;
    if (!app.currentProfil())
        return Speichern::KeinProfil;
    return writeSave(true);
}

// Both callers have made sure of a match and a current profile, and a new caller must do so too,
// as neither is checked here. The profile's record is updated first and then all profiles are
// written.
Speichern IngameExtras::writeSave(bool replace) {
    profile::ProfilDaten* p = app.currentProfil();
    if (replace)
        p->replaceSpielstand(*app.partie);
    else
        p->createSpielstandIfMissing(*app.partie);
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    // A missing profile manager or file system counts as a failed write, so the user gets the
    // failure hint in those cases as well.
    const bool ok = pm && app.getFileSystem() && pm->saveAll(*app.getFileSystem());
    app.skipFrameTime();
    if (!ok) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "saving the match: the profiles could not be written");
        app.showHint("TEXT_SAVE_FAILED", nullptr, true, "");
        return Speichern::Fehlgeschlagen;
    }
    app.showHint("TEXT_SAVE_SUCESS", nullptr, true, "");
    return Speichern::Gespeichert;
}

} // namespace ingame_extras
