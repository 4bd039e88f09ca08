/*
 * Keeps fonts, styles, glyph sets and font resources by name and routes each draw or measure
 * request to the interface that handles the font's kind. Loading fills the lists in dependency
 * order, since fonts look up their resources and glyph sets while being constructed. A draw lays
 * the text out in a temporary text object, then either writes the measured box back or draws
 * through the shared sprite. The lists hold counted references, while the find methods return
 * borrowed pointers. Installing plugs the manager, the font file loader and the creation of all
 * fonts into the engine.
 */
#include "FontManager.h"

#include "BatchedSprite.h"
#include "Effect.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "Files.h"
#include "GraphicsSystem.h"
#include "Texture.h"

#include <chrono>
#include <thread>

namespace Velkor {

// Interfaces

FontDrawInterface::FontDrawInterface() {
    textureDeviceLost().connect(this, &FontDrawInterface::onDeviceLost);
    textureDeviceReset().connect(this, &FontDrawInterface::onDeviceReset);
}

FontDrawInterface::~FontDrawInterface() { FontDrawInterface::clear(); }

// The map is emptied before any reference is dropped, so code run by a dying font finds no
// half-cleared list. A second call finds nothing to do, which matters because clear() and the
// destructors both come through here.
void FontDrawInterface::clear() {
    std::map<std::wstring, Font*> fonts;
    fonts.swap(fonts_);
    for (auto& [name, font] : fonts) font->decRefCount();
}

void FontDrawInterface::createAll() {
    for (auto& [name, font] : fonts_) font->create();
    // From now on addFont() creates a font as it is added, so fonts loaded late are ready too.
    created = true;
}

void FontDrawInterface::drawText(FontText& text) {
    // layoutRect is passed by reference, so with DT_CALCRECT the measured box ends up in the text
    // object.
    drawText(text.font, text.text, text.layoutRect, text.flags, &text.style);
}

void FontDrawInterface::drawText(const std::wstring& fontName, const std::wstring& text, RECT& rect, unsigned flags,
                                 const FontStyle* style) {
    if (Font* font = fontNamed(fontName)) drawText(font, text, rect, flags, style);
}

void FontDrawInterface::drawText(const std::wstring& fontName, const std::wstring& text, RECT& rect, unsigned flags,
                                 const std::wstring& styleName) {
    const FontStyle* style = FontManager::instance().findFontStyle(styleName);
    // An unknown style name draws nothing, whereas a null style pointer given to the other
    // overloads means a default FontStyle.
    if (!style) return;
    drawText(fontName, text, rect, flags, style);
}

void FontDrawInterface::preloadText(const std::wstring& fontName, const std::wstring& text) {
    if (Font* font = fontNamed(fontName)) font->preloadText(text);
}

bool FontDrawInterface::hasFont(const std::wstring& name) const { return fontNamed(name) != nullptr; }

Font* FontDrawInterface::fontNamed(const std::wstring& name) const {
    auto found = fonts_.find(name);
    return found == fonts_.end() ? nullptr : found->second;
}

// The first font of a name wins. The list takes its own reference only on success and the caller
// keeps its own either way, so loaders can drop theirs without checking the result.
bool FontDrawInterface::addFont(Font* font) {
    if (!font || fonts_.count(font->getName())) return false;
    font->incRefCount();
    fonts_[font->getName()] = font;
    if (created) font->create();
    return true;
}

// Matches by name, so the font taken out is the stored one, which need not be the object passed
// in. A caller that goes on using the font needs a reference of its own.
bool FontDrawInterface::removeFont(Font* font) {
    if (!font) return false;
    auto found = fonts_.find(font->getName());
    if (found == fonts_.end()) return false;
    Font* stored = found->second;
    fonts_.erase(found);
    stored->decRefCount();
    return true;
}

void D3DXFontInterface::loadFromXml(const XMLNode& root) {
    for (const XMLNode* child : root.children) {
        if (child->name != L"D3DXFONT") continue;
        auto* font = new D3DXFont(*child);
        addFont(font);
        font->decRefCount();
    }
}

bool D3DXFontInterface::handlesFont(const Font* font) const { return dynamic_cast<const D3DXFont*>(font) != nullptr; }

// The type check comes first and also turns away null, as dynamic_cast of null gives null.
bool D3DXFontInterface::addFont(Font* font) { return handlesFont(font) && FontDrawInterface::addFont(font); }

void D3DXFontInterface::drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags,
                                 const FontStyle* style) {
    auto* systemFont = dynamic_cast<D3DXFont*>(font);
    if (!systemFont) return;
    BitmapFontData* glyphs = systemFont->glyphsFor(text);
    if (!glyphs) return; // no typeface: nothing drawn or measured
    BitmapFontText laid(font, style ? *style : FontStyle());
    laid.text = text;
    laid.flags = flags;
    laid.layoutRect = laid.measuredRect = rect;
    // The scale is the current height over the height the glyphs were made for: 21 * (1 / 21) = 1
    // draws them at their own size.
    laid.layoutWith(glyphs, font->getHeight(true) * glyphs->heightFactor);
    if (flags & DT_CALCRECT) {
        rect = laid.measuredRect;
        return;
    }
    laid.draw(FontManager::instance().sprite());
}

