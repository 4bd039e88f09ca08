// Texts by language: loading several files, the current language, formatting.
#include "Language.h"
#include "Logger.h"
#include "NamedObject.h"
#include "XMLFile.h"

#include <gtest/gtest.h>
#include "MarkupText.h"

using namespace Velkor;

namespace {

// Keeps the names in the order they were signalled, so a test can check that nothing was sent when
// the language stayed the same. The has_slots base disconnects the spy when it is destroyed.
struct ChangeSpy : sigslot::has_slots {
    std::vector<std::wstring> changes;
    void changed(const std::wstring& name) { changes.push_back(name); }
};

TEST(Texts, LoadingAndCurrentLanguage) {
    LanguageManager texts;
    ChangeSpy spy;
    texts.connect(&spy, &ChangeSpy::changed);
    // Before anything is loaded, an unknown name yields an empty stand-by text. Once texts are
    // loaded it yields null, as the MISSING lookup below shows.
    EXPECT_EQ(texts.findText(L"ANY")->getName(), L"Default_Error");
    EXPECT_EQ(texts.findText(L"ANY")->formatText(0), L"");
    EXPECT_EQ(texts.getText(L"ANY"), L"");

    // Each quoted piece between bars becomes one part, and the parts are joined without a
    // separator. The space in the result comes from inside the first piece.
    texts.loadLanguageFile(TovTest::parseMarkup(L"<LNG><TEXT NAME=\"HELLO\" LANG=\"GER\">\"|Grüß |\"\"|Gott|\"</TEXT>"
                                 L"<TEXT NAME=\"ONLY\" LANG=\"ENG\">\"|x|\"</TEXT><OTHER/></LNG>"));
    EXPECT_EQ(texts.getLanguageName(), L"GER"); // none named: the first language loaded
    EXPECT_EQ(texts.getText(L"HELLO"), L"Grüß Gott");
    EXPECT_EQ(texts.findText(L"HELLO")->getParts().size(), 2u);

    texts.loadLanguageFile(TovTest::parseMarkup(L"<LNG><TEXT NAME=\"HELLO\" LANG=\"GER\">\"|Servus|\"</TEXT>"
                                 L"<TEXT NAME=\"HELLO\" LANG=\"ENG\">\"|Hello|\"</TEXT></LNG>"));
    EXPECT_EQ(texts.getLanguageName(), L"GER"); // still current: a file without DEF_LANGUAGE keeps it
    EXPECT_EQ(texts.getText(L"HELLO"), L"Grüß Gott"); // the first definition wins

    texts.loadLanguageFile(TovTest::parseMarkup(L"<LNG DEF_LANGUAGE=\"ENG\"><TEXT LANG=\"ENG\">\"|nameless|\"</TEXT></LNG>"));
    EXPECT_EQ(texts.getLanguageName(), L"ENG");
    EXPECT_EQ(texts.getText(L"HELLO"), L"Hello");
    EXPECT_FALSE(texts.setLanguage(L"FRA"));
    EXPECT_TRUE(texts.setLanguage(L"GER"));
    // The second file and the refused FRA leave no entry. The three changes come from the first
    // load, DEF_LANGUAGE and setLanguage.
    EXPECT_EQ(spy.changes, (std::vector<std::wstring>{L"GER", L"ENG", L"GER"}));

    // The list of missing names is global, so earlier lookups must be cleared before counting.
    clearMissingNames();
    EXPECT_EQ(texts.findText(L"MISSING"), nullptr);
    EXPECT_EQ(missingNames().at(L"text:MISSING"), 1);
    clearMissingNames();

    const std::vector<wchar_t> characters = texts.getCharacterSet();
    EXPECT_EQ(std::count(characters.begin(), characters.end(), L'S'), 0); // only in a discarded text
    // Covers all languages, not just the current one, and lists a repeated letter such as G once.
    // The letters n, a and m come solely from the text without a name.
    for (wchar_t c : std::wstring(L"GrüßotHelnamsx"))
        EXPECT_EQ(std::count(characters.begin(), characters.end(), c), 1) << static_cast<char>(c);
}

TEST(Texts, FormattingCommaAndBuffers) {
    LanguageManager texts;
    texts.loadLanguageFile(TovTest::parseMarkup(
        L"<LNG DEF_LANGUAGE=\"GER\">"
        L"<TEXT NAME=\"COMMA\" LANG=\"GER\" USE_COMMA=\"1\">\"|%.1f Punkte für %s|\"</TEXT>"
        L"<TEXT NAME=\"POINT\" LANG=\"GER\">\"|%.1f|\"</TEXT>"
        L"<TEXT NAME=\"LOCALE\" LANG=\"GER\" SET_LOCALE=\"German_Germany.1252\">\"|%.2f|\"</TEXT>"
        L"<TEXT NAME=\"WRONG\" LANG=\"GER\">\"|%d und %s|\"</TEXT>"
        L"</LNG>"));
    // The first argument is the number of values that follow.
    EXPECT_EQ(texts.findText(L"COMMA")->formatText(2, 3.5, std::wstring(L"Jörg")), L"3,5 Punkte für Jörg");
    EXPECT_EQ(texts.findText(L"POINT")->formatText(1, 3.5), L"3.5");
    EXPECT_EQ(texts.findText(L"LOCALE")->formatText(1, 0.25), L"0,25");
    Logger::instance().setQuiet(true);
    // Two placeholders but one value: the format string comes back unfilled.
    EXPECT_EQ(texts.findText(L"WRONG")->formatText(1, L"text"), L"%d und %s");
    Logger::instance().setQuiet(false);

    struct Case {
        size_t formatLength;
        size_t buffer;
    };
    // The lengths sit on both sides of the steps: 63 to 64 doubles the buffer, and so does 255 to
    // 256.
    for (const Case& c : {Case{63, 256}, Case{64, 512}, Case{255, 512}, Case{256, 1024}, Case{512, 2048}}) {
        XMLNode node(L"TEXT");
        // The two characters of %s count towards the format length, hence the minus 2.
        node.addProperty(new XMLProperty(std::wstring(c.formatLength - 2, L'a') + L"%s"));
        Text text(node);
        EXPECT_EQ(text.bufferSize(), c.buffer);
        // 3000 characters exceed even the largest buffer, so the result is cut to leave room for
        // the terminator. For length 63 that is 61 a and 194 b, 255 in all.
        const std::wstring result = text.formatText(1, std::wstring(3000, L'b'));
        EXPECT_EQ(result.size(), c.buffer - 1) << c.formatLength;
    }
}

} // namespace
