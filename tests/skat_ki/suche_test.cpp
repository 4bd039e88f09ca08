// Hand-built positions for the card search: following, trick winners,
// scoring of both sides, Null and Ramsch, ties and the end of the deal.
#include <gtest/gtest.h>

#include <initializer_list>

#include "SucheHelfer.h"
#include "model/SkatKarte.h"

using namespace skatki;
using model::KISuche;
using namespace model::skat;

namespace {

constexpr int kGrand = 4, kNull = 5, kRamsch = 6;

struct K {
    int farbe, wert;
};

uint32_t bit(int art, K k)
{
    const SuchRegeln& r = SuchRegeln::fuer(art == kRamsch ? kGrand : art);
    return 1u << r.bitVonId[static_cast<size_t>(kartenIdVon(k.farbe, k.wert))];
}

uint32_t maske(int art, std::initializer_list<K> karten)
{
    uint32_t m = 0;
    for (K k : karten)
        m |= bit(art, k);
    return m;
}

// A position late in the deal: `gespielt` cards are gone, the unfinished
// trick was led by `ausspieler`, and ich is whoever moves now.
SuchStellung stellung(int art, int gespielt, int ausspieler, std::initializer_list<K> stich,
                      std::array<uint32_t, 3> haende, int alleinspieler)
{
    SuchStellung s;
    s.ramsch = art == kRamsch;
    s.spielart = s.ramsch ? kGrand : art;
    s.haende = haende;
    s.kartenGespielt = gespielt;
    s.ausspieler = ausspieler;
    for (K k : stich)
        s.stich[static_cast<size_t>(s.stichKarten++)] = bit(art, k);
    s.ich = s.amZug();
    s.alleinspieler = s.ramsch ? -1 : alleinspieler;
    s.partner = (s.ramsch || s.ich == alleinspieler) ? -1 : 3 - s.ich - alleinspieler;
    return s;
}

TEST(SkatSuche, FolgenUndStichgewinnerNachDenMasken)
{
    // Kreuz-Bube led in Herz: only trumps follow
    EXPECT_EQ(SuchRegeln::fuer(Herz).folge[static_cast<size_t>(std::countr_zero(bit(Herz, {Kreuz, Bube})))], 0xF0003F80u);
    struct Fall {
        const char* name;
        int art;
        K a, b, c;
        int gewinner;
    };
    const Fall faelle[] = {
        {"Grand: a Zehn cannot beat the led Ass", kGrand, {Pik, Ass}, {Pik, Zehn}, {Pik, Sieben}, 0},
        {"Grand: any jack wins", kGrand, {Pik, Ass}, {Pik, Zehn}, {Karo, Bube}, 2},
        {"Grand: jacks by suit", kGrand, {Herz, Bube}, {Kreuz, Bube}, {Pik, Bube}, 1},
        {"Grand: a Herz Ass is no trump", kGrand, {Kreuz, Sieben}, {Herz, Ass}, {Kreuz, Acht}, 2},
        {"Herz: the Herz Sieben trumps an Ass", Herz, {Pik, Ass}, {Herz, Sieben}, {Pik, Zehn}, 1},
        {"Herz: Karo-Bube over the Herz Ass", Herz, {Herz, Ass}, {Karo, Bube}, {Herz, Zehn}, 1},
        {"Herz: Zehn over Koenig", Herz, {Kreuz, Koenig}, {Kreuz, Zehn}, {Karo, Ass}, 1},
        {"Null: Zehn under Bube", kNull, {Karo, Zehn}, {Karo, Bube}, {Herz, Ass}, 1},
        {"Null: the jack stays in its suit", kNull, {Pik, Dame}, {Pik, Bube}, {Kreuz, Bube}, 0},
        {"Null: Neun under Zehn", kNull, {Kreuz, Neun}, {Pik, Ass}, {Kreuz, Zehn}, 2},
    };
    for (const Fall& f : faelle) {
        const SuchRegeln& r = SuchRegeln::fuer(f.art);
        EXPECT_EQ(r.stichGewinner(bit(f.art, f.a), bit(f.art, f.b), bit(f.art, f.c)), f.gewinner) << f.name;
    }
}

TEST(SkatSuche, EinTrumpfMussAufDenBubenFolgen)
{
    // Herz game, Kreuz-Bube led: the one Herz card is forced, whatever its value
    const SuchStellung s = stellung(Herz, 25, 0, {{Kreuz, Bube}},
                                    {maske(Herz, {{Karo, Ass}}), maske(Herz, {{Herz, Sieben}, {Pik, Ass}}),
                                     maske(Herz, {{Pik, Zehn}, {Karo, Zehn}})},
                                    0);
    ASSERT_TRUE(s.stimmig());
    KISuche suche;
    EXPECT_EQ(1u << suche.suche(s).bit, bit(Herz, {Herz, Sieben}));
}

TEST(SkatSuche, WertDesLetztenStichsFuerDieGegenspieler)
{
    // Pik Ass led, Pik Zehn second; the searching defender adds the Koenig
    struct Fall {
        const char* name;
        int alleinspieler;
        int wert;
    };
    for (const Fall& f : {Fall{"the partner's Ass wins: +25", 1, 25}, Fall{"the declarer's Ass wins: 0", 0, 0}}) {
        const SuchStellung s =
            stellung(kGrand, 29, 0, {{Pik, Ass}, {Pik, Zehn}}, {0u, 0u, maske(kGrand, {{Pik, Koenig}})}, f.alleinspieler);
        ASSERT_TRUE(s.stimmig()) << f.name;
        KISuche suche;
        const auto e = suche.suche(s);
        EXPECT_EQ(1u << e.bit, bit(kGrand, {Pik, Koenig})) << f.name;
        EXPECT_EQ(e.wert, f.wert) << f.name;
    }
}

TEST(SkatSuche, NullAlleinspielerMeidetDenStich)
{
    KISuche suche;
    // leading the Ass takes the trick (-120); the Sieben loses it and the Ass is discarded later
    SuchStellung s = stellung(kNull, 24, 0, {},
                              {maske(kNull, {{Herz, Ass}, {Herz, Sieben}}), maske(kNull, {{Herz, Acht}, {Karo, Sieben}}),
                               maske(kNull, {{Herz, Neun}, {Karo, Acht}})},
                              0);
    ASSERT_TRUE(s.stimmig());
    auto e = suche.suche(s);
    EXPECT_EQ(1u << e.bit, bit(kNull, {Herz, Sieben}));
    EXPECT_EQ(e.wert, 0);
    // with only the Ass left to lead the line is worth -120
    s = stellung(kNull, 27, 0, {}, {maske(kNull, {{Herz, Ass}}), maske(kNull, {{Herz, Acht}}), maske(kNull, {{Karo, Acht}})}, 0);
    e = suche.suche(s);
    EXPECT_EQ(1u << e.bit, bit(kNull, {Herz, Ass}));
    EXPECT_EQ(e.wert, -120);
}

TEST(SkatSuche, RamschVerliertDieWenigstenAugen)
{
    // both cards take this trick: the Koenig now and the Ass lost to a jack later costs 4, not 11
    const SuchStellung s = stellung(kRamsch, 26, 0, {{Karo, Sieben}, {Karo, Acht}},
                                    {maske(kRamsch, {{Kreuz, Bube}}), maske(kRamsch, {{Pik, Bube}}),
                                     maske(kRamsch, {{Karo, Ass}, {Karo, Koenig}})},
                                    -1);
    ASSERT_TRUE(s.stimmig());
    KISuche suche;
    const auto e = suche.suche(s);
    EXPECT_EQ(1u << e.bit, bit(kRamsch, {Karo, Koenig}));
    EXPECT_EQ(e.wert, -4);
}

TEST(SkatSuche, GleichWerteGebenDieSchwaechsteKarte)
{
    // the declarer cannot follow Karo and loses both tricks whatever it discards
    const SuchStellung s = stellung(kGrand, 26, 0, {{Karo, Sieben}, {Karo, Acht}},
                                    {maske(kGrand, {{Kreuz, Acht}}), maske(kGrand, {{Kreuz, Sieben}}),
                                     maske(kGrand, {{Pik, Sieben}, {Herz, Sieben}})},
                                    2);
    ASSERT_TRUE(s.stimmig());
    KISuche suche;
    const auto e = suche.suche(s);
    EXPECT_EQ(1u << e.bit, bit(kGrand, {Herz, Sieben}));
    EXPECT_EQ(e.wert, 0);
}

TEST(SkatSuche, LetzteKarteUndNachDemZehntenStich)
{
    KISuche suche;
    SuchStellung s = stellung(Pik, 29, 1, {{Herz, Dame}, {Herz, Zehn}},
                              {maske(Pik, {{Kreuz, Ass}}), 0u, 0u}, 1);
    ASSERT_TRUE(s.stimmig());
    EXPECT_EQ(1u << suche.suche(s).bit, bit(Pik, {Kreuz, Ass}));
    // every hand empty: nothing to search
    s = SuchStellung{};
    s.kartenGespielt = 30;
    EXPECT_FALSE(s.stimmig());
    EXPECT_EQ(suche.suche(s).bit, -1);
}

TEST(SkatSuche, UnpassendeHaendeGebenKeineKarte)
{
    KISuche suche;
    std::mt19937 rng(7);
    const SuchStellung gut = zufallsStellung(rng, Kreuz, 7);
    ASSERT_TRUE(gut.stimmig());
    struct Fall {
        const char* name;
        void (*aendern)(SuchStellung&);
    };
    const Fall faelle[] = {
        {"empty hand to move", [](SuchStellung& s) { s.haende[static_cast<size_t>(s.ich)] = 0; }},
        {"a card twice", [](SuchStellung& s) { s.haende[0] |= s.haende[1] & (~s.haende[1] + 1); }},
        {"a card missing", [](SuchStellung& s) { s.haende[2] &= s.haende[2] - 1; }},
        {"wrong player to move", [](SuchStellung& s) { s.ich = (s.ich + 1) % 3; }},
        {"trick count off", [](SuchStellung& s) { s.kartenGespielt += 1; }},
        {"game kind out of range", [](SuchStellung& s) { s.spielart = 9; }},
    };
    for (const Fall& f : faelle) {
        SuchStellung s = gut;
        f.aendern(s);
        EXPECT_EQ(suche.suche(s).bit, -1) << f.name;
    }
    EXPECT_NE(suche.suche(gut).bit, -1);
}

} // namespace

