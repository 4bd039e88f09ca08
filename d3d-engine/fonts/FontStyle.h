#pragma once
// A named text style: foreground and background colour, whether the
// background layer (shadow and outline rings) is drawn, and its geometry.

#include "NamedObject.h"

#include <cstdint>

namespace Velkor {

struct FloatColour {
    float r = 0, g = 0, b = 0, a = 0;
};

// 1 and above: 255, 0 and below: 0, else trunc(c * 255 + 0.5); packed ARGB.
uint8_t colourByte(float c);
uint32_t packColour(const FloatColour& colour);
FloatColour unpackColour(uint32_t argb);

class FontStyle : public NamedObject {
public:
    // All numbers 0, no background, colours opaque white / transparent black.
    FontStyle();
    explicit FontStyle(const XMLNode& node);
    FontStyle(const FontStyle& other);
    FontStyle& operator=(const FontStyle& other) {
        assign(other);
        return *this;
    }
    void assign(const FontStyle& other);

    FloatColour foreground{1, 1, 1, 1};
    FloatColour background{0, 0, 0, 0};
    bool drawBackground = false;
    float radius = 0;
    float samples = 0;
    float rings = 0;
    float shadowX = 0, shadowY = 0;

private:
    void copyValues(const FontStyle& other);
};

// from + (to - from) * t for the colours, shadow, radius, samples and rings;
// the background is drawn when either style draws it.
FontStyle& interpolateFontStyle(FontStyle& out, const FontStyle& from, const FontStyle& to, float t);

} // namespace Velkor
