// Profiles and name lists: file order, round trips, clamping, damaged and
// interrupted files, statistics, and the merge of shipped and user names.
#include "Language.h"
#include "NamenManagerKiv.h"
#include "ProfilKiv.h"
#include "Random.h"
#include "TextCodec.h"
#include "UserFile.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Keeps the order in which the node holds its attributes, because that order is what the golden
// comparison below checks. A caller that only cares which keys exist has to sort the result
// itself.
std::vector<std::wstring> attributeNames(const Velkor::XMLNode& node) {
    std::vector<std::wstring> names;
    for (const Velkor::XMLAttribute* attribute : node.attributes)
        names.push_back(attribute->name);
    return names;
}

// Uses EXPECT and not ASSERT because a fatal assertion can only return from a void function. When
// loading fails, the failure is recorded and the caller still gets whatever the root holds by
// then.
Velkor::XMLNode parse(const std::wstring& text) {
    Velkor::XMLNode root;
    EXPECT_TRUE(Velkor::loadXMLNode(root, text, 1));
    return root;
}

// Each test gets the profile store pointed at a file in its own temporary folder. The store is a
// singleton, so its state would otherwise run from one test into the next; SetUp and TearDown mark
// the span in which the pointer may be used.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time apart. Within one process
        // every test uses the same folder name, so TearDown has to empty it for the next one.
        folder = fs::temp_directory_path() / ("romme_profiles_" + std::to_string(getpid()));
        fs::create_directories(folder);
        path = folder / "profile.prf";
        store = &ProfilManagerKiv::instance();
        // The path has to be set before load, which then finds no file in the new folder. Notices
        // are cleared last, so that a flag a test checks comes from its own loads and saves.
        store->setFilePath(path.wstring());
        store->load();
        store->clearNotices();
    }
    void TearDown() override {
        // The store pointer is dead after this call; the next SetUp asks for the instance again.
        ProfilManagerKiv::destroyInstance();
        fs::remove_all(folder);
    }
    // Binary mode keeps zero bytes and line ends as given. An existing file is replaced, and the
    // stream closes on return, so the bytes are on hand for a load that follows directly.
    void writeBytes(const fs::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    // A file that is missing reads as an empty string, so comparing the result with non-empty
    // bytes also proves that the file exists.
    std::string readBytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path folder, path;
    ProfilManagerKiv* store = nullptr;
};
} // namespace

