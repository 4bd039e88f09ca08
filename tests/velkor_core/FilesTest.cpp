// The file layer: archive lookups, search order, plain files, path helpers and
// damaged archives.
#include "AppInfo.h"
#include "Files.h"
#include "Logger.h"
#include "TextCodec.h"
#include "XMLFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Velkor;

namespace {

// Replaces the whole file, so a name such as bad.gob can be reused with a shorter image. Binary
// mode keeps every byte as given, NULs included. The parent folder must already exist, because
// ofstream creates none.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Low byte first whatever the host's byte order: 276 is 0x114 and becomes 14 01 00 00.
std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// Archive image by hand, for damaged variants.
std::string gobImage(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string dir, data;
    // Content starts after the 8-byte header (magic and count) and one 268-byte record per entry:
    // 4 for the offset, 4 for the size, 260 for the name. One entry puts it at 276, two at 544.
    const uint32_t dataStart = static_cast<uint32_t>(8 + 268 * entries.size());
    for (const auto& [name, content] : entries) {
        // The offset counts from the start of the image. It is taken before this entry's content
        // is appended, while data.size() is still the length of the earlier contents.
        std::string rec = le32(dataStart + static_cast<uint32_t>(data.size())) + le32(static_cast<uint32_t>(content.size()));
        std::string field = name;
        // NULs fill the rest of the field and end the name. A name of 260 characters or more would
        // be left without an end.
        field.resize(260, '\0');
        dir += rec + field;
        data += content;
    }
    // The explicit length 4 keeps the NUL in the magic. Without it the string would stop after
    // three bytes and every later field would shift.
    return std::string("GOB\0", 4) + le32(static_cast<uint32_t>(entries.size())) + dir + data;
}

// Runs each test in a fresh working folder with a clean registry.
class FileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        char buffer[4096];
        // Must come before chdir, as TearDown needs the old folder to get back.
        oldDir_ = getcwd(buffer, sizeof buffer);
        dir_ = TovTest::makeTempDir("velkor_files");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        // Needs the chdir above to have happened. TearDown repeats this call after it changes
        // back.
        AppInfo::instance().refreshWorkingFolder();
        GOBRegistry::instance().reset();
        ::mkdir("data", 0755);
    }
    // GoogleTest calls this after a failed ASSERT too, so the folder and the global registry are
    // restored for the next test.
    void TearDown() override {
        GOBRegistry::instance().reset();
        EXPECT_EQ(chdir(oldDir_.c_str()), 0);
        AppInfo::instance().refreshWorkingFolder();
        Logger::instance().setQuiet(false);
    }
    // The image has to be on disk before GOBFile is constructed from its path. The registry
    // receives the raw pointer and no test deletes it; tests use the returned pointer only until
    // the next reset. The order is rebuilt on each call so that the new archive takes part in
    // lookups.
    GOBFile* addArchive(const std::string& file, const std::string& image, int priority, const wchar_t* key) {
        writeBytes(file, image);
        GOBFile* archive = new GOBFile(key, utf8ToWide(file), priority);
        GOBRegistry::instance().addArchive(archive);
        GOBRegistry::instance().rebuildDefaultOrder(1);
        return archive;
    }
    std::string oldDir_;
    std::string dir_;
};

