// The computer player: think pace, draw, meld search, lay-off and joker
// moves, discard choice, and whole seeded rounds of computer players.
#include "CpuTable.h"
#include "HumanRommePlayerKiv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

struct Name {
    int rank;
    int suit;
};
// "7H" seven of hearts, "10S", "QK" queen of clubs, "AD", "JO" a joker.
Name parse(const std::string& name) {
    if (name == "JO")
        return {13, 0};
    static const std::string ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
    const std::string rankText = name.substr(0, name.size() - 1);
    int rank = -1;
    for (int r = 0; r < 13; ++r)
        if (ranks[r] == rankText)
            rank = r;
    return {rank, static_cast<int>(std::string("HDSK").find(name.back()))};
}
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

class CpuFixture : public ::testing::Test {
protected:
    void SetUp() override { CPURommePlayerKiv::clockStep() = [] {}; }

    void start(int level, unsigned seed = 7, GameParams params = GameParams()) {
        params.KI_DIFFICULTY = level;
        table.start(params, 2, seed);
        // round the table once, so the turn begins with a draw
        game().nextPlayer();
        game().nextPlayer();
        player = table.current();
    }
    RommeKiv& game() { return *table.game; }

    // A card of that name taken out of the stock.
    KarteKiv* fromStock(const std::string& name) {
        const Name wanted = parse(name);
        for (KarteKiv* card : game().getStock()->karteList())
            if (card->getRank() == wanted.rank && (wanted.rank == 13 || card->getSuit() == wanted.suit)) {
                game().getStock()->removeKarte(card);
                return card;
            }
        ADD_FAILURE() << name << " not in the stock";
        return nullptr;
    }
    // Every player's cards back to the stock, then the given hand.
    void giveHand(const std::string& names) {
        for (int i = 0; i < game().getPlayerCount(); ++i) {
            PlayerKiv* seat = game().getPlayer(i);
            for (KarteKiv* card : seat->getKarten()) {
                seat->getHandPile()->removeKarte(card);
                seat->removeKarte(card);
                card->storeOwnerId(-1);
                game().getStock()->addKarte(card);
            }
        }
        for (const std::string& name : words(names))
            player->takeKarte(fromStock(name));
        game().resetUndo(0);
        game().createUndoPoint(true, true);
    }
    // The given hand for another seat, after giveHand.
    void giveHandTo(CPURommePlayerKiv* seat, const std::string& names) {
        for (const std::string& name : words(names))
            seat->takeKarte(fromStock(name));
        game().resetUndo(0);
        game().createUndoPoint(true, true);
    }
    // A meld laid on the table by nobody in particular.
    std::vector<KarteKiv*> layOnTable(const std::string& names, float x = 400) {
        std::vector<KarteKiv*> meld;
        for (const std::string& name : words(names)) {
            KarteKiv* card = fromStock(name);
            card->storeOwnerId(-1);
            card->setMarked(true, false);
            card->setFaceUpFlag(true);
            if (!meld.empty())
                meld.back()->setNextKarte(card);
            meld.push_back(card);
        }
        meld.front()->setMoveTarget({x, 300}, 0.0f);
        meld.front()->layoutGroup(false, 0.0f);
        game().resetUndo(0);
        game().createUndoPoint(true, true);
        return meld;
    }
    void onDiscardPile(const std::string& name) {
        KarteKiv* card = fromStock(name);
        card->storeOwnerId(-1);
        game().getDiscardPile()->addKarte(card);
        game().resetUndo(0);
        game().createUndoPoint(true, true);
    }
    static std::set<std::string> namesOf(const std::vector<KarteKiv*>& cards) {
        std::set<std::string> names;
        static const char* ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A", "JO"};
        for (const KarteKiv* card : cards)
            names.insert(card->isJoker() ? std::string("JO")
                                         : std::string(ranks[card->getRank()]) + "HDSK"[card->getSuit()]);
        return names;
    }

    CpuTable table;
    CPURommePlayerKiv* player = nullptr;
};

TEST_F(CpuFixture, WaitsTwoSecondsBeforeTheDrawAndOneSecondAfter) {
    start(0);
    game().nextPlayer(); // a fresh turn that begins with a draw
    player = table.current();
    ASSERT_FALSE(player->hasDrawn());
    const int before = player->getKartenCount();
    for (int frame = 0; frame < 8; ++frame)
        game().update(0.25f);
    EXPECT_EQ(player->getKartenCount(), before) << "drew before 2.0 s";
    game().update(0.25f);
    EXPECT_EQ(player->getKartenCount(), before + 1);
    EXPECT_TRUE(player->hasDrawn());
    player->resetSearchCounts();
    for (int frame = 0; frame < 4; ++frame)
        game().update(0.25f);
    EXPECT_EQ(player->getGroupsVisited(), 0) << "thought again before 1.0 s";
    game().update(0.25f);
    EXPECT_GT(player->getGroupsVisited(), 0);
}

TEST_F(CpuFixture, RemoteComputerPlayerNeverMoves) {
    start(1);
    game().nextPlayer();
    player = table.current();
    player->setRemote(true);
    const int hand = player->getKartenCount();
    const int discards = game().getDiscardPile()->size();
    for (int frame = 0; frame < 200; ++frame)
        game().update(0.25f);
    EXPECT_EQ(table.current(), player);
    EXPECT_EQ(player->getKartenCount(), hand);
    EXPECT_EQ(game().getDiscardPile()->size(), discards);
    EXPECT_FALSE(player->hasDrawn());
}

// Which pile the draw takes, over several random streams.
TEST_F(CpuFixture, DrawChoiceJokerAlwaysTakenDuplicateForcesTheStock) {
    struct Case {
        const char* hand;
        const char* top;
        bool comeOut;
        bool fromDiscard;
    } cases[] = {
        {"2H 5S 9K", "JO", false, true},
        {"2H 5S 9K", "JO", true, true},
        {"2H 5S 9K", "9K", false, false},
        {"2H 5S 9K", "9K", true, false},
        {"7H 8H KS", "7H", false, false},
    };
    for (const Case& c : cases)
        for (unsigned seed = 1; seed <= 3; ++seed) {
            start(1, seed);
            giveHand(c.hand);
            onDiscardPile(c.top);
            player->setDran(true);
            player->setHasComeOut(c.comeOut);
            player->scanTable();
            player->chooseDraw();
            ASSERT_TRUE(player->hasDrawn());
            EXPECT_EQ(player->getDrewFromDiscard(), c.fromDiscard) << c.hand << " / " << c.top << " seed " << seed;
            EXPECT_EQ(table.checkTable(), "");
        }
}

