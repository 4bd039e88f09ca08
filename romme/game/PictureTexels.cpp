#include "PictureTexels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Filter weights in fixed point: 12 bits keep a blend within a 30th of a
// step of the exact one, and two blends of 8-bit texels fit 32 bits.
constexpr uint32_t kWeightBits = 12;
constexpr uint32_t kWeightOne = 1u << kWeightBits;

// Where a pixel's centre reads along one axis: the two texels around it
// (clamped to the picture) and the second one's weight.
struct Tap {
    int first = 0, second = 0;
    uint32_t weight = 0;
};

std::vector<Tap> tapsAlong(int sourceFrom, int sourceLength, int pixels, int textureLength) {
    std::vector<Tap> taps(static_cast<size_t>(pixels));
    const double step = static_cast<double>(sourceLength) / pixels;
    for (int i = 0; i < pixels; ++i) {
        const double at = sourceFrom + (i + 0.5) * step - 0.5;
        const double below = std::floor(at);
        Tap& tap = taps[static_cast<size_t>(i)];
        tap.weight = static_cast<uint32_t>(std::lround((at - below) * kWeightOne));
        tap.first = std::clamp(static_cast<int>(below), 0, textureLength - 1);
        tap.second = std::clamp(static_cast<int>(below) + 1, 0, textureLength - 1);
    }
    return taps;
}

// One texture row blended across: each pixel's four channels times kWeightOne.
void blendAcross(const uint8_t* row, const std::vector<Tap>& columns, uint32_t* out) {
    for (const Tap& column : columns) {
        const uint8_t* left = row + static_cast<size_t>(column.first) * 4;
        const uint8_t* right = row + static_cast<size_t>(column.second) * 4;
        const uint32_t w = column.weight, rest = kWeightOne - w;
        for (size_t channel = 0; channel < 4; ++channel) out[channel] = left[channel] * rest + right[channel] * w;
        out += 4;
    }
}

} // namespace

Velkor::NativeTexturePtr stretchedPicture(const Velkor::NativeTexture& texture, const Velkor::RECT& source, int width,
                                          int height) {
    constexpr int kLargest = 8192;
    const int sourceWidth = source.right - source.left, sourceHeight = source.bottom - source.top;
    const bool minified = sourceWidth > width || sourceHeight > height;
    const Velkor::RECT whole{0, 0, texture.width, texture.height};
    if (width <= 0 || height <= 0 || width > kLargest || height > kLargest || !texelsReadable(texture, source) ||
        !texelsReadable(texture, whole) || (minified && texture.mipLevels != 1))
        return nullptr;
    // The texels as the device holds them: 8 bits a channel. Clamping reaches
    // past the source to the picture's edges, so all of it is read. A picture
    // held so already is read where it lies.
    std::vector<uint8_t> converted;
    const uint8_t* held = texture.bits.data();
    size_t heldPitch = static_cast<size_t>(texture.pitch);
    if (texture.format != Velkor::D3DFMT_A8R8G8B8) {
        heldPitch = static_cast<size_t>(texture.width) * 4;
        converted.resize(heldPitch * static_cast<size_t>(texture.height));
        visitTexels(texture, whole, [&](int x, int y, const float rgba[4]) {
            Velkor::writeTexelAs(Velkor::D3DFMT_A8R8G8B8,
                                 &converted[static_cast<size_t>(y) * heldPitch + static_cast<size_t>(x) * 4], rgba);
            return true;
        });
        held = converted.data();
    }
    const std::vector<Tap> columns = tapsAlong(source.left, sourceWidth, width, texture.width);
    const std::vector<Tap> rows = tapsAlong(source.top, sourceHeight, height, texture.height);
    // Rows blended across, kept while the next pixel rows read them again.
    const size_t across = static_cast<size_t>(width) * 4;
    std::vector<uint32_t> upper(across), lower(across);
    int upperRow = -1, lowerRow = -1;
    auto picture = std::make_shared<Velkor::NativeTexture>(width, height, Velkor::D3DFMT_A8R8G8B8);
    for (int y = 0; y < height; ++y) {
        const Tap& row = rows[static_cast<size_t>(y)];
        if (row.first == lowerRow && row.first != upperRow) {
            std::swap(upper, lower);
            std::swap(upperRow, lowerRow);
        }
        if (row.first != upperRow) {
            blendAcross(held + static_cast<size_t>(row.first) * heldPitch, columns, upper.data());
            upperRow = row.first;
        }
        if (row.second != lowerRow) {
            blendAcross(held + static_cast<size_t>(row.second) * heldPitch, columns, lower.data());
            lowerRow = row.second;
        }
        const uint32_t w = row.weight, rest = kWeightOne - w;
        constexpr uint32_t kHalf = 1u << (2 * kWeightBits - 1);
        uint8_t* out = &picture->bits[static_cast<size_t>(y) * static_cast<size_t>(picture->pitch)];
        for (size_t i = 0; i < across; ++i)
            out[i] = static_cast<uint8_t>((upper[i] * rest + lower[i] * w + kHalf) >> (2 * kWeightBits));
    }
    return picture;
}

bool texelsOpaque(const Velkor::NativeTexture& texture, const Velkor::RECT& source) {
    if (!texelsReadable(texture, source))
        return false;
    if (texture.format == Velkor::D3DFMT_X8R8G8B8)
        return true;
    if (texture.format == Velkor::D3DFMT_A8R8G8B8) {
        // Alpha is each texel's fourth byte: no colour needs converting.
        for (int y = source.top; y < source.bottom; ++y) {
            const uint8_t* row = &texture.bits[static_cast<size_t>(y) * static_cast<size_t>(texture.pitch)];
            for (int x = source.left; x < source.right; ++x)
                if (row[static_cast<size_t>(x) * 4 + 3] != 0xFF)
                    return false;
        }
        return true;
    }
    bool opaque = true;
    visitTexels(texture, source, [&](int, int, const float rgba[4]) {
        opaque = rgba[3] >= 1.0f;
        return opaque;
    });
    return opaque;
}
