// A GUI screen of 300 windows (a root with a title, two panels clipping their
// children to a disc through the stencil, 100 buttons with their captions,
// 96 labels)
// over a table of 106 card quads. Figures: one GUI update tick with the hover
// test (600 ticks a second in the game), and the CPU side of drawing the
// screen, alone and over the table, on the recording device, with every
// caption drawn by the font system in the shell's packed fonts and styles.
#include "Files.h"
#include "FontManager.h"
#include "GUIButton.h"
#include "GUIFontText.h"
#include "GUILabel.h"
#include "GUISystem.h"
#include "Logger.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "XMLFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Velkor;
using Clock = std::chrono::steady_clock;

namespace {

Texture2D* makeTexture(unsigned w, unsigned h, bool disc) {
    auto* t = new Texture2D();
    t->createEmpty(w, h, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
    int pitch = 0;
    uint8_t* bits = nullptr;
    t->lockRect(0, pitch, bits, RECT{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)}, 0);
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

GUIWindow* box(GUIWindow* window, float x, float y, float w, float h) {
    window->getWindowParams().position = GUIRect::fromPairs(0, 0, x, y);
    window->getWindowParams().size = GUIRect::fromPairs(0, 0, w, h);
    return window;
}

template <class F>
double averageMicroseconds(int rounds, F&& step) {
    std::vector<double> samples;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        step();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main() {
    Logger::instance().setQuiet(true);
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    D3DXSprite sprite;
    sprite.OnCreateDevice();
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
        return 1;
    }
    fonts.loadFontFile(fontList.name.empty() && !fontList.children.empty() ? *fontList.children.front() : fontList);
    fonts.createAllFonts();
    installGuiFontText();
    Texture2D* face = makeTexture(128, 48, false);
    Texture2D* mark = makeTexture(128, 48, false);
    Texture2D* disc = makeTexture(256, 256, true);
    Texture2D* card = makeTexture(100, 150, false);

    GUISystem gui;
    GUIWindow* root = box(new GUIWindow(L"root"), 0, 0, 1024, 768);
    int windows = 1;
    for (int panelIndex = 0; panelIndex < 2; ++panelIndex) {
        GUIWindow* panel = box(new GUIWindow(L"panel" + std::to_wstring(panelIndex)), 20 + panelIndex * 500.f, 40, 480, 680);
        panel->getOptions().drawInClientOnly = true;
        panel->getDrawOptions().texShape.reset(disc);
        panel->getDrawOptions().setNormalTexture(face);
        root->addChild(panel, true, true);
        ++windows;
        for (int i = 0; i < 50; ++i) {
            auto* button = new GUIButton(L"b" + std::to_wstring(panelIndex) + L"_" + std::to_wstring(i));
            box(button, 10 + (i % 5) * 92.f, 10 + (i / 5) * 66.f, 88, 30);
            button->getDrawOptions().setNormalTexture(face);
            button->getDrawOptions().setMarkTexture(mark);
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
    gui.moveTo(300, 200, false);

    const double tick = averageMicroseconds(2000, [&] { gui.update(1.0 / 600); });
    const double draw = averageMicroseconds(300, [&] {
        device.draws.clear();
        gui.draw();
    });
    const double overTable = averageMicroseconds(300, [&] {
        device.draws.clear();
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        const unsigned scale = SDP_SCALE;
        for (int i = 0; i < 106; ++i) {
            const float x = 10.f + (i % 14) * 70.f, y = 10.f + (i / 14) * 95.f;
            SpritePlacement place(FloatRect(x, y, x + 64, y + 96), i % 9 == 4 ? 15.f : 0.f, D3DXVECTOR2(0.5f, 0.5f), 1);
            sprite.DrawTexturePlaced(card, nullptr, &place, &scale, &scale, nullptr);
        }
        sprite.End();
        gui.draw();
    });
    std::printf("GUI screen: %d windows, %zu draw calls, %zu quads per frame\n", windows, device.draws.size(),
                device.quadCount());
    std::printf("update tick with hover test: %.1f us (target <= 100 us)\n", tick);
    std::printf("draw, CPU side:               %.3f ms (target <= 1.5 ms)\n", draw / 1000);
    std::printf("table + GUI, CPU side:        %.3f ms\n", overTable / 1000);
    gui.clear();
    fonts.clear();
    setGuiTextRenderer(nullptr);
    for (Texture2D* t : {face, mark, disc, card}) t->decRefCount();
    setGuiSprite(nullptr);
    platform::setRenderDevice(nullptr);
    return 0;
}
