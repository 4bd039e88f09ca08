// The settings records of a profile: key sets and order per program, defaults,
// conversion rules and the clamping of damaged values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <yaml-cpp/yaml.h>

#include "profile/AllgemeineOptionen.h"
#include "profile/KartenOptionen.h"
#include "profile/ProfilManager.h"
#include "profile/ProfilStatistik.h"
#include "profile/SoundOptionen.h"
#include "profile/SpielerOptionen.h"

using namespace profile;

namespace {

// yaml-cpp walks a map in the order its keys were inserted, so the returned list shows order and
// repeated keys as well as which keys there are. A key that is not a scalar makes
// as<std::string>() throw.
std::vector<std::string> keysOf(const YAML::Node& map)
{
    std::vector<std::string> keys;
    for (const auto& kv : map)
        keys.push_back(kv.first.as<std::string>());
    return keys;
}

// The record writes into a new, empty map, so each key in the result comes from this record alone
// and not from others that share the map in a full profile.
template <class Record>
std::vector<std::string> writtenKeys(const Record& r)
{
    YAML::Node map(YAML::NodeType::Map);
    r.writeYaml(map);
    return keysOf(map);
}

// numbered("KartenFarbeBezeichnerIndex", 4) gives the key with 0 to 3 appended, in that order; n =
// 0 gives an empty list.
std::vector<std::string> numbered(const std::string& key, int n)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back(key + std::to_string(i));
    return v;
}

// Joins the lists in the order given and drops nothing. The Doppelkopf cards need it: 9 single
// keys, 4 for the suits and 6 for the ranks make one expected list of 19.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

// Whole lists are compared, so a missing, additional or moved key fails its row. The keys are
// matched letter by letter, StichAusrichung included: a spelling changed only in this table no
// longer matches what the record writes.
TEST(ProfilRecords, KeySetsAndOrderPerProgram)
{
    const auto dk = ProfilVariante::Doppelkopf;
    const auto sk = ProfilVariante::Skat;
    // The keys are already written while the table is being initialised; the loop below only
    // compares. The name is there to tell the rows apart in a failure message.
    struct Fall {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> expected;
    } faelle[] = {
        {"cards dk", writtenKeys(KartenOptionen(dk)),
         concat({{"KartenSetIndex", "DeckblattIndex", "KartenAlter", "StichAusrichung", "KartenAusrichtung",
                  "KartenFlugGeschwindigkeit", "KartenAnzahlAbhSpreizen", "KartenZurHaelfteAnzeigen",
                  "KartenBezeichnerStd"},
                 numbered("KartenFarbeBezeichnerIndex", 4), numbered("KartenWertBezeichnerIndex", 6)})},
        {"cards skat", writtenKeys(KartenOptionen(sk)),
         {"KartenSetIndex", "DeckblattIndex", "KartenAlter", "KartenBezeichnerIndex", "StichAusrichung",
          "KartenAusrichtung"}},
        {"players dk", writtenKeys(SpielerOptionen(dk)),
         {"PlayerImageIndex0", "PlayerName0", "PlayerGeschlecht0", "PlayerImageIndex1", "PlayerName1",
          "PlayerGeschlecht1", "PlayerImageIndex2", "PlayerName2", "PlayerGeschlecht2", "PlayerImageIndex3",
          "PlayerName3", "PlayerGeschlecht3", "ShowProfilBilder"}},
        {"players skat", writtenKeys(SpielerOptionen(sk)),
         {"PlayerImageIndex0", "PlayerName0", "PlayerImageIndex1", "PlayerName1", "PlayerImageIndex2",
          "PlayerName2"}},
        {"sound dk", writtenKeys(SoundOptionen(dk)), {"MusikVolume", "SoundVolume", "UseVertonung"}},
        {"sound skat", writtenKeys(SoundOptionen(sk)), {"MusikVolume", "SoundVolume"}},
        {"display dk", writtenKeys(AllgemeineOptionen(dk)),
         {"VirtualResolutionPercent", "BGIndex", "GUIDesign", "AnimateMenus", "SkipKartenMischenGebenAnimation",
          "GameplaySpeed", "Language", "Fullscreen"}},
        {"display skat", writtenKeys(AllgemeineOptionen(sk)), {"VirtualResolutionPercent", "BGIndex", "GUIDesign"}},
        {"stats dk", writtenKeys(ProfilStatistik(dk)),
         {"AnzPartienGespielt", "AnzSpieleGespielt", "AnzRundenGespielt", "AnzSpieleGewonnen", "AnzSpieleVerloren",
          "PunkteGesamt", "GespielteZeitInSec", "AnzEingemischteSpiele"}},
        {"stats skat", writtenKeys(ProfilStatistik(sk)),
         {"AnzPartienGespielt", "AnzSpieleGespielt", "AnzRundenGespielt", "AnzSpieleGewonnen", "AnzSpieleVerloren",
          "PunkteGesamt", "GespielteZeitInSec"}},
    };
    // EXPECT instead of ASSERT lets the remaining records be checked after one has failed.
    for (const auto& f : faelle)
        EXPECT_EQ(f.keys, f.expected) << f.name;
}