TEST(Profiles, AttributeOrderIsTheFileFormat) {
    ProfilKiv profile(L"Jana");
    Velkor::XMLNode element(L"PROFIL");
    profile.writeToXml(element);
    // The literals are joined by the compiler, so each piece but the last must end in a blank or
    // two names would run together. A new attribute has to be entered here at the very place where
    // writeToXml puts it.
    const std::wstring golden =
        L"NAME GESPIELTE_SPIELE GEWONNEN STRAFPUNKTE DAUER E_SPIELER_ANZ_HUMAN E_SPIELER_ANZ_CPU "
        L"E_SPIELER1_NAME_HUMAN E_SPIELER2_NAME_HUMAN E_SPIELER3_NAME_HUMAN E_SPIELER1_NAME_CPU E_SPIELER2_NAME_CPU "
        L"E_SPIELER3_NAME_CPU GAMEPARAMS_SOLO_ANZ_JOKER GAMEPARAMS_SOLO_ANZ_DECKS GAMEPARAMS_SOLO_MIN_SIZE_STAPEL_TISCH "
        L"GAMEPARAMS_SOLO_MIN_PUNKTE_FUER_RAUS GAMEPARAMS_SOLO_ANZ_STARTKARTEN GAMEPARAMS_SOLO_USE_JOKER_AT_START "
        L"GAMEPARAMS_SOLO_SPIELEROEFFNER GAMEPARAMS_SOLO_JOKER_ABWERFEN_ERLAUBT "
        L"GAMEPARAMS_SOLO_MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT GAMEPARAMS_SOLO_AUFEINANDERFOLGENDE_JOKER_ERLAUBT "
        L"GAMEPARAMS_SOLO_ERSTMELDUNG_MIT_EINEM_STAPEL GAMEPARAMS_SOLO_SEQUENZEN_BEGRENZT GAMEPARAMS_SOLO_ASS_MODUS "
        L"GAMEPARAMS_SOLO_ASS_HOCHWERT GAMEPARAMS_SOLO_ASS_UM_DIE_ECKE_NIEDRIG GAMEPARAMS_SOLO_KI_DIFFICULTY "
        L"GAMEPARAMS_ONLINE_ANZ_JOKER GAMEPARAMS_ONLINE_ANZ_DECKS GAMEPARAMS_ONLINE_MIN_SIZE_STAPEL_TISCH "
        L"GAMEPARAMS_ONLINE_MIN_PUNKTE_FUER_RAUS GAMEPARAMS_ONLINE_ANZ_STARTKARTEN GAMEPARAMS_ONLINE_USE_JOKER_AT_START "
        L"GAMEPARAMS_ONLINE_SPIELEROEFFNER GAMEPARAMS_ONLINE_JOKER_ABWERFEN_ERLAUBT "
        L"GAMEPARAMS_ONLINE_MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT GAMEPARAMS_ONLINE_AUFEINANDERFOLGENDE_JOKER_ERLAUBT "
        L"GAMEPARAMS_ONLINE_ERSTMELDUNG_MIT_EINEM_STAPEL GAMEPARAMS_ONLINE_SEQUENZEN_BEGRENZT "
        L"GAMEPARAMS_ONLINE_ASS_MODUS GAMEPARAMS_ONLINE_ASS_HOCHWERT GAMEPARAMS_ONLINE_ASS_UM_DIE_ECKE_NIEDRIG "
        L"GAMEPARAMS_ONLINE_MP_MAX_TIME_PER_PLAYER GAMEPARAMS_ONLINE_MP_COMPABILITY_MODE "
        L"KARTENSET DECKBLATT KARTENANORDNUNG SOUND MUSIC SCHATTEN BG AUTOLAYOUTCARDS";
    std::wstring written;
    for (const std::wstring& name : attributeNames(element))
        written += (written.empty() ? L"" : L" ") + name;
    EXPECT_EQ(written, golden);
    EXPECT_EQ(element.findAttribute(L"DAUER")->getValue(), L"0");
    // the keys a saved profile is checked for are those it is saved with
    std::vector<std::wstring> expected = expectedProfileKeys();
    // The name is not among the keys expectedProfileKeys lists, so it is added by hand. Both lists
    // are then sorted, since only their content counts here; a key written twice still fails,
    // because the lengths differ.
    expected.push_back(L"NAME");
    std::vector<std::wstring> names = attributeNames(element);
    std::sort(expected.begin(), expected.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(expected, names);
}

// Writes a profile, reads it back and writes it again. The two trees would also match if the first
// write had already lost a value, so two of the changed fields are checked directly as well.
TEST(Profiles, RoundTripAndClamping) {
    ProfilKiv profile(L"Jana");
    profile.soloParams.ANZ_JOKER = 3;
    profile.soloParams.ASS_HOCHWERT = 15;
    profile.onlineParams.MP_MAX_TIME_PER_PLAYER = 90;
    profile.setCpuName(2, L"Ute");
    profile.setBG(7);
    profile.addDauer(3725.9);
    Velkor::XMLNode element(L"PROFIL");
    profile.writeToXml(element);
    ProfilKiv again(element);
    Velkor::XMLNode second(L"PROFIL");
    again.writeToXml(second);
    EXPECT_TRUE(element.sameTree(second));
    EXPECT_EQ(again.soloParams.ASS_HOCHWERT, 15);
    EXPECT_EQ(again.getCpuName(2), L"Ute");

    // Each value lies outside what its field takes. BG is above the signed 32-bit range: wrapped
    // it would be -294967296 and end at 0, while the expected 9 shows that it was seen as too
    // large. DAUER is not a number, which slips through plain less-than and greater-than checks,
    // and must become 0. ASS_HOCHWERT 13 lies between 11 and 15, both of which are accepted, and
    // falls to 11.
    const Velkor::XMLNode edited = parse(
        L"<PROFIL NAME=\"X\" GAMEPARAMS_SOLO_ANZ_DECKS=\"9\" GAMEPARAMS_SOLO_ANZ_JOKER=\"-4\" "
        L"GAMEPARAMS_SOLO_ANZ_STARTKARTEN=\"500\" GAMEPARAMS_ONLINE_ANZ_STARTKARTEN=\"1\" BG=\"4000000000\" "
        L"KARTENSET=\"12\" DECKBLATT=\"-1\" SOUND=\"300\" MUSIC=\"-5\" GAMEPARAMS_SOLO_ASS_HOCHWERT=\"13\" "
        L"GAMEPARAMS_SOLO_ASS_MODUS=\"7\" GAMEPARAMS_ONLINE_SPIELEROEFFNER=\"3\" E_SPIELER_ANZ_CPU=\"0\" "
        L"GAMEPARAMS_ONLINE_MP_MAX_TIME_PER_PLAYER=\"99999\" DAUER=\"nan\" GEWONNEN=\"-3\"></PROFIL>");
    ProfilKiv clamped(edited);
    EXPECT_EQ(clamped.soloParams.ANZ_DECKS, 2);
    EXPECT_EQ(clamped.soloParams.ANZ_JOKER, 0);
    EXPECT_EQ(clamped.soloParams.ANZ_STARTKARTEN, 20);
    EXPECT_EQ(clamped.onlineParams.ANZ_STARTKARTEN, 5);
    EXPECT_EQ(clamped.getBG(), 9u);
    EXPECT_EQ(clamped.getKartenset(), 6);
    EXPECT_EQ(clamped.getDeckblatt(), 0);
    EXPECT_EQ(clamped.getSound(), 100);
    EXPECT_EQ(clamped.getMusic(), 0);
    EXPECT_EQ(clamped.soloParams.ASS_HOCHWERT, 11);
    EXPECT_EQ(clamped.soloParams.ASS_MODUS, 2);
    EXPECT_EQ(clamped.onlineParams.SPIELEROEFFNER, 2);
    EXPECT_EQ(clamped.getCpuCount(), 1);
    EXPECT_EQ(clamped.onlineParams.MP_MAX_TIME_PER_PLAYER, 600);
    EXPECT_EQ(clamped.getDauer(), 0.0);
    EXPECT_EQ(clamped.getGewonnen(), 0);
}

TEST(Profiles, NamesLoseMarkupCharacters) {
    // The quote, both angle brackets, the bar and the control character go, the letters between
    // them stay, which leaves "Abc". These marks delimit attributes, elements and text in the
    // file. A player name set later passes the same filter, which also drops the line break.
    ProfilKiv profile(L"A\"<b>|c\x01");
    EXPECT_EQ(profile.getName(), L"Abc");
    profile.setHumanName(0, L"Eva\n\"Q\"");
    EXPECT_EQ(profile.getHumanName(0), L"EvaQ");
}

// "=" and the other characters the name field lets through are read back as
// saved, and a store of such profiles reads with nothing refused.
TEST(Profiles, NamesWithEqualsSignsReadBackAsSaved) {
    Velkor::XMLNode root(L"PROFILE");
    for (const wchar_t* name : {L"a=b", L"=", L"x = y == z", L"Jörg&Co"}) {
        ProfilKiv profile(name);
        auto* element = new Velkor::XMLNode(L"PROFIL");
        profile.writeToXml(*element);
        root.addChild(element);
    }
    Velkor::XMLNode read;
    // Goes through the bytes of a whole file, not just the tree, so that encoding and parsing take
    // part. Both checks are fatal because the lines below dereference children 0 and 2.
    ASSERT_EQ(Velkor::checkMarkupFile(Velkor::markupFileBytes(root), L"PROFILE", read), Velkor::UserFileContent::Whole);
    ASSERT_EQ(read.countChildren(L"PROFIL"), 4);
    EXPECT_EQ(ProfilKiv(*read.findChild(L"PROFIL", 0)).getName(), L"a=b");
    EXPECT_EQ(ProfilKiv(*read.findChild(L"PROFIL", 2)).getName(), L"x = y == z");
    EXPECT_TRUE(refusedProfileValues(read).empty());
}

// Only PROFIL elements are read: any other element or text in the file, or
// inside a profile, would be gone after the next save, so each is refused.
TEST(Profiles, ElementsAndTextNoVersionWritesAreRefused) {
    const struct {
        const wchar_t* text;
        const wchar_t* logged; // empty: nothing refused
    } cases[] = {
        {L"<PROFILE><PROFIL NAME=\"Erika\"/><PROFIL NAME=\"Berta\"/></PROFILE>", L""},
        {L"<PROFILE><PROFIL NAME=\"Erika\"/><PROFXL NAME=\"Berta\"/></PROFILE>", L"element PROFXL unknown"},
        {L"<PROFILE><PROFIL NAME=\"Erika\"><PROFIL NAME=\"Berta\"/></PROFIL></PROFILE>",
         L"profile 1 element PROFIL unknown"},
        {L"<PROFILE><PROFIL NAME=\"Erika\"> \"|Berta|\" </PROFIL></PROFILE>", L"profile 1 value \"Berta\" unknown"},
        {L"<PROFILE> \"|Berta|\" <PROFIL NAME=\"Erika\"/></PROFILE>", L"value \"Berta\" unknown"},
    };
    for (const auto& c : cases) {
        const Velkor::XMLNode file = parse(c.text);
        // The parsed node may be a nameless holder around the real root element or that element
        // itself; both forms are brought to the PROFILE element, which refusedProfileValues is
        // given.
        const Velkor::XMLNode& root = file.name.empty() && !file.children.empty() ? *file.children.front() : file;
        ASSERT_EQ(root.name, L"PROFILE");
        std::wstring lines;
        // The line break added to each line lets the search below demand that a message ends where
        // the expected text ends. Profiles are counted from 1 in these messages.
        for (const std::wstring& line : refusedProfileValues(root)) lines += line + L"\n";
        // A row without an expected message demands that nothing at all is reported; the other
        // rows only need their message to be among the lines.
        if (!*c.logged) EXPECT_EQ(lines, L"") << Velkor::wideToUtf8(c.text);
        else EXPECT_NE(lines.find(std::wstring(c.logged) + L"\n"), std::wstring::npos) << Velkor::wideToUtf8(lines);
    }
}

TEST(Profiles, Statistics) {
    // The placeholders take, in this order, the name, minutes and seconds, rounds played, rounds
    // won, the share won and the penalty points. A text with another order would put the values in
    // the wrong places.
    Velkor::XMLNode textNode = parse(L"<TEXT NAME=\"STATISTIKEN\">\"|%s %d:%d %d %d %d%% %d|\"</TEXT>");
    Velkor::Text format(textNode);
    ProfilKiv profile(L"Jana");
    // With no round played the share won must come out as 0, without a division by zero.
    EXPECT_EQ(profile.formatStatistik(format), L"Jana 0:0 0 0 0% 0");
    for (int i = 0; i < 3; ++i)
        profile.addGespieltesSpiel();
    profile.addGewonnenesSpiel();
    profile.addStrafpunkte(48);
    profile.addDauer(3725.9);
    // 3725.9 seconds are 62 full minutes, or 3720 seconds, and 5 more; the fraction is dropped and
    // the seconds get no leading zero. One of three rounds gives 33 per cent.
    EXPECT_EQ(profile.formatStatistik(format), L"Jana 62:5 3 1 33% 48");
    profile.addGewonnenesSpiel(); // 2 of 3 rounds rounds to the nearest per cent
    EXPECT_EQ(profile.formatStatistik(format), L"Jana 62:5 3 2 67% 48");
}

TEST_F(ProfileFiles, SaveLoadAndActiveProfile) {
    auto* first = new ProfilKiv(L"Jana");
    auto* second = new ProfilKiv(L"Jana");
    auto* third = new ProfilKiv(L"Olaf");
    store->addProfil(first);
    store->addProfil(second);
    store->addProfil(third);
    // The first profile added becomes active without a call to setActiveProfil.
    EXPECT_EQ(store->getActiveProfil(), first);
    // Notes the signals in the order they arrive. Only "p" or "0" is kept for each pointer, so the
    // events tell whether there was a profile, not which one. Deriving from has_slots is what lets
    // sigslot connect it, and cuts the connection when this local object goes before the store
    // does.
    struct Recorder : sigslot::has_slots {
        std::vector<std::string> events;
        void onActive(ProfilKiv* from, ProfilKiv* to) {
            events.push_back("active " + std::string(from ? "p" : "0") + (to ? "p" : "0"));
        }
        void onList() { events.push_back("list"); }
    } recorder;
    store->activeChanged.connect(&recorder, &Recorder::onActive);
    store->listChanged.connect(&recorder, &Recorder::onList);
    store->setActiveProfil(third);
    // Choosing the profile that is already active still sends the signal, hence two equal events.
    // Removing it then reports the loss of the active profile first and the changed list second.
    store->setActiveProfil(third);
    store->removeProfil(third);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"active pp", "active pp", "active p0", "list"}));
    // The removal left no profile active, so one is chosen before saving. After load the old
    // pointers must not be used; the profiles are fetched from the store again.
    store->setActiveProfil(second);
    ASSERT_TRUE(store->save());
    store->load();
    ASSERT_EQ(store->getProfilCount(), 2);
    EXPECT_EQ(store->getActiveProfil(), store->getProfil(0)); // the first of two equal names
    EXPECT_FALSE(store->wasFileSetAside());
}

