#pragma once
// Values that run from a start to an end as a progress goes from 0 to 1,
// shaped by an exponent, with signals at either end. Interpolation computes a
// value; InterpolationUser hands both ends and the weight to a blender (the
// window goals); MultiInterpolationUser walks a list of waypoints segment by
// segment through an inner InterpolationUser.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "D3DXMath.h"
#include "sigslot.h"

namespace Velkor {

// min with 1 first, then max with 0: NaN ends up as 0.
template <class S>
inline S clampUnit(S value) {
    return std::max(std::min(value, S(1)), S(0));
}

// The progress is clamped before the power so a negative progress with a
// fractional exponent never yields NaN; an exponent of 0 or below (which would
// make 0 jump to the end or to infinity) moves linearly.
template <class S>
inline S interpolationWeight(S progress, S exponent) {
    const double base = static_cast<double>(clampUnit(progress));
    const double power = exponent > S(0) ? static_cast<double>(exponent) : 1.0;
    return static_cast<S>(std::pow(base, power));
}

// start + (end - start) * weight, componentwise.
template <class T, class S>
inline T interpolateValue(const T& start, const T& end, S weight) {
    return start + (end - start) * weight;
}
template <class S>
inline D3DXCOLOR interpolateValue(const D3DXCOLOR& start, const D3DXCOLOR& end, S weight) {
    const float w = static_cast<float>(weight);
    return D3DXCOLOR(start.r + (end.r - start.r) * w, start.g + (end.g - start.g) * w,
                     start.b + (end.b - start.b) * w, start.a + (end.a - start.a) * w);
}

// Result codes of advanceBy, update and advance.
enum InterpolationResult : int {
    INTERPOLATION_UNCHANGED = 0,
    INTERPOLATION_CHANGED = 1,
    INTERPOLATION_REACHED_START = 2,
    INTERPOLATION_REACHED_END = 3,
};

template <class T, class S = float>
class Interpolation {
public:
    sigslot::signal1<Interpolation*> reachedEnd;
    sigslot::signal1<Interpolation*> reachedStart;
    sigslot::signal1<Interpolation*> changed;

    T start{};
    T end{};
    T current{};
    S progress = 0;
    S exponent = 1;
    bool active = false;
    S speed = 1;

    Interpolation() = default;
    explicit Interpolation(const T& value) : start(value), end(value), current(value) {}
    Interpolation(const Interpolation&) = default;
    // Assignment takes the values; each object keeps its own connections.
    Interpolation& operator=(const Interpolation& other) {
        if (this != &other) {
            start = other.start;
            end = other.end;
            current = other.current;
            progress = other.progress;
            exponent = other.exponent;
            active = other.active;
            speed = other.speed;
        }
        return *this;
    }
    virtual ~Interpolation() = default;

    // Jumps to t. Setting the progress it already has recomputes the value
    // (start or end may have moved) without emitting anything.
    void setProgress(S t) {
        const S old = progress;
        current = interpolateValue(start, end, interpolationWeight(t, exponent));
        if (old == t) {
            progress = t;
            return;
        }
        progress = clampUnit(t);
        if (progress <= S(0) && old > S(0)) reachedStart.emit(this);
        if (progress >= S(1) && old < S(1)) reachedEnd.emit(this);
        changed.emit(this);
    }

    int advanceBy(S delta) {
        if (delta == S(0)) return INTERPOLATION_UNCHANGED;
        const S old = progress;
        const S next = clampUnit(old + delta);
        progress = next;
        if (next == old) return INTERPOLATION_UNCHANGED;
        current = interpolateValue(start, end, interpolationWeight(next, exponent));
        int result = INTERPOLATION_UNCHANGED;
        if (next <= S(0) && old > S(0)) {
            reachedStart.emit(this);
            result = INTERPOLATION_REACHED_START;
        }
        if (next >= S(1) && old < S(1)) {
            reachedEnd.emit(this);
            result |= INTERPOLATION_REACHED_END;
        }
        changed.emit(this);
        return result | INTERPOLATION_CHANGED;
    }

