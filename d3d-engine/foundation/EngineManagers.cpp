/*
 * Connects the engine to subsystems that live in higher libraries, without linking to them.
 * D3DInterface forwards window and device calls to a plugged-in backend and otherwise answers with
 * a simple built-in behaviour. The GUI, font, render, object and network parts each keep a
 * replaceable set of functions. Without the matching hook, a create call returns null and other
 * calls do nothing, so callers must cope with both. Hooks have to be set before the call that
 * needs them, since nothing is repeated later.
 */
#include "EngineManagers.h"

#include "EngineConfig.h"
#include "EngineWindow.h"
#include "Logger.h"
#include "WindowSystem.h"


namespace Velkor {

void showErrorBox(const std::wstring& text) {
    // Logged first, so the text is on record before the box is shown.
    logError(text);
    platform::windowBackend().messageBox(L"Fehler!", text);
}

D3DInterface& D3DInterface::instance() {
    static D3DInterface device;
    return device;
}

namespace {
// Returns a reference to a function-local static, so a library can register from its own static
// initialiser whatever the initialisation order, and without creating the D3DInterface object.
void (*&backendInstaller())() {
    static void (*installer)() = nullptr;
    return installer;
}
} // namespace

void D3DInterface::setBackendInstaller(void (*installer)()) { backendInstaller() = installer; }

void D3DInterface::installBackend() {
    // An empty initDevice marks the backend as not installed. An installer must therefore fill
    // initDevice, or it runs again on every forwarded call.
    if (!backend_.initDevice && backendInstaller()) backendInstaller()();
}

bool D3DInterface::createWindow(DisplayConfig& display) {
    installBackend();
    if (backend_.createWindow) return backend_.createWindow(display);
    EngineWindow* window = display.window;
    if (!window) return false;
    // Size and mode are only requested here. create() opens a framed window and the later apply()
    // switches it to full screen if wanted.
    window->setSize(display.width, display.height, false);
    window->setFullscreen(!display.windowed, false);
    if (!window->create()) {
        showErrorBox(L"CreateWindowExW fehlgeschlagen");
        return false;
    }
    // The result is ignored on purpose: false from apply() can simply mean that nothing had to
    // change.
    window->apply();
    return true;
}

bool D3DInterface::checkCooperativeLevel() {
    installBackend();
    if (backend_.checkCooperativeLevel) return backend_.checkCooperativeLevel();
    return !deviceLost;
}

void D3DInterface::updateModeTrial() {
    // Counted with or without a backend.
    ++modeTrialUpdates;
    installBackend();
    if (backend_.updateModeTrial) backend_.updateModeTrial();
}

bool D3DInterface::initDevice(DisplayConfig& display) {
    installBackend();
    if (backend_.initDevice) {
        // Keeps the latest backend result, so a failed restart also clears deviceStarted.
        deviceStarted = backend_.initDevice(display);
        return deviceStarted;
    }
    if (failInitDevice) {
        showErrorBox(L"CreateDevice fehlgeschlagen");
        return false;
    }
    deviceStarted = true;
    return true;
}

namespace {
std::function<GUISystem*()>& guiHook() {
    static std::function<GUISystem*()> hook;
    return hook;
}
} // namespace

void setGuiSystemHook(std::function<GUISystem*()> createGui) { guiHook() = std::move(createGui); }
// Runs the hook on each call; nothing is cached here.
GUISystem* createGuiSystem() { return guiHook() ? guiHook()() : nullptr; }

namespace {
FontSystemHooks& fontHooks() {
    static FontSystemHooks hooks;
    return hooks;
}
} // namespace

void setFontSystemHooks(FontSystemHooks hooks) { fontHooks() = std::move(hooks); }

FontManager* fontSystemInstance() { return fontHooks().instance ? fontHooks().instance() : nullptr; }

void createAllEngineFonts() {
    if (fontHooks().createAllFonts) fontHooks().createAllFonts();
}

namespace {
RenderManagerHooks& renderHooks() {
    static RenderManagerHooks hooks;
    return hooks;
}
} // namespace

void setRenderManagerHooks(RenderManagerHooks hooks) { renderHooks() = std::move(hooks); }
RenderManager* createRenderManager(const int& width, const int& height) {
    return renderHooks().create ? renderHooks().create(width, height) : nullptr;
}
// Only the manager is checked for null; a null graph is passed on to the hook.
void renderManagerSetSceneGraph(RenderManager* manager, SceneGraph* graph) {
    if (manager && renderHooks().setSceneGraph) renderHooks().setSceneGraph(manager, graph);
}
void destroyRenderManager(RenderManager* manager) {
    // Destruction goes through the hook, so this code needs no complete RenderManager type.
    if (manager && renderHooks().destroy) renderHooks().destroy(manager);
}

namespace {
ObjectSystemHooks& objectHooks() {
    static ObjectSystemHooks hooks;
    return hooks;
}
} // namespace

void setObjectSystemHooks(ObjectSystemHooks hooks) { objectHooks() = std::move(hooks); }
ObjektManager* createObjektManager() {
    return objectHooks().createManager ? objectHooks().createManager() : nullptr;
}
SceneGraph* createSceneGraph() {
    return objectHooks().createSceneGraph ? objectHooks().createSceneGraph() : nullptr;
}
void objektManagerCreateDeviceBuffers(ObjektManager* manager) {
    if (manager && objectHooks().createDeviceBuffers) objectHooks().createDeviceBuffers(manager);
}
void destroyObjektManager(ObjektManager* manager) {
    if (manager && objectHooks().destroyManager) objectHooks().destroyManager(manager);
}
void destroySceneGraph(SceneGraph* graph) {
    if (graph && objectHooks().destroySceneGraph) objectHooks().destroySceneGraph(graph);
}

namespace {
std::function<void()>& networkHook() {
    static std::function<void()> hook;
    return hook;
}
} // namespace

void setNetworkRegistryHook(std::function<void()> createRegistry) { networkHook() = std::move(createRegistry); }

void createNetworkRegistry() {
    if (networkHook()) networkHook()();
}

} // namespace Velkor
