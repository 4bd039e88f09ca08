#pragma once
// Textures by exact name, filled from texture lists.

#include <string>
#include <vector>

namespace Velkor {

class Texture2D;
class Texture3D;
class TextureCube;
class XMLNode;
struct TextureSuspendSettings;

class TextureManager {
public:
    TextureManager() = default;
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // adopt: keep the caller's reference, else take one of our own.
    bool addTexture(Texture2D* texture, const bool& adopt);
    Texture2D* findTexture2D(const std::wstring& name) const;
    bool tryFindTexture2D(const std::wstring& name, Texture2D*& out) const;
    Texture3D* findTexture3D(const std::wstring& name) const;
    TextureCube* findTextureCube(const std::wstring& name) const;
    // Reads the TEXTUR2D children of the node (and their TEX_PARTs), then the
    // TEXTUR3D and TEXTURCUBE ones; a broken entry is logged and skipped.
    void loadTextureList(const XMLNode& node);
    // Loads a list file through the file layer; false when it cannot be read.
    bool loadTextureListFile(const std::wstring& path);
    // Drops every texture held here (holders of their own reference keep
    // theirs), so the next list loaded reads its files anew.
    void clear();
    const std::vector<Texture2D*>& textures2D() const { return textures2D_; }
    const std::vector<Texture3D*>& textures3D() const { return textures3D_; }
    const std::vector<TextureCube*>& texturesCube() const { return texturesCube_; }

private:
    std::vector<Texture2D*> textures2D_;
    std::vector<Texture3D*> textures3D_;
    std::vector<TextureCube*> texturesCube_;
};

// Copies the switches into the class-wide texture values and starts the clock.
void applyTextureSuspendSettings(const TextureSuspendSettings& settings);

} // namespace Velkor
