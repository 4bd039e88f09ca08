/*
 * Plays a computer seat step by step: updateTurn counts down a think timer, then thinkStep draws,
 * lays a meld, lays off a card or ends the turn with a discard. Melds are found by searches that
 * really link the hand's cards and take each link back, so undo points and the trial lists hold
 * much of the state. endTurn falls back to two marks, lastValidUndoIndex and afterDrawUndoIndex,
 * when no discard is possible. tableMelds is a snapshot that must be collected before the methods
 * that read it. Level 0 lays the first melds found, higher levels work through ranked
 * combinations.
 */
#include "CPURommePlayerKiv.h"

#include "Engine.h"
#include "HumanRommePlayerKiv.h"
#include "Logger.h"
#include "MeldPlacement.h"
#include "MeldRules.h"
#include "Random.h"
#include "StyleKiv.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

namespace {

// Upper bound for the random picks in chooseDiscard, which may hit the same excluded card many
// times.
constexpr int DISCARD_TRIES = 5000;
// Keeps the greedy grouping in searchAllMelds affordable: each candidate is checked against the
// whole list, so 600 of them mean about 600 * 600 = 360,000 checks per ordering.
constexpr size_t CANDIDATES_PER_ORDERING = 600;

// Divides by 2^32 - 1, so a 32-bit draw maps onto 0 to 1 with both ends included.
double unitRandom() { return static_cast<double>(Velkor::kissRandom()) / 4294967295.0; }

// Whether a card joins a group after or before the given end, under the table's rules.
bool fitsAfter(KarteKiv* end, KarteKiv* card, const GameParams& rules) {
    // The test may change the effective rank and suit of the cards it looks at, so extendGroup has
    // to put those values back through endTrial.
    return end->canAppendGroup(card, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT, rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT,
                               rules.ASS_MODUS, rules.SEQUENZEN_BEGRENZT);
}
bool fitsBefore(KarteKiv* end, KarteKiv* card, const GameParams& rules) {
    return end->canPrependGroup(card, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT, rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT,
                                rules.ASS_MODUS, rules.SEQUENZEN_BEGRENZT);
}
// A true answer does not tell which side fitted, so code that goes on to link asks fitsAfter and
// fitsBefore itself.
bool fitsAtEnd(KarteKiv* end, KarteKiv* card, const GameParams& rules) {
    return fitsAfter(end, card, rules) || fitsBefore(end, card, rules);
}

// Jokers are interchangeable in the duplicate check: two melds that differ just in which joker
// they hold count as the same.
bool sameCardOrBothJokers(const KarteKiv* a, const KarteKiv* b) {
    return a->getId() == b->getId() || (a->isJoker() && b->isJoker());
}

// A card taken out of its pile or chain for a trial, put back afterwards.
struct Detached {
    // No destructor undoes the removal: the holder calls putBack itself, or leaves the card where
    // it was laid meanwhile, as layOffStep does.
    KarteKiv* card;
    KarteKiv* prev;
    KarteKiv* next;
    KartenstapelKiv* pile;

    explicit Detached(KarteKiv* detached)
        : card(detached), prev(detached->getPrevKarte()), next(detached->getNextKarte()),
          pile(detached->getStapel()) {
        // The neighbours and the pile were read in the initialisers above, before this removal
        // cuts the links.
        if (pile)
            pile->removeKarte(card);
        else
            card->unlink();
    }
    void putBack() {
        if (pile) {
            pile->addKarte(card);
            return;
        }
        // Without a pile the card came from a loose chain, so both links are joined again: for
        // A-B-C with B taken out, A gets B and B gets C.
        if (prev)
            prev->setNextKarte(card);
        if (next)
            card->setNextKarte(next);
    }
};

// Melds that share no card, kept as indices into the candidate list they were chosen from; the two
// sums serve as sorting keys.
struct Combination {
    std::vector<size_t> members;
    long countSum = 0;
    long keySum = 0;
};
} // namespace

std::function<void()>& CPURommePlayerKiv::clockStep() {
    // A replaceable hook: returning the static by reference lets other code swap the step, while
    // by default it refreshes the engine's timer after a search.
    static std::function<void()> step = [] { Velkor::VelkorEngine::instance().getPerfTimer().update(); };
    return step;
}

CPURommePlayerKiv::CPURommePlayerKiv(RommeKiv* game, int seat, KartenstapelKiv* pile)
    : RommePlayerKiv(game, seat, pile, false) {}

CPURommePlayerKiv::~CPURommePlayerKiv() = default;

// Gives the card to the hand, face down; chooseDiscard also uses it to take back a card the game
// refused.
void CPURommePlayerKiv::takeKarte(KarteKiv* card) {
    // The base class may decline the card. The hand's size tells, and without growth the card must
    // not enter the hand pile.
    const size_t before = karten.size();
    PlayerKiv::takeKarte(card);
    if (karten.size() == before)
        return;
    card->setFaceUpFlag(false);
    if (handPile) {
        handPile->addKarte(card);
        handPile->layoutKarten(currentStyle().ANORDNENSPEED_MOVE_KI);
    }
    romme->setRearrange();
}

// Prepares a turn when value is true; the undo marks, the meld phase and the timer are reset on
// either change.
void CPURommePlayerKiv::setDran(const bool& value) {
    RommePlayerKiv::setDran(value);
    if (value) {
        // An empty list is what makes meldStep search anew, so the combinations of an earlier turn
        // must go.
        meldCombinations.clear();
        // The opener's first turn has no draw of its own; a card drawn last
        // round went with that round's cards.
        drawnKarte = nullptr;
        drewFromDiscard = false;
    }
    afterDrawUndoIndex = lastValidUndoIndex = romme->getUndoIndex();
    // Undo points may still be added before the first think step, so thinkStep reads the index
    // once more while this is set.
    turnIndicesPending = value;
    mustMeldPhase = true;
    thinkTimer = 2.0f;
}

// A trial that saves has to restore the same index on each way out; chooseDraw keeps one point
// beyond its own run as the after-draw mark.
int CPURommePlayerKiv::save() {
    romme->createUndoPoint(true, true);
    return romme->getUndoIndex();
}

// Goes back to the point and gives it up along with the later ones. Where the point is needed
// again afterwards, as in chooseDraw and chooseDiscard, useUndo is called alone first.
void CPURommePlayerKiv::restore(int index) {
    romme->useUndo(index);
    romme->resetUndo(index);
}

// Resets from index + 1, unlike restore, so the point itself stays and endTurn can come back to
// the same mark later.
void CPURommePlayerKiv::rollBackTo(int index) {
    romme->useUndo(index);
    romme->resetUndo(index + 1);
    // the points after it are gone
    lastValidUndoIndex = std::min(lastValidUndoIndex, index);
    // With the valid mark at 9 and the after-draw mark at 4, going back to 4 leaves both at 4; a
    // mark still at 9 would name a dropped point.
    afterDrawUndoIndex = std::min(afterDrawUndoIndex, index);
}

// Opens a trial of joining card to start's group and returns the search depth as the token for
// trialLinks and endTrial. The lists are indexed by depth, so prepareSearch must have sized them,
// and nested trials must end innermost first.
int CPURommePlayerKiv::beginTrial(KarteKiv* start, KarteKiv* card) {
    const size_t depth = trialDepth;
    // A trial changes only the growing group and the card tried with it; the
    // join tests change no more than what those cards stand for.
    std::vector<KarteKiv*>& touched = trialTouched[depth];
    start->getGroupKarten(touched);
    // The card may already be in the group; listed twice, it would be saved and restored twice.
    if (std::find(touched.begin(), touched.end(), card) == touched.end())
        touched.push_back(card);
    std::vector<std::pair<int, int>>& values = trialValues[depth];
    values.clear();
    for (const KarteKiv* member : touched)
        values.emplace_back(member->effectiveRank, member->effectiveSuit);
    trialCards[depth].clear();
    // Zero means that nothing but tests ran so far, which lets endTrial take its cheap way.
    trialLinked[depth] = 0;
    return static_cast<int>(depth);
}

