#pragma once
// Animated values: a value that moves from where it is towards a target,
// one owner-driven step per frame, with a signal on arrival.

#include "core/TovGeometry.h"

#include <algorithm>
#include <boost/signals2/signal.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

namespace TovEngine {

// Per-type arithmetic of the animated values.
template <class T> struct TovTweenTraits;

template <> struct TovTweenTraits<double> {
    static double distance(double a, double b) { return std::fabs(b - a); }
    static double lerp(double s, double t, double p) { return s + (t - s) * p; }
};

template <> struct TovTweenTraits<uint32_t> {
    static double distance(uint32_t a, uint32_t b) { return std::fabs(double(b) - double(a)); }
    static uint32_t lerp(uint32_t s, uint32_t t, double p) {
        // truncated towards zero, so a pass moving 3 -> 0 passes 2 and 1
        double v = double(s) + (double(t) - double(s)) * p;
        return v <= 0.0 ? 0u : uint32_t(v);
    }
};

template <> struct TovTweenTraits<TovColor> {
    static double distance(const TovColor& a, const TovColor& b) {
        const double dr = b.r - a.r, dg = b.g - a.g, db = b.b - a.b;
        return std::sqrt(dr * dr + dg * dg + db * db);
    }
    static TovColor lerp(const TovColor& s, const TovColor& t, double p) {
        return {s.r + (t.r - s.r) * p, s.g + (t.g - s.g) * p, s.b + (t.b - s.b) * p};
    }
};

template <> struct TovTweenTraits<TovRect> {
    static double distance(const TovRect& a, const TovRect& b) {
        const double dl = double(b.left) - a.left, dt = double(b.top) - a.top;
        const double dr = double(b.right) - a.right, db = double(b.bottom) - a.bottom;
        const double l1 = std::sqrt(dl * dl + dt * dt);
        const double mx = std::max(dl, dr), my = std::max(dt, db);
        const double l2 = std::sqrt(mx * mx + my * my);
        return std::max(l1, l2);
    }
    static TovRect lerp(const TovRect& s, const TovRect& t, double p) {
        return TovRect(float(s.left + (double(t.left) - s.left) * p), float(s.top + (double(t.top) - s.top) * p),
                       float(s.right + (double(t.right) - s.right) * p),
                       float(s.bottom + (double(t.bottom) - s.bottom) * p));
    }
};

// One animated value. Mode 0 moves at `speed` units per second, mode 1 takes 1/speed seconds.
template <class T> class TovTween {
public:
    using Traits = TovTweenTraits<T>;

    // Emitted when a movement reaches its target; `finished` names the same signal.
    boost::signals2::signal<void()> arrived;
    boost::signals2::signal<void()>& finished = arrived;

    TovTween() : TovTween(T{}) {}
    explicit TovTween(const T& v, double speed = 3.0, double maxSpeed = std::numeric_limits<double>::infinity())
        : m_target(v), m_current(v), m_start(v), m_speed(speed), m_maxSpeed(maxSpeed) {}
    TovTween(const TovTween&) = delete;
    TovTween& operator=(const TovTween&) = delete;

    // Starts a movement from the current value; no effect when v is the target already.
    void animateTo(const T& v) {
        if (v == m_target)
            return;
        m_target = v;
        m_start = m_current;
        m_moving = !(v == m_current);
        recomputeDistance();
        if (!m_moving)
            m_progress = 0.0;
    }

    // Jumps to v and stands still there; no signal.
    void setNow(const T& v) {
        restartFrom(v);
        stop();
    }

    // Current and start become v, the target stays.
    void restartFrom(const T& v) {
        m_current = v;
        m_start = v;
        m_moving = !(v == m_target);
        recomputeDistance();
    }

    // Stands still where the value is now; no signal.
    void stop() {
        m_target = m_current;
        m_start = m_current;
        m_moving = false;
        m_progress = 0.0;
    }

    // Advances a running movement by dt seconds.
    void update(double dt) {
        if (!m_moving)
            return;
        if (m_mode == 0)
            m_progress += m_speed * dt * m_inverseDistance;
        else if (m_mode == 1)
            m_progress += m_speed * dt;
        if (m_progress < 0.0)
            m_progress = 0.0;
        if (m_progress > 1.0)
            m_progress = 1.0;
        m_current = Traits::lerp(m_start, m_target, m_progress);
        if (m_progress >= 1.0) {
            m_moving = false;
            m_progress = 0.0;
            m_current = m_target;
            m_start = m_target;
            arrived();
        }
    }
    void step(double dt) { update(dt); }

    // Moves a running movement on to the given progress (never back); it arrives by update.
    void skipTo(double progress) {
        if (!m_moving)
            return;
        m_progress = std::clamp(progress, m_progress, 1.0);
        m_current = Traits::lerp(m_start, m_target, m_progress);
    }

    // The progress a running movement makes in dt seconds.
    double progressIn(double dt) const {
        return m_mode == 0 ? m_speed * dt * m_inverseDistance : m_mode == 1 ? m_speed * dt : 0.0;
    }

    // Speed is kept between 0 and the maximum speed.
    void setSpeed(double s) { m_speed = std::clamp(s, 0.0, m_maxSpeed); }
    void setMaxSpeed(double s) { m_maxSpeed = s < 0.0 ? 0.0 : s; }
    void setMode(int32_t mode) { m_mode = mode; }
    void setFixedDuration() { m_mode = 1; }

    const T& value() const { return m_current; }
    const T& current() const { return m_current; }
    const T& target() const { return m_target; }
    const T& start() const { return m_start; }
    double progress() const { return m_progress; }
    double speed() const { return m_speed; }
    double maxSpeed() const { return m_maxSpeed; }
    double inverseDistance() const { return m_inverseDistance; }
    int32_t mode() const { return m_mode; }
    bool isMoving() const { return m_moving; }

private:
    void recomputeDistance() {
        const double d = Traits::distance(m_start, m_target);
        m_inverseDistance = (d != 0.0 && std::isfinite(d)) ? 1.0 / d : 1.0;
    }

    T m_target;
    T m_current;
    T m_start;
    double m_progress = 0.0;
    double m_speed = 3.0;
    double m_maxSpeed;
    double m_inverseDistance = 1.0;
    bool m_moving = false;
    int32_t m_mode = 0;
};

using TovTweenValue = TovTween<double>;
using TovTweenInt = TovTween<uint32_t>;
using TovTweenColor = TovTween<TovColor>;

// The window rectangle's speed setter is capped at its maximum speed (3.0 unless raised).
class TovTweenRect : public TovTween<TovRect> {
public:
    TovTweenRect() : TovTween<TovRect>(TovRect(0.f, 0.f, 1.f, 1.f), 3.0, 3.0) {}
    explicit TovTweenRect(const TovRect& r) : TovTween<TovRect>(r, 3.0, 3.0) {}
};

} // namespace TovEngine
