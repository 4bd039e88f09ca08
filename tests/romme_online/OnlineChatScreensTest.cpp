// The chat window with its lines and both notices over the online game, on
// the program's own data, in German and English: the notices carry the
// player's name and the time, the newest lines lie inside the chat panel.
// With CG_SCREENSHOT_DIR set each language is written there as
// romme_online_chat_<lang>.png.
#include "AppInfo.h"
#include "Files.h"
#include "FontManager.h"
#include "GUIButton.h"
#include "GUIFontText.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "HumanRommePlayerKiv.h"
#include "IngameChatKiv.h"
#include "Language.h"
#include "Logger.h"
#include "MultiplayerControllerKiv.h"
#include "OffscreenGL.h"
#include "RenderDevice.h"
#include "RommeKiv.h"
#include "Sprite.h"
#include "SpriteLayout.h"
#include "StyleKiv.h"
#include "TestFiles.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

using namespace Velkor;

extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libGLdispatch\n"; }

namespace {

constexpr int screenWidth = 1024, screenHeight = 768;

const XMLNode& root(const XMLNode& parsed) { return parsed.name.empty() ? *parsed.children.at(0) : parsed; }

class OnlineChatScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gob = CG_BINARY_DIR "/bin/romme/romme.gob";
        if (!std::filesystem::exists(gob)) return;
        TestGL::openOffscreenGL("romme chat", screenWidth, screenHeight, window, device);
        if (!device) return;
        Logger::instance().setQuiet(true);
        oldDir = std::filesystem::current_path().string();
        dir = TovTest::makeTempDir("romme_chat");
        if (chdir(dir.c_str()) != 0) return;
        AppInfo::instance().refreshWorkingFolder();
        GOBRegistry::instance().reset();
        std::filesystem::copy_file(gob, dir + "/romme.gob");
        GOBRegistry::instance().addArchive(new GOBFile(L"BASEGOB", L"romme.gob", 0));
        GOBRegistry::instance().rebuildDefaultOrder(1);
        platform::setRenderDevice(device);
        sprite = new D3DXSprite;
        sprite->OnCreateDevice();
        setGuiSprite(sprite);
        textures = new TextureManager;
        setGuiTextureManager(textures);
        languages = new LanguageManager;
        for (const wchar_t* file : {L"data\\texte.lng", L"data\\texte_eng.lng"}) {
            XMLNode texts;
            if (loadXMLNode(texts, file, 0)) languages->loadLanguageFile(texts);
        }
        setGuiLanguage(languages);
        installFontSystem();
        FontManager& fonts = FontManager::instance();
        fonts.clear();
        fonts.setEngineSprite(sprite);
        XMLNode list;
        if (loadXMLNode(list, L"data\\fonts.fnt", 0)) fonts.loadFontFile(root(list));
        fonts.createAllFonts();
        installGuiFontText();
        registerTextWidgets();
        guiScreen() = GUIScreen{static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
        GUISystem::instance().clear();
        BaseTexture::suspendOnLoad = true;
        textures->loadTextureListFile(L"data\\Textures\\textures.tex");
        XMLNode menus;
        if (loadXMLNode(menus, L"data\\GUI\\menus.mnu", 0)) GUIMenuManagerN::instance().loadMenus(root(menus));
        ready = true;
    }
    static void TearDownTestSuite() {
        BaseTexture::suspendOnLoad = false;
        if (!sprite) return;
        GUIMenuManagerN::instance().clear();
        GUISystem::instance().clear();
        setGuiLanguage(nullptr);
        setGuiTextRenderer(nullptr);
        setGuiTextureManager(nullptr);
        setGuiSprite(nullptr);
        FontManager::instance().clear();
        FontManager::instance().setEngineSprite(nullptr);
        delete textures;
        delete languages;
        delete sprite;
        GOBRegistry::instance().reset();
        platform::setRenderDevice(nullptr);
        if (chdir(oldDir.c_str()) == 0) AppInfo::instance().refreshWorkingFolder();
        std::filesystem::remove_all(dir);
    }
    void SetUp() override {
        if (!std::filesystem::exists(gob)) GTEST_SKIP() << "built without data";
        ASSERT_TRUE(ready) << SDL_GetError();
    }

