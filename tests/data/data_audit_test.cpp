// Audits the built Doppelkopf archive: every texture region, font, sound,
// music file, text key and name list the program asks for must be there and
// must decode. Also writes a contact sheet of all card sets, backs and table
// backgrounds to $CG_TEST_OUTPUT/contact_sheet.png for a person to look at.

#include "core/TovFileSystem.h"
#include "gfx/TovImageProbe.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using TovEngine::TovFileSystem;

// The program whose archive is audited; another program's audit defines these and
// includes this file.
#ifndef AUDIT_PROGRAM
#define AUDIT_PROGRAM "doppelkopf"
// A bare file name: it is joined to kOut, the folder where the program's built data is expected.
#define AUDIT_ARCHIVE "doppelkopf.gob"
// This and AUDIT_SCREENS are glued to CG_SOURCE_DIR by literal concatenation, so both must stay
// string literals that begin with a slash.
#define AUDIT_LISTS "/tests/data/"
#define AUDIT_SCREENS "/doppelkopf/data/screens"
// Multiplied by the 13 card sets in the card face test: 13 * 24 = 312 rects must carry the card
// set prefix.
#define AUDIT_FACES_PER_SET 24
// Only the sum, 254, is compared with the number of items built from the sound, voice and music
// lists. A row in the voice list counts as four items, so adding one spoken word raises the total
// by four.
#define AUDIT_SOUND_ITEMS (6u + 244u + 4u)
// Used in #if lines and also as an ordinary operand in ContactSheet, so a program that includes
// this file must define it as a number, 0 included, rather than leave it out.
#define AUDIT_DOPPELKOPF 1
#endif

namespace {

// Ends with a slash because file names are appended to it directly.
const std::string kOut = CG_BINARY_DIR "/bin/" AUDIT_PROGRAM "/";

// Splits each line at whitespace into one row of words. Lines that are empty, hold only blanks or
// start with '#' give no row, so callers may read row[0] without checking. A '#' further along a
// line is an ordinary character.
void appendRows(std::istream& in, std::vector<std::vector<std::string>>& rows) {
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        if (!row.empty()) rows.push_back(row);
    }
}

