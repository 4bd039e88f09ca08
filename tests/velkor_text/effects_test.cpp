/*
 * Checks the effect system end to end without a graphics device: loading an effect from markup,
 * the path and use of its compiled cache, and the console commands that act on loaded effects. The
 * fixture replaces the compiler and the program creator with fakes, so a test can count
 * compilations and read the flags of the last one. Source and cache both lie in a temporary folder
 * made for each test. The compiler, creator, cache switch and managers are process-wide, so setup
 * and teardown put them into a known state around each test.
 */
#include "AppInfo.h"
#include "ConsoleCommand.h"
#include "Effect.h"
#include "Files.h"
#include "Logger.h"
#include "TestFiles.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>

using namespace Velkor;

namespace {

// A program that only names what it has.
class NamedProgram : public EffectProgram {
public:
    std::vector<std::wstring> techniques() const override { return {L"Render2D", L"Render2DAlpha"}; }
    std::vector<std::wstring> parameters() const override { return {L"g_Textur0", L"g_View"}; }
};

// Sends the line through the same hub as typed input and hands back the reply that the command
// object holds afterwards.
std::wstring typed(const std::wstring& line) {
    TypedConsoleCommand command(line);
    ConsoleCommandHub::instance().executeTypedCommand(command);
    return command.reply;
}

class Effects : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        EffectManager::instance(); // its console commands
        dir = TovTest::makeTempDir("velkor_fx");
        std::ofstream(dir + "/water.fx") << "technique Render2D {}";
        // The cache goes below a fresh user folder.
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        setenv("HOME", dir.c_str(), 1);
        AppInfo::instance().setFolderMode(AppInfo::DataHome);
        GOBRegistry::instance().reset();
        GOBRegistry::instance().addSearchFolder(std::wstring(dir.begin(), dir.end()));
        // A process-wide switch that both tests turn off partway, so each test has to start by
        // turning it on again.
        useCompiledEffectCache = true;
        // The lambda captures the fixture, which lives for one test only; TearDown must unset it
        // before the fixture goes. Its output is the source with a prefix, so no real shader
        // compiler is needed.
        setEffectCompiler([this](const std::string& source, const auto&, const auto&, unsigned flags) {
            ++compiles;
            lastFlags = flags;
            EffectCompileResult result;
            result.ok = true;
            result.compiled = "compiled:" + source;
            return result;
        });
        // Whatever the compiled bytes are, the program reports the two techniques of NamedProgram,
        // which is why water.fx can get by with just one.
        setEffectCreator([](const std::string&, std::wstring&) { return std::make_unique<NamedProgram>(); });
    }
    void TearDown() override {
        EffectManager::instance().clear();
        setEffectCompiler(nullptr);
        setEffectCreator(nullptr);
        GOBRegistry::instance().reset();
    }
    // Loads the effect and returns a borrowed pointer: the local reference is given up once the
    // manager has the effect, so the pointer is good only until the manager is cleared.
    Effect* water() {
        XMLNode entry;
        EXPECT_TRUE(loadXMLNode(entry, LR"(<EFFECT NAME="water" PRE_COMPILE="1"><FILE FILENAME="water.fx"/>
            <MACROS><MACRO NAME="A" DEFINITION="1"/><MACRO NAME="B" DEFINITION="2"/><MACRO NAME="C"/></MACROS>
            <TECHNIQUE_USERNAME NAME="Render2DAlpha" USER_NAME="blend"/></EFFECT>)", 1));
        auto* effect = new Effect();
        EXPECT_TRUE(effect->load(entry));
        EffectManager::instance().addEffect(effect);
        effect->decRefCount();
        return effect;
    }
    std::string dir;
    int compiles = 0;
    unsigned lastFlags = 0;
};

} // namespace

