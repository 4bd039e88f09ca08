#include "ImageDecode.h"

#include "gfx/TovImageProbe.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace Velkor::platform {

bool decodeImage(const std::vector<unsigned char>& bytes, DecodedImage& out) {
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return false;
    int w = 0, h = 0;
    // The header first: refuse sizes no texture can have before SDL allocates them.
    if (!probeImageSize(L"", bytes, w, h)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return false;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!converted) return false;
    out.width = converted->w;
    out.height = converted->h;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    SDL_LockSurface(converted);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[static_cast<size_t>(y) * out.width * 4],
                    static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch,
                    static_cast<size_t>(out.width) * 4);
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

bool probeImageSize(const std::wstring& name, const std::vector<unsigned char>& bytes, int& width, int& height) {
    std::string path;
    for (wchar_t c : name) path += static_cast<char>(c < 128 ? c : '_');
    // A name without an extension may still hold a JPEG.
    if (path.find('.') == std::string::npos) path += ".png";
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
    width = info.width;
    height = info.height;
    return true;
}

} // namespace Velkor::platform
