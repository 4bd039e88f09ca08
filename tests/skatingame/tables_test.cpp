// Rule tables of the table screen that need no running program: the game
// choice's normalisation, the game symbols by card set and naming, and where
// the stacks lie in both orientations.

#include "app/LurvenkoApplication.h"

#include "model/SkatRegelwerte.h"
#include "view/PartieView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using App = LurvenkoApplication;

TEST(SkatGameChoice, NormalisationTable) {
    struct Fall {
        int stufe;
        bool ouvert;
        int spielart;
        bool skat;
        int wantStufe;
        bool wantOuvert;
    };
    const Fall faelle[] = {
        // Skat untouched: Hand cannot be switched off
        {model::StufeNormal, false, model::SpielartKreuz, false, model::StufeHand, false},
        {model::StufeSchwarz, false, model::SpielartHerz, false, model::StufeSchwarz, false},
        // Skat asked for: everything announced falls back, Ouvert stays as the flag
        {model::StufeOuvert, false, model::SpielartGrand, true, model::StufeNormal, true},
        {model::StufeSchneider, true, model::SpielartPik, true, model::StufeNormal, false},
        {model::StufeNormal, true, model::SpielartKaro, true, model::StufeNormal, true},
        // Null: no Schneider or Schwarz; Ouvert Hand becomes Hand with the flag
        {model::StufeSchwarz, false, model::SpielartNull, false, model::StufeHand, false},
        {model::StufeOuvert, false, model::SpielartNull, false, model::StufeHand, true},
        {model::StufeHand, true, model::SpielartNull, false, model::StufeHand, true},
        {model::StufeOuvert, false, model::SpielartNull, true, model::StufeNormal, true},
    };
    for (const Fall& f : faelle) {
        int stufe = f.stufe;
        bool ouvert = f.ouvert;
        App::normalisiereSpielwahl(stufe, ouvert, f.spielart, f.skat);
        EXPECT_EQ(stufe, f.wantStufe) << f.stufe << " " << f.spielart << " " << f.skat;
        EXPECT_EQ(ouvert, f.wantOuvert) << f.stufe << " " << f.spielart << " " << f.skat;
        // a second pass changes nothing
        int again = stufe;
        bool againOuvert = ouvert;
        App::normalisiereSpielwahl(again, againOuvert, f.spielart, f.skat);
        EXPECT_EQ(again, stufe);
        EXPECT_EQ(againOuvert, ouvert);
    }
}