// While the base destructor runs, a virtual call no longer reaches this class, so the glyph sets
// must be let go here.
BitmapFontInterface::~BitmapFontInterface() { BitmapFontInterface::clear(); }

void BitmapFontInterface::clear() {
    FontDrawInterface::clear();
    std::vector<BitmapFontData*> data;
    data.swap(data_);
    for (BitmapFontData* d : data) d->decRefCount();
}

// Two passes: a bitmap font looks up its glyph set in its constructor, so all sets are listed
// first and the markup may name them in any order.
void BitmapFontInterface::loadFromXml(const XMLNode& root) {
    for (const XMLNode* child : root.children) {
        if (child->name != L"BITMAPFONT_DATA") continue;
        auto* data = new BitmapFontData(*child);
        addFontData(data);
        data->decRefCount();
    }
    for (const XMLNode* child : root.children) {
        if (child->name != L"BITMAPFONT") continue;
        auto* font = new BitmapFont(*child);
        addFont(font);
        font->decRefCount();
    }
}

bool BitmapFontInterface::handlesFont(const Font* font) const {
    return dynamic_cast<const BitmapFont*>(font) != nullptr;
}

bool BitmapFontInterface::addFont(Font* font) { return handlesFont(font) && FontDrawInterface::addFont(font); }

bool BitmapFontInterface::addFontData(BitmapFontData* data) {
    if (!data) return false;
    for (BitmapFontData* listed : data_)
        if (listed == data || listed->getName() == data->getName()) return false;
    data->incRefCount();
    data_.push_back(data);
    return true;
}

BitmapFontData* BitmapFontInterface::findFontData(const std::wstring& name) const {
    for (BitmapFontData* data : data_)
        if (data->getName() == name) return data;
    return nullptr;
}

// Draws a text that already carries its layout; nothing is laid out here, and other kinds of text
// are ignored.
void BitmapFontInterface::drawText(FontText& text) {
    auto* laid = dynamic_cast<BitmapFontText*>(&text);
    if (laid) laid->draw(FontManager::instance().sprite());
}

void BitmapFontInterface::drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags,
                                   const FontStyle* style) {
    if (!dynamic_cast<BitmapFont*>(font)) return;
    BitmapFontText laid(font, style ? *style : FontStyle());
    laid.text = text;
    laid.flags = flags;
    laid.layoutRect = laid.measuredRect = rect;
    laid.layout();
    if (flags & DT_CALCRECT) {
        rect = laid.measuredRect;
        return;
    }
    laid.draw(FontManager::instance().sprite());
}

// The manager

FontManager& FontManager::instance() {
    static FontManager manager;
    return manager;
}

// Searches walk this list backwards, so the last entry, bitmap fonts, is asked first. The pointers
// refer to the manager's own members, one reason it must not be copied.
FontManager::FontManager() { interfaces_ = {&d3dx_, &bitmap_}; }

FontManager::~FontManager() { clear(); }

void FontManager::clear() {
    for (auto it = interfaces_.rbegin(); it != interfaces_.rend(); ++it) (*it)->clear();
    std::vector<FontResourceHandle*> resources;
    resources.swap(resources_);
    for (FontResourceHandle* r : resources) r->decRefCount();
    std::map<std::wstring, FontStyle*> styles;
    styles.swap(styles_);
    for (auto& [name, style] : styles) style->decRefCount();
    // Fonts added after a clear wait for the next createAllFonts() again.
    d3dx_.created = bitmap_.created = false;
}

bool FontManager::addFontStyle(FontStyle* style) {
    if (!style || styles_.count(style->getName())) return false;
    style->incRefCount();
    styles_[style->getName()] = style;
    return true;
}

bool FontManager::addFontResource(FontResourceHandle* resource) {
    if (!resource) return false;
    for (FontResourceHandle* listed : resources_)
        if (listed == resource || listed->getName() == resource->getName()) return false;
    resource->incRefCount();
    resources_.push_back(resource);
    return true;
}

