/*
 * Lets a person play a seat: a press picks up a card with its group or draws from a pile, movement
 * drags the group, and the release decides between a discard, joining other cards, a return and a
 * new meld. The carried card and the places it came from are kept from press to release, so that a
 * refused drop can go back. Flags for having drawn, come out and finished decide what each step
 * may do, and touched cards are collected in the changed list. The free functions at the end judge
 * melds and find table places.
 */
#include "HumanRommePlayerKiv.h"

#include "CPURommePlayerKiv.h"
#include "MeldPlacement.h"
#include "ProfilKiv.h"
#include "Random.h"
#include "StyleKiv.h"

#include <algorithm>
#include <cmath>

namespace {

FloatBox boxOf(const IntRect& rect) {
    return {static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
            static_cast<float>(rect.bottom)};
}

float overlapArea(const FloatBox& a, const FloatBox& b) {
    const float width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const float height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0.0f;
}

// The share is measured against the box, not the area: a 100 by 140 box with 60 of its width
// inside gives 8400 / 14000 = 0.6. A box without any extent counts as lying outside.
float fractionIn(const FloatBox& box, const FloatBox& area) {
    const float own = (box.right - box.left) * (box.bottom - box.top);
    return own > 0 ? overlapArea(box, area) / own : 0.0f;
}

// The edges are sorted because left may exceed right, or top bottom, in a player's rectangle;
// overlapArea would see a negative width there and report no overlap.
FloatBox boxOf(const FloatRectLRTB& rect) {
    return {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
            std::max(rect.top, rect.bottom)};
}

} // namespace

HumanRommePlayerKiv::HumanRommePlayerKiv(RommeKiv* game, int seat, KartenstapelKiv* pile)
    : RommePlayerKiv(game, seat, pile, true) {
    turnReset.emit(this);
}

HumanRommePlayerKiv::~HumanRommePlayerKiv() {
    timeExceeded.disconnectAll();
    turnReset.disconnectAll();
}

void HumanRommePlayerKiv::changed(KarteKiv* card, bool wholeGroup) {
    addKartenToList(*changedKarten, card, wholeGroup, this, romme);
}

// Decides which cards a drop may aim at. Another player's cards are out; marked cards, the ones
// laid on the table, become targets only in the own turn and after drawing.
bool HumanRommePlayerKiv::eligible(KarteKiv* card) const {
    if (card->getOwnerId() != -1 && card->getOwnerId() != playerId)
        return false;
    return !card->isMarked() || (dran && hasDrawnFlag);
}

void HumanRommePlayerKiv::takeKarte(KarteKiv* card) {
    PlayerKiv::takeKarte(card);
    card->setFaceUpFlag(handFaceUp);
    if (handPile) {
        handPile->addKarte(card);
        handPile->layoutKarten(currentStyle().ANORDNENSPEED);
    }
    romme->setRearrange();
}

void HumanRommePlayerKiv::onMouseDown(const MousePoint& mouse, int button) {
    if (remote || button != 0)
        return;
    takenFromHand = false;
    const FloatBox point{mouse.x, mouse.y, mouse.x + 1, mouse.y + 1};
    // Searched from the end of the drawing order, so that the topmost card under the pointer is
    // found before the ones it covers.
    const std::vector<KarteKiv*>& order = romme->drawOrderList();
    KarteKiv* picked = nullptr;
    for (auto it = order.rbegin(); it != order.rend() && !picked; ++it) {
        KarteKiv* card = *it;
        if (card->getOwnerId() != playerId && card->getOwnerId() != -1)
            continue;
        // Outside the own turn a player may still sort the own unmarked cards, but neither cards
        // without an owner nor marked ones can be touched.
        if (card->isMoving() || (!dran && (card->getOwnerId() == -1 || card->isMarked())))
            continue;
        if (card->hitTest(point, true, false, false) <= 0.0f)
            continue;
        // Three cases follow: a card in the own hand pile leaves it and remembers that it came
        // from there, a card in no pile is picked where it lies, and a card in another pile means
        // drawing. If the draw is not granted, the search goes on with the cards below.
        KartenstapelKiv* pile = card->getStapel();
        if (pile == handPile) {
            picked = card;
            // The distance from pointer to card is kept, so the card does not jump under the
            // pointer with the first movement.
            grabOffset = card->getPosition(true) - D3DXVECTOR2(mouse.x, mouse.y);
            handPile->removeKarte(card);
            takenFromHand = true;
        } else if (!pile) {
            picked = card;
            grabOffset = card->getPosition(true) - D3DXVECTOR2(mouse.x, mouse.y);
        } else if (dran && !hasDrawnFlag) {
            hasDrawnFlag = romme->drawFrom(pile);
            if (hasDrawnFlag) {
                playerChanged.emit(*this);
                // the draw replaces the turn's start point: it cannot be undone
                const int index = romme->getTurnUndoBase() - 1;
                romme->resetUndo(index);
                romme->undoReset.emit(*romme, index);
                romme->createUndoPoint(true, true);
                romme->undoCreated.emit(*romme);
                return;
            }
        }
    }
    if (!picked)
        return;
    // From here until the release pickedKarte is set; onMouseMove and onMouseUp use it to tell
    // whether something is being carried.
    pickedKarte = picked;
    // A group is laid out from its first card: that card's place brings the whole group back.
    returnPosition = picked->getFirstKarte()->getPosition(false);
    returnPlaces.clear();
    for (KarteKiv* card = picked->getFirstKarte(); card; card = card->getNextKarte())
        returnPlaces.emplace_back(card, card->getPosition(false));
    picked->setGroupDistance(1, true);
    lastPickedKarte = picked;
}

