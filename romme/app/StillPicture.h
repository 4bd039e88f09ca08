#pragma once
// What lies still under the moving cards, kept in a target of the screen's
// size: while it stays the same, a frame copies it (one opaque quad, texel
// for pixel) instead of drawing the background and the table again.

#include "RenderDevice.h"
#include "sigslot.h"

#include <cstdint>
#include <functional>

class StillPicture : public sigslot::has_slots {
public:
    StillPicture();
    ~StillPicture() override;
    StillPicture(const StillPicture&) = delete;
    StillPicture& operator=(const StillPicture&) = delete;

    // Puts what draw paints (over every pixel of the screen) onto the back
    // buffer: from the target when it holds the same, else drawn; into the
    // target first when the part was the same in the frame before, so a part
    // that changes from frame to frame is not drawn twice. A frame drawn only
    // where it changed draws a changed part there rather than whole into the
    // target. Not while the device signs.
    void show(Velkor::platform::RenderDevice& device, const std::function<void()>& draw, bool drawingArea);
    // How often the target was shown, and how often it was drawn anew.
    uint64_t copies() const { return copies_; }
    uint64_t redraws() const { return redraws_; }

private:
    bool makeTarget(Velkor::platform::RenderDevice& device);
    void release();
    Velkor::platform::RenderDevice* device_ = nullptr;
    Velkor::platform::TextureId target_ = 0;
    int width_ = 0, height_ = 0;
    // The signature of what the target holds, and of the part in the frame before.
    uint64_t held_ = 0, signedBefore_ = 0;
    bool holds_ = false;
    uint64_t copies_ = 0, redraws_ = 0;
};