void FontManager::loadFontFile(const XMLNode& root) {
    for (const XMLNode* child : root.children) {
        if (child->name != L"FONTSTYLE") continue;
        auto* style = new FontStyle(*child);
        addFontStyle(style);
        style->decRefCount();
    }
    bool added = false;
    for (const XMLNode* child : root.children) {
        if (child->name != L"FONT_RESOURCE") continue;
        auto* resource = new FontResourceHandle(*child);
        // The call stands left of || on purpose: the other way round, the first success would
        // short-circuit and skip adding every later resource.
        added = addFontResource(resource) || added;
        resource->decRefCount();
    }
    if (added) {
        // New faces become usable after the platform's delay (none with our registration).
        ++registrationWaits;
        // One wait covers all resources of this call, and it must come before the fonts below,
        // which may need the new faces.
        const int delay = platform::faceRegistrationDelayMs();
        if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    d3dx_.loadFromXml(root);
    bitmap_.loadFromXml(root);
}

void FontManager::createAllFonts() {
    d3dx_.createAll();
    bitmap_.createAll();
}

Font* FontManager::findFont(const std::wstring& name) const {
    for (auto it = interfaces_.rbegin(); it != interfaces_.rend(); ++it)
        if (Font* font = (*it)->fontNamed(name)) return font;
    return nullptr;
}

FontStyle* FontManager::findFontStyle(const std::wstring& name) const {
    auto found = styles_.find(name);
    return found == styles_.end() ? nullptr : found->second;
}

FontResourceHandle* FontManager::findFontResource(const std::wstring& name) const {
    for (FontResourceHandle* r : resources_)
        if (r->getName() == name) return r;
    return nullptr;
}

void FontManager::drawTextByFontName(const std::wstring& fontName, const std::wstring& text, RECT& rect,
                                     unsigned flags, const std::wstring& styleName) {
    // The first interface that knows the font name ends the search, even if the style is then
    // unknown and nothing is drawn.
    for (auto it = interfaces_.rbegin(); it != interfaces_.rend(); ++it)
        if ((*it)->hasFont(fontName)) {
            (*it)->drawText(fontName, text, rect, flags, styleName);
            return;
        }
}

// Chooses by the font's type, not its name, so a font in none of the lists can be drawn too. Null
// is handled by no interface and draws nothing.
void FontManager::drawTextWithFont(Font* font, const std::wstring& text, RECT& rect, unsigned flags,
                                   const FontStyle* style) {
    for (auto it = interfaces_.rbegin(); it != interfaces_.rend(); ++it)
        if ((*it)->handlesFont(font)) {
            (*it)->drawText(font, text, rect, flags, style);
            return;
        }
}

// Works on a copy, so the caller's rect stays as it was. If nothing can measure the text, for
// example with a null font or no typeface, the result equals rect.
RECT FontManager::measureText(Font* font, const std::wstring& text, const RECT& rect, unsigned flags,
                              const FontStyle* style) {
    RECT measured = rect;
    drawTextWithFont(font, text, measured, flags | DT_CALCRECT, style);
    return measured;
}

BaseSprite& FontManager::sprite() {
    // The set sprite is a plain pointer with no reference held, so its owner must unset it before
    // destroying it.
    if (engineSprite_) return *engineSprite_;
    return GraphicsSystem::instance().sprite();
}

void installFontSystem() {
    EffectManager::instance(); // its console commands exist from the start
    // The batched sprite draws through effects: it joins the sprite set from here.
    if (!GraphicsSystem::instance().batchedSprite()) GraphicsSystem::instance().setBatchedSprite(std::make_unique<Sprite>());
    // Reads into a local buffer first, so bytes changes only when the whole file was read.
    platform::setFontFileLoader([](const std::wstring& fileName, std::vector<uint8_t>& bytes) {
        File file(fileName);
        if (!file.open(fileName, GOBRegistry::instance().findOrder(L"DEFAULT"))) return false;
        std::vector<unsigned char> data;
        if (!file.readBytes(data)) return false;
        bytes.assign(data.begin(), data.end());
        return true;
    });
    // Both hooks run when the engine calls them, not here. The language source is set before the
    // fonts are created, so glyph sets made from then on can include the characters of the loaded
    // texts.
    setFontSystemHooks(FontSystemHooks{[] { return &FontManager::instance(); },
                                       [] {
                                           setGlyphLanguageSource(&VelkorEngine::instance().getLanguageManager());
                                           FontManager::instance().createAllFonts();
                                       }});
}

} // namespace Velkor
