/*
 * Reads a YAML texture description and keeps the resulting textures, aliases, groups and atlas
 * rects in maps that the rest of the class looks up by name. The constructor does the reading:
 * included descriptions are merged first, then image files become textures, then the other
 * sections are resolved against those textures. Texture names, aliases and atlas rect names are
 * meant to share one namespace, so a name already taken is skipped or refused. The manager owns
 * the textures; regions, atlases and the lists it hands out only point to them. Loading and
 * releasing change the state of a texture but leave its map entry, so it can be found and created
 * again.
 */
#include "gfx/TovTextureDescription.h"

#include "core/TovFileSystem.h"
#include "gfx/TovTexture.h"

#include <SDL.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdlib>

namespace TovEngine {

namespace {

const char* kImagePatterns = "*.png,*.jpg,*.jpeg";

// An empty string fails as well, so entries without a usable name are skipped by the callers.
bool isNonEmptyScalar(const YAML::Node& n) { return n.IsDefined() && n.IsScalar() && !n.Scalar().empty(); }
// A missing key yields an invalid node whose type queries throw; these don't.
bool isMap(const YAML::Node& n) { return n.IsDefined() && n.IsMap(); }
bool isSequence(const YAML::Node& n) { return n.IsDefined() && n.IsSequence(); }

// Keys of an included description are added to the combined one: maps gain the entries they
// lack, sequences are appended, and a scalar already present stays.
void mergeInto(YAML::Node dst, const YAML::Node& src) {
    // A yaml-cpp node is a handle to shared data, so writing through dst, though passed by value,
    // changes the caller's tree. Example: aliases {a: x.png} merged with {a: y.png, b: z.png} give
    // {a: x.png, b: z.png}.
    for (const auto& kv : src) {
        // Skipping "Includes" means that includes are not followed further down, and that the list
        // the caller is iterating over does not grow during the loop.
        if (!kv.first.IsScalar() || kv.first.Scalar() == "Includes") continue;
        const std::string key = kv.first.Scalar();
        const YAML::Node& constDst = dst;
        // The const operator[] only looks the key up; the non-const one may add an entry for a
        // missing key.
        YAML::Node existing = constDst[key];
        if (!existing.IsDefined()) {
            dst[key] = kv.second;
        } else if (existing.IsMap() && kv.second.IsMap()) {
            const YAML::Node& constExisting = existing;
            for (const auto& inner : kv.second) {
                if (!inner.first.IsScalar()) continue;
                if (!constExisting[inner.first.Scalar()].IsDefined()) existing[inner.first.Scalar()] = inner.second;
            }
        } else if (existing.IsSequence() && kv.second.IsSequence()) {
            for (const auto& el : kv.second) existing.push_back(el);
        }
    }
}

} // namespace

// --- TovTextureAtlas ---

TovTextureRegion* TovTextureAtlas::findRegion(const std::string& rectName, bool remember) {
    // With remember, the name asked for is stored in the region itself, which all users of that
    // rect share.
    auto it = regions.find(rectName);
    if (it == regions.end()) return nullptr;
    if (remember) it->second.setLookupName(rectName);
    return &it->second;
}

void TovTextureAtlas::addRegion(const std::string& rectName, const TovRect& rect) {
    // The region takes the atlas texture as it is now, so the texture must be set before the rects
    // are added. emplace leaves an existing rect of that name alone.
    regions.emplace(rectName, TovTextureRegion(rectName, texture, rect));
}

// --- TovTextureManager ---

TovTextureManager::TovTextureManager(TovFileSystem* fileSystem, SDL_Renderer* renderer,
                                     const std::string& descriptionPath, const std::string& descriptionText,
                                     const TovTextureManagerOptions& options)
    : m_fileSystem(fileSystem), m_renderer(renderer), m_options(options) {
    // Without a file system, or with neither path nor text, the manager starts empty; render
    // targets can still be registered.
    if (m_fileSystem && (!descriptionPath.empty() || !descriptionText.empty()))
        readDescription(descriptionPath, descriptionText);
}

TovTextureManager::~TovTextureManager() {
    // The textures are held by raw pointer and must be deleted here. Regions and atlases hold the
    // same pointers without owning them, so they are just cleared.
    for (auto& kv : m_textures) {
        kv.second->release();
        delete kv.second;
    }
    m_textures.clear();
    m_regions.clear();
    m_aliases.clear();
    m_aliasOf.clear();
    m_groups.clear();
    m_atlases.clear();
}

void TovTextureManager::readDescription(const std::string& path, const std::string& text) {
    m_descriptionName = path.empty() ? std::string("<inline description>") : path;
    std::string source = text;
    // A path takes precedence over the text. If the file gives no text, the source parses to a
    // null node, which is not a map, and the manager stays empty.
    if (!path.empty()) {
        source.clear();
        m_fileSystem->readAssetText(path, source);
    }

    YAML::Node root;
    try {
        root = YAML::Load(source);
    } catch (const YAML::Exception& e) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Texture description %s: %s", m_descriptionName.c_str(),
                     e.what());
        return;
    }
    if (!isMap(root)) return;

    try {
        const YAML::Node includes = root["Includes"];
        if (isSequence(includes)) {
            // Includes are merged in list order, so for a scalar key the main description wins,
            // then the first include that has it. One that is unreadable, empty or malformed is
            // passed over and the next is still tried.
            for (const auto& inc : includes) {
                if (!isNonEmptyScalar(inc)) continue;
                std::string incText;
                if (!m_fileSystem->readAssetText(inc.Scalar(), incText) || incText.empty()) continue;
                try {
                    YAML::Node incRoot = YAML::Load(incText);
                    if (isMap(incRoot)) mergeInto(root, incRoot);
                } catch (const YAML::Exception& e) {
                    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Texture description %s (included by %s): %s",
                                 inc.Scalar().c_str(), m_descriptionName.c_str(), e.what());
                }
            }
        }
    } catch (const YAML::Exception& e) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Texture description %s: includes: %s",
                     m_descriptionName.c_str(), e.what());
    }

    // Each section on its own: a bad one is logged and the rest still loads.
    try {
        if (!readTextures(root)) return; // a bad directory ends the reading
    } catch (const YAML::Exception& e) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Texture description %s: textures: %s",
                     m_descriptionName.c_str(), e.what());
        return;
    }
    // The order matters: aliases need the textures, groups and pickable names are resolved through
    // both, and atlas rects are checked against the names of both.
    const std::pair<void (TovTextureManager::*)(const YAML::Node&), const char*> sections[] = {
        {&TovTextureManager::readAliases, "TextureAliases"},
        {&TovTextureManager::readGroups, "TextureGroups"},
        {&TovTextureManager::readPickable, "PickableTextures"},
        {&TovTextureManager::readAtlases, "TextureAtlases"},
    };
    for (const auto& s : sections) {
        try {
            (this->*s.first)(root);
        } catch (const YAML::Exception& e) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Texture description %s: %s: %s",
                         m_descriptionName.c_str(), s.second, e.what());
        }
    }
}

