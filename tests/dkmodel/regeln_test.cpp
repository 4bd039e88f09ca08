// The rules record: defaults, numbered options, grouped permissions and its YAML keys.
#include "model/RegelOptionen.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <yaml-cpp/yaml.h>

using model::RegelOptionen;

namespace {
// Returns the keys in iteration order, which for a yaml-cpp map is insertion order. Comparing this
// list as a vector therefore checks the written order as well as the set of keys.
std::vector<std::string> schluessel(const YAML::Node& map) {
    std::vector<std::string> k;
    for (const auto& e : map) k.push_back(e.first.as<std::string>());
    return k;
}
} // namespace

TEST(RegelOptionen, WritesKeysInOrderWithDefaults) {
    RegelOptionen r;
    YAML::Node map;
    r.writeYaml(map);
    std::vector<std::string> erwartet = {"MaxRunden",
                                         "SpielMitDullen",
                                         "SpielOhneNeunen",
                                         "ZweiteStichtDieErsteDulle",
                                         "ZweiteStichtDieErsteDulleUmkehrenImLetztenStich",
                                         "DullenBeiFarbsoloVerschieben",
                                         "ZweitesKarlchenStichtErstes",
                                         "Schweinchen",
                                         "BeideKaroAesserSindSchweine",
                                         "SuperSchweine",
                                         "SchweineAnsagenBeimAuspielenOderVorbehaltNennen",
                                         "Einmischen"};
    // The numbered families start at 0, so their last keys are EinmischenKriterium5,
    // SonderpunkteFuer10 and SpielArtErlaubt21. Adding an element to one of them in the record
    // means raising the matching bound here, or the list comparison fails.
    for (int i = 0; i < 6; ++i) erwartet.push_back("EinmischenKriterium" + std::to_string(i));
    for (int i = 0; i < 11; ++i) erwartet.push_back("SonderpunkteFuer" + std::to_string(i));
    for (const char* k : {"AnsagenKontraRe", "AbsagenKeine90_60_30_schwarz", "AbsagenSchneider_schwarz",
                          "AnAbsagenNurWaehrendErsterStich", "AnsagenKontraReDurchKlopfen",
                          "AbsagenNurFuerEineParteiErlaubt", "AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit",
                          "AbsagenErwiderungen", "AuswertungPunkteVerdoppeln",
                          "AuswertungZusatzpunktFuerKeine60AbsageErstAb120"})
        erwartet.push_back(k);
    for (int i = 0; i < 22; ++i) erwartet.push_back("SpielArtErlaubt" + std::to_string(i));
    EXPECT_EQ(schluessel(map), erwartet);

    // defaults as written
    const std::vector<std::pair<std::string, int>> werte = {
        {"MaxRunden", 6}, {"SpielMitDullen", 1}, {"SpielOhneNeunen", 0}, {"Schweinchen", 0},
        {"SchweineAnsagenBeimAuspielenOderVorbehaltNennen", 1}, {"BeideKaroAesserSindSchweine", 1},
        {"SonderpunkteFuer0", 1}, {"SonderpunkteFuer2", 1}, {"SonderpunkteFuer3", 0}, {"SonderpunkteFuer6", 1},
        {"SonderpunkteFuer10", 0}, {"AnsagenKontraRe", 1}, {"AbsagenKeine90_60_30_schwarz", 1},
        {"AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit", 1}, {"AuswertungZusatzpunktFuerKeine60AbsageErstAb120", 1},
        {"SpielArtErlaubt11", 1}, {"SpielArtErlaubt12", 0}, {"SpielArtErlaubt21", 0}};
    for (auto& [k, v] : werte) EXPECT_EQ(map[k].as<int>(), v) << k;
    // written text is plain integers (flags are not bytes)
    EXPECT_NE(YAML::Dump(map).find("SpielMitDullen: 1"), std::string::npos);
}