// The base list plus the same-named lists of every screen's data folder.
std::vector<std::vector<std::string>> readList(const std::string& name) {
    // A missing base list is recorded as a failure without stopping, since the fatal gtest macros
    // need a void function. The rows of the screens' lists are still returned.
    std::ifstream in(std::string(CG_SOURCE_DIR AUDIT_LISTS) + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<std::string>> rows;
    appendRows(in, rows);
    const std::filesystem::path screens(CG_SOURCE_DIR AUDIT_SCREENS);
    std::vector<std::filesystem::path> lists;
    // directory_iterator throws on a folder that does not exist, so a program without screen
    // folders has to be skipped here.
    if (std::filesystem::is_directory(screens))
        for (const auto& d : std::filesystem::directory_iterator(screens))
            if (std::filesystem::is_regular_file(d.path() / name)) lists.push_back(d.path() / name);
    // Directory iteration has no defined order; sorting gives the same row order, and so the same
    // order of failures, on every machine.
    std::sort(lists.begin(), lists.end());
    for (const auto& p : lists) {
        std::ifstream more(p);
        appendRows(more, rows);
    }
    // Rows found in several lists are kept as they are, so a duplicate counts twice wherever rows
    // are counted.
    return rows;
}

// unique_ptr calls this only for a non-null surface, and at the end of the scope, so a test left
// early by a failed ASSERT still frees its pictures.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A texture description resolved the way the engine resolves names:
// texture names are the listed image paths, then aliases, then atlas rects.
struct Sheet {
    // After loadSheet this is empty or ends with a slash, so that directory + texture name is a
    // complete asset path.
    std::string directory;
    std::set<std::string> textures;
    // Alias to texture name. The lookup goes one step only: an alias whose target is another alias
    // is reported by loadSheet.
    std::map<std::string, std::string> aliases;
    // Region name to the resolved texture name and the box {left, top, right, bottom} in pixels.
    // The last two are edges, not sizes: {100, 0, 200, 150} is 100 wide and 150 high.
    std::map<std::string, std::pair<std::string, std::array<double, 4>>> rects;
    // Member names as written in the description; they are neither resolved nor checked until a
    // test looks at the group.
    std::map<std::string, std::vector<std::string>> groups;

    // Returns an empty string when the name is neither a listed file nor an alias. Atlas rects are
    // not consulted, so a caller that accepts them must look in rects next.
    std::string resolveTexture(const std::string& name) const {
        if (textures.count(name)) return name;
        auto a = aliases.find(name);
        return a == aliases.end() ? std::string() : a->second;
    }
};

// Fixture whose file system is opened once and shared by all tests of the suite. The tests only
// read from it, so they can run in any order or alone.
class DataAudit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Headless: no real display or sound card needed (an explicit choice still wins).
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Has to follow the setenv calls, because SDL picks its video and audio drivers during
        // initialisation.
        SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO);
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        TTF_Init();
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        // A failure to open the device is only remembered here. The sound test reports it, and
        // tests that need no audio still run. The device format asked for is 22050 Hz, 16 bit,
        // stereo.
        audioOpen = Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) == 0;
        fs = new TovFileSystem();
        fs->loadAssetIndex(kOut + "assets.aif");
        archiveOpen = fs->openGobArchive(kOut + AUDIT_ARCHIVE);
    }
    // Undoes the set-up in reverse: the audio device is closed before the mixer library and SDL
    // itself go down, and only if it was opened.
    static void TearDownTestSuite() {
        delete fs;
        fs = nullptr;
        if (audioOpen) Mix_CloseAudio();
        Mix_Quit();
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an archive
    // that did not open.
    void SetUp() override { ASSERT_TRUE(archiveOpen) << "build the data of " AUDIT_PROGRAM " first"; }

    // Callers judge the content, not a result flag: an empty text loads as a null YAML node, which
    // their IsMap checks then report.
    static std::string text(const std::string& path) {
        std::string s;
        fs->readAssetText(path, s);
        return s;
    }

    // Yields null when the asset cannot be opened or decoded. Otherwise the picture is RGBA32,
    // whose bytes lie in the order R, G, B, A on every platform; the pixel checks rely on that
    // when they index p[0] to p[3].
    static SurfacePtr image(const std::string& path) {
        SDL_RWops* rw = fs->openAsset(path);
        if (!rw) return nullptr;
        // The 1 hands the stream over: SDL_image closes it whether or not decoding succeeds, so it
        // must not be closed again here.
        SDL_Surface* raw = IMG_Load_RW(rw, 1);
        if (!raw) return nullptr;
        // The conversion makes a new surface, so the decoded one is freed in either case, and a
        // failed conversion comes back as null.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        return SurfacePtr(rgba);
    }

    // Reads a description in dependency order: the files first, then the aliases that must name
    // one of them, then the atlases, whose texture may be a file or an alias. Problems are
    // recorded as non-fatal failures, so one run shows all that are found in a description.
    static Sheet loadSheet(const std::string& path) {
        Sheet sheet;
        YAML::Node root = YAML::Load(text(path));
        EXPECT_TRUE(root.IsMap()) << path;
        if (!root.IsMap()) return sheet;
        sheet.directory = root["TextureDirectory"].as<std::string>("");
        if (!sheet.directory.empty() && sheet.directory.back() != '/') sheet.directory += '/';
        EXPECT_TRUE(fs->assetFolderExists(sheet.directory)) << path << ": folder not in assets.aif";
        std::vector<std::string> listed;
        // Subfolders are searched only if the description asks for it; without the key the answer
        // is false.
        fs->listIndexedFiles(listed, sheet.directory, root["SearchSubdirectoriesRecursively"].as<bool>(false),
                             "*.png,*.jpg,*.jpeg");
        sheet.textures.insert(listed.begin(), listed.end());
        // A description without this section simply loops zero times; the same holds for groups
        // and atlases below.
        for (const auto& a : root["TextureAliases"]) {
            const std::string alias = a.first.as<std::string>(), target = a.second.as<std::string>();
            EXPECT_TRUE(sheet.textures.count(target)) << path << ": alias " << alias << " names no texture";
            // emplace keeps the first entry and returns false for a second one with the same key,
            // which is how a repeated alias comes to light.
            EXPECT_TRUE(sheet.aliases.emplace(alias, target).second) << path << ": alias twice " << alias;
        }
        for (const auto& g : root["TextureGroups"])
            for (const auto& n : g.second) sheet.groups[g.first.as<std::string>()].push_back(n.as<std::string>());
        for (const auto& atlas : root["TextureAtlases"]) {
            // The resolved file name is stored with each rect, so later code can append it to the
            // directory without another alias lookup.
            const std::string tex = sheet.resolveTexture(atlas.second["Texture"].as<std::string>(""));
            EXPECT_FALSE(tex.empty()) << path << ": atlas " << atlas.first.as<std::string>() << " has no texture";
            for (const auto& r : atlas.second["Rects"]) {
                // Starts as zeros, so a list with fewer than four numbers leaves the rest at 0 and
                // one with more is cut off. The size expectation reports both.
                std::array<double, 4> box{};
                EXPECT_EQ(r.second.size(), 4u);
                for (size_t i = 0; i < 4 && i < r.second.size(); ++i) box[i] = r.second[i].as<double>();
                // One map holds the rects of all atlases in the description, so a region name must
                // be unique across them, not just within its own atlas.
                EXPECT_TRUE(sheet.rects.emplace(r.first.as<std::string>(), std::make_pair(tex, box)).second)
                    << path << ": rect twice " << r.first.as<std::string>();
            }
        }
        return sheet;
    }

    static TovFileSystem* fs;
    // Result of opening the archive; SetUp checks it before each test.
    static bool archiveOpen;
    // Decides whether the sound test decodes through the mixer and whether the device has to be
    // closed at the end.
    static bool audioOpen;
};

