// What a user met playing solo rounds on the program's own packed data: the
// profile menu after the first start, and a joker swapped out of the user's
// own group on the hand area.
#include "TableMouse.h"

#include "CPURommePlayerKiv.h"
#include "GUIButton.h"
#include "HumanRommePlayerKiv.h"
#include "KarteKiv.h"
#include "KartenstapelKiv.h"
#include "ProfilKiv.h"
#include "Random.h"
#include "RommeKiv.h"
#include "SpielParamsMenuKiv.h"
#include "StyleKiv.h"
#include "KartensetKiv.h"
#include "Texture.h"

#include <map>
#include <optional>
#include <set>

namespace RommeAppTest {

namespace {

class LocalPlay : public TableMouse {
protected:
    void SetUp() override {
        TableMouse::SetUp();
        if (!usePackedData()) GTEST_SKIP() << "built without data";
    }
    // One computer against the user, in a deal the computer opens: the
    // user's turn begins with a draw.
    static RommeKiv& dealTheComputerOpens(QuendalRommeKiv& running) {
        running.rules().soloCpuPlayers = 1;
        for (unsigned deal = 1; deal < 50; ++deal) {
            Velkor::kissSeed(deal);
            running.startSoloGame();
            if (running.getGame()->getCurrentPlayer() != running.getGame()->getPlayer(0)) break;
        }
        return *running.getGame();
    }
    static bool usable(const wchar_t* name) {
        GUIWindow* window = GUISystem::instance().findWindow(name);
        return window && window->getOptions().enabled;
    }
    // The windows the user sees: visible with every parent, not faded out,
    // and lying on the screen.
    static std::set<std::wstring> shownWindows() {
        std::vector<GUIWindow*> windows;
        GUISystem::instance().collectAllWindows(windows);
        const float width = static_cast<float>(D3DInterface::instance().getScreenWidth());
        const float height = static_cast<float>(D3DInterface::instance().getScreenHeight());
        std::set<std::wstring> shown;
        for (GUIWindow* window : windows) {
            bool visible = true;
            for (const GUIWindow* each = window; each && visible; each = each->getParent())
                visible = each->getOptions().visible;
            const FloatRect& r = window->rect();
            if (visible && window->getAlphaInTree() > 0.0 && r.left < r.right && r.top < r.bottom && r.right > 0 &&
                r.bottom > 0 && r.left < width && r.top < height)
                shown.insert(window->getUserId());
        }
        return shown;
    }
    static std::vector<std::wstring> entryNames() {
        std::vector<std::wstring> names;
        if (GUIWindow* panel = GUISystem::instance().findWindow(L"P_ProfilePanel"))
            for (GUIWindow* entry : panel->getChildren())
                if (auto* button = dynamic_cast<GUIButton*>(entry); button && button->getLabel())
                    names.push_back(button->getLabel()->getText());
        return names;
    }
};

// The refusal sounds the game played.
struct RefusalSounds : sigslot::has_slots {
    int played = 0;
    void onSound(GameKiv&, const std::wstring& bank, const std::wstring& name) {
        if (bank == L"Soundbank" && name == L"karten_fehler") ++played;
    }
};

std::string namesOf(const std::set<std::wstring>& names) {
    std::string text;
    for (const std::wstring& name : names) text += " " + wideToUtf8(name);
    return text;
}

// Three naturals of one rank in three suits and a joker, all in one hand.
struct SetWithJoker {
    KarteKiv* naturals[3] = {};
    KarteKiv* joker = nullptr;
};

bool findSetWithJoker(const std::vector<KarteKiv*>& hand, SetWithJoker& found) {
    found = {};
    std::map<int, std::map<int, KarteKiv*>> byRank; // rank -> suit -> card
    for (KarteKiv* card : hand) {
        if (card->isJoker()) found.joker = card;
        else byRank[card->getRank()][card->getSuit()] = card;
    }
    if (!found.joker) return false;
    for (const auto& [rank, suits] : byRank) {
        if (suits.size() < 3) continue;
        int taken = 0;
        for (const auto& [suit, card] : suits)
            if (taken < 3) found.naturals[taken++] = card;
        return true;
    }
    return false;
}

// The table run at 25 frames a second: the cards' ways back take half the passes.
class RefusedGroup : public LocalPlay {
protected:
    void step(int count = 1) override {
        for (int i = 0; i < count; ++i) {
            clock.now += 40;
            engine().runPass();
        }
    }
    // A deal the user opens, holding three cards of a meld: those cards, or
    // none when no deal of the first few gave them.
    std::vector<KarteKiv*> openingDealWithThreeOfAMeld(QuendalRommeKiv& running);
};

// Three hand cards that make a set or a run without a joker, in order.
std::vector<KarteKiv*> findThreeOfAMeld(const std::vector<KarteKiv*>& hand) {
    for (KarteKiv* a : hand)
        for (KarteKiv* b : hand)
            for (KarteKiv* c : hand) {
                if (a == b || b == c || a == c || a->isJoker() || b->isJoker() || c->isJoker()) continue;
                const bool set = a->getRank() == b->getRank() && b->getRank() == c->getRank() &&
                                 a->getSuit() != b->getSuit() && b->getSuit() != c->getSuit() && a->getSuit() != c->getSuit();
                const bool run = a->getSuit() == b->getSuit() && b->getSuit() == c->getSuit() &&
                                 b->getRank() == a->getRank() + 1 && c->getRank() == b->getRank() + 1;
                if (set || run) return {a, b, c};
            }
    return {};
}

std::vector<KarteKiv*> RefusedGroup::openingDealWithThreeOfAMeld(QuendalRommeKiv& running) {
    std::vector<KarteKiv*> three;
    for (unsigned deal = 1; deal < 300 && three.empty(); ++deal) {
        Velkor::kissSeed(deal);
        running.startSoloGame();
        if (running.getGame()->getCurrentPlayer() != running.getGame()->getPlayer(0)) continue;
        pass(60);
        three = findThreeOfAMeld(running.getGame()->getPlayer(0)->getHandPile()->getKarten());
    }
    return three;
}

} // namespace

// A loose group the table refuses comes back whole to where it lay, whichever
// of its cards carried it and wherever it was dropped, and the turn goes on:
// refused, it lay on the discard pile as if discarded or over another
// player's meld, laid out from its first card where that had been dropped.
TEST_F(RefusedGroup, ComesBackWholeWhicheverCardCarriedItAndTheTurnGoesOn) {
    const bool menusLoaded = runFromTheMainMenu({"Jana", nullptr, 3}, [&](QuendalRommeKiv& running) {
        running.rules().soloSpielParams.KI_DIFFICULTY = 0;
        const std::vector<KarteKiv*> three = openingDealWithThreeOfAMeld(running);
        ASSERT_EQ(three.size(), 3u) << "no deal the user opens gave three cards of a meld";

        RommeKiv& game = *running.getGame();
        auto* user = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(0));
        ASSERT_NE(user, nullptr);
        ASSERT_LT(three[0]->getValue(11) + three[1]->getValue(11) + three[2]->getValue(11),
                  game.gameParams().MIN_PUNKTE_FUER_RAUS)
            << "three cards are no first meld";
        // Another player's meld on the table.
        auto* other = dynamic_cast<CPURommePlayerKiv*>(game.getPlayer(1));
        ASSERT_NE(other, nullptr);
        const std::vector<KarteKiv*> othersHand = other->getHandPile()->getKarten();
        ASSERT_GE(othersHand.size(), 3u);
        other->layMeld(MeldCandidate{{othersHand[0], othersHand[1], othersHand[2]}});
        KarteKiv* meld = othersHand[1];
        settle(game);
        ASSERT_TRUE(user->isDran());
        ASSERT_TRUE(user->hasDrawn()) << "the opener starts with the card drawn";
        buildGroup(game, *user, three);
        const int held = user->getKartenCount();

        const char* const cardNames[] = {"first", "middle", "last"};
        const char* const placeNames[] = {"on the discard pile", "over another player's meld", "on the free table"};
        for (int picked = 0; picked < 3; ++picked)
            for (int place = 0; place < 3; ++place) {
                SCOPED_TRACE(std::string("picked by its ") + cardNames[picked] + " card, dropped " + placeNames[place]);
                std::vector<D3DXVECTOR2> before;
                for (KarteKiv* card : three) before.push_back(card->getPosition(false));
                const IntRect whole = three[0]->getBounds(true, true);
                Point to = place == 0 ? centre(game.getDiscardBounds())
                           : place == 1 ? centre(meld->getBounds(true, false))
                                        : freeTableSpot(game, static_cast<float>(whole.right - whole.left),
                                                        static_cast<float>(whole.bottom - whole.top));
                drag(grip(three[static_cast<size_t>(picked)]), to);
                settle(game);
                for (size_t i = 0; i < three.size(); ++i) {
                    const D3DXVECTOR2 now = three[i]->getPosition(false);
                    EXPECT_NEAR(now.x, before[i].x, 1.0f) << "card " << i;
                    EXPECT_NEAR(now.y, before[i].y, 1.0f) << "card " << i;
                    EXPECT_FALSE(three[i]->isMarked());
                    EXPECT_EQ(three[i]->getStapel(), nullptr);
                    EXPECT_EQ(three[i]->getOwnerId(), user->getPlayerId());
                }
                EXPECT_TRUE(linked(three)) << "the group stays one";
                EXPECT_EQ(user->getKartenCount(), held);
            }
        // The turn goes on: a hand card discarded ends it.
        KarteKiv* out = user->getHandPile()->getTopKarte();
        ASSERT_NE(out, nullptr);
        drag(grip(out), centre(game.getDiscardBounds()));
        settle(game);
        EXPECT_EQ(game.getDiscardPile()->getTopKarte(), out);
        EXPECT_NE(game.getCurrentPlayer(), user) << "the turn went on";
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

// A first meld below the points the rules ask for is refused with the
// refusal sound and no text, in either language: a single group laid out
// under the one-meld rule, a discard under the several-melds rule. A notice
// with the points laid and needed showed over the table.
TEST_F(RefusedGroup, AFirstMeldBelowTheMinimumIsRefusedWithTheSoundAndNoText) {
    const struct {
        bool oneMeld;
        const wchar_t* language;
    } cases[] = {{true, L"H_SpracheDeutsch"}, {false, L"H_SpracheEnglisch"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.oneMeld ? "one meld" : "several melds");
        const bool menusLoaded = runFromTheMainMenu({"Jana", each.language, 1}, [&](QuendalRommeKiv& running) {
            running.rules().soloSpielParams.KI_DIFFICULTY = 0;
            running.rules().soloSpielParams.ERSTMELDUNG_MIT_EINEM_STAPEL = each.oneMeld;
            const std::vector<KarteKiv*> three = openingDealWithThreeOfAMeld(running);
            ASSERT_EQ(three.size(), 3u) << "no deal the user opens gave three cards of a meld";
            RommeKiv& game = *running.getGame();
            const GameParams& rules = game.gameParams();
            ASSERT_EQ(rules.ERSTMELDUNG_MIT_EINEM_STAPEL, each.oneMeld);
            auto* user = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(0));
            ASSERT_NE(user, nullptr);
            buildGroup(game, *user, three);
            ASSERT_LT(three[0]->getMeldValue(true, rules.ASS_HOCHWERT, rules.ASS_UM_DIE_ECKE_NIEDRIG),
                      rules.MIN_PUNKTE_FUER_RAUS);
            const std::set<std::wstring> before = shownWindows();
            RefusalSounds sounds;
            game.soundPlayed.connect(&sounds, &RefusalSounds::onSound);
            layOnTable(game, three[0]);
            if (!each.oneMeld) {
                ASSERT_TRUE(three[0]->isMarked()) << "several melds: the group lies on the table";
                EXPECT_EQ(sounds.played, 0);
                KarteKiv* out = user->getHandPile()->getTopKarte();
                ASSERT_NE(out, nullptr);
                drag(grip(out), centre(game.getDiscardBounds()));
                settle(game);
                EXPECT_NE(game.getDiscardPile()->getTopKarte(), out) << "the discard is refused";
                EXPECT_EQ(out->getStapel(), user->getHandPile());
            } else {
                EXPECT_FALSE(three[0]->isMarked()) << "the group is refused";
            }
            EXPECT_GE(sounds.played, 1) << "the refusal sounds";
            step(25); // a second at the table's pace
            std::set<std::wstring> appeared;
            for (const std::wstring& name : shownWindows())
                if (!before.count(name)) appeared.insert(name);
            EXPECT_TRUE(appeared.empty()) << "shown since the refusal:" << namesOf(appeared);
        });
        if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    }
}

// A queen dropped on the table's queens and joker takes the joker's place,
// the freed joker going back onto the meld; a further queen, which only the
// joker's place would take, is refused with the refusal sound and no text,
// as the freed joker would find no meld.
TEST_F(RefusedGroup, OnTheTableAQueenTakesTheJokersPlaceAndAnExchangeWithoutAPlaceForTheJokerIsRefused) {
    for (const wchar_t* language : {L"H_SpracheDeutsch", L"H_SpracheEnglisch"}) {
        SCOPED_TRACE(wideToUtf8(language));
        const bool menusLoaded = runFromTheMainMenu({"Jana", language, 1}, [&](QuendalRommeKiv& running) {
            running.rules().soloSpielParams.KI_DIFFICULTY = 0;
            // Queens of diamonds, hearts, clubs and spades and a joker from the stock: hearts 0, diamonds 1, spades 2, clubs 3.
            const int queen = 10, joker = 13;
            const std::pair<int, int> wanted[] = {{queen, 1}, {queen, 0}, {joker, 0}, {queen, 3}, {queen, 2}};
            std::vector<KarteKiv*> cards;
            for (unsigned deal = 1; deal < 300 && cards.size() < 5; ++deal) {
                Velkor::kissSeed(deal);
                running.startSoloGame();
                RommeKiv& dealt = *running.getGame();
                if (dealt.getCurrentPlayer() != dealt.getPlayer(0)) continue;
                pass(60);
                cards.clear();
                for (const auto& [rank, suit] : wanted)
                    for (KarteKiv* card : dealt.getStock()->getKarten())
                        if (card->getRank() == rank && (rank == joker || card->getSuit() == suit) &&
                            std::find(cards.begin(), cards.end(), card) == cards.end()) {
                            cards.push_back(card);
                            break;
                        }
            }
            ASSERT_EQ(cards.size(), 5u) << "no deal the user opens left the queens and a joker in the stock";
            RommeKiv& game = *running.getGame();
            auto* user = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(0));
            ASSERT_NE(user, nullptr);
            ASSERT_TRUE(user->hasDrawn());
            user->setHasComeOut(true);
            for (KarteKiv* card : cards) game.getStock()->removeKarte(card);
            // Q♦ Q♥ joker lies on the table as a meld.
            std::vector<KarteKiv*> meld(cards.begin(), cards.begin() + 3);
            for (size_t i = 0; i < meld.size(); ++i) {
                meld[i]->storeOwnerId(-1);
                meld[i]->setMarked(true, false);
                meld[i]->setFaceUp(true, false);
                if (i > 0) meld[i - 1]->setNextKarte(meld[i]);
            }
            const IntRect size = meld[0]->getBounds(true, false);
            const Point spot = freeTableSpot(game, 5.0f * static_cast<float>(size.right - size.left),
                                             static_cast<float>(size.bottom - size.top));
            meld[0]->setMoveTarget({spot.x - 1.5f * static_cast<float>(size.right - size.left), spot.y}, 0.0f);
            meld[0]->layoutGroup(false, 0.0f);
            user->takeKarte(cards[3]);
            user->takeKarte(cards[4]);
            settle(game);

            layOff(game, cards[3], meld.back());
            EXPECT_EQ(cards[3]->getFirstKarte(), meld[0]->getFirstKarte()) << "the clubs queen is in the meld";
            EXPECT_EQ(groupSize(meld[0]), 3u);
            ASSERT_EQ(groupSize(cards[2]), 1u) << "the joker was exchanged";

            // The table makes room for a carried table card: the joker is let go where the meld lies by then.
            const IntRect end = meld[0]->getLastKarte()->getBounds(true, false);
            drag(grip(cards[2]), {end.right - 10.0f, (end.top + end.bottom) / 2.0f}, [&] {
                for (int rest = 0; rest < 100 && meld[0]->isMoving(); ++rest) step();
                const IntRect now = meld[0]->getLastKarte()->getBounds(true, false);
                moveTo({now.right - 10.0f, (now.top + now.bottom) / 2.0f});
            });
            settle(game);
            ASSERT_EQ(cards[2]->getFirstKarte(), meld[0]->getFirstKarte()) << "the joker went back onto the meld";
            EXPECT_EQ(groupSize(meld[0]), 4u);
            const std::set<std::wstring> before = shownWindows();
            RefusalSounds sounds;
            game.soundPlayed.connect(&sounds, &RefusalSounds::onSound);
            layOff(game, cards[4], meld[0]);
            EXPECT_EQ(cards[4]->getStapel(), user->getHandPile()) << "the spades queen is back in the hand";
            EXPECT_EQ(cards[2]->getFirstKarte(), meld[0]->getFirstKarte()) << "the joker stays in the meld";
            EXPECT_EQ(groupSize(meld[0]), 4u);
            EXPECT_EQ(sounds.played, 1) << "the refusal sounds";
            step(25);
            std::set<std::wstring> appeared;
            for (const std::wstring& name : shownWindows())
                if (!before.count(name)) appeared.insert(name);
            EXPECT_TRUE(appeared.empty()) << "shown since the refusal:" << namesOf(appeared);
        });
        if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    }
}

// Late in a long round the stock holds few cards, none of them seen for a
// while: a press on it draws, in both languages. A face-down card was hit by
// the alpha of its face, and a face put aside unused could not be read, so
// the press went through every card of the stock.
TEST_F(LocalPlay, AFewCardsLeftInTheStockDrawWithTheirFacesPutAside) {
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        if (std::string(language) == "de")
            prepareRestart();
        const wchar_t* button = std::string(language) == "en" ? L"H_SpracheEnglisch" : L"H_SpracheDeutsch";
        const bool menusLoaded = runFromTheMainMenu({"Jana", button}, [&](QuendalRommeKiv& running) {
            RommeKiv& game = dealTheComputerOpens(running);
            auto* user = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(0));
            ASSERT_NE(user, nullptr);
            passUntilTheUsersTurn(game);
            ASSERT_TRUE(user->isDran());
            ASSERT_FALSE(user->hasDrawn());
            // The stock as a long round leaves it: most of its cards went by the
            // discard pile; the three left nobody has seen.
            KartenstapelKiv* stock = game.getStock();
            KartensetKiv* set = StyleManagerKiv::instance().getKartenset();
            ASSERT_NE(set, nullptr);
            const auto unseenFace = [&](KarteKiv* card) {
                return set->getFace(card->getRank(), card->getSuit(), KarteKiv::germanPictures)->suspended;
            };
            // The open discard pile shows the faces it takes: a kept card's
            // twin of the other deck stays out of it.
            const std::vector<KarteKiv*> before = stock->getKarten();
            const auto twinInStock = [&](KarteKiv* card) {
                return std::count_if(before.begin(), before.end(), [&](KarteKiv* other) {
                           return other->getRank() == card->getRank() && other->getSuit() == card->getSuit();
                       }) > 1;
            };
            int kept = 0;
            for (KarteKiv* card : before) {
                if (kept < 3 && unseenFace(card) && !twinInStock(card)) {
                    ++kept;
                    continue;
                }
                stock->removeKarte(card);
                game.getDiscardPile()->addKarte(card);
            }
            ASSERT_EQ(stock->size(), 3);
            stock->layoutKarten(0.0f);
            game.getDiscardPile()->layoutKarten(0.0f);
            pass(60); // drawn anew: the faces nobody sees stay put aside
            // A point of the stock where every card under it has its face put aside.
            std::optional<Point> unseen;
            for (KarteKiv* top : stock->getKarten()) {
                const IntRect box = top->getBounds(true, false);
                for (float y = box.top + 10.0f; y < box.bottom - 10.0f && !unseen; y += 2.0f)
                    for (float x = box.left + 10.0f; x < box.right - 10.0f && !unseen; x += 2.0f) {
                        const FloatBox point{x, y, x + 1, y + 1};
                        bool allAside = true;
                        for (KarteKiv* card : stock->getKarten())
                            if (card->hitTest(point, false, false, false) > 0)
                                allAside = allAside && unseenFace(card);
                        if (allAside) unseen = Point{x, y};
                    }
            }
            ASSERT_TRUE(unseen) << "some part of the stock shows only cards nobody has seen for a while";
            clickAt(*unseen);
            EXPECT_TRUE(user->hasDrawn()) << "the stock refused the draw";
        });
        if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    }
}

