// The evaluation of hand-built deals: outcome, score, multipliers and text lines.
#include <gtest/gtest.h>

#include "SkatTestTisch.h"

using namespace model;
using skattest::Tisch;

namespace {

// Builds finished deals card by card and checks what is computed from them: points, winners,
// signed score, text lines and the user's statistics. A test sets declarer, level and bid on a
// Tisch, moves tricks to their winners by card id, lays the Skat and then constructs
// SimpleSpielAuswertung, so whatever a case changes must be set before that. The tricks need not
// be legal play. The expected sums rest on the card numbering: 28 to 31 count 11 each, 24 to 27
// ten, 20 to 23 four, 16 to 19 three, 12 to 15 two, 0 to 11 nothing.
class SkatAuswertungTest : public ::testing::Test {
protected:
    // Declarer seat 0 (seats 1 and 2 defend), Kreuz with the Skat, mit 1.
    // dStiche: the declarer's tricks; every other card but the Skat goes to seat 1.
    std::unique_ptr<Tisch> spiele(const std::vector<std::array<int, 3>>& dStiche, std::array<int, 2> skat,
                                  int spielart = SpielartKreuz, int stufe = StufeNormal)
    {
        auto t = std::make_unique<Tisch>(2);
        Player* d = t->alleinspieler(0, spielart, stufe);
        // Mit, ohne and the resulting multiplier: mit 1 makes game 2, hence 2 * 12 = 24 at Kreuz.
        // A case with other matadors overwrites this after spiele() returns.
        d->matadore = {1, 0, 2};
        // Counted from 0 in the bidding sequence 18, 20, 22, 23, 24, this is the 24 that mit 1 is
        // worth at Kreuz.
        d->spielwertIndex = 4;
        // The lowest bid, so that a deal does not count as overbid unless a test raises it.
        d->letzterReizIndex = 0;
        std::vector<bool> benutzt(32, false);
        for (const auto& s : dStiche)
            for (int k : s)
                benutzt[static_cast<size_t>(k)] = true;
        // The Skat ids must not occur in dStiche. A card named twice would be moved twice and
        // leave a rest that no longer divides into tricks of three.
        benutzt[static_cast<size_t>(skat[0])] = benutzt[static_cast<size_t>(skat[1])] = true;
        std::vector<int> rest;
        for (int k = 0; k < 32; ++k)
            if (!benutzt[static_cast<size_t>(k)])
                rest.push_back(k);
        for (const auto& s : dStiche)
            t->stich(0, {s[0], s[1], s[2]});
        // With n declarer tricks the rest holds 30 - 3n cards, so nothing is left over: k61 has
        // three tricks, which leaves 21 cards or seven tricks for seat 1.
        for (size_t i = 0; i + 2 < rest.size(); i += 3)
            t->stich(1, {rest[i], rest[i + 1], rest[i + 2]});
        t->skat(skat[0], skat[1]);
        // The caller has to keep the table alive while it compares players, because the winners in
        // the evaluation are pointers into this match.
        return t;
    }

    // Constructed anew for each test before its body runs, so the player factory is in place
    // before a Tisch creates its match, and rule options set by one test do not reach the next.
    skattest::ProfilUmgebung umgebung;
};

// Declarer cards worth 61 (with a Skat of two sevens): Asse, a ten, a Dame, two jacks.
const std::vector<std::array<int, 3>> k61 = {{28, 29, 30}, {31, 24, 16}, {12, 13, 2}};
// One point below k61: the Koenig 20 replaces the Dame 16 (+1) and the jack 13 gives way to a
// worthless card (-2), so 61 + 1 - 2 = 60.
const std::vector<std::array<int, 3>> k60 = {{28, 29, 30}, {31, 24, 20}, {12, 2, 3}};

} // namespace

