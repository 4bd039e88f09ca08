#include "MeldRules.h"

#include "KarteKiv.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
constexpr int ACE = 12;
constexpr int JOKER = 13;
} // namespace

namespace {
bool aceRuleOver(KarteKiv* const* cards, size_t count, bool& aceLow, bool& aceHigh, bool& aceCorner, bool isSet,
                 bool isRunUp, bool isRunDown, int aceMode, bool& allowed);

// The tests below read the first count cards in place, so a prefix needs no copy.
bool sequenceOver(KarteKiv* const* cards, size_t count, bool& isSet, bool& isRunUp, bool& isRunDown, int aceMode) {
    // One bit per value while every value fits in 64 bits; a card twice has its value twice.
    uint64_t seen = 0;
    bool inRange = true;
    for (size_t i = 0; i < count && inRange; ++i) {
        const unsigned rank = static_cast<unsigned>(cards[i]->effectiveRank);
        const unsigned suit = static_cast<unsigned>(cards[i]->effectiveSuit);
        if (rank >= 16 || suit >= 4) {
            inRange = false;
            break;
        }
        const uint64_t bit = uint64_t{1} << (rank * 4 + suit);
        if (seen & bit) {
            isSet = isRunUp = isRunDown = false;
            return false;
        }
        seen |= bit;
    }
    if (!inRange)
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
                if (cards[i] == cards[j] || (cards[i]->effectiveRank == cards[j]->effectiveRank &&
                                             cards[i]->effectiveSuit == cards[j]->effectiveSuit)) {
                    isSet = isRunUp = isRunDown = false;
                    return false;
                }
    isSet = isRunUp = isRunDown = true;
    for (size_t i = 0; i + 1 < count; ++i) {
        const KarteKiv* a = cards[i];
        const KarteKiv* b = cards[i + 1];
        const bool sameSuit = a->effectiveSuit == b->effectiveSuit;
        if (!(sameSuit && a->effectiveRank == (b->effectiveRank + 1) % 13))
            isRunDown = false;
        if (!(sameSuit && a->effectiveRank == (b->effectiveRank + 12) % 13))
            isRunUp = false;
        if (a->effectiveRank != b->effectiveRank)
            isSet = false;
        if (!isSet && !isRunUp && !isRunDown)
            return false;
    }
    bool aceLow = false, aceHigh = false, aceCorner = false, allowed = true;
    if (aceRuleOver(cards, count, aceLow, aceHigh, aceCorner, isSet, isRunUp, isRunDown, aceMode, allowed) && !allowed)
        return false;
    return true;
}

bool aceRuleOver(KarteKiv* const* cards, size_t count, bool& aceLow, bool& aceHigh, bool& aceCorner, bool isSet,
                 bool isRunUp, bool isRunDown, int aceMode, bool& allowed) {
    aceLow = aceHigh = aceCorner = false;
    allowed = true;
    if (isSet)
        return false;
    int acePlace = -1;
    for (size_t i = 0; i < count; ++i)
        if (cards[i]->effectiveRank == ACE) {
            if (acePlace >= 0)
                return false; // a second ace: the test does not apply
            acePlace = static_cast<int>(i);
        }
    if (acePlace < 0)
        return false;
    const bool first = acePlace == 0;
    const bool last = acePlace == static_cast<int>(count) - 1;
    if (isRunUp && !isRunDown) {
        aceLow = first && !last;
        aceHigh = last && !first;
        aceCorner = !first && !last;
    } else if (isRunDown && !isRunUp) {
        aceLow = last && !first;
        aceHigh = first && !last;
        aceCorner = !first && !last;
    }
    switch (aceMode) {
    case 0:
        allowed = aceLow && !aceHigh && !aceCorner;
        break;
    case 1:
        allowed = (aceLow || aceHigh) && !aceCorner;
        break;
    case 2:
        allowed = aceLow || aceHigh || aceCorner;
        break;
    default:
        break;
    }
    return true;
}
} // namespace