TovFileSystem* DataAudit::fs = nullptr;
bool DataAudit::archiveOpen = false;
bool DataAudit::audioOpen = false;

TEST_F(DataAudit, EveryEntryHasDataAndTheIndexListsOnlyArchiveFiles) {
    // Without this check, and the one on the index below, the loops would pass on an empty list.
    ASSERT_FALSE(fs->archiveEntries().empty());
    for (const auto& e : fs->archiveEntries()) EXPECT_GT(e.size, 0u) << e.name;  // empty entries never open
    ASSERT_FALSE(fs->indexFiles().empty());
    // Together with the size check above, this means each indexed file has an archive entry and
    // that entry has content.
    for (const auto& f : fs->indexFiles()) EXPECT_TRUE(fs->findGobEntry(f)) << f;
    // Archive entries must be plain file names; a slash would mean that a folder had been packed
    // into the name.
    for (const auto& e : fs->archiveEntries()) EXPECT_EQ(e.name.find('/'), std::string::npos) << e.name;
}

TEST_F(DataAudit, TextureRegionsResolveToImagesOfTheRightShape) {
    // Keeps each description after its first use, so it is parsed once and its failures are not
    // repeated for every row that names it.
    std::map<std::string, Sheet> sheets;
    // Sizes come from the header probe the engine uses; the engine test below decodes.
    std::map<std::string, TovEngine::TovImageInfo> probed;
    // Remembers the probed size by full path, since many regions can share one atlas picture. The
    // lambda given to the probe passes on the number of bytes it asks for, so the read can stay
    // limited to that amount.
    auto sizeOf = [&](const Sheet& sheet, const std::string& tex) {
        const std::string path = sheet.directory + tex;
        auto it = probed.find(path);
        if (it == probed.end())
            it = probed.emplace(path, TovEngine::probeImage(path, [&](size_t n, std::string& out) {
                         return fs->readAssetText(path, out, static_cast<int64_t>(n));
                     })).first;
        return it->second;
    };
    for (const auto& row : readList("expected_textures.txt")) {
        // Column one is the path of the description, column two the region name.
        ASSERT_EQ(row.size(), 2u);
        auto it = sheets.find(row[0]);
        if (it == sheets.end()) it = sheets.emplace(row[0], loadSheet(row[0])).first;
        const Sheet& sheet = it->second;
        const std::string& region = row[1];
        // A file or alias with this name wins over an atlas rect of the same name.
        std::string tex = sheet.resolveTexture(region);
        // A negative left edge means that no rect was given and the region is the whole picture.
        // The real size is filled in once the picture has been probed.
        std::array<double, 4> box{-1, -1, -1, -1};
        if (tex.empty()) {
            auto r = sheet.rects.find(region);
            ASSERT_NE(r, sheet.rects.end()) << row[0] << ": no region " << region;
            tex = r->second.first;
            box = r->second.second;
        }
        const TovEngine::TovImageInfo size = sizeOf(sheet, tex);
        ASSERT_GT(size.width, 0) << region << ": " << tex << " does not probe";
        if (box[0] < 0) box = {0, 0, double(size.width), double(size.height)};
        // Right and bottom are exclusive edges, so they may equal the picture's width and height.
        // The strict comparisons also reject boxes that are empty or turned round.
        EXPECT_TRUE(box[0] >= 0 && box[1] >= 0 && box[2] <= size.width && box[3] <= size.height && box[2] > box[0] &&
                    box[3] > box[1])
            << region << " lies outside " << tex;
        const double w = box[2] - box[0], h = box[3] - box[1];
        // INGAME_BG3_HORI must be wider than high, while INGAME_BG3 must not be; a square picture
        // counts as upright.
        const bool landscape = region.find("_HORI") != std::string::npos;
        // Screen-filling pictures; a splash logo is drawn over a part of it.
        const bool splashLogo = region.find("_LOGO") != std::string::npos;
        // rfind with position 0 can match only at the start, so it serves as a prefix test.
        if (region.rfind("INGAME_BG", 0) == 0 || (region.rfind("TEX_SPLASH", 0) == 0 && !splashLogo) ||
            region.rfind("BG", 0) == 0)
            EXPECT_EQ(w > h, landscape) << region << " has the wrong orientation";
        // The tolerance allows for whole-pixel sizes: 94 x 141 is exactly 2/3, 100 x 148 gives
        // 0.676 and passes, 100 x 147 gives 0.680 and fails.
        if (region.rfind("INGAME_KARTENSET_", 0) == 0 || region.rfind("INGAME_DECKBLATT", 0) == 0 ||
            region.rfind("INGAME_VORDERSEITE_", 0) == 0)
            EXPECT_NEAR(w / h, 2.0 / 3.0, 0.01) << region << " is not a 6:9 card";
    }
    for (const auto& row : readList("expected_texture_groups.txt")) {
        auto it = sheets.find(row[0]);
        if (it == sheets.end()) it = sheets.emplace(row[0], loadSheet(row[0])).first;
        const auto g = it->second.groups.find(row[1]);
        ASSERT_NE(g, it->second.groups.end()) << row[0] << ": no group " << row[1];
        // One member that resolves is enough; the others may name pictures that do not exist.
        EXPECT_TRUE(std::any_of(g->second.begin(), g->second.end(),
                                [&](const std::string& n) { return !it->second.resolveTexture(n).empty(); }))
            << row[1] << " holds no existing texture";
    }
    // The icon's pixels must stay in memory for SDL_SetWindowIcon.
    YAML::Node msc = YAML::Load(text("textures/msc.yaml"));
    ASSERT_TRUE(msc["PickableTextures"].IsSequence());
    EXPECT_EQ(msc["PickableTextures"][0].as<std::string>(), "APPICON");
}

