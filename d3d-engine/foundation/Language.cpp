/*
 * Builds texts from markup nodes, files them under their language and answers lookups by id in the
 * current language. A loaded file adds its texts to the languages already held, may switch the
 * current one, and then has the character set rebuilt over all languages. Each language holds one
 * reference to each of its texts and gives it up when destroyed. The current language is a pointer
 * into the language map, so it must be nulled before that map is emptied.
 */
#include "Language.h"

#include "Logger.h"
#include "TextCodec.h"
#include "XMLNode.h"

#include <algorithm>

namespace Velkor {

Text::Text(const XMLNode& textNode) : NamedObject(textNode) {
    if (const XMLAttribute* language = textNode.findAttribute(L"LANG")) languageName_ = language->value;
    if (const XMLAttribute* locale = textNode.findAttribute(L"SET_LOCALE")) locale_ = wideToAnsi(locale->value);
    // Runs after SET_LOCALE so that a true USE_COMMA wins over whatever locale the node names.
    if (const XMLAttribute* comma = textNode.findAttribute(L"USE_COMMA"); comma && comma->asBool())
        locale_ = "French_Canada.1252";
    for (const XMLProperty* part : textNode.properties) {
        parts_.push_back(part->value);
        fullText_ += part->value;
    }
}

Text::Text(const std::wstring& id) : NamedObject(id) {}

bool Text::usesDecimalComma() const {
    if (locale_.empty()) return false;
    // No process locale is switched: the decimal separator is the only
    // numeric difference the texts rely on.
    const std::string name = lowerAscii(locale_);
    // Only the start of the lower-cased locale name counts: "French_Canada.1252" matches "french",
    // while a name with "french" further in does not.
    for (const char* comma : {"french", "german", "deu", "fra", "de_", "fr_", "de-", "fr-", "italian", "spanish",
                              "dutch", "it_", "es_", "nl_"})
        if (name.rfind(comma, 0) == 0) return true;
    return false;
}

size_t Text::bufferSize() const {
    const size_t length = fullText_.size();
    // The limits are exclusive: 63 characters give 256, 64 give 512, and 512 or more give 2048.
    if (length < 64) return 256;
    if (length < 256) return 512;
    if (length < 512) return 1024;
    return 2048;
}

void Text::addCharacters(std::vector<wchar_t>& set) const {
    // Keeps the order of first appearance and adds no character twice, also across calls with the
    // same set.
    for (wchar_t c : fullText_)
        if (std::find(set.begin(), set.end(), c) == set.end()) set.push_back(c);
}

Language::Language(Language&& other) noexcept : NamedObject(other.getName()), texts(std::move(other.texts)) {
    // Both objects give up their texts when destroyed, so the source must be left empty or each
    // text would lose a second reference.
    other.texts.clear();
}

Language::~Language() {
    for (auto& entry : texts) entry.second->decRefCount();
}

LanguageManager::LanguageManager() : defaultText_(L"Default_Error") {}

LanguageManager::~LanguageManager() {
    currentLanguage_ = nullptr;
    languages_.clear();
}

Language& LanguageManager::getOrCreateLanguage(const std::wstring& languageName) {
    auto it = languages_.find(languageName);
    if (it == languages_.end()) {
        // The temporary Language is moved into the map. Map nodes stay where they are when the map
        // grows, so references and the current language pointer survive later additions.
        it = languages_.emplace(languageName, Language(languageName)).first;
        loadOrder_.push_back(languageName);
    }
    return it->second;
}

std::vector<std::wstring> LanguageManager::languageNames() const { return loadOrder_; }

void LanguageManager::clear() {
    // Nulled before the map goes, since it points into it. No signal is sent, so listeners hear
    // nothing until a language is next made current.
    currentLanguage_ = nullptr;
    currentLanguageName_.clear();
    languages_.clear();
    loadOrder_.clear();
    characterSet_.clear();
}

void LanguageManager::makeCurrent(Language& language) {
    currentLanguage_ = &language;
    currentLanguageName_ = language.getName();
    emit(currentLanguageName_);
}

void LanguageManager::loadLanguageFile(const XMLNode& root) {
    for (int i = 0; const XMLNode* node = root.findChild(L"TEXT", i); ++i) {
        Text* text = new Text(*node);
        Language& language = getOrCreateLanguage(text->getLanguageName());
        // An id already held in that language keeps its first text, and the new one is released at
        // once.
        if (!language.texts.emplace(text->getName(), text).second) text->decRefCount();
    }
    // May name a language from an earlier file. An unknown name changes nothing, so the current
    // language stays, if there is one.
    if (const XMLAttribute* wanted = root.findAttribute(L"DEF_LANGUAGE")) {
        auto it = languages_.find(wanted->value);
        if (it != languages_.end()) makeCurrent(it->second);
    }
    // With none named, the first language loaded (a stable choice over the map's order).
    if (!currentLanguage_ && !loadOrder_.empty()) makeCurrent(languages_.at(loadOrder_.front()));
    characterSet_.clear();
    for (const std::wstring& name : loadOrder_)
        for (const auto& entry : languages_.at(name).texts) entry.second->addCharacters(characterSet_);
}

bool LanguageManager::setLanguage(const std::wstring& languageName) {
    auto it = languages_.find(languageName);
    // An unknown name leaves the current language as it was and sends no signal.
    if (it == languages_.end()) return false;
    makeCurrent(it->second);
    return true;
}

const Text* LanguageManager::findText(const std::wstring& id) const {
    if (!currentLanguage_) return &defaultText_;
    auto it = currentLanguage_->texts.find(id);
    if (it == currentLanguage_->texts.end()) {
        countMissingName(L"text", id);
        return nullptr;
    }
    return it->second;
}

std::wstring LanguageManager::getText(const std::wstring& id) const {
    const Text* text = findText(id);
    return text ? text->getFullText() : std::wstring();
}

} // namespace Velkor
