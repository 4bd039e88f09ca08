/*
 * Turns mouse events over the card table into two things the user can do with a hand card: play it
 * or move it to another place. A press stores the card view under the pointer, its start position
 * and its index; moves drag that view and reorder the model's hand as they go; the release decides
 * whether the card is played, shaken or laid back. The state of the gesture lives in the
 * application object, and move and release work on the view that the press stored there. The
 * model's stack is changed first, and the stack view is then synced and laid out from it.
 */
#include "ingame/KartenTisch.h"

#include "ingame/IngameScreens.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/TutorialManager.h"
#include "core/TovEvents.h"
#include "gui/TovMenuManager.h"
#include "model/HumanPlayer.h"
#include "model/Karte.h"
#include "model/Partie.h"
#include "model/Spiel.h"
#include "profile/ProfilManager.h"
#include "view/PartieView.h"

#include <cmath>

using namespace TovEngine;

namespace ingame {

namespace {
constexpr int kHand = 0;
constexpr int kStich = 20;
constexpr int kEingemischt = 21;

// The id comes through the card's own stack pointer, so it tells where the model holds the card
// now. A missing view, card or stack gives -1, which matches none of the ids above.
int stapelOf(const view::KarteView* v) {
    return v && v->getKarte() && v->getKarte()->stapel ? v->getKarte()->stapel->getStapelId() : -1;
}

int indexIn(const model::KartenStapel& s, const model::Karte* k) {
    const auto karten = s.getKarten();
    for (size_t i = 0; i < karten.size(); ++i)
        if (karten[i] == k)
            return int(i);
    return -1;
}
} // namespace

KartenTisch::KartenTisch(IngameScreens& s) : TovWindow("WND_INGAME_KARTENTISCH"), screens(s) {
    TovWindowDesign d;
    addDesign(d, "normal");
    addDesign(d, "normal_hori");
    setDesign("normal");
}

// The windows are looked up by name on every call, so no pointer to them is kept. Without a
// manager, or when a window does not exist, that name is skipped and the point counts as outside
// it.
bool KartenTisch::insideNoPickWindow(const TovPoint& p) const {
    for (const char* n : {"WND_INGAME_PLAYER0", "PANEL_INGAME_PLAYER0_BUTTONBAR", "WND_INGAME_PLAYER0_MINI"})
        if (TovWindow* w = getManager() ? getManager()->findWindow(n) : nullptr)
            if (w->containsPoint(p))
                return true;
    return false;
}

// The grabbed view is left as it is; with mouseHeld false, move() does not touch it.
void KartenTisch::resetDrag() {
    QuendalDoppelkopfNeuApplication& app = screens.app;
    app.mousePosition = TovPoint(-1.0, -1.0);
    app.mouseHeld = false;
}

bool KartenTisch::handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect&) {
    QuendalDoppelkopfNeuApplication& app = screens.app;
    // While the tutorial shows, the event is passed on as not handled and the state of the drag
    // stays untouched.
    if (app.tutorialManager && app.tutorialManager->isShowing())
        return false;
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    profile::ProfilDaten* profil = pm ? pm->current : nullptr;
    // Help and options replace the table; pause, score table and last trick hold it.
    if (!app.inGame || app.paused || app.helpOpen || app.optionsOpen || !app.partieView || !profil ||
        profil->spielerOptionen.seatKind[0] != 1) {
        // A button still held when the table gets blocked must not go on dragging once the table
        // is free again.
        resetDrag();
        return false;
    }
    const TovPoint p(state.nx, state.ny);
    if (ev.type == TOV_MOUSE_DOWN && ev.button == TOV_MOUSE_LEFT)
        press(p);
    else if (ev.type == TOV_MOUSE_UP && ev.button == TOV_MOUSE_LEFT)
        release(p);
    else if (ev.type == TOV_MOUSE_MOVE)
        move(p);
    // Taken here, so the table's mouse is handled once.
    return true;
}

void KartenTisch::press(const TovPoint& p) {
    QuendalDoppelkopfNeuApplication& app = screens.app;
    if (insideNoPickWindow(p))
        return;
    app.mouseHeld = true;
    app.mousePosition = p;
    app.pressPosition = p;
    view::KarteView* v = app.partieView->findKarteViewAt(p, nullptr);
    const int st = stapelOf(v);
    // Hand cards can be dragged and played. Cards of the other accepted stack are grabbed just so
    // that release() can report them, as move() ignores them.
    if (st != kHand && st != kEingemischt) {
        app.grabbedKarteView = nullptr;
        return;
    }
    app.grabbedKarteView = v;
    app.dragging = false;
    app.grabbedStartPosition = v->getPosition(app.isLandscape());
    const model::KartenStapel& s = *v->getKarte()->stapel;
    const int i = indexIn(s, v->getKarte());
    // -1 stands for the last place, whatever the size of the stack. In a hand of 12, index 11 is
    // stored as -1 and index 4 as 4.
    app.grabbedIndex = i == int(s.size()) - 1 ? -1 : i;
}

