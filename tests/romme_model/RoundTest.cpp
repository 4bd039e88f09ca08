// The round: deal, openers, draws and discards, the stock refilled, undo of a
// turn, the round end with penalties, statistics and the next opener.
#include "GameTexts.h"
#include "Language.h"
#include "ModelFixture.h"
#include "ProfilKiv.h"
#include "Random.h"
#include "RommeKiv.h"
#include "StyleKiv.h"
#include "Texture.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

// The fixture builds a seeded game that the tests drive turn by turn. start() sets the rules,
// creates players with profiles and deals. playTurn() makes one full move for whoever is on turn
// and lets update() pass the turn on. checkPlaces() then compares the pile lists, the cards' own
// pile pointers and their neighbour links. The online tests replace the game member with their own
// and leave the profiles empty.
class RoundFixture : public ::testing::Test {
protected:
    // The style manager is a singleton and outlives a test, so it is emptied here. The fixed seed
    // makes the deal repeatable from run to run.
    void SetUp() override {
        StyleManagerKiv::instance().clear();
        Velkor::kissSeed(4711);
    }
    // The game goes first because its players were handed the profile pointers. The fixture then
    // gives up its own reference to each profile.
    void TearDown() override {
        game.reset();
        for (ProfilKiv* profile : profiles)
            profile->decRefCount();
    }
    // The rules go in before the deal because setGameParams() is refused once a round is under
    // way. An ASSERT that fails in here leaves this helper but not the calling test.
    void start(int humans, int cpus, int openerRule) {
        game = std::make_unique<RommeKiv>();
        GameParams params;
        params.SPIELEROEFFNER = openerRule;
        ASSERT_TRUE(game->setGameParams(params));
        game->createPlayers(humans, cpus);
        for (int i = 0; i < game->getPlayerCount(); ++i) {
            profiles.push_back(new ProfilKiv(L"P" + std::to_wstring(i)));
            game->getPlayer(i)->setProfil(profiles.back());
        }
        // The started flag is cleared before newRound() and set again after it. The tests that
        // deal a second time keep the same order.
        game->clearRoundStarted();
        game->newRound(true);
        game->setRoundStarted();
        game->setRunning(true);
    }
    // The cast is unchecked. It relies on RommeKiv creating its players as RommePlayerKiv.
    RommePlayerKiv* current() { return static_cast<RommePlayerKiv*>(game->getCurrentPlayer()); }

    // Every card lies in exactly one pile list, and links are mutual.
    void checkPlaces() {
        // Counts how many pile lists name each card. Looking up a card that no pile named creates
        // its entry with 0, which is the count expected for a loose card.
        std::map<KarteKiv*, int> seen;
        std::vector<KartenstapelKiv*> piles{game->getStock(), game->getDiscardPile(), game->getFinishedPile()};
        for (int i = 0; i < game->getPlayerCount(); ++i)
            piles.push_back(game->getPlayer(i)->getHandPile());
        for (KartenstapelKiv* pile : piles)
            for (KarteKiv* card : pile->karteList()) {
                ++seen[card];
                // The list and the card's own pointer are separate records of the same fact, so a
                // move that updates one and forgets the other fails here.
                ASSERT_EQ(card->getStapel(), pile);
            }
        for (KarteKiv* card : game->karteList()) {
            // a card lies in one pile, or loose on the table in none
            ASSERT_EQ(seen[card], card->getStapel() ? 1 : 0) << "card " << card->getId();
            // Checks the link from the front side: whoever a card calls its next must name that
            // card as its previous. The last card of a chain has no next and is skipped.
            if (card->getNextKarte())
                ASSERT_EQ(card->getNextKarte()->getPrevKarte(), card);
        }
    }
    // The current player's turn: draw when it has not, discard its highest card.
    void playTurn() {
        RommePlayerKiv* player = current();
        // The opener starts the round with its extra card and counts as having drawn, so a second
        // draw would be refused and fail the ASSERT.
        if (!player->hasDrawn() && !game->hasDrawn())
            ASSERT_TRUE(game->drawFromStock());
        player->collectKarten();
        std::vector<KarteKiv*> hand = player->getKarten();
        // Discarding the highest card is an arbitrary but repeatable choice. With equal values
        // max_element returns the first one. The hand must not be empty, since the result is
        // dereferenced.
        KarteKiv* highest = *std::max_element(hand.begin(), hand.end(), [](KarteKiv* a, KarteKiv* b) {
            return a->getValue(11) < b->getValue(11);
        });
        // The card goes to the discard pile first and is then taken off the player's own list. The
        // finished flag comes last, and the following update() is what changes the turn.
        ASSERT_TRUE(game->discard(highest));
        player->removeKarte(highest);
        player->setTurnFinished(true);
        game->update(0.016f);
    }

