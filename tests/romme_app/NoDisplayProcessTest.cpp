// The real program started where no window can open: it says why on stderr and
// ends non-zero at once, instead of running unseen, and leaves its program folder
// as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the built binary through a shell and judges it by its exit code, its captured text and the
// directory it ran in. Each case gets its own scratch folder, runProgram hands back status and
// output together, and the folder is removed before the next case.
struct ProgramRun {
    // Stays -1 when popen fails or the shell does not exit normally.
    int status = -1;
    std::string output;
};

ProgramRun runProgram(const std::string& command) {
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    // Reading to the end first keeps the child from blocking on a full pipe; pclose then waits and
    // returns a wait status, which still needs decoding.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

TEST(RommeProgramProcess, NoDisplayIsAClearErrorAndANonZeroExit) {
    const std::string program = CG_BINARY_DIR "/bin/romme/romme";
    const std::string archive = CG_BINARY_DIR "/bin/romme/romme.gob";
    if (!fs::exists(program) || !fs::exists(archive)) GTEST_SKIP() << "program or archive not built";
    // A socket here would mean display 4711 is served, and the second case relies on it being
    // unreachable.
    ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X4711"));
    const struct {
        const char* name;
        // Pasted straight before "timeout", so a non-empty value must end with a space.
        const char* displays; // added to the program's environment
        const char* why;
    } cases[] = {
        {"no display named", "", "no display found"},
        {"a display nobody serves", "DISPLAY=:4711 ", "the display :4711 could not be opened"},
    };
    for (const auto& c : cases) {
        const fs::path folder = fs::temp_directory_path() / ("romme-nodisplay-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "program");
        fs::create_symlink(archive, folder / "program" / "romme.gob");
        // XDG_DATA_HOME lies beside the program directory, so files written there do not count as
        // entries below.
        const std::string command = "cd '" + (folder / "program").string() +
                                    "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                    "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                                    (folder / "home").string() + "' " + c.displays + "timeout 60 '" + program +
                                    "' 2>&1";
        const ProgramRun run = runProgram(command);
        EXPECT_NE(run.status, 0) << c.name << "\n" << run.output;
        // timeout exits with 124 when its limit runs out.
        EXPECT_NE(run.status, 124) << c.name << ": still running after 60 s\n" << run.output;
        EXPECT_NE(run.output.find("Cannot open a window"), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.why), std::string::npos) << c.name << "\n" << run.output;
        // The count also catches a vanished link, which the name check alone would pass.
        size_t entries = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder / "program")) {
            ++entries;
            EXPECT_EQ(entry.path().filename(), "romme.gob") << c.name;
        }
        EXPECT_EQ(entries, 1u) << c.name;
        fs::remove_all(folder);
    }
}
