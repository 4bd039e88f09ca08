/*
 * Runs a GUI layout inside the shell, by hand or from a script. start() gives the GUI its
 * services, loads the layout and connects mouse, engine and windows; after that the engine's
 * update signal drives everything. Each update polls the devices, advances the GUI by the time
 * passed and plays at most one script step, whose SDL event returns through the engine's own mouse
 * state. Once the script has run out, the next draw() saves the screenshot and logs what the GUI
 * shows. startGuiDemo, drawGuiDemo and stopGuiDemo are the way in for the shell, in that order.
 */
#include "GuiDemo.h"

#include "DirectInputInterface.h"
#include "Engine.h"
#include "GUIButton.h"
#include "GUICheckbox.h"
#include "GUILabel.h"
#include "GUIProgressBar.h"
#include "GUIScrollPanel.h"
#include "GUISlider.h"
#include "GUITooltip.h"
#include "GUISystem.h"
#include "GraphicsSystem.h"
#include "Logger.h"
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
    enum Kind { Move, Down, Up, Wait, Settle, Wheel } kind;
    float x = 0, y = 0;
    // Frames to wait, or for a wheel step the notches to turn, where the sign gives the direction.
    int frames = 0;
};

// "settle; move 300 200; down; move 340 260; up; wait 30" (settle: until the panel has slid in)
std::vector<ScriptStep> parseScript(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::stringstream in(text);
    std::string part;
    // Parts are split at the semicolon and blanks around words are skipped: "move 300 200; down"
    // gives a Move to (300, 200) and a Down. Empty parts and unknown verbs are dropped, and
    // missing numbers stay 0.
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
        } else if (verb == "wait") {
            words >> step.frames;
        } else if (verb == "wheel") {
            step.kind = ScriptStep::Wheel;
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
    // SDL numbers its windows from 1, so 0 can stand for none.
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
    // SDL copies the event into its queue, so the local one may go.
    SDL_PushEvent(&event);
}

// Carries both the new position and the way from the old one, as a real mouse event does.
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

void pushWheel(int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = engineWindowId();
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

}  // namespace

// Being a has_slots, it drops its signal connections when it is deleted, so the engine and the
// windows do not call into a dead object.
class GuiDemo : public sigslot::has_slots {
public:
    bool start() {
        GraphicsSystem& graphics = GraphicsSystem::instance();
        setGuiSprite(&graphics.sprite());
        setGuiTextureManager(&graphics.textures());
        setGuiLanguage(&VelkorEngine::instance().getLanguageManager());
        // Without a device the screen size stays as it was.
        if (platform::RenderDevice* device = graphics.device())
            guiScreen() = GUIScreen{static_cast<float>(device->width()), static_cast<float>(device->height())};
        // VELKOR_SHELL_GUI=widgets shows the widget layout instead of the panel demo.
        const char* which = std::getenv("VELKOR_SHELL_GUI");
        widgets_ = which && std::string(which) == "widgets";
        const std::wstring layout = widgets_ ? L"data\\gui\\widgets.gui" : L"data\\gui\\demo.gui";
        XMLNode file;
        if (!loadXMLNode(file, layout, 0)) {
            logError(L"GUI demo: " + layout + L" missing");
            return false;
        }
        GUISystem& gui = GUISystem::instance();
        // The loader may return the root element itself or a nameless node around it; in the
        // second case the first child is the layout.
        gui.loadLayout(file.name.empty() && !file.children.empty() ? *file.children.front() : file);
        MouseState& mouse = DirectInputInterface::instance().getInputStates().mouse;
        mouse.onButtonPressed.connect(&gui, &GUISystem::onMouseButtonDown);
        mouse.onButtonReleased.connect(&gui, &GUISystem::onMouseButtonUp);
        mouse.onAxis.connect(&gui, &GUISystem::onMouseAxis);
        VelkorEngine::instance().onUpdate.connect(this, &GuiDemo::onUpdate);
        if (GUIWindow* panel = gui.findWindow(L"DEMO_PANEL")) {
            // Connected before the blend starts, so the arrival cannot be missed.
            panel->goalReached.connect(this, &GuiDemo::onPanelSettled);
            panel->blendToGoal(L"AN", 1, false);
        }
        if (widgets_) fillWidgets(gui);
        if (GUIWindow* ok = gui.findWindow(L"DEMO_OK")) ok->leftClicked.connect(this, &GuiDemo::onOk);
        if (GUIWindow* back = gui.findWindow(L"DEMO_ZURUECK")) back->leftClicked.connect(this, &GuiDemo::onBack);
        if (const char* script = std::getenv("VELKOR_SHELL_GUI_SCRIPT")) steps_ = parseScript(script);
        if (const char* shot = std::getenv("VELKOR_SHELL_GUI_SHOT")) shotPath_ = shot;
        // Taken after the loading, so the first update does not count the loading time as
        // animation time.
        lastTick_ = platform::tickCount();
        std::vector<GUIWindow*> windows;
        gui.collectAllWindows(windows);
        logInfo(L"GUI demo: " + std::to_wstring(windows.size()) + L" windows");
        return true;
    }

