#pragma once
// What lies still under the moving cards, kept by the device as a copy of the
// back buffer: while it stays the same, a frame copies it back instead of
// drawing the background and the table again.

#include "RenderDevice.h"

#include <cstdint>
#include <functional>

class StillPicture {
public:
    // Puts what draw paints (over every pixel of the screen) onto the back
    // buffer: the kept copy when it shows the same, else drawn; a whole frame
    // keeps what it drew when the part was the same in the frame before (a
    // part that changes from frame to frame is not copied for nothing). Not
    // while the device signs.
    void show(Velkor::platform::RenderDevice& device, const std::function<void()>& draw, bool drawingArea);
    // How often the kept copy was shown, and how often one was taken.
    uint64_t copies() const { return copies_; }
    uint64_t keeps() const { return keeps_; }

private:
    // The signature of what the device keeps, and of the part in the frame before.
    uint64_t kept_ = 0, signedBefore_ = 0;
    bool holding_ = false;
    uint64_t copies_ = 0, keeps_ = 0;
};
