// Seats, bidding order, legality and trick winners per game type, Spritze.
#include <gtest/gtest.h>

#include "SkatTestTisch.h"

using namespace model;
using skattest::Tisch;

namespace {

// Short form that keeps the card tables below readable; being constexpr, it can also be used in
// constants.
constexpr int id(int farbe, int wert) { return kartenIdVon(farbe, wert); }

// Holds the profile environment for the whole test. It exists before the tables a test creates and
// outlives them, which matters because the rules are changed through it.
class SkatSpielTest : public ::testing::Test {
protected:
    skattest::ProfilUmgebung umgebung;
};

} // namespace

TEST_F(SkatSpielTest, SitzeUndSager)
{
    // Seat 2 deals, so seat 0 next to the dealer is Vorhand. With three players the dealer is also
    // Hinterhand, and nobody sits out.
    Tisch t(2);
    SkatSpiel& s = *t.spiel;
    EXPECT_EQ(s.vorhandIndex, 0);
    EXPECT_EQ(s.mittelhandIndex, 1);
    EXPECT_EQ(s.hinterhandIndex, 2);
    EXPECT_EQ(s.hinterhand, s.geber);
    EXPECT_EQ(s.aussetzer, nullptr);

    // Who has passed, and who has to speak next. Mittelhand bids to Vorhand first, and as soon as
    // one of them is out, Hinterhand takes over the bidding. If both others have passed, the
    // question goes to Vorhand.
    struct Fall {
        bool vWeg, mWeg, hWeg;
        Player* sager;
    };
    const Fall faelle[] = {{false, false, false, s.mittelhand}, {true, false, false, s.hinterhand},
                           {true, true, false, s.hinterhand},   {false, true, true, s.vorhand},
                           {false, true, false, s.hinterhand}};
    for (const Fall& f : faelle) {
        // All three flags are set in each pass, so nothing carries over from the case before.
        s.vorhand->weg = f.vWeg;
        s.mittelhand->weg = f.mWeg;
        s.hinterhand->weg = f.hWeg;
        EXPECT_EQ(s.getSager(), f.sager);
    }
}

TEST_F(SkatSpielTest, BedienenJeSpielart)
{
    // angespielt is the card that was led, hand is what the player holds, and karte is the card
    // from that hand whose legality is asked.
    struct Fall {
        const char* name;
        int spielart;
        int angespielt;
        std::vector<int> hand;
        int karte;
        bool erlaubt;
    };
    const Fall faelle[] = {
        {"Herz: Pik led, Pik held", SpielartHerz, id(Pik, Ass), {id(Pik, Sieben), id(Karo, Ass)}, id(Karo, Ass), false},
        {"Herz: the Pik jack is no Pik", SpielartHerz, id(Pik, Ass), {id(Pik, Bube), id(Karo, Ass)}, id(Karo, Ass), true},
        {"Herz: trump led, jack held", SpielartHerz, id(Herz, Sieben), {id(Pik, Bube), id(Karo, Ass)}, id(Karo, Ass), false},
        {"Grand: jack led, no jack", SpielartGrand, id(Kreuz, Bube), {id(Herz, Ass), id(Karo, Sieben)}, id(Herz, Ass), true},
        {"Grand: jack led, jack held", SpielartGrand, id(Kreuz, Bube), {id(Herz, Bube), id(Karo, Sieben)}, id(Karo, Sieben), false},
        {"Null: jack led forces its suit", SpielartNull, id(Kreuz, Bube), {id(Kreuz, Sieben), id(Karo, Ass)}, id(Karo, Ass), false},
        {"Null: a jack follows its suit", SpielartNull, id(Kreuz, Ass), {id(Kreuz, Bube), id(Karo, Ass)}, id(Kreuz, Bube), true},
        {"Kreuz: suit led, only trump jack of it", SpielartKreuz, id(Pik, Zehn), {id(Pik, Bube), id(Herz, Sieben)}, id(Herz, Sieben), true},
    };
    for (const Fall& f : faelle) {
        Tisch t(2);
        SkatSpiel& s = *t.spiel;
        // Must be set before asking, because the game type decides whether a jack belongs to the
        // trumps or to its suit.
        s.spielart = f.spielart;
        std::vector<Karte*> hand;
        for (int k : f.hand)
            hand.push_back(t.karte(k));
        KarteSortierer sortierer;
        // The flag must match the game type: for Null the jacks are sorted into their suits. With
        // the wrong grouping, the Kreuz jack would not count as following a Kreuz lead.
        sortierer.classify(hand, f.spielart == SpielartNull);
        Stich stich;
        // The first card in the trick decides what has to be followed; anzahl tells the check that
        // there is one.
        stich.karten[0] = t.karte(f.angespielt);
        stich.anzahl = 1;
        EXPECT_EQ(s.isKarteErlaubt(t.karte(f.karte), sortierer, &stich), f.erlaubt) << f.name;
        // Without a trick there is nothing to follow, so even the cards refused above may be
        // played.
        EXPECT_TRUE(s.isKarteErlaubt(t.karte(f.karte), sortierer, nullptr)) << f.name;
    }
}

