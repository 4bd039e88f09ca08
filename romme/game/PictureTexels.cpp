#include "PictureTexels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Where a pixel's centre reads along one axis: the two texels around it
// (clamped to the picture) and the second one's weight.
struct Tap {
    int first = 0, second = 0;
    double weight = 0;
};

std::vector<Tap> tapsAlong(int sourceFrom, int sourceLength, int pixels, int textureLength) {
    std::vector<Tap> taps(static_cast<size_t>(pixels));
    const double step = static_cast<double>(sourceLength) / pixels;
    for (int i = 0; i < pixels; ++i) {
        const double at = sourceFrom + (i + 0.5) * step - 0.5;
        const double below = std::floor(at);
        Tap& tap = taps[static_cast<size_t>(i)];
        tap.weight = at - below;
        tap.first = std::clamp(static_cast<int>(below), 0, textureLength - 1);
        tap.second = std::clamp(static_cast<int>(below) + 1, 0, textureLength - 1);
    }
    return taps;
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
    // past the source to the picture's edges, so all of it is read.
    std::vector<uint8_t> held(static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4);
    const size_t heldPitch = static_cast<size_t>(texture.width) * 4;
    if (texture.format == Velkor::D3DFMT_A8R8G8B8) {
        for (int y = 0; y < texture.height; ++y)
            std::memcpy(&held[static_cast<size_t>(y) * heldPitch],
                        &texture.bits[static_cast<size_t>(y) * static_cast<size_t>(texture.pitch)], heldPitch);
    } else {
        visitTexels(texture, whole, [&](int x, int y, const float rgba[4]) {
            Velkor::writeTexelAs(Velkor::D3DFMT_A8R8G8B8,
                                 &held[static_cast<size_t>(y) * heldPitch + static_cast<size_t>(x) * 4], rgba);
            return true;
        });
    }
    const std::vector<Tap> columns = tapsAlong(source.left, sourceWidth, width, texture.width);
    const std::vector<Tap> rows = tapsAlong(source.top, sourceHeight, height, texture.height);
    auto picture = std::make_shared<Velkor::NativeTexture>(width, height, Velkor::D3DFMT_A8R8G8B8);
    for (int y = 0; y < height; ++y) {
        const Tap& row = rows[static_cast<size_t>(y)];
        const uint8_t* upper = &held[static_cast<size_t>(row.first) * heldPitch];
        const uint8_t* lower = &held[static_cast<size_t>(row.second) * heldPitch];
        uint8_t* out = &picture->bits[static_cast<size_t>(y) * static_cast<size_t>(picture->pitch)];
        for (int x = 0; x < width; ++x) {
            const Tap& column = columns[static_cast<size_t>(x)];
            const size_t left = static_cast<size_t>(column.first) * 4, right = static_cast<size_t>(column.second) * 4;
            for (size_t channel = 0; channel < 4; ++channel) {
                const double top = upper[left + channel] + (upper[right + channel] - upper[left + channel]) * column.weight;
                const double bottom =
                    lower[left + channel] + (lower[right + channel] - lower[left + channel]) * column.weight;
                out[static_cast<size_t>(x) * 4 + channel] =
                    static_cast<uint8_t>(top + (bottom - top) * row.weight + 0.5);
            }
        }
    }
    return picture;
}