    // The fixture owns the game. Tests that need several games assign a new one here, which
    // destroys the one before.
    std::unique_ptr<RommeKiv> game;
    std::vector<ProfilKiv*> profiles;
};

// Counts how often the round end is signalled and keeps a copy of the ranking. The copy lets a
// test look at the order after update() has returned.
struct RoundRecorder : sigslot::has_slots {
    int rounds = 0;
    std::vector<PlayerKiv*> ranking;
    void onRoundOver(GameKiv&, std::vector<PlayerKiv*> players) {
        ++rounds;
        ranking = players;
    }
};

} // namespace

TEST_F(RoundFixture, DealAndOpener) {
    start(1, 2, OPENER_WINNER);
    ASSERT_EQ(game->getPlayerCount(), 3);
    EXPECT_EQ(game->getPlayer(1)->getSeat(), 2); // bottom, side, top
    EXPECT_EQ(game->getPlayer(2)->getSeat(), 1);
    EXPECT_EQ(game->karteList().size(), 110u);
    // Three hands of 12 plus the opener's extra card make 37, so 110 - 37 = 73 cards stay in the
    // stock and the discard pile begins empty.
    EXPECT_EQ(game->getStock()->size(), 110 - 3 * 12 - 1);
    int dran = 0;
    for (int i = 0; i < 3; ++i) {
        RommePlayerKiv* player = static_cast<RommePlayerKiv*>(game->getPlayer(i));
        // collectKarten() runs before the player's card list is read or counted, here and in the
        // other tests that use that list.
        player->collectKarten();
        const bool opener = player == current();
        EXPECT_EQ(player->getKartenCount(), opener ? 13 : 12);
        EXPECT_EQ(player->hasDrawn(), opener);
        // Adds up the turn flags so that the check below catches both no player and several
        // players being on turn.
        dran += player->isDran() ? 1 : 0;
    }
    EXPECT_EQ(dran, 1);
    EXPECT_FALSE(game->drawFromStock()); // the opener has drawn already
    // The rules are locked while a round is running, so even default parameters are turned down.
    EXPECT_FALSE(game->setGameParams(GameParams()));
    EXPECT_EQ(game->getUndoIndex(), 0);
    checkPlaces();
}

TEST_F(RoundFixture, TurnsRefillTheStockAndKeepEveryCardInOnePlace) {
    start(2, 2, OPENER_WINNER);
    const int firstIndex = game->getCurrentIndex();
    bool refilled = false;
    // Four players take 49 cards and leave 61. The opener's turn draws none, so turn k begins with
    // 62 - k cards from turn 1 on, and turn 61 meets the last one. 80 turns are enough to pass the
    // refill.
    for (int turn = 0; turn < 80; ++turn) {
        const int stockBefore = game->getStock()->size();
        const int discardBefore = game->getDiscardPile()->size();
        playTurn();
        checkPlaces();
        if (stockBefore == 1 && !refilled) {
            // the last card drawn; at the turn change all but the discard pile's top went back
            EXPECT_EQ(game->getDiscardPile()->size(), 1);
            // The draw empties the stock, the discard adds one card to the other pile, and one
            // card stays there as its top. These two cancel out: 61 + 1 - 1 = 61, the size of the
            // discard pile before the turn.
            EXPECT_EQ(game->getStock()->size(), discardBefore);
            refilled = true;
        }
        // The turn passes to the next list index and wraps after the fourth player, also across
        // the turn that refills the stock.
        EXPECT_EQ(game->getCurrentIndex(), (firstIndex + turn + 1) % 4);
    }
    EXPECT_TRUE(refilled);
}

