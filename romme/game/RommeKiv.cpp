/*
 * Runs a rummy round from the deal to the scoring and draws its table. dealKarten builds the
 * piles, hands out the cards and starts the first turn; afterUpdate then watches the player on
 * turn, passes the turn on with nextPlayer or closes the round with endRound. The `drawn` flag
 * allows one draw per turn, and `tableValid`, renewed by checkTable, decides whether a discard is
 * accepted. Undo works by index: game, cards, players and piles take their snapshots together, so
 * an index means the same moment in each of them. Drawing starts with prepareDraw, whose card
 * sequence and covers drawStill and drawChanging then use. The second half holds the player's
 * side: hand, flags, points, plate text and its own undo records.
 */
#include "RommeKiv.h"

#include "CardCover.h"

#include "CPURommePlayerKiv.h"
#include "GameTexts.h"
#include "HumanRommePlayerKiv.h"
#include "Language.h"
#include "Logger.h"
#include "MeldRules.h"
#include "PlayerHudKiv.h"
#include "ProfilKiv.h"
#include "Random.h"
#include "RenderDevice.h"
#include "Sprite.h"
#include "StyleKiv.h"
#include "Texture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// A round is called off when no card reached the table while every card still
// moving could have passed by this often, and for at least this many rounds of
// turns (few moving cards pass by quickly).
constexpr int STALLED_PASSES = 3;
constexpr int STALLED_TURN_ROUNDS = 20;
} // namespace

// Players are made through the makePlayer callable, so createPlayers does not name the concrete
// classes. A card style and a pile style change share one handler, because the places of the piles
// follow from the card size.
RommeKiv::RommeKiv() {
    makePlayer = [](RommeKiv* game, int seat, KartenstapelKiv* pile, bool human) -> RommePlayerKiv* {
        if (human)
            return new HumanRommePlayerKiv(game, seat, pile);
        return new CPURommePlayerKiv(game, seat, pile);
    };
    StyleManagerKiv::instance().cardSignal.connect(this, &RommeKiv::onStyleChanged);
    StyleManagerKiv::instance().pileSignal.connect(this, &RommeKiv::onStyleChanged);
    Velkor::textureDeviceReset().connect(this, &RommeKiv::onDeviceReset);
}

RommeKiv::~RommeKiv() {
    // Disconnected before anything is deleted, so a device reset cannot reach piles or players
    // that are already gone.
    Velkor::textureDeviceReset().disconnect(this);
    // Cards first: each leaves its pile as it goes.
    releasePlayers();
    releaseKarten();
    destroyPiles();
}

// Also runs at each deal. The pointers go back to null because the pile loops, drawing and
// findStapelById test for null; deleting a null pointer does nothing, so the first deal needs no
// special case.
void RommeKiv::destroyPiles() {
    delete stock;
    delete discardPile;
    delete finishedPile;
    stock = discardPile = finishedPile = nullptr;
}

// While a round runs the seated players are returned unchanged; otherwise they are built anew.
// Humans take the low numbers and the computer players follow, four in total at most: 2 humans and
// 3 CPUs give the numbers 0 to 3, with 0 and 1 human.
std::vector<PlayerKiv*> RommeKiv::createPlayers(const int& humans, const int& cpus) {
    if (roundStarted)
        return players;
    releasePlayers();
    const D3DXVECTOR2 size = currentStyle().working.defaultSize;
    for (int number = 0; number < humans + cpus && number < 4; ++number) {
        auto* pile = new KartenstapelKiv({0.0f, 0.0f}, size);
        pile->setSpread({0.0f, 0.0f}, {1.0f, 1.0f}, 1.0f);
        pile->setId(number);
        pile->setAllFaceUp(number < humans);
        RommePlayerKiv* player = makePlayer(this, number, pile, number < humans);
        player->setHandVisibilityMode(humans);
        player->setNumber(number);
        players.push_back(player);
        // The list order is the turn order, not the number order. With number 2 just added, 0,1,2
        // becomes 0,2,1, and a fourth player makes it 0,2,1,3. seatOfTurnPosition holds the same
        // order and must change along with this.
        if (number == 2) {
            // turn order: bottom, side, top, other side
            PlayerKiv* top = players[1];
            players.erase(players.begin() + 1);
            players.push_back(top);
        }
    }
    computeTableArea();
    return players;
}

// The hand piles have the ids 0 to 3 from createPlayers, the table piles 100, 200 and 300 from
// dealKarten, so the two groups cannot collide. Before the first deal the table piles are null and
// are passed over.
KartenstapelKiv* RommeKiv::findStapelById(const int& id) const {
    if (KartenstapelKiv* pile = GameKiv::findStapelById(id))
        return pile;
    for (KartenstapelKiv* pile : {stock, finishedPile, discardPile})
        if (pile && pile->getId() == id)
            return pile;
    return nullptr;
}