TEST_F(Effects, CachePathsAndLoading) {
    const std::wstring user = AppInfo::instance().getUserFolder();
    // Macros become name_value pairs joined by underscores, so A=1 and B=2 give "(A_1_B_2)"; with
    // no macros the bracketed part drops out.
    EXPECT_EQ(effectCachePath(user, L"water", L"water", {{"A", "1"}, {"B", "2"}}),
              user + L"/FXCache/water_water_(A_1_B_2).fxo");
    EXPECT_EQ(effectCachePath(user, L"water", L"water", {}), user + L"/FXCache/water_water.fxo");
    // A name that could lead out of the cache folder yields an empty path, and a macro name is
    // held to the same rule.
    for (const wchar_t* bad : {L"../up", L"a/b", L"a\\b", L".."})
        EXPECT_EQ(effectCachePath(user, bad, L"water", {}), L"") << bad;
    EXPECT_EQ(effectCachePath(user, L"w", L"x", {{"..", "1"}}), L"");

    Effect* effect = water();
    EXPECT_EQ(effect->cachePath(), user + L"/FXCache/water_water_(A_1_B_2).fxo");
    EXPECT_EQ(effect->macros.size(), 2u); // the macro without a definition is skipped
    EXPECT_TRUE(std::filesystem::exists(std::string(effect->cachePath().begin(), effect->cachePath().end())));
    EXPECT_TRUE(effect->selectTechniqueByUserName(L"blend"));
    EXPECT_EQ(effect->getTechnique(), L"Render2DAlpha");
    EXPECT_FALSE(effect->selectTechniqueByUserName(L"Render2DAlpha")); // known by its user name only
    EXPECT_EQ(lastFlags, 0x1000u);
    // Cached now: a reload reads the cache instead of compiling.
    EXPECT_TRUE(effect->reload());
    EXPECT_EQ(compiles, 1);

    // Without a compiler of its own the platform answers "unsupported".
    setEffectCompiler(nullptr);
    useCompiledEffectCache = false;
    Effect plain;
    XMLNode entry;
    ASSERT_TRUE(loadXMLNode(entry, L"<EFFECT NAME=\"p\"><FILE FILENAME=\"water.fx\"/></EFFECT>", 1));
    EXPECT_FALSE(plain.load(entry));
    EXPECT_FALSE(plain.isLoaded());
    XMLNode noFile;
    ASSERT_TRUE(loadXMLNode(noFile, L"<EFFECT NAME=\"q\"/>", 1));
    EXPECT_FALSE(plain.load(noFile));
}

TEST_F(Effects, ConsoleRepliesAndCompletion) {
    EXPECT_EQ(typed(L"FX_reloadEffect nobody"), L"Effekt nicht gefunden!");
    EXPECT_EQ(typed(L"FX_enableShaderDebugging nobody 1"), L"Effekt nicht gefunden!");
    EXPECT_EQ(typed(L"FX_reloadAllEffects"), L"alle Effekte neu geladen");

    Effect* effect = water();
    const std::string cache(effect->cachePath().begin(), effect->cachePath().end());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // the cache file deleted further down lies in the temporary folder.
    EXPECT_EQ(cache.rfind(dir, 0), 0u);
    useCompiledEffectCache = false; // every reload compiles from here on
    const int before = compiles;
    EXPECT_EQ(typed(L"FX_enableShaderDebugging water 1"), L"Effekt neu kompiliert!");
    EXPECT_EQ(typed(L"fx_enableshaderdebugging water 1"), L"Effekt neu kompiliert!");
    EXPECT_EQ(compiles, before + 1); // the second asks for what is already on
    // Debugging adds 0x5 to the 0x1000 of an ordinary compile.
    EXPECT_EQ(lastFlags, 0x1005u);
    EXPECT_TRUE(effect->shaderDebugging);

    ASSERT_TRUE(std::filesystem::exists(cache));
    EXPECT_EQ(typed(L"FX_reloadAllEffects 1"), L"alle Effekte neu geladen"); // the flag is the second argument
    EXPECT_TRUE(std::filesystem::exists(cache));
    // Here "x" fills the first argument and 1 lands in the second, so the cache file is removed,
    // and with the cache switched off the reload leaves none behind.
    EXPECT_EQ(typed(L"FX_reloadAllEffects x 1"), L"alle Effekte neu geladen");
    EXPECT_FALSE(std::filesystem::exists(cache));
    EXPECT_EQ(typed(L"FX_reloadEffect water"), L"Effekt neu geladen!");

    std::vector<std::wstring> offered;
    // Completion offers whole command lines, not just the missing effect name.
    ConsoleCommandHub::instance().requestCompletion(TypedConsoleCommand(L"FX_reloadEffect wa"), offered);
    EXPECT_NE(std::find(offered.begin(), offered.end(), L"FX_reloadEffect water"), offered.end());
}
