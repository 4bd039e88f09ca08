// The user's side of the table on the real data at the window sizes users
// play at, with one to three computer opponents: every card of the hand and
// every player's name panel lies on the screen, and the cards the user lays
// loose in the own hand area stay in sight, clear of the button bar and of
// each other.
#include "TableMouse.h"

#include "GUISystem.h"
#include "HumanRommePlayerKiv.h"
#include "SpielParamsMenuKiv.h"

namespace RommeAppTest {

namespace {

struct WindowSize {
    int width, height;
};
const WindowSize kSizes[] = {{1024, 768}, {1280, 1024}, {1366, 768}, {1920, 1080}};
void PrintTo(const WindowSize& size, std::ostream* out) { *out << size.width << "x" << size.height; }

std::string boxText(const IntRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The part of `card` that `over` hides.
float hiddenPart(const IntRect& card, const IntRect& over) {
    const float width = static_cast<float>(std::min(card.right, over.right) - std::max(card.left, over.left));
    const float height = static_cast<float>(std::min(card.bottom, over.bottom) - std::max(card.top, over.top));
    if (width <= 0 || height <= 0) return 0.0f;
    return width * height / static_cast<float>((card.right - card.left) * (card.bottom - card.top));
}

class HandArea : public TableMouse {
protected:
    void SetUp() override {
        TableMouse::SetUp();
        if (!usePackedData()) GTEST_SKIP() << "built without data";
    }
    // The program again at another window size, with a fresh user folder.
    void useSize(const WindowSize& size) {
        startAgain();
        useDisplayOfSize(static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
        writeProfile("Jana");
        writeMarkup(userFolder + "/config.cfg",
                    "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS><DISP_MODE RES_X=\"" + std::to_string(size.width) +
                        "\" RES_Y=\"" + std::to_string(size.height) +
                        "\"/></D3DINITPARAMS></ENGINE_PARAMS></MyEngineParams>");
    }
    // A solo round against the given number of computer players, dealt and at
    // rest; a round already on the table gives way to it.
    RommeKiv* dealt(QuendalRommeKiv& running, int opponents) {
        running.rules().soloHumanPlayers = 1;
        running.rules().soloCpuPlayers = opponents;
        running.startSoloGame();
        passUntilAtRest(60);
        RommeKiv* game = running.getGame();
        if (game) settle(*game);
        return game;
    }
    // The four suits of the lowest rank the stock holds in all of them, taken
    // out of it; fewer when no rank is there four times.
    static std::vector<KarteKiv*> fourSuitsOfARankOutOfTheStock(RommeKiv& game) {
        std::vector<KarteKiv*> set;
        KartenstapelKiv* stock = game.getStock();
        for (int rank = 0; rank < 13 && set.size() < 4; ++rank) {
            set.clear();
            for (int suit = 0; suit < 4; ++suit)
                for (KarteKiv* card : stock->getKarten())
                    if (card->getRank() == rank && card->getSuit() == suit) {
                        set.push_back(card);
                        break;
                    }
        }
        if (set.size() == 4)
            for (KarteKiv* card : set) stock->removeKarte(card);
        return set;
    }
    static IntRect barRect() {
        GUIWindow* bar = GUISystem::instance().findWindow(L"I_ButtonBar_Hori");
        if (!bar || !bar->getOptions().visible) return {};
        FloatRect r;
        bar->getRect(r);
        return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom)};
    }
};

// Where the card's picture reaches on the screen, its tilt included.
struct Reach {
    float left, top, right, bottom;
};
Reach drawnReach(const KarteKiv& card) {
    const D3DXVECTOR2 at = card.getPosition(false);
    const float halfW = card.getSize().x * card.getScale(false) / 2.0f;
    const float halfH = card.getSize().y * card.getScale(false) / 2.0f;
    const float angle = card.getRotation(false) * 3.14159265f / 180.0f;
    const float c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    const float across = halfW * c + halfH * s, down = halfW * s + halfH * c;
    return {at.x - across, at.y - down, at.x + across, at.y + down};
}

} // namespace

// Every card of the user's hand shows whole, and every player's name panel
// lies on the screen, at each size and seat count.
TEST_F(HandArea, TheHandAndEveryNamePanelLieOnTheScreen) {
    for (const WindowSize& size : kSizes) {
        useSize(size);
        runProgram([&](QuendalRommeKiv& running) {
            ASSERT_EQ(D3DInterface::instance().getScreenWidth(), static_cast<unsigned>(size.width));
            for (int opponents : {1, 2, 3}) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + ", " +
                             std::to_string(opponents) + " opponents");
                RommeKiv* game = dealt(running, opponents);
                ASSERT_NE(game, nullptr);
                ASSERT_EQ(game->getPlayerCount(), opponents + 1);
                PlayerKiv* user = game->getPlayer(0);
                ASSERT_FALSE(user->getHandPile()->getKarten().empty());
                for (KarteKiv* card : user->getHandPile()->getKarten()) {
                    const IntRect box = card->getBounds(true, false);
                    EXPECT_TRUE(box.left >= 0 && box.right <= size.width && box.bottom <= size.height)
                        << "a hand card at " << boxText(box);
                }
                for (int i = 0; i < game->getPlayerCount(); ++i) {
                    const FloatRectLRTB& panel = game->getPlayer(i)->getDataRect();
                    EXPECT_TRUE(panel.left >= 0 && panel.top >= 0 && panel.right <= static_cast<float>(size.width) &&
                                panel.bottom <= static_cast<float>(size.height))
                        << "seat " << game->getPlayer(i)->getSeat() << " name panel at " << panel.left << ","
                        << panel.top << "-" << panel.right << "," << panel.bottom;
                }
            }
        });
    }
}