// Called once a card fits and before any link changes. It copies the touched cards whole and the
// hand too, since placeGroupOnTable will take cards out of it.
void CPURommePlayerKiv::trialLinks(int token) {
    const size_t depth = static_cast<size_t>(token);
    // The cards as they were before the tests, kept whole now that more changes.
    std::vector<KarteKiv*>& touched = trialTouched[depth];
    std::vector<std::pair<int, int>>& values = trialValues[depth];
    std::vector<KarteKiv::KartenUndoData>& kept = trialCards[depth];
    // Swaps the values from before the tests into the cards while they are copied; the loop after
    // the copying swaps them back. A card whose effective rank went from 0 to 7 in the test is
    // thus copied with 0 and goes on with 7.
    for (size_t k = 0; k < touched.size(); ++k) {
        std::swap(touched[k]->effectiveRank, values[k].first);
        std::swap(touched[k]->effectiveSuit, values[k].second);
    }
    for (KarteKiv* member : touched)
        kept.emplace_back(member);
    for (size_t k = 0; k < touched.size(); ++k) {
        std::swap(touched[k]->effectiveRank, values[k].first);
        std::swap(touched[k]->effectiveSuit, values[k].second);
    }
    trialHands[depth].assign(karten.begin(), karten.end());
    trialLinked[depth] = 1;
}

// Takes back the trial opened with this token. How much has to be put back depends on whether
// trialLinks ran for it.
void CPURommePlayerKiv::endTrial(int token) {
    const size_t depth = static_cast<size_t>(token);
    const std::vector<KarteKiv*>& touched = trialTouched[depth];
    if (!trialLinked[depth]) {
        // Only the tests ran: putting back what the cards stand for is all.
        // (Putting a card back whole would restart its animations from
        // where they stand; the next whole put-back or the search's own
        // rollback does that before anything reads them.)
        const std::vector<std::pair<int, int>>& values = trialValues[depth];
        for (size_t k = 0; k < touched.size(); ++k) {
            touched[k]->effectiveRank = values[k].first;
            touched[k]->effectiveSuit = values[k].second;
        }
        return;
    }
    // Linking and placeGroupOnTable changed more than the effective values, so the full copies are
    // needed here.
    for (KarteKiv::KartenUndoData& kept : trialCards[depth])
        kept.restore();
    // Once done, putting a card back again changes nothing: the cards no
    // trial touched get it once per search, as every trial did.
    if (!untouchedRestored) {
        untouchedRestored = true;
        for (KarteKiv* card : searchStartList)
            if (std::find(touched.begin(), touched.end(), card) == touched.end())
                KarteKiv::KartenUndoData(card).restore();
    }
    // The trial removed the group's cards from the hand; the copy brings them back in their old
    // order.
    karten.assign(trialHands[depth].begin(), trialHands[depth].end());
}

void CPURommePlayerKiv::updateTurn(float dt) {
    RommePlayerKiv::updateTurn(dt);
    if (remote || turnFinished)
        return;
    // The call that uses up the timer returns as well: with 2.0 set and a dt of 0.5, four calls
    // just count down and the fifth one thinks.
    if (thinkTimer > 0.0f) {
        thinkTimer -= dt;
        return;
    }
    thinkStep();
}

// Does one action per call and leaves the rest to later calls. The order is fixed: draw, come out,
// lay melds, lay off single cards, discard.
void CPURommePlayerKiv::thinkStep() {
    const GameParams& rules = romme->gameParams();
    // the searches of this step share one bound on their work
    struct StepBudget {
        // Filled for the time of one step. The destructor's -1 marks that no step is running,
        // which searchAllowance and chargeSearch read, and it is set on the early returns too.
        long& left;
        explicit StepBudget(long& trialsLeft) : left(trialsLeft) { left = TRIALS_PER_STEP; }
        ~StepBudget() { left = -1; }
    } budget(stepTrialsLeft);
    if (turnIndicesPending) {
        afterDrawUndoIndex = lastValidUndoIndex = romme->getUndoIndex();
        turnIndicesPending = false;
    }
    // Other seats may have moved cards since the last step, and chooseDraw relies on the
    // discardTop found here.
    scanTable();
    if (!hasDrawnFlag) {
        chooseDraw();
        thinkTimer = 1.0f;
        return;
    }
    if (!hasComeOutFlag) {
        const int result = meldStep();
        // One meld has to reach the minimum by itself under this rule, so a laid meld already
        // means being out, and any other result ends the turn.
        if (rules.ERSTMELDUNG_MIT_EINEM_STAPEL) {
            if (result == 1)
                hasComeOutFlag = true;
            else
                endTurn();
        } else if (result == -2) {
            endTurn();
        } else if (result == -1) {
            // Out only with the minimum laid; what fell short goes back to the hand.
            if (firstMeldTotal(*romme, this, rules.ASS_HOCHWERT, rules.ASS_UM_DIE_ECKE_NIEDRIG) <
                rules.MIN_PUNKTE_FUER_RAUS) {
                rollBackTo(afterDrawUndoIndex);
                endTurn();
                return;
            }
            hasComeOutFlag = true;
            if (level() >= 1 && !rules.USE_JOKER_AT_START)
                searchAllMelds();
        } else {
            thinkTimer = 2.0f;
        }
        return;
    }
    bool melded = false;
    // From level 1 on melding goes on step after step until meldStep finds nothing more; level 0
    // leaves the phase after the first meld it lays here.
    if (mustMeldPhase) {
        const int result = meldStep();
        if (level() >= 1 && result < 0)
            mustMeldPhase = false;
        if (result > 0) {
            if (level() == 0)
                mustMeldPhase = false;
            melded = true;
        }
    }
    if (!melded) {
        // Laying off is tried only in a step that laid no meld. An exchange can leave a joker
        // lying alone, so placeFreeJokers follows at once.
        if (layOffStep() > 0) {
            placeFreeJokers();
        } else {
            endTurn();
            return;
        }
    }
    // The valid mark moves forward only when the table passes the check, so endTurn does not fall
    // back to a state that failed it.
    if (romme->checkTable()) {
        romme->createUndoPoint(true, true);
        lastValidUndoIndex = romme->getUndoIndex();
    }
    thinkTimer = 2.0f;
}

// Looks for a state that allows a discard and gives up as little as possible: first the table as
// it lies, then the last valid mark, then the state right after the draw.
void CPURommePlayerKiv::endTurn() {
    if (romme->checkTable() && chooseDiscard())
        return;
    rollBackTo(lastValidUndoIndex);
    if (romme->checkTable() && chooseDiscard())
        return;
    rollBackTo(afterDrawUndoIndex);
    if (romme->checkTable() && chooseDiscard())
        return;
    // Every choice excluded (say only jokers held and no meld takes one):
    // a plain discard keeps the table from waiting forever.
    if (romme->checkTable() && chooseDiscard(false)) {
        Velkor::logWarning(L"Rummy computer player: no card passed the discard rules, one was discarded anyway");
        return;
    }
    // Still no discard: the turn stays open and a later think step tries again.
    thinkTimer = 2.0f;
}

void CPURommePlayerKiv::scanTable() {
    collectTableMelds();
    shuffleTableMelds();
}

// Rebuilds tableMelds, stockTop and discardTop from the cards whose owner is -1. A chain without a
// pile counts as a table meld, even a single joker freed by an exchange.
void CPURommePlayerKiv::collectTableMelds() {
    tableMelds.clear();
    stockTop = discardTop = nullptr;
    const std::vector<KarteKiv*>& all = romme->karteList();
    // One flag per list position. A struck card belongs to a group already handled, so a meld of
    // three cards is entered once and not three times.
    std::vector<char> struck(all.size(), 0);
    std::vector<KarteKiv*> group;
    auto strike = [&](const std::vector<KarteKiv*>& members) {
        for (KarteKiv* member : members) {
            const int id = member->getId();
            // The quick way holds when a card's id is also its position in the list, which the
            // pointer comparison confirms; otherwise the list is searched.
            if (id >= 0 && static_cast<size_t>(id) < struck.size() && all[static_cast<size_t>(id)] == member)
                struck[static_cast<size_t>(id)] = 1;
            else
                for (size_t k = 0; k < all.size(); ++k)
                    if (all[k] == member)
                        struck[k] = 1;
        }
    };
    for (size_t index = all.size(); index-- > 0;) {
        if (struck[index])
            continue;
        KarteKiv* card = all[index];
        if (card->getOwnerId() != -1)
            continue;
        card->getGroupKarten(group);
        // The cards of a pile hang together like a group, so the last one of the chain is the top
        // card.
        if (card->getStapel() == romme->getDiscardPile())
            discardTop = card->getLastKarte();
        else if (card->getStapel() == romme->getStock())
            stockTop = card->getLastKarte();
        else if (!card->getStapel())
            tableMelds.push_back(group);
        strike(group);
    }
}