TEST_F(ProfileFiles, DamagedFileIsSetAsideAndNeverSavedOver) {
    // Cut short: what was read is used and a copy lies beside; not markup: moved aside.
    const std::string cut = std::string("\xFF\xFE<\0P\0R\0O\0F\0I\0L\0E\0>\0<\0P\0R\0", 26);
    // The cut text is UTF-16 with a byte order mark: 2 bytes and 12 characters of 2 bytes make 26.
    // The length is passed because the text holds zero bytes. In each row, aside is the ending of
    // the copy's name and stays tells whether the original remains. The order of the rows matters:
    // the second gets ".broken1" because the first has taken ".broken".
    const struct {
        std::string bytes;
        const char* aside;
        bool stays;
    } cases[] = {{cut, ".broken", true}, {std::string("\x00\x01\x02", 3), ".broken1", false}};
    for (const auto& c : cases) {
        writeBytes(path, c.bytes);
        store->load();
        EXPECT_EQ(store->getProfilCount(), 0);
        EXPECT_TRUE(store->wasFileSetAside());
        EXPECT_EQ(readBytes(path.string() + c.aside), c.bytes);
        EXPECT_EQ(fs::exists(path), c.stays);
        // Without this the second round could pass on the flag left by the first.
        store->clearNotices();
    }
    // The first copy was not replaced by the second.
    EXPECT_EQ(readBytes(path.string() + ".broken"), cut);
    // a save now writes a fresh file, the damaged one stays aside
    store->addProfil(new ProfilKiv(L"Neu"));
    EXPECT_TRUE(store->save());
    EXPECT_TRUE(fs::exists(path));
}

