// Card mirroring: hand coordinates per seat, a client's card arriving in the
// right hand on every machine, and the throttle of one card per 0.1 s.
#include "MeldRules.h"
#include "OnlineTable.h"

#include <cmath>

using namespace onlinetest;
using namespace Velkor;

namespace {

struct OnlineCardMirror : OnlineFixture {
    Machine host{'1', "Tisch", true};
    Machine anna{'2', "Anna", false};
    Machine bert{'3', "Bert", false};

    void SetUp() override {
        OnlineFixture::SetUp();
        host.controller->onlineSpielParams.MIN_SIZE_STAPEL_TISCH = 2;
        online(*host.socket);
        join(host, anna, L"Anna");
        join(host, bert, L"Bert");
        // Bert (third in the host's list) opens: the table is his to lay on.
        for (uint32_t seed = 1;; ++seed) {
            kissSeed(seed);
            if ((kissRandom() & 3) % 3 == 2) {
                kissSeed(seed);
                break;
            }
        }
        ASSERT_TRUE(host.controller->startGame(321, L"Gastgeber", nullptr));
        ASSERT_TRUE(pump([&] { return host.playStarts == 1 && anna.playStarts == 1 && bert.playStarts == 1; }));
        for (Machine* m : {&host, &anna, &bert}) m->game.clearChangedKarten();
    }
    void tick(float seconds) {
        for (Machine* m : {&host, &anna, &bert}) m->controller->update(seconds);
    }
    static bool near(float a, float b) { return std::fabs(a - b) < 0.01f; }
};

} // namespace

TEST_F(OnlineCardMirror, HandCoordinatesRoundTripOnEverySeat) {
    const float points[][2] = {{0.5f, 0.9f}, {0.1f, 0.1f}, {0.95f, 0.4f}, {0.3f, 0.65f}};
    for (Machine* m : {&host, &anna}) {
        for (unsigned seat = 0; seat < 3; ++seat)
            for (const auto& point : points) {
                float u, v, x, y;
                ASSERT_TRUE(screenToHandCoords(m->game, point[0], point[1], seat, u, v));
                ASSERT_TRUE(handToScreenCoords(m->game, u, v, seat, x, y));
                EXPECT_TRUE(near(x, point[0]) && near(y, point[1])) << "seat " << seat;
            }
        float x = 1, y = 1;
        EXPECT_TRUE(handToScreenCoords(m->game, 0.5f, 0.5f, 4, x, y));
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
    }
}

TEST_F(OnlineCardMirror, AClientsCardLandsInItsOwnersHandEverywhere) {
    // Three players: the host is player 0, Anna player 2 (left at the host),
    // Bert player 1 (top at the host, left at Anna's).
    PlayerKiv* bertSelf = bert.game.findLocalNetPlayer();
    ASSERT_NE(bertSelf, nullptr);
    const int bertId = bertSelf->getPlayerId();
    ASSERT_EQ(bertId, 1);
    EXPECT_EQ(bertSelf->getSeat(), 0);
    EXPECT_EQ(host.game.findPlayerById(bertId)->getSeat(), 1);
    EXPECT_EQ(anna.game.findPlayerById(bertId)->getSeat(), 2);

    // Bert takes a card out of his hand pile and drops it inside his hand.
    KarteKiv* card = bertSelf->getHandPile()->karteList().front();
    bertSelf->getHandPile()->removeKarte(card);
    const FloatRectLRTB& hand = bertSelf->getHandRect();
    const D3DXVECTOR2 target{hand.left + 0.3f * (hand.right - hand.left), hand.bottom - 0.2f * (hand.bottom - hand.top)};
    card->setMoveTarget(target, 0.0f);
    bert.game.getChangedKarten()->push_back(card);
    float u, v;
    ASSERT_TRUE(screenToHandCoords(bert.game, target.x / 1024.0f, target.y / 768.0f, 0, u, v));
    bert.controller->sendKartenPakete(true);
    EXPECT_TRUE(bert.game.getChangedKarten()->empty());

    const int id = card->getId();
    ASSERT_TRUE(pump([&] { return !anna.game.findKarteById(id)->getStapel() && !host.game.findKarteById(id)->getStapel(); }));
    struct Expect {
        Machine* machine;
        unsigned seat;
        bool vertical;
    };
    for (const Expect& e : {Expect{&host, 1, false}, Expect{&anna, 2, true}}) {
        KarteKiv* mirrored = e.machine->game.findKarteById(id);
        const D3DXVECTOR2 at = mirrored->getPosition(false);
        float hu, hv;
        ASSERT_TRUE(screenToHandCoords(e.machine->game, at.x / 1024.0f, at.y / 768.0f, e.seat, hu, hv));
        EXPECT_TRUE(near(hu, u)) << hu << " " << u;
        EXPECT_TRUE(near(hv, v)) << hv << " " << v;
        EXPECT_EQ(mirrored->isVertical(), e.vertical);
        EXPECT_FALSE(mirrored->isFaceUp()); // another player's hand shows its backs
        EXPECT_EQ(mirrored->getOwnerId(), bertId);
    }

    // A target past the inner edge of the owner's hand is pulled back inside
    // (Bert's packet as the host forwards it).
    KartenZustand deep{id, bertId, -1, -1, 0, -1, 1, 0, 0.5f, 0.5f, 0};
    KartenDatenpaketKiv far(bert.id(), anna.id(), deep);
    host.socket->send(&far, false, false);
    KarteKiv* atAnna = anna.game.findKarteById(id);
    const float before = atAnna->getPosition(false).x;
    ASSERT_TRUE(pump([&] { return atAnna->getPosition(false).x != before; }));
    const FloatRectLRTB& left = anna.game.findPlayerById(bertId)->getHandRect();
    const IntRect bounds = atAnna->getBounds(true, false);
    EXPECT_LE(atAnna->getPosition(false).x, std::trunc(left.right) - 0.5f * (bounds.right - bounds.left) + 0.5f);

    // A meld lies where it lies on every screen, face up: two of Bert's
    // cards that make one (a meld is judged as it arrives).
    ASSERT_EQ(host.game.getCurrentPlayer(), host.game.findPlayerById(bertId));
    const GameParams& rules = bert.game.getGameParams();
    std::vector<KarteKiv*> held = bertSelf->getHandPile()->getKarten();
    held.push_back(card);
    KarteKiv* first = nullptr;
    KarteKiv* second = nullptr;
    for (KarteKiv* a : held)
        for (KarteKiv* b : held) {
            bool isSet = false, up = false, down = false;
            if (!first && a != b &&
                checkMeld({a, b}, isSet, up, down, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT,
                          rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT, rules.ASS_MODUS, true))
                first = a, second = b;
        }
    ASSERT_NE(first, nullptr);
    const int meldId = first->getId();
    for (const KartenZustand& meld : {KartenZustand{first->getId(), -1, -1, second->getId(), 1, -1, 0, 0, 0.25f, 0.5f, 0},
                                      KartenZustand{second->getId(), -1, first->getId(), -1, 1, -1, 0, 0, 0.3f, 0.5f, 0}}) {
        KartenDatenpaketKiv laid(bert.id(), host.id(), meld);
        bert.socket->send(&laid, false, false);
    }
    ASSERT_TRUE(pump([&] {
        return host.game.findKarteById(second->getId())->isMarked() && anna.game.findKarteById(second->getId())->isMarked();
    }));
    for (Machine* m : {&host, &anna}) {
        KarteKiv* mirrored = m->game.findKarteById(meldId);
        EXPECT_TRUE(mirrored->isFaceUp());
        EXPECT_EQ(mirrored->getStapel(), nullptr);
        const D3DXVECTOR2 at = mirrored->getPosition(false), atHost = host.game.findKarteById(meldId)->getPosition(false);
        EXPECT_TRUE(near(at.x / 1024.0f, atHost.x / 1024.0f) && near(at.y / 768.0f, atHost.y / 768.0f));
        EXPECT_TRUE(near(at.y / 768.0f, 0.5f));
        EXPECT_LT(std::fabs(at.x / 1024.0f - 0.25f), 0.1f);
    }
}