// The engine's own texture manager finds every region and can create its texture.
TEST_F(DataAudit, EngineTextureManagerCreatesEveryRegion) {
    // A software renderer needs a surface to draw into. Nothing is drawn in this test, so its
    // small size does not matter.
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target.get());
    ASSERT_NE(renderer, nullptr);
    {
        // The managers work with the renderer, so the inner block ends their life before
        // SDL_DestroyRenderer is called.
        std::map<std::string, std::unique_ptr<TovEngine::TovTextureManager>> managers;
        for (const auto& row : readList("expected_textures.txt")) {
            auto& m = managers[row[0]];
            // One manager per description, kept across both lists, so its description need not be
            // loaded again for each row.
            if (!m) m = std::make_unique<TovEngine::TovTextureManager>(fs, renderer, row[0]);
            TovEngine::TovTextureRegion* region = m->findRegion(row[1], true);
            ASSERT_NE(region, nullptr) << row[0] << ": " << row[1];
            ASSERT_NE(region->getTexture(), nullptr) << row[1];
            region->getTexture()->create(nullptr, true);
            EXPECT_TRUE(region->getTexture()->isReady()) << row[1];
        }
        for (const auto& row : readList("expected_texture_groups.txt")) {
            auto& m = managers[row[0]];
            if (!m) m = std::make_unique<TovEngine::TovTextureManager>(fs, renderer, row[0]);
            EXPECT_TRUE(m->hasTextureGroup(row[1])) << row[0] << ": " << row[1];
        }
    }
    SDL_DestroyRenderer(renderer);
}

// Every card face must really show a card: opaque in the middle and not one flat colour.
TEST_F(DataAudit, EveryCardFaceAndBackIsDrawn) {
    const Sheet sheet = loadSheet("textures/ingame.yaml");
    // Address of a pixel's four bytes, alpha at index 3. Rows are pitch bytes apart, which may be
    // more than width * 4.
    auto pixel = [](SDL_Surface* s, int x, int y) {
        return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    };
    auto checkCard = [&](SDL_Surface* s, const std::array<double, 4>& box, const std::string& what) {
        const int x0 = int(box[0]), y0 = int(box[1]), x1 = int(box[2]), y1 = int(box[3]);
        EXPECT_EQ(pixel(s, (x0 + x1) / 2, (y0 + y1) / 2)[3], 255) << what << ": hollow";
        std::set<uint32_t> colours;
        // Samples every seventh pixel and stays 4 pixels away from the edges, so a border alone
        // cannot make an empty card look drawn.
        for (int y = y0 + 4; y < y1 - 4; y += 7)
            for (int x = x0 + 4; x < x1 - 4; x += 7) {
                const uint8_t* p = pixel(s, x, y);
                // Keeps the upper four bits of each channel, so slight noise does not count as a
                // new colour: (200, 16, 0) becomes 0xC10, and so does (207, 31, 15).
                colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            }
        EXPECT_GE(colours.size(), 3u) << what << ": blank";
    };
    int faces = 0;
    // Holds each decoded atlas for the whole loop, because many card faces are cut from the same
    // picture.
    std::map<std::string, SurfacePtr> atlases;
    for (const auto& [name, rect] : sheet.rects) {
        if (name.rfind("INGAME_KARTENSET_", 0) != 0) continue;
        auto& s = atlases[rect.first];
        if (!s) s = image(sheet.directory + rect.first);
        ASSERT_NE(s, nullptr) << rect.first;
        SDL_LockSurface(s.get());
        checkCard(s.get(), rect.second, name);
        SDL_UnlockSurface(s.get());
        ++faces;
    }
    // The loop sees only rects that exist, so a missing card shows up nowhere but in this count.
    EXPECT_EQ(faces, 13 * AUDIT_FACES_PER_SET);
    for (int n = 0; n < 20; ++n) {
        const std::string tex = sheet.resolveTexture("INGAME_DECKBLATT" + std::to_string(n));
        SurfacePtr s = image(sheet.directory + tex);
        ASSERT_NE(s, nullptr) << n;
        SDL_LockSurface(s.get());
        checkCard(s.get(), {0, 0, double(s->w), double(s->h)}, "back " + std::to_string(n));
        SDL_UnlockSurface(s.get());
    }
}