// A deal whose deepest pass needs more nodes than a decision may take: that pass is
// given up at the bound and the pass before it chooses, the same card every time.
TEST(SkatSuche, KnotenGrenzeBeendetDieTiefsteRunde)
{
    std::mt19937 rng(0x5EED0003u);
    SuchStellung s;
    for (int deal = 0; deal <= 86; ++deal)
        s = zufallsGeben(rng, 6);
    s.partner = -1;
    ASSERT_TRUE(s.stimmig());
    KISuche ganz;
    ganz.setKnotenGrenze(~uint64_t(0));
    const auto voll = ganz.suche(s);
    ASSERT_GT(voll.knoten, KISuche::kKnotenGrenze);
    EXPECT_FALSE(voll.gekuerzt);

    KISuche suche;
    const auto e = suche.suche(s);
    EXPECT_TRUE(e.gekuerzt);
    // past the bound every open node returns at once
    EXPECT_LT(e.knoten, KISuche::kKnotenGrenze + 1000);
    ASSERT_GE(e.bit, 0);
    EXPECT_NE(s.haende[static_cast<size_t>(s.ich)] & (1u << e.bit), 0u);
    const auto nochmal = suche.suche(s);
    EXPECT_EQ(nochmal.bit, e.bit);
    EXPECT_EQ(nochmal.knoten, e.knoten);
}
