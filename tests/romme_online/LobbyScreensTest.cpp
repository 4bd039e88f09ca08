// The lobby menus on the program's own data, in German and English: the
// multiplayer entry, opening a table, the host's client list with a selected
// guest, the join question, the client's table list and its waiting screen.
// With CG_SCREENSHOT_DIR set each is written there as romme_lobby_<menu>_<lang>.png.
#include "AppInfo.h"
#include "Files.h"
#include "FontManager.h"
#include "GUIButton.h"
#include "GUIFontText.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "Language.h"
#include "LobbyKiv.h"
#include "Logger.h"
#include "MessageMenusKiv.h"
#include "MultiplayerControllerKiv.h"
#include "OffscreenGL.h"
#include "RenderDevice.h"
#include "RommeKiv.h"
#include "Sprite.h"
#include "SpriteLayout.h"
#include "StyleKiv.h"
#include "TCPRelaySocket.h"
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

namespace {

constexpr int screenWidth = 1024, screenHeight = 768;

const XMLNode& root(const XMLNode& parsed) { return parsed.name.empty() ? *parsed.children.at(0) : parsed; }

class LobbyScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gob = CG_BINARY_DIR "/bin/romme/romme.gob";
        if (!std::filesystem::exists(gob)) return;
        TestGL::openOffscreenGL("romme lobby", screenWidth, screenHeight, window, device);
        if (!device) return;
        Logger::instance().setQuiet(true);
        oldDir = std::filesystem::current_path().string();
        dir = TovTest::makeTempDir("romme_lobby_screens");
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
        if (Texture2D* background = textures->findTexture2D(L"BG")) {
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

TEST_F(LobbyScreens, EveryLobbyMenuShowsItsTextsAndListsInBothLanguages) {
    StyleManagerKiv::instance().clear();
    RommeKiv game;
    MessageMenusKiv messages(GUISystem::instance(), GUIMenuManagerN::instance(), *languages, *textures);
    MultiplayerControllerKiv controller(game);
    for (const wchar_t* language : {L"GER", L"ENG"}) {
        SCOPED_TRACE(std::string(language, language + 3));
        const std::string suffix = language == std::wstring(L"GER") ? "_de.png" : "_en.png";
        ASSERT_TRUE(languages->setLanguage(language));
        LobbyKiv lobby(GUISystem::instance(), GUIMenuManagerN::instance(), *languages, messages, controller);
        lobby.clientId = std::string(100, '1');
        // Nobody listens there: the sockets exist, nothing arrives.
        lobby.relay.port = 9;
        lobby.hooks.hostServerName = [] { return std::string("J\xFCrgens Tisch"); };

        for (const auto& [menu, file] : {std::pair{L"MULTIPLAYERMENU", "romme_lobby_multiplayer"},
                                         std::pair{L"MULTIPLAYER_HOST_CREATE_MENU", "romme_lobby_create"}}) {
            ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(menu, -1));
            settleGui();
            screenshot(file + suffix);
        }

        // The host: two guests, the second selected; then a third asks to join.
        lobby.openRelayHost();
        ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_HOST_WAITCLIENTS_MENU", -1));
        controller.clientEntries = {{std::string(100, '2'), L"Friederike-Anne"}, {std::string(100, '3'), L"Özlem"}};
        lobby.buildClientPanel();
        GUIWindow* panel = GUISystem::instance().findWindow(L"MPHW_ClientPanel");
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->getChildren().size(), 2u);
        lobby.onClientEntryClicked(*panel->getChildren()[1]);
        settleGui();
        EXPECT_EQ(labelOf(L"ConnectedClientNr1")->getFontName(), L"ActiveServerFont");
        EXPECT_EQ(labelOf(L"ConnectedClientNr0")->getFontName(), L"ServerFont");
        EXPECT_DOUBLE_EQ(GUISystem::instance().findWindow(L"MPHW_StartButton")->getDrawOptions().alpha, 1.0);
        EXPECT_FALSE(labelOf(L"MPHW_SperreHostButton")->getText().empty());
        screenshot("romme_lobby_host" + suffix);
        static_cast<TCPRelayServerSocket*>(lobby.socket())->onJoinRequest.emit(
            *static_cast<TCPRelayServerSocket*>(lobby.socket()), std::string(100, '4'), "Karl");
        // As the frame does when a request waits (no relay runs here).
        ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU", -1));
        lobby.showJoinRequestName();
        EXPECT_EQ(labelOf(L"MPHWC_ClientNameButton")->getText(), L"Karl");
        settleGui();
        screenshot("romme_lobby_request" + suffix);
        lobby.shutdown();

        // The client: three tables, the second selected; then joined.
        lobby.connectRelayAsClient();
        ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"GENERALCANCELMENU", -1));
        static_cast<TCPRelayClient*>(lobby.socket())->onServerList.emit(
            {{std::string(100, '5'), "J\xFCrgens Tisch"}, {std::string(100, '6'), "Romm\xE9-Runde"}, {std::string(100, '7'), "Abendspiel"}});
        ASSERT_EQ(lobby.servers().size(), 3u);
        GUIWindow* servers = GUISystem::instance().findWindow(L"MPC_ServerPanel");
        ASSERT_NE(servers, nullptr);
        ASSERT_EQ(servers->getChildren().size(), 3u);
        lobby.onServerEntryClicked(*servers->getChildren()[1]);
        settleGui();
        EXPECT_DOUBLE_EQ(GUISystem::instance().findWindow(L"MPC_ConnectButton")->getDrawOptions().alpha, 1.0);
        screenshot("romme_lobby_search" + suffix);
        lobby.onConnectButton();
        EXPECT_EQ(GUIMenuManagerN::instance().getActiveMenu()->getName(), L"GENERALCANCELMENU");
        static_cast<TCPRelayClientSocket*>(lobby.socket())->onJoinAccepted.emit(
            *static_cast<TCPRelayClientSocket*>(lobby.socket()), std::string(100, '6'));
        settleGui();
        EXPECT_EQ(GUIMenuManagerN::instance().getActiveMenu()->getName(), L"MULTIPLAYER_CLIENT_WAITSTART_MENU");
        EXPECT_NE(labelOf(L"MPCW_ConnectedWithLabel")->getText().find(L"Romm\xE9-Runde"), std::wstring::npos);
        screenshot("romme_lobby_waitstart" + suffix);
        lobby.shutdown();
    }
}
