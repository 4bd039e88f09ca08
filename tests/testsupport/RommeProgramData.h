// The Rummy program's data as the program loads it from romme.gob (archive,
// texts, fonts, textures and menus) on an offscreen GL device, for suites
// that look at its menus and screens. Header only: the suites using it link
// the GUI.
#pragma once

#include "Files.h"
#include "FontManager.h"
#include "GUIButton.h"
#include "GUIFontText.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GuiRelease.h"
#include "Language.h"
#include "Logger.h"
#include "OffscreenGL.h"
#include "RommeArchiveFolder.h"
#include "RenderDevice.h"
#include "Sprite.h"
#include "SpriteLayout.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace romme_program {

using namespace Velkor;

constexpr int screenWidth = 1024, screenHeight = 768;

// A file's root element, whether or not the reader wrapped it.
inline const XMLNode& root(const XMLNode& parsed) { return parsed.name.empty() ? *parsed.children.at(0) : parsed; }

class ProgramData : public ::testing::Test {
protected:
    // In the program's order: texts, fonts, the splash layout when asked for,
    // then the texture lists (pictures load when first used, as the program's
    // configuration has it) and the menus.
    static void openProgramData(const char* windowTitle, const char* tempName, bool withSplash,
                                std::initializer_list<const wchar_t*> textureLists) {
        if (!std::filesystem::exists(TovTest::RommeArchiveFolder::archive())) return;
        TestGL::openOffscreenGL(windowTitle, screenWidth, screenHeight, window, device);
        if (!device) return;
        Logger::instance().setQuiet(true);
        if (!folder.enter(tempName)) return;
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
        XMLNode splash;
        if (withSplash && loadXMLNode(splash, L"data\\GUI\\Splash.gui", 0))
            GUISystem::instance().loadLayout(root(splash));
        BaseTexture::suspendOnLoad = true;
        for (const wchar_t* textureList : textureLists) textures->loadTextureListFile(textureList);
        XMLNode menus;
        if (loadXMLNode(menus, L"data\\GUI\\menus.mnu", 0)) GUIMenuManagerN::instance().loadMenus(root(menus));
        ready = true;
    }
    static void closeProgramData() {
        BaseTexture::suspendOnLoad = false;
        if (!sprite) return;
        GUIMenuManagerN::instance().clear();
        TovTest::releaseGuiAndFonts();
        delete textures;
        delete languages;
        delete sprite;
        platform::setRenderDevice(nullptr);
        folder.leave();
    }
    void SetUp() override {
        if (!std::filesystem::exists(TovTest::RommeArchiveFolder::archive())) GTEST_SKIP() << "built without data";
        ASSERT_TRUE(ready) << SDL_GetError();
    }

    static void settleGui() {
        for (int i = 0; i < 8; ++i) {
            GUISystem::instance().update(0.15);
            GUIMenuManagerN::instance().update(0.15);
        }
    }
    // The named texture over the whole screen, as the program draws it behind the GUI.
    static void drawBackground(const std::wstring& texture) {
        Texture2D* behind = textures->findTexture2D(texture);
        if (!behind) return;
        sprite->Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        const FloatRect screen(0, 0, screenWidth, screenHeight);
        const unsigned scale = SDP_SCALE;
        sprite->DrawTextureInRect(behind, nullptr, &screen, &scale, &scale, nullptr);
        sprite->End();
    }
    static GUILabel* labelOf(const std::wstring& name) {
        GUIWindow* found = GUISystem::instance().findWindow(name);
        if (auto* label = dynamic_cast<GUILabel*>(found)) return label;
        if (auto* button = dynamic_cast<GUIButton*>(found)) return button->getLabel();
        return nullptr;
    }

    static inline TovTest::RommeArchiveFolder folder;
    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
    static inline D3DXSprite* sprite = nullptr;
    static inline TextureManager* textures = nullptr;
    static inline LanguageManager* languages = nullptr;
    static inline bool ready = false;
};

} // namespace romme_program