void HumanRommePlayerKiv::onMouseMove(const MousePoint& mouse) {
    if (remote || !pickedKarte)
        return;
    if (!dran && !(pickedKarte->getOwnerId() == playerId && !pickedKarte->isMarked()))
        return;
    // The way the picked card still has to go to sit at its old distance from the pointer. The
    // whole group's box is moved by the same amount before it is checked against the limits.
    const D3DXVECTOR2 delta = D3DXVECTOR2(mouse.x, mouse.y) + grabOffset - pickedKarte->getPosition(true);
    KarteKiv* first = pickedKarte->getFirstKarte();
    FloatBox whole = boxOf(first->getBounds(true, true));
    whole = {whole.left + delta.x, whole.top + delta.y, whole.right + delta.x, whole.bottom + delta.y};
    FloatBox limit;
    // Marked cards may not leave the table area; the user's own cards can be dragged over the
    // whole screen, for they must also reach the hand and the discard pile.
    if (first->isMarked()) {
        limit = boxOf(romme->getTableArea());
    } else {
        const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
        limit = {0, 0, screen.x, screen.y};
    }
    D3DXVECTOR2 shift;
    // The correction pushes the box back inside: a left edge that would land at -20 with the limit
    // at 0 gives a shift of 20.
    if (whole.left < limit.left)
        shift.x = limit.left - whole.left;
    else if (whole.right > limit.right)
        shift.x = limit.right - whole.right;
    if (whole.top < limit.top)
        shift.y = limit.top - whole.top;
    else if (whole.bottom > limit.bottom)
        shift.y = limit.bottom - whole.bottom;
    const float speed = currentStyle().ANORDNENSPEED_MOVE;
    // Only the first card gets a target of its own; layoutGroup then lines the others up behind
    // it.
    first->setMoveTarget(first->getPosition(true) + delta + shift, speed);
    first->layoutGroup(false, speed);
}

bool HumanRommePlayerKiv::connectionAllowed(KarteKiv* target) const {
    if (target->getStapel())
        return false;
    static thread_local std::vector<KarteKiv*> carried; // reused: a move allocates nothing
    pickedKarte->getGroupKarten(carried);
    // Unmarked cards go onto a meld only after coming out, and karten still counts the loose and
    // carried ones: carrying 3 of 3 cards fails here, carrying 3 of 4 passes.
    if (target->isMarked() && hasComeOutFlag && !pickedKarte->isMarked() &&
        static_cast<int>(karten.size()) > static_cast<int>(carried.size()))
        return true; // laying off keeps at least one card
    // Once a marked card is involved, the remaining permitted case is a single freed joker going
    // to another meld. Two unmarked groups in the hand may be joined at any time.
    if (target->isMarked() || pickedKarte->isMarked())
        return target->isMarked() && hasComeOutFlag && pickedKarte->isMarked() && pickedKarte->isJoker() &&
               carried.size() == 1;
    return true;
}

