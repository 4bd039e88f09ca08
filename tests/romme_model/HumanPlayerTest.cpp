// The human player driven by mouse events at the cards' positions: draws,
// discards, first melds, lay-offs, refused drops, the turn timer and the
// four commands.
#include "HumanRommePlayerKiv.h"
#include "Random.h"
#include "StyleKiv.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

class HumanFixture : public ::testing::Test {
protected:
    void SetUp() override {
        StyleManagerKiv& registry = StyleManagerKiv::instance();
        registry.clear();
        // every move jumps, so a card is never still on its way when clicked
        Velkor::XMLNode styles;
        ASSERT_TRUE(Velkor::loadXMLNode(
            styles,
            L"<STYLES><STYLE NAME=\"Jump\"><SPEEDS ANORDNENSPEED=\"0\" ANORDNENSPEED_SWAP=\"0\" ANORDNENSPEED_MOVE=\"0\" "
            L"ANORDNENSPEED_MOVE_KI=\"0\" ANORDNENSPEED_UNDO=\"0\" ANORDNENSPEED_SCALE=\"0\"/></STYLE></STYLES>",
            1));
        registry.loadStyles(styles);
        Velkor::kissSeed(99);
    }
    void TearDown() override {
        game.reset();
        StyleManagerKiv::instance().clear();
    }
    void start(const GameParams& params) {
        game = std::make_unique<RommeKiv>();
        ASSERT_TRUE(game->setGameParams(params));
        game->createPlayers(1, 1);
        game->clearRoundStarted();
        game->newRound(true);
        game->setRoundStarted();
        game->setRunning(true);
        human = static_cast<HumanRommePlayerKiv*>(game->getPlayer(0));
        // the other seat plays until the human is on turn, then the human's hand is emptied
        while (game->getCurrentPlayer() != human || human->hasDrawn()) {
            if (game->getCurrentPlayer() == human)
                human->setTurnFinished(true), game->update(0.01f); // the opener passes once
            else
                otherTurn();
        }
        settle();
        for (KarteKiv* card : human->getKarten())
            park(card);
        settle();
        ASSERT_EQ(human->getKartenCount(), 0);
        // the emptied hand is where this turn starts
        game->resetUndo(game->getTurnUndoBase() - 1);
        game->createUndoPoint(true, true);
    }
    void otherTurn() {
        auto* other = static_cast<RommePlayerKiv*>(game->getCurrentPlayer());
        if (!game->hasDrawn())
            game->drawFromStock();
        other->collectKarten();
        KarteKiv* card = other->getKarten().front();
        ASSERT_TRUE(game->discard(card));
        other->removeKarte(card);
        other->setTurnFinished(true);
        game->update(0.01f);
    }
    // Out of play: into the finished melds.
    void park(KarteKiv* card) {
        game->getFinishedPile()->addKarte(card);
        card->storeOwnerId(-2);
    }
    void settle() {
        for (int i = 0; i < 3; ++i)
            game->update(0.01f);
    }
    // A card of the stock by name ("7H", "JO"), given to the human.
    KarteKiv* give(const std::string& name) {
        KarteKiv* card = find(name);
        human->takeKarte(card);
        return card;
    }
    KarteKiv* find(const std::string& name) {
        static const std::string ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
        int rank = 13, suit = 0;
        if (name != "JO") {
            for (int r = 0; r < 13; ++r)
                if (ranks[r] == name.substr(0, name.size() - 1))
                    rank = r;
            suit = static_cast<int>(std::string("HDSK").find(name.back()));
        }
        for (KartenstapelKiv* pile : {game->getStock(), game->getFinishedPile(), game->getPlayer(1)->getHandPile()})
            for (KarteKiv* card : pile->getKarten())
                if (card->getRank() == rank && (rank == 13 || card->getSuit() == suit)) {
                    pile->removeKarte(card);
                    card->storeOwnerId(-1);
                    return card;
                }
        ADD_FAILURE() << "no " << name << " in the stock";
        return nullptr;
    }
    // A loose group on the table, either the human's own or a marked meld.
    std::vector<KarteKiv*> lay(const std::string& names, D3DXVECTOR2 at, bool meld) {
        std::vector<KarteKiv*> cards;
        std::istringstream words(names);
        std::string word;
        while (words >> word) {
            KarteKiv* card = find(word);
            card->setFaceUp(true, false);
            if (meld) {
                card->setMarked(true, false);
                card->storeOwnerId(-1);
            } else {
                card->storeOwnerId(human->getPlayerId());
                card->setHolder(human);
            }
            if (!cards.empty())
                cards.back()->setNextKarte(card);
            cards.push_back(card);
        }
        cards.front()->setMoveTarget(at, 0.0f);
        cards.front()->layoutGroup(false, 0.0f);
        settle();
        return cards;
    }
    // Through the game's mouse routing, as the application sends events.
    void drawByClick() {
        const D3DXVECTOR2 stock = game->getStock()->getTopKarte()->getPosition(true);
        game->onMouseDown({stock.x, stock.y}, 0);
        game->onMouseUp({stock.x, stock.y}, 0);
        settle();
    }
    // Press on the card's visible left strip, move, release.
    void drag(KarteKiv* card, D3DXVECTOR2 to) {
        settle();
        const IntRect bounds = card->getBounds(true, false);
        const D3DXVECTOR2 grab(static_cast<float>(bounds.left) + 6.0f, card->getPosition(true).y);
        human->onMouseDown({grab.x, grab.y}, 0);
        ASSERT_EQ(human->getPickedKarte(), card);
        const D3DXVECTOR2 drop = to + (grab - card->getPosition(true));
        human->onMouseMove({drop.x, drop.y});
        human->onMouseUp({drop.x, drop.y}, 0);
        settle();
    }
    D3DXVECTOR2 tableMiddle() const {
        const IntRect area = game->getTableArea();
        return {static_cast<float>(area.left + area.right) / 2.0f, static_cast<float>(area.top + area.bottom) / 2.0f};
    }
    D3DXVECTOR2 discardAt() const { return game->getDiscardPile()->getPosition(true); }

