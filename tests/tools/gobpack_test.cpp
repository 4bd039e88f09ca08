// The archive packer against the engine's archive reader: round trip of a
// small folder, case-insensitive lookups, the asset index, and damaged files.

#include "GobArchive.h"
#include "core/TovFileSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using TovEngine::TovFileSystem;

namespace {

// Gives each test a folder named after it, with the input under "in" and the archive beside it as
// out.gob. Tests fill the input through put, turn it into an archive through pack, and use bytes
// and write to compare or damage the result.
class GobPack : public ::testing::Test {
public:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(CG_BINARY_DIR) / "test-output" / "gobpack" / info->name();
        // Nothing is deleted after a test, so results can be looked at; what an earlier run left
        // is cleared here instead.
        fs::remove_all(root);
        fs::create_directories(root / "in");
    }

    void put(const std::string& rel, const std::string& data) {
        fs::path p = root / "in" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
    }

    // Passing errorOut says that failure is acceptable and hands over the message. Without it a
    // failure is reported as a test failure. Either way a failed pack returns an empty path.
    std::string pack(std::string* errorOut = nullptr) {
        std::vector<std::string> files;
        std::string error;
        const std::string out = (root / "out.gob").string();
        // The archive is written only when listing succeeded, so error holds the message of the
        // step that failed.
        bool ok = gob::listFolder((root / "in").string(), files, error) &&
                  gob::writeArchive((root / "in").string(), files, out, error);
        if (errorOut) *errorOut = error;
        EXPECT_TRUE(ok || errorOut) << error;
        return ok ? out : std::string();
    }

    static std::vector<uint8_t> bytes(const std::string& path) {
        std::vector<uint8_t> b;
        gob::readFile(path, b);
        return b;
    }

    static void write(const std::string& path, const std::vector<uint8_t>& b) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    fs::path root;
};

TEST_F(GobPack, RoundTripIsByteExactAndLookupsIgnoreCase) {
    std::string binary(300, '\0');
    // Since 7 is odd, the first 256 bytes take each byte value once, among them NUL and line ends,
    // which a text-mode or NUL-terminated copy would damage.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
    const std::map<std::string, std::string> content{
        {"names_men.txt", "Jörg\nUwe\n"},
        {"textures/Cards/Herz.png", binary},
        {"textures/ingame.yaml", "TextureDirectory: textures/ingame\n"},
        {"sounds/vertonung/koenig_m_eng.ogg", std::string(5000, 'x')},
    };
    for (const auto& [rel, data] : content) put(rel, data);
    const std::string archive = pack();
    ASSERT_FALSE(archive.empty());

    TovFileSystem fsys;
    ASSERT_TRUE(fsys.openGobArchive(archive));
    ASSERT_EQ(fsys.archiveEntries().size(), content.size());
    // Sorted, with '\' between folders, as the engine expects.
    EXPECT_EQ(fsys.archiveEntries()[2].name, "textures\\Cards\\Herz.png");
    for (const auto& [rel, data] : content) {
        std::string read;
        ASSERT_TRUE(fsys.readAssetText(rel, read)) << rel;
        EXPECT_EQ(read, data) << rel;
    }
    // The file was stored as textures/Cards/Herz.png; both the letter case and the kind of
    // separator may differ in a lookup.
    for (const char* spelling : {"textures/cards/herz.png", "TEXTURES\\CARDS\\HERZ.PNG", "Textures/Cards/herz.PNG"}) {
        std::string read;
        EXPECT_TRUE(fsys.readAssetText(spelling, read)) << spelling;
        EXPECT_EQ(read, binary) << spelling;
    }
    std::string prefix;
    // The limit counts bytes, not characters: J takes one, ö two and r one, which makes four.
    ASSERT_TRUE(fsys.readAssetText("names_men.txt", prefix, 4));
    EXPECT_EQ(prefix, "J\xC3\xB6r");

    // Packing again gives the same bytes (sorted entries, no time stamps).
    const std::vector<uint8_t> first = bytes(archive);
    // Removed first, so the comparison reads a newly written archive and not the one already
    // there.
    fs::remove(archive);
    EXPECT_EQ(bytes(pack()), first);
}

TEST_F(GobPack, AssetIndexListsFilesAndTheirFolders) {
    // Folders come first, each marked with ']', then the files; both groups are sorted although
    // the input is not. The folder textures/sub is derived from the path of the file in it.
    const std::string index =
        gob::makeAssetIndex({"textures/sub/b.png", "names_men.txt", "textures/a.png", "textures/c.txt"});
    EXPECT_EQ(index,
              "]textures\n]textures/sub\nnames_men.txt\ntextures/a.png\ntextures/c.txt\ntextures/sub/b.png\n");

    const fs::path aif = root / "assets.aif";
    std::ofstream(aif) << index;
    TovFileSystem fsys;
    ASSERT_TRUE(fsys.loadAssetIndex(aif.string()));
    // A folder is found with or without the slash at its end.
    EXPECT_TRUE(fsys.assetFolderExists("textures/"));
    EXPECT_TRUE(fsys.assetFolderExists("textures/sub"));
    std::vector<std::string> flat, deep;
    // The flag decides whether subfolders are searched. Names come back relative to the folder
    // asked for, and the pattern drops c.txt.
    fsys.listIndexedFiles(flat, "textures/", false, "*.png");
    fsys.listIndexedFiles(deep, "textures/", true, "*.png");
    EXPECT_EQ(flat, (std::vector<std::string>{"a.png"}));
    EXPECT_EQ(deep, (std::vector<std::string>{"a.png", "sub/b.png"}));
}