// Brings the melds into a random order, so that methods stopping at the first fitting meld do not
// favour the same one. Each move sends one random meld to the end: four melds get 5 * 4 = 20
// moves.
void CPURommePlayerKiv::shuffleTableMelds() {
    const size_t melds = tableMelds.size();
    // Also keeps the modulo below from dividing by zero.
    if (melds == 0)
        return;
    for (size_t move = 0; move < 5 * melds; ++move) {
        const size_t chosen = Velkor::kissRandom() % melds;
        std::vector<KarteKiv*> meld = std::move(tableMelds[chosen]);
        tableMelds.erase(tableMelds.begin() + static_cast<long>(chosen));
        tableMelds.push_back(std::move(meld));
    }
}

// Returns the end card at which the first suitable meld would take the card, by a joker exchange
// or by joining, or null if there is none. It reads tableMelds as they stand, so with several
// suitable melds their shuffled order decides.
KarteKiv* CPURommePlayerKiv::findTableMeldFor(KarteKiv* card) {
    if (!card)
        return nullptr;
    const GameParams& rules = romme->gameParams();
    // The card stands alone during the tests, so its neighbours in the hand play no part in them.
    Detached detached(card);
    KarteKiv* result = nullptr;
    for (const std::vector<KarteKiv*>& meld : tableMelds) {
        if (meld.empty())
            continue;
        KarteKiv* ends[2] = {meld.front()->getFirstKarte(), meld.front()->getLastKarte()};
        for (KarteKiv* end : ends) {
            if (end->canExchangeJoker(card, rules.ASS_MODUS) ||
                fitsAtEnd(end, card, rules)) {
                result = end;
                break;
            }
        }
        if (result)
            break;
    }
    detached.putBack();
    return result;
}

// Takes the top discard by a chance that grows with its use, else draws from the stock. Before
// coming out a card worth 10 starts at 0.5, and two held cards that join it add 0.25 each, which
// makes 1.0; a cheap card with one such partner gets 0.25 + 0.25 = 0.5.
void CPURommePlayerKiv::chooseDraw() {
    const GameParams& rules = romme->gameParams();
    KartenstapelKiv* pile = romme->getStock();
    if (discardTop) {
        // A card whose rank and suit are already held stays on the pile whatever the chance says;
        // a joker is exempt from this.
        bool duplicate = false;
        if (!discardTop->isJoker())
            for (const KarteKiv* held : karten)
                if (held->getRank() == discardTop->getRank() && held->getSuit() == discardTop->getSuit())
                    duplicate = true;
        double chance = 0.25;
        auto growByFits = [&] {
            // Tests each held card singly against the discard and cuts links and piles to do so,
            // so the undo point the caller saved has to bring them back.
            discardTop->setPrevKarte(nullptr);
            discardTop->setStapel(nullptr);
            const std::vector<KarteKiv*> held = karten;
            for (KarteKiv* card : held) {
                card->unlink();
                card->setStapel(nullptr);
                if (fitsAtEnd(card, discardTop, rules))
                    chance += 0.25;
            }
        };
        if (!hasComeOutFlag) {
            if (discardTop->getValue(rules.ASS_HOCHWERT) >= 10)
                chance = 0.5;
            if (discardTop->isJoker()) {
                chance = 1.0;
            } else {
                const int saved = save();
                growByFits();
                restore(saved);
            }
        } else {
            scanTable();
            const int saved = save();
            chance = 0.25;
            growByFits();
            // The cards must be back in their places before findTableMeldFor looks at them. The
            // point is needed once more below, so it is used here without being dropped.
            romme->useUndo(saved);
            // a joker exchange counts only when the freed joker has somewhere to go
            KarteKiv* end = findTableMeldFor(discardTop);
            std::vector<KarteKiv*> aroundJoker;
            if (end && end->canExchangeJoker(discardTop, rules.ASS_MODUS) && countMeldsTakingJoker() == 0 &&
                !planMeldAroundJoker(discardTop, aroundJoker))
                end = nullptr;
            if (end)
                chance = 1.0;
            restore(saved);
        }
        if (!duplicate && chance > unitRandom())
            pile = romme->getDiscardPile();
    }
    // Read before the draw, since afterwards another card lies on top.
    KarteKiv* top = pile ? pile->getTopKarte() : nullptr;
    hasDrawnFlag = romme->drawFrom(pile);
    if (hasDrawnFlag) {
        // This point is kept: it is the state with the drawn card in the hand, the furthest
        // endTurn goes back.
        afterDrawUndoIndex = lastValidUndoIndex = save();
        drawnKarte = top;
        drewFromDiscard = pile == romme->getDiscardPile();
    }
    // Counts as drawn even when the draw failed, so the turn goes on instead of trying again at
    // each step.
    hasDrawnFlag = true;
}

// After coming out the size alone decides. Before it, with a minimum of 40 and one meld required,
// a meld worth 30 fails here; where several melds may add up it passes, and the sum is checked
// elsewhere.
bool CPURommePlayerKiv::isAcceptable(const MeldCandidate& candidate) const {
    const GameParams& rules = romme->gameParams();
    if (candidate.count < rules.MIN_SIZE_STAPEL_TISCH)
        return false;
    if (hasComeOutFlag)
        return true;
    return (candidate.jokers == 0 || rules.USE_JOKER_AT_START) &&
           (candidate.value >= rules.MIN_PUNKTE_FUER_RAUS || !rules.ERSTMELDUNG_MIT_EINEM_STAPEL);
}

// Adds to isAcceptable that a card remains for the discard and that no card of the meld is marked
// as laid. The mark matters because a combination found once is worked through over several steps.
bool CPURommePlayerKiv::isLayable(const MeldCandidate& candidate) const {
    if (!isAcceptable(candidate) || candidate.count == static_cast<int>(karten.size()))
        return false;
    return std::none_of(candidate.cards.begin(), candidate.cards.end(),
                        [](const KarteKiv* card) { return card->isMarked(); });
}

// Chooses greedily, the dearest meld first, what can be laid together. With 8 cards in hand, melds
// of 4 and 3 both stay, as 7 < 8; with 7 cards in hand the second one is left out.
std::vector<MeldCandidate> CPURommePlayerKiv::layableMelds(const std::vector<MeldCandidate>& combination) const {
    std::vector<const MeldCandidate*> order;
    for (const MeldCandidate& candidate : combination)
        order.push_back(&candidate);
    std::stable_sort(order.begin(), order.end(),
                     [](const MeldCandidate* a, const MeldCandidate* b) { return a->value > b->value; });
    std::vector<MeldCandidate> melds;
    std::vector<int> used;
    for (const MeldCandidate* candidate : order) {
        // one card must stay in the hand for the discard
        if (!isAcceptable(*candidate) || used.size() + static_cast<size_t>(candidate->count) >= karten.size())
            continue;
        // Candidates come from separate searches and may contain the same card, so ids already
        // used are ruled out.
        const bool clash = std::any_of(candidate->cards.begin(), candidate->cards.end(), [&](const KarteKiv* card) {
            return card->isMarked() || std::find(used.begin(), used.end(), card->getId()) != used.end();
        });
        if (clash)
            continue;
        melds.push_back(*candidate);
        for (const KarteKiv* card : candidate->cards)
            used.push_back(card->getId());
    }
    return melds;
}

// Sums what layableMelds keeps, so overlapping melds are not counted twice toward the minimum.
int CPURommePlayerKiv::combinationTotal(const std::vector<MeldCandidate>& combination) const {
    int total = 0;
    for (const MeldCandidate& meld : layableMelds(combination))
        total += meld.value;
    return total;
}

