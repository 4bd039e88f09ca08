/*
 * Keeps reference-counted textures in three lists, one per kind, and looks them up by exact name
 * with a linear search. The lists are filled from XML: loading a file parses it into a node, whose
 * entries are then created, loaded and stored unless a texture of that kind already has the name.
 * Each stored pointer stands for one reference, which is given back when the lists are cleared or
 * the manager is destroyed. A separate function sets the class-wide suspend switches and the
 * texture clock.
 */
#include "TextureManager.h"

#include "EngineConfig.h"
#include "Logger.h"
#include "Texture.h"
#include "VelkorClock.h"
#include "XMLFile.h"

namespace Velkor {

TextureManager::~TextureManager() { clear(); }

// Gives back one reference per list entry, so a texture added twice is released twice. The
// pointers may dangle after the loops, which is why the lists are emptied straight away.
void TextureManager::clear() {
    for (Texture2D* t : textures2D_) t->decRefCount();
    for (Texture3D* t : textures3D_) t->decRefCount();
    for (TextureCube* t : texturesCube_) t->decRefCount();
    textures2D_.clear();
    textures3D_.clear();
    texturesCube_.clear();
}

bool TextureManager::addTexture(Texture2D* texture, const bool& adopt) {
    if (!texture) return false;
    if (!adopt) texture->incRefCount();
    textures2D_.push_back(texture);
    return true;
}

Texture2D* TextureManager::findTexture2D(const std::wstring& name) const {
    for (Texture2D* t : textures2D_)
        if (t->getName() == name) return t;
    return nullptr;
}

namespace {
template <class T> T* findByName(const std::vector<T*>& list, const std::wstring& name) {
    for (T* t : list)
        if (t->getName() == name) return t;
    return nullptr;
}

// The entries of one kind; the first of a name wins.
template <class T> void loadEntries(const XMLNode& node, const wchar_t* element, std::vector<T*>& list) {
    const int entries = node.countChildren(element);
    for (int i = 0; i < entries; ++i) {
        const XMLNode* entry = node.findChild(element, i);
        const XMLAttribute* nameAttr = entry->findAttribute(L"NAME");
        const std::wstring name = nameAttr ? nameAttr->value : std::wstring();
        if (findByName(list, name)) continue;
        auto* texture = new T();
        if (texture->loadFromNode(*entry)) {
            // The list takes over the reference the texture was created with, so nothing is
            // counted up here. On failure that same reference is dropped instead.
            list.push_back(texture);
        } else {
            logWarning(L"Texture list: entry \"" + name + L"\" not loaded");
            texture->decRefCount();
        }
    }
}
} // namespace

Texture3D* TextureManager::findTexture3D(const std::wstring& name) const { return findByName(textures3D_, name); }

TextureCube* TextureManager::findTextureCube(const std::wstring& name) const {
    return findByName(texturesCube_, name);
}

bool TextureManager::tryFindTexture2D(const std::wstring& name, Texture2D*& out) const {
    out = findTexture2D(name);
    return out != nullptr;
}

void TextureManager::loadTextureList(const XMLNode& node) {
    const int entries = node.countChildren(L"TEXTUR2D");
    for (int i = 0; i < entries; ++i) {
        const XMLNode* entry = node.findChild(L"TEXTUR2D", i);
        const XMLAttribute* nameAttr = entry->findAttribute(L"NAME");
        const std::wstring name = nameAttr ? nameAttr->value : std::wstring();
        if (findTexture2D(name)) continue; // the first entry of a name wins, parts and all
        auto* texture = new Texture2D();
        if (BaseTexture::suspendOnLoad) texture->suspendNow();
        if (!texture->loadFromNode(*entry)) {
            logWarning(L"Texture list: entry \"" + name + L"\" not loaded");
            texture->decRefCount();
            continue;
        }
        // The manager takes a second reference and the creation reference stays with this function
        // until the end of the pass, so the texture stays alive while its parts are cut from it.
        addTexture(texture, false);
        const int parts = entry->countChildren(L"TEX_PART");
        for (int j = 0; j < parts; ++j) {
            const XMLNode* partNode = entry->findChild(L"TEX_PART", j);
            const XMLAttribute* partName = partNode->findAttribute(L"NAME");
            if (findTexture2D(partName ? partName->value : std::wstring())) continue;
            auto* part = new Texture2D();
            if (BaseTexture::suspendOnLoad) part->suspendNow();
            if (part->loadPartOf(*partNode, texture))
                addTexture(part, false);
            else
                logWarning(L"Texture list: part \"" + (partName ? partName->value : std::wstring()) + L"\" not made");
            // Dropped in both cases: a stored part lives on through the manager's reference, a
            // failed one has no other holder here.
            part->decRefCount();
        }
        texture->decRefCount();
    }
    loadEntries(node, L"TEXTUR3D", textures3D_);
    loadEntries(node, L"TEXTURCUBE", texturesCube_);
}

bool TextureManager::loadTextureListFile(const std::wstring& path) {
    XMLNode root;
    if (!loadXMLNode(root, path, 0)) {
        logError(L"Texture list " + path + L" cannot be read");
        return false;
    }
    // From here on the result is true even if single entries fail, since those are only logged.
    loadTextureList(root);
    return true;
}

void applyTextureSuspendSettings(const TextureSuspendSettings& settings) {
    BaseTexture::suspendOnCreate = settings.suspendOnCreate;
    BaseTexture::suspendOnLoad = settings.suspendOnLoad;
    BaseTexture::defaultAutoSuspend = settings.overrideAutoSuspend;
    BaseTexture::defaultAutoSuspendTime = settings.overrideAutoSuspendTime;
    // 0xFFFFFFFF asks for the platform's current tick count, cut to 32 bits; any other value, 0
    // included, becomes the clock as given.
    textureClock = settings.actualTickCount == 0xFFFFFFFFu ? static_cast<uint32_t>(platform::tickCount())
                                                           : settings.actualTickCount;
}

} // namespace Velkor