// Out, the card on the discard pile could take the joker's place in a full
// set, but no meld and no held cards could take the freed joker: it is no
// sure draw, so the stock is taken now and then.
TEST_F(CpuFixture, DrawChoiceIgnoresAnExchangeWithNowhereForTheJoker) {
    int fromStock = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        start(0, seed);
        player->setDran(true);
        giveHand("9S");
        layOnTable("JD JK JO JH");
        onDiscardPile("JS");
        player->setHasComeOut(true);
        player->scanTable();
        player->chooseDraw();
        fromStock += player->getDrewFromDiscard() ? 0 : 1;
        EXPECT_EQ(table.checkTable(), "");
    }
    EXPECT_GT(fromStock, 0);
}

TEST_F(CpuFixture, SearchCandidatesFollowTheJokerRuleAndDropDuplicates) {
    GameParams params;
    params.USE_JOKER_AT_START = false;
    params.ERSTMELDUNG_MIT_EINEM_STAPEL = false;
    for (int level : {0, 1}) {
        start(level, 3, params);
        giveHand("7H 8H JO 10H KS");
        player->searchFirstMelds();
        for (const MeldCandidate& candidate : player->getSimpleCandidates())
            EXPECT_FALSE(candidate.jokers > 0 && player->isAcceptable(candidate));
        player->searchAllMelds();
        for (const auto& combination : player->getMeldCombinations())
            for (const MeldCandidate& candidate : combination)
                EXPECT_EQ(candidate.jokers, 0) << "level " << level;
        EXPECT_EQ(table.checkTable(), "");
    }
    // once out, jokers join
    start(1, 3, params);
    giveHand("7H 8H JO 10H KS");
    player->setHasComeOut(true);
    player->searchAllMelds();
    EXPECT_TRUE(std::any_of(player->getMeldCandidates().begin(), player->getMeldCandidates().end(),
                            [](const MeldCandidate& candidate) { return candidate.jokers > 0; }));

    // a run found from both ends and a set found in several orders stay once
    struct Case {
        const char* hand;
        size_t combinations;
    } cases[] = {{"7H 8H 9H", 2}, {"7H 7S 7K", 2}, {"2H 5S 9K QD", 0}};
    for (const Case& c : cases) {
        start(1, 3);
        giveHand(c.hand);
        player->setHasComeOut(true);
        player->searchAllMelds();
        EXPECT_EQ(player->getMeldCombinations().size(), c.combinations) << c.hand;
    }
}

TEST_F(CpuFixture, LevelOneSearchesAgainWithJokersAfterComingOut) {
    GameParams params;
    params.USE_JOKER_AT_START = false;
    params.ERSTMELDUNG_MIT_EINEM_STAPEL = false;
    start(1, 11, params);
    giveHand("10H JH QH KH JO 2S 3S");
    auto jokerInCombinations = [this] {
        for (const auto& combination : player->getMeldCombinations())
            for (const MeldCandidate& candidate : combination)
                if (candidate.jokers > 0)
                    return true;
        return false;
    };
    player->setHasDrawn();
    player->thinkStep(); // lays the forty points
    EXPECT_EQ(player->getKartenCount(), 3);
    EXPECT_FALSE(player->hasComeOut());
    EXPECT_FALSE(jokerInCombinations());
    player->thinkStep(); // nothing more to lay: out, and the search again
    EXPECT_TRUE(player->hasComeOut());
    EXPECT_TRUE(jokerInCombinations());
    EXPECT_EQ(table.checkTable(), "");
}

TEST_F(CpuFixture, UnconnectedCardsGiveOnlySingleCandidatesWithScoreOne) {
    start(0, 5);
    giveHand("2H 5S 9K QD");
    player->searchFirstMelds();
    ASSERT_EQ(player->getSimpleCandidates().size(), 4u);
    for (const MeldCandidate& candidate : player->getSimpleCandidates()) {
        EXPECT_EQ(candidate.count, 1);
        EXPECT_FALSE(player->isAcceptable(candidate));
    }
    EXPECT_EQ(player->getDiscardScores(), std::vector<int>(4, 1));
    start(1, 5);
    giveHand("2H 5S 9K QD");
    player->searchAllMelds();
    EXPECT_TRUE(player->getMeldCandidates().empty());
    EXPECT_TRUE(player->getMeldCombinations().empty());
}

TEST_F(CpuFixture, OneMeldRuleStopsAtTheFirstAcceptableMeld) {
    for (bool oneMeld : {true, false}) {
        GameParams params;
        params.ERSTMELDUNG_MIT_EINEM_STAPEL = oneMeld;
        start(0, 9, params);
        giveHand("10H JH QH KH 2S 5K");
        player->searchFirstMelds();
        const auto& found = player->getSimpleCandidates();
        if (oneMeld) {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(namesOf(found[0].cards), (std::set<std::string>{"10H", "JH", "QH", "KH"}));
        } else {
            EXPECT_GT(found.size(), 1u);
        }
    }
}

