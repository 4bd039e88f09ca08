/*
 * Keeps one borrowed pointer to the language manager and looks the game's texts up through it.
 */
#include "GameTexts.h"

#include "Language.h"

namespace {
const Velkor::LanguageManager* gameLanguages = nullptr;
}

void setGameLanguages(const Velkor::LanguageManager* languages) { gameLanguages = languages; }

const Velkor::Text* findGameText(const std::wstring& id) {
    return gameLanguages ? gameLanguages->findText(id) : nullptr;
}
