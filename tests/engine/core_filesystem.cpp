/*
 * Checks how TovFileSystem finds assets in a gob archive and in a text index, scans folders on
 * disk and picks the per-user folder, along with the free functions that read and write files. The
 * fixture writes a small archive before each test, and the archive tests open it intact, damaged
 * or cut short through a TovFileSystem of their own. Opening and reading are judged apart: an
 * archive may open and still refuse one entry.
 */
#include "core/TovFileSystem.h"

#include "TestHarness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace TovEngine;

namespace {

// Takes over the stream and closes it, so the caller must pass a non-null one and not touch it
// afterwards.
std::string readAll(SDL_RWops* rw) {
    std::string s(static_cast<size_t>(SDL_RWsize(rw)), '\0');
    SDL_RWread(rw, s.data(), 1, s.size());
    SDL_RWclose(rw);
    return s;
}

// Overwrites four bytes in place, low byte first whatever the host's byte order: 0xFFFFFF00
// becomes 00 FF FF FF. The string must already reach to at + 4.
void putLE32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Drops the read's result, so a caller notices a failure only by the bytes it gets.
std::string fileBytes(const std::string& path) {
    std::string s;
    readFileToString(path, s);
    return s;
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// caller opens it.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

class CoreFileSystem : public testing::Test {
protected:
    void SetUp() override {
        dir = TovTest::makeTempDir("fs");
        gob = dir + "/test.gob";
        // The order matters: the damage cases hit the first entry, and the two click names differ
        // only in case, so the later one must stay hidden behind the earlier.
        ASSERT_TRUE(TovTest::writeGobArchive(gob, {{"Textures\\Cards\\herz.png", "HERZ"},
                                                   {"textures\\empty.png", ""},
                                                   {"sounds\\click.wav", "CLICK"},
                                                   {"sounds\\CLICK.wav", "SECOND"}}));
    }
    std::string dir, gob;
};

TEST_F(CoreFileSystem, ArchiveLookupsIgnoreCaseAndSeparator) {
    TovFileSystem fs;
    ASSERT_TRUE(fs.openGobArchive(gob));
    for (const char* name : {"Textures/Cards/herz.png", "textures\\cards\\HERZ.PNG", "TEXTURES/cards\\Herz.png"}) {
        SDL_RWops* rw = fs.openAsset(name);
        ASSERT_NE(rw, nullptr) << name;
        EXPECT_EQ(readAll(rw), "HERZ");
    }
    // The first entry of a name wins; empty and missing entries are not assets.
    std::string text = "unchanged";
    // "sounds\click.wav" and "sounds\CLICK.wav" are the same name once case is ignored, so
    // "SECOND" here would mean the later entry had replaced the first.
    EXPECT_TRUE(fs.readAssetText("sounds/click.wav", text));
    EXPECT_EQ(text, "CLICK");
    EXPECT_EQ(fs.openAsset("textures/empty.png"), nullptr);
    EXPECT_EQ(fs.openAsset("textures/missing.png"), nullptr);
    // Set again because the read above filled it; otherwise a failed read that changed the string
    // could go unnoticed.
    text = "unchanged";
    EXPECT_FALSE(fs.readAssetText("textures/missing.png", text));
    EXPECT_EQ(text, "unchanged");
    // A failed lookup leaves the shared handle open for the next read.
    EXPECT_TRUE(fs.hasArchive());
    // The last argument caps the bytes read: 2 of the 4 in "HERZ".
    EXPECT_TRUE(fs.readAssetText("textures/cards/herz.png", text, 2));
    EXPECT_EQ(text, "HE");
    EXPECT_TRUE(fs.assetExists("sounds/click.wav"));
    EXPECT_FALSE(fs.assetExists("textures/empty.png"));
}

TEST_F(CoreFileSystem, DamagedArchivesGiveNotFound) {
    const std::string good = fileBytes(gob);
    // The magic takes bytes 0 to 3 and the count bytes 4 to 7. An entry is 268 bytes: offset (4),
    // size (4), name (260). The truncated case keeps 8 + 268 + 100 = 376 bytes, so the first entry
    // is whole and the second is cut.
    const size_t e0 = 8;   // first directory entry
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        // Also the expected result for sounds/click.wav: a bad header or directory rejects the
        // archive as a whole, while one bad entry costs only itself.
        bool opens;
    } cases[] = {
        {"wrong magic", [](std::string s) { s[3] = 'X'; return s; }, false},
        {"no entries", [](std::string s) { putLE32(s, 4, 0); return s; }, false},
        {"huge count", [](std::string s) { putLE32(s, 4, 0xFFFFFFFFu); return s; }, false},
        {"truncated directory", [](std::string s) { return s.substr(0, 8 + 268 + 100); }, false},
        {"header only", [](std::string s) { return s.substr(0, 6); }, false},
        {"offset past the end", [=](std::string s) { putLE32(s, e0, 0xFFFFFF00u); return s; }, true},
        {"size past the end", [=](std::string s) { putLE32(s, e0 + 4, 0x7FFFFFFFu); return s; }, true},
        {"name without NUL", [=](std::string s) { for (size_t i = 0; i < 260; ++i) s[e0 + 8 + i] = 'a'; return s; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = dir + "/damaged.gob";
        writeBytes(path, c.damage(good));
        TovFileSystem fs;
        // Not an ASSERT, so the lookups below also run on a rejected archive and must fail cleanly
        // there.
        EXPECT_EQ(fs.openGobArchive(path), c.opens);
        // The damaged first entry is never found; the intact ones still are.
        EXPECT_EQ(fs.openAsset("Textures/Cards/herz.png"), nullptr);
        std::string text;
        EXPECT_EQ(fs.readAssetText("sounds/click.wav", text), c.opens);
    }
}

TEST_F(CoreFileSystem, ArchiveShrunkAfterOpeningFailsTheReadOnly) {
    TovFileSystem fs;
    ASSERT_TRUE(fs.openGobArchive(gob));
    std::string bytes = fileBytes(gob);
    // With the contents stored in entry order, the 8 bytes are the 6 of "SECOND" and the last 2 of
    // "CLICK"; "HERZ" lies before the cut and stays readable.
    std::filesystem::resize_file(gob, bytes.size() - 8);   // cuts into "CLICK"
    EXPECT_EQ(fs.openAsset("sounds/click.wav"), nullptr);
    std::string text;
    EXPECT_TRUE(fs.readAssetText("Textures/Cards/herz.png", text));
    EXPECT_EQ(text, "HERZ");
}

TEST_F(CoreFileSystem, AssetIndexListings) {
    TovFileSystem fs;
    // The blank line must not become an entry, the line starting with ] names a folder without
    // files, and texturesX checks that a folder matches as a whole name and not as a mere prefix.
    fs.parseAssetIndex("textures/a.png\n\ntextures/sub/b.png\ntextures/c.txt\n]textures/ui\ntexturesX/d.png\n");
    struct Case {
        const char* folder;
        bool recursive;
        const char* patterns;
        // Paths relative to the folder asked for, in index order, since the vectors are compared
        // element by element.
        std::vector<std::string> expected;
    } cases[] = {
        {"textures/", false, "*.png", {"a.png"}},
        {"textures", true, "*.png", {"a.png", "sub/b.png"}},
        {"textures", false, "*.*", {"a.png", "c.txt"}},
        {"textures", false, "*.png,PNG,*.txt", {"a.png", "c.txt"}},
        {"Textures", true, "", {}},   // index lookups are exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " " << c.patterns);
        std::vector<std::string> out;
        fs.listIndexedFiles(out, c.folder, c.recursive, c.patterns);
        EXPECT_EQ(out, c.expected);
    }
    // "PNG" lacks the "*." and is dropped; the others lose it and keep the bare extension.
    EXPECT_EQ(TovFileSystem::parsePatterns("*.png,PNG,*.jpg"), (std::vector<std::string>{"png", "jpg"}));
    EXPECT_TRUE(fs.assetFolderExists("textures/ui"));
    EXPECT_TRUE(fs.assetFolderExists("textures/ui/"));
    EXPECT_FALSE(fs.assetFolderExists("textures/UI"));
}

TEST_F(CoreFileSystem, ScanFolderOnDisk) {
    std::filesystem::create_directories(dir + "/scan/sub");
    writeBytes(dir + "/scan/a.png", "x");
    writeBytes(dir + "/scan/b.txt", "x");
    writeBytes(dir + "/scan/sub/c.png", "x");
    TovFileSystem fs;
    std::vector<std::string> out;
    fs.scanFolder(out, dir + "/scan", true, false, true, "*.png");
    // Directory iteration promises no order, so the list is sorted before comparing.
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<std::string>{"a.png", "sub/c.png"}));
    out.clear();
    fs.scanFolder(out, dir + "/scan", false, true, false, "");
    EXPECT_EQ(out, (std::vector<std::string>{"sub"}));
    // A missing folder must neither clear the list nor add to it.
    out = {"kept"};
    fs.scanFolder(out, dir + "/missing", true, true, true, "");
    EXPECT_EQ(out, (std::vector<std::string>{"kept"}));
}

TEST_F(CoreFileSystem, UserFolderAndAtomicWrite) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv; from here on old only tells
    // whether the variable was set.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
    TovFileSystem fs;
    EXPECT_EQ(fs.userDataFolder(), dir + "/xdg/TovEngineApp/");
    fs.setAppFolderName("");
    fs.setAppFolderName("Doppelkopf");
    // The later steps write below this path in the temporary directory, whatever XDG_DATA_HOME
    // holds by then.
    std::string user = fs.userDataFolder();
    EXPECT_EQ(user, dir + "/xdg/Doppelkopf/");
    setenv("XDG_DATA_HOME", "relative/path", 1);   // not absolute: ignored
    EXPECT_NE(fs.userDataFolder().find("/.local/share/Doppelkopf/"), std::string::npos);
    // Restored before the first ASSERT, which could leave the test early and pass the changed
    // variable on to later tests.
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");

