#pragma once
// The engine object: creates the managers in a fixed order, holds the start-up
// record, the loop signals, the window, the clock, the texts and the in-game
// console, and runs the main loop.

#include "Clock.h"
#include "ConsoleCommand.h"
#include "EngineConfig.h"
#include "EngineWindow.h"
#include "Language.h"
#include "Win32Types.h"

#include <functional>
#include <list>
#include <string>

namespace Velkor {

class AppInfo;
class CameraManager;
class D3DInterface;
class DirectInputInterface;
class FontManager;
class GUISystem;
class Inputmanager;
class KeyState;
class MeasureManager;
class Measures;
class ObjektManager;
class RenderManager;
class SceneGraph;
class SoundManager;
class SplineManager;
class XMLNode;

// A program's hooks into the configuration file and the start-up.
class UserGlobals {
public:
    virtual ~UserGlobals() = default;
    virtual bool readParams(XMLNode& apiParams);
    virtual bool writeParams(XMLNode& apiParams);
    virtual bool beforeInit(EngineInitParams& params);
    virtual bool afterInit(EngineInitParams& params);
};

class VelkorEngine : public ConsoleCommandReceiver {
public:
    static VelkorEngine& instance();
    ~VelkorEngine() override;

    AppInfo& getAppInfo() { return *appInfo_; }
    D3DInterface& getD3DInterface() { return *device_; }
    DirectInputInterface& getDirectInputInterface() { return *input_; }
    FontManager* getFontInterface() { return fonts_; } // null without a font system
    // Null without the 3D objects linked.
    ObjektManager* getObjektManager() { return objects_; }
    SceneGraph* getSceneGraph() { return scene_; }
    RenderManager& getRenderManager() { return *render_; }
    SplineManager& getSplineManager() { return *splines_; }
    SoundManager& getSoundManager() { return *sound_; }
    PerfTimer& getPerfTimer() { return clock_; }
    LanguageManager& getLanguageManager() { return languages_; }
    UserGlobals* getUserGlobals() { return userGlobals_; }
    EngineWindow& getWindow() { return window_; }
    EngineInitParams& getInitParams() { return initParams_; }

    void setUserGlobals(UserGlobals* hooks);
    bool parseCommandLine(const char* commandLine);
    bool loadConfig(const std::wstring& path);
    bool saveConfig(const std::wstring& path);
    // The configuration tree as loadConfig reads it and saveConfig writes it.
    bool readConfig(const XMLNode& root);
    void writeConfig(XMLNode& root);
    bool init();
    int run();
    void requestExit(const int& code);
    bool isRunning() const { return runState_ > 0; }
    int getRunState() const { return runState_; }
    bool isInitialised() const { return initialised_; }
    bool isAppActive() const { return appActive_; }
    void setAppActive(const bool& active) { appActive_ = active; }
    void setRenderRate(const double& framesPerSecond);
    double getRenderPeriod() const { return renderPeriod_; }

    // The loop in steps, for tests: begin, passes until one returns false, end.
    bool beginRun();
    bool runPass();
    int endRun();
    double frameAccumulator() const { return frameAccumulator_; }
    double updateAccumulator() const { return updateAccumulator_; }
    double renderAccumulator() const { return renderAccumulator_; }

    // A still screen costs nothing. The render slot draws its frame through
    // frameUnchanged, which runs draw with the device signing: true when the
    // frame would look exactly like the one presented last, and the render tick
    // then neither draws nor presents, and the loop waits for input or the next
    // render tick; false when the caller is to draw and present it.
    bool frameUnchanged(const std::function<void()>& draw);
    // The next render tick draws even if nothing changed (the window was exposed).
    void requestRedraw() { redrawRequested_ = true; }
    // Tests that compare frames switch the reuse off; tests on a fake clock may
    // keep the reuse but not the wait, which would move their clock.
    void setFrameReuse(bool skipUnchanged, bool waitWhenIdle);
    // After a render tick that kept its frame the loop may sleep past the next
    // render tick: the program answers how many seconds nothing will change the
    // picture on its own (timers, a caret, a tooltip); 0 wakes for the next
    // render tick. Input ends the sleep at once; the time slept is stepped
    // before that input is handled. For a few render ticks after input the
    // loop does not sleep long, so that the input's answer is shown at once.
    void setStillSeconds(std::function<double()> stillSeconds) { stillSeconds_ = std::move(stillSeconds); }
    // News that arrive without input (a socket's data) are looked for this
    // often during such a sleep; a look that finds none is no tick, and the
    // sleep goes on. An empty check or a period of 0 looks for none.
    void setNewsCheck(std::function<bool()> newsWaiting, std::function<double()> lookSeconds) {
        newsWaiting_ = std::move(newsWaiting);
        newsLookSeconds_ = std::move(lookSeconds);
    }
    uint64_t newsLooks() const { return newsLooks_; }
    uint64_t longSleeps() const { return longSleeps_; }
    uint64_t presentedFrames() const { return presentedFrames_; }
    uint64_t reusedFrames() const { return reusedFrames_; }
    // Frames drawn only where they changed (off: every changed frame is drawn whole, for benchmarks).
    uint64_t areaFrames() const { return areaFrames_; }
    // The frame being drawn changes only part of the screen (set by frameUnchanged).
    bool drawingArea() const { return drawingArea_; }
    static bool drawChangedAreaOnly;