bool checkSequence(const std::vector<KarteKiv*>& cards, bool& isSet, bool& isRunUp, bool& isRunDown, int aceMode) {
    return sequenceOver(cards.data(), cards.size(), isSet, isRunUp, isRunDown, aceMode);
}

bool checkAceRule(const std::vector<KarteKiv*>& cards, bool& aceLow, bool& aceHigh, bool& aceCorner, bool isSet,
                  bool isRunUp, bool isRunDown, int aceMode, bool& allowed) {
    return aceRuleOver(cards.data(), cards.size(), aceLow, aceHigh, aceCorner, isSet, isRunUp, isRunDown, aceMode,
                       allowed);
}

namespace {
bool assignDirect(const int* jokerIndexes, size_t jokerCount, KarteKiv* const* cards, size_t count, bool& isSet,
                  bool& isRunUp, bool& isRunDown, int aceMode, bool leaveFailureState);

// checkMeld; without leaveFailureState a failure may leave the jokers at any value.
bool meldTest(const std::vector<KarteKiv*>& cards, bool& isSet, bool& isRunUp, bool& isRunDown,
              bool moreJokersAllowed, bool consecutiveJokersAllowed, int aceMode, bool duplicatePrecheck,
              bool leaveFailureState) {
    // asked thousands of times per search: the list is kept, not allocated
    thread_local std::vector<int> jokers;
    jokers.clear();
    bool consecutive = false;
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i]->getRank() == JOKER) {
            if (i > 0 && cards[i - 1]->getRank() == JOKER)
                consecutive = true;
            jokers.push_back(static_cast<int>(i));
        }
    bool failed = false;
    if (duplicatePrecheck)
        for (size_t i = 0; i < cards.size() && !failed; ++i)
            for (size_t j = i + 1; j < cards.size() && !failed; ++j)
                failed = cards[i] == cards[j] ||
                         (cards[i]->getRank() != JOKER && cards[j]->getRank() != JOKER &&
                          cards[i]->getRank() == cards[j]->getRank() && cards[i]->getSuit() == cards[j]->getSuit());
    const int jokerCount = static_cast<int>(jokers.size());
    const int count = static_cast<int>(cards.size());
    if (jokerCount >= 2 && count < 4)
        failed = true;
    if (!moreJokersAllowed && jokerCount > count - jokerCount)
        failed = true;
    if (!consecutiveJokersAllowed && consecutive)
        failed = true;
    if (failed) {
        isSet = isRunUp = isRunDown = false;
        return false;
    }
    return assignDirect(jokers.data(), jokers.size(), cards.data(), cards.size(), isSet, isRunUp, isRunDown, aceMode,
                        leaveFailureState);
}
} // namespace

bool checkMeld(const std::vector<KarteKiv*>& cards, bool& isSet, bool& isRunUp, bool& isRunDown,
               bool moreJokersAllowed, bool consecutiveJokersAllowed, int aceMode, bool duplicatePrecheck) {
    return meldTest(cards, isSet, isRunUp, isRunDown, moreJokersAllowed, consecutiveJokersAllowed, aceMode,
                    duplicatePrecheck, true);
}

