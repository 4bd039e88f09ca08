// House rules, profile file, damaged input, save game and the profile store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <yaml-cpp/yaml.h>

#include "SkatTestTisch.h"
#include "core/TovFileSystem.h"

using namespace model;
using profile::LadeErgebnis;
using profile::SkatProfilDaten;
using profile::SkatProfilManager;

namespace {

// Reads a whole file as text. A file that cannot be opened gives an empty string rather than an
// error, so a missing copy shows up as a failed comparison in the calling test.
std::string lies(const std::string& pfad)
{
    std::ifstream in(pfad);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a folder of its own, named after the test, so the files of one test cannot
// influence the load results of another.
class SkatProfilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path ends in a slash because the tests append the bare file name to it.
        ordner = std::string(CG_BINARY_DIR) + "/test-output/skatprofil/" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Leftovers of an earlier run have to go first: an old profile0.yaml.broken would shift
        // the next free name, and the tests expect exact names.
        std::filesystem::remove_all(ordner);
        std::filesystem::create_directories(ordner);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a following loadAll. Existing content is replaced.
    void schreibe(const std::string& text) { std::ofstream(ordner + "profile0.yaml") << text; }

    skattest::ProfilUmgebung umgebung;
    std::string ordner;
};

// Collects the top-level keys in the order the parser yields them, which lets a test pin the first
// and last key of the written file.
std::vector<std::string> schluessel(const std::string& text)
{
    std::vector<std::string> keys;
    const YAML::Node n = YAML::Load(text);
    for (const auto& e : n)
        keys.push_back(e.first.Scalar());
    return keys;
}

} // namespace

TEST_F(SkatProfilTest, RegelnYaml)
{
    SkatRegelOptionen r;
    EXPECT_EQ(r.MaxRunden, 12);
    EXPECT_TRUE(r.SpritzenFairness);
    // Switches 6 and 10 are left out of the check for "off". Switch 5 is inside it, so the
    // inequality further down proves that switch 6 starts switched on.
    for (int i = 0; i < SkatRegelOptionen::kAnzahlSchalter; ++i)
        if (i != 6 && i != 10)
            EXPECT_FALSE(r.getOption(i)) << i;
    EXPECT_FALSE(r.getOption(14));
    // A negative index has to answer false instead of reading outside the switches.
    EXPECT_FALSE(r.getOption(-1));
    EXPECT_NE(r.getOption(5), r.getOption(6));

    // switches are written as 0 and 1
    YAML::Node map(YAML::NodeType::Map);
    r.writeYaml(map);
    EXPECT_EQ(map["SpritzenFairness"].Scalar(), "1");
    EXPECT_EQ(map["Spritzen"].Scalar(), "0");

    // One YAML text with the values expected after reading it into fresh default rules, where
    // Spritzen is off and MaxRunden is 12.
    struct Fall {
        const char* yaml;
        bool spritzen;
        int maxRunden;
    };
    // A number other than 0 or 1 still converts, so 5 switches Spritzen on. A value of the wrong
    // kind leaves its field alone and does not stop the reading: after "Spritzen: [1]" the 7 for
    // MaxRunden is still taken.
    const Fall faelle[] = {
        {"Spritzen: 5", true, 12},
        {"Spritzen: yes", false, 12},      // does not convert: kept
        {"Spritzen: [1]\nMaxRunden: 7", false, 7},
        {"MaxRunden: abc", false, 12},
        {"{}", false, 12},
    };
    for (const Fall& f : faelle) {
        SkatRegelOptionen gelesen;
        gelesen.readYaml(YAML::Load(f.yaml));
        EXPECT_EQ(gelesen.Spritzen, f.spritzen) << f.yaml;
        EXPECT_EQ(gelesen.MaxRunden, f.maxRunden) << f.yaml;
    }
    // The table starts with Spritzen off and so cannot tell "kept" from "set to false". Starting
    // from true settles it: an unreadable value leaves the field as it was.
    SkatRegelOptionen an;
    an.Spritzen = true;
    an.readYaml(YAML::Load("Spritzen: yes"));
    EXPECT_TRUE(an.Spritzen);

    SkatRegelOptionen z;
    // Switching the third level on pulls in the two it builds on. Switching it off clears that
    // level alone, so Spritzen and SpritzeBock stay on.
    z.setSpritzeZippe(true);
    EXPECT_TRUE(z.Spritzen && z.SpritzeBock && z.SpritzeZippe);
    z.setSpritzeZippe(false);
    EXPECT_TRUE(z.Spritzen && z.SpritzeBock);
    EXPECT_FALSE(z.SpritzeZippe);
}

