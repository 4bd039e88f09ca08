// The jokers' values found directly against trying every value of every
// joker: same result, flags and joker values, legal or not. The join test
// against its plain form: same answers and joker values over a run of tests.
#include "KarteKiv.h"
#include "MeldRules.h"
#include "Random.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// What one way of assigning leaves behind. Each value packs a joker's rank and suit as rank * 4 +
// suit, in the order of the jokers' places, so two outcomes can be compared element by element.
struct Outcome {
    bool legal, isSet, up, down;
    std::vector<int> values;
    bool operator==(const Outcome& other) const {
        return legal == other.legal && isSet == other.isSet && up == other.up && down == other.down &&
               values == other.values;
    }
};

TEST(JokerAssignment, DirectEqualsTryingEveryValue) {
    Velkor::kissSeed(2024);
    // Owns every card of a trial, including those a joker later displaces from the group; cards
    // holds only raw pointers into it.
    std::vector<std::unique_ptr<KarteKiv>> store;
    int legalGroups = 0, groups = 0;
    for (int trial = 0; trial < 6000; ++trial) {
        const int size = 1 + static_cast<int>(Velkor::kissRandom() % 7);
        // An upper limit of 0 to 3, capped by the group's size. Places drawn twice are skipped
        // below, so fewer jokers may end up in the group.
        const int jokers = std::min(size, static_cast<int>(Velkor::kissRandom() % 4));
        const int kind = static_cast<int>(Velkor::kissRandom() % 4); // up, down, set, random
        const int baseRank = static_cast<int>(Velkor::kissRandom() % 13);
        const int baseSuit = static_cast<int>(Velkor::kissRandom() % 4);
        std::vector<KarteKiv*> cards;
        std::vector<int> jokerIndexes;
        for (int i = 0; i < size; ++i) {
            int rank = baseRank, suit = baseSuit;
            // Ranks wrap past 12: going up from 11 gives 11, 12, 0, 1, and going down from 1 gives
            // 1, 0, 12. The added 13 keeps the downward sum from going negative. Suits wrap after
            // four, so a set of five or more cards repeats a suit.
            if (kind == 0)
                rank = (baseRank + i) % 13;
            else if (kind == 1)
                rank = (baseRank + 13 - i % 13) % 13;
            else if (kind == 2)
                suit = (baseSuit + i) % 4;
            else {
                rank = static_cast<int>(Velkor::kissRandom() % 13);
                suit = static_cast<int>(Velkor::kissRandom() % 4);
            }
            // The shift is 1 to 12 and so never a multiple of 13, which means the rank really
            // changes: 5 shifted by 8 becomes 0.
            if (Velkor::kissRandom() % 6 == 0)
                rank = (rank + 1 + static_cast<int>(Velkor::kissRandom() % 12)) % 13; // a misfit
            store.push_back(std::make_unique<KarteKiv>(rank, suit, D3DXVECTOR2(88, 128)));
            cards.push_back(store.back().get());
        }
        for (int j = 0; j < jokers; ++j) {
            const int place = static_cast<int>(Velkor::kissRandom() % static_cast<unsigned>(size));
            if (std::find(jokerIndexes.begin(), jokerIndexes.end(), place) != jokerIndexes.end())
                continue;
            store.push_back(std::make_unique<KarteKiv>(13, 0, D3DXVECTOR2(88, 128)));
            // A random starting value, so the comparison also covers jokers that already stand for
            // something before the call.
            store.back()->effectiveRank = static_cast<int>(Velkor::kissRandom() % 13);
            store.back()->effectiveSuit = static_cast<int>(Velkor::kissRandom() % 4);
            cards[static_cast<size_t>(place)] = store.back().get();
            jokerIndexes.push_back(place);
        }
        // The places were drawn in random order; sorting hands them to both ways from left to
        // right.
        std::sort(jokerIndexes.begin(), jokerIndexes.end());
        for (size_t i = 0; i < cards.size(); ++i)
            if (!cards[i]->isJoker()) {
                cards[i]->effectiveRank = cards[i]->getRank();
                cards[i]->effectiveSuit = cards[i]->getSuit();
            }
        // Remembers the jokers' values before any call. Rank 12 with suit 3 packs to 51, and 51 /
        // 4 and 51 % 4 give 12 and 3 back.
        std::vector<int> start;
        for (int place : jokerIndexes)
            start.push_back(cards[static_cast<size_t>(place)]->effectiveRank * 4 +
                            cards[static_cast<size_t>(place)]->effectiveSuit);
        for (int aceMode = 0; aceMode < 4; ++aceMode) {
            Outcome outcomes[2];
            for (int way = 0; way < 2; ++way) {
                // Both ways write to the same cards, so the starting values are put back before
                // each call. Without this the second way, and the next ace mode, would start from
                // what the previous call left.
                for (size_t j = 0; j < jokerIndexes.size(); ++j) {
                    KarteKiv* joker = cards[static_cast<size_t>(jokerIndexes[j])];
                    joker->effectiveRank = start[j] / 4;
                    joker->effectiveSuit = start[j] % 4;
                }
                Outcome& outcome = outcomes[way];
                outcome.isSet = outcome.up = outcome.down = false;
                outcome.legal = way == 0 ? assignJokers(jokerIndexes, 0, cards, outcome.isSet, outcome.up,
                                                        outcome.down, aceMode)
                                         : assignJokersDirect(jokerIndexes, cards, outcome.isSet, outcome.up,
                                                              outcome.down, aceMode);
                // Read after a refusal too: the values left on the jokers of an illegal group have
                // to agree as well.
                for (int place : jokerIndexes)
                    outcome.values.push_back(cards[static_cast<size_t>(place)]->effectiveRank * 4 +
                                             cards[static_cast<size_t>(place)]->effectiveSuit);
            }
            ++groups;
            // Text for the failure message. Jokers appear in the card list with their own rank and
            // suit; the values after it list all jokers of the first way, then all of the second.
            std::string shown;
            for (const KarteKiv* card : cards)
                shown += std::to_string(card->getRank()) + "/" + std::to_string(card->getSuit()) + " ";
            shown += " values";
            for (int way = 0; way < 2; ++way)
                for (int value : outcomes[way].values)
                    shown += " " + std::to_string(value / 4) + "/" + std::to_string(value % 4);
            legalGroups += outcomes[0].legal ? 1 : 0;
            ASSERT_TRUE(outcomes[0] == outcomes[1])
                << "trial " << trial << " ace mode " << aceMode << " legal " << outcomes[0].legal << "/"
                << outcomes[1].legal << " flags " << outcomes[0].isSet << outcomes[0].up << outcomes[0].down << "/"
                << outcomes[1].isSet << outcomes[1].up << outcomes[1].down << " " << shown;
        }
        // The cards can go only now, since all four ace modes work on the same group.
        store.clear();
    }
    // both legal and illegal groups were met in numbers
    EXPECT_GT(legalGroups, groups / 5);
    // 6000 trials with four ace modes make 24000 groups, so the legal ones must number more than
    // 4800 and fewer than 19200. Otherwise the two ways might agree merely because nearly every
    // group had the same answer.
    EXPECT_LT(legalGroups, groups * 4 / 5);
}

