/*
 * Holds the engine's start-up settings as plain records with usable defaults, so a freshly built
 * record is complete before any XML is read. Each settings record reads and writes its own XML
 * section, and EngineInitParams gathers them under one pair of calls. The display and input
 * records point to the same engine window, handed down through the EngineInitParams constructor.
 */
#pragma once
// The engine's config.cfg sections: display (D3DINITPARAMS), volume
// (SOUNDINITPARAMS), input (DINPUTINITPARAMS) and texture suspension
// (TEXINITPARAMS), and the start-up record that holds them.

#include "sigslot.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velkor {

// Forward declarations suffice because the records hold only pointers and references to these
// types.
class EngineWindow;
class XMLNode;

struct DisplayConfig {
    explicit DisplayConfig(EngineWindow* engineWindow) : window(engineWindow) {}
    bool readFromXml(const XMLNode& section);
    bool writeToXml(XMLNode& section) const;

    // Not owned: no destructor here frees it, and a copied record points to the same window.
    // D3DInterface::createWindow takes its window from here and, in its built-in path, returns
    // false when it is null.
    EngineWindow* window;
    int width = 1024;
    int height = 768;
    int refreshRate = 0;
    std::wstring format = L"D3DFMT_X8R8G8B8";
    // The window code uses the opposite sense: createWindow passes !windowed to setFullscreen.
    bool windowed = true;
    std::vector<std::wstring> searchFormats{L"D3DFMT_X8R8G8B8"};
    // Once one of these contributed modes, later formats are not searched.
    std::vector<std::wstring> skipAfterFormats{L"D3DFMT_X8R8G8B8", L"D3DFMT_R5G6B5"};
    bool useLargerRes = false;
    bool useIncludeResList = false;
    bool useExcludeResList = false;
    std::vector<std::pair<unsigned, unsigned>> includeRes;
    std::vector<std::pair<unsigned, unsigned>> excludeRes;
    // Presentation parameters beside windowed.
    unsigned backBufferCount = 1;
    unsigned swapEffect = 1;           // discard
    uint32_t presentationInterval = 0x80000000u; // immediate
    unsigned presentFlags = 0;
    bool enableAutoDepthStencil = true;
    std::wstring autoDepthStencilFormat = L"D3DFMT_D24S8";
    int multiSampleType = 0;
    unsigned multiSampleQuality = 0;
    // Allowed mode sizes; 0xFFFFFFFF means no limit.
    uint32_t minResX = 0, minResY = 0;
    // Together with the zero minimums above, the defaults leave the mode size unrestricted.
    uint32_t maxResX = 0xFFFFFFFFu, maxResY = 0xFFFFFFFFu;
    bool autoDegrade = false;
    bool autoDegradeApply = false;
    unsigned trialTimeMs = 15000;
};

struct SoundConfig {
    bool readFromXml(const XMLNode& section);
    bool writeToXml(XMLNode& section) const;
    double soundVolume = 1.0;
    double musicVolume = 1.0;
    unsigned maxBuffersPerSample = 20;
};

struct InputConfig {
    explicit InputConfig(EngineWindow* engineWindow) : window(engineWindow) {}
    bool readFromXml(const XMLNode& section);
    bool writeToXml(XMLNode& section) const;

    EngineWindow* window;
    bool bufferedKeyboard = false;
    bool bufferedMouse = false;
    int maxPollRateKeyboard = 20;
    int maxPollRateMouse = 20;
    int keyRepeatDelay = 500;
    int keyRepeatRate = 200;
    bool useWinApi = false;
    bool scanDoubleClicks = true;
    bool useHardwareCursor = false;
    float mouseSensitivity = 1.0f;
    int swapMouse = -1;
};

struct TextureSuspendSettings {
    bool readFromXml(const XMLNode& section);
    bool writeToXml(XMLNode& section) const;
    bool suspendOnCreate = false;
    bool suspendOnLoad = false;
    bool overrideAutoSuspend = false;
    uint32_t overrideAutoSuspendTime = 5000;
    uint32_t actualTickCount = 0xFFFFFFFFu;
};

struct EngineInitParams {
    explicit EngineInitParams(EngineWindow* engineWindow) : display(engineWindow), input(engineWindow) {}
    bool readFromXml(const XMLNode& engineParams);
    bool writeToXml(XMLNode& engineParams) const;

    // Both signals pass a bool by reference, so handlers share the emitter's variable: a handler
    // can change it, and one called later sees that change.
    sigslot::signal1<bool&> onInit;
    sigslot::signal1<bool&> onInitDone;
    DisplayConfig display;
    SoundConfig sound;
    InputConfig input;
    TextureSuspendSettings textures;
};

} // namespace Velkor
