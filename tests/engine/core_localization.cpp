/*
 * Checks that TovLocalization turns YAML tables into texts by language number and key, first from
 * inline strings and then through a TovFileSystem archive. Lookups use either currentLanguage or a
 * number given with the call, and a missing text reads as an empty string, so hasText and
 * hasTextIn are needed to tell the two apart. Broken YAML must not throw.
 */
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"

#include "TestHarness.h"

#include <gtest/gtest.h>

using namespace TovEngine;

TEST(CoreLocalization, TableEntriesAndLanguageSwitch) {
    // No file system is needed while loadTable gets its text as the third argument.
    TovLocalization loc(nullptr);
    // The umlaut literal is split after \x9F because a hex escape swallows each hex digit that
    // follows, and the next letter, e, is one.
    loc.loadTable(0, "",
                  "TEXT_A: Hallo\n"
                  "TEXT_A: zweiter Wert\n"
                  "TEXT_EMPTY: \"\"\n"
                  "TEXT_NULL: ~\n"
                  "TEXT_MAP: {a: b}\n"
                  "TEXT_LIST: [1, 2]\n"
                  "TEXT_NUM: 42\n"
                  "TEXT_UMLAUT: \"Gr\xC3\xBC\xC3\x9F""e\"\n");
    loc.loadTable(1, "", "TEXT_A: Hello\n");
    loc.loadTable(0, "", "TEXT_A: replaced\n");   // a filled slot stays

    struct Case {
        int language;
        const char* key;
        const char* text;
    } cases[] = {
        {0, "TEXT_A", "Hallo"},           // first occurrence wins
        {0, "TEXT_EMPTY", ""},
        {0, "TEXT_NULL", ""},
        {0, "TEXT_MAP", ""},
        {0, "TEXT_LIST", ""},
        {0, "TEXT_NUM", "42"},
        {0, "TEXT_UMLAUT", "Gr\xC3\xBC\xC3\x9F""e"},
        {1, "TEXT_A", "Hello"},
        {1, "TEXT_NUM", ""},              // no fallback to the other language
        {2, "TEXT_A", ""},
        {-1, "TEXT_A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.key);
        loc.currentLanguage = c.language;
        EXPECT_EQ(loc.getText(c.key), c.text);
        EXPECT_EQ(loc.getTextIn(c.key, c.language), c.text);
    }
    // An empty text is a text; a missing key is told apart from it.
    EXPECT_TRUE(loc.hasTextIn("TEXT_EMPTY", 0));
    EXPECT_TRUE(loc.hasTextIn("TEXT_A", 1));
    EXPECT_FALSE(loc.hasTextIn("TEXT_NUM", 1));
    EXPECT_FALSE(loc.hasTextIn("TEXT_MISSING", 0));
    EXPECT_FALSE(loc.hasTextIn("TEXT_A", 2));
    // The loop above left this at -1, where hasText would find nothing.
    loc.currentLanguage = 0;
    EXPECT_TRUE(loc.hasText("TEXT_UMLAUT"));
    EXPECT_FALSE(loc.hasText("TEXT_MISSING"));
}

TEST(CoreLocalization, DamagedYamlIsLoggedAndTheProgramGoesOn) {
    TovLocalization loc(nullptr);
    EXPECT_NO_THROW(loc.loadTable(0, "", "TEXT_A: [unclosed\n  b: {"));
    // The slot counts as filled although parsing failed and the key has no text.
    EXPECT_TRUE(loc.hasTable(0));
    EXPECT_EQ(loc.getText("TEXT_A"), "");
    // Valid YAML, but a list has no keys, so the table stays empty.
    EXPECT_NO_THROW(loc.loadTable(1, "", "- just\n- a list\n"));
    EXPECT_EQ(loc.tableSize(1), 0u);
}

TEST(CoreLocalization, TablesFromTheArchive) {
    std::string dir = TovTest::makeTempDir("loc");
    std::string gob = dir + "/lang.gob";
    ASSERT_TRUE(TovTest::writeGobArchive(gob, {{"language\\german.yaml", "TEXT_JA: Ja\n"},
                                               {"language\\english.yaml", "TEXT_JA: Yes\n"}}));
    TovFileSystem fs;
    ASSERT_TRUE(fs.openGobArchive(gob));
    // fs is declared first and so outlives the pointer kept here.
    TovLocalization loc(&fs);
    loc.loadTable(0, "language/german.yaml");
    loc.loadTable(1, "language/english.yaml");
    // No language was chosen yet, so this also checks that lookups start with language 0.
    EXPECT_EQ(loc.getText("TEXT_JA"), "Ja");
    loc.setLanguage(1);
    EXPECT_EQ(loc.getText("TEXT_JA"), "Yes");
    EXPECT_EQ(loc.getLanguage(), 1);
}
