// The 300-window GUI screen over a table of 106 card quads. Figures: one GUI
// update tick with the hover test (600 ticks a second in the game), and the
// CPU side of drawing the screen, alone and over the table, on the recording
// device, with every caption drawn by the font system. Then the menu
// manager's tick with 200 links in force (also 600 a second).
#include "GUIButton.h"
#include "GUIMenu.h"
#include "GUIScrollPanel.h"
#include "GUIWidgetParts.h"
#include "Logger.h"
#include "RecordingDevice.h"
#include "VelkorGuiScreen.h"
#include "XMLFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Velkor;
using Clock = std::chrono::steady_clock;

namespace {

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

// A current menu, four overlays and a shared set of global links: 200 links
// in force, each with a pending timer, some with conditions and a key.
std::wstring benchMenuFile() {
    const auto link = [](const std::wstring& name, int index) {
        std::wstring text = L"<GUIMENULINK NAME=\"" + name + L"\" PRIORITY=\"" + std::to_wstring(index % 7) +
                            L"\" WAITTIMER=\"1000\"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>\"|F" +
                            std::to_wstring(1 + index % 12) + L"|\"</TRIGGER_KEYCOMBO></TRIGGER_KEYS>";
        if (index % 3 == 0) text += L"<CAN_TRIGGER_IF_ACTIVE>\"|Haupt|\" \"|Ebene1|\"</CAN_TRIGGER_IF_ACTIVE>";
        if (index % 5 == 0) text += L"<CANT_TRIGGER_IF_ACTIVE ID_MASK=\"2\"/>";
        return text + L"<ACTIVATE_MENUS>\"|Haupt|\"</ACTIVATE_MENUS></GUIMENULINK>";
    };
    std::wstring file = L"<MENUS><GUIMENUS ACTIVE_MENU=\"Haupt\">";
    std::wstring globalNames;
    for (int i = 0; i < 40; ++i) {
        file += link(L"global" + std::to_wstring(i), i);
        globalNames += L"\"|global" + std::to_wstring(i) + L"|\" ";
    }
    file += L"<GUIMENU NAME=\"Haupt\" MENU_ID=\"1\"><GUIMENULINKS>" + globalNames + L"</GUIMENULINKS>";
    for (int i = 0; i < 40; ++i) file += link(L"haupt" + std::to_wstring(i), i);
    file += L"</GUIMENU>";
    for (int menu = 1; menu <= 4; ++menu) {
        file += L"<GUIMENU NAME=\"Ebene" + std::to_wstring(menu) + L"\" ACTIVE=\"1\">";
        // Every overlay lists the global links too: collected once.
        file += L"<GUIMENULINKS>" + globalNames + L"</GUIMENULINKS>";
        for (int i = 0; i < 30; ++i) file += link(L"ebene" + std::to_wstring(menu * 100 + i), i);
        file += L"</GUIMENU>";
    }
    return file + L"</GUIMENUS></MENUS>";
}

// The 200-entry list of the widget demo: one animated step (dt 1/60) with
// distance pending, as the game's lists scroll after a click or a wheel notch.
double animatedScrollStep() {
    std::wstring text =
        L"<WINDOW NAME=\"list\" TYPE=\"SCROLL_PANEL\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"20\" Y_OFF=\"20\"/>"
        L"<SIZE X_OFF=\"400\" Y_OFF=\"480\"/></GUIRECT></WINDOW_PARAMS><SCROLL_PANEL_PARAMS VERTICAL_SCROLL=\"1\" "
        L"SCROLL_SPEED=\"8\" USE_LAYOUTMANAGER=\"1\" LAYOUTMANAGER=\"DEFAULT_USEOFFEST\" "
        L"LAYOUTMANAGER_PARAMS=\"TOP\"/></WINDOW>";
    XMLNode parsed;
    loadXMLNode(parsed, text, 1);
    auto* list = dynamic_cast<GUIScrollPanel*>(createGUIWindow(parsed.name.empty() ? *parsed.children.front() : parsed));
    if (!list) return -1;
    list->recalcLayout();
    GUIButton entry(std::wstring(L"entry"));
    entry.getWindowParams().size = GUIRect::fromPairs(0, 0, 340, 32);
    for (int i = 0; i < 200; ++i) list->addChild(entry.clone(), true, true);
    std::vector<double> samples;
    for (int round = 0; round < 2000; ++round) {
        if (list->pending()[3] < 1) {
            if (list->room().down < 100) list->scrollBy(GUIScrollPanel::SCROLL_UP, 1e6f);
            list->getDownButton()->leftClicked.emit(*list->getDownButton());
        }
        const auto start = Clock::now();
        list->update(1.0 / 60);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    list->decRefCount();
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
    GUISystem gui;
    benchgui::GuiScreen screen;
    if (!screen.build(gui, sprite)) return 1;
    Texture2D* card = benchgui::makeGuiTexture(100, 150, false);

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
    std::printf("GUI screen: %d windows, %zu draw calls, %zu quads per frame\n", screen.windows, device.draws.size(),
                device.quadCount());
    std::printf("update tick with hover test: %.1f us (target <= 100 us)\n", tick);
    std::printf("draw, CPU side:               %.3f ms (target <= 1.5 ms)\n", draw / 1000);
    std::printf("table + GUI, CPU side:        %.3f ms\n", overTable / 1000);

    GUIMenuManagerN& menus = GUIMenuManagerN::instance();
    XMLNode menuFile;
    loadXMLNode(menuFile, benchMenuFile(), 1);
    menus.loadMenus(menuFile);
    std::vector<GUIMenuLinkN*> inForce = menus.collectActiveLinks();
    for (GUIMenuLinkN* link : inForce) link->trigger();
    const double menuTick = averageMicroseconds(2000, [&] { menus.update(1.0 / 600); });
    std::printf("menu update, %zu links in force: %.1f us (target <= 50 us)\n", inForce.size(), menuTick);
    menus.clear();

    std::printf("animated scroll step, 200-entry list: %.1f us (target <= 1000 us)\n", animatedScrollStep());
    card->decRefCount();
    screen.release(gui);
    platform::setRenderDevice(nullptr);
    return 0;
}
