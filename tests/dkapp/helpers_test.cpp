// Name lists, spoken-keyword file names and the statistics text.

#include "app/NamenListen.h"
#include "menu/StatistikText.h"
#include "profile/ProfilStatistik.h"

#include <gtest/gtest.h>


TEST(NameLists, CleanListFromMessyFile) {
    EXPECT_EQ(app::parseNameList("Anna\r\n\r\n  Berta  \t"), (std::vector<std::string>{"Anna", "Berta"}));
    EXPECT_EQ(app::parseNameList("J\xC3\xBCrgen\nOtto"), (std::vector<std::string>{"J\xC3\xBCrgen", "Otto"}));
    EXPECT_TRUE(app::parseNameList("").empty());
    EXPECT_TRUE(app::parseNameList("\r\n \n").empty());
}

TEST(NameLists, VoiceFileNames) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"sounds/vertonung/K\xC3\xB6nig_W_ENG.ogg", "sounds/vertonung/koenig_w_eng.ogg"},
        {"sounds/vertonung/K\xC3\xB6nige_M.ogg", "sounds/vertonung/koenige_m.ogg"},
        {"sounds/vertonung/NORMALES_SOLO_M.ogg", "sounds/vertonung/normales_solo_m.ogg"},
        // only ASCII letters and the three lower-case umlauts change
        {"\xC3\x96\xC3\xA4\xC3\xBC\xC3\x9F", "\xC3\x96" "aeue\xC3\x9F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::voiceFileName(c.in), c.out) << c.in;
}

TEST(StatisticsText, FiguresFromTheRecord) {
    profile::ProfilStatistik s;
    s.gespielteZeitInSec = 3725.9;
    s.anzSpieleGewonnen = 3;
    s.anzSpieleVerloren = 2;
    auto w = menu::statistikWerte("Ute", s);
    EXPECT_EQ(w.stunden, 1);
    EXPECT_EQ(w.minuten, 2);
    EXPECT_EQ(w.sekunden, 5);
    // The win rate is the share of deals won, as its label says.
    EXPECT_EQ(w.quote, 60);
    struct Q { int won, lost, quote; };
    for (Q q : {Q{4, 0, 100}, Q{1, 3, 25}, Q{0, 2, 0}, Q{0, 0, 0}, Q{3, 4, 42},
                Q{2147483647, 1, 99}, Q{1, 2147483647, 0}, Q{2147483647, 2147483647, 50}}) {
        s.anzSpieleGewonnen = q.won;
        s.anzSpieleVerloren = q.lost;
        EXPECT_EQ(menu::statistikWerte("", s).quote, q.quote) << q.won << "/" << q.lost;
    }
    s.gespielteZeitInSec = -5;
    EXPECT_EQ(menu::statistikWerte("", s).stunden, 0);
}

TEST(StatisticsText, FormatIsCheckedBeforeUse) {
    const std::string ten = "%d %d %d %d %d %d %d %d %d %d";
    struct Case { std::string format; bool valid; };
    const Case cases[] = {
        {"%s " + ten, true},
        {"%-12s: %02d:%02d %3i %d %d %d %d %d%% %d %d", true},
        {"%s " + ten + " %d", false},        // one too many
        {"%s %d %d", false},                  // too few
        {"%d " + ten, false},                 // name is not first
        {"%s %s %d %d %d %d %d %d %d %d %d", false},
        {"%s %n %d %d %d %d %d %d %d %d %d", false},
        {"%s %*d %d %d %d %d %d %d %d %d %d", false},
        {"%s %99999999999d %d %d %d %d %d %d %d %d %d", false},
        {"%s %1000d %d %d %d %d %d %d %d %d %d", false},
        {"%s " + ten + " %", false},           // lone percent at the end
        {"%s %f %d %d %d %d %d %d %d %d %d %c", false},
        // precision, three-digit widths and length modifiers read the figures safely
        {"%s %.3d %d %d %d %d %d %d %d %d %d", true},
        {"%s %999d %d %d %d %d %d %d %d %d %d", true},
        {"%s %ld %x %d %d %d %d %d %d %d %d", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menu::isStatistikFormat(c.format), c.valid) << c.format;

    menu::StatistikWerte w;
    w.name = "Eva";
    w.stunden = 1;
    w.minuten = 2;
    w.sekunden = 5;
    w.quote = 150;
    w.punkte = -7;
    EXPECT_EQ(menu::formatStatistik("%s|%d:%02d:%02d|%d %d %d %d|%d%%|%d|%+d", w, 0),
              "Eva|1:02:05|0 0 0 0|150%|0|-7");
    // A broken table falls back to the built-in layout of the language.
    const std::string de = menu::formatStatistik("%s %n", w, 0);
    EXPECT_NE(de.find("Statistik von Eva"), std::string::npos);
    EXPECT_NE(de.find("150 %"), std::string::npos);
    EXPECT_NE(menu::formatStatistik("", w, 1).find("Statistics of Eva"), std::string::npos);
    // A name full of percent signs is text, not format.
    w.name = std::string(5000, '%');
    EXPECT_LE(menu::formatStatistik("%s " + ten, w, 0).size(), menu::kStatistikMaxLaenge);
}