// The card the discard choice must keep, over several random streams.
TEST_F(CpuFixture, DiscardKeepsWhatTheRulesProtect) {
    struct Case {
        int level;
        bool comeOut;
        const char* hand;
        const char* tableMeld;
        const char* kept; // never discarded
    } cases[] = {
        {0, false, "7H KS 2D", "4H 5H 6H", "7H"}, // fits a table meld while not out
        {1, true, "JO KS", "", "JO"},             // level 1 keeps jokers
    };
    for (const Case& c : cases)
        for (unsigned seed = 1; seed <= 10; ++seed) {
            start(c.level, seed);
            giveHand(c.hand);
            if (*c.tableMeld)
                layOnTable(c.tableMeld);
            player->setHasComeOut(c.comeOut);
            const int held = player->getKartenCount();
            ASSERT_TRUE(player->chooseDiscard());
            EXPECT_EQ(player->getKartenCount(), held - 1);
            EXPECT_NE(namesOf({game().getDiscardPile()->getTopKarte()}).count(c.kept), 1u)
                << c.hand << " seed " << seed;
            EXPECT_EQ(table.checkTable(), "");
        }
    // level 0 with jokers allowed to be thrown does throw one sometimes
    int jokers = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        start(0, seed);
        giveHand("JO KS");
        player->setHasComeOut(true);
        ASSERT_TRUE(player->chooseDiscard());
        jokers += game().getDiscardPile()->getTopKarte()->isJoker() ? 1 : 0;
    }
    EXPECT_GT(jokers, 0);
}

// Level 1 throws the card that joins the fewest held cards; of two such, the
// dearer one once out (fewer penalty points), the cheaper one before (the
// first meld needs points).
TEST_F(CpuFixture, LevelOneDiscardsTheLeastJoinedCard) {
    struct Case {
        bool comeOut;
        const char* discarded;
    } cases[] = {{true, "KS"}, {false, "4H"}};
    for (const Case& c : cases)
        for (unsigned seed = 1; seed <= 8; ++seed) {
            start(1, seed);
            giveHand("8D 4H KS 9D");
            player->setHasComeOut(c.comeOut);
            ASSERT_TRUE(player->chooseDiscard());
            EXPECT_EQ(namesOf({game().getDiscardPile()->getTopKarte()}), std::set<std::string>{c.discarded})
                << "out " << c.comeOut << " seed " << seed;
            EXPECT_EQ(table.checkTable(), "");
        }
}

TEST_F(CpuFixture, LevelOneNeverThrowsBackTheCardItTook) {
    for (const char* hand : {"KS 2D", "KS 2D 9S"})
        for (unsigned seed = 1; seed <= 10; ++seed) {
            start(1, seed);
            player->setDran(true);
            giveHand(hand);
            layOnTable("4H 5H 6H");
            onDiscardPile("7H");
            player->setHasComeOut(true);
            player->scanTable();
            player->chooseDraw(); // the table meld takes it: always from the discard pile
            ASSERT_TRUE(player->getDrewFromDiscard());
            ASSERT_TRUE(player->chooseDiscard());
            const KarteKiv* top = game().getDiscardPile()->getTopKarte();
            EXPECT_FALSE(top->getRank() == 5 && top->getSuit() == 0) << hand << " seed " << seed;
        }
}

// The opener's first turn of a round begins with its card dealt, no draw of
// its own: it holds no card drawn. The card taken from the discard pile in
// the last round was freed with that round's cards, and its discard choice
// read it.
TEST_F(CpuFixture, TheOpenersFirstTurnHoldsNoCardDrawnInTheLastRound) {
    int opened = 0;
    for (int seat : {0, 1}) {
        start(1, 3);
        player = table.cpu(seat);
        player->setDran(true);
        giveHand("KS 2D 9S");
        layOnTable("4H 5H 6H");
        onDiscardPile("7H");
        player->setHasComeOut(true);
        player->scanTable();
        player->chooseDraw();
        ASSERT_TRUE(player->getDrewFromDiscard());
        game().clearRoundStarted();
        game().newRound(false);
        game().setRoundStarted();
        if (table.current() != player) continue;
        ++opened;
        EXPECT_EQ(player->getDrawnKarte(), nullptr);
        EXPECT_FALSE(player->getDrewFromDiscard());
        EXPECT_TRUE(player->chooseDiscard());
    }
    EXPECT_EQ(opened, 1);
}

TEST_F(CpuFixture, DiscardReadsOnlyTheHandPile) {
    start(1, 2);
    giveHand("KS 2D 9H");
    // two own cards lie loose beside the hand pile
    for (KarteKiv* card : player->getKarten())
        if (card->getRank() != 11)
            player->getHandPile()->removeKarte(card);
    player->setHasComeOut(true);
    ASSERT_EQ(player->getHandPile()->size(), 1);
    ASSERT_TRUE(player->chooseDiscard());
    EXPECT_EQ(game().getDiscardPile()->getTopKarte()->getRank(), 11);
}

// The lowest score falls on a card lying loose beside the hand pile: the
// scored choice strikes that index once and takes the next best.
TEST_F(CpuFixture, ScoredDiscardSkipsALooseCardOnce) {
    start(0, 2);
    giveHand("8D 9D KS");
    player->setHasComeOut(true);
    player->searchFirstMelds(); // KS alone scores lowest, at index 2
    ASSERT_EQ(player->getDiscardScores().size(), 3u);
    for (KarteKiv* card : player->getKarten())
        if (card->getRank() != 11)
            player->getHandPile()->removeKarte(card);
    ASSERT_EQ(player->getHandPile()->size(), 1);
    ASSERT_TRUE(player->chooseDiscard());
    EXPECT_EQ(game().getDiscardPile()->getTopKarte()->getRank(), 11);
}

TEST_F(CpuFixture, OnlyJokersHeldStillEndTheTurn) {
    start(1, 4);
    giveHand("JO JO");
    player->setHasComeOut(true);
    player->setHasDrawn();
    player->setTurnFinished(false);
    // no meld on the table can take a joker, and level 1 keeps jokers
    for (int step = 0; step < 3 && !player->isTurnFinishedFlag(); ++step)
        player->thinkStep();
    EXPECT_TRUE(player->isTurnFinishedFlag());
    EXPECT_EQ(player->getKartenCount(), 1);
    EXPECT_TRUE(game().getDiscardPile()->getTopKarte()->isJoker());
}