TEST_F(DataAudit, FontCoversGermanText) {
    for (const auto& row : readList("expected_fonts.txt")) {
        TTF_Font* font = TTF_OpenFontRW(fs->openAsset(row[0]), 1, 24);
        ASSERT_NE(font, nullptr) << row[0];
        // Code points for ä, ö, ü, Ä, Ö, Ü, ß, the euro sign and the ellipsis.
        for (Uint32 c : {0xE4u, 0xF6u, 0xFCu, 0xC4u, 0xD6u, 0xDCu, 0xDFu, 0x20ACu, 0x2026u})
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << row[0] << " lacks U+" << std::hex << c;
        TTF_CloseFont(font);
    }
}

// File name of a spoken keyword, as the program derives it.
std::string voiceFile(const std::string& word) {
    std::string s;
    // Lowers ASCII letters only; the bytes of a UTF-8 umlaut pass through unchanged and are
    // replaced in the next step.
    for (char c : word) s += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    for (auto [from, to] : {std::pair{"ö", "oe"}, {"ä", "ae"}, {"ü", "ue"}})
        for (size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, std::string(from).size(), to);
    return "sounds/vertonung/" + s + ".ogg";
}

TEST_F(DataAudit, SoundsVoicesAndMusicDecode) {
    struct Item {
        std::string path;
        bool music;
        double maxSeconds;
    };
    std::vector<Item> items;
    // The last value is the longest playing time in seconds: 3 for effects and voices, 60.5 for
    // music.
    for (const auto& row : readList("expected_sounds.txt")) items.push_back({row[0], false, 3.0});
    for (const auto& row : readList("expected_voice_words.txt"))
        for (const char* gender : {"_M", "_W"})
            for (const char* lang : {"_ENG", ""}) items.push_back({voiceFile(row[0] + gender + lang), false, 3.0});
    for (const auto& row : readList("expected_music.txt")) items.push_back({row[0], true, 60.5});
    // Catches a list that has lost or gained rows, which the decoding loop could not notice.
    EXPECT_EQ(items.size(), AUDIT_SOUND_ITEMS);
    EXPECT_EQ(voiceFile("König_W_ENG"), "sounds/vertonung/koenig_w_eng.ogg");

    for (const Item& item : items) {
        SCOPED_TRACE(item.path);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(fs->readAssetBytes(item.path, bytes));
        // Also makes the look at bytes[0] below valid.
        ASSERT_GT(bytes.size(), 100u);
        if (!audioOpen) {  // no audio device at all: at least the container must be right
            ADD_FAILURE() << "no audio device (SDL_AUDIODRIVER=dummy expected): " << Mix_GetError();
            // Ogg files begin with "OggS"; an MP3 begins with an "ID3" tag or with the 0xFF of a
            // frame header.
            EXPECT_TRUE(item.music ? (bytes[0] == 'I' || bytes[0] == 0xFF) : bytes[0] == 'O');
            continue;
        }
        if (item.music) {
            Mix_Music* m = Mix_LoadMUS_RW(fs->openAsset(item.path), 1);
            ASSERT_NE(m, nullptr) << Mix_GetError();
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
            // This call exists only from SDL_mixer 2.6 on, hence the version test. It returns a
            // negative number for an unknown length, which fails the lower limit.
            const double seconds = Mix_MusicDuration(m);
            EXPECT_GE(seconds, 20.0);
            EXPECT_LE(seconds, item.maxSeconds);
#endif
            Mix_FreeMusic(m);
        } else {
            Mix_Chunk* c = Mix_LoadWAV_RW(fs->openAsset(item.path), 1);
            ASSERT_NE(c, nullptr) << Mix_GetError();
            int freq = 0, channels = 0;
            Uint16 format = 0;
            Mix_QuerySpec(&freq, &format, &channels);
            // The mixer converts a chunk to the device's format on loading, so the length follows
            // from the device's values, not the file's. At 22050 Hz, stereo, 16 bit, a second
            // takes 88200 bytes; a chunk of 44100 bytes lasts 0.5 s.
            const double seconds = double(c->alen) / (freq * channels * (SDL_AUDIO_BITSIZE(format) / 8));
            EXPECT_GT(seconds, 0.02);
            EXPECT_LT(seconds, item.maxSeconds);
            Mix_FreeChunk(c);
        }
    }
    for (const auto& e : fs->archiveEntries()) EXPECT_EQ(e.name.find("zeites"), std::string::npos) << e.name;
}

