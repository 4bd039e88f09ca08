#pragma once
// The engine's graphics: the display side, the drawing device (OpenGL, or the
// recording device when VELKOR_DEVICE=recording or asked for), the sprite
// everything draws through and the main texture manager. install() plugs it
// into the engine; the engine's first device call does that by itself.

#include "DisplayDevice.h"
#include "RenderDevice.h"
#include "Sprite.h"
#include "TextureManager.h"

#include <memory>

namespace Velkor {

class VelkorEngine;

class GraphicsSystem : public sigslot::has_slots {
public:
    static GraphicsSystem& instance();

    void install(VelkorEngine& engine);
    DisplayDevice& display() { return display_; }
    D3DXSprite& sprite() { return sprite_; }
    // The sprite set's second renderer, the batched one: it lives with the
    // effects it draws through, which hand it in here. It follows the device
    // beside the D3DX sprite; the program draws through the D3DX sprite.
    void setBatchedSprite(std::unique_ptr<BaseSprite> sprite);
    BaseSprite* batchedSprite() { return batchedSprite_.get(); }
    TextureManager& textures() { return textures_; }
    platform::RenderDevice* device() { return device_.get(); }
    // Tests: the next device made is the recording one.
    void useRecordingDevice(bool on) { recordingDevice_ = on; }

    // Clear, nothing drawn, present: what a frame of an empty program shows.
    void presentClearFrame(uint32_t argb);

private:
    GraphicsSystem();
    bool createDevice(DisplayConfig& config);
    void releaseEarlierDevice();
    bool resetDevice(DisplayConfig& config);
    void deviceLost();
    void deviceReset();
    void suspendCheck() { textureSuspendCheck().emit(); }

    DisplayDevice display_;
    std::unique_ptr<platform::RenderDevice> device_;
    D3DXSprite sprite_;
    std::unique_ptr<BaseSprite> batchedSprite_;
    TextureManager textures_;
    bool installed_ = false;
    bool recordingDevice_ = false;
};

// What the program starts with when config.cfg cannot be read or its display
// settings failed: the desktop size at 60 Hz, full screen, the four sizes.
void setStartupDisplayDefaults(DisplayConfig& config);

} // namespace Velkor