namespace {
struct JokerValue {
    int suit;
    int rank;
};
constexpr size_t MAX_DIRECT = 13;

void applyJokerValues(const int* jokerIndexes, size_t jokerCount, KarteKiv* const* cards, const JokerValue* values) {
    for (size_t i = 0; i < jokerCount; ++i) {
        KarteKiv* joker = cards[static_cast<size_t>(jokerIndexes[i])];
        joker->effectiveSuit = values[i].suit;
        joker->effectiveRank = values[i].rank;
    }
}

// Enumeration order: the first joker's suit, then its rank, then the next joker's.
bool comesFirst(const JokerValue* a, const JokerValue* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i].suit != b[i].suit)
            return a[i].suit < b[i].suit;
        if (a[i].rank != b[i].rank)
            return a[i].rank < b[i].rank;
    }
    return false;
}
// assignJokersDirect over the first count cards and the first jokerCount joker places, in place.
// Without leaveFailureState a failure returns at once and leaves the jokers at any value.
bool assignDirect(const int* jokerIndexes, size_t jokerCount, KarteKiv* const* cards, size_t count, bool& isSet,
                  bool& isRunUp, bool& isRunDown, int aceMode, bool leaveFailureState) {
    if (jokerCount == 0)
        return sequenceOver(cards, count, isSet, isRunUp, isRunDown, aceMode);
    int firstNatural = -1;
    for (size_t i = 0; i < count && firstNatural < 0; ++i)
        if (cards[i]->getRank() != JOKER)
            firstNatural = static_cast<int>(i);
    // Without a natural card, or longer than any run, the values are searched one by one.
    if (firstNatural < 0 || count > MAX_DIRECT)
        return assignJokers(std::vector<int>(jokerIndexes, jokerIndexes + jokerCount), 0,
                            std::vector<KarteKiv*>(cards, cards + count), isSet, isRunUp, isRunDown, aceMode);

    // A legal group is a set or a run, so the jokers can only take the values
    // of the set with the lowest free suits, or of the run up or down through
    // the first natural card. The legal one met first in the one-by-one order
    // is the one that search would find.
    const KarteKiv* natural = cards[static_cast<size_t>(firstNatural)];
    JokerValue kept[MAX_DIRECT]; // the values before: a failure may leave some
    for (size_t i = 0; i < jokerCount; ++i)
        kept[i] = {cards[static_cast<size_t>(jokerIndexes[i])]->effectiveSuit,
                   cards[static_cast<size_t>(jokerIndexes[i])]->effectiveRank};
    JokerValue best[MAX_DIRECT];
    JokerValue trial[MAX_DIRECT];
    bool found = false;
    bool bestSet = false, bestUp = false, bestDown = false;
    auto consider = [&] {
        if (found && !comesFirst(trial, best, jokerCount))
            return; // the test reads the values only, so a later one cannot win
        applyJokerValues(jokerIndexes, jokerCount, cards, trial);
        bool set = false, up = false, down = false;
        if (sequenceOver(cards, count, set, up, down, aceMode)) {
            std::copy(trial, trial + jokerCount, best);
            bestSet = set;
            bestUp = up;
            bestDown = down;
            found = true;
        }
    };
    bool sameRank = true;
    unsigned suitsUsed = 0;
    for (size_t i = 0; i < count; ++i)
        if (const KarteKiv* card = cards[i]; card->getRank() != JOKER) {
            sameRank = sameRank && card->getRank() == natural->getRank();
            suitsUsed |= 1u << card->getSuit();
        }
    // a run keeps one suit: naturals of two suits make both run trials fail
    const bool oneSuit = (suitsUsed & (suitsUsed - 1)) == 0;
    if (sameRank) {
        bool enough = true;
        for (size_t i = 0; i < jokerCount; ++i) {
            int suit = 0;
            while (suit < 4 && (suitsUsed & (1u << suit)))
                ++suit;
            if (suit >= 4) {
                enough = false;
                break;
            }
            suitsUsed |= 1u << suit;
            trial[i] = {suit, natural->getRank()};
        }
        if (enough)
            consider();
    }
    for (int direction : {1, -1}) {
        if (!oneSuit)
            break;
        for (size_t i = 0; i < jokerCount; ++i) {
            const int steps = jokerIndexes[i] - firstNatural;
            trial[i] = {natural->getSuit(), ((natural->getRank() + direction * steps) % 13 + 13) % 13};
        }
        consider();
    }
    if (found) {
        applyJokerValues(jokerIndexes, jokerCount, cards, best);
        // the flags the test gave these very values
        isSet = bestSet;
        isRunUp = bestUp;
        isRunDown = bestDown;
        return true;
    }
    if (!leaveFailureState)
        return false;

    // No legal values: leave the jokers and the flags as the one-by-one
    // search leaves them, since callers read both after a failure. That
    // search never touches a joker whose preceding cards cannot be legal,
    // and leaves every joker it tried at the last value, the ace of clubs.
    bool touched[MAX_DIRECT] = {};
    for (size_t e = 0; e < jokerCount; ++e) {
        const size_t prefix = static_cast<size_t>(jokerIndexes[e]);
        bool set = false, up = false, down = false;
        const bool reachable = e == 0 ? sequenceOver(cards, prefix, set, up, down, aceMode)
                                      : assignDirect(jokerIndexes, e, cards, prefix, set, up, down, aceMode, false);
        // the trial values are put back whatever the test left
        applyJokerValues(jokerIndexes, jokerCount, cards, kept);
        if (!reachable)
            break; // no later joker is reached either
        touched[e] = true;
    }
    for (size_t i = 0; i < jokerCount; ++i)
        if (touched[i])
            kept[i] = {3, 12};
    applyJokerValues(jokerIndexes, jokerCount, cards, kept);
    // the last test that search makes decides the flags
    for (size_t d = 0; d < jokerCount; ++d)
        if (!sequenceOver(cards, static_cast<size_t>(jokerIndexes[d]), isSet, isRunUp, isRunDown, aceMode))
            return false;
    sequenceOver(cards, count, isSet, isRunUp, isRunDown, aceMode);
    return false;
}
} // namespace

