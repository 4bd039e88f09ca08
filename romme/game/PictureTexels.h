#pragma once
// A picture's texels read on the CPU: one walk over a rectangle of them as
// float colour, and a picture stretched as the screen's bilinear filter
// stretches it, so that it can be drawn texel for texel instead.

#include "Texels.h"
#include "Texture.h"
#include "Win32Types.h"

#include <cstddef>
#include <cstdint>

// Whether the source is a non-empty rectangle inside the picture whose
// texels can be read.
inline bool texelsReadable(const Velkor::NativeTexture& texture, const Velkor::RECT& source) {
    return Velkor::texelSize(texture.format) != 0 && source.left >= 0 && source.top >= 0 &&
           source.right <= texture.width && source.bottom <= texture.height && source.right > source.left &&
           source.bottom > source.top &&
           texture.bits.size() >= static_cast<size_t>(texture.pitch) * static_cast<size_t>(texture.height);
}

// A texel as float colour: the common 32-bit format read here, the others
// by the engine, to the same values.
inline void texelRgba(Velkor::D3DFORMAT format, const uint8_t* texel, float rgba[4]) {
    if (format == Velkor::D3DFMT_A8R8G8B8) {
        rgba[0] = texel[2] / 255.0f, rgba[1] = texel[1] / 255.0f, rgba[2] = texel[0] / 255.0f;
        rgba[3] = texel[3] / 255.0f;
        return;
    }
    Velkor::readTexelAs(format, texel, rgba);
}

// Calls visit(x, y, rgba) for the source's texels row by row from the top,
// x and y counted from its top-left corner, until visit returns false.
// False, visiting nothing, when the source cannot be read.
template <class Visit>
bool visitTexels(const Velkor::NativeTexture& texture, const Velkor::RECT& source, Visit&& visit) {
    if (!texelsReadable(texture, source))
        return false;
    const size_t texel = Velkor::texelSize(texture.format);
    for (int y = source.top; y < source.bottom; ++y) {
        const uint8_t* row = &texture.bits[static_cast<size_t>(y) * static_cast<size_t>(texture.pitch)];
        for (int x = source.left; x < source.right; ++x) {
            float rgba[4] = {0, 0, 0, 0};
            texelRgba(texture.format, row + static_cast<size_t>(x) * texel, rgba);
            if (!visit(x - source.left, y - source.top, rgba))
                return true;
        }
    }
    return true;
}

// The source stretched over width x height pixels as a quad covering them
// reads it with bilinear filtering, clamped at the picture's edges, from the
// 8-bit texels the device holds: each pixel within a step of the screen's.
// Null for a source that cannot be read, a picture with levels below level
// 0 (the device would mix those in) or a size beyond reason.
Velkor::NativeTexturePtr stretchedPicture(const Velkor::NativeTexture& texture, const Velkor::RECT& source, int width,
                                          int height);

// Whether every texel of the source is fully opaque; false for a source that
// cannot be read.
bool texelsOpaque(const Velkor::NativeTexture& texture, const Velkor::RECT& source);