// The order matters: new piles first, then cards cleared of the last round's marks and owners,
// then shuffle and deal. Only after that is the opener set, the turn started and the opener's
// extra card drawn.
void RommeKiv::dealKarten() {
    GameKiv::dealKarten();
    roundOverFlag = false;
    roundCalledOff = false;
    destroyPiles();
    const StyleKiv& style = currentStyle();
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    const D3DXVECTOR2 size = style.working.defaultSize;
    const D3DXVECTOR2 scale = style.getScale2D();
    const float cw = size.x * scale.x, ch = size.y * scale.y;
    // A pile's position is its centre, so half a card plus 10 px keeps it off the corner: a card
    // drawn 80 by 120 puts the stock at (50, 70). The finished pile lies a full screen height
    // above the top edge and is not seen.
    stock = new KartenstapelKiv({cw / 2 + 10, ch / 2 + 10}, size);
    discardPile = new KartenstapelKiv({screen.x - cw / 2 - 10, ch / 2 + 10}, size);
    finishedPile = new KartenstapelKiv({screen.x / 2, -screen.y}, size);
    stock->setSpread({0.0f, 0.025f}, {1.0f, 1.0f}, 1.0f);
    discardPile->setSpread({0.0f, 0.025f}, {1.0f, 1.0f}, 3.0f);
    finishedPile->setSpread({0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f);
    finishedPile->setAllFaceUp(false);
    stock->setId(100);
    discardPile->setId(200);
    finishedPile->setId(300);
    // Every pile can take every card: moves between them never allocate.
    for (KartenstapelKiv* pile : {stock, discardPile, finishedPile})
        pile->reserve(karten.size());
    for (PlayerKiv* player : players)
        if (player->getHandPile())
            player->getHandPile()->reserve(karten.size());
    for (KarteKiv* card : karten) {
        card->setMarked(false, false);
        card->storeOwnerId(-1);
        card->setVertical(false);
    }
    stock->addKarten(karten);
    stock->shuffle(shuffleMoves(rules, stock->size()));
    // The generator's state after the shuffle is kept for this round. The reshuffle in nextPlayer
    // and the random choice of the next opener in endRound draw from it, so both continue from the
    // deal.
    roundRandom = Velkor::kissState();
    stock->layoutKarten(0.0f);
    // One card per player and pass, as at a real table. An exhausted stock only leaves the
    // remaining hands shorter. The card leaves the stock before takeKarte puts it into the hand's
    // pile.
    for (int round = 0; round < rules.ANZ_STARTKARTEN; ++round)
        for (PlayerKiv* player : players) {
            KarteKiv* top = stock->getTopKarte();
            if (!top)
                continue;
            stock->removeTopKarte();
            player->takeKarte(top);
            top->layoutGroup(false, 0.0f);
        }
    const int count = static_cast<int>(players.size());
    if (count > 0) {
        // `current` is set one place before the opener, because nextPlayer below steps on to him.
        // With 4 players and seat value 0 this gives (0 - 1 + 4) % 4 = 3, and the step leads to 0;
        // adding count keeps the remainder from turning negative. Online the first opener comes
        // from the rules instead of a local random number, so machines with the same rules agree.
        if (roundNumber == 0) {
            const unsigned seatValue =
                online ? static_cast<unsigned>(rules.STARTSPIELER_SITZ) : Velkor::kissRandom();
            current = (static_cast<int>(seatValue % static_cast<unsigned>(count)) - 1 + count) % count;
        } else {
            current = nextOpener;
        }
    }
    // Must be 0 before nextPlayer, which resets the undo history from this index, records the
    // turn's start and counts the index up.
    turnUndoBase = 0;
    nextPlayer();
    // Cleared after nextPlayer, which has compared the fresh table with the count left from the
    // round before.
    tableCardsSeen = 0;
    idleTurns = 0;
    // The opener gets his extra card here, so he starts with one more than the others. It uses up
    // the turn's draw: `drawn` is now set, and setHasDrawn tells the player object the same.
    drawFromStock();
    if (auto* opener = dynamic_cast<RommePlayerKiv*>(getCurrentPlayer()))
        opener->setHasDrawn();
    // nextPlayer recorded the start before the extra card was drawn. The history is begun again
    // here, so the first undo point already holds that card and an undo does not give it back.
    resetUndo(0);
    createUndoPoint(true, true);
}

// Opens the next turn: the base class moves on, the draw is freed, the idle count is renewed, an
// empty stock is refilled and the undo point is set. The signal comes last, so its listeners find
// the turn fully prepared.
void RommeKiv::nextPlayer() {
    GameKiv::nextPlayer();
    drawn = false;
    // cards laid, laid off or exchanged onto the table, finished melds included
    int onTable = 0;
    // Marked cards and those with owner -2 count as being on the table. Any change of the number
    // since the last turn, not just a rise, starts the idle count again for isStalled.
    for (const KarteKiv* card : karten)
        if (card->isMarked() || card->getOwnerId() == -2)
            ++onTable;
    if (onTable != tableCardsSeen) {
        tableCardsSeen = onTable;
        idleTurns = 0;
    } else {
        ++idleTurns;
    }
    // The stock is refilled when a turn begins, not when somebody draws. The list is a copy, since
    // removeKarte changes the pile during the loop. Of 5 discarded cards 4 go back and the top one
    // stays; with a single card nothing moves and the stock remains empty.
    if (stock && discardPile && !stock->getTopKarte()) {
        std::vector<KarteKiv*> refill = discardPile->getKarten();
        if (!refill.empty())
            refill.pop_back(); // the top card stays
        for (KarteKiv* card : refill) {
            discardPile->removeKarte(card);
            card->unlink();
            stock->addKarte(card);
        }
        stock->shuffle(shuffleMoves(rules, stock->size()), &roundRandom);
        stock->layoutKarten(currentStyle().ANORDNENSPEED);
        discardPile->layoutKarten(currentStyle().ANORDNENSPEED);
    }
    // Taken after the refill, so an undo within the turn cannot bring back the empty stock.
    // Counting the base up afterwards keeps this record when the next turn resets the history from
    // its own index.
    resetUndo(turnUndoBase);
    createUndoPoint(true, true);
    ++turnUndoBase;
    turnStarted.emit(*this);
}

namespace {
// Offline only the first player in the list hears the mouse, and only if human; online each human
// player object is called. The cast passes over the computer players.
template <class Event>
void toListeners(RommeKiv& game, bool online, Event event) {
    for (int i = 0; i < (online ? game.getPlayerCount() : std::min(game.getPlayerCount(), 1)); ++i)
        if (auto* human = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(i)))
            event(*human);
}
} // namespace

