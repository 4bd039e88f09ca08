// Meld legality, joker values, ace places, lay-offs, fullness and values.
#include "MeldRules.h"
#include "ModelFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {
struct MeldRow {
    const char* cards;
    int aceMode;
    bool moreJokers;
    bool consecutiveJokers;
    bool legal;
    const char* kind; // "set", "up", "down" when legal
};

std::string rankSuit(const KarteKiv* card) {
    static const char* ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    if (card->effectiveRank < 0 || card->effectiveRank > 12)
        return "?";
    return std::string(ranks[card->effectiveRank]) + "HDSK"[card->effectiveSuit];
}
} // namespace

TEST(Melds, LegalityTable) {
    const MeldRow rows[] = {
        {"7H 7S 7H", 2, true, true, false, ""}, // two decks: one card twice
        {"7H 7S 7D 7K", 2, true, true, true, "set"},
        {"QH KH AH", 0, true, true, false, ""},
        {"QH KH AH", 1, true, true, true, "up"},
        {"QH KH AH", 2, true, true, true, "up"},
        {"AH 2H 3H", 0, true, true, true, "up"},
        {"AH 2H 3H", 1, true, true, true, "up"},
        {"KH AH 2H", 1, true, true, false, ""},
        {"KH AH 2H", 2, true, true, true, "up"},
        {"3H 2H AH", 0, true, true, true, "down"},
        {"AH KH QH", 0, true, true, false, ""},
        {"5H 6H 8H", 2, true, true, false, ""},
        {"5H 6D 7H", 2, true, true, false, ""},
        {"JO 5H 6H", 2, true, true, true, "up"},
        {"JO JO 5H", 2, true, true, false, ""}, // two jokers need four cards
        {"JO 5H 6H JO", 2, false, true, true, "up"},
        {"JO JO 5H 6H", 2, true, false, false, ""},
        {"JO JO 5H 6H", 2, true, true, true, "up"},
        {"JO JO JO 5H", 2, false, true, false, ""},
        {"9S JO JO", 2, true, true, false, ""},
        {"KS JO 2S", 1, true, true, false, ""}, // the joker would be the ace around the corner
        {"KS JO 2S", 2, true, true, true, "up"},
        {"JO 7H 7S", 2, true, true, true, "set"},
    };
    for (const MeldRow& row : rows) {
        CardBox box;
        const auto cards = box.group(row.cards);
        bool isSet = false, isRunUp = false, isRunDown = false;
        const bool legal = checkMeld(cards, isSet, isRunUp, isRunDown, row.moreJokers, row.consecutiveJokers,
                                     row.aceMode, true);
        EXPECT_EQ(legal, row.legal) << row.cards << " ace mode " << row.aceMode;
        if (legal && row.legal) {
            const std::string kind = isSet ? "set" : isRunUp ? "up" : "down";
            EXPECT_EQ(kind, row.kind) << row.cards;
        }
    }
}

TEST(Melds, JokersTakeTheFirstFittingValue) {
    CardBox box;
    auto run = box.group("JO 5H 6H");
    bool isSet, isRunUp, isRunDown;
    ASSERT_TRUE(checkMeld(run, isSet, isRunUp, isRunDown, true, true, 2, false));
    EXPECT_EQ(rankSuit(run[0]), "4H");
    EXPECT_EQ(run[0]->getRank(), 13);
    auto both = box.group("JO 5H 6H JO");
    ASSERT_TRUE(checkMeld(both, isSet, isRunUp, isRunDown, false, true, 2, false));
    EXPECT_EQ(rankSuit(both[0]), "4H");
    EXPECT_EQ(rankSuit(both[3]), "7H");
    auto set = box.group("7H JO 7K");
    ASSERT_TRUE(checkMeld(set, isSet, isRunUp, isRunDown, true, true, 2, false));
    EXPECT_TRUE(isSet);
    EXPECT_EQ(rankSuit(set[1]), "7D");
    auto none = box.group("JO 5H 9H");
    EXPECT_FALSE(checkMeld(none, isSet, isRunUp, isRunDown, true, true, 2, false));
    EXPECT_EQ(rankSuit(none[0]), "AK"); // a failed search leaves the last trial value
}

