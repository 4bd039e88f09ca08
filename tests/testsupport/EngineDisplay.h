// The engine's display started on stand-in window and adapter backends, for
// tests whose objects find their buffers or textures through it. The caller
// ends it after the test (releaseDevice), so later tests find the display as
// the process began.
#pragma once

#include "DisplayAdapter.h"
#include "DisplayDevice.h"
#include "EngineConfig.h"
#include "EngineManagers.h"
#include "EngineWindow.h"
#include "WindowSystem.h"

#include <memory>

namespace TestGL {

inline void startEngineDisplay() {
    using namespace Velkor;
    // Kept to the end of the process, past the backends they would call on.
    static auto* window = new EngineWindow();
    static auto* config = new DisplayConfig(window);
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    if (display.isDeviceReady()) return;
    auto adapter = std::make_unique<platform::FakeDisplayAdapter>();
    adapter->allModes.push_back(D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8});
    platform::setDisplayAdapter(std::move(adapter));
    platform::setWindowBackend(std::make_unique<platform::FakeWindowBackend>());
    config->skipAfterFormats = {};
    display.setConfig(config);
    display.createBackend = [](DisplayConfig&) { return true; };
    display.resetBackend = [](DisplayConfig&) { return true; };
    display.initDevice(*config);
}

} // namespace TestGL
