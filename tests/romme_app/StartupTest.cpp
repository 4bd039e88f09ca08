// Start-up and shutdown of the whole program: the first menu by the profiles
// found, the first profile made from the typed name, and the files written on
// the way out, also when the window closes during the intro.
#include "AppFixture.h"

#include "ProfilMenuKiv.h"
#include "SpielParamsMenuKiv.h"

#include "AppWindows.h"
#include "MyGlobals.h"
#include "UserFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace RommeAppTest {

TEST_F(AppFixture, FirstStartMakesAProfileFromTheTypedNameAndQuitWritesEveryFile) {
    std::filesystem::create_directories(userFolder);
    // A stored value that the program always overrides.
    writeMarkup(userFolder + "/config.cfg",
                "<MyEngineParams><API_PARAMS LANG=\"GER\"/><ENGINE_PARAMS><DINPUTINITPARAMS SCAN_DBL_CLICKS=\"1\"/>"
                "</ENGINE_PARAMS></MyEngineParams>");
    const int code = runProgram([&](QuendalRommeKiv& running) {
        EXPECT_EQ(activeMenu(), L"NEUES_PROFILE_MENU");
        ASSERT_NE(running.profiles().pendingProfil, nullptr);
        EXPECT_EQ(running.profiles().pendingProfil->getName(), L"Neues Profil");
        GUILabel* name = findLabel(L"NP_ProfilNameLabel");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getText(), L"Neues Profil");
        name->setText(L"Jürgen Käß");
        click(L"NP_OKButton");
        ProfilKiv* active = ProfilManagerKiv::instance().getActiveProfil();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->getName(), L"Jürgen Käß");
        EXPECT_EQ(running.profiles().pendingProfil, nullptr);
        EXPECT_EQ(running.getClientId().size(), 100u);
        click(L"B_BeendenButton");
        EXPECT_FALSE(engine().isRunning());
    });
    EXPECT_EQ(code, 0);
    XMLNode profiles;
    ASSERT_TRUE(loadXMLNode(profiles, utf8ToWide(userFolder + "/profile.prf"), 0));
    const XMLNode& root = profiles.name.empty() ? *profiles.children.front() : profiles;
    ASSERT_NE(root.findChild(L"PROFIL"), nullptr);
    EXPECT_EQ(root.findChild(L"PROFIL")->findAttribute(L"NAME")->value, L"Jürgen Käß");
    EXPECT_TRUE(std::filesystem::exists(userFolder + "/Namen.nam"));
    EXPECT_TRUE(std::filesystem::exists(userFolder + "/_2mm3x.g"));
    XMLNode config;
    ASSERT_TRUE(loadXMLNode(config, utf8ToWide(userFolder + "/config.cfg"), 0));
    const XMLNode& configRoot = config.name.empty() ? *config.children.front() : config;
    ASSERT_NE(configRoot.findChild(L"API_PARAMS"), nullptr);
    EXPECT_EQ(configRoot.findChild(L"API_PARAMS")->findAttribute(L"LANG")->value, L"GER");
    const XMLNode* engineParams = configRoot.findChild(L"ENGINE_PARAMS");
    ASSERT_NE(engineParams, nullptr);
    const XMLNode* input = engineParams->findChild(L"DINPUTINITPARAMS");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->findAttribute(L"SCAN_DBL_CLICKS")->value, L"0");
}

TEST_F(AppFixture, StoredProfilesWithoutAnActiveOneStartInTheMainMenuWithTheFirst) {
    std::filesystem::create_directories(userFolder);
    writeMarkup(userFolder + "/profile.prf",
                "<PROFILE><PROFIL NAME=\"Erika\" E_SPIELER_ANZ_CPU=\"3\" SCHATTEN=\"0\"/><PROFIL NAME=\"Max\"/></PROFILE>");
    writeMarkup(userFolder + "/config.cfg", "<MyEngineParams><API_PARAMS LANG=\"ENG\"/></MyEngineParams>");
    const int code = runProgram([&](QuendalRommeKiv& running) {
        EXPECT_EQ(activeMenu(), L"HAUPTMENU");
        ProfilKiv* active = ProfilManagerKiv::instance().getActiveProfil();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->getName(), L"Erika");
        EXPECT_EQ(running.rules().soloCpuPlayers, 3);
        EXPECT_EQ(running.profiles().pendingProfil, nullptr);
        // LANG from config.cfg: English texts.
        EXPECT_EQ(engine().getLanguageManager().getLanguageName(), L"ENG");
        EXPECT_EQ(engine().getLanguageManager().getText(L"PAUSE"), L"Paused");
    });
    EXPECT_EQ(code, 0);
}

