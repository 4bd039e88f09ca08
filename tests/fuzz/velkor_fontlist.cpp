// Font lists over arbitrary bytes: styles, font resources whose files hold
// any bytes, system fonts, glyph-set markup and bitmap fonts, created and
// used to lay out and measure a text on a recording device.
#include "Files.h"
#include "FontManager.h"
#include "Logger.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "XMLFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void prepareFiles(const uint8_t* data, size_t size) {
    static std::string base;
    if (base.empty()) {
        char pattern[] = "/tmp/velkor_fontlist_XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (!dir) return;
        base = dir;
        Velkor::GOBRegistry::instance().addSearchFolder(std::wstring(base.begin(), base.end()));
    }
    // The font file the list may name holds the input's own bytes.
    if (FILE* f = std::fopen((base + "/any.ttf").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        Velkor::Logger::instance().setQuiet(true);
        return true;
    }();
    (void)once;
    if (size < 1 || size > 1 << 13) return 0;
    static Velkor::platform::RecordingDevice device;
    static Velkor::D3DXSprite sprite;
    Velkor::platform::setRenderDevice(&device);
    prepareFiles(data, size);
    const std::wstring text = Velkor::decodeMarkupBytes(reinterpret_cast<const char*>(data), size);
    Velkor::XMLNode root;
    if (!Velkor::loadXMLNode(root, text, 1)) return 0;
    Velkor::FontManager& fonts = Velkor::FontManager::instance();
    fonts.setEngineSprite(&sprite);
    fonts.loadFontFile(root);
    fonts.createAllFonts();
    for (const Velkor::XMLNode* child : root.children) {
        const Velkor::XMLAttribute* name = child->findAttribute(L"NAME");
        if (!name) continue;
        Velkor::RECT rect{0, 0, 200, 60};
        fonts.drawTextByFontName(name->getValue(), L"Ab c-d/e\r\nf", rect, Velkor::DT_WORDBREAK | Velkor::DT_CENTER,
                                 name->getValue());
        if (Velkor::Font* font = fonts.findFont(name->getValue()))
            fonts.measureText(font, L"x y", rect, Velkor::DT_NOCLIP, fonts.findFontStyle(name->getValue()));
    }
    fonts.clear();
    device.textures.clear();
    device.draws.clear();
    return 0;
}
