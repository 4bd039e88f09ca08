#include "GuiDemo.h"

#include "DirectInputInterface.h"
#include "Engine.h"
#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GraphicsSystem.h"
#include "Logger.h"
#include "SystemKeyboard.h"
#include "TastaturLayout.h"
#include "TextCodec.h"
#include "VelkorClock.h"
#include "XMLFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace Velkor::shell {

namespace {

// One step of the mouse script: move to (x, y), press or release the left button, or wait.
struct ScriptStep {
    enum Kind { Move, Down, Up, Wait, Settle, KeyDown, KeyUp, Sleep } kind;
    float x = 0, y = 0;
    int scancode = 0;
    int frames = 0;
};

// "settle; move 300 200; down; move 340 260; up; wait 30" (settle: until the panel has slid in)
std::vector<ScriptStep> parseScript(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ';')) {
        std::stringstream words(part);
        std::string verb;
        words >> verb;
        ScriptStep step{ScriptStep::Wait};
        if (verb == "move") {
            step.kind = ScriptStep::Move;
            words >> step.x >> step.y;
        } else if (verb == "down") {
            step.kind = ScriptStep::Down;
        } else if (verb == "up") {
            step.kind = ScriptStep::Up;
        } else if (verb == "settle") {
            step.kind = ScriptStep::Settle;
        } else if (verb == "keydown" || verb == "keyup") {
            step.kind = verb == "keydown" ? ScriptStep::KeyDown : ScriptStep::KeyUp;
            words >> step.scancode;
        } else if (verb == "sleep") {
            step.kind = ScriptStep::Sleep;
            words >> step.frames;  // milliseconds
        } else if (verb == "wait") {
            words >> step.frames;
        } else {
            continue;
        }
        steps.push_back(step);
    }
    return steps;
}

// The engine's window: the first SDL window there is.
uint32_t engineWindowId() {
    for (uint32_t id = 1; id < 16; ++id)
        if (SDL_GetWindowFromID(id)) return id;
    return 0;
}

void pushButton(bool down, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = engineWindowId();
    event.button.x = x;
    event.button.y = y;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    SDL_PushEvent(&event);
}

void pushKey(bool down, int scancode) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = engineWindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    SDL_PushEvent(&event);
}

void pushMotion(int x, int y, int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = engineWindowId();
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    SDL_PushEvent(&event);
}

}  // namespace

class GuiDemo : public sigslot::has_slots {
public:
    bool start() {
        GraphicsSystem& graphics = GraphicsSystem::instance();
        setGuiSprite(&graphics.sprite());
        setGuiTextureManager(&graphics.textures());
        setGuiLanguage(&VelkorEngine::instance().getLanguageManager());
        if (platform::RenderDevice* device = graphics.device())
            guiScreen() = GUIScreen{static_cast<float>(device->width()), static_cast<float>(device->height())};
        XMLNode file;
        if (!loadXMLNode(file, L"data\\gui\\demo.gui", 0)) {
            logError(L"GUI demo: data\\gui\\demo.gui missing");
            return false;
        }
        GUISystem& gui = GUISystem::instance();
        gui.loadLayout(file.name.empty() && !file.children.empty() ? *file.children.front() : file);
        MouseState& mouse = DirectInputInterface::instance().getInputStates().mouse;
        mouse.onButtonPressed.connect(&gui, &GUISystem::onMouseButtonDown);
        mouse.onButtonReleased.connect(&gui, &GUISystem::onMouseButtonUp);
        mouse.onAxis.connect(&gui, &GUISystem::onMouseAxis);
        VelkorEngine::instance().onUpdate.connect(this, &GuiDemo::onUpdate);
        if (GUIWindow* panel = gui.findWindow(L"DEMO_PANEL")) {
            panel->goalReached.connect(this, &GuiDemo::onPanelSettled);
            panel->blendToGoal(L"AN", 1, false);
        }
        if (GUIWindow* ok = gui.findWindow(L"DEMO_OK")) ok->leftClicked.connect(this, &GuiDemo::onOk);
        if (GUIWindow* back = gui.findWindow(L"DEMO_ZURUECK")) back->leftClicked.connect(this, &GuiDemo::onBack);
        startMenus();
        if (const char* script = std::getenv("VELKOR_SHELL_GUI_SCRIPT")) steps_ = parseScript(script);
        if (const char* shot = std::getenv("VELKOR_SHELL_GUI_SHOT")) shotPath_ = shot;
        lastTick_ = platform::tickCount();
        std::vector<GUIWindow*> windows;
        gui.collectAllWindows(windows);
        logInfo(L"GUI demo: " + std::to_wstring(windows.size()) + L" windows");
        return true;
    }