void RommeKiv::onMouseDown(const MousePoint& mouse, int button) {
    // The position is kept even while the game is not running, because afterUpdate uses the last
    // one to release a carried card when a turn ends.
    lastMouseX = mouse.x;
    lastMouseY = mouse.y;
    if (running)
        toListeners(*this, online, [&](HumanRommePlayerKiv& human) { human.onMouseDown(mouse, button); });
}

void RommeKiv::onMouseMove(const MousePoint& mouse) {
    lastMouseX = mouse.x;
    lastMouseY = mouse.y;
    if (running)
        toListeners(*this, online, [&](HumanRommePlayerKiv& human) { human.onMouseMove(mouse); });
}

void RommeKiv::onMouseUp(const MousePoint& mouse, int button) {
    lastMouseX = mouse.x;
    lastMouseY = mouse.y;
    if (running)
        toListeners(*this, online, [&](HumanRommePlayerKiv& human) { human.onMouseUp(mouse, button); });
}

void RommeKiv::executeCommand(int command) { executeCommandFor(command, getCurrentPlayer()); }

// A computer player, or no player at all, makes the cast yield null, and the command is dropped.
void RommeKiv::executeCommandFor(int command, PlayerKiv* player) {
    if (auto* human = dynamic_cast<HumanRommePlayerKiv*>(player))
        human->executeCommand(command);
}

// Takes the top card of the stock or the discard pile for the player on turn, once per turn. A
// second draw, a foreign pile or an empty one is refused with a sound and changes nothing.
bool RommeKiv::drawFrom(KartenstapelKiv* pile) {
    PlayerKiv* player = getCurrentPlayer();
    if (drawn || !player || !pile || (pile != stock && pile != discardPile) || !pile->getTopKarte()) {
        playSound(SOUNDBANK, SOUND_REFUSED);
        return false;
    }
    KarteKiv* card = pile->getTopKarte();
    pile->removeTopKarte();
    player->takeKarte(card);
    // Both the card taken and the one it uncovers are noted as changed, as the two differ from
    // before the draw.
    addKartenToList(changedKarten, card, false, player, this);
    if (KarteKiv* below = pile->getTopKarte())
        addKartenToList(changedKarten, below, false, player, this);
    // The card below stays hidden until the next discard shows its own.
    if (pile == discardPile)
        discardPile->setTopFaceUp(false);
    drawn = true;
    playSound(SOUNDBANK, SOUND_MOVE);
    return true;
}

// Follows the same rules as drawFrom for the stock alone, but notes nothing in changedKarten.
// dealKarten uses it for the opener's extra card.
bool RommeKiv::drawFromStock() {
    PlayerKiv* player = getCurrentPlayer();
    if (drawn || !player || !stock || !stock->getTopKarte()) {
        playSound(SOUNDBANK, SOUND_REFUSED);
        return false;
    }
    KarteKiv* card = stock->getTopKarte();
    stock->removeTopKarte();
    player->takeKarte(card);
    drawn = true;
    playSound(SOUNDBANK, SOUND_MOVE);
    return true;
}

// Relies on the last result of checkTable: while a group on the table is too small, no card can be
// discarded and the turn cannot be closed this way. Whose turn it is and whether he has drawn is
// not tested here, so the caller has to settle that.
bool RommeKiv::discard(KarteKiv* card) {
    if (!tableValid || !card || !discardPile) {
        playSound(SOUNDBANK, SOUND_REFUSED);
        return false;
    }
    discardPile->addKarte(card);
    discardPile->layoutKarten(currentStyle().ANORDNENSPEED_MOVE_KI);
    discardPile->setTopFaceUp(true);
    card->setOwnerId(-1, false);
    card->setVertical(false);
    addKartenToList(changedKarten, card, false, getCurrentPlayer(), this);
    // The card that was on top until now is covered by the new one and counts as changed too. The
    // first discard of a pile has none below it.
    const std::vector<KarteKiv*>& list = discardPile->karteList();
    if (list.size() >= 2)
        addKartenToList(changedKarten, list[list.size() - 2], false, getCurrentPlayer(), this);
    return true;
}

// Counts the cards that can still pass from hand to hand: stock, discard pile and the players' own
// lists. The finished pile is left out.
int RommeKiv::getCirculatingCards() const {
    int cards = (stock ? stock->size() : 0) + (discardPile ? discardPile->size() : 0);
    for (const PlayerKiv* player : players)
        cards += static_cast<int>(player->getKarten().size());
    return cards;
}

// The larger limit decides. With 2 players and 108 cards in circulation it is 3 * 108 = 324 turns
// against 20 * 2 = 40, so 324; with 10 cards left it is 30 against 40, so 40.
bool RommeKiv::isStalled() const {
    const int seats = static_cast<int>(players.size());
    return idleTurns >= std::max(STALLED_PASSES * getCirculatingCards(), STALLED_TURN_ROUNDS * seats);
}

