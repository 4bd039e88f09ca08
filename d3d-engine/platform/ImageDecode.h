#pragma once
// Image files in memory to 32-bit pixels (B, G, R, A in memory), and their
// size from the header alone.

#include <cstdint>
#include <string>
#include <vector>

namespace Velkor::platform {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4
};

// False (and a log line from the caller) for anything SDL_image cannot read.
bool decodeImage(const std::vector<unsigned char>& bytes, DecodedImage& out);
// Size from the header (PNG, JPEG, WEBP; name decides JPEG); false when damaged.
bool probeImageSize(const std::wstring& name, const std::vector<unsigned char>& bytes, int& width, int& height);

} // namespace Velkor::platform
