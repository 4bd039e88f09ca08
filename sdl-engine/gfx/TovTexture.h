#pragma once
// Named GPU images of the engine: created on demand from their source,
// released by texture-group unloads and created again by group loads.

#include "core/TovGeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace TovEngine {

class TovFileSystem;
class TovTextureManager;

// Producer of a surface (owned by the caller) for a static texture.
class TovSurfaceGenerator {
public:
    virtual ~TovSurfaceGenerator() = default;
    virtual SDL_Surface* generateSurface() = 0;
};

class TovTexture {
public:
    TovTexture(TovTextureManager* manager, SDL_Renderer* renderer, const std::string& name,
               const std::string& alias);
    virtual ~TovTexture();
    TovTexture(const TovTexture&) = delete;
    TovTexture& operator=(const TovTexture&) = delete;

    // Makes the SDL texture; nothing when already created. With checked, bad sizes are refused.
    virtual void create(void* unused = nullptr, bool checked = true) = 0;
    virtual void reload() {}

    SDL_Texture* getSDLTexture() const {
        decodeIfPending();
        return m_sdlTexture;
    }
    bool isReady() const {
        decodeIfPending();
        return m_created && m_sdlTexture && m_width > 0 && m_height > 0;
    }
    // True from create() on, also while an image's decoding still waits for its first use.
    bool isCreated() const { return m_created; }
    // Created with its pixels made: the next draw costs no decoding.
    bool isDecoded() const { return m_created && !m_decodePending; }
    // Creates the texture and makes its pixels now rather than at the first draw.
    void createAndDecode() {
        create(nullptr, true);
        decodeIfPending();
    }
    // Changes whenever the pixels may have changed (new SDL texture, drawn into as a target):
    // an unchanged frame is recognised by the textures it draws and their versions.
    uint32_t getContentVersion() const { return m_contentVersion; }
    // The owner of the SDL texture drawn: expired once that texture is gone.
    std::weak_ptr<SDL_Texture> sdlTextureOwner() const { return m_sdlHolder; }
    void markContentChanged();
    void release();
    void rebuildFromSurface();
    TovRect getRect() const;

    const std::string& getName() const { return m_name; }
    const std::string& getAlias() const { return m_alias; }
    void setAlias(const std::string& alias) { m_alias = alias; }
    TovTextureManager* getManager() const { return m_manager; }
    SDL_Renderer* getRenderer() const { return m_renderer; }

    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    int32_t getBitsPerPixel() const {
        decodeIfPending();
        return m_bitsPerPixel;
    }

    bool getKeepSurface() const { return m_keepSurface; }
    void setKeepSurface(bool keep) { m_keepSurface = keep; }
    // The pixel surface while keepSurface holds it (picking), else null.
    SDL_Surface* getSurface() const {
        decodeIfPending();
        return m_surface;
    }

    void setColorKey(bool use, const TovColor& key) { m_useColorKey = use; m_colorKey = key; }
    bool getUseColorKey() const { return m_useColorKey; }
    const TovColor& getColorKey() const { return m_colorKey; }

protected:
    // A texture whose pixels are made on first use does it here (see TovImageTexture).
    virtual void decodePending() {}
    void decodeIfPending() const {
        if (m_decodePending)
            const_cast<TovTexture*>(this)->decodePending();
    }

    // Makes the SDL texture from m_surface; frees the surface unless kept. True on success.
    bool textureFromSurface();
    // The SDL texture is held through a shared owner: image textures of the same file bytes
    // draw one SDL texture, which goes when the last of them lets it go.
    void holdSdlTexture(SDL_Texture* texture);
    void dropSdlTexture();
    // Blank RGBA surface (alpha mask 0 at 24 bits); null when SDL gives another size or depth.
    static SDL_Surface* createBlankSurface(int width, int height, int bitsPerPixel);
    bool sizeAcceptable() const;

    TovTextureManager* m_manager = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    bool m_created = false;
    bool m_decodePending = false;
    uint32_t m_contentVersion = 0;
    bool m_keepSurface = false;
    SDL_Texture* m_sdlTexture = nullptr; // m_sdlHolder's
    std::shared_ptr<SDL_Texture> m_sdlHolder;
    SDL_Surface* m_surface = nullptr;
    int32_t m_width = -1;
    int32_t m_height = -1;
    int32_t m_bitsPerPixel = -1;
    std::string m_name;
    std::string m_alias;
    bool m_useColorKey = false;
    TovColor m_colorKey{0.0, 0.0, 0.0};
};

// A surface made by a generator, or a blank one of the given size.
class TovStaticTexture : public TovTexture {
public:
    TovStaticTexture(TovTextureManager* manager, SDL_Renderer* renderer, const std::string& name,
                     const std::string& alias, int32_t width, int32_t height,
                     TovSurfaceGenerator* generator);
    ~TovStaticTexture() override;

    void create(void* unused = nullptr, bool checked = true) override;
    void reload() override;
    TovSurfaceGenerator* getGenerator() const { return m_generator; }

protected:
    TovSurfaceGenerator* m_generator = nullptr; // owned
};

// An image from the archive or the disk; its size is probed from the header at construction.
class TovImageTexture : public TovTexture {
public:
    TovImageTexture(TovTextureManager* manager, TovFileSystem* fileSystem, SDL_Renderer* renderer,
                    const std::string& name, const std::string& path, const std::string& alias);

    // Decoding waits for the first use of the pixels (drawing, the surface, readiness):
    // a screen's group names every picture it may show, and many of them (the other
    // language's and orientation's, the card art before a match) are never drawn early.
    void create(void* unused = nullptr, bool checked = true) override;
    void reload() override;
    const std::string& getPath() const { return m_path; }

    // Off: create() decodes at once (for measuring the difference).
    static void setDecodeOnFirstUse(bool on);

    // Decoding in three steps, the middle one on any thread: the file's bytes read here
    // (false when there are none), a surface made from them, then taken here, which makes
    // the texture as a draw would. A texture decoded meanwhile just frees the surface.
    bool readEncoded(std::vector<uint8_t>& out) const;
    // The size of the file's bytes without reading them; 0 when there is no file.
    uint64_t encodedSize() const;
    static SDL_Surface* decodeEncoded(const std::vector<uint8_t>& bytes);
    void adoptDecoded(SDL_Surface* surface);

    // Takes the pixels of a decoded image texture whose file holds the same bytes, instead of
    // decoding its own: both then draw one SDL texture. `ownBytes`, when given, are this
    // texture's file bytes already read. True when this texture is decoded afterwards by it.
    bool shareDecodedFrom(const TovImageTexture& source, const std::vector<uint8_t>* ownBytes = nullptr);

protected:
    void decodePending() override;

private:
    void probe();
    void decode();
    // Checks the size, brings the pixels to 32 bits and makes the texture; takes the surface.
    void finishDecode(SDL_Surface* surface);

    TovFileSystem* m_fileSystem = nullptr;
    std::string m_path;
};

// An empty texture that can be drawn into (24 bits RGB888 or 32 bits ARGB8888).
class TovRenderTargetTexture : public TovTexture {
public:
    TovRenderTargetTexture(TovTextureManager* manager, SDL_Renderer* renderer, const std::string& name,
                           const std::string& alias, int32_t width, int32_t height,
                           int32_t bitsPerPixel = 24);

    void create(void* unused = nullptr, bool checked = true) override;
    void reload() override;
    // New size; released and created again.
    void resize(int32_t width, int32_t height);
};

} // namespace TovEngine
