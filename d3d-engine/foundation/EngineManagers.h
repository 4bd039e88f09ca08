#pragma once
// The managers the engine object creates or points to, with the operations
// its start-up, loop and console use. Their own subsystems give them the rest.

#include "ConsoleCommand.h"
#include "sigslot.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Velkor {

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

    bool deviceStarted = false;
    bool deviceLost = false;     // tests: a lost device
    bool failInitDevice = false; // tests: a device that cannot start
    int modeTrialUpdates = 0;

private:
    D3DInterface() = default;
    Backend backend_;
};

class KeyState {
public:
    KeyState();
    bool isKeyDown(const unsigned char& key, const bool& force) const;
    // Records a key change; a press emits the key signal.
    void setKey(unsigned char key, bool down);
    void setConsoleVisible(bool visible) { consoleVisible_ = visible; }

    sigslot::signal2<KeyState&, const unsigned char&> onKeyDown;

private:
    unsigned char keys_[256];
    bool consoleVisible_ = false;
};

struct InputStates {
    KeyState keyboard;
};

class DirectInputInterface : public sigslot::has_slots {
public:
    static DirectInputInterface& instance();
    InputStates& getInputStates() { return states_; }
    bool init(InputConfig& config);
    void centerMouse() { ++centerMouseCalls; }
    void onConsoleVisibility(bool& visible) { states_.keyboard.setConsoleVisible(visible); }

    bool initialised = false;
    bool failInit = false; // tests
    int centerMouseCalls = 0;

private:
    DirectInputInterface() = default;
    InputStates states_;
};

// Key codes of the input devices, as the console uses them.
namespace Keys {
constexpr unsigned char BACK = 14, TAB = 15, RETURN = 28, LCONTROL = 29, GRAVE = 41, LSHIFT = 42, RSHIFT = 54,
                        SPACE = 57, NUMPADENTER = 156, RCONTROL = 157, RMENU = 184, UP = 200, LEFT = 203,
                        RIGHT = 205, DOWN = 208, DELETE_KEY = 211;
}

class TastaturLayout {
public:
    // 1: character key, 64: backspace, 128: delete, 0: other.
    int getKeyType(const unsigned char& key, const KeyState& state) const;
    bool getKeyChar(const unsigned char& key, wchar_t& character, const KeyState& state) const;
};

class TastaturLayoutManager {
public:
    static TastaturLayoutManager& instance();
    const TastaturLayout* getActiveLayout() const { return active_ ? &layout_ : nullptr; }
    void setActive(bool active) { active_ = active; }

private:
    TastaturLayout layout_;
    bool active_ = true;
};

class SoundManager {
public:
    static SoundManager& instance();
    bool init(SoundConfig& config);
    void update() { ++updates; }
    bool initialised = false;
    int updates = 0;

private:
    SoundManager() = default;
};

class MusicManager {
public:
    static MusicManager& instance();
    void update(double realStep) {
        ++updates;
        lastStep = realStep;
    }
    int updates = 0;
    double lastStep = 0;

private:
    MusicManager() = default;
};

class Inputmanager : public sigslot::has_slots {
public:
    static Inputmanager& getInstance();
    void update() { ++updates; }
    int updates = 0;

private:
    Inputmanager() = default;
};

class GUISystem {
public:
    static GUISystem& instance();

private:
    GUISystem() = default;
};

class FontManager {
public:
    static FontManager& instance();
    void prepareDevice() { prepared = true; }
    bool prepared = false;

private:
    FontManager() = default;
};

class ObjektManager : public ConsoleCommandReceiver {
public:
    void createDeviceBuffers() { ++deviceBufferBuilds; }
    int deviceBufferBuilds = 0;
};

class SceneGraph : public ConsoleCommandReceiver {};

class RenderManager : public ConsoleCommandReceiver {
public:
    RenderManager(const int&, const int&) {}
    void setSceneGraph(SceneGraph* graph) { sceneGraph = graph; }
    SceneGraph* sceneGraph = nullptr;
};

class SplineManager : public ConsoleCommandReceiver {};

class CameraManager {
public:
    static CameraManager& getInstance();

private:
    CameraManager() = default;
};

// The program's network registry lives with the game; the engine only makes
// sure it exists, at the point in its construction where it belongs.
void setNetworkRegistryHook(std::function<void()> createRegistry);
void createNetworkRegistry();

} // namespace Velkor