    std::unique_ptr<RommeKiv> game;
    HumanRommePlayerKiv* human = nullptr;
};

struct TimeCounter : sigslot::has_slots {
    int fired = 0;
    void onExceeded(HumanRommePlayerKiv*) { ++fired; }
};

} // namespace

TEST_F(HumanFixture, DrawIsRefusedTwiceAndCannotBeUndone) {
    start(GameParams());
    give("2H");
    settle();
    game->setRunning(false); // a paused game hears no mouse
    drawByClick();
    EXPECT_FALSE(human->hasDrawn());
    game->setRunning(true);
    drawByClick();
    ASSERT_TRUE(human->hasDrawn());
    EXPECT_EQ(human->getKartenCount(), 2);
    const int stockSize = game->getStock()->size();
    drawByClick(); // a second draw: refused, the stock stays
    EXPECT_EQ(game->getStock()->size(), stockSize);
    game->executeCommand(COMMAND_UNDO);
    settle();
    EXPECT_EQ(human->getKartenCount(), 2);
    EXPECT_EQ(game->getStock()->size(), stockSize);
}

TEST_F(HumanFixture, JokerDiscardRules) {
    GameParams params;
    params.JOKER_ABWERFEN_ERLAUBT = false;
    start(params);
    KarteKiv* joker = give("JO");
    give("5S");
    drawByClick();
    drag(joker, discardAt());
    EXPECT_EQ(joker->getStapel(), human->getHandPile()); // refused: back in the hand
    EXPECT_FALSE(human->isTurnFinishedFlag());
    // as the last card it may go
    for (KarteKiv* card : human->getKarten())
        if (card != joker)
            park(card);
    settle();
    ASSERT_EQ(human->getKartenCount(), 1);
    drag(joker, discardAt());
    EXPECT_EQ(joker->getStapel(), game->getDiscardPile());
    EXPECT_TRUE(human->isTurnFinishedFlag());
}