bool assignJokersDirect(const std::vector<int>& jokerIndexes, const std::vector<KarteKiv*>& cards, bool& isSet,
                        bool& isRunUp, bool& isRunDown, int aceMode) {
    return assignDirect(jokerIndexes.data(), jokerIndexes.size(), cards.data(), cards.size(), isSet, isRunUp,
                        isRunDown, aceMode, true);
}

bool assignJokers(const std::vector<int>& jokerIndexes, int depth, const std::vector<KarteKiv*>& cards, bool& isSet,
                  bool& isRunUp, bool& isRunDown, int aceMode) {
    if (depth >= static_cast<int>(jokerIndexes.size()))
        return checkSequence(cards, isSet, isRunUp, isRunDown, aceMode);
    const int place = jokerIndexes[static_cast<size_t>(depth)];
    const std::vector<KarteKiv*> before(cards.begin(), cards.begin() + place);
    if (!checkSequence(before, isSet, isRunUp, isRunDown, aceMode))
        return false;
    KarteKiv* joker = cards[static_cast<size_t>(place)];
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 0; rank < 13; ++rank) {
            joker->effectiveSuit = suit;
            joker->effectiveRank = rank;
            if (assignJokers(jokerIndexes, depth + 1, cards, isSet, isRunUp, isRunDown, aceMode))
                return true;
        }
    return false;
}

int rateMeldFullness(const std::vector<KarteKiv*>& cards, bool noJokers, bool runsLimited) {
    for (const KarteKiv* card : cards)
        if ((noJokers && card->getRank() == JOKER) || !card->isValid())
            return -1;
    const size_t count = cards.size();
    // Below four cards neither a set nor a run is full.
    if (count < 4)
        return 0;
    bool isSet = false, isRunUp = false, isRunDown = false;
    checkSequence(cards, isSet, isRunUp, isRunDown, 2);
    const bool isRun = isRunUp || isRunDown;
    if ((isSet && count == 4) || (runsLimited && isRun && count == 13))
        return 1;
    if ((isSet && count > 4) || (runsLimited && isRun && count > 13))
        return 2;
    return 0;
}

int KarteKiv::getMeldFullness(bool noJokers, bool runsLimited) {
    std::vector<KarteKiv*> group;
    getGroupKarten(group);
    return rateMeldFullness(group, noJokers, runsLimited);
}

