/*
 * Builds the engine's managers, starts the devices and drives the main loop and the in-game
 * console. Settings have to arrive before init, which hands them to the devices; run then calls
 * beginRun, repeats runPass until it returns false and finishes with endRun. A pass dispatches one
 * message, waits on a lost device, or feeds the elapsed time to three accumulators from which
 * runTicks fires update and render ticks. frameUnchanged reports that the shown picture still
 * holds, which lets the pass sleep longer. Console keys edit the last history entry, and Return
 * sends it through the command hub.
 */
#include "Engine.h"

#include "AppInfo.h"
#include "EngineManagers.h"
#include "Files.h"
#include "Logger.h"
#include "RenderDevice.h"
#include "TextCodec.h"
#include "VelkorClock.h"
#include "WindowSystem.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Velkor {

bool& instancingEnabled() {
    static bool enabled = false;
    return enabled;
}

// The defaults answer true because init and readConfig treat false as a failure.
bool UserGlobals::readParams(XMLNode&) { return true; }
bool UserGlobals::writeParams(XMLNode&) { return true; }
bool UserGlobals::beforeInit(EngineInitParams&) { return true; }
bool UserGlobals::afterInit(EngineInitParams&) { return true; }

VelkorEngine& VelkorEngine::instance() {
    static VelkorEngine engine;
    return engine;
}

// The managers are fetched here for the first time, which fixes their order
// of construction; none of them asks for the engine while it is being built.
VelkorEngine::VelkorEngine()
    : initParams_(&window_),
      device_(&D3DInterface::instance()),
      input_(&DirectInputInterface::instance()),
      input3d_(&Inputmanager::getInstance()),
      sound_(&SoundManager::instance()),
      gui_(createGuiSystem()),
      fonts_(fontSystemInstance()),
      objects_(createObjektManager()),
      scene_(createSceneGraph()),
      render_(createRenderManager(-1, -1)),
      splines_(new SplineManager()),
      appInfo_(&AppInfo::instance()),
      measures_(&MeasureManager::instance()),
      cameras_(&CameraManager::getInstance()) {
    createNetworkRegistry();
    onUpdate.connect(input3d_, &Inputmanager::update);
    onConsoleVisibility.connect(input_, &DirectInputInterface::onConsoleVisibility);
    input_->getKeyState().onKeyTypedUnfiltered.connect(this, &VelkorEngine::onConsoleKey);
    onWindowMessage.connect(input_, &DirectInputInterface::handleWindowMessage);
    registerCommand(new ConsoleCommand(L"E_Exit", 1, L"E_Exit 1; um Anwendung zu beenden"));
    registerCommand(new ConsoleCommand(L"E_MaxConsoleHistory", 1,
                                       L"E_MaxConsoleHistory anz; um Länge der Consolenhistory zu setzen"));
    registerCommand(new ConsoleCommand(L"E_Debug", 1, L"E_Debug 0/1; um Debugeinstellungen zu aktivieren"));
    registerCommand(new ConsoleCommand(L"E_ShowOutputWindow", 1,
                                       L"E_ShowOutputWindow 0/1; um Ausgabefenster zu zeigen/verstecken"));
    registerCommand(new ConsoleCommand(
        L"E_SetErrorOutputPriority", 1,
        L"E_SetErrorOutputPriority 0 - 100; zum Fehlermeldungen filtern 0- viele 100 wenige"));
    registerCommand(new ConsoleCommand(
        L"E_SetWarningOutputPriority", 1,
        L"E_SetWarningOutputPriority 0 - 100; zum Warnmeldungen filtern 0- viele 100 wenige"));
    registerCommand(new ConsoleCommand(
        L"E_SetInfoOutputPriority", 1,
        L"E_SetInfoOutputPriority 0 - 100; zum Infomeldungen filtern 0- viele 100 wenige"));
    window_.setTitle(appInfo_->getProductName(), true);
}

VelkorEngine::~VelkorEngine() {
    // The hooks go first, while the managers they may use still exist.
    delete userGlobals_;
    userGlobals_ = nullptr;
    // Objects leave the scene graph through its destroyed slot.
    destroyObjektManager(objects_);
    objects_ = nullptr;
    destroySceneGraph(scene_);
    scene_ = nullptr;
    destroyRenderManager(render_);
    delete splines_;
    for (TypedConsoleCommand* line : history_) delete line;
    history_.clear();
    currentLine_ = nullptr;
}