// Every name beside it taken by earlier copies: the damaged file stays, no copy
// is replaced, and nothing is saved over it in this run.
TEST_F(ProfileFiles, ADamagedFileThatCannotBeSetAsideIsNeverSavedOver) {
    // Takes ".broken" for number 0 and ".broken1" to ".broken999" for the rest, a thousand names
    // in all. Each file holds its own number, so a replaced copy would show; the first and the
    // last are checked at the end.
    for (int number = 0; number < 1000; ++number)
        writeBytes(path.string() + ".broken" + (number ? std::to_string(number) : ""), "copy " + std::to_string(number));
    const std::string garbage = "no markup at all";
    writeBytes(path, garbage);
    store->load();
    EXPECT_TRUE(store->wasFileKeptUnread());
    store->addProfil(new ProfilKiv(L"Neu"));
    EXPECT_FALSE(store->save());
    EXPECT_TRUE(store->didSaveFail());
    EXPECT_EQ(readBytes(path), garbage);
    EXPECT_EQ(readBytes(path.string() + ".broken"), "copy 0");
    EXPECT_EQ(readBytes(path.string() + ".broken999"), "copy 999");
}

TEST_F(ProfileFiles, FailedSaveKeepsTheOldFileAndIsReported) {
    store->addProfil(new ProfilKiv(L"Jana"));
    ASSERT_TRUE(store->save());
    const std::string before = readBytes(path);
    // the temporary file cannot be made: a folder holds its name
    const fs::path blocker = path.string() + ".tmp" + std::to_string(getpid());
    fs::create_directories(blocker / "inside");
    store->addProfil(new ProfilKiv(L"Olaf"));
    // The result is kept so that the blocker can be removed before anything is checked.
    const bool saved = store->save();
    fs::remove_all(blocker);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(store->didSaveFail());
    EXPECT_EQ(readBytes(path), before);
    Velkor::XMLNode root;
    bool exists = false;
    EXPECT_TRUE(readWholeMarkupFile(path.wstring(), root, exists));
}

