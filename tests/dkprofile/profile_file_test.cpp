// The profile file shared by both card programs: damaged files told apart,
// leftovers of killed saves, refused statistics, and the statistics figures.
#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include <unistd.h>

#include "ProfilTestUmgebung.h"
#include "menu/StatistikText.h"
#include "profile/ProfilDatei.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"

using namespace profile;
namespace fs = std::filesystem;

TEST_F(ProfilOrdner, LeftoversOfKilledSavesAreRemovedOthersKept)
{
    const fs::path ordner = base / "Doppelkopf";
    fs::create_directories(ordner);
    // also the temporaries of a copy set aside ("<file>.broken<k>") killed half-way
    const std::vector<std::string> weg = {"profile0.yaml.tmp999999999", "profile3.yaml.tmp" + std::to_string(getpid()),
                                          "profile0.yaml.broken.tmp999999999", "profile1.yaml.broken12.tmp999999999"};
    // a writer that still runs, and names that are not ours
    const std::vector<std::string> bleibt = {"profile0.yaml.tmp" + std::to_string(getppid()), "profile0.yaml",
                                             "profile0.yaml.tmpx1", "notes.yaml.tmp1", "profile0.yaml.broken",
                                             "profile0.yaml.broken.tmpx1", "profile0.yaml.brokenx.tmp1",
                                             "profile0.yaml.old.tmp1", "profile0.yaml.broken" + std::to_string(getppid()) + ".tmp" + std::to_string(getppid())};
    for (const auto& n : weg)
        schreib(ordner / n, "Kart");
    for (const auto& n : bleibt)
        schreib(ordner / n, "KartenSetIndex: 1\n");
    EXPECT_EQ(ProfilDatei::entferneVerwaisteTemporaere(ordner.string()), int(weg.size()));
    for (const auto& n : weg)
        EXPECT_FALSE(fs::exists(ordner / n)) << n;
    for (const auto& n : bleibt)
        EXPECT_TRUE(fs::exists(ordner / n)) << n;
}

TEST(ProfilDateiTest, DamageIsToldApartFromAHandWrittenFile)
{
    ProfilDaten voll;
    voll.spielstand = std::make_shared<Spielstand>();
    voll.spielstand->maxRunden = 3;
    const std::string ganz = ProfilManager::writeProfileText(voll);
    auto ohne = [&](const std::string& key) {
        std::string t = ganz;
        const size_t anfang = t.rfind('\n', t.find(key + ":")) + 1;
        t.erase(anfang, t.find('\n', anfang) + 1 - anfang);
        EXPECT_EQ(t.find(key + ":"), std::string::npos) << key;
        return t;
    };
    struct Fall {
        std::string text;
        LadeErgebnis ergebnis;
    } faelle[] = {
        {ganz, LadeErgebnis::Geladen},
        // written by hand: only the keys the user wants
        {"MusikVolume: 7\nAnimateMenus: 0\n", LadeErgebnis::Geladen},
        {"", LadeErgebnis::Leer},
        {"  \n", LadeErgebnis::Leer},
        {ganz.substr(0, ganz.find('\n', ganz.size() / 2) + 1), LadeErgebnis::Unvollstaendig},
        {ohne("Fullscreen"), LadeErgebnis::Unvollstaendig},
        {ohne("NaechsterGeberIndex"), LadeErgebnis::Unvollstaendig}, // inside the saved match
        {"MaxRunden: 0\n", LadeErgebnis::Unvollstaendig},
        {"Fullscreen: true\n", LadeErgebnis::Unvollstaendig},
        {"SaveGame: {PunkteTabelle: {PointsPlayer1: [1, x, 3]}}\n", LadeErgebnis::Unvollstaendig},
        // the one design the program shows is written whatever the file held
        {"GUIDesign: 1\n", LadeErgebnis::Geladen},
        {std::string(64, '\0'), LadeErgebnis::Defekt},
        {"- a\n- b\n", LadeErgebnis::Defekt},
        {"MusikVolume: [1, 2\n", LadeErgebnis::Defekt},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(&f - faelle);
        ProfilDaten p;
        std::vector<std::string> mangel;
        EXPECT_EQ(ProfilManager::readProfileText(f.text, p, &mangel), f.ergebnis) << f.text.substr(0, 80);
        EXPECT_EQ(mangel.empty(), f.ergebnis != LadeErgebnis::Unvollstaendig) << f.text.substr(0, 80);
    }
}