bool TovTextureManager::readTextures(const YAML::Node& root) {
    const YAML::Node dirNode = root["TextureDirectory"];
    if (dirNode.IsDefined()) {
        if (!dirNode.IsScalar()) return false;
        std::string dir = dirNode.Scalar();
        // Files are found and opened as directory + name, so the slash must be there: "gfx"
        // becomes "gfx/".
        if (dir.empty() || dir.back() != '/') dir += '/';
        m_textureDirectory = dir;
        if (!m_fileSystem->assetFolderExists(dir)) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Texture description %s: folder %s not found",
                         m_descriptionName.c_str(), dir.c_str());
            return false;
        }
    } else {
        // No directory given is not an error: no images are registered, but true is returned below
        // and the other sections are still read.
        m_textureDirectory = kIgnoreDirectory;
    }

    bool recursive = false;
    const YAML::Node recNode = root["SearchSubdirectoriesRecursively"];
    if (recNode.IsDefined() && recNode.IsScalar()) {
        // A value that is not a bool is logged and the search stays in the one folder.
        try {
            recursive = recNode.as<bool>();
        } catch (const YAML::Exception& e) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                         "Texture description %s: SearchSubdirectoriesRecursively is not a bool",
                         m_descriptionName.c_str());
        }
    }

    if (m_textureDirectory == kIgnoreDirectory) return true;
    std::vector<std::string> names;
    m_fileSystem->listIndexedFiles(names, m_textureDirectory, recursive, kImagePatterns);
    if (m_options.scanDiskFolders)
        m_fileSystem->scanFolder(names, m_textureDirectory, recursive, false, true, kImagePatterns, 0, std::string());
    for (const std::string& name : names) {
        // A name met again replaces its texture. The old object is deleted and its region is
        // overwritten below, so the region does not keep a pointer to it; no atlas refers to a
        // texture yet at this stage.
        auto old = m_textures.find(name);
        if (old != m_textures.end()) {
            delete old->second;
            m_textures.erase(old);
        }
        auto* tex = new TovImageTexture(this, m_fileSystem, m_renderer, name, m_textureDirectory + name, "");
        m_textures[name] = tex;
        // The rect can be taken before anything is decoded, because an image's size is probed at
        // construction.
        m_regions[name] = TovTextureRegion(name, tex, tex->getRect());
    }
    return true;
}