TEST_F(DataAudit, BothLanguageTablesHoldEveryKeyOnce) {
    std::map<std::string, std::map<std::string, std::string>> tables;
    for (const char* lang : {"language/german.yaml", "language/english.yaml"}) {
        YAML::Node root = YAML::Load(text(lang));
        ASSERT_TRUE(root.IsMap()) << lang;
        for (const auto& kv : root) {
            // Nested maps or lists are refused, because each key must lead directly to one text.
            ASSERT_TRUE(kv.second.IsScalar()) << lang << ": " << kv.first.as<std::string>();
            EXPECT_TRUE(tables[lang].emplace(kv.first.as<std::string>(), kv.second.as<std::string>()).second)
                << lang << ": key twice " << kv.first.as<std::string>();
        }
    }
    const auto& de = tables["language/german.yaml"];
    const auto& en = tables["language/english.yaml"];
    for (const auto& row : readList("expected_text_keys.txt")) {
        for (const auto* table : {&de, &en}) {
            auto it = table->find(row[0]);
            ASSERT_NE(it, table->end()) << (table == &de ? "german" : "english") << " lacks " << row[0];
            EXPECT_FALSE(it->second.empty()) << row[0];
        }
    }
    // These two loops compare the tables with each other, so a key that is absent from the
    // expected list must still exist in both languages.
    for (const auto& [key, value] : de) EXPECT_TRUE(en.count(key)) << "english lacks " << key;
    for (const auto& [key, value] : en) EXPECT_TRUE(de.count(key)) << "german lacks " << key;
#if AUDIT_DOPPELKOPF
    EXPECT_EQ(de.at("TEXT_GIBT"), "gibt");
    // A key and a value with an umlaut show that the text comes through the archive and the YAML
    // parser with its bytes intact.
    EXPECT_EQ(de.at("TEXT_König"), "König");
#endif
}

#if AUDIT_DOPPELKOPF
// English screens say "black" and "Kontra", in texts and on the button bar's pictures alike.
TEST_F(DataAudit, EnglishUsesOneWordPerCall) {
    const YAML::Node table = YAML::Load(text("language/english.yaml"));
    ASSERT_TRUE(table.IsMap());
    for (const auto& kv : table) {
        std::string lower = kv.second.as<std::string>("");
        // Lower-casing first lets one search find every spelling in capitals. The unsigned char
        // parameter is needed because tolower is undefined for negative values.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        for (const char* other : {"schwarz", "contra"})
            EXPECT_EQ(lower.find(other), std::string::npos) << kv.first.as<std::string>() << ": " << lower;
    }
    // A bar button's English picture differs from the German one exactly where the word does.
    const Sheet sheet = loadSheet("textures/menu_design1.yaml");
    // ownWord is true where English has a word of its own, so the two pictures must differ; false
    // means they must be identical.
    struct Button { int index; bool ownWord; };
    for (const Button b : {Button{2, false}, Button{3, false}, Button{4, true}, Button{7, true}}) {
        const std::string name = "BUTTON_INGAME_PLAYER_BUTTONBAR_BUTTON" + std::to_string(b.index);
        const SurfacePtr de = image(sheet.directory + sheet.resolveTexture(name));
        const SurfacePtr en = image(sheet.directory + sheet.resolveTexture(name + "_ENG"));
        ASSERT_TRUE(de && en) << name;
        // Equal byte counts keep the memcmp below within both pixel buffers.
        ASSERT_EQ(de->h * de->pitch, en->h * en->pitch) << name;
        const bool same = std::memcmp(de->pixels, en->pixels, size_t(de->h * de->pitch)) == 0;
        EXPECT_EQ(same, !b.ownWord) << name;
    }
}
#endif

TEST_F(DataAudit, NameListsHoldEnoughCleanNames) {
    for (const char* file : {"names_men.txt", "names_women.txt"}) {
        // Starts with one empty name, so that names.back() is valid for the first character.
        std::vector<std::string> names(1);
        for (char c : text(file)) {
            // Both characters end a name, so a CRLF line end leaves an empty string behind; the
            // erase below removes it along with blank lines.
            if (c == '\n' || c == '\r') names.emplace_back();
            else names.back() += c;
        }
        names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
        EXPECT_GE(names.size(), 20u) << file;
        std::set<std::string> unique(names.begin(), names.end());
        EXPECT_EQ(unique.size(), names.size()) << file << " repeats a name";
        // 0xC3 is the lead byte of ä, ö, ü and ß in UTF-8, so a list saved in a single-byte
        // encoding would fail here.
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [](const std::string& n) { return n.find("\xC3") != std::string::npos; }))
            << file << " has no name with an umlaut";
        for (const auto& n : names) EXPECT_EQ(n.find_first_of(" \t"), std::string::npos) << file << ": " << n;
    }
}

