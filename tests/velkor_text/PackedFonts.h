// The font system on a render device, reading the fonts the build packs into
// the program's stage folder, for the suites that make and draw glyph pages.
#pragma once

#include "Files.h"
#include "FontManager.h"
#include "Logger.h"
#include "RenderDevice.h"
#include "Sprite.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <string>

namespace PackedFonts {

// The device in use, the packed fonts found, no font made yet; the sprite
// draws what the fonts draw.
inline void open(Velkor::platform::RenderDevice* device, Velkor::D3DXSprite& sprite) {
    using namespace Velkor;
    const std::string stage = ROMME_STAGE;
    Logger::instance().setQuiet(true);
    platform::setRenderDevice(device);
    sprite.OnCreateDevice();
    GOBRegistry::instance().reset();
    GOBRegistry::instance().addSearchFolder(std::wstring(stage.begin(), stage.end()));
    installFontSystem();
    FontManager::instance().clear();
    FontManager::instance().setEngineSprite(&sprite);
}

// The font list read (mode as for loadXMLNode: 0 a file, 1 markup) and
// every font in it made; false where the list does not read.
inline bool makeFonts(const std::wstring& list, int mode) {
    using namespace Velkor;
    XMLNode root;
    if (!loadXMLNode(root, list, mode)) return false;
    FontManager::instance().loadFontFile(root);
    FontManager::instance().createAllFonts();
    return true;
}

// The fonts gone and nothing left pointing at the sprite or the device.
inline void close() {
    using namespace Velkor;
    FontManager::instance().clear();
    FontManager::instance().setEngineSprite(nullptr);
    GOBRegistry::instance().reset();
    platform::setRenderDevice(nullptr);
}

} // namespace PackedFonts
