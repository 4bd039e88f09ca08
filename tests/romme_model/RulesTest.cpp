// Rules record: the cards a record makes and who opens each round.
#include "GameParams.h"
#include "Random.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(RulesRecord, DefaultsAreEqualButTheStartSeatIsDrawn) {
    Velkor::kissSeed(7);
    bool seatsDiffer = false;
    GameParams first;
    for (int i = 0; i < 20; ++i) {
        GameParams next;
        EXPECT_EQ(next.ANZ_JOKER, 6);
        EXPECT_EQ(next.ANZ_STARTKARTEN, 12);
        EXPECT_EQ(next.ASS_MODUS, 2);
        EXPECT_GE(next.STARTSPIELER_SITZ, 0);
        EXPECT_LE(next.STARTSPIELER_SITZ, 3);
        seatsDiffer |= next.STARTSPIELER_SITZ != first.STARTSPIELER_SITZ;
    }
    EXPECT_TRUE(seatsDiffer);
}

TEST(RulesRecord, CardGeneration) {
    struct Row {
        int decks, jokers;
        std::vector<int> noRanks, noSuits;
        size_t count;
    };
    const Row rows[] = {
        {1, 0, {}, {}, 52},
        {2, 6, {}, {}, 110},
        {2, 0, {}, {}, 104},
        {2, 6, {0, 1}, {}, 94},
        {1, 2, {}, {3}, 41},
    };
    for (const Row& row : rows) {
        GameParams params;
        params.ANZ_DECKS = row.decks;
        params.ANZ_JOKER = row.jokers;
        params.KARTENWERT_AUSGESCHLOSSEN = row.noRanks;
        params.FARBE_AUSGESCHLOSSEN = row.noSuits;
        const auto cards = generateCardIdentities(params);
        ASSERT_EQ(cards.size(), row.count) << row.decks << " decks " << row.jokers << " jokers";
        for (size_t i = 0; i < cards.size(); ++i) {
            const bool isJoker = i >= cards.size() - static_cast<size_t>(row.jokers);
            EXPECT_EQ(cards[i].rank == JOKER_RANK, isJoker) << i;
            if (isJoker)
                EXPECT_EQ(cards[i].suit, 0);
            EXPECT_EQ(std::count(row.noRanks.begin(), row.noRanks.end(), cards[i].rank), 0);
            EXPECT_EQ(std::count(row.noSuits.begin(), row.noSuits.end(), cards[i].suit), 0);
        }
    }
    // decks, then ranks, then suits: the second card is the two of diamonds,
    // and with the defaults the jokers carry the ids 104 to 109
    GameParams params;
    const auto cards = generateCardIdentities(params);
    EXPECT_EQ(cards[1].rank, 0);
    EXPECT_EQ(cards[1].suit, 1);
    EXPECT_EQ(cards[4].rank, 1);
    EXPECT_EQ(cards[52].rank, 0);
    EXPECT_EQ(cards[103].rank, 12);
    EXPECT_EQ(cards[104].rank, JOKER_RANK);
    EXPECT_EQ(shuffleMoves(params, 40), 400);
}

TEST(RulesRecord, Openers) {
    // online, three players, start seat 2, clockwise: rounds 0..3 opened by 2, 0, 1, 2
    int opener = firstOpenerIndex(3, true, 2, 12345);
    std::vector<int> openers{opener};
    for (int round = 0; round < 3; ++round) {
        opener = nextOpenerIndex(OPENER_CLOCKWISE, 1, {0, 0, 0}, round, 2, 99, opener);
        openers.push_back(opener);
    }
    EXPECT_EQ(openers, (std::vector<int>{2, 0, 1, 2}));
    EXPECT_EQ(firstOpenerIndex(3, false, 2, 7), 1); // offline the random value decides

    struct Row {
        int rule, winner;
        std::vector<int> totals;
        unsigned random;
        int expected;
    };
    const Row rows[] = {
        {OPENER_WINNER, 1, {10, 0, 30}, 5, 1},
        {OPENER_LOOSER, 1, {40, 0, 40}, 5, 0},  // the first of a tie
        {OPENER_LOOSER, 0, {90, 10, 20}, 5, 2}, // the winner's total does not count
        {OPENER_LOOSER, 0, {0}, 5, 0},          // nobody else: random
        {OPENER_RANDOM, 0, {0, 0, 0, 0}, 7, 3},
        {9, 0, {0, 0}, 7, -5},                  // unknown rule keeps the previous index
    };
    for (const Row& row : rows)
        EXPECT_EQ(nextOpenerIndex(row.rule, row.winner, row.totals, 0, 0, row.random, -5), row.expected)
            << "rule " << row.rule;
}