void TovTextureManager::addAlias(const std::string& alias, const std::string& textureName) {
    // Several aliases may lead to one texture, but the reverse map and the texture itself keep
    // only the latest. With a and then b for x.png, both names find it and its own alias is b.
    m_aliases[alias] = textureName;
    m_aliasOf[textureName] = alias;
    auto it = m_textures.find(textureName);
    if (it != m_textures.end()) it->second->setAlias(alias);
}

void TovTextureManager::readAliases(const YAML::Node& root) {
    const YAML::Node node = root["TextureAliases"];
    if (!isMap(node)) return;
    for (const auto& kv : node) {
        if (!isNonEmptyScalar(kv.first) || !(kv.second.IsDefined() && kv.second.IsScalar())) continue;
        const std::string alias = kv.first.Scalar();
        const std::string target = kv.second.Scalar();
        // The first definition of an alias wins, and it may not hide a texture name. The target
        // must be a texture name, not another alias, so a lookup needs one step at most.
        if (m_aliases.count(alias) || m_textures.count(alias) || !m_textures.count(target)) continue;
        addAlias(alias, target);
    }
}

void TovTextureManager::readGroups(const YAML::Node& root) {
    const YAML::Node node = root["TextureGroups"];
    if (!isMap(node)) return;
    for (const auto& kv : node) {
        if (!isNonEmptyScalar(kv.first) || !isSequence(kv.second)) continue;
        const std::string group = kv.first.Scalar();
        if (m_groups.count(group)) continue;
        std::vector<std::string> list;
        for (const auto& el : kv.second) {
            if (!isNonEmptyScalar(el)) continue;
            // Groups store texture names, not aliases. A texture listed by both its name and its
            // alias therefore enters once, and unknown names are dropped.
            std::string resolved = resolveName(el.Scalar());
            if (!resolved.empty() && std::find(list.begin(), list.end(), resolved) == list.end())
                list.push_back(resolved);
        }
        // A group in which nothing could be resolved is not stored, so textureGroup() returns null
        // for it and addToTextureGroup() does nothing.
        if (!list.empty()) m_groups[group] = std::move(list);
    }
}

void TovTextureManager::readPickable(const YAML::Node& root) {
    const YAML::Node node = root["PickableTextures"];
    if (!isSequence(node)) return;
    for (const auto& el : node) {
        if (!isNonEmptyScalar(el)) continue;
        std::string resolved = resolveName(el.Scalar());
        if (resolved.empty()) continue;
        // resolveName() returned a name present in the map, so operator[] cannot insert a null
        // entry here.
        TovTexture* tex = m_textures[resolved];
        // The flag has to be set before the texture is made, since the surface is freed at that
        // point unless it is to be kept.
        if (!tex->isCreated() && !tex->getKeepSurface()) tex->setKeepSurface(true);
    }
}

void TovTextureManager::readAtlases(const YAML::Node& root) {
    const YAML::Node node = root["TextureAtlases"];
    if (!isMap(node)) return;
    for (const auto& kv : node) {
        if (!isNonEmptyScalar(kv.first) || !isMap(kv.second)) continue;
        const std::string atlasName = kv.first.Scalar();
        if (m_atlases.count(atlasName)) continue;
        // The atlas is entered before its rects are checked, so one without a valid Rects map
        // still exists, with no regions. Its texture is set first because each region copies that
        // pointer; an unknown name gives null.
        TovTextureAtlas& atlas = m_atlases[atlasName];
        atlas.name = atlasName;
        const YAML::Node texNode = kv.second["Texture"];
        if (isNonEmptyScalar(texNode)) atlas.texture = findTexture(texNode.Scalar());

        const YAML::Node rects = kv.second["Rects"];
        if (!isMap(rects)) continue;
        for (const auto& r : rects) {
            if (!isNonEmptyScalar(r.first)) continue;
            const std::string rectName = r.first.Scalar();
            // Lookups try textures and aliases before atlases, so a rect with such a name could
            // not be reached.
            if (m_aliases.count(rectName) || m_textures.count(rectName)) continue;
            if (atlas.hasRegion(rectName)) continue;
            bool inOther = false;
            // A rect name must be unique across all atlases, as lookups do not say which atlas
            // they mean; the one read first stays.
            for (const auto& other : m_atlases)
                if (other.first != atlasName && other.second.hasRegion(rectName)) inOther = true;
            if (inOther) continue;
            if (!isSequence(r.second) || r.second.size() != 4) continue;
            // All four numbers are converted before the region is added, so a rect such as [0, 16,
            // x, 32] is logged and dropped whole.
            double v[4];
            try {
                for (int i = 0; i < 4; ++i) v[i] = r.second[i].as<double>();
            } catch (const YAML::Exception&) {
                SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Texture description %s: rect %s of atlas %s is not numeric",
                             m_descriptionName.c_str(), rectName.c_str(), atlasName.c_str());
                continue;
            }
            atlas.addRegion(rectName, TovRect(static_cast<float>(v[0]), static_cast<float>(v[1]),
                                              static_cast<float>(v[2]), static_cast<float>(v[3])));
        }
    }
}

