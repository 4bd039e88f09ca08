/*
 * Opens fonts through the file system at a size scaled to the screen and keeps them by name until
 * the manager is destroyed. Loading stores a record only once the font has opened, so a failed
 * load adds nothing and can be tried again.
 */
#include "gfx/TovFont.h"

#include "core/TovFileSystem.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace TovEngine {

TovFontManager::TovFontManager(TovFileSystem* fileSystem) : m_fileSystem(fileSystem) {}

TovFontManager::~TovFontManager() {
    // Records inserted by fontSlot may hold no font, hence the test.
    for (auto& kv : m_fonts)
        if (kv.second.font) TTF_CloseFont(kv.second.font);
    m_fonts.clear();
}

int TovFontManager::scaledPixelSize(int size, int screenDiagonal) {
    // At diagonal 593 the factor is 0.5: size 20 gives 10, but size 1 gives 0.5, cut to 0, which
    // loadFont rejects.
    return static_cast<int>(static_cast<double>(screenDiagonal) / kReferenceDiagonal * size);
}

void TovFontManager::loadFont(const std::string& name, const std::string& path, int size, int screenDiagonal, int,
                              int) {
    if (m_fonts.count(name)) return;
    const int pixelSize = scaledPixelSize(size, screenDiagonal);
    if (pixelSize <= 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Font %s: size %d at diagonal %d gives no pixels", name.c_str(),
                     size, screenDiagonal);
        return;
    }
    SDL_RWops* rw = m_fileSystem ? m_fileSystem->openAsset(path) : nullptr;
    if (!rw) return;
    // The 1 hands rw to SDL_ttf, which closes it even when opening fails, so it must not be closed
    // here.
    TTF_Font* font = TTF_OpenFontRW(rw, 1, pixelSize);
    if (!font) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Font %s: cannot open %s: %s", name.c_str(), path.c_str(),
                     TTF_GetError());
        return;
    }
    TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
    m_fonts[name] = TovFontRecord{name, path, pixelSize, font};
}

TovFontRecord* TovFontManager::findFont(const std::string& name) {
    auto it = m_fonts.find(name);
    return it != m_fonts.end() ? &it->second : nullptr;
}

TovFontRecord& TovFontManager::fontSlot(const std::string& name) {
    TovFontRecord& r = m_fonts[name];
    if (r.name.empty()) r.name = name;
    return r;
}

} // namespace TovEngine
