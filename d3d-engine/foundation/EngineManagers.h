#pragma once
// The managers the engine object creates or points to, with the operations
// its start-up, loop and console use. Their own subsystems give them the rest.

#include "Camera.h"
#include "ConsoleCommand.h"
#include "D3DTypes.h"
#include "DirectInputInterface.h"
#include "Inputmanager.h"
#include "KeyNames.h"
#include "MusicManager.h"
#include "SoundManager.h"
#include "TastaturLayout.h"
#include "Win32Types.h"
#include "sigslot.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velkor {

namespace platform {
class RenderDevice;
}
class D3DXSprite;
class DisplayDevice;
class TextureManager;
struct DisplayConfig;
struct InputConfig;
struct SoundConfig;

// Shows the "Fehler!" box (a log line when headless) naming a failed call.
void showErrorBox(const std::wstring& text);

class D3DInterface : public sigslot::has_slots {
public:
    static D3DInterface& instance();
    // Sizes and creates the engine window from the display record.
    bool createWindow(DisplayConfig& display);
    bool initDevice(DisplayConfig& display);
    bool checkCooperativeLevel();
    void updateModeTrial();

    // The graphics library plugs the real device in here; without it the
    // stand-in below answers (foundation tests).
    struct Backend {
        std::function<bool(DisplayConfig&)> createWindow;
        std::function<bool(DisplayConfig&)> initDevice;
        std::function<bool()> checkCooperativeLevel;
        std::function<void()> updateModeTrial;
    };
    void setBackend(Backend backend) { backend_ = std::move(backend); }
    // The graphics library registers itself here when it is linked; the first
    // window or device call then installs the real device.
    static void setBackendInstaller(void (*installer)());

    // The real device and what lives with it. The graphics library defines
    // these: code that uses them links it and so gets the real device.
    platform::RenderDevice* getDevice();
    D3DXSprite& getSprite();
    TextureManager& getTextureManager();
    DisplayDevice& getDisplay();
    DisplayConfig* getDisplayConfig();
    const std::vector<D3DDISPLAYMODE>& getDisplayModes();
    uint32_t getScreenWidth();
    uint32_t getScreenHeight();
    RECT getScreenRect();
    bool isDeviceReady();
    bool changeDisplayMode(const D3DDISPLAYMODE& wanted, int fullscreen, const bool& trial);

    bool deviceStarted = false;
    bool deviceLost = false;     // tests: a lost device
    bool failInitDevice = false; // tests: a device that cannot start
    int modeTrialUpdates = 0;

private:
    D3DInterface() = default;
    void installBackend();
    Backend backend_;
};

// The GUI library lives above the engine; a program that has a GUI plugs in
// its system, which the engine constructor then creates.
class GUISystem;
void setGuiSystemHook(std::function<GUISystem*()> createGui);
GUISystem* createGuiSystem();

// The font system lives with the graphics and plugs itself in here: the
// engine keeps its instance and creates every font once the device exists.
class FontManager;
struct FontSystemHooks {
    std::function<FontManager*()> instance;
    std::function<void()> createAllFonts;
};
void setFontSystemHooks(FontSystemHooks hooks);
FontManager* fontSystemInstance(); // null while none is plugged in
void createAllEngineFonts();

// The world objects and the scene graph live with the 3D objects, which plug
// themselves in here when linked; without them the engine has neither.
class ObjektManager;
class SceneGraph;
struct ObjectSystemHooks {
    std::function<ObjektManager*()> createManager;
    std::function<SceneGraph*()> createSceneGraph;
    std::function<void(ObjektManager*)> createDeviceBuffers;
    std::function<void(ObjektManager*)> destroyManager;
    std::function<void(SceneGraph*)> destroySceneGraph;
};
void setObjectSystemHooks(ObjectSystemHooks hooks);
ObjektManager* createObjektManager();
SceneGraph* createSceneGraph();
void objektManagerCreateDeviceBuffers(ObjektManager* manager);
void destroyObjektManager(ObjektManager* manager);
void destroySceneGraph(SceneGraph* graph);

// The render manager lives with the 3D renderers, which plug themselves in
// here when linked; without them the engine has none.
class RenderManager;
struct RenderManagerHooks {
    std::function<RenderManager*(const int&, const int&)> create;
    std::function<void(RenderManager*, SceneGraph*)> setSceneGraph;
    std::function<void(RenderManager*)> destroy;
};
void setRenderManagerHooks(RenderManagerHooks hooks);
RenderManager* createRenderManager(const int& width, const int& height);
void renderManagerSetSceneGraph(RenderManager* manager, SceneGraph* graph);
void destroyRenderManager(RenderManager* manager);

class SplineManager : public ConsoleCommandReceiver {};

// The program's network registry lives with the game; the engine only makes
// sure it exists, at the point in its construction where it belongs.
void setNetworkRegistryHook(std::function<void()> createRegistry);
void createNetworkRegistry();

} // namespace Velkor