namespace {

// Puts the joker back where the natural card took its place.
void undoExchange(KarteKiv* natural, KarteKiv* joker) {
    // Both neighbours are read before anything is unlinked, as the links to them are gone
    // afterwards. At the end of a meld one of them is null and that side stays open.
    KarteKiv* prev = natural->getPrevKarte();
    KarteKiv* next = natural->getNextKarte();
    natural->setPrevKarte(nullptr);
    natural->setNextKarte(nullptr);
    if (prev)
        joker->setPrevKarte(prev);
    if (next)
        joker->setNextKarte(next);
}

} // namespace

bool HumanRommePlayerKiv::exchangedJokerFindsMeld(KarteKiv* meld, KarteKiv* natural) {
    // The exchange is really carried out, because jokerFindsMeld has to see the melds as they
    // would be afterwards. It is taken back before returning, so the caller gets an answer and
    // unchanged links.
    KarteKiv* joker = meld->exchangeJoker(natural, romme->gameParams().ASS_MODUS);
    if (!joker)
        return false;
    const bool found = jokerFindsMeld(*romme, joker);
    undoExchange(natural, joker);
    // The trial's unlinking set back the drawing places the meld's layout
    // gave its cards: they are stacked in the meld's order again.
    int index = 0;
    for (KarteKiv* card = joker->getFirstKarte(); card; card = card->getNextKarte())
        card->setGroupIndex(index++);
    return found;
}

void HumanRommePlayerKiv::exchangeJoker(KarteKiv* target, KarteKiv* natural) {
    const bool fromMeld = target->isMarked();
    KarteKiv* joker = target->exchangeJoker(natural, romme->gameParams().ASS_MODUS);
    if (joker && fromMeld) {
        // Clear of every card: just above its meld it lay half under it.
        joker->setMoveTarget(findFreeTableSpot(*romme, joker), currentStyle().ANORDNENSPEED);
        changed(joker, false);
    } else if (joker) {
        // Out of the user's own group: a free table spot would put the
        // joker among the melds as if it were laid; it goes back to the hand.
        takeKarte(joker);
        changed(joker, false);
    }
    romme->playSound(SOUNDBANK, SOUND_MOVE);
}

bool HumanRommePlayerKiv::tryConnect(KarteKiv* target, const MousePoint& mouse, bool link) {
    // The joker's place is the same at either end, and only a single card takes it.
    KarteKiv* carried = pickedKarte->getFirstKarte();
    // Exchanging a joker is tried before laying off at an end. With link false nothing is joined
    // and the result only tells whether it would work, which onMouseUp uses to choose between two
    // targets.
    if (target->canExchangeJoker(carried, romme->gameParams().ASS_MODUS)) {
        // A joker freed from a table meld that no meld takes would leave the
        // user neither a discard nor a move: that exchange is not made.
        if (!target->isMarked() || exchangedJokerFindsMeld(target, carried)) {
            if (link)
                exchangeJoker(target, carried);
            return true;
        }
    }
    return layOff(target, mouse, link);
}

bool HumanRommePlayerKiv::layOff(KarteKiv* target, const MousePoint& mouse, bool link) {
    const GameParams& rules = romme->gameParams();
    // The end nearer to the pointer is tried first: right of the group's centre the two are
    // swapped, so the last card comes before the first.
    KarteKiv* targetEnds[2] = {target->getFirstKarte(), target->getLastKarte()};
    if (mouse.x > target->getGroupCentre().x)
        std::swap(targetEnds[0], targetEnds[1]);
    bool reversed = false;
    // Passes 0 and 1 try both target ends with the carried group as it is, passes 2 and 3 the same
    // ends with the group reversed. In each pass both carried ends are offered, first for
    // appending, then for prepending.
    for (int pass = 0; pass < 4; ++pass) {
        if (pass == 2) {
            pickedKarte->reverseGroup();
            reversed = true;
        }
        KarteKiv* targetEnd = targetEnds[pass % 2];
        for (KarteKiv* carriedEnd : {pickedKarte->getFirstKarte(), pickedKarte->getLastKarte()}) {
            if (targetEnd->canAppendGroup(carriedEnd, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT,
                                          rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT, rules.ASS_MODUS,
                                          rules.SEQUENZEN_BEGRENZT)) {
                // On success the group keeps the direction that fitted, even when nothing is
                // linked yet, so a following call with link set finds the same join without
                // reversing again.
                if (link)
                    targetEnd->setNextKarte(carriedEnd);
                return true;
            }
            if (targetEnd->canPrependGroup(carriedEnd, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT,
                                           rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT, rules.ASS_MODUS,
                                           rules.SEQUENZEN_BEGRENZT)) {
                if (link)
                    targetEnd->setPrevKarte(carriedEnd);
                return true;
            }
        }
    }
    // Nothing fitted: the original order comes back, which returnCarried also needs to recognise
    // the cards.
    if (reversed)
        pickedKarte->reverseGroup();
    return false;
}