TEST_F(HumanFixture, FirstMeldUnderBothSwitches) {
    for (bool oneMeld : {true, false}) {
        GameParams params;
        params.ERSTMELDUNG_MIT_EINEM_STAPEL = oneMeld;
        start(params);
        give("2S");
        drawByClick();
        const D3DXVECTOR2 aside(300.0f, static_cast<float>(game->getTableArea().bottom) + 60.0f);
        // 7 8 9 of hearts is worth 24: one meld alone must reach 40
        auto small = lay("7H 8H 9H", aside, false);
        drag(small[0], tableMiddle());
        EXPECT_EQ(small[0]->isMarked(), !oneMeld) << oneMeld;
        EXPECT_FALSE(human->hasComeOut());
        if (!oneMeld) {
            // 24 of 40 laid in several melds: no discard yet
            KarteKiv* spare = human->getKarten().front();
            drag(spare, discardAt());
            EXPECT_NE(spare->getStapel(), game->getDiscardPile());
        }
        auto big = lay("10S JS QS KS", aside + D3DXVECTOR2(200.0f, 0.0f), false);
        drag(big[0], tableMiddle() + D3DXVECTOR2(0.0f, -90.0f));
        EXPECT_TRUE(big[0]->isMarked()) << oneMeld;
        EXPECT_TRUE(human->hasComeOut()) << oneMeld;
        EXPECT_EQ(big[0]->getOwnerId(), -1);
        TearDown();
        SetUp();
    }
}

TEST_F(HumanFixture, LayOffKeepsOneCard) {
    start(GameParams());
    human->setHasComeOut(true);
    auto meld = lay("5D 6D 7D", tableMiddle(), true);
    auto other = lay("9K 9H 9S", tableMiddle() + D3DXVECTOR2(0.0f, -120.0f), true);
    KarteKiv* eight = give("8D");
    drawByClick();
    // the player's only other card is the drawn one: keep it, lay off the eight
    const D3DXVECTOR2 end = meld[2]->getPosition(true);
    drag(eight, end + D3DXVECTOR2(20.0f, 0.0f));
    EXPECT_EQ(meld[2]->getNextKarte(), eight);
    EXPECT_TRUE(eight->isMarked());
    EXPECT_EQ(eight->getOwnerId(), -1);
    // now the last card: laying it off is refused
    human->collectKarten();
    ASSERT_EQ(human->getKartenCount(), 1);
    KarteKiv* last = human->getKarten().front();
    drag(last, other[2]->getPosition(true) + D3DXVECTOR2(20.0f, 0.0f));
    EXPECT_EQ(last->getStapel(), human->getHandPile());
}