// Lays at most one meld per call: 1 means laid, -1 nothing left to lay, -2 the minimum for coming
// out is out of reach. From level 1 on the full search runs while meldCombinations is empty; later
// calls work through the selectedCombination it led to.
int CPURommePlayerKiv::meldStep() {
    const GameParams& rules = romme->gameParams();
    const bool severalMelds = !rules.ERSTMELDUNG_MIT_EINEM_STAPEL;
    int result = 0;
    if (level() >= 1 && meldCombinations.empty()) {
        searchAllMelds();
        selectedCombination.clear();
        if (severalMelds && !hasComeOutFlag) {
            bool reached = false;
            // The combinations are sorted best first, so the first one whose layable melds reach
            // the minimum wins, and selectedCombination holds just those melds.
            for (const std::vector<MeldCandidate>& combination : meldCombinations) {
                selectedCombination = layableMelds(combination);
                if (combinationTotal(combination) >= rules.MIN_PUNKTE_FUER_RAUS) {
                    reached = true;
                    break;
                }
            }
            if (!reached)
                result = -2;
        } else if (!hasComeOutFlag) {
            // one meld must reach the minimum by itself: the best combination
            // that holds such a meld, not merely the best combination
            for (const std::vector<MeldCandidate>& combination : meldCombinations)
                if (std::any_of(combination.begin(), combination.end(),
                                [this](const MeldCandidate& candidate) { return isLayable(candidate); })) {
                    selectedCombination = combination;
                    break;
                }
        } else if (!meldCombinations.empty()) {
            selectedCombination = meldCombinations.front();
        }
    }
    if (result == 0) {
        // Needed at higher levels as well: simpleCandidates is the fallback when no combination
        // was selected, and discardScores is renewed along the way.
        searchFirstMelds();
        if (level() >= 1 && !selectedCombination.empty()) {
            result = -1;
            for (const MeldCandidate& candidate : selectedCombination)
                if (isLayable(candidate)) {
                    layMeld(candidate);
                    thinkTimer = 1.0f;
                    result = 1;
                    break;
                }
        } else {
            bool belowMinimum = false;
            if (severalMelds && !hasComeOutFlag) {
                const std::vector<KarteKiv*>& all = romme->karteList();
                // Once a first meld lies on the table, the cards still held need not reach the
                // minimum by themselves, so the test is made only before it. thinkStep checks the
                // total of what was laid at the end.
                const bool anyLaid = std::any_of(all.begin(), all.end(), [this](const KarteKiv* card) {
                    return card->getHolder() == this && card->isMarked();
                });
                if (!anyLaid && combinationTotal(simpleCandidates) < rules.MIN_PUNKTE_FUER_RAUS)
                    belowMinimum = true;
            }
            if (belowMinimum) {
                result = -2;
            } else {
                result = -1;
                // before coming out, what the minimum was reckoned from is laid
                const std::vector<MeldCandidate> order =
                    severalMelds && !hasComeOutFlag ? layableMelds(simpleCandidates) : simpleCandidates;
                for (const MeldCandidate& candidate : order)
                    if (isLayable(candidate)) {
                        layMeld(candidate);
                        thinkTimer = 1.0f;
                        result = 1;
                        break;
                    }
            }
        }
    }
    clockStep()();
    return result;
}

// Turns a linked group into table cards: no owner, marked, face up and out of this player's hand.
// The links must be made before the call, since the group is collected through them. extendGroup
// uses it in trials too, and endTrial takes it back.
void CPURommePlayerKiv::placeGroupOnTable(KarteKiv* card) {
    std::vector<KarteKiv*> group;
    card->getGroupKarten(group);
    bool turned = false;
    for (KarteKiv* member : group) {
        member->setOwnerId(-1, false);
        if (member->setVertical(false))
            turned = true;
        member->setMarked(true, false);
        member->setFaceUp(true, true);
        PlayerKiv::removeKarte(member);
    }
    // A new layout is due only when at least one card changed its orientation.
    if (turned)
        card->getFirstKarte()->layoutGroup(false, currentStyle().ANORDNENSPEED);
    romme->setRearrange();
}

// Takes the meld's cards out of the hand pile or their old chains, links them in the candidate's
// order and finds them a place on the table.
void CPURommePlayerKiv::layMeld(const MeldCandidate& candidate) {
    if (candidate.cards.empty())
        return;
    // The cards are all loosened before the first new link is made; loosening one later would cut
    // links of the new meld.
    for (KarteKiv* card : candidate.cards) {
        if (KartenstapelKiv* pile = card->getStapel())
            pile->removeKarte(card);
        else
            card->unlink();
    }
    for (size_t i = 1; i < candidate.cards.size(); ++i)
        candidate.cards[i - 1]->setNextKarte(candidate.cards[i]);
    KarteKiv* first = candidate.cards.front();
    placeGroupOnTable(first);
    const float speed = currentStyle().ANORDNENSPEED_MOVE_KI;
    first->setMoveTarget(findFreeTableSpot(*romme, first), speed);
    first->layoutGroup(false, speed);
    fitMeldOnTable(*romme, first, speed);
    romme->setRearrange();
}

// Counts a table meld once even if both of its ends take a joker. The local joker is tested but
// not linked, so no meld points to it when it goes out of scope.
int CPURommePlayerKiv::countMeldsTakingJoker() {
    const GameParams& rules = romme->gameParams();
    KarteKiv joker(JOKER_RANK, 0, currentStyle().working.defaultSize);
    int melds = 0;
    for (const std::vector<KarteKiv*>& meld : tableMelds) {
        if (meld.empty())
            continue;
        KarteKiv* ends[2] = {meld.front()->getFirstKarte(), meld.front()->getLastKarte()};
        for (KarteKiv* end : ends)
            if (fitsAtEnd(end, &joker, rules)) {
                ++melds;
                break;
            }
    }
    return melds;
}

// Looks for held cards that form a new meld with a freed joker, without laying anything. chain
// receives the meld in order, with null in the joker's place: for a 5 before it and a 7 behind it
// that is 5, null, 7.
bool CPURommePlayerKiv::planMeldAroundJoker(const KarteKiv* exchanged, std::vector<KarteKiv*>& chain) {
    const GameParams& rules = romme->gameParams();
    chain.clear();
    std::vector<KarteKiv*> pool;
    for (KarteKiv* card : karten)
        if (card != exchanged && !card->isMarked())
            pool.push_back(card);
    // The joker is one of the meld's cards: a minimum size of 3 needs 2 held cards, and the pool
    // must then have at least 3.
    const size_t needed = static_cast<size_t>(std::max(1, rules.MIN_SIZE_STAPEL_TISCH - 1));
    // one card must stay to be discarded
    if (pool.size() <= needed)
        return false;
    const int saved = save();
    for (KarteKiv* card : pool) {
        card->unlink();
        card->setStapel(nullptr);
    }
    KarteKiv joker(JOKER_RANK, 0, currentStyle().working.defaultSize);
    std::vector<KarteKiv*> used;
    // Depth-first with backtracking: each level adds one unused card to an end of the joker's
    // chain and takes it off again when the levels below it fail.
    std::function<bool()> grow = [&]() -> bool {
        if (used.size() == needed)
            return true;
        for (KarteKiv* card : pool) {
            if (std::find(used.begin(), used.end(), card) != used.end())
                continue;
            KarteKiv* last = joker.getLastKarte();
            KarteKiv* first = joker.getFirstKarte();
            if (fitsAfter(last, card, rules))
                last->setNextKarte(card);
            else if (fitsBefore(first, card, rules))
                first->setPrevKarte(card);
            else
                continue;
            used.push_back(card);
            if (grow())
                return true;
            used.pop_back();
            card->unlink(); // it lies at an end of the chain
        }
        return false;
    };
    const bool found = grow();
    if (found)
        for (KarteKiv* card = joker.getFirstKarte(); card; card = card->getNextKarte())
            chain.push_back(card == &joker ? nullptr : card);
    // the stand-in joker leaves no link behind
    for (KarteKiv* card : used)
        card->unlink();
    joker.unlink();
    // Brings the loosened cards back to their places; chain holds plain pointers and no links, so
    // the plan stays usable afterwards.
    restore(saved);
    return found;
}