TEST_F(SkatProfilTest, GoldeneDateiUndRundreise)
{
    SkatProfilDaten p;
    const std::string text = SkatProfilManager::writeProfileText(p);
    const std::string golden = lies(std::string(CG_SOURCE_DIR) + "/tests/skatmodel/profil_golden.yaml");
    // The comparison is exact, so a changed key name, key order, default or number format fails
    // here until the golden file is changed along with it.
    EXPECT_EQ(text, golden);
    EXPECT_EQ(schluessel(text).front(), "KartenSetIndex");
    EXPECT_EQ(schluessel(text).back(), "FirstAppStart");

    // Changes at least one value in every option group and in the statistics, so that a field
    // forgotten in either the writer or the reader shows up after the round trip.
    SkatProfilDaten q;
    q.regelOptionen.MaxRunden = 3;
    q.regelOptionen.setSpritzeZippe(true);
    q.kartenOptionen.KartenBezeichnerIndex = 6;
    q.spielerOptionen.playerName[1] = "Grete";
    q.spielerOptionen.playerImageIndex[2] = 11;
    q.soundOptionen.musikVolume = 20;
    // 66.5 here and 12.25 below have exact binary forms, so the comparison after the trip through
    // text does not depend on rounding.
    q.allgemeineOptionen.virtualResolutionPercent = 66.5;
    q.statistik.punkteGesamt = -17;
    q.statistik.gespielteZeitInSec = 12.25;
    q.FirstAppStart = false;
    SkatProfilDaten r;
    // Geladen also means that no value was refused or clamped; a changed value that lies outside
    // its range would fail at this point.
    ASSERT_EQ(SkatProfilManager::readProfileText(SkatProfilManager::writeProfileText(q), r), LadeErgebnis::Geladen);
    EXPECT_TRUE(r.equals(q));
    // Needs its own check, because equals leaves the statistics out; the same holds for
    // FirstAppStart.
    EXPECT_EQ(r.statistik, q.statistik);
    EXPECT_FALSE(r.FirstAppStart);
    EXPECT_FALSE(r.equals(p));

    // statistics and first start are not compared
    SkatProfilDaten s = p;
    s.statistik.anzSpieleGespielt = 9;
    s.FirstAppStart = false;
    EXPECT_TRUE(s.equals(p));

    // a file with only one key keeps every other default
    SkatProfilDaten nurMusik;
    // Absent keys are no damage here: the result is Geladen, not Unvollstaendig.
    ASSERT_EQ(SkatProfilManager::readProfileText("MusikVolume: 20\n", nurMusik), LadeErgebnis::Geladen);
    EXPECT_EQ(nurMusik.soundOptionen.musikVolume, 20);
    // Puts the one value that was read back to its default of 50. If the profile then equals a
    // fresh one, reading touched nothing else that equals compares.
    nurMusik.soundOptionen.musikVolume = 50;
    EXPECT_TRUE(nurMusik.equals(p));
}

