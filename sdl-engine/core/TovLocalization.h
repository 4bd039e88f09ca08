#pragma once
// Texts by key in two language tables (0 German, 1 English).

#include <string>
#include <unordered_map>

namespace TovEngine {

class TovFileSystem;

class TovLocalization {
public:
    static constexpr int kLanguageCount = 2;

    explicit TovLocalization(TovFileSystem* fileSystem);
    ~TovLocalization();
    TovLocalization(const TovLocalization&) = delete;
    TovLocalization& operator=(const TovLocalization&) = delete;

    // Fills an empty slot from the archive entry at path, or from text when path is empty.
    // A filled slot stays as it is. YAML errors are logged; the slot keeps what was read.
    void loadTable(int language, const std::string& path, const std::string& text = std::string());

    int getLanguage() const { return currentLanguage; }
    void setLanguage(int language) { currentLanguage = language; }
    // "" for an unknown key, a missing table or a language other than 0 and 1.
    const std::string& getText(const std::string& key) const { return getTextIn(key, currentLanguage); }
    const std::string& getTextIn(const std::string& key, int language) const;
    // Whether the table holds the key: tells a missing text from an empty one.
    bool hasText(const std::string& key) const { return hasTextIn(key, currentLanguage); }
    bool hasTextIn(const std::string& key, int language) const;

    bool hasTable(int language) const;
    size_t tableSize(int language) const;

    // Plain field: start-up and options code store the index directly.
    int currentLanguage = 0;

private:
    using Table = std::unordered_map<std::string, std::string>;
    TovFileSystem* m_fileSystem = nullptr;
    Table* m_tables[kLanguageCount] = {nullptr, nullptr};
};

} // namespace TovEngine
