// The table's player windows and the button bar from the packed layout, drawn
// on the GL device (Mesa's software rasteriser) in both languages: every
// player's windows lie on its rectangles, the turn and data backgrounds follow
// the player's state, the name and total are written into the data plate, and
// the button bar shows its undo button only while the current player can act.
#include "Files.h"
#include "FontManager.h"
#include "GUIButton.h"
#include "GUIFontText.h"
#include "GUILabel.h"
#include "GUISystem.h"
#include "GameTexts.h"
#include "HumanRommePlayerKiv.h"
#include "KartensetKiv.h"
#include "Language.h"
#include "Logger.h"
#include "PlayerHudKiv.h"
#include "RenderDevice.h"
#include "Sprite.h"
#include "StyleKiv.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include "GuiRelease.h"
#include "RommeArchiveFolder.h"
#include "OffscreenGL.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Velkor;

// LeakSanitizer calls this hook by name and takes one pattern per line from the string. Leaks
// whose stack passes through SDL or the GL dispatch library are then not reported, so they cannot
// fail the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libGLdispatch\n"; }

namespace {

// The GL device, the GUI screen, the style registry and the pixel indexing below all take their
// size from here. They have to agree, because the tests use window rectangles directly as pixel
// coordinates.
constexpr int screenWidth = 1024, screenHeight = 768;
// Opaque ARGB with red 30, green 90 and blue 50. The bare table therefore fails both colour tests
// used below, the gold one and the white one.
constexpr uint32_t felt = 0xFF1E5A32u;

// A node without a name is a wrapper whose first child is the real root; at(0) throws if the
// wrapper is empty. The result points into the argument, so the parsed node must outlive its use.
const XMLNode& root(const XMLNode& parsed) { return parsed.name.empty() ? *parsed.children.at(0) : parsed; }

// The window and device are opened once for the suite, while sprite, textures, languages and game
// are new for each test. The style, font and GUI singletons outlive a test, so SetUp empties them
// before loading and TearDown releases what they hold.
class RommeHud : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestGL::openOffscreenGL("romme hud", screenWidth, screenHeight, window, device);
    }

    // A failed ASSERT or the skip ends only this function: gtest then leaves out the test body but
    // still runs TearDown.
    void SetUp() override {
        if (!std::filesystem::exists(TovTest::RommeArchiveFolder::archive()))
            GTEST_SKIP() << "built without data";
        ASSERT_NE(device, nullptr) << SDL_GetError();
        Logger::instance().setQuiet(true);
        // Has to come before the loads below, whose paths are all relative to the entered folder.
        ASSERT_TRUE(folder.enter("romme_hud"));
        platform::setRenderDevice(device);
        ASSERT_TRUE(sprite.OnCreateDevice());
        setGuiSprite(&sprite);
        setGuiTextureManager(&textures);
        // Both languages go into the one manager, so a test can switch with setLanguage without
        // loading anything again.
        for (const wchar_t* file : {L"data\\texte.lng", L"data\\texte_eng.lng"}) {
            XMLNode texts;
            ASSERT_TRUE(loadXMLNode(texts, file, 0));
            languages.loadLanguageFile(texts);
        }
        setGuiLanguage(&languages);
        setGameLanguages(&languages);
        installFontSystem();
        FontManager& fonts = FontManager::instance();
        fonts.clear();
        fonts.setEngineSprite(&sprite);
        XMLNode list;
        ASSERT_TRUE(loadXMLNode(list, L"data\\fonts.fnt", 0));
        fonts.loadFontFile(root(list));
        fonts.createAllFonts();
        installGuiFontText();
        registerTextWidgets();
        guiScreen() = GUIScreen{static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
        GUISystem& gui = GUISystem::instance();
        gui.clear();
        XMLNode layout;
        ASSERT_TRUE(loadXMLNode(layout, L"data\\gui\\spieltisch.gui", 0));
        gui.loadLayout(root(layout));

        StyleManagerKiv& registry = StyleManagerKiv::instance();
        registry.clear();
        XMLNode set;
        ASSERT_TRUE(loadXMLNode(set, L"data\\Kartenset1.set", 0));
        auto* cards = new KartensetKiv(set);
        registry.addKartenset(cards);
        // Gives up this function's own reference once the registry has the set, so that clearing
        // the registry in TearDown is not held up by it.
        cards->decRefCount();
        XMLNode styles;
        ASSERT_TRUE(loadXMLNode(styles, L"data\\Styles.sty", 0));
        registry.loadStyles(styles);
        registry.setScreenSize({static_cast<float>(screenWidth), static_cast<float>(screenHeight)});
    }

    void TearDown() override {
        // Also reached after a skip or a missing device, when the folder was not entered and
        // nothing further was set up.
        if (!folder.entered())
            return;
        // The game goes first, while the styles, windows and device that its players and cards
        // work with still exist.
        game.reset();
        StyleManagerKiv::instance().clear();
        TovTest::releaseGuiAndFonts();
        // The manager is a member of the fixture and dies after this function, so the global
        // pointer must not keep its address.
        setGameLanguages(nullptr);
        platform::setRenderDevice(nullptr);
        folder.leave();
    }

    // Four human seats, dealt, the opener on turn.
    void deal() {
        game = std::make_unique<RommeKiv>();
        game->createPlayers(4, 0);
        const wchar_t* names[] = {L"Eva", L"Jonas", L"Mia", L"Paul"};
        for (int i = 0; i < 4; ++i)
            game->getPlayer(i)->setName(names[i]);
        game->clearRoundStarted();
        game->newRound(true);
        game->setRoundStarted();
        game->setRunning(true);
        // 120 steps of 0.05 make six seconds of game time, which lets the deal play out before
        // anything is measured or drawn.
        for (int i = 0; i < 120; ++i)
            game->update(0.05f);
    }

    std::vector<uint8_t> drawTable() {
        // Starts from the default draw state, so that a picture does not depend on what the
        // previous one left set. The table is drawn before the GUI, which puts the windows on top.
        device->setState(platform::DrawState());
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_STENCIL, felt, 1.0f, 0);
        game->draw(sprite, {true, true});
        GUISystem::instance().draw();
        std::vector<uint8_t> pixels;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(device->readPixels(pixels));
        return pixels;
    }

    static uint32_t pixelAt(const std::vector<uint8_t>& pixels, float x, float y) {
        // Fractions are cut off and coordinates outside the screen move to the nearest edge: x =
        // 1024 reads column 1023. Rows follow each other without padding, so (10, 2) is pixel 2 *
        // 1024 + 10 = 2058.
        const int px = std::clamp(static_cast<int>(x), 0, screenWidth - 1);
        const int py = std::clamp(static_cast<int>(y), 0, screenHeight - 1);
        return reinterpret_cast<const uint32_t*>(pixels.data())[py * screenWidth + px];
    }
    // Pixels of the on-screen part of a box that pass a colour test.
    template <typename Test>
    static int countPixels(const std::vector<uint8_t>& pixels, const FloatRectLRTB& box, Test test) {
        int count = 0;
        // The right and bottom edges are exclusive and the box is cropped to the screen first. A
        // box from top -5 to bottom 20 gives rows 0 to 19, so the clamping in pixelAt does not
        // count edge pixels twice.
        for (int y = std::max(0, static_cast<int>(box.top)); y < std::min(screenHeight, static_cast<int>(box.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(box.left)); x < std::min(screenWidth, static_cast<int>(box.right)); ++x) {
                const uint32_t p = pixelAt(pixels, static_cast<float>(x), static_cast<float>(y));
                if (test(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)))
                    ++count;
            }
        return count;
    }

    void screenshot(const std::vector<uint8_t>& pixels, const std::string& name) {
        // Pictures are written only when this variable names a folder, and no check depends on
        // them.
        const char* folder = std::getenv("CG_SCREENSHOT_DIR");
        if (!folder)
            return;
        // The surface uses the pixel buffer in place, without a copy, and SDL wants a non-const
        // pointer. It is freed before returning, while the caller's buffer is still there.
        // ARGB8888 matches the channel order that countPixels unpacks.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels.data()), screenWidth,
                                                                  screenHeight, 32, screenWidth * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        if (surface) {
            IMG_SavePNG(surface, (std::string(folder) + "/" + name).c_str());
            SDL_FreeSurface(surface);
        }
    }

    // Static because gtest builds a new fixture object for each test, while the window and device
    // are to last for the whole suite.
    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
    TovTest::RommeArchiveFolder folder;
    D3DXSprite sprite;
    TextureManager textures;
    LanguageManager languages;
    std::unique_ptr<RommeKiv> game;
};