// Not out, and every held card would fit a table meld: the discard rules
// exclude them all, yet the turn still ends with a discard, at both levels.
TEST_F(CpuFixture, NotOutWithEveryCardHeldBackStillEndsTheTurn) {
    for (int level : {0, 1}) {
        start(level, 4);
        giveHand("7H 3H 8S");
        layOnTable("4H 5H 6H", 300);
        layOnTable("8H 8D 8K", 600);
        player->setDran(true);
        player->setHasDrawn();
        ASSERT_FALSE(player->hasComeOut());
        for (int step = 0; step < 4 && !player->isTurnFinishedFlag(); ++step)
            player->thinkStep();
        EXPECT_TRUE(player->isTurnFinishedFlag()) << "level " << level;
        EXPECT_EQ(player->getKartenCount(), 2);
        EXPECT_EQ(table.checkTable(), "");
    }
}

TEST_F(CpuFixture, FreedJokerStaysOnTheTableUntilPlaced) {
    start(0, 6);
    giveHand("8H KS 2D");
    std::vector<KarteKiv*> run = layOnTable("7H JO 9H", 300);
    layOnTable("4S 5S 6S", 600);
    player->setHasComeOut(true);
    KarteKiv* joker = run[1];
    ASSERT_EQ(player->layOffStep(), 1);
    EXPECT_FALSE(joker->getPrevKarte());
    EXPECT_FALSE(joker->getNextKarte());
    EXPECT_EQ(joker->getOwnerId(), -1);
    const auto held = player->getKarten();
    EXPECT_EQ(std::find(held.begin(), held.end(), joker), held.end());
    EXPECT_EQ(player->placeFreeJokers(), 1);
    EXPECT_TRUE(joker->getPrevKarte() || joker->getNextKarte());
    EXPECT_TRUE(game().checkTable());
}

// A full set holds a joker and no other meld takes one: the held 7 of clubs
// frees it into a new meld with two held cards, one card stays to discard,
// and the set, now natural and complete, stays on the table.
TEST_F(CpuFixture, JokerFreedIntoANewMeldWithHeldCards) {
    for (int level : {0, 1}) {
        start(level, 6);
        giveHand("7K 5H 6H 9S");
        std::vector<KarteKiv*> set = layOnTable("7H 7S 7D JO", 300);
        KarteKiv* joker = set[3];
        player->setHasComeOut(true);
        ASSERT_EQ(player->countMeldsTakingJoker(), 0);
        ASSERT_EQ(player->layOffStep(), 1) << "level " << level;
        std::vector<KarteKiv*> meld;
        joker->getGroupKarten(meld);
        EXPECT_EQ(namesOf(meld), (std::set<std::string>{"JO", "5H", "6H"}));
        EXPECT_TRUE(joker->isMarked());
        std::vector<KarteKiv*> natural;
        set[0]->getGroupKarten(natural);
        EXPECT_EQ(namesOf(natural), (std::set<std::string>{"7H", "7S", "7D", "7K"}));
        EXPECT_EQ(namesOf(player->getKarten()), std::set<std::string>{"9S"});
        EXPECT_TRUE(game().checkTable());
        game().nextPlayer();
        EXPECT_EQ(set[0]->getStapel(), nullptr);
        EXPECT_TRUE(set[0]->isMarked());
        EXPECT_EQ(table.checkTable(), "");
    }
    // with only two held cards the new meld would leave none to discard
    start(0, 6);
    giveHand("7K 5H 6H");
    layOnTable("7H 7S 7D JO", 300);
    player->setHasComeOut(true);
    EXPECT_EQ(player->layOffStep(), -1);
}

// Under the one-meld rule the best combination need not hold a meld worth
// the minimum; level 1 comes out with one that does.
TEST_F(CpuFixture, LevelOneComesOutWhenAnyCombinationReachesTheMinimum) {
    start(1, 35);
    giveHand("10H JO JO 3S QK KS 10S 5S JS");
    player->setDran(true);
    player->setHasDrawn();
    ASSERT_FALSE(player->hasComeOut());
    ASSERT_EQ(player->meldStep(), 1);
    int laidValue = 0;
    for (KarteKiv* card : game().karteList())
        if (card->isMarked() && !card->getPrevKarte())
            laidValue = card->getMeldValue(true, game().getGameParams().ASS_HOCHWERT,
                                           game().getGameParams().ASS_UM_DIE_ECKE_NIEDRIG);
    EXPECT_GE(laidValue, game().getGameParams().MIN_PUNKTE_FUER_RAUS);
    EXPECT_EQ(table.checkTable(), "");
}

// Under the several-melds rule two melds that use every card cannot both be
// laid: one card must stay to discard. A player comes out only with the
// minimum laid, at both levels; else it keeps its cards.
TEST_F(CpuFixture, SeveralMeldsComeOutOnlyWithTheMinimumLaidAndACardKept) {
    GameParams rules;
    rules.ERSTMELDUNG_MIT_EINEM_STAPEL = false;
    rules.MIN_PUNKTE_FUER_RAUS = 15;
    const struct {
        const char* hand;
        bool out;
    } cases[] = {
        {"2K 2S 2H 8K 8D 8H", true}, // the eights alone reach 15
        {"2K 2S 2H 3K 3D 3H", false}, // 6 and 9: nothing worth 15 leaves a card
    };
    for (const auto& c : cases)
        for (int level : {0, 1})
            for (unsigned seed = 1; seed <= 3; ++seed) {
                const std::string what = std::string(c.hand) + " level " + std::to_string(level) + " seed " +
                                         std::to_string(seed);
                start(level, seed, rules);
                giveHand(c.hand);
                player->setDran(true);
                player->setHasDrawn();
                for (int step = 0; step < 12 && !player->isTurnFinishedFlag(); ++step)
                    player->thinkStep();
                ASSERT_TRUE(player->isTurnFinishedFlag()) << what;
                const int laid = firstMeldTotal(game(), player, rules.ASS_HOCHWERT, rules.ASS_UM_DIE_ECKE_NIEDRIG);
                EXPECT_EQ(player->hasComeOut(), c.out) << what << ", laid " << laid;
                if (player->hasComeOut())
                    EXPECT_GE(laid, rules.MIN_PUNKTE_FUER_RAUS) << what;
                else
                    EXPECT_EQ(laid, 0) << what;
                EXPECT_GE(player->getKartenCount(), 1) << what;
                EXPECT_EQ(table.checkTable(), "") << what;
            }
}