// A loose card lies right beside a loose group in the hand area; the group
// (a set growing to four suits) grows towards it card by card. The loose card
// stays in sight, and no loose card reaches under the button bar.
class HandAreaAtSize : public HandArea, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(HandAreaAtSize, ALooseCardStaysInSightBesideAGrowingGroupAndClearOfTheButtonBar) {
    const WindowSize size = GetParam();
    useSize(size);
    runProgram([&](QuendalRommeKiv& running) {
        RommeKiv* game = dealt(running, 1);
        ASSERT_NE(game, nullptr);
        PlayerKiv& user = *game->getPlayer(0);
        // Four suits of one rank from the stock into the hand, for the set.
        const std::vector<KarteKiv*> set = fourSuitsOfARankOutOfTheStock(*game);
        ASSERT_EQ(set.size(), 4u) << "no four suits of a rank in the stock";
        for (KarteKiv* card : set) {
            user.takeKarte(card);
            user.getHandPile()->addKarte(card);
        }
        user.getHandPile()->layoutKarten(0.0f);
        settle(*game);
        std::vector<KarteKiv*> hand = user.getHandPile()->getKarten();
        KarteKiv* loose = hand.front() == set[0] ? hand[1] : hand.front();
        // the set's first card, then the loose card a small gap to its right
        KarteKiv* first = set[0];
        dragCardTo(first, looseSpot(user, 0));
        settle(*game);
        ASSERT_EQ(first->getStapel(), nullptr) << "the first card lies loose";
        const IntRect firstBox = first->getBounds(true, false);
        dragCardTo(loose, {firstBox.right + 10.0f + (firstBox.right - firstBox.left) / 2.0f,
                           (firstBox.top + firstBox.bottom) / 2.0f});
        settle(*game);
        ASSERT_EQ(loose->getStapel(), nullptr) << "the loose card lies loose";
        std::vector<KarteKiv*> group;
        for (size_t i = 1; i < set.size(); ++i) {
            // onto the set's first card, on its left half: the set grows to the right
            const IntRect onto = first->getBounds(true, false);
            dragCardTo(set[i], {onto.left + 20.0f, (onto.top + onto.bottom) / 2.0f});
            settle(*game);
            ASSERT_EQ(groupSize(first), i + 1) << "the set grew";
            ASSERT_EQ(groupSize(loose), 1u);
            // the loose card shows at least half, whatever is drawn over it
            const IntRect looseBox = loose->getBounds(true, false);
            first->getGroupKarten(group);
            for (KarteKiv* member : group)
                EXPECT_LT(hiddenPart(looseBox, member->getBounds(true, false)), 0.5f)
                    << "the loose card at " << boxText(looseBox) << " under " << boxText(member->getBounds(true, false));
        }
        // one more loose card, dropped low in the hand area as a user may
        KarteKiv* low = user.getHandPile()->getKarten().back();
        const IntRect looseBox = loose->getBounds(true, false);
        dragCardTo(low, {looseBox.right + 1.2f * (looseBox.right - looseBox.left),
                         (looseBox.top + looseBox.bottom) / 2.0f + 0.3f * (looseBox.bottom - looseBox.top)});
        settle(*game);
        ASSERT_EQ(low->getStapel(), nullptr) << "the low card lies loose";
        const IntRect bar = barRect();
        ASSERT_LT(bar.left, bar.right);
        group.push_back(loose);
        group.push_back(low);
        for (KarteKiv* card : group) {
            const IntRect box = card->getBounds(true, false);
            EXPECT_EQ(hiddenPart(box, bar), 0.0f) << "a loose card at " << boxText(box) << " under the bar at "
                                                  << boxText(bar);
            EXPECT_TRUE(box.left >= 0 && box.right <= size.width) << "a loose card at " << boxText(box);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, HandAreaAtSize, ::testing::ValuesIn(kSizes), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

// Two groups lie side by side in the hand area, a small gap apart; a joker
// dropped on the left one grows it into the right one. The right group moves
// aside just far enough: none of its cards is hidden, and it stays near.
TEST_F(HandArea, AGrowingGroupMovesItsNeighbourAsideJustFarEnough) {
    for (const WindowSize& size : {kSizes[0]}) {
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(where);
        useSize(size);
        runProgram([&](QuendalRommeKiv& running) {
            RommeKiv* game = dealt(running, 1);
            ASSERT_NE(game, nullptr);
            PlayerKiv& user = *game->getPlayer(0);
            // A-spades, A-diamonds, two jokers, 5-hearts, 5-diamonds, 5-spades from the stock into the hand
            const int wanted[][2] = {{12, 2}, {12, 1}, {13, -1}, {13, -1}, {3, 0}, {3, 1}, {3, 2}};
            std::vector<KarteKiv*> cards;
            for (const auto& card : wanted)
                for (KarteKiv* inStock : game->getStock()->getKarten())
                    if (inStock->getRank() == card[0] && (card[1] < 0 || inStock->getSuit() == card[1]) &&
                        std::find(cards.begin(), cards.end(), inStock) == cards.end()) {
                        cards.push_back(inStock);
                        break;
                    }
            ASSERT_EQ(cards.size(), 7u) << "the stock lacks a card";
            for (KarteKiv* card : cards) {
                game->getStock()->removeKarte(card);
                user.takeKarte(card);
                user.getHandPile()->addKarte(card);
            }
            user.getHandPile()->layoutKarten(0.0f);
            settle(*game);
            const std::vector<KarteKiv*> aces{cards[0], cards[1], cards[2]};
            const std::vector<KarteKiv*> fives{cards[4], cards[5], cards[6]};
            buildGroup(*game, user, aces);
            const IntRect acesBox = aces.front()->getBounds(false, true);
            const float cardWidth = static_cast<float>(cards[4]->getBounds(false, false).right -
                                                       cards[4]->getBounds(false, false).left);
            dragCardTo(fives[0], {acesBox.right + 10.0f + cardWidth / 2, (acesBox.top + acesBox.bottom) / 2.0f});
            settle(*game);
            ASSERT_EQ(fives[0]->getStapel(), nullptr) << "the first five lies loose";
            for (size_t i = 1; i < fives.size(); ++i) {
                const IntRect target = fives[i - 1]->getBounds(true, false);
                dragCardTo(fives[i], {target.right - 10.0f, (target.top + target.bottom) / 2.0f});
                settle(*game);
                ASSERT_EQ(groupSize(fives.front()), i + 1) << "five " << i;
            }
            ASSERT_EQ(groupSize(aces.front()), 3u);
            // the second joker onto the aces' joker: the group grows to the right
            const IntRect last = aces.back()->getBounds(true, false);
            dragCardTo(cards[3], {last.right - 10.0f, (last.top + last.bottom) / 2.0f});
            settle(*game);
            ASSERT_EQ(groupSize(aces.front()), 4u) << "the aces grew";
            ASSERT_EQ(groupSize(fives.front()), 3u);
            std::vector<KarteKiv*> grown;
            aces.front()->getGroupKarten(grown);
            for (KarteKiv* five : fives)
                for (KarteKiv* card : grown)
                    EXPECT_EQ(hiddenPart(five->getBounds(true, false), card->getBounds(true, false)), 0.0f)
                        << "a five at " << boxText(five->getBounds(true, false)) << " under " << boxText(card->getBounds(true, false));
            const IntRect grownBox = aces.front()->getBounds(true, true);
            const IntRect fivesBox = fives.front()->getBounds(true, true);
            EXPECT_LT(fivesBox.left - grownBox.right, cardWidth / 2) << "the fives went further than needed";
        });
    }
}

// A card lies loose at the screen's right edge, a pair just left of it; a
// card dropped on the edge card makes its group grow past the edge. The
// grown group and the pair both stay whole in sight: none of their cards
// lies under another, and none leaves the screen.
TEST_F(HandArea, AGroupGrowingAtTheRightEdgeLeavesItsNeighbourInSight) {
    for (const WindowSize& size : {kSizes[0], kSizes[1]}) {
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(where);
        useSize(size);
        runProgram([&](QuendalRommeKiv& running) {
            RommeKiv* game = dealt(running, 1);
            ASSERT_NE(game, nullptr);
            PlayerKiv& user = *game->getPlayer(0);
            // 10-hearts, 7-hearts, 8-hearts, 10-clubs from the stock into the hand
            const int wanted[][2] = {{8, 0}, {5, 0}, {6, 0}, {8, 3}};
            std::vector<KarteKiv*> cards;
            for (const auto& card : wanted)
                for (KarteKiv* inStock : game->getStock()->getKarten())
                    if (inStock->getRank() == card[0] && inStock->getSuit() == card[1] &&
                        std::find(cards.begin(), cards.end(), inStock) == cards.end()) {
                        cards.push_back(inStock);
                        break;
                    }
            ASSERT_EQ(cards.size(), 4u) << "the stock lacks a card";
            for (KarteKiv* card : cards) {
                game->getStock()->removeKarte(card);
                user.takeKarte(card);
                user.getHandPile()->addKarte(card);
            }
            user.getHandPile()->layoutKarten(0.0f);
            settle(*game);
            KarteKiv* tenOfHearts = cards[0];
            const IntRect oneCard = tenOfHearts->getBounds(false, false);
            const float cardWidth = static_cast<float>(oneCard.right - oneCard.left);
            const float rowY = looseSpot(user, 0).y;
            dragCardTo(tenOfHearts, {static_cast<float>(size.width) - cardWidth / 2 - 4.0f, rowY});
            settle(*game);
            ASSERT_EQ(tenOfHearts->getStapel(), nullptr) << "the ten lies loose";
            const IntRect edge = tenOfHearts->getBounds(true, false);
            ASSERT_GT(edge.right, size.width - cardWidth / 2) << "the ten lies at the right edge";
            // the pair just left of the ten: the seven, and the eight onto it
            const std::vector<KarteKiv*> pair{cards[1], cards[2]};
            dragCardTo(pair[0], {edge.left - 6.0f - 0.75f * cardWidth, rowY});
            settle(*game);
            ASSERT_EQ(pair[0]->getStapel(), nullptr) << "the seven lies loose";
            const IntRect seven = pair[0]->getBounds(true, false);
            dragCardTo(pair[1], {seven.right - 10.0f, (seven.top + seven.bottom) / 2.0f});
            settle(*game);
            ASSERT_EQ(groupSize(pair[0]), 2u) << "the pair";
            ASSERT_LT(pair[0]->getBounds(true, true).right, tenOfHearts->getBounds(true, false).left)
                << "the pair lies clear of the ten";
            // the ten of clubs onto the ten of hearts
            const IntRect onto = tenOfHearts->getBounds(true, false);
            dragCardTo(cards[3], {onto.right - 10.0f, (onto.top + onto.bottom) / 2.0f});
            settle(*game);
            ASSERT_EQ(groupSize(tenOfHearts), 2u) << "the tens";
            ASSERT_EQ(groupSize(pair[0]), 2u);
            std::vector<KarteKiv*> tens;
            tenOfHearts->getGroupKarten(tens);
            for (KarteKiv* low : pair)
                for (KarteKiv* ten : tens) {
                    const IntRect lowBox = low->getBounds(true, false), tenBox = ten->getBounds(true, false);
                    EXPECT_EQ(hiddenPart(lowBox, tenBox), 0.0f)
                        << "a card of the pair at " << boxText(lowBox) << " and a ten at " << boxText(tenBox);
                }
            for (KarteKiv* card : {tens[0], tens[1], pair[0], pair[1]}) {
                const IntRect box = card->getBounds(true, false);
                EXPECT_TRUE(box.left >= 0 && box.right <= size.width) << "a card at " << boxText(box);
            }
        });
    }
}

// Cards leave the hand and come back, refused on the table, again and again:
// every card of the hand, tilted as its place tilts it, stays whole on the
// screen. The first card reached past the left edge, most at 1280x1024.
TEST_F(HandArea, TheHandStaysWholeOnTheScreenAsCardsLeaveAndComeBack) {
    for (const WindowSize& size : {kSizes[0], kSizes[1]}) {
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(where);
        useSize(size);
        runProgram([&](QuendalRommeKiv& running) {
            RommeKiv* game = dealt(running, 1);
            ASSERT_NE(game, nullptr);
            PlayerKiv& user = *game->getPlayer(0);
            for (int round = 0; round < 6; ++round) {
                for (KarteKiv* card : user.getHandPile()->getKarten()) {
                    const Reach r = drawnReach(*card);
                    EXPECT_TRUE(r.left >= 0 && r.right <= static_cast<float>(size.width) &&
                                r.bottom <= static_cast<float>(size.height))
                        << "after " << round << " returns a hand card reaches " << r.left << "," << r.top << "-"
                        << r.right << "," << r.bottom;
                }
                // the first card once, then the others in turn, each refused on the free table
                const std::vector<KarteKiv*> hand = user.getHandPile()->getKarten();
                KarteKiv* card = hand[static_cast<size_t>(round) % hand.size()];
                const IntRect box = card->getBounds(true, false);
                dragCardTo(card, freeTableSpot(*game, static_cast<float>(box.right - box.left),
                                               static_cast<float>(box.bottom - box.top)));
                settle(*game);
                ASSERT_EQ(card->getStapel(), user.getHandPile()) << "a lone card on the table is refused";
            }
        });
    }
}

// A refused card goes back into the hand at its end, whichever place it had
// and wherever it was dropped. It went back to its own place.
TEST_F(HandArea, ARefusedCardGoesBackIntoTheHandAtItsEnd) {
    useSize(kSizes[0]);
    runProgram([&](QuendalRommeKiv& running) {
        RommeKiv* game = dealt(running, 1);
        ASSERT_NE(game, nullptr);
        PlayerKiv& user = *game->getPlayer(0);
        PlayerKiv& other = *game->getPlayer(1);
        const char* const placeNames[] = {"the free table", "the other player's hand"};
        for (int place = 0; place < 2; ++place)
            for (size_t index : {size_t{0}, size_t{4}, user.getHandPile()->getKarten().size() - 1}) {
                SCOPED_TRACE(std::string("card ") + std::to_string(index) + " dropped on " + placeNames[place]);
                const std::vector<KarteKiv*> before = user.getHandPile()->getKarten();
                ASSERT_LT(index, before.size());
                KarteKiv* card = before[index];
                const IntRect box = card->getBounds(true, false);
                const FloatRectLRTB& hand = other.getHandRect();
                const Point to = place == 0 ? freeTableSpot(*game, static_cast<float>(box.right - box.left),
                                                            static_cast<float>(box.bottom - box.top))
                                            : Point{(hand.left + hand.right) / 2.0f, (hand.top + hand.bottom) / 2.0f};
                dragCardTo(card, to);
                settle(*game);
                std::vector<KarteKiv*> expected = before;
                expected.erase(expected.begin() + static_cast<long>(index));
                expected.push_back(card);
                EXPECT_EQ(user.getHandPile()->getKarten(), expected);
            }
    });
}

// A loose group laid in the hand area over the user's own name panel moves
// off it: the name stays in sight.
TEST_F(HandArea, ALooseGroupLeavesTheUsersNamePanelInSight) {
    for (const WindowSize& size : {kSizes[0], kSizes[3]}) {
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(where);
        useSize(size);
        runProgram([&](QuendalRommeKiv& running) {
            RommeKiv* game = dealt(running, 1);
            ASSERT_NE(game, nullptr);
            PlayerKiv& user = *game->getPlayer(0);
            const FloatRectLRTB& panel = user.getDataRect();
            const IntRect panelBox{static_cast<int>(panel.left), static_cast<int>(panel.top),
                                   static_cast<int>(panel.right), static_cast<int>(panel.bottom)};
            // a card and one more on it, their top edge on the panel's middle
            const std::vector<KarteKiv*> hand = user.getHandPile()->getKarten();
            KarteKiv* first = hand[2];
            const IntRect box = first->getBounds(true, false);
            const float height = static_cast<float>(box.bottom - box.top);
            dragCardTo(first, {(panel.left + panel.right) / 2.0f, (panel.top + panel.bottom) / 2.0f + height * 0.45f});
            settle(*game);
            ASSERT_EQ(first->getStapel(), nullptr) << "the card lies loose in the hand area";
            const IntRect onto = first->getBounds(true, false);
            dragCardTo(hand[5], {static_cast<float>(onto.right) - 10.0f, (onto.top + onto.bottom) / 2.0f});
            settle(*game);
            for (KarteKiv* card : game->karteList())
                if (card->getOwnerId() == user.getPlayerId() && !card->getStapel())
                    EXPECT_EQ(hiddenPart(card->getBounds(true, false), panelBox), 0.0f)
                        << "a loose card at " << boxText(card->getBounds(true, false)) << " over the name panel at "
                        << boxText(panelBox);
        });
    }
}

// A card moved loose into the empty part of the hand area and taken back by
// Undo: every card of the hand keeps the size it had, also once their flight
// back is over. Those that flew back grew to the enlarged size and stayed so.
TEST_F(HandArea, UndoLeavesEveryHandCardAtItsSize) {
    for (const WindowSize& size : {kSizes[0], kSizes[1]}) {
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        SCOPED_TRACE(where);
        useSize(size);
        runProgram([&](QuendalRommeKiv& running) {
            RommeKiv* game = dealt(running, 1);
            ASSERT_NE(game, nullptr);
            passUntilTheUsersTurn(*game);
            auto& user = dynamic_cast<RommePlayerKiv&>(*game->getPlayer(0));
            ASSERT_TRUE(user.isDran());
            if (!user.hasDrawn()) clickAt(centre(game->getStockBounds()));
            ASSERT_TRUE(user.hasDrawn());
            settle(*game);
            auto shownHeight = [](const KarteKiv* card) { return card->getSize().y * card->getScale(true); };
            const std::vector<KarteKiv*> hand = user.getHandPile()->getKarten();
            const float height = shownHeight(hand.front());
            for (KarteKiv* card : hand) ASSERT_NEAR(shownHeight(card), height, 0.5f) << "one size before the move";
            dragCardTo(hand[3], looseSpot(user, 0));
            settle(*game);
            ASSERT_EQ(hand[3]->getStapel(), nullptr) << "the card lies loose";
            AppFixture::press(L"I_ButtonUndo_Hori");
            settle(*game);
            passUntilAtRest(100); // a size change runs on after the flight
            EXPECT_EQ(user.getHandPile()->getKarten(), hand) << "the undo took the card back";
            for (KarteKiv* card : hand) EXPECT_NEAR(shownHeight(card), height, 0.5f) << "hand card " << card->getId();
        });
    }
}

// A card laid loose, and a second card of its set dropped at places along
// the first one's edges: it joins the first when it covers more than a third
// of it or when the mouse is on it; laid over an edge by less, with the mouse
// beside it, it lies loose beside it. Reaching onto an edge at all joined it.
TEST_F(HandArea, ACardJoinsALooseCardItCoversByAThirdOrThatThePointerIsOn) {
    const struct {
        const char* where;
        float left; // the carried card's left edge from the loose card's, in card widths
        size_t group;
    } cases[] = {
        {"on the card, the mouse on it", 0.6f, 2},
        {"a sliver over its right edge, the mouse past it", 0.95f, 1},
        {"a tenth over its left edge", -0.9f, 1},
        {"half over its left edge, the mouse beside it", -0.5f, 2},
        {"a gap to its right", 1.2f, 1},
    };
    useSize(kSizes[0]);
    runProgram([&](QuendalRommeKiv& running) {
        RommeKiv* game = dealt(running, 1);
        ASSERT_NE(game, nullptr);
        auto& user = dynamic_cast<HumanRommePlayerKiv&>(*game->getPlayer(0));
        // Two suits of one rank from the stock into the hand.
        KartenstapelKiv* stock = game->getStock();
        std::vector<KarteKiv*> pair;
        for (int rank = 0; rank < 13 && pair.size() < 2; ++rank) {
            pair.clear();
            for (KarteKiv* card : stock->getKarten())
                if (card->getRank() == rank && (pair.empty() || pair[0]->getSuit() != card->getSuit()) && pair.size() < 2)
                    pair.push_back(card);
        }
        ASSERT_EQ(pair.size(), 2u);
        for (KarteKiv* card : pair) {
            stock->removeKarte(card);
            user.takeKarte(card);
        }
        settle(*game);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.where);
            dragCardTo(pair[0], looseSpot(user, 120)); // room to its left, clear of the hand
            settle(*game);
            ASSERT_EQ(pair[0]->getStapel(), nullptr) << "the first card lies loose";
            const IntRect loose = pair[0]->getBounds(true, false);
            // Taken up first: where the card lies under the mouse once it follows.
            moveTo(grip(pair[1]));
            press();
            passUntilAtRest(25);
            const IntRect carried = pair[1]->getBounds(true, false);
            const float grabX = mouse().x - static_cast<float>(carried.left);
            const float width = static_cast<float>(loose.right - loose.left);
            const Point to{loose.left + c.left * width + grabX, (loose.top + loose.bottom) / 2.0f};
            moveTo(to);
            passUntilAtRest(25);
            const IntRect at = pair[1]->getBounds(true, false);
            ASSERT_NEAR(at.left, loose.left + c.left * width, 2.0f) << "the carried card lies where aimed";
            release();
            settle(*game);
            EXPECT_EQ(pair[1]->getStapel(), nullptr) << "the second card left the hand";
            EXPECT_EQ(groupSize(pair[0]), c.group);
            user.executeCommand(COMMAND_GATHER);
            for (KarteKiv* card : pair) card->unlink();
            settle(*game);
        }
    });
}

// A hand card dropped on a card of the hand goes to the hand's end, wherever
// it was dropped. It took the place it was dropped on.
TEST_F(HandArea, ACardDroppedOnTheHandGoesToItsEnd) {
    const struct {
        const char* where;
        size_t onto; // the hand card dropped on, counted without the carried card
        bool pastMiddle;
    } cases[] = {
        {"the first card", 0, false},
        {"a middle card", 4, false},
        {"the last card, past its middle", SIZE_MAX, true},
    };
    useSize(kSizes[0]);
    runProgram([&](QuendalRommeKiv& running) {
        RommeKiv* game = dealt(running, 1);
        ASSERT_NE(game, nullptr);
        PlayerKiv& user = *game->getPlayer(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.where);
            std::vector<KarteKiv*> rest = user.getHandPile()->getKarten();
            ASSERT_GE(rest.size(), 8u);
            KarteKiv* card = rest[6];
            rest.erase(rest.begin() + 6);
            KarteKiv* onto = rest[std::min(c.onto, rest.size() - 1)];
            // Taken up first: the hand closes the gap, and the user aims at the card where it now lies.
            moveTo(grip(card));
            press();
            settle(*game);
            const IntRect box = onto->getBounds(true, false);
            // that card's own strip left of the next card, or all of the last one
            const Point to = c.pastMiddle ? Point{box.right - 15.0f, (box.top + box.bottom) / 2.0f} : grip(onto);
            moveTo(to);
            passUntilAtRest(25);
            release();
            settle(*game);
            std::vector<KarteKiv*> expected = rest;
            expected.push_back(card);
            EXPECT_EQ(user.getHandPile()->getKarten(), expected);
        }
    });
}

// A loose group of four carried to the hand area's right edge and split: each
// card lies apart enough to be picked. The cards piled up against the edge,
// the first one nearly hidden under the second.
TEST_F(HandArea, SplitCardsNearTheRightEdgeLieApart) {
    for (const WindowSize& size : {kSizes[0], kSizes[1]}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        useSize(size);
        runProgram([&](QuendalRommeKiv& running) {
            RommeKiv* game = dealt(running, 1);
            ASSERT_NE(game, nullptr);
            auto& user = dynamic_cast<HumanRommePlayerKiv&>(*game->getPlayer(0));
            // Four suits of one rank from the stock into the hand, for a set.
            const std::vector<KarteKiv*> set = fourSuitsOfARankOutOfTheStock(*game);
            ASSERT_EQ(set.size(), 4u) << "no four suits of a rank in the stock";
            for (KarteKiv* card : set) {
                user.takeKarte(card);
            }
            settle(*game);
            buildGroup(*game, user, set);
            // by its first card as far right in the hand area as it goes
            const IntRect box = set[0]->getBounds(true, false);
            dragCardTo(set[0], {user.getHandRect().right - (box.right - box.left) / 2.0f,
                                (box.top + box.bottom) / 2.0f});
            settle(*game);
            ASSERT_EQ(groupSize(set[0]), 4u);
            ASSERT_EQ(set[0]->getStapel(), nullptr) << "the group lies loose";
            user.executeCommand(COMMAND_SPLIT);
            settle(*game);
            for (KarteKiv* card : set) {
                ASSERT_EQ(groupSize(card), 1u) << "the group came apart";
                const IntRect own = card->getBounds(true, false);
                for (KarteKiv* other : set)
                    if (other != card)
                        EXPECT_LT(hiddenPart(own, other->getBounds(true, false)), 0.5f)
                            << "a split card at " << boxText(own) << " under " << boxText(other->getBounds(true, false));
            }
        });
    }
}

// The auto-layout button beside the discard pile lies clear of every place a
// discard can reach, turned and shifted as far as the card style turns and
// shifts it, in every style, at the squarest and the widest window shapes: at
// 1024x768 it covered the top card's corner index.
TEST_F(HandArea, TheAutoLayoutButtonLeavesTheDiscardPileInSight) {
    const WindowSize sizes[] = {{1024, 768}, {1280, 1024}, {1920, 1080}};
    for (const WindowSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        useSize(size);
        runProgram([&](QuendalRommeKiv& running) {
            StyleManagerKiv& styles = StyleManagerKiv::instance();
            ASSERT_GE(styles.getStyles().size(), 2u);
            for (int index = 0; index < static_cast<int>(styles.getStyles().size()); ++index) {
                styles.setStyle(index);
                SCOPED_TRACE(wideToUtf8(styles.getStyle()->getName()));
                running.startSoloGame();
                pass(2);
                ASSERT_NE(running.getGame(), nullptr);
                GUIWindow* button = GUISystem::instance().findWindow(L"I_IngameAutoLayoutButton");
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(button->getOptions().visible);
                const FloatRect& r = button->rect();
                const KartenstapelKiv& pile = *running.getGame()->getDiscardPile();
                const float reach = pile.getPosition(false).x - pile.firstSlotReach(styles.style().getScale2D().y);
                EXPECT_LT(r.right, reach) << "the button reaches to " << r.right;
                EXPECT_GE(r.left, 0.0f);
            }
        });
    }
}

} // namespace RommeAppTest
