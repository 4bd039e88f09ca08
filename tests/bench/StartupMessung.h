#pragma once
// Start-up benchmarks: each sample is a fresh process of the benchmark itself,
// started with a flag; it prints "<monotonic ms> <CPU ms> <menu> <window size>
// <renderer>" on its last line once the program's first menu is presented.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>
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
    std::string menu, windowSize, renderer;
    bool ok = false;
};

// The goal every start-up figure is printed beside.
constexpr double kStartGoalMs = 1000.0;

// The programs open their window on the user's screen: without one, nothing
// is measured (a line says how to run the bench).
inline bool displayGiven() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && *x11) || (wayland && *wayland))
        return true;
    std::printf("no display: the program's own window and renderer need one; nothing measured.\n"
                "Run it on a 1280x1024 screen, e.g. xvfb-run -a -s '-screen 0 1280x1024x24' <bench>\n");
    return false;
}

// The last line a child prints: the moment and CPU time of its first menu frame,
// the menu, the window's size and the renderer that drew it.
inline void printChildFigures(const std::string& menu, int width, int height, const char* renderer) {
    std::printf("%.3f %.3f %s %dx%d %s\n", monotonicMs(), cpuMs(), menu.empty() ? "none" : menu.c_str(), width,
                height, renderer && *renderer ? renderer : "unknown");
    std::fflush(stdout);
}

inline double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One series of starts: each sample's figures and the median, beside the goal.
inline void printSeries(const char* title, const std::vector<Sample>& samples) {
    std::vector<double> wall, cpu;
    for (const Sample& s : samples) {
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
    }
    if (samples.empty())
        return;
    const double median = medianOf(wall);
    std::printf("  %-34s median %7.1f ms wall (goal < %.0f ms: %s), %7.1f ms CPU; max %.1f ms; window %s, renderer %s, "
                "menu %s\n",
                title, median, kStartGoalMs, median < kStartGoalMs ? "met" : "MISSED", medianOf(cpu),
                *std::max_element(wall.begin(), wall.end()), samples.back().windowSize.c_str(),
                samples.back().renderer.c_str(), samples.back().menu.c_str());
}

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
    char menu[128] = {0}, size[64] = {0}, renderer[64] = {0};
    // The child's own log lines may come first: the figures are on the last line.
    const size_t last = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
    const std::string line = last == std::string::npos ? text : text.substr(last + 1);
    if (std::sscanf(line.c_str(), "%lf %lf %127s %63s %63s", &end, &cpu, menu, size, renderer) >= 2) {
        s.wallMs = end - start;
        s.cpuMs = cpu;
        s.menu = menu;
        s.windowSize = size;
        s.renderer = renderer;
        s.ok = true;
    }
    return s;
}

} // namespace