TEST(RegelOptionen, ReadingKeepsMissingAndMalformedValues) {
    RegelOptionen r;
    r.readYaml(YAML::Load("Irgendwas: 3"));
    EXPECT_EQ(r, RegelOptionen());

    // One document mixes good and bad values. SpielOhneNeunen is a flag, so 2 is read as 1, while
    // SonderpunkteFuer3 is a number and keeps its 2. The text for MaxRunden and the list for
    // Schweinchen cannot be converted, so the defaults 6 and 0 stay, and the keys after them are
    // still read.
    r.readYaml(YAML::Load("SpielOhneNeunen: 2\nMaxRunden: viele\nSonderpunkteFuer3: 2\nSchweinchen: [1]\n"
                          "SpielArtErlaubt0: 0\nAbsagenSchneider_schwarz: 1"));
    EXPECT_EQ(r.SpielOhneNeunen, 1);
    EXPECT_EQ(r.MaxRunden, 6);
    EXPECT_EQ(r.SonderpunkteFuer[3], 2);
    EXPECT_EQ(r.Schweinchen, 0);
    EXPECT_TRUE(r.isSpielArtErlaubt(0));  // 0-4 always allowed
    EXPECT_TRUE(r.AbsagenSchneider_schwarz && r.AbsagenKeine90_60_30_schwarz);  // a file may hold both

    // The record is not reset before this load, so it still holds what the previous document set.
    // The round trip below therefore carries values that differ from the defaults, such as
    // SonderpunkteFuer[3] = 2 and MaxRunden = 11.
    r.readYaml(YAML::Load("[1, 2]"));  // not a map: nothing
    RegelOptionen zurueck;
    YAML::Node map;
    r.MaxRunden = 11;
    r.writeYaml(map);
    zurueck.readYaml(YAML::Load(YAML::Dump(map)));
    EXPECT_EQ(zurueck, r);
}

TEST(RegelOptionen, NumberedOptionsWithCouplings) {
    struct Schritt {
        int index;
        bool wert;
        std::vector<std::pair<int, bool>> danach;  // option index -> expected
    };
    // All steps run on one record, so their order matters: clearing 13 proves something only
    // because the step before it set both 13 and 14. The criteria sit at option index minus 11, so
    // 14 is criterion 3 and 16 is criterion 5.
    const std::vector<Schritt> schritte = {
        {14, true, {{13, true}, {14, true}}},        // criterion 3 sets 2
        {13, false, {{13, false}, {14, false}}},     // clearing 2 clears 3
        {15, true, {{15, true}, {16, true}}},        // criterion 4 sets 5
        {16, false, {{15, false}, {16, false}}},     // clearing 5 clears 4
        {30, true, {{29, false}, {30, true}}},       // one Absage system at a time
        {29, true, {{29, true}, {30, false}}},
        {20, true, {{20, true}}},
        {40, false, {{40, false}}},
        {49, true, {{49, false}}},                   // outside: reads false
        {-1, true, {{-1, false}}},
    };
    RegelOptionen r;
    for (const auto& s : schritte) {
        r.setOption(s.index, s.wert);
        for (auto [i, soll] : s.danach) EXPECT_EQ(r.getOption(i), soll) << "after " << s.index << " -> " << i;
    }
    // The table switched option 20 on. Option index minus 17 gives the element, so 20 is element 3
    // and 25 is element 8, both stored as 2, while 18 is element 1 and is stored as a plain 1.
    EXPECT_EQ(r.SonderpunkteFuer[3], 2);  // elements 3, 8, 9 store 2
    r.setOption(25, true);
    EXPECT_EQ(r.SonderpunkteFuer[8], 2);
    r.setOption(18, true);
    EXPECT_EQ(r.SonderpunkteFuer[1], 1);
    EXPECT_FALSE(r.isSpielArtErlaubt(12));  // option 42 is game type 12
    r.setOption(42, true);
    EXPECT_TRUE(r.isSpielArtErlaubt(12));
}

TEST(RegelOptionen, SuitSoloFamiliesNeverBothOff) {
    RegelOptionen r;
    EXPECT_FALSE(r.getOption(45));
    // Option index minus 30 gives the game type, so 38 is type 8. Clearing this one member
    // switches off the whole family 5 to 8, and because 15 to 18 were off as well, they are
    // switched on in exchange.
    r.setOption(38, false);  // colour solos off while pure ones are off
    for (int t = 5; t <= 8; ++t) EXPECT_FALSE(r.isSpielArtErlaubt(t));
    for (int t = 15; t <= 18; ++t) EXPECT_TRUE(r.isSpielArtErlaubt(t));
    // Option 45 is type 15, so this is the same exchange in the other direction.
    r.setOption(45, false);
    for (int t = 5; t <= 8; ++t) EXPECT_TRUE(r.isSpielArtErlaubt(t));
    for (int t = 15; t <= 18; ++t) EXPECT_FALSE(r.isSpielArtErlaubt(t));
    // The argument is a game type, not an option index. Type 3 belongs to neither family, so the
    // call changes nothing.
    r.setSoloGruppe(3, false);  // types 0-4 untouched
    EXPECT_TRUE(r.isSpielArtErlaubt(3));
    EXPECT_FALSE(r.hasEinmischenKriterium());
    // The main switch alone is not enough; at least one criterion must be set too.
    r.Einmischen = 1;
    EXPECT_FALSE(r.hasEinmischenKriterium());
    r.EinmischenKriterium[4] = 1;
    EXPECT_TRUE(r.hasEinmischenKriterium());
}
