/*
 * Builds one ARGB picture of a card's shadow by blending shifted, tinted copies of the card face
 * on the CPU. The face is first copied into a bordered float buffer, then each copy is resampled
 * from it at the card's drawn size and blended into running buffers, and at the end these become
 * 8-bit texels. The look struct holds the settings that shape the result besides the atlas and
 * face, and its ordering lets it serve as a key in a sorted container.
 */
#include "CardShadow.h"

#include "PictureTexels.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

// Compares field by field from the tint on; a later field counts just when the earlier ones are
// equal. A new field that changes the picture belongs in both lists, or two different looks would
// count as the same key.
bool CardShadowLook::operator<(const CardShadowLook& other) const {
    return std::tie(tint, samples, rings, radius, width, height) <
           std::tie(other.tint, other.samples, other.rings, other.radius, other.width, other.height);
}

CardShadowPicture composeCardShadow(const Velkor::NativeTexture& atlas, const Velkor::RECT& face, const CardShadowLook& look) {
    CardShadowPicture picture;
    const int faceWidth = face.right - face.left, faceHeight = face.bottom - face.top;
    // Samples, rings and the card's size are divisors further down, and the upper limit bounds the
    // buffers. On refusal the caller gets a null texture and a margin of 0.
    if (!texelsReadable(atlas, face) || look.samples <= 0 || look.rings <= 0 ||
        !std::isfinite(look.radius) || look.width <= 0 || look.height <= 0 || look.width > 4096 ||
        look.height > 4096)
        return picture;
    const float tint[4] = {static_cast<float>((look.tint >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((look.tint >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(look.tint & 0xFF) / 255.0f,
                           static_cast<float>(look.tint >> 24) / 255.0f};

    // The face once as premultiplied tinted colour, with a transparent border
    // of one texel so that bilinear reads near the edge need no tests.
    const int stride = faceWidth + 2;
    std::vector<float> source(static_cast<size_t>(stride) * (faceHeight + 2) * 4, 0.0f);
    visitTexels(atlas, face, [&](int x, int y, const float rgba[4]) {
        // The + 1 on both axes steps over the border, so face texel (0, 0) lands at (1, 1) and the
        // outer ring stays zero.
        float* out = &source[(static_cast<size_t>(y + 1) * stride + x + 1) * 4];
        const float alpha = rgba[3] * tint[3];
        for (int c = 0; c < 3; ++c) out[c] = rgba[c] * tint[c] * alpha;
        out[3] = alpha;
        return true;
    });

    // The radius may be negative, hence fabs. The extra pixel holds the soft edge of the outermost
    // copy: radius 6.5 gives 7 + 1 = 8. The cap of 256 keeps the picture's size bounded.
    picture.margin = static_cast<int>(std::ceil(std::min(std::fabs(look.radius), 256.0f))) + 1;
    const int width = look.width + 2 * picture.margin, height = look.height + 2 * picture.margin;
    const float texelsX = static_cast<float>(faceWidth) / look.width;
    const float texelsY = static_cast<float>(faceHeight) / look.height;
    // The face read at a point of the card (pixels from its top-left corner)
    // with bilinear filtering, as the screen reads it; bordered texel (1, 1)
    // is face texel (0, 0). A copy's shift is the same for all its pixels, so
    // the texels and weights of each of its columns and rows are found once.
    struct Tap {
        int near, far;
        float weight;
    };
    auto tapsAlong = [](int first, int last, float shift, float texels, int length) {
        std::vector<Tap> taps;
        taps.reserve(static_cast<size_t>(std::max(0, last - first)));
        for (int i = first; i < last; ++i) {
            // Pixel centres are mapped to texel centres. With 2 texels per pixel and a shift of 8,
            // pixel 8 gives 0.5 * 2 - 0.5 = 0.5, so near is 1, far is 2 and each weighs one half.
            // The clamp sends points outside the face to the transparent border.
            const float at = std::clamp((static_cast<float>(i) + 0.5f - shift) * texels - 0.5f, -1.0f,
                                        static_cast<float>(length));
            const int below = static_cast<int>(std::floor(at));
            // At the upper clamp below equals length, and below + 2 would lie past the border, so
            // far is held at length + 1.
            taps.push_back({below + 1, std::min(below + 2, length + 1), at - static_cast<float>(below)});
        }
        return taps;
    };
    // Each pixel holds the blend of every copy drawn over what lies below:
    // below x (1 - alpha) + colour.
    const bool coloured = (look.tint & 0x00FFFFFFu) != 0;
    std::vector<float> colour(coloured ? static_cast<size_t>(width) * height * 3 : 0, 0.0f);
    // The share of the background still visible, 1 before the first copy. Two copies covering 0.5
    // each leave 0.25.
    std::vector<float> through(static_cast<size_t>(width) * height, 1.0f);
    for (int s = 0; s < look.samples; ++s) {
        const double around = 2.0 * 3.14159265358979 * s / look.samples;
        for (int r = 1; r <= look.rings; ++r) {
            // Rings count from 1, so no ring sits at the centre by itself and the last has the
            // full radius: radius 6 with 3 rings gives 2, 4 and 6.
            const double radius = static_cast<double>(look.radius) * r / look.rings;
            // Where the copy's top-left corner lies in the picture.
            const float shiftX = static_cast<float>(radius * std::sin(around)) + picture.margin;
            const float shiftY = static_cast<float>(radius * std::cos(around)) + picture.margin;
            // One pixel more on each side takes in the bilinear fade. Clipping to the picture here
            // is what keeps the writes below in bounds.
            const int firstX = std::max(0, static_cast<int>(std::floor(shiftX)) - 1);
            const int lastX = std::min(width, static_cast<int>(std::ceil(shiftX)) + look.width + 1);
            const int firstY = std::max(0, static_cast<int>(std::floor(shiftY)) - 1);
            const int lastY = std::min(height, static_cast<int>(std::ceil(shiftY)) + look.height + 1);
            const std::vector<Tap> columns = tapsAlong(firstX, lastX, shiftX, texelsX, faceWidth);
            const std::vector<Tap> rows = tapsAlong(firstY, lastY, shiftY, texelsY, faceHeight);
            for (int y = firstY; y < lastY; ++y) {
                const Tap& row = rows[static_cast<size_t>(y - firstY)];
                const float down = row.weight;
                const float* upper = &source[static_cast<size_t>(row.near) * stride * 4];
                const float* lower = &source[static_cast<size_t>(row.far) * stride * 4];
                for (int x = firstX; x < lastX; ++x) {
                    const Tap& column = columns[static_cast<size_t>(x - firstX)];
                    const float across = column.weight;
                    const float* a = upper + static_cast<size_t>(column.near) * 4;
                    const float* b = upper + static_cast<size_t>(column.far) * 4;
                    const float* c = lower + static_cast<size_t>(column.near) * 4;
                    const float* d = lower + static_cast<size_t>(column.far) * 4;
                    auto sample = [&](int k) {
                        return (a[k] * (1 - across) + b[k] * across) * (1 - down) +
                               (c[k] * (1 - across) + d[k] * across) * down;
                    };
                    const float cover = sample(3);
                    const size_t at = static_cast<size_t>(y) * width + x;
                    // A black tint leaves every colour at zero: only the cover is blended.
                    if (coloured)
                        for (int k = 0; k < 3; ++k) colour[at * 3 + k] = colour[at * 3 + k] * (1 - cover) + sample(k);
                    through[at] *= 1 - cover;
                }
            }
        }
    }

    picture.texture = std::make_shared<Velkor::NativeTexture>(width, height, Velkor::D3DFMT_A8R8G8B8);
    for (size_t at = 0; at < through.size(); ++at) {
        // The colour was gathered premultiplied, so it is divided by the alpha again: 0.375 at
        // alpha 0.75 is stored as 0.5. Pixels with no cover skip the division and stay transparent
        // black.
        const float alpha = 1 - through[at];
        float rgba[4] = {0, 0, 0, std::clamp(alpha, 0.0f, 1.0f)};
        if (alpha > 0 && coloured)
            for (int k = 0; k < 3; ++k) rgba[k] = std::clamp(colour[at * 3 + k] / alpha, 0.0f, 1.0f);
        Velkor::writeTexelAs(Velkor::D3DFMT_A8R8G8B8, &picture.texture->bits[at * 4], rgba);
    }
    return picture;
}
