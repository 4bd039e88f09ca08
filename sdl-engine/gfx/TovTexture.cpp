/*
 * Owns SDL surfaces and textures behind one create, release and reload cycle, for image files,
 * generated or blank pictures, and render targets. Images and static pictures fill m_surface and
 * pass it to textureFromSurface(), which uploads it and frees the pixels unless they are to be
 * kept; a render target gets its SDL texture straight from the renderer. An image can put decoding
 * off until first use or share the texture of an identical one. A failed creation leaves the
 * object uncreated, so create() may be called again.
 */
#include "gfx/TovTexture.h"

#include "core/TovFileSystem.h"
#include "gfx/TovImageProbe.h"
#include "gfx/TovPixelFormat.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace TovEngine {

namespace {

// First n bytes of a disk file (fewer at its end).
bool readDiskPrefix(const std::string& path, size_t n, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.resize(n);
    size_t got = n ? std::fread(&out[0], 1, n, f) : 0;
    out.resize(got);
    std::fclose(f);
    return true;
}

} // namespace

// --- TovTexture ---

TovTexture::TovTexture(TovTextureManager* manager, SDL_Renderer* renderer, const std::string& name,
                       const std::string& alias)
    : m_manager(manager), m_renderer(renderer), m_name(name), m_alias(alias) {}

// The SDL texture needs no line here: m_sdlHolder lets go of it by itself, and another image may
// still be sharing it.
TovTexture::~TovTexture() {
    if (m_surface) SDL_FreeSurface(m_surface);
}

// Takes ownership of the texture; SDL_DestroyTexture runs when the last holder lets go.
// m_sdlTexture is a plain copy of the pointer and must change together with the holder.
void TovTexture::holdSdlTexture(SDL_Texture* texture) {
    m_sdlHolder = texture ? std::shared_ptr<SDL_Texture>(texture, SDL_DestroyTexture) : nullptr;
    m_sdlTexture = texture;
}

void TovTexture::dropSdlTexture() {
    m_sdlHolder.reset();
    m_sdlTexture = nullptr;
}

void TovTexture::release() {
    m_decodePending = false;
    if (!m_created) return;
    dropSdlTexture();
    if (m_surface) SDL_FreeSurface(m_surface);
    m_surface = nullptr;
    m_created = false;
}

// The counter is common to all textures, so no two changes get the same version until it wraps,
// even on different textures.
void TovTexture::markContentChanged() {
    static uint32_t versions = 0;
    m_contentVersion = ++versions;
}

// Uploads the kept pixels again, and does nothing if there was no texture. On failure the object
// returns to the uncreated state, so a later create() can start afresh.
void TovTexture::rebuildFromSurface() {
    if (!m_sdlTexture) return;
    dropSdlTexture();
    holdSdlTexture(m_surface ? SDL_CreateTextureFromSurface(m_renderer, m_surface) : nullptr);
    markContentChanged();
    if (!m_sdlTexture) {
        if (m_surface) SDL_FreeSurface(m_surface);
        m_surface = nullptr;
        m_created = false;
    }
}

TovRect TovTexture::getRect() const {
    return TovRect(0.f, 0.f, static_cast<float>(m_width < 0 ? 0 : m_width),
                   static_cast<float>(m_height < 0 ? 0 : m_height));
}

// Uses up m_surface: it is freed after the upload unless m_keepSurface is set, and on failure in
// either case. m_created is set only once the upload has succeeded.
bool TovTexture::textureFromSurface() {
    if (!m_surface) return false;
    holdSdlTexture(m_renderer ? SDL_CreateTextureFromSurface(m_renderer, m_surface) : nullptr);
    markContentChanged();
    if (!m_sdlTexture) {
        SDL_FreeSurface(m_surface);
        m_surface = nullptr;
        return false;
    }
    if (!m_keepSurface) {
        SDL_FreeSurface(m_surface);
        m_surface = nullptr;
    }
    m_created = true;
    return true;
}

