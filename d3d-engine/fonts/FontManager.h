#pragma once
// The font system: system fonts and bitmap fonts by name, text styles by
// name and the font resources they use, filled from fonts.fnt. Users find a
// font and a style by name and draw or measure a text into a rectangle with
// DT_ flags (DT_CALCRECT measures).

#include "Font.h"
#include "FontStyle.h"
#include "FontText.h"
#include "sigslot.h"

#include <map>
#include <string>
#include <vector>

namespace Velkor {

class BaseSprite;
class LanguageManager;

class FontDrawInterface : public sigslot::has_slots {
public:
    FontDrawInterface();
    ~FontDrawInterface() override;
    FontDrawInterface(const FontDrawInterface&) = delete;
    FontDrawInterface& operator=(const FontDrawInterface&) = delete;

    virtual void clear();
    virtual void loadFromXml(const XMLNode& root) = 0;
    virtual void createAll();
    virtual void drawText(FontText& text);
    virtual void drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags, const FontStyle* style) = 0;
    void drawText(const std::wstring& fontName, const std::wstring& text, RECT& rect, unsigned flags,
                  const FontStyle* style);
    void drawText(const std::wstring& fontName, const std::wstring& text, RECT& rect, unsigned flags,
                  const std::wstring& styleName);
    void preloadText(const std::wstring& fontName, const std::wstring& text);
    virtual bool handlesFont(const Font* font) const = 0;
    bool hasFont(const std::wstring& name) const;
    Font* fontNamed(const std::wstring& name) const;
    virtual bool addFont(Font* font);
    bool removeFont(Font* font);
    void onDeviceLost() {}
    void onDeviceReset() {}

    bool created = false;

protected:
    std::map<std::wstring, Font*> fonts_;
};

class D3DXFontInterface : public FontDrawInterface {
public:
    void loadFromXml(const XMLNode& root) override;
    using FontDrawInterface::drawText;
    void drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags, const FontStyle* style) override;
    bool handlesFont(const Font* font) const override;
    bool addFont(Font* font) override;
};

class BitmapFontInterface : public FontDrawInterface {
public:
    ~BitmapFontInterface() override;
    void clear() override;
    void loadFromXml(const XMLNode& root) override;
    using FontDrawInterface::drawText;
    void drawText(FontText& text) override;
    void drawText(Font* font, const std::wstring& text, RECT& rect, unsigned flags, const FontStyle* style) override;
    bool handlesFont(const Font* font) const override;
    bool addFont(Font* font) override;
    bool addFontData(BitmapFontData* data);
    BitmapFontData* findFontData(const std::wstring& name) const;

private:
    std::vector<BitmapFontData*> data_;
};

class FontManager {
public:
    static FontManager& instance();
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Reads a fonts.fnt root: styles, font resources, system fonts, glyph sets, bitmap fonts.
    void loadFontFile(const XMLNode& root);
    void createAllFonts();
    void clear();

    // Bitmap fonts before system fonts of one name; no reference added.
    Font* findFont(const std::wstring& name) const;
    FontStyle* findFontStyle(const std::wstring& name) const;
    FontResourceHandle* findFontResource(const std::wstring& name) const;
    // Draws with the font of that name in the style of that name; nothing when either is unknown.
    void drawTextByFontName(const std::wstring& fontName, const std::wstring& text, RECT& rect, unsigned flags,
                            const std::wstring& styleName);
    // Draws (or with DT_CALCRECT measures into rect) with a font found by name.
    void drawTextWithFont(Font* font, const std::wstring& text, RECT& rect, unsigned flags, const FontStyle* style);
    // The box the text takes: rect as a measurement with DT_CALCRECT added.
    RECT measureText(Font* font, const std::wstring& text, const RECT& rect, unsigned flags, const FontStyle* style);
    bool addFontResource(FontResourceHandle* resource);
    bool addFontStyle(FontStyle* style);

    D3DXFontInterface& d3dxInterface() { return d3dx_; }
    BitmapFontInterface& bitmapInterface() { return bitmap_; }
    // The sprite text is drawn through (the graphics system's while none is set).
    BaseSprite& sprite();
    void setEngineSprite(BaseSprite* sprite) { engineSprite_ = sprite; }
    // Waits asked for after new font resources (each waits the platform's delay).
    int registrationWaits = 0;

private:
    FontManager();
    D3DXFontInterface d3dx_;
    BitmapFontInterface bitmap_;
    std::map<std::wstring, FontStyle*> styles_;
    std::vector<FontDrawInterface*> interfaces_;
    std::vector<FontResourceHandle*> resources_;
    BaseSprite* engineSprite_ = nullptr;
};

// Where generated glyph sets find the characters of the loaded texts.
void setGlyphLanguageSource(LanguageManager* languages);
// Plugs the font system into the engine (its font interface, fonts created
// with the device), reads the fixed table's fonts through the file layer and
// makes the effect manager.
void installFontSystem();

} // namespace Velkor