TEST_F(RoundFixture, UndoRestoresTheTurnStartButNotADraw) {
    start(2, 2, OPENER_WINNER);
    playTurn(); // the opener's turn; now a fresh turn begins
    RommePlayerKiv* player = current();
    // The per-card state an undo has to bring back: pile, both neighbours and owner.
    struct Place {
        KartenstapelKiv* pile;
        KarteKiv* prev;
        KarteKiv* next;
        int owner;
    };
    // Entries follow the order of the game's card list, which the test relies on when it compares
    // two records by index.
    auto record = [&] {
        std::vector<Place> places;
        for (KarteKiv* card : game->karteList())
            places.push_back({card->getStapel(), card->getPrevKarte(), card->getNextKarte(), card->getOwnerId()});
        return places;
    };
    ASSERT_TRUE(game->drawFromStock());
    // a draw replaces the turn's start point
    game->resetUndo(game->getTurnUndoBase() - 1);
    game->createUndoPoint(true, true);
    const auto afterDraw = record();
    // Copied by value, since the discard below changes the hand this is compared with.
    const std::vector<KarteKiv*> handAfterDraw = player->getHandPile()->getKarten();
    player->collectKarten();
    KarteKiv* card = player->getKarten().front();
    ASSERT_TRUE(game->discard(card));
    player->removeKarte(card);
    // Goes back to the point made after the draw, using the same base minus one that resetUndo()
    // was given. The discard is reversed while the drawn card stays in the hand.
    game->useUndo(game->getTurnUndoBase() - 1);
    const auto restored = record();
    for (size_t i = 0; i < restored.size(); ++i) {
        EXPECT_EQ(restored[i].pile, afterDraw[i].pile) << i;
        EXPECT_EQ(restored[i].prev, afterDraw[i].prev) << i;
        EXPECT_EQ(restored[i].next, afterDraw[i].next) << i;
        EXPECT_EQ(restored[i].owner, afterDraw[i].owner) << i;
    }
    // Compares the hand as a list too, because the order within the pile must return along with
    // the cards.
    EXPECT_EQ(player->getHandPile()->getKarten(), handAfterDraw);
    EXPECT_TRUE(game->hasDrawn()); // the draw is not undone
    checkPlaces();
}

