// Damaged user files through the program's real start and exit on its packed
// data: for each of Rommé's own files and each kind of damage, what the user
// is told, what is logged, what is left on disk and the exit status.
#include "AppFixture.h"

#include "ClientIdentity.h"
#include "UserFile.h"

#include <cerrno>
#include <sys/stat.h>

namespace RommeAppTest {

namespace {

namespace fs = std::filesystem;

// Crosses four user files with kinds of damage into test cases and runs the whole program once for
// each. The test writes an intact folder, then one switch damages the disk or prepares new bytes,
// and a second one edits values in the file's text. The prepared bytes are written, the program
// runs with logging on, and its menu and notice are taken while it is up. Log, exit status and
// folder are compared only after it has ended. The writer hook and the logger are shared by the
// process, so they must be reset after each run.
struct UserFileKind {
    const char* name;      // in the user folder
    const wchar_t* root;   // markup root; null for the id file
    std::string marker;    // a piece of the intact content that survives a save (the names follow the profile)
    bool savedAtExit;      // the id file is only written when it must be made
};

// 100 characters, so the Truncated case leaves 50 fours. It has to stand before kFiles, whose last
// row copies it while the file's globals are initialised in order.
const std::string kId = std::string(60, '4') + std::string(40, '2');

// allCases picks the profile by index 0 and the config by index 1, and each Case points into this
// array, so the order of the first two rows matters.
const UserFileKind kFiles[] = {
    {"profile.prf", L"PROFILE", "Erika", true},
    {"config.cfg", L"MyEngineParams", "ENG", true},
    {"Namen.nam", L"NAMEN", "NAMEN_CPU", true},
    {"_2mm3x.g", nullptr, kId, false},
};

// The first eight kinds, up to FullDisk, run against each file, the others against a single one. A
// new kind runs only when allCases reaches it, and needs a name in damageName and its branches in
// the test's switches.
enum class Damage {
    Intact,
    Unreadable,
    FolderInPlace,
    Truncated,
    AllZeros,
    Garbage,
    LeftoverTemporaries,
    FullDisk,
    // whole markup, but a value the next save would write changed (profile.prf)
    UnreadableValue,
    MissingValue,
    DamagedName,
    ValueOutOfRange,
    // a setting's, a name's and a rule's key damaged
    DamagedSettingKey,
    DamagedNameKey,
    DamagedRuleKey,
    MissingRuleKey,
    // a profile's element name damaged: the whole profile would be lost (profile.prf)
    DamagedProfileElement,
    // a setting's key, value and section name damaged (config.cfg)
    DamagedConfigKey,
    DamagedConfigValue,
    DamagedConfigSection,
};
// These edits look for text that only profile.prf holds. The list has two uses: it creates the
// cases and, through isValueDamage, makes the test expect a notice.
const Damage kValueDamages[] = {Damage::UnreadableValue,   Damage::MissingValue,   Damage::DamagedName,
                                Damage::ValueOutOfRange,   Damage::DamagedSettingKey, Damage::DamagedNameKey,
                                Damage::DamagedRuleKey,    Damage::MissingRuleKey, Damage::DamagedProfileElement};
// The same for text found only in config.cfg.
const Damage kConfigValueDamages[] = {Damage::DamagedConfigKey, Damage::DamagedConfigValue,
                                      Damage::DamagedConfigSection};
bool isValueDamage(Damage damage) {
    return std::find(std::begin(kValueDamages), std::end(kValueDamages), damage) != std::end(kValueDamages) ||
           std::find(std::begin(kConfigValueDamages), std::end(kConfigValueDamages), damage) !=
               std::end(kConfigValueDamages);
}

struct Case {
    // Points into kFiles, which lives as long as the program, so copies of a Case stay valid.
    const UserFileKind* file;
    Damage damage;
};

// The result becomes part of a test's name, so it must be unique and made of letters, digits or
// underscores. The switch has no default, which lets a compiler warn about a kind without a name.
std::string damageName(Damage damage) {
    switch (damage) {
    case Damage::Intact: return "Intact";
    case Damage::Unreadable: return "Unreadable";
    case Damage::FolderInPlace: return "FolderInPlace";
    case Damage::Truncated: return "Truncated";
    case Damage::AllZeros: return "AllZeros";
    case Damage::Garbage: return "Garbage";
    case Damage::LeftoverTemporaries: return "LeftoverTemporaries";
    case Damage::FullDisk: return "FullDisk";
    case Damage::UnreadableValue: return "UnreadableValue";
    case Damage::MissingValue: return "MissingValue";
    case Damage::DamagedName: return "DamagedName";
    case Damage::ValueOutOfRange: return "ValueOutOfRange";
    case Damage::DamagedSettingKey: return "DamagedSettingKey";
    case Damage::DamagedNameKey: return "DamagedNameKey";
    case Damage::DamagedRuleKey: return "DamagedRuleKey";
    case Damage::MissingRuleKey: return "MissingRuleKey";
    case Damage::DamagedProfileElement: return "DamagedProfileElement";
    case Damage::DamagedConfigKey: return "DamagedConfigKey";
    case Damage::DamagedConfigValue: return "DamagedConfigValue";
    case Damage::DamagedConfigSection: return "DamagedConfigSection";
    }
    return "";
}

// Gives 4 files times 8 common kinds, then 9 for the profile and 3 for the config: 44 cases.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    // Taken by reference, because the address stored in the case must be that of the array element
    // and not of a loop copy.
    for (const UserFileKind& file : kFiles)
        for (Damage damage : {Damage::Intact, Damage::Unreadable, Damage::FolderInPlace, Damage::Truncated,
                              Damage::AllZeros, Damage::Garbage, Damage::LeftoverTemporaries, Damage::FullDisk})
            cases.push_back({&file, damage});
    for (Damage damage : kValueDamages) cases.push_back({&kFiles[0], damage});
    for (Damage damage : kConfigValueDamages) cases.push_back({&kFiles[1], damage});
    return cases;
}

// A file that cannot be read yields a visible marker text, so a failed comparison tells it apart
// from an empty file.
std::string readBytes(const std::string& path) {
    std::string bytes;
    return Velkor::UserFile::readAll(path, bytes) == Velkor::UserFileRead::Read ? bytes : std::string("<unread>");
}

// The file as text: UTF-16 markup decoded, anything else as it is.
std::string readText(const std::string& path) {
    const std::string bytes = readBytes(path);
    return wideToUtf8(decodeMarkupBytes(bytes.data(), bytes.size()));
}

// Applies the program's own checks: the id test for the file without a root, otherwise a parse
// that must find the expected root element. The parsed tree is dropped, only the verdict counts.
bool readsWhole(const UserFileKind& file, const std::string& path) {
    const std::string bytes = readBytes(path);
    if (!file.root) return isClientId(bytes);
    XMLNode root;
    return checkMarkupFile(bytes, file.root, root) == UserFileContent::Whole;
}

class DamagedFolder : public AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    // The base fixture goes first because it provides dir. Without the archive the test is
    // skipped. Both spellings of the loose data folder are removed, so that dir offers only the
    // packed archive.
    void SetUp() override {
        AppFixture::SetUp();
        const std::string archive = CG_BINARY_DIR "/bin/romme/romme.gob";
        if (!fs::exists(archive)) GTEST_SKIP() << "built without data";
        fs::remove_all(dir + "/data");
        fs::remove_all(dir + "/Data");
        fs::copy_file(archive, dir + "/romme.gob");
    }
    // Repeats the resets of the test body in case an exception leaves it early. The FullDisk
    // writer refers to a local variable of the body and must not outlive it.
    void TearDown() override {
        UserFile::setWriter(nullptr);
        Logger::instance().setQuiet(true);
        Logger::instance().setFolder(L"");
        AppFixture::TearDown();
    }

