/*
 * Keeps the card table of one match in step with the model. The constructor builds the card and
 * stack views, lays them out and then connects to the match, its current game and the profile.
 * Match connections last as long as the view, while game connections are renewed by onNewSpiel for
 * each new game. Game events are mostly passed on to the application, which may be null, as may
 * the match and the sound manager.
 */
#include "view/PartieView.h"

#include "gfx/TovTextureDescription.h"

#include <algorithm>

#include "model/Partie.h"
#include "model/Player.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include "profile/ProfilManager.h"
#include "sound/TovSoundManager.h"

#include <cstdlib>

namespace view {

// A card without an owner reports seat -1.
int DkKartenModell::ownerSeat(const Karte& k) { return k.besitzer ? k.besitzer->getSeat() : -1; }

int DkKartenModell::flugOption() {
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    if (!pm || !pm->current)
        return -1;
    return pm->current->kartenOptionen.KartenFlugGeschwindigkeit;
}

PartieView::PartieView(IPartieViewHandler* app, model::Partie* p, profile::KartenTexturSet* texturSet,
                       TovEngine::TovSoundManager* sm)
    : BasicKartenTischView<DkKartenModell>(kStapelAnzahl), application(app), partie(p), soundManager(sm) {
    // The two layers together name each stack number from 0 to 22 exactly once.
    drawLayers = {{22, 8, 9, 10, 11, 4, 5, 6, 7, 16, 17, 18, 19, 12, 13, 14, 15, 1, 2, 3}, {20, 0, 21}};
    // Searched in this order, so a card in the hand is found before one in the trick or the
    // revealed hand.
    hitStapel = {0, 20, 21};
    playSound = [this](const std::string& name, double volume) {
        if (soundManager)
            soundManager->playSound(name, volume);
    };
    // Without a match the view stays empty and connects to nothing; later methods therefore test
    // partie again.
    if (!partie)
        return;
    createKarteViews(partie->getAlleKarten(), texturSet);
    // the order of creation fixes the order in which the stacks draw their jitter
    for (int k : {20, 21, 22})
        addStapelView(k, partie->getStapel(k));
    for (int i = 0; i < 4; ++i)
        for (int k : {i, 4 + i, 12 + i, 16 + i, 8 + i})
            addStapelView(k, partie->getStapel(k));
    // Needs the stack views made above, since it collects them by number.
    applyLayout();

    partieConnections.emplace_back(partie->karteBewegt.connect(
        [this](model::Karte* k, model::KartenStapel* from, model::KartenStapel* to) { onKarteMoved(k, from, to); }));
    partieConnections.emplace_back(partie->erstesSpielErstellt.connect([this] { onNewSpiel(); }));
    partieConnections.emplace_back(partie->naechstesSpielErstellt.connect([this] { onNewSpiel(); }));
    partieConnections.emplace_back(partie->gemischt.connect([this] { onMischen(); }));
    // The match may already have a game at this point, whose creation signal would no longer reach
    // this view.
    connectSpiel();
    profileConnection = profile::ProfilManager::instance()->changed.connect([this] { onProfilChanged(); });
}

// Disconnects everything before the views are destroyed, so no signal can reach a handler that
// works on views already gone.
PartieView::~PartieView() {
    profileConnection.disconnect();
    spielConnections.clear();
    partieConnections.clear();
    destroyViews();
}

// Copies only the profile's choices; the aspect ratios keep their defaults until applyLayout
// measures them.
TischLayoutOptionen PartieView::profilOptionen() {
    TischLayoutOptionen o;
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    if (!pm || !pm->current)
        return o;
    const profile::KartenOptionen& k = pm->current->kartenOptionen;
    o.kartenAusrichtung = k.KartenAusrichtung;
    o.zurHaelfte = k.KartenZurHaelfteAnzeigen;
    o.anzahlAbhSpreizen = k.KartenAnzahlAbhSpreizen;
    o.stichAusrichtung = k.StichAusrichung;
    o.showProfilBilder = pm->current->spielerOptionen.showProfilBilder;
    return o;
}

void PartieView::applyLayout() { applyLayout(profilOptionen()); }

void PartieView::applyLayout(const TischLayoutOptionen& optionen) {
    // The hand is fitted to this screen and these card faces whoever chose the options.
    TischLayoutOptionen o = optionen;
    int breite = 0, hoehe = 0;
    if (application && application->bildschirmGroesse(breite, hoehe) && breite > 0 && hoehe > 0) {
        // the other orientation is the screen turned
        const double quer = double(std::max(breite, hoehe)) / double(std::min(breite, hoehe));
        // Index 0 is landscape and 1 portrait. A screen of 1920 x 1080 gives 1.778 and 0.5625, and
        // so does 1080 x 1920, so turning the device needs no new measurement. If the size is
        // unknown, the defaults stay.
        o.seitenverhaeltnis[0] = quer;
        o.seitenverhaeltnis[1] = 1.0 / quer;
    }
    // The first card view with a front region speaks for the whole set. If its rectangle is empty,
    // the search still ends there and the default proportion remains.
    for (const auto& v : karteViews)
        if (v && v->frontRegion) {
            TovRect face = v->frontRegion->getRect();
            // Card sizes other than 6 x 9 are measured on the narrowed source, so the ratio
            // matches that part of the picture. A face 200 wide and 300 high gives 0.667.
            if (!(v->cardSize.x == 6.0 && v->cardSize.y == 9.0))
                face = narrowedSource(face);
            if (face.height() > 0.f && face.width() > 0.f)
                o.kartenSeitenverhaeltnis = double(face.width()) / face.height();
            break;
        }
    std::vector<KartenStapelLayout*> stapel;
    // A missing view must stay in the list as null, because applyTischLayout takes the position in
    // it as the stack number.
    for (int k = 0; k < getStapelCount(); ++k)
        stapel.push_back(getStapelView(k));
    applyTischLayout(stapel, o);
}

KarteView* PartieView::findKarteViewAt(const TovPoint& p, const KarteView* excluded) {
    if (!partie)
        return nullptr;
    return BasicKartenTischView<DkKartenModell>::findKarteViewAt(p, excluded);
}

void PartieView::connectSpiel() {
    // Cleared first, so repeated calls never connect a game twice and the previous game's slots
    // are dropped even when there is no new one.
    spielConnections.clear();
    model::Spiel* spiel = partie ? partie->getSpiel() : nullptr;
    if (!spiel)
        return;
    spielConnections.emplace_back(
        spiel->spielerGewechselt.connect([this](model::Player* a, model::Player* b) { onSpielerWechsel(a, b); }));
    spielConnections.emplace_back(spiel->geberBestimmt.connect([this](model::Player* d) { onGeberBestimmt(d); }));
    spielConnections.emplace_back(spiel->spielBegonnen.connect([this] { onSpielartFestgelegt(); }));
    spielConnections.emplace_back(spiel->parteienGeaendert.connect([this] { onParteienGeklaert(); }));
}

void PartieView::onNewSpiel() {
    // The new game is connected before the application is told, so signals it sends during the
    // resets below are already heard.
    connectSpiel();
    if (!application)
        return;
    application->setActivePlayer(nullptr);
    application->showDealerMarker(nullptr);
    application->onSpielartFestgelegt();
    application->resetForNewDeal();
}

void PartieView::onSpielerWechsel(model::Player* previous, model::Player* next) {
    if (application)
        application->setActivePlayer(next);
    model::Spiel* spiel = partie ? partie->getSpiel() : nullptr;
    // The current trick is asked for only once the game has at least one.
    if (!spiel || spiel->getStiche().empty())
        return;
    const model::Stich* stich = spiel->getAktuellerStich();
    // One card in the trick means the lead has just been played. With two or more the offsets
    // stay, so cards already lying there do not jump at each turn.
    if (stich && stich->size() == 1) {
        // a new trick has begun: every trick lies a little differently
        if (KartenStapelView* s = getStapelView(20)) {
            s->randomizeOffsets();
            s->syncKarten();
            s->layoutKarten(nullptr, true);
        }
    }
}

void PartieView::onGeberBestimmt(model::Player* dealer) {
    if (application)
        application->showDealerMarker(dealer);
}

void PartieView::onSpielartFestgelegt() {
    if (application)
        application->onSpielartFestgelegt();
}

void PartieView::onParteienGeklaert() {
    if (application)
        application->onParteienGeklaert();
}

void PartieView::onMischen() {
    // Drawn even without a sound manager, so the random sequence seen by later callers does not
    // depend on sound being present.
    const int r = std::rand();
    if (soundManager)
        soundManager->playSound(r % 2 == 0 ? "SOUND_MISCHEN" : "SOUND_MISCHEN2", 1.0);
}

void PartieView::onProfilChanged() {
    applyFlugGeschwindigkeit();
    model::Spiel* spiel = partie ? partie->getSpiel() : nullptr;
    if (!spiel || !spiel->getStateMachine())
        return;
    // The running state is told to apply the settings itself, so a change takes hold in the middle
    // of a game; without a game or state only the flight speed is updated.
    if (model::SpielState* state = spiel->getStateMachine()->getCurrentState())
        state->applySettings();
}

} // namespace view
