// Bid list, base values, matadors, game values and hand strengths.
#include <gtest/gtest.h>

#include "SkatTestTisch.h"

using namespace model;

namespace {

// A set of cards built from suit and rank pairs and classified at once. It owns the cards through
// plain pointers and deletes them itself, so it must be used in place and not copied.
struct Hand {
    explicit Hand(std::initializer_list<std::pair<int, int>> karten)
    {
        for (auto [f, w] : karten)
            liste.push_back(new Karte(f, w));
        // The false selects the grouping for games other than Null, in which the jacks count as
        // trumps and not as cards of their suit.
        sortierer.classify(liste, false);
    }
    ~Hand()
    {
        for (Karte* k : liste)
            delete k;
    }
    std::vector<Karte*> liste;
    KarteSortierer sortierer;
};

} // namespace

TEST(SkatRegelwerte, Reizliste)
{
    const auto& liste = reizwertListe();
    // 63 values mean that valid indices run from 0 to 62, which the checks on 18 and 264 confirm
    // at both ends.
    ASSERT_EQ(liste.size(), 63u);
    EXPECT_EQ(std::vector<int>(liste.begin(), liste.begin() + 5), (std::vector<int>{18, 20, 22, 23, 24}));
    EXPECT_EQ(std::vector<int>(liste.end() - 3, liste.end()), (std::vector<int>{216, 240, 264}));
    EXPECT_TRUE(std::is_sorted(liste.begin(), liste.end()));
    // 45 and 46 are neighbours in the list, so no other bid lies between them.
    EXPECT_EQ(reizwertIndex(45) + 1, reizwertIndex(46));
    EXPECT_EQ(reizwertIndex(18), 0);
    EXPECT_EQ(reizwertIndex(264), 62);
    // The two lookups report failure differently: a number that is not a bid gives index -1, while
    // an index behind the end gives the value 0.
    EXPECT_EQ(reizwertIndex(19), -1);
    EXPECT_EQ(reizwertAn(3), 23);
    EXPECT_EQ(reizwertAn(63), 0);
    // Repeated calls return the same list object, not a new copy.
    EXPECT_EQ(&reizwertListe(), &liste);
}

TEST(SkatRegelwerte, Grundwerte)
{
    struct Fall {
        int spielart;
        bool hand, ouvert;
        int wert;
    };
    // Hand and ouvert change the base value for Null alone: 23, 35, 46 and 59. Karo keeps its 9
    // with both flags set, since for suit games and Grand these levels raise the multiplier
    // instead.
    const Fall faelle[] = {{SpielartKaro, true, true, 9},  {SpielartHerz, false, false, 10},
                           {SpielartPik, false, false, 11}, {SpielartKreuz, false, false, 12},
                           {SpielartGrand, true, false, 24}, {SpielartNull, false, false, 23},
                           {SpielartNull, true, false, 35},  {SpielartNull, false, true, 46},
                           {SpielartNull, true, true, 59},   {SpielartKeine, false, false, 0}};
    for (const Fall& f : faelle)
        EXPECT_EQ(grundwert(f.spielart, f.hand, f.ouvert), f.wert) << f.spielart;
}

TEST(SkatRegelwerte, Matadore)
{
    // mit is the unbroken run of top trumps held from the Kreuz jack downwards, ohne the run
    // missing from there, and one of the two is 0. spielt is the longer run plus one. With the
    // Kreuz and Herz jacks the missing Pik jack ends the run: mit 1, spielt 2.
    struct Fall {
        std::initializer_list<std::pair<int, int>> karten;
        int mit, ohne, spielt;
    };
    const Fall faelle[] = {
        {{{Kreuz, Bube}, {Herz, Bube}, {Karo, Ass}}, 1, 0, 2},
        {{{Kreuz, Bube}, {Pik, Bube}, {Herz, Bube}, {Karo, Bube}}, 4, 0, 5},
        {{{Karo, Bube}, {Herz, Sieben}}, 0, 3, 4},
        {{{Herz, Ass}, {Kreuz, Zehn}}, 0, 4, 5},
        {{{Pik, Bube}}, 0, 1, 2},
    };
    for (const Fall& f : faelle) {
        Hand h(f.karten);
        // Starting at -1 proves that the call writes all three results, including the zeros.
        int mit = -1, ohne = -1, spielt = -1;
        zaehleMatadore(h.sortierer, mit, ohne, spielt);
        EXPECT_EQ(mit, f.mit);
        EXPECT_EQ(ohne, f.ohne);
        EXPECT_EQ(spielt, f.spielt);
    }
}