// Carries out a plan from planMeldAroundJoker. The joker goes through the same loosening as the
// held cards, as it may still hang in a chain of its own.
void CPURommePlayerKiv::layAroundJoker(KarteKiv* joker, const std::vector<KarteKiv*>& chain) {
    const GameParams& rules = romme->gameParams();
    std::vector<KarteKiv*> cards;
    for (KarteKiv* card : chain)
        cards.push_back(card ? card : joker);
    for (KarteKiv* card : cards) {
        if (KartenstapelKiv* pile = card->getStapel())
            pile->removeKarte(card);
        else
            card->unlink();
    }
    for (size_t i = 1; i < cards.size(); ++i)
        cards[i - 1]->setNextKarte(cards[i]);
    // the joker takes the value it stands for in its new meld
    bool isSet = false, isRunUp = false, isRunDown = false;
    // The three answers are not read afterwards; the call is made for its effect on the cards.
    checkMeld(cards, isSet, isRunUp, isRunDown, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT,
              rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT, rules.ASS_MODUS, false);
    placeGroupOnTable(cards.front());
    const float speed = currentStyle().ANORDNENSPEED_MOVE_KI;
    cards.front()->setMoveTarget(findFreeTableSpot(*romme, cards.front()), speed);
    cards.front()->layoutGroup(false, speed);
    fitMeldOnTable(*romme, cards.front(), speed);
}

// Lays off a single card per call and returns 1, or -1 when no held card fits or just one is left,
// which the discard needs.
int CPURommePlayerKiv::layOffStep() {
    if (karten.size() == 1)
        return -1;
    const GameParams& rules = romme->gameParams();
    const float speed = currentStyle().ANORDNENSPEED_MOVE_KI;
    scanTable();
    const std::vector<KarteKiv*> held = karten;
    for (KarteKiv* card : held) {
        if (karten.size() < 2)
            break;
        // On success the loose card is linked straight into the meld; putBack runs only if no meld
        // took it.
        Detached detached(card);
        for (const std::vector<KarteKiv*>& meld : tableMelds) {
            // With a minimum size of 3 a single card, such as a freed joker, is passed over, while
            // a chain of two may still be built upon.
            if (meld.empty() || static_cast<int>(meld.size()) < rules.MIN_SIZE_STAPEL_TISCH - 1)
                continue;
            KarteKiv* ends[2] = {meld.front()->getFirstKarte(), meld.front()->getLastKarte()};
            for (KarteKiv* end : ends) {
                bool laid = false;
                // The freed joker must go somewhere before the discard: onto a
                // table meld, or into a new meld with held cards.
                std::vector<KarteKiv*> aroundJoker;
                // The exchange is asked about before the plain joins, so a card that could do
                // either one frees the joker.
                if (end->canExchangeJoker(card, rules.ASS_MODUS) &&
                    (countMeldsTakingJoker() > 0 || planMeldAroundJoker(card, aroundJoker))) {
                    if (KarteKiv* joker = end->exchangeJoker(card, rules.ASS_MODUS)) {
                        // The joker gets a spot of its own; if no new meld was planned, it lies
                        // there alone until placeFreeJokers runs.
                        joker->setMoveTarget(findFreeTableSpot(*romme, joker), speed);
                        if (!aroundJoker.empty())
                            layAroundJoker(joker, aroundJoker);
                    }
                    // After the exchange a neighbour of the card serves as the handle for the new
                    // layout. end comes last in the choice, since it may be the very joker that
                    // left the meld.
                    KarteKiv* anchor = card->getPrevKarte() ? card->getPrevKarte()
                                                            : (card->getNextKarte() ? card->getNextKarte() : end);
                    anchor->layoutGroup(false, speed);
                    laid = true;
                } else if (fitsAfter(end, card, rules)) {
                    end->setNextKarte(card);
                    end->layoutGroup(false, speed);
                    laid = true;
                } else if (fitsBefore(end, card, rules)) {
                    end->setPrevKarte(card);
                    end->layoutGroup(false, speed);
                    laid = true;
                }
                if (laid) {
                    placeGroupOnTable(card);
                    fitMeldOnTable(*romme, card, speed);
                    return 1;
                }
            }
        }
        detached.putBack();
    }
    clockStep()();
    return -1;
}

// Puts one freed joker onto the first table meld that takes it and returns 1, else -1. thinkStep
// calls it before checkTable, so the check sees the joker in its new place.
int CPURommePlayerKiv::placeFreeJokers() {
    const GameParams& rules = romme->gameParams();
    const float speed = currentStyle().ANORDNENSPEED_MOVE_KI;
    scanTable();
    romme->setRearrange();
    for (KarteKiv* joker : romme->karteList()) {
        // a joker alone in a pile is no freed joker
        if (!joker->isJoker() || joker->getOwnerId() != -1 || joker->getPrevKarte() || joker->getNextKarte() ||
            joker->getStapel())
            continue;
        for (const std::vector<KarteKiv*>& meld : tableMelds) {
            if (meld.empty())
                continue;
            KarteKiv* ends[2] = {meld.front()->getFirstKarte(), meld.front()->getLastKarte()};
            for (KarteKiv* end : ends) {
                if (fitsAfter(end, joker, rules))
                    end->setNextKarte(joker);
                else if (fitsBefore(end, joker, rules))
                    end->setPrevKarte(joker);
                else
                    continue;
                end->layoutGroup(false, speed);
                clockStep()();
                return 1;
            }
        }
    }
    return -1;
}

// Chooses a card and discards it; true means the turn is finished. From level 1 on the ranking
// decides, below it the lowest discardScores entry, and a random card is taken when the scores do
// not match the hand or the round stalls.
bool CPURommePlayerKiv::chooseDiscard(bool withExclusions) {
    const GameParams& rules = romme->gameParams();
    if (karten.empty() || !handPile)
        return false;
    // The trials cut links and reorder the hand pile; the restore after the loop undoes this
    // before the real discard.
    const int saved = save();
    const size_t held = karten.size();
    KarteKiv* chosen = nullptr;
    // the table does not change while trying: collect it once, shuffle it per try as before
    std::vector<std::vector<KarteKiv*>> collectedMelds;
    bool collected = false;
    // No card has reached the table for a whole pass of the moving cards:
    // holding back cards the others need keeps the round from ending.
    const bool stalling = romme->getIdleTurns() >= romme->getCirculatingCards();
    // Level 1 weighs the hand pile as it is now: the card that joins the
    // fewest other held cards goes first, the dearer one on a tie.
    std::vector<size_t> ranked;
    // a trial takes a card out of the hand pile and puts it back at its end:
    // the ranking reads the pile as it was
    const std::vector<KarteKiv*> pileCards = handPile->karteList();
    if (level() >= 1 && !stalling) {
        for (KarteKiv* card : pileCards) {
            card->unlink();
            card->setStapel(nullptr);
        }
        // Counts for each card the other pile cards it fits directly. Of 4, 5 and 9 of one suit,
        // the 4 and the 5 get 1 each and the 9 gets 0, so the 9 is offered first.
        std::vector<int> joins(pileCards.size(), 0);
        for (size_t a = 0; a < pileCards.size(); ++a)
            for (size_t b = a + 1; b < pileCards.size(); ++b)
                if (fitsAtEnd(pileCards[a], pileCards[b], rules)) {
                    ++joins[a];
                    ++joins[b];
                }
        // Puts the loosened cards back into the pile but keeps the point for the restore at the
        // end.
        romme->useUndo(saved);
        for (size_t k = 0; k < pileCards.size(); ++k)
            ranked.push_back(k);
        std::stable_sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) {
            if (joins[a] != joins[b])
                return joins[a] < joins[b];
            const int valueA = pileCards[a]->getValue(rules.ASS_HOCHWERT);
            const int valueB = pileCards[b]->getValue(rules.ASS_HOCHWERT);
            // On a tie the dearer card goes first only after coming out. Before that the cheaper
            // one goes, which keeps points for the minimum: of a 10 and a 4 the 4 is thrown.
            return hasComeOutFlag ? valueA > valueB : valueA < valueB;
        });
    }
    for (int attempt = 0; attempt < DISCARD_TRIES && !chosen; ++attempt) {
        // Ranked cards are tried once each in their order; the random and the scored way go on up
        // to DISCARD_TRIES.
        if (!ranked.empty() && static_cast<size_t>(attempt) >= ranked.size())
            break;
        size_t index = ranked.empty() ? Velkor::kissRandom() % held : ranked[static_cast<size_t>(attempt)];
        // a stalled round is not unlocked by throwing the same card each time
        const bool scored = !stalling && ranked.empty() && discardScores.size() == held;
        // A low score means that the card turned up in few groups of the search. A rejected entry
        // is set to INT_MAX below, so the minimum moves on to another card.
        if (scored)
            index = static_cast<size_t>(std::min_element(discardScores.begin(), discardScores.end()) -
                                        discardScores.begin());
        // loose own cards may lie beyond the hand pile: read only the pile,
        // and strike such an index so the scored path does not pick it again
        if (index >= handPile->karteList().size()) {
            if (scored)
                discardScores[index] = INT_MAX;
            continue;
        }
        KarteKiv* candidate = ranked.empty() ? handPile->karteList()[index] : pileCards[index];
        bool excluded = false;
        if (withExclusions) {
            // Before coming out, a card that fits a table meld is held back; in a stalled round
            // this rule is dropped so that the card can go.
            if (!hasComeOutFlag && !stalling) {
                if (collected) {
                    tableMelds = collectedMelds;
                } else {
                    collectTableMelds();
                    collectedMelds = tableMelds;
                    collected = true;
                }
                shuffleTableMelds();
                excluded = findTableMeldFor(candidate) != nullptr;
            }
            // A joker that is the last card in the hand is let through, as there is nothing else
            // to discard.
            if (!excluded && candidate->isJoker() && held > 1 && (!rules.JOKER_ABWERFEN_ERLAUBT || level() >= 1))
                excluded = true;
            // From level 1 on a card just taken from the discard pile is not thrown straight back,
            // nor is another one of the same rank and suit.
            if (!excluded && level() >= 1 && drawnKarte && drewFromDiscard && held > 1 &&
                candidate->getRank() == drawnKarte->getRank() && candidate->getSuit() == drawnKarte->getSuit())
                excluded = true;
        }
        if (excluded) {
            if (scored)
                discardScores[index] = INT_MAX;
            continue;
        }
        chosen = candidate;
    }
    restore(saved);
    if (!chosen)
        return false;
    handPile->removeKarte(chosen);
    PlayerKiv::removeKarte(chosen);
    if (!romme->discard(chosen)) {
        // the game refused: the card goes back rather than being lost
        takeKarte(chosen);
        return false;
    }
    turnFinished = true;
    // The combinations refer to a hand that has just changed; left standing, they would keep
    // meldStep from searching again.
    meldCombinations.clear();
    return true;
}

