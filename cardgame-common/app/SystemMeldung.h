#pragma once
// Messages the user must read before the program goes on (a failed start, a save
// that failed at exit), and the words for a failed save.

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace TovEngine {
class TovLocalization;
}

namespace app {

// Shows a message: written to stderr and, on a screen the user sees, in a box that
// waits for OK. Replaceable, so tests see what would be shown.
using MeldungsAnzeige = std::function<void(SDL_Window* window, const std::string& titel, const std::string& text)>;
MeldungsAnzeige& systemMeldungAnzeige();
void zeigeSystemMeldung(SDL_Window* window, const std::string& titel, const std::string& text);

// A failed save in words: the reason's text, then the file or folder it concerns
// (grund as the profile store gives it: text key and path).
std::string speicherFehlerText(const TovEngine::TovLocalization& texte, const std::pair<std::string, std::string>& grund);

// What loading the profiles found, for the notice over the main menu: each finding's text
// and the file it concerns (text key and path, as the profile store gives them), a blank
// line between two findings.
std::string ladeHinweisText(const TovEngine::TovLocalization& texte,
                            const std::vector<std::pair<std::string, std::string>>& meldungen);

} // namespace app
