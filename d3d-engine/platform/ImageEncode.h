#pragma once
// Image files written from pixels: PNG from 32-bit pixels (B, G, R, A in
// memory, rows top to bottom) and DDS holding one level of a texture in its
// own format. Both write a temporary file and rename it, so a failed write
// leaves an older file untouched.

#include <cstdint>
#include <string>
#include <vector>

namespace Velkor::platform {

bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& bgra);

// Bytes per pixel of the formats a DDS file can hold here (0: not supported):
// A8R8G8B8 (21), X8R8G8B8 (22), R5G6B5 (23), A16B16G16R16 (36), R16F (111),
// G16R16F (112), A16B16G16R16F (113), R32F (114), A32B32G32R32F (116).
unsigned ddsBytesPerPixel(uint32_t format);
// texels: width * height * bytes per pixel, rows top to bottom.
bool writeDDS(const std::string& path, int width, int height, uint32_t format, const std::vector<uint8_t>& texels);

struct DDSImage {
    int width = 0, height = 0;
    uint32_t format = 0;
    std::vector<uint8_t> texels; // level 0
};
// Reads back what writeDDS writes (and uncompressed files like it); false
// for anything else or anything cut short.
bool readDDS(const std::vector<uint8_t>& bytes, DDSImage& out);

} // namespace Velkor::platform