TEST_F(SkatProfilTest, BeschaedigteEingaben)
{
    // One damaged or borderline text, the result expected for it and an optional look at the
    // profile that was read. An empty pruefe means that the result alone is checked.
    struct Fall {
        const char* name;
        std::string text;
        LadeErgebnis ergebnis;
        std::function<void(const SkatProfilDaten&)> pruefe;
    };
    // 32 different characters, one for each card, which is what a valid shuffle needs.
    const std::string gut = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    // Builds a profile around a match of one round, which is three deals. MusikVolume stands
    // outside the save game, so a case can show that the settings survive when the match is
    // dropped. The entries passed in must be indented by four spaces to nest under
    // KartenMischungen.
    auto saveGame = [](const std::string& mischungen) {
        return "MusikVolume: 30\nSaveGame:\n  MaxRunden: 1\n  AnzSpieleGespielt: 1\n  KartenMischungen:\n" + mischungen;
    };
    // good shuffle entries KartenMischung<von> to KartenMischung<bis - 1>
    auto mischungen = [&](size_t bis, size_t von = 0) {
        std::string text;
        for (size_t i = von; i < bis; ++i)
            text += "    KartenMischung" + std::to_string(i) + ":\n      MischungArray: " + gut + "\n";
        return text;
    };
    // Defekt stands for text that does not parse or is not a map, Leer for text without content.
    // Unvollstaendig means that something was refused or corrected while the rest was taken.
    // Numbers out of range move to the nearest limit, so MaxRunden -5 becomes 1 and 1000000000
    // becomes 36.
    const Fall faelle[] = {
        {"sequence", "- 1\n- 2\n", LadeErgebnis::Defekt, [](const SkatProfilDaten& p) { EXPECT_EQ(p.regelOptionen.MaxRunden, 12); }},
        {"scalar", "hello\n", LadeErgebnis::Defekt, nullptr},
        {"bad YAML", "MaxRunden: [1, 2\n", LadeErgebnis::Defekt, nullptr},
        {"empty", "\n\n", LadeErgebnis::Leer, nullptr},
        {"yes for a switch", "RamschNachAlleWeg: yes\nSpritzenFairness: yes\n", LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) {
             // One switch is off by default and the other on. Both keep their state, which shows
             // that "yes" is ignored rather than read as either value.
             EXPECT_FALSE(p.regelOptionen.RamschNachAlleWeg);
             EXPECT_TRUE(p.regelOptionen.SpritzenFairness);
         }},
        {"MaxRunden -5", "MaxRunden: -5\n", LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) { EXPECT_EQ(p.regelOptionen.MaxRunden, 1); }},
        {"MaxRunden 10^9", "MaxRunden: 1000000000\n", LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) { EXPECT_EQ(p.regelOptionen.MaxRunden, 36); }},
        {"indices out of range", "KartenBezeichnerIndex: 99\nPlayerImageIndex1: -4\n", LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) {
             EXPECT_EQ(p.kartenOptionen.KartenBezeichnerIndex, 6);
             EXPECT_EQ(p.spielerOptionen.playerImageIndex[1], 0);
         }},
        {"good save game", saveGame(mischungen(3)), LadeErgebnis::Geladen,
         [](const SkatProfilDaten& p) {
             // Has to be an ASSERT because the next line dereferences the pointer; it leaves just
             // this lambda, and the loop goes on with the next case.
             ASSERT_TRUE(p.spielstand);
             EXPECT_EQ(p.spielstand->kartenMischungen.size(), 3u);
         }},
        // a match of one round deals three shuffles: with fewer it would deal other cards
        {"fewer shuffles than deals", saveGame(mischungen(1)), LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) {
             // The match is given up as a whole, while the volume from the same file is kept.
             EXPECT_FALSE(p.spielstand);
             EXPECT_EQ(p.soundOptionen.musikVolume, 30);
         }},
        {"no shuffles", "SaveGame:\n  MaxRunden: 1\n", LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) { EXPECT_FALSE(p.spielstand); }},
        {"more shuffles than deals", saveGame(mischungen(5)), LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) {
             // Surplus shuffles do no harm to the match: of the five, three are kept for its three
             // deals. The result still reports that the file did not fit.
             ASSERT_TRUE(p.spielstand);
             EXPECT_EQ(p.spielstand->kartenMischungen.size(), 3u);
         }},
        {"short MischungArray", saveGame("    KartenMischung0:\n      MischungArray: 0123\n" + mischungen(3, 1)),
         LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) {
             // Entries 1 and 2 are good and the number of entries is right, so the four-character
             // text of entry 0 is the one reason to drop the match.
             EXPECT_FALSE(p.spielstand);
             EXPECT_EQ(p.soundOptionen.musikVolume, 30);
         }},
        {"duplicate MischungArray",
         saveGame("    KartenMischung0:\n      MischungArray: 0023456789ABCDEFGHIJKLMNOPQRSTUV\n" + mischungen(3, 1)),
         LadeErgebnis::Unvollstaendig, [](const SkatProfilDaten& p) { EXPECT_FALSE(p.spielstand); }},
        {"missing KartenMischung entry",
         saveGame("    KartenMischung1:\n      MischungArray: " + gut + "\n    KartenMischung2:\n      MischungArray: " + gut +
                  "\n    KartenMischung3:\n      MischungArray: " + gut + "\n"),
         LadeErgebnis::Unvollstaendig, [](const SkatProfilDaten& p) { EXPECT_FALSE(p.spielstand); }},
        {"shuffles not a map", saveGame("    - 1\n"), LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) { EXPECT_FALSE(p.spielstand); }},
        {"broken UTF-8 and control bytes in a name", "PlayerName1: Pe\x0F" "t\xFB" "r\n", LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) {
             // The control byte 0x0F disappears, while 0xFB, which cannot occur in UTF-8, becomes
             // the replacement character U+FFFD, written as EF BF BD.
             EXPECT_EQ(p.spielerOptionen.playerName[1], "Pet\xEF\xBF\xBDr");
             // the profile can always be written back
             EXPECT_FALSE(SkatProfilManager::writeProfileText(p).empty());
         }},
        {"save game not a map", "SaveGame: 7\n", LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) { EXPECT_FALSE(p.spielstand); }},
        {"save game empty", "SaveGame:\n", LadeErgebnis::Unvollstaendig,
         [](const SkatProfilDaten& p) { EXPECT_FALSE(p.spielstand); }},
        {"save game counters clamped",
         "SaveGame:\n  MaxRunden: 1000\n  AnzSpieleGespielt: 5000\n  ErsterGeberIndex: -3\n  PlayerImageIndex0: 40\n"
         "  KartenMischungen:\n" + mischungen(108),
         LadeErgebnis::Unvollstaendig, [](const SkatProfilDaten& p) {
             // The text supplies 108 shuffles because the limits are applied first: 1000 rounds
             // become 36, and 36 rounds of three deals need 108. The 5000 played games are cut to
             // that same number, so the match is kept with corrected counters.
             ASSERT_TRUE(p.spielstand);
             EXPECT_EQ(p.spielstand->MaxRunden, 36);
             EXPECT_EQ(p.spielstand->AnzSpieleGespielt, 108);
             EXPECT_EQ(p.spielstand->ErsterGeberIndex, 0);
             EXPECT_EQ(p.spielstand->PlayerImageIndex[0], 11);
             EXPECT_EQ(p.spielstand->kartenMischungen.size(), 108u);
         }},
    };
    for (const Fall& f : faelle) {
        SkatProfilDaten p;
        EXPECT_EQ(SkatProfilManager::readProfileText(f.text, p), f.ergebnis) << f.name;
        // Calling an empty std::function would throw, and the cases with nullptr have one.
        if (f.pruefe)
            f.pruefe(p);
    }
}