// A meld laid partly over another goes where it covers none, moved as
// little as that needs; a meld moved over another one too.
TEST_F(HumanFixture, AMeldLaidOverAnotherMovesAsLittleAsItMust) {
    start(GameParams());
    human->setHasComeOut(true);
    auto under = lay("5D 6D 7D", tableMiddle(), true);
    give("2S");
    drawByClick();
    auto laid = lay("9K 9H 9S", D3DXVECTOR2(300.0f, static_cast<float>(game->getTableArea().bottom) + 60.0f), false);
    const IntRect one = under[0]->getBounds(false, false);
    const float width = static_cast<float>(one.right - one.left), height = static_cast<float>(one.bottom - one.top);
    auto overlap = [](const IntRect& a, const IntRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const D3DXVECTOR2 underAt = under[0]->getPosition(false);
    struct Case {
        const char* what;
        D3DXVECTOR2 offset;
    };
    for (const Case& c : {Case{"laid a little below", {0.25f * width, 0.7f * height}},
                          Case{"moved a little above", {0.3f * width, -0.7f * height}}}) {
        SCOPED_TRACE(c.what);
        const D3DXVECTOR2 dropped = underAt + c.offset;
        drag(laid[0], dropped);
        ASSERT_TRUE(laid[0]->isMarked());
        EXPECT_FALSE(overlap(under[0]->getBounds(false, true), laid[0]->getBounds(false, true)));
        const D3DXVECTOR2 moved = laid[0]->getPosition(false) - dropped;
        EXPECT_LT(std::hypot(moved.x, moved.y), 0.5f * height);
        EXPECT_LT(std::fabs(moved.x), 1.0f); // straight away from the meld it covered
        EXPECT_EQ(under[0]->getPosition(false).x, underAt.x);
        EXPECT_EQ(under[0]->getPosition(false).y, underAt.y);
    }
}

TEST_F(HumanFixture, RefusedFreeDrops) {
    start(GameParams());
    give("2S");
    drawByClick();
    const D3DXVECTOR2 aside(300.0f, static_cast<float>(game->getTableArea().bottom) + 60.0f);
    auto run = lay("10S JS QS KS", aside, false);
    // touching the stock
    const D3DXVECTOR2 stock = game->getStock()->getPosition(true);
    drag(run[0], stock + D3DXVECTOR2(60.0f, 40.0f));
    EXPECT_FALSE(run[0]->isMarked());
    // half on the table, half on the own hand
    const IntRect area = game->getTableArea();
    const float handEdge = std::min(human->getHandRect().top, human->getHandRect().bottom);
    drag(run[0], {static_cast<float>(area.left + area.right) / 2.0f, (handEdge + static_cast<float>(area.bottom)) / 2.0f});
    EXPECT_FALSE(run[0]->isMarked());
    EXPECT_NEAR(run[0]->getPosition(true).x, aside.x, 1.0f); // back where it was
}

// A meld that lay on the table when the screen changed size keeps its places,
// which are no longer its group's spacing. Carried by its third card and
// refused, every card goes back to where it lay, none where a fresh layout of
// the group would put it.
TEST_F(HumanFixture, ARefusedMeldGoesBackCardByCardWhereItLay) {
    start(GameParams());
    give("2S");
    give("3S");
    drawByClick();
    const std::vector<KarteKiv*> meld = lay("7H 8H 9H 10H", tableMiddle(), true);
    StyleManagerKiv& styles = StyleManagerKiv::instance();
    const D3DXVECTOR2 screen = styles.getScreenSize();
    for (KarteKiv* card : meld)
        card->storeRelativePosition();
    styles.setScreenSize(screen * 0.8f);
    for (KarteKiv* card : meld)
        card->restoreRelativePosition();
    settle();
    std::vector<D3DXVECTOR2> places;
    for (KarteKiv* card : meld)
        places.push_back(card->getPosition(false));
    // onto the stock: refused
    drag(meld[2], game->getStock()->getPosition(true) + D3DXVECTOR2(60.0f, 40.0f));
    for (size_t i = 0; i < meld.size(); ++i) {
        EXPECT_TRUE(meld[i]->isMarked()) << "card " << i;
        EXPECT_NEAR(meld[i]->getPosition(false).x, places[i].x, 1.0f) << "card " << i;
        EXPECT_NEAR(meld[i]->getPosition(false).y, places[i].y, 1.0f) << "card " << i;
    }
    styles.setScreenSize(screen);
}

// Carrying an own card while the other seat ends its turn: the card is let
// go as a release would let it go, back into the hand, and can be lifted again.
TEST_F(HumanFixture, ACardCarriedWhenTheTurnChangesGoesBackWhereItBelongs) {
    start(GameParams());
    KarteKiv* kept = give("7H");
    give("9S");
    KarteKiv* thrown = give("2K");
    drawByClick();
    drag(thrown, discardAt());
    ASSERT_NE(game->getCurrentPlayer(), human) << "the discard ended the turn";
    settle();

    const IntRect bounds = kept->getBounds(true, false);
    const MousePoint grab{static_cast<float>(bounds.left) + 6.0f, kept->getPosition(true).y};
    game->onMouseDown(grab, 0);
    ASSERT_EQ(human->getPickedKarte(), kept) << "own cards are arranged outside the turn too";
    const D3DXVECTOR2 middle = tableMiddle();
    game->onMouseMove({middle.x, middle.y});
    otherTurn(); // ends with the turn change, the button still held
    settle();
    ASSERT_EQ(game->getCurrentPlayer(), human);
    EXPECT_EQ(human->getPickedKarte(), nullptr);
    EXPECT_EQ(kept->getStapel(), human->getHandPile()) << "the card lies in the hand again";
    EXPECT_FALSE(kept->isMarked());
    game->onMouseUp({middle.x, middle.y}, 0); // the late release changes nothing
    const IntRect again = kept->getBounds(true, false);
    game->onMouseDown({static_cast<float>(again.left) + 6.0f, kept->getPosition(true).y}, 0);
    EXPECT_EQ(human->getPickedKarte(), kept) << "the card can be lifted again";
}

TEST_F(HumanFixture, TurnTimerFiresOncePerTurn) {
    GameParams params;
    params.MP_MAX_TIME_PER_PLAYER = 1;
    start(params);
    TimeCounter counter;
    human->timeExceeded.connect(&counter, &TimeCounter::onExceeded);
    for (int i = 0; i < 300; ++i)
        game->update(0.01f);
    EXPECT_EQ(counter.fired, 1);
    GameParams never;
    never.MP_MAX_TIME_PER_PLAYER = 0;
    TearDown();
    SetUp();
    start(never);
    TimeCounter none;
    human->timeExceeded.connect(&none, &TimeCounter::onExceeded);
    for (int i = 0; i < 300; ++i)
        game->update(0.01f);
    EXPECT_EQ(none.fired, 0);
}

TEST_F(HumanFixture, Commands) {
    start(GameParams());
    give("2S");
    drawByClick();
    const D3DXVECTOR2 aside(300.0f, static_cast<float>(game->getTableArea().bottom) + 60.0f);
    auto group = lay("4H 5H 6H", aside, false);
    // pick and put down in place, which makes it the last picked group
    drag(group[0], group[0]->getPosition(true));
    ASSERT_EQ(human->getLastPickedKarte(), group[0]);
    game->executeCommandFor(COMMAND_REVERSE, human);
    EXPECT_EQ(group[2]->getNextKarte(), group[1]);
    EXPECT_EQ(group[0]->getFirstKarte(), group[2]);
    game->executeCommandFor(COMMAND_SPLIT, human);
    for (KarteKiv* card : group) {
        EXPECT_EQ(card->getPrevKarte(), nullptr);
        EXPECT_EQ(card->getNextKarte(), nullptr);
    }
    EXPECT_LT(group[2]->getPosition(false).x, group[1]->getPosition(false).x);
    game->executeCommandFor(COMMAND_GATHER, human);
    for (KarteKiv* card : group)
        EXPECT_EQ(card->getStapel(), human->getHandPile());
    // undo goes back to the state after the draw, before the group was laid
    game->executeCommand(COMMAND_UNDO);
    settle();
    for (KarteKiv* card : group)
        EXPECT_NE(card->getStapel(), human->getHandPile());
    EXPECT_EQ(human->getKartenCount(), 2);
}

namespace {

// The refusal sounds the game played.
struct RefusalLog : sigslot::has_slots {
    int refusals = 0;
    void onSound(GameKiv&, const std::wstring& bank, const std::wstring& name) {
        if (bank == L"Soundbank" && name == L"karten_fehler")
            ++refusals;
    }
};

size_t groupSizeOf(KarteKiv* card) {
    std::vector<KarteKiv*> group;
    card->getGroupKarten(group);
    return group.size();
}

} // namespace

// A natural card dropped on a table meld with a joker takes the joker's
// place where the freed joker finds a meld again (the one it left counts);
// it is laid off where it fits an end but no joker's place; the exchange is
// refused when no meld would take the freed joker.
TEST_F(HumanFixture, OnTheTableTheJokerIsExchangedWhereItFindsAMeldElseTheCardIsLaidOffOrRefused) {
    enum Outcome { LaidOff, Exchanged, Refused };
    const struct {
        const char* meld;
        const char* card;
        Outcome outcome;
    } cases[] = {{"QD QH JO", "QK", Exchanged},
                 {"JO QD QH", "QS", Exchanged},
                 {"5D JO 7D", "6D", Exchanged},
                 {"5D JO 7D", "8D", LaidOff},
                 {"QD QH QS JO", "QK", Refused}};
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.card) + " onto " + each.meld);
        start(GameParams());
        RefusalLog log;
        game->soundPlayed.connect(&log, &RefusalLog::onSound);
        human->setHasComeOut(true);
        const std::vector<KarteKiv*> meld = lay(each.meld, tableMiddle(), true);
        KarteKiv* joker = nullptr;
        KarteKiv* natural = nullptr; // stays in the meld whatever happens
        for (KarteKiv* card : meld)
            (card->isJoker() ? joker : natural) = card;
        KarteKiv* card = give(each.card);
        give("2S");
        drawByClick();
        drag(card, meld.back()->getPosition(true) + D3DXVECTOR2(20.0f, 0.0f));
        const bool jokerInMeld = joker->getFirstKarte() == natural->getFirstKarte();
        switch (each.outcome) {
        case LaidOff:
            EXPECT_EQ(card->getFirstKarte(), natural->getFirstKarte());
            EXPECT_EQ(groupSizeOf(card), meld.size() + 1);
            EXPECT_TRUE(jokerInMeld);
            EXPECT_EQ(log.refusals, 0);
            break;
        case Exchanged:
            EXPECT_EQ(card->getFirstKarte(), natural->getFirstKarte());
            EXPECT_FALSE(jokerInMeld);
            EXPECT_EQ(groupSizeOf(joker), 1u);
            EXPECT_EQ(log.refusals, 0);
            break;
        case Refused:
            EXPECT_EQ(card->getStapel(), human->getHandPile());
            EXPECT_TRUE(jokerInMeld);
            EXPECT_EQ(groupSizeOf(natural), meld.size());
            EXPECT_EQ(log.refusals, 1);
            break;
        }
        // Whatever happened, the meld's cards lie one over the next in its
        // order, as every other machine draws them: a trial exchange that
        // was not made left its joker drawn under its neighbours.
        game->update(0.0f);
        const std::vector<KarteKiv*> order = game->getDrawOrderKarten();
        auto drawnAt = [&](KarteKiv* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
        for (KarteKiv* c = natural->getFirstKarte(); c->getNextKarte(); c = c->getNextKarte())
            EXPECT_LT(drawnAt(c), drawnAt(c->getNextKarte())) << "card " << c->getId() << " drawn over the next";
        TearDown();
        SetUp();
    }
}

