/*
 * Plays a folder's images one after another, each tinted by a brightness curve that runs over
 * elapsed milliseconds. MultiInterpolation maps a time to a segment between two colour waypoints
 * and signals changes; SlideFade builds a four-waypoint curve on it and turns the colour into a
 * sprite tint. The playing loop handles either one window message or one frame per pass, then
 * advances the fade by the measured time until it reaches the curve's total. A skip only moves the
 * time, and the following advance brings the colour up to date.
 */
#include "Slideshow.h"

#include "EngineManagers.h"

#include "DisplayDevice.h"
#include "Files.h"
#include "RenderDevice.h"
#include "Sprite.h"
#include "Texture.h"
#include "VelkorClock.h"
#include "WindowSystem.h"

#include <algorithm>

namespace Velkor {

// When appending, the duration belongs to the segment that ends at the new waypoint, so it is
// stored in the previous one and ignored for the very first. When inserting in front, it is the
// new waypoint's own segment to the old first one.
void MultiInterpolation::addWaypoint(const D3DXCOLOR& colour, const float& duration, const bool& append) {
    if (append) {
        waypoints_.push_back(Waypoint{colour, 0});
        if (waypoints_.size() >= 2) waypoints_[waypoints_.size() - 2].duration = duration;
    } else {
        waypoints_.insert(waypoints_.begin(), Waypoint{colour, duration});
    }
    updateTotal();
}

// The last waypoint's duration is left out, since no segment follows it.
void MultiInterpolation::updateTotal() {
    total_ = 0;
    for (size_t i = 0; i + 1 < waypoints_.size(); ++i) total_ += waypoints_[i].duration;
}

int MultiInterpolation::findSegment(float& local, const float& time) const {
    if (waypoints_.size() < 2) {
        local = 0;
        return 0;
    }
    float sum = 0;
    for (size_t i = 0; i + 1 < waypoints_.size(); ++i) {
        const float d = waypoints_[i].duration;
        // The half-open range gives a boundary time to the later segment and can't match a segment
        // of zero length, so the division below never sees a zero duration.
        if (sum <= time && time < sum + d) {
            local = (time - sum) / d;
            return static_cast<int>(i);
        }
        sum += d;
    }
    // Times at or past the end land here and give the last segment at full progress, hence the
    // last waypoint's colour.
    local = 1;
    return static_cast<int>(waypoints_.size()) - 2;
}

void MultiInterpolation::setRange(const D3DXCOLOR& start, const D3DXCOLOR& end, float progress) {
    const float p = std::clamp(progress, 0.0f, 1.0f);
    value_ = D3DXCOLOR(start.r + (end.r - start.r) * p, start.g + (end.g - start.g) * p, start.b + (end.b - start.b) * p,
                       start.a + (end.a - start.a) * p);
}

void MultiInterpolation::setTime(const float& t) {
    const float old = time_;
    time_ = std::clamp(t, 0.0f, total_);
    float local = 0;
    const int segment = findSegment(local, time_);
    if (waypoints_.size() >= 2) {
        setRange(waypoints_[segment].colour, waypoints_[segment + 1].colour, local);
        // The signal fires only if the clamped time really moved, though the colour is recomputed
        // either way.
        if (time_ != old) onChanged.emit(*this);
    }
    dirty_ = true;
}

// Sets the time without touching the colour or sending signals; the dirty flag makes the next
// advance do both, even for a step of zero. A segment out of range means the end of the curve.
void MultiInterpolation::setTimeInSegment(const int& segment, const float& local) {
    float t = 0;
    if (segment < 0 || static_cast<size_t>(segment) + 1 >= waypoints_.size()) {
        t = total_;
    } else {
        for (int i = 0; i < segment; ++i) t += waypoints_[i].duration;
        t += local * waypoints_[segment].duration;
    }
    time_ = t;
    dirty_ = true;
}

int MultiInterpolation::advance(const float& step) {
    const float unclamped = time_ + step;
    const float old = time_;
    time_ = std::clamp(unclamped, 0.0f, total_);
    // Once the time rests at an end, further steps in that direction stop here, so the end signals
    // aren't repeated on each call.
    if (time_ == old && !dirty_) return 0;
    dirty_ = false;
    float local = 0;
    const int segment = findSegment(local, time_);
    if (waypoints_.size() < 2) return 0;
    int result = 1;
    // The end signals go out before the colour is updated, so their listeners still read the
    // previous colour; onChanged listeners get the new one.
    if (time_ <= 0) {
        onOvershotStart.emit(*this, -unclamped);
        onReachedStart.emit(*this);
        result = 3;
    } else if (time_ >= total_) {
        onOvershotEnd.emit(*this, total_ - unclamped);
        onReachedEnd.emit(*this);
        result = 3;
    }
    setRange(waypoints_[segment].colour, waypoints_[segment + 1].colour, local);
    onChanged.emit(*this);
    return result;
}

SlideFade::SlideFade(unsigned totalMs, unsigned fadeInMs, unsigned fadeOutMs) {
    // Fades longer than the image's time leave no hold (not a wrapped-around one).
    const float in = static_cast<float>(fadeInMs), out = static_cast<float>(fadeOutMs);
    const float hold = std::max(0.0f, static_cast<float>(totalMs) - in - out);
    // A total of 3000 with fades of 500 and 500 leaves a hold of 2000, putting the waypoints at 0,
    // 500, 2500 and 3000. Alpha stays 1 throughout, so the image darkens to black rather than
    // turning transparent.
    curve_.addWaypoint(D3DXCOLOR(0, 0, 0, 1), 0, true);
    curve_.addWaypoint(D3DXCOLOR(1, 1, 1, 1), in, true);
    curve_.addWaypoint(D3DXCOLOR(1, 1, 1, 1), hold, true);
    curve_.addWaypoint(D3DXCOLOR(0, 0, 0, 1), out, true);
    curve_.setTime(0);
}

void SlideFade::skip() {
    float local = 0;
    const int segment = curve_.findSegment(local, curve_.time());
    // The mirrored point keeps the brightness steady. With the curve 500, 2000, 500, a skip at 150
    // ms has local 0.3 and jumps to 0.7 of the fade-out, at 2850 ms, where the brightness is again
    // 0.3.
    if (segment == 0)
        curve_.setTimeInSegment(2, 1 - local);
    else if (segment == 1)
        curve_.setTimeInSegment(2, 0);
    // During the fade-out a skip changes nothing: it is already on its way out.
}

uint32_t SlideFade::tint() const {
    // Adding a half before the cast rounds to nearest: 0.5 becomes 128, and 1.0 gives 255.5, which
    // is cut to 255.
    auto channel = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const D3DXCOLOR& c = curve_.colour();
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

std::vector<std::wstring> slideshowImages(const std::wstring& folder) {
    std::vector<std::wstring> names;
    GOBOrder* order = GOBRegistry::instance().findOrder(L"DEFAULT");
    // The pattern is joined directly to the folder, so a directory has to come with its trailing
    // separator.
    listFiles(folder + L"*.jpg", names, order);
    listFiles(folder + L"*.png", names, order);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

bool isSkipMessage(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_LBUTTONDBLCLK || message == WM_KEYDOWN;
}

} // namespace

bool playSlideshow(const std::wstring& folder, unsigned totalMs, unsigned fadeInMs, unsigned fadeOutMs,
                   D3DXSprite& sprite, DisplayDevice* display) {
    const std::vector<std::wstring> names = slideshowImages(folder);
    SlideFade fade(totalMs, fadeInMs, fadeOutMs);
    for (const std::wstring& name : names) {
        Texture2D* texture = new Texture2D();
        if (!texture->loadFromFile(name, TextureCreateParams())) {
            // An image that fails to load is passed over without ending the show; like the other
            // ways out of the pass, this one gives up the texture reference.
            texture->decRefCount();
            continue;
        }
        // The fade and the clock start after loading, so a slow file doesn't eat into its own
        // fade-in.
        fade.restart();
        uint64_t last = platform::tickCount();
        while (!fade.done()) {
            MSG message;
            if (platform::peekMessage(message) && platform::takeMessage(message)) {
                if (message.message == WM_QUIT) {
                    // Closed during the show: the main loop must still see it and end.
                    platform::postQuitMessage(static_cast<int>(message.wParam));
                    texture->decRefCount();
                    return false;
                }
                platform::dispatchMessage(message);
                if (isSkipMessage(message.message)) fade.skip();
            } else if (platform::RenderDevice* device = platform::renderDevice();
                       device && (!display || display->checkCooperativeLevel())) {
                device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER | platform::CLEAR_STENCIL, 0xFF000000u,
                              1.0f, 0);
                sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
                const FloatRect screen(0, 0, static_cast<float>(device->width()), static_cast<float>(device->height()));
                const unsigned scale = SDP_SCALE;
                const uint32_t tint = fade.tint();
                sprite.DrawTextureInRect(texture, nullptr, &screen, &scale, &scale, &tint);
                sprite.End();
                device->present();
            }
            const uint64_t now = platform::tickCount();
            fade.advance(static_cast<float>(now - last));
            last = now;
            platform::sleepMs(1); // a pass never spins a core
        }
        texture->decRefCount();
    }
    return true;
}

bool playSlideshow(const std::wstring& folder, unsigned totalMs, unsigned fadeInMs, unsigned fadeOutMs) {
    D3DInterface& graphics = D3DInterface::instance();
    return playSlideshow(folder, totalMs, fadeInMs, fadeOutMs, graphics.getSprite(), &graphics.getDisplay());
}

} // namespace Velkor