    // The menu file with its own layout: menus switched by keys and clicks alone.
    void startMenus() {
        XMLNode file;
        if (!loadXMLNode(file, L"data\\gui\\menus.mnu", 0)) return;
        platform::setSystemKeyboard("de");
        XMLNode layouts;
        loadXMLNode(layouts, L"<L><TASTATUR_LAYOUT NAME=\"Deutsch\"/></L>", 1);
        TastaturLayoutManager::instance().loadLayouts(layouts);
        GUIMenuManagerN& menus = GUIMenuManagerN::instance();
        menus.menuChanged.connect(this, &GuiDemo::onMenuChanged);
        menus.loadMenus(file.name.empty() && !file.children.empty() ? *file.children.front() : file);
        if (GUIMenuEventN* done = menus.findEvent(L"NAME_FERTIG")) done->triggered.connect(this, &GuiDemo::onNameDone);
        menusLoaded_ = true;
    }
    void onMenuChanged(GUIMenuN& now, GUIMenuN*) { logInfo(L"GUI demo: menu " + now.getName()); }
    void onNameDone(GUIMenuLinkN&) {
        if (auto* name = dynamic_cast<GUILabel*>(GUISystem::instance().findWindow(L"MENU_NAME")))
            logInfo(L"GUI demo: name entered: " + name->getText());
    }

    void onPanelSettled(GUIWindow&, GUIAnimationsGoal&) { panelSettled_ = true; }
    void onOk(GUIWindow& window) { logInfo(L"GUI demo: " + window.getName() + L" clicked"); }
    void onBack(GUIWindow& window) {
        logInfo(L"GUI demo: " + window.getName() + L" clicked");
        if (GUIWindow* panel = GUISystem::instance().findWindow(L"DEMO_PANEL")) panel->blendToGoal(L"AN", 1, true);
    }

    void onUpdate() {
        // The engine leaves polling the devices to the program.
        DirectInputInterface::instance().update();
        const uint64_t now = platform::tickCount();
        const double seconds = static_cast<double>(now - lastTick_) / 1000.0;
        GUISystem::instance().update(seconds);
        if (menusLoaded_) GUIMenuManagerN::instance().update(seconds);
        lastTick_ = now;
        runScript();
    }