// Closing the window during the intro is a normal end: status 0.
TEST_F(AppFixture, ClosingTheWindowDuringTheIntroStillWritesConfigAndProfiles) {
    RommeProgramOptions options;
    bool built = false;
    options.drive = [&](QuendalRommeKiv&) {
        built = true;
        return 0;
    };
    IntroVideo::setPlayerFactory([] { return std::make_unique<FakeIntroPlayer>(3); });
    platform::postQuitMessage(0);
    EXPECT_EQ(runRommeProgram("", options), 0);
    EXPECT_FALSE(built);
    EXPECT_FALSE(std::filesystem::exists(userFolder + "/Namen.nam"));
    EXPECT_TRUE(std::filesystem::exists(userFolder + "/config.cfg"));
    XMLNode profiles;
    ASSERT_TRUE(loadXMLNode(profiles, utf8ToWide(userFolder + "/profile.prf"), 0));
    const XMLNode& root = profiles.name.empty() ? *profiles.children.front() : profiles;
    EXPECT_EQ(root.name, L"PROFILE");
    EXPECT_EQ(root.findChild(L"PROFIL"), nullptr);
}

// The log is written in the user folder, which the program makes; the program
// folder of a shared install cannot be written. Without a user folder the lines
// go to stderr and no file is made anywhere, and the settings that could not
// be saved make the exit status 2.
TEST_F(AppFixture, TheLogGoesToTheUserFolderNeverToTheProgramFolder) {
    const struct {
        const char* name;
        bool userFolderPossible;
    } cases[] = {{"user folder made on the first start", true}, {"user folder impossible", false}};
    Logger& logger = Logger::instance();
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir + "/home");
        // A plain file where the user folder's parent belongs.
        if (!c.userFolderPossible) std::ofstream(dir + "/home") << "not a folder";
        logger.setQuiet(false);
        const int code = runProgram([&](QuendalRommeKiv&) { logger.write(1000, LogLevel::Info, L"running\n"); });
        logger.setQuiet(true);
        EXPECT_EQ(code, c.userFolderPossible ? 0 : 2) << c.name;
        std::ifstream log(userFolder + "/logs/logfile.log");
        const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
        if (c.userFolderPossible) {
            EXPECT_NE(text.find("running"), std::string::npos) << c.name;
            EXPECT_EQ(logger.filePath(), userFolder + "/logs/logfile.log") << c.name;
        } else {
            EXPECT_FALSE(log.is_open()) << c.name;
            EXPECT_EQ(logger.filePath(), "") << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(dir + "/logs")) << c.name;
        std::filesystem::remove_all(dir + "/home");
    }
    logger.setFolder(L"");
}