// Brings the singleton back to its state before init without rebuilding the managers. Clearing
// initialised_ makes parseCommandLine accept a line again and lets the next init run in full.
void VelkorEngine::resetForTests() {
    languages_.clear();
    delete userGlobals_;
    userGlobals_ = nullptr;
    for (TypedConsoleCommand* line : history_) delete line;
    history_.clear();
    currentLine_ = nullptr;
    browseIndex_ = 0;
    consoleVisible_ = consoleEnabled_ = false;
    exitCode_ = 0;
    runState_ = 0;
    initialised_ = false;
    onActivate.disconnect(this);
    updatePeriod_ = framePeriod_ = 1.0 / 600.0;
    renderPeriod_ = 0.025;
    showConsole_ = showConsoleFirst_ = false;
    maxConsoleHistory_ = 10;
    appActive_ = true;
    skipUnchangedFrames_ = waitWhenIdle_ = true;
    redrawRequested_ = true;
    renderTickUnchanged_ = false;
    presentedSignature_ = presentedFrames_ = reusedFrames_ = areaFrames_ = 0;
    stillSeconds_ = nullptr;
    newsWaiting_ = nullptr;
    newsLookSeconds_ = nullptr;
    longSleeps_ = newsLooks_ = 0;
    // Starting at the limit means that no input is waiting for its answer, so a long sleep is not
    // held back.
    renderTicksSinceInput_ = kRenderTicksToAnswerInput;
    window_.destroy();
    platform::clearMessages();
}

// Objects are destroyed before the scene graph, as in the destructor, because they leave the scene
// through its slot.
void VelkorEngine::rebuildObjectSystemForTests() {
    destroyObjektManager(objects_);
    destroySceneGraph(scene_);
    objects_ = createObjektManager();
    scene_ = createSceneGraph();
    // Before init there is no device to create buffers on; init does it then.
    if (initialised_) objektManagerCreateDeviceBuffers(objects_);
    // The scene handed over by init is gone, so the render manager needs the new pointer.
    renderManagerSetSceneGraph(render_, scene_);
}

// Takes ownership of the hooks and deletes the previous ones; null just removes them.
void VelkorEngine::setUserGlobals(UserGlobals* hooks) {
    // Without this test, setting the same hooks again would delete the object and then store the
    // dead pointer.
    if (hooks == userGlobals_) return;
    delete userGlobals_;
    userGlobals_ = hooks;
}

void VelkorEngine::setRenderRate(const double& framesPerSecond) {
    // 40 frames per second give a period of 0.025 s. Zero and negative rates are ignored and leave
    // the old period in force.
    if (framesPerSecond > 0) renderPeriod_ = 1.0 / framesPerSecond;
}

void VelkorEngine::requestExit(const int& code) {
    exitCode_ = code;
    // During a run this turns 1 into 0, and the current pass becomes the last. Before a run it
    // turns 0 into -1, which makes beginRun refuse to start.
    runState_ = runState_ != 0 ? 0 : -1;
}

// ------------------------------------------------------------ command line

bool VelkorEngine::parseCommandLine(const char* commandLine) {
    if (initialised_) return false;
    Logger& logger = Logger::instance();
    // Errors and warnings (written at 100) reach the log unless the command line says otherwise.
    logger.setThreshold(100, 3);
    logger.setThreshold(200, 4);
    instancingEnabled() = false;
    std::string rest = commandLine ? commandLine : "";
    auto trimmed = [](std::string text) {
        size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return std::string();
        size_t last = text.find_last_not_of(' ');
        return text.substr(first, last - first + 1);
    };
    // Each round cuts out the text from one dash up to the next. "-SHOW_CONSOLE 1 -APPTITLE My
    // Game" yields SHOW_CONSOLE with "1" and then APPTITLE with "My Game": the name ends at the
    // first blank, and the value keeps its inner blanks. A double dash leaves an empty first
    // token, which is skipped.
    while (true) {
        size_t dash = rest.find('-');
        if (dash == std::string::npos) break;
        size_t next = rest.find('-', dash + 1);
        std::string token = rest.substr(dash, next == std::string::npos ? std::string::npos : next - dash);
        rest = next == std::string::npos ? std::string() : rest.substr(next);
        size_t start = token.find_first_not_of("- ");
        if (start == std::string::npos) continue;
        token = token.substr(start);
        size_t blank = token.find(' ');
        // An option without a value is dropped, so "-INSTANCING" alone switches nothing on.
        if (blank == std::string::npos) continue;
        const std::string name = token.substr(0, blank);
        const std::string value = trimmed(token.substr(blank + 1));
        const int number = std::atoi(value.c_str());
        // Command-line text is UTF-8 here.
        const std::wstring text = utf8ToWide(value);
        if (name == "LOG_MISC") logger.setThreshold(number, 4);
        else if (name == "LOG_WARNING") logger.setThreshold(number, 2);
        else if (name == "LOG_ERROR") logger.setThreshold(number, 1);
        else if (name == "SHOW_CONSOLE") showConsole_ = number != 0;
        else if (name == "ENABLE_INGAME_CONSOLE") consoleEnabled_ = number != 0;
        else if (name == "SHOW_CONSOLE_FIRST") showConsoleFirst_ = number != 0;
        else if (name == "INSTANCING") instancingEnabled() = number != 0;
        else if (name == "SEARCHPATH") GOBRegistry::instance().addSearchFolder(text);
        else if (name == "APPPATH") appInfo_->setSaveFolderName(text);
        else if (name == "APPTITLE") window_.setTitle(text, true);
    }
    return true;
}

