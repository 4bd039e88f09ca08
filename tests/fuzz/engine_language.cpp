// Language tables from arbitrary YAML.
#include "core/TovLocalization.h"

#include <SDL.h>

#include <cstdint>
#include <string>

namespace {
// Loads each input as a language table into a fresh object and looks up two fixed keys, whether or
// not the table has them.
void quiet(void*, int, SDL_LogPriority, const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the log function is replaced only once.
    static bool init = [] {
        SDL_LogSetOutputFunction(quiet, nullptr);
        return true;
    }();
    (void)init;
    std::string text(reinterpret_cast<const char*>(data), size);
    TovEngine::TovLocalization loc(nullptr);
    loc.loadTable(0, "", text);
    loc.getText("TEXT_REIZEN_WEG");
    loc.getTextIn("BUTTON_MAIN_EXIT", 1);
    return 0;
}