    virtual int update(S dt) { return active ? advanceBy(speed * dt) : INTERPOLATION_UNCHANGED; }
};

template <class G, class S = float>
class InterpolationUser {
public:
    sigslot::signal1<InterpolationUser*> reachedEnd;
    sigslot::signal1<InterpolationUser*> reachedStart;
    sigslot::signal1<InterpolationUser*> changed;
    // (user, blended from, blended to, weight, goal to write the blend into)
    sigslot::signal5<InterpolationUser*, const G&, const G&, S, G&> blend;

    G from{};
    G to{};
    G current{};
    S progress = 0;
    S exponent = 1;
    bool active = false;
    S speed = 1;

    InterpolationUser() = default;
    InterpolationUser(const InterpolationUser&) = default;
    InterpolationUser& operator=(const InterpolationUser& other) {
        if (this != &other) {
            from = other.from;
            to = other.to;
            current = other.current;
            progress = other.progress;
            exponent = other.exponent;
            active = other.active;
            speed = other.speed;
        }
        return *this;
    }
    virtual ~InterpolationUser() = default;

    int advanceBy(S delta) {
        if (delta == S(0)) return INTERPOLATION_UNCHANGED;
        const S old = progress;
        const S next = clampUnit(old + delta);
        progress = next;
        if (next == old) return INTERPOLATION_UNCHANGED;
        blend.emit(this, from, to, interpolationWeight(next, exponent), current);
        int result = INTERPOLATION_UNCHANGED;
        if (next <= S(0) && old > S(0)) {
            reachedStart.emit(this);
            result = INTERPOLATION_REACHED_START;
        }
        if (next >= S(1) && old < S(1)) {
            reachedEnd.emit(this);
            result |= INTERPOLATION_REACHED_END;
        }
        changed.emit(this);
        return result | INTERPOLATION_CHANGED;
    }

    virtual int update(S dt) { return active ? advanceBy(speed * dt) : INTERPOLATION_UNCHANGED; }

    // Blends between two waypoints at t; the end signals follow t itself, not
    // the previous progress, so a plan reports every arrival.
    void blendWaypoints(const G& first, const G& second, S t) {
        from = first;
        to = second;
        progress = clampUnit(t);
        blend.emit(this, from, to, interpolationWeight(progress, exponent), current);
        if (t >= S(1)) reachedEnd.emit(this);
        if (t <= S(0)) reachedStart.emit(this);
        changed.emit(this);
    }
};

template <class G, class S = float>
class MultiInterpolationUser : public sigslot::has_slots {
public:
    using Inner = InterpolationUser<G, S>;

    struct Waypoint {
        G goal;
        S length;
    };

    struct Segment {
        size_t index;
        S localProgress;
    };

    sigslot::signal1<MultiInterpolationUser*> reachedEnd;
    sigslot::signal1<MultiInterpolationUser*> reachedStart;
    // The limit minus the unclamped position: positive below the start,
    // zero or negative beyond the end.
    sigslot::signal2<MultiInterpolationUser*, S> reachedEndExcess;
    sigslot::signal2<MultiInterpolationUser*, S> reachedStartExcess;
    sigslot::signal1<MultiInterpolationUser*> changed;
    sigslot::signal5<MultiInterpolationUser*, const G&, const G&, S, G&> blend;

    S totalLength = 0;
    S position = 0;
    std::vector<Waypoint> waypoints;
    Inner inner;
    bool enabled = false;
    S timeFactor = 1;
    bool dirty = true;

    MultiInterpolationUser() {
        inner.blend.connect(this, &MultiInterpolationUser::forwardBlend);
        setPosition(0);
        recomputeLength();
    }

