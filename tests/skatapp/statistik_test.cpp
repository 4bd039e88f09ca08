// The Skat statistics text: figures in their order, the won-to-lost ratio and
// the checked format.

#include "menu/SkatStatistik.h"
#include "profile/ProfilStatistik.h"

#include <gtest/gtest.h>

#include <limits>

// Exercises the ratio and text functions directly, without starting the program; the 150 in the
// expected texts is the ratio of the 3 won and 2 lost games set in the second test.
TEST(SkatStatistik, WonToLostRatio) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Fall { int32_t won, lost, ratio; };
    // The ratio is a percentage cut to a whole number: 1 won to 3 lost gives 33. Wins with zero or
    // negative losses give 100, and kMax to 1 stays at kMax instead of overflowing.
    const Fall faelle[] = {{0, 0, 0}, {3, 0, 100}, {3, 2, 150}, {1, 3, 33}, {0, 4, 0},
                           {kMax, 1, kMax}, {kMax, kMax, 100}, {-5, 2, 0}, {4, -1, 100}};
    for (const Fall& f : faelle)
        EXPECT_EQ(menu::skatGewinnVerhaeltnis(f.won, f.lost), f.ratio) << f.won << "/" << f.lost;
}

TEST(SkatStatistik, FiguresInOrderAndABadFormatGivesTheBuiltInLayout) {
    profile::ProfilStatistik s{profile::ProfilVariante::Skat};
    // 3600 + 2 * 60 + 5.9 seconds: shown as 1, 2 and 5, the fraction dropped.
    s.gespielteZeitInSec = 3725.9;
    s.anzPartienGespielt = 4;
    s.anzRundenGespielt = 12;
    s.anzSpieleGespielt = 36;
    s.anzSpieleGewonnen = 3;
    s.anzSpieleVerloren = 2;
    s.punkteGesamt = -7;
    const std::string ten = " %d %d %d %d %d %d %d %d %d %d";
    EXPECT_EQ(menu::skatStatistikText("%s" + ten, "Eva", s, 0), "Eva 1 2 5 4 12 36 3 2 150 -7");

    struct Fall { std::string format; int language; const char* expected; };
    // In turn: too few figures, a %n, a number in the name's place, an empty format, and one %s
    // too many.
    const Fall faelle[] = {
        {"%s %d", 0, "Statistik von Eva\n\nSpielzeit: 1 Std. 2 Min. 5 Sek."},
        {"%s %n" + ten, 1, "Statistics of Eva\n\nTime played: 1 h 2 min 5 s"},
        {"%d" + ten, 1, "Statistics of Eva"},
        {"", 0, "Gewonnen zu verloren: 150 %"},
        {"%s" + ten + " %s", 1, "Won to lost: 150 %"},
    };
    for (const Fall& f : faelle)
        EXPECT_NE(menu::skatStatistikText(f.format, "Eva", s, f.language).find(f.expected), std::string::npos)
            << f.format;
    // A name is text, never format.
    EXPECT_EQ(menu::skatStatistikText("%s", "%s%n", s, 0).find("%s%n"), std::string("Statistik von ").size());
}