// Judges each marked card by the size of its group: with a minimum of 3, a pair is invalid. The
// loop goes on after the first bad group, so the other cards get their own valid flag as well. A
// table without marked cards is valid.
bool RommeKiv::checkTable() {
    tableValid = true;
    for (KarteKiv* card : karten) {
        if (!card->isMarked())
            continue;
        std::vector<KarteKiv*> group;
        card->getGroupKarten(group);
        const bool valid = static_cast<int>(group.size()) >= rules.MIN_SIZE_STAPEL_TISCH;
        card->setValid(valid, true);
        if (!valid)
            tableValid = false;
    }
    return tableValid;
}

// The piles are updated even after the round is over, so their movements run to the end. The early
// return behind that keeps endRound from being called again each frame and adding the penalties
// twice.
void RommeKiv::afterUpdate(float dt) {
    for (KartenstapelKiv* pile : {stock, discardPile, finishedPile})
        if (pile)
            pile->update(dt);
    if (roundOverFlag)
        return;
    PlayerKiv* player = getCurrentPlayer();
    // Asked in two steps: first whether the turn is done, then whether the hand is empty as well.
    // An empty hand ends the round before nextPlayer can pass the turn on.
    if (player && player->isTurnFinished(false)) {
        if (player->isTurnFinished(true)) {
            endRound(player);
            return;
        }
        // A card the local human still carries is let go as a release of the
        // button would, so it lands or goes back where it belongs.
        const MousePoint mouse{lastMouseX, lastMouseY};
        toListeners(*this, online, [&](HumanRommePlayerKiv& human) { human.onMouseUp(mouse, 0); });
        // A complete meld stays on the table like every other: one that left
        // for a pile off the screen looked like cards lost from a hand.
        nextPlayer();
        // nextPlayer has just renewed idleTurns, so the stall test below already includes the turn
        // that ended.
        checkTable();
        // Online every machine changes the turn on its own: the round goes on
        // there until the players agree to leave it.
        if (!online && isStalled()) {
            Velkor::logInfo(L"Rummy: no card reached the table for " + std::to_wstring(idleTurns) +
                            L" turns, the round is called off");
            endRound(nullptr);
            return;
        }
    }
    checkTable();
}

// A null winner means the round was called off; penalties and games played are booked all the
// same, but nobody is credited with a win. The hands must still hold their cards here, since the
// penalties and the ranking are counted from them.
void RommeKiv::endRound(PlayerKiv* winner) {
    roundCalledOff = winner == nullptr;
    if (PlayerKiv* ending = winner ? winner : getCurrentPlayer())
        ending->setDran(false);
    const int count = static_cast<int>(players.size());
    std::vector<int> totals;
    int winnerIndex = -1;
    for (int i = 0; i < count; ++i) {
        PlayerKiv* player = players[static_cast<size_t>(i)];
        if (player == winner)
            winnerIndex = i;
        auto* rummy = dynamic_cast<RommePlayerKiv*>(player);
        if (rummy) {
            const int penalty = rummy->getPenalty();
            rummy->addToTotal(penalty);
            if (ProfilKiv* profile = rummy->getProfil()) {
                profile->addStrafpunkte(penalty);
                if (player == winner)
                    profile->addGewonnenesSpiel();
                profile->addGespieltesSpiel();
            }
        }
        // A total is entered for each seat, 0 for a player of another class, so the indexes in
        // `totals` match those in `players`.
        totals.push_back(rummy ? rummy->getTotal() : 0);
    }
    // A random number is drawn only for the rules that need one; otherwise roundRandom stays where
    // it was.
    const bool drawsOpener = rules.SPIELEROEFFNER == OPENER_RANDOM || rules.SPIELEROEFFNER == OPENER_LOOSER;
    const unsigned randomValue = drawsOpener ? Velkor::kissRandom(roundRandom) : 0u;
    // without a winner the player whose turn it would have been opens in the winner's place
    const int opener = !winner && rules.SPIELEROEFFNER == OPENER_WINNER
                           ? std::max(getCurrentIndex(), 0)
                           : nextOpenerIndex(rules.SPIELEROEFFNER, winnerIndex, totals, roundNumber,
                                             rules.STARTSPIELER_SITZ, randomValue, nextOpener + 1);
    // Stored one place before the opener, as dealKarten expects it. With 3 players and opener 0
    // this is (0 + 3 - 1) % 3 = 2, and nextPlayer then steps on to 0.
    if (count > 0)
        nextOpener = (opener + count - 1) % count;
    // Set before the signal, so listeners already find the round closed. The ranking is a sorted
    // copy, lowest penalty first, because the order of `players` is the turn order.
    roundOverFlag = true;
    std::vector<PlayerKiv*> ranking = players;
    std::sort(ranking.begin(), ranking.end(), compareByPenalty);
    roundOver.emit(*this, ranking);
}

// Turn order: bottom, side, top, other side (two players: bottom, top).
int RommeKiv::seatOfTurnPosition(size_t position, size_t count) {
    // Three players get the seats 0, 2, 1 and four get 0, 2, 1, 3, the order createPlayers builds.
    // With two, the second sits opposite on seat 1. From position 4 on the answer is -1.
    const int seats[4] = {0, count == 2 ? 1 : 2, 1, 3};
    return position < 4 ? seats[position] : -1;
}