    // Every file whole, as an earlier run left them.
    void writeIntactFolder() {
        fs::create_directories(userFolder);
        // Two profiles, so that Berta's element can be damaged while the active Erika survives.
        // The edits in the test also look for keys not listed here, such as E_SPIELER2_NAME_CPU,
        // which savedProfileMarkup therefore has to write.
        writeMarkup(userFolder + "/profile.prf",
                    "<PROFILE ACTIVE_PROFIL=\"Erika\">" +
                        savedProfileMarkup(L"Erika", {{L"GESPIELTE_SPIELE", L"27"}, {L"GEWONNEN", L"12"},
                                                      {L"STRAFPUNKTE", L"431"}, {L"DAUER", L"5400"},
                                                      {L"SOUND", L"35"}}) +
                        savedProfileMarkup(L"Berta", {{L"GESPIELTE_SPIELE", L"3"}}) + "</PROFILE>");
        // RELAY_PORT and SOUNDINITPARAMS are what the three config edits search for, and ENG is
        // the marker looked for after the save.
        writeMarkup(userFolder + "/config.cfg",
                    "<MyEngineParams><API_PARAMS LANG=\"ENG\" RELAY_PORT=\"4799\"/><ENGINE_PARAMS>"
                    "<SOUNDINITPARAMS SOUND_VOLUME=\"0.5\"/></ENGINE_PARAMS></MyEngineParams>");
        writeMarkup(userFolder + "/Namen.nam",
                    "<NAMEN><NAMEN_CPU> \"|Rita|\" \"|Bruno|\" \"|Hilde|\" </NAMEN_CPU></NAMEN>");
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before
        // the test reads them back.
        std::ofstream(userFolder + "/_2mm3x.g", std::ios::binary) << kId;
        // the key that proves the id
        std::ofstream(userFolder + "/relay.key", std::ios::binary) << std::string(64, '7');
    }
};

} // namespace

