#pragma once
// Texture sheets: a manager of named textures read from a YAML texture description,
// with aliases, groups loaded together, pickable textures and atlases of named rectangles.

#include "core/TovGeometry.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;

namespace YAML {
class Node;
}

namespace TovEngine {

class TovFileSystem;
class TovTexture;
class TovRenderTargetTexture;

// A named rectangle of a texture (in the texture's pixels).
class TovTextureRegion {
public:
    std::string name;
    TovTexture* texture = nullptr; // not owned
    TovRect rect{0.f, 0.f, 0.f, 0.f};
    std::string lookupName;

    TovTextureRegion() = default;
    TovTextureRegion(const std::string& n, TovTexture* t, const TovRect& r) : name(n), texture(t), rect(r) {}
    TovTextureRegion(const TovTextureRegion&) = default;
    TovTextureRegion& operator=(const TovTextureRegion&) = default;

    TovTexture* getTexture() const { return texture; }
    const std::string& getName() const { return name; }
    const TovRect& getRect() const { return rect; }
    void setLookupName(const std::string& n) { lookupName = n; }
    const std::string& getLookupName() const { return lookupName; }
    // Copies every field with the rectangles as stored.
    void assignVerbatim(const TovTextureRegion& o) { *this = o; }
};

class TovTextureAtlas {
public:
    std::string name;
    TovTexture* texture = nullptr; // not owned
    std::unordered_map<std::string, TovTextureRegion> regions;

    bool hasRegion(const std::string& rectName) const { return regions.count(rectName) != 0; }
    TovTextureRegion* findRegion(const std::string& rectName, bool remember);
    // The first region of a name stays.
    void addRegion(const std::string& rectName, const TovRect& rect);
};

struct TovTextureManagerOptions {
    // Also list the description's folder on disk (the Skat program lists the asset index only).
    bool scanDiskFolders = true;
};

class TovTextureManager {
public:
    // Reads the description at descriptionPath from the archive, or descriptionText when the path
    // is empty. Without a file system nothing is read.
    TovTextureManager(TovFileSystem* fileSystem, SDL_Renderer* renderer,
                      const std::string& descriptionPath = std::string(),
                      const std::string& descriptionText = std::string(),
                      const TovTextureManagerOptions& options = TovTextureManagerOptions());
    ~TovTextureManager();
    TovTextureManager(const TovTextureManager&) = delete;
    TovTextureManager& operator=(const TovTextureManager&) = delete;

    // By texture name, else by alias.
    TovTexture* findTexture(const std::string& name) const;
    // Texture name, alias, then atlas rect; with remember the region keeps the requested name.
    TovTextureRegion* findRegion(const std::string& name, bool remember = false);

    void loadTextureGroup(const std::string& group);
    void unloadTextureGroup(const std::string& group);
    void clearTextureGroup(const std::string& group);
    void addToTextureGroup(const std::string& group, const std::string& name);
    // Defines the group, empty, unless it is defined already.
    void createTextureGroup(const std::string& group) { m_groups.try_emplace(group); }
    bool hasTextureGroup(const std::string& group) const { return m_groups.count(group) != 0; }
    const std::vector<std::string>* textureGroup(const std::string& group) const;

    void loadTexture(const std::string& name);
    void unloadTexture(const std::string& name);
    void unloadAllTextures();
    void collectLoadedTextures(std::vector<TovTexture*>& out) const;
    // Those whose pixels are made (drawn at least once, or decoded ahead).
    void collectDecodedTextures(std::vector<TovTexture*>& out) const;
    // This manager's texture standing for one of another manager: found under its alias when
    // there is one, else under its name; null when neither.
    TovTexture* counterpartOf(const TovTexture& texture) const;
    // For each texture its counterpart is created; a counterpart whose file holds the same bytes
    // as a decoded texture's takes that one's pixels instead of decoding its own.
    void loadLayerTextures(const std::vector<TovTexture*>& textures);

    bool isNameFree(const std::string& name, const std::string& alias) const;
    bool createRenderTargetTexture(const std::string& name, const std::string& alias, int32_t width,
                                   int32_t height);
    // prefix + "__generated__ID_" + random characters until the name is free; "" when none is found.
    std::string generateName(const std::string& prefix) const;

    const std::string& getTextureDirectory() const { return m_textureDirectory; }
    SDL_Renderer* getRenderer() const { return m_renderer; }
    TovFileSystem* getFileSystem() const { return m_fileSystem; }
    size_t textureCount() const { return m_textures.size(); }
    std::vector<std::string> textureNames() const;
    const std::unordered_map<std::string, TovTextureAtlas>& atlases() const { return m_atlases; }

    static constexpr const char* kIgnoreDirectory = "<ignore-directory>";

private:
    void readDescription(const std::string& path, const std::string& text);
    bool readTextures(const YAML::Node& root);
    void readAliases(const YAML::Node& root);
    void readGroups(const YAML::Node& root);
    void readPickable(const YAML::Node& root);
    void readAtlases(const YAML::Node& root);
    // Texture name for a texture name or an alias; "" when neither.
    std::string resolveName(const std::string& name) const;
    bool isAtlasRect(const std::string& name) const;
    void addAlias(const std::string& alias, const std::string& textureName);

    TovFileSystem* m_fileSystem = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    TovTextureManagerOptions m_options;
    std::string m_textureDirectory = kIgnoreDirectory;
    std::unordered_map<std::string, TovTexture*> m_textures;
    std::unordered_map<std::string, TovTextureRegion> m_regions;
    std::unordered_map<std::string, std::string> m_aliases;
    std::unordered_map<std::string, std::string> m_aliasOf;
    std::unordered_map<std::string, std::vector<std::string>> m_groups;
    std::unordered_map<std::string, TovTextureAtlas> m_atlases;
    std::string m_descriptionName; // for log lines
};

} // namespace TovEngine
