#pragma once
// Where the game finds its language texts: the application hands in the
// engine's language manager; without one every text is missing.

#include <string>

namespace Velkor {
class LanguageManager;
class Text;
} // namespace Velkor

void setGameLanguages(const Velkor::LanguageManager* languages);
const Velkor::Text* findGameText(const std::wstring& id);