TEST_F(RoundFixture, RoundEndPenaltiesStatisticsAndLooserOpens) {
    start(3, 1, OPENER_LOOSER);
    RoundRecorder recorder;
    game->roundOver.connect(&recorder, &RoundRecorder::onRoundOver);
    playTurn();
    playTurn();
    // the current player lays all but one card off the table and goes out
    RommePlayerKiv* winner = current();
    ASSERT_TRUE(game->drawFromStock());
    winner->collectKarten();
    // A copy is needed, as the loop moves the cards out of the hand while it walks over them.
    std::vector<KarteKiv*> hand = winner->getKarten();
    // Starts at 1 so that hand[0] is kept for the closing discard. Going out here means laying off
    // the other cards and then discarding the last one.
    for (size_t i = 1; i < hand.size(); ++i) {
        game->getFinishedPile()->addKarte(hand[i]);
        hand[i]->storeOwnerId(-2);
    }
    ASSERT_TRUE(game->discard(hand[0]));
    winner->removeKarte(hand[0]);
    winner->setTurnFinished(true);
    // The penalties are added up before update(), which closes the round. They come straight from
    // the cards still held, independent of the game's own scoring, and the winner is set to 0.
    std::map<PlayerKiv*, int> expected;
    for (int i = 0; i < 4; ++i) {
        auto* player = static_cast<RommePlayerKiv*>(game->getPlayer(i));
        player->collectKarten();
        int sum = 0;
        for (KarteKiv* card : player->getKarten())
            sum += card->getValue(11);
        expected[player] = player == winner ? 0 : sum;
    }
    game->update(0.016f);
    ASSERT_TRUE(game->isRoundOver());
    EXPECT_EQ(recorder.rounds, 1);
    ASSERT_EQ(recorder.ranking.size(), 4u);
    EXPECT_EQ(recorder.ranking.front(), winner);
    // Searches the highest total among the players who did not win. The comparison is strict, so
    // the earlier player is kept on a tie: totals of 40, 55, 0 and 55 give index 1.
    int looser = -1;
    for (int i = 0; i < 4; ++i) {
        auto* player = static_cast<RommePlayerKiv*>(game->getPlayer(i));
        EXPECT_EQ(player->getTotal(), expected[player]);
        ProfilKiv* profile = player->getProfil();
        EXPECT_EQ(profile->getGespielteSpiele(), 1);
        EXPECT_EQ(profile->getGewonnen(), player == winner ? 1 : 0);
        EXPECT_EQ(profile->getStrafpunkte(), expected[player]);
        if (player == winner)
            EXPECT_GT(profile->getDauer(), 0.0); // its turn's ticks count as play time
        if (player != winner && (looser < 0 || player->getTotal() > static_cast<RommePlayerKiv*>(game->getPlayer(looser))->getTotal()))
            looser = i;
    }
    // the next deal's turn change advances the stored index by one
    EXPECT_EQ((game->getNextOpener() + 1) % 4, looser);
    game->clearRoundStarted();
    // Deals the second round with the totals of the first already booked. The opener must now be
    // the player found above, and the round number reads 1.
    game->newRound(false);
    game->setRoundStarted();
    EXPECT_EQ(game->getCurrentIndex(), looser);
    EXPECT_EQ(game->getRoundNumber(), 1);
    checkPlaces();
}

TEST(RummyPlayer, PenaltiesAndTexts) {
    StyleManagerKiv::instance().clear();
    // Both passes use the same cards, so the two results may differ by the ace alone: 15 - 11 = 4,
    // and 52 - 48 = 4.
    for (int aceHigh : {11, 15}) {
        RommeKiv game;
        GameParams params;
        params.ASS_HOCHWERT = aceHigh;
        game.setGameParams(params);
        game.createPlayers(1, 1);
        game.dealKarten();
        auto* player = static_cast<RommePlayerKiv*>(game.getPlayer(1));
        // Begins from a penalty of 0, so the sum below comes from the cards taken here and nothing
        // else.
        player->resetForRound(false);
        EXPECT_EQ(player->getPenalty(), 0);
        // 7, queen, ace and joker from the generated cards
        for (KarteKiv* card : game.karteList())
            if ((card->getRank() == 5 || card->getRank() == 10 || card->getRank() == 12 || card->getRank() == 13) &&
                card->getSuit() == 0 && card->getId() < 52)
                player->takeKarte(card);
        // The joker is fetched by id. The 7, queen and ace give 7 + 10 + 11 = 28, and the joker's
        // 20 brings that to 48. With the ace at 15 the sum is 52.
        player->takeKarte(game.findKarteById(104));
        EXPECT_EQ(player->getPenalty(), aceHigh == 11 ? 48 : 52);
    }

    Velkor::LanguageManager languages;
    Velkor::XMLNode texts;
    // The texts are format strings between quotes and bars, and neither mark appears in the
    // results. The first one ends in a blank, which the check for "Eva 12" expects to be cut.
    ASSERT_TRUE(Velkor::loadXMLNode(texts,
                                    L"<LANGUAGE DEF_LANGUAGE=\"GER\"><TEXT NAME=\"ANZEIGE_VERT\" LANG=\"GER\">\"|%s %d |\"</TEXT>"
                                    L"<TEXT NAME=\"AUSWERTUNG\" LANG=\"GER\">\"|%s %d %d|\"</TEXT></LANGUAGE>",
                                    1));
    languages.loadLanguageFile(texts);
    // The game texts now point to a local object, so the pointer has to be taken back before this
    // test ends.
    setGameLanguages(&languages);
    RommeKiv game;
    game.createPlayers(1, 2);
    auto* side = static_cast<RommePlayerKiv*>(game.getPlayer(1));
    side->setName(L"Eva");
    side->addToTotal(12);
    EXPECT_EQ(side->getAnzeigeText(), L"Eva 12") << "one line, trailing blanks cut";
    // The argument comes first and the player's running total second: 5 for the round, then the 12
    // added above.
    EXPECT_EQ(side->getAuswertungText(5), L"Eva 5 12");
    // Detaches the local manager before it is destroyed. Without one the text comes back empty,
    // which the last check confirms.
    setGameLanguages(nullptr);
    EXPECT_EQ(side->getAuswertungText(5), L"");
}

