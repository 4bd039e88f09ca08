// A seeded round of four human seats, each played by a scripted user through
// mouse events only: the first seat draws by click, builds sets loose beside
// its hand, lays them out, lays off and discards; the other three draw and
// discard by mouse. The mouse reaches every seat as at an online table where
// each user sits at another machine: the seats not on turn are remote here
// and must ignore it. The round ends with the first seat going out, and every
// event keeps each card in one place and every turn ends with a valid table.
#include "HumanRommePlayerKiv.h"
#include "ProfilKiv.h"
#include "Random.h"
#include "StyleKiv.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class ScriptedRound {
public:
    explicit ScriptedRound(unsigned seed) {
        Velkor::kissSeed(seed);
        GameParams params;
        params.MIN_PUNKTE_FUER_RAUS = 0;
        game.setGameParams(params);
        game.setOnline(true);
        game.setHost(true);
        game.createPlayers(4, 0);
        for (int i = 0; i < 4; ++i)
            game.getPlayer(i)->setNetPlayer(true);
        for (int i = 0; i < 4; ++i) {
            profiles.push_back(new ProfilKiv(L"S" + std::to_wstring(i)));
            game.getPlayer(i)->setProfil(profiles.back());
        }
        game.clearRoundStarted();
        game.newRound(true);
        game.setRoundStarted();
        game.setRunning(true);
        human = static_cast<HumanRommePlayerKiv*>(game.getPlayer(0));
    }
    ~ScriptedRound() {
        for (ProfilKiv* profile : profiles)
            profile->decRefCount();
    }

    void settle() {
        for (int i = 0; i < 2; ++i) {
            game.update(0.01f);
            game.arrangeHandKarten();
        }
    }
    bool placesHold() {
        std::map<KarteKiv*, int> seen;
        std::vector<KartenstapelKiv*> piles{game.getStock(), game.getDiscardPile(), game.getFinishedPile()};
        for (int i = 0; i < game.getPlayerCount(); ++i)
            piles.push_back(game.getPlayer(i)->getHandPile());
        for (KartenstapelKiv* pile : piles)
            for (KarteKiv* card : pile->karteList())
                if (++seen[card] > 1 || card->getStapel() != pile)
                    return false;
        for (KarteKiv* card : game.karteList()) {
            if (seen[card] != (card->getStapel() ? 1 : 0))
                return false;
            if (card->getNextKarte() && card->getNextKarte()->getPrevKarte() != card)
                return false;
        }
        return true;
    }
    // One mouse gesture; the places are checked after each event.
    void press(D3DXVECTOR2 at) {
        game.onMouseDown({at.x, at.y}, 0);
        ASSERT_TRUE(placesHold());
    }
    void release(D3DXVECTOR2 at) {
        game.onMouseMove({at.x, at.y});
        ASSERT_TRUE(placesHold());
        game.onMouseUp({at.x, at.y}, 0);
        ASSERT_TRUE(placesHold());
        settle();
    }
    // The strip of a hand card the next card leaves free: its left edge,
    // the top edge in a side seat's hand running downwards.
    D3DXVECTOR2 grabPoint(KarteKiv* card) {
        const IntRect bounds = card->getBounds(true, false);
        if (card->isVertical())
            return {card->getPosition(true).x, static_cast<float>(bounds.top) + 6.0f};
        return {static_cast<float>(bounds.left) + 6.0f, card->getPosition(true).y};
    }
    // The user at the seat on turn is the only one whose mouse counts here.
    void seatUserOnTurn() {
        for (int i = 0; i < game.getPlayerCount(); ++i)
            game.getPlayer(i)->setRemote(game.getPlayer(i) != game.getCurrentPlayer());
    }
    bool drag(KarteKiv* card, D3DXVECTOR2 to) {
        settle();
        const D3DXVECTOR2 grab = grabPoint(card);
        press(grab);
        auto* user = static_cast<HumanRommePlayerKiv*>(game.getCurrentPlayer());
        if (user->getPickedKarte() != card) {
            if (user->getPickedKarte())
                release(grab);
            return false;
        }
        release(to + (grab - card->getPosition(true)));
        return true;
    }

    // A place on the table where a new group of three touches no card.
    D3DXVECTOR2 freeSpot() {
        const IntRect area = game.getTableArea();
        for (int y = area.top + 90; y + 90 < area.bottom; y += 20)
            for (int x = area.left + 90; x + 190 < area.right; x += 20) {
                const IntRect wanted{x - 90, y - 90, x + 190, y + 90};
                auto touches = [&](const IntRect& b) {
                    return b.left < wanted.right && b.right > wanted.left && b.top < wanted.bottom && b.bottom > wanted.top;
                };
                bool free = !touches(game.getStockBounds()) && !touches(game.getDiscardBounds());
                for (KarteKiv* card : game.karteList()) {
                    if (card->getStapel() || card->getOwnerId() != -1)
                        continue;
                    if (touches(card->getBounds(true, false)))
                        free = false;
                }
                if (free)
                    return {static_cast<float>(x), static_cast<float>(y)};
            }
        ADD_FAILURE() << "the table is full";
        return {0, 0};
    }

    std::vector<KarteKiv*> hand() {
        return human->getHandPile()->getKarten();
    }

    // A set of three in the hand: natural cards of one rank in three suits.
    std::vector<KarteKiv*> findSet() {
        std::map<int, std::vector<KarteKiv*>> byRank;
        for (KarteKiv* card : hand())
            if (!card->isJoker()) {
                auto& cards = byRank[card->getRank()];
                if (std::none_of(cards.begin(), cards.end(), [&](KarteKiv* c) { return c->getSuit() == card->getSuit(); }))
                    cards.push_back(card);
            }
        for (auto& [rank, cards] : byRank)
            if (cards.size() >= 3 && hand().size() > 3)
                return {cards[0], cards[1], cards[2]};
        // a pair and a joker
        for (KarteKiv* joker : hand())
            if (joker->isJoker())
                for (auto& [rank, cards] : byRank)
                    if (cards.size() == 2 && hand().size() > 3)
                        return {cards[0], cards[1], joker};
        return {};
    }

    void humanTurn(int& melds) {
        settle();
        const D3DXVECTOR2 stock = game.getStock()->getTopKarte()->getPosition(true);
        press(stock);
        release(stock);
        ASSERT_TRUE(human->hasDrawn());
        const float handY = human->getHandPile()->getPosition(true).y;
        const D3DXVECTOR2 park(760.0f, handY);
        for (std::vector<KarteKiv*> set = findSet(); !set.empty(); set = findSet()) {
            ASSERT_TRUE(drag(set[0], park));
            ASSERT_TRUE(drag(set[1], set[0]->getPosition(true) + D3DXVECTOR2(20.0f, 0.0f)));
            ASSERT_TRUE(drag(set[2], set[1]->getPosition(true) + D3DXVECTOR2(20.0f, 0.0f)));
            ASSERT_EQ(set[0]->getNextKarte(), set[1]);
            ASSERT_TRUE(drag(set[0], freeSpot()));
            ASSERT_TRUE(set[0]->isMarked()) << "a set of three is laid";
            ++melds;
        }
        // lay off what fits a table meld's end, keeping a card to discard
        bool laid = true;
        while (laid && hand().size() > 1) {
            laid = false;
            for (KarteKiv* card : hand()) {
                if (card->isJoker())
                    continue;
                for (KarteKiv* table : game.karteList()) {
                    if (!table->isMarked() || table->getStapel() || table->getNextKarte())
                        continue;
                    std::vector<KarteKiv*> group;
                    table->getGroupKarten(group);
                    const bool sameRank = std::all_of(group.begin(), group.end(), [&](KarteKiv* c) {
                        return c->getRank() == card->getRank() && c->getSuit() != card->getSuit();
                    });
                    if (!sameRank || group.size() >= 4)
                        continue;
                    ASSERT_TRUE(drag(card, table->getPosition(true) + D3DXVECTOR2(20.0f, 0.0f)));
                    laid = card->isMarked();
                    break;
                }
                if (laid)
                    break;
            }
        }
        // discard the highest card that has no partner of its rank
        std::vector<KarteKiv*> cards = hand();
        ASSERT_FALSE(cards.empty());
        auto score = [&](KarteKiv* card) {
            const int partners = static_cast<int>(std::count_if(cards.begin(), cards.end(), [&](KarteKiv* c) {
                return c != card && c->getRank() == card->getRank();
            }));
            return card->getValue(11) - 100 * partners - (card->isJoker() ? 1000 : 0);
        };
        KarteKiv* worst = *std::max_element(cards.begin(), cards.end(),
                                            [&](KarteKiv* a, KarteKiv* b) { return score(a) < score(b); });
        ASSERT_TRUE(drag(worst, game.getDiscardPile()->getPosition(true)));
        ASSERT_EQ(worst->getStapel(), game.getDiscardPile());
    }

    // Draw by a click on the stock, discard the highest card by dragging it
    // onto the discard pile; the seats not on turn hear every event too.
    void mouseTurn() {
        settle();
        auto* user = static_cast<HumanRommePlayerKiv*>(game.getCurrentPlayer());
        std::vector<int> others;
        for (int i = 0; i < game.getPlayerCount(); ++i)
            others.push_back(game.getPlayer(i)->getKartenCount());
        const D3DXVECTOR2 stock = game.getStock()->getTopKarte()->getPosition(true);
        press(stock);
        release(stock);
        ASSERT_TRUE(user->hasDrawn());
        for (int i = 0; i < game.getPlayerCount(); ++i)
            if (game.getPlayer(i) != user)
                EXPECT_EQ(game.getPlayer(i)->getKartenCount(), others[i]) << "a remote seat took a card";
        std::vector<KarteKiv*> cards = user->getHandPile()->getKarten();
        ASSERT_FALSE(cards.empty());
        KarteKiv* highest = *std::max_element(cards.begin(), cards.end(),
                                              [](KarteKiv* a, KarteKiv* b) { return a->getValue(11) < b->getValue(11); });
        ASSERT_TRUE(drag(highest, game.getDiscardPile()->getPosition(true)));
        ASSERT_EQ(highest->getStapel(), game.getDiscardPile());
        ASSERT_TRUE(user->isTurnFinishedFlag());
    }

    RommeKiv game;
    std::vector<ProfilKiv*> profiles;
    HumanRommePlayerKiv* human = nullptr;
};

