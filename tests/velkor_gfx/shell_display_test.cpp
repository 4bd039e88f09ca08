// velkor_shell with the real device (GL on SDL's offscreen driver) and a
// display offering a few modes: it opens in the mode the choice picks and
// the console changes it.
#include "TextCodec.h"
#include "XMLFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Velkor;

namespace {

const std::string kShellDir = CG_BINARY_DIR "/bin/velkor_shell";
// This is a whole NAME=value string because putenv takes it in that form. putenv keeps the pointer
// instead of copying the text, so the string must outlive the call, which a literal does.
const char* kModes = "VELKOR_SHELL_MODES=800x600 1024x768 1280x720 1920x1080";

// A file that cannot be opened gives an empty string and no error, so the log can be polled before
// the child process has created it.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One temporary folder serves several runs. The config.cfg below xdg survives from one start to
// the next, so a test can run the program, edit what it saved and run it again. Call wait before
// the next start, because start overwrites pid. The tests remove the folder themselves.
struct Shell {
    std::string folder = TovTest::makeTempDir("velkor_gfx_shell");
    pid_t pid = -1;

    // Both streams are temporaries that close at the end of the statement, so the archive copy is
    // complete on disk before any start forks.
    Shell() { std::ofstream(folder + "/velkor_shell.gob", std::ios::binary) << readFile(kShellDir + "/velkor_shell.gob"); }
    void start(const std::string& consoleLine, const char* extraEnv = nullptr) {
        // The last run's log goes first, otherwise waitForLog could find its marker in old text
        // and return before the new process has written anything.
        std::remove((folder + "/xdg/VelkorShell/logs/logfile.log").c_str());
        pid = fork();
        // The child leaves this block only through execl or _exit, so it never returns into the
        // test runner or runs its exit handlers. Codes 120 and 121 let wait tell a failed chdir
        // from a failed exec.
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0) _exit(120);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            setenv("LP_NUM_THREADS", "2", 1);
            putenv(const_cast<char*>(kModes));
            setenv("VELKOR_SHELL_CONSOLE", consoleLine.c_str(), 1);
            if (extraEnv) putenv(const_cast<char*>(extraEnv));
            execl((kShellDir + "/velkor_shell").c_str(), "velkor_shell", "-ENABLE_INGAME_CONSOLE", "1", "-LOG_MISC",
                  "0", nullptr);
            _exit(121);
        }
    }
    std::string log() const { return readFile(folder + "/xdg/VelkorShell/logs/logfile.log"); }
    // Polls about 30 s (600 x 50 ms), reading the whole log each time. It does not notice that the
    // child has died, so in that case it runs the full time and returns false.
    bool waitForLog(const std::string& marker) const {
        for (int i = 0; i < 600; ++i) {
            if (log().find(marker) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Returns the exit code, -500 if a signal ended the process, or -1000 if it still ran after
    // about 30 s. In that last case it is killed and then reaped, so neither a running process nor
    // a zombie stays behind.
    int wait() {
        for (int i = 0; i < 600; ++i) {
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

// Depth first, the node itself before its children, so the first match in document order wins. The
// result points into the tree and is valid only as long as the root; null means no match.
XMLNode* findDeep(XMLNode& node, const std::wstring& name) {
    if (node.name == name) return &node;
    for (XMLNode* child : node.children)
        if (XMLNode* hit = findDeep(*child, name)) return hit;
    return nullptr;
}

// An existing key gets its new value in place, so the element never ends up with the same
// attribute twice.
void setAttribute(XMLNode& node, const std::wstring& key, const std::wstring& value) {
    if (XMLAttribute* a = node.findAttribute(key))
        a->value = value;
    else
        node.addAttribute(new XMLAttribute(key, value));
}

} // namespace

TEST(ShellDisplay, OpensInThePickedModeAndTheConsoleChangesIt) {
    Shell shell;
    // No config.cfg: the desktop size, full screen.
    shell.start("E_Exit 1");
    // This run must have ended before the config is read below, since that file is its output.
    EXPECT_EQ(shell.wait(), 0);
    EXPECT_NE(shell.log().find("Display mode 1920x1080, 60 Hz full screen"), std::string::npos) << shell.log();

    // Asked for 1000x700 windowed with every size allowed: the nearest mode is 1024x768.
    XMLNode config;
    const std::string first = readFile(shell.configPath());
    ASSERT_TRUE(loadXMLNode(config, decodeMarkupBytes(first.data(), first.size()), 1));
    XMLNode* display = findDeep(config, L"D3DINITPARAMS");
    ASSERT_NE(display, nullptr);
    // 1024x768 is off by 24 and 68, 800x600 by 200 and 100, and 1280x720 by 280 and 20.
    setAttribute(*display->findChild(L"DISP_MODE"), L"RES_X", L"1000");
    setAttribute(*display->findChild(L"DISP_MODE"), L"RES_Y", L"700");
    setAttribute(*display->findChild(L"PRESENTER_PARAMS"), L"FULLSCREEN", L"0");
    setAttribute(*display->findChild(L"BACKBUFFER_SIZES"), L"USE_INCLUDE_RES_LIST", L"0");
    setAttribute(*display->findChild(L"BACKBUFFER_SIZES"), L"USE_EXCLUDE_RES_LIST", L"1");
    ASSERT_TRUE(saveXMLNode(config, utf8ToWide(shell.configPath())));

    shell.start("D3D_setResolution 1280 720 32");
    ASSERT_TRUE(shell.waitForLog("Loop running")) << shell.log();
    // The test has no log line to poll for the console's change of mode, so it gives the running
    // loop a fixed 1.5 s before asking it to end.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(shell.pid, SIGTERM);
    // A zero here shows that SIGTERM led to an orderly exit; a process killed by the signal would
    // give -500.
    EXPECT_EQ(shell.wait(), 0);
    const std::string log = shell.log();
    EXPECT_NE(log.find("Display mode 1024x768, 60 Hz windowed"), std::string::npos) << log;
    EXPECT_NE(log.find("Display mode at exit 1280x720, 60 Hz"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
    const std::string saved = readFile(shell.configPath());
    XMLNode after;
    ASSERT_TRUE(loadXMLNode(after, decodeMarkupBytes(saved.data(), saved.size()), 1));
    XMLNode* mode = findDeep(after, L"DISP_MODE");
    ASSERT_NE(mode, nullptr);
    // The file asked for 1000 before this run, so 1280 shows that the mode set from the console
    // was saved at exit.
    EXPECT_EQ(mode->findAttribute(L"RES_X")->value, L"1280");
    std::filesystem::remove_all(shell.folder);
}

// The first run only produces a config.cfg. Each case parses that same text afresh, so what one
// case saved does not reach the next.
TEST(ShellDisplay, MultisamplingIsAskedOfTheWindowAndFallsBackWhenRefused) {
    Shell shell;
    shell.start("E_Exit 1");
    ASSERT_EQ(shell.wait(), 0);
    const std::string first = readFile(shell.configPath());
    struct Case {
        const wchar_t* type;
        const wchar_t* quality;
        const wchar_t* savedType; // what the device settled on
        const char* logLine;
    } cases[] = {
        {L"4", L"3", L"4", "Display: 4 samples per pixel"},
        // No visual offers 64 samples: the window is made without, the program runs.
        {L"64", L"0", L"0", "multisampling type 64 not offered"},
    };
    for (const Case& c : cases) {
        // The type strings hold only digits, so narrowing them character by character loses
        // nothing.
        SCOPED_TRACE(std::string(c.type, c.type + wcslen(c.type)));
        XMLNode config;
        ASSERT_TRUE(loadXMLNode(config, decodeMarkupBytes(first.data(), first.size()), 1));
        XMLNode* display = findDeep(config, L"D3DINITPARAMS");
        ASSERT_NE(display, nullptr);
        XMLNode* multi = display->findChild(L"PRESENTER_PARAMS")->findChild(L"MULTISAMPLE");
        ASSERT_NE(multi, nullptr);
        setAttribute(*multi, L"TYPE", c.type);
        setAttribute(*multi, L"QUALITY", c.quality);
        ASSERT_TRUE(saveXMLNode(config, utf8ToWide(shell.configPath())));
        shell.start("E_Exit 1");
        ASSERT_EQ(shell.wait(), 0) << shell.log();
        EXPECT_NE(shell.log().find(c.logLine), std::string::npos) << shell.log();
        const std::string saved = readFile(shell.configPath());
        XMLNode after;
        ASSERT_TRUE(loadXMLNode(after, decodeMarkupBytes(saved.data(), saved.size()), 1));
        XMLNode* settled = findDeep(after, L"MULTISAMPLE");
        ASSERT_NE(settled, nullptr);
        EXPECT_EQ(settled->findAttribute(L"TYPE")->value, c.savedType);
        // Quality is expected to be 0 in both cases: 4 samples with quality 3 are saved as 4 and
        // 0, and the refused 64 as 0 and 0.
        EXPECT_EQ(settled->findAttribute(L"QUALITY")->value, L"0");
    }
    std::filesystem::remove_all(shell.folder);
}

TEST(ShellDisplay, ClosingTheWindowDuringTheSlideshowEndsTheProgram) {
    Shell shell;
    // At 60 s an image the show is certain to be still running when the signal arrives.
    shell.start("E_Exit 1", "VELKOR_SHELL_SLIDESHOW=60000");
    ASSERT_TRUE(shell.waitForLog("Device started")) << shell.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto closedAt = std::chrono::steady_clock::now();
    kill(shell.pid, SIGTERM);
    EXPECT_EQ(shell.wait(), 0);
    // Checked separately because wait alone would accept an exit after nearly 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - closedAt, std::chrono::seconds(10)); // not after 2 x 60 s
    EXPECT_NE(shell.log().find("Slideshow: window closed"), std::string::npos) << shell.log();
    // The main loop must not have started: closing during the show ends the program before it.
    EXPECT_EQ(shell.log().find("Loop running"), std::string::npos);
    std::filesystem::remove_all(shell.folder);
}