#if AUDIT_DOPPELKOPF
TEST_F(DataAudit, IntroVideoIsAnAsfFileBesideTheArchive) {
    // Read straight from the output folder instead of through the file system object, because the
    // video lies beside the archive.
    std::ifstream in(kOut + "intro.wmv", std::ios::binary);
    ASSERT_TRUE(in.good());
    // Starts as zeros, so a file shorter than 16 bytes cannot match the full signature.
    std::vector<unsigned char> head(16);
    in.read(reinterpret_cast<char*>(head.data()), 16);
    const std::vector<unsigned char> asf{0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                         0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    EXPECT_EQ(head, asf);
    // The position at the end of the file is its size. If the read above came up short, the stream
    // stays failed, tellg returns -1 and this expectation fails too.
    in.seekg(0, std::ios::end);
    EXPECT_GT(in.tellg(), std::streamoff(20000));
}
#endif

// All card sets, backs and table backgrounds drawn through an SDL renderer onto one PNG.
TEST_F(DataAudit, ContactSheet) {
    const Sheet sheet = loadSheet("textures/ingame.yaml");
    // Sized to the fixed layout below: the 20 backs end at x = 10 + 19 * 99 + 94 = 1985, and the
    // last row ends at y = 1610 + 141 = 1751.
    const int width = 2000, height = 1780;
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_NE(target, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target.get());
    ASSERT_NE(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 30, 60, 40, 255);
    SDL_RenderClear(renderer);
    int drawn = 0;
    // A failed ASSERT leaves only this lambda, not the test. The picture is then missing from the
    // drawn count, which is checked at the end.
    auto draw = [&](const std::string& tex, SDL_Rect dst, bool keepAspect = false) {
        SDL_Texture* t = IMG_LoadTexture_RW(renderer, fs->openAsset(sheet.directory + tex), 1);
        ASSERT_NE(t, nullptr) << tex;
        int tw = 0, th = 0;
        // Keeps the width and derives the height: a 1000 x 500 picture in a cell 388 wide becomes
        // 388 * 500 / 1000 = 194 high.
        if (keepAspect && SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) == 0 && tw > 0)
            dst.h = dst.w * th / tw;
        SDL_RenderCopy(renderer, t, nullptr, &dst);
        SDL_DestroyTexture(t);
        ++drawn;
    };
    // Many rects point to the same atlas; the set reduces them to one entry per picture, in name
    // order.
    std::set<std::string> atlasTextures;
    for (const auto& [name, rect] : sheet.rects) atlasTextures.insert(rect.first);
    int i = 0;
    for (const auto& tex : atlasTextures) {  // 13 sets, 5 to a row
        // Column is i % 5 and row is i / 5: the seventh atlas, i = 6, lands at x = 408, y = 408.
        draw(tex, {10 + (i % 5) * 398, 10 + (i / 5) * 398, 388, 388}, true);
        ++i;
    }
    for (int n = 0; n < 20; ++n)
        draw(sheet.resolveTexture("INGAME_DECKBLATT" + std::to_string(n)), {10 + n * 99, 1210, 94, 141});
    for (int n = 0; n < 13; ++n) {
        // Each number takes one column, with the landscape picture above its upright partner.
        draw(sheet.resolveTexture("INGAME_BG" + std::to_string(n) + "_HORI"), {10 + n * 152, 1365, 146, 82});
        draw(sheet.resolveTexture("INGAME_BG" + std::to_string(n)), {10 + n * 152, 1455, 82, 146});
    }
    for (int n = 0; n < 6; ++n) {
        // card blanks of the three wear levels, with their first wear overlay on top
        const std::string level = std::to_string(n < 1 ? 0 : n < 3 ? 1 : 2);
        // With the level above, n = 0 to 5 gives the names 0_0, 1_0, 1_1, 2_0, 2_1 and 2_2.
        const std::string b = std::to_string(n < 1 ? 0 : n < 3 ? n - 1 : n - 3);
        const SDL_Rect cell{10 + n * 99, 1610, 94, 141};
        draw(sheet.resolveTexture("INGAME_VORDERSEITE_" + level + "_" + b), cell);
        // Level 0 has no wear overlay, so this row adds 6 blanks and 5 overlays, the 11 in the
        // total below.
        if (n > 0) draw(sheet.resolveTexture("INGAME_ALTERSMASKE_" + level + "_" + b + "_0"), cell);
    }
    // Carries out drawing commands that are still queued, so the surface is complete before it is
    // saved.
    SDL_RenderPresent(renderer);
    EXPECT_EQ(drawn, 13 + 20 + 26 + 11);
    const char* dir = std::getenv("CG_TEST_OUTPUT");
    const std::string outDir = dir ? dir : CG_BINARY_DIR "/test-output";
    TovEngine::createDirectory(outDir);
    // Other programs add their name to the file, so that audits sharing one output folder do not
    // overwrite each other's sheet.
    const std::string file = outDir + "/contact_sheet" + (AUDIT_DOPPELKOPF ? "" : "_" AUDIT_PROGRAM) + ".png";
    EXPECT_EQ(IMG_SavePNG(target.get(), file.c_str()), 0) << IMG_GetError();
    // The renderer draws into target, so it must go first; target is freed when the test returns.
    SDL_DestroyRenderer(renderer);
}

} // namespace