    // A later blend does not clear the flag again, so settle covers just the first slide-in.
    void onPanelSettled(GUIWindow&, GUIAnimationsGoal&) { panelSettled_ = true; }

    // The list gets 200 entries cloned from a template, as a game fills its lists.
    void fillWidgets(GUISystem& gui) {
        // Nothing slides in on this screen, so a settle step may pass at once.
        panelSettled_ = true;
        auto* list = dynamic_cast<GUIScrollPanel*>(gui.findWindow(L"W_LISTE"));
        GUIWindow* entry = gui.findTemplate(L"W_EINTRAG");
        if (list && entry) {
            // Whatever the layout put into the list goes first, so it holds just the clones.
            list->removeAllChildren();
            const std::wstring pattern = guiText(L"WIDGET_EINTRAG");
            for (int i = 1; i <= 200; ++i) {
                GUIWindow* copy = entry->clone();
                copy->setName(L"W_EINTRAG" + std::to_wstring(i));
                // The number replaces the first %d: with the pattern "No. %d", entry 7 reads "No.
                // 7". A text without %d is used as it is.
                std::wstring caption = pattern;
                const size_t at = caption.find(L"%d");
                if (at != std::wstring::npos) caption.replace(at, 2, std::to_wstring(i));
                if (auto* button = dynamic_cast<GUIButton*>(copy)) button->getLabel()->setText(caption);
                // A refused copy has no parent to hold it, so its reference is given back here.
                if (!list->addChild(copy, true, true)) copy->decRefCount();
            }
        }
        // The bars are numbered from 1 in the layout: shares[0] goes to W_FORTSCHRITT1.
        const float shares[6] = {0.5f, 0.25f, 0.6f, 0.8f, 0.7f, 0.4f};
        for (int i = 0; i < 6; ++i)
            if (auto* bar = dynamic_cast<GUIProgressBar*>(gui.findWindow(L"W_FORTSCHRITT" + std::to_wstring(i + 1))))
                bar->setProgress(shares[i]);
        for (const wchar_t* name : {L"W_WAHL1", L"W_WAHL2", L"W_WAHL3"})
            if (auto* box = dynamic_cast<GUICheckbox*>(gui.findWindow(name)))
                box->getBox()->stateChanged.connect(this, &GuiDemo::onChoice);
    }

    void onChoice(GUICheckboxButton& box) {
        // The signal reports a state change, so the box that lost its mark is filtered out here.
        if (box.isChecked()) logInfo(L"GUI demo: " + box.getName() + L" checked");
    }

    // What the widget screen shows, for the log next to its screenshot.
    std::wstring widgetState() {
        GUISystem& gui = GUISystem::instance();
        std::wstring out;
        if (auto* list = dynamic_cast<GUIScrollPanel*>(gui.findWindow(L"W_LISTE")))
            out += L", list offset " + std::to_wstring(static_cast<int>(list->scrollOffsetY())) + L" of " +
                   std::to_wstring(list->getPanel()->getChildren().size());
        if (auto* slider = dynamic_cast<GUISlider*>(gui.findWindow(L"W_REGLER")))
            out += L", slider " + std::to_wstring(static_cast<int>(slider->getValue()));
        if (auto* tip = dynamic_cast<GUITooltip*>(gui.findWindow(L"W_TIPP")))
            out += tip->isShown() ? L", tooltip " + tip->getLabel()->getText() : L", no tooltip";
        return out;
    }
    void onOk(GUIWindow& window) { logInfo(L"GUI demo: " + window.getName() + L" clicked"); }
    void onBack(GUIWindow& window) {
        logInfo(L"GUI demo: " + window.getName() + L" clicked");
        if (GUIWindow* panel = GUISystem::instance().findWindow(L"DEMO_PANEL")) panel->blendToGoal(L"AN", 1, true);
    }

