// Random opponents and name cutting.

#include "options/ZufallsGegner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

using options::zieheGegner;

namespace {

// A deterministic sequence of "random" numbers; repeats its last value forever.
struct Folge {
    std::vector<int> werte;
    size_t i = 0;
    // The index keeps counting after the values run out, so i is also the number of draws made.
    // With an empty list it returns 0 and i stays 0.
    int operator()() { return werte.empty() ? 0 : werte[std::min(i++, werte.size() - 1)]; }
};

// Seats count from 1: the second opponent without a list name becomes "Spieler 2".
std::string fallback(int seat) { return "Spieler " + std::to_string(seat); }

} // namespace

TEST(ZufallsGegner, NamesAndPicturesDifferAndPicturesMatchTheGender) {
    const std::vector<std::string> men{"Anton", "Bernd", "Carl", "Dieter"};
    const std::vector<std::string> women{"Anna", "Berta", "Clara"};
    for (int seed = 0; seed < 200; ++seed) {
        // Fixed seeds keep a failing draw repeatable. Even seeds fill two seats, odd ones three.
        std::srand(unsigned(seed));
        const int seats = 2 + seed % 2; // the Skat and the Doppelkopf table
        const auto g = zieheGegner(seats, men, women, [] { return std::rand(); }, fallback);
        ASSERT_EQ(g.size(), size_t(seats));
        std::set<std::string> names;
        std::set<int> pictures;
        for (const auto& x : g) {
            names.insert(x.name);
            pictures.insert(x.bild);
            // Pictures up to 5 show men and higher ones women. The equality checks both
            // directions.
            EXPECT_EQ(x.maennlich, x.bild <= 5) << x.bild;
            const auto& list = x.maennlich ? men : women;
            // Both lists have at least three names, enough for a table of one gender, so the
            // fallback name must not appear here.
            EXPECT_NE(std::find(list.begin(), list.end(), x.name), list.end());
        }
        EXPECT_EQ(names.size(), size_t(seats));
        EXPECT_EQ(pictures.size(), size_t(seats));
    }
}

TEST(ZufallsGegner, ShortOrEmptyListsAndStuckRandomNumbersEnd) {
    struct Fall {
        std::vector<std::string> men, women;
        std::vector<std::string> expected;
    };
    // A generator stuck at 0: every seat is male and every draw repeats.
    const Fall faelle[] = {
        {{}, {}, {"Spieler 1", "Spieler 2"}},
        {{"Otto"}, {}, {"Otto", "Spieler 2"}},
        {{}, {}, {"Spieler 1", "Spieler 2", "Spieler 3"}},
        {{"Otto"}, {}, {"Otto", "Spieler 2", "Spieler 3"}},
        {{"Otto", "Otto"}, {}, {"Otto", "Spieler 2", "Spieler 3"}},
        {{"Otto", "Paul"}, {}, {"Otto", "Paul", "Spieler 3"}},
        {{"A", "B", "C"}, {}, {"A", "B", "C"}},
    };
    // A name serves one seat even if the list holds it twice: {"Otto", "Otto"} gives Otto once,
    // then the fallback for seats 2 and 3.
    for (const Fall& f : faelle) {
        Folge stuck{{0}};
        // Passed by reference so that stuck.i can be read afterwards; a copy would leave the
        // counter here at 0.
        const auto g = zieheGegner(int(f.expected.size()), f.men, f.women, std::ref(stuck), fallback);
        ASSERT_EQ(g.size(), f.expected.size());
        std::set<int> pictures;
        for (size_t i = 0; i < g.size(); ++i) {
            EXPECT_EQ(g[i].name, f.expected[i]);
            EXPECT_TRUE(g[i].maennlich);
            // Pictures must differ although each draw returns 0, so a repeated draw has to lead to
            // another picture.
            pictures.insert(g[i].bild);
        }
        EXPECT_EQ(pictures.size(), g.size());
        EXPECT_LT(stuck.i, 1000u); // bounded number of draws
    }
    // Negative numbers from a generator are no index.
    Folge negative{{-7, -3, -1}};
    // In C++ -7 % 3 is -1, so a plain remainder would point before the start of a list.
    const auto g = zieheGegner(3, {"A", "B", "C"}, {"X", "Y", "Z"}, std::ref(negative), fallback);
    for (const auto& x : g)
        EXPECT_FALSE(x.name.empty());
}

TEST(ZufallsGegner, NamesAreCutByCharactersNotBytes) {
    // The literal is split because a hex escape takes all hex digits that follow: "\xBCabc" would
    // swallow the letters a, b and c. The result has 20 characters in 25 bytes.
    const std::string twenty = "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC" "abcdefghijklmno"; // 5 x "ü" + 15
    const std::string cut = options::namenFeldText(twenty);
    // Only the final "o" goes: 19 characters remain, which are 24 bytes here.
    EXPECT_EQ(cut, twenty.substr(0, twenty.size() - 1));
    EXPECT_EQ(options::namenFeldText("G\xC3\xBCnther"), "G\xC3\xBCnther");
    std::string u;
    for (int i = 0; i < 25; ++i)
        u += "\xC3\xBC";
    const std::string cu = options::namenFeldText(u);
    EXPECT_EQ(cu.size(), 38u); // 19 whole characters of two bytes
}
