/*
 * Picks a display mode, applies it to the window and the graphics backend, and keeps the device
 * going through losses and mode changes. initDevice runs the start-up: it builds the mode list,
 * creates the window, then the backend, shows the window and emits onDeviceCreated. Later changes
 * from the console, the desktop or a trial go through changeDisplayMode, which chooses with
 * findBestDisplayMode, stores the choice with setMode and calls resetDevice. The current mode
 * lives in the caller's DisplayConfig, reached through config_, which createWindow or initDevice
 * must set first. checkCooperativeLevel retries a failed reset.
 */
#include "DisplayDevice.h"

#include "DisplayAdapter.h"
#include "EngineConfig.h"
#include "EngineManagers.h"
#include "EngineWindow.h"
#include "FormatNames.h"
#include "Logger.h"
#include "VelkorClock.h"

#include <algorithm>
#include <cstdlib>

namespace Velkor {

namespace {

// Serves both as an upper size limit that nothing exceeds and as the refresh rate meaning "none
// given".
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

uint32_t tick32() { return static_cast<uint32_t>(platform::tickCount()); }

// Keeps the order of the names, which is the order the formats are searched in. Unknown names are
// logged under the setting's name and dropped.
std::vector<D3DFORMAT> formatsOf(const std::vector<std::wstring>& names, const wchar_t* what) {
    std::vector<D3DFORMAT> out;
    for (const std::wstring& name : names) {
        const D3DFORMAT f = parseD3DFormatName(name);
        if (f == D3DFMT_UNKNOWN) {
            logWarning(std::wstring(L"Display: unknown format in ") + what + L": " + name);
            continue;
        }
        out.push_back(f);
    }
    return out;
}

// For example, 60 against all bits set wraps to 61, not to some four billion.
int64_t distance(uint32_t a, uint32_t b) {
    // Differences as signed 32-bit values, so "no refresh rate" (all bits) is near 0.
    return std::llabs(static_cast<int64_t>(static_cast<int32_t>(a - b)));
}

// Lower is closer, and 0 is an exact match. One Hz weighs as much as ten pixels, and a step
// between format values as much as twenty. With 1920x1080 at 60 Hz wanted, the same size at 75 Hz
// costs 150, while 1900x1080 at 60 Hz costs only 20.
int64_t score(const D3DDISPLAYMODE& mode, const D3DDISPLAYMODE& wanted) {
    return distance(mode.Width, wanted.Width) + distance(mode.Height, wanted.Height) +
           10 * distance(mode.RefreshRate, wanted.RefreshRate) + 20 * distance(mode.Format, wanted.Format);
}

} // namespace

int multisampleSamplesOf(int multiSampleType) {
    // D3DMULTISAMPLE_NONMASKABLE leaves the count to the device: four is what GL devices offer widely.
    if (multiSampleType == 1) return 4;
    // From 2 to 16 the type is itself the sample count; other values mean no multisampling.
    return multiSampleType >= 2 && multiSampleType <= 16 ? multiSampleType : 0;
}

// Brings the config in line with what the device granted: a request for 8 samples that got 4 ends
// up as type 4.
void settleMultisample(DisplayConfig& config, int grantedSamples) {
    const int wanted = multisampleSamplesOf(config.multiSampleType);
    // Type 1 stays as it is, since it asks for the device's own choice and not for a count.
    if (wanted >= 2 && grantedSamples >= 2) {
        // GL offers one quality level per sample count: the highest is 0.
        if (config.multiSampleType != 1) config.multiSampleType = grantedSamples;
        config.multiSampleQuality = 0;
        logInfo(L"Display: " + std::to_wstring(grantedSamples) + L" samples per pixel");
        return;
    }
    // Type 0 asked for nothing, so it reaches the reset below without a warning.
    if (config.multiSampleType != 0)
        logWarning(L"Display: multisampling type " + std::to_wstring(config.multiSampleType) +
                   L" not offered by the device; drawing without");
    config.multiSampleType = 0;
    config.multiSampleQuality = 0;
}

std::wstring formatDisplayMode(const D3DDISPLAYMODE& mode, const std::wstring& separator) {
    return std::to_wstring(mode.Width) + L"x" + std::to_wstring(mode.Height) + separator +
           std::to_wstring(mode.RefreshRate) + L" Hz";
}

DisplayDevice::DisplayDevice() {
    // Name, least number of arguments and help text. executeCommand matches on the same names, so
    // a new command needs an entry here and a branch there.
    const struct {
        const wchar_t* name;
        int minArgs;
        const wchar_t* help;
    } kCommands[] = {
        {L"D3D_getResolution", 0, L"D3D_getResolution; gibt die Auflösung und Farbtiefe"},
        {L"D3D_setResolution", 3, L"D3D_setResolution res rey bpp; setzt die Auflösung"},
        {L"D3D_setFullscreen", 1, L"D3D_setFullscreen 0/1; Vollbildmodus an/aus"},
        {L"D3D_setMaxScreenSize", 2, L"D3D_setMaxScreenSize x y; maximalen Screensize setzen"},
        {L"D3D_setMinScreenSize", 2, L"D3D_setMinScreenSize x y; minimalen Screensize setzen"},
        {L"D3D_autodegrade", 2, L"D3D_autodegrade 0/1 0/1; autmatisches anpassen der max. Auflösung an /aus"},
    };
    for (const auto& c : kCommands) registerCommand(new ConsoleCommand(c.name, c.minArgs, c.help));
}

DisplayDevice::~DisplayDevice() = default;

// Rebuilt from the config on each call, with the format parsed back from its stored name. Before a
// config is set it returns a default mode.
D3DDISPLAYMODE DisplayDevice::currentMode() const {
    D3DDISPLAYMODE m;
    if (!config_) return m;
    m.Width = static_cast<uint32_t>(config_->width);
    m.Height = static_cast<uint32_t>(config_->height);
    m.RefreshRate = static_cast<uint32_t>(config_->refreshRate);
    m.Format = parseD3DFormatName(config_->format);
    return m;
}

bool DisplayDevice::isWindowed() const { return config_ ? config_->windowed : true; }

// Changes the config alone; the window and device follow only when the caller resets or creates
// them. Needs config_ to be set.
void DisplayDevice::setMode(const D3DDISPLAYMODE& mode) {
    config_->width = static_cast<int>(mode.Width);
    config_->height = static_cast<int>(mode.Height);
    config_->refreshRate = static_cast<int>(mode.RefreshRate);
    config_->format = d3dFormatToName(mode.Format);
}

void DisplayDevice::limitToWorkArea() {
    int w = 0, h = 0;
    platform::displayAdapter().workArea(w, h);
    config_->maxResX = static_cast<uint32_t>(w);
    config_->maxResY = static_cast<uint32_t>(h);
}

// The desktop's own size passes even without a config, and without one it is the only size that
// does.
bool DisplayDevice::isResolutionAllowed(uint32_t width, uint32_t height) const {
    uint32_t desktopW = 0, desktopH = 0;
    platform::displayAdapter().desktopSize(desktopW, desktopH);
    if (width == desktopW && height == desktopH) return true;
    if (!config_) return false;
    // With neither list in use, sizes below the desktop are refused. With only the exclude list,
    // all of them start out allowed and the listed ones drop out below.
    bool allowed = config_->useIncludeResList || config_->useExcludeResList;
    // Applies only when both sides reach the desktop's: on a 1920x1080 desktop 2560x1440 depends
    // on useLargerRes, but 2560x720 does not.
    if (width >= desktopW && height >= desktopH) allowed = config_->useLargerRes;
    if (!allowed) return false;
    auto listed = [&](const std::vector<std::pair<unsigned, unsigned>>& sizes) {
        return std::find(sizes.begin(), sizes.end(), std::make_pair(width, height)) != sizes.end();
    };
    // Replaces the result so far, so larger sizes must be on the include list too once it is in
    // use.
    if (config_->useIncludeResList) allowed = listed(config_->includeRes);
    if (allowed && config_->useExcludeResList && listed(config_->excludeRes)) allowed = false;
    return allowed;
}

// Refills modes_, so pointers returned earlier by findBestDisplayMode must not be used after this.
void DisplayDevice::buildDisplayModeList() {
    modes_.clear();
    std::vector<D3DFORMAT> search{D3DFMT_A2R10G10B10, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                  D3DFMT_A8R8G8B8,    D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
    std::vector<D3DFORMAT> skipAfter{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    if (config_) {
        // The configured names replace the defaults entirely; if none can be parsed, no format is
        // searched.
        search = formatsOf(config_->searchFormats, L"SEARCH_FOR");
        skipAfter = formatsOf(config_->skipAfterFormats, L"SKIP_AFTER");
    }
    for (D3DFORMAT format : search) {
        bool added = false;
        for (const D3DDISPLAYMODE& mode : platform::displayAdapter().modes(format)) {
            if (!isResolutionAllowed(mode.Width, mode.Height)) continue;
            modes_.push_back(mode);
            added = true;
        }
        // Ends the search once a format from skipAfter has given at least one usable mode. If its
        // modes were all refused, the next format still gets its turn.
        if (added && std::find(skipAfter.begin(), skipAfter.end(), format) != skipAfter.end()) break;
    }
    // findBestDisplayMode relies on this order: the smallest size comes first and the largest
    // last, with the highest refresh rate at the end of each size and format.
    std::stable_sort(modes_.begin(), modes_.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        if (a.Width != b.Width) return a.Width < b.Width;
        if (a.Height != b.Height) return a.Height < b.Height;
        if (a.Format != b.Format) return a.Format > b.Format;
        return a.RefreshRate < b.RefreshRate;
    });
    if (modes_.empty()) logWarning(L"Display: no usable display mode; the wanted mode is kept");
}

// Returns a pointer into modes_, or null when the list is empty; callers copy the mode. A null
// wanted asks for the largest mode within the limits.
const D3DDISPLAYMODE* DisplayDevice::findBestDisplayMode(const D3DDISPLAYMODE* wanted) const {
    if (modes_.empty()) return nullptr;
    auto withinLimits = [&](const D3DDISPLAYMODE& m) {
        return !config_ || (config_->minResX <= m.Width && m.Width <= config_->maxResX && config_->minResY <= m.Height &&
                            m.Height <= config_->maxResY);
    };
    if (!wanted) {
        // Walks backwards because the largest modes are at the end.
        for (auto it = modes_.rbegin(); it != modes_.rend(); ++it)
            if (withinLimits(*it)) return &*it;
        return &modes_.front();
    }
    const D3DDISPLAYMODE* best = nullptr;
    int64_t bestScore = 0;
    for (const D3DDISPLAYMODE& m : modes_) {
        if (!withinLimits(m)) continue;
        const int64_t s = score(m, *wanted);
        // The strict comparison lets the earlier mode win a tie.
        if (!best || s < bestScore) {
            best = &m;
            bestScore = s;
        }
    }
    if (best) return best;
    // Nothing within the limits: the smallest size's modes.
    for (const D3DDISPLAYMODE& m : modes_) {
        // The front entry has the smallest size, so the score only decides between its formats and
        // refresh rates.
        if (m.Width != modes_.front().Width || m.Height != modes_.front().Height) continue;
        const int64_t s = score(m, *wanted);
        if (!best || s < bestScore) {
            best = &m;
            bestScore = s;
        }
    }
    return best;
}

int DisplayDevice::findDisplayModeIndex(const D3DDISPLAYMODE& mode) const {
    for (size_t i = 0; i < modes_.size(); ++i)
        if (modes_[i] == mode) return static_cast<int>(i);
    return -1;
}

bool DisplayDevice::createWindow(DisplayConfig& config) {
    // initDevice has already set config_ and built the list, so this part runs only when
    // createWindow is called on its own first.
    const bool firstTime = config_ == nullptr;
    config_ = &config;
    if (firstTime) {
        buildDisplayModeList();
        if (config.autoDegrade && config.windowed) limitToWorkArea();
    }
    EngineWindow* window = config.window;
    // The chosen mode is used here for the window's size only; the config keeps the wanted one.
    const D3DDISPLAYMODE wanted = currentMode();
    const D3DDISPLAYMODE* chosen = findBestDisplayMode(&wanted);
    const D3DDISPLAYMODE size = chosen ? *chosen : wanted;
    // Sized before it exists: some GL surfaces keep the size they were made with.
    if (window) window->setSize(static_cast<int>(size.Width), static_cast<int>(size.Height), false);
    if (!window || !window->create()) {
        showErrorBox(L"createWindow() schlug fehl");
        return false;
    }
    window->setFullscreen(!config.windowed, true);
    return true;
}

// The size limits must be settled before createWindow, which already chooses a mode by them. Each
// failure shows a message and returns false before the device counts as ready.
bool DisplayDevice::initDevice(DisplayConfig& config) {
    config_ = &config;
    buildDisplayModeList();
    if (config.autoDegrade) {
        if (config.windowed)
            limitToWorkArea();
        else
            config.maxResX = config.maxResY = kNoLimit;
    }
    if (!createWindow(config)) return false;
    // Remembers what was asked for before setMode overwrites the config with the nearest usable
    // mode.
    requestedMode_ = currentMode();
    if (const D3DDISPLAYMODE* chosen = findBestDisplayMode(&requestedMode_)) setMode(*chosen);
    if (!createBackend || !createBackend(config)) {
        showErrorBox(L"CreateDevice() schlug fehl");
        return false;
    }
    const D3DDISPLAYMODE mode = currentMode();
    config.window->setSize(static_cast<int>(mode.Width), static_cast<int>(mode.Height), false);
    config.window->setFullscreen(!config.windowed, true);
    if (!config.window->show()) {
        showErrorBox(L"showWindow() schlug fehl");
        return false;
    }
    // Set before the signal, so a listener that calls checkCooperativeLevel already finds the
    // device ready.
    deviceReady_ = true;
    onDeviceCreated.emit();
    return true;
}

// Does nothing unless a device is ready, so a second call sends no second onDeviceLost. Clearing
// needsReset_ keeps a pending retry from reaching the next device.
void DisplayDevice::releaseDevice() {
    if (!deviceReady_) return;
    onDeviceLost.emit();
    deviceReady_ = false;
    needsReset_ = false;
}

// Sends onDeviceLost first so that listeners can let go of their resources, and onDeviceReset only
// on success. After a failure the next attempt sends onDeviceLost again, so listeners must cope
// with it twice in a row.
bool DisplayDevice::resetDevice() {
    onDeviceLost.emit();
    bool worked = resetBackend ? resetBackend(*config_) : true;
    // Reached with worked false only when a resetBackend is set, since without one the reset
    // counts as done.
    if (!worked) worked = resetBackend(*config_);
    if (!worked) {
        // Stays "not reset": the next pass tries again; nobody re-creates on a dead device.
        needsReset_ = true;
        logError(L"Device reset failed twice; retrying next pass");
        return false;
    }
    needsReset_ = false;
    const D3DDISPLAYMODE mode = currentMode();
    if (config_->window) {
        config_->window->setSize(static_cast<int>(mode.Width), static_cast<int>(mode.Height), false);
        config_->window->setFullscreen(!config_->windowed, true);
    }
    onDeviceReset.emit();
    const unsigned long width = mode.Width, height = mode.Height;
    onBackBufferSizeChanged.emit(width, height);
    return true;
}

// True means this pass may draw. A pass that resets returns false even when the reset worked, and
// drawing resumes with the next one.
bool DisplayDevice::checkCooperativeLevel() {
    if (!deviceReady_) return false;
    switch (simulatedCooperation) {
    case Cooperation::Lost: return false;
    case Cooperation::NotReset:
        // Put back to Ok first, so one simulated loss causes one reset; if that fails, needsReset_
        // takes over.
        simulatedCooperation = Cooperation::Ok;
        resetDevice();
        return false;
    case Cooperation::Ok: break;
    }
    if (needsReset_) {
        resetDevice();
        return false;
    }
    return true;
}

// fullscreen is 0 for windowed, 1 for fullscreen and negative to keep the present state. A trial
// saves the config first, so that endModeTrial can go back to it.
bool DisplayDevice::changeDisplayMode(const D3DDISPLAYMODE& wanted, int fullscreen, bool trial) {
    if (!config_) return false;
    // Makes handleDisplayChange ignore the desktop message that this very change may cause.
    modeChangeInProgress_ = true;
    if (trial) {
        if (!config_->trialActive || !config_->saved) {
            config_->saved = std::make_shared<DisplayConfig>(*config_);
            // The copy also took over the saved pointer; dropping it keeps old configs from
            // chaining up.
            config_->saved->saved.reset();
        } else {
            // A second trial keeps the current (trial) mode as the one to return to.
            auto again = std::make_shared<DisplayConfig>(*config_);
            again->saved.reset();
            config_->saved = again;
        }
        config_->saved->trialActive = false;
        config_->trialActive = true;
        trialStartTick_ = tick32();
    }
    // Worked out before config_->windowed changes, because the size limits depend on the state
    // being switched to.
    const bool targetWindowed = fullscreen == 0 || (fullscreen < 0 && config_->windowed);
    if (config_->autoDegrade) {
        if (targetWindowed)
            limitToWorkArea();
        else
            config_->maxResX = config_->maxResY = kNoLimit;
    }
    requestedMode_ = wanted;
    const D3DDISPLAYMODE* best = findBestDisplayMode(&wanted);
    const D3DDISPLAYMODE chosen = best ? *best : wanted;
    bool result = false;
    // An explicit 0 or 1 resets the device even when the mode is the same. The result tells that a
    // mode was applied; a failed reset is left to checkCooperativeLevel.
    if (chosen != currentMode() || fullscreen == 0 || fullscreen == 1) {
        setMode(chosen);
        if (fullscreen == 0) config_->windowed = true;
        if (fullscreen == 1) config_->windowed = false;
        resetDevice();
        const D3DDISPLAYMODE mode = currentMode();
        onDisplayModeChanged.emit(mode);
        result = true;
    }
    if (!trial) {
        // Say 2560x1440 was wanted in a window and the work area only left room for 1920x1080:
        // listeners are told.
        if ((chosen.Width < requestedMode_.Width || chosen.Height < requestedMode_.Height) && config_->autoDegrade)
            onResolutionDegraded.emit();
    } else {
        // Started again here so that the time spent on the reset does not count against the trial.
        trialStartTick_ = tick32();
        onModeTrialStarted.emit();
    }
    modeChangeInProgress_ = false;
    return result;
}

void DisplayDevice::setAutoDegrade(bool limit, bool apply) {
    if (!config_) return;
    config_->autoDegrade = limit;
    config_->autoDegradeApply = apply;
    // In fullscreen the flags are only stored; changeDisplayMode reads autoDegrade on a later
    // switch.
    if (limit && apply && config_->windowed) {
        limitToWorkArea();
        changeDisplayMode(currentMode(), -1, false);
    }
}

void DisplayDevice::handleDisplayChange() {
    if (modeChangeInProgress_ || !config_ || !config_->autoDegrade) return;
    limitToWorkArea();
    // If the current mode is in the list and still fits, it is chosen again with score 0 and
    // nothing is reset.
    if (config_->autoDegradeApply) changeDisplayMode(currentMode(), -1, false);
}

void DisplayDevice::handleWindowMessage(HWND&, UINT& message, WPARAM&, LPARAM&) {
    if (message == WM_DISPLAYCHANGE) handleDisplayChange();
}

void DisplayDevice::updateModeTrial() {
    if (!config_ || !config_->trialActive) return;
    // Elapsed time by unsigned difference stays right when the 32-bit tick
    // counter wraps during the trial (every 49.7 days of uptime).
    const uint32_t elapsed = tick32() - trialStartTick_;
    // Once past this test elapsed is at most trialTimeMs, so the unsigned subtraction below cannot
    // wrap. With 15000 ms allowed and 4500 gone, 10.5 seconds are reported.
    if (elapsed > config_->trialTimeMs) {
        endModeTrial(false);
        return;
    }
    const float left = static_cast<float>(config_->trialTimeMs - elapsed) / 1000.0f;
    onModeTrialTick.emit(left);
}

// With keep the trial mode simply stays, as it is already in effect. Otherwise only the size,
// refresh rate, format and windowed state are taken from the saved config.
void DisplayDevice::endModeTrial(bool keep) {
    if (!config_ || !config_->trialActive) return;
    config_->trialActive = false;
    // Holds the saved config alive after the config's own reference is dropped on the next line.
    const std::shared_ptr<DisplayConfig> saved = config_->saved;
    config_->saved.reset();
    if (!keep && saved) {
        D3DDISPLAYMODE mode;
        mode.Width = static_cast<uint32_t>(saved->width);
        mode.Height = static_cast<uint32_t>(saved->height);
        mode.RefreshRate = static_cast<uint32_t>(saved->refreshRate);
        mode.Format = parseD3DFormatName(saved->format);
        // Passes 0 or 1 rather than -1, because the trial may have switched between window and
        // fullscreen.
        changeDisplayMode(mode, saved->windowed ? 0 : 1, false);
    }
    onModeTrialEnded.emit(keep);
}

void DisplayDevice::executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) {
    if (!config_) return;
    if (command.isNamed(L"D3D_getResolution")) {
        const D3DDISPLAYMODE m = currentMode();
        // The depth is given as 16 for R5G6B5 and as 32 for any other format.
        typed.reply = std::to_wstring(m.Width) + L" " + std::to_wstring(m.Height) + L" " +
                      (m.Format == D3DFMT_R5G6B5 ? L"16" : L"32");
    } else if (command.isNamed(L"D3D_setResolution")) {
        D3DDISPLAYMODE wanted;
        wanted.Width = static_cast<uint32_t>(typed.argAsInt(0));
        wanted.Height = static_cast<uint32_t>(typed.argAsInt(1));
        // No rate is given, and the score treats this value as -1, so among otherwise equal modes
        // the lowest rate wins: 60 Hz costs 610 and 75 Hz 760.
        wanted.RefreshRate = kNoLimit;
        wanted.Format = typed.argAsInt(2) == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        changeDisplayMode(wanted, -1, false);
        typed.reply = L"Auflösung wurde angepasst";
    } else if (command.isNamed(L"D3D_setFullscreen")) {
        changeDisplayMode(currentMode(), typed.argAsBool(0) ? 1 : 0, false);
        typed.reply = L"Vollbildmodus wurde angepasst";
    } else if (command.isNamed(L"D3D_setMaxScreenSize")) {
        // Takes effect at the next mode choice. With autoDegrade on, changeDisplayMode first
        // overwrites these maximums, while the minimums below are left alone.
        config_->maxResX = static_cast<uint32_t>(typed.argAsInt(0));
        config_->maxResY = static_cast<uint32_t>(typed.argAsInt(1));
        typed.reply = L"gesetzt";
    } else if (command.isNamed(L"D3D_setMinScreenSize")) {
        config_->minResX = static_cast<uint32_t>(typed.argAsInt(0));
        config_->minResY = static_cast<uint32_t>(typed.argAsInt(1));
        typed.reply = L"gesetzt";
    } else if (command.isNamed(L"D3D_autodegrade")) {
        setAutoDegrade(typed.argAsBool(0), typed.argAsBool(1));
        typed.reply = L"gesetzt";
    }
}

} // namespace Velkor
