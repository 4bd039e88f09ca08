/*
 * Keeps one full-screen colour target in step with the device, the render size and the HDR mode,
 * and moves pass uses between a forward and a deferred list. Device and size signals lead to
 * releaseTarget and createTarget, with targetCreated_ recording whether a target exists.
 */
#include "ForwardRenderer.h"

#include "DeviceFollower.h"
#include "DisplayDevice.h"
#include "RenderManager.h"
#include "RenderPass.h"

#include <algorithm>

namespace Velkor {

ForwardRenderer::ForwardRenderer(RenderManager* manager) : manager_(manager) {
    if (followDevice(this, *manager_, &ForwardRenderer::onDeviceLost, &ForwardRenderer::createTarget,
                     &ForwardRenderer::onRenderSizeChanged, &ForwardRenderer::createTarget))
        createTarget();
}

ForwardRenderer::~ForwardRenderer() { releaseTarget(); }

void ForwardRenderer::setHdrMode(const unsigned long& mode) {
    // Only bit 0 picks floating point: going from mode 1 to 3 keeps the target, going from 1 to 4
    // remakes it.
    const bool changed = ((mode ^ hdrMode_) & 1u) != 0;
    hdrMode_ = mode;
    if (changed && targetCreated_) {
        releaseTarget();
        createTarget();
    }
}

void ForwardRenderer::setDeferred(const bool& on) {
    const bool changed = on != deferred_;
    deferred_ = on;
    if (!changed) return;
    // The new list is acquired before the old one is released, so a pass on both lists does not
    // drop to zero uses in between.
    for (RenderPass* pass : on ? deferredPasses : forwardPasses) pass->acquire();
    for (RenderPass* pass : on ? forwardPasses : deferredPasses) pass->releaseUse();
}

void ForwardRenderer::clearPassList(const int& which) {
    std::vector<RenderPass*>& list = which == 0 ? forwardPasses : deferredPasses;
    // List 0 is in force while deferred_ is false, list 1 while it is true; the other list has no
    // uses to give back.
    const bool inForce = (which == 0) != deferred_;
    while (!list.empty()) {
        RenderPass* pass = list.front();
        for (size_t i = list.size(); i-- > 0;)
            if (list[i] == pass) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        if (inForce) pass->releaseUse();
    }
}

void ForwardRenderer::createTarget() {
    // A reset signal without a ready display has no device to make it on.
    if (targetCreated_ || !targetEnabled || !renderDeviceReady()) return;
    int width = 0, height = 0;
    manager_->getRenderSize(width, height);
    const D3DFORMAT format = (hdrMode_ & 1u)   ? D3DFMT_A16B16G16R16F
                             : targetHasAlpha ? D3DFMT_A8R8G8B8
                                              : D3DFMT_X8R8G8B8;
    targetCreated_ = color_.create(width, height, format);
}

void ForwardRenderer::releaseTarget() {
    color_.release();
    targetCreated_ = false;
}

void ForwardRenderer::onDeviceLost() { releaseTarget(); }

void ForwardRenderer::onRenderSizeChanged(RenderManager&) {
    if (!renderDeviceReady()) return;
    releaseTarget();
    createTarget();
}

} // namespace Velkor