// Gives the texture name behind a name or alias, or an empty string when there is none. Atlas
// rects are not considered, unlike in findRegion().
std::string TovTextureManager::resolveName(const std::string& name) const {
    if (m_textures.count(name)) return name;
    auto it = m_aliases.find(name);
    if (it != m_aliases.end() && m_textures.count(it->second)) return it->second;
    return std::string();
}

bool TovTextureManager::isAtlasRect(const std::string& name) const {
    for (const auto& a : m_atlases)
        if (a.second.hasRegion(name)) return true;
    return false;
}

// Tries the texture name first, then one alias step; null when neither leads to a texture.
TovTexture* TovTextureManager::findTexture(const std::string& name) const {
    auto it = m_textures.find(name);
    if (it != m_textures.end()) return it->second;
    auto al = m_aliases.find(name);
    if (al == m_aliases.end()) return nullptr;
    it = m_textures.find(al->second);
    return it != m_textures.end() ? it->second : nullptr;
}

// Looks in textures, then aliases, then atlas rects. The pointer goes to the entry in the
// manager's map, so a remembered name replaces the one stored by an earlier lookup.
TovTextureRegion* TovTextureManager::findRegion(const std::string& name, bool remember) {
    auto it = m_regions.find(name);
    if (it != m_regions.end()) {
        if (remember) it->second.setLookupName(name);
        return &it->second;
    }
    auto al = m_aliases.find(name);
    if (al != m_aliases.end()) {
        auto r = m_regions.find(al->second);
        // A known alias settles the search: if its texture has no region, the atlases are not
        // tried.
        if (r == m_regions.end()) return nullptr;
        if (remember) r->second.setLookupName(name);
        return &r->second;
    }
    for (auto& a : m_atlases)
        if (a.second.hasRegion(name)) return a.second.findRegion(name, remember);
    return nullptr;
}

std::vector<std::string> TovTextureManager::textureNames() const {
    std::vector<std::string> names;
    names.reserve(m_textures.size());
    for (const auto& kv : m_textures) names.push_back(kv.first);
    return names;
}

// The pointer is to the stored list, so later additions or a clear show through it; null means an
// unknown group.
const std::vector<std::string>* TovTextureManager::textureGroup(const std::string& group) const {
    auto it = m_groups.find(group);
    return it != m_groups.end() ? &it->second : nullptr;
}

// Textures already created are left as they are, so groups may overlap. For images, create()
// leaves the decoding to the first use.
void TovTextureManager::loadTextureGroup(const std::string& group) {
    auto it = m_groups.find(group);
    if (it == m_groups.end()) return;
    for (const std::string& name : it->second) {
        auto t = m_textures.find(name);
        if (t != m_textures.end()) t->second->create(nullptr, true);
    }
}

// Releases each member even if another group lists it too, as no use count is kept here. The
// entries stay, so a later load can create them again.
void TovTextureManager::unloadTextureGroup(const std::string& group) {
    auto it = m_groups.find(group);
    if (it == m_groups.end()) return;
    for (const std::string& name : it->second) {
        auto t = m_textures.find(name);
        if (t != m_textures.end()) t->second->release();
    }
}

// Empties the list but keeps the group, so names can still be added to it. The textures are
// neither released nor removed.
void TovTextureManager::clearTextureGroup(const std::string& group) {
    auto it = m_groups.find(group);
    if (it != m_groups.end()) it->second.clear();
}

