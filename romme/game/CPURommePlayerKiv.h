#pragma once
// The Rummy player played by the program. One think step per expiry of its
// think timer: draw, lay a meld, lay off or exchange a joker, place a freed
// joker, discard. Trials run on the live game objects and are rolled back
// through the game's undo history, so undo must restore the whole table.

#include "RommeKiv.h"

#include <functional>

// One group the meld search met, with its cards from first to last.
struct MeldCandidate {
    std::vector<KarteKiv*> cards;
    int value = 0;      // jokers counted as the card they stand for
    int jokerValue = 0; // jokers counted 20
    int jokers = 0;
    int count = 0;
};

class CPURommePlayerKiv : public RommePlayerKiv {
public:
    CPURommePlayerKiv(RommeKiv* game, int seat, KartenstapelKiv* pile);
    ~CPURommePlayerKiv() override;

    void takeKarte(KarteKiv* card) override;
    void updateTurn(float dt) override;
    void setDran(const bool& value) override;
    bool isHuman() const override { return false; }
    bool canAct() override { return false; }

    // The think steps; public so tests can drive them one at a time.
    void thinkStep();
    void scanTable();
    // scanTable in two halves, so a loop over an unchanged table collects once
    void collectTableMelds();
    void shuffleTableMelds();
    void chooseDraw();
    KarteKiv* findTableMeldFor(KarteKiv* card);
    int meldStep();
    void layMeld(const MeldCandidate& candidate);
    int layOffStep();
    int countMeldsTakingJoker();
    // Held cards (but the exchanged one) that make a meld with a freed joker
    // and leave a card to discard: the chain in order, the joker as null.
    bool planMeldAroundJoker(const KarteKiv* exchanged, std::vector<KarteKiv*>& chain);
    void layAroundJoker(KarteKiv* joker, const std::vector<KarteKiv*>& chain);
    int placeFreeJokers();
    bool chooseDiscard(bool withExclusions = true);

    void searchFirstMelds();
    void searchAllMelds();

    bool isAcceptable(const MeldCandidate& candidate) const;
    bool isLayable(const MeldCandidate& candidate) const;
    int sortKey(const MeldCandidate& candidate) const { return hasComeOutFlag ? candidate.jokerValue : candidate.value; }
    int level() const { return romme->gameParams().KI_DIFFICULTY; }

    const std::vector<std::vector<KarteKiv*>>& getTableMelds() const { return tableMelds; }
    KarteKiv* getStockTop() const { return stockTop; }
    KarteKiv* getDiscardTop() const { return discardTop; }
    const std::vector<MeldCandidate>& getSimpleCandidates() const { return simpleCandidates; }
    const std::vector<MeldCandidate>& getMeldCandidates() const { return meldCandidates; }
    const std::vector<std::vector<MeldCandidate>>& getMeldCombinations() const { return meldCombinations; }
    const std::vector<MeldCandidate>& getSelectedCombination() const { return selectedCombination; }
    const std::vector<int>& getDiscardScores() const { return discardScores; }
    float getThinkTimer() const { return thinkTimer; }
    void setThinkTimer(float seconds) { thinkTimer = seconds; }
    KarteKiv* getDrawnKarte() const { return drawnKarte; }
    bool getDrewFromDiscard() const { return drewFromDiscard; }
    bool isMustMeldPhase() const { return mustMeldPhase; }
    int getAfterDrawUndoIndex() const { return afterDrawUndoIndex; }
    int getLastValidUndoIndex() const { return lastValidUndoIndex; }
    // Steps searched from a think step: 0 none, otherwise groups visited.
    long getGroupsVisited() const { return groupsVisited; }
    // Cards tried at a growing group: the search's work, found or not.
    long getTrialsTried() const { return trialsTried; }
    void resetSearchCounts() { groupsVisited = trialsTried = 0; }
    // Trials the searches of one think step may make together; a search
    // begun with less left still gets a short look.
    static constexpr long TRIALS_PER_STEP = 9000;
    static constexpr long TRIALS_PER_SEARCH_AT_LEAST = 900;
    // kept back in a search for each start card not yet tried
    static constexpr long TRIALS_PER_LATER_START = 30;

