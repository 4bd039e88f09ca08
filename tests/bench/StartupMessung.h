#pragma once
// Start-up benchmarks: each sample is a fresh process of the benchmark itself,
// started with a flag; it prints "<monotonic ms> <CPU ms> <menu>" on its last
// line once the program's first menu is presented.

#include <cstdio>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

inline double monotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

inline double cpuMs() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

struct Sample {
    double wallMs = 0, cpuMs = 0;
    std::string menu;
    bool ok = false;
};

inline Sample runChild(const char* self, const char* flag, const std::string& dir) {
    Sample s;
    int out[2];
    if (pipe(out) != 0)
        return s;
    const double start = monotonicMs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(self, self, flag, dir.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    double end = 0, cpu = 0;
    char menu[128] = {0};
    // The child's own log lines may come first: the figures are on the last line.
    const size_t last = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
    const std::string line = last == std::string::npos ? text : text.substr(last + 1);
    if (std::sscanf(line.c_str(), "%lf %lf %127s", &end, &cpu, menu) >= 2) {
        s.wallMs = end - start;
        s.cpuMs = cpu;
        s.menu = menu;
        s.ok = true;
    }
    return s;
}

} // namespace
