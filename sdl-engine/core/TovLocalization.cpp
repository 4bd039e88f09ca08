/*
 * Parses YAML maps into one hash table per language and looks texts up there. A slot is filled at
 * most once and its entries are not changed afterwards, so the references handed out stay valid as
 * long as the object lives. The lookups check the language index themselves, because
 * currentLanguage is stored unchecked.
 */
#include "core/TovLocalization.h"

#include "core/TovFileSystem.h"

#include <SDL.h>
#include <yaml-cpp/yaml.h>

namespace TovEngine {

namespace {
const std::string kEmpty;
} // namespace

TovLocalization::TovLocalization(TovFileSystem* fileSystem) : m_fileSystem(fileSystem) {}

TovLocalization::~TovLocalization() {
    for (Table*& t : m_tables) {
        delete t;
        t = nullptr;
    }
}

void TovLocalization::loadTable(int language, const std::string& path, const std::string& text) {
    if (language < 0 || language >= kLanguageCount) return;
    if (m_tables[language] || (path.empty() && text.empty())) return;
    Table* table = new Table();
    // The slot is taken before anything is read. A missing or malformed source therefore leaves an
    // empty table: hasTable() is true and later loads for this language return early.
    m_tables[language] = table;

    std::string source;
    if (path.empty())
        source = text;
    else if (m_fileSystem)
        m_fileSystem->readAssetText(path, source);
    if (source.empty()) return;

    try {
        YAML::Node root = YAML::Load(source);
        if (!root.IsMap()) return;
        for (YAML::const_iterator it = root.begin(); it != root.end(); ++it) {
            // The inner try limits an error to its own entry, so the rest still load. A syntax
            // error thrown by Load ends in the outer catch with the table empty.
            try {
                // Copies: the iterator's pair is a temporary.
                YAML::Node key = it->first;
                YAML::Node value = it->second;
                // Nested maps, lists and null values are skipped, while a quoted empty string is a
                // scalar and is stored.
                if (!key.IsScalar() || !value.IsScalar()) continue;
                std::string k = key.Scalar();
                if (k.empty()) continue;
                table->emplace(std::move(k), value.Scalar());   // first occurrence wins
            } catch (const YAML::Exception& e) {
                SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Language table %s: %s", path.c_str(), e.what());
            }
        }
    } catch (const YAML::Exception& e) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Language table %s: %s", path.c_str(), e.what());
    }
}

const std::string& TovLocalization::getTextIn(const std::string& key, int language) const {
    if (language < 0 || language >= kLanguageCount || !m_tables[language]) return kEmpty;
    auto it = m_tables[language]->find(key);
    return it == m_tables[language]->end() ? kEmpty : it->second;
}

bool TovLocalization::hasTextIn(const std::string& key, int language) const {
    return hasTable(language) && m_tables[language]->count(key) != 0;
}

bool TovLocalization::hasTable(int language) const {
    return language >= 0 && language < kLanguageCount && m_tables[language] != nullptr;
}

size_t TovLocalization::tableSize(int language) const {
    return hasTable(language) ? m_tables[language]->size() : 0;
}

} // namespace TovEngine
