// Pictures of every pixel layout a file may hold decode to the same 32-bit
// texels SDL's own surface conversion gives, a colour key turned transparent.
#include "ImageDecode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Velkor;

namespace {

// One row of the table the test walks. colourKey may be true only for an indexed format, because
// encoded() then reaches through the surface's palette, which SDL leaves null for the others.
struct Layout {
    const char* name;
    Uint32 format;
    bool colourKey;
};

const Layout kLayouts[] = {
    {"rgba", SDL_PIXELFORMAT_ABGR8888, false},
    {"argb", SDL_PIXELFORMAT_ARGB8888, false},
    {"rgb", SDL_PIXELFORMAT_RGB24, false},
    {"palette", SDL_PIXELFORMAT_INDEX8, false},
    {"palette with key", SDL_PIXELFORMAT_INDEX8, true},
};

// A 13 x 7 picture of the layout; the key colour fills its first row.
std::vector<unsigned char> encoded(const Layout& layout) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 13, 7, SDL_BITSPERPIXEL(layout.format), layout.format);
    if (layout.format == SDL_PIXELFORMAT_INDEX8) {
        SDL_Color colours[256];
        // Red and blue wrap past 255: entry 40 is (24, 215, 120), as 40 * 7 = 280 becomes 24.
        for (int i = 0; i < 256; ++i)
            colours[i] = {static_cast<Uint8>(i * 7), static_cast<Uint8>(255 - i), static_cast<Uint8>(i * 3), 255};
        SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
    }
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // On an indexed surface the mapping picks the nearest palette entry, so row 0 holds
            // entry 3, (21, 252, 9), not the exact colour.
            const Uint32 pixel = y == 0 ? SDL_MapRGB(s->format, 10, 245, 30)
                                        : SDL_MapRGBA(s->format, static_cast<Uint8>(x * 19), static_cast<Uint8>(y * 31),
                                                      static_cast<Uint8>(x * y), static_cast<Uint8>(100 + x * 10));
            SDL_Rect dot{x, y, 1, 1};
            SDL_FillRect(s, &dot, pixel);
        }
    // The same SDL_MapRGB call that filled row 0 finds the entry again, so the one made
    // transparent is the one that row uses.
    if (layout.colourKey) {
        // a palette entry saved fully transparent comes back as the key
        SDL_Color* key = &s->format->palette->colors[SDL_MapRGB(s->format, 10, 245, 30)];
        SDL_Color seeThrough = *key;
        seeThrough.a = 0;
        SDL_SetPaletteColors(s->format->palette, &seeThrough, static_cast<int>(key - s->format->palette->colors), 1);
    }
    // The memory stream cannot grow the vector, so ample room is set aside first and cut to the
    // written length afterwards.
    std::vector<unsigned char> bytes(1 << 16);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 0 keeps the stream open after the save: its position gives the number of bytes written
    // and has to be read before the close.
    IMG_SavePNG_RW(s, out, 0);
    bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(s);
    return bytes;
}

} // namespace

TEST(ImageDecode, EveryPixelLayoutGivesSdlsOwnConversion) {
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        const std::vector<unsigned char> bytes = encoded(layout);
        ASSERT_GT(bytes.size(), 0u);
        SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        ASSERT_NE(loaded, nullptr);
        // The reference comes from the reloaded surface, so both sides start from the same PNG and
        // only the decoding is compared.
        SDL_Surface* expected = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(expected, nullptr);
        platform::DecodedImage image;
        ASSERT_TRUE(platform::decodeImage(bytes, image));
        ASSERT_EQ(image.width, expected->w);
        ASSERT_EQ(image.height, expected->h);
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * 4);
        int differing = 0;
        // Rows are compared one by one because SDL may pad them to its pitch, while image.pixels
        // packs them: 13 * 4 = 52 bytes each.
        for (int y = 0; y < image.height; ++y)
            differing += std::memcmp(&image.pixels[static_cast<size_t>(y) * image.width * 4],
                                     static_cast<const uint8_t*>(expected->pixels) + y * expected->pitch,
                                     static_cast<size_t>(image.width) * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows differ";
        if (layout.colourKey) EXPECT_EQ(image.pixels[3], 0) << "the key colour is transparent";
        SDL_FreeSurface(expected);
    }
}