// --- meld search --------------------------------------------------------

void CPURommePlayerKiv::prepareSearch() {
    // The order at the start gives each card its index in discardScores, since karten itself
    // shrinks and is refilled during the trials.
    searchStartList = karten;
    trialDepth = 0;
    untouchedRestored = false;
    // sized before the search: a deeper trial must not move a shallower one's lists
    const size_t depths = karten.size() + 2;
    // The lists grow when needed and are reused from search to search, which saves allocating them
    // anew.
    if (trialCards.size() < depths) {
        trialCards.resize(depths);
        trialTouched.resize(depths);
        trialValues.resize(depths);
        trialLinked.resize(depths);
        trialHands.resize(depths);
        trialRests.resize(depths);
    }
    // The cards must be loose to be tried in any order, so the caller saves an undo point first
    // and restores it after the search. discardScores is appended to here and has to come in
    // empty.
    for (KarteKiv* card : karten) {
        card->unlink();
        card->setStapel(nullptr);
        discardScores.push_back(0);
    }
}

// Outside a think step stepTrialsLeft is -1 and a search gets the full amount. Inside one it gets
// what earlier searches left, but not less than the fixed least share, so a late search still gets
// a look.
long CPURommePlayerKiv::searchAllowance() const {
    return stepTrialsLeft < 0 ? TRIALS_PER_STEP : std::max(stepTrialsLeft, TRIALS_PER_SEARCH_AT_LEAST);
}

// Stops at 0, because a negative value would read as no step running and give the next search the
// full amount.
void CPURommePlayerKiv::chargeSearch(long used) {
    if (stepTrialsLeft >= 0)
        stepTrialsLeft = std::max(0L, stepTrialsLeft - used);
}

// Describes the group around card as it is linked at this moment. It also raises the score of each
// member, so cards that turn up in many groups become less likely discards at level 0.
MeldCandidate CPURommePlayerKiv::makeCandidate(KarteKiv* card) {
    const GameParams& rules = romme->gameParams();
    ++groupsVisited;
    MeldCandidate candidate;
    card->getGroupKarten(candidate.cards);
    candidate.value = card->getMeldValue(true, rules.ASS_HOCHWERT, rules.ASS_UM_DIE_ECKE_NIEDRIG);
    candidate.jokerValue = card->getMeldValue(false, rules.ASS_HOCHWERT, rules.ASS_UM_DIE_ECKE_NIEDRIG);
    candidate.count = static_cast<int>(candidate.cards.size());
    for (KarteKiv* member : candidate.cards) {
        if (member->isJoker())
            ++candidate.jokers;
        const auto at = std::find(searchStartList.begin(), searchStartList.end(), member);
        if (at != searchStartList.end() && static_cast<size_t>(at - searchStartList.begin()) < discardScores.size())
            ++discardScores[static_cast<size_t>(at - searchStartList.begin())];
    }
    return candidate;
}

// Searches depth-first for groups around start by linking each remaining card for real and taking
// it back. With 4, 5, 6 and 7 of one suit and start 4, collectAll stores 4-5, 4-5-6 and 4-5-6-7;
// without it just 4-5-6-7 is stored, the group nothing can extend. With stopAtFirst the search
// ends at the first such group that passes isAcceptable.
void CPURommePlayerKiv::extendGroup(const std::vector<KarteKiv*>& remaining, KarteKiv* start, bool& found,
                                    bool stopAtFirst, std::vector<MeldCandidate>& target, bool collectAll) {
    const GameParams& rules = romme->gameParams();
    const bool jokersBarred = !hasComeOutFlag && !rules.USE_JOKER_AT_START;
    bool extended = false;
    for (size_t i = 0; i < remaining.size() && !found && !searchSpent(); ++i) {
        KarteKiv* card = remaining[i];
        ++trialsTried;
        ++searchTrials;
        const int saved = beginTrial(start, card);
        KarteKiv* linkEnd = nullptr;
        bool append = false;
        // While the rules bar jokers from coming out, a joker is not even tested.
        if (!(card->isJoker() && jokersBarred)) {
            KarteKiv* ends[2] = {start->getFirstKarte(), start->getLastKarte()};
            // The first end that takes the card is used; a card that would fit at both ends is
            // tried at one of them only.
            for (KarteKiv* end : ends) {
                if (fitsAfter(end, card, rules)) {
                    linkEnd = end;
                    append = true;
                } else if (fitsBefore(end, card, rules)) {
                    linkEnd = end;
                }
                if (linkEnd)
                    break;
            }
        }
        const bool linked = linkEnd != nullptr;
        if (linked) {
            // Has to come before the links change, or the copies would hold the linked state.
            trialLinks(saved);
            if (append)
                linkEnd->setNextKarte(card);
            else
                linkEnd->setPrevKarte(card);
            placeGroupOnTable(card);
            if (collectAll)
                target.push_back(makeCandidate(start));
            // One list per depth, because the loop one level up still reads its own list while
            // this one is in use.
            std::vector<KarteKiv*>& rest = trialRests[trialDepth];
            rest.clear();
            for (size_t k = 0; k < remaining.size(); ++k)
                if (k != i)
                    rest.push_back(remaining[k]);
            ++trialDepth;
            extendGroup(rest, start, found, stopAtFirst, target, collectAll);
            --trialDepth;
            extended = true;
        }
        // Runs after found was set below as well, so the cards are loose again when the recursion
        // unwinds.
        endTrial(saved);
    }
    // Only a group that no card could extend is an end result; after a search that was cut short
    // this is not known.
    if (extended || found || searchSpent())
        return;
    // With collectAll a group of two or more was already stored when its last card joined; the
    // call then serves the scores and the acceptance test.
    MeldCandidate candidate = makeCandidate(start);
    const bool acceptable = isAcceptable(candidate);
    if (!collectAll)
        target.push_back(std::move(candidate));
    if (stopAtFirst && acceptable)
        found = true;
}

