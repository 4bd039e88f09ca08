#pragma once
// Starts the relay server on a free port and four scripted programs (a host
// and three clients) against it, each the test binary run again with its
// role, and waits for them. Shared by the end-to-end test and its benchmark.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fourprograms {

inline const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

inline void appendLine(const std::string& path, const std::string& line) {
    std::ofstream out(path, std::ios::app);
    out << line << "\n";
}

inline std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Milliseconds of the system's monotonic clock, the same in every process.
inline long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   int stderrTo = -1) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Should the test itself be ended (CTest's timeout), its programs and relay end with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    if (stderrTo >= 0) dup2(stderrTo, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// Whether the program has ended; it is left to waitExit to collect.
inline bool ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Whether any of the programs has ended: what the others wait for from it will not come.
inline bool anyEnded(const std::map<std::string, pid_t>& programs) {
    for (const auto& [role, pid] : programs)
        if (ended(pid)) return true;
    return false;
}

// The exit code; -1 after killing a program still running at the deadline.
// Without a deadline it waits for the program's end.
inline int waitExit(pid_t pid, std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!deadline) {
        int status = 0;
        pid_t got = -1;
        while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (got != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (std::chrono::steady_clock::now() >= *deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

inline int waitExit(pid_t pid, int seconds) {
    return waitExit(pid, std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
}

struct Outcome {
    bool relayStarted = false;
    int relayExit = -1;
    std::string relayOutput;
    std::map<std::string, int> exits;
};

inline const char* const kRoles[] = {"host", "c1", "c2", "c3"};

// run()'s `seconds` for a run that lasts as long as the programs do: each of
// them ends by itself once its script is through, once it has waited its
// bounded time in vain or once another program has ended.
constexpr int kUntilTheyEnd = 0;

// `program` is the test binary; the host's seed is pinned. `meanwhile` runs
// once every program is started, before they are waited for. The program of
// `lateRole` is started `lateMs` after the others, as a player who comes late.
// Each step waits for what it needs (the host's open table, the programs'
// ends), not for a fixed time, so a loaded machine only makes the run slower;
// what still runs `seconds` after the relay started is killed (never with
// kUntilTheyEnd).
inline Outcome run(const std::string& program, const std::string& folder, int seconds = 80,
                   const std::vector<std::string>& extraEnvironment = {},
                   const std::function<void(const std::map<std::string, pid_t>&)>& meanwhile = {},
                   const std::string& lateRole = {}, int lateMs = 0) {
    Outcome outcome;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (seconds != kUntilTheyEnd) deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const auto inTime = [&] { return !deadline || std::chrono::steady_clock::now() < *deadline; };
    // The relay's output goes to a file: what it says after its first line (a
    // sanitizer's report at its end) is kept for the test.
    const std::string relayOutput = folder + "/relay.txt";
    const int output = ::open(relayOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output < 0) return outcome;
    const std::string relay = CG_BINARY_DIR "/bin/romme-relay/romme-relay";
    const pid_t relayPid = spawn({relay, "--port", "0", "--log-level", "0", "--owners", folder + "/relay-owners.txt"}, {}, output);
    ::close(output);
    std::string said;
    while (said.find('\n') == std::string::npos && !ended(relayPid) && inTime()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(relayOutput);
        said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t colon = said.find('\n') == std::string::npos ? std::string::npos : said.rfind(':', said.find('\n'));
    if (colon == std::string::npos) {
        kill(relayPid, SIGKILL);
        waitpid(relayPid, nullptr, 0);
        return outcome;
    }
    outcome.relayStarted = true;
    const std::string port = std::to_string(std::atoi(said.c_str() + colon + 1));
    std::map<std::string, pid_t> programs;
    for (const char* role : kRoles) {
        std::vector<std::string> environment = {std::string("ROMME_SCRIPT_ROLE=") + role, "ROMME_SCRIPT_DIR=" + folder,
                                                "ROMME_SCRIPT_PORT=" + port, "ROMME_SCRIPT_SEED=20261214"};
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        if (role == lateRole) std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
        programs[role] = spawn({program, "--gtest_filter=ScriptedPlayer.PlaysItsRole"}, environment);
        // The clients search once the host's table is open.
        if (std::string(role) == "host")
            while (!std::filesystem::exists(folder + "/host.ready") && !ended(programs[role]) && inTime())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (meanwhile) meanwhile(programs);
    for (const auto& [role, pid] : programs) outcome.exits[role] = waitExit(pid, deadline);
    kill(relayPid, SIGTERM);
    outcome.relayExit = deadline ? waitExit(relayPid, 5) : waitExit(relayPid, std::nullopt);
    std::ifstream in(relayOutput);
    outcome.relayOutput.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return outcome;
}

} // namespace fourprograms
