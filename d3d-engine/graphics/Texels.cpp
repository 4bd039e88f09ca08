/*
 * Converts single texels between packed Direct3D layouts and four floats in the order red, green,
 * blue, alpha. The reader divides integer channels by their largest value; the writer clamps most
 * of them to 0..1 and scales them back, while float formats pass through unclamped. texelSize,
 * readTexelAs and writeTexelAs handle the same set of formats, so a format added to one has to be
 * added to the others. Nothing here checks bounds: the pointer must have texelSize(format) bytes
 * behind it.
 */
#include "Texels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Velkor {

namespace {

float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Truncates instead of rounding: 0.5 of 255 is 127.5 and is stored as 127, while 1.0 gives the
// maximum itself.
uint32_t scaled(float v, uint32_t maximum) { return static_cast<uint32_t>(unit(v) * static_cast<float>(maximum)); }

// Copies the bytes because the pointer may have any alignment, and reading through a cast pointer
// would break the alignment and aliasing rules. The value comes out in the machine's byte order.
template <class T> T load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void store(uint8_t* p, T v) { std::memcpy(p, &v, sizeof v); }

} // namespace

// Splits the half into 1 sign, 5 exponent and 10 mantissa bits. The 25 taken off the exponent is
// the bias of 15 plus the 10 mantissa bits: 0x3C00 has exponent 15 and mantissa 0, giving 1024 *
// 2^-10 = 1. Exponent 0 has no implied leading bit and counts in steps of 2^-24.
float halfToFloat(uint16_t half) {
    const uint32_t sign = (half >> 15) & 1u, exponent = (half >> 10) & 0x1Fu, mantissa = half & 0x3FFu;
    float magnitude;
    if (exponent == 0)
        magnitude = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        magnitude = mantissa ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    else
        magnitude = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    // The sign goes on last, so zero and infinity keep theirs as well.
    return sign ? -magnitude : magnitude;
}

uint16_t floatToHalf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity keeps an empty mantissa; a NaN gets one bit set so that it stays a NaN, and the
    // rest of its payload is dropped.
    if (exponent == 0xFF) return sign | 0x7C00u | (mantissa ? 0x200u : 0u);
    // Moves the exponent from a bias of 127 to one of 15: 1.0 goes from 127 to 15. 65536 would
    // need 31, which is kept for infinity and NaN.
    const int e = static_cast<int>(exponent) - 127 + 15;
    if (e >= 31) return sign | 0x7C00u;
    if (e <= 0) {
        // Below 2^-25, half of the smallest subnormal, the value rounds to a zero of the same
        // sign.
        if (e < -10) return sign;
        // Subnormal: shift the full mantissa, rounding to nearest even.
        mantissa |= 0x800000u;
        // 13 bits are dropped as for normal values, and 1 - e more because the exponent can go no
        // lower. For 2^-15, e is 0 and the shift 14, giving 0x200, which is 512 * 2^-24.
        const int shift = 14 - e;
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1), midpoint = 1u << (shift - 1);
        if (rest > midpoint || (rest == midpoint && (half & 1u))) ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = (static_cast<uint32_t>(e) << 10) | (mantissa >> 13);
    // The 13 dropped bits decide the rounding, with a tie at 0x1000. 65520 is such a tie: the half
    // so far is the odd 0x7BFF, so it rises to 0x7C00, infinity.
    const uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half; // may carry into the exponent: still right
    return static_cast<uint16_t>(sign | half);
}

unsigned texelSize(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_G16R16:
    case D3DFMT_V16U16:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F: return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_L16:
    case D3DFMT_R16F: return 2;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F: return 8;
    case D3DFMT_A32B32G32R32F: return 16;
    default: return 0;
    }
}