TEST_P(DamagedFolder, TheUserIsToldNothingIsLostAndTheExitSaysWhetherTheSaveWorked) {
    const UserFileKind& file = *GetParam().file;
    const Damage damage = GetParam().damage;
    writeIntactFolder();
    const std::string path = userFolder + "/" + file.name;
    // Must be read before any damage: Truncated and LeftoverTemporaries cut pieces from it, and
    // FullDisk compares the file with it at the end.
    const std::string intact = readBytes(path);
    // The number after .tmp is the writer's process id. This one is above the largest id Linux
    // hands out, so no such process can be alive.
    const std::string temporary = path + ".tmp999999999";
    // left by a copy aside killed half-way, and a user's own file that only looks alike
    const std::string asideTemporary = path + ".broken2.tmp999999999";
    // No process id follows .tmp here, so the clean-up has to leave the file alone.
    const std::string usersFile = path + ".broken.tmp-mine";
    // The parent process is alive during the test and is not the program itself, so it can pose as
    // another running instance.
    const std::string livingWriter = path + ".tmp" + std::to_string(getppid());
    std::string damaged; // the bytes that must be kept beside the file
    std::string earlierCopy;
    switch (damage) {
    case Damage::Intact: break;
    case Damage::Unreadable:
        // A link to itself: no user, root included, can read it.
        fs::remove(path);
        // The target is a bare file name and is resolved in the link's own folder, which makes it
        // point at itself. The same name is read back at the end.
        fs::create_symlink(file.name, path);
        break;
    case Damage::FolderInPlace:
        fs::remove(path);
        // The inner folder keeps a plain remove from succeeding, as it would on an empty folder,
        // and shows afterwards that nothing was touched.
        fs::create_directories(path + "/inside");
        break;
    // Markup loses its closing root tag this way, and the id its second half.
    case Damage::Truncated: damaged = intact.substr(0, intact.size() / 2); break;
    case Damage::AllZeros: damaged = std::string(4096, '\0'); break;
    case Damage::Garbage:
        damaged = "\x89PNG\r\n\x1a\n garbage \xff\xfe<";
        // A copy from an earlier damage stays as it is.
        earlierCopy = "an earlier copy";
        // With .broken taken, the new copy must go to .broken1.
        std::ofstream(path + ".broken", std::ios::binary) << earlierCopy;
        break;
    case Damage::LeftoverTemporaries:
        std::ofstream(temporary, std::ios::binary) << intact.substr(0, 7);
        std::ofstream(asideTemporary, std::ios::binary) << intact.substr(0, 7);
        std::ofstream(usersFile, std::ios::binary) << "mine";
        // Another instance that is still writing keeps its temporary.
        std::ofstream(livingWriter, std::ios::binary) << intact.substr(0, 7);
        break;
    case Damage::FullDisk:
        // The id file is written only when it must be made.
        if (!file.savedAtExit) fs::remove(path);
        // Only the file under test fails. The others are written normally, so a bad exit status
        // can come from this file alone.
        UserFile::setWriter([&](const std::string& target, const std::string& bytes) {
            if (target != path) return writeFileAtomically(target, bytes);
            errno = ENOSPC;
            return false;
        });
        break;
    case Damage::UnreadableValue:
    case Damage::MissingValue:
    case Damage::DamagedName:
    case Damage::ValueOutOfRange:
    case Damage::DamagedSettingKey:
    case Damage::DamagedNameKey:
    case Damage::DamagedRuleKey:
    case Damage::MissingRuleKey:
    case Damage::DamagedProfileElement:
    case Damage::DamagedConfigKey:
    case Damage::DamagedConfigValue:
    case Damage::DamagedConfigSection: break; // values are damaged below, in the file as written
    }
    // Returns the edited text as UTF-8 and leaves the file as it is. Only the first match is
    // changed. If the text is not found, replace throws std::out_of_range, so a case cannot go on
    // with an undamaged file.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = readText(path);
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    switch (damage) {
    case Damage::UnreadableValue: damaged = replaced("GESPIELTE_SPIELE=\"27\"", "GESPIELTE_SPIELE=\"2x7\""); break;
    case Damage::MissingValue: damaged = replaced(" STRAFPUNKTE=\"431\"", ""); break;
    case Damage::DamagedName: damaged = replaced("GEWONNEN=", "GEWONNXN="); break;
    case Damage::ValueOutOfRange: damaged = replaced("STRAFPUNKTE=\"431\"", "STRAFPUNKTE=\"-431\""); break;
    case Damage::DamagedSettingKey: damaged = replaced("SOUND=\"35\"", "SOUNX=\"35\""); break;
    case Damage::DamagedNameKey: damaged = replaced("E_SPIELER2_NAME_CPU=", "E_SPIELER2_NAME_CPX="); break;
    case Damage::DamagedRuleKey: damaged = replaced("GAMEPARAMS_SOLO_ANZ_JOKER=", "GAMEPARAMS_SOLO_ANZ_JOKEX="); break;
    // The leading blank goes too, so just the attribute disappears and the markup stays well
    // formed.
    case Damage::MissingRuleKey: damaged = replaced(" GAMEPARAMS_ONLINE_ASS_MODUS=\"2\"", ""); break;
    case Damage::DamagedProfileElement: damaged = replaced("<PROFIL NAME=\"Berta\"", "<PROFXL NAME=\"Berta\""); break;
    case Damage::DamagedConfigKey: damaged = replaced("RELAY_PORT=", "RELAX_PORT="); break;
    case Damage::DamagedConfigValue: damaged = replaced("RELAY_PORT=\"4799\"", "RELAY_PORT=\"47x99\""); break;
    case Damage::DamagedConfigSection: damaged = replaced("<SOUNDINITPARAMS", "<SOUNDINITPARAMX"); break;
    default: break;
    }
    // Comes after both switches because replaced still needs the intact file. An empty string
    // means that the case damages no content, and the file is left alone.
    if (!damaged.empty()) std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    const std::string aside = path + (damage == Damage::Garbage ? ".broken1" : ".broken");

    Logger::instance().setQuiet(false);
    std::wstring notice;
    std::wstring menu;
    // Menu and notice are copied out while the program runs, since the windows are only there to
    // ask before it ends. The return value is the exit status.
    const int code = runProgram([&](QuendalRommeKiv&) {
        pass(3);
        menu = activeMenu();
        notice = labelText(L"MPGO_Label");
    });
    Logger::instance().setQuiet(true);
    UserFile::setWriter(nullptr);
    const std::string log = readFile(userFolder + "/logs/logfile.log");
    const std::string shown = wideToUtf8(notice);

    // On screen: a notice over the first menu names the file and where its copy went.
    const bool told = damage == Damage::Unreadable || damage == Damage::FolderInPlace ||
                      damage == Damage::Truncated || damage == Damage::AllZeros || damage == Damage::Garbage ||
                      isValueDamage(damage);
    // Intact, LeftoverTemporaries and FullDisk must not bring up the notice. A full disk shows in
    // the log and, for files saved at exit, in the exit status.
    if (told) {
        EXPECT_EQ(menu, L"GENERALOKMENU");
        EXPECT_NE(shown.find(file.name), std::string::npos) << shown;
        // Nothing could be copied aside here, so the notice gives the reason instead of a copy's
        // name. Both languages are accepted because the damaged file may be config.cfg, which
        // holds LANG.
        if (damage == Damage::Unreadable || damage == Damage::FolderInPlace)
            EXPECT_TRUE(shown.find("Nicht lesbar") != std::string::npos || shown.find("Cannot be read") != std::string::npos)
                << shown;
        else
            EXPECT_NE(shown.find(fs::path(aside).filename().string()), std::string::npos) << shown;
    } else {
        EXPECT_NE(menu, L"GENERALOKMENU") << shown;
    }

    // Logged, by default, in the user folder.
    const char* logged = "";
    switch (damage) {
    case Damage::Intact: EXPECT_EQ(log.find("ERROR"), std::string::npos) << log; break;
    case Damage::Unreadable:
    case Damage::FolderInPlace: logged = "cannot be read"; break;
    // Markup without its end is recognised as cut, while half an id is just not a valid id.
    case Damage::Truncated: logged = file.root ? "cut short" : "is damaged"; break;
    case Damage::AllZeros:
    case Damage::Garbage: logged = "is damaged"; break;
    case Damage::LeftoverTemporaries: logged = "interrupted save"; break;
    case Damage::FullDisk: logged = file.savedAtExit ? "failed" : "cannot be written"; break;
    // Reading stops at the x, so 2x7 would become 2.
    case Damage::UnreadableValue: logged = "GESPIELTE_SPIELE=\"2x7\" would be saved as \"2\""; break;
    case Damage::MissingValue: logged = "STRAFPUNKTE missing"; break;
    case Damage::DamagedName: logged = "GEWONNEN missing"; break;
    case Damage::ValueOutOfRange: logged = "STRAFPUNKTE=\"-431\" would be saved as \"0\""; break;
    case Damage::DamagedSettingKey: logged = "SOUND missing"; break;
    case Damage::DamagedNameKey: logged = "E_SPIELER2_NAME_CPU missing"; break;
    case Damage::DamagedRuleKey: logged = "GAMEPARAMS_SOLO_ANZ_JOKER missing"; break;
    case Damage::MissingRuleKey: logged = "GAMEPARAMS_ONLINE_ASS_MODUS missing"; break;
    case Damage::DamagedProfileElement: logged = "element PROFXL unknown"; break;
    // In the config the unknown name itself is reported, where a damaged profile key is reported
    // as the proper key missing.
    case Damage::DamagedConfigKey: logged = "RELAX_PORT=\"4799\" unknown"; break;
    // Unlike 2x7 in the profile, the value is not cut at the x to 47.
    case Damage::DamagedConfigValue: logged = "RELAY_PORT=\"47x99\" would be saved as \"47080\""; break;
    case Damage::DamagedConfigSection: logged = "element SOUNDINITPARAMX unknown"; break;
    }
    if (*logged) {
        EXPECT_NE(log.find(logged), std::string::npos) << log;
        EXPECT_NE(log.find(file.name), std::string::npos) << log;
    }

    // The exit status: 2 when a file that is saved at exit could not be.
    const bool exitSaveFails = file.savedAtExit && (damage == Damage::Unreadable || damage == Damage::FolderInPlace ||
                                                    damage == Damage::FullDisk);
    // A truncated profile gives 0, since it is moved aside and a fresh one saved. An unreadable
    // one gives 2, since nothing may be saved over it. The id file gives 0 in every case.
    EXPECT_EQ(code, exitSaveFails ? 2 : 0);

    // On disk: nothing was saved over what could not be read, a damaged file
    // lies beside its fresh successor, and no temporary is left.
    switch (damage) {
    case Damage::Unreadable:
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(fs::read_symlink(path), fs::path(file.name));
        break;
    case Damage::FolderInPlace: EXPECT_TRUE(fs::is_directory(path + "/inside")); break;
    case Damage::FullDisk:
        // The failed save must leave the old bytes untouched. The id was removed before the run
        // and could not be made, so no file may appear.
        if (file.savedAtExit) EXPECT_EQ(readBytes(path), intact);
        else EXPECT_FALSE(fs::exists(path));
        break;
    case Damage::UnreadableValue:
    case Damage::MissingValue:
    case Damage::DamagedName:
    case Damage::ValueOutOfRange:
    case Damage::DamagedSettingKey:
    case Damage::DamagedNameKey:
    case Damage::DamagedRuleKey:
    case Damage::MissingRuleKey:
    case Damage::DamagedProfileElement:
    case Damage::DamagedConfigKey:
    case Damage::DamagedConfigValue:
    case Damage::DamagedConfigSection:
        // the copy holds the file as it was, and the values read are in use
        EXPECT_EQ(readBytes(aside), damaged);
        EXPECT_TRUE(readsWhole(file, path)) << readText(path);
        // One bad value must not cost the rest of the file.
        EXPECT_NE(readText(path).find(file.marker), std::string::npos) << readText(path);
        break;
    case Damage::Truncated:
    case Damage::AllZeros:
    case Damage::Garbage:
        EXPECT_EQ(readBytes(aside), damaged);
        // The marker is not looked for here, because the old content could not be used and the new
        // file need not contain it.
        EXPECT_TRUE(readsWhole(file, path)) << readText(path);
        if (!earlierCopy.empty()) EXPECT_EQ(readBytes(path + ".broken"), earlierCopy);
        break;
    case Damage::Intact:
    case Damage::LeftoverTemporaries:
        EXPECT_TRUE(readsWhole(file, path));
        EXPECT_NE(readText(path).find(file.marker), std::string::npos) << readText(path);
        break;
    }
    // The two leftovers of dead writers must be gone, the living writer's and the user's file
    // kept. Those two are then removed because their names contain .tmp, which the loop below
    // rejects.
    if (damage == Damage::LeftoverTemporaries) {
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_FALSE(fs::exists(asideTemporary));
        EXPECT_TRUE(fs::exists(livingWriter));
        EXPECT_EQ(readBytes(usersFile), "mine");
        fs::remove(usersFile);
        fs::remove(livingWriter);
    }
    for (const auto& entry : fs::directory_iterator(userFolder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedFolder, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest accepts only letters, digits and underscores, so
                             // profile.prf with Truncated becomes profile_prf_Truncated.
                             std::string name = info.param.file->name;
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_" + damageName(info.param.damage);
                         });

} // namespace RommeAppTest
