#pragma once
// How a renderer follows the device's life: its targets go when the device is
// lost, come back on reset and when the render size changes, and are made as
// soon as a device exists.

#include "DeviceResources.h"
#include "DisplayDevice.h"
#include "RenderManager.h"

namespace Velkor {

// Connects the renderer's handlers. True when the device is ready now (the
// caller makes its targets at once); otherwise `created` runs once it is.
template <class Renderer>
bool followDevice(Renderer* renderer, RenderManager& manager, void (Renderer::*lost)(), void (Renderer::*reset)(),
                  void (Renderer::*resized)(RenderManager&), void (Renderer::*created)()) {
    DisplayDevice& display = renderDisplay();
    display.onDeviceLost.connect(renderer, lost);
    display.onDeviceReset.connect(renderer, reset);
    manager.onRenderSizeChanged.connect(renderer, resized);
    if (renderDeviceReady()) return true;
    display.onDeviceCreated.connect(renderer, created);
    return false;
}

} // namespace Velkor
