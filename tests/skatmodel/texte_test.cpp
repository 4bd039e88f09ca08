// Every text key the Skat model posts exists in the German and English tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <yaml-cpp/yaml.h>

namespace {

std::string lies(const std::filesystem::path& pfad)
{
    std::ifstream in(pfad);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> schluesselImModell()
{
    std::set<std::string> keys;
    const std::regex muster("\"(TEXT_[A-Z0-9_]+)\"");
    for (const auto& e : std::filesystem::directory_iterator(std::string(CG_SOURCE_DIR) + "/skat/model")) {
        const std::string text = lies(e.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), muster); it != std::sregex_iterator(); ++it)
            keys.insert((*it)[1]);
    }
    // "TEXT_SPRITZE" followed by the announcement's number
    keys.erase("TEXT_SPRITZE");
    for (int n = 1; n <= 4; ++n)
        keys.insert("TEXT_SPRITZE" + std::to_string(n));
    return keys;
}

} // namespace

TEST(SkatTexte, JederSchluesselInBeidenSprachen)
{
    const auto keys = schluesselImModell();
    ASSERT_GT(keys.size(), 30u);
    for (const char* sprache : {"german", "english"}) {
        const YAML::Node tabelle =
            YAML::LoadFile(std::string(CG_SOURCE_DIR) + "/skat/data/language/" + sprache + ".yaml");
        ASSERT_TRUE(tabelle.IsMap()) << sprache;
        for (const std::string& key : keys) {
            const YAML::Node text = tabelle[key];
            EXPECT_TRUE(text.IsScalar() && !text.Scalar().empty()) << sprache << ": " << key;
        }
        // the Ramsch count is the one integer conversion of its text
        const std::string format = tabelle["TEXT_RAMSCH_NOCH_X_SPIELE_ZU_SPIELEN"].Scalar();
        EXPECT_EQ(format.find('%'), format.rfind('%')) << sprache;
        EXPECT_NE(format.find("%d"), std::string::npos) << sprache;
    }
}