    static void settleGui() {
        for (int i = 0; i < 8; ++i) {
            GUISystem::instance().update(0.15);
            GUIMenuManagerN::instance().update(0.15);
        }
    }
    // The table behind, then the GUI; written out when asked for.
    static void screenshot(const std::string& name) {
        const char* folder = std::getenv("CG_SCREENSHOT_DIR");
        if (!folder) return;
        device->setState(platform::DrawState());
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_STENCIL, 0xFF808080u, 1.0f, 0);
        if (Texture2D* background = textures->findTexture2D(L"Ingame0_HG")) {
            sprite->Begin(D3DXSPRITE_ALPHABLEND, nullptr);
            const FloatRect screen(0, 0, screenWidth, screenHeight);
            const unsigned scale = SDP_SCALE;
            sprite->DrawTextureInRect(background, nullptr, &screen, &scale, &scale, nullptr);
            sprite->End();
        }
        GUISystem::instance().draw();
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(device->readPixels(pixels));
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), screenWidth, screenHeight, 32,
                                                                  screenWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        IMG_SavePNG(surface, (std::string(folder) + "/" + name).c_str());
        SDL_FreeSurface(surface);
    }
    static GUILabel* labelOf(const std::wstring& name) {
        GUIWindow* found = GUISystem::instance().findWindow(name);
        if (auto* label = dynamic_cast<GUILabel*>(found)) return label;
        if (auto* button = dynamic_cast<GUIButton*>(found)) return button->getLabel();
        return nullptr;
    }

    static inline std::string gob, oldDir, dir;
    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
    static inline D3DXSprite* sprite = nullptr;
    static inline TextureManager* textures = nullptr;
    static inline LanguageManager* languages = nullptr;
    static inline bool ready = false;
};

} // namespace

TEST_F(OnlineChatScreens, ChatLinesAndBothNoticesOverTheGameInBothLanguages) {
    StyleManagerKiv::instance().clear();
    StyleManagerKiv::instance().setScreenSize({static_cast<float>(screenWidth), static_cast<float>(screenHeight)});
    RommeKiv game;
    GameParams rules;
    rules.MP_MAX_TIME_PER_PLAYER = 90;
    game.setGameParams(rules);
    game.createPlayers(2, 0);
    game.getPlayer(0)->setName(L"Jürgen");
    game.getPlayer(1)->setName(L"Friederike-Anne");
    auto* slow = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(1));
    ASSERT_NE(slow, nullptr);
    MultiplayerControllerKiv table(game);
    table.isHost = true;
    table.inGame = true;

    for (const wchar_t* language : {L"GER", L"ENG"}) {
        SCOPED_TRACE(std::string(language, language + 3));
        ASSERT_TRUE(languages->setLanguage(language));
        ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_INGAME_MENU", -1));
        settleGui();
        IngameChatKiv chat(GUISystem::instance(), GUIMenuManagerN::instance(), *languages, game);
        chat.attach(&table);

        // More lines than the window holds; the newest must be the ones in view.
        const std::wstring said[] = {L"Jürgen: Hallo zusammen!", L"Friederike-Anne: Hallo Jürgen, gleich geht's los.",
                                     L"Jürgen: Wer gibt?", L"Friederike-Anne: Der Rechner.",
                                     L"Jürgen: Ich habe schon zwei Folgen auf der Hand.",
                                     L"Friederike-Anne: Und ich drei Buben!", L"Jürgen: Dann leg sie doch raus.",
                                     L"Friederike-Anne: Gleich, ich denke noch nach.", L"Jürgen: Du bist dran!",
                                     L"Friederike-Anne: Schon gut, schon gut …",
                                     L"Jürgen: " + std::wstring(L"Das ist eine sehr lange Zeile, die nicht in eine Zeile passt. ") +
                                         L"Sie muss trotzdem ganz im Chatfenster bleiben und darf nicht hinausragen."};
        for (const std::wstring& line : said) chat.appendChatLine(line);
        EXPECT_TRUE(chat.isChatShown());
        chat.showClientBlocking(slow);
        chat.showDontBlockMessage(slow);
        settleGui();

        const std::wstring blockingText = labelOf(L"MPI_ServerClientIsBlockingLabel")->getText();
        EXPECT_NE(blockingText.find(L"Friederike-Anne"), std::wstring::npos);
        EXPECT_NE(blockingText.find(L"90"), std::wstring::npos);
        EXPECT_NE(labelOf(L"MPI_ClientDontBlockLabel")->getText().find(L"90"), std::wstring::npos);
        EXPECT_EQ(labelOf(L"MPI_ShowHideChat")->getTextId(), L"CHATVERBERGEN");
        // The newest line lies inside the chat panel.
        FloatRect panel, newest;
        GUISystem::instance().findWindow(L"MPIC_ChatPanel")->getRect(panel);
        chat.lines().back().line->getRect(newest);
        EXPECT_GE(newest.top, panel.top - 1);
        EXPECT_LE(newest.bottom, panel.bottom + 1);
        EXPECT_LE(newest.right, panel.right + 1);
        screenshot(std::string("romme_online_chat_") + (language == std::wstring(L"GER") ? "de" : "en") + ".png");
        chat.freeChatLines();
    }
}