// The free space between the players' plates, in whole pixels. A side without a player reaches to
// the edge of the screen; without players the area stays empty. It has to be computed again
// whenever plates, seats or screen change.
void RommeKiv::computeTableArea() {
    tableArea = {};
    if (players.empty() || std::find(players.begin(), players.end(), nullptr) != players.end())
        return;
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    const size_t count = players.size();
    // The player sitting where the turn order places `position` as dealt; an
    // online client has moved its own player to the bottom.
    auto rect = [&](size_t position) {
        PlayerKiv* player = players[position];
        for (PlayerKiv* seated : players)
            if (seated->getSeat() == seatOfTurnPosition(position, count)) player = seated;
        return online ? player->getNetDataRect() : player->getDataRect();
    };
    // Both edges are compared, so the inner one is found whichever way round the rectangle stores
    // them.
    tableArea.left = count >= 3 ? static_cast<int>(std::max(rect(1).left, rect(1).right)) : 0;
    tableArea.top = static_cast<int>(count >= 3 ? std::max(rect(2).top, rect(2).bottom)
                                                : (count >= 2 ? std::max(rect(1).top, rect(1).bottom) : 0.0f));
    tableArea.right = count >= 4 ? static_cast<int>(std::min(rect(3).left, rect(3).right)) : static_cast<int>(screen.x);
    tableArea.bottom = static_cast<int>(std::min(rect(0).top, rect(0).bottom));
    // The game's menu bar stands over the table's top: what is laid there would lie under it.
    const float barBottom = menuBarBottomOver(static_cast<float>(tableArea.left), static_cast<float>(tableArea.right),
                                              screen.x, screen.y);
    // The bar only moves the top down, and only while it ends above the bottom edge, so the area
    // cannot turn over. The value is rounded up: a bar ending at 41.2 makes the table begin at 42.
    // The result 0, meaning no bar, changes nothing.
    if (barBottom > static_cast<float>(tableArea.top) && barBottom < static_cast<float>(tableArea.bottom))
        tableArea.top = static_cast<int>(std::ceil(barBottom));
}

// When switched off, the cover pointers stay null and the players' windows are given a count of 0.
bool RommeKiv::skipHiddenCardParts = true;

// Without a split drawStill paints the whole sequence, and drawChanging adds just the players'
// data plates. Carried cards are not included; they need a call of drawCarried afterwards.
void RommeKiv::draw(Velkor::BaseSprite& sprite, const CardDrawOptions& options) {
    const size_t cards = prepareDraw(options, false);
    drawStill(sprite, options, cards);
    drawChanging(sprite, options, cards);
}

// Sorts the cards into drawing order and returns how many of them form the still part. Must run
// before drawStill and drawChanging, which read the sequence and covers built here.
size_t RommeKiv::prepareDraw(const CardDrawOptions& options, bool splitAtMoving) {
    // A press is judged by the pictures on the screen: in English the jacks
    // and queens have their own, and the German ones lie unused (and put
    // aside unloaded), so a hit test on them would miss the card.
    KarteKiv::germanPictures = options.german;
    const unsigned count = static_cast<unsigned>(players.size());
    std::vector<KarteKiv*>& sequence = drawSequence;
    sequence.clear();
    carriedSequence.clear();
    // A paused game's menus lie over every card.
    auto carried = [this](const KarteKiv* card) { return running && card->getGroupDistance() != 0; };
    // Cards owned by no seated player come first, so the hands lie over the table. The cast makes
    // a negative owner a huge number: -1 becomes at least count and lands here. Two passes keep
    // the order of drawOrder inside each group.
    for (KarteKiv* card : drawOrder)
        if (carried(card))
            carriedSequence.push_back(card);
        else if (static_cast<unsigned>(card->getOwnerId()) >= count)
            sequence.push_back(card);
    for (KarteKiv* card : drawOrder)
        if (!carried(card) && static_cast<unsigned>(card->getOwnerId()) < count)
            sequence.push_back(card);
    // Each card leaves out what the cards drawn after it paint over.
    drawCovers.resize(sequence.size());
    drawCoverOrder.assign(sequence.size(), nullptr);
    if (skipHiddenCardParts)
        for (size_t i = 0; i < sequence.size(); ++i) {
            drawCovers[i] = sequence[i]->cover(options);
            drawCoverOrder[i] = &drawCovers[i];
        }
    if (!splitAtMoving)
        return sequence.size();
    // The first moving card is the split, and those after it belong to the changing part even if
    // they rest, since they may lie over it. For still, still, moving, still the result is 2.
    const auto moving = std::find_if(sequence.begin(), sequence.end(), [](const KarteKiv* card) { return card->isMoving(); });
    return static_cast<size_t>(moving - sequence.begin());
}

// Paints from the bottom up in one batch: players' windows, the two piles, then the still cards.
// The count is held to the length of the sequence, as it indexes both the cards and their covers.
void RommeKiv::drawStill(Velkor::BaseSprite& sprite, const CardDrawOptions& options, size_t stillCards) {
    const std::vector<KarteKiv*>& sequence = drawSequence;
    stillCards = std::min(stillCards, sequence.size());
    sprite.Begin(Velkor::D3DXSPRITE_ALPHABLEND, nullptr);
    // The players' windows under the hands leave out what the cards hide;
    // below a split only the still cards count, so the part stays the same
    // while the cards over it move.
    for (PlayerKiv* player : players)
        player->drawInfo(sprite, drawCoverOrder.data(), skipHiddenCardParts ? stillCards : 0);
    if (discardPile)
        discardPile->draw(sprite);
    if (stock)
        stock->draw(sprite);
    // Each card gets the covers from its own place up to the split. Cards beyond the split are not
    // counted, or their movement would uncover parts that were never painted.
    for (size_t i = 0; i < stillCards; ++i)
        sequence[i]->draw(sprite, options, drawCoverOrder.data() + i, stillCards - i);
    sprite.End();
}