// The join test as written plainly: every failure worked out in full and
// the target's jokers repaired by testing the target again. Only a group
// without jokers is judged full beforehand: what jokers stand for is not
// known before the test.
bool plainJoin(KarteKiv* end, KarteKiv* other, bool append, bool moreJokers, bool consecutiveJokers, int aceMode,
               bool runsLimited) {
    // Appending needs nothing after end and nothing before other; prepending needs the reverse. A
    // refusal here or by fullness returns before checkMeld() runs, so no joker value is touched.
    if (append ? (end->getNextKarte() || other->getPrevKarte()) : (end->getPrevKarte() || other->getNextKarte()))
        return false;
    auto fullness = [&](const std::vector<KarteKiv*>& cards) {
        const bool jokers = std::any_of(cards.begin(), cards.end(), [](const KarteKiv* card) { return card->isJoker(); });
        return jokers ? 0 : rateMeldFullness(cards, false, runsLimited);
    };
    std::vector<KarteKiv*> target, joined;
    end->getGroupKarten(target);
    // The limits differ on purpose: a target rated 1 takes no more cards, while a joined group may
    // reach 1 and is refused only from 2.
    if (fullness(target) >= 1)
        return false;
    other->getGroupKarten(joined);
    // The target goes in front when appending and behind when prepending, so joined reads from
    // left to right as the finished group would.
    joined.insert(append ? joined.begin() : joined.end(), target.begin(), target.end());
    if (fullness(joined) >= 2)
        return false;
    bool isSet = false, up = false, down = false;
    // A passed check counts only if it also found a set or a run direction. On success the jokers
    // keep the values found for the joined group.
    if (checkMeld(joined, isSet, up, down, moreJokers, consecutiveJokers, aceMode, false) && (isSet || up || down))
        return true;
    // The result is ignored; the call is made for the values it writes to the target's jokers. A
    // joker in other is not part of this and keeps what the failed test left.
    if (std::any_of(target.begin(), target.end(), [](const KarteKiv* card) { return card->isJoker(); }))
        checkMeld(target, isSet, up, down, moreJokers, consecutiveJokers, aceMode, false);
    return false;
}