SDL_Surface* TovTexture::createBlankSurface(int width, int height, int bitsPerPixel) {
    SDL_Surface* s = SDL_CreateRGBSurface(0, width, height, bitsPerPixel, kRMask, kGMask, kBMask,
                                          bitsPerPixel == 32 ? kAMask : 0);
    if (s && (s->w != width || s->h != height || s->format->BitsPerPixel != bitsPerPixel)) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool TovTexture::sizeAcceptable() const {
    return m_width >= 1 && m_height >= 1 && (m_bitsPerPixel == 24 || m_bitsPerPixel == 32);
}

// --- TovStaticTexture ---

TovStaticTexture::TovStaticTexture(TovTextureManager* manager, SDL_Renderer* renderer, const std::string& name,
                                   const std::string& alias, int32_t width, int32_t height,
                                   TovSurfaceGenerator* generator)
    : TovTexture(manager, renderer, name, alias), m_generator(generator) {
    m_width = width;
    m_height = height;
    m_bitsPerPixel = 32;
}

TovStaticTexture::~TovStaticTexture() { delete m_generator; }

// With a generator the constructor's size is provisional, and the surface it returns decides.
// Passing checked as false lets a size of 0 through to the generator; a blank picture needs at
// least 1 by 1 either way.
void TovStaticTexture::create(void*, bool checked) {
    if (m_created) return;
    if (checked && !sizeAcceptable()) return;
    if (m_generator) {
        m_surface = m_generator->generateSurface();
        if (!m_surface) return;
        m_width = m_surface->w;
        m_height = m_surface->h;
        m_bitsPerPixel = m_surface->format->BitsPerPixel;
    } else {
        if (m_width < 1 || m_height < 1) return;
        m_surface = createBlankSurface(m_width, m_height, m_bitsPerPixel);
        if (!m_surface) return;
    }
    textureFromSurface();
}

void TovStaticTexture::reload() {
    if (m_created && m_keepSurface && m_surface) {
        rebuildFromSurface();
        return;
    }
    release();
    create(nullptr, true);
}

// --- TovImageTexture ---

TovImageTexture::TovImageTexture(TovTextureManager* manager, TovFileSystem* fileSystem, SDL_Renderer* renderer,
                                 const std::string& name, const std::string& path, const std::string& alias)
    : TovTexture(manager, renderer, name, alias), m_fileSystem(fileSystem), m_path(path) {
    if (!m_path.empty()) probe();
}

// Reads only as much of the file as probeImage() asks for. An archive entry wins over a disk file
// of the same path; if neither exists, the size fields are left alone.
void TovImageTexture::probe() {
    TovFileSystem* fs = m_fileSystem;
    bool inArchive = fs && fs->findGobEntry(m_path) != nullptr;
    if (!inArchive && !isRegularFile(m_path)) return;
    const std::string path = m_path;
    TovImageInfo info = probeImage(path, [fs, inArchive, &path](size_t n, std::string& out) {
        if (inArchive) return fs->readAssetText(path, out, static_cast<int64_t>(n));
        return readDiskPrefix(path, n, out);
    });
    m_width = info.width;
    m_height = info.height;
    m_bitsPerPixel = info.bitsPerPixel;
}

namespace {
bool decodeOnFirstUse = true;
} // namespace

void TovImageTexture::setDecodeOnFirstUse(bool on) { decodeOnFirstUse = on; }

void TovImageTexture::create(void*, bool checked) {
    if (m_created) return;
    if (checked && (m_width == -1 || m_height == -1 || m_bitsPerPixel == -1)) return;
    // With the size known the pixels can wait: the texture counts as created, and m_decodePending
    // marks that nothing has been decoded yet.
    if (decodeOnFirstUse && m_width > 0 && m_height > 0) {
        m_created = true;
        m_decodePending = true;
        return;
    }
    decode();
}

void TovImageTexture::decodePending() {
    // Both flags are cleared first, so a failed decode leaves the texture uncreated rather than
    // pending for good.
    m_decodePending = false;
    m_created = false;
    decode();
}

void TovImageTexture::decode() {
    SDL_Surface* surface = nullptr;
    // The file system is asked first and the plain path is the fallback. The 1 passed to
    // IMG_Load_RW makes it close the stream, so rw must not be used afterwards.
    SDL_RWops* rw = m_fileSystem ? m_fileSystem->openAsset(m_path) : nullptr;
    if (rw)
        surface = IMG_Load_RW(rw, 1);
    else if (!m_path.empty())
        surface = IMG_Load(m_path.c_str());
    if (surface) finishDecode(surface);
}

// Takes over the surface on every path. A picture whose size differs from the probed one is
// dropped; the probed size could already be read while the decode was pending.
void TovImageTexture::finishDecode(SDL_Surface* surface) {
    if (surface->w != m_width || surface->h != m_height) {
        SDL_FreeSurface(surface);
        return;
    }
    m_bitsPerPixel = surface->format->BitsPerPixel;
    if (m_bitsPerPixel != 32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(surface);
        if (!converted) return;
        surface = converted;
        m_bitsPerPixel = 32;
    }
    // Mapped after the conversion, because the key value depends on the surface's pixel format.
    // Passing SDL_FALSE removes a key the surface may have brought along.
    Uint32 key = SDL_MapRGB(surface->format, to8(m_colorKey.r), to8(m_colorKey.g), to8(m_colorKey.b));
    SDL_SetColorKey(surface, m_useColorKey ? SDL_TRUE : SDL_FALSE, key);
    m_surface = surface;
    textureFromSurface();
}

bool TovImageTexture::readEncoded(std::vector<uint8_t>& out) const {
    out.clear();
    if (m_fileSystem && m_fileSystem->findGobEntry(m_path)) return m_fileSystem->readAssetBytes(m_path, out) && !out.empty();
    if (m_path.empty() || !isRegularFile(m_path)) return false;
    std::FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.insert(out.end(), chunk, chunk + got);
    std::fclose(f);
    return !out.empty();
}

// Gets the size without reading the content; 0 stands for an empty or unreadable file. The
// error_code form keeps file_size() from throwing.
uint64_t TovImageTexture::encodedSize() const {
    if (m_fileSystem)
        if (const TovGobEntry* entry = m_fileSystem->findGobEntry(m_path)) return entry->size;
    std::error_code error;
    const auto size = m_path.empty() ? 0 : std::filesystem::file_size(m_path, error);
    return error ? 0 : uint64_t(size);
}

SDL_Surface* TovImageTexture::decodeEncoded(const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    // The conversion finishDecode would make, done here off the drawing thread.
    if (surface && surface->format->BitsPerPixel != 32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    return surface;
}

// Takes over the surface whether or not it is used. A result that comes after the texture was
// already decoded is freed, so the first one stays.
void TovImageTexture::adoptDecoded(SDL_Surface* surface) {
    if (!surface) return;
    if (m_created && !m_decodePending) {
        SDL_FreeSurface(surface);
        return;
    }
    m_decodePending = false;
    m_created = false;
    finishDecode(surface);
}

// Tests run from cheap to costly: state, picture size, encoded size, and only then the full bytes.
// ownBytes saves reading this image's file when the caller already has it. Returning false changes
// nothing, so normal decoding can follow.
bool TovImageTexture::shareDecodedFrom(const TovImageTexture& source, const std::vector<uint8_t>* ownBytes) {
    if (&source == this || isDecoded() || !source.isDecoded() || !source.m_sdlHolder) return false;
    // A kept surface or a colour key makes pixels of this texture's own.
    if (m_renderer != source.m_renderer || m_keepSurface || source.m_keepSurface || m_useColorKey ||
        source.m_useColorKey)
        return false;
    if (m_width != source.m_width || m_height != source.m_height || m_width <= 0 || m_height <= 0) return false;
    const uint64_t size = ownBytes ? ownBytes->size() : encodedSize();
    if (size == 0 || source.encodedSize() != size) return false;
    std::vector<uint8_t> mine, theirs;
    if (!ownBytes) {
        if (!readEncoded(mine)) return false;
        ownBytes = &mine;
    }
    if (!source.readEncoded(theirs) || theirs != *ownBytes) return false;
    // The holder is copied, so either image may be released first without destroying the other's
    // texture.
    m_sdlHolder = source.m_sdlHolder;
    m_sdlTexture = source.m_sdlTexture;
    m_bitsPerPixel = source.m_bitsPerPixel;
    m_created = true;
    m_decodePending = false;
    markContentChanged();
    return true;
}

void TovImageTexture::reload() {
    if (m_decodePending) return;  // nothing made yet: the first use decodes
    if (m_created && m_keepSurface && m_surface) {
        rebuildFromSurface();
        return;
    }
    release();
    create(nullptr, true);
}

// --- TovRenderTargetTexture ---

TovRenderTargetTexture::TovRenderTargetTexture(TovTextureManager* manager, SDL_Renderer* renderer,
                                               const std::string& name, const std::string& alias, int32_t width,
                                               int32_t height, int32_t bitsPerPixel)
    : TovTexture(manager, renderer, name, alias) {
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
}

void TovRenderTargetTexture::create(void*, bool checked) {
    if (m_created) return;
    if (checked && !sizeAcceptable()) return;
    if (m_width < 1 || m_height < 1) return;
    // The surface comes first, so a failure there leaves no texture behind; if the texture fails,
    // the surface is freed again.
    if (m_keepSurface) {
        m_surface = createBlankSurface(m_width, m_height, m_bitsPerPixel);
        if (!m_surface) return;
    }
    Uint32 format = m_bitsPerPixel == 32 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    holdSdlTexture(m_renderer ? SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, m_width, m_height)
                              : nullptr);
    markContentChanged();
    if (!m_sdlTexture) {
        if (m_surface) SDL_FreeSurface(m_surface);
        m_surface = nullptr;
        return;
    }
    m_created = true;
}

void TovRenderTargetTexture::reload() {
    release();
    create(nullptr, true);
}

// Recreates the target even when the size is unchanged, so the old drawing is lost. A side below 1
// releases the old target and makes none.
void TovRenderTargetTexture::resize(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
    release();
    create(nullptr, true);
}

} // namespace TovEngine