    EXPECT_TRUE(createDirectory(user));   // parents included
    EXPECT_FALSE(createDirectory(user));  // already there
    EXPECT_TRUE(isDirectory(user));

    std::string profile = user + "profile0.yaml";
    ASSERT_TRUE(writeStringToFile(profile, "old"));
    ASSERT_TRUE(writeStringToFile(profile, "Name: neu\n"));
    EXPECT_EQ(fileBytes(profile), "Name: neu\n");
    // A failing save reports it and keeps the previous file; no temporary file is left.
    std::filesystem::create_directories(user + "blocked.yaml");
    // The target is a directory, so no regular file can take its name; the next target lies in a
    // folder that does not exist.
    EXPECT_FALSE(writeStringToFile(user + "blocked.yaml", "x"));
    EXPECT_FALSE(writeStringToFile(user + "nofolder/p.yaml", "x"));
    EXPECT_EQ(fileBytes(profile), "Name: neu\n");
    size_t files = 0;
    // Only profile0.yaml counts, as blocked.yaml is a directory; a leftover temporary file would
    // make it 2.
    for (auto& e : std::filesystem::directory_iterator(user)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);

    std::string prefix = "unchanged";
    EXPECT_FALSE(readFilePrefix(user + "missing", prefix, 4));
    EXPECT_EQ(prefix, "unchanged");
    // The file has 10 bytes, so a prefix of 12 is filled up with two NULs. The expected string
    // needs its explicit length, or it would end at the first NUL.
    EXPECT_TRUE(readFilePrefix(profile, prefix, 12));
    EXPECT_EQ(prefix, std::string("Name: neu\n\0\0", 12));
    EXPECT_TRUE(pathExists(profile));
    EXPECT_TRUE(isRegularFile(profile));
    EXPECT_FALSE(isRegularFile(user));
}