// ------------------------------------------------------------ configuration

bool VelkorEngine::loadConfig(const std::wstring& path) {
    XMLNode root;
    // A first start has no file yet: that is no missing data.
    if (resolveOnDisk(std::wstring(), path).empty()) return false;
    if (!loadXMLNode(root, path, 0)) return false;
    return readConfig(root);
}

// Missing sections are no error and leave the current settings alone. Only the hooks' readParams
// can turn the result false.
bool VelkorEngine::readConfig(const XMLNode& root) {
    bool result = true;
    if (const XMLNode* engineParams = root.findChild(L"ENGINE_PARAMS", 0)) initParams_.readFromXml(*engineParams);
    if (XMLNode* apiParams = root.findChild(L"API_PARAMS", 0); apiParams && userGlobals_)
        result = userGlobals_->readParams(*apiParams) && result;
    return result;
}

void VelkorEngine::writeConfig(XMLNode& root) {
    root.name = L"MyEngineParams";
    // The section names must stay the ones readConfig looks up, or saved settings would not be
    // found again.
    XMLNode* apiParams = new XMLNode(L"API_PARAMS");
    root.addChild(apiParams);
    if (userGlobals_) userGlobals_->writeParams(*apiParams);
    XMLNode* engineParams = new XMLNode(L"ENGINE_PARAMS");
    initParams_.writeToXml(*engineParams);
    root.addChild(engineParams);
}

bool VelkorEngine::saveConfig(const std::wstring& path) {
    XMLNode root(L"MyEngineParams");
    writeConfig(root);
    return saveXMLNode(root, path);
}

// ------------------------------------------------------------ start-up

bool VelkorEngine::init() {
    // After a success further calls return at once, which is why run and beginRun can both call
    // this. After a failure initialised_ stays false and the next call repeats the whole start. A
    // failed step does not end the function: device, input and sound are still started, while
    // fonts, buffers and afterInit are skipped.
    if (initialised_) return true;
    Logger& logger = Logger::instance();
    if (showConsoleFirst_) logger.showConsole(showConsole_);
    bool ok = true;
    initParams_.onInit.emit(ok);
    if (userGlobals_ && ok) ok = userGlobals_->beforeInit(initParams_) && ok;
    window_.setHardwareCursor(initParams_.input.useHardwareCursor);
    // The old result stands last in the expression so that the call runs even when an earlier step
    // failed.
    ok = device_->initDevice(initParams_.display) && ok;
    ok = input_->init(initParams_.input) && ok;
    // No result is taken here, so the state of the sound does not decide whether the engine
    // starts.
    sound_->init(initParams_.sound);
    if (ok) {
        createAllEngineFonts();
        objektManagerCreateDeviceBuffers(objects_);
        renderManagerSetSceneGraph(render_, scene_);
    }
    if (userGlobals_ && ok) ok = userGlobals_->afterInit(initParams_) && ok;
    initParams_.onInitDone.emit(ok);
    if (ok) {
        onActivate.connect(this, &VelkorEngine::setAppActive);
        onActivate.connect(sound_, &SoundManager::setAppActive);
        onActivate.connect(&MusicManager::instance(), &MusicManager::setAppActive);
        initialised_ = true;
    }
    if (!showConsoleFirst_) {
        logger.showConsole(showConsole_);
        window_.show();
    }
    return ok;
}

// ------------------------------------------------------------ main loop