TEST_F(FileLayer, ArchiveLookupsAndFallThroughToPlainFiles) {
    // Both names are the same once case is ignored, and the first entry is expected to win.
    addArchive("romme.gob", gobImage({{"Data\\Texte.lng", "from archive"}, {"data\\texte.lng", "second"}}), 0,
               L"BASEGOB");
    writeBytes("data/texte.lng", "plain");
    struct Case {
        const wchar_t* path;
        const char* content;
    };
    const Case cases[] = {
        {L"data\\texte.lng", "from archive"}, {L"data/texte.lng", "from archive"},
        {L"DATA\\TEXTE.LNG", "from archive"}, {L"data\\\\texte.lng", "from archive"},
        {L"data//texte.lng", "from archive"}, {L".\\data\\texte.lng", "plain"},
        {L"Data/TEXTE.lng", "from archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wideToUtf8(c.path));
        File file(L"f");
        ASSERT_TRUE(file.open(c.path, nullptr));
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(file.readBytes(bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content);
    }
    File missing(L"m");
    EXPECT_FALSE(missing.open(L"data\\none.lng", nullptr));
    // Reading after a failed open gives an empty text.
    EXPECT_EQ(missing.readText(), L"");
}

TEST_F(FileLayer, PlainFilesInAnyCaseAndSearchFolders) {
    ::mkdir("Extra", 0755);
    ::mkdir("Extra/Sub", 0755);
    ::mkdir("second", 0755);
    writeBytes("Extra/Sub/File.TXT", "case");
    writeBytes("second/only.txt", "x");
    // This folder does not exist and is registered first, so the search has to go on past it to
    // reach the second one.
    GOBRegistry::instance().addSearchFolder(utf8ToWide(dir_ + "/nowhere"));
    GOBRegistry::instance().addSearchFolder(utf8ToWide(dir_ + "/second"));
    File file(L"f");
    // The folders and the file name all differ in case from what is on disk, so on a
    // case-sensitive file system every part of the path has to be matched.
    ASSERT_TRUE(file.open(L"extra\\SUB\\file.txt", nullptr));
    EXPECT_EQ(file.readText(), L"case");
    File fromSearch(L"s");
    ASSERT_TRUE(fromSearch.open(L"only.txt", nullptr));
    EXPECT_TRUE(fromSearch.ownsHandle());
    EXPECT_EQ(fromSearch.rangeStart(), 0u);
    EXPECT_TRUE(fileExists(L"extra\\sub\\*.txt", nullptr));
    EXPECT_FALSE(fileExists(L"extra\\sub\\*.png", nullptr));
}

TEST_F(FileLayer, TextDecodingByMark) {
    // The mark, five 2-byte characters and a lone x make 13 bytes. The odd last byte is dropped,
    // while the mark stays in the text as U+FEFF.
    writeBytes("data/u16.txt", std::string("\xFF\xFE", 2) + wideToUtf16le(L"Grüße") + "x");
    // One byte is too short for a mark, so it is read as the single character U+00FF.
    writeBytes("data/one.txt", "\xFF");
    File u16(L"a");
    ASSERT_TRUE(u16.open(L"data\\u16.txt", nullptr));
    EXPECT_TRUE(u16.isUtf16());
    EXPECT_EQ(u16.readText(), L"\xFEFFGrüße");
    File one(L"b");
    ASSERT_TRUE(one.open(L"data\\one.txt", nullptr));
    EXPECT_FALSE(one.isUtf16());
    EXPECT_EQ(one.readText(), L"\xFF");
}

// The archives are added high first, yet the lower number comes first in the order. All three
// places hold a.txt, and the copy from the archive with priority 0 is the one opened.
TEST_F(FileLayer, PriorityOrder) {
    GOBFile* high = addArchive("high.gob", gobImage({{"a.txt", "high"}}), 5, L"HIGH");
    GOBFile* low = addArchive("low.gob", gobImage({{"a.txt", "low"}, {"b.txt", "low"}}), 0, L"LOW");
    writeBytes("a.txt", "disk");
    writeBytes("c.txt", "disk");
    const auto& order = GOBRegistry::instance().defaultOrder()->entries;
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], low);
    EXPECT_EQ(order[1], nullptr);
    EXPECT_EQ(order[2], high);
    File a(L"a");
    ASSERT_TRUE(a.open(L"a.txt", nullptr));
    EXPECT_EQ(a.readText(), L"low");
    EXPECT_EQ(a.getSource(), L"LOW");
}

TEST_F(FileLayer, DamagedArchivesHaveNoEntries) {
    const std::string good = gobImage({{"a.txt", "hello"}});
    std::string badName = good;
    // Byte 16 is where the first name starts: 8 for the header, then 4 each for offset and size.
    std::fill(badName.begin() + 16, badName.begin() + 16 + 260, 'x'); // no NUL in the name
    std::string beyond = good;
    // The size field is at byte 12. The image is 276 + 5 = 281 bytes long, so 1000 bytes from
    // offset 276 cannot fit.
    beyond.replace(12, 4, le32(1000)); // size past the end
    std::string wrapping = good;
    wrapping.replace(8, 4, le32(0xFFFFFFF0u)); // offset + size wraps in 32 bits
    // An archive with no entries is refused like a damaged one. The huge count times 268 does not
    // fit in 32 bits, and the cut at 100 bytes falls inside the only record, which spans bytes 8
    // to 275.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"magic", std::string("GOX\0", 4) + good.substr(4)},
        {"count 0", std::string("GOB\0", 4) + le32(0)},
        {"huge count", std::string("GOB\0", 4) + le32(0x7FFFFFFF) + good.substr(8)},
        {"short directory", good.substr(0, 100)},
        {"name without end", badName},
        {"entry beyond the end", beyond},
        {"offset wraps", wrapping},
    };
    // Opening this file shows that a refused archive does not block the search.
    writeBytes("a.txt", "disk");
    for (const auto& [what, image] : cases) {
        SCOPED_TRACE(what);
        // Removes the archive of the previous round before its file is overwritten.
        GOBRegistry::instance().reset();
        GOBFile* archive = addArchive("bad.gob", image, 0, L"BAD");
        EXPECT_FALSE(archive->isOpen());
        EXPECT_TRUE(archive->getEntries().empty());
        File file(L"f");
        ASSERT_TRUE(file.open(L"a.txt", nullptr));
        EXPECT_EQ(file.readText(), L"disk");
    }
}