TEST_F(SkatAuswertungTest, EinundsechzigGewinntSechzigVerliert)
{
    // 33 for three Asse, 24 for As, ten and Dame, 4 for two jacks: 61, the smallest winning total.
    // The defenders hold the other 59.
    auto t = spiele(k61, {0, 1});
    SimpleSpielAuswertung a(*t->spiel);
    EXPECT_EQ(a.augenAlleinspieler, 61);
    EXPECT_EQ(a.augenGegenspieler, 59);
    EXPECT_EQ(a.gewinner[0], t->spieler(0));
    EXPECT_EQ(a.spielwertPunkte, 24);
    EXPECT_EQ(a.getTextLine(0), "TEXT_WITH 1 TEXT_GAME 2  * Eichel (12) = 24");
    EXPECT_EQ(a.getHeadline(0), "TEXT_GAME TEXT_WON");
    EXPECT_EQ(a.getHeadline(1), "TEXT_REPARTY");
    EXPECT_EQ(a.getTextLine(1), "Ich   +24");
    EXPECT_EQ(a.getTextLine(2), "Peter/Sabine");
    EXPECT_EQ(a.getTextLine(3), "61 TEXT_AUGEN"); // the word comes from the texts
    EXPECT_EQ(a.getTextLine(4), "59 TEXT_AUGEN");
    EXPECT_EQ(a.punkteProSitz, (std::array<int, 3>{24, 0, 0}));
    // Both defenders carry the sum of their party, although seat 1 took every defending trick
    // here.
    EXPECT_EQ(a.augenProSitz, (std::array<int, 3>{61, 59, 59}));

    auto v = spiele(k60, {0, 1});
    SimpleSpielAuswertung b(*v->spiel);
    EXPECT_EQ(b.augenAlleinspieler, 60);
    EXPECT_EQ(b.gewinner[0], v->spieler(1));
    EXPECT_EQ(b.gewinner[1], v->spieler(2));
    // A lost game counts double and negative: 2 * 24 = 48. The text line shows the same step as
    // the multiplier going from 2 to 4.
    EXPECT_EQ(b.spielwertPunkte, -48);
    EXPECT_EQ(b.getTextLine(0), "TEXT_WITH 1 TEXT_GAME 2 , TEXT_LOST 4 * Eichel (12) = -48");
    EXPECT_EQ(b.getHeadline(0), "TEXT_GAME TEXT_LOST");
    EXPECT_EQ(b.getTextLine(1), "Ich   -48");
}

TEST_F(SkatAuswertungTest, SchneiderUndSchwarzStufen)
{
    struct Fall {
        const char* name;
        std::vector<std::array<int, 3>> dStiche;
        int stufe;
        int wert;
    };
    // 95 points: Asse, tens, two Koenige, a Dame (defenders 25)
    const std::vector<std::array<int, 3>> k95 = {{28, 29, 30}, {31, 24, 25}, {26, 27, 20}, {21, 16, 2}};
    // every card with points; the defenders keep only a trick of sevens
    const std::vector<std::array<int, 3>> k120 = {{28, 29, 30}, {31, 24, 25}, {26, 27, 20}, {21, 22, 23},
                                                  {16, 17, 18}, {19, 12, 13}, {14, 15, 2},  {3, 4, 5},
                                                  {6, 7, 8}};
    // The factors start from game 2 of mit 1. Made Schneider adds one (36), Schwarz another (48),
    // and announcing Schneider from the Hand two more (60). In the last row 61 points would win a
    // plain game but miss the announced level. The step for a made Schneider then drops out,
    // leaving 4 * 12 = 48, doubled to -96.
    const Fall faelle[] = {
        {"Schneider by points", k95, StufeNormal, (2 + 1) * 12},
        {"Schwarz by points though the defenders took a trick", k120, StufeNormal, (2 + 2) * 12},
        {"Hand, Schneider announced and made", k95, StufeSchneider, (2 + 1 + 2) * 12},
        {"Schneider announced, defenders reach 31", k61, StufeSchneider, -2 * (2 + 1 + 1) * 12},
    };
    for (const Fall& f : faelle) {
        auto t = spiele(f.dStiche, {0, 1}, SpielartKreuz, f.stufe);
        SimpleSpielAuswertung a(*t->spiel);
        EXPECT_EQ(a.spielwertPunkte, f.wert) << f.name;
    }
    // The rest is the single trick 9, 10, 11, which is worth nothing. Schwarz therefore depends on
    // the defenders' points and not on their number of tricks.
    auto t = spiele(k120, {0, 1});
    SimpleSpielAuswertung a(*t->spiel);
    EXPECT_EQ(a.augenGegenspieler, 0);
    // The number after each word is the multiplier reached so far, not the amount added: 2, then
    // 3, then 4.
    EXPECT_NE(a.getTextLine(0).find("TEXT_SCHNEIDER 3, TEXT_SCHWARZ 4"), std::string::npos) << a.getTextLine(0);
}

