/*
 * Writes PNG and DDS files and reads DDS back. Both writers check the size against the buffer,
 * write under a temporary name beside the target and rename at the end. The DDS header is built
 * field by field in little-endian order, and readDDS picks fields out at fixed offsets, so the
 * order of the writes and those offsets have to change together. The format travels either as
 * channel masks or as a number in the four-cc field.
 */
#include "ImageEncode.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace Velkor::platform {

namespace {

constexpr uint32_t kMagic = 0x20534444; // "DDS "
// Leaves out the four magic bytes, so the texels start at 4 + 124 = 128.
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// Header flags: caps, height, width, pitch, pixel format.
constexpr uint32_t kHeaderFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;
constexpr uint32_t kAlphaPixels = 0x1, kFourCC = 0x4, kRGB = 0x40;
constexpr uint32_t kCapsTexture = 0x1000;
// 2^28 texels, for example 16384 x 16384. At 16 bytes a texel that is 4 GiB, far from overflowing
// a 64-bit size_t.
constexpr size_t kMaxTexels = size_t(1) << 28;

// In the target's own directory, since a rename cannot cross file systems.
std::string temporaryName(const std::string& path) { return path + ".tmp"; }

// The temporary file ends up as the target or, if the rename fails, is removed. The error codes
// keep both calls from throwing.
bool renameInto(const std::string& temporary, const std::string& path) {
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (!ec) return true;
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first whatever the host's order: 124 goes out as 7C 00 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Does not check bounds: the caller must know that four bytes exist at this offset.
uint32_t get32(const std::vector<uint8_t>& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return v;
}

struct Masks {
    uint32_t flags, bits, r, g, b, a;
};

// Formats with masks; the others are written by their number as four-cc.
bool masksOf(uint32_t format, Masks& m) {
    // 21 and 22 share their colour masks; only the alpha mask, 0 for 22, tells them apart when
    // reading.
    switch (format) {
    case 21: m = {kRGB | kAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}; return true;
    case 22: m = {kRGB, 32, 0xFF0000, 0xFF00, 0xFF, 0}; return true;
    case 23: m = {kRGB, 16, 0xF800, 0x7E0, 0x1F, 0}; return true;
    default: return false;
    }
}

bool validSize(int width, int height, unsigned bytesPerPixel) {
    // Signs are tested before the casts, as a negative int would become a huge size_t. Zero bytes
    // per pixel is how an unsupported format gets refused.
    return width > 0 && height > 0 && bytesPerPixel > 0 &&
           static_cast<size_t>(width) * static_cast<size_t>(height) <= kMaxTexels;
}

} // namespace

bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& bgra) {
    if (!validSize(width, height, 4) || bgra.size() != static_cast<size_t>(width) * height * 4) return false;
    // The surface borrows the pixels instead of copying them, so bgra has to outlive it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgra.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    const std::string temporary = temporaryName(path);
    const bool written = IMG_SavePNG(surface, temporary.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!written) {
        // A failed save can leave a partial file behind.
        std::remove(temporary.c_str());
        return false;
    }
    return renameInto(temporary, path);
}

unsigned ddsBytesPerPixel(uint32_t format) {
    switch (format) {
    case 21: case 22: case 112: case 114: return 4;
    case 23: case 111: return 2;
    case 36: case 113: return 8;
    case 116: return 16;
    default: return 0;
    }
}

bool writeDDS(const std::string& path, int width, int height, uint32_t format, const std::vector<uint8_t>& texels) {
    const unsigned bpp = ddsBytesPerPixel(format);
    if (!validSize(width, height, bpp) || texels.size() != static_cast<size_t>(width) * height * bpp) return false;
    std::vector<uint8_t> out;
    out.reserve(128 + texels.size());
    put32(out, kMagic);
    put32(out, kHeaderSize);
    put32(out, kHeaderFlags);
    put32(out, static_cast<uint32_t>(height));
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(width) * bpp); // pitch
    put32(out, 0);                                  // depth
    put32(out, 1);                                  // levels
    // Eleven unused words bring the pixel format block to offset 76, where readDDS checks its
    // size.
    for (int i = 0; i < 11; ++i) put32(out, 0);
    put32(out, kPixelFormatSize);
    Masks masks;
    if (masksOf(format, masks)) {
        put32(out, masks.flags);
        put32(out, 0);
        put32(out, masks.bits);
        put32(out, masks.r);
        put32(out, masks.g);
        put32(out, masks.b);
        put32(out, masks.a);
    } else {
        put32(out, kFourCC);
        put32(out, format);
        // Stands in for the bit count and four masks, so the block takes 32 bytes in either
        // branch.
        for (int i = 0; i < 5; ++i) put32(out, 0);
    }
    put32(out, kCapsTexture);
    for (int i = 0; i < 4; ++i) put32(out, 0); // caps 2-4, reserved
    out.insert(out.end(), texels.begin(), texels.end());

    const std::string temporary = temporaryName(path);
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        // Flushed while the stream can still be asked, because its destructor would drop a late
        // write error such as a full disk. The enclosing block then closes the file before the
        // rename.
        file.flush();
        if (!file) {
            file.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    return renameInto(temporary, path);
}

bool readDDS(const std::vector<uint8_t>& bytes, DDSImage& out) {
    // The length comes first because get32 trusts its offsets; the furthest word read below starts
    // at 104.
    if (bytes.size() < 128 || get32(bytes, 0) != kMagic || get32(bytes, 4) != kHeaderSize ||
        get32(bytes, 76) != kPixelFormatSize)
        return false;
    const uint32_t height = get32(bytes, 12), width = get32(bytes, 16);
    const uint32_t flags = get32(bytes, 80);
    uint32_t format = 0;
    if (flags & kFourCC) {
        format = get32(bytes, 84);
    } else {
        const uint32_t bits = get32(bytes, 88), r = get32(bytes, 92), a = get32(bytes, 104);
        // 32 bits with red 0xFF0000 give 21 with the alpha flag and its mask, or 22 without the
        // flag. No match leaves format 0, which has no bytes per pixel and so fails validSize.
        for (uint32_t candidate : {21u, 22u, 23u}) {
            Masks m{};
            if (!masksOf(candidate, m)) continue;
            const bool alpha = (flags & kAlphaPixels) != 0;
            if (m.bits == bits && m.r == r && (m.a != 0) == alpha && (!alpha || m.a == a)) format = candidate;
        }
    }
    const unsigned bpp = ddsBytesPerPixel(format);
    // Compared while still unsigned: 0x80000000 would turn negative in the cast to int.
    if (width > static_cast<uint32_t>(std::numeric_limits<int>::max()) ||
        height > static_cast<uint32_t>(std::numeric_limits<int>::max()) ||
        !validSize(static_cast<int>(width), static_cast<int>(height), bpp))
        return false;
    const size_t size = static_cast<size_t>(width) * height * bpp;
    // Cannot wrap, as at least 128 bytes are known to exist. Bytes beyond the first level are
    // ignored.
    if (bytes.size() - 128 < size) return false;
    // out is first touched here, after the last check, so a refused file leaves it unchanged.
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.format = format;
    out.texels.assign(bytes.begin() + 128, bytes.begin() + 128 + static_cast<std::ptrdiff_t>(size));
    return true;
}

} // namespace Velkor::platform