// A quick search: each start card stops at its first acceptable group. If one meld must do for
// coming out, the whole search stops there; otherwise found is cleared so that the later start
// cards get their turn.
void CPURommePlayerKiv::searchFirstMelds() {
    const GameParams& rules = romme->gameParams();
    simpleCandidates.clear();
    discardScores.clear();
    const int first = save();
    prepareSearch();
    const std::vector<KarteKiv*> list = searchStartList;
    const long allowance = searchAllowance();
    searchTrials = 0;
    bool found = false;
    for (size_t i = 0; i < list.size() && !found; ++i) {
        // a start card may use all but a short look for each one after it
        searchLimit = allowance - TRIALS_PER_LATER_START * static_cast<long>(list.size() - 1 - i);
        // The player's own undo point cleans up after each start card, while the game's point
        // taken by save covers the whole search.
        createUndoPoint(false, true);
        const int own = getUndoIndex();
        std::vector<KarteKiv*> remaining;
        remaining.reserve(list.size());
        for (size_t k = 0; k < list.size(); ++k)
            if (k != i)
                remaining.push_back(list[k]);
        extendGroup(remaining, list[i], found, true, simpleCandidates, false);
        if (!rules.ERSTMELDUNG_MIT_EINEM_STAPEL)
            found = false;
        useUndo(own);
        resetUndo(own);
    }
    restore(first);
    chargeSearch(searchTrials);
}

// Collects the groups of each start card, drops duplicates and builds combinations of melds that
// share no card, best first in meldCombinations. Level 0 does without them.
void CPURommePlayerKiv::searchAllMelds() {
    if (level() <= 0)
        return;
    const GameParams& rules = romme->gameParams();
    discardScores.clear();
    meldCombinations.clear();
    meldCandidates.clear();
    const int first = save();
    prepareSearch();
    const std::vector<KarteKiv*> list = searchStartList;
    const long allowance = searchAllowance();
    searchTrials = 0;
    for (size_t j = 0; j < list.size(); ++j) {
        // Of ten start cards the first has to leave nine short shares untouched, while the last
        // may use up the whole allowance.
        searchLimit = allowance - TRIALS_PER_LATER_START * static_cast<long>(list.size() - 1 - j);
        createUndoPoint(false, true);
        const int own = getUndoIndex();
        std::vector<KarteKiv*> remaining;
        remaining.reserve(list.size());
        for (size_t k = 0; k < list.size(); ++k)
            if (k != j)
                remaining.push_back(list[k]);
        bool found = false;
        extendGroup(remaining, list[j], found, true, meldCandidates, true);
        useUndo(own);
        resetUndo(own);
    }
    restore(first);
    chargeSearch(searchTrials);

    // Candidates are read in place until the few each ordering keeps are copied.
    std::vector<const MeldCandidate*> kept;
    // The pointers lead into meldCandidates, so that list must not change until byCount and byKey
    // hold their copies.
    for (const MeldCandidate& candidate : meldCandidates)
        if (candidate.count >= rules.MIN_SIZE_STAPEL_TISCH &&
            (candidate.jokers == 0 || hasComeOutFlag || rules.USE_JOKER_AT_START))
            kept.push_back(&candidate);

    // the same set or run found in another order stays once
    struct Kind {
        bool set, up, down;
    };
    std::vector<Kind> kinds;
    for (const MeldCandidate* candidate : kept) {
        Kind kind{false, false, false};
        checkSequence(candidate->cards, kind.set, kind.up, kind.down, rules.ASS_MODUS);
        kinds.push_back(kind);
    }
    // Each candidate's kind once; only candidates of one size can be the same.
    enum Shape : char { OTHER, PURE_SET, UP_ONLY, DOWN_ONLY };
    // A shape is given only when exactly one of the three answers is true. A group that counts as
    // several kinds, or as none, becomes OTHER and is not merged with another.
    std::vector<Shape> shapes;
    shapes.reserve(kinds.size());
    for (const Kind& kind : kinds)
        shapes.push_back(kind.set && !kind.up && !kind.down   ? PURE_SET
                         : kind.up && !kind.down && !kind.set ? UP_ONLY
                         : kind.down && !kind.up && !kind.set ? DOWN_ONLY
                                                              : OTHER);
    // Sorted by size, melds that can be equal stand in one block, so the inner loop ends at the
    // first different count.
    std::vector<size_t> bySize(kept.size());
    for (size_t j = 0; j < kept.size(); ++j)
        bySize[j] = j;
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&kept](size_t a, size_t b) { return kept[a]->count < kept[b]->count; });
    std::vector<char> removed(kept.size(), 0);
    for (size_t at = 0; at < bySize.size(); ++at) {
        const size_t j = bySize[at];
        const MeldCandidate& a = *kept[j];
        if (shapes[j] == OTHER)
            continue;
        // Compares with later entries only and drops the earlier one, so the last of several equal
        // melds stays.
        for (size_t next = at + 1; next < bySize.size() && !removed[j]; ++next) {
            const size_t k = bySize[next];
            const MeldCandidate& b = *kept[k];
            if (b.count != a.count)
                break;
            if (shapes[k] == OTHER)
                continue;
            if (shapes[j] == PURE_SET && shapes[k] == PURE_SET) {
                // A set is compared without regard to order; the sizes are already known to be
                // equal.
                const bool same = std::all_of(a.cards.begin(), a.cards.end(), [&](const KarteKiv* card) {
                    return std::any_of(b.cards.begin(), b.cards.end(),
                                       [&](const KarteKiv* other) { return sameCardOrBothJokers(card, other); });
                });
                if (same)
                    removed[j] = 1;
            } else if (shapes[j] == shapes[k]) {
                // the same run met from two start cards
                bool equal = true;
                for (size_t m = 0; m < a.cards.size() && equal; ++m)
                    equal = sameCardOrBothJokers(a.cards[m], b.cards[m]);
                if (equal)
                    removed[j] = 1;
            } else if (shapes[j] != PURE_SET && shapes[k] != PURE_SET) {
                // An upward run and the same run laid downward are one meld: 4-5-6 equals 6-5-4.
                bool mirrored = true;
                const size_t size = a.cards.size();
                for (size_t m = 0; m < size && mirrored; ++m)
                    mirrored = sameCardOrBothJokers(a.cards[m], b.cards[size - 1 - m]);
                if (mirrored)
                    removed[j] = 1;
            }
        }
    }
    std::vector<const MeldCandidate*> distinct;
    for (size_t j = 0; j < kept.size(); ++j)
        if (!removed[j])
            distinct.push_back(kept[j]);

    // Two orderings of the same melds, by card count and by sortKey, so that long melds and those
    // with a high key both come to the front of a list.
    std::vector<const MeldCandidate*> countOrder = distinct;
    std::vector<const MeldCandidate*> keyOrder = std::move(distinct);
    std::stable_sort(countOrder.begin(), countOrder.end(),
                     [](const MeldCandidate* a, const MeldCandidate* b) { return a->count > b->count; });
    std::stable_sort(keyOrder.begin(), keyOrder.end(),
                     [this](const MeldCandidate* a, const MeldCandidate* b) { return sortKey(*a) > sortKey(*b); });
    if (countOrder.size() > CANDIDATES_PER_ORDERING)
        countOrder.resize(CANDIDATES_PER_ORDERING);
    if (keyOrder.size() > CANDIDATES_PER_ORDERING)
        keyOrder.resize(CANDIDATES_PER_ORDERING);
    std::vector<MeldCandidate> byCount, byKey;
    byCount.reserve(countOrder.size());
    byKey.reserve(keyOrder.size());
    for (const MeldCandidate* candidate : countOrder)
        byCount.push_back(*candidate);
    for (const MeldCandidate* candidate : keyOrder)
        byKey.push_back(*candidate);

    // Builds one combination per candidate: that one is the seed, then the list is walked from the
    // front and each meld sharing no card with those taken is added. As the list is sorted, the
    // better melds come first; other selections are not tried.
    auto grow = [this](const std::vector<MeldCandidate>& list) {
        const size_t n = list.size();
        // each candidate's card ids as a bit set, so two candidates compare in a few words
        int highestId = 0;
        for (const MeldCandidate& candidate : list)
            for (const KarteKiv* card : candidate.cards)
                highestId = std::max(highestId, card->getId());
        // Ids up to 63 fit into one word; an id of 70 needs two and becomes bit 6 of word 1.
        const size_t words = static_cast<size_t>(highestId) / 64 + 1;
        std::vector<uint64_t> idBits(n * words, 0);
        // A negative id has no bit. One such candidate sends the whole list the slower way, which
        // compares melds pair by pair.
        std::vector<char> negativeId(n, 0);
        for (size_t a = 0; a < n; ++a)
            for (const KarteKiv* card : list[a].cards) {
                const int id = card->getId();
                if (id < 0)
                    negativeId[a] = 1;
                else
                    idBits[a * words + static_cast<size_t>(id) / 64] |= uint64_t{1} << (static_cast<unsigned>(id) % 64);
            }
        auto share = [&](size_t a, size_t b) {
            for (size_t word = 0; word < words; ++word)
                if (idBits[a * words + word] & idBits[b * words + word])
                    return true;
            if (!negativeId[a] || !negativeId[b])
                return false;
            for (const KarteKiv* x : list[a].cards)
                for (const KarteKiv* y : list[b].cards)
                    if (x->getId() < 0 && x->getId() == y->getId())
                        return true;
            return false;
        };
        std::vector<Combination> combinations(n);
        const bool anyNegative = std::any_of(negativeId.begin(), negativeId.end(), [](char flag) { return flag != 0; });
        if (!anyNegative) {
            // sharing no id with any member is sharing none with their union
            std::vector<uint64_t> used(words);
            for (size_t i = 0; i < n; ++i) {
                Combination& combination = combinations[i];
                combination.members.push_back(i);
                std::copy(idBits.begin() + static_cast<long>(i * words),
                          idBits.begin() + static_cast<long>((i + 1) * words), used.begin());
                for (size_t j = 0; j < n; ++j) {
                    if (j == i)
                        continue;
                    bool fits = true;
                    for (size_t word = 0; word < words && fits; ++word)
                        fits = (used[word] & idBits[j * words + word]) == 0;
                    if (!fits)
                        continue;
                    combination.members.push_back(j);
                    for (size_t word = 0; word < words; ++word)
                        used[word] |= idBits[j * words + word];
                }
            }
        } else {
            // The pairs are worked out once in advance, since the loop below asks about the same
            // pair for many seeds.
            std::vector<char> disjoint(n * n, 0);
            for (size_t a = 0; a < n; ++a)
                for (size_t b = 0; b < n; ++b)
                    if (a != b)
                        disjoint[a * n + b] = !share(a, b);
            for (size_t i = 0; i < n; ++i) {
                Combination& combination = combinations[i];
                combination.members.push_back(i);
                for (size_t j = 0; j < n; ++j) {
                    if (j == i)
                        continue;
                    const bool fits = std::all_of(combination.members.begin(), combination.members.end(),
                                                  [&](size_t member) { return disjoint[member * n + j] != 0; });
                    if (fits)
                        combination.members.push_back(j);
                }
            }
        }
        for (size_t i = 0; i < n; ++i) {
            Combination& combination = combinations[i];
            for (size_t member : combination.members) {
                combination.countSum += list[member].count;
                combination.keySum += sortKey(list[member]);
            }
        }
        return combinations;
    };
    std::vector<Combination> countCombinations = grow(byCount);
    std::vector<Combination> keyCombinations = grow(byKey);
    // Each list puts its own measure first and uses the other one to break ties.
    std::stable_sort(countCombinations.begin(), countCombinations.end(),
                     [](const Combination& a, const Combination& b) {
                         return a.countSum != b.countSum ? a.countSum > b.countSum : a.keySum > b.keySum;
                     });
    std::stable_sort(keyCombinations.begin(), keyCombinations.end(), [](const Combination& a, const Combination& b) {
        return a.keySum != b.keySum ? a.keySum > b.keySum : a.countSum > b.countSum;
    });
    struct Ranked {
        long product;
        std::vector<MeldCandidate> candidates;
    };
    std::vector<Ranked> ranked;
    auto take = [](const Combination& combination, const std::vector<MeldCandidate>& list) {
        // The product puts both lists on one scale: 6 cards with a key sum of 50 give 300 and beat
        // 7 cards with a key sum of 40, which give 280.
        Ranked entry{combination.countSum * combination.keySum, {}};
        for (size_t member : combination.members)
            entry.candidates.push_back(list[member]);
        return entry;
    };
    // Entries of the two lists alternate, so with equal products the stable sort keeps those that
    // stood higher in their own list in front.
    for (size_t i = 0; i < std::max(countCombinations.size(), keyCombinations.size()); ++i) {
        if (i < countCombinations.size())
            ranked.push_back(take(countCombinations[i], byCount));
        if (i < keyCombinations.size())
            ranked.push_back(take(keyCombinations[i], byKey));
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.product > b.product; });
    // meldStep takes the front entry or the first one that serves its purpose, so this order is
    // the player's preference.
    for (Ranked& entry : ranked)
        meldCombinations.push_back(std::move(entry.candidates));
}