// The keys a default profile writes are listed once; the tutorial keys are
// the reading profile's own and are required only where it keeps them.
TEST(ProfilDateiTest, TutorialKeysAreRequiredWhereTheProfileKeepsThem)
{
    ProfilDaten mitTutorials;
    mitTutorials.tutorialKeys =
        std::make_shared<YAML::Node>(YAML::Load("TutorialsEnabled: 1\nTutorials: {TUTSEQ_INTRO: {seen: 0}}"));
    const std::string ganz = ProfilManager::writeProfileText(mitTutorials);
    const size_t tutorials = ganz.find("TutorialsEnabled:");
    ASSERT_NE(tutorials, std::string::npos);
    const std::string ohneTutorials = ganz.substr(0, tutorials);
    for (int runde = 0; runde < 2; ++runde) {
        ProfilDaten p = mitTutorials;
        std::vector<std::string> mangel;
        EXPECT_EQ(ProfilManager::readProfileText(ganz, p, &mangel), LadeErgebnis::Geladen);
        p = mitTutorials;
        EXPECT_EQ(ProfilManager::readProfileText(ohneTutorials, p, &mangel), LadeErgebnis::Unvollstaendig);
        EXPECT_EQ(mangel, (std::vector<std::string>{"TutorialsEnabled (missing)", "Tutorials (missing)"}));
        ProfilDaten ohne;
        EXPECT_EQ(ProfilManager::readProfileText(ohneTutorials, ohne, &mangel), LadeErgebnis::Geladen);
    }
}

TEST(ProfilDateiTest, StatisticsThatAreNoCountsAreRefused)
{
    struct Fall {
        const char* yaml;
        int32_t gewonnen, verloren, punkte;
        double zeit;
    } faelle[] = {
        {"AnzSpieleGewonnen: 5\nAnzSpieleVerloren: 2\nPunkteGesamt: -9\nGespielteZeitInSec: 12.5", 5, 2, -9, 12.5},
        {"AnzSpieleGewonnen: -5\nAnzSpieleVerloren: viele\nGespielteZeitInSec: .nan", 0, 0, 0, 0.0},
        {"AnzSpieleGewonnen: 99999999999\nGespielteZeitInSec: -1", 0, 0, 0, 0.0},
        {"GespielteZeitInSec: .inf", 0, 0, 0, 0.0},
        {"GespielteZeitInSec: 1e300", 0, 0, 0, ProfilStatistik::kMaxSpielzeitInSec},
    };
    for (const Fall& f : faelle) {
        ProfilStatistik s;
        s.readYaml(YAML::Load(f.yaml));
        EXPECT_EQ(s.anzSpieleGewonnen, f.gewonnen) << f.yaml;
        EXPECT_EQ(s.anzSpieleVerloren, f.verloren) << f.yaml;
        EXPECT_EQ(s.punkteGesamt, f.punkte) << f.yaml;
        EXPECT_EQ(s.gespielteZeitInSec, f.zeit) << f.yaml;
        // what the statistics screen makes of it stays in range
        const auto w = menu::statistikWerte("", s);
        EXPECT_GE(w.quote, 0);
        EXPECT_LE(w.quote, 100);
        EXPECT_GE(w.stunden, 0);
    }
}

TEST(ProfilDateiTest, TotalPointsFollowTheScoreSheet)
{
    // 3 won and 4 lost deals: the sheet adds every deal, lost ones too.
    ProfilStatistik s;
    const int32_t punkte[] = {3, 2, 4, -3, -2, -4, -6};
    int n = 1;
    for (int32_t p : punkte)
        s.recordSpiel(n++, 2, p > 0, p);
    EXPECT_EQ(s.anzSpieleGewonnen, 3);
    EXPECT_EQ(s.anzSpieleVerloren, 4);
    EXPECT_EQ(s.punkteGesamt, -6);
    EXPECT_EQ(menu::statistikWerte("", s).quote, 42);
    // the sum saturates instead of wrapping
    s.punkteGesamt = INT32_MAX - 1;
    s.recordSpiel(n++, 2, true, 100);
    EXPECT_EQ(s.punkteGesamt, INT32_MAX);
}
