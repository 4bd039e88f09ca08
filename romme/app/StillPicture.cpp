/*
 * Runs draw once under the device's signing to get a signature, then shows the kept copy or runs
 * draw again for real, so draw must paint the same both times.
 */
#include "StillPicture.h"

using namespace Velkor;

void StillPicture::show(platform::RenderDevice& device, const std::function<void()>& draw, bool drawingArea) {
    device.beginSignature();
    draw();
    const uint64_t signature = device.endSignature();
    // The device drops its copy when the back buffer changes size.
    if (holding_ && signature == kept_ && device.showKeptPicture()) {
        ++copies_;
        return;
    }
    const bool steady = signature == signedBefore_;
    signedBefore_ = signature;
    draw();
    holding_ = !drawingArea && steady && device.keepPicture();
    if (holding_) {
        kept_ = signature;
        ++keeps_;
    }
}
