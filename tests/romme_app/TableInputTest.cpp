// The table by the mouse alone, through the program's routing of the mouse
// to the GUI and the cards: the user discards by dragging a hand card onto
// the discard pile, draws by clicking the discard pile and the stock, and the
// computer player takes its turns in between.
#include "AppFixture.h"

#include "HumanRommePlayerKiv.h"
#include "RommeKiv.h"
#include "SpielParamsMenuKiv.h"

namespace RommeAppTest {

namespace {
class TableInput : public AppFixture {
protected:
    MouseState& mouse() { return DirectInputInterface::instance().getInputStates().mouse; }
    void moveTo(float x, float y) {
        mouse().x = x;
        mouse().y = y;
        mouse().onAxis.emit(mouse(), ACHSE_X);
        pass();
    }
    void press(float x, float y) {
        moveTo(x, y);
        mouse().onButtonPressed.emit(mouse(), MB_LEFT);
        pass();
    }
    void release() {
        mouse().onButtonReleased.emit(mouse(), MB_LEFT);
        pass();
    }
    static float centreX(const IntRect& r) { return (r.left + r.right) / 2.0f; }
    static float centreY(const IntRect& r) { return (r.top + r.bottom) / 2.0f; }

    // The user's topmost hand card that is no joker.
    static KarteKiv* topHandCard(RommeKiv& game) {
        const std::vector<KarteKiv*> order = game.getDrawOrderKarten();
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if ((*it)->getStapel() == game.getPlayer(0)->getHandPile() && !(*it)->isJoker()) return *it;
        return nullptr;
    }
    // Lets a drawn card arrive in the hand: moving cards cannot be picked up.
    void settleHand(RommeKiv& game) {
        for (int rest = 0; rest < 500; ++rest) {
            bool moving = false;
            for (KarteKiv* card : game.getPlayer(0)->getHandPile()->getKarten()) moving = moving || card->isMoving();
            if (!moving) return;
            pass();
        }
    }
    // Drags the card by its centre onto the discard pile, in steps.
    void discardByDrag(RommeKiv& game, KarteKiv* card) {
        const IntRect from = card->getBounds(true, false);
        press(centreX(from), centreY(from));
        const IntRect to = game.getDiscardBounds();
        for (int step = 1; step <= 4; ++step)
            moveTo(centreX(from) + (centreX(to) - centreX(from)) * step / 4.0f,
                   centreY(from) + (centreY(to) - centreY(from)) * step / 4.0f);
        pass(30); // the carried card catches up with the mouse
        release();
    }
    // Runs until it is the user's turn again; false when that takes too long.
    bool untilUsersTurn(RommeKiv& game) {
        for (int i = 0; i < 3000 && !game.isRoundOver(); ++i) {
            if (game.getCurrentIndex() == 0 && game.getPlayer(0)->isDran()) {
                // Moving cards cannot be taken: the computer's discard comes to rest first.
                for (int rest = 0; rest < 500; ++rest) {
                    KarteKiv* top = game.getDiscardPile()->getTopKarte();
                    if (!top || !top->isMoving()) return true;
                    pass();
                }
                return false;
            }
            pass();
        }
        return false;
    }
};
} // namespace

TEST_F(TableInput, DiscardByDragAndDrawFromBothPilesByClicks) {
    std::filesystem::create_directories(userFolder);
    writeMarkup(userFolder + "/profile.prf", "<PROFILE ACTIVE_PROFIL=\"Erika\"><PROFIL NAME=\"Erika\"/></PROFILE>");
    runProgram([&](QuendalRommeKiv& running) {
        running.rules().soloCpuPlayers = 1;
        click(L"E_Start");
        RommeKiv& game = *running.getGame();
        ASSERT_EQ(game.getPlayerCount(), 2);
        pass(60); // the deal settles
        ASSERT_TRUE(untilUsersTurn(game));
        auto* user = dynamic_cast<RommePlayerKiv*>(game.getPlayer(0));
        ASSERT_NE(user, nullptr);

        // The opener starts without drawing: a discard ends the turn.
        if (!user->hasDrawn()) {
            press(centreX(game.getStockBounds()), centreY(game.getStockBounds()));
            release();
        }
        ASSERT_TRUE(user->hasDrawn());
        settleHand(game);
        const int before = user->getKartenCount();
        KarteKiv* first = topHandCard(game);
        ASSERT_NE(first, nullptr);
        discardByDrag(game, first);
        EXPECT_EQ(user->getKartenCount(), before - 1);
        EXPECT_NE(game.getCurrentIndex(), 0);

        // Next turn: the computer's discard is taken by a click on the pile.
        ASSERT_TRUE(untilUsersTurn(game));
        KarteKiv* offered = game.getDiscardPile()->getTopKarte();
        ASSERT_NE(offered, nullptr);
        const int inHand = user->getKartenCount();
        press(centreX(game.getDiscardBounds()), centreY(game.getDiscardBounds()));
        release();
        EXPECT_TRUE(user->hasDrawn());
        EXPECT_EQ(user->getKartenCount(), inHand + 1);
        EXPECT_EQ(offered->getStapel(), user->getHandPile());
        settleHand(game);
        discardByDrag(game, topHandCard(game));
        EXPECT_NE(game.getCurrentIndex(), 0);

        // And the stock.
        ASSERT_TRUE(untilUsersTurn(game));
        const size_t stock = game.getStock()->getKarten().size();
        press(centreX(game.getStockBounds()), centreY(game.getStockBounds()));
        release();
        EXPECT_TRUE(user->hasDrawn());
        EXPECT_EQ(game.getStock()->getKarten().size(), stock - 1);
    });
}

} // namespace RommeAppTest
