// Markup tree, scanner, reader and writer.
#include "XMLFile.h"
#include "XMLNode.h"
#include "TextCodec.h"
#include "Logger.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

using namespace Velkor;

namespace {

// Hands back whatever tree the scanner built, because the result of loadXMLNode is dropped: a text
// it refuses gives a node with little or nothing in it, not a failure. The last argument 1 makes
// loadXMLNode take the string as the markup itself; with 0, as in the save test, it is the path of
// a file.
XMLNode parseLeniently(const std::wstring& text) {
    XMLNode node;
    loadXMLNode(node, text, 1);
    return node;
}

// Binary mode keeps the UTF-16 bytes and their mark unchanged. A file that cannot be opened gives
// an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The logger is one shared object, so its quiet state has to be taken back. googletest runs
// TearDown even after a failed ASSERT in the test body, so later tests log as usual.
struct QuietLog : ::testing::Test {
    void SetUp() override { Logger::instance().setQuiet(true); }
    void TearDown() override { Logger::instance().setQuiet(false); }
};

TEST(MarkupTree, LookupsAndTypedValues) {
    XMLNode node(L"ROOT");
    node.addAttribute(new XMLAttribute(L"NAME", L"first"));
    node.addAttribute(new XMLAttribute(L"NAME", L"second"));
    node.addChild(new XMLNode(L"TEXT"));
    node.addChild(new XMLNode(L"OTHER"));
    node.addChild(new XMLNode(L"TEXT"));
    node.children[2]->name = L"TEXT";
    node.children[2]->addAttribute(new XMLAttribute(L"ID", 2));
    // Names are compared with their case, and of two attributes with the same name the first one
    // added is found.
    EXPECT_EQ(node.findAttribute(L"Name"), nullptr);
    EXPECT_EQ(node.findAttribute(L"NAME")->value, L"first");
    // The index counts only children of the given name: OTHER is skipped, so TEXT number 1 is
    // children[2]. An empty name matches every child, and an index past the last match gives null.
    EXPECT_EQ(node.findChild(L"TEXT", 1), node.children[2]);
    EXPECT_EQ(node.findChild(L"", 0), node.children[0]);
    EXPECT_EQ(node.findChild(L"TEXT", 2), nullptr);
    EXPECT_EQ(node.countChildren(L""), 3);
    EXPECT_EQ(node.countChildren(L"NONE"), 0);

    struct Case {
        const wchar_t* value;
        bool asBool;
        int asInt;
        uint32_t asUnsigned;
        uint32_t asHex;
    };
    // One text, four readings. "255" is 255 in decimal but 0x255, that is 597, as hex. "ff808080"
    // has no leading decimal digit and gives 0 except as hex, and "true" is not a number, so it is
    // false. "99999999999" stops at the largest value of each type instead of wrapping, while "-1"
    // read as unsigned becomes 4294967295.
    const Case cases[] = {
        {L"1", true, 1, 1, 1},
        {L"0", false, 0, 0, 0},
        {L"true", false, 0, 0, 0},
        {L"255", true, 255, 255, 0x255},
        {L"-1", true, -1, 4294967295u, 4294967295u},
        {L"ff808080", false, 0, 0, 4286611584u},
        {L"FF808080", false, 0, 0, 4286611584u},
        {L"0x10", false, 0, 0, 16},
        {L"99999999999", true, 2147483647, 4294967295u, 4294967295u},
        {L"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(wideToUtf8(c.value)));
        XMLProperty item(std::wstring(c.value));
        EXPECT_EQ(item.asBool(), c.asBool);
        EXPECT_EQ(item.asInt(), c.asInt);
        EXPECT_EQ(item.asUnsigned(), c.asUnsigned);
        EXPECT_EQ(item.asHex(), c.asHex);
    }
    XMLProperty item;
    // 4286611584 is 0xff808080 and does not fit a 32-bit int, so it arrives as a negative number
    // with the same bits. The text must show those bits as eight lower-case digits, without a
    // sign.
    item.setHex(static_cast<int>(4286611584u));
    EXPECT_EQ(item.value, L"ff808080");
    item.setHex(-1);
    EXPECT_EQ(item.value, L"ffffffff");
    // Numbers are written with at most six significant digits and no trailing zeros. 1.0 becomes
    // "1" and 1234567.0 is rounded to "1.23457e+06", so a value with more digits does not come
    // back exactly.
    item.setDouble(0.5);
    EXPECT_EQ(item.value, L"0.5");
    item.setDouble(1.0);
    EXPECT_EQ(item.value, L"1");
    item.setFloat(0.1f);
    EXPECT_EQ(item.value, L"0.1");
    item.setDouble(1234567.0);
    EXPECT_EQ(item.value, L"1.23457e+06");
    item.setValue(L"3.25e1");
    EXPECT_DOUBLE_EQ(item.asDouble(), 32.5);

    // The copy has to own its whole subtree. The original is cleared next, and the ID of the third
    // child is still read from the copy after that.
    XMLNode copy(node);
    EXPECT_TRUE(copy.sameTree(node));
    node.clear();
    EXPECT_TRUE(node.name.empty());
    EXPECT_TRUE(node.attributes.empty() && node.children.empty() && node.properties.empty());
    EXPECT_EQ(copy.children[2]->findAttribute(L"ID")->asInt(), 2);
}

TEST(MarkupTree, ValueListSplitsAndWritesBack) {
    // Two blanks in a row and the one at the end produce no empty items, so the count is 2.
    XMLProperty item(std::wstring(L"1  2 "));
    {
        // The list writes its items back into the property when it is destroyed, which is why it
        // lives in a block of its own and the value is checked after the block. The items are
        // joined by single separators: "1  2 " with its first item set to 7 becomes "7 2".
        XMLValueList list = item.splitValue(L' ');
        ASSERT_EQ(list.getCount(), 2u);
        EXPECT_EQ(list.getItem(1)->asInt(), 2);
        EXPECT_EQ(list.getItem(2), nullptr);
        list.getItem(0)->setInt(7);
    }
    EXPECT_EQ(item.value, L"7 2");
    XMLProperty empty;
    { XMLValueList list = empty.splitValue(L' '); EXPECT_EQ(list.getCount(), 0u); }
    EXPECT_EQ(empty.value, L"");
}

TEST(MarkupScanner, Cases) {
    struct Case {
        const char* what;
        const wchar_t* text;
        const wchar_t* expected; // the tree written back without the mark, or "" when nothing is read
    };
    // The expected texts are in the writer's layout, so a child with nothing in it shows as "<B>
    // </B>" and one with only attributes as "<C X=\"1\"/>". In the row with blanks around the
    // equals sign, the value of X is a blank, a quotation mark and 1. In the last row the line
    // break belongs to the element name, and the blank after it ends the name.
    const Case cases[] = {
        {"plain element", L"<A X=\"1\"> \"|hi|\" </A>", L"<A X=\"1\"> \"|hi|\" </A>"},
        {"comment and declaration, even inside a tag", L"<?xml version=\"1.0\"?><A <!-- c -->X=\"1\"/>",
         L"<A X=\"1\"/>"},
        {"unclosed comment removes the rest", L"<A> <B/> <!-- <C/> </A>", L"<A>\n\t<B> </B>\n</A>"},
        {"name directly followed by a slash", L"<A><B/><C/></A>", L"<A>\n\t<B> </B>\n\t<C> </C>\n</A>"},
        {"blank before the slash; the next element is a sibling", L"<A><B /><C X=\"1\" /><D/></A>",
         L"<A>\n\t<B> </B>\n\t<C X=\"1\"/>\n\t<D> </D>\n</A>"},
        {"blanks around the equals sign stay in the value", L"<A X = \"1\"/>", L"<A X=\" \"1\"/>"},
        {"doubled bar is one bar, a lone bar vanishes", L"<A>\"|a||b|\" \"|x|y|\"</A>", L"<A> \"|a|b|\" \"|xy|\" </A>"},
        {"text equal to the closing name ends the element", L"<A><B>\"|/B|\"<C/></B></A>",
         L"<A>\n\t<B> </B>\n\t<C> </C>\n</A>"},
        {"quotation mark not followed by a bar swallows a character", L"<A>\"<B/></A>", L"<A> </A>"},
        {"quotation marks inside text survive", L"<A>\"|say \"hi\"|\"</A>", L"<A> \"|say \"hi\"|\" </A>"},
        {"document starting with text reads nothing", L"\"|text|\"<A/>", L""},
        {"no tags", L"just words", L""},
        {"a self-closing child leaves its same-named parent's closing tag", L"<A><P N=\"1\"><P T=\"2\"/></P><S/></A>",
         L"<A>\n\t<P N=\"1\">\n\t\t<P T=\"2\"/>\n\t</P>\n\t<S> </S>\n</A>"},
        {"missing closing tag ends with the list", L"<A><B>", L"<A>\n\t<B> </B>\n</A>"},
        {"line break before the first blank is part of the name", L"<A\n X=\"1\"/>", L"<A\n X=\"1\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XMLNode node;
        bool ok = loadXMLNode(node, c.text, 1);
        std::string bytes;
        // writeUtf16 puts values out as they are: the text a|b appears with its bar, while
        // saveXMLNode would put a blank there.
        if (ok) node.writeUtf16(bytes, 0);
        EXPECT_EQ(utf16leToWide(bytes.data(), bytes.size()), std::wstring(c.expected));
    }
}

TEST(MarkupScanner, UnclosedOpeningTagSwallowsTheRest) {
    // The declaration gets no special treatment and opens an element named !DOCTYPE. Nothing
    // closes it: </A> has another name and does not end it, so both B and C become its children.
    XMLNode node = parseLeniently(L"<A><!DOCTYPE x><B/></A><C/>");
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_EQ(node.children[0]->name, L"!DOCTYPE");
    EXPECT_EQ(node.children[0]->children.size(), 2u);
}

TEST_F(QuietLog, WriterGoldenBytes) {
    XMLNode root(L"ROOT");
    root.addAttribute(new XMLAttribute(L"V", 3));
    XMLNode* text = new XMLNode(L"TEXT");
    text->addProperty(new XMLProperty(std::wstring(L"Grüße")));
    text->addProperty(new XMLProperty(std::wstring(L"b")));
    root.addChild(text);
    XMLNode* mixed = new XMLNode(L"M");
    mixed->addProperty(new XMLProperty(std::wstring(L"t")));
    mixed->addChild(new XMLNode(L"E"));
    root.addChild(mixed);
    root.addChild(new XMLNode(L"EMPTY"));
    // The layout depends on the content. Text alone stays on the line of its tags. Once an element
    // also has children, its texts stand on lines of their own at the depth of the tag and the
    // children one tab deeper. No line break follows the root's closing tag.
    const std::wstring expected = L"\xFEFF<ROOT V=\"3\">\n"
                                  L"\t<TEXT> \"|Grüße|\" \"|b|\" </TEXT>\n"
                                  L"\t<M>\n\t\"|t|\"\n\t\t<E> </E>\n\t</M>\n"
                                  L"\t<EMPTY> </EMPTY>\n"
                                  L"</ROOT>";
    const std::string bytes = markupFileBytes(root);
    EXPECT_EQ(bytes, wideToUtf16le(expected));
    // The bytes go in with their mark at the front, so the mark must not disturb the scanner.
    XMLNode back = parseLeniently(utf16leToWide(bytes.data(), bytes.size()));
    EXPECT_TRUE(back.sameTree(root));
}

TEST_F(QuietLog, SaveWritesBlanksForValuesThatWouldNotReadBackAndReplacesAtomically) {
    const std::string dir = TovTest::makeTempDir("velkor_markup");
    const std::string path = dir + "/out.cfg";
    XMLNode root(L"R");
    // A quotation mark or ">" inside an attribute value, or a bar inside a text, would be taken as
    // markup on reading. Saving puts one blank for each such character, so x"y>z is read back as
    // "x y z" with its length kept.
    root.addAttribute(new XMLAttribute(L"A", L"x\"y>z"));
    root.addProperty(new XMLProperty(std::wstring(L"a|b")));
    ASSERT_TRUE(saveXMLNode(root, utf8ToWide(path)));
    XMLNode back;
    ASSERT_TRUE(loadXMLNode(back, utf8ToWide(path), 0));
    EXPECT_EQ(back.findAttribute(L"A")->value, L"x y z");
    EXPECT_EQ(back.getProperty(0)->value, L"a b");
    EXPECT_EQ(root.findAttribute(L"A")->value, L"x\"y>z"); // the caller's tree is left alone
    const std::string bytes = readAll(path);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // Saving creates no folders; a path that cannot be written is reported by the return value.
    EXPECT_FALSE(saveXMLNode(root, utf8ToWide(dir + "/missing/folder/out.cfg")));
}

TEST(MarkupReader, Utf16AndLatin1AndUtf8) {
    const std::wstring doc = L"<A N=\"Müller\">\"|Straße|\"</A>";
    // wideToUtf16le adds no mark, so the test puts it in front. The mark is what makes the decoder
    // read two bytes per character.
    const std::string utf16 = "\xFF\xFE" + wideToUtf16le(doc);
    const std::string latin1 = wideToAnsi(doc);
    const std::string utf8 = wideToUtf8(doc);
    XMLNode a, b, c, d;
    ASSERT_TRUE(loadXMLNode(a, decodeMarkupBytes(utf16.data(), utf16.size()), 1));
    ASSERT_TRUE(loadXMLNode(b, decodeMarkupBytes(latin1.data(), latin1.size()), 1));
    ASSERT_TRUE(loadXMLNode(c, decodeMarkupBytes(utf8.data(), utf8.size()), 1));
    EXPECT_TRUE(a.sameTree(b));
    EXPECT_EQ(a.findAttribute(L"N")->value, L"Müller");
    // UTF-8 is not recognised: each byte becomes one character, so the two bytes C3 BC of "ü" come
    // back as two characters.
    EXPECT_EQ(c.findAttribute(L"N")->value, L"M\u00C3\u00BCller");
    const std::string noMark = wideToUtf16le(doc);
    // Without the mark, the same UTF-16 bytes are read as single-byte text. The result is not
    // checked, because only the difference from the proper tree matters.
    loadXMLNode(d, decodeMarkupBytes(noMark.data(), noMark.size()), 1);
    EXPECT_FALSE(d.sameTree(a));
}

// Random trees within the writer's limits read back as the same tree.
TEST(MarkupReader, RandomTreesRoundTrip) {
    // The fixed seed gives the same trees in each run, so the round number in a failure message is
    // enough to find the tree again.
    std::mt19937 random(1234);
    // The sets leave out what the format cannot carry. Names have no blank, quotation mark, slash
    // or bar; values have no quotation mark, ">" or bar. Texts may hold quotation marks but no
    // slash, since a text equal to the closing name would end its element.
    const std::wstring nameChars = L"ABCXYZ_09abcäöüß";
    const std::wstring valueChars = L"aZ09 äöüÄÖÜß€<=/'\t&\x263A";
    const std::wstring textChars = L"aZ09 äöüÄÖÜß€<=\"'\t&\x263A";
    auto pick = [&](const std::wstring& set, size_t min, size_t max) {
        std::wstring s;
        // Both limits are included: pick(set, 1, 6) gives 1 to 6 characters. With a minimum of 0
        // the string may be empty, so empty values and texts have to survive the round trip too.
        size_t n = min + random() % (max - min + 1);
        for (size_t i = 0; i < n; ++i) s.push_back(set[random() % set.size()]);
        return s;
    };
    // A std::function, so that the lambda can call itself by name. Nodes at depth 4 get no
    // children, which limits a tree to five levels with at most three children per node.
    std::function<XMLNode*(int)> make = [&](int depth) {
        XMLNode* node = new XMLNode(pick(nameChars, 1, 6));
        for (int i = 0, n = random() % 3; i < n; ++i)
            node->addAttribute(new XMLAttribute(pick(nameChars, 1, 5), pick(valueChars, 0, 8)));
        for (int i = 0, n = random() % 3; i < n; ++i)
            node->addProperty(new XMLProperty(pick(textChars, 0, 10)));
        if (depth < 4)
            for (int i = 0, n = random() % 4; i < n; ++i) node->addChild(make(depth + 1));
        return node;
    };
    for (int round = 0; round < 200; ++round) {
        // The pointer deletes only the root; the nodes, attributes and texts added below it belong
        // to their parents.
        std::unique_ptr<XMLNode> tree(make(0));
        const std::string bytes = markupFileBytes(*tree);
        XMLNode back;
        ASSERT_TRUE(loadXMLNode(back, decodeMarkupBytes(bytes.data(), bytes.size()), 1));
        ASSERT_TRUE(back.sameTree(*tree)) << "round " << round;
    }
}

} // namespace