// Each trial puts 32 questions to both tables: eight single cards, two places in the target and
// two directions. Neither table is reset between questions, so a difference in leftover joker
// values could also surface in later answers.
TEST(JokerAssignment, JoinTestEqualsItsPlainForm) {
    Velkor::kissSeed(77);
    auto pick = [](unsigned below) { return static_cast<int>(Velkor::kissRandom() % below); };
    int joins = 0, refusals = 0;
    for (int trial = 0; trial < 400; ++trial) {
        // two identical tables: one asked through the game's test, one through the plain form
        std::vector<std::unique_ptr<KarteKiv>> tables[2];
        const int targetSize = 1 + pick(6), singles = 8;
        const int baseRank = pick(13), baseSuit = pick(4), kind = pick(3);
        std::vector<int> identities; // rank, suit, effective rank, effective suit
        for (int i = 0; i < targetSize + singles; ++i) {
            // Kind 0 lays ascending ranks in one suit, kind 1 one rank in changing suits, and kind
            // 2 repeats the same card. Singles, and about one target card in five, are then
            // replaced by random ones.
            int rank = kind == 0 ? (baseRank + i) % 13 : baseRank, suit = kind == 1 ? (baseSuit + i) % 4 : baseSuit;
            if (i >= targetSize || pick(5) == 0) {
                rank = pick(13);
                suit = pick(4);
            }
            const bool joker = pick(4) == 0;
            // Braced initialisers are evaluated from left to right, so the rank is drawn before
            // the suit and the seed gives the same cards with any conforming compiler.
            identities.insert(identities.end(), {joker ? 13 : rank, joker ? 0 : suit, joker ? pick(13) : rank,
                                                 joker ? pick(4) : suit});
        }
        for (auto& table : tables) {
            // Four numbers describe one card, so both tables are built from one list without
            // drawing again.
            for (size_t i = 0; i < identities.size(); i += 4) {
                table.push_back(std::make_unique<KarteKiv>(identities[i], identities[i + 1], D3DXVECTOR2(88, 128)));
                table.back()->effectiveRank = identities[i + 2];
                table.back()->effectiveSuit = identities[i + 3];
            }
            // Chains only the target cards; the singles after them stay unlinked. A target of one
            // card needs no link.
            for (int i = 0; i + 1 < targetSize; ++i)
                table[static_cast<size_t>(i)]->setNextKarte(table[static_cast<size_t>(i + 1)].get());
        }
        const bool moreJokers = pick(2) == 0, consecutiveJokers = pick(2) == 0, runsLimited = pick(2) == 0;
        const int aceMode = pick(4);
        // one after another, as a search asks: what a test leaves, the next reads
        for (int single = targetSize; single < targetSize + singles; ++single)
            for (int endAt : {0, targetSize - 1})
                for (bool append : {true, false}) {
                    // With two or more target cards, appending at the first one meets a taken
                    // link, so refusals for position are covered too. With one card both places
                    // are the same and the question is simply repeated.
                    bool answers[2];
                    for (int way = 0; way < 2; ++way) {
                        KarteKiv* end = tables[way][static_cast<size_t>(endAt)].get();
                        KarteKiv* other = tables[way][static_cast<size_t>(single)].get();
                        answers[way] = way == 0 ? (append ? end->canAppendGroup(other, moreJokers, consecutiveJokers,
                                                                                aceMode, runsLimited)
                                                          : end->canPrependGroup(other, moreJokers, consecutiveJokers,
                                                                                 aceMode, runsLimited))
                                                : plainJoin(end, other, append, moreJokers, consecutiveJokers, aceMode,
                                                            runsLimited);
                    }
                    ASSERT_EQ(answers[0], answers[1]) << "trial " << trial << " card " << single;
                    // Every card is compared after every question, refused or not, so a wrongly
                    // left joker value is reported at the question that caused it.
                    for (size_t i = 0; i < tables[0].size(); ++i) {
                        ASSERT_EQ(tables[0][i]->effectiveRank, tables[1][i]->effectiveRank)
                            << "trial " << trial << " card " << single << " place " << i;
                        ASSERT_EQ(tables[0][i]->effectiveSuit, tables[1][i]->effectiveSuit)
                            << "trial " << trial << " card " << single << " place " << i;
                    }
                    // The answers are equal by now, so counting the first one is enough.
                    ++(answers[0] ? joins : refusals);
                }
        // Links are undone while all cards still exist, so none is destroyed while a neighbour
        // points to it.
        for (auto& table : tables)
            for (auto& card : table)
                card->unlink();
    }
    // Of 12800 questions, both answers must come up more than 500 times, or agreement would say
    // little about one of them.
    EXPECT_GT(joins, 500);
    EXPECT_GT(refusals, 500);
}

} // namespace