// Continues at the split with the same count drawStill was given; a different one would skip cards
// or paint them twice. The data plates come last and so lie over the cards.
void RommeKiv::drawChanging(Velkor::BaseSprite& sprite, const CardDrawOptions& options, size_t stillCards) {
    const std::vector<KarteKiv*>& sequence = drawSequence;
    sprite.Begin(Velkor::D3DXSPRITE_ALPHABLEND, nullptr);
    for (size_t i = std::min(stillCards, sequence.size()); i < sequence.size(); ++i)
        sequence[i]->draw(sprite, options, drawCoverOrder.data() + i, sequence.size() - i);
    for (PlayerKiv* player : players)
        player->drawData(sprite);
    sprite.End();
}

// Carried cards are painted whole, without covers, over what was drawn before. The picture set is
// chosen again because it is shared by the whole card class and this can be called apart from
// prepareDraw.
void RommeKiv::drawCarried(Velkor::BaseSprite& sprite, const CardDrawOptions& options) {
    if (carriedSequence.empty())
        return;
    KarteKiv::germanPictures = options.german;
    sprite.Begin(Velkor::D3DXSPRITE_ALPHABLEND, nullptr);
    for (KarteKiv* card : carriedSequence)
        card->draw(sprite, options);
    sprite.End();
}

// The new screen size must be stored first, since the places of the piles, the players' layout and
// the table area are worked out from it. Without a device the size known so far is used.
void RommeKiv::onDeviceReset() {
    // The screen may have changed size: piles and table follow it.
    if (Velkor::platform::RenderDevice* device = Velkor::platform::renderDevice())
        StyleManagerKiv::instance().setScreenSize(
            {static_cast<float>(device->width()), static_cast<float>(device->height())});
    const StyleKiv& style = currentStyle();
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    const D3DXVECTOR2 scale = style.getScale2D();
    const float cw = style.working.defaultSize.x * scale.x, ch = style.working.defaultSize.y * scale.y;
    const float speed = style.ANORDNENSPEED;
    if (stock) {
        stock->setMoveTarget({cw / 2 + 10, ch / 2 + 10}, 0.0f);
        stock->layoutKarten(speed);
    }
    if (discardPile) {
        discardPile->setMoveTarget({screen.x - cw / 2 - 10, ch / 2 + 10}, 0.0f);
        discardPile->layoutKarten(speed);
    }
    if (finishedPile) {
        finishedPile->setMoveTarget({screen.x / 2, -screen.y}, 0.0f);
        finishedPile->layoutKarten(speed);
    }
    // The players' slots may come later; the table area needs their new rectangles now.
    for (PlayerKiv* player : players)
        player->layout(0.0f);
    computeTableArea();
}

// Turns the table for an online client, so its own player sits at the bottom; the host and offline
// games keep their seats. The turn order is untouched. With 4 players and the local one at index
// 2, the indexes 2, 3, 0, 1 get the seats 0, 2, 1, 3.
void RommeKiv::arrangeSeats() {
    if (!online || host || players.empty())
        return;
    PlayerKiv* local = findLocalNetPlayer();
    const auto start = std::find(players.begin(), players.end(), local);
    if (start == players.end())
        return;
    const size_t count = players.size();
    const size_t first = static_cast<size_t>(start - players.begin());
    for (size_t step = 0; step < count && step < 4; ++step)
        players[(first + step) % count]->setSeat(seatOfTurnPosition(step, count));
    computeTableArea();
}

// Only the places that depend on the card size and the table area are derived anew; the screen
// size stays as it is.
void RommeKiv::onStyleChanged() {
    const StyleKiv& style = currentStyle();
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    const D3DXVECTOR2 scale = style.getScale2D();
    const float cw = style.working.defaultSize.x * scale.x, ch = style.working.defaultSize.y * scale.y;
    // The dealt places, 10 px in from the corners: flush with the corners the
    // top card of the discard pile, larger and turned, runs off the screen.
    if (stock)
        stock->setMoveTarget({cw / 2 + 10, ch / 2 + 10}, 1.0f);
    if (discardPile)
        discardPile->setMoveTarget({screen.x - cw / 2 - 10, ch / 2 + 10}, 1.0f);
    if (finishedPile)
        finishedPile->setMoveTarget({screen.x / 2, -screen.y}, 1.0f);
    computeTableArea();
}

// Game, cards, players and piles must each get a record in the same call, or one index would stand
// for different moments. The base is told not to store, because the fuller RommeUndoData is
// appended instead. Hand piles are missing from the list below, as each player passes the call on
// to his own.
void RommeKiv::createUndoPoint(const bool& dropRedo, const bool& store) {
    UndoObjektKiv::createUndoPoint(dropRedo, false);
    appendSnapshot(std::make_unique<RommeUndoData>(this));
    for (KarteKiv* card : karten)
        card->createUndoPoint(dropRedo, store);
    for (PlayerKiv* player : players)
        player->createUndoPoint(dropRedo, store);
    for (KartenstapelKiv* pile : {discardPile, stock, finishedPile})
        if (pile)
            pile->createUndoPoint(dropRedo, store);
}

// Has to reach the same objects as createUndoPoint, so their histories stay equally long.
void RommeKiv::resetUndo(const int& from) {
    UndoObjektKiv::resetUndo(from);
    for (KarteKiv* card : karten)
        card->resetUndo(from);
    for (PlayerKiv* player : players)
        player->resetUndo(from);
    for (KartenstapelKiv* pile : {discardPile, stock, finishedPile})
        if (pile)
            pile->resetUndo(from);
}