TEST_F(FileLayer, ListsArchiveAndPlainFiles) {
    addArchive("romme.gob", gobImage({{"branding\\B.png", "1"}, {"branding\\a.jpg", "2"}, {"other\\c.png", "3"}}), 0,
               L"BASEGOB");
    ::mkdir("branding", 0755);
    writeBytes("branding/x.png", "4");
    std::vector<std::wstring> found;
    // The pattern limits both folder and extension: a.jpg and other\c.png drop out, leaving one
    // archive entry and one plain file.
    EXPECT_EQ(listFiles(L"branding\\*.png", found, nullptr), 2);
    ASSERT_EQ(found.size(), 2u);
    // Archive names come back in normalised form, so B.png is listed as b.png.
    EXPECT_EQ(found[0], L"branding\\b.png");
    EXPECT_NE(found[1].find(L"x.png"), std::wstring::npos);
    // A listed name can be passed straight back to open.
    File listed(L"l");
    EXPECT_TRUE(listed.open(found[1], nullptr));
}

TEST(PathHelpers, Table) {
    EXPECT_EQ(collapseBackslashes(L"a\\\\\\b\\c"), L"a\\b\\c");
    EXPECT_EQ(joinPath(L"c:\\game\\data", L"tex\\a.png"), L"c:\\game\\data\\tex\\a.png");
    EXPECT_EQ(joinPath(L"c:\\game\\data", L".\\a.png"), L"c:\\game\\a.png");
    EXPECT_EQ(joinPath(L"c:\\game\\data", L"..\\a.png"), L"c:\\game\\a.png");
    EXPECT_EQ(joinPath(L"c:\\game\\data", L"..\\..\\a.png"), L"c:\\game\\..\\a.png");
    EXPECT_EQ(joinPath(L"data", L".\\a.png"), L"\\a.png");
    // A last part without a dot counts as a folder, here and in folderOfPath. With true, just the
    // last extension is removed.
    EXPECT_EQ(fileNameOf(L"data\\texte", false), L"");
    EXPECT_EQ(fileNameOf(L"data\\texte.lng", false), L"texte.lng");
    EXPECT_EQ(fileNameOf(L"data\\texte.de.lng", true), L"texte.de");
    EXPECT_EQ(fileNameOf(L"texte.lng", true), L"texte");
    EXPECT_EQ(folderOfPath(L"data\\tex"), L"data\\tex");
    EXPECT_EQ(folderOfPath(L"data\\tex\\a.png"), L"data\\tex");
    EXPECT_EQ(folderOfPath(L"a.png"), L"");
    EXPECT_EQ(folderOrSelf(L"data\\a.png"), L"data");
    EXPECT_EQ(folderOrSelf(L"data\\tex"), L"data\\tex");
    // The key is lower case, with single backslashes, in Windows-1252 bytes. The literal is split
    // after \xDF because the e would otherwise be read as another hex digit.
    EXPECT_EQ(GOBFile::normalise(L"Data//Grüße\\\\X.PNG"), std::string("data\\gr\xFC\xDF" "e\\x.png"));
}

TEST(TextCodec, Windows1252AndUtf) {
    // A character that Windows-1252 lacks becomes a space. In the other direction the unassigned
    // byte 0x81 becomes U+0081.
    EXPECT_EQ(wideToAnsi(L"Ä€\x2122\x4E2D"), std::string("\xC4\x80\x99 "));
    EXPECT_EQ(ansiToWide(std::string("\xC4\x80\x99\x81")), L"Ä€\x2122\x81");
    EXPECT_EQ(wideToAnsi(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(utf8ToWide("Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC\xF0\x9F\x83\x8F"), L"Grüß€\x1F0CF");
    // A lead byte with nothing after it gives one replacement character. The overlong C0 80 gives
    // one for each byte and is not accepted as NUL.
    EXPECT_EQ(utf8ToWide("\xC3"), L"\xFFFD");
    EXPECT_EQ(utf8ToWide("\xC0\x80"), L"\xFFFD\xFFFD");
    EXPECT_EQ(wideToUtf8(L"Grüß€\x1F0CF"), "Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC\xF0\x9F\x83\x8F");
    // Beyond U+FFFF two units are needed: U+1F0CF is stored as D83C DCCF, which makes 4 bytes.
    const std::string pair = wideToUtf16le(L"\x1F0CF");
    EXPECT_EQ(pair.size(), 4u);
    EXPECT_EQ(utf16leToWide(pair.data(), pair.size()), L"\x1F0CF");
}

} // namespace