TEST_F(SkatProfilTest, DateienLadenUndSpeichern)
{
    // first start: defaults, then the file holds FirstAppStart 0
    SkatProfilManager* m = SkatProfilManager::instance();
    // A missing file is the normal first start, so loadAll reports success and the defaults stand.
    EXPECT_TRUE(m->loadAll(ordner));
    EXPECT_EQ(m->ladeErgebnisse()[0], LadeErgebnis::KeineDatei);
    EXPECT_TRUE(m->aktuell->FirstAppStart);
    m->aktuell->FirstAppStart = false;
    ASSERT_TRUE(m->saveAll(ordner));
    EXPECT_NE(lies(ordner + "profile0.yaml").find("FirstAppStart: 0"), std::string::npos);

    // a failing write reports it and keeps the old file
    const std::string vorher = lies(ordner + "profile0.yaml");
    // Makes the profile differ from the file, so that a write in spite of the reported failure
    // would show in the comparison.
    m->aktuell->soundOptionen.musikVolume = 3;
    m->setSchreiber([](const std::string&, const std::string&) { return false; });
    EXPECT_FALSE(m->saveAll(ordner));
    EXPECT_EQ(lies(ordner + "profile0.yaml"), vorher);
    // Takes the failing writer out again; the saveAll in the next stage has to succeed.
    m->setSchreiber(nullptr);

    // a damaged file is set aside and never saved over unseen
    schreibe("- not\n- a map\n");
    // Drops the loaded state as a restart of the program would. The old pointer is dead after
    // this, so m must be fetched again before it is used.
    SkatProfilManager::destroyInstance();
    m = SkatProfilManager::instance();
    EXPECT_FALSE(m->loadAll(ordner));
    EXPECT_EQ(m->ladeErgebnisse()[0], LadeErgebnis::Defekt);
    EXPECT_EQ(lies(ordner + "profile0.yaml.broken"), "- not\n- a map\n");
    // The default of 50 comes back, neither the 3 from the failed save nor anything from the
    // damaged file.
    EXPECT_EQ(m->aktuell->soundOptionen.musikVolume, 50);
    EXPECT_EQ(m->lademeldungen().size(), 1u);
    // Saving is allowed again, since the damaged text already lies in the .broken copy.
    EXPECT_TRUE(m->saveAll(ordner));

    // a refused value keeps the readable rest and leaves a copy of the file beside it
    schreibe("MusikVolume: 40\nMaxRunden: 900\n");
    SkatProfilManager::destroyInstance();
    m = SkatProfilManager::instance();
    EXPECT_FALSE(m->loadAll(ordner));
    EXPECT_EQ(m->ladeErgebnisse()[0], LadeErgebnis::Unvollstaendig);
    EXPECT_EQ(m->aktuell->soundOptionen.musikVolume, 40);
    EXPECT_EQ(m->aktuell->regelOptionen.MaxRunden, 36);
    // The name is .broken1 because the previous stage left a .broken file in the folder. The copy
    // holds the original 900, while the loaded profile holds the clamped 36.
    EXPECT_EQ(lies(ordner + "profile0.yaml.broken1"), "MusikVolume: 40\nMaxRunden: 900\n");

    // a profile that exists but cannot be read is never written over
    std::filesystem::remove(ordner + "profile0.yaml");
    // A directory under the profile's name exists but cannot be read as a file, which gives this
    // case without changing access rights. The regular file has to be removed first, as it
    // occupies the name.
    std::filesystem::create_directory(ordner + "profile0.yaml");
    SkatProfilManager::destroyInstance();
    m = SkatProfilManager::instance();
    EXPECT_FALSE(m->loadAll(ordner));
    EXPECT_EQ(m->ladeErgebnisse()[0], LadeErgebnis::Unlesbar);
    ASSERT_EQ(m->lademeldungen().size(), 1u);
    // Unlike after Defekt, no copy could be taken here, so saving must fail and leave what is
    // there untouched.
    EXPECT_FALSE(m->saveAll(ordner));
    EXPECT_TRUE(std::filesystem::is_directory(ordner + "profile0.yaml"));
}