void RommeKiv::useUndo(const int& index) {
    UndoObjektKiv::useUndo(index);
    // Online an undo takes back only the turn of the player on turn: the other
    // players re-arrange their hands meanwhile, so their records, hand piles
    // and cards stay as they are, all three alike, or pile and cards disagree.
    PlayerKiv* onTurn = getCurrentPlayer();
    // True for what belongs to another seated player in an online game. Offline nothing is kept
    // out, and neither are cards with a negative owner, which lie on the table or in a pile.
    auto keptOut = [&](int ownerId) {
        return online && ownerId >= 0 && (!onTurn || ownerId != onTurn->getPlayerId()) && findPlayerById(ownerId);
    };
    // The owner is read before the card is restored, so the place it has now decides, not the one
    // in the snapshot.
    for (KarteKiv* card : karten) {
        if (keptOut(card->getOwnerId()))
            card->keepUndo(index);
        else
            card->useUndo(index);
    }
    // RommePlayerKiv::useUndo also restores the hand pile. A player who is kept out needs the
    // matching call for his pile here, so that its history stays in step.
    for (PlayerKiv* player : players) {
        if (!keptOut(player->getPlayerId())) {
            player->useUndo(index);
            continue;
        }
        player->keepUndo(index);
        if (KartenstapelKiv* hand = player->getHandPile())
            hand->keepUndo(index);
    }
    for (KartenstapelKiv* pile : {discardPile, stock, finishedPile})
        if (pile)
            pile->useUndo(index);
    // The cards took back their own sizes with their snapshots: a size target
    // given here, while they fly back, would grow them past their hand's size.
    const StyleKiv& style = currentStyle();
    const float large = style.getBigScale2D().y;
    for (PlayerKiv* player : players) {
        // Large hands are those played on this screen: online the network player who is not
        // remote, offline a human at the bottom or top seat.
        const bool shownLarge = online ? (player->isNetPlayer() && !player->isRemote())
                                       : (player->isHuman() && (player->getSeat() == 0 || player->getSeat() == 1));
        if (shownLarge && player->getHandPile())
            player->getHandPile()->setScaleTarget(large, style.ANORDNENSPEED_SCALE);
    }
}

// Records the turn's draw flag, table area and table validity beside the base data. A new field
// that changes during a turn belongs both here and in restore, or an undo leaves it at its later
// value.
RommeKiv::RommeUndoData::RommeUndoData(RommeKiv* game)
    : GameUndoData(game), drawn(game->drawn), tableArea(game->tableArea), tableValid(game->tableValid) {}

void RommeKiv::RommeUndoData::restore() {
    GameUndoData::restore();
    auto* game = static_cast<RommeKiv*>(object);
    game->drawn = drawn;
    game->tableArea = tableArea;
    game->tableValid = tableValid;
}

RommePlayerKiv::RommePlayerKiv(RommeKiv* game, int seat, KartenstapelKiv* pile, bool human)
    : PlayerKiv(game, seat, pile, human), romme(game) {}

// Sets the faces again on each update: a remote player's hand stays hidden whatever handFaceUp
// says. Cards and pile get the same value, so they cannot disagree.
void RommePlayerKiv::update(float dt) {
    PlayerKiv::update(dt);
    const bool faceUp = !(netPlayer && remote) && handFaceUp;
    for (KarteKiv* card : karten)
        card->setFaceUpFlag(faceUp);
    if (handPile)
        handPile->setAllFaceUp(faceUp);
}

// The base class may decline the card, which shows in an unchanged hand size; then the pile is
// left alone too. Otherwise the card enters both the list and the pile, which must hold the same
// cards.
void RommePlayerKiv::takeKarte(KarteKiv* card) {
    const size_t before = karten.size();
    PlayerKiv::takeKarte(card);
    if (karten.size() == before)
        return;
    card->setFaceUpFlag(handFaceUp);
    if (handPile) {
        handPile->addKarte(card);
        handPile->layoutKarten(StyleManagerKiv::instance().style().ANORDNENSPEED);
    }
    romme->setRearrange();
}

// With `wentOut` set the hand must be empty as well, which is how afterUpdate tells the end of the
// round from the end of a turn.
bool RommePlayerKiv::isTurnFinished(const bool& wentOut) { return turnFinished && (!wentOut || karten.empty()); }

void RommePlayerKiv::updateTurn(float dt) {
    if (profil)
        profil->addDauer(dt);
}

// turnFinished is cleared only when the turn begins, while the draw flag is cleared both times. A
// setHasDrawn made before this call would be lost, so it has to follow the start of the turn.
void RommePlayerKiv::setDran(const bool& value) {
    PlayerKiv::setDran(value);
    if (value)
        turnFinished = false;
    hasDrawnFlag = false;
}

// The cards leave the hand pile before the list is cleared, since the list tells which ones to
// remove. The total goes on through the rounds unless the caller asks for a fresh start.
void RommePlayerKiv::resetForRound(const bool& resetTotal) {
    if (resetTotal)
        total = 0;
    for (auto it = karten.rbegin(); it != karten.rend(); ++it)
        if (handPile)
            handPile->removeKarte(*it);
    karten.clear();
    hasComeOutFlag = turnFinished = hasDrawnFlag = false;
}

// Adds up the cards still in the hand, so an empty hand gives 0 and cards worth 10, 10 and 5 give
// 25. The rule for high aces is passed on to each card.
int RommePlayerKiv::getPenalty() {
    int points = 0;
    for (const KarteKiv* card : karten)
        points += card->getValue(romme->gameParams().ASS_HOCHWERT);
    return points;
}