// A damaged profile file is told over the first menu, and OK leads there; a
// profile save that fails later is told as well, not only logged.
TEST_F(AppFixture, DamagedProfileFileAndAFailedSaveAreShownOnScreen) {
    std::filesystem::create_directories(userFolder);
    std::ofstream(userFolder + "/profile.prf", std::ios::binary) << std::string("\x00\x01\x02", 3);
    const int code = runProgram([&](QuendalRommeKiv&) {
        pass(3);
        EXPECT_EQ(activeMenu(), L"GENERALOKMENU");
        auto* notice = dynamic_cast<GUILabel*>(GUISystem::instance().findWindow(L"MPGO_Label"));
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(notice->getText().find(L"profile.prf.broken"), std::wstring::npos) << wideToUtf8(notice->getText());
        click(L"MPGO_OKButton");
        pass(3);
        EXPECT_EQ(activeMenu(), L"NEUES_PROFILE_MENU");
        // The user folder cannot take the temporary file: a folder holds its name.
        std::filesystem::create_directories(userFolder + "/profile.prf.tmp" + std::to_string(getpid()) + "/inside");
        click(L"NP_OKButton");
        pass(3);
        EXPECT_EQ(activeMenu(), L"GENERALOKMENU");
        EXPECT_EQ(notice->getTextId(), L"PROFIL_NICHT_GESPEICHERT");
        std::filesystem::remove_all(userFolder + "/profile.prf.tmp" + std::to_string(getpid()));
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(userFolder + "/profile.prf.broken"));
}

// Closed during its intro, a run sets a damaged profile aside that nobody saw:
// the next start tells it, and the first run's log stays beside the new one.
TEST_F(AppFixture, WhatARunClosedDuringItsIntroSetAsideIsToldAtTheNextStart) {
    std::filesystem::create_directories(userFolder);
    std::ofstream(userFolder + "/profile.prf", std::ios::binary) << std::string("\x00\x01\x02", 3);
    RommeProgramOptions options;
    IntroVideo::setPlayerFactory([] { return std::make_unique<FakeIntroPlayer>(3); });
    platform::postQuitMessage(0);
    Logger::instance().setQuiet(false);
    EXPECT_EQ(runRommeProgram("", options), 0);
    EXPECT_TRUE(std::filesystem::exists(userFolder + "/profile.prf.broken"));
    EXPECT_TRUE(std::filesystem::exists(userFolder + "/" + kUntoldNoticesFile));

    IntroVideo::setPlayerFactory([] { return std::make_unique<FakeIntroPlayer>(1); });
    resetSingletons();
    engine().resetForTests();
    std::wstring menu, notice;
    const int code = runProgram([&](QuendalRommeKiv&) {
        pass(3);
        menu = activeMenu();
        notice = labelText(L"MPGO_Label");
    });
    Logger::instance().setQuiet(true);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(menu, L"GENERALOKMENU");
    EXPECT_NE(notice.find(L"profile.prf.broken"), std::wstring::npos) << wideToUtf8(notice);
    // told once: the next start has nothing to tell
    EXPECT_FALSE(std::filesystem::exists(userFolder + "/" + kUntoldNoticesFile));
    std::ifstream previous(userFolder + "/logs/logfile.log.1");
    const std::string log{std::istreambuf_iterator<char>(previous), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find("profile.prf is damaged"), std::string::npos) << log;
    Logger::instance().setFolder(L"");
}

// A file that could not be read by a run closed during its intro is told by
// the next start as that start finds it: once while it still cannot be read,
// not at all once it reads again.
TEST_F(AppFixture, AFileThatCouldNotBeReadIsToldAsTheNextStartFindsIt) {
    const struct {
        const char* name;
        int closedStarts; // starts closed during the intro before the one that shows its menu
        bool readsAgain;
    } cases[] = {{"still unreadable after two closed starts", 2, false}, {"readable again", 1, true}};
    const std::string path = userFolder + "/profile.prf";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(userFolder);
        std::filesystem::create_directories(userFolder);
        // A link to itself: no user, root included, can read it.
        std::filesystem::create_symlink("profile.prf", path);
        for (int start = 0; start < c.closedStarts; ++start) {
            IntroVideo::setPlayerFactory([] { return std::make_unique<FakeIntroPlayer>(3); });
            platform::postQuitMessage(0);
            testing::internal::CaptureStderr(); // the exit message of the file kept unread
            runRommeProgram("", RommeProgramOptions{});
            testing::internal::GetCapturedStderr();
            IntroVideo::setPlayerFactory([] { return std::make_unique<FakeIntroPlayer>(1); });
            prepareRestart();
        }
        if (c.readsAgain) {
            std::filesystem::remove(path);
            writeProfile("Erika");
        }
        std::wstring menu, notice;
        testing::internal::CaptureStderr();
        runProgram([&](QuendalRommeKiv&) {
            pass(3);
            menu = activeMenu();
            notice = labelText(L"MPGO_Label");
        });
        testing::internal::GetCapturedStderr();
        if (c.readsAgain) {
            EXPECT_EQ(menu, L"HAUPTMENU") << wideToUtf8(notice);
        } else {
            EXPECT_EQ(menu, L"GENERALOKMENU");
            size_t named = 0;
            for (size_t at = notice.find(L"profile.prf"); at != std::wstring::npos; at = notice.find(L"profile.prf", at + 1))
                ++named;
            EXPECT_EQ(named, 1u) << wideToUtf8(notice);
        }
        EXPECT_FALSE(std::filesystem::exists(userFolder + "/" + kUntoldNoticesFile));
        std::filesystem::remove(path);
        prepareRestart();
    }
}

