// Frames compared with checked-in images. Every comparison first writes the
// frame beside the build, so a missing or changed image can be looked at.
#pragma once

#include "ImageDecode.h"
#include "ImageEncode.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestGL {

// Pixels (B, G, R, A rows) against the PNG at goldenPath: the number whose
// colour differs by more than tolerance in a channel, or -1 with why set.
inline long differingFromGolden(const std::vector<uint8_t>& pixels, int width, int height,
                                const std::string& goldenPath, const std::string& framePath, std::string& why,
                                int tolerance = 24) {
    std::filesystem::create_directories(std::filesystem::path(framePath).parent_path());
    if (!Velkor::platform::writePNG(framePath, width, height, pixels)) {
        why = "could not write " + framePath;
        return -1;
    }
    std::ifstream file(goldenPath, std::ios::binary);
    if (!file) {
        why = "no image " + goldenPath + "; this run's frame is " + framePath;
        return -1;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    Velkor::platform::DecodedImage expected;
    if (!Velkor::platform::decodeImage(bytes, expected) || expected.width != width || expected.height != height) {
        why = "unreadable or other size: " + goldenPath;
        return -1;
    }
    long differing = 0;
    for (size_t i = 0; i + 3 < pixels.size() && i + 3 < expected.pixels.size(); i += 4)
        for (int channel = 0; channel < 3; ++channel)
            if (std::abs(int(pixels[i + channel]) - int(expected.pixels[i + channel])) > tolerance) {
                ++differing;
                break;
            }
    return differing;
}

} // namespace TestGL