// A pile of face-down cards shows only the outer edge of each card below the top one:
// a dark outline there stacks up into a black block beside the deck.
TEST_F(DataAudit, CardBacksHaveLightEdges) {
    const Sheet sheet = loadSheet("textures/ingame.yaml");
    for (int n = 0; n < 20; ++n) {
        const std::string tex = sheet.resolveTexture("INGAME_DECKBLATT" + std::to_string(n));
        SurfacePtr s = image(sheet.directory + tex);
        ASSERT_NE(s, nullptr) << n;
        SDL_LockSurface(s.get());
        auto at = [&](int x, int y) { return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4; };
        // From the middle of each side inwards: the first two opaque pixels are light.
        const int w = s->w, h = s->h;
        // Each entry is a start point and a step, {x, y, dx, dy}: from the left, right, top and
        // bottom edge towards the middle.
        const std::array<std::array<int, 4>, 4> walks{{{0, h / 2, 1, 0}, {w - 1, h / 2, -1, 0},
                                                       {w / 2, 0, 0, 1}, {w / 2, h - 1, 0, -1}}};
        for (const auto& wk : walks) {
            // The walk first passes pixels with an alpha below 128, so a transparent margin around
            // the card is not taken for its edge.
            int x = wk[0], y = wk[1];
            while (x >= 0 && y >= 0 && x < w && y < h && at(x, y)[3] < 128) x += wk[2], y += wk[3];
            // Tests the first opaque pixel and the one behind it; the range checks keep the walk
            // inside the picture.
            for (int k = 0; k < 2 && x >= 0 && y >= 0 && x < w && y < h; ++k, x += wk[2], y += wk[3]) {
                const uint8_t* p = at(x, y);
                // Brightness is the plain average of the three channels: (200, 150, 100) gives
                // exactly 150 and still passes.
                EXPECT_GE((p[0] + p[1] + p[2]) / 3, 150) << "back " << n << " dark edge at " << x << "," << y;
            }
        }
        SDL_UnlockSurface(s.get());
    }
}

#if AUDIT_DOPPELKOPF
// The credits' copyright line is set inside its frame in both languages: none of
// its letters reaches the frame's border or the picture's edge, where it is cut.
TEST_F(DataAudit, TheCopyrightLineLiesInsideItsFrame) {
    const Sheet sheet = loadSheet("textures/menu_design1.yaml");
    for (const char* name : {"IMAGE_COPYRIGHT_GER", "IMAGE_COPYRIGHT_ENG"}) {
        SCOPED_TRACE(name);
        SurfacePtr s = image(sheet.directory + sheet.resolveTexture(name));
        ASSERT_NE(s, nullptr);
        // The loop reads each pixel as one 32-bit value, which needs four bytes per pixel.
        ASSERT_EQ(s->format->BytesPerPixel, 4);
        SDL_LockSurface(s.get());
        // the border and the line inside it lie within 16 px of each side
        const int rim = 16;
        int letterPixels = 0, onTheRim = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint8 r, g, b, a;
                SDL_GetRGBA(*reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4),
                            s->format, &r, &g, &b, &a);
                // the letters' light gold, not the darker gold of the border
                if (a < 128 || r < 200 || g < 205 || b < 130)
                    continue;
                ++letterPixels;
                // The comparison adds 0 or 1. Only the left and right rims count: in a picture 300
                // wide, those are x below 16 and x from 284 on.
                onTheRim += x < rim || x >= s->w - rim;
            }
        SDL_UnlockSurface(s.get());
        // Shows that the colour limits really find the lettering; without it, a picture with no
        // matching pixel would pass the rim check.
        EXPECT_GT(letterPixels, 1000);
        EXPECT_EQ(onTheRim, 0);
    }
}

// A word both languages share reads the same on the table's buttons as in the
// bubbles and the evaluation, so its two pictures are one drawing.
TEST_F(DataAudit, ButtonBarWordsBothLanguagesShareAreDrawnAlike) {
    const Sheet sheet = loadSheet("textures/menu_design1.yaml");
    for (const char* button : {"BUTTON2", "BUTTON3"}) {
        SCOPED_TRACE(button);
        const std::string name = std::string("BUTTON_INGAME_PLAYER_BUTTONBAR_") + button;
        SurfacePtr german = image(sheet.directory + sheet.resolveTexture(name));
        SurfacePtr english = image(sheet.directory + sheet.resolveTexture(name + "_ENG"));
        ASSERT_NE(german, nullptr);
        ASSERT_NE(english, nullptr);
        // Equal width and height let the loop pair the rows and compare the same number of bytes
        // in each.
        ASSERT_EQ(german->w, english->w);
        ASSERT_EQ(german->h, english->h);
        // Counts rows, not pixels: a row adds 1 as soon as one byte differs. Only width * 4 bytes
        // are compared, so padding at the end of a row plays no part.
        int differing = 0;
        for (int y = 0; y < german->h; ++y)
            differing += std::memcmp(static_cast<const uint8_t*>(german->pixels) + y * german->pitch,
                                     static_cast<const uint8_t*>(english->pixels) + y * english->pitch,
                                     size_t(german->w) * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows that differ";
    }
}
#endif