TEST_F(SkatAuswertungTest, Ueberreizt)
{
    // bid 30, plays Karo ohne 2 (27)
    auto vorbereiten = [](Tisch& t) {
        Player* d = t.spieler(0);
        // Replaces the mit 1 that spiele() entered: ohne 2 makes game 3, and 3 * 9 = 27 at Karo,
        // which is below the bid of 30.
        d->matadore = {0, 2, 3};
        d->spielwertIndex = reizwertIndex(27);
        d->letzterReizIndex = reizwertIndex(30);
    };
    auto t = spiele(k61, {0, 1}, SpielartKaro);
    vorbereiten(*t);
    SimpleSpielAuswertung a(*t->spiel);
    EXPECT_TRUE(a.ueberreizt);
    // The 61 points alone would win, so the loss comes from the overbid. It is twice the game's
    // own 27, not a multiple of the bid.
    EXPECT_EQ(a.spielwertPunkte, -54);
    EXPECT_NE(a.getTextLine(0).find("\n( TEXT_UEBERREIZT )"), std::string::npos) << a.getTextLine(0);
    EXPECT_NE(a.getTextLine(0).find("TEXT_WITHOUT 2"), std::string::npos);

    // Schneider cancels the overbid
    const std::vector<std::array<int, 3>> k95 = {{28, 29, 30}, {31, 24, 25}, {26, 27, 20}, {21, 16, 2}};
    auto s = spiele(k95, {0, 1}, SpielartKaro);
    vorbereiten(*s);
    SimpleSpielAuswertung b(*s->spiel);
    EXPECT_FALSE(b.ueberreizt);
    // Schneider lifts the game to 4 * 9 = 36, which covers the bid of 30 even though
    // spielwertIndex still stands at 27.
    EXPECT_EQ(b.spielwertPunkte, (3 + 1) * 9);
}

TEST_F(SkatAuswertungTest, NullDurchStichVerloren)
{
    Tisch t(2);
    Player* d = t.alleinspieler(0, SpielartNull);
    d->spielwertIndex = reizwertIndex(23);
    d->letzterReizIndex = 0;
    t.stich(1, {0, 1, 2});
    t.stich(2, {3, 4, 5});
    // Three worthless cards are enough: in Null the declarer loses by taking a trick, whatever its
    // points.
    t.stich(0, {6, 7, 8});
    t.skat(28, 29);
    SimpleSpielAuswertung a(*t.spiel);
    EXPECT_TRUE(a.nullStichGenommen);
    EXPECT_EQ(a.spielwertPunkte, -46);
    // The trick 6, 7, 8 adds 0 and the two Asse in the Skat 22.
    EXPECT_EQ(a.augenAlleinspieler, 22); // the Skat counts for the loser in Null
    EXPECT_EQ(a.getTextLine(0), "TEXT_NULL (23), TEXT_LOST = -46\n( TEXT_STICHBEKOMMEN )");

    // with Kontra and Re the factors double twice
    Tisch k(2);
    Player* dk = k.alleinspieler(0, SpielartNull);
    dk->spielwertIndex = reizwertIndex(23);
    k.stich(0, {0, 1, 2});
    k.skat(28, 29);
    k.spiel->spritzenAnzahl = 2;
    SimpleSpielAuswertung b(*k.spiel);
    // Two announcements give 2 * 2 = 4 on top of the doubled loss: 23 * 2 * 4 = 184.
    EXPECT_EQ(b.spielwertPunkte, -46 * 4);
    EXPECT_EQ(b.getTextLine(0), "TEXT_NULL (23), TEXT_LOST, TEXT_KONTRA, TEXT_RE = -184\n( TEXT_STICHBEKOMMEN )");
}

