// A whole solo round played as the user by the mouse alone against three
// computer players: a small scripted player reads its own hand from the model
// only to choose a discard, then acts by clicks on the piles and buttons and
// by drags of the cards at their screen positions.
#include "TableMouse.h"

#include "HumanRommePlayerKiv.h"
#include "KarteKiv.h"
#include "KartenstapelKiv.h"
#include "RommeKiv.h"
#include "SpielParamsMenuKiv.h"
#include "Random.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace RommeAppTest {

namespace {

class SoloGame : public TableMouse {
protected:
    // Three easy computer players and a deal that gives the user a joker and
    // a run worth a first meld, seeded here so that what menus and drawers
    // drew before the start does not change it; the deal has settled.
    RommeKiv& startDealWithJokerAndRun(QuendalRommeKiv& running) {
        running.rules().soloCpuPlayers = 3;
        running.rules().soloSpielParams.KI_DIFFICULTY = 0;
        constexpr unsigned dealWithJokerAndRun = 6;
        Velkor::kissSeed(dealWithJokerAndRun);
        click(L"E_Start");
        RommeKiv& game = *running.getGame();
        pass(60);
        return game;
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

    // A first meld the hand allows: three naturals in a run with a joker at
    // one end standing for a natural the hand also holds, worth 40 or more.
    struct MeldPlan {
        std::vector<KarteKiv*> naturals; // in run order
        KarteKiv* joker = nullptr;
        KarteKiv* standIn = nullptr; // the natural the joker stands for
    };
    static int valueOfRank(int rank) { return rank <= 8 ? rank + 2 : (rank == 12 ? 11 : 10); }
    static std::optional<MeldPlan> findMeldPlan(RommePlayerKiv& user) {
        const std::vector<KarteKiv*> hand = user.getKarten();
        KarteKiv* joker = nullptr;
        for (KarteKiv* card : hand)
            if (card->isJoker()) joker = card;
        if (!joker) return std::nullopt;
        auto find = [&](int rank, int suit, const std::vector<KarteKiv*>& taken) -> KarteKiv* {
            for (KarteKiv* card : hand)
                if (!card->isJoker() && card->getRank() == rank && card->getSuit() == suit &&
                    std::find(taken.begin(), taken.end(), card) == taken.end())
                    return card;
            return nullptr;
        };
        for (int suit = 0; suit < 4; ++suit)
            for (int low = 0; low + 2 <= 12; ++low) {
                std::vector<KarteKiv*> run;
                for (int rank = low; rank <= low + 2; ++rank)
                    if (KarteKiv* card = find(rank, suit, run)) run.push_back(card);
                if (run.size() != 3) continue;
                const int three = valueOfRank(low) + valueOfRank(low + 1) + valueOfRank(low + 2);
                for (int end : {low + 3, low - 1}) {
                    if (end < 0 || end > 12 || three + valueOfRank(end) < 40) continue;
                    if (KarteKiv* standIn = find(end, suit, run)) return MeldPlan{run, joker, standIn};
                }
            }
        return std::nullopt;
    }

    // Waiting for a meld: keep jokers and cards with partners, give the lowest lonely card.
    KarteKiv* pickCollectingDiscard(RommePlayerKiv& user) {
        KarteKiv* choice = nullptr;
        int bestScore = 1000;
        const std::vector<KarteKiv*> hand = user.getKarten();
        for (KarteKiv* card : hand) {
            if (card->isJoker() || !card->getStapel()) continue;
            int partners = 0;
            for (KarteKiv* other : hand)
                if (other != card && !other->isJoker() && other->getSuit() == card->getSuit() &&
                    std::abs(other->getRank() - card->getRank()) <= 2)
                    ++partners;
            const int score = card->getValue(11) + 30 * partners;
            if (score < bestScore) bestScore = score, choice = card;
        }
        return choice;
    }

};

} // namespace

TEST_F(SoloGame, WholeRoundByMouseToEvaluationNextDealAndStatistics) {
    writeProfile("Erika");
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

TEST_F(SoloGame, FirstMeldLayOffJokerExchangeUndoAndHandCommandsByMouseToTheEvaluation) {
    writeProfile("Erika");
    runProgram([&](QuendalRommeKiv& running) {
        RommeKiv& game = startDealWithJokerAndRun(running);
        ASSERT_EQ(game.getPlayerCount(), 4);
        auto* user = dynamic_cast<RommePlayerKiv*>(game.getPlayer(0));
        ASSERT_NE(user, nullptr);
        const int minimum = game.gameParams().MIN_PUNKTE_FUER_RAUS;

        bool melded = false, exchanged = false, laidOff = false;
        for (int turn = 0; turn < 40 && untilUsersTurn(game); ++turn) {
            if (!user->hasDrawn()) {
                clickAt(centre(game.getStockBounds()));
                ASSERT_TRUE(user->hasDrawn()) << "turn " << turn;
                settle(game);
            }
            std::optional<MeldPlan> plan = melded ? std::nullopt : findMeldPlan(*user);
            if (plan) {
                std::vector<KarteKiv*> meld = plan->naturals;
                // Sort, Split and Arrange on a loose group first.
                buildGroup(game, *user, meld);
                KarteKiv* firstBefore = meld.front()->getFirstKarte();
                click(L"I_ButtonSort_Hori");
                settle(game);
                EXPECT_NE(meld.front()->getFirstKarte(), firstBefore) << "Sort turns the group round";
                EXPECT_TRUE(linked(meld));
                click(L"I_ButtonSplit_Hori");
                settle(game);
                for (KarteKiv* card : meld) EXPECT_EQ(groupSize(card), 1u) << "Split parts the group";
                click(L"I_ButtonArrange_Hori");
                settle(game);
                for (KarteKiv* card : meld) EXPECT_EQ(card->getStapel(), user->getHandPile()) << "Arrange takes it back";

                // The meld with the joker at the end the stand-in belongs to.
                const bool jokerLast = plan->standIn->getRank() > meld.back()->getRank();
                std::vector<KarteKiv*> withJoker = meld;
                if (jokerLast) withJoker.push_back(plan->joker);
                else withJoker.insert(withJoker.begin(), plan->joker);
                for (int attempt = 0; attempt < 2; ++attempt) {
                    buildGroup(game, *user, withJoker);
                    layOnTable(game, withJoker.front());
                    for (KarteKiv* card : withJoker) ASSERT_TRUE(card->isMarked()) << "laid, attempt " << attempt;
                    EXPECT_TRUE(user->hasComeOut());
                    EXPECT_GE(withJoker.front()->getMeldValue(true, 11, false), minimum);
                    if (attempt == 1) break;
                    // Undo takes the meld back into the hand.
                    click(L"I_ButtonUndo_Hori");
                    settle(game);
                    for (KarteKiv* card : withJoker) ASSERT_FALSE(card->isMarked()) << "undone";
                    EXPECT_FALSE(user->hasComeOut());
                }
                melded = true;

                // The stand-in dropped on the joker takes its place.
                const IntRect jokerBox = plan->joker->getBounds(true, false);
                dragCardTo(plan->standIn, centre(jokerBox));
                settle(game);
                EXPECT_TRUE(plan->standIn->isMarked());
                EXPECT_TRUE(plan->standIn->isInGroup(meld.front()));
                EXPECT_FALSE(plan->joker->isInGroup(meld.front()));
                exchanged = plan->standIn->isMarked() && !plan->joker->isInGroup(meld.front());

                // The freed joker laid off at the meld's end on its own side.
                // The joker is a table card: while carried, the table's layout
                // keeps the groups of its row in order of their middles, so
                // it is laid off on the side it comes from.
                const size_t before = groupSize(meld.front());
                const Point jokerAt = centre(plan->joker->getBounds(true, false));
                const bool fromLeft = jokerAt.x < meld.front()->getGroupCentre().x;
                const IntRect endBox = fromLeft ? meld.front()->getFirstKarte()->getBounds(true, false)
                                                : meld.front()->getLastKarte()->getBounds(true, false);
                drag(jokerAt, {fromLeft ? endBox.left + 10.0f : endBox.right - 10.0f, (endBox.top + endBox.bottom) / 2.0f});
                settle(game);
                EXPECT_EQ(groupSize(meld.front()), before + 1) << "laid off";
                EXPECT_TRUE(plan->joker->isInGroup(meld.front()));
                laidOff = groupSize(meld.front()) == before + 1;
            }
            KarteKiv* out = melded ? pickDiscard(*user) : pickCollectingDiscard(*user);
            if (!out) break; // the user went out
            const int before = user->getKartenCount();
            drag(grip(out), centre(game.getDiscardBounds()));
            ASSERT_EQ(user->getKartenCount(), before - 1) << "turn " << turn;
        }
        for (int i = 0; i < 6000 && !game.isRoundOver(); ++i) pass();
        settle(game);
        pass(100);

        EXPECT_TRUE(melded);
        EXPECT_TRUE(exchanged);
        EXPECT_TRUE(laidOff);
        ASSERT_TRUE(game.isRoundOver());
        EXPECT_EQ(activeMenu(), L"AUSWERTUNGSMENUE");
        // One line for every player: name, the hand's penalty, the total.
        const std::wstring evaluation = labelText(L"A_AuswertungsLabel");
        int winners = 0;
        for (int seat = 0; seat < game.getPlayerCount(); ++seat) {
            auto* player = dynamic_cast<RommePlayerKiv*>(game.getPlayer(seat));
            ASSERT_NE(player, nullptr);
            int penalty = 0;
            for (KarteKiv* card : player->getKarten()) penalty += card->isJoker() ? 20 : valueOfRank(card->getRank());
            winners += player->getKartenCount() == 0;
            const std::wstring line = player->getName() + L": " + std::to_wstring(penalty) + L" Strafpunkte, insgesamt " +
                                      std::to_wstring(player->getTotal()) + L"\n";
            EXPECT_NE(evaluation.find(line), std::wstring::npos) << wideToUtf8(line) << wideToUtf8(evaluation);
        }
        EXPECT_EQ(winners, 1);
        EXPECT_EQ(std::count(evaluation.begin(), evaluation.end(), L'\n'), 4) << wideToUtf8(evaluation);
    });
}

// The joker a natural card takes the place of comes free clear of every
// card on the table, whether the table is arranged by the program or left
// as the user lays it.
TEST_F(SoloGame, FreedJokerComesFreeInViewWithAndWithoutAutomaticArranging) {
    for (const bool arranged : {false, true}) {
        SCOPED_TRACE(arranged ? "arranged" : "as laid");
        writeProfile("Erika", std::string(" AUTOLAYOUTCARDS=\"") + (arranged ? "1" : "0") + "\"");
        bool exchanged = false;
        runProgram([&](QuendalRommeKiv& running) {
            RommeKiv& game = startDealWithJokerAndRun(running);
            auto* user = dynamic_cast<RommePlayerKiv*>(game.getPlayer(0));
            ASSERT_NE(user, nullptr);
            for (int turn = 0; turn < 40 && !exchanged && untilUsersTurn(game); ++turn) {
                if (!user->hasDrawn()) {
                    clickAt(centre(game.getStockBounds()));
                    settle(game);
                }
                if (std::optional<MeldPlan> plan = findMeldPlan(*user)) {
                    std::vector<KarteKiv*> meld = plan->naturals;
                    if (plan->standIn->getRank() > meld.back()->getRank()) meld.push_back(plan->joker);
                    else meld.insert(meld.begin(), plan->joker);
                    buildGroup(game, *user, meld);
                    layOnTable(game, meld.front());
                    ASSERT_TRUE(plan->joker->isMarked());
                    dragCardTo(plan->standIn, centre(plan->joker->getBounds(true, false)));
                    settle(game);
                    pass(50);
                    ASSERT_FALSE(plan->joker->isInGroup(plan->standIn)) << "exchanged";
                    exchanged = true;
                    const IntRect joker = plan->joker->getBounds(true, false);
                    const IntRect table = game.getTableArea();
                    EXPECT_TRUE(joker.left >= table.left && joker.right <= table.right && joker.top >= table.top &&
                                joker.bottom <= table.bottom);
                    for (KarteKiv* card : game.karteList()) {
                        if (card == plan->joker || card->getStapel()) continue;
                        const IntRect other = card->getBounds(true, false);
                        const bool overlaps = other.left < joker.right && joker.left < other.right &&
                                              other.top < joker.bottom && joker.top < other.bottom;
                        EXPECT_FALSE(overlaps) << "card " << card->getId() << " lies on the freed joker";
                    }
                    break;
                }
                KarteKiv* out = pickCollectingDiscard(*user);
                ASSERT_NE(out, nullptr);
                drag(grip(out), centre(game.getDiscardBounds()));
            }
        });
        EXPECT_TRUE(exchanged);
    }
}

} // namespace RommeAppTest