namespace {
// The values a successful test gives the jokers follow from the cards and
// their order alone, never from the values before. A search tries many cards
// against one group, repairing that group's jokers after each failed join, so
// the last success is kept per group size and put back without the test.
struct KeptAssignment {
    bool valid = false;
    bool moreJokersAllowed = false, consecutiveJokersAllowed = false;
    int aceMode = 0;
    std::vector<const KarteKiv*> cards;
    std::vector<int> identity; // rank and suit of each card, and a natural's value stood for
    std::vector<int> jokerValues;
};
constexpr size_t KEPT_SIZES = 32;

void describe(const std::vector<KarteKiv*>& cards, std::vector<int>& identity) {
    identity.clear();
    for (const KarteKiv* card : cards) {
        identity.push_back(card->getRank());
        identity.push_back(card->getSuit());
        const bool natural = card->getRank() != JOKER;
        identity.push_back(natural ? card->effectiveRank : 0);
        identity.push_back(natural ? card->effectiveSuit : 0);
    }
}

bool sameGroup(const KeptAssignment& entry, const std::vector<KarteKiv*>& cards) {
    if (!entry.valid || entry.cards.size() != cards.size())
        return false;
    for (size_t i = 0; i < cards.size(); ++i) {
        const KarteKiv* card = cards[i];
        const int* identity = entry.identity.data() + 4 * i;
        const bool natural = card->getRank() != JOKER;
        if (card != entry.cards[i] || identity[0] != card->getRank() || identity[1] != card->getSuit() ||
            identity[2] != (natural ? card->effectiveRank : 0) || identity[3] != (natural ? card->effectiveSuit : 0))
            return false;
    }
    return true;
}

thread_local KeptAssignment keptAssignments[KEPT_SIZES];

// The kept success for this group under these rules, or null.
const KeptAssignment* findKept(const std::vector<KarteKiv*>& target, bool moreJokersAllowed,
                               bool consecutiveJokersAllowed, int aceMode) {
    if (target.size() >= KEPT_SIZES)
        return nullptr;
    const KeptAssignment& entry = keptAssignments[target.size()];
    if (entry.moreJokersAllowed == moreJokersAllowed && entry.consecutiveJokersAllowed == consecutiveJokersAllowed &&
        entry.aceMode == aceMode && sameGroup(entry, target))
        return &entry;
    return nullptr;
}

void applyKept(const KeptAssignment& entry, const std::vector<KarteKiv*>& target) {
    size_t next = 0;
    for (KarteKiv* card : target)
        if (card->getRank() == JOKER) {
            card->effectiveRank = entry.jokerValues[next++];
            card->effectiveSuit = entry.jokerValues[next++];
        }
}

void reassignTargetJokers(const std::vector<KarteKiv*>& target, bool moreJokersAllowed,
                          bool consecutiveJokersAllowed, int aceMode) {
    bool isSet = false, isRunUp = false, isRunDown = false;
    if (target.size() >= KEPT_SIZES) {
        checkMeld(target, isSet, isRunUp, isRunDown, moreJokersAllowed, consecutiveJokersAllowed, aceMode, false);
        return;
    }
    if (const KeptAssignment* found = findKept(target, moreJokersAllowed, consecutiveJokersAllowed, aceMode)) {
        applyKept(*found, target);
        return;
    }
    KeptAssignment& entry = keptAssignments[target.size()];
    entry.valid = checkMeld(target, isSet, isRunUp, isRunDown, moreJokersAllowed, consecutiveJokersAllowed, aceMode,
                            false);
    if (!entry.valid)
        return; // a failure leaves values that depend on those before
    entry.moreJokersAllowed = moreJokersAllowed;
    entry.consecutiveJokersAllowed = consecutiveJokersAllowed;
    entry.aceMode = aceMode;
    entry.cards.assign(target.begin(), target.end());
    describe(target, entry.identity);
    entry.jokerValues.clear();
    for (const KarteKiv* card : target)
        if (card->getRank() == JOKER) {
            entry.jokerValues.push_back(card->effectiveRank);
            entry.jokerValues.push_back(card->effectiveSuit);
        }
}
} // namespace