// Both players are out with two cards each and no meld lies on the table:
// no hand can ever lay a card, so nobody can go out. The round is called
// off once every moving card could have passed by three times, and every
// hand is scored.
TEST_F(CpuFixture, RoundThatNobodyCanEndIsCalledOff) {
    GameParams bare;
    bare.ANZ_DECKS = 1;
    bare.ANZ_JOKER = 0;
    start(1, 9, bare);
    CPURommePlayerKiv* other = table.cpu(table.cpu(0) == player ? 1 : 0);
    giveHand("7S 3K");
    giveHandTo(other, "3S 3D");
    player->setHasComeOut(true);
    other->setHasComeOut(true);
    std::vector<PlayerKiv*> ranking;
    struct Listener : sigslot::has_slots {
        std::vector<PlayerKiv*>* out;
        void onRoundOver(GameKiv&, std::vector<PlayerKiv*> players) { *out = players; }
    } listener;
    listener.out = &ranking;
    game().roundOver.connect(&listener, &Listener::onRoundOver);
    const int moving = game().getCirculatingCards();
    ASSERT_EQ(moving, 52);
    int turns = 0;
    PlayerKiv* onTurn = table.current();
    for (int step = 0; step < 5000 && !game().isRoundOver(); ++step) {
        table.stepNow();
        if (table.current() != onTurn) {
            onTurn = table.current();
            ++turns;
        }
    }
    ASSERT_TRUE(game().isRoundOver()) << "after " << turns << " turns";
    EXPECT_TRUE(game().wasRoundCalledOff()) << "the evaluation says so";
    EXPECT_EQ(game().getIdleTurns(), 3 * moving);
    ASSERT_EQ(ranking.size(), 2u);
    for (CPURommePlayerKiv* seat : {player, other}) {
        EXPECT_EQ(seat->getKartenCount(), 2);
        EXPECT_GT(seat->getPenalty(), 0);
        EXPECT_EQ(seat->getTotal(), seat->getPenalty());
    }
    EXPECT_EQ(table.checkTable(), "");
}

TEST_F(CpuFixture, TableLeftTooSmallIsRolledBackBeforeTheDiscard) {
    start(0, 12);
    giveHand("2D 9K 7D 8D 9D");
    player->setDran(true);
    player->setHasComeOut(true);
    player->setHasDrawn();
    player->thinkStep(); // lays 7D 8D 9D, a valid table: the checkpoint
    ASSERT_EQ(player->getKartenCount(), 2);
    ASSERT_TRUE(game().checkTable());
    const int checkpoint = player->getLastValidUndoIndex();
    KarteKiv* nine = nullptr;
    for (KarteKiv* card : game().karteList())
        if (card->isMarked() && card->getRank() == 7 && card->getSuit() == 1)
            nine = card;
    ASSERT_NE(nine, nullptr);
    KarteKiv* first = nine->getFirstKarte();
    nine->unlink(); // the meld split: two groups below the minimum
    ASSERT_FALSE(game().checkTable());
    player->thinkStep(); // nothing to lay off: the turn ends from the checkpoint
    EXPECT_TRUE(player->isTurnFinishedFlag());
    EXPECT_TRUE(game().checkTable());
    std::vector<KarteKiv*> meld;
    first->getGroupKarten(meld);
    EXPECT_EQ(meld.size(), 3u);
    EXPECT_EQ(player->getKartenCount(), 1);
    EXPECT_LT(game().getUndoIndex(), checkpoint + 1);
    EXPECT_EQ(table.checkTable(), "");
}

TEST_F(CpuFixture, FreeSpotReturnsTheBestTryWhenEverySpotOverlaps) {
    start(0, 8);
    const IntRect area = game().getTableArea();
    KarteKiv* cover = layOnTable("3D 4D 5D")[0];
    std::vector<KarteKiv*> group;
    cover->getGroupKarten(group);
    for (KarteKiv* card : group)
        card->setScaleTarget(60.0f, 0.0f);
    cover->setMoveTarget({(area.left + area.right) / 2.0f, (area.top + area.bottom) / 2.0f}, 0.0f);
    cover->layoutGroup(true, 0.0f);
    KarteKiv* placed = layOnTable("9K 10K JK", 100)[0];
    Velkor::kissSeed(99);
    const D3DXVECTOR2 spot = findFreeTableSpot(game(), placed);
    const uint32_t after = Velkor::kissRandom();
    Velkor::kissSeed(99);
    for (int draw = 0; draw < 2 * 1001; ++draw)
        Velkor::kissRandom();
    EXPECT_EQ(after, Velkor::kissRandom()) << "all 1001 tries made";
    EXPECT_GE(spot.x, area.left);
    EXPECT_LE(spot.x, area.right);
    EXPECT_GE(spot.y, area.top);
    EXPECT_LE(spot.y, area.bottom);
}