// A default is only worth checking where the two programs part, so Skat is held against fixed
// numbers and, for the seats and the design, against Doppelkopf as well.
TEST(ProfilRecords, SkatDefaultsDifferWhereItsProgramSaysSo)
{
    const KartenOptionen k(ProfilVariante::Skat);
    // The six fields go into one vector so that a failure prints them side by side. The additional
    // parentheses are needed because the preprocessor would otherwise split the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ((std::vector<int>{k.KartenSetIndex, k.DeckblattIndex, k.KartenAlter, k.KartenBezeichnerIndex,
                                k.StichAusrichung, k.KartenAusrichtung}),
              (std::vector<int>{0, 0, 0, 1, 2, 1}));
    const AllgemeineOptionen a(ProfilVariante::Skat);
    EXPECT_EQ(a.virtualResolutionPercent, 80.0);
    EXPECT_EQ(a.guiDesign, 1);
    EXPECT_EQ(a.bgIndex, 0);
    // Skat reads the design back; Doppelkopf always shows design 0.
    const YAML::Node map = YAML::Load("GUIDesign: 0\nBGIndex: 4");
    // Without an argument the record is expected to behave as Doppelkopf's.
    AllgemeineOptionen skat(ProfilVariante::Skat), dk;
    // The design starts at 1 for Skat, so the 0 expected below can only come from the map.
    skat.readYaml(map);
    // The field is set to 0 and the map offers 1. A reader that took the key over would leave 1
    // behind and fail the check.
    dk.guiDesign = 0;
    dk.readYaml(YAML::Load("GUIDesign: 1"));
    EXPECT_EQ(skat.guiDesign, 0);
    EXPECT_EQ(skat.bgIndex, 4);
    EXPECT_EQ(dk.guiDesign, 0);
    EXPECT_EQ(SpielerOptionen(ProfilVariante::Skat).seatKind, (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(SpielerOptionen().seatKind, (std::array<int32_t, 4>{1, 0, 0, 0}));
}

// Each row offers one value that must not be taken over, so the profile has to come out as it went
// in.
TEST(ProfilRecords, WrongKindOrTextLeavesFieldAndUnknownKeysAreIgnored)
{
    // The starting profile differs from the defaults, so that resetting a field is noticed as well
    // as overwriting it: the name at seat 1 would go from Eva back to Peter, firstAppStart from
    // false back to true.
    ProfilDaten vorher;
    vorher.allgemeineOptionen.fullscreen = false;
    vorher.soundOptionen.musikVolume = 33;
    vorher.kartenOptionen.KartenSetIndex = 2;
    vorher.regelOptionen.MaxRunden = 9;
    vorher.spielerOptionen.playerName[1] = "Eva";
    vorher.statistik.gespielteZeitInSec = 12.5;
    vorher.firstAppStart = false;
    // The rows cover a list or a map where a single value belongs, words in place of numbers, a
    // fraction for an integer, an unknown key and a null. "MusikVolume: 1.5" is not cut down to 1;
    // the volume stays at 33.
    const char* faelle[] = {
        "Fullscreen: false",      "MusikVolume: [1, 2]", "KartenSetIndex: {a: 1}", "MaxRunden: abc",
        "PlayerName1: [x]",       "GespielteZeitInSec: lang", "FirstAppStart: true", "MusikVolume: 1.5",
        "Unbekannt: 3",           "SoundVolume: ~",
    };
    for (const char* text : faelle) {
        // A new copy for each text keeps the damage of a failing row out of the next one.
        ProfilDaten p(vorher);
        p.readYaml(YAML::Load(text));
        EXPECT_TRUE(p == vorher) << text;
        // Statistics and the first-start flag are compared by themselves, so these checks hold
        // whether or not the comparison of whole profiles takes them in.
        EXPECT_EQ(p.statistik, vorher.statistik) << text;
        EXPECT_EQ(p.firstAppStart, vorher.firstAppStart) << text;
    }
    // integers are read as integers: non-zero is true, 0 is false
    ProfilDaten p;
    // The 7 shows that more than just 1 counts as true.
    p.readYaml(YAML::Load("Fullscreen: 0\nAnimateMenus: 7\nFirstAppStart: 0"));
    EXPECT_FALSE(p.allgemeineOptionen.fullscreen);
    EXPECT_TRUE(p.allgemeineOptionen.animateMenus);
    EXPECT_FALSE(p.firstAppStart);
}

// Reading changes only what the map names; the rest stays as the constructor left it.
TEST(ProfilRecords, MissingKeysKeepDefaults)
{
    const ProfilDaten standard;
    ProfilDaten leer;
    // "{}" is an empty map, not an empty document, so the reader gets the right kind of node with
    // no keys in it.
    leer.readYaml(YAML::Load("{}"));
    EXPECT_TRUE(leer == standard);
    EXPECT_TRUE(leer.firstAppStart);
    // No saved match may appear out of nothing, since its presence alone tells that there is one
    // to resume.
    EXPECT_FALSE(leer.spielstand);

    ProfilDaten einName;
    einName.readYaml(YAML::Load("PlayerName2: Eva"));
    ProfilDaten erwartet;
    // The expected profile is made through the setter, so the comparison also shows that reading
    // the key and calling setPlayerName() lead to the same profile, with the other seats
    // untouched.
    erwartet.spielerOptionen.setPlayerName(2, "Eva");
    EXPECT_TRUE(einName == erwartet);
    EXPECT_EQ(einName.spielerOptionen.getPlayerName(1), "Peter");
}

TEST(ProfilRecords, OutOfRangeValuesAreClampedWhenRead)
{
    // Integers outside their range go to the nearer end: BGIndex 99 becomes 12, while 12 itself
    // stays 12, so the upper end belongs to the range. The resolution is different, as a bad share
    // is dropped instead of moved to a limit.
    struct Fall {
        const char* yaml;
        // Each row picks its own field as an int. For the resolution the cast cuts 75.5 to 75,
        // enough to tell a value that was read from the default of 100. The .nan row matters
        // because comparisons such as v <= 0 or v > 100 are both false for it.
        std::function<int(const ProfilDaten&)> feld;
        int erwartet;
    } faelle[] = {
        {"Language: 7", [](const ProfilDaten& p) { return p.allgemeineOptionen.language; }, 1},
        {"Language: -3", [](const ProfilDaten& p) { return p.allgemeineOptionen.language; }, 0},
        {"BGIndex: 99", [](const ProfilDaten& p) { return p.allgemeineOptionen.bgIndex; }, 12},
        {"KartenSetIndex: 40", [](const ProfilDaten& p) { return p.kartenOptionen.KartenSetIndex; }, 12},
        {"DeckblattIndex: -1", [](const ProfilDaten& p) { return p.kartenOptionen.DeckblattIndex; }, 0},
        {"DeckblattIndex: 20", [](const ProfilDaten& p) { return p.kartenOptionen.DeckblattIndex; }, 19},
        {"KartenAlter: 5", [](const ProfilDaten& p) { return p.kartenOptionen.KartenAlter; }, 2},
        {"KartenFarbeBezeichnerIndex3: 9",
         [](const ProfilDaten& p) { return p.kartenOptionen.KartenFarbeBezeichnerIndex[3]; }, 2},
        {"KartenWertBezeichnerIndex0: 5",  // Neun has two words
         [](const ProfilDaten& p) { return p.kartenOptionen.KartenWertBezeichnerIndex[0]; }, 1},
        {"KartenWertBezeichnerIndex1: 5",  // Bube has three
         [](const ProfilDaten& p) { return p.kartenOptionen.KartenWertBezeichnerIndex[1]; }, 2},
        {"PlayerImageIndex1: 20", [](const ProfilDaten& p) { return p.spielerOptionen.playerImageIndex[1]; }, 11},
        {"MaxRunden: 0", [](const ProfilDaten& p) { return p.regelOptionen.MaxRunden; }, 1},
        {"MaxRunden: 100000", [](const ProfilDaten& p) { return p.regelOptionen.MaxRunden; }, 25},
        {"MusikVolume: 300", [](const ProfilDaten& p) { return p.soundOptionen.musikVolume; }, 100},
        {"SoundVolume: -5", [](const ProfilDaten& p) { return p.soundOptionen.soundVolume; }, 0},
        {"BGIndex: 12", [](const ProfilDaten& p) { return p.allgemeineOptionen.bgIndex; }, 12},
        // a share of the window outside (0, 100] keeps the value
        {"VirtualResolutionPercent: 0",
         [](const ProfilDaten& p) { return static_cast<int>(p.allgemeineOptionen.virtualResolutionPercent); }, 100},
        {"VirtualResolutionPercent: .nan",
         [](const ProfilDaten& p) { return static_cast<int>(p.allgemeineOptionen.virtualResolutionPercent); }, 100},
        {"VirtualResolutionPercent: 75.5",
         [](const ProfilDaten& p) { return static_cast<int>(p.allgemeineOptionen.virtualResolutionPercent); }, 75},
    };
    for (const auto& f : faelle) {
        // A new profile per row means that a rejected resolution shows the default of 100, not the
        // value of an earlier row.
        ProfilDaten p;
        p.readYaml(YAML::Load(f.yaml));
        EXPECT_EQ(f.feld(p), f.erwartet) << f.yaml;
    }
}

TEST(ProfilRecords, NamingPresets)
{
    KartenOptionen k;
    // Preset 1 is set first so that preset 2 has to replace values already chosen.
    k.setBezeichnerStd(1);
    k.setBezeichnerStd(2);
    EXPECT_EQ(k.KartenFarbeBezeichnerIndex, (std::array<int32_t, 4>{2, 2, 2, 2}));
    // The ranks have different numbers of words. Preset 2 reaches index 2 only where a third word
    // exists: Neun at position 0 has two words and gets 1, Bube at position 1 has three and gets
    // 2.
    EXPECT_EQ(k.KartenWertBezeichnerIndex, (std::array<int32_t, 6>{1, 2, 2, 1, 1, 1}));
    const KartenOptionen vorher = k;
    // A number without a preset is still stored, but the single choices stay as they were.
    k.setBezeichnerStd(7);
    EXPECT_EQ(k.KartenBezeichnerStd, 7);
    EXPECT_EQ(k.KartenWertBezeichnerIndex, vorher.KartenWertBezeichnerIndex);
    EXPECT_EQ(k.KartenFarbeBezeichnerIndex, vorher.KartenFarbeBezeichnerIndex);
}

TEST(ProfilRecords, StatisticsCountRoundsAndMatches)
{
    for (auto v : {ProfilVariante::Doppelkopf, ProfilVariante::Skat}) {
        ProfilStatistik s(v);
        // The round length comes from the record, so the same sums hold for both programs.
        const int proRunde = s.spieleProRunde();
        const int runden = 2;
        // Deals are numbered from 1. Odd ones are won with 3 points, even ones lost with -2. If a
        // round had three deals, n would run from 1 to 6, giving three wins, three losses and 9 -
        // 6 = 3 points.
        for (int n = 1; n <= runden * proRunde; ++n)
            s.recordSpiel(n, runden, n % 2 == 1, n % 2 == 1 ? 3 : -2);
        EXPECT_EQ(s.anzSpieleGespielt, runden * proRunde);
        EXPECT_EQ(s.anzRundenGespielt, runden);
        EXPECT_EQ(s.anzPartienGespielt, 1);
        // No deal may be counted as both won and lost, or as neither.
        EXPECT_EQ(s.anzSpieleGewonnen + s.anzSpieleVerloren, runden * proRunde);
        // every deal's points count, the lost ones too
        EXPECT_EQ(s.punkteGesamt, 3 * s.anzSpieleGewonnen - 2 * s.anzSpieleVerloren);
    }
}