    // One step per frame; a move goes on until the mouse is there.
    void runScript() {
        if (waitFrames_ > 0) {
            --waitFrames_;
            return;
        }
        if (next_ >= steps_.size()) {
            if (!steps_.empty() && !scriptDone_) {
                scriptDone_ = true;
                const MouseState& mouse = DirectInputInterface::instance().getInputStates().mouse;
                logInfo(L"GUI demo: script done, mouse at " + std::to_wstring(static_cast<int>(mouse.x)) + L"," +
                        std::to_wstring(static_cast<int>(mouse.y)));
            }
            return;
        }
        const ScriptStep& step = steps_[next_];
        const MouseState& mouse = DirectInputInterface::instance().getInputStates().mouse;
        switch (step.kind) {
        case ScriptStep::Move: {
            const int dx = static_cast<int>(step.x - mouse.x), dy = static_cast<int>(step.y - mouse.y);
            if (dx == 0 && dy == 0) {
                ++next_;
                return;
            }
            // Several small steps, so drags and hovers see the way.
            const int stepX = std::max(-40, std::min(40, dx)), stepY = std::max(-40, std::min(40, dy));
            pushMotion(static_cast<int>(mouse.x) + stepX, static_cast<int>(mouse.y) + stepY, stepX, stepY);
            ++moveAttempts_;
            if (moveAttempts_ > 200) ++next_;  // a mouse that cannot reach the point gives up
            return;
        }
        case ScriptStep::Down:
            logInfo(L"GUI demo: press at " + std::to_wstring(static_cast<int>(mouse.x)) + L"," +
                    std::to_wstring(static_cast<int>(mouse.y)));
            pushButton(true, static_cast<int>(mouse.x), static_cast<int>(mouse.y));
            break;
        case ScriptStep::Up: pushButton(false, static_cast<int>(mouse.x), static_cast<int>(mouse.y)); break;
        case ScriptStep::Wait: waitFrames_ = step.frames; break;
        case ScriptStep::Sleep:
            // Keys by the clock: a key must outlast a keyboard poll and not reach the repeat delay.
            if (sleepUntil_ == 0) sleepUntil_ = platform::tickCount() + static_cast<uint64_t>(step.frames);
            if (platform::tickCount() < sleepUntil_) return;
            sleepUntil_ = 0;
            break;
        case ScriptStep::KeyDown: pushKey(true, step.scancode); break;
        case ScriptStep::KeyUp: pushKey(false, step.scancode); break;
        case ScriptStep::Settle:
            // Frames come at any rate, the slide-in takes its time; bounded for a panel that never arrives.
            if (!panelSettled_ && ++settleFrames_ < 3000) return;
            break;
        }
        moveAttempts_ = 0;
        ++next_;
    }

    void draw() {
        GUISystem::instance().draw();
        if (!scriptDone_ || shotPath_.empty() || shotTaken_) return;
        shotTaken_ = true;
        platform::RenderDevice* device = GraphicsSystem::instance().device();
        std::vector<uint8_t> pixels;
        if (!device || !device->readPixels(pixels)) return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), device->width(), device->height(), 32,
                                                                  device->width() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface) IMG_SavePNG(surface, shotPath_.c_str());
        SDL_FreeSurface(surface);
        GUIWindow* hover = GUISystem::instance().getHoverWindow();
        std::wstring where;
        if (GUIWindow* panel = GUISystem::instance().findWindow(L"DEMO_PANEL")) {
            FloatRect rect;
            panel->getRect(rect);
            where = L", panel at " + std::to_wstring(static_cast<int>(rect.left)) + L"," +
                    std::to_wstring(static_cast<int>(rect.top)) + L" size " +
                    std::to_wstring(static_cast<int>(rect.right - rect.left)) + L"x" +
                    std::to_wstring(static_cast<int>(rect.bottom - rect.top));
        }
        logInfo(L"GUI demo: screenshot taken, hover " + (hover ? hover->getName() : std::wstring(L"none")) + where);
    }

private:
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    int waitFrames_ = 0;
    int settleFrames_ = 0;
    bool panelSettled_ = false;
    int moveAttempts_ = 0;
    bool scriptDone_ = false;
    bool shotTaken_ = false;
    std::string shotPath_;
    uint64_t lastTick_ = 0;
    bool menusLoaded_ = false;
    uint64_t sleepUntil_ = 0;
};

void GuiDemoDeleter::operator()(GuiDemo* demo) const { delete demo; }

GuiDemoPtr startGuiDemo() {
    if (!std::getenv("VELKOR_SHELL_GUI")) return nullptr;
    GuiDemoPtr demo(new GuiDemo());
    if (!demo->start()) return nullptr;
    return demo;
}

void drawGuiDemo(GuiDemo& demo) { demo.draw(); }

void stopGuiDemo(GuiDemoPtr& demo) {
    if (!demo) return;
    // The menus hold windows: let go of them while the device still exists.
    GUIMenuManagerN::instance().clear();
    GUISystem::instance().clear();
    demo.reset();
}

}  // namespace Velkor::shell