// Computer-only rounds: every think step leaves the table consistent, every
// turn ends with a discard of a card the player had, and rounds end.
// A level-1 opener holding four jokers and two tens lays [JO 10H JO 10D], may
// discard no joker and goes back to its turn's start, the round's first undo
// point: that point and the history stay, and the next players play on from
// a whole table, with two to four seats under both first-meld rules.
TEST(CpuRounds, AnOpenerRolledBackToTheRoundsFirstPointKeepsTheHistory) {
    CPURommePlayerKiv::clockStep() = [] {};
    for (bool oneMeld : {true, false})
        for (int seats = 2; seats <= 4; ++seats)
            for (unsigned seed : {1u, 2u}) {
                const std::string what = std::string(oneMeld ? "one meld" : "several melds") + ", " +
                                         std::to_string(seats) + " seats, seed " + std::to_string(seed);
                GameParams params;
                params.ANZ_STARTKARTEN = 5;
                params.KI_DIFFICULTY = 1;
                params.ERSTMELDUNG_MIT_EINEM_STAPEL = oneMeld;
                CpuTable table;
                table.start(params, seats, seed);
                RommeKiv& game = *table.game;
                KartenstapelKiv* stock = game.getStock();
                // every hand back to the stock, then the opener's rigged hand and five cards for the others
                for (int i = 0; i < seats; ++i) {
                    PlayerKiv* seat = game.getPlayer(i);
                    for (KarteKiv* card : std::vector<KarteKiv*>(seat->getKarten())) {
                        seat->getHandPile()->removeKarte(card);
                        seat->removeKarte(card);
                        card->storeOwnerId(-1);
                        stock->addKarte(card);
                    }
                }
                CPURommePlayerKiv* opener = table.current();
                for (const std::string& name : words("JO JO JO JO 10D 10H")) {
                    const Name wanted = parse(name);
                    for (KarteKiv* card : stock->karteList())
                        if (card->getRank() == wanted.rank && (wanted.rank == 13 || card->getSuit() == wanted.suit)) {
                            stock->removeKarte(card);
                            opener->takeKarte(card);
                            break;
                        }
                }
                ASSERT_EQ(opener->getKartenCount(), 6) << what;
                for (int i = 0; i < seats; ++i)
                    if (game.getPlayer(i) != opener)
                        for (int k = 0; k < 5; ++k) {
                            KarteKiv* card = stock->getTopKarte();
                            stock->removeKarte(card);
                            game.getPlayer(i)->takeKarte(card);
                        }
                game.resetUndo(0);
                game.createUndoPoint(true, true);
                ASSERT_EQ(table.checkTable(), "") << what;

                int turns = 0;
                PlayerKiv* onTurn = opener;
                for (int step = 0; step < 400 && !game.isRoundOver() && turns < 2 * seats; ++step) {
                    table.stepNow();
                    ASSERT_EQ(table.checkTable(), "") << what << ", step " << step;
                    if (table.current() == onTurn || game.isRoundOver())
                        continue;
                    ++turns;
                    onTurn = table.current();
                    // between turns every laid card lies in a meld big enough
                    EXPECT_TRUE(game.checkTable()) << what << ", turn " << turns;
                    for (KarteKiv* card : game.karteList())
                        if (card->isMarked() && card->getOwnerId() != -2) {
                            std::vector<KarteKiv*> meld;
                            card->getGroupKarten(meld);
                            EXPECT_GE(static_cast<int>(meld.size()), params.MIN_SIZE_STAPEL_TISCH)
                                << what << ", turn " << turns << ", card " << card->getId();
                        }
                }
                EXPECT_TRUE(turns >= 2 * seats || game.isRoundOver()) << what;
            }
}

TEST(CpuRounds, SeededRoundsKeepTheTableConsistentAndEnd) {
    CPURommePlayerKiv::clockStep() = [] {};
    int rounds = 0, ended = 0;
    unsigned seed = 1;
    // small hands keep this quick under the sanitizers; the search benchmark
    // plays a thousand rounds with full hands
    for (int startCards : {5})
        for (const GameParams& rules : ruleVariants(startCards))
            for (int level : {0, 1}) {
                GameParams params = rules;
                params.KI_DIFFICULTY = level;
                params.MIN_PUNKTE_FUER_RAUS = 15; // five cards rarely make forty
                CpuTable table;
                table.start(params, 2 + static_cast<int>(seed % 3), seed);
                ++seed;
                ++rounds;
                int turns = 0;
                PlayerKiv* onTurn = table.current();
                std::vector<KarteKiv*> turnCards = onTurn->getKarten();
                for (int step = 0; step < 4000 && !table.game->isRoundOver() && turns < 200; ++step) {
                    table.stepNow();
                    ASSERT_EQ(table.checkTable(), "") << "seed " << seed - 1 << " step " << step;
                    if (auto* drawn = table.current()->getDrawnKarte())
                        if (table.current() == onTurn &&
                            std::find(turnCards.begin(), turnCards.end(), drawn) == turnCards.end())
                            turnCards.push_back(drawn);
                    if (table.current() != onTurn && !table.game->isRoundOver()) {
                        KarteKiv* top = table.game->getDiscardPile()->getTopKarte();
                        ASSERT_NE(std::find(turnCards.begin(), turnCards.end(), top), turnCards.end())
                            << "a turn ended without a discard, seed " << seed - 1;
                        ++turns;
                        onTurn = table.current();
                        turnCards = onTurn->getKarten();
                    }
                }
                if (table.game->isRoundOver())
                    ++ended;
            }
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(ended, rounds);
}

// Full hands with jokers can make thousands of groups in one search: these
// seeded rounds, played as the search benchmark plays them, met such steps.
// Every step stays within the cards the step allows its (at most three) searches to try.
TEST(CpuRounds, EveryThinkStepStaysWithinItsSearchWork) {
    CPURommePlayerKiv::clockStep() = [] {};
    const long bound = CPURommePlayerKiv::TRIALS_PER_STEP + 2 * CPURommePlayerKiv::TRIALS_PER_SEARCH_AT_LEAST;
    struct Heavy {
        int round;
        int turns; // played far enough to pass the heavy step
    };
    for (const Heavy& heavy : {Heavy{956, 4}, Heavy{116, 1}, Heavy{445, 10}}) {
        const int round = heavy.round;
        std::vector<GameParams> variants = ruleVariants(round % 4 == 0 ? 20 : 12);
        GameParams params = variants[static_cast<size_t>(round) % variants.size()];
        params.KI_DIFFICULTY = (round / 5) % 2;
        CpuTable table;
        table.start(params, 2 + round % 3, static_cast<unsigned>(1000 + round));
        PlayerKiv* onTurn = table.current();
        long most = 0;
        int turns = 0;
        for (int step = 0; step < 400 && !table.game->isRoundOver() && turns <= heavy.turns; ++step) {
            CPURommePlayerKiv* player = table.current();
            player->resetSearchCounts();
            table.stepNow();
            EXPECT_LE(player->getTrialsTried(), bound) << "round " << round << " turn " << turns;
            most = std::max(most, player->getTrialsTried());
            if (table.current() != onTurn) {
                onTurn = table.current();
                ++turns;
            }
        }
        ASSERT_EQ(table.checkTable(), "") << "round " << round;
        // the bound was reached, so the round did test it
        EXPECT_GE(most, CPURommePlayerKiv::TRIALS_PER_STEP / 2) << "round " << round;
    }
}

