#pragma once
// The best of a few runs of a piece of work, in milliseconds: the figure
// least disturbed by the rest of a loaded machine.

#include <algorithm>
#include <chrono>
#include <functional>

inline double bestOf(int runs, const std::function<void()>& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
