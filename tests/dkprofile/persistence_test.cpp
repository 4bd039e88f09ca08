// Profiles in the user folder: round trip, the golden key order, damaged files,
// failed saves and the saved match.
#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include "ProfilTestUmgebung.h"
#include "core/TovFileSystem.h"
#include "model/KartenNamen.h"
#include "model/SimpleChat.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"

using namespace profile;
namespace fs = std::filesystem;

namespace {

const std::string kGolden = std::string(CG_SOURCE_DIR) + "/tests/dkprofile/profile_golden.yaml";
// A fixed shuffle, since a random one would make the written text differ from the golden file on
// each run.
const char* kCode48 = "lkjihgfedcbaZYXWVUTSRQPONMLKJIHGFEDCBA9876543210";

model::KartenMischung mischungAus(const std::string& code)
{
    model::KartenMischung m;
    m.readYaml(YAML::Load("MischungArray: " + code));
    return m;
}

// The small profile the golden file holds: defaults, a saved match with one
// deal, one chat line and one shuffle, and tutorial flags.
ProfilDaten goldenProfil()
{
    ProfilDaten p;
    auto s = std::make_shared<Spielstand>();
    s->maxRunden = 6;
    s->anzSpieleGespielt = 2;
    s->ersterGeberIndex = 1;
    s->naechsterGeberIndex = 3;
    s->playerName = {"Ich", "Peter", "Sabine", "Andi"};
    s->playerImageIndex = {0, 2, 6, 3};
    s->chat = {model::ChatEntry("App", "1. Spiel beginnt.")};
    // One column per player, in the order of playerName.
    s->punkteTabelle.addRow(std::vector<int>{1, -1, 1, -1});
    s->kartenMischungen = {mischungAus(kCode48)};
    p.spielstand = s;
    auto tut = std::make_shared<YAML::Node>(YAML::Load("TutorialsEnabled: 1\nTutorials: {TUTSEQ_INTRO: {seen: 0}}"));
    p.tutorialKeys = tut;
    return p;
}

// Every field away from its default.
ProfilDaten allesGeaendert()
{
    ProfilDaten p;
    auto& k = p.kartenOptionen;
    k.KartenSetIndex = 3; k.DeckblattIndex = 17; k.KartenAlter = 2; k.StichAusrichung = 0;
    k.KartenAusrichtung = 2; k.KartenFlugGeschwindigkeit = 4; k.KartenAnzahlAbhSpreizen = false;
    k.KartenZurHaelfteAnzeigen = true;
    k.setBezeichnerStd(1);
    auto& s = p.spielerOptionen;
    // Names that strain the YAML quoting: a space, a non-ASCII letter with colon and quotes, and
    // "123", which must come back as text and not as a number.
    s.playerName = {"Anna", "B ob", "Ç'est: \"x\"", "123"};
    // The genders below agree with these pictures: only picture 1 lies in the men's range of 0 to
    // 5.
    s.playerImageIndex = {7, 8, 1, 11};
    s.playerGeschlecht = {false, false, true, false};
    s.showProfilBilder = true;
    p.regelOptionen.MaxRunden = 12;
    p.regelOptionen.setOption(6, true);
    p.regelOptionen.setOption(38, false);
    p.soundOptionen = SoundOptionen();
    p.soundOptionen.musikVolume = 7; p.soundOptionen.soundVolume = 99; p.soundOptionen.useVertonung = false;
    auto& a = p.allgemeineOptionen;
    // 87.25 is exact in binary, like the playing time 3600.125 below, so the comparison after the
    // round trip can be exact.
    a.virtualResolutionPercent = 87.25; a.bgIndex = 4; a.animateMenus = false;
    a.skipKartenMischenGebenAnimation = true; a.gameplaySpeed = 3; a.fullscreen = false; a.language = 1;
    auto& st = p.statistik;
    st.anzPartienGespielt = 1; st.anzSpieleGespielt = 30; st.anzRundenGespielt = 7; st.anzSpieleGewonnen = 17;
    st.anzSpieleVerloren = 13; st.punkteGesamt = 42; st.anzEingemischteSpiele = 2; st.gespielteZeitInSec = 3600.125;
    p.firstAppStart = false;
    return p;
}

} // namespace

TEST(ProfilDatei, GoldenFileFixesKeyOrder)
{
    // The whole text is compared, so a moved key, a changed number format or a new key fails here
    // and needs a new golden file.
    const std::string text = ProfilManager::writeProfileText(goldenProfil());
    std::string golden;
    ASSERT_TRUE(TovEngine::readFileToString(kGolden, golden)) << kGolden;
    EXPECT_EQ(text, golden);

    // reading the golden file and writing it again changes nothing
    ProfilDaten gelesen;
    ASSERT_EQ(ProfilManager::readProfileText(golden, gelesen), LadeErgebnis::Geladen);
    // The golden file holds one shuffle. Without cutting back to it, the second text would also
    // contain the random ones added while reading.
    gelesen.spielstand->kartenMischungen.resize(1); // reading fills up with random shuffles
    EXPECT_EQ(ProfilManager::writeProfileText(gelesen), golden);
}

