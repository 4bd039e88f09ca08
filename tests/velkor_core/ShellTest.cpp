// velkor_shell started headless (SDL's offscreen driver): options, closing,
// the configuration file in the user folder, the intro and the console.
#include "TextCodec.h"
#include "XMLFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "MarkupText.h"

using namespace Velkor;

namespace {

const std::string kShellDir = CG_BINARY_DIR "/bin/velkor_shell";

struct ShellRun {
    std::string folder;
    pid_t pid = -1;
    bool withIntro = false; // the encoded intro.wmv next to the archive

    // Starts the shell in a fresh working folder with its archive.
    void start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        folder = TovTest::makeTempDir("velkor_shell");
        const std::string gob = TovTest::readWholeFile(kShellDir + "/velkor_shell.gob");
        std::ofstream(folder + "/velkor_shell.gob", std::ios::binary) << gob;
        if (withIntro) std::ofstream(folder + "/intro.wmv", std::ios::binary) << TovTest::readWholeFile(kShellDir + "/intro.wmv");
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0) _exit(120);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
            // The GL driver keeps allocations of its own until exit.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv{const_cast<char*>("velkor_shell")};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv((kShellDir + "/velkor_shell").c_str(), argv.data());
            _exit(121);
        }
    }
    std::string log() const { return TovTest::readWholeFile(folder + "/xdg/VelkorShell/logs/logfile.log"); }
    bool waitForLog(const std::string& marker, int seconds = 30) const {
        for (int i = 0; i < seconds * 20; ++i) {
            if (log().find(marker) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Until the process catches the signal (SDL turns it into a quit from its start on):
    // before that it would only be killed. False when it did not come to that in time.
    bool waitUntilItCatches(int signal, int seconds = 30) const {
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        for (int i = 0; i < seconds * 20; ++i) {
            std::istringstream lines(TovTest::readWholeFile(status));
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1u)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Exit status, or -1000 when it did not end in time (then it is killed).
    int wait(int seconds = 30) {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -500;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1000;
    }
    std::string configPath() const { return folder + "/xdg/VelkorShell/config.cfg"; }
};

void expectConfigReadsBack(const std::string& path) {
    const std::string bytes = TovTest::readWholeFile(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    XMLNode tree;
    ASSERT_TRUE(loadXMLNode(tree, decodeMarkupBytes(bytes.data(), bytes.size()), 1));
    EXPECT_EQ(markupFileBytes(tree), bytes);
    EXPECT_EQ(tree.name, L"MyEngineParams");
    ASSERT_NE(tree.findChild(L"API_PARAMS"), nullptr);
    EXPECT_EQ(tree.findChild(L"API_PARAMS")->findAttribute(L"LANG")->value, L"GER");
}

TEST(Shell, OptionsApplyAndTerminationSavesTheConfiguration) {
    ShellRun shell;
    shell.start({"-LOG_MISC", "0", "-LOG_ERROR", "0", "-APPTITLE", "Romme", "-", "Test"}, {});
    ASSERT_TRUE(shell.waitForLog("Loop running")) << shell.log();
    kill(shell.pid, SIGTERM);
    EXPECT_EQ(shell.wait(), 0);
    const std::string log = shell.log();
    EXPECT_NE(log.find("Loop running; title: Romme\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Texts: Rommé – Testhülle"), std::string::npos) << log;
    EXPECT_NE(log.find("Device started"), std::string::npos);
    EXPECT_EQ(log.find("Missing"), std::string::npos) << log; // every text and file the shell used exists
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;  // the icon decoded, the texts loaded
    expectConfigReadsBack(shell.configPath());

    // A second start reads it and writes the same file again.
    const std::string first = TovTest::readWholeFile(shell.configPath());
    ShellRun again;
    again.folder = shell.folder;
    again.pid = fork();
    if (again.pid == 0) {
        if (chdir(shell.folder.c_str()) != 0) _exit(120);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("XDG_DATA_HOME", (shell.folder + "/xdg").c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("VELKOR_SHELL_CONSOLE", "E_Exit 1", 1);
        execl((kShellDir + "/velkor_shell").c_str(), "velkor_shell", "-ENABLE_INGAME_CONSOLE 1", nullptr);
        _exit(121);
    }
    EXPECT_EQ(again.wait(), 0); // E_Exit 1 from the console ends it
    EXPECT_EQ(TovTest::readWholeFile(shell.configPath()), first);
}

// Errors and warnings reach the log by default; the running commentary does not.
TEST(Shell, WithoutLogOptionsOnlyErrorsAndWarningsAreLogged) {
    ShellRun shell;
    shell.start({}, {"VELKOR_SHELL_CONSOLE=E_Exit 1", "XDG_DUMMY=1"});
    // Without ENABLE_INGAME_CONSOLE the console cannot end it: close it instead, once it
    // takes the close as a quit (nothing of its start is logged to wait for).
    ASSERT_TRUE(shell.waitUntilItCatches(SIGTERM));
    kill(shell.pid, SIGTERM);
    EXPECT_EQ(shell.wait(), 0);
    const std::string log = shell.log();
    for (const char* info : {"Device started", "Loop running", "Exit "})
        EXPECT_EQ(log.find(info), std::string::npos) << log;
    expectConfigReadsBack(shell.configPath());
}

TEST(Shell, ClosedDuringTheIntroEndsWithMinusOneWithoutDevice) {
    ShellRun shell;
    shell.start({"-LOG_MISC", "0"}, {"VELKOR_SHELL_INTRO_STEPS=300"});
    ASSERT_TRUE(shell.waitForLog("Intro started")) << shell.log();
    kill(shell.pid, SIGTERM);
    EXPECT_EQ(shell.wait(), 255);
    const std::string log = shell.log();
    EXPECT_NE(log.find("Intro closed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Device started"), std::string::npos) << log;
    expectConfigReadsBack(shell.configPath());
}

TEST(Shell, TheIntroPlaysToItsEndThenTheDeviceStarts) {
    ShellRun shell;
    shell.withIntro = true;
    shell.start({"-LOG_MISC", "0"}, {});
    ASSERT_TRUE(shell.waitForLog("Loop running", 45)) << shell.log();
    kill(shell.pid, SIGTERM);
    EXPECT_EQ(shell.wait(), 0);
    const std::string log = shell.log();
    const size_t started = log.find("Intro started"), ended = log.find("Intro ended");
    const size_t device = log.find("Device started");
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(started, ended);
    EXPECT_LT(ended, device) << log;
    EXPECT_NE(log.find("Intro frames shown: 100\n"), std::string::npos) << log; // drawn in the window
    EXPECT_EQ(log.find("cannot be drawn"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
}

TEST(Shell, AMissingIntroGivesNoVideo) {
    ShellRun shell;
    shell.start({"-LOG_MISC", "0"}, {});
    ASSERT_TRUE(shell.waitForLog("Device started")) << shell.log();
    kill(shell.pid, SIGTERM);
    EXPECT_EQ(shell.wait(), 0);
    const std::string log = shell.log();
    EXPECT_NE(log.find("Intro intro.wmv cannot be played"), std::string::npos) << log;
    EXPECT_NE(log.find("no video"), std::string::npos) << log;
    EXPECT_EQ(log.find("Intro started"), std::string::npos) << log;
}

} // namespace