void HumanRommePlayerKiv::returnCarried() {
    const float speed = currentStyle().ANORDNENSPEED;
    // The group as a whole is sent back first. This is the result that remains if the comparison
    // below finds other cards than were picked up.
    KarteKiv* first = pickedKarte->getFirstKarte();
    first->setMoveTarget(returnPosition, speed);
    first->layoutGroup(false, speed);
    // the same cards in the same order: each goes back to where it lay
    size_t index = 0;
    for (KarteKiv* card = first; card; card = card->getNextKarte(), ++index)
        if (index >= returnPlaces.size() || returnPlaces[index].first != card)
            return;
    if (index != returnPlaces.size())
        return;
    // With the order confirmed, each card gets its own recorded place, which replaces the regular
    // spacing that layoutGroup has just given it.
    for (const auto& [card, place] : returnPlaces)
        card->setMoveTarget(place, speed);
}

void HumanRommePlayerKiv::refuse() {
    // A card from the hand pile was taken out of it on the press, so it must be added again; a
    // loose card or group never left its list and only has to move back.
    if (takenFromHand) {
        takeKarte(pickedKarte);
        changed(pickedKarte, true);
    } else {
        returnCarried();
    }
    romme->playSound(SOUNDBANK, SOUND_REFUSED);
}

void HumanRommePlayerKiv::carriedIntoHand() {
    static thread_local std::vector<KarteKiv*> carried; // reused: a move allocates nothing
    // The list is filled before the loop because unlink breaks the very chain that the group is
    // read from.
    pickedKarte->getGroupKarten(carried);
    for (KarteKiv* card : carried) {
        card->unlink();
        card->setGroupDistance(0, false);
        // A laid card must not slip into the hand, even as part of a carried group, so it gets a
        // place on the table instead.
        if (card->isMarked())
            placeRandomOnTable(*romme, card);
        else
            takeKarte(card);
        changed(card, false);
    }
}

void HumanRommePlayerKiv::placeGroupOnTable(KarteKiv* card) {
    romme->setRearrange();
    static thread_local std::vector<KarteKiv*> group; // reused: a move allocates nothing
    card->getGroupKarten(group);
    // Laying a card gives it up: it loses its owner, becomes marked and face up for everyone, and
    // leaves karten. That last step matters for the counts in connectionAllowed and dropFree,
    // which must see only cards still to be played.
    for (KarteKiv* member : group) {
        member->setOwnerId(-1, false);
        member->setVertical(false);
        member->setMarked(true, false);
        member->setFaceUp(true, true);
        PlayerKiv::removeKarte(member);
    }
    card->getFirstKarte()->layoutGroup(false, currentStyle().ANORDNENSPEED);
    // Laid over another meld it moves aside, as little as it must.
    fitMeldOnTable(*romme, card, currentStyle().ANORDNENSPEED);
}