TEST_F(OnlineCardMirror, OneCardPerTenthOfASecondUnlessForced) {
    std::vector<KarteKiv*>& changed = *host.game.getChangedKarten();
    const std::vector<KarteKiv*> cards = host.game.getStock()->getKarten();
    changed.assign(cards.begin(), cards.begin() + 3);
    const std::vector<KarteKiv*> waiting = changed;
    host.controller->sendTimer = 0.1f;
    struct Step {
        float seconds;
        size_t left;
    };
    for (const Step& step : {Step{0.05f, 3}, Step{0.06f, 2}, Step{0.05f, 2}, Step{0.06f, 1}}) {
        host.controller->update(step.seconds);
        ASSERT_EQ(changed.size(), step.left);
    }
    EXPECT_EQ(changed.front(), waiting[2]); // oldest first
    ASSERT_TRUE(pump([&] { return anna.received[PaketKarte] == 2; }));

    // An empty list for a while: the next card leaves at the next tick.
    host.controller->update(0.2f);
    host.controller->update(0.5f);
    ASSERT_TRUE(changed.empty());
    changed.push_back(cards[5]);
    host.controller->update(0.01f);
    EXPECT_TRUE(changed.empty());

    // Player data flushes every waiting card first.
    changed.assign(cards.begin() + 6, cards.begin() + 10);
    host.controller->sendPlayerDaten(*host.game.getPlayer(0));
    EXPECT_TRUE(changed.empty());
    ASSERT_TRUE(pump([&] { return anna.received[PaketPlayer] == 1; }));
    EXPECT_EQ(anna.received[PaketKarte], 8);
}

TEST_F(OnlineCardMirror, TurnsPlayedOnTheirOwnMachinesAgreeEverywhere) {
    Machine* machines[] = {&host, &anna, &bert};
    // What every machine must agree on: each card's pile, owner, neighbours
    // and mark (positions and the side-seat flag are each screen's own).
    auto table = [](const GameKiv& game) {
        std::map<int, std::tuple<int, int, int, int, bool>> cards;
        for (const auto& [id, state] : cardStates(game))
            cards[id] = {std::get<0>(state), std::get<1>(state), std::get<2>(state), std::get<3>(state), std::get<5>(state)};
        return cards;
    };
    for (int turn = 0; turn < 6; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        const int played = playDrawAndDiscard({&host, &anna, &bert});
        ASSERT_GE(played, 0);
        const int next = (played + 1) % host.game.getPlayerCount();
        ASSERT_TRUE(pump([&] {
            for (Machine* m : machines) m->game.update(0.016f);
            for (Machine* m : machines)
                if (m->game.getCurrentIndex() != next) return false;
            return table(anna.game) == table(host.game) && table(bert.game) == table(host.game);
        }));
        EXPECT_EQ(pileContents(anna.game), pileContents(host.game));
        EXPECT_EQ(pileContents(bert.game), pileContents(host.game));
    }
}