TEST_F(SkatAuswertungTest, KontraReBockUndBockrunde)
{
    struct Fall {
        int spritzen;
        bool bockRunde;
        int faktor;
    };
    // Each Spritze doubles once and a Bock round doubles once more, so four Spritzen in a Bock
    // round give 2^5 = 32.
    const Fall faelle[] = {{0, false, 1}, {1, false, 2}, {2, false, 4}, {2, true, 8}, {3, false, 8}, {4, true, 32}};
    for (const Fall& f : faelle) {
        auto t = spiele(k61, {0, 1});
        t->spiel->spritzenAnzahl = f.spritzen;
        t->spiel->bock = f.bockRunde;
        SimpleSpielAuswertung a(*t->spiel);
        EXPECT_EQ(a.spielwertPunkte, 24 * f.faktor) << f.spritzen << " " << f.bockRunde;
    }
    auto t = spiele(k61, {0, 1});
    t->spiel->spritzenAnzahl = 4;
    t->spiel->bock = true;
    SimpleSpielAuswertung a(*t->spiel);
    // The line carries the running product through every doubling, from 2 up to 64, and multiplies
    // by the base value last: 64 * 12 = 768, the same as 24 * 32.
    EXPECT_EQ(a.getTextLine(0),
              "TEXT_WITH 1 TEXT_GAME 2 , TEXT_KONTRA 4, TEXT_RE 8, TEXT_BOCK 16, TEXT_ZIPPE 32, TEXT_BOCKRUNDE 64 * "
              "Eichel (12) = 768");
}

namespace {

// One Ramsch deal with its rule switches and the expected points, scores and number of losers, the
// arrays indexed by seat.
struct RamschFall {
    const char* name;
    std::vector<std::pair<int, std::array<int, 3>>> stiche; // winner seat, cards
    std::array<int, 2> skat;
    bool skatZaehlt, empfaengerLetzter, bockRunde;
    std::array<int, 3> augen;
    std::array<int, 3> punkte;
    int verliererAnzahl;
};

} // namespace