void HumanRommePlayerKiv::dropFree() {
    const GameParams& rules = romme->gameParams();
    const FloatBox whole = boxOf(pickedKarte->getBounds(true, true));
    // A place on the table needs more than half of the group inside the table area, less than half
    // in any player's hand area, the own one included, and no contact at all with stock or discard
    // pile.
    bool fits = fractionIn(whole, boxOf(romme->getTableArea())) > 0.5f;
    float ownHand = 0;
    for (int i = 0; i < romme->getPlayerCount(); ++i) {
        PlayerKiv* player = romme->getPlayer(i);
        const float inHand = fractionIn(whole, boxOf(player->getHandRect()));
        if (player == this)
            ownHand = inHand;
        if (inHand >= 0.5f)
            fits = false;
    }
    if (overlapArea(whole, boxOf(romme->getStockBounds())) > 0 ||
        overlapArea(whole, boxOf(romme->getDiscardBounds())) > 0)
        fits = false;
    static thread_local std::vector<KarteKiv*> carried; // reused: a move allocates nothing
    pickedKarte->getGroupKarten(carried);
    // A meld that already lies on the table is only being moved, so no rule about opening is asked
    // again.
    if (fits && pickedKarte->isMarked()) {
        fitMeldOnTable(*romme, pickedKarte, currentStyle().ANORDNENSPEED);
        changed(pickedKarte, true);
        return;
    }
    // A new meld must leave at least one card over, for the turn ends with a discard. With 3 cards
    // left and 3 carried this fails and the drop is refused further down.
    if (fits && dran && hasDrawnFlag && karten.size() > carried.size()) {
        bool accepted;
        if (!hasComeOutFlag) {
            accepted = canOpenMeld(*romme, pickedKarte, false);
            // When the first meld must reach the minimum by itself, canOpenMeld has already
            // compared its value, so acceptance means having come out. Otherwise the flag waits
            // for the sum over several melds below.
            if (rules.ERSTMELDUNG_MIT_EINEM_STAPEL) {
                hasComeOutFlag = accepted;
                if (accepted)
                    playerChanged.emit(*this);
            }
        } else {
            accepted = canOpenMeld(*romme, pickedKarte, true);
        }
        if (!accepted) {
            refuse();
            return;
        }
        placeGroupOnTable(pickedKarte);
        // Laid, no longer carried: coming out below sends the cards at once, and they must go unmarked.
        pickedKarte->setGroupDistance(0, true);
        changed(pickedKarte, true);
        // Counted only after placeGroupOnTable, since firstMeldTotal looks at marked cards: with a
        // minimum of 40, a meld of 24 leaves the flag unset, and a second one of 18 brings 42 and
        // sets it.
        if (!hasComeOutFlag && !rules.ERSTMELDUNG_MIT_EINEM_STAPEL &&
            firstMeldTotal(*romme, this, rules.ASS_HOCHWERT, rules.ASS_UM_DIE_ECKE_NIEDRIG) >=
                rules.MIN_PUNKTE_FUER_RAUS) {
            hasComeOutFlag = true;
            playerChanged.emit(*this);
        }
        return;
    }
    if (fits) {
        // The place was good but the moment was not. If drawing is still due, both piles wobble to
        // show what has to happen first.
        if (!hasDrawnFlag && dran && handFaceUp) {
            romme->getStock()->startWobble();
            romme->getDiscardPile()->startWobble();
        }
        refuse();
        return;
    }
    if (pickedKarte->isMarked()) {
        // a freed joker or a meld never goes among the user's own cards
        refuse();
        return;
    }
    // Reached by unmarked cards that did not qualify for the table. Most of the group must lie in
    // the own hand area to stay there; anywhere else it goes back.
    if (ownHand >= 0.5f) {
        changed(pickedKarte, true); // loose in the own hand area: it stays
        return;
    }
    refuse();
}

