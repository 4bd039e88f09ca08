/*
 * Connects the engine, the display side and the drawing device. The engine calls the functions
 * handed over by install, which go to the display; the display calls back into createDevice and
 * resetDevice for the real work. Its lost and reset signals come back here and are passed on to
 * the sprite and the texture signals. The device is owned here, while the platform layer keeps
 * only a plain pointer to it, which has to be withdrawn before the device is destroyed.
 */
#include "GraphicsSystem.h"

#include "DirectInputInterface.h"
#include "DisplayAdapter.h"
#include "Engine.h"
#include "EngineConfig.h"
#include "EngineManagers.h"
#include "EngineWindow.h"
#include "Logger.h"
#include "RecordingDevice.h"

#include <cstdlib>
#include <cstring>

namespace Velkor {

GraphicsSystem& GraphicsSystem::instance() {
    static GraphicsSystem graphics;
    return graphics;
}

// The two functions and the signal connections hold this object's address, which stays valid
// because instance() keeps one static object that is never moved.
GraphicsSystem::GraphicsSystem() {
    display_.createBackend = [this](DisplayConfig& config) { return createDevice(config); };
    display_.resetBackend = [this](DisplayConfig& config) { return resetDevice(config); };
    display_.onDeviceLost.connect(this, &GraphicsSystem::deviceLost);
    display_.onDeviceReset.connect(this, &GraphicsSystem::deviceReset);
    display_.onBackBufferSizeChanged.connect(&DirectInputInterface::instance(),
                                             &DirectInputInterface::onBackBufferSizeChanged);
}

void GraphicsSystem::install(VelkorEngine& engine) {
    // A second call must change nothing, or the engine's signals would be connected twice and each
    // suspend check would run twice.
    if (installed_) return;
    installed_ = true;
    D3DInterface::Backend backend;
    backend.createWindow = [this](DisplayConfig& config) {
        releaseEarlierDevice();
        return display_.createWindow(config);
    };
    backend.initDevice = [this, &engine](DisplayConfig& config) {
        // Texture suspension switches hold from the first texture on.
        applyTextureSuspendSettings(engine.getInitParams().textures);
        return display_.initDevice(config);
    };
    backend.checkCooperativeLevel = [this] { return display_.checkCooperativeLevel(); };
    backend.updateModeTrial = [this] { display_.updateModeTrial(); };
    D3DInterface::instance().setBackend(std::move(backend));
    engine.onSuspendCheck.connect(this, &GraphicsSystem::suspendCheck);
    engine.onWindowMessage.connect(&display_, &DisplayDevice::handleWindowMessage);
}

// A device an earlier run in this process left goes before the window is used
// anew, while its window and context are still the ones it was made on: the
// intro's pictures may make the window anew under a context still current on
// it. Its holders let go first, so that nothing takes a later device at the
// same address for this one.
void GraphicsSystem::releaseEarlierDevice() {
    if (!device_) return;
    deviceLost();
    if (batchedSprite_) batchedSprite_->OnLostDevice();
    // Withdraws the global pointer only if it still names this device, so a device registered by
    // someone else stays. It has to happen before the reset below frees the object.
    if (platform::renderDevice() == device_.get()) platform::setRenderDevice(nullptr);
    device_.reset();
}

bool GraphicsSystem::createDevice(DisplayConfig& config) {
    // Any interval except this one value turns vsync on. resetDevice repeats the test, so both
    // must change together.
    const bool vsync = config.presentationInterval != 0x80000000u;
    const char* kind = std::getenv("VELKOR_DEVICE");
    if (recordingDevice_ || (kind && std::strcmp(kind, "recording") == 0)) {
        auto recording = std::make_unique<platform::RecordingDevice>();
        recording->backWidth = config.width;
        recording->backHeight = config.height;
        device_ = std::move(recording);
    } else {
        device_ = platform::createGLDevice(config.window ? config.window->getHandle() : nullptr, vsync,
                                           multisampleSamplesOf(config.multiSampleType));
    }
    if (!device_) return false;
    // The config now holds the multisampling really granted, not the amount asked for, so later
    // readers of it see what the device can do.
    settleMultisample(config, device_->multisampleSamples());
    device_->reset(config.width, config.height, vsync);
    // Published before the sprites are told, so that a sprite looking up the engine's device in
    // OnCreateDevice finds the new one.
    platform::setRenderDevice(device_.get());
    sprite_.OnCreateDevice();
    if (batchedSprite_) batchedSprite_->OnCreateDevice();
    return true;
}

// Takes ownership and destroys any sprite handed in earlier; null just removes it. Without a
// device nothing is started here, and createDevice does it later.
void GraphicsSystem::setBatchedSprite(std::unique_ptr<BaseSprite> sprite) {
    batchedSprite_ = std::move(sprite);
    // Handed in after the device exists: it starts on that device.
    if (batchedSprite_ && device_ && platform::renderDevice() == device_.get()) batchedSprite_->OnCreateDevice();
}

bool GraphicsSystem::resetDevice(DisplayConfig& config) {
    if (!device_) return false;
    return device_->reset(config.width, config.height, config.presentationInterval != 0x80000000u);
}

void GraphicsSystem::deviceLost() {
    sprite_.OnLostDevice();
    textureDeviceLost().emit();
}

// Restores the sprite before the texture holders are signalled, then asks the engine for a new
// frame.
void GraphicsSystem::deviceReset() {
    sprite_.OnResetDevice();
    textureDeviceReset().emit();
    VelkorEngine::instance().requestRedraw();
}

void GraphicsSystem::presentClearFrame(uint32_t argb) {
    if (!device_) return;
    device_->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER | platform::CLEAR_STENCIL, argb, 1.0f, 0);
    device_->present();
}

void setStartupDisplayDefaults(DisplayConfig& config) {
    // Puts every field back to its default and keeps only the window, which is read before the
    // assignment overwrites the config.
    config = DisplayConfig(config.window);
    uint32_t width = 0, height = 0;
    platform::displayAdapter().desktopSize(width, height);
    config.width = static_cast<int>(width);
    config.height = static_cast<int>(height);
    config.refreshRate = 60;
    config.format = L"D3DFMT_X8R8G8B8";
    config.windowed = false;
    config.useLargerRes = false;
    config.useIncludeResList = true;
    config.includeRes = {{1024, 768}, {1280, 720}, {1680, 1050}, {1920, 1080}};
    config.searchFormats = {L"D3DFMT_X8R8G8B8", L"D3DFMT_A8R8G8B8"};
}

} // namespace Velkor
