// Build tools for the Rommé data: the markup tool and Windows-1252 archive names.
#include "Files.h"
#include "GobArchive.h"
#include "Logger.h"
#include "TextCodec.h"
#include "XMLFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include "MarkupText.h"

using namespace Velkor;

namespace {

// Returns the exit status of the tool, or -1 when the command did not end by a normal exit. The
// single quotes keep a path with blanks in one piece. Error output is dropped, since some of the
// calls are meant to fail.
int runMarkupTool(const std::string& source, const std::string& output) {
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 " CG_BINARY_DIR "/bin/tools/velkor-markup '" + source +
                                "' '" + output + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MarkupTool, WritesUtf16AndRefusesWhatWouldNotReadBack) {
    const std::string dir = TovTest::makeTempDir("velkor_markup_tool");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the tool reads it. This source is UTF-8 with a mark; the output must be UTF-16.
    std::ofstream(dir + "/good.lng") << "\xEF\xBB\xBF<L DEF_LANGUAGE=\"GER\">\n"
                                        "  <TEXT NAME=\"A\" LANG=\"GER\"> \"|Grüße, \"Jörg\"|\" </TEXT>\n</L>\n";
    ASSERT_EQ(runMarkupTool(dir + "/good.lng", dir + "/good.out"), 0);
    const std::string bytes = TovTest::readWholeFile(dir + "/good.out");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    XMLNode tree;
    ASSERT_TRUE(loadXMLNode(tree, decodeMarkupBytes(bytes.data(), bytes.size()), 1));
    EXPECT_EQ(tree.findChild(L"TEXT")->getProperty(0)->value, L"Grüße, \"Jörg\"");

    // A bar in a text item (written doubled in the source) cannot be written so that it reads back.
    std::ofstream(dir + "/bad.lng") << "<L><TEXT NAME=\"A\">\"|a||b|\"</TEXT></L>";
    EXPECT_NE(runMarkupTool(dir + "/bad.lng", dir + "/bad.out"), 0);
    std::ofstream(dir + "/empty.lng") << "no markup here";
    EXPECT_NE(runMarkupTool(dir + "/empty.lng", dir + "/empty.out"), 0);
    struct stat info {};
    // A refused source must leave no output file behind, so a later build step cannot pick up a
    // broken one.
    EXPECT_NE(stat((dir + "/bad.out").c_str(), &info), 0);
}

TEST(GobPackNames, Windows1252NamesAreFoundByTheEngine) {
    Logger::instance().setQuiet(true);
    const std::string dir = TovTest::makeTempDir("velkor_gobpack");
    ::mkdir((dir + "/in").c_str(), 0755);
    ::mkdir((dir + "/in/Grafik").c_str(), 0755);
    std::ofstream(dir + "/in/Grafik/Schläger€.txt") << "inhalt";
    std::ofstream(dir + "/in/plain.txt") << "p";
    std::vector<std::string> files;
    std::string error;
    ASSERT_TRUE(gob::listFolder(dir + "/in", files, error)) << error;
    ASSERT_TRUE(gob::writeArchive(dir + "/in", files, dir + "/a.gob", error, gob::NameEncoding::Windows1252))
        << error;
    const std::string image = TovTest::readWholeFile(dir + "/a.gob");
    // The archive stores the path with a backslash and one byte per character: "ä" is E4 and the
    // euro sign is 80 in Windows-1252.
    EXPECT_NE(image.find("Grafik\\Schl\xE4ger\x80.txt"), std::string::npos);

    GOBFile* archive = new GOBFile(L"T", utf8ToWide(dir + "/a.gob"), 0);
    // The lookup ignores the case of the ASCII letters and accepts a forward slash for the stored
    // backslash. The "ä" is left in lower case here.
    EXPECT_TRUE(archive->contains(L"grafik/SCHLäGER€.TXT"));
    // The archive is reference counted, so it is given up by dropping the reference and not by
    // delete.
    archive->decRefCount();

    std::ofstream(dir + "/in/\xE4\xB8\xAD.txt") << "x"; // a character the code page lacks
    files.clear();
    ASSERT_TRUE(gob::listFolder(dir + "/in", files, error));
    // A name that cannot be converted makes the whole call fail with a message naming the code
    // page, instead of being stored under a changed name that nobody would find.
    EXPECT_FALSE(gob::writeArchive(dir + "/in", files, dir + "/b.gob", error, gob::NameEncoding::Windows1252));
    EXPECT_NE(error.find("Windows-1252"), std::string::npos);
    Logger::instance().setQuiet(false);
}

} // namespace