bool sameBox(const FloatRect& window, const FloatRectLRTB& rect) {
    // Each edge may differ by less than one pixel, which allows for rounding: 100.0 and 100.6
    // match, 100.0 and 101.0 do not.
    return std::abs(window.left - rect.left) < 1 && std::abs(window.top - rect.top) < 1 &&
           std::abs(window.right - rect.right) < 1 && std::abs(window.bottom - rect.bottom) < 1;
}

} // namespace

TEST_F(RommeHud, WindowsLieOnThePlayersRectanglesAndFollowTheirState) {
    // every picture the layout names is in the archive
    for (const wchar_t* orientation : {L"", L"_VERT"}) {
        std::vector<std::wstring> names{L"SPIELER_DRAN", L"SPIELER_NDRAN", L"LEISTE"};
        // The orientation is appended after the state, as in SPIELER_DATEN_DRAN_RAUS_VERT. That
        // makes seven names for each of the two orientations.
        for (const wchar_t* state : {L"DRAN_RAUS", L"DRAN_NRAUS", L"NDRAN_RAUS", L"NDRAN_NRAUS"})
            names.push_back(std::wstring(L"SPIELER_DATEN_") + state);
        for (const std::wstring& name : names)
            EXPECT_NE(textures.findTexture2D(name + orientation), nullptr) << std::string(name.begin(), name.end());
    }
    for (const wchar_t* name : {L"SPIELTISCH_UNDO", L"SPIELTISCH_UNDO_MARK", L"SPIELTISCH_KNOPF",
                                L"SPIELTISCH_KNOPF_MARK", L"SPIELTISCH_KNOPF_PRESS"})
        EXPECT_NE(textures.findTexture2D(name), nullptr);
    for (const wchar_t* font : {L"INGAME_PLAYER_SENKRECHT", L"INGAME_KNOPF"})
        EXPECT_NE(FontManager::instance().findFont(font), nullptr);
    for (const wchar_t* style : {L"INGAME_PLAYER", L"INGAME_PLAYER_AKTIV", L"INGAME_KNOPF", L"INGAME_KNOPF_MARK"})
        EXPECT_NE(FontManager::instance().findFontStyle(style), nullptr);
    deal();
    for (int i = 0; i < 4; ++i) {
        PlayerKiv* player = game->getPlayer(i);
        SCOPED_TRACE(i);
        PlayerHudKiv* hud = player->getHud();
        ASSERT_NE(hud, nullptr);
        for (int variant = 0; variant < PlayerHudKiv::variantCount; ++variant) {
            ASSERT_NE(hud->turnWindow(variant), nullptr) << variant;
            ASSERT_NE(hud->dataWindow(false, variant), nullptr) << variant;
            ASSERT_NE(hud->dataWindow(true, variant), nullptr) << variant;
            // The two data windows of a variant must be separate objects, as each is compared with
            // a rectangle of its own below.
            EXPECT_NE(hud->dataWindow(false, variant), hud->dataWindow(true, variant));
            EXPECT_TRUE(sameBox(hud->turnWindow(variant)->rect(), player->getHandRect()));
            EXPECT_TRUE(sameBox(hud->dataWindow(false, variant)->rect(), player->getDataRect()));
            EXPECT_TRUE(sameBox(hud->dataWindow(true, variant)->rect(), player->getNetDataRect()));
            // clones: the layout's own windows stay where the file put them
            EXPECT_NE(hud->turnWindow(variant), GUISystem::instance().findWindow(PlayerHudKiv::turnWindowName(variant)));
        }
        ASSERT_NE(hud->undoButton(), nullptr);
        EXPECT_TRUE(sameBox(hud->undoButton()->rect(), player->getUndoRect()));
    }

    // The seat on turn has the gold rim round its hand, the others none; the
    // name and total are written on every plate.
    const int onTurn = game->getCurrentIndex();
    std::vector<uint8_t> pixels = drawTable();
    screenshot(pixels, "romme_hud_de.png");
    // Captures the picture by reference, so after pixels is assigned again the same lambda counts
    // in the new picture. White text does not count as gold, because its blue is too high.
    auto gold = [&](PlayerKiv* player) {
        return countPixels(pixels, player->getHandRect(),
                           [](int red, int green, int blue) { return red > 200 && green > 160 && blue < 140; });
    };
    // Serves as the measure for the other seats: with 900 gold pixels here, each of them must stay
    // below 300.
    const int goldOnTurn = gold(game->getPlayer(onTurn));
    EXPECT_GT(goldOnTurn, 300);
    for (int i = 0; i < 4; ++i) {
        PlayerKiv* player = game->getPlayer(i);
        SCOPED_TRACE(player->getSeat());
        if (i != onTurn)
            EXPECT_LT(gold(player), goldOnTurn / 3) << "the card backs' own gold only";
        EXPECT_GT(countPixels(pixels, player->getDataRect(),
                              [](int red, int green, int blue) { return red > 200 && green > 200 && blue > 200; }),
                  10)
            << "name";
    }
    // the next seat's turn moves the rim
    auto* next = static_cast<RommePlayerKiv*>(game->getPlayer((onTurn + 1) % 4));
    // Only the two players' flags are switched and no turn is played, so the rim has to follow the
    // flag. The remainder above wraps from seat 3 to seat 0.
    game->getCurrentPlayer()->setDran(false);
    next->setDran(true);
    pixels = drawTable();
    EXPECT_GT(gold(next), 300);
    EXPECT_LT(gold(game->getPlayer(onTurn)), goldOnTurn / 3);

    // a device reset of the same screen: the table and its windows come back as they were
    Velkor::textureDeviceReset().emit();
    // Two seconds of game time after the reset signal. The comparison that follows is byte for
    // byte with the last picture, so anything still moving or not restored would fail it.
    for (int i = 0; i < 40; ++i)
        game->update(0.05f);
    EXPECT_EQ(drawTable(), pixels);
}