// What the program wrote at its exit reads whole at the next start: nothing
// is told, nothing set aside.
TEST_F(AppFixture, TheFilesTheProgramWroteReadBackWithoutANotice) {
    writeProfile("Erika", " SOUND=\"35\"");
    writeMarkup(userFolder + "/config.cfg",
                "<MyEngineParams><API_PARAMS LANG=\"ENG\" RELAY_ADDRESS=\"10.0.0.2\" RELAY_PORT=\"4799\"/>"
                "</MyEngineParams>");
    EXPECT_EQ(runProgram([](QuendalRommeKiv&) {}), 0);
    prepareRestart();
    std::wstring menu, notice;
    EXPECT_EQ(runProgram([&](QuendalRommeKiv&) {
                  pass(3);
                  menu = activeMenu();
                  notice = labelText(L"MPGO_Label");
              }),
              0);
    EXPECT_EQ(menu, L"HAUPTMENU") << wideToUtf8(notice);
    for (const auto& entry : std::filesystem::directory_iterator(userFolder))
        EXPECT_EQ(entry.path().filename().string().find(".broken"), std::string::npos) << entry.path();
    XMLNode config;
    ASSERT_TRUE(loadXMLNode(config, utf8ToWide(userFolder + "/config.cfg"), 0));
    const XMLNode& root = config.name.empty() ? *config.children.front() : config;
    ASSERT_NE(root.findChild(L"API_PARAMS"), nullptr);
    EXPECT_EQ(root.findChild(L"API_PARAMS")->findAttribute(L"RELAY_PORT")->value, L"4799");
}

// A save that fails at exit is shown before the program ends and written to
// stderr, which still holds when the log cannot be written.
TEST_F(AppFixture, AFailedExitSaveIsShownBeforeTheEndAndReachesStderr) {
    writeProfile("Erika");
    UserFile::setWriter([](const std::string& target, const std::string& bytes) {
        if (target.find("profile.prf") == std::string::npos) return writeFileAtomically(target, bytes);
        errno = ENOSPC;
        return false;
    });
    auto& windows = static_cast<platform::FakeWindowBackend&>(platform::windowBackend());
    testing::internal::CaptureStderr();
    const int code = runProgram([&](QuendalRommeKiv&) { EXPECT_TRUE(windows.boxes.empty()); });
    const std::string stderrText = testing::internal::GetCapturedStderr();
    UserFile::setWriter(nullptr);
    EXPECT_EQ(code, 2);
    ASSERT_EQ(windows.boxes.size(), 1u);
    EXPECT_NE(windows.boxes[0].find(utf8ToWide(userFolder)), std::wstring::npos) << wideToUtf8(windows.boxes[0]);
    EXPECT_NE(stderrText.find(userFolder), std::string::npos) << stderrText;
}