TEST(ProfilDatei, EveryRecordSurvivesARoundTrip)
{
    const ProfilDaten original = allesGeaendert();
    ProfilDaten gelesen;
    // Makes sure the target starts out different; otherwise a reader that did nothing could pass
    // the comparison below.
    ASSERT_FALSE(gelesen == original);
    // what the program wrote reads back whole: nothing refused, nothing missing
    std::vector<std::string> mangel;
    // The list of refused or missing keys is collected only to name the first one when the
    // assertion fails.
    ASSERT_EQ(ProfilManager::readProfileText(ProfilManager::writeProfileText(original), gelesen, &mangel),
              LadeErgebnis::Geladen)
        << (mangel.empty() ? "" : mangel.front());
    EXPECT_TRUE(gelesen == original);
    EXPECT_EQ(gelesen.kartenOptionen, original.kartenOptionen);
    EXPECT_EQ(gelesen.spielerOptionen, original.spielerOptionen);
    EXPECT_EQ(gelesen.regelOptionen, original.regelOptionen);
    EXPECT_EQ(gelesen.allgemeineOptionen, original.allgemeineOptionen);
    // Needed besides the comparison of whole profiles, because ProfilDaten's == ignores the
    // statistics, as ReplaceCurrentProfilSharesTheSavedMatch shows.
    EXPECT_EQ(gelesen.statistik, original.statistik);
    EXPECT_FALSE(gelesen.firstAppStart);
}

TEST(ProfilDatei, SavedMatchRoundTripAndItsRepairs)
{
    ProfilDaten p = goldenProfil();
    // Refers into the match that p holds, so the changes below end up in the written text. The
    // last read into p releases that match; s must not be used after it.
    auto& s = *p.spielstand;
    s.leichtsinnigkeitThreshold = {1.0, 0.75, 1.25, 0.5};
    s.pflichtSoloGespielt = {false, true, false, true};
    s.playerImageIndex = {0, 2, 7, 11};
    // Together with the one from goldenProfil this makes 41 shuffles, more than the 32 to which a
    // short list is filled up, so a cut to that size would show.
    for (int i = 0; i < 40; ++i)
        s.kartenMischungen.push_back(model::KartenMischung());

    ProfilDaten gelesen;
    ASSERT_EQ(ProfilManager::readProfileText(ProfilManager::writeProfileText(p), gelesen), LadeErgebnis::Geladen);
    ASSERT_TRUE(gelesen.spielstand);
    const Spielstand& g = *gelesen.spielstand;
    EXPECT_EQ(g.maxRunden, 6);
    EXPECT_EQ(g.anzSpieleGespielt, 2);
    EXPECT_EQ(g.ersterGeberIndex, 1);
    EXPECT_EQ(g.naechsterGeberIndex, 3);
    EXPECT_EQ(g.playerName, s.playerName);
    EXPECT_EQ(g.playerImageIndex, s.playerImageIndex);
    EXPECT_EQ(g.leichtsinnigkeitThreshold, s.leichtsinnigkeitThreshold);
    EXPECT_EQ(g.pflichtSoloGespielt, s.pflichtSoloGespielt);
    EXPECT_EQ(g.chat, s.chat);
    EXPECT_EQ(g.punkteTabelle, s.punkteTabelle);
    EXPECT_EQ(g.kartenMischungen, s.kartenMischungen); // 41 kept as they are
    // no gender in the file: pictures 6-11 are women
    EXPECT_EQ(g.male, (std::array<double, 4>{1.0, 1.0, 0.0, 0.0}));

    struct Fall {
        const char* yaml;
        std::function<bool(const Spielstand&)> pruefe;
    } faelle[] = {
        {"SaveGame:", [](const Spielstand& x) { return x.maxRunden == 0 && x.kartenMischungen.empty(); }},
        {"SaveGame: {MaxRunden: 99, AnzSpieleGespielt: 5000, ErsterGeberIndex: 9, NaechsterGeberIndex: -2}",
         [](const Spielstand& x) {
             // Each number is pulled to the nearest limit: 99 rounds to 25, 5000 deals to 100,
             // dealer 9 to 3 and dealer -2 to 0.
             return x.maxRunden == 25 && x.anzSpieleGespielt == 100 && x.ersterGeberIndex == 3 &&
                    x.naechsterGeberIndex == 0;
         }},
        {"SaveGame: {SpielerPflichtSoloGespielt2: 3, PlayerImageIndex1: 40}",
         [](const Spielstand& x) {
             // A flag of 3 counts as true. Picture 40 is first limited to 11, and the gender then
             // follows from the limited value, so player 1 is a woman.
             return x.pflichtSoloGespielt[2] && x.playerImageIndex[1] == 11 && x.male[1] == 0.0;
         }},
        {"SaveGame: {PunkteTabelle: {PointsPlayer1: [1, x, 3]}, Chat: {a: b}}",
         [](const Spielstand& x) {
             // The unreadable entry is dropped and the later ones move up, so the column is
             // shorter by one. A chat of the wrong YAML kind becomes an empty chat.
             return x.punkteTabelle.PointsPlayer[1] == std::vector<int>{1, 3} && x.chat.empty();
         }},
        {"SaveGame: {KartenMischungen: {KartenMischung0: {MischungArray: 0}, KartenMischung1: 5}}",
         [](const Spielstand& x) { return x.kartenMischungen.size() == 32; }},
    };
    // In the last case both shuffles are unusable, yet the list ends up with 32. An empty
    // "SaveGame:" still creates a match, but one without shuffles.
    for (const auto& f : faelle) {
        ProfilDaten q;
        // repaired values are used; the file counts as damaged, so a copy would be kept
        const LadeErgebnis e = ProfilManager::readProfileText(f.yaml, q);
        ASSERT_TRUE(e == LadeErgebnis::Geladen || e == LadeErgebnis::Unvollstaendig) << f.yaml;
        ASSERT_TRUE(q.spielstand) << f.yaml;
        EXPECT_TRUE(f.pruefe(*q.spielstand)) << f.yaml;
    }
    // a file without "SaveGame" drops the saved match the profile held
    ProfilManager::readProfileText("MusikVolume: 3", p);
    EXPECT_FALSE(p.spielstand);
}