TEST_F(RommeHud, ButtonBarShowsUndoOnlyWhileTheCurrentPlayerCanAct) {
    deal();
    GUISystem& gui = GUISystem::instance();
    GUIWindow* bar = gui.findWindow(L"I_ButtonBar_Hori");
    GUIWindow* vertical = gui.findWindow(L"I_ButtonBar_Vert");
    GUIWindow* undo = gui.findWindow(L"I_ButtonUndo_Hori");
    ASSERT_TRUE(bar && vertical && undo);
    // Both bars are made visible first, so that a hidden vertical bar can only be the work of
    // placeButtonBar.
    vertical->getOptions().visible = bar->getOptions().visible = true;
    game->placeButtonBar();
    EXPECT_FALSE(vertical->getOptions().visible);
    EXPECT_TRUE(bar->getOptions().visible);
    EXPECT_TRUE(undo->getOptions().visible);
    // With a height of 768 the lower edge must lie above 748 and at most at 768.
    EXPECT_GT(bar->rect().bottom, screenHeight - 20.0f) << "at the bottom";
    EXPECT_LE(bar->rect().bottom, static_cast<float>(screenHeight));

    for (const wchar_t* language : {L"GER", L"ENG"}) {
        ASSERT_TRUE(languages.setLanguage(language));
        gui.update(0.5);
        const std::vector<uint8_t> pixels = drawTable();
        screenshot(pixels, std::string("romme_hud_bar_") + (language[0] == L'G' ? "de" : "en") + ".png");
        const FloatRect& box = undo->rect();
        // The box is passed in the order left, right, top, bottom, which FloatRectLRTB expects.
        EXPECT_GT(countPixels(pixels, {box.left, box.right, box.top, box.bottom},
                              [](int red, int green, int blue) { return red > 200 && green > 200 && blue > 200; }),
                  10)
            << "caption drawn";
    }
    // captions follow the language
    auto* split = dynamic_cast<GUIButton*>(gui.findWindow(L"I_ButtonSplit_Hori"));
    // The cast gives null both for a missing window and for one that is not a button, so this
    // check covers either case.
    ASSERT_TRUE(split && split->getLabel());
    // The loop ended with ENG, so the English caption is expected without another switch.
    EXPECT_EQ(split->getLabel()->getText(), L"Split");
    ASSERT_TRUE(languages.setLanguage(L"GER"));
    // No GUI update runs in between: the label must give the new text as soon as the language is
    // set.
    EXPECT_EQ(split->getLabel()->getText(), L"Aufteilen");

    // a remote player on turn cannot act here: the undo button goes
    game->getCurrentPlayer()->setRemote(true);
    // The bar has to be placed again, since the button's visibility is checked as this call leaves
    // it.
    game->placeButtonBar();
    EXPECT_FALSE(undo->getOptions().visible);
}
