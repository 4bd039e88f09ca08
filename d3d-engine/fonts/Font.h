#pragma once
// Fonts by kind: system fonts (a typeface at a size) and bitmap fonts (a glyph
// set, listed or generated from a typeface), and font resources (font files
// registered from memory while a font needs them).

#include "BitmapFontData.h"
#include "FontFace.h"
#include "NamedObject.h"
#include "XMLNode.h"

#include <memory>

namespace Velkor {

class FontResourceHandle : public NamedObject {
public:
    explicit FontResourceHandle(const XMLNode& node);
    ~FontResourceHandle() override;
    bool registered() const { return handle_ != 0; }
    const std::wstring& familyName() const { return family_; }

private:
    platform::FaceHandle handle_ = 0;
    std::wstring family_;
};

// The back buffer's size the fonts scale to (1024 x 768 without a device).
int backBufferWidth();
int backBufferHeight();

class Font : public NamedObject {
public:
    explicit Font(const XMLNode& node);
    Font(const Font& other);
    ~Font() override;

    virtual void create() = 0;
    virtual void release() = 0;
    virtual void onDeviceLost() {}
    virtual void onDeviceReset() {}
    virtual float getHeight(const bool& scaled) const;
    virtual int getWeight() const { return weight; }
    virtual void setFontName(const std::wstring& name) { faceName = name; }
    virtual void setHeight(const int& h) { height = h; }
    virtual void setWeight(const int& w) { weight = w; }
    virtual void preloadText(const std::wstring&) {}

    // The scaled cell height and width a typeface is opened with.
    int scaledHeight() const;
    int scaledWidth() const;

    sigslot::signal1<Font*> onFontChanged;
    std::wstring faceName = L"Arial";
    int height = 15;
    int width = 0;
    bool italic = false;
    int weight = 400;
    bool created = false;
    bool scaleWithScreen = true;
    FontResourceHandle* fontResource = nullptr;

protected:
    void followDevice();
};

// A typeface drawn from glyph pages made on demand (plain white glyphs; the
// style's layers are drawn as copies).
class D3DXFont : public Font {
public:
    explicit D3DXFont(const XMLNode& node) : Font(node) {}
    D3DXFont(const Font& other) : Font(other) { created = false; }
    ~D3DXFont() override;

    void create() override;
    void release() override;
    void onDeviceReset() override;
    void setFontName(const std::wstring& name) override;
    void setHeight(const int& h) override;
    void setWeight(const int& w) override;
    void preloadText(const std::wstring& text) override;

    // The glyphs for a text (pages grown to hold its characters); null when
    // the font has no typeface.
    BitmapFontData* glyphsFor(const std::wstring& text);
    platform::FontFace* face() { return face_.get(); }

    bool failed = false;
    // Cells that hold all of each glyph's ink: the face's rounding can put a
    // row above or below its cell, which the screen's text leaves out but the
    // glyph pages drawn from this font keep.
    bool wholeInk() const { return wholeInk_; }
    void setWholeInk(bool whole);

private:
    void rebuild();
    std::unique_ptr<platform::FontFace> face_;
    BitmapFontData* glyphs_ = nullptr;
    std::vector<uint16_t> characters_;
    std::vector<bool> known_; // by code: in characters_, or not in the face
    bool wholeInk_ = false;
};

class BitmapFont : public Font {
public:
    explicit BitmapFont(const XMLNode& node);
    ~BitmapFont() override;

    void create() override;
    void release() override;
    void onDeviceReset() override;
    float getHeight(const bool& scaled) const override;
    void setHeight(const int& h) override;

    // The glyphs. A font that makes its own makes them when first asked:
    // one never shown (the pause text) costs nothing at start.
    BitmapFontData* glyphData();

    BitmapFontData* data = nullptr;
    float generatedHeight = 0;
    bool createBitmapFontData = false;
    XMLNode createParams;

private:
    void buildFontData();
    bool dataWanted = false;
};

} // namespace Velkor