TEST_F(ProfilOrdner, FirstStartSaveAndLoadAgain)
{
    TovEngine::TovFileSystem dateien;
    // The folder name is appended to XDG_DATA_HOME, which the fixture has set, so the profile
    // lands in base/Doppelkopf.
    dateien.setAppFolderName("Doppelkopf");
    ProfilManager m;
    // A missing file is no failure: loading returns true, reports KeineDatei and leaves a profile
    // marked as first start.
    EXPECT_TRUE(m.loadAll(dateien));
    EXPECT_EQ(m.ladeErgebnisse(), std::vector<LadeErgebnis>{LadeErgebnis::KeineDatei});
    EXPECT_TRUE(m.current->firstAppStart);
    // The temporary profile dies at the end of this statement, so the manager has to take over its
    // contents and may not keep the pointer.
    m.replaceCurrentProfil(std::make_unique<ProfilDaten>(allesGeaendert()).get());
    ASSERT_TRUE(m.saveAll(dateien));
    const fs::path datei = base / "Doppelkopf" / "profile0.yaml";
    ASSERT_TRUE(fs::is_regular_file(datei));

    // A second manager starts from defaults, so what it holds afterwards can only come from the
    // file.
    ProfilManager neu;
    EXPECT_TRUE(neu.loadAll(dateien));
    EXPECT_TRUE(*neu.current == allesGeaendert());
    EXPECT_EQ(neu.current->statistik, allesGeaendert().statistik);
    // nothing but the profile is left in the folder
    size_t dateienImOrdner = 0;
    // Counts all entries, so a temporary file left behind by saving would be noticed.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(base / "Doppelkopf"))
        ++dateienImOrdner;
    EXPECT_EQ(dateienImOrdner, 1u);
}

TEST_F(ProfilOrdner, DamagedFileIsKeptAndDefaultsAreUsed)
{
    const fs::path ordner = base / "Doppelkopf";
    const fs::path datei = ordner / "profile0.yaml";
    // Three kinds of damage: a bracket that is never closed, valid YAML that is a list instead of
    // a map, and plain syntax rubbish.
    const char* defekte[] = {"MusikVolume: [1, 2\nSoundVolume: 3", "- eine\n- Liste", "{{{: :"};
    // Counts the damaged files so far and gives the expected suffix: the first is set aside as
    // ".broken", the next as ".broken1", then ".broken2".
    int n = 0;
    for (const char* inhalt : defekte) {
        schreib(datei, inhalt);
        ProfilManager m;
        // A value away from its default shows that a damaged file resets the profile and does not
        // just leave the old settings in place.
        m.current->soundOptionen.soundVolume = 80;
        EXPECT_FALSE(m.loadAll(ordner.string() + "/")) << inhalt;
        EXPECT_EQ(m.ladeErgebnisse()[0], LadeErgebnis::Defekt);
        EXPECT_TRUE(*m.current == ProfilDaten()) << inhalt;
        EXPECT_FALSE(fs::exists(datei));
        // never overwritten: each damaged file gets a free name
        const fs::path beiseite = ordner / ("profile0.yaml.broken" + (n ? std::to_string(n) : std::string()));
        EXPECT_EQ(lies(beiseite), inhalt);
        ++n;
        // With the damaged file moved away, saving must work again at once under the normal name.
        EXPECT_TRUE(m.saveAll(ordner.string() + "/"));
    }
    // Looks at the first copy again after the later rounds, which must not have replaced it.
    EXPECT_EQ(lies(ordner / "profile0.yaml.broken"), defekte[0]);
}