void HumanRommePlayerKiv::onMouseUp(const MousePoint& mouse, int button) {
    if (remote || button != 0)
        return;
    romme->setRearrange();
    if (!pickedKarte)
        return;
    const GameParams& rules = romme->gameParams();
    KarteKiv* card = pickedKarte;
    const FloatBox cardBox = boxOf(card->getBounds(true, false));
    const bool single = !card->getPrevKarte() && !card->getNextKarte();
    // Where the rules forbid discarding a joker, one held as the last card is still let through,
    // or the player could not finish.
    const bool mayDiscard = !card->isJoker() || rules.JOKER_ABWERFEN_ERLAUBT || karten.size() == 1;
    KartenstapelKiv* discardPile = romme->getDiscardPile();
    if (dran && mayDiscard && single && !card->isMarked() && discardPile && discardPile->hitTest(cardBox, false) > 0.33f) {
        if (hasDrawnFlag) {
            const int total = firstMeldTotal(*romme, this, rules.ASS_HOCHWERT, rules.ASS_UM_DIE_ECKE_NIEDRIG);
            // A total of -1 means the minimum applies to single melds, and 0 that nothing was laid
            // yet; both allow the discard. Only a begun but insufficient opening blocks it, such
            // as 24 points of the required 40.
            const bool firstMeldOk = hasComeOutFlag || rules.ERSTMELDUNG_MIT_EINEM_STAPEL || total == -1 ||
                                     total == 0 || total >= rules.MIN_PUNKTE_FUER_RAUS;
            if (firstMeldOk && romme->discard(card)) {
                // This path returns early, so it resets the group distance and pickedKarte itself
                // instead of relying on the end of the method.
                card->setGroupDistance(0, false);
                PlayerKiv::removeKarte(card);
                pickedKarte = nullptr;
                turnFinished = true;
                playerChanged.emit(*this);
                return;
            }
        } else if (handFaceUp) {
            romme->getStock()->startWobble();
            discardPile->startWobble();
        }
        refuse();
    } else {
        static thread_local std::vector<KarteKiv*> carried; // reused: a move allocates nothing
        card->getGroupKarten(carried);
        // The carried cards lie under the pointer themselves and would otherwise be found as their
        // own target.
        auto inCarried = [&](KarteKiv* other) { return std::find(carried.begin(), carried.end(), other) != carried.end(); };
        const FloatBox point{mouse.x, mouse.y, mouse.x + 1, mouse.y + 1};
        KarteKiv* pointer = nullptr;
        KarteKiv* covered = nullptr;
        const std::vector<KarteKiv*>& order = romme->drawOrderList();
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            KarteKiv* other = *it;
            if (inCarried(other) || !eligible(other))
                continue;
            // Two candidates are gathered from the top down: the first card under the pointer, and
            // the first one that the carried card covers sufficiently. They can differ, as a card
            // may be held at its edge.
            if (!pointer && other->hitTest(point, true, false, false) > 0.0f)
                pointer = other;
            if (!covered && other->hitTest(cardBox, false, false, false) > 0.33f)
                covered = other;
        }
        // The card under the pointer is the default. Between two natural cards the covered one
        // takes precedence if a trial join works, or if no connection with it is allowed at all;
        // when the trial fails, the pointer's card decides again. With a joker on either side the
        // pointer alone counts, unless it hits nothing, in which case the drop is treated as free.
        KarteKiv* target = pointer;
        if (covered && covered == pointer)
            target = covered;
        else if (covered && !covered->isJoker() && !card->isJoker())
            target = connectionAllowed(covered) ? (tryConnect(covered, mouse, false) ? covered : pointer) : covered;
        if (target && connectionAllowed(target)) {
            if (tryConnect(target, mouse, true)) {
                // Cards joined to a laid meld become part of the table; joined to the user's own
                // loose cards they stay in the player's possession.
                if (target->isMarked())
                    placeGroupOnTable(card);
                card->getFirstKarte()->layoutGroup(false, currentStyle().ANORDNENSPEED);
                changed(card, true);
            } else {
                refuse();
            }
        } else if (target) {
            // Dropping onto the own hand pile dissolves the carried group into single hand cards.
            // Any other forbidden target sends the group back.
            if (target->getStapel() == handPile && !card->isMarked())
                carriedIntoHand();
            else
                refuse();
        } else {
            dropFree();
        }
    }
    // Common end for drops that were accepted or refused: the carried look is removed and the
    // pointer cleared, so that later movement drags nothing.
    if (pickedKarte) {
        pickedKarte->setGroupDistance(0, true);
        pickedKarte = nullptr;
    }
}

