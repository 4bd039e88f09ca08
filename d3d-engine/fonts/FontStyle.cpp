/*
 * Converts colours between floats and packed ARGB, and reads, copies and blends text styles. The
 * XML constructor replaces the member defaults where the markup gives a value; unpackColour turns
 * its packed colours into the floats that blending works on, and packColour turns them back. Copy
 * construction and assignment share copyValues, and a blend starts from such a copy before it
 * overwrites the mixed fields.
 */
#include "FontStyle.h"

#include "MarkupValues.h"

namespace Velkor {

uint8_t colourByte(float c) {
    if (c >= 1.f) return 255;
    if (!(c > 0.f)) return 0; // NaN too
    // Adding 0.5 before the cut rounds to the nearest byte: 0.5 becomes 128.0 and gives 128.
    return static_cast<uint8_t>(static_cast<int>(c * 255.f + 0.5f));
}

uint32_t packColour(const FloatColour& c) {
    return (uint32_t(colourByte(c.a)) << 24) | (uint32_t(colourByte(c.r)) << 16) | (uint32_t(colourByte(c.g)) << 8) |
           colourByte(c.b);
}

FloatColour unpackColour(uint32_t argb) {
    // Each byte n becomes n / 255, which packColour rounds back to n, so unpacking and packing
    // again changes nothing.
    return FloatColour{((argb >> 16) & 0xFF) / 255.f, ((argb >> 8) & 0xFF) / 255.f, (argb & 0xFF) / 255.f,
                       (argb >> 24) / 255.f};
}

FontStyle::FontStyle() : NamedObject() {}

FontStyle::FontStyle(const XMLNode& node) : NamedObject(node) {
    // A style without colours draws opaque white text on a transparent black layer.
    if (const XMLAttribute* a = node.findAttribute(L"COLOR_VG")) foreground = unpackColour(a->asHex());
    if (const XMLAttribute* a = node.findAttribute(L"COLOR_HG")) background = unpackColour(a->asHex());
    drawBackground = readBool(node, L"DRAW_HG", false);
    radius = readFloat(node, L"RADIUS", 0);
    rings = readFloat(node, L"RINGS", 0);
    samples = readFloat(node, L"SAMPLES", 0);
    // One number sets both offsets, two set them apart: "2" gives 2, 2 and "2 3" gives 2, 3.
    if (const XMLAttribute* a = node.findAttribute(L"SHADOW")) {
        const std::vector<double> values = readNumberList(a->getValue());
        if (!values.empty()) shadowX = shadowY = static_cast<float>(values[0]);
        if (values.size() > 1) shadowY = static_cast<float>(values[1]);
    }
    // The child element is read last and wins over the attribute; a missing X or Y keeps what the
    // attribute set.
    if (const XMLNode* shadow = node.findChild(L"SHADOW")) {
        shadowX = readFloat(*shadow, L"X", shadowX);
        shadowY = readFloat(*shadow, L"Y", shadowY);
    }
}

FontStyle::FontStyle(const FontStyle& other) : NamedObject(other) { copyValues(other); }

void FontStyle::assign(const FontStyle& other) {
    if (this == &other) return;
    assignFrom(other);
    copyValues(other);
}

// A new field must be added here, or copies and assignments lose it.
void FontStyle::copyValues(const FontStyle& other) {
    foreground = other.foreground;
    background = other.background;
    drawBackground = other.drawBackground;
    radius = other.radius;
    samples = other.samples;
    rings = other.rings;
    shadowX = other.shadowX;
    shadowY = other.shadowY;
}

FontStyle& interpolateFontStyle(FontStyle& out, const FontStyle& from, const FontStyle& to, float t) {
    // out may be the same object as from but not as to, because this copy overwrites out before to
    // is read.
    out.assign(from);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    out.foreground = {mix(from.foreground.r, to.foreground.r), mix(from.foreground.g, to.foreground.g),
                      mix(from.foreground.b, to.foreground.b), mix(from.foreground.a, to.foreground.a)};
    out.background = {mix(from.background.r, to.background.r), mix(from.background.g, to.background.g),
                      mix(from.background.b, to.background.b), mix(from.background.a, to.background.a)};
    out.shadowX = mix(from.shadowX, to.shadowX);
    out.shadowY = mix(from.shadowY, to.shadowY);
    out.radius = mix(from.radius, to.radius);
    out.samples = mix(from.samples, to.samples);
    out.rings = mix(from.rings, to.rings);
    out.drawBackground = from.drawBackground || to.drawBackground;
    return out;
}

} // namespace Velkor