namespace {
// rateMeldFullness(cards, false, runsLimited) >= least (1 or 2) without the whole
// sequence test, asked for every join a search tries: below thirteen cards only a set
// is full, and a set has one rank, which the first cards of a run already disprove.
// A group with a joker is never judged full here: what its jokers stand for now
// comes from earlier tests, and the same cards may be a set or a run. The meld
// test of the joined cards decides (no set passes four cards, no run thirteen).
bool fullAtLeast(const std::vector<KarteKiv*>& cards, bool runsLimited, int least) {
    const size_t count = cards.size();
    if (count < 4 || (least >= 2 && count <= 4))
        return false;
    for (const KarteKiv* card : cards)
        if (card->getRank() == JOKER)
            return false;
    if (runsLimited && count >= 13)
        return rateMeldFullness(cards, false, runsLimited) >= least;
    const int rank = cards[0]->effectiveRank;
    for (const KarteKiv* card : cards)
        if (card->effectiveRank != rank)
            return false;
    for (const KarteKiv* card : cards)
        if (!card->isValid())
            return false;
    // one rank: a card twice is a suit twice
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            if (cards[i]->effectiveSuit == cards[j]->effectiveSuit)
                return false;
    return true;
}
} // namespace

bool KarteKiv::canJoinGroup(KarteKiv* other, bool append, bool moreJokersAllowed, bool consecutiveJokersAllowed,
                            int aceMode, bool runsLimited) {
    if (!other)
        return false;
    if (append ? (nextKarte || other->getPrevKarte()) : (prevKarte || other->getNextKarte()))
        return false;
    if (stapel)
        return true;
    // asked thousands of times per search: reuse the lists instead of allocating
    thread_local std::vector<KarteKiv*> target;
    thread_local std::vector<KarteKiv*> joined;
    getGroupKarten(target);
    if (fullAtLeast(target, runsLimited, 1))
        return false;
    other->getGroupKarten(joined);
    if (append)
        joined.insert(joined.begin(), target.begin(), target.end());
    else
        joined.insert(joined.end(), target.begin(), target.end());
    if (fullAtLeast(joined, runsLimited, 2))
        return false;
    auto isJokerCard = [](const KarteKiv* card) { return card->getRank() == JOKER; };
    const bool targetJokers = std::any_of(target.begin(), target.end(), isJokerCard);
    const auto otherBegin = append ? joined.begin() + static_cast<long>(target.size()) : joined.begin();
    const bool otherJokers =
        std::any_of(otherBegin, otherBegin + static_cast<long>(joined.size() - target.size()), isJokerCard);
    // When the target's jokers are the only ones and their repair is known,
    // whatever a failure leaves on them is overwritten: it need not be worked out.
    const KeptAssignment* repair =
        targetJokers && !otherJokers ? findKept(target, moreJokersAllowed, consecutiveJokersAllowed, aceMode) : nullptr;
    bool isSet = false, isRunUp = false, isRunDown = false;
    if (meldTest(joined, isSet, isRunUp, isRunDown, moreJokersAllowed, consecutiveJokersAllowed, aceMode, false,
                 repair == nullptr) &&
        (isSet || isRunUp || isRunDown))
        return true;
    // the failed search left the target's jokers at a trial value; without
    // jokers the test changes nothing
    if (repair)
        applyKept(*repair, target);
    else if (targetJokers)
        reassignTargetJokers(target, moreJokersAllowed, consecutiveJokersAllowed, aceMode);
    return false;
}

bool KarteKiv::canAppendGroup(KarteKiv* other, bool moreJokersAllowed, bool consecutiveJokersAllowed, int aceMode,
                              bool runsLimited) {
    return canJoinGroup(other, true, moreJokersAllowed, consecutiveJokersAllowed, aceMode, runsLimited);
}

bool KarteKiv::canPrependGroup(KarteKiv* other, bool moreJokersAllowed, bool consecutiveJokersAllowed, int aceMode,
                               bool runsLimited) {
    return canJoinGroup(other, false, moreJokersAllowed, consecutiveJokersAllowed, aceMode, runsLimited);
}

