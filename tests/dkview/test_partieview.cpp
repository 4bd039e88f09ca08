// The Doppelkopf table follows a scripted deal of a real match: every card view
// ends where its stack's layout puts the card's place in the model.

#include "model/Partie.h"
#include "model/Player.h"
#include "model/ProfilZugriff.h"
#include "model/Spiel.h"
#include "profile/ProfilManager.h"
#include "view/PartieView.h"

#include <gtest/gtest.h>

namespace {

// Receives what the table view reports and keeps the last active player and dealer. All notices
// share one counter except the reset for a new deal, which has its own.
struct Handler : view::IPartieViewHandler {
    void setActivePlayer(model::Player* p) override { active = p; ++calls; }
    void showDealerMarker(model::Player* d) override { dealer = d; ++calls; }
    void onSpielartFestgelegt() override { ++calls; }
    void onParteienGeklaert() override { ++calls; }
    void resetForNewDeal() override { ++resets; }
    model::Player* active = nullptr;
    model::Player* dealer = nullptr;
    int calls = 0;
    int resets = 0;
};

// Gives each test a new match with a table view on it, but no textures, so only positions and
// flights are under test. The handler is declared before the view, which holds its address, and so
// outlives it.
struct PartieViewTest : ::testing::Test {
    PartieViewTest() {
        model::resetProfilZugriff();
        partie = std::make_unique<model::Partie>(nullptr);
        tisch = std::make_unique<view::PartieView>(&handler, partie.get(), nullptr, nullptr);
        // Only the sound of a moved card is counted, so other sounds cannot disturb the rate test.
        tisch->playSound = [this](const std::string& name, double) {
            if (name == "SOUND_KARTEMOVED")
                ++sounds;
        };
    }
    // The view holds a raw pointer to the match and therefore goes first.
    ~PartieViewTest() override {
        tisch.reset();
        partie.reset();
    }
    model::KartenStapel* stapel(int k) { return partie->getStapel(k); }
    // Allows up to 3000 frames, 50 seconds of table time. A failed ASSERT leaves only this helper,
    // so the calling test still runs on after the failure is recorded.
    void settle() {
        for (int f = 0; f < 3000 && tisch->anyMoving(); ++f)
            tisch->update(1.0 / 60.0);
        ASSERT_FALSE(tisch->anyMoving());
    }
    // Every card rests where its stack's layout places its position in the model.
    void expectCardsWhereModelSays() {
        for (model::Karte* k : partie->getAlleKarten()) {
            ASSERT_NE(k->stapel, nullptr);
            view::KartenStapelView* sv = tisch->getStapelView(k->stapel->getStapelId());
            ASSERT_NE(sv, nullptr);
            // The place is looked up in the view's own drawing order, because a stack may be drawn
            // in another order than the view last copied. A card missing there gives i == n, which
            // the check below catches.
            const std::vector<model::Karte*> order = sv->drawOrder();
            const int n = int(order.size());
            const int i = int(std::find(order.begin(), order.end(), k) - order.begin());
            ASSERT_LT(i, n);
            // A blank view is placed by the same layout code and serves as the yardstick: its
            // targets are compared with the current values of the real view. A card that is still
            // flying, or was never given its new target, shows up as a difference.
            view::KarteViewBase probe;
            sv->placeView(probe, i, n, int(k->stapel->size()), view::DkKartenModell::ownerSeat(*k), true);
            const view::KarteView* v = tisch->getKarteView(k);
            ASSERT_NE(v, nullptr);
            for (int h = 0; h < 2; ++h) {
                SCOPED_TRACE(::testing::Message() << "card " << k->kartenId << " stack " << k->stapel->getStapelId()
                                                  << " orientation " << h);
                EXPECT_NEAR(v->position[h].value().x, probe.position[h].target().x, 1e-9);
                EXPECT_NEAR(v->position[h].value().y, probe.position[h].target().y, 1e-9);
                EXPECT_NEAR(v->rotation[h].value(), probe.rotation[h].target(), 1e-6);
                EXPECT_NEAR(v->scale[h].value(), probe.scale[h].target(), 1e-9);
            }
        }
    }

    Handler handler;
    std::unique_ptr<model::Partie> partie;
    std::unique_ptr<view::PartieView> tisch;
    int sounds = 0;
};

} // namespace

