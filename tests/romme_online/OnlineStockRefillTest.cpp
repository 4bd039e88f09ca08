// Draws the game makes during a round on every machine by itself: the stock
// refilled from the discard pile must come out in the same order everywhere,
// however much each machine's screen has drawn from the engine's generator.
#include "CardInvariants.h"
#include "OnlineTable.h"

using namespace onlinetest;
using namespace Velkor;

namespace {

struct OnlineStockRefill : OnlineFixture {
    Machine host{'1', "Tisch", true};
    Machine anna{'2', "Anna", false};
    std::vector<Machine*> machines{&host, &anna};

    void SetUp() override {
        OnlineFixture::SetUp();
        // One deck of two suits, no jokers: 26 cards, 15 left in the stock.
        GameParams& rules = host.controller->onlineSpielParams;
        rules.ANZ_DECKS = 1;
        rules.ANZ_JOKER = 0;
        rules.FARBE_MAX = 1;
        rules.ANZ_STARTKARTEN = 5;
        rules.MIN_PUNKTE_FUER_RAUS = 0;
        online(*host.socket);
        join(host, anna, L"Anna");
        ASSERT_TRUE(host.controller->startGame(2024, L"Gastgeber", nullptr));
        ASSERT_TRUE(pump([&] { return host.playStarts == 1 && anna.playStarts == 1; }));
        for (Machine* m : machines) m->game.clearChangedKarten();
    }

    void playTurn(int turn) {
        const int played = playDrawAndDiscard(machines);
        ASSERT_GE(played, 0);
        const int next = (played + 1) % host.game.getPlayerCount();
        ASSERT_TRUE(pump([&] {
            // Each screen animates at its own pace between the machines' frames.
            for (int frame = 0; frame <= turn % 3; ++frame) kissRandom();
            for (Machine* m : machines) m->game.update(0.016f);
            for (Machine* m : machines)
                if (m->game.getCurrentIndex() != next) return false;
            return pileContents(anna.game) == pileContents(host.game);
        }, 2000));
    }
};

} // namespace

TEST_F(OnlineStockRefill, RefilledStockAgreesOnEveryMachine) {
    const size_t cardCount = host.game.karteList().size();
    ASSERT_EQ(cardCount, 26u);
    ASSERT_EQ(host.game.getStock()->size(), 15u);
    bool refilled = false;
    for (int turn = 0; turn < 20; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        const size_t stockBefore = host.game.getStock()->size();
        ASSERT_NO_FATAL_FAILURE(playTurn(turn));
        const size_t stockAfter = host.game.getStock()->size();
        if (stockAfter > stockBefore) {
            refilled = true;
            // Every discard but the top one went back, shuffled alike.
            EXPECT_EQ(host.game.getDiscardPile()->size(), 1u);
            EXPECT_GT(stockAfter, 10u);
        }
        EXPECT_EQ(pileContents(anna.game), pileContents(host.game));
        for (Machine* m : machines) EXPECT_TRUE(cardsWhole(m->game, cardCount));
    }
    EXPECT_TRUE(refilled);
}
