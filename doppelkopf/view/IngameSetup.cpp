/*
 * Builds the running match together with its table view, wires their signals to the application
 * and takes them down again. startPartie prepares the menu, faces and card textures, replaces the
 * old match and connects the handlers last. The view and the slots depend on the match, so both
 * startPartie and endPartie release them in the order connections, view, match.
 * refreshIngameMarkers later completes the marker reset that startPartie only requests.
 */
#include "view/IngameSetup.h"

#include "gui/TovLabel.h"
#include "gui/TovMenuManager.h"
#include "model/HumanPlayer.h"
#include "model/EngineBruecke.h"
#include "model/Partie.h"
#include "model/SpielAuswertung.h"
#include "profile/KartenTexturSet.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"

namespace view {

namespace {
profile::ProfilDaten* currentProfil() {
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    return pm ? pm->current : nullptr;
}

} // namespace

// The arguments are kept as a reference and raw pointers and are not deleted here, so they must
// outlive this object. With a null menus the window changes are skipped.
IngameSetup::IngameSetup(IIngameAnwendung& app, TovEngine::TovMenuManager* m, profile::KartenTexturSet* set,
                         TovEngine::TovSoundManager* sm, TovEngine::TovLocalization* loc)
    : application(app), menus(m), texturSet(set), soundManager(sm), localization(loc) {}

IngameSetup::~IngameSetup() { endPartie(); }

bool IngameSetup::landscape() const { return menus && menus->isLandscape(); }

// IMAGE_PROFILBILD3 becomes IMAGE_PROFILBILD3_hori in landscape and stays as it is otherwise, also
// without a menu manager.
std::string IngameSetup::suffixed(const std::string& design) const {
    return landscape() ? design + "_hori" : design;
}

void IngameSetup::setLabelText(const std::string& name, const std::string& text) {
    // dynamic_cast gives null for a null pointer as well as for a window of another type, so a
    // missing manager, a missing window and a non-label are all ignored.
    if (auto* label = dynamic_cast<TovEngine::TovLabel*>(menus ? menus->findWindow(name) : nullptr))
        label->setText(text);
}

void IngameSetup::setDesignNow(const std::string& window, const std::string& design) {
    if (TovEngine::TovWindow* w = menus ? menus->findWindow(window) : nullptr)
        w->setDesign(design);
}

void IngameSetup::startPartie(const profile::Spielstand* saved, bool restart) {
    // Arms the marker reset; the next refreshIngameMarkers carries it out and disarms it.
    pendingMarkerRefresh = true;

    profile::ProfilDaten* profil = currentProfil();
    const bool animate = profil ? profil->allgemeineOptionen.animateMenus : true;
    if (menus)
        menus->switchToMenu(animate, "MENU_INGAME");

    if (profil) {
        // seat 0 is always the user
        for (int i = 0; i < 4; ++i)
            profil->spielerOptionen.seatKind[i] = i == 0 ? 1 : 0;
    }
    for (int i = 0; i < 4; ++i) {
        // The saved match wins over the profile, and picture 0 is used when there is neither.
        const int bild = saved ? saved->playerImageIndex[i] : profil ? profil->spielerOptionen.playerImageIndex[i] : 0;
        const std::string face = "IMAGE_PROFILBILD" + std::to_string(bild);
        setDesignNow("PANEL_INGAME_PLAYER" + std::to_string(i) + "_FACE", i == 0 ? face : suffixed(face));
    }

    application.resetOverlays();
    if (partieView)
        partieView->evaluationAvailable = false;
    application.registerVoiceOver();
    // Chosen before the new table view is built, because that view makes its card views from this
    // set and measures a face for its layout.
    if (texturSet && profil)
        texturSet->selectKartenSet(profil->kartenOptionen.KartenSetIndex);

    // a restart replaces the old match: its views go first
    connections.clear();
    // The view holds a raw pointer to the match and listens to its signals, so it has to go before
    // the match does.
    partieView.reset();
    // make_unique finishes before the assignment deletes the old match, so for a moment both
    // exist.
    partie = std::make_unique<model::Partie>(soundManager, saved, restart);
    partie->setLocalization(localization);
    partieView = std::make_unique<PartieView>(&application, partie.get(), texturSet, soundManager);
    showPlayerNames();

    // From here on getPartie and getPartieView return the new pair, so a refresher that asks for
    // them sees the new match.
    application.refreshMenubarText();
    application.bindPunkteTabelleUndChat(*partie);
    application.refreshAnnouncementButtons();
    application.refreshLastTrickButtons();
    application.refreshSpielMarkers();
    connectHandlers();
}

void IngameSetup::showPlayerNames() {
    if (!partie)
        return;
    for (int i = 0; i < 4; ++i) {
        const model::Player* p = partie->getPlayer(i);
        const std::string name =
            p ? model::engineSpielerName(localization, p->getName(), model::engineSprache(localization)) : std::string();
        const std::string seat = "LABEL_INGAME_PLAYER" + std::to_string(i);
        // For seat 2 this fills LABEL_INGAME_PLAYER2_NAME and its three variants. A seat without a
        // player gets empty text, which wipes a name left from the previous match.
        for (const char* part : {"_NAME", "_NAME_ROT", "_MINI_NAME", "_MINI_NAME_ROT"})
            setLabelText(seat + part, name);
    }
}

// Needs an existing match, since partie is dereferenced unchecked. Clearing the vector disconnects
// the slots; a second call without clearing would deliver each event twice.
void IngameSetup::connectHandlers() {
    model::Partie& p = *partie;
    connections.emplace_back(p.getGameEventSignal().connect([this](const model::GameEvent* e) {
        application.onGameEvent(e);
    }));
    connections.emplace_back(
        p.auswertung.connect([this](const model::SimpleSpielAuswertung& a) { application.onSpielAuswertung(a); }));
    connections.emplace_back(p.kartenAufgenommen.connect([this] { application.onCardsPickedUp(); }));
    // PartieView connected to this signal in its constructor, and signals2 calls ungrouped slots
    // in the order of connection, so the table handles the move before the application hears of
    // it.
    connections.emplace_back(p.karteBewegt.connect([this](model::Karte* k, model::KartenStapel* a, model::KartenStapel* b) {
        application.onTutorialKarteMoved(k, a, b);
    }));
    model::Player* user = p.getPlayer(0);
    auto* human = dynamic_cast<model::HumanPlayer*>(user);
    // Decided once per match: if seat 0 plays automatically at this moment, none of its questions
    // are connected.
    if (human && user->isHuman() && !user->isAutomatic()) {
        for (int f = 0; f < model::HumanPlayer::FRAGEN_ANZAHL; ++f)
            connections.emplace_back(human->frageSignal[f].connect(
                [this, f](model::HumanPlayer& h) { application.onHumanQuestion(f, h); }));
    }
    for (int i = 0; i < 4; ++i) {
        model::Player* pl = p.getPlayer(i);
        if (!pl)
            continue;
        connections.emplace_back(
            pl->angesagt.connect([this](model::Player& x) { application.onPlayerAnnouncementsChanged(x); }));
        connections.emplace_back(pl->karteGespielt.connect([this](model::Player& x) { application.onPlayerState(x); }));
    }
}

void IngameSetup::refreshIngameMarkers() {
    // Happens once per armed flag; further calls go straight to the three refreshers below.
    if (pendingMarkerRefresh) {
        pendingMarkerRefresh = false;
        application.setActivePlayer(nullptr);
        application.showDealerMarker(nullptr);
        application.onSpielartFestgelegt();
    }
    application.refreshLastTrickButtons();
    application.refreshAnnouncementButtons();
    application.refreshLetzterStich();
}

void IngameSetup::endPartie() {
    // Drops a reset still waiting, so a later refreshIngameMarkers does not carry it out for a
    // match that has ended.
    pendingMarkerRefresh = false;
    connections.clear();
    partieView.reset();
    partie.reset();
}

void IngameSetup::resortHumanHand() {
    if (!partie || !sortRequested)
        return;
    auto* human = dynamic_cast<model::HumanPlayer*>(partie->getPlayer(0));
    if (!human)
        return;
    model::KartenStapel& hand = human->getHand();
    // Comes before the sort, which works with the order fetched from the player on the next line.
    human->reclassifyHand();
    hand.sortKarten(&human->getSortierung()); // a stale order is refused by the stack
    // the table view re-syncs the hand as after a move of every card onto it
    if (partieView) {
        if (KartenStapelView* sv = partieView->getStapelView(hand.getStapelId())) {
            // The sort touched only the stack, so the view first takes over the new card order and
            // then places the cards by it.
            sv->syncKarten();
            sv->layoutKarten(nullptr, true);
        }
    }
}

} // namespace view
