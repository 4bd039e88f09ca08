#pragma once
// The engine started on stand-ins: a display adapter offering the modes a test
// names, fake windows, the test's clock and the recording device.

#include "DisplayAdapter.h"
#include "Engine.h"
#include "EngineConfig.h"
#include "GraphicsSystem.h"
#include "Logger.h"
#include "RecordingDevice.h"
#include "VelkorClock.h"
#include "WindowSystem.h"

#include <memory>
#include <utility>
#include <vector>

namespace TovTest {

using DisplaySizes = std::vector<std::pair<unsigned, unsigned>>;

// The adapter the engine asks from now on: these sizes as 32-bit modes at
// 60 Hz, the desktop and its work area of the size given. It stays the
// engine's until replaced.
inline Velkor::platform::FakeDisplayAdapter& useStandInAdapter(const DisplaySizes& modes, unsigned desktopWidth,
                                                               unsigned desktopHeight) {
    using namespace Velkor;
    auto adapter = std::make_unique<platform::FakeDisplayAdapter>();
    for (const auto& [width, height] : modes) {
        D3DDISPLAYMODE mode;
        mode.Width = width;
        mode.Height = height;
        mode.RefreshRate = 60;
        mode.Format = D3DFMT_X8R8G8B8;
        adapter->allModes.push_back(mode);
    }
    adapter->desktopWidth = desktopWidth;
    adapter->desktopHeight = desktopHeight;
    adapter->workWidth = static_cast<int>(desktopWidth);
    adapter->workHeight = static_cast<int>(desktopHeight);
    platform::FakeDisplayAdapter& kept = *adapter;
    platform::setDisplayAdapter(std::move(adapter));
    return kept;
}

// The engine reset, quiet, on fake windows, the clock and the recording
// device, set to start windowed at the first of the sizes it may use.
inline void prepareEngineOnRecordingDevice(Velkor::platform::FakeClock& clock, const DisplaySizes& allowedSizes) {
    using namespace Velkor;
    Logger::instance().setQuiet(true);
    platform::setWindowBackend(std::make_unique<platform::FakeWindowBackend>());
    clock.install();
    VelkorEngine::instance().resetForTests();
    GraphicsSystem::instance().useRecordingDevice(true);
    DisplayConfig& display = VelkorEngine::instance().getInitParams().display;
    display.width = allowedSizes.front().first;
    display.height = allowedSizes.front().second;
    display.windowed = true;
    display.useIncludeResList = true;
    display.includeRes = allowedSizes;
}

// Undoes prepareEngineOnRecordingDevice; the adapter stays.
inline void stopEngineOnRecordingDevice() {
    using namespace Velkor;
    VelkorEngine::instance().resetForTests();
    platform::setRenderDevice(nullptr);
    platform::FakeClock::uninstall();
    platform::setWindowBackend(nullptr);
    Logger::instance().setQuiet(false);
}

} // namespace TovTest