// Tries random centres for the card and returns the one that covers the least of what already lies
// there; without a card the result is 0, 0.
D3DXVECTOR2 findFreeTableSpot(RommeKiv& game, KarteKiv* card) {
    if (!card)
        return {0.0f, 0.0f};
    const IntRect bounds = card->getBounds(false, true);
    const float width = static_cast<float>(bounds.right - bounds.left);
    const float height = static_cast<float>(bounds.bottom - bounds.top);
    // Keeps the centre three quarters of a card away from the edges: on an area from 0 to 1000 a
    // card 100 wide lands between 75 and 925.
    const float marginX = 0.75f * width, marginY = 0.75f * height;
    const IntRect area = game.getTableArea();
    // Larger than any covered share can be, so the first try already replaces the centre of the
    // area.
    float best = 10000.0f;
    D3DXVECTOR2 bestSpot{static_cast<float>(area.left + area.right) / 2, static_cast<float>(area.top + area.bottom) / 2};
    // Each table card's group outline, taken once: the same overlap a whole-group,
    // unrotated hit test gives, without walking the group on every try.
    struct Outline {
        float centreX, centreY, extentX, extentY, area;
    };
    std::vector<Outline> outlines;
    // Cards in the stock and the discard pile have no owner either, so the piles are kept clear as
    // well.
    for (KarteKiv* other : game.karteList()) {
        if (other->getOwnerId() != -1)
            continue;
        const IntRect whole = other->getBounds(true, true);
        const float left = static_cast<float>(whole.left), right = static_cast<float>(whole.right);
        const float top = static_cast<float>(whole.top), bottom = static_cast<float>(whole.bottom);
        const float extentX = std::fabs((right - left) / 2.0f);
        const float extentY = std::fabs((bottom - top) / 2.0f);
        outlines.push_back({(left + right) / 2.0f, (top + bottom) / 2.0f, extentX, extentY, 4.0f * extentX * extentY});
    }
    for (int attempt = 0; attempt < 1001; ++attempt) {
        const float x = static_cast<float>(area.left) + marginX +
                        static_cast<float>(unitRandom()) * (static_cast<float>(area.right - area.left) - 2 * marginX);
        const float y = static_cast<float>(area.top) + marginY +
                        static_cast<float>(unitRandom()) * (static_cast<float>(area.bottom - area.top) - 2 * marginY);
        const FloatBox box{x - width / 2, y - height / 2, x + width / 2, y + height / 2};
        float badness = 0.0f;
        for (const Outline& outline : outlines) {
            const float overlapX = std::min(box.right, outline.centreX + outline.extentX) -
                                   std::max(box.left, outline.centreX - outline.extentX);
            const float overlapY = std::min(box.bottom, outline.centreY + outline.extentY) -
                                   std::max(box.top, outline.centreY - outline.extentY);
            // Touching edges are no overlap, and an outline without area would mean a division by
            // zero below.
            if (overlapX <= 0.0f || overlapY <= 0.0f || outline.area <= 0.0f)
                continue;
            // The worst single overlap counts and not the sum: 50 by 150 covered of an outline of
            // 200 by 150 gives 7500 / 30000 = 0.25.
            badness = std::max(badness, overlapX * overlapY / outline.area);
        }
        if (badness < best) {
            best = badness;
            bestSpot = {x, y};
        }
        if (badness <= 0.0f)
            break;
    }
    return bestSpot;
}