namespace {

// The first joker of the group that natural may replace, or null. The
// jokers are given the values the group makes of them first: a value kept
// from before (a group the joker was in, a join tried and refused, or none
// at all on a machine that mirrors the meld) would let a card in that the
// meld does not take, or keep out one it does.
KarteKiv* findExchangeableJoker(const std::vector<KarteKiv*>& group, KarteKiv* natural, int aceMode) {
    // asked for every card of a search: the list is kept, not allocated
    thread_local std::vector<JokerValue> before;
    before.clear();
    for (const KarteKiv* card : group)
        if (card->getRank() == JOKER)
            before.push_back({card->effectiveSuit, card->effectiveRank});
    if (before.empty())
        return nullptr;
    bool isSet = false, isRunUp = false, isRunDown = false;
    if (!meldTest(group, isSet, isRunUp, isRunDown, true, true, aceMode, false, false)) {
        // no meld, no exchange: the values stay as they were
        size_t next = 0;
        for (KarteKiv* card : group)
            if (card->getRank() == JOKER) {
                card->effectiveSuit = before[next].suit;
                card->effectiveRank = before[next].rank;
                ++next;
            }
        return nullptr;
    }
    for (KarteKiv* joker : group) {
        if (joker->getRank() != JOKER)
            continue;
        if (joker->effectiveRank == natural->getRank() && joker->effectiveSuit == natural->getSuit())
            return joker;
        const int savedRank = joker->effectiveRank;
        const int savedSuit = joker->effectiveSuit;
        joker->effectiveRank = natural->getRank();
        joker->effectiveSuit = natural->getSuit();
        const bool passed = checkSequence(group, isSet, isRunUp, isRunDown, aceMode);
        joker->effectiveRank = savedRank;
        joker->effectiveSuit = savedSuit;
        if (passed && (isSet || isRunUp || isRunDown))
            return joker;
    }
    return nullptr;
}

} // namespace

bool KarteKiv::canExchangeJoker(KarteKiv* natural, int aceMode) {
    if (!natural || natural->getPrevKarte() || natural->getNextKarte() || natural->getRank() == JOKER)
        return false;
    std::vector<KarteKiv*> group;
    getGroupKarten(group);
    return findExchangeableJoker(group, natural, aceMode) && group.size() >= 3;
}

KarteKiv* KarteKiv::exchangeJoker(KarteKiv* natural, int aceMode) {
    if (!natural || natural->getPrevKarte() || natural->getNextKarte() || natural->getRank() == JOKER)
        return nullptr;
    std::vector<KarteKiv*> group;
    getGroupKarten(group);
    KarteKiv* joker = findExchangeableJoker(group, natural, aceMode);
    if (!joker)
        return nullptr;
    KarteKiv* prev = joker->getPrevKarte();
    KarteKiv* next = joker->getNextKarte();
    joker->setPrevKarte(nullptr);
    joker->setNextKarte(nullptr);
    if (prev)
        natural->setPrevKarte(prev);
    if (next)
        natural->setNextKarte(next);
    return joker;
}

int KarteKiv::getMeldValue(const bool& jokerAsCard, int aceHigh, bool aceCornerLow) {
    std::vector<KarteKiv*> group;
    getGroupKarten(group);
    bool isSet = false, isRunUp = false, isRunDown = false;
    checkMeld(group, isSet, isRunUp, isRunDown, true, true, 2, false);
    bool aceLow = false, aceHighPlace = false, aceCorner = false, allowed = true;
    checkAceRule(group, aceLow, aceHighPlace, aceCorner, isSet, isRunUp, isRunDown, 2, allowed);
    int total = 0;
    for (const KarteKiv* card : group) {
        if (card->getRank() == JOKER && !jokerAsCard) {
            total += 20;
            continue;
        }
        const int counted = jokerAsCard ? card->effectiveRank : card->getRank();
        if (counted <= 8)
            total += counted + 2;
        else if (counted <= 11)
            total += 10;
        else if (counted == ACE) {
            if (!jokerAsCard || isSet)
                total += aceHigh;
            else if (aceCorner)
                total += aceCornerLow ? 1 : aceHigh;
            else if (aceHighPlace)
                total += aceHigh;
            else if (aceLow)
                total += 1;
            else
                total += aceHigh;
        }
    }
    return total;
}
