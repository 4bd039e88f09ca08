/*
 * Holds the screen quad, the ping and pong targets and the named extra targets of the post-effect
 * chain, and builds them together in create. created_ stands for the quad and the two main
 * targets, while each extra target is remade according to forward or deferred mode and holds at
 * most one use of its render pass, tracked by passAcquired.
 */
#include "PostEffectRenderer.h"

#include "DeviceFollower.h"
#include "DisplayDevice.h"
#include "PostEffect.h"
#include "RenderManager.h"
#include "RenderPass.h"

namespace Velkor {

PostEffectRenderer::PostEffectRenderer(RenderManager* manager) : manager_(manager) {
    if (followDevice(this, *manager_, &PostEffectRenderer::release, &PostEffectRenderer::onDeviceReady,
                     &PostEffectRenderer::onRenderSizeChanged, &PostEffectRenderer::onDeviceReady))
        create();
}

PostEffectRenderer::~PostEffectRenderer() {
    release();
    // release does nothing when the main set was not made, yet setDeferred can build effect
    // targets on its own, so they are released here as well.
    releaseEffectTargets();
}

void PostEffectRenderer::setEnabled(const bool& on) {
    if (on == enabled_) return;
    enabled_ = on;
    release();
    if (enabled_ && renderDeviceReady()) create();
}

void PostEffectRenderer::setDeferred(const bool& on) {
    deferred_ = on;
    rebuildEffectTargets();
}

void PostEffectRenderer::setHdrMode(const unsigned long& mode) {
    // Only bit 2 (value 4) decides the ping and pong format, so a change from 1 to 3 rebuilds
    // nothing.
    const bool changed = ((mode ^ hdrMode_) & 4u) != 0;
    hdrMode_ = mode;
    if (changed && created_) {
        release();
        create();
    }
}

void PostEffectRenderer::create() {
    // A reset signal without a ready display has no device to make them on.
    if (created_ || !enabled_ || !renderDeviceReady()) return;
    int width = 0, height = 0;
    manager_->getRenderSize(width, height);
    quad_.fill(width, height);
    if (!quadBuffer_.create(quad_)) return;
    const D3DFORMAT format = (hdrMode_ & 4u) ? D3DFMT_A16B16G16R16F : D3DFMT_A8R8G8B8;
    // A half-made set goes at once, so nothing default-pool outlives a failed creation.
    if (!ping_.create(width, height, format) || !pong_.create(width, height, format)) {
        ping_.release();
        quadBuffer_.release();
        return;
    }
    rebuildEffectTargets();
    created_ = true;
}

void PostEffectRenderer::release() {
    if (!created_) return;
    ping_.release();
    pong_.release();
    quadBuffer_.release();
    releaseEffectTargets();
    created_ = false;
}

void PostEffectRenderer::rebuildEffectTargets() {
    int width = 0, height = 0;
    manager_->getRenderSize(width, height);
    for (auto& [name, record] : effectTargets) {
        record.texture->release();
        RenderPass* pass = manager_->findRenderPass(record.passName);
        // The old use is given back before the mode is looked at, so a found pass ends up with one
        // use from this record if the target is needed and none if it is not.
        if (pass && record.passAcquired) {
            pass->releaseUse();
            record.passAcquired = false;
        }
        const bool needed = deferred_ ? record.neededDeferred != 0 : record.neededForward != 0;
        if (!needed) continue;
        if (pass && !record.passAcquired) {
            pass->acquire();
            record.passAcquired = true;
        }
        // The texture is made even when no pass of that name was found.
        if (!record.texture->exists()) record.texture->create(width, height, record.format);
    }
}

void PostEffectRenderer::releaseEffectTargets() {
    for (auto& [name, record] : effectTargets) {
        record.texture->release();
        RenderPass* pass = manager_->findRenderPass(record.passName);
        if (pass && record.passAcquired) {
            record.passAcquired = false;
            pass->releaseUse();
        }
    }
}

void PostEffectRenderer::onRenderSizeChanged(RenderManager&) {
    if (renderDeviceReady()) {
        release();
        create();
    }
    // Effects are told even without a ready device; with one, they are told after the targets were
    // remade.
    for (PostEffect* effect : activeEffects) effect->onRenderSizeChanged();
}

} // namespace Velkor
