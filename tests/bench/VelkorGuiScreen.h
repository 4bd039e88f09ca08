#pragma once
// The GUI screen both GUI benchmarks draw: 300 windows (a root with a title,
// two panels clipping their children to a disc through the stencil, 100
// buttons with their captions, 96 labels), every caption drawn by the font
// system in the shell's packed fonts and styles. Build it on the device it is
// drawn on: textures and glyph sets live on the device current at the time.
#include "Files.h"
#include "FontManager.h"
#include "GUIButton.h"
#include "GUIFontText.h"
#include "GUILabel.h"
#include "GUISystem.h"
#include "Sprite.h"
#include "XMLFile.h"

#include <cstdio>
#include <string>

namespace benchgui {

inline Velkor::Texture2D* makeGuiTexture(unsigned w, unsigned h, bool disc) {
    auto* t = new Velkor::Texture2D();
    t->createEmpty(w, h, 1, 0, Velkor::D3DFMT_A8R8G8B8, Velkor::POOL_MANAGED);
    int pitch = 0;
    uint8_t* bits = nullptr;
    t->lockRect(0, pitch, bits, Velkor::RECT{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)}, 0);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            uint8_t* p = bits + y * pitch + x * 4;
            const int dx = static_cast<int>(x) - static_cast<int>(w / 2), dy = static_cast<int>(y) - static_cast<int>(h / 2);
            p[0] = static_cast<uint8_t>(x * 3);
            p[1] = static_cast<uint8_t>(y * 5);
            p[2] = 200;
            p[3] = disc ? (dx * dx + dy * dy < static_cast<int>(w * w / 4) ? 255 : 0) : 255;
        }
    t->unlockRect(0);
    return t;
}

inline Velkor::GUIWindow* box(Velkor::GUIWindow* window, float x, float y, float w, float h) {
    window->getWindowParams().position = Velkor::GUIRect::fromPairs(0, 0, x, y);
    window->getWindowParams().size = Velkor::GUIRect::fromPairs(0, 0, w, h);
    return window;
}

class GuiScreen {
public:
    // Loads the shell's fonts onto the current device and builds the screen in gui.
    bool build(Velkor::GUISystem& gui, Velkor::D3DXSprite& sprite) {
        using namespace Velkor;
        setGuiSprite(&sprite);
        guiScreen() = GUIScreen{1024, 768};
        const std::string stage = VELKOR_SHELL_STAGE;
        GOBRegistry::instance().addSearchFolder(std::wstring(stage.begin(), stage.end()));
        installFontSystem();
        FontManager& fonts = FontManager::instance();
        fonts.setEngineSprite(&sprite);
        XMLNode fontList;
        if (!loadXMLNode(fontList, L"data\\fonts.fnt", 0)) {
            std::printf("fonts.fnt missing\n");
            return false;
        }
        fonts.loadFontFile(fontList.name.empty() && !fontList.children.empty() ? *fontList.children.front() : fontList);
        fonts.createAllFonts();
        installGuiFontText();
        face_ = makeGuiTexture(128, 48, false);
        mark_ = makeGuiTexture(128, 48, false);
        disc_ = makeGuiTexture(256, 256, true);

        GUIWindow* root = box(new GUIWindow(L"root"), 0, 0, 1024, 768);
        windows = 1;
        for (int panelIndex = 0; panelIndex < 2; ++panelIndex) {
            GUIWindow* panel =
                box(new GUIWindow(L"panel" + std::to_wstring(panelIndex)), 20 + panelIndex * 500.f, 40, 480, 680);
            panel->getOptions().drawInClientOnly = true;
            panel->getDrawOptions().texShape.reset(disc_);
            panel->getDrawOptions().setNormalTexture(face_);
            root->addChild(panel, true, true);
            ++windows;
            for (int i = 0; i < 50; ++i) {
                auto* button = new GUIButton(L"b" + std::to_wstring(panelIndex) + L"_" + std::to_wstring(i));
                box(button, 10 + (i % 5) * 92.f, 10 + (i / 5) * 66.f, 88, 30);
                button->getDrawOptions().setNormalTexture(face_);
                button->getDrawOptions().setMarkTexture(mark_);
                button->getDrawOptions().crossBlend = true;
                button->getDrawOptions().activeBlend = 0.2;
                button->getLabel()->setText(L"Knopf");
                button->getLabel()->setFontStyle(L"DEMO_KNOPF", 0);
                button->getLabel()->setFontStyle(L"DEMO_KNOPF_MARK", 1);
                panel->addChild(button, true, true);
                windows += 2;
            }
            for (int i = 0; i < 48; ++i) {
                auto* label = new GUILabel(L"l" + std::to_wstring(panelIndex) + L"_" + std::to_wstring(i));
                box(label, 10 + (i % 6) * 76.f, 44 + (i / 6) * 66.f, 72, 18);
                label->setText(L"Beschriftung");
                label->getOptions().activateParent = false;
                panel->addChild(label, true, true);
                ++windows;
            }
        }
        auto* title = new GUILabel(L"title");
        box(title, 300, 4, 424, 30);
        title->setText(L"Rommé");
        title->setFontStyle(L"DEMO_TITEL", 0);
        root->addChild(title, true, true);
        ++windows;
        gui.addTopLevelWindow(root);
        // A hovered button, faded in, so the mark layer and its style are drawn too.
        gui.moveTo(300, 200, false);
        for (int tick = 0; tick < 600; ++tick) gui.update(1.0 / 600);
        return true;
    }

    // Releases the screen, the fonts and the textures; the device may go after this.
    void release(Velkor::GUISystem& gui) {
        using namespace Velkor;
        gui.clear();
        FontManager::instance().clear();
        setGuiTextRenderer(nullptr);
        for (Texture2D* t : {face_, mark_, disc_})
            if (t) t->decRefCount();
        face_ = mark_ = disc_ = nullptr;
        setGuiSprite(nullptr);
    }

    int windows = 0;

private:
    Velkor::Texture2D* face_ = nullptr;
    Velkor::Texture2D* mark_ = nullptr;
    Velkor::Texture2D* disc_ = nullptr;
};

}  // namespace benchgui