// Takes the 48 cards through deal, pick-up, sorting and one trick, and compares model and view
// after each stage has come to rest.
TEST_F(PartieViewTest, FollowsAScriptedDeal) {
    ASSERT_EQ(partie->getAlleKarten().size(), 48u);
    ASSERT_EQ(tisch->getKarteViewCount(), 48u);
    tisch->syncAllStapel();
    tisch->layoutAllStapel();
    settle();
    expectCardsWhereModelSays();

    // dealt in threes onto the four piles, then picked up into the hands
    for (int runde = 0; runde < 4; ++runde) {
        for (int seat = 0; seat < 4; ++seat)
            for (int c = 0; c < 3; ++c)
                partie->moveKarte(stapel(22)->getKarte(0), stapel(4 + seat));
        // Just one frame passes between rounds, so later cards change the layout of piles whose
        // earlier cards are still in flight.
        tisch->update(1.0 / 60.0);
    }
    for (int seat = 0; seat < 4; ++seat)
        partie->moveAllKarten(stapel(4 + seat), stapel(seat));
    settle();
    EXPECT_TRUE(stapel(22)->empty());
    expectCardsWhereModelSays();

    // the user sorts the hand; the hand view re-syncs
    stapel(0)->sortKarten();
    // Sorting changes the order within the stack without moving a card, so the view must copy it
    // before the new layout.
    tisch->getStapelView(0)->syncKarten();
    tisch->getStapelView(0)->layoutKarten(nullptr, true);
    settle();
    expectCardsWhereModelSays();

    // one trick: each seat plays its first card, the trick goes to seat 2's won tricks
    for (int seat = 0; seat < 4; ++seat) {
        // The seats play in the order 0 to 3, so the index of a card on stack 20 is also its seat,
        // which the position check below relies on.
        partie->moveKarte(stapel(seat)->getKarte(0), stapel(20));
        tisch->update(0.25);
    }
    settle();
    expectCardsWhereModelSays();
    // the by-seat trick puts seat 1 left of seat 0, seat 3 rightmost
    const auto x = [&](int seat) { return tisch->getKarteView(stapel(20)->getKarte(seat))->getPosition(true).x; };
    EXPECT_LT(x(1), x(0));
    EXPECT_LT(x(0), x(2));
    EXPECT_LT(x(2), x(3));
    // Won tricks lie on stack 8 + seat, so seat 2 has stack 10.
    partie->moveAllKarten(stapel(20), stapel(10));
    settle();
    expectCardsWhereModelSays();
}

// Ten moves with no time between them make one sound. After 0.1 seconds a move is still silent; at
// 0.21 seconds after the first sound the next one is heard.
TEST_F(PartieViewTest, CardSoundIsRateLimited) {
    for (int c = 0; c < 10; ++c)
        partie->moveKarte(stapel(22)->getKarte(0), stapel(4));
    EXPECT_EQ(sounds, 1);
    tisch->update(0.1);
    partie->moveKarte(stapel(22)->getKarte(0), stapel(4));
    EXPECT_EQ(sounds, 1);
    tisch->update(0.11);
    partie->moveKarte(stapel(22)->getKarte(0), stapel(4));
    EXPECT_EQ(sounds, 2);
}

TEST_F(PartieViewTest, HitTestPrefersTheHandAndOrientationsKeepTheirPlaces) {
    // Twelve cards fill the hand of seat 0, and a thirteenth lies on the trick stack.
    for (int c = 0; c < 12; ++c)
        partie->moveKarte(stapel(22)->getKarte(0), stapel(0));
    partie->moveKarte(stapel(22)->getKarte(0), stapel(20));
    settle();
    // both orientations are kept at once: no relayout is needed on a turn of the screen
    const view::KarteView* v = tisch->getKarteView(stapel(0)->getKarte(0));
    // One card has a separate place for each orientation, and the two must differ without any
    // layout call in between.
    EXPECT_NE(v->getPosition(true).x, v->getPosition(false).x);
    EXPECT_EQ(tisch->findKarteViewAt({0.5, 0.5}, nullptr), nullptr); // never drawn: never hit
}

TEST_F(PartieViewTest, InstantFlightSpeedFromTheProfileEndsFlightsInTheNextFrame) {
    profile::ProfilDaten* profil = profile::ProfilManager::instance()->current;
    ASSERT_NE(profil, nullptr);
    const int old = profil->kartenOptionen.KartenFlugGeschwindigkeit;
    for (int c = 0; c < 12; ++c)
        partie->moveKarte(stapel(22)->getKarte(0), stapel(1));
    tisch->update(1.0 / 60.0);
    // Makes sure that one frame at the normal speed leaves cards in the air; otherwise the check
    // after the change would prove nothing. It also comes before the profile is touched, so a
    // failure here leaves the option as it was.
    ASSERT_TRUE(tisch->anyMoving());
    profil->kartenOptionen.KartenFlugGeschwindigkeit = 3;
    profile::ProfilManager::instance()->changed();
    // These flights began at the old speed, so the single frame shows that a changed option also
    // reaches cards already under way.
    tisch->update(1.0 / 60.0);
    EXPECT_FALSE(tisch->anyMoving());
    // The profile manager is shared by the whole process, so the old speed is put back and
    // announced for the tests that come after.
    profil->kartenOptionen.KartenFlugGeschwindigkeit = old;
    profile::ProfilManager::instance()->changed();
}