TEST_F(SkatSpielTest, StichGewinner)
{
    struct Fall {
        int spielart;
        std::array<int, 3> karten;
        int gewinner; // position in the trick
    };
    // The first two rows use the same cards. In the Kreuz game the Karo jack is a trump and wins
    // at position 2; in Null it is just a card of another suit, and the Kreuz ace wins at position
    // 1. Null also ranks the jack above the ten, as the fifth row shows.
    const Fall faelle[] = {
        {SpielartKreuz, {id(Kreuz, Zehn), id(Kreuz, Ass), id(Karo, Bube)}, 2},
        {SpielartNull, {id(Kreuz, Zehn), id(Kreuz, Ass), id(Karo, Bube)}, 1},
        {SpielartGrand, {id(Herz, Ass), id(Herz, Zehn), id(Herz, Sieben)}, 0},
        {SpielartGrand, {id(Herz, Bube), id(Kreuz, Ass), id(Pik, Bube)}, 2},
        {SpielartNull, {id(Herz, Zehn), id(Herz, Bube), id(Pik, Ass)}, 1},
        {SpielartPik, {id(Herz, Neun), id(Herz, Koenig), id(Pik, Sieben)}, 2},
        {SpielartKaro, {id(Herz, Neun), id(Kreuz, Ass), id(Herz, Acht)}, 0},
    };
    for (const Fall& f : faelle) {
        Tisch t(2);
        SkatSpiel& s = *t.spiel;
        s.spielart = f.spielart;
        Stich stich;
        for (int i = 0; i < 3; ++i) {
            // Card i goes to seat i, so the expected position in the trick is also the seat of the
            // winner.
            t.gib(i, f.karten[static_cast<size_t>(i)]);
            stich.karten[static_cast<size_t>(i)] = t.karte(f.karten[static_cast<size_t>(i)]);
        }
        stich.anzahl = 3;
        EXPECT_EQ(s.getStichGewinner(stich), t.spieler(f.gewinner)) << "game type " << f.spielart;
    }
    Tisch t(2);
    // A trick without cards has no winner and must not be evaluated.
    EXPECT_EQ(t.spiel->getStichGewinner(Stich{}), nullptr);
}

TEST_F(SkatSpielTest, GegenspielerUndStichstapel)
{
    Tisch t(2);
    Player* d = t.alleinspieler(1, SpielartHerz);
    SkatSpiel& s = *t.spiel;
    EXPECT_EQ(s.getAlleinspieler(), d);
    EXPECT_EQ(s.getGegenspieler(0), t.spieler(0));
    // The index counts the defenders and skips the declarer: with seat 1 playing alone, defender 1
    // is seat 2.
    EXPECT_EQ(s.getGegenspieler(1), t.spieler(2));
    EXPECT_EQ(s.getPartner(t.spieler(0)), t.spieler(2));
    EXPECT_EQ(s.getPartner(d), nullptr);
    // seats 0 and 2 collect on seat 0's won tricks
    EXPECT_EQ(s.getGegenspielerStichStapel(t.spieler(2), t.spieler(0)), &t.spieler(0)->gewonneneStiche);
    // The shared pile exists for defenders; asking for the declarer gives null.
    EXPECT_EQ(s.getGegenspielerStichStapel(d, t.spieler(0)), nullptr);
    // In Ramsch everybody plays for himself. The declarer set above no longer counts, and the
    // queries for declarer and defenders come back empty.
    s.ramsch = true;
    EXPECT_EQ(s.getAlleinspieler(), nullptr);
    EXPECT_EQ(s.getGegenspieler(0), nullptr);
    EXPECT_FALSE(s.isGegenspieler(t.spieler(0)));
}

