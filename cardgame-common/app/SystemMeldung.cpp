/*
 * Shows urgent messages through one replaceable function and builds the texts for failed saves and
 * for findings while loading profiles.
 */
#include "app/SystemMeldung.h"

#include "core/TovLocalization.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace app {

namespace {
void zeigen(SDL_Window* window, const std::string& titel, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    const char* driver = SDL_GetCurrentVideoDriver();
    // No driver means that video is not running; then, as with the dummy and offscreen drivers,
    // only stderr gets the text, since nobody could press OK.
    const bool headless = !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
    if (!headless)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, titel.c_str(), text.c_str(), window);
}
} // namespace

MeldungsAnzeige& systemMeldungAnzeige() {
    // Created at the first call and shared by all callers; assigning to the returned reference
    // replaces the display, and an empty function silences it.
    static MeldungsAnzeige anzeige = zeigen;
    return anzeige;
}

void zeigeSystemMeldung(SDL_Window* window, const std::string& titel, const std::string& text) {
    if (const MeldungsAnzeige& anzeige = systemMeldungAnzeige())
        anzeige(window, titel, text);
}

std::string speicherFehlerText(const TovEngine::TovLocalization& texte, const std::pair<std::string, std::string>& grund) {
    const std::string key = grund.first.empty() ? std::string("TEXT_PROFILE_SAVE_FAILED") : grund.first;
    return texte.getText(key) + "\n" + grund.second;
}

std::string ladeHinweisText(const TovEngine::TovLocalization& texte,
                            const std::vector<std::pair<std::string, std::string>>& meldungen) {
    std::string text;
    for (const auto& [key, pfad] : meldungen)
        text += (text.empty() ? "" : "\n\n") + texte.getText(key) + "\n" + pfad;
    return text;
}

} // namespace app