// Alpha starts at 1, so formats that store none read as opaque. For a format not handled, the
// colour channels are left untouched.
bool readTexelAs(D3DFORMAT format, const uint8_t* p, float c[4]) {
    c[3] = 1;
    switch (format) {
    case D3DFMT_R8G8B8:
        // Blue lies first in memory, so the byte order is the reverse of the channel order in c.
        c[0] = p[2] / 255.0f, c[1] = p[1] / 255.0f, c[2] = p[0] / 255.0f;
        return true;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        c[0] = p[2] / 255.0f, c[1] = p[1] / 255.0f, c[2] = p[0] / 255.0f;
        c[3] = format == D3DFMT_X8R8G8B8 ? 1.0f : p[3] / 255.0f;
        return true;
    case D3DFMT_R5G6B5: {
        const uint16_t v = load<uint16_t>(p);
        c[0] = ((v >> 11) & 31) / 31.0f, c[1] = ((v >> 5) & 63) / 63.0f, c[2] = (v & 31) / 31.0f;
        return true;
    }
    case D3DFMT_X1R5G5B5: {
        const uint16_t v = load<uint16_t>(p);
        c[0] = ((v >> 10) & 31) / 31.0f, c[1] = ((v >> 5) & 31) / 31.0f, c[2] = (v & 31) / 31.0f;
        return true;
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        const uint16_t v = load<uint16_t>(p);
        c[0] = ((v >> 8) & 15) / 15.0f, c[1] = ((v >> 4) & 15) / 15.0f, c[2] = (v & 15) / 15.0f;
        c[3] = format == D3DFMT_X4R4G4B4 ? 1.0f : ((v >> 12) & 15) / 15.0f;
        return true;
    }
    case D3DFMT_G16R16: {
        const uint32_t v = load<uint32_t>(p);
        // Red is in the low 16 bits and green in the high 16; the missing blue reads as 0.
        c[0] = (v & 0xFFFF) / 65535.0f, c[1] = (v >> 16) / 65535.0f, c[2] = 0;
        return true;
    }
    case D3DFMT_A16B16G16R16:
        for (int i = 0; i < 4; ++i) c[i] = load<uint16_t>(p + 2 * i) / 65535.0f;
        return true;
    case D3DFMT_A8L8:
        c[0] = c[1] = c[2] = p[0] / 255.0f;
        c[3] = p[1] / 255.0f;
        return true;
    case D3DFMT_V16U16: {
        const uint32_t v = load<uint32_t>(p);
        // Shifted by one half so that a stored 0 reads as 0.5; the writer takes the same half off.
        // Writing 0.25 gives -16383, stored as 0xC001.
        c[0] = (v & 0xFFFF) / 65535.0f + 0.5f, c[1] = (v >> 16) / 65535.0f + 0.5f, c[2] = 0;
        return true;
    }
    case D3DFMT_L16:
        // The one channel is copied to alpha too, unlike A8L8, which stores its own alpha.
        c[0] = c[1] = c[2] = c[3] = load<uint16_t>(p) / 65535.0f;
        return true;
    case D3DFMT_R16F:
        c[0] = c[1] = c[2] = c[3] = halfToFloat(load<uint16_t>(p));
        return true;
    case D3DFMT_G16R16F:
        c[0] = halfToFloat(load<uint16_t>(p)), c[1] = halfToFloat(load<uint16_t>(p + 2)), c[2] = 0;
        return true;
    case D3DFMT_A16B16G16R16F:
        for (int i = 0; i < 4; ++i) c[i] = halfToFloat(load<uint16_t>(p + 2 * i));
        return true;
    case D3DFMT_R32F:
        c[0] = c[1] = c[2] = c[3] = load<float>(p);
        return true;
    case D3DFMT_A32B32G32R32F:
        for (int i = 0; i < 4; ++i) c[i] = load<float>(p + 4 * i);
        return true;
    default: return false;
    }
}

// Returns false without touching the texel when the format is not handled. R8G8B8, R5G6B5 and
// X1R5G5B5 drop alpha, whereas the X8 and X4 formats store it in their spare bits, which the
// reader ignores.
bool writeTexelAs(D3DFORMAT format, uint8_t* p, const float c[4]) {
    switch (format) {
    case D3DFMT_R8G8B8:
        p[0] = static_cast<uint8_t>(scaled(c[2], 255)), p[1] = static_cast<uint8_t>(scaled(c[1], 255)),
        p[2] = static_cast<uint8_t>(scaled(c[0], 255));
        return true;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        p[0] = static_cast<uint8_t>(scaled(c[2], 255)), p[1] = static_cast<uint8_t>(scaled(c[1], 255)),
        p[2] = static_cast<uint8_t>(scaled(c[0], 255)), p[3] = static_cast<uint8_t>(scaled(c[3], 255));
        return true;
    case D3DFMT_R5G6B5:
        store<uint16_t>(p, static_cast<uint16_t>(scaled(c[0], 31) << 11 | scaled(c[1], 63) << 5 | scaled(c[2], 31)));
        return true;
    case D3DFMT_X1R5G5B5:
        store<uint16_t>(p, static_cast<uint16_t>(scaled(c[0], 31) << 10 | scaled(c[1], 31) << 5 | scaled(c[2], 31)));
        return true;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        store<uint16_t>(p, static_cast<uint16_t>(scaled(c[3], 15) << 12 | scaled(c[0], 15) << 8 | scaled(c[1], 15) << 4 |
                                                 scaled(c[2], 15)));
        return true;
    case D3DFMT_G16R16: store<uint32_t>(p, scaled(c[0], 65535) | scaled(c[1], 65535) << 16); return true;
    case D3DFMT_A16B16G16R16:
        for (int i = 0; i < 4; ++i) store<uint16_t>(p + 2 * i, static_cast<uint16_t>(scaled(c[i], 65535)));
        return true;
    case D3DFMT_A8L8:
        // Luminance is taken from red alone, without weighing the channels: pure green is stored
        // as 0.
        p[0] = static_cast<uint8_t>(scaled(c[0], 255)), p[1] = static_cast<uint8_t>(scaled(c[3], 255));
        return true;
    case D3DFMT_V16U16: {
        // Not clamped: the signed offsets wrap as the stored words do.
        const auto u = static_cast<uint32_t>(static_cast<int32_t>((c[0] - 0.5f) * 65535.0f)) & 0xFFFFu;
        const auto v = static_cast<uint32_t>(static_cast<int32_t>((c[1] - 0.5f) * 65535.0f)) & 0xFFFFu;
        store<uint32_t>(p, u | v << 16);
        return true;
    }
    case D3DFMT_L16: store<uint16_t>(p, static_cast<uint16_t>(scaled(c[0], 65535))); return true;
    case D3DFMT_R16F: store<uint16_t>(p, floatToHalf(c[0])); return true;
    case D3DFMT_G16R16F:
        store<uint16_t>(p, floatToHalf(c[0]));
        store<uint16_t>(p + 2, floatToHalf(c[1]));
        return true;
    case D3DFMT_A16B16G16R16F:
        for (int i = 0; i < 4; ++i) store<uint16_t>(p + 2 * i, floatToHalf(c[i]));
        return true;
    case D3DFMT_R32F: store<float>(p, c[0]); return true;
    case D3DFMT_A32B32G32R32F:
        for (int i = 0; i < 4; ++i) store<float>(p + 4 * i, c[i]);
        return true;
    default: return false;
    }
}

} // namespace Velkor
