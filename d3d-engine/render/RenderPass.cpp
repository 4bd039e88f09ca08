/*
 * Keeps a pass's off-screen targets in step with its user count, its quality and the device. The
 * first user and the device's reset or created signal lead to createTargets; the last release, a
 * lost device and the destructor lead to releaseTargets. A quality change runs both in turn.
 * created_ marks a finished set, so repeated requests do no work.
 */
#include "RenderPass.h"

#include "DisplayDevice.h"

#include <algorithm>

namespace Velkor {

void RenderPass::acquire() {
    // The count rises before the hook runs, because createTargets does nothing while it is 0.
    if (++activeUsers_ == 1) onFirstUser();
}

void RenderPass::releaseUse() {
    // An extra release is ignored. At -1 the next acquire would reach 0, not 1, and create
    // nothing.
    if (activeUsers_ == 0) return;
    if (--activeUsers_ == 0) onLastUserGone();
}

TargetPass::TargetPass(const std::wstring& name, MyQuality quality) : RenderPass(name), quality_(quality) {
    renderDisplay().onDeviceLost.connect(this, &TargetPass::deviceLost);
    renderDisplay().onDeviceReset.connect(this, &TargetPass::deviceReset);
    renderDisplay().onDeviceCreated.connect(this, &TargetPass::deviceReset);
}

TargetPass::~TargetPass() { releaseTargets(); }

void TargetPass::changeQuality(MyQuality quality) {
    quality_ = quality;
    // Without users this only stores the level, and the first acquire creates at it.
    releaseTargets();
    createTargets();
}

void TargetPass::createTargets() {
    if (created_ || getActiveRefCount() == 0) return;
    // Without a device there is nothing to fail: the created signal's reset brings them.
    if (quality_ != MyQuality::OFF && !renderDeviceReady()) return;
    while (!tryCreate()) {
        // A failed try can leave some textures behind, and the next try would append to them. The
        // lowered quality stays after success, so a later device reset starts from it.
        releaseTargets();
        quality_ = lowerQuality(quality_);
    }
}

bool TargetPass::tryCreate() {
    if (quality_ == MyQuality::OFF) {
        // OFF counts as created with no textures, which ends the retry loop.
        created_ = true;
        return true;
    }
    const int size = targetSize();
    for (int i = 0; i < textureCount(); ++i) {
        auto texture = std::make_unique<TargetTexture>();
        if (!texture->create(size, size, targetFormat(), 0)) return false;
        textures_.push_back(std::move(texture));
    }
    if (!depthStencil_.create(size, size, D3DFMT_D24X8)) return false;
    viewport_ = PassViewport{0, 0, size, size, 0.0f, 1.0f};
    created_ = true;
    return true;
}

void TargetPass::releaseTargets() {
    textures_.clear();
    depthStencil_.release();
    created_ = false;
}

int RenderPassShadow::targetSize() const {
    switch (getQuality()) {
    case MyQuality::MED: return 2048;
    case MyQuality::HIGH: return 4096;
    default: return 1024;
    }
}

int waterTargetSize(unsigned backWidth, unsigned backHeight, MyQuality quality) {
    const unsigned longest = std::max(backWidth, backHeight);
    unsigned size = 1024;
    switch (quality) {
    case MyQuality::LOW: size = longest / 4; break;
    case MyQuality::MED: size = longest / 2; break;
    case MyQuality::HIGH: size = longest; break;
    default: break;
    }
    if (size == 0) size = 1;
    unsigned power = 1;
    while (power < size) power <<= 1;
    // Rounded up to a power of two: a 1920x1080 back buffer at MED gives 960, then 1024; at HIGH
    // it gives 1920, then 2048.
    return static_cast<int>(power);
}

int RenderPassWater::targetSize() const { return waterTargetSize(renderBackBufferWidth(), renderBackBufferHeight(), getQuality()); }
int RenderPassReflection::targetSize() const {
    return waterTargetSize(renderBackBufferWidth(), renderBackBufferHeight(), getQuality());
}

} // namespace Velkor