void TovTextureManager::addToTextureGroup(const std::string& group, const std::string& name) {
    auto it = m_groups.find(group);
    if (it == m_groups.end()) return;
    // Going through findRegion() lets an atlas rect be named here: what enters the group is the
    // atlas's texture, under its own name and only once. A region without a texture is refused.
    TovTextureRegion* region = findRegion(name, false);
    if (!region || !region->texture) return;
    const std::string& texName = region->texture->getName();
    if (std::find(it->second.begin(), it->second.end(), texName) == it->second.end()) it->second.push_back(texName);
}

void TovTextureManager::loadTexture(const std::string& name) {
    if (TovTexture* t = findTexture(name)) t->create(nullptr, true);
}

void TovTextureManager::unloadTexture(const std::string& name) {
    if (TovTexture* t = findTexture(name)) t->release();
}

void TovTextureManager::unloadAllTextures() {
    for (auto& kv : m_textures)
        if (kv.second->isCreated()) kv.second->release();
}

void TovTextureManager::collectLoadedTextures(std::vector<TovTexture*>& out) const {
    out.clear();
    for (const auto& kv : m_textures)
        if (kv.second->isCreated()) out.push_back(kv.second);
}

// Narrower than collectLoadedTextures(): an image created but still waiting for its first use is
// left out, and asking does not trigger its decoding.
void TovTextureManager::collectDecodedTextures(std::vector<TovTexture*>& out) const {
    out.clear();
    for (const auto& kv : m_textures)
        if (kv.second->isDecoded()) out.push_back(kv.second);
}

// The alias is tried first, so a texture here can stand for one with a different file name. If
// "card" is the alias of a.png there and of b.png here, a.png yields b.png; without a match the
// name decides.
TovTexture* TovTextureManager::counterpartOf(const TovTexture& texture) const {
    TovTexture* found = texture.getAlias().empty() ? nullptr : findTexture(texture.getAlias());
    return found ? found : findTexture(texture.getName());
}

void TovTextureManager::loadLayerTextures(const std::vector<TovTexture*>& textures) {
    for (TovTexture* t : textures) {
        TovTexture* target = t ? counterpartOf(*t) : nullptr;
        if (!target) continue;
        auto* image = dynamic_cast<TovImageTexture*>(target);
        auto* source = dynamic_cast<const TovImageTexture*>(t);
        // Sharing is tried only with a source already decoded, so this call does not force the
        // source to decode. When it fails, for instance because the file bytes differ, the target
        // is created on its own.
        const bool shared = image && source && source->isDecoded() && image->shareDecodedFrom(*source);
        if (!shared) target->create(nullptr, true);
    }
}

// An empty alias means no alias and is accepted; an empty name is not. Both are checked against
// textures, aliases and atlas rects.
bool TovTextureManager::isNameFree(const std::string& name, const std::string& alias) const {
    if (name.empty() || m_textures.count(name) || m_aliases.count(name)) return false;
    if (m_aliases.count(alias) || m_textures.count(alias)) return false;
    if (isAtlasRect(name) || (!alias.empty() && isAtlasRect(alias))) return false;
    return true;
}

bool TovTextureManager::createRenderTargetTexture(const std::string& name, const std::string& alias, int32_t width,
                                                  int32_t height) {
    // Checked before anything is allocated, so a refused name leaves the manager unchanged.
    if (!isNameFree(name, alias)) return false;
    auto* tex = new TovRenderTargetTexture(this, m_renderer, name, alias, width, height, 24);
    m_textures[name] = tex;
    // With a region of its own, the target is found by findRegion() just like an image, and by its
    // alias once that is added.
    m_regions[name] = TovTextureRegion(name, tex, tex->getRect());
    if (!alias.empty()) addAlias(alias, name);
    return true;
}

std::string TovTextureManager::generateName(const std::string& prefix) const {
    std::string candidate = prefix + "__generated__ID_";
    for (;;) {
        // The character codes run from 33 ('!') to 125 ('}'), so no spaces or control characters
        // appear.
        candidate += static_cast<char>(std::rand() % 93 + 33);
        // Each failed try makes the name one character longer, which bounds the loop. The fixed
        // part has 16 characters, so a prefix of 1007 or more gives 1024 on the first try and an
        // empty result.
        if (candidate.size() > 1023) return std::string();
        // The name is not reserved: it stays free until a texture is registered under it.
        if (isNameFree(candidate, std::string())) return candidate;
    }
}

} // namespace TovEngine