namespace {
// A tick is due also when rounding left its time a hair short of the period:
// the wait before it would round to no wait at all.
bool due(double accumulator, double period) { return accumulator >= period - 1e-9; }
// Takes one period out of the accumulator but keeps at most half of it, so a backlog shrinks
// quickly instead of causing a long burst of ticks. With a period of 0.025, 0.030 leaves 0.005,
// while 0.100 leaves 0.050 and not 0.075. The result is never negative.
double drain(double accumulator, double period) {
    return std::max(0.0, std::min(accumulator - period, accumulator / 2.0));
}
// Waits are rounded up to whole milliseconds: a truncated wait of 0 before a
// tick that is still owed a fraction of a millisecond would spin the loop.
// However still the screen, the loop looks at the world this often.
constexpr double kLongestSleep = 1.0;
// 1/600 s is 1.67 ms and becomes 2. The small tolerance keeps 25.0000000001 ms at 25 instead of
// 26. The limits are tested before the cast because converting a double outside the range of int
// is undefined.
int wholeMilliseconds(double seconds) {
    const double ms = std::ceil(seconds * 1000.0 - 1e-9);
    if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (ms <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(ms);
}
} // namespace

// Prepares a run for callers that drive runPass themselves as well as for run. It must succeed
// before the first pass, since runPass does nothing until runState_ is positive and runTicks uses
// the two groups fetched here.
bool VelkorEngine::beginRun() {
    if (!init()) return false;
    // An exit was requested before the run began.
    if (runState_ < 0) return false;
    runState_ = 1;
    exitCode_ = 0;
    frameAccumulator_ = updateAccumulator_ = renderAccumulator_ = 0;
    // Drops the time spent in init, which would otherwise arrive as one huge first step.
    stepWatch_.restart();
    const bool create = true;
    renderGroup_ = measures_->getMeasures(L"RenderLoop", create);
    updateGroup_ = measures_->getMeasures(L"UpdateLoop", create);
    renderGroup_->setSteppedByUser(true);
    updateGroup_->setSteppedByUser(true);
    return true;
}

// Does one round of the main loop and returns whether another should follow. Messages take
// priority: a pass that finds one dispatches it and returns without ticking, so a queue of
// messages is emptied one pass at a time before the next tick.
bool VelkorEngine::runPass() {
    if (runState_ <= 0) return false;
    MSG message;
    if (platform::peekMessage(message)) {
        platform::takeMessage(message);
        // The quit message is still dispatched below; the pass then returns false because
        // runState_ is 0.
        if (message.message == WM_QUIT) {
            exitCode_ = static_cast<int>(message.wParam);
            runState_ = 0;
        }
        platform::dispatchMessage(message);
        // What the message starts may take a few ticks to reach the picture.
        renderTicksSinceInput_ = 0;
        return runState_ > 0;
    }
    // No ticks run while the device is lost, but the music is still served, with the real step of
    // the last clock update.
    if (!device_->checkCooperativeLevel()) {
        MusicManager::instance().update(clock_.getRealDelta());
        // Polling a lost device without a pause would take a whole core.
        platform::sleepMs(1);
        // A device back from a loss no longer shows the frame presented before.
        redrawRequested_ = true;
        return runState_ > 0;
    }
    // Passes that handled a message or found the device lost do not read the watch, so their time
    // is contained in this step and nothing is lost.
    const double step = stepWatch_.elapsed();
    frameAccumulator_ += step;
    updateAccumulator_ += step;
    renderAccumulator_ += step;
    // Stays at INT_MAX when no tick runs, so the minimum below then depends on the frame period
    // alone.
    int nextTick = INT_MAX;
    const bool frameKept = runTicks(nextTick);
    int sleep = std::min(wholeMilliseconds(framePeriod_ - frameAccumulator_), nextTick);
    // Bounds how long a message can lie waiting before the next pass looks for it.
    if (sleep > 100) sleep = 100;
    if (frameKept && waitWhenIdle_ && runState_ > 0) {
        // The screen still shows this tick's picture: until input arrives or the
        // next render tick is due, the update ticks would only pace the clock.
        const int wait = std::min(100, wholeMilliseconds(renderPeriod_ - renderAccumulator_));
        // Nothing changes it on its own for a while: sleep until then.
        const double still = stillSeconds_ ? stillSeconds_() : 0.0;
        // A still time of 5 s is cut to kLongestSleep and becomes 1000 ms.
        const int stillMs = still > 0 ? wholeMilliseconds(std::min(still, kLongestSleep)) : 0;
        const bool inputAnswered = renderTicksSinceInput_ >= kRenderTicksToAnswerInput;
        // The long sleep is taken only if it beats both ordinary waits and the last input has had
        // its render ticks; otherwise a change started by that input could be slept over.
        if (stillMs > wait && stillMs > sleep && inputAnswered) {
            sleepUntilStillEnds(stillMs);
            ++longSleeps_;
            // The time slept is stepped at once, as one tick of each kind, before
            // the input that ended the sleep is dispatched: what the input starts
            // begins at its own moment. The ticks after it are due at once.
            stepWatch_.restart();
            // A full period makes each tick due and drains to exactly 0. The clock counts for
            // itself, so its single update carries the whole sleep, while the restarted watch
            // keeps the same time out of the accumulators.
            renderAccumulator_ = renderPeriod_;
            updateAccumulator_ = updatePeriod_;
            frameAccumulator_ = framePeriod_;
            int ignored = INT_MAX;
            runTicks(ignored);
            // Filled a second time because runTicks has just drained them; the next pass without a
            // message then ticks immediately.
            renderAccumulator_ = renderPeriod_;
            updateAccumulator_ = updatePeriod_;
            frameAccumulator_ = framePeriod_;
            return runState_ > 0;
        }
        // Unlike the plain sleep below, this wait ends when a message arrives, so it may last
        // until the next render tick.
        if (wait > 0 && wait > sleep) {
            platform::waitForMessage(static_cast<uint32_t>(wait));
            return runState_ > 0;
        }
    }
    if (sleep > 0) platform::sleepMs(static_cast<uint32_t>(sleep));
    return runState_ > 0;
}

// Sleeps the still time in looks for news: input, the still time's end, or
// news found by a look end it.
void VelkorEngine::sleepUntilStillEnds(int stillMs) {
    const double look = newsWaiting_ && newsLookSeconds_ ? newsLookSeconds_() : 0.0;
    // Without a source of news one slice covers the whole still time. With one, a slice lasts at
    // least 1 ms, so the loop cannot spin.
    const int lookMs = look > 0 ? std::max(1, wholeMilliseconds(look)) : stillMs;
    const uint64_t start = platform::tickCount();
    for (;;) {
        const uint64_t sliceStart = platform::tickCount();
        const uint64_t slept = sliceStart - start;
        if (slept >= static_cast<uint64_t>(stillMs)) return;
        // The last slice is shortened: 1000 ms in looks of 300 ms gives 300, 300, 300 and 100.
        const int slice = std::min(stillMs - static_cast<int>(slept), lookMs);
        platform::waitForMessage(static_cast<uint32_t>(slice));
        MSG message;
        // The message is only peeked at and stays queued for the next runPass.
        if (platform::peekMessage(message)) return;
        const uint64_t now = platform::tickCount();
        if (lookMs >= stillMs || now - start >= static_cast<uint64_t>(stillMs)) return;
        // Woken before its time by what is no message (a music track's end).
        if (now - sliceStart + 1 < static_cast<uint64_t>(slice)) return;
        ++newsLooks_;
        if (newsWaiting_()) return;
    }
}

// Runs at most one update and one render tick, both only when a frame is due. The update comes
// first, so the picture shows the state just computed. nextTick is lowered to the wait until the
// next tick of each kind that ran. The result is true only if a render tick ran and frameUnchanged
// kept the old picture.
bool VelkorEngine::runTicks(int& nextTick) {
    bool frameKept = false;
    if (due(frameAccumulator_, framePeriod_)) {
        frameAccumulator_ = drain(frameAccumulator_, framePeriod_);
        onFrame.emit();
        if (due(updateAccumulator_, updatePeriod_)) {
            onPreUpdate.emit();
            updateGroup_->begin();
            // Must precede the music update, which reads the real step computed here.
            clock_.update();
            sound_->update();
            MusicManager::instance().update(clock_.getRealDelta());
            device_->updateModeTrial();
            onUpdate.emit();
            updateAccumulator_ = drain(updateAccumulator_, updatePeriod_);
            updateGroup_->end();
            updateGroup_->update(0);
            nextTick = std::min(nextTick, wholeMilliseconds(updatePeriod_ - updateAccumulator_));
            onPostUpdate.emit();
        }
        if (due(renderAccumulator_, renderPeriod_)) {
            onPreRender.emit();
            renderGroup_->begin();
            // Cleared before the render slots run, because frameUnchanged sets it from within
            // them; a leftover true would let the loop sleep over a new picture.
            renderTickUnchanged_ = false;
            onRender.emit();
            frameKept = renderTickUnchanged_;
            if (renderTicksSinceInput_ < kRenderTicksToAnswerInput) ++renderTicksSinceInput_;
            renderAccumulator_ = drain(renderAccumulator_, renderPeriod_);
            renderGroup_->end();
            renderGroup_->update(0);
            nextTick = std::min(nextTick, wholeMilliseconds(renderPeriod_ - renderAccumulator_));
            onPostRender.emit();
        }
        measures_->update(0);
    }
    return frameKept;
}

// When false, a changed picture is drawn whole again.
bool VelkorEngine::drawChangedAreaOnly = true;

// Runs the draw function once between beginSignature and endSignature and compares the result with
// that of the last presented frame. On true the caller can leave the screen as it is; on false it
// has to draw and present, and the counters already treat the frame as presented.
bool VelkorEngine::frameUnchanged(const std::function<void()>& draw) {
    platform::RenderDevice* device = platform::renderDevice();
    if (skipUnchangedFrames_ && device) {
        device->beginSignature();
        draw();
        const uint64_t signature = device->endSignature();
        // A requested redraw and the very first frame are drawn even if the signature matches,
        // since the screen may not show that picture.
        if (!redrawRequested_ && presentedFrames_ > 0 && signature == presentedSignature_) {
            ++reusedFrames_;
            renderTickUnchanged_ = true;
            return true;
        }
        presentedSignature_ = signature;
        // A small change (a caret, a preview) is drawn where it happens; the
        // rest of the picture stays as shown, where the device keeps it.
        platform::PixelArea changed;
        // Small means at most half of the picture: of 1920 by 1080, which is 2073600 pixels, up to
        // 1036800 may have changed. The cast comes before the multiplication, so the product is
        // computed in long long.
        const bool small = drawChangedAreaOnly && !redrawRequested_ && presentedFrames_ > 0 && device->changedArea(changed) &&
                           changed.pixels() * 2 <= static_cast<long long>(device->width()) * device->height();
        device->signedFrameDrawn();
        drawingArea_ = small && device->beginFrameArea(&changed);
        if (drawingArea_) ++areaFrames_;
        else if (!small) device->beginFrameArea(nullptr);
    } else {
        drawingArea_ = false;
    }
    redrawRequested_ = false;
    ++presentedFrames_;
    return false;
}

void VelkorEngine::setFrameReuse(bool skipUnchanged, bool waitWhenIdle) {
    skipUnchangedFrames_ = skipUnchanged;
    waitWhenIdle_ = waitWhenIdle;
    // The stored signature may be stale after a switch, so the next frame is drawn in any case.
    redrawRequested_ = true;
}

// Call this once after the last pass; it gives listeners the exit code before the caller gets it.
int VelkorEngine::endRun() {
    const unsigned long code = static_cast<unsigned long>(static_cast<long>(exitCode_));
    onExit.emit(code);
    return exitCode_;
}

// Returns -1 when the start fails or an exit was requested beforehand; in that case onExit is not
// emitted. Otherwise the result is the code from requestExit or the quit message.
int VelkorEngine::run() {
    if (!init()) return -1;
    if (runState_ < 0) return -1;
    if (!beginRun()) return -1;
    while (runPass()) {
    }
    return endRun();
}

// ------------------------------------------------------------ console

void VelkorEngine::consoleLineChanged() { onConsoleLineChanged.emit(currentLine_); }

namespace {
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
} // namespace

// Edits the current line according to the key and reports each change through consoleLineChanged.
// Text is changed in a copy and then parsed back, so that the name and arguments always match the
// line. The grave key toggles the console and works while it is hidden; all other keys need it
// visible.
void VelkorEngine::onConsoleKey(KeyState& keys, const unsigned char& key) {
    if (!consoleEnabled_) return;
    if (key == Keys::GRAVE) {
        consoleVisible_ = !consoleVisible_;
        bool visible = consoleVisible_;
        onConsoleVisibility.emit(visible);
        browseIndex_ = 0;
        trimConsoleHistory();
        return;
    }
    const TastaturLayout* layout = TastaturLayoutManager::instance().getActiveLayout();
    if (!consoleVisible_) return; // without a layout only the editing keys work
    // trimConsoleHistory creates or selects a current line, so the pointer can be dereferenced
    // below.
    if (!currentLine_) trimConsoleHistory();
    TypedConsoleCommand& line = *currentLine_;
    std::wstring text = line.line;
    // A cursor outside the text, such as the initial -1, is taken as its end.
    int cursor = line.cursor < 0 || line.cursor > static_cast<int>(text.size()) ? static_cast<int>(text.size())
                                                                                 : line.cursor;
    int type = layout ? layout->getKeyType(key, &keys) : KT_REST;
    if (key == Keys::BACK) type = KT_BACKSPACE;
    if (key == Keys::DELETE_KEY) type = KT_DEL;
    const bool ctrl = keys.isKeyDown(Keys::LCONTROL, true) || keys.isKeyDown(Keys::RCONTROL, true);
    if (type == KT_LETTER || type == KT_NUMBER || type == KT_SATZ || type == KT_SONDER || type == KT_BACKSPACE ||
        type == KT_DEL) {
        if (type == KT_BACKSPACE) {
            if (ctrl) {
                // Deletes back over one word and the blanks before it: "foo bar" becomes "foo".
                // The flag stops the loop at the first letter after a blank was removed.
                bool deletedBlank = false;
                while (cursor > 0) {
                    const wchar_t c = text[static_cast<size_t>(cursor - 1)];
                    if (!isBlank(c) && deletedBlank) break;
                    deletedBlank = isBlank(c);
                    text.erase(static_cast<size_t>(cursor - 1), 1);
                    --cursor;
                }
            } else if (cursor > 0) {
                text.erase(static_cast<size_t>(cursor - 1), 1);
                --cursor;
            }
        } else if (type == KT_DEL) {
            if (ctrl) {
                // The same rule forwards: at the start of "foo bar" it leaves "bar". The cursor
                // stays put because the text moves towards it.
                bool deletedBlank = false;
                while (cursor < static_cast<int>(text.size())) {
                    const wchar_t c = text[static_cast<size_t>(cursor)];
                    if (!isBlank(c) && deletedBlank) break;
                    deletedBlank = isBlank(c);
                    text.erase(static_cast<size_t>(cursor), 1);
                }
            } else if (cursor < static_cast<int>(text.size())) {
                text.erase(static_cast<size_t>(cursor), 1);
            }
        } else {
            wchar_t character = 0;
            // A key for which the layout yields no character leaves the text as it was.
            if (layout && layout->getKeyChar(key, character, &keys)) {
                text.insert(static_cast<size_t>(cursor), 1, character);
                ++cursor;
            }
        }
        line.parseLine(text);
        line.cursor = cursor;
        consoleLineChanged();
    } else if (key == Keys::TAB) {
        std::vector<std::wstring> candidates;
        ConsoleCommandHub::instance().requestCompletion(line, candidates);
        line.hintText.clear();
        for (size_t i = 0; i < candidates.size(); ++i) line.hintText += (i ? L"\n" : L"") + candidates[i];
        if (!candidates.empty()) {
            size_t m = line.line.size();
            std::wstring completed = candidates.front().substr(0, m);
            // Bounds the common prefix by the shortest candidate, so that c[m] stays inside each
            // text. For "ti" with TIME_Pause and TIME_UserTimeFaktor the line becomes "TIME_": the
            // next letters P and U differ. The typed letters also take the spelling of the first
            // candidate.
            size_t shortest = SIZE_MAX;
            for (const std::wstring& c : candidates) shortest = std::min(shortest, c.size());
            while (m < shortest) {
                const wchar_t next = candidates.front()[m];
                if (!std::all_of(candidates.begin(), candidates.end(),
                                 [&](const std::wstring& c) { return c[m] == next; }))
                    break;
                completed.push_back(next);
                ++m;
            }
            line.parseLine(completed);
        }
        line.cursor = static_cast<int>(line.line.size());
        consoleLineChanged();
    } else if (key == Keys::RETURN || key == Keys::NUMPADENTER) {
        if (!line.line.empty()) {
            line.parseLine(line.line);
            // Set before the command is sent, so it remains as the answer if no receiver knows the
            // name; a receiver that does replaces or clears it.
            line.reply = L"Befehl nicht gefunden!";
            line.hintText.clear();
            line.cursor = -1;
            ConsoleCommandHub::instance().executeTypedCommand(line);
            consoleLineChanged();
            // The executed line stays in the history with its reply, and a fresh line becomes the
            // current one. The reference called line is not used after this.
            addConsoleLine(0);
            browseIndex_ = 0;
        }
    } else if (key == Keys::UP || key == Keys::DOWN) {
        const int count = static_cast<int>(history_.size());
        // The index counts entries back from the last one, which is the line being edited. With a,
        // b, c and the edited line, Up shows c, then b, then a and stops at index 3; back at 0 the
        // line is empty.
        browseIndex_ = std::clamp(browseIndex_ + (key == Keys::UP ? 1 : -1), 0, std::max(0, count - 1));
        std::wstring shown;
        if (browseIndex_ != 0) {
            auto it = history_.end();
            --it; // the last entry
            std::advance(it, -browseIndex_);
            // A copy, so browsing and editing do not alter the old entry.
            shown = (*it)->line;
        }
        line.parseLine(shown);
        line.cursor = static_cast<int>(shown.size());
        consoleLineChanged();
    } else if (key == Keys::LEFT || key == Keys::RIGHT) {
        line.cursor = std::clamp(cursor + (key == Keys::LEFT ? -1 : 1), 0, static_cast<int>(text.size()));
        consoleLineChanged();
    }
    trimConsoleHistory();
}

// The history owns the new line, and the trim below makes it the current one.
void VelkorEngine::addConsoleLine(const int& position) {
    TypedConsoleCommand* line = new TypedConsoleCommand(L"");
    history_.push_back(line);
    onConsoleLineAdded.emit(line, position);
    trimConsoleHistory();
}

// Keeps two rules after each change: the history does not exceed its limit, and currentLine_
// points to its last entry. Removing from the front spares the line being edited.
void VelkorEngine::trimConsoleHistory() {
    // Limits below 3 become 2, which leaves room for the edited line and the one executed before
    // it. The limit can be changed by a command typed on the current line, which must survive its
    // own execution.
    if (maxConsoleHistory_ < 3) maxConsoleHistory_ = 2;
    while (static_cast<int>(history_.size()) > maxConsoleHistory_) {
        TypedConsoleCommand* oldest = history_.front();
        // Listeners hear of the removal while the entry still exists, so they can let go of the
        // pointer.
        onConsoleLineRemoved.emit(oldest);
        if (oldest == currentLine_) currentLine_ = nullptr;
        history_.pop_front();
        delete oldest;
    }
    if (history_.empty()) {
        // The nested call trims again, finds one entry and makes it current, so the recursion ends
        // there.
        addConsoleLine(0);
        return;
    }
    if (currentLine_ != history_.back()) {
        currentLine_ = history_.back();
        currentLine_->cursor = 0;
        consoleLineChanged();
    }
}

// Does nothing until the console has a current line. Text goes in at the cursor, which moves
// behind it; with a cursor outside the text it is appended, and a negative cursor goes on meaning
// the end.
void VelkorEngine::insertConsoleText(const std::wstring& text) {
    if (!currentLine_) return;
    TypedConsoleCommand& line = *currentLine_;
    std::wstring edited = line.line;
    if (line.cursor < 0 || line.cursor > static_cast<int>(edited.size())) {
        edited += text;
    } else {
        edited.insert(static_cast<size_t>(line.cursor), text);
        line.cursor += static_cast<int>(text.size());
    }
    line.parseLine(edited);
    consoleLineChanged();
}

// Reached through dispatchTypedCommand, which has already checked the number of arguments.
// Clearing the reply at the end removes the preset "not found" text and so marks success.
void VelkorEngine::executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) {
    Logger& logger = Logger::instance();
    if (command.isNamed(L"E_Exit")) {
        if (typed.argAsBool(0)) requestExit(0);
        else typed.reply = L" still running!";
        // Leaves before the common clearing, which would wipe the answer to "E_Exit 0".
        return;
    }
    if (command.isNamed(L"E_MaxConsoleHistory")) {
        maxConsoleHistory_ = typed.argAsInt(0);
        // Applies a smaller limit at once instead of at the next key.
        trimConsoleHistory();
    } else if (command.isNamed(L"E_Debug")) {
    } else if (command.isNamed(L"E_ShowOutputWindow")) {
        logger.showConsole(typed.argAsBool(0));
        if (typed.argAsBool(0)) window_.show();
    } else if (command.isNamed(L"E_SetErrorOutputPriority")) {
        logger.setThreshold(typed.argAsInt(0), 1);
    } else if (command.isNamed(L"E_SetWarningOutputPriority")) {
        logger.setThreshold(typed.argAsInt(0), 2);
    } else if (command.isNamed(L"E_SetInfoOutputPriority")) {
        logger.setThreshold(typed.argAsInt(0), 4);
    } else {
        return;
    }
    typed.reply.clear();
}

} // namespace Velkor