TEST(Melds, ValuesAndPenalties) {
    struct Row {
        const char* cards;
        bool jokerAsCard;
        int aceHigh;
        bool cornerLow;
        int value;
    };
    const Row rows[] = {
        {"AH 2H 3H", true, 11, false, 6},   {"QH KH AH", true, 11, false, 31},
        {"KH AH 2H", true, 11, false, 23},  {"KH AH 2H", true, 11, true, 13},
        {"AH AS AD", true, 11, false, 33},  {"AH AS AD", true, 15, false, 45},
        {"JO 5H 6H", true, 11, false, 15},  {"JO 5H 6H", false, 11, false, 31},
        {"10H JH QH KH", true, 11, false, 40}, {"3H 2H AH", true, 10, false, 6},
        {"JO QH KH", true, 11, false, 30}, // the joker stands for the jack
    };
    for (const Row& row : rows) {
        CardBox box;
        const auto cards = box.group(row.cards);
        EXPECT_EQ(cards[1]->getMeldValue(row.jokerAsCard, row.aceHigh, row.cornerLow), row.value) << row.cards;
    }
    CardBox box;
    const int expected[] = {2, 10, 10, 10, 10, 11, 20};
    const char* names[] = {"2H", "10S", "JD", "QK", "KH", "AS", "JO"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(box.make(names[i])->getValue(11), expected[i]) << names[i];
}

TEST(Melds, FullnessAndLayOffs) {
    CardBox box;
    auto set = box.group("7H 7S 7D 7K");
    EXPECT_EQ(set[0]->getMeldFullness(false, true), 1);
    KarteKiv* loose = box.make("7H");
    EXPECT_FALSE(set[3]->canAppendGroup(loose, true, true, 2, true));
    EXPECT_FALSE(set[0]->canPrependGroup(loose, true, true, 2, true));

    auto run13 = box.group("2S 3S 4S 5S 6S 7S 8S 9S 10S JS QS KS AS");
    EXPECT_EQ(run13[0]->getMeldFullness(false, true), 1);
    EXPECT_EQ(run13[0]->getMeldFullness(false, false), 0);
    KarteKiv* two = box.make("2S");
    EXPECT_FALSE(run13[12]->canAppendGroup(two, true, true, 2, true));

    auto run = box.group("5H 6H 7H");
    KarteKiv* eight = box.make("8H");
    KarteKiv* four = box.make("4H");
    KarteKiv* nine = box.make("9H");
    EXPECT_TRUE(run[2]->canAppendGroup(eight, true, true, 2, true));
    EXPECT_TRUE(run[0]->canPrependGroup(four, true, true, 2, true));
    EXPECT_FALSE(run[2]->canAppendGroup(nine, true, true, 2, true));
    EXPECT_FALSE(run[1]->canAppendGroup(eight, true, true, 2, true)); // not the last card
    EXPECT_FALSE(run[0]->canAppendGroup(eight, true, true, 2, true));

    // a failed lay-off gives the target's jokers back a legal value
    auto withJoker = box.group("JO 5D 6D");
    bool isSet, isRunUp, isRunDown;
    ASSERT_TRUE(checkMeld(withJoker, isSet, isRunUp, isRunDown, true, true, 2, false));
    EXPECT_FALSE(withJoker[2]->canAppendGroup(box.make("9D"), true, true, 2, true));
    EXPECT_EQ(rankSuit(withJoker[0]), "4D");

    // the joker of the set is unusable for a full-without-jokers test
    auto jokerSet = box.group("7H JO 7D 7K");
    EXPECT_EQ(jokerSet[0]->getMeldFullness(true, true), -1);
    jokerSet[1]->setValid(false, false);
    EXPECT_EQ(jokerSet[0]->getMeldFullness(false, true), -1);
}

TEST(Melds, PileTakesAnyGroup) {
    CardBox box;
    KartenstapelKiv pile({100, 100}, {88, 128});
    KarteKiv* bottom = box.make("2H");
    pile.addKarte(bottom);
    EXPECT_TRUE(bottom->canAppendGroup(box.make("KS"), false, false, 0, true));
}

TEST(Melds, JokerExchange) {
    CardBox box;
    auto run = box.group("JO 5H 6H");
    bool isSet, isRunUp, isRunDown;
    ASSERT_TRUE(checkMeld(run, isSet, isRunUp, isRunDown, true, true, 2, false));
    KarteKiv* fourHearts = box.make("4H");
    KarteKiv* fourSpades = box.make("4S");
    EXPECT_TRUE(run[1]->canExchangeJoker(fourHearts, 2));
    EXPECT_FALSE(run[1]->canExchangeJoker(fourSpades, 2));
    EXPECT_EQ(run[1]->exchangeJoker(fourSpades, 2), nullptr);
    KarteKiv* freed = run[1]->exchangeJoker(fourHearts, 2);
    ASSERT_EQ(freed, run[0]);
    EXPECT_EQ(freed->getPrevKarte(), nullptr);
    EXPECT_EQ(freed->getNextKarte(), nullptr);
    EXPECT_EQ(rankSuit(freed), "4H"); // keeps its value until tested again
    EXPECT_EQ(run[1]->getFirstKarte(), fourHearts);
    EXPECT_EQ(fourHearts->getNextKarte(), run[1]);

    // a joker in the middle of a set: any free suit fits by substitution
    auto set = box.group("9H JO 9K");
    ASSERT_TRUE(checkMeld(set, isSet, isRunUp, isRunDown, true, true, 2, false));
    KarteKiv* nineSpades = box.make("9S");
    EXPECT_TRUE(set[0]->canExchangeJoker(nineSpades, 2));
    KarteKiv* linked = box.group("9D 10D")[0];
    EXPECT_FALSE(set[0]->canExchangeJoker(linked, 2)); // only a single card
    auto pair = box.group("JO 9K");
    EXPECT_FALSE(pair[1]->canExchangeJoker(box.make("9D"), 2)); // two cards are too few
}

// A meld's jokers may carry values from before: from a group they were in,
// from a join that was tried and refused, or no values at all on a machine
// that only mirrors the meld. Whether a card takes a joker's place follows
// from the meld as it lies, the same on every machine.
TEST(Melds, JokerExchangeJudgesTheMeldAsItLies) {
    struct Row {
        const char* meld;
        const char* stale; // each joker's value left from before, in order
        const char* natural;
        int freed; // the place of the joker set free; -1 refused
    };
    const Row rows[] = {
        {"KS KH JO", "QH", "QH", -1},         // a set of kings: a queen does not fit
        {"KS KH JO", "QH", "KD", 2},          // whatever the joker stood for before
        {"5H JO 7H", "8H", "8H", -1},         // the joker is the 6
        {"5H JO 7H", "8H", "6H", 1},
        {"5H JO JO 8H", "AK AK", "7H", 2},    // the 6 and the 7: both are found
        {"5H JO JO 8H", "7H 6H", "6H", 1},
        {"5H JO JO 8H", "7H 6H", "9H", -1},
    };
    for (const Row& row : rows) {
        CardBox box;
        const std::vector<KarteKiv*> meld = box.group(row.meld);
        std::istringstream stale(row.stale);
        for (KarteKiv* card : meld)
            if (card->isJoker()) {
                std::string name;
                stale >> name;
                const KarteKiv* value = box.make(name);
                card->effectiveRank = value->getRank();
                card->effectiveSuit = value->getSuit();
            }
        KarteKiv* natural = box.make(row.natural);
        SCOPED_TRACE(std::string(row.meld) + " with " + row.stale + ", " + row.natural);
        EXPECT_EQ(meld[0]->canExchangeJoker(natural, 2), row.freed >= 0);
        KarteKiv* freed = meld[0]->exchangeJoker(natural, 2);
        if (row.freed < 0) {
            EXPECT_EQ(freed, nullptr);
            continue;
        }
        EXPECT_EQ(freed, meld[static_cast<size_t>(row.freed)]);
        std::vector<KarteKiv*> after;
        natural->getGroupKarten(after);
        bool isSet, isRunUp, isRunDown;
        EXPECT_TRUE(checkMeld(after, isSet, isRunUp, isRunDown, true, true, 2, true));
    }
}

// Whether a card may join a meld follows from the cards as they lie, whatever
// the meld's jokers were last given: nothing, a set's values, a failed
// search's ace of clubs, or what a test of the meld alone found.
TEST(Melds, JoinJudgesTheMeldAsItLies) {
    struct Row {
        const char* meld;
        const char* card;
        bool append;
        bool moreJokers, consecutiveJokers;
        int aceMode;
        bool joins;
    };
    const Row rows[] = {
        {"JO JO JO 7S", "6S", true, true, true, 2, true}, // 10 9 8 7 6
        {"JO JO JO 7S", "6S", false, true, true, 2, false},
        {"JO JO JO 7S", "8S", true, true, true, 2, true}, // 4 5 6 7 8
        {"JO JO JO 7S", "8S", false, true, true, 2, false},
        {"JO JO JO 7S", "7H", true, true, true, 2, false}, // no set of five
        {"JO JO JO 7S", "3S", false, true, true, 2, true}, // 3 4 5 6 7
        {"JO JO JO 7S", "6S", true, false, true, 2, false}, // more jokers than cards
        {"JO JO JO 7S", "6S", true, true, false, 2, false}, // jokers side by side
        {"JO JO JO 7S", "6S", true, true, true, 0, true},
        {"7S JO JO JO", "8S", false, true, true, 2, true}, // 8 7 6 5 4
        {"7S JO JO JO", "8S", true, true, true, 2, false},
        {"7S JO JO JO", "3S", true, true, true, 2, true},
        {"7H JO 7D 7K", "7S", true, true, true, 2, false},
        {"7H JO 7D", "7K", true, true, true, 2, true},
        {"7H JO 7D", "7S", true, true, true, 2, true},
        {"JO 7D 7K", "8D", true, true, true, 2, false},
        {"JO JO 5H 6H", "7H", true, true, true, 2, true},
        {"JO JO 5H 6H", "2H", false, true, true, 2, true},
        {"JO JO 5H 6H", "AH", false, true, true, 2, false},
        {"9S 10S JO QS", "KS", true, true, true, 2, true},
    };
    enum class History { Fresh, AsASet, AceOfClubs, TestedAlone };
    for (const Row& row : rows)
        for (History history : {History::Fresh, History::AsASet, History::AceOfClubs, History::TestedAlone}) {
            CardBox box;
            const std::vector<KarteKiv*> meld = box.group(row.meld);
            const KarteKiv* natural = *std::find_if(meld.begin(), meld.end(), [](const KarteKiv* c) { return !c->isJoker(); });
            int freeSuit = 0;
            bool isSet, isRunUp, isRunDown;
            for (KarteKiv* card : meld) {
                if (!card->isJoker())
                    continue;
                switch (history) {
                case History::Fresh: break;
                case History::AsASet:
                    // the natural's rank in the suits it leaves free
                    if (freeSuit == natural->getSuit())
                        ++freeSuit;
                    card->effectiveRank = natural->getRank();
                    card->effectiveSuit = freeSuit++ % 4;
                    break;
                case History::AceOfClubs:
                    card->effectiveRank = 12;
                    card->effectiveSuit = 3;
                    break;
                case History::TestedAlone: break;
                }
            }
            if (history == History::TestedAlone)
                checkMeld(meld, isSet, isRunUp, isRunDown, row.moreJokers, row.consecutiveJokers, row.aceMode, false);
            KarteKiv* card = box.make(row.card);
            const bool joins = row.append ? meld.back()->canAppendGroup(card, row.moreJokers, row.consecutiveJokers,
                                                                        row.aceMode, true)
                                          : meld.front()->canPrependGroup(card, row.moreJokers, row.consecutiveJokers,
                                                                          row.aceMode, true);
            EXPECT_EQ(joins, row.joins) << row.card << (row.append ? " after " : " before ") << row.meld
                                        << ", history " << static_cast<int>(history) << ", ace mode " << row.aceMode;
        }
}
