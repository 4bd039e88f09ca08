// The language table's statistics format and the name lists are outside input.
#include "app/NamenListen.h"
#include "menu/StatistikText.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void quiet(void*, int, SDL_LogPriority, const char*) {}
} // namespace

// A refused format is logged once per input: thousands of lines a second.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SDL_LogSetOutputFunction(quiet, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    menu::StatistikWerte w;
    w.name = "%s%n%d";
    w.stunden = -2147483647 - 1;
    w.punkte = 2147483647;
    const bool valid = menu::isStatistikFormat(text);
    const std::string out = menu::formatStatistik(text, w, int(size % 2));
    if (out.size() > menu::kStatistikMaxLaenge || (!valid && out.empty()))
        __builtin_trap();
    for (const std::string& n : app::parseNameList(text))
        if (n.empty() || n.find('\n') != std::string::npos)
            __builtin_trap();
    app::voiceFileName(text);
    return 0;
}