void KartenTisch::release(const TovPoint& p) {
    QuendalDoppelkopfNeuApplication& app = screens.app;
    view::KarteView* v = app.grabbedKarteView;
    model::Partie* partie = app.partie;
    if (v && partie && v->getKarte()) {
        model::Karte* k = v->getKarte();
        const bool land = app.isLandscape();
        if (stapelOf(v) == kHand && !app.spielwahlShown) {
            view::KarteView* under = app.partieView->findKarteViewAt(p, v);
            const TovRect& z = land ? app.dropZoneHori : app.dropZone;
            const TovPoint& m = app.mousePosition;
            // The zone is tested with the position last stored by press() or move(), while the
            // lookup above takes the point of the release.
            const bool inZone = m.x >= z.left && m.x <= z.right && m.y >= z.top && m.y <= z.bottom;
            // A press without a real drag is a click and counts as an attempt to play. After a
            // drag the card must have been let go over a trick card or in the drop zone, otherwise
            // the user was just sorting.
            const bool attempt = !app.dragging || stapelOf(under) == kStich || inZone;
            model::Player* owner = partie->findHandOwner(k->stapel);
            model::Spiel* spiel = partie->getSpiel();
            auto* human = dynamic_cast<model::HumanPlayer*>(owner);
            // Out of turn, or with the seat computer-run or on automatic, nothing happens here.
            // The shake is kept for a card the rules forbid on the user's own turn.
            if (attempt && spiel && owner && spiel->getAktuellerSpieler() == owner && !owner->isComputer() &&
                !owner->isAutomatic() && human) {
                if (spiel->isKarteErlaubt(k, human->getSortierung(), spiel->getAktuellerStich()))
                    human->chooseKarte(k);
                else
                    v->startShake();
            }
        }
        if (stapelOf(v) == kEingemischt)
            screens.onRevealedCardReleased();
        // The card's stack is read again after chooseKarte(), so the rest works with the stack the
        // card is in now.
        if (model::Player* owner = k->stapel ? partie->findHandOwner(k->stapel) : nullptr) {
            const model::KartenStapel& s = *k->stapel;
            const int now = indexIn(s, k);
            // A card grabbed at index 4 and now at 6 was moved by hand, which switches
            // sortOnPickup off; back at 4 it leaves the setting alone.
            const bool same = app.grabbedIndex == -1 ? now == int(s.size()) - 1 : now == app.grabbedIndex;
            if (!same && k->stapel == &owner->getHand())
                owner->sortOnPickup = false;
        }
        if (k->stapel)
            if (view::KartenStapelView* sv = app.partieView->getStapelView(k->stapel->getStapelId())) {
                // move() left the view under the pointer, so the stack is laid out again even if
                // its order did not change.
                sv->syncKarten();
                sv->layoutKarten(nullptr, true);
            }
    }
    app.grabbedKarteView = nullptr;
    app.overDropZone = false;
    resetDrag();
}

void KartenTisch::move(const TovPoint& p) {
    QuendalDoppelkopfNeuApplication& app = screens.app;
    app.mousePosition = p;
    view::KarteView* v = app.grabbedKarteView;
    if (!v || !app.mouseHeld || stapelOf(v) != kHand || !app.partie)
        return;
    app.mouseHeld = true;
    const bool land = app.isLandscape();
    // The offset is taken from the press, not from the last event, so errors cannot add up and the
    // pointer keeps its grip. A card at (0.40, 0.80), pressed at (0.42, 0.85) and dragged to
    // (0.50, 0.70), lands at (0.48, 0.65).
    v->setPositionNow(land, app.grabbedStartPosition.plus(p.minus(app.pressPosition)));
    const TovPoint d = p.minus(app.pressPosition);
    // A small jitter still counts as a click: an offset of (0.01, 0.01) is about 0.014 long and
    // stays below the limit, (0.02, 0.01) is about 0.022 and starts a drag. Moving back does not
    // clear the flag; the next grab does.
    if (std::sqrt(d.x * d.x + d.y * d.y) > 0.02)
        app.dragging = true;

    model::KartenStapel* hand = app.partie->getStapel(kHand);
    model::Karte* k = v->getKarte();
    if (!hand || k->stapel != hand)
        return;
    view::KartenStapelView* sv = app.partieView->getStapelView(kHand);
    if (!sv)
        return;
    // Restores the place from before the grab. The card is taken out first, so the size checked
    // here is one smaller; -1 or an index past the end appends it.
    auto putBack = [&] {
        hand->removeKarte(k);
        if (app.grabbedIndex < 0 || app.grabbedIndex > int(hand->size()))
            hand->addKarte(k);
        else
            hand->insertKarte(unsigned(app.grabbedIndex), k);
    };
    const TovRect& z = land ? app.dropZoneHori : app.dropZone;
    app.overDropZone = false;
    bool changed = false;
    if (p.x >= z.left && p.x <= z.right && p.y >= z.top && p.y <= z.bottom && !app.spielwahlShown) {
        // Over the zone the hand keeps its original order, so release() finds the card at its old
        // index.
        putBack();
        app.overDropZone = true;
    } else if (p.y > z.bottom) {
        view::KarteView* left = nullptr;
        view::KarteView* right = nullptr;
        sv->findNeighbours(p, land, v, left, right);
        if (!left && !right)
            return;
        const int before = indexIn(*hand, k);
        hand->removeKarte(k);
        // The right neighbour's index is looked up after the removal, since cards behind the gap
        // have moved up. With A B C D and A dragged between C and D, D is then at 2 and the result
        // is B C A D. The max keeps a -1 from turning into a huge unsigned index.
        if (left && right)
            hand->insertKarte(unsigned(std::max(0, indexIn(*hand, right->getKarte()))), k);
        else if (left)
            hand->addKarte(k);
        else
            hand->insertKarte(0, k);
        changed = indexIn(*hand, k) != before;
    } else {
        putBack();
    }
    sv->syncKarten();
    sv->layoutKarten(v, true);
    if (changed)
        sv->layoutKarten(nullptr, false);
}

} // namespace ingame