TEST_F(RoundFixture, TableArrangementRowsGroupsWithoutOverlap) {
    start(2, 2, OPENER_WINNER);
    KartenstapelKiv* stock = game->getStock();
    const IntRect table = game->getTableArea();
    // A table without height would make the row height below zero or negative and the row check
    // meaningless.
    ASSERT_LT(table.top, table.bottom);
    std::vector<KarteKiv*> firsts;
    // Seven groups of three start only 10 units apart, so they overlap heavily and the arrangement
    // has to spread them out.
    for (int group = 0; group < 7; ++group) {
        KarteKiv* previous = nullptr;
        for (int i = 0; i < 3; ++i) {
            KarteKiv* card = stock->getTopKarte();
            // The card leaves the stock before it is linked to its group, so it lies loose on the
            // table and belongs to no pile.
            stock->removeTopKarte();
            // every group starts in the table's middle row, piled on each other
            card->setMoveTarget({static_cast<float>(table.left + 100 + 10 * group),
                                 static_cast<float>(table.top + table.bottom) / 2.0f}, 0.0f);
            if (previous)
                previous->setNextKarte(card);
            else
                firsts.push_back(card);
            previous = card;
        }
        // Called on the first card once all three are linked, as the group is laid out along its
        // chain.
        firsts.back()->layoutGroup(false, 0.0f);
    }
    game->arrangeHandKarten();
    EXPECT_FALSE(game->needsRearrange());
    const float rowHeight = static_cast<float>(table.bottom - table.top) / 3.0f;
    std::vector<IntRect> placed;
    for (KarteKiv* first : firsts) {
        const float y = first->getPosition(false).y;
        // Turns the height into a row number, where a whole number means the card is centred in
        // its row. With a top of 100 and rows of 200, y = 400 gives 300 / 200 - 0.5 = 1, the
        // middle row.
        const float row = (y - static_cast<float>(table.top)) / rowHeight - 0.5f;
        EXPECT_NEAR(row, std::round(row), 1e-3f);
        const IntRect bounds = first->getBounds(false, true);
        EXPECT_GE(bounds.left, table.left);
        EXPECT_LE(bounds.right, table.right);
        // Two rectangles are apart if one ends before the other begins in either direction.
        // Touching edges are accepted.
        for (const IntRect& other : placed)
            EXPECT_TRUE(bounds.right <= other.left || bounds.left >= other.right || bounds.bottom <= other.top ||
                        bounds.top >= other.bottom);
        placed.push_back(bounds);
    }
    checkPlaces();
}

TEST_F(RoundFixture, OnlineUndoLeavesOtherHandsAlone) {
    // Runs the same moves offline and online. The active player's card returns in both cases,
    // while the waiting player's card returns only offline.
    for (bool isOnline : {false, true}) {
        game = std::make_unique<RommeKiv>();
        game->setOnline(isOnline);
        game->setHost(true);
        game->createPlayers(2, 0);
        game->clearRoundStarted();
        game->newRound(true);
        game->setRoundStarted();
        // With two players, one step on from the current index is the player who waits.
        PlayerKiv* waiting = game->getPlayer((game->getCurrentIndex() + 1) % 2);
        KarteKiv* theirs = waiting->getHandPile()->getTopKarte();
        ASSERT_EQ(theirs->getOwnerId(), waiting->getPlayerId());
        PlayerKiv* onTurn = game->getCurrentPlayer();
        KarteKiv* own = onTurn->getHandPile()->getTopKarte();
        // both cards leave their hands; the turn's point is used
        waiting->getHandPile()->removeKarte(theirs);
        onTurn->getHandPile()->removeKarte(own);
        game->useUndo(game->getTurnUndoBase() - 1);
        EXPECT_EQ(own->getStapel(), onTurn->getHandPile()) << isOnline;
        EXPECT_EQ(theirs->getStapel() == waiting->getHandPile(), !isOnline) << isOnline;
    }
}