TEST(Names, MergeTable) {
    NamenManagerKiv& names = NamenManagerKiv::instance();
    // The name lists belong to a singleton shared by the whole test program, so they are emptied
    // here and again at the end.
    names.clear();
    EXPECT_EQ(names.getCpuName(3), L"Noname"); // empty lists answer a random name
    // Three computer names are asked for but two are given, so the third is drawn at random from
    // the first names; the check below therefore allows either. The human list is already full.
    names.read(parse(L"<NAMEN ANZ_NAMEN_CPU=\"3\" ANZ_NAMEN_HUMAN=\"3\"><VORNAMEN>\"|Ida|\" \"|Ole|\"</VORNAMEN>"
                     L"<NAMEN_CPU>\"|Rita|\" \"|Bo|\"</NAMEN_CPU><NAMEN_HUMAN>\"|Ann|\" \"|Ben|\" \"|Cem|\"</NAMEN_HUMAN></NAMEN>"));
    ASSERT_EQ(names.getCpuNames().size(), 3u);
    EXPECT_TRUE(names.getCpuNames()[2] == L"Ida" || names.getCpuNames()[2] == L"Ole");
    // An index past the end wraps around: 4 modulo 3 is 1, the second name.
    EXPECT_EQ(names.getCpuName(4), L"Bo");

    // This text gives no counts, so the three asked for by the earlier read still hold. The
    // control character is dropped from the name.
    names.read(parse(L"<NAMEN><NAMEN_HUMAN>\"|Zoe\x01|\"</NAMEN_HUMAN></NAMEN>"));
    ASSERT_EQ(names.getHumanNames().size(), 3u); // the user's one name, topped up again
    EXPECT_EQ(names.getHumanName(0), L"Zoe");
    names.setHumanName(2, L"Uwe");
    names.setHumanName(9, L"Nobody");
    EXPECT_EQ(names.getHumanName(2), L"Uwe");

    Velkor::XMLNode written(L"NAMEN");
    names.write(written);
    // Copies, not references, since the lists are cleared before they are compared.
    const auto cpu = names.getCpuNames();
    const auto human = names.getHumanNames();
    names.clear();
    // With names and counts both cleared, a file that gives neither must not fill anything up. It
    // also shows that the names found after the next read come from the written node.
    names.read(parse(L"<NAMEN></NAMEN>"));
    EXPECT_TRUE(names.getCpuNames().empty());
    names.read(written);
    EXPECT_EQ(names.getCpuNames(), cpu);
    EXPECT_EQ(names.getHumanNames(), human);

    // A huge count in a file must not make the list grow to match; it stays at 100 names or fewer.
    names.read(parse(L"<NAMEN ANZ_NAMEN_CPU=\"4000000000\"></NAMEN>"));
    EXPECT_LE(names.getCpuNames().size(), 100u);
    names.clear();
}