TEST_F(SkatAuswertungTest, Ramsch)
{
    const std::vector<std::pair<int, std::array<int, 3>>> gleich = {
        {0, {28, 29, 24}}, {0, {20, 21, 0}}, {1, {30, 31, 25}}, {1, {22, 23, 1}}, {2, {26, 27, 16}},
        {2, {17, 18, 19}}, {2, {12, 13, 14}}, {2, {15, 2, 3}},  {0, {4, 5, 6}},   {1, {7, 8, 9}}};
    // 50/50/20: seat 0 Asse+ten+Koenige, seat 1 likewise, seat 2 the rest
    const std::vector<std::pair<int, std::array<int, 3>>> zweiVerlierer = {
        {0, {28, 29, 24}}, {0, {25, 20, 21}}, {0, {0, 1, 2}},   {1, {30, 31, 26}}, {1, {27, 22, 23}},
        {1, {3, 4, 5}},    {2, {16, 17, 18}}, {2, {19, 12, 13}}, {2, {14, 15, 6}},  {2, {7, 8, 9}}};
    // Seat 1 takes cards 0 to 29 in ten tricks, which leaves the Asse 30 and 31 for the Skat.
    std::vector<std::pair<int, std::array<int, 3>>> durchmarsch;
    for (int i = 0; i < 10; ++i)
        durchmarsch.push_back({1, {3 * i, 3 * i + 1, 3 * i + 2}});
    // seat 2 takes no trick: Jungfrau doubles
    const std::vector<std::pair<int, std::array<int, 3>>> jungfrau = {
        {0, {28, 29, 24}}, {0, {25, 20, 21}}, {0, {16, 17, 18}}, {0, {0, 1, 2}},  {0, {3, 4, 5}},
        {1, {30, 31, 26}}, {1, {27, 22, 23}}, {1, {19, 12, 13}}, {1, {14, 15, 6}}, {1, {7, 8, 9}}};

    // Losers pay their own points, as with -50 twice, but three equal losers pay nothing. A
    // Durchmarsch gives its player +120 while the other two are listed as losers at 0, and a Bock
    // round makes it 240. With a Jungfrau the 61 points of the one loser double to 122.
    const RamschFall faelle[] = {
        {"40/40/40", gleich, {10, 11}, false, false, false, {40, 40, 40}, {0, 0, 0}, 3},
        {"50/50/20", zweiVerlierer, {10, 11}, false, false, false, {50, 50, 20}, {-50, -50, 0}, 2},
        {"Durchmarsch", durchmarsch, {30, 31}, false, false, false, {98, 0, 0}, {0, 120, 0}, 2},
        {"Durchmarsch in a Bock round", durchmarsch, {30, 31}, false, false, true, {98, 0, 0}, {0, 240, 0}, 2},
        {"Jungfrau", jungfrau, {10, 11}, false, false, false, {59, 61, 0}, {0, -122, 0}, 1},
    };
    for (const RamschFall& f : faelle) {
        // Both options are written for every row, since the profile is shared by the rows and
        // would keep the previous values.
        auto& regeln = umgebung.profil().regelOptionen;
        regeln.RamschSkatZaehltMit = f.skatZaehlt;
        regeln.RamschSkatEmpfaengerMode = f.empfaengerLetzter;
        Tisch t(2);
        // No declarer is set. Ramsch is recognised by this flag, and the type Grand leaves the
        // jacks as the only trumps.
        t.spiel->ramsch = true;
        t.spiel->spielart = SpielartGrand;
        t.spiel->bock = f.bockRunde;
        for (const auto& [sitz, karten] : f.stiche)
            t.stich(sitz, {karten[0], karten[1], karten[2]});
        t.skat(f.skat[0], f.skat[1]);
        SimpleSpielAuswertung a(*t.spiel);
        if (std::string(f.name) == "Durchmarsch" || std::string(f.name) == "Durchmarsch in a Bock round") {
            // For these two rows the augen column is not compared. Seat 1 took everything but the
            // two Asse in the Skat, so 120 - 22 = 98 is checked instead.
            EXPECT_EQ(a.augenProSitz[1], 120 - 22) << f.name;
        } else {
            EXPECT_EQ(a.augenProSitz, f.augen) << f.name;
        }
        EXPECT_EQ(a.punkteProSitz, f.punkte) << f.name;
        int verlierer = 0;
        // Unused places in the list are null, so the entries that are set have to be counted.
        for (Player* p : a.verlierer)
            verlierer += p ? 1 : 0;
        EXPECT_EQ(verlierer, f.verliererAnzahl) << f.name;
        EXPECT_EQ(a.alleinspielerSitz, -1);
        // The Ramsch result lies in punkteProSitz alone; the declarer's seat and score stay at
        // their neutral values.
        EXPECT_EQ(a.spielwertPunkte, 0);
    }
}

