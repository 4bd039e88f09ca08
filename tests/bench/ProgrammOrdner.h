#pragma once
// Where a benchmark finds the program it measures: the folder given on the
// command line, else this build's own <build>/bin/<program>.

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Empty (with a line saying why) when the program's archive is not built there.
inline std::string programFolder(int argc, char** argv, int argIndex, const char* program, const char* archive) {
    std::string dir = argc > argIndex ? argv[argIndex] : "";
    if (dir.empty()) {
        char* basePath = SDL_GetBasePath();
        dir = std::string(basePath ? basePath : "./") + "../bin/" + program;
        SDL_free(basePath);
    }
    if (!std::filesystem::exists(dir + "/" + archive)) {
        std::printf("%s not built in %s; nothing measured\n", archive, dir.c_str());
        return "";
    }
    return std::filesystem::canonical(dir).string();
}

} // namespace