    void onUpdate() {
        // The engine leaves polling the devices to the program.
        DirectInputInterface::instance().update();
        const uint64_t now = platform::tickCount();
        // The clock counts milliseconds and the GUI wants seconds: 16 ms become 0.016.
        GUISystem::instance().update(static_cast<double>(now - lastTick_) / 1000.0);
        lastTick_ = now;
        // Runs last, so an event pushed here is met by the next poll at the earliest.
        runScript();
    }

    // One step per frame; a move goes on until the mouse is there.
    void runScript() {
        // After "wait 3" the next three updates return here and the fourth plays the following
        // step. A wait at the end of the script thus delays the screenshot too.
        if (waitFrames_ > 0) {
            --waitFrames_;
            return;
        }
        if (next_ >= steps_.size()) {
            // Without a script this never becomes true, so a screenshot path alone saves nothing.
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
            // The difference is cut to whole pixels, so being less than one pixel away counts as
            // arrived. From (100, 100) to (300, 200) the pushes are (40, 40), (40, 40), (40, 20),
            // (40, 0) and (40, 0), if the mouse follows each one.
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
            // Presses where the mouse really is, not where the last move meant to bring it.
            pushButton(true, static_cast<int>(mouse.x), static_cast<int>(mouse.y));
            break;
        case ScriptStep::Up: pushButton(false, static_cast<int>(mouse.x), static_cast<int>(mouse.y)); break;
        case ScriptStep::Wait: waitFrames_ = step.frames; break;
        case ScriptStep::Wheel: pushWheel(step.frames); break;
        case ScriptStep::Settle:
            // Frames come at any rate, the slide-in takes its time; bounded for a panel that never arrives.
            if (!panelSettled_ && ++settleFrames_ < 3000) return;
            break;
        }
        moveAttempts_ = 0;
        ++next_;
    }

    void draw() {
        // Drawn before the pixels are read, so the screenshot has the GUI in it.
        GUISystem::instance().draw();
        if (!scriptDone_ || shotPath_.empty() || shotTaken_) return;
        // Set before the attempt, so a failed read is not tried again with every frame.
        shotTaken_ = true;
        platform::RenderDevice* device = GraphicsSystem::instance().device();
        std::vector<uint8_t> pixels;
        if (!device || !device->readPixels(pixels)) return;
        // The surface does not copy the pixels but points into the vector, which therefore has to
        // outlive it. A row is width * 4 bytes.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), device->width(), device->height(), 32,
                                                                  device->width() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (surface) IMG_SavePNG(surface, shotPath_.c_str());
        // SDL accepts null here, so a failed creation needs no case of its own.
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
        if (widgets_) where += widgetState();
        logInfo(L"GUI demo: screenshot taken, hover " + (hover ? hover->getName() : std::wstring(L"none")) + where);
    }

private:
    std::vector<ScriptStep> steps_;
    // Index of the step to play next; equal to the number of steps once the script is through.
    size_t next_ = 0;
    int waitFrames_ = 0;
    // Counted over all settle steps together: once 3000 is reached, later ones pass at once.
    int settleFrames_ = 0;
    bool panelSettled_ = false;
    int moveAttempts_ = 0;
    bool scriptDone_ = false;
    bool shotTaken_ = false;
    bool widgets_ = false;
    std::string shotPath_;
    // Tick of the last update in milliseconds.
    uint64_t lastTick_ = 0;
};

// The header only declares GuiDemo, and a unique_ptr cannot delete an incomplete type; here the
// class is complete.
void GuiDemoDeleter::operator()(GuiDemo* demo) const { delete demo; }

GuiDemoPtr startGuiDemo() {
    // Any value starts the demo, even an empty one; start() looks at the value to choose the
    // layout.
    if (!std::getenv("VELKOR_SHELL_GUI")) return nullptr;
    GuiDemoPtr demo(new GuiDemo());
    // Returning null deletes the half-started demo, which also ends the connections it had made.
    if (!demo->start()) return nullptr;
    return demo;
}

void drawGuiDemo(GuiDemo& demo) { demo.draw(); }

void stopGuiDemo(GuiDemoPtr& demo) {
    // Null is allowed, so the shell may call this when no demo was started or it has been stopped
    // already.
    if (!demo) return;
    // The windows go first, while the demo their signals point to still exists.
    GUISystem::instance().clear();
    demo.reset();
}

}  // namespace Velkor::shell