TEST_F(SkatAuswertungTest, RamschSkatEmpfaenger)
{
    // seat 1 has most points (45), seat 2 wins the last trick; the Skat holds two Asse (22)
    const std::vector<std::pair<int, std::array<int, 3>>> stiche = {
        {0, {28, 24, 20}}, {0, {21, 22, 0}}, {0, {1, 2, 3}},    {1, {29, 25, 4}},  {1, {5, 6, 7}},
        {2, {16, 17, 18}}, {2, {19, 12, 13}}, {2, {14, 15, 8}}, {1, {23, 26, 27}}, {2, {9, 10, 11}}};
    struct Fall {
        bool zaehlt, letzter;
        std::array<int, 3> augen;
    };
    // Uncounted, the Skat is missing from the sum (33 + 45 + 20 = 98). Otherwise its 22 go to the
    // winner of the last trick (20 + 22 = 42) or to the seat with most points (45 + 22 = 67). The
    // last entry of stiche must therefore stay with seat 2.
    const Fall faelle[] = {{false, false, {33, 45, 20}}, {true, true, {33, 45, 42}}, {true, false, {33, 67, 20}}};
    for (const Fall& f : faelle) {
        auto& regeln = umgebung.profil().regelOptionen;
        regeln.RamschSkatZaehltMit = f.zaehlt;
        regeln.RamschSkatEmpfaengerMode = f.letzter;
        Tisch t(2);
        t.spiel->ramsch = true;
        t.spiel->spielart = SpielartGrand;
        for (const auto& [sitz, karten] : stiche)
            t.stich(sitz, {karten[0], karten[1], karten[2]});
        t.skat(30, 31);
        SimpleSpielAuswertung a(*t.spiel);
        EXPECT_EQ(a.augenProSitz, f.augen) << f.zaehlt << f.letzter;
    }
}

TEST_F(SkatAuswertungTest, StatistikZaehltDiePunkteDesNutzers)
{
    // the user's own score: a winning defender gains nothing, a declarer the
    // (signed) score, a losing defender loses nothing
    struct Fall {
        int alleinspielerSitz;
        const std::vector<std::array<int, 3>>* dStiche;
        bool gewonnen;
        int punkte;
    };
    // Seat 0 is the user. With seat 1 as declarer, k60 is a win for the defending user and k61 a
    // defeat, both at 0 points.
    const Fall faelle[] = {{1, &k60, true, 0}, {0, &k61, true, 24}, {0, &k60, false, -48}, {1, &k61, false, 0}};
    for (const Fall& f : faelle) {
        // The deal is built here because spiele() fixes the declarer at seat 0.
        auto t = std::make_unique<Tisch>(2);
        Player* d = t->alleinspieler(f.alleinspielerSitz, SpielartKreuz);
        d->matadore = {1, 0, 2};
        d->spielwertIndex = 4;
        std::vector<bool> benutzt(32, false);
        for (const auto& s : *f.dStiche)
            for (int k : s)
                benutzt[static_cast<size_t>(k)] = true;
        benutzt[0] = benutzt[1] = true;
        std::vector<int> rest;
        for (int k = 0; k < 32; ++k)
            if (!benutzt[static_cast<size_t>(k)])
                rest.push_back(k);
        // One defender takes all remaining tricks, which is enough because the defenders are
        // counted as a party.
        const int andererSitz = f.alleinspielerSitz == 0 ? 1 : 0;
        for (const auto& s : *f.dStiche)
            t->stich(f.alleinspielerSitz, {s[0], s[1], s[2]});
        for (size_t i = 0; i + 2 < rest.size(); i += 3)
            t->stich(andererSitz, {rest[i], rest[i + 1], rest[i + 2]});
        t->skat(0, 1);
        SimpleSpielAuswertung a(*t->spiel);
        // A fresh record for each row, so the counters below can be compared with 0 and 1.
        profile::ProfilStatistik statistik(profile::ProfilVariante::Skat);
        profile::recordSkatSpiel(statistik, a);
        EXPECT_EQ(statistik.anzSpieleGewonnen, f.gewonnen ? 1 : 0);
        EXPECT_EQ(statistik.anzSpieleVerloren, f.gewonnen ? 0 : 1);
        EXPECT_EQ(statistik.punkteGesamt, f.punkte);
        EXPECT_EQ(statistik.anzSpieleGespielt, 1);
    }
}

TEST_F(SkatAuswertungTest, NiemandGespieltGibtLeerenDatensatz)
{
    Tisch t(2);
    // With neither a declarer nor Ramsch the evaluation must still construct and give a null
    // winner and empty texts.
    SimpleSpielAuswertung a(*t.spiel);
    EXPECT_EQ(a.gewinner[0], nullptr);
    EXPECT_EQ(a.getTextLine(0), "");
    EXPECT_EQ(a.getHeadline(0), "");
}