TEST_F(ProfilOrdner, FailedSaveKeepsThePreviousFileAndIsReported)
{
    const std::string ordner = (base / "Doppelkopf").string() + "/";
    ProfilManager m;
    m.current->soundOptionen.musikVolume = 11;
    ASSERT_TRUE(m.saveAll(ordner));
    const std::string vorher = lies(ordner + "profile0.yaml");

    // the disk fails half-way: part of the text reaches a temporary file, no rename happens
    m.setSchreiber([](const std::string& path, const std::string& text) {
        // Leaves half the text in a side file and returns false, which saveAll must pass on. The
        // side file stays in the folder for the load at the end.
        std::ofstream(path + ".tmp-abgebrochen") << text.substr(0, text.size() / 2);
        return false;
    });
    // From here on memory holds 99 and the file 11, so the last check tells which of the two was
    // loaded.
    m.current->soundOptionen.musikVolume = 99;
    EXPECT_FALSE(m.saveAll(ordner));
    EXPECT_EQ(lies(ordner + "profile0.yaml"), vorher);

    // and with the real writer: a folder in the way of the file
    m.setSchreiber(nullptr);
    const std::string blockiert = (base / "blockiert").string() + "/";
    // A folder that is not empty cannot be replaced by renaming a file onto it. Unlike missing
    // write permission, this also stops a test run as root.
    fs::create_directories(blockiert + "profile0.yaml/x");
    EXPECT_FALSE(m.saveAll(blockiert));

    ProfilManager neu;
    EXPECT_TRUE(neu.loadAll(ordner));
    EXPECT_EQ(neu.current->soundOptionen.musikVolume, 11);
}

TEST(ProfilManagerTest, ReplaceCurrentProfilSharesTheSavedMatch)
{
    ProfilManager m;
    int signale = 0;
    m.changed.connect([&] { ++signale; });
    // Null is ignored, and no changed signal is sent.
    m.replaceCurrentProfil(nullptr);
    EXPECT_EQ(signale, 0);

    m.current->spielstand = std::make_shared<Spielstand>();
    // Copying a profile copies the shared pointer, so both profiles refer to the same saved match.
    ProfilDaten kopie(*m.current);
    kopie.soundOptionen.musikVolume = 5;
    EXPECT_FALSE(kopie == *m.current);
    kopie.statistik.anzSpieleGespielt = 3;
    m.replaceCurrentProfil(&kopie);
    EXPECT_EQ(signale, 1);
    ASSERT_EQ(m.profiles.size(), 1u);
    // The replacement goes into the existing slot: there is still one profile, and current points
    // to the one the list owns.
    EXPECT_EQ(m.current, m.profiles[0].get());
    // Compares the pointers, so it demands the same match object and not merely an equal one.
    EXPECT_EQ(m.current->spielstand, kopie.spielstand);
    EXPECT_EQ(m.current->soundOptionen.musikVolume, 5);

    ProfilDaten nurStatistik(*m.current);
    nurStatistik.statistik.anzSpieleGespielt = 99;
    nurStatistik.spielstand.reset();
    // Equality covers neither statistics nor saved match, so it cannot be used to find out whether
    // those two need saving.
    EXPECT_TRUE(nurStatistik == *m.current);
}

TEST(ProfilManagerTest, SingletonLivesUntilDestroyed)
{
    ProfilManager* a = ProfilManager::instance();
    EXPECT_EQ(a, ProfilManager::instance());
    a->current->soundOptionen.musikVolume = 1;
    ProfilManager::destroyInstance();
    // The default of 50 proves a new object; the old one would still hold 1.
    EXPECT_EQ(ProfilManager::instance()->current->soundOptionen.musikVolume, 50);
    // Leaves no instance behind whose state a later test could pick up.
    ProfilManager::destroyInstance();
}
