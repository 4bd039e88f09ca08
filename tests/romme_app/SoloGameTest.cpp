// A whole solo round played as the user by the mouse alone against three
// computer players: a small scripted player reads its own hand from the model
// only to choose a discard, then acts by clicks on the piles and buttons and
// by drags of the cards at their screen positions.
#include "AppFixture.h"

#include "HumanRommePlayerKiv.h"
#include "KarteKiv.h"
#include "KartenstapelKiv.h"
#include "RommeKiv.h"
#include "SpielParamsMenuKiv.h"

#include <algorithm>

namespace RommeAppTest {

namespace {

struct Point {
    float x, y;
};

class SoloGame : public AppFixture {
protected:
    MouseState& mouse() { return DirectInputInterface::instance().getInputStates().mouse; }
    void moveTo(Point at) {
        mouse().x = at.x;
        mouse().y = at.y;
        mouse().onAxis.emit(mouse(), ACHSE_X);
        pass();
    }
    void clickAt(Point at) {
        moveTo(at);
        mouse().onButtonPressed.emit(mouse(), MB_LEFT);
        pass();
        mouse().onButtonReleased.emit(mouse(), MB_LEFT);
        pass();
    }
    static Point centre(const IntRect& r) { return {(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f}; }
    void drag(Point from, Point to) {
        moveTo(from);
        mouse().onButtonPressed.emit(mouse(), MB_LEFT);
        pass();
        for (int step = 1; step <= 4; ++step)
            moveTo({from.x + (to.x - from.x) * step / 4.0f, from.y + (to.y - from.y) * step / 4.0f});
        pass(25); // the carried cards catch up with the mouse
        mouse().onButtonReleased.emit(mouse(), MB_LEFT);
        pass();
    }
    void settle(RommeKiv& game) {
        for (int rest = 0; rest < 300; ++rest) {
            bool moving = false;
            for (KarteKiv* card : game.karteList()) moving = moving || card->isMoving();
            if (!moving) return;
            pass();
        }
    }
    bool untilUsersTurn(RommeKiv& game) {
        for (int i = 0; i < 4000 && !game.isRoundOver(); ++i) {
            if (game.getCurrentIndex() == 0 && game.getPlayer(0)->isDran()) {
                settle(game);
                return true;
            }
            pass();
        }
        return false;
    }

    // Discards the loneliest non-joker: no partner of its rank or run nearby.
    KarteKiv* pickDiscard(RommePlayerKiv& user) {
        KarteKiv* choice = nullptr;
        int bestScore = -1000;
        std::vector<KarteKiv*> hand = user.getKarten();
        for (KarteKiv* card : hand) {
            if (card->isJoker() || !card->getStapel()) continue;
            int partners = 0;
            for (KarteKiv* other : hand)
                if (other != card && !other->isJoker() &&
                    (other->getRank() == card->getRank() ||
                     (other->getSuit() == card->getSuit() && std::abs(other->getRank() - card->getRank()) <= 2)))
                    ++partners;
            const int score = card->getValue(11) - 20 * partners;
            if (score > bestScore) bestScore = score, choice = card;
        }
        return choice;
    }
};

} // namespace

TEST_F(SoloGame, WholeRoundByMouseToEvaluationNextDealAndStatistics) {
    std::filesystem::create_directories(userFolder);
    writeMarkup(userFolder + "/profile.prf", "<PROFILE ACTIVE_PROFIL=\"Erika\"><PROFIL NAME=\"Erika\"/></PROFILE>");
    runProgram([&](QuendalRommeKiv& running) {
        running.rules().soloCpuPlayers = 3;
        running.rules().soloSpielParams.KI_DIFFICULTY = 0;
        click(L"E_Start");
        RommeKiv& game = *running.getGame();
        ASSERT_EQ(game.getPlayerCount(), 4);
        pass(60);
        auto* user = dynamic_cast<RommePlayerKiv*>(game.getPlayer(0));
        ASSERT_NE(user, nullptr);

        int stockDraws = 0, discardDraws = 0, discards = 0;
        for (int turn = 0; turn < 40 && untilUsersTurn(game); ++turn) {
            // Draw: now and then the discard pile, else the stock.
            if (!user->hasDrawn()) {
                const Point pile = turn % 3 == 1 ? centre(game.getDiscardBounds()) : centre(game.getStockBounds());
                const size_t stockBefore = game.getStock()->getKarten().size();
                clickAt(pile);
                ASSERT_TRUE(user->hasDrawn()) << "turn " << turn;
                if (game.getStock()->getKarten().size() < stockBefore) ++stockDraws;
                else ++discardDraws;
                settle(game);
            }
            KarteKiv* out = pickDiscard(*user);
            ASSERT_NE(out, nullptr);
            const int before = user->getKartenCount();
            drag(centre(out->getBounds(true, false)), centre(game.getDiscardBounds()));
            ASSERT_EQ(user->getKartenCount(), before - 1) << "turn " << turn;
            ++discards;
        }
        for (int i = 0; i < 6000 && !game.isRoundOver(); ++i) pass();
        settle(game);
        pass(100);

        EXPECT_GT(stockDraws, 0);
        EXPECT_GT(discardDraws, 0);
        EXPECT_GT(discards, 0);
        ASSERT_TRUE(game.isRoundOver());
        EXPECT_EQ(activeMenu(), L"AUSWERTUNGSMENUE");
        const std::wstring evaluation = labelText(L"A_AuswertungsLabel");
        EXPECT_EQ(std::count(evaluation.begin(), evaluation.end(), L'\n'), 4) << wideToUtf8(evaluation);

        click(L"A_WeiterButton");
        EXPECT_FALSE(game.isRoundOver());
        EXPECT_EQ(activeMenu(), L"INGAMEMENU");
        pass(30);
        click(L"PB_BeendenButton");
        EXPECT_EQ(activeMenu(), L"HAUPTMENU");
        click(L"H_Statistik");
        EXPECT_EQ(activeMenu(), L"STATISITKEN_MENU");
        EXPECT_NE(labelText(L"ST_StatsLabel").find(L"Erika"), std::wstring::npos);
    });
}

} // namespace RommeAppTest
