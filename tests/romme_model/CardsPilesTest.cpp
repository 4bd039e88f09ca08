// Card links, group walks, layout, piles, and undo of cards and piles.
#include "ModelFixture.h"
#include "Random.h"
#include "StyleKiv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {
// Cards are compared by id, which reads better in a failure than pointers. The expected lists
// below rely on ids counting up from 0 in the order the box made the cards.
std::vector<int> ids(const std::vector<KarteKiv*>& cards) {
    std::vector<int> out;
    for (const KarteKiv* card : cards)
        out.push_back(card->getId());
    return out;
}

// The walk may start from whichever card is at hand: the result is the whole chain from its first
// card on, so asking the last card of a group of three still gives 0, 1, 2.
std::vector<int> groupIds(KarteKiv* card) {
    std::vector<KarteKiv*> group;
    card->getGroupKarten(group);
    return ids(group);
}
} // namespace

TEST(Cards, LinksStayMutual) {
    CardBox box;
    auto abc = box.group("2H 3H 4H");
    abc[0]->setNextKarte(abc[0]); // itself counts as none
    EXPECT_EQ(abc[0]->getNextKarte(), nullptr);
    EXPECT_EQ(abc[1]->getPrevKarte(), nullptr);
    // The link between cards 1 and 2 was never touched, so this one call makes the chain of three
    // whole again.
    abc[0]->setNextKarte(abc[1]);
    EXPECT_EQ(groupIds(abc[2]), (std::vector<int>{0, 1, 2}));

    KarteKiv* extra = box.make("5H");
    // Inserting must rewire both neighbours: the extra card has id 3, so the chain reads 0, 3, 1,
    // 2. Unlinking then has to join 0 and 1 again as well as clear the extra card's own links.
    extra->linkBetween(abc[0], abc[1]);
    EXPECT_EQ(groupIds(abc[0]), (std::vector<int>{0, 3, 1, 2}));
    extra->unlink();
    EXPECT_EQ(groupIds(abc[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(extra->getPrevKarte(), nullptr);
    EXPECT_EQ(extra->getNextKarte(), nullptr);

    // Called on the middle card on purpose: the reversal covers the whole chain, not just the part
    // behind the card asked.
    abc[1]->reverseGroup();
    EXPECT_EQ(groupIds(abc[0]), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(abc[0]->getFirstKarte(), abc[2]);
    extra->reverseGroup();
    EXPECT_EQ(groupIds(extra), (std::vector<int>{3}));
    EXPECT_EQ(abc[0]->countJokerInGroup(), 0);
}

TEST(Cards, GroupDistancesAndSpreadingFlags) {
    CardBox box;
    auto five = box.group("2H 3H 4H 5H 6H");
    // The card asked gets 1 and every link away from it adds one, in both directions, so the
    // middle of five gives 3, 2, 1, 2, 3.
    five[2]->setGroupDistance(5, true);
    std::vector<int> distances;
    for (KarteKiv* card : five)
        distances.push_back(card->getGroupDistance());
    EXPECT_EQ(distances, (std::vector<int>{3, 2, 1, 2, 3}));
    KarteKiv* other = box.make("JO");
    other->setNextKarte(five[0]); // linking clears the group's distances
    for (KarteKiv* card : five)
        EXPECT_EQ(card->getGroupDistance(), 0);
    EXPECT_EQ(other->getRank(), 13);
    EXPECT_EQ(other->effectiveRank, 13);
    EXPECT_EQ(other->getSuit(), 0);

    // The joker now heads the chain and five[4] ends it. With true the owner travels the full
    // length to the joker; with false the face changes on this card alone.
    five[4]->setOwnerId(2, true);
    five[4]->setFaceUp(true, false);
    EXPECT_EQ(other->getOwnerId(), 2);
    EXPECT_FALSE(other->isFaceUp());
    EXPECT_TRUE(five[4]->isFaceUp());
}

// A group laid out while its cards still grow (taken into the big hand) or
// shrink (laid on the table) gets the spacing of the size they are heading
// for: spaced at that moment's size, its later cards lay a few pixels off
// the group's spacing once the cards had their size.
TEST(Cards, AGroupLaidOutWhileItsCardsChangeSizeGetsTheSpacingOfTheirNewSize) {
    // The style manager is a single instance shared by the tests of one process, so it is emptied
    // before spacing is measured.
    StyleManagerKiv::instance().clear();
    CardBox box;
    auto three = box.group("7S 8S 9S");
    for (KarteKiv* card : three) {
        // Speed 0 puts the card in place at once, which leaves the next move 500 pixels to travel.
        // A single millisecond of update then catches the card between its old and new size.
        card->setMoveTarget({0, 0}, 0);
        card->setMoveTarget({400, 300}, 1.0f); // on its way: the size changes as it travels
        card->setScaleTarget(1.5f, 1.0f);
        card->update(0.001f);
    }
    // Passing true asks for the value at this moment. Had the scale already reached 1.5, spacing
    // by current size and by target size would agree and the test would prove nothing.
    ASSERT_GT(three[0]->getScale(true), 1.0f);
    ASSERT_LT(three[0]->getScale(true), 1.5f) << "half grown";
    three[0]->layoutGroup(false, 0);
    // Card width 88 times the target scale 1.5, a quarter of it showing: 33 pixels, so the cards
    // belong at 400, 433 and 466. At scale 1 the step would be only 22.
    const float step = 88.0f * 1.5f * 0.25f;
    for (size_t i = 0; i < three.size(); ++i)
        EXPECT_NEAR(three[i]->getPosition(false).x, 400.0f + step * static_cast<float>(i), 0.01f) << "card " << i;
}

TEST(Cards, LayoutAndMoves) {
    StyleManagerKiv::instance().clear();
    CardBox box;
    auto four = box.group("2H 3H 4H 5H");
    for (KarteKiv* card : four)
        card->setMoveTarget({0, 0}, 0);
    // Card 2 alone is moved away from the origin, which shows whose place the centred layout
    // keeps: the call goes to card 0, yet the row spreads around 500, at 467, 489, 511 and 533,
    // with rotations -3, -1, 1 and 3.
    four[2]->setMoveTarget({500, 300}, 0);
    four[0]->layoutGroup(true, 0);
    const float step = 88.0f * 0.25f;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(four[static_cast<size_t>(i)]->getPosition(false).x, 500.0f + step * (static_cast<float>(i) - 1.5f), 0.01f);
        EXPECT_NEAR(four[static_cast<size_t>(i)]->getRotation(false), (static_cast<float>(i) - 1.5f) * 2.0f, 1e-4f);
    }
    four[0]->setVertical(true);
    four[0]->layoutGroup(false, 0);
    const float expected[] = {-2, 2, -2, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(four[static_cast<size_t>(i)]->getRotation(false), expected[i]);

    // a target within 0.1 pixels keeps the running move; speed 0 jumps
    KarteKiv* card = box.make("9S");
    card->setMoveTarget({0, 0}, 0);
    card->setMoveTarget({200, 0}, 1.0f);
    card->update(0.5f); // 100 pixels at 100 px/s per unit: halfway
    EXPECT_NEAR(card->getPosition(true).x, 100.0f, 0.5f);
    card->setMoveTarget({200.05f, 0}, 1.0f);
    EXPECT_TRUE(card->isMoving());
    // The jump ends on 200 and not 200.05, because the near target was never taken over: the move
    // keeps its old goal.
    card->setMoveTarget({200.05f, 0}, 0.0f);
    EXPECT_FALSE(card->isMoving());
    EXPECT_FLOAT_EQ(card->getPosition(true).x, 200.0f);

    // The position is the card's centre: 200 minus and plus half of the width 88 gives 156 and
    // 244.
    const IntRect bounds = card->getBounds(true, false);
    EXPECT_EQ(bounds.left, 156);
    EXPECT_EQ(bounds.right, 244);
    // With false first, the result is the share of the card that is covered: 44 x 64 of 88 x 128
    // is a quarter. With true, a tiny rectangle inside the card counts fully, and one at x 250,
    // beyond the right edge 244, not at all.
    EXPECT_FLOAT_EQ(card->hitTest({200, 0, 244, 64}, false, false, true), 0.25f);
    EXPECT_FLOAT_EQ(card->hitTest({240, 60, 241, 61}, true, false, true), 1.0f);
    EXPECT_FLOAT_EQ(card->hitTest({250, 60, 251, 61}, true, false, true), 0.0f);
}

TEST(Piles, AddRemoveShuffleAndFaces) {
    StyleManagerKiv::instance().clear();
    CardBox box;
    KartenstapelKiv stock({100, 100}, {88, 128});
    KartenstapelKiv discard({400, 100}, {88, 128});
    std::vector<KarteKiv*> cards;
    for (const char* name : {"2H", "3H", "4H", "5H"})
        cards.push_back(box.make(name));
    // The flag belongs to the pile, which must turn the former top face down whenever a new card
    // lands on it.
    discard.setTopFaceUp(true);
    for (KarteKiv* card : cards)
        discard.addKarte(card);
    EXPECT_TRUE(cards[3]->isFaceUp());
    EXPECT_FALSE(cards[2]->isFaceUp());
    discard.addKarte(cards[1]); // already there: nothing
    EXPECT_EQ(ids(discard.getKarten()), (std::vector<int>{0, 1, 2, 3}));

    stock.addKarte(cards[1]); // taken out of the other pile, whose chain closes
    EXPECT_EQ(ids(discard.getKarten()), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(groupIds(cards[0]), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(cards[1]->getStapel(), &stock);

    stock.removeTopKarte();
    EXPECT_EQ(stock.size(), 0);
    EXPECT_EQ(cards[1]->getStapel(), nullptr);
    EXPECT_EQ(cards[1]->getPrevKarte(), nullptr);

    discard.shuffle(0); // only relinks in list order
    EXPECT_EQ(groupIds(cards[3]), (std::vector<int>{0, 2, 3}));
    // A fixed seed repeats the same shuffle on each run. The order itself is not prescribed: the
    // links must follow the list, and sorting afterwards shows that no card was lost or doubled.
    Velkor::kissSeed(3);
    discard.shuffle(30);
    std::vector<int> order = ids(discard.getKarten());
    EXPECT_EQ(groupIds(cards[0]), order);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 2, 3}));
}

TEST(Piles, SlotsAndWobble) {
    StyleManagerKiv::instance().clear();
    CardBox box;
    KartenstapelKiv pile({100, 100}, {88, 128});
    pile.setSpread({0, 0.25f}, {0, 0}, 0); // no jitter, no tilt
    std::vector<KarteKiv*> cards;
    for (int i = 0; i < 10; ++i) {
        cards.push_back(box.make("7S"));
        pile.addKarte(cards.back());
    }
    pile.layoutKarten(0);
    // Ten cards have nine gaps, together 29.7 pixels, all of it in y; x stays at the pile's own
    // 100.
    EXPECT_NEAR(cards[9]->getPosition(false).y - cards[0]->getPosition(false).y, 29.7f, 0.01f);
    EXPECT_FLOAT_EQ(cards[0]->getPosition(false).x, 100.0f);

    pile.startWobble();
    pile.update(0.1f);
    EXPECT_NE(cards[0]->getWobble(), 0.0);
    pile.startWobble(); // restarts at time 0
    // Counted from the restart this makes 0.9, still within the wobble. The next 0.3 leads past
    // its end, where a card's offset must be back at exactly 0.
    for (int i = 0; i < 9; ++i)
        pile.update(0.1f);
    EXPECT_TRUE(pile.isWobbling());
    pile.update(0.2f);
    pile.update(0.1f);
    EXPECT_FALSE(pile.isWobbling());
    EXPECT_EQ(cards[5]->getWobble(), 0.0);
}

// Random link, unlink, reverse, add, remove and shuffle steps keep the links
// mutual and each card in at most one pile list; an undo point restores them.
TEST(CardsAndPiles, RandomStepsKeepInvariantsAndUndoRestores) {
    StyleManagerKiv::instance().clear();
    Velkor::kissSeed(2024);
    CardBox box;
    std::vector<KarteKiv*> cards;
    for (int i = 0; i < 24; ++i)
        cards.push_back(box.make(i % 5 == 0 ? "JO" : "8D"));
    // Cards point back to their pile, so a pile must keep its address. Held by unique_ptr, it
    // stays put when the vector grows.
    std::vector<std::unique_ptr<KartenstapelKiv>> piles;
    for (int i = 0; i < 3; ++i)
        piles.push_back(std::make_unique<KartenstapelKiv>(D3DXVECTOR2(100.0f * static_cast<float>(i + 1), 100), D3DXVECTOR2(88, 128)));

    struct Recorded {
        KarteKiv* prev;
        KarteKiv* next;
        KartenstapelKiv* pile;
        int owner;
    };
    auto record = [&] {
        std::vector<Recorded> state;
        for (KarteKiv* card : cards)
            state.push_back({card->getPrevKarte(), card->getNextKarte(), card->getStapel(), card->getOwnerId()});
        return state;
    };
    std::vector<std::vector<KarteKiv*>> pileLists;
    // The lists are kept apart from the card records because those do not hold a pile's own list
    // order.
    auto recordPiles = [&] {
        std::vector<std::vector<KarteKiv*>> lists;
        for (auto& pile : piles)
            lists.push_back(pile->getKarten());
        return lists;
    };
    // Each listed card must name the pile that lists it, and each link must be answered from the
    // other side. Looking up a card that no pile listed yields 0, so the counts need no separate
    // search.
    auto check = [&](int step) {
        std::map<KarteKiv*, int> inPiles;
        for (auto& pile : piles)
            for (KarteKiv* card : pile->karteList()) {
                ++inPiles[card];
                ASSERT_EQ(card->getStapel(), pile.get()) << "step " << step;
            }
        for (KarteKiv* card : cards) {
            if (card->getNextKarte())
                ASSERT_EQ(card->getNextKarte()->getPrevKarte(), card) << "step " << step;
            if (card->getPrevKarte())
                ASSERT_EQ(card->getPrevKarte()->getNextKarte(), card) << "step " << step;
            ASSERT_LE(inPiles[card], 1) << "step " << step;
            if (!card->getStapel())
                ASSERT_EQ(inPiles[card], 0) << "step " << step;
        }
    };
    // Cards and piles take their points together, so one index means the same moment in both.
    auto point = [&] {
        for (KarteKiv* card : cards)
            card->createUndoPoint(true, true);
        for (auto& pile : piles)
            pile->createUndoPoint(true, true);
    };
    std::vector<std::vector<Recorded>> states;
    std::vector<std::vector<std::vector<KarteKiv*>>> pileStates;
    for (int step = 0; step < 600; ++step) {
        KarteKiv* a = cards[Velkor::kissRandom() % cards.size()];
        KarteKiv* b = cards[Velkor::kissRandom() % cards.size()];
        KartenstapelKiv* pile = piles[Velkor::kissRandom() % piles.size()].get();
        switch (Velkor::kissRandom() % 8) {
        case 0:
            // Piled cards are left out because the pile keeps their links in its list order.
            // Joining a group to itself would tie its end to its start and close a ring.
            if (!a->getStapel() && !b->getStapel() && !a->isInGroup(b))
                a->getLastKarte()->setNextKarte(b->getFirstKarte());
            break;
        case 1:
            if (!a->getStapel())
                a->unlink();
            break;
        case 2:
            if (!a->getStapel())
                a->reverseGroup();
            break;
        case 3:
            // Only links are tested, so a card lying alone in a pile passes too and may move
            // straight to another pile.
            if (!a->getPrevKarte() && !a->getNextKarte())
                pile->addKarte(a);
            break;
        case 4:
            // For an empty pile this passes null, which also avoids taking a remainder by zero.
            pile->removeKarte(pile->getTopKarte() ? pile->karteList()[Velkor::kissRandom() % pile->karteList().size()] : nullptr);
            break;
        case 5:
            pile->removeTopKarte();
            break;
        case 6:
            pile->shuffle(static_cast<int>(Velkor::kissRandom() % 20));
            break;
        default:
            a->setOwnerId(static_cast<int>(Velkor::kissRandom() % 4), true);
            break;
        }
        check(step);
        // Steps 0, 50 and so on up to 550 give twelve points, 0 to 11. State is recorded right
        // after the point with no step between, so states[k] belongs to undo point k.
        if (step % 50 == 0) {
            point();
            states.push_back(record());
            pileStates.push_back(recordPiles());
        }
    }
    // The order jumps back and forth, so returning to point 0 must not discard the later points 11
    // and 7.
    for (int k : {3, 0, 11, 7}) {
        for (KarteKiv* card : cards)
            card->useUndo(k);
        for (auto& pile : piles)
            pile->useUndo(k);
        const auto now = record();
        for (size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(now[i].prev, states[static_cast<size_t>(k)][i].prev) << "point " << k << " card " << i;
            EXPECT_EQ(now[i].next, states[static_cast<size_t>(k)][i].next);
            EXPECT_EQ(now[i].pile, states[static_cast<size_t>(k)][i].pile);
            EXPECT_EQ(now[i].owner, states[static_cast<size_t>(k)][i].owner);
        }
        EXPECT_EQ(recordPiles(), pileStates[static_cast<size_t>(k)]);
        // The negative number marks a failure after an undo, apart from those of the random steps.
        check(-k);
    }
}
