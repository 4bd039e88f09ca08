#pragma once
// A value running from start to end as progress goes from 0 to 1, shaped by
// an exponent. Cards and piles animate their position, rotation and scale
// with it; the owner starts a move by setting start, end, progress and speed.

#include <algorithm>
#include <cmath>

template <class T>
struct Motion {
    Motion() = default;
    explicit Motion(const T& value) : start(value), end(value), current(value) {}

    T start{};
    T end{};
    T current{};
    float progress = 0.0f;
    float exponent = 1.0f;
    bool active = false;
    float speed = 1.0f;

    void setProgress(float t) {
        const double weight = std::clamp(std::pow(static_cast<double>(t), static_cast<double>(exponent)), 0.0, 1.0);
        current = start + (end - start) * static_cast<float>(weight);
        progress = std::clamp(t, 0.0f, 1.0f);
    }
    void update(float dt) {
        if (active && progress < 1.0f)
            setProgress(progress + speed * dt);
    }
};