// The user takes the discard pile's top card: the card below shows its back
// until the next discard, which lies face up on it.
TEST_F(LocalPlay, TheCardBelowATakenDiscardShowsItsBackUntilTheNextDiscard) {
    const bool menusLoaded = runFromTheMainMenu({"Jana"}, [&](QuendalRommeKiv& running) {
        RommeKiv& game = dealTheComputerOpens(running);
        auto* user = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(0));
        ASSERT_NE(user, nullptr);
        passUntilTheUsersTurn(game);
        ASSERT_TRUE(user->isDran());
        ASSERT_FALSE(user->hasDrawn());
        // two more discards on the computer's, as later turns leave the pile
        KartenstapelKiv* pile = game.getDiscardPile();
        for (int more = 0; more < 2; ++more) {
            KarteKiv* card = game.getStock()->getTopKarte();
            game.getStock()->removeTopKarte();
            ASSERT_TRUE(game.discard(card));
        }
        settle(game);
        ASSERT_EQ(pile->size(), 3);
        EXPECT_TRUE(pile->getTopKarte()->isFaceUp()) << "the discard on top shows its face";
        KarteKiv* top = pile->getTopKarte();
        clickAt(centre(game.getDiscardBounds()));
        ASSERT_EQ(top->getStapel(), user->getHandPile()) << "the user took the top card";
        settle(game);
        for (KarteKiv* card : pile->getKarten()) EXPECT_FALSE(card->isFaceUp()) << "discard card " << card->getId();

        KarteKiv* out = user->getHandPile()->getTopKarte();
        ASSERT_NE(out, nullptr);
        drag(grip(out), centre(game.getDiscardBounds()));
        ASSERT_EQ(pile->getTopKarte(), out) << "the user discarded";
        EXPECT_TRUE(out->isFaceUp());
        for (KarteKiv* card : pile->getKarten())
            if (card != out) EXPECT_FALSE(card->isFaceUp()) << "discard card " << card->getId();
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

// "End game" on the pause bar while a round runs ends the game at once, in
// either language: the main menu, the round given up. It asked first.
TEST_F(LocalPlay, EndGameDuringARunningRoundEndsItAtOnce) {
    for (const wchar_t* language : {L"H_SpracheDeutsch", L"H_SpracheEnglisch"}) {
        SCOPED_TRACE(wideToUtf8(language));
        const bool menusLoaded = runFromTheMainMenu({"Jana", language, 1}, [&](QuendalRommeKiv& running) {
            running.startSoloGame();
            pass(30);
            RommeKiv& game = *running.getGame();
            ASSERT_EQ(activeMenu(), L"INGAMEMENU");
            ASSERT_TRUE(game.isRoundStarted());
            ASSERT_FALSE(game.isRoundOver());

            press(L"PB_BeendenButton");
            EXPECT_EQ(activeMenu(), L"HAUPTMENU");
            EXPECT_FALSE(game.isRoundStarted());
            EXPECT_FALSE(game.isRunning());
            EXPECT_FALSE(running.isInGame());
        });
        if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
    }
}

// Confirming the new profile's name without typing gives the default name of
// the language's pattern, and that profile, shown as chosen, can be deleted
// at once: Delete follows the chosen profile, not only the list.
TEST_F(LocalPlay, TheFirstProfileMadeWithoutTypingCanBeDeletedAtOnce) {
    const bool menusLoaded = runFromTheMainMenu({}, [&](QuendalRommeKiv&) {
        ASSERT_EQ(activeMenu(), L"NEUES_PROFILE_MENU");
        press(L"NP_OKButton");
        pass(20);
        ASSERT_EQ(activeMenu(), L"PROFILE_MENU");
        EXPECT_EQ(entryNames(), std::vector<std::wstring>{L"Spieler 1"});
        ASSERT_NE(ProfilManagerKiv::instance().getActiveProfil(), nullptr);
        EXPECT_TRUE(usable(L"P_DELButton")) << "the chosen profile cannot be deleted";
        press(L"P_DELButton");
        EXPECT_EQ(ProfilManagerKiv::instance().getProfilCount(), 0);
        EXPECT_FALSE(usable(L"P_DELButton"));

        // Made again by New: the same.
        press(L"P_NEUButton");
        pass(20);
        ASSERT_EQ(activeMenu(), L"NEUES_PROFILE_MENU");
        press(L"NP_OKButton");
        pass(20);
        EXPECT_EQ(entryNames(), std::vector<std::wstring>{L"Spieler 1"});
        EXPECT_TRUE(usable(L"P_DELButton"));
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

// A natural dropped on the user's own loose group takes its joker's place;
// the joker comes back into the hand, not onto the table among the melds
// where it looked laid and lay far from the user's cards.
TEST_F(LocalPlay, AJokerSwappedOutOfTheUsersOwnGroupComesBackIntoTheHand) {
    const bool menusLoaded = runFromTheMainMenu({"Jana"}, [&](QuendalRommeKiv& running) {
        SetWithJoker plan;
        HumanRommePlayerKiv* user = nullptr;
        for (unsigned seed = 1; seed < 300 && !plan.joker; ++seed) {
            Velkor::kissSeed(seed);
            running.startSoloGame();
            pass(60);
            user = dynamic_cast<HumanRommePlayerKiv*>(running.getGame()->getPlayer(0));
            ASSERT_NE(user, nullptr);
            if (!findSetWithJoker(user->getHandPile()->getKarten(), plan)) plan = {};
        }
        ASSERT_NE(plan.joker, nullptr) << "no deal gave a set and a joker";
        RommeKiv& game = *running.getGame();
        settle(game);
        buildGroup(game, *user, {plan.naturals[0], plan.naturals[1], plan.joker});
        const IntRect target = plan.joker->getBounds(true, false);
        dragCardTo(plan.naturals[2], {target.right - 10.0f, (target.top + target.bottom) / 2.0f});
        settle(game);

        ASSERT_EQ(plan.naturals[2]->getFirstKarte(), plan.naturals[0]->getFirstKarte()) << "the swap was made";
        EXPECT_EQ(groupSize(plan.naturals[0]), 3u);
        EXPECT_NE(plan.joker->getFirstKarte(), plan.naturals[0]->getFirstKarte()) << "the joker left the group";
        EXPECT_EQ(plan.joker->getStapel(), user->getHandPile()) << "the joker is back in the hand";
        EXPECT_EQ(plan.joker->getOwnerId(), user->getPlayerId());
        EXPECT_FALSE(plan.joker->isMarked());
        const IntRect table = game.getTableArea();
        const IntRect joker = plan.joker->getBounds(false, false);
        EXPECT_GE(joker.top, table.bottom) << "the joker lies in the hand area, below the table";
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

} // namespace RommeAppTest