// The waiting player re-arranges their hand while the player on turn takes
// back a move: the waiting hand stays as its player left it, every pile's list
// agrees with its cards' pile and neighbours, and the next deal starts clean.
TEST_F(RoundFixture, OnlineUndoKeepsARearrangedWaitingHandWhole) {
    game = std::make_unique<RommeKiv>();
    game->setOnline(true);
    game->setHost(true);
    game->createPlayers(2, 0);
    game->clearRoundStarted();
    game->newRound(true);
    game->setRoundStarted();
    KartenstapelKiv* ownHand = game->getCurrentPlayer()->getHandPile();
    KartenstapelKiv* theirHand = game->getPlayer((game->getCurrentIndex() + 1) % 2)->getHandPile();
    // Taking a card out and adding it again puts it last, which changes the order of a hand but
    // not its contents.
    auto moveToEnd = [](KartenstapelKiv* pile, KarteKiv* card) {
        pile->removeKarte(card);
        pile->addKarte(card);
    };
    // Own hand a b c d becomes b c d when a is laid down, and c d b after the move. The undo has
    // to bring a back, so the hand must then differ from ownBefore.
    KarteKiv* laid = ownHand->karteList().front();
    ownHand->removeKarte(laid); // onto the table
    moveToEnd(ownHand, ownHand->karteList().front());
    const std::vector<KarteKiv*> ownBefore = game->getCurrentPlayer()->getHandPile()->getKarten();
    // The waiting hand a b c d loses c and becomes b d a. This order must survive the undo
    // unchanged, with c still loose.
    KarteKiv* putAside = theirHand->karteList()[2];
    theirHand->removeKarte(putAside);
    moveToEnd(theirHand, theirHand->karteList().front());
    const std::vector<KarteKiv*> theirsRearranged = theirHand->getKarten();

    game->useUndo(game->getTurnUndoBase() - 1);
    EXPECT_EQ(laid->getStapel(), ownHand);
    EXPECT_NE(ownHand->getKarten(), ownBefore);
    EXPECT_EQ(theirHand->getKarten(), theirsRearranged);
    EXPECT_EQ(putAside->getStapel(), nullptr);
    // left out of the undo, yet in step with the game's history
    EXPECT_EQ(theirHand->getUndoIndex(), game->getUndoIndex());
    EXPECT_EQ(putAside->getUndoIndex(), game->getUndoIndex());
    for (KartenstapelKiv* pile : {ownHand, theirHand, game->getStock(), game->getDiscardPile()}) {
        const std::vector<KarteKiv*>& list = pile->karteList();
        for (size_t i = 0; i < list.size(); ++i) {
            ASSERT_EQ(list[i]->getStapel(), pile) << i;
            // Each list is compared with the links card by card. The first card has no previous
            // and the last no next, so no link may lead out of its pile.
            ASSERT_EQ(list[i]->getPrevKarte(), i > 0 ? list[i - 1] : nullptr) << i;
            ASSERT_EQ(list[i]->getNextKarte(), i + 1 < list.size() ? list[i + 1] : nullptr) << i;
        }
    }
    checkPlaces();
    theirHand->addKarte(putAside); // taken back into the hand after the undo
    checkPlaces();

    game->clearRoundStarted();
    // Deals again after the skipped undo and the late return of a card, and the placement check
    // that follows must still hold.
    game->newRound(false);
    game->setRoundStarted();
    checkPlaces();
}