TEST(SkatGameChoice, SymbolBySetAndNaming) {
    struct Fall {
        int set, naming, spielart;
        const char* want;
    };
    // The built data holds one German-suited deck, set 0; sets 3 and 10 are French decks.
    const Fall faelle[] = {
        {0, 0, model::SpielartKaro, "schellen"},  {0, 0, model::SpielartHerz, "herz2"},
        {0, 3, model::SpielartPik, "blatt"},      {3, 0, model::SpielartKreuz, "kreuz"},
        {10, 0, model::SpielartKaro, "karo"},     {10, 0, model::SpielartHerz, "herz"},
        {5, 3, model::SpielartKaro, "karo_gelb"}, {7, 0, model::SpielartPik, "pik"},
        {5, 2, model::SpielartHerz, "herz"},      {5, 2, model::SpielartKreuz, "kreuz"},
        {5, 0, model::SpielartKaro, "karo"},      {5, 0, model::SpielartPik, "pik"},
        {12, 1, model::SpielartGrand, "grand"},   {0, 0, model::SpielartNull, "null"},
        {5, 0, model::SpielartKeine, "hidden"},   {5, 0, 7, ""},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(App::spielSymbol(f.spielart, App::symbolStil(f.set, f.naming)), f.want)
            << f.set << "/" << f.naming << "/" << f.spielart;
}

// Stack views without cards: only their parameters are laid out.
struct Tisch {
    std::vector<std::unique_ptr<view::KartenStapelLayout>> stapel;
    Tisch() {
        for (int i = 0; i < 23; ++i)
            stapel.push_back(std::make_unique<view::KartenStapelLayout>(32, 3));
    }
    std::vector<view::KartenStapelLayout*> list() {
        std::vector<view::KartenStapelLayout*> out;
        for (auto& s : stapel)
            out.push_back(s.get());
        return out;
    }
};

TEST(SkatTableLayout, TrickByAlignmentInBothOrientations) {
    for (bool straight : {true, false}) {
        Tisch t;
        view::applySkatTischLayout(t.list(), {straight, false});
        view::KartenStapelLayout& stich = *t.stapel[20];
        const double side = straight ? 0.15 : 0.1;
        for (int h : {0, 1}) { // 0 landscape, 1 portrait
            const TovEngine::TovPoint a = stich.anchorTarget(h == 0);
            const TovEngine::TovPoint s0 = stich.placement(h, 0, 3, 3, 0);
            const TovEngine::TovPoint s1 = stich.placement(h, 1, 3, 3, 1);
            const TovEngine::TovPoint s2 = stich.placement(h, 2, 3, 3, 2);
            EXPECT_NEAR(s1.x, a.x - side, 1e-9);
            EXPECT_NEAR(s2.x, a.x + side, 1e-9);
            EXPECT_NEAR(s0.y - a.y, h == 1 ? 0.09 : 0.0, 1e-9);
            // a card of no seat lies on the anchor
            const TovEngine::TovPoint none = stich.placement(h, 0, 1, 1, -1);
            EXPECT_NEAR(none.x, a.x, 1e-9);
        }
        EXPECT_EQ(stich.messy, !straight);
    }
}

TEST(SkatTableLayout, HandRowOrFanAndTheSkatModes) {
    Tisch row, fan;
    view::applySkatTischLayout(row.list(), {false, true});
    view::applySkatTischLayout(fan.list(), {false, false});
    EXPECT_EQ(row.stapel[0]->placementKind, view::Row);
    EXPECT_EQ(fan.stapel[0]->placementKind, view::Fan);
    EXPECT_NEAR(row.stapel[0]->anchorTarget(false).y - fan.stapel[0]->anchorTarget(false).y, 0.078125, 1e-6);
    EXPECT_NEAR(row.stapel[0]->anchorTarget(true).y - fan.stapel[0]->anchorTarget(true).y, 0.065104, 1e-6);

    view::KartenStapelLayout skat(32, 3);
    // table mode wins over fan mode; upright the cards fit the game choice's lower slots too
    view::applySkatSkatLayout(skat, true, true, false);
    EXPECT_EQ(skat.placementKind, view::SlotTable);
    EXPECT_NEAR(skat.scale[1].value(), 0.7, 1e-9);
    EXPECT_NEAR(skat.placement(1, 1, 2, 2, 0).x - skat.placement(1, 0, 2, 2, 0).x, 0.133, 1e-9);
    EXPECT_NEAR(skat.placement(0, 1, 2, 2, 0).x - skat.placement(0, 0, 2, 2, 0).x, 0.0662, 1e-9);
    view::applySkatSkatLayout(skat, true, false, true);
    EXPECT_NEAR(skat.scale[0].value(), 0.7, 1e-9);
    view::applySkatSkatLayout(skat, false, true, true);
    EXPECT_EQ(skat.placementKind, view::Fan);
    // in landscape too the fan stands upright, below the evaluation
    EXPECT_NEAR(skat.rotation[0].value(), -5.0, 1e-9);
    view::applySkatSkatLayout(skat, false, false, false);
    EXPECT_EQ(skat.placementKind, view::Row);
    // below the upright top bar (it ends at 0.065 of the height)
    EXPECT_NEAR(skat.anchorTarget(false).y, 0.135, 1e-9);
    EXPECT_TRUE(skat.messy);
}

} // namespace