// The exit message names each file that could not be saved and why, wholly in
// the user's language: the program's words for a full disk and a refused
// write, the error number otherwise; after a normal end and after a close
// during the intro, before any text was loaded.
TEST_F(AppFixture, TheExitMessageNamesTheFileAndTheErrorInTheUsersLanguage) {
    const std::string archive = CG_BINARY_DIR "/bin/romme/romme.gob";
    if (!std::filesystem::exists(archive)) GTEST_SKIP() << "built without data";
    std::filesystem::remove_all(dir + "/data");
    std::filesystem::copy_file(archive, dir + "/romme.gob");
    const struct {
        const char* name;
        const char* language;
        bool duringIntro;
        const char* failing;
        int error;
        const char* shown;  // the language's sentence
        const char* reason; // the failed file's line
    } cases[] = {
        {"German, profiles, a full disk", "GER", false, "profile.prf", ENOSPC,
         "Die Profile konnten nicht gespeichert werden", "Auf dem Datenträger ist kein Platz mehr frei: profile.prf."},
        {"English, settings, a full disk", "ENG", false, "config.cfg", ENOSPC, "The profiles could not be saved",
         "The disk is full: config.cfg."},
        {"German, closed during the intro", "GER", true, "profile.prf", ENOSPC,
         "Die Profile konnten nicht gespeichert werden", "Auf dem Datenträger ist kein Platz mehr frei: profile.prf."},
        {"English, closed during the intro", "ENG", true, "config.cfg", ENOSPC, "The profiles could not be saved",
         "The disk is full: config.cfg."},
        {"German, a refused write", "GER", false, "profile.prf", EACCES, "Die Profile konnten nicht gespeichert werden",
         "Der Benutzerordner kann nicht beschrieben werden; Profile und Einstellungen werden nicht gespeichert: "
         "profile.prf."},
        {"English, a read-only disk during the intro", "ENG", true, "config.cfg", EROFS,
         "The profiles could not be saved",
         "The user folder cannot be written; profiles and settings will not be saved: config.cfg."},
        {"German, an error without words of its own", "GER", false, "profile.prf", EIO,
         "Die Profile konnten nicht gespeichert werden", "profile.prf (errno 5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine().getLanguageManager().clear(); // as in a new process
        std::filesystem::remove_all(dir + "/home");
        writeProfile("Erika");
        writeMarkup(userFolder + "/config.cfg",
                    std::string("<MyEngineParams><API_PARAMS LANG=\"") + c.language + "\"/></MyEngineParams>");
        const std::string failing = c.failing;
        const int error = c.error;
        UserFile::setWriter([failing, error](const std::string& target, const std::string& bytes) {
            if (target.find(failing) == std::string::npos) return writeFileAtomically(target, bytes);
            errno = error;
            return false;
        });
        auto& windows = static_cast<platform::FakeWindowBackend&>(platform::windowBackend());
        windows.boxes.clear();
        testing::internal::CaptureStderr();
        if (c.duringIntro) {
            RommeProgramOptions options;
            options.drive = [](QuendalRommeKiv&) { return 0; };
            IntroVideo::setPlayerFactory([] { return std::make_unique<FakeIntroPlayer>(3); });
            platform::postQuitMessage(0);
            EXPECT_EQ(runRommeProgram("", options), 2);
            IntroVideo::setPlayerFactory([] { return std::make_unique<FakeIntroPlayer>(1); });
        } else {
            EXPECT_EQ(runProgram([](QuendalRommeKiv&) {}), 2);
        }
        const std::string stderrText = testing::internal::GetCapturedStderr();
        UserFile::setWriter(nullptr);
        ASSERT_EQ(windows.boxes.size(), 1u);
        const std::string box = wideToUtf8(windows.boxes[0]);
        EXPECT_NE(box.find(c.shown), std::string::npos) << box;
        EXPECT_NE(box.find(std::string("\n") + c.reason + "\n"), std::string::npos) << box;
        // never the system's own words, which are English whatever the user reads
        EXPECT_EQ(box.find(std::strerror(c.error)), std::string::npos) << box;
        EXPECT_NE(box.find(userFolder), std::string::npos) << box;
        EXPECT_NE(stderrText.find(c.failing), std::string::npos) << stderrText;
        resetSingletons();
        engine().resetForTests();
    }
}

// A user folder that cannot be written is told over the first menu.
TEST_F(AppFixture, AUserFolderThatCannotBeWrittenIsToldAtStart) {
    const struct {
        const char* name;
        bool asFile;
    } cases[] = {{"a plain file in the folder's place", true}, {"a folder without write permission", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir + "/home");
        std::filesystem::create_directories(dir + "/home");
        if (c.asFile) {
            std::ofstream(userFolder) << "not a folder";
        } else {
            // the superuser writes anyway: nothing to tell there
            if (geteuid() == 0) continue;
            std::filesystem::create_directories(userFolder);
            std::filesystem::permissions(userFolder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        }
        std::wstring menu, notice;
        runProgram([&](QuendalRommeKiv&) {
            pass(3);
            menu = activeMenu();
            notice = labelText(L"MPGO_Label");
        });
        EXPECT_EQ(menu, L"GENERALOKMENU");
        EXPECT_NE(notice.find(utf8ToWide(userFolder)), std::wstring::npos) << wideToUtf8(notice);
        std::filesystem::permissions(dir + "/home", std::filesystem::perms::owner_all);
        if (std::filesystem::is_directory(userFolder))
            std::filesystem::permissions(userFolder, std::filesystem::perms::owner_all);
        resetSingletons();
    }
    std::filesystem::remove_all(dir + "/home");
}

} // namespace RommeAppTest