TEST_F(RoundFixture, OnlineClientSeatsItsOwnPlayerAtTheBottom) {
    // turn order 0, 1, 2, 3 (ids); the local one is found by its flags
    struct Case {
        int players;
        int local;
        bool host;
        // A client's own player gets seat 0. With four players the ones after it in turn order get
        // 2, 1 and 3: for local index 2, index 3 gets 2, index 0 gets 1 and index 1 gets 3, which
        // reads 1, 3, 0, 2 by list index.
        std::vector<int> seats; // by list index
    } cases[] = {
        {4, 2, false, {1, 3, 0, 2}},
        {4, 0, false, {0, 2, 1, 3}},
        {3, 1, false, {1, 0, 2}},
        {2, 1, false, {1, 0}},
        {4, 2, true, {0, 2, 1, 3}}, // the host keeps the table as dealt
    };
    for (const Case& c : cases) {
        // Names the case in a failure message: 42 stands for four players with the local one at
        // index 2.
        SCOPED_TRACE(c.players * 10 + c.local);
        game = std::make_unique<RommeKiv>();
        game->setOnline(true);
        game->setHost(c.host);
        game->createPlayers(c.players, 0);
        std::vector<int> before;
        for (int i = 0; i < c.players; ++i) {
            PlayerKiv* player = game->getPlayer(i);
            player->setNetPlayer(true);
            // All are network players, and the local one is the single player not marked remote.
            player->setRemote(i != c.local);
        }
        EXPECT_EQ(game->findLocalNetPlayer(), game->getPlayer(c.local));
        game->arrangeSeats();
        for (int i = 0; i < c.players; ++i)
            EXPECT_EQ(game->getPlayer(i)->getSeat(), c.seats[i]) << i;
    }
    // The player flags are still set, yet there is no local network player once the game is
    // offline.
    game->setOnline(false);
    EXPECT_EQ(game->findLocalNetPlayer(), nullptr);
}

TEST_F(RoundFixture, FlagsTravelThroughThePlayerRecord) {
    start(2, 0, 0);
    auto* sender = current();
    auto* receiver = static_cast<RommePlayerKiv*>(game->getPlayer((game->getCurrentIndex() + 1) % 2));
    // Counts through all eight combinations of three flags. For 5, which is binary 101, drawn and
    // turn finished are set while come out stays clear.
    for (int bits = 0; bits < 8; ++bits) {
        // every combination, so no flag lands in another's place
        sender->loadFlags(PlayerFlags{static_cast<uint8_t>(bits & 1), static_cast<uint8_t>((bits >> 1) & 1),
                                      static_cast<uint8_t>((bits >> 2) & 1)});
        EXPECT_EQ(sender->hasDrawn(), (bits & 1) != 0);
        EXPECT_EQ(sender->hasComeOut(), (bits & 2) != 0);
        EXPECT_EQ(sender->isTurnFinishedFlag(), (bits & 4) != 0);
        // A new record in each pass, so a flag that saveFlags() leaves out cannot be carried over
        // from the pass before.
        PlayerFlags record;
        sender->saveFlags(record);
        receiver->loadFlags(record);
        EXPECT_EQ(receiver->hasDrawn(), sender->hasDrawn());
        EXPECT_EQ(receiver->hasComeOut(), sender->hasComeOut());
        EXPECT_EQ(receiver->isTurnFinishedFlag(), sender->isTurnFinishedFlag());
    }
}

