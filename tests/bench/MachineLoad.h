#pragma once
// The machine's load as uptime gives it, printed beside the figures it sways.

#include <cstdio>
#include <string>

inline std::string loadAverage() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    char line[128] = {};
    if (f) {
        if (!std::fgets(line, sizeof line, f)) line[0] = 0;
        std::fclose(f);
    }
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}