void HumanRommePlayerKiv::executeCommand(int command) {
    if (remote || chatOpen)
        return;
    const StyleKiv& style = currentStyle();
    switch (command) {
    case COMMAND_UNDO: {
        const int index = romme->getTurnUndoBase() - 1;
        // The carried card is let go before the older state returns, so the next movement cannot
        // drag it out of that state.
        pickedKarte = nullptr;
        romme->useUndo(index);
        romme->undoUsed.emit(*romme, index);
        break;
    }
    case COMMAND_REVERSE:
        // The player's own loose groups can be reversed even outside the turn. A group without an
        // owner lies on the table and needs both the own turn and having come out.
        if (lastPickedKarte && !lastPickedKarte->getStapel() &&
            (lastPickedKarte->getOwnerId() == playerId ||
             (lastPickedKarte->getOwnerId() == -1 && hasComeOutFlag && dran))) {
            lastPickedKarte->reverseGroup();
            lastPickedKarte->getFirstKarte()->layoutGroup(false, style.ANORDNENSPEED_SWAP);
            changed(lastPickedKarte, true);
            romme->setRearrange();
        }
        break;
    case COMMAND_GATHER:
        for (KarteKiv* card : romme->karteList())
            if (!card->getStapel() && card->getOwnerId() == playerId) {
                handPile->addKarte(card);
                changed(card, false);
            }
        handPile->layoutKarten(style.ANORDNENSPEED);
        break;
    case COMMAND_SPLIT:
        if (lastPickedKarte && !lastPickedKarte->isMarked() && lastPickedKarte->getOwnerId() == playerId &&
            !lastPickedKarte->getStapel()) {
            static thread_local std::vector<KarteKiv*> group; // reused: a move allocates nothing
            lastPickedKarte->getFirstKarte()->getGroupKarten(group);
            const IntRect bounds = group.front()->getBounds(true, false);
            // Seats 0 and 1 spread their cards horizontally, the others vertically; extent, limits
            // and start below are all measured along that axis.
            const bool across = seat == 0 || seat == 1;
            const float extent = static_cast<float>(across ? bounds.right - bounds.left : bounds.bottom - bounds.top);
            float step = std::floor(0.6f * extent);
            // The row fits the hand area on the screen as a whole: cards held
            // back one by one at its edge would pile up there, each hiding the
            // one before.
            const FloatBox hand = boxOf(handRect);
            const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
            const float low = std::max(across ? hand.left : hand.top, 0.0f) + extent / 2.0f;
            const float high = std::min(across ? hand.right : hand.bottom, across ? screen.x : screen.y) - extent / 2.0f;
            const float gaps = static_cast<float>(group.size() - 1);
            // Example: a hand area from 500 to 800 and cards 100 wide allow centres from 550 to
            // 750. Five cards at a step of 60 would need 240, so the step shrinks to 200 / 4 = 50.
            // A single card has no gaps and must not reach the division.
            if (gaps > 0 && high - low < step * gaps)
                step = std::max(std::floor((high - low) / gaps), 0.0f);
            const D3DXVECTOR2 at = group.front()->getPosition(true);
            // The row begins at the first card but is pulled back far enough for its last card to
            // fit: in the example a card at 700 starts the row at 550.
            const float start = std::max(std::min(across ? at.x : at.y, high - step * gaps), low);
            for (size_t i = 0; i < group.size(); ++i) {
                KarteKiv* card = group[i];
                // Each card is separated before it moves, so that layoutGroup handles it alone and
                // does not pull the rest along.
                card->unlink();
                D3DXVECTOR2 target = card->getPosition(true);
                (across ? target.x : target.y) = start + step * static_cast<float>(i);
                card->setMoveTarget(target, style.ANORDNENSPEED_MOVE);
                card->layoutGroup(false, style.ANORDNENSPEED);
                changed(card, false);
            }
            romme->playSound(SOUNDBANK, SOUND_MOVE);
        }
        break;
    default:
        break;
    }
}

void HumanRommePlayerKiv::updateTurn(float dt) {
    RommePlayerKiv::updateTurn(dt);
    if (!dran || !romme->isRoundStarted() || romme->isRoundOver())
        return;
    turnTime += dt;
    const double limit = romme->gameParams().MP_MAX_TIME_PER_PLAYER;
    // Comparing with the time before this step makes the signal fire once per turn: with a limit
    // of 180, going from 179.99 to 180.01 emits, the next step does not. A limit of 0 turns it
    // off.
    if (limit > 0 && turnTime >= limit && turnTime - dt < limit)
        timeExceeded.emit(this);
}

void HumanRommePlayerKiv::setDran(const bool& value) {
    dran = value;
    turnTime = 0.0;
    turnReset.emit(this);
    // Cleared only when a turn begins, so the end of the previous one can still be read after the
    // player has lost the turn.
    if (value)
        turnFinished = false;
    pickedKarte = nullptr;
    hasDrawnFlag = false;
    // Hiding applies when the turn ends in a mode above 1, and in every case for a remote player.
    // handFaceUp then decides how cards taken later lie, and stays set only for a network player
    // at this machine.
    if ((value || handVisibilityMode <= 1) && !remote)
        return;
    for (KarteKiv* card : karten)
        card->setFaceUpFlag(false);
    handFaceUp = netPlayer && !remote;
    if (handPile)
        handPile->setAllFaceUp(false);
}

void HumanRommePlayerKiv::resetForRound(const bool& resetTotal) {
    RommePlayerKiv::resetForRound(resetTotal);
    // lastPickedKarte outlives a release because the reverse and split commands act on it; a new
    // round must not let them reach a card picked in the old one.
    pickedKarte = lastPickedKarte = nullptr;
    turnTime = 0.0;
    turnReset.emit(this);
}