TEST_F(RoundFixture, DeviceResetLaysTheTableOutForTheNewScreen) {
    start(4, 0, 0);
    StyleManagerKiv& registry = StyleManagerKiv::instance();
    // Taken before the screen size changes, to compare the layout on both sides of the reset.
    const IntRect before = game->getTableArea();
    const float oldDataTop = game->getPlayer(0)->getDataRect().top;
    // the screen grows while the device is reset
    registry.setScreenSize({1600, 1200});
    Velkor::textureDeviceReset().emit();
    const IntRect after = game->getTableArea();
    EXPECT_GT(after.bottom, before.bottom);
    EXPECT_GT(after.right, before.right);
    EXPECT_GT(game->getPlayer(0)->getDataRect().top, oldDataTop);
    // The table ends where the bottom player's data area begins. The area uses whole numbers,
    // hence the cast.
    EXPECT_EQ(after.bottom, static_cast<int>(game->getPlayer(0)->getDataRect().top));
    // Three seconds of game time in steps of 0.1 give moving piles time to arrive before their
    // positions are read.
    for (int i = 0; i < 30; ++i)
        game->update(0.1f);
    // the discard pile sits by the new right edge, the stock where it was
    const StyleKiv& style = registry.style();
    // The position is the card's centre, so it lies half a scaled card width plus a margin of 10
    // in from the right edge. A scaled width of 80 would give 1600 - 40 - 10 = 1550.
    EXPECT_NEAR(game->getDiscardPile()->getPosition(true).x,
                1600 - style.working.defaultSize.x * style.getScale2D().x / 2 - 10, 1.0f);
    EXPECT_LT(game->getStock()->getPosition(true).x, 200.0f);
    checkPlaces();
    // The registry is shared between tests, so the screen size is set back for those that follow.
    registry.setScreenSize({1024, 768});
}

// A display switch or a new card style re-lays the piles: they stay where
// the deal put them, in from the corners, so no card runs off the screen.
TEST_F(RoundFixture, StyleChangeKeepsThePilesWhereTheDealPutThem) {
    start(2, 0, 0);
    // Lets the piles settle first, so the positions recorded next are where they rest and not a
    // point on the way.
    for (int i = 0; i < 30; ++i)
        game->update(0.1f);
    const D3DXVECTOR2 stockBefore = game->getStock()->getPosition(true);
    const D3DXVECTOR2 discardBefore = game->getDiscardPile()->getPosition(true);
    // Both signals are sent with no change of style or screen, so the new layout must land on the
    // same spots, within half a unit.
    StyleManagerKiv::instance().cardSignal.emit();
    StyleManagerKiv::instance().pileSignal.emit();
    for (int i = 0; i < 30; ++i)
        game->update(0.1f);
    EXPECT_NEAR(game->getStock()->getPosition(true).x, stockBefore.x, 0.5f);
    EXPECT_NEAR(game->getStock()->getPosition(true).y, stockBefore.y, 0.5f);
    EXPECT_NEAR(game->getDiscardPile()->getPosition(true).x, discardBefore.x, 0.5f);
    EXPECT_NEAR(game->getDiscardPile()->getPosition(true).y, discardBefore.y, 0.5f);
    checkPlaces();
}

TEST_F(RoundFixture, MovesNeverGrowTheChangedCardsList) {
    start(2, 0, 0);
    std::vector<KarteKiv*>* changed = game->getChangedKarten();
    // Room for all the game's cards is reserved up front, and the rest of the test depends on
    // that.
    ASSERT_GE(changed->capacity(), game->karteList().size());
    // A vector that outgrows its capacity moves to new storage, so an unchanged address shows that
    // it did not grow.
    KarteKiv* const* storage = changed->data();
    // draws, discards and turn changes until the stock was refilled once
    for (int turn = 0; turn < 60; ++turn) {
        RommePlayerKiv* player = current();
        // Every third turn tries the discard pile. The result is not checked, because that draw
        // may be refused and the stock is then used instead. The opener's first turn skips both.
        if (!game->hasDrawn())
            game->drawFrom(turn % 3 == 0 ? game->getDiscardPile() : game->getStock());
        if (!game->hasDrawn())
            game->drawFromStock();
        player->collectKarten();
        KarteKiv* card = player->getKarten().front();
        ASSERT_TRUE(game->discard(card));
        player->removeKarte(card);
        player->setTurnFinished(true);
        game->update(0.01f);
        game->arrangeHandKarten();
        EXPECT_EQ(changed->data(), storage) << turn;
        // Clearing only every seventh turn lets changes from several turns pile up, a harder case
        // for the reserved space than clearing after each turn.
        if (turn % 7 == 0)
            game->clearChangedKarten();
    }
}