TEST_F(SkatProfilTest, SetCurrentSettingsBehaeltDenSpielstand)
{
    SkatProfilManager* m = SkatProfilManager::instance();
    auto spielstand = std::make_shared<profile::SkatSpielstand>();
    m->aktuell->spielstand = spielstand;
    SkatProfilDaten kopie = *m->aktuell;
    kopie.soundOptionen.soundVolume = 10;
    m->setCurrentSettings(&kopie);
    ASSERT_EQ(m->profile.size(), 1u);
    // aktuell is a plain pointer to a profile that the list owns. After taking over new settings
    // it must still point at the list's entry.
    EXPECT_EQ(m->profile[0].get(), m->aktuell);
    EXPECT_EQ(m->aktuell->soundOptionen.soundVolume, 10);
    EXPECT_EQ(m->aktuell->spielstand, spielstand);
    // Null is ignored and leaves the current settings as they are.
    m->setCurrentSettings(nullptr);
    EXPECT_EQ(m->aktuell->soundOptionen.soundVolume, 10);
}

// A profile with a saved match, cut at every line end and with one shuffle
// changed: whenever the saved match does not come back whole, the file lies
// aside unchanged under the next free name and the user is told.
TEST_F(SkatProfilTest, GespeichertePartieGehtNieUnbemerktVerloren)
{
    {
        SkatPartie partie;
        umgebung.profil().storeSpielstand(partie);
    }
    umgebung.profil().FirstAppStart = false;
    const std::string ganz = SkatProfilManager::writeProfileText(umgebung.profil());
    std::vector<std::string> mischungen;
    for (const KartenMischung& m : umgebung.profil().spielstand->kartenMischungen)
        mischungen.push_back(m.toText());
    // The default of 12 rounds with three deals each gives 36 shuffles.
    ASSERT_EQ(mischungen.size(), 36u);

    std::vector<std::pair<std::string, std::string>> faelle;
    // Cuts after each newline but the last. The loop counts on the text ending in a newline: there
    // ende + 1 equals the size, so the uncut file does not become a case.
    for (size_t ende = ganz.find('\n'); ende + 1 < ganz.size(); ende = ganz.find('\n', ende + 1))
        faelle.emplace_back("cut after byte " + std::to_string(ende + 1), ganz.substr(0, ende + 1));
    for (size_t i = 0; i < mischungen.size(); ++i) {
        // the first card id repeated in place of the second: no longer 32 different cards
        std::string geaendert = ganz;
        const size_t pos = geaendert.find(mischungen[i]);
        ASSERT_NE(pos, std::string::npos);
        // A text starting 0123 becomes 0023. The length stays at 32, so the reader can notice the
        // damage only by checking for repeated cards.
        geaendert[pos + 1] = geaendert[pos];
        faelle.emplace_back("shuffle " + std::to_string(i) + " changed", geaendert);
    }
    // Guards the test itself: with too few cuts in the list the loop below would pass without
    // proving much.
    ASSERT_GT(faelle.size(), 36u + 100u);

    // Counts the files set aside so far and thereby gives the next expected name. The folder is
    // not emptied between cases, so the first copy is .broken, the second .broken1, the third
    // .broken2.
    int beiseite = 0;
    for (const auto& [name, text] : faelle) {
        SCOPED_TRACE(name);
        schreibe(text);
        SkatProfilManager::destroyInstance();
        SkatProfilManager* m = SkatProfilManager::instance();
        // The return value is not needed, as the result code and the notices are checked below.
        m->loadAll(ordner);
        const auto& stand = m->aktuell->spielstand;
        // A match may come back although the file is reported as damaged, for instance when the
        // cut lies behind it. Its shuffles must then be complete and unchanged, because others
        // would deal different cards.
        if (stand) {
            std::vector<std::string> gelesen;
            for (const KartenMischung& k : stand->kartenMischungen)
                gelesen.push_back(k.toText());
            EXPECT_EQ(gelesen, mischungen);
        }
        if (stand && m->ladeErgebnisse()[0] == LadeErgebnis::Geladen)
            continue;
        EXPECT_EQ(m->ladeErgebnisse()[0], LadeErgebnis::Unvollstaendig);
        const std::string kopie = ordner + "profile0.yaml.broken" + (beiseite == 0 ? "" : std::to_string(beiseite));
        ++beiseite;
        // The copy must hold the damaged text byte for byte, not a repaired version of it.
        EXPECT_EQ(lies(kopie), text);
        // Comparing the whole list shows that there is exactly one notice and that it names the
        // copy just made.
        EXPECT_EQ(m->lademeldungen(), (std::vector<std::pair<std::string, std::string>>{{"TEXT_PROFILE_SET_ASIDE", kopie}}));
    }
    // every changed shuffle and every cut before the file's last line is damage
    EXPECT_EQ(beiseite, static_cast<int>(faelle.size()));

    // the whole file brings the match back without a notice
    schreibe(ganz);
    SkatProfilManager::destroyInstance();
    SkatProfilManager* m = SkatProfilManager::instance();
    EXPECT_TRUE(m->loadAll(ordner));
    ASSERT_TRUE(m->aktuell->spielstand);
    EXPECT_TRUE(m->lademeldungen().empty());
}
