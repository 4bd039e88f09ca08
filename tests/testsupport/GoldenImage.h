#pragma once
// Frames against checked-in images: rasterisers may differ along edges,
// never in shapes, so tests count the pixels that differ clearly.

#include "ImageDecode.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestSupport {

// Pixels (B, G, R, A rows) whose colour differs from the PNG at goldenPath by
// more than tolerance in a channel; -1 when it cannot be read or has another size.
inline long differingFromGolden(const std::vector<uint8_t>& pixels, int width, int height,
                                const std::string& goldenPath, int tolerance = 24) {
    std::ifstream file(goldenPath, std::ios::binary);
    if (!file) return -1;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    Velkor::platform::DecodedImage expected;
    if (!Velkor::platform::decodeImage(bytes, expected) || expected.width != width || expected.height != height)
        return -1;
    long differing = 0;
    for (size_t i = 0; i + 3 < pixels.size() && i + 3 < expected.pixels.size(); i += 4)
        for (int channel = 0; channel < 3; ++channel)
            if (std::abs(int(pixels[i + channel]) - int(expected.pixels[i + channel])) > tolerance) {
                ++differing;
                break;
            }
    return differing;
}

} // namespace TestSupport