// Short hands under the several-melds rule: whoever comes out has laid the
// minimum in that turn, at both levels.
TEST(CpuRounds, SeveralMeldsNobodyComesOutBelowTheMinimum) {
    CPURommePlayerKiv::clockStep() = [] {};
    int comeOuts = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        GameParams params;
        params.ANZ_STARTKARTEN = 5;
        // many jokers: two melds that use a whole short hand come often
        params.ANZ_DECKS = 1;
        params.ANZ_JOKER = 10;
        params.ERSTMELDUNG_MIT_EINEM_STAPEL = false;
        // more than one meld of a short hand is worth: two are needed
        params.MIN_PUNKTE_FUER_RAUS = 30;
        params.KI_DIFFICULTY = static_cast<int>(seed / 2 % 2);
        CpuTable table;
        table.start(params, 2 + static_cast<int>(seed % 3), seed);
        const int seats = table.game->getPlayerCount();
        std::vector<bool> out(static_cast<size_t>(seats), false);
        for (int step = 0; step < 600 && !table.game->isRoundOver(); ++step) {
            table.stepNow();
            for (int i = 0; i < seats; ++i) {
                CPURommePlayerKiv* seat = table.cpu(i);
                if (out[static_cast<size_t>(i)] || !seat->hasComeOut())
                    continue;
                out[static_cast<size_t>(i)] = true;
                ++comeOuts;
                EXPECT_GE(firstMeldTotal(*table.game, seat, params.ASS_HOCHWERT, params.ASS_UM_DIE_ECKE_NIEDRIG),
                          params.MIN_PUNKTE_FUER_RAUS)
                    << "seed " << seed << " seat " << i << " step " << step;
            }
        }
    }
    EXPECT_GT(comeOuts, 0);
}

// Four computer players, full hands, the table laid out after every frame as
// the program lays it out: after every move each card laid lies on the table
// in view, none more than half hidden under a card of another meld, and each
// hand pile shows exactly the cards its player holds (a complete meld that
// left the table looked like a hand shrinking with nothing laid).
TEST(CpuRounds, EveryLaidCardStaysInViewOnTheTable) {
    CPURommePlayerKiv::clockStep() = [] {};
    auto hiddenPart = [](const IntRect& card, const IntRect& over) {
        const float width = static_cast<float>(std::min(card.right, over.right) - std::max(card.left, over.left));
        const float height = static_cast<float>(std::min(card.bottom, over.bottom) - std::max(card.top, over.top));
        const float area = static_cast<float>(card.right - card.left) * static_cast<float>(card.bottom - card.top);
        return width > 0 && height > 0 && area > 0 ? width * height / area : 0.0f;
    };
    int laid = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        GameParams params;
        params.KI_DIFFICULTY = static_cast<int>(seed % 2);
        CpuTable table;
        table.start(params, 4, seed);
        RommeKiv& game = *table.game;
        for (int step = 0; step < 3000 && !game.isRoundOver(); ++step) {
            table.stepNow();
            for (int frame = 0; frame < 40; ++frame) {
                game.update(0.05f);
                game.arrangeHandKarten();
            }
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            for (int i = 0; i < game.getPlayerCount(); ++i) {
                PlayerKiv* player = game.getPlayer(i);
                const auto held = std::count_if(game.karteList().begin(), game.karteList().end(),
                                                 [&](KarteKiv* card) { return card->getOwnerId() == player->getPlayerId(); });
                ASSERT_EQ(held, player->getHandPile()->size()) << where << " player " << i;
            }
            const IntRect tableArea = game.getTableArea();
            const std::vector<KarteKiv*>& order = game.drawOrderList();
            for (size_t k = 0; k < order.size(); ++k) {
                KarteKiv* card = order[k];
                if (!card->isMarked() && card->getOwnerId() != -2)
                    continue;
                ++laid;
                ASSERT_EQ(card->getStapel(), nullptr) << where << ": laid card " << card->getId() << " in a pile";
                const IntRect box = card->getBounds(true, false);
                ASSERT_TRUE(box.left >= tableArea.left && box.right <= tableArea.right && box.top >= tableArea.top &&
                            box.bottom <= tableArea.bottom)
                    << where << ": laid card " << card->getId() << " off the table";
                for (size_t above = k + 1; above < order.size(); ++above)
                    if (!order[above]->isInGroup(card) && !order[above]->getStapel())
                        ASSERT_LE(hiddenPart(box, order[above]->getBounds(true, false)), 0.5f)
                            << where << ": laid card " << card->getId() << " under card " << order[above]->getId();
            }
        }
    }
    EXPECT_GT(laid, 0);
}

// Computer-only rounds as the search benchmark plays them, full hands, both
// levels, two to four seats, the menus' extremes: every round ends, and
// hardly any has to be called off because nobody could go out.
TEST(CpuRounds, FullHandRoundsAllEnd) {
    CPURommePlayerKiv::clockStep() = [] {};
    const int turnCap = 400;
    // The sanitizers' build plays them several times slower: a fifth of the rounds.
#ifdef __SANITIZE_ADDRESS__
    constexpr int rounds = 120;
#else
    constexpr int rounds = 600;
#endif
    int calledOff = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<GameParams> variants = ruleVariants(round % 4 == 0 ? 20 : 12);
        GameParams params = variants[static_cast<size_t>(round) % variants.size()];
        params.KI_DIFFICULTY = (round / 5) % 2;
        const int seats = 2 + round % 3;
        CpuTable table;
        table.start(params, seats, static_cast<unsigned>(1000 + round));
        int turns = 0, stepsThisTurn = 0;
        PlayerKiv* onTurn = table.current();
        while (!table.game->isRoundOver() && turns < turnCap) {
            table.stepNow();
            ASSERT_LT(++stepsThisTurn, 200) << "round " << round << ": a turn does not end";
            if (table.current() != onTurn) {
                onTurn = table.current();
                stepsThisTurn = 0;
                ++turns;
            }
        }
        ASSERT_TRUE(table.game->isRoundOver()) << "round " << round << " still open after " << turnCap << " turns";
        bool wentOut = false;
        for (int i = 0; i < seats; ++i)
            wentOut = wentOut || table.cpu(i)->getKartenCount() == 0;
        EXPECT_EQ(table.game->wasRoundCalledOff(), !wentOut) << "round " << round;
        calledOff += wentOut ? 0 : 1;
    }
    EXPECT_LE(calledOff * 100, rounds);
}

} // namespace

