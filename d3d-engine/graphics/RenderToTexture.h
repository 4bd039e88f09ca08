#pragma once
// Drawing into an off-screen target instead of the back buffer: a render
// target texture named "RT_RENDER" of the rectangle's size, its device
// surface, an optional depth-stencil buffer and a viewport at the rectangle's
// corner. The resources follow the device (gone on loss, made again on reset
// without the owner's help) and the inner texture (its surface goes with it
// and is taken again when it comes back).

#include "D3DTypes.h"
#include "RenderDevice.h"
#include "Texture.h"
#include "sigslot.h"

#include <string>

namespace Velkor {

class RenderToTexture : public sigslot::has_slots {
public:
    struct Rectangle {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    struct Viewport {
        int x = 0, y = 0, width = 0, height = 0;
        float minZ = 0, maxZ = 1;
    };

    // A colour format of 0 takes the back buffer's, a depth format of 0 D24S8.
    // Makes nothing yet: the owner calls recreate.
    RenderToTexture(const Rectangle& rectangle, D3DFORMAT colourFormat, D3DFORMAT depthFormat, bool useDepthStencil);
    ~RenderToTexture() override;
    RenderToTexture(const RenderToTexture&) = delete;
    RenderToTexture& operator=(const RenderToTexture&) = delete;

    // Releases whatever exists, then creates.
    bool recreate();
    // Target, viewport and depth-stencil buffer; ready and the created signal
    // when all exist.
    bool create();
    void onDeviceLost();
    void onDeviceReset();
    void onTextureLost(BaseTexture* texture);
    void onTextureRestored(BaseTexture* texture);

    // Until endScene, clears and draws land in the target; false (nothing
    // bound) when not ready.
    bool beginScene();
    bool endScene();
    bool isReady() const { return ready_; }

    // The rendered image: the target, for reading back.
    platform::TextureId getSurface() const { return target_; }
    const std::wstring& getName() const { return texture_.getName(); }
    Texture2D& texture() { return texture_; }
    const Viewport& viewport() const { return viewport_; }
    D3DFORMAT colourFormat() const { return createdFormat_; }
    D3DFORMAT depthFormat() const { return createdDepthFormat_; }

    sigslot::signal1<RenderToTexture&> created;

private:
    void release();
    void releaseSurface();
    bool takeSurface();
    Rectangle rectangle_;
    int width_, height_;
    D3DFORMAT colourFormat_, depthFormat_;
    bool useDepthStencil_;
    Texture2D texture_;
    platform::RenderDevice* device_ = nullptr;
    platform::TextureId target_ = 0;
    uint32_t depthStencil_ = 0;
    D3DFORMAT createdFormat_ = D3DFMT_UNKNOWN, createdDepthFormat_ = D3DFMT_UNKNOWN;
    Viewport viewport_;
    bool ready_ = false;
    bool inScene_ = false;
};

} // namespace Velkor