TEST(SkatRegelwerte, Spielwerte)
{
    // wert is given in points for easier reading. It is base value times multiplier, where the
    // level adds to spielt: Herz with StufeSchneider is 10 * (2 + 3) = 50, Pik with StufeSchwarz
    // 11 * (3 + 5) = 88. Null has fixed values, so its spielt of 5 has no effect.
    struct Fall {
        int spielart, stufe;
        bool ouvert;
        int spielt;
        int wert; // -1: no game
    };
    const Fall faelle[] = {
        {SpielartKreuz, StufeNormal, false, 2, 24},  {SpielartGrand, StufeOuvert, true, 5, 264},
        {SpielartNull, StufeNormal, true, 5, 46},    {SpielartNull, StufeHand, false, 5, 35},
        {SpielartKaro, StufeNormal, false, 3, 27},   {SpielartHerz, StufeSchneider, false, 2, 50},
        {SpielartPik, StufeSchwarz, false, 3, 88},   {SpielartKeine, StufeNormal, false, 2, -1},
    };
    for (const Fall& f : faelle) {
        Spielwahl w;
        w.spielart = f.spielart;
        w.stufe = f.stufe;
        w.ouvert = f.ouvert;
        w.spielt = f.spielt;
        // spielwert returns a position in the bid list, not points, so the expected points are
        // converted first. No game gives -1.
        EXPECT_EQ(spielwert(w), f.wert < 0 ? -1 : reizwertIndex(f.wert)) << f.spielart << "/" << f.stufe;
    }
    // Sets just two fields and so relies on the defaults of the others: 12 * 2 = 24, which is
    // entry 4 of the list.
    Spielwahl kreuz;
    kreuz.spielart = SpielartKreuz;
    kreuz.spielt = 2;
    EXPECT_EQ(spielwert(kreuz), 4);
}

TEST(SkatRegelwerte, Handstaerken)
{
    // Seven trumps with Herz, plus a single card in each of the other three suits.
    Hand stark({{Kreuz, Bube}, {Pik, Bube}, {Herz, Bube}, {Karo, Bube}, {Herz, Ass}, {Herz, Zehn}, {Herz, Koenig},
                {Pik, Sieben}, {Kreuz, Acht}, {Karo, Neun}});
    int farbe = -1;
    double staerke = 0;
    farbspielStaerke(stark.sortierer, farbe, staerke);
    EXPECT_EQ(farbe, Herz);
    // the same trumps with two side suits void are stronger still
    Hand kurz({{Kreuz, Bube}, {Pik, Bube}, {Herz, Bube}, {Karo, Bube}, {Herz, Ass}, {Herz, Zehn}, {Herz, Koenig},
               {Herz, Sieben}, {Herz, Acht}, {Karo, Neun}});
    int farbe2 = -1;
    double staerke2 = 0;
    farbspielStaerke(kurz.sortierer, farbe2, staerke2);
    EXPECT_EQ(farbe2, Herz);
    EXPECT_GT(staerke2, staerke);

    // farbe and staerke still hold the results of the first hand, so the checks below also prove
    // that an empty hand overwrites them.
    Hand leer({});
    farbspielStaerke(leer.sortierer, farbe, staerke);
    // only the void-suit term is left; the first suit wins ties
    EXPECT_EQ(farbe, 0);
    EXPECT_DOUBLE_EQ(staerke, 0.1);
    double grand = -1;
    grandStaerke(stark.sortierer, grand);
    double grandLeer = -1;
    grandStaerke(leer.sortierer, grandLeer);
    // Compares the two hands with each other instead of with fixed numbers, so the weights may
    // change as long as the order holds.
    EXPECT_GT(grand, grandLeer);
}
