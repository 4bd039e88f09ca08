#pragma once
// The graphics device's display side: the list of usable modes, the choice of
// the nearest one, mode changes with device resets and their signals, the
// timed trial of a new mode and the D3D_ console commands. The drawing
// backend (GL or the recording device) is plugged in as two functions.

#include "ConsoleCommand.h"
#include "D3DTypes.h"
#include "Win32Types.h"
#include "sigslot.h"

#include <functional>
#include <string>
#include <vector>

namespace Velkor {

struct DisplayConfig;

// Samples per pixel a window is asked for by a D3DMULTISAMPLE type (0: none).
int multisampleSamplesOf(int multiSampleType);
// After device creation: the config keeps the multisampling the device gave,
// or none (type and quality 0) when it refused.
void settleMultisample(DisplayConfig& config, int grantedSamples);

// "1024x768, 60 Hz" with ", " as separator.
std::wstring formatDisplayMode(const D3DDISPLAYMODE& mode, const std::wstring& separator);

class DisplayDevice : public ConsoleCommandReceiver {
public:
    DisplayDevice();
    ~DisplayDevice() override;

    void setConfig(DisplayConfig* config) { config_ = config; }
    DisplayConfig* getDisplayConfig() const { return config_; }

    // Creates and sizes the window from the config's mode.
    bool createWindow(DisplayConfig& config);
    bool initDevice(DisplayConfig& config);
    // The device goes: holders release what they made on it, and nothing is
    // ready until initDevice runs again.
    void releaseDevice();
    // False: do not draw this pass. A device that needs a reset is reset here.
    bool checkCooperativeLevel();
    // fullscreen: -1 keep, 0 windowed, 1 full screen. True when the device was reset.
    bool changeDisplayMode(const D3DDISPLAYMODE& wanted, int fullscreen, bool trial);
    // True when the backend took the config's presentation settings.
    bool resetDevice();
    void setAutoDegrade(bool limit, bool apply);
    void handleDisplayChange();
    // The engine's window messages: a display change re-reads the usable area.
    void handleWindowMessage(HWND& window, UINT& message, WPARAM& wParam, LPARAM& lParam);

    bool isResolutionAllowed(uint32_t width, uint32_t height) const;
    void buildDisplayModeList();
    // Null only when the list is empty; callers then keep what they asked for.
    const D3DDISPLAYMODE* findBestDisplayMode(const D3DDISPLAYMODE* wanted) const;
    int findDisplayModeIndex(const D3DDISPLAYMODE& mode) const;
    const std::vector<D3DDISPLAYMODE>& getDisplayModes() const { return modes_; }

    void updateModeTrial();
    void endModeTrial(bool keep);

    D3DDISPLAYMODE currentMode() const;
    bool isDeviceReady() const { return deviceReady_; }
    bool isWindowed() const;
    uint32_t getScreenWidth() const { return currentMode().Width; }
    uint32_t getScreenHeight() const { return currentMode().Height; }

    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;

    sigslot::signal0 onDeviceLost;
    sigslot::signal0 onDeviceReset;
    sigslot::signal0 onDeviceCreated;
    sigslot::signal1<const D3DDISPLAYMODE&> onDisplayModeChanged;
    sigslot::signal2<const unsigned long&, const unsigned long&> onBackBufferSizeChanged;
    sigslot::signal0 onResolutionDegraded;
    sigslot::signal0 onModeTrialStarted;
    sigslot::signal1<const bool&> onModeTrialEnded;
    sigslot::signal1<const float&> onModeTrialTick;

    // The drawing backend: creation and reset with the config's settings.
    std::function<bool(DisplayConfig&)> createBackend;
    std::function<bool(DisplayConfig&)> resetBackend;

    // Our device never loses itself; tests make it report so.
    enum class Cooperation { Ok, Lost, NotReset };
    Cooperation simulatedCooperation = Cooperation::Ok;

private:
    void setMode(const D3DDISPLAYMODE& mode);
    void limitToWorkArea();

    DisplayConfig* config_ = nullptr;
    std::vector<D3DDISPLAYMODE> modes_;
    bool deviceReady_ = false;
    bool needsReset_ = false;
    bool modeChangeInProgress_ = false;
    D3DDISPLAYMODE requestedMode_;
    uint32_t trialStartTick_ = 0;
};

} // namespace Velkor
