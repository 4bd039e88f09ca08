// The engine's device object on the real device: with this library linked,
// the engine's first window or device call installs the graphics system, and
// everything later (fonts, GUI, game) reaches the device, display, sprite and
// texture manager through the engine.

#include "Engine.h"
#include "EngineManagers.h"
#include "GraphicsSystem.h"

namespace Velkor {

namespace {
void installGraphics() { GraphicsSystem::instance().install(VelkorEngine::instance()); }
const bool kRegistered = (D3DInterface::setBackendInstaller(&installGraphics), true);
} // namespace

platform::RenderDevice* D3DInterface::getDevice() { return GraphicsSystem::instance().device(); }
D3DXSprite& D3DInterface::getSprite() { return GraphicsSystem::instance().sprite(); }
TextureManager& D3DInterface::getTextureManager() { return GraphicsSystem::instance().textures(); }
DisplayDevice& D3DInterface::getDisplay() { return GraphicsSystem::instance().display(); }
DisplayConfig* D3DInterface::getDisplayConfig() { return getDisplay().getDisplayConfig(); }
const std::vector<D3DDISPLAYMODE>& D3DInterface::getDisplayModes() { return getDisplay().getDisplayModes(); }
uint32_t D3DInterface::getScreenWidth() { return getDisplay().getScreenWidth(); }
uint32_t D3DInterface::getScreenHeight() { return getDisplay().getScreenHeight(); }
RECT D3DInterface::getScreenRect() {
    return RECT{0, 0, static_cast<int32_t>(getScreenWidth()), static_cast<int32_t>(getScreenHeight())};
}
bool D3DInterface::isDeviceReady() { return getDisplay().isDeviceReady(); }
bool D3DInterface::changeDisplayMode(const D3DDISPLAYMODE& wanted, int fullscreen, const bool& trial) {
    return getDisplay().changeDisplayMode(wanted, fullscreen, trial);
}

} // namespace Velkor

// Named in the library's link options, so every program linking the library
// keeps this file and with it the registration above.
extern "C" const bool velkor_graphics_engine_device = Velkor::kRegistered;
