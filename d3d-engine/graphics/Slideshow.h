#pragma once
// The branding slideshow: every JPEG and PNG of a folder full-screen, each
// fading in from black, staying and fading out; a click or key skips ahead.
// The fade follows a colour moving through waypoints.

#include "D3DXMath.h"
#include "sigslot.h"

#include <string>
#include <vector>

namespace Velkor {

class D3DXSprite;
class DisplayDevice;

// A colour through waypoints over float time (milliseconds here).
class MultiInterpolation {
public:
    struct Waypoint {
        D3DXCOLOR colour;
        float duration; // of the segment from this waypoint to the next
    };

    void addWaypoint(const D3DXCOLOR& colour, const float& duration, const bool& append);
    void updateTotal();
    int findSegment(float& localProgress, const float& time) const;
    void setTime(const float& time);
    void setTimeInSegment(const int& segment, const float& localProgress);
    // 0 nothing done, 1 colour changed, 3 colour changed and an end reached.
    int advance(const float& step);

    const D3DXCOLOR& colour() const { return value_; }
    float time() const { return time_; }
    float total() const { return total_; }

    sigslot::signal1<MultiInterpolation&> onReachedEnd;
    sigslot::signal1<MultiInterpolation&> onReachedStart;
    sigslot::signal2<MultiInterpolation&, const float&> onOvershotEnd;
    sigslot::signal2<MultiInterpolation&, const float&> onOvershotStart;
    sigslot::signal1<MultiInterpolation&> onChanged;

private:
    void setRange(const D3DXCOLOR& start, const D3DXCOLOR& end, float progress);

    float total_ = 0;
    float time_ = 0;
    std::vector<Waypoint> waypoints_;
    D3DXCOLOR value_;
    bool dirty_ = true;
};

// One image's fade: black, white after fadeIn, white until total - fadeOut, black at total.
class SlideFade {
public:
    SlideFade(unsigned totalMs, unsigned fadeInMs, unsigned fadeOutMs);
    void restart() { curve_.setTime(0); }
    void advance(float ms) { curve_.advance(ms); }
    // A click or a key: the fade-in jumps to the mirrored point of the fade-out, the hold to its start.
    void skip();
    bool done() const { return curve_.time() >= curve_.total(); }
    float brightness() const { return curve_.colour().r; }
    float time() const { return curve_.time(); }
    // ARGB of the tint, each channel clamped, scaled and rounded.
    uint32_t tint() const;

private:
    MultiInterpolation curve_;
};

// The image names of a folder: "*.jpg" then "*.png" through the file layer,
// sorted by their characters (upper case first). Archive and disk hits both count.
std::vector<std::wstring> slideshowImages(const std::wstring& folder);

// Shows the images; returns false when the window was closed during it (the
// quit message is posted again for the main loop).
bool playSlideshow(const std::wstring& folder, unsigned totalMs, unsigned fadeInMs, unsigned fadeOutMs,
                   D3DXSprite& sprite, DisplayDevice* display);
// The same through the engine's device, display and sprite.
bool playSlideshow(const std::wstring& folder, unsigned totalMs, unsigned fadeInMs, unsigned fadeOutMs);

} // namespace Velkor
