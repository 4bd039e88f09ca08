#include "view/PartieView.h"

#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"
#include "model/SkatSpiel.h"
#include "sound/TovSoundManager.h"

#include <algorithm>
#include <cstdlib>

namespace view {
inline namespace skat {

namespace {

constexpr int kLand = 0;
constexpr int kPort = 1;

void place(KartenStapelLayout* s, int kind, TovPoint port, TovPoint land, double angle, double scale) {
    if (!s)
        return;
    s->resetLayoutDefaults();
    s->placementKind = kind;
    s->setAnchorNow(false, port);
    s->setAnchorNow(true, land);
    for (bool l : {false, true}) {
        s->setRotationNow(angle, l);
        s->setScaleNow(scale, l);
    }
}

KartenStapelLayout* at(const std::vector<KartenStapelLayout*>& stapel, int nr) {
    return nr >= 0 && nr < int(stapel.size()) ? stapel[nr] : nullptr;
}

} // namespace

int SkatKartenModell::ownerSeat(const Karte& k) { return k.besitzer ? k.besitzer->getSitz() : -1; }

int SkatKartenModell::flugOption() { return profile::aktuellesSkatProfil().kartenOptionen.KartenFlugGeschwindigkeit; }

void applySkatTischLayout(const std::vector<KartenStapelLayout*>& stapel, const SkatTischOptionen& o) {
    place(at(stapel, 22), Pile, {0.5, 0.3}, {0.5, 0.3}, 0, 1.0);
    if (KartenStapelLayout* stich = at(stapel, 20)) {
        // between the Skat at the top, the opponents' fans and the hand, which may cover at
        // most the lower half of an untidy trick's card: in landscape smaller and lower,
        // upright a little smaller and lower, with the user's card a little higher
        place(stich, SlotBySeat, {0.5, 0.46}, {0.5, 0.458}, 0, 1.2);
        stich->setScaleNow(1.0, true);
        const double side = o.geradeStiche ? 0.15 : 0.1;
        stich->slotOffset[0][kLand] = {0, 0};
        stich->slotOffset[0][kPort] = {0, 0.09};
        stich->slotOffset[1][kLand] = stich->slotOffset[1][kPort] = {-side, 0};
        stich->slotOffset[2][kLand] = stich->slotOffset[2][kPort] = {side, 0};
        stich->messy = !o.geradeStiche;
        stich->messyOffsetScale = o.geradeStiche ? 0.0 : 0.7;
        stich->messyAngleScale = o.geradeStiche ? 0.0 : 2.6;
    }
    struct Zeile {
        int nr;
        TovPoint port, land;
        double angle, scale;
    };
    // dealt packets, shuffle piles, dealer piles, won tricks; the opponents' packets,
    // shuffle piles and dealer piles lie clear of their name panels, tidy or not
    const Zeile piles[] = {
        {4, {0.5, 0.605469}, {0.5, 0.598958}, 0, 1.0},
        {5, {0.27, 0.39}, {0.34, 0.47}, 135, 1.0},
        {6, {0.73, 0.39}, {0.66, 0.47}, -135, 1.0},
        {16, {0.484375, 0.800781}, {0.488281, 0.833333}, 0, 1.0},
        {17, {0.3, 0.36}, {0.3, 0.3}, 135, 1.0},
        {18, {0.7, 0.36}, {0.7, 0.3}, -135, 1.0},
        {12, {0.5, 0.800781}, {0.5, 0.833333}, 0, 1.0},
        {13, {0.3, 0.36}, {0.3, 0.3}, 135, 1.0},
        {14, {0.7, 0.36}, {0.7, 0.3}, -135, 1.0},
        // won tricks: wholly on the screen, next to its edge
        {8, {0.92, 0.9}, {0.92, 0.9}, -30, 0.5},
        {9, {0.08, 0.283203}, {0.08, 0.429688}, 40, 0.5},
        {10, {0.92, 0.283203}, {0.92, 0.429688}, -30, 0.5},
    };
    for (const Zeile& z : piles) {
        KartenStapelLayout* s = at(stapel, z.nr);
        place(s, Pile, z.port, z.land, z.angle, z.scale);
        if (s && z.nr >= 4 && z.nr <= 6) {
            s->messy = true;
            s->messyOffsetScale = 0.5;
            s->messyAngleScale = 3.5;
        }
    }
    // The user's hand lies right of the user's panel, which it would cover otherwise;
    // twelve cards (the Skat taken) still fit between the panel and the screen's edge.
    // Upright, the straight row sits high enough for the cards' lower edges to show; the
    // fan keeps its usual distance above the row.
    if (KartenStapelLayout* hand = at(stapel, 0)) {
        if (o.geradeHand)
            place(hand, Row, {0.625, 0.861328}, {0.59, 0.825104}, 0, 1.5);
        else
            place(hand, Fan, {0.625, 0.783203}, {0.59, 0.76}, 0, 1.5);
        hand->sortForDraw = true;
        hand->spacing = 0.026;
        hand->fanLift = 0.0075;
        hand->fanDegrees = 3.0;
        hand->fanSpread = 0.97;
    }
    // the computer players' hands lie fanned by their name panels
    place(at(stapel, 1), Fan, {0.182292, 0.195312}, {0.136719, 0.260417}, 135, 1.0);
    place(at(stapel, 2), Fan, {0.817708, 0.195312}, {0.863281, 0.260417}, -135, 1.0);
    for (int nr : {1, 2})
        if (KartenStapelLayout* s = at(stapel, nr))
            s->sortForDraw = true;
}

void applySkatSkatLayout(KartenStapelLayout& skat, bool tableMode, bool fanMode, bool landscapeNow) {
    for (bool l : {false, true})
        skat.setRotationNow(0, l);
    skat.messy = false;
    if (tableMode) {
        skat.placementKind = SlotTable;
        // the game choice's slots, whose panel clears the player windows and the menu bar;
        // upright that panel lies low and flat between the fans and the hand, so the cards
        // are as small as in landscape to fit its slots
        skat.setAnchorNow(false, {0.673177, 0.501272});
        skat.setAnchorNow(true, {0.5833, 0.361979});
        for (bool l : {false, true})
            skat.setScaleNow(0.7, l);
        skat.slotOffset[0][kLand] = skat.slotOffset[0][kPort] = {0, 0};
        skat.slotOffset[1][kPort] = {0.133, 0};
        skat.slotOffset[1][kLand] = {0.0662, 0};
    } else if (fanMode) {
        skat.placementKind = Fan;
        skat.setAnchorNow(false, {0.520833, 0.234375});
        // in landscape below the evaluation, which takes the table's width
        skat.setAnchorNow(true, {0.68, 0.86});
        for (bool l : {false, true}) {
            skat.setScaleNow(1.0, l);
            skat.setRotationNow(-5, l);
        }
        skat.fanDegrees = 11.0;
    } else {
        skat.placementKind = Row;
        // below the top bar, whose round and deal stay readable (its picture is see-through)
        skat.setAnchorNow(false, {0.5, 0.135});
        skat.setAnchorNow(true, {0.5, 0.175});
        skat.messy = true;
        skat.messyOffsetScale = 0.1;
        skat.messyAngleScale = 0.3;
        for (bool l : {false, true})
            skat.setScaleNow(0.7, l);
        skat.spacing = 0.075;
    }
}

PartieView::PartieView(IPartieViewHandler* app, model::SkatPartie* p, profile::KartenTexturSet* texturSet,
                       TovEngine::TovSoundManager* sm)
    : BasicKartenTischView<SkatKartenModell>(kStapelAnzahl), application(app), partie(p), soundManager(sm) {
    // The table lies under the windows; only the Skat in the game choice's slots lies above them.
    drawLayers = {{22, 8, 9, 10, 4, 5, 6, 16, 17, 18, 12, 13, 14, 1, 2, 20, 0}, {}};
    hitStapel = {0, 21};
    playSound = [this](const std::string& name, double volume) {
        if (soundManager)
            soundManager->playSound(name, volume);
    };
    if (!partie)
        return;
    createKarteViews(partie->getAlleKarten(), texturSet);
    for (int k = 0; k < kStapelAnzahl; ++k)
        if (k % 4 != 3 || k >= 20) // the fourth seat's stacks stay unseen at three seats
            addStapelView(k, partie->getStapel(k));
    applySkatLayout();
    syncAllStapel();
    layoutAllStapel();

    partieConnections.emplace_back(partie->karteMoved.connect(
        [this](model::Karte* k, model::KartenStapel* from, model::KartenStapel* to) { onKarteMoved(k, from, to); }));
    partieConnections.emplace_back(partie->spielStarted.connect([this] { onNewSpiel(); }));
    partieConnections.emplace_back(partie->gemischt.connect([this] {
        if (soundManager)
            soundManager->playSound(std::rand() % 2 == 0 ? "SOUND_MISCHEN" : "SOUND_MISCHEN2", 1.0);
    }));
    connectSpiel();
}

PartieView::~PartieView() {
    spielConnections.clear();
    partieConnections.clear();
    destroyViews();
}

SkatTischOptionen PartieView::profilOptionen() {
    const profile::KartenOptionen& k = profile::aktuellesSkatProfil().kartenOptionen;
    SkatTischOptionen o;
    o.geradeStiche = k.StichAusrichung == 0;
    o.geradeHand = k.KartenAusrichtung == 0;
    return o;
}

void PartieView::applySkatLayout() {
    std::vector<KartenStapelLayout*> stapel;
    for (int k = 0; k < getStapelCount(); ++k)
        stapel.push_back(getStapelView(k));
    applySkatTischLayout(stapel, profilOptionen());
    layoutSkatStapel(false, false);
}

void PartieView::layoutSkatStapel(bool table, bool fan) {
    KartenStapelView* skat = getStapelView(kSkat);
    if (!skat)
        return;
    applySkatSkatLayout(*skat, table, fan, landscape);
    // In the game choice's slots the Skat lies over its window; else with the table, below
    // the trick and the hand.
    for (std::vector<int>& layer : drawLayers)
        layer.erase(std::remove(layer.begin(), layer.end(), kSkat), layer.end());
    if (table)
        drawLayers[1].push_back(kSkat);
    else
        drawLayers[0].insert(std::find(drawLayers[0].begin(), drawLayers[0].end(), int(kStich)), kSkat);
    skat->syncKarten();
    skat->layoutKarten(nullptr, true);
}

void PartieView::setGameChoiceArrangement(bool on) {
    tableMode = on;
    applySkatLayout();
    layoutSkatStapel(tableMode, fanMode);
}

void PartieView::setEvaluationArrangement(bool on) {
    fanMode = on;
    applySkatLayout();
    layoutSkatStapel(tableMode, fanMode);
}

void PartieView::relayout() {
    applySkatLayout();
    layoutSkatStapel(tableMode, fanMode);
    syncAllStapel();
    layoutAllStapel();
}

void PartieView::drawStapelNummer(const TovEngine::TovRenderContext& ctx, int nr) {
    if (KartenStapelView* s = getStapelView(nr))
        s->drawKarten(ctx);
}

bool PartieView::stapelResting(int nr) {
    KartenStapelView* stapel = getStapelView(nr);
    if (!stapel)
        return false;
    for (model::Karte* k : stapel->getKarten())
        if (const KarteView* v = getKarteView(k))
            if (v->isMoving() || v->shakeTimer >= 0.0)
                return false;
    return true;
}

void PartieView::connectSpiel() {
    spielConnections.clear();
    model::SkatSpiel* spiel = partie ? partie->getSpiel() : nullptr;
    if (!spiel)
        return;
    spielConnections.emplace_back(spiel->spielerWechsel.connect(
        [this](model::Player*, model::Player* next) { onSpielerWechsel(next); }));
    spielConnections.emplace_back(spiel->geberBestimmt.connect([this](model::Player* d) {
        if (application)
            application->showDealerMarker(d);
    }));
    spielConnections.emplace_back(spiel->spielAngesagt.connect([this](model::Player* d) {
        if (application)
            application->onDeclarerFixed(d);
    }));
}

void PartieView::onNewSpiel() {
    connectSpiel();
    if (!application)
        return;
    application->showActivePlayer(nullptr);
    application->showDealerMarker(nullptr);
    application->onDeclarerFixed(nullptr);
    application->refreshMenuBar();
}

void PartieView::onSpielerWechsel(model::Player* next) {
    if (application)
        application->showActivePlayer(next);
    model::SkatSpiel* spiel = partie ? partie->getSpiel() : nullptr;
    const model::Stich* stich = spiel ? spiel->getAktuellerStich() : nullptr;
    if (stich && stich->anzahl == 0)
        // a new trick: every trick lies a little differently
        if (KartenStapelView* s = getStapelView(kStich))
            s->randomizeOffsets();
}

} // namespace skat
} // namespace view