TEST_F(SkatSpielTest, SpritzeNachRegelnAnzahlUndKarten)
{
    // A reference into the profile, not a copy: the changes below act on tables that already
    // exist.
    auto& regeln = umgebung.profil().regelOptionen;
    regeln.Spritzen = true;
    regeln.SpritzeBock = true;
    regeln.SpritzeZippe = false;
    regeln.SpritzenFairness = true;

    Tisch t(2);
    Player* d = t.alleinspieler(1, SpielartHerz);
    Player* a = t.spieler(0);
    Player* b = t.spieler(2);
    SkatSpiel& s = *t.spiel;
    // The rule option alone is not enough, the match has a switch of its own that must be on as
    // well.
    t.partie->spritzenAktiv = true;
    int naechste = 0;
    // Fills the hands to ten cards each, since a player who has already played one may no longer
    // call.
    for (Player* p : {a, d, b})
        for (int i = 0; i < 10; ++i)
            t.gib(p->getSitz(), naechste++);
    for (Player* p : {a, d, b})
        p->hatGereizt = true;

    EXPECT_FALSE(s.canPlayerSpritzen(d)); // the declarer cannot open
    // The calls alternate. At an even count a defender may call, at an odd count the declarer:
    // seat 0 raises it to 1, the declarer to 2, seat 2 to 3.
    EXPECT_TRUE(s.spritzen(a));
    EXPECT_EQ(s.spritzenAnzahl, 1);
    EXPECT_EQ(a->spritzeStufe, 1);
    EXPECT_FALSE(s.canPlayerSpritzen(b)); // odd count: the declarer's turn
    EXPECT_TRUE(s.spritzen(d));
    EXPECT_TRUE(s.spritzen(b));
    EXPECT_FALSE(s.spritzen(d)); // without Zippe three is the limit
    EXPECT_EQ(s.spritzenAnzahl, 3);

    // Each case changes a single condition on a table where calling would otherwise be allowed.
    struct Fall {
        const char* name;
        std::function<void(SkatRegelOptionen&, Tisch&)> aendern;
    };
    const Fall verweigert[] = {
        {"Spritze off", [](SkatRegelOptionen& r, Tisch&) { r.Spritzen = false; }},
        {"match switch off", [](SkatRegelOptionen&, Tisch& tt) { tt.partie->spritzenAktiv = false; }},
        {"defender has played a card",
         [](SkatRegelOptionen&, Tisch& tt) { tt.partie->moveKarte(tt.spieler(0)->hand.getKarte(0), &tt.partie->getStich()); }},
        {"fairness: never bid", [](SkatRegelOptionen&, Tisch& tt) { tt.spieler(0)->hatGereizt = false; }},
        {"Ramsch", [](SkatRegelOptionen&, Tisch& tt) { tt.spiel->ramsch = true; }},
        {"not announced", [](SkatRegelOptionen&, Tisch& tt) { tt.spiel->angesagt = false; }},
    };
    for (const Fall& f : verweigert) {
        // The first case switches the option off in the shared profile, so it has to be restored
        // before the next table is tested.
        regeln.Spritzen = true;
        Tisch tt(2);
        tt.alleinspieler(1, SpielartHerz);
        tt.partie->spritzenAktiv = true;
        int kid = 0;
        for (int sitz : {0, 1, 2})
            for (int i = 0; i < 10; ++i)
                tt.gib(sitz, kid++);
        tt.spieler(0)->hatGereizt = true;
        // Without this check a refusal could have some other cause; it ties the refusal to the one
        // change that follows.
        ASSERT_TRUE(tt.spiel->canPlayerSpritzen(tt.spieler(0))) << f.name;
        f.aendern(regeln, tt);
        EXPECT_FALSE(tt.spiel->spritzen(tt.spieler(0))) << f.name;
        // A refused call must not count, or the turn order of later calls would shift.
        EXPECT_EQ(tt.spiel->spritzenAnzahl, 0) << f.name;
    }
    // without fairness a player who never bid may open
    regeln.Spritzen = true;
    regeln.SpritzenFairness = false;
    Tisch ohne(2);
    ohne.alleinspieler(1, SpielartHerz);
    ohne.partie->spritzenAktiv = true;
    // hatGereizt is left unset on purpose. Just seat 0 gets cards, because the question concerns
    // that seat alone.
    for (int i = 0; i < 10; ++i)
        ohne.gib(0, i);
    EXPECT_TRUE(ohne.spiel->canPlayerSpritzen(ohne.spieler(0)));
}