// A joker freed on the table must be laid onto a meld before the discard:
// the discard is refused, the joker laid onto a run, then the discard ends
// the turn.
TEST_F(HumanFixture, AFreedJokerIsLaidBeforeTheDiscard) {
    start(GameParams());
    RefusalLog log;
    game->soundPlayed.connect(&log, &RefusalLog::onSound);
    human->setHasComeOut(true);
    const std::vector<KarteKiv*> set = lay("QD QH QS JO", tableMiddle(), true);
    const std::vector<KarteKiv*> run = lay("5D 6D 7D", tableMiddle() + D3DXVECTOR2(0.0f, -150.0f), true);
    KarteKiv* queen = give("QK");
    KarteKiv* spare = give("2S");
    drawByClick();
    drag(queen, set.back()->getPosition(true) + D3DXVECTOR2(20.0f, 0.0f));
    KarteKiv* joker = set.back();
    ASSERT_EQ(queen->getFirstKarte(), set.front()->getFirstKarte()) << "the queen took the joker's place";
    ASSERT_EQ(groupSizeOf(joker), 1u);
    EXPECT_EQ(log.refusals, 0);

    drag(spare, discardAt());
    EXPECT_EQ(spare->getStapel(), human->getHandPile()) << "no discard while the joker lies free";
    EXPECT_GE(log.refusals, 1);
    const int refusedBefore = log.refusals;

    drag(joker, run.back()->getPosition(true) + D3DXVECTOR2(20.0f, 0.0f));
    EXPECT_EQ(run.back()->getNextKarte(), joker) << "the joker went onto the run";
    drag(spare, discardAt());
    EXPECT_EQ(spare->getStapel(), game->getDiscardPile());
    EXPECT_TRUE(human->isTurnFinishedFlag());
    EXPECT_EQ(log.refusals, refusedBefore);
}

