/*
 * Keeps a texture, a device render target and an optional depth-stencil buffer together as one
 * off-screen drawing surface. create builds them in that order and sets ready_ last; drawing then
 * goes between beginScene and endScene. Signals from the display and from the inner texture tear
 * the surface down and build it again. device_ remembers which device made the ids, and they are
 * used or destroyed only there.
 */
#include "RenderToTexture.h"

#include "DisplayDevice.h"
#include "EngineManagers.h"

namespace Velkor {

namespace {
DisplayDevice& display() { return D3DInterface::instance().getDisplay(); }
} // namespace

// The size comes from the rectangle's edges: left 10 and right 266 give a width of 256. An empty
// or reversed rectangle gives zero or less, which create refuses.
RenderToTexture::RenderToTexture(const Rectangle& rectangle, D3DFORMAT colourFormat, D3DFORMAT depthFormat,
                                 bool useDepthStencil)
    : rectangle_(rectangle), width_(rectangle.right - rectangle.left), height_(rectangle.bottom - rectangle.top),
      colourFormat_(colourFormat), depthFormat_(depthFormat), useDepthStencil_(useDepthStencil) {
    texture_.setName(L"RT_RENDER");
    texture_.canSuspend = false;
    display().onDeviceLost.connect(this, &RenderToTexture::onDeviceLost);
    display().onDeviceReset.connect(this, &RenderToTexture::onDeviceReset);
    texture_.onLost.connect(this, &RenderToTexture::onTextureLost);
    texture_.onRestored.connect(this, &RenderToTexture::onTextureRestored);
}

RenderToTexture::~RenderToTexture() { release(); }

// May be called repeatedly: the ids are zeroed at the end, so a second call finds nothing to
// destroy. If the engine's device has changed, the old ids are just forgotten, since on the new
// device they could name something else.
void RenderToTexture::releaseSurface() {
    // A scene left open would leave the device drawing into a freed target.
    if (inScene_ && device_ && device_ == platform::renderDevice()) device_->endRenderTarget();
    inScene_ = false;
    ready_ = false;
    // Only to the device that made them, and only while it is still the engine's.
    if (device_ && device_ == platform::renderDevice()) {
        if (target_) device_->destroyTexture(target_);
        if (depthStencil_) device_->destroyDepthStencil(depthStencil_);
    }
    target_ = 0;
    depthStencil_ = 0;
    device_ = nullptr;
}

// If freeing the texture raises onLost, the surface is already released there and the last call
// finds nothing left to do.
void RenderToTexture::release() {
    ready_ = false;
    texture_.freeNativeTexture(true);
    releaseSurface();
}

void RenderToTexture::onDeviceLost() { release(); }
void RenderToTexture::onDeviceReset() { create(); }

void RenderToTexture::onTextureLost(BaseTexture* texture) {
    if (texture != &texture_) return;
    releaseSurface();
}

void RenderToTexture::onTextureRestored(BaseTexture* texture) {
    if (texture != &texture_) return;
    // takeSurface overwrites the ids without freeing them, so whatever is still held must go
    // first.
    releaseSurface();
    const NativeTexturePtr* native = texture_.getNativeTexture();
    if (!native || !*native) return;
    // Only readiness is restored here; the created signal comes from create alone.
    ready_ = takeSurface();
}

bool RenderToTexture::recreate() {
    release();
    return create();
}

// The device's target and depth-stencil buffer for the inner texture's level 0.
bool RenderToTexture::takeSurface() {
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return false;
    const platform::TextureId target = device->createRenderTarget(width_, height_, createdFormat_, 1);
    if (!target) return false;
    // Stored before the depth-stencil buffer is tried, because releaseSurface needs both values to
    // destroy the target if that step fails.
    device_ = device;
    target_ = target;
    if (createdDepthFormat_ != D3DFMT_UNKNOWN) {
        depthStencil_ = device->createDepthStencil(width_, height_, createdDepthFormat_);
        if (!depthStencil_) {
            releaseSurface();
            return false;
        }
    }
    return true;
}

bool RenderToTexture::create() {
    release();
    platform::RenderDevice* device = platform::renderDevice();
    if (!device || width_ <= 0 || height_ <= 0) return false;
    D3DFORMAT format = colourFormat_;
    // An unknown colour format falls back to the current display mode's, and to X8R8G8B8 if that
    // is unknown too.
    if (format == D3DFMT_UNKNOWN) format = display().currentMode().Format;
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_X8R8G8B8;
    createdFormat_ = format;
    if (!texture_.createEmpty(static_cast<unsigned>(width_), static_cast<unsigned>(height_), 1, USAGE_RENDERTARGET,
                              format, POOL_DEFAULT))
        return false;
    viewport_ = Viewport();
    viewport_.x = rectangle_.left;
    viewport_.y = rectangle_.top;
    viewport_.width = width_;
    viewport_.height = height_;
    const NativeTexturePtr* native = texture_.getNativeTexture();
    if (!native || !*native) return false;
    createdDepthFormat_ = D3DFMT_UNKNOWN;
    // Left at D3DFMT_UNKNOWN, this tells takeSurface to make no depth-stencil buffer.
    if (useDepthStencil_) createdDepthFormat_ = depthFormat_ != D3DFMT_UNKNOWN ? depthFormat_ : D3DFMT_D24S8;
    if (!takeSurface()) return false;
    // Set before the signal, so a listener can call beginScene straight away.
    ready_ = true;
    created.emit(*this);
    return true;
}

// Scenes do not nest: a second call before endScene returns false and leaves the first one open. A
// target made on a device that is no longer the engine's is refused as well.
bool RenderToTexture::beginScene() {
    if (!ready_ || inScene_ || device_ != platform::renderDevice()) return false;
    inScene_ = device_->beginRenderTarget(target_, depthStencil_, viewport_.x, viewport_.y, viewport_.width,
                                          viewport_.height);
    return inScene_;
}

bool RenderToTexture::endScene() {
    // Losing the device or texture in mid-scene already closes the scene in releaseSurface, so the
    // caller's endScene then returns false without touching the cleared device_.
    if (!ready_ || !inScene_) return false;
    device_->endRenderTarget();
    inScene_ = false;
    return true;
}

} // namespace Velkor