// Shows the total as it stands now. endRound has already added the round's penalty when it sends
// its signal, so the caller must not add it again.
std::wstring RommePlayerKiv::getAuswertungText(int roundPenalty) const {
    const Velkor::Text* text = findGameText(L"AUSWERTUNG");
    return text ? text->formatText(3, getName(), roundPenalty, total) : std::wstring();
}

std::wstring RommePlayerKiv::getAnzeigeText() const { return anzeigeTextWithName(getName()); }

// The side seats have a text of their own because their plates stand upright. Blanks at the end
// are cut off, as they would shift the centred line. If only blanks are left, npos + 1 wraps to 0
// and the result is empty.
std::wstring RommePlayerKiv::anzeigeTextWithName(const std::wstring& name) const {
    const bool side = seat == 2 || seat == 3;
    const Velkor::Text* text = findGameText(side ? L"ANZEIGE_VERT" : L"ANZEIGE_HORIZ");
    if (!text)
        return std::wstring();
    std::wstring shown = text->formatText(2, name, total);
    return shown.substr(0, shown.find_last_not_of(L' ') + 1);
}

std::wstring RommePlayerKiv::getPlateText(const FloatRectLRTB& plate) const {
    std::wstring name = getName();
    std::wstring shown = anzeigeTextWithName(name);
    // A long name is cut, marked with an ellipsis, until the line fits its plate; the total always shows.
    while (name.size() > 1 && !playerTextFits(shown, plate, seat)) {
        name.pop_back();
        while (name.size() > 1 && name.back() == L' ')
            name.pop_back();
        shown = anzeigeTextWithName(name + L"\u2026");
    }
    return shown;
}

// Stores the player's own fuller record in place of the base one and hands the call on to the hand
// pile, which the game's loop over the table piles does not reach.
void RommePlayerKiv::createUndoPoint(const bool& dropRedo, const bool& store) {
    UndoObjektKiv::createUndoPoint(dropRedo, false);
    appendSnapshot(std::make_unique<RommePlayerUndoData>(this));
    if (handPile)
        handPile->createUndoPoint(dropRedo, store);
}

void RommePlayerKiv::resetUndo(const int& from) {
    UndoObjektKiv::resetUndo(from);
    if (handPile)
        handPile->resetUndo(from);
}

// The restored hand may hold other cards or another order, so the game is told to arrange the
// cards again.
void RommePlayerKiv::useUndo(const int& index) {
    UndoObjektKiv::useUndo(index);
    if (handPile)
        handPile->useUndo(index);
    romme->setRearrange();
}

// The total is recorded with the turn flags, so points booked after the snapshot are taken back
// with it.
RommePlayerKiv::RommePlayerUndoData::RommePlayerUndoData(RommePlayerKiv* player)
    : PlayerUndoData(player), turnFinished(player->turnFinished), hasDrawn(player->hasDrawnFlag),
      hasComeOut(player->hasComeOutFlag), total(player->total) {}

void RommePlayerKiv::RommePlayerUndoData::restore() {
    PlayerUndoData::restore();
    auto* player = static_cast<RommePlayerKiv*>(object);
    player->turnFinished = turnFinished;
    player->hasDrawnFlag = hasDrawn;
    player->hasComeOutFlag = hasComeOut;
    player->total = total;
}

// A strict comparison, as std::sort demands; "less or equal" would break it. Players with the same
// penalty come in no fixed order.
bool compareByPenalty(PlayerKiv* a, PlayerKiv* b) { return a->getPenalty() < b->getPenalty(); }

// A player at a side seat who has come out and is not on turn gets window 1 + 2 + 0 = 3. For a
// remote player only the window is painted here; his name appears with drawData. Without the
// windows the text is still drawn.
void RommePlayerKiv::drawInfo(Velkor::BaseSprite& sprite, const CoverShape* const* covers, size_t count) {
    // the windows and the text go into the batch the game opened
    const bool vertical = seat == 2 || seat == 3;
    const int variant = PlayerHudKiv::variantIndex(vertical, hasComeOutFlag, dran);
    if (hud)
        PlayerHudKiv::drawUnder(sprite, hud->turnWindow(variant), covers, count);
    if (netPlayer && remote)
        return;
    drawPlayerText(getPlateText(dataRect), dataRect, dran, seat);
}

void RommePlayerKiv::drawData(Velkor::BaseSprite& sprite) {
    (void)sprite;
    // The bottom seat has no data plate; its name and total already come from drawInfo.
    if (seat == 0)
        return;
    const bool vertical = seat == 2 || seat == 3;
    const int variant = PlayerHudKiv::variantIndex(vertical, hasComeOutFlag, dran);
    if (hud)
        PlayerHudKiv::drawInBatch(hud->dataWindow(netPlayer, variant));
    // A network player uses both the window set and the rectangle for the network, so plate and
    // text match. The text is cut to this very plate.
    const FloatRectLRTB& plate = netPlayer ? netDataRect : dataRect;
    drawPlayerText(getPlateText(plate), plate, dran, seat);
}

// Writes the three turn flags as 0 or 1; the total is not part of the record. loadFlags reads the
// same three back and takes any value but 0 as set.
void RommePlayerKiv::saveFlags(PlayerFlags& record) const {
    record.hasDrawn = hasDrawnFlag ? 1 : 0;
    record.hasComeOut = hasComeOutFlag ? 1 : 0;
    record.turnFinished = turnFinished ? 1 : 0;
}

void RommePlayerKiv::loadFlags(const PlayerFlags& record) {
    hasDrawnFlag = record.hasDrawn != 0;
    hasComeOutFlag = record.hasComeOut != 0;
    turnFinished = record.turnFinished != 0;
}