// A refused move sends the carried cards back, a hand card into the hand
// and a loose group to where it lay, with the refusal sound.
TEST_F(HumanFixture, ARefusedMoveSendsTheCardsBackWithTheRefusalSound) {
    const D3DXVECTOR2 aside(300.0f, 0.0f); // below the table, see each row
    const struct {
        const char* move;
        bool comeOut;
        bool draw;
        const char* meld;     // on the table, or empty
        const char* carried;  // a loose own group, or one hand card
        bool toDiscard;       // else onto the meld's end, or the free table without a meld
    } cases[] = {
        {"a meld before the draw", false, false, "", "4H 5H 6H", false},
        {"a meld of two cards", true, true, "", "4H 5H", false},
        {"a first meld with a joker", false, true, "", "JS QS KS JO", false},
        {"a lay-off before the first meld", false, true, "5D 6D 7D", "8D", false},
        {"a card no end takes", true, true, "5D 6D 7D", "KS", false},
        {"a joker discarded", true, true, "", "JO", true},
        {"a group discarded", true, true, "", "9H 9S 9K", true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.move);
        GameParams params;
        params.USE_JOKER_AT_START = false;
        params.JOKER_ABWERFEN_ERLAUBT = false;
        start(params);
        RefusalLog log;
        game->soundPlayed.connect(&log, &RefusalLog::onSound);
        human->setHasComeOut(each.comeOut);
        give("2S");
        give("3S");
        if (each.draw)
            drawByClick();
        std::vector<KarteKiv*> meld;
        if (*each.meld)
            meld = lay(each.meld, tableMiddle(), true);
        const D3DXVECTOR2 below(aside.x, static_cast<float>(game->getTableArea().bottom) + 60.0f);
        std::vector<KarteKiv*> carried = lay(each.carried, below, false);
        if (carried.size() == 1) {
            park(carried.front());
            carried.front()->storeOwnerId(-1);
            human->takeKarte(carried.front());
            settle();
        }
        const D3DXVECTOR2 before = carried.front()->getPosition(false);
        const D3DXVECTOR2 to = each.toDiscard ? discardAt()
                               : meld.empty() ? tableMiddle()
                                              : meld.back()->getPosition(true) + D3DXVECTOR2(20.0f, 0.0f);
        drag(carried.front(), to);
        EXPECT_EQ(log.refusals, 1);
        for (KarteKiv* card : carried) {
            EXPECT_FALSE(card->isMarked());
            EXPECT_NE(card->getStapel(), game->getDiscardPile());
        }
        if (carried.size() == 1) {
            EXPECT_EQ(carried.front()->getStapel(), human->getHandPile());
        } else {
            EXPECT_EQ(carried.front()->getStapel(), nullptr);
            EXPECT_NEAR(carried.front()->getPosition(false).x, before.x, 1.0f);
            EXPECT_NEAR(carried.front()->getPosition(false).y, before.y, 1.0f);
        }
        TearDown();
        SetUp();
    }
}
