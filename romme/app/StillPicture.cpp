#include "StillPicture.h"

#include "DisplayDevice.h"
#include "EngineManagers.h"

using namespace Velkor;

StillPicture::StillPicture() { D3DInterface::instance().getDisplay().onDeviceLost.connect(this, &StillPicture::release); }

StillPicture::~StillPicture() { release(); }

void StillPicture::release() {
    // A target of a device no longer in use went with it.
    if (target_ && device_ == platform::renderDevice()) device_->destroyTexture(target_);
    target_ = 0;
    device_ = nullptr;
    holds_ = false;
}

bool StillPicture::makeTarget(platform::RenderDevice& device) {
    if (target_ && device_ == &device && width_ == device.width() && height_ == device.height()) return true;
    release();
    width_ = device.width();
    height_ = device.height();
    // Without alpha, as the back buffer: the copy covers what is below.
    target_ = device.createRenderTarget(width_, height_, D3DFMT_X8R8G8B8, 1);
    device_ = &device;
    return target_ != 0;
}

void StillPicture::show(platform::RenderDevice& device, const std::function<void()>& draw, bool drawingArea) {
    device.beginSignature();
    draw();
    const uint64_t signature = device.endSignature();
    const bool held = holds_ && signature == held_ && target_ && device_ == &device && width_ == device.width() &&
                      height_ == device.height();
    if (!held) {
        const bool steady = signature == signedBefore_;
        signedBefore_ = signature;
        holds_ = false;
        if (drawingArea || !steady || !device.canRenderToTexture() || !makeTarget(device) ||
            !device.beginRenderTarget(target_, 0, 0, 0, width_, height_)) {
            draw();
            return;
        }
        draw();
        device.endRenderTarget();
        held_ = signature;
        holds_ = true;
        ++redraws_;
    }
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const platform::QuadVertex corners[4] = {
        {0, 0, 0, 0, 0xFFFFFFFFu}, {w, 0, 1, 0, 0xFFFFFFFFu}, {w, h, 1, 1, 0xFFFFFFFFu}, {0, h, 0, 1, 0xFFFFFFFFu}};
    device.drawQuads(target_, corners, 1);
    ++copies_;
}