    // In-game console.
    bool isConsoleVisible() const { return consoleVisible_; }
    bool isConsoleEnabled() const { return consoleEnabled_; }
    void setConsoleEnabled(bool enabled) { consoleEnabled_ = enabled; }
    void onConsoleKey(KeyState& keys, const unsigned char& key);
    void addConsoleLine(const int& position);
    void insertConsoleText(const std::wstring& text);
    void trimConsoleHistory();
    const std::list<TypedConsoleCommand*>& consoleHistory() const { return history_; }
    TypedConsoleCommand* currentConsoleLine() const { return currentLine_; }
    int maxConsoleHistory() const { return maxConsoleHistory_; }
    bool showConsoleFlag() const { return showConsole_; }
    bool showConsoleFirstFlag() const { return showConsoleFirst_; }

    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;

    // Back to a fresh engine between tests: no hooks, not initialised, no
    // console lines, periods and flags as after construction.
    void resetForTests();
    // A new object manager and scene graph in place of the old ones.
    void rebuildObjectSystemForTests();

    sigslot::signal1<const unsigned long&> onExit;
    sigslot::signal0 onUpdate, onPreUpdate, onPostUpdate, onRender, onPreRender, onPostRender, onFrame;
    sigslot::signal4<HWND&, UINT&, WPARAM&, LPARAM&> onWindowMessage;
    sigslot::signal1<const bool&> onActivate;
    sigslot::signal1<bool&> onConsoleVisibility;
    sigslot::signal1<TypedConsoleCommand*> onConsoleLineChanged;
    sigslot::signal1<TypedConsoleCommand*> onConsoleLineRemoved;
    sigslot::signal2<TypedConsoleCommand*, const int&> onConsoleLineAdded;
    sigslot::signal0 onSuspendCheck;

private:
    VelkorEngine();
    void consoleLineChanged();
    // The frame, update and render ticks that are due; true when the render
    // tick kept the frame on screen.
    bool runTicks(int& nextTick);
    void sleepUntilStillEnds(int stillMs);

    EngineInitParams initParams_;
    bool consoleVisible_ = false;
    bool consoleEnabled_ = false;
    std::list<TypedConsoleCommand*> history_;
    TypedConsoleCommand* currentLine_ = nullptr;
    int browseIndex_ = 0;
    D3DInterface* device_;
    DirectInputInterface* input_;
    Inputmanager* input3d_;
    SoundManager* sound_;
    PerfTimer clock_;
    LanguageManager languages_;
    GUISystem* gui_;
    FontManager* fonts_;
    ObjektManager* objects_;
    SceneGraph* scene_;
    RenderManager* render_;
    SplineManager* splines_;
    AppInfo* appInfo_;
    MeasureManager* measures_;
    CameraManager* cameras_;
    EngineWindow window_;
    UserGlobals* userGlobals_ = nullptr;
    int exitCode_ = 0;
    int runState_ = 0;
    bool initialised_ = false;
    double updatePeriod_ = 1.0 / 600.0;
    double renderPeriod_ = 0.025;
    double framePeriod_ = 1.0 / 600.0;
    bool showConsole_ = false;
    bool showConsoleFirst_ = false;
    int maxConsoleHistory_ = 10;
    bool appActive_ = true;

    // State of one run.
    MeasureTime stepWatch_;
    double frameAccumulator_ = 0;
    double updateAccumulator_ = 0;
    double renderAccumulator_ = 0;
    Measures* updateGroup_ = nullptr;
    Measures* renderGroup_ = nullptr;
    bool skipUnchangedFrames_ = true;
    bool waitWhenIdle_ = true;
    bool redrawRequested_ = true;
    bool renderTickUnchanged_ = false;
    uint64_t presentedSignature_ = 0;
    uint64_t presentedFrames_ = 0;
    uint64_t reusedFrames_ = 0;
    uint64_t areaFrames_ = 0;
    bool drawingArea_ = false;
    std::function<double()> stillSeconds_;
    std::function<bool()> newsWaiting_;
    std::function<double()> newsLookSeconds_;
    uint64_t longSleeps_ = 0;
    uint64_t newsLooks_ = 0;
    // A click is handled in the update ticks after it and shown a tick or two
    // later: until then a kept frame does not mean the picture is at rest.
    static constexpr int kRenderTicksToAnswerInput = 3;
    int renderTicksSinceInput_ = kRenderTicksToAnswerInput;
};

// Instancing switch read by the renderers; the command line sets it.
bool& instancingEnabled();

} // namespace Velkor
