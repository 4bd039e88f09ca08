// The fast search against slower references on random positions of every
// game kind: the plain alpha-beta of the search's rules on whole positions,
// a minimax without pruning on endings.
#include <gtest/gtest.h>

#include "SucheHelfer.h"

using namespace skatki;
using model::KISuche;

namespace {

class SucheAbgleich : public ::testing::TestWithParam<int> {};

TEST_P(SucheAbgleich, EndungenWieMinimaxOhneBeschneidung)
{
    const int art = GetParam();
    std::mt19937 rng(1000u + static_cast<unsigned>(art));
    KISuche suche;
    for (int fall = 0; fall < 150; ++fall) {
        // two to four tricks left, from any place in a trick
        const int gespielt = 18 + static_cast<int>(rng() % 12);
        const SuchStellung s = zufallsStellung(rng, art, gespielt);
        ASSERT_TRUE(s.stimmig());
        const Wahl erwartet = Minimax(s).suche();
        const auto ist = suche.suche(s);
        ASSERT_EQ(ist.bit, erwartet.bit) << artName(art) << " case " << fall << " played " << gespielt;
        if (erwartet.bit >= 0)
            ASSERT_EQ(ist.wert, erwartet.wert) << artName(art) << " case " << fall;
    }
}

TEST_P(SucheAbgleich, GanzeStellungenWieDieEinfacheSuche)
{
    const int art = GetParam();
    std::mt19937 rng(2000u + static_cast<unsigned>(art));
    KISuche suche;
    // the whole depth, however many nodes it takes
    suche.setKnotenGrenze(~uint64_t(0));
    for (int fall = 0; fall < 40; ++fall) {
        // the first card of the deal every fourth case, else anywhere
        const int gespielt = fall % 4 == 0 ? 0 : static_cast<int>(rng() % 28);
        const SuchStellung s = zufallsStellung(rng, art, gespielt);
        const Wahl erwartet = Referenz(s).suche();
        const auto ist = suche.suche(s);
        ASSERT_EQ(ist.bit, erwartet.bit) << artName(art) << " case " << fall << " played " << gespielt;
        if (erwartet.bit >= 0)
            ASSERT_EQ(ist.wert, erwartet.wert) << artName(art) << " case " << fall;
    }
}

INSTANTIATE_TEST_SUITE_P(Spielarten, SucheAbgleich, ::testing::Range(0, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(artName(info.param)); });

} // namespace
