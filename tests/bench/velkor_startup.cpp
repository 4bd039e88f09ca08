// Start-up of the Rommé engine to its first presented frame: velkor_shell as
// built (window, GL context, archive, texts, texture list read with
// SUSPEND_ON_TEX_LOAD as without config.cfg), no intro, on SDL's offscreen
// driver. Each sample is a fresh process in a fresh folder. Figures: the
// program's own count from main() and the wall time from fork to the log line.
#include "TestFiles.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

const std::string kShellDir = CG_BINARY_DIR "/bin/velkor_shell";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::atoi(argv[1]) : 10;
    // "gui" as second argument: with the GUI demo (layouts, fonts, menus) loaded before the first frame.
    const bool withGuiDemo = argc > 2 && std::string(argv[2]) == "gui";
    const std::string archive = readFile(kShellDir + "/velkor_shell.gob");
    if (archive.empty()) {
        std::printf("velkor_shell.gob missing (build velkor_shell with CG_DATA)\n");
        return 1;
    }
    std::vector<double> own, wall;
    for (int i = 0; i < samples; ++i) {
        const std::string folder = TovTest::makeTempDir("velkor_startup");
        std::ofstream(folder + "/velkor_shell.gob", std::ios::binary) << archive;
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0) _exit(120);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("LP_NUM_THREADS", "2", 0);
            setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
            if (withGuiDemo) setenv("VELKOR_SHELL_GUI", "1", 1);
            execl((kShellDir + "/velkor_shell").c_str(), "velkor_shell", "-LOG_MISC", "0", nullptr);
            _exit(121);
        }
        const std::string marker = "First frame presented after ";
        std::string log;
        for (int wait = 0; wait < 5000; ++wait) {
            log = readFile(folder + "/xdg/VelkorShell/logs/logfile.log");
            if (log.find(marker) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        const size_t at = log.find(marker);
        if (at != std::string::npos) {
            own.push_back(std::atof(log.c_str() + at + marker.size()));
            wall.push_back(wallMs);
        }
        std::filesystem::remove_all(folder);
    }
    if (own.empty()) {
        std::printf("no sample reached its first frame\n");
        return 1;
    }
    auto report = [](const char* what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%s: median %.0f ms, min %.0f ms, max %.0f ms (goal < 1000 ms)\n", what, v[v.size() / 2], v.front(),
                    v.back());
    };
    std::printf("%zu of %d samples\n", own.size(), samples);
    report("Start to first presented frame, counted by the program", own);
    report("Fork to first presented frame, wall (log polled every 2 ms)", wall);
    return 0;
}
