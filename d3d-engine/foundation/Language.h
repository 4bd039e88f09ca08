#pragma once
// Texts by id in the current language, loaded from language files in markup.

#include "NamedObject.h"
#include "sigslot.h"

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace textformat {
class Arg;
}

namespace Velkor {

class XMLNode;

class Text : public NamedObject {
public:
    explicit Text(const XMLNode& textNode);
    explicit Text(const std::wstring& id);

    // The text as a printf-style format over the values. A format whose
    // conversions do not fit the values is logged and shown unformatted.
    template <class... Values>
    std::wstring formatText(int argCount, const Values&... values) const;
    std::wstring formatArgs(std::span<const textformat::Arg> values) const;
    void addCharacters(std::vector<wchar_t>& set) const;

    const std::wstring& getFullText() const { return fullText_; }
    const std::vector<std::wstring>& getParts() const { return parts_; }
    const std::wstring& getLanguageName() const { return languageName_; }
    const std::string& getLocale() const { return locale_; }
    bool usesDecimalComma() const;
    // Characters of the result buffer the format gets: 256, 512, 1024 or 2048.
    size_t bufferSize() const;

private:
    std::wstring fullText_;
    std::vector<std::wstring> parts_;
    std::wstring languageName_;
    std::string locale_;
};

class Language : public NamedObject {
public:
    explicit Language(const std::wstring& languageName) : NamedObject(languageName) {}
    Language(Language&& other) noexcept;
    ~Language() override;
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    std::unordered_map<std::wstring, Text*> texts;
};

class LanguageManager : public sigslot::signal1<const std::wstring&> {
public:
    LanguageManager();
    ~LanguageManager() override;

    void loadLanguageFile(const XMLNode& root);
    bool setLanguage(const std::wstring& languageName);
    const std::wstring& getLanguageName() const { return currentLanguageName_; }
    // Null when the id is missing (counted as a missing name); the default
    // text while no language is current.
    const Text* findText(const std::wstring& id) const;
    std::wstring getText(const std::wstring& id) const;
    std::vector<wchar_t> getCharacterSet() const { return characterSet_; }
    Language& getOrCreateLanguage(const std::wstring& languageName);
    std::vector<std::wstring> languageNames() const;
    // Drops every language and text, so the next load reads its files anew
    // (a load never replaces a text already held); listeners stay connected.
    void clear();

private:
    void makeCurrent(Language& language);

    std::unordered_map<std::wstring, Language> languages_;
    std::vector<std::wstring> loadOrder_; // languages in order of first appearance
    std::vector<wchar_t> characterSet_;
    Language* currentLanguage_ = nullptr;
    Text defaultText_;
    std::wstring currentLanguageName_;
};

} // namespace Velkor

#include "TextFormat.h"

template <class... Values>
std::wstring Velkor::Text::formatText(int, const Values&... values) const {
    const textformat::Arg args[] = {textformat::Arg(values)..., textformat::Arg(0)};
    return formatArgs(std::span<const textformat::Arg>(args, sizeof...(Values)));
}
