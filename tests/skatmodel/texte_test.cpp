// Every text key the Skat model and its computer seats post exists in the German and English tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <yaml-cpp/yaml.h>

#include "SkatTestTisch.h"
#include "TextFormat.h"
#include "core/TovLocalization.h"

namespace {

// A file that cannot be opened comes back as an empty string, not an error, so it adds no keys.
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
    // The quotes belong to the pattern, so only literals that consist entirely of a key match;
    // group 1 is the key without them.
    const std::regex muster("\"(TEXT_[A-Z0-9_]+)\"");
    // the computer seats post their bids and announcements with the model's keys
    for (const char* ordner : {"/skat/model", "/skat/ki"}) {
        for (const auto& e : std::filesystem::directory_iterator(std::string(CG_SOURCE_DIR) + ordner)) {
            // The iterator points into this string, so it has to stay alive for the whole loop.
            const std::string text = lies(e.path());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), muster); it != std::sregex_iterator(); ++it)
                keys.insert((*it)[1]);
        }
    }
    // "TEXT_SPRITZE" followed by the announcement's number
    keys.erase("TEXT_SPRITZE");
    // The source holds only the prefix, so the search cannot find TEXT_SPRITZE1 to TEXT_SPRITZE4.
    for (int n = 1; n <= 4; ++n)
        keys.insert("TEXT_SPRITZE" + std::to_string(n));
    return keys;
}

} // namespace

TEST(SkatTexte, JederSchluesselInBeidenSprachen)
{
    const auto keys = schluesselImModell();
    // Without this floor, a search that finds too little would let the loops below pass almost
    // unchecked.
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
        const textformat::Arg eineZahl[] = {2};
        EXPECT_EQ(textformat::mismatch(tabelle["TEXT_RAMSCH_NOCH_X_SPIELE_ZU_SPIELEN"].Scalar(), eineZahl), "")
            << sprache;
    }
}

TEST(SkatTexte, RamschZaehlerNurMitPassendemFormat)
{
    skattest::ProfilUmgebung umgebung;
    int logZeilen = 0;
    textformat::setLogger([&](const std::string&) { ++logZeilen; });
    struct Fall {
        const char* text;
        const char* erwartet;
    };
    // Only the first text takes exactly one integer; a wrong type, a second conversion, no
    // conversion or %n each lead to the built-in sentence with the same 3.
    const Fall faelle[] = {
        {"Noch %d Ramschspiele", "Noch 3 Ramschspiele"},
        {"Noch %s Ramschspiele", "Ramsch: noch 3 Spiele."},
        {"Noch %d von %d", "Ramsch: noch 3 Spiele."},
        {"Noch Ramschspiele", "Ramsch: noch 3 Spiele."},
        {"%n%d", "Ramsch: noch 3 Spiele."},
    };
    for (const Fall& f : faelle) {
        TovEngine::TovLocalization texte(nullptr);
        // The quotes let a value start with a percent sign, which a plain YAML scalar may not.
        texte.loadTable(0, "", std::string("TEXT_RAMSCH_NOCH_X_SPIELE_ZU_SPIELEN: \"") + f.text + "\"\n");
        model::SkatPartie partie;
        partie.setLocalization(&texte);
        const int vorher = logZeilen;
        EXPECT_EQ(partie.textMitZahl("TEXT_RAMSCH_NOCH_X_SPIELE_ZU_SPIELEN", 3), f.erwartet) << f.text;
        // a text that does not fit is reported once
        EXPECT_EQ(logZeilen - vorher, std::string(f.erwartet).rfind("Ramsch:", 0) == 0 ? 1 : 0) << f.text;
    }
    // The logger refers to the local counter and must be gone before the test returns.
    textformat::setLogger({});
}