void HumanRommePlayerKiv::setHandVisibilityMode(const int& mode) {
    handVisibilityMode = mode;
    const bool shown = mode < 2;
    for (KarteKiv* card : karten)
        card->setFaceUpFlag(shown);
    // In modes 0 and 1 cards taken by a player at this machine arrive face up; in higher modes
    // this holds only for a network player who is not remote.
    handFaceUp = shown ? !remote : (netPlayer && !remote);
    if (handPile) {
        handPile->setAllFaceUp(shown);
        handPile->setTopFaceUp(false);
    }
}

bool canOpenMeld(const RommeKiv& game, KarteKiv* card, bool comeOut) {
    const GameParams& rules = game.gameParams();
    static thread_local std::vector<KarteKiv*> group; // reused: a move allocates nothing
    card->getGroupKarten(group);
    const bool sizeOk = static_cast<int>(group.size()) >= rules.MIN_SIZE_STAPEL_TISCH;
    // After coming out the number of cards is the only condition here. Before that, jokers may be
    // barred, and the minimum value is checked only if one meld has to reach it alone.
    if (comeOut)
        return sizeOk;
    if (card->countJokerInGroup() > 0 && !rules.USE_JOKER_AT_START)
        return false;
    if (rules.ERSTMELDUNG_MIT_EINEM_STAPEL &&
        card->getMeldValue(true, rules.ASS_HOCHWERT, rules.ASS_UM_DIE_ECKE_NIEDRIG) < rules.MIN_PUNKTE_FUER_RAUS)
        return false;
    return sizeOk;
}

int firstMeldTotal(const RommeKiv& game, PlayerKiv* player, int aceValue, bool aceAroundCorner) {
    if (!player || game.gameParams().ERSTMELDUNG_MIT_EINEM_STAPEL)
        return -1;
    static thread_local std::vector<KarteKiv*> visited;
    visited.clear();
    int total = 0;
    for (KarteKiv* card : game.karteList()) {
        // The holder is compared rather than the owner, because laid cards no longer have an
        // owner.
        if (card->getHolder() != player || !card->isMarked())
            continue;
        static thread_local std::vector<KarteKiv*> group; // reused: a move allocates nothing
        card->getGroupKarten(group);
        // A meld is met once for each of its cards, so a group with a visited member is not added
        // again. A group also drops out if any member is unmarked or held by someone else.
        const bool counts = std::all_of(group.begin(), group.end(), [&](KarteKiv* member) {
            return std::find(visited.begin(), visited.end(), member) == visited.end() && member->isMarked() &&
                   member->getHolder() == player;
        });
        if (counts)
            total += card->getMeldValue(true, aceValue, aceAroundCorner);
        visited.insert(visited.end(), group.begin(), group.end());
    }
    return total;
}

bool jokerFindsMeld(const RommeKiv& game, KarteKiv* joker) {
    const GameParams& rules = game.gameParams();
    for (KarteKiv* first : game.karteList()) {
        // A natural card just exchanged into a meld is not marked yet, the rest of its meld is.
        if (first == joker || first->getStapel() || first->getPrevKarte() ||
            !(first->isMarked() || first->getLastKarte()->isMarked()))
            continue;
        if (first->getLastKarte()->canAppendGroup(joker, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT,
                                                  rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT, rules.ASS_MODUS,
                                                  rules.SEQUENZEN_BEGRENZT) ||
            first->canPrependGroup(joker, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT,
                                   rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT, rules.ASS_MODUS, rules.SEQUENZEN_BEGRENZT))
            return true;
    }
    return false;
}

void placeRandomOnTable(RommeKiv& game, KarteKiv* card) {
    const IntRect area = game.getTableArea();
    const D3DXVECTOR2 size = currentStyle().working.defaultSize;
    // Dividing by the largest 32-bit value maps the random number to 0 through 1, both ends
    // included.
    const float u = static_cast<float>(Velkor::kissRandom() / 4294967295.0);
    const float v = static_cast<float>(Velkor::kissRandom() / 4294967295.0);
    // Half a card is kept free at each side: an area from 100 to 900 with a size.x of 80 gives 140
    // + u * 720, so x stays between 140 and 860.
    const float x = static_cast<float>(area.left) + size.x / 2 + u * (static_cast<float>(area.right - area.left) - size.x);
    const float y = static_cast<float>(area.top) + size.y / 2 + v * (static_cast<float>(area.bottom - area.top) - size.y);
    card->setMoveTarget({x, y}, currentStyle().ANORDNENSPEED_MOVE_KI);
}
