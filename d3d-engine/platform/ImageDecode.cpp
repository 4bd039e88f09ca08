/*
 * Turns image files held in memory into tightly packed 32-bit pixels, and reads their size from
 * the header. Decoding runs the header probe first and hands the bytes to SDL_image only when that
 * succeeds, so data the probe does not recognise is refused even if SDL_image could read it.
 */
#include "ImageDecode.h"

#include "gfx/TovImageProbe.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace Velkor::platform {

bool decodeImage(const std::vector<unsigned char>& bytes, DecodedImage& out) {
    // SDL_RWFromConstMem takes an int, so a size above 2^31 - 1 would not survive the cast below.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return false;
    int w = 0, h = 0;
    // The header first: refuse sizes no texture can have before SDL allocates them.
    if (!probeImageSize(L"", bytes, w, h)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    // The 1 makes SDL_image close rw, on failure too.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return false;
    out.width = loaded->w;
    out.height = loaded->h;
    // From here out has changed even if the conversion fails, so its contents count only when the
    // result is true.
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    // Straight into the texels; a palette or a colour key needs SDL's converted copy.
    SDL_LockSurface(loaded);
    bool converted = !SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) && !SDL_HasColorKey(loaded) &&
                     SDL_ConvertPixels(out.width, out.height, loaded->format->format, loaded->pixels, loaded->pitch,
                                       SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), out.width * 4) == 0;
    SDL_UnlockSurface(loaded);
    if (!converted) {
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        if (copy) {
            SDL_LockSurface(copy);
            // Row by row, because the surface's pitch may be larger than width * 4 while out has
            // no padding.
            for (int y = 0; y < out.height; ++y)
                std::memcpy(&out.pixels[static_cast<size_t>(y) * out.width * 4],
                            static_cast<const uint8_t*>(copy->pixels) + static_cast<size_t>(y) * copy->pitch,
                            static_cast<size_t>(out.width) * 4);
            SDL_UnlockSurface(copy);
            SDL_FreeSurface(copy);
            converted = true;
        }
    }
    SDL_FreeSurface(loaded);
    return converted;
}

bool probeImageSize(const std::wstring& name, const std::vector<unsigned char>& bytes, int& width, int& height) {
    std::string path;
    for (wchar_t c : name) path += static_cast<char>(c < 128 ? c : '_');
    // A name without an extension may still hold a JPEG.
    if (path.find('.') == std::string::npos) path += ".png";
    // The callback serves the first n bytes, or all there are when the data is shorter.
    TovEngine::TovImageInfo info = TovEngine::probeImage(path, [&bytes](size_t n, std::string& out) {
        out.assign(reinterpret_cast<const char*>(bytes.data()), std::min(n, bytes.size()));
        return true;
    });
    if (info.width <= 0) {
        // JPEGs are only probed under a JPEG name.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".jpg") != 0) {
            info = TovEngine::probeImage("image.jpg", [&bytes](size_t n, std::string& out) {
                out.assign(reinterpret_cast<const char*>(bytes.data()), std::min(n, bytes.size()));
                return true;
            });
        }
    }
    if (info.width <= 0 || info.height <= 0) return false;
    // Written only on success, so a failed probe leaves the caller's values alone.
    width = info.width;
    height = info.height;
    return true;
}

} // namespace Velkor::platform