TEST_F(GobPack, RefusesWhatTheReaderCouldNotServe) {
    struct Case {
        const char* what;
        std::function<void(GobPack&)> prepare;
        const char* error;
    };
    // The long name counts 200 + 1 + 59 = 260 bytes with its separator. It is split into folder
    // and file because common file systems allow at most 255 bytes for one part.
    const std::vector<Case> cases{
        {"empty folder", [](GobPack&) {}, "nothing to pack"},
        {"names differing only in case",
         [](GobPack& t) {
             // Needs a file system that tells case apart; elsewhere the second put would overwrite
             // the first and leave no clash to refuse.
             t.put("a/X.txt", "1");
             t.put("a/x.txt", "2");
         },
         "differ only in case"},
        {"name of 260 bytes", [](GobPack& t) { t.put(std::string(200, 'd') + "/" + std::string(59, 'f'), "1"); },
         "longer than 259"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole test, so each case has to clear the files of the one
        // before.
        fs::remove_all(root / "in");
        fs::create_directories(root / "in");
        c.prepare(*this);
        std::string error;
        EXPECT_TRUE(pack(&error).empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refusal leaves neither an archive nor its temporary file. This check relies on no pack
        // having succeeded earlier in the test, which is why the name that fits comes last.
        EXPECT_FALSE(fs::exists(root / "out.gob"));
        EXPECT_FALSE(fs::exists(root / "out.gob.tmp"));
    }
    // 259 bytes still fit beside the terminating NUL.
    fs::remove_all(root / "in");
    // 200 + 1 + 58 = 259 bytes, the longest name accepted.
    put(std::string(200, 'd') + "/" + std::string(58, 'f'), "1");
    EXPECT_FALSE(pack().empty());
}

// Damaged archives: the whole file is refused when its header or directory is
// unusable; a single damaged entry is dropped while the others stay readable.
TEST_F(GobPack, DamagedArchives) {
    put("a.txt", "alpha");
    put("b.txt", "bravo");
    const std::vector<uint8_t> good = bytes(pack());
    // Header 8, two directory entries of 268, and five bytes each for "alpha" and "bravo": 554 in
    // all. The damage below is placed by this layout.
    ASSERT_EQ(good.size(), 8u + 2 * 268 + 10);
    auto setLE32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Byte 276: the offset field is here, the size 4 bytes on, and the name fills bytes 284 to
    // 543.
    const size_t second = 8 + 268;  // directory entry of b.txt

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool archiveRefused;  // by the engine; the packer's reader refuses every case
    };
    // The last three cases touch only the entry of b.txt. A size of 11 is more than the 10 data
    // bytes of the whole archive, and the name filled with 'n' has no end within its field.
    const std::vector<Case> cases{
        {"empty file", [](auto& b) { b.clear(); }, true},
        {"truncated header", [](auto& b) { b.resize(6); }, true},
        {"bad magic", [](auto& b) { b[3] = 'X'; }, true},
        {"count 0", [&](auto& b) { setLE32(b, 4, 0); }, true},
        {"count beyond the file", [&](auto& b) { setLE32(b, 4, 0x7FFFFFFF); }, true},
        {"directory cut off", [](auto& b) { b.resize(8 + 268 + 100); }, true},
        {"offset beyond the file", [&](auto& b) { setLE32(b, second, 0xFFFFFFF0u); }, false},
        {"size beyond the file", [&](auto& b) { setLE32(b, second + 4, 11); }, false},
        {"name without NUL", [&](auto& b) { std::fill(b.begin() + second + 8, b.begin() + second + 268, 'n'); },
         false},
    };
    const std::string path = (root / "damaged.gob").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a new copy, so faults do not add up.
        std::vector<uint8_t> b = good;
        c.damage(b);
        write(path, b);

        std::vector<gob::DirEntry> dir;
        std::string error;
        // The packer's reader is strict: one bad entry is enough to refuse the directory.
        EXPECT_FALSE(gob::readDirectory(b, dir, error));
        EXPECT_FALSE(error.empty());

        TovFileSystem fsys;
        EXPECT_EQ(fsys.openGobArchive(path), !c.archiveRefused);
        std::string text;
        // Holds in each case, either because the archive did not open or because this entry was
        // dropped.
        EXPECT_FALSE(fsys.readAssetText("b.txt", text));
        if (!c.archiveRefused) {
            ASSERT_TRUE(fsys.readAssetText("a.txt", text));
            EXPECT_EQ(text, "alpha");
        }
    }
    // The undamaged bytes must pass the same reader, which shows that the refusals above come from
    // the damage and not from the archive itself.
    std::vector<gob::DirEntry> dir;
    std::string error;
    ASSERT_TRUE(gob::readDirectory(good, dir, error)) << error;
    ASSERT_EQ(dir.size(), 2u);
    EXPECT_EQ(dir[1].name, "b.txt");
    EXPECT_EQ(dir[1].size, 5u);
}

} // namespace