namespace {

std::string describe(const MeldCandidate& candidate) {
    std::string text = "[";
    for (const KarteKiv* card : candidate.cards)
        text += std::to_string(card->getId()) + " ";
    return text + "v" + std::to_string(candidate.value) + " j" + std::to_string(candidate.jokerValue) + " n" +
           std::to_string(candidate.jokers) + "]";
}

// Everything the search hands on, and the cards' state after it.
std::string searchResult(CpuTable& table, CPURommePlayerKiv* player) {
    std::string text;
    for (const MeldCandidate& candidate : player->getSimpleCandidates())
        text += describe(candidate);
    text += "\n";
    for (const MeldCandidate& candidate : player->getMeldCandidates())
        text += describe(candidate);
    text += "\n";
    for (const auto& combination : player->getMeldCombinations()) {
        for (const MeldCandidate& candidate : combination)
            text += describe(candidate);
        text += ";";
    }
    text += "\n";
    for (int score : player->getDiscardScores())
        text += std::to_string(score) + ",";
    text += "\n";
    for (const KarteKiv* card : table.game->karteList())
        text += std::to_string(card->effectiveRank) + "/" + std::to_string(card->effectiveSuit) + "/" +
                std::to_string(card->getPrevKarte() ? card->getPrevKarte()->getId() : -1) + " ";
    return text;
}

// The player's trials against the reference on random hands of up to ten
// cards with up to two jokers, not out and out, at both levels: the same
// candidates, scores, combinations, selected combination and table after.
TEST(CpuReference, SearchEqualsTheReferenceOnRandomHands) {
    CPURommePlayerKiv::clockStep() = [] {};
    for (int level : {0, 1})
        for (unsigned seed = 1; seed <= 4; ++seed) {
            GameParams params;
            params.KI_DIFFICULTY = level;
            params.ERSTMELDUNG_MIT_EINEM_STAPEL = seed % 2 == 0;
            params.USE_JOKER_AT_START = seed % 3 != 0;
            CpuTable table;
            table.start(params, 2, seed, true);
            auto* player = table.current();
            // a random hand: the dealt cards, trimmed, with at most two jokers
            const size_t size = 4 + (seed * 5 + static_cast<unsigned>(level)) % 7;
            std::vector<KarteKiv*> hand = player->getKarten();
            int jokers = 0;
            for (KarteKiv* card : hand) {
                const bool drop = player->getKartenCount() > static_cast<int>(size) ||
                                  (card->isJoker() && ++jokers > 2);
                if (drop) {
                    player->getHandPile()->removeKarte(card);
                    player->removeKarte(card);
                    card->storeOwnerId(-1);
                    table.game->getStock()->addKarte(card);
                }
            }
            table.game->resetUndo(0);
            table.game->createUndoPoint(true, true);
            for (bool comeOut : {false, true}) {
                player->setHasComeOut(comeOut);
                std::string results[2];
                for (int pass = 0; pass < 2; ++pass) {
                    table.setReference(pass == 0);
                    const unsigned stream = Velkor::kissRandom();
                    Velkor::kissSeed(stream);
                    player->searchFirstMelds();
                    player->searchAllMelds();
                    results[pass] = searchResult(table, player);
                    // the selected combination and the meld laid from it
                    Velkor::kissSeed(stream);
                    table.game->createUndoPoint(true, true);
                    const int saved = table.game->getUndoIndex();
                    const int step = player->meldStep();
                    results[pass] += "\nstep " + std::to_string(step) + " ";
                    for (const MeldCandidate& candidate : player->getSelectedCombination())
                        results[pass] += describe(candidate);
                    results[pass] += "\n" + searchResult(table, player);
                    table.game->useUndo(saved);
                    table.game->resetUndo(saved);
                    Velkor::kissSeed(stream);
                }
                ASSERT_EQ(results[0], results[1]) << "level " << level << " seed " << seed << " out " << comeOut;
                ASSERT_EQ(table.checkTable(), "");
            }
        }
}

// Seeded two-player rounds with five start cards: the same draws, melds,
// lay-offs, joker moves and discards with the reference's trials.
TEST(CpuReference, RoundsEqualTheReference) {
    CPURommePlayerKiv::clockStep() = [] {};
    for (int level : {0, 1})
        for (unsigned seed = 1; seed <= 1; ++seed) {
            GameParams params;
            params.KI_DIFFICULTY = level;
            params.ANZ_STARTKARTEN = 5;
            params.MIN_PUNKTE_FUER_RAUS = 15;
            std::vector<std::string> moves[2];
            for (int pass = 0; pass < 2; ++pass) {
                CpuTable table;
                table.start(params, 2, seed, true);
                table.setReference(pass == 0);
                for (int step = 0; step < 150 && !table.game->isRoundOver(); ++step) {
                    table.stepNow();
                    std::string state = std::to_string(table.game->getCurrentIndex()) + ":";
                    for (const KarteKiv* card : table.game->karteList())
                        state += std::to_string(card->getOwnerId()) + "/" +
                                 std::to_string(card->getPrevKarte() ? card->getPrevKarte()->getId() : -1) + " ";
                    moves[pass].push_back(state);
                }
            }
            ASSERT_EQ(moves[0].size(), moves[1].size()) << "level " << level << " seed " << seed;
            for (size_t i = 0; i < moves[0].size(); ++i)
                ASSERT_EQ(moves[0][i], moves[1][i]) << "level " << level << " seed " << seed << " step " << i;
        }
}

} // namespace