struct Ending : sigslot::has_slots {
    int rounds = 0;
    void onRoundOver(GameKiv&, std::vector<PlayerKiv*>) { ++rounds; }
};

} // namespace

TEST(ScriptedRound, FourSeatsPlayedByMouseEndWithTheFirstGoingOut) {
    StyleManagerKiv& registry = StyleManagerKiv::instance();
    registry.clear();
    Velkor::XMLNode styles;
    ASSERT_TRUE(Velkor::loadXMLNode(
        styles,
        L"<STYLES><STYLE NAME=\"Jump\"><SPEEDS ANORDNENSPEED=\"0\" ANORDNENSPEED_SWAP=\"0\" ANORDNENSPEED_MOVE=\"0\" "
        L"ANORDNENSPEED_MOVE_KI=\"0\" ANORDNENSPEED_UNDO=\"0\" ANORDNENSPEED_SCALE=\"0\"/></STYLE></STYLES>",
        1));
    registry.loadStyles(styles);
    bool ended = false;
    // a bounded search over seeds: the first round that ends is checked
    for (unsigned seed = 1; seed <= 8 && !ended; ++seed) {
        ScriptedRound round(seed);
        Ending ending;
        round.game.roundOver.connect(&ending, &Ending::onRoundOver);
        int melds = 0;
        for (int turn = 0; turn < 240 && !round.game.isRoundOver(); ++turn) {
            round.seatUserOnTurn();
            if (round.game.getCurrentPlayer() == round.human)
                round.humanTurn(melds);
            else
                round.mouseTurn();
            if (::testing::Test::HasFatalFailure())
                return;
            round.game.update(0.01f);
            ASSERT_TRUE(round.placesHold());
            if (!round.game.isRoundOver())
                ASSERT_TRUE(round.game.checkTable()) << "each turn ends with a valid table";
        }
        if (!round.game.isRoundOver())
            continue;
        ended = true;
        EXPECT_EQ(ending.rounds, 1);
        EXPECT_EQ(round.human->getTotal(), 0);
        EXPECT_EQ(round.human->getProfil()->getGewonnen(), 1);
        for (int i = 1; i < 4; ++i) {
            auto* other = static_cast<RommePlayerKiv*>(round.game.getPlayer(i));
            other->collectKarten();
            int sum = 0;
            for (KarteKiv* card : other->getKarten())
                sum += card->getValue(11);
            EXPECT_EQ(other->getTotal(), sum);
            EXPECT_EQ(other->getProfil()->getStrafpunkte(), sum);
            EXPECT_EQ(other->getProfil()->getGespielteSpiele(), 1);
            EXPECT_EQ(other->getProfil()->getGewonnen(), 0);
        }
    }
    EXPECT_TRUE(ended) << "no seeded round ended within the bound";
    registry.clear();
}