    // The copy's signals reach the same slots as the original's, but its inner
    // user forwards to the copy.
    MultiInterpolationUser(const MultiInterpolationUser& other)
        : sigslot::has_slots(other),
          reachedEnd(other.reachedEnd),
          reachedStart(other.reachedStart),
          reachedEndExcess(other.reachedEndExcess),
          reachedStartExcess(other.reachedStartExcess),
          changed(other.changed),
          blend(other.blend),
          totalLength(other.totalLength),
          position(other.position),
          waypoints(other.waypoints),
          inner(other.inner),
          enabled(other.enabled),
          timeFactor(other.timeFactor),
          dirty(other.dirty) {
        inner.blend.disconnect(const_cast<MultiInterpolationUser*>(&other));
        inner.blend.connect(this, &MultiInterpolationUser::forwardBlend);
    }

    // Assignment takes the plan; each object keeps its own connections.
    MultiInterpolationUser& operator=(const MultiInterpolationUser& other) {
        if (this != &other) {
            totalLength = other.totalLength;
            position = other.position;
            waypoints = other.waypoints;
            inner = other.inner;
            enabled = other.enabled;
            timeFactor = other.timeFactor;
            dirty = other.dirty;
        }
        return *this;
    }

    ~MultiInterpolationUser() override = default;

    // atEnd: appended, and the length becomes that of the segment leading to
    // it; otherwise inserted in front with the length of its own segment.
    void addWaypoint(const G& goal, S length, bool atEnd) {
        if (atEnd) {
            waypoints.push_back(Waypoint{goal, S(0)});
            if (waypoints.size() > 1) waypoints[waypoints.size() - 2].length = length;
        } else {
            waypoints.insert(waypoints.begin(), Waypoint{goal, length});
        }
        recomputeLength();
    }

    void clearWaypoints() {
        waypoints.clear();
        recomputeLength();
    }

    void recomputeLength() {
        totalLength = 0;
        for (size_t i = 0; i + 1 < waypoints.size(); ++i) totalLength += waypoints[i].length;
    }

    // A segment of length 0 is never selected; at or past the end the last
    // segment at progress 1.
    Segment findSegment(S at) const {
        if (waypoints.size() < 2) return Segment{0, S(0)};
        S sum = 0;
        for (size_t i = 0; i + 1 < waypoints.size(); ++i) {
            const S length = waypoints[i].length;
            if (sum <= at && at < sum + length) return Segment{i, (at - sum) / length};
            sum += length;
        }
        return Segment{waypoints.size() - 2, S(1)};
    }

    void setPosition(S t) {
        const S old = position;
        position = std::max(std::min(t, totalLength), S(0));
        const Segment segment = findSegment(position);
        if (segment.index + 1 < waypoints.size())
            inner.blendWaypoints(waypoints[segment.index].goal, waypoints[segment.index + 1].goal,
                                 segment.localProgress);
        if (position != old) changed.emit(this);
        dirty = true;
    }

    int advance(S delta) {
        const S old = position;
        const S raw = old + delta;
        position = std::max(std::min(raw, totalLength), S(0));
        if (position == old && !dirty) return INTERPOLATION_UNCHANGED;
        dirty = false;
        const Segment segment = findSegment(position);
        if (segment.index + 1 >= waypoints.size()) return INTERPOLATION_UNCHANGED;
        int result = INTERPOLATION_UNCHANGED;
        if (position <= S(0)) {
            position = 0;
            reachedStartExcess.emit(this, S(0) - raw);
            reachedStart.emit(this);
            result = INTERPOLATION_REACHED_START;
        } else if (position >= totalLength) {
            position = totalLength;
            reachedEndExcess.emit(this, totalLength - raw);
            reachedEnd.emit(this);
            result = INTERPOLATION_REACHED_END;
        }
        inner.blendWaypoints(waypoints[segment.index].goal, waypoints[segment.index + 1].goal,
                             segment.localProgress);
        changed.emit(this);
        return result | INTERPOLATION_CHANGED;
    }

    std::vector<Waypoint> getWaypoints() const { return waypoints; }

private:
    void forwardBlend(Inner*, const G& blendFrom, const G& blendTo, S weight, G& output) {
        blend.emit(this, blendFrom, blendTo, weight, output);
    }
};

}  // namespace Velkor