    // The engine clock is stepped after long think steps; tests replace it.
    static std::function<void()>& clockStep();

protected:
    // A trial's point: save makes it, restore goes back to it and drops it.
    int save();
    void restore(int index);
    // Back to a point of this turn that stays: the history up to it is kept
    // and the index names it, also when it is the round's first point.
    void rollBackTo(int index);
    // One trial of the meld search, card tried at the growing group of start:
    // the state it may change is kept and put back. Only those cards and the
    // card list change in a trial, so they alone are kept, without a
    // whole-game undo point.
    virtual int beginTrial(KarteKiv* start, KarteKiv* card);
    // The tests passed: the card is about to be linked and laid.
    virtual void trialLinks(int token);
    virtual void endTrial(int token);

private:
    void placeGroupOnTable(KarteKiv* card);
    void extendGroup(const std::vector<KarteKiv*>& remaining, KarteKiv* start, bool& found, bool stopAtFirst,
                     std::vector<MeldCandidate>& target, bool collectAll);
    MeldCandidate makeCandidate(KarteKiv* card);
    void prepareSearch();
    // The trials the next search may make, and what it used taken off the step's.
    long searchAllowance() const;
    void chargeSearch(long used);
    bool searchSpent() const { return searchTrials >= searchLimit; }
    // The melds of a combination that can all be laid before coming out:
    // acceptable, sharing no card, and leaving a card to discard; the most
    // valuable first, in the order they are laid.
    std::vector<MeldCandidate> layableMelds(const std::vector<MeldCandidate>& combination) const;
    int combinationTotal(const std::vector<MeldCandidate>& combination) const;
    void endTurn();

    // The game makes the turn's first undo point after the turn change: the
    // indices are taken from it at the turn's first think step.
    bool turnIndicesPending = false;
    int afterDrawUndoIndex = 0;
    int lastValidUndoIndex = 0;
    bool mustMeldPhase = false;
    std::vector<std::vector<KarteKiv*>> tableMelds;
    KarteKiv* stockTop = nullptr;
    KarteKiv* discardTop = nullptr;
    std::vector<MeldCandidate> simpleCandidates;
    std::vector<MeldCandidate> meldCandidates;
    std::vector<std::vector<MeldCandidate>> meldCombinations;
    std::vector<MeldCandidate> selectedCombination;
    std::vector<int> discardScores;
    float thinkTimer = 0.0f;
    KarteKiv* drawnKarte = nullptr;
    bool drewFromDiscard = false;

    // The card list as the running search found it: scores are by its positions.
    std::vector<KarteKiv*> searchStartList;
    long groupsVisited = 0;
    long trialsTried = 0;
    // -1 outside a think step: a search called on its own gets a whole step's worth.
    long stepTrialsLeft = -1;
    long searchTrials = 0;
    long searchLimit = 0;
    // Kept per search depth and reused, so trials allocate nothing once grown.
    std::vector<std::vector<KarteKiv::KartenUndoData>> trialCards;
    std::vector<std::vector<KarteKiv*>> trialTouched;
    std::vector<std::vector<std::pair<int, int>>> trialValues; // rank and suit stood for
    std::vector<char> trialLinked;
    std::vector<std::vector<KarteKiv*>> trialHands;
    std::vector<std::vector<KarteKiv*>> trialRests;
    size_t trialDepth = 0;
    bool untouchedRestored = false;
};

// Where on the table a group may go with least overlap: the best of up to
// 1001 random tries, the first without overlap at once.
D3DXVECTOR2 findFreeTableSpot(RommeKiv& game, KarteKiv* card);
