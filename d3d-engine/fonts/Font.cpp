/*
 * Turns font entries from markup into sized typefaces and sets of glyph pictures. A font holds a
 * counted reference to the font resource it finds, scales its size from a 768-line screen to the
 * back buffer and hears of device resets. System fonts open a face in create() and remake their
 * glyph set when a text brings new characters the face has; bitmap fonts use a listed set or make
 * their own through a temporary system font. In both, create() does nothing while created is set,
 * so a path that wants a rebuild clears that flag first.
 */
#include "Font.h"

#include "FontManager.h"
#include "Files.h"
#include "Logger.h"
#include "MarkupValues.h"
#include "RenderDevice.h"
#include "Texture.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Velkor {

namespace {
constexpr int kMaxCellSize = 4096;
}

int backBufferWidth() {
    platform::RenderDevice* device = platform::renderDevice();
    return device && device->width() > 0 ? device->width() : 1024;
}

int backBufferHeight() {
    platform::RenderDevice* device = platform::renderDevice();
    return device && device->height() > 0 ? device->height() : 768;
}

FontResourceHandle::FontResourceHandle(const XMLNode& node) : NamedObject(node) {
    File file(node);
    std::vector<unsigned char> bytes;
    if (!file.isOpen() || !file.readBytes(bytes)) {
        logWarning(L"Font resource " + getName() + L": file cannot be read");
        return;
    }
    handle_ = platform::registerFaceFromMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()), &family_);
    if (handle_ == 0) logWarning(L"Font resource " + getName() + L": no font in the file");
}

FontResourceHandle::~FontResourceHandle() {
    if (handle_) platform::unregisterFace(handle_);
}

Font::Font(const XMLNode& node) : NamedObject(node) {
    faceName = readText(node, L"FONT_NAME", faceName);
    // A cell beyond a few thousand pixels is a damaged entry, and scaling it would leave int's range.
    height = std::clamp(readInt(node, L"HEIGHT", height), -kMaxCellSize, kMaxCellSize);
    width = std::clamp(readInt(node, L"WIDTH", width), -kMaxCellSize, kMaxCellSize);
    italic = readBool(node, L"ITALIC", italic);
    weight = readInt(node, L"SIZE", weight);
    scaleWithScreen = readBool(node, L"SCALE_WITH_SCREEN", scaleWithScreen);
    // Without USE_FONT_RESOURCE the face name itself is looked up. The resource must be in the
    // manager by now: a font that finds none here does not look again.
    const std::wstring resourceName = readText(node, L"USE_FONT_RESOURCE", faceName);
    fontResource = FontManager::instance().findFontResource(resourceName);
    if (fontResource) fontResource->incRefCount();
    followDevice();
}

// Each copy takes its own reference on the resource, since each destructor drops one. created is
// copied too, so a kind that does not share the original's face must clear it, as D3DXFont does,
// or its create() would return at once.
Font::Font(const Font& other)
    : NamedObject(other), faceName(other.faceName), height(other.height), width(other.width), italic(other.italic),
      weight(other.weight), created(other.created), scaleWithScreen(other.scaleWithScreen),
      fontResource(other.fontResource) {
    if (fontResource) fontResource->incRefCount();
    followDevice();
}

Font::~Font() {
    if (fontResource) fontResource->decRefCount();
}

void Font::followDevice() {
    // The slots are virtual, so a signal reaches the derived font's override although the base
    // constructor connects them.
    textureDeviceLost().connect(this, &Font::onDeviceLost);
    textureDeviceReset().connect(this, &Font::onDeviceReset);
}

namespace {
// Setters take any int; the scaled cell must still fit one.
int toCell(const float size) {
    // std::clamp lets NaN through, and converting NaN to int is undefined, so non-finite sizes
    // become 0 first.
    if (!std::isfinite(size)) return 0;
    return static_cast<int>(std::clamp(size, -1.0e9f, 1.0e9f));
}
}  // namespace

// With a back buffer 1080 high, height 15 gives 1080 / 768 * 15 = 21.09, cut to 21; -15 gives -21.
int Font::scaledHeight() const {
    if (!scaleWithScreen) return height;
    return toCell(static_cast<float>(backBufferHeight()) / 768.f * static_cast<float>(height));
}

int Font::scaledWidth() const {
    if (!scaleWithScreen) return width;
    return toCell(static_cast<float>(backBufferWidth()) * 0.0009765625f * static_cast<float>(width));
}

float Font::getHeight(const bool& scaled) const {
    if (scaled && scaleWithScreen)
        return static_cast<float>(toCell(static_cast<float>(backBufferHeight()) * static_cast<float>(height) / 768.f));
    return static_cast<float>(height);
}

// System fonts

D3DXFont::~D3DXFont() {
    if (glyphs_) glyphs_->decRefCount();
}

// When neither the named face nor Arial opens, created is still set, so later calls do not try
// again, and glyphsFor() answers null until a rebuild finds a face.
void D3DXFont::create() {
    if (created) return;
    release();
    failed = false;
    const int cell = scaledHeight();
    face_ = platform::FontFace::open(faceName, cell, weight, italic);
    if (!face_) face_ = platform::FontFace::open(L"Arial", cell, weight, italic);
    if (!face_) {
        failed = true;
        logWarning(L"Font " + getName() + L": no typeface \"" + faceName + L"\"");
    }
    created = true;
    onFontChanged.emit(this);
}

// characters_ and known_ go with the face, because known_ also marks codes this face lacks and
// another may have. wholeInk_ stays, so setWholeInk() may come before create().
void D3DXFont::release() {
    face_.reset();
    if (glyphs_) glyphs_->decRefCount();
    glyphs_ = nullptr;
    characters_.clear();
    known_.clear();
    created = false;
}

void D3DXFont::onDeviceReset() {
    if (!scaleWithScreen) return;
    const bool wasCreated = created;
    release();
    if (wasCreated) create();
}

void D3DXFont::rebuild() {
    if (created) {
        created = false;
        create();
    }
}

void D3DXFont::setFontName(const std::wstring& name) {
    faceName = name;
    rebuild();
}
void D3DXFont::setHeight(const int& h) {
    height = h;
    rebuild();
}
void D3DXFont::setWeight(const int& w) {
    weight = w;
    rebuild();
}

void D3DXFont::preloadText(const std::wstring& text) { glyphsFor(text); }

void D3DXFont::setWholeInk(bool whole) {
    if (whole == wholeInk_) return;
    wholeInk_ = whole;
    // The next text makes the glyphs again, in cells of the new height.
    if (glyphs_) glyphs_->decRefCount();
    glyphs_ = nullptr;
}

// Gathers the text's unseen characters first, then makes the whole set anew at most once per call.
// The old set loses its reference then, so do not keep a returned pointer across a call that may
// grow the set.
BitmapFontData* D3DXFont::glyphsFor(const std::wstring& text) {
    if (!face_) return nullptr;
    bool grow = glyphs_ == nullptr;
    if (characters_.empty()) {
        characters_ = defaultGlyphCharacters();
        known_.assign(GLYPH_CODES, false);
        for (uint16_t code : characters_) known_[code] = true;
    }
    for (wchar_t ch : text) {
        const uint32_t code = static_cast<uint32_t>(ch);
        // known_ ends before GLYPH_CODES; where wchar_t has 32 bits, a code such as 0x1F600 would
        // index past it.
        if (code == 0 || code >= GLYPH_CODES || known_[code]) continue;
        known_[code] = true; // asked once, whether the face has it or not
        if (!face_->hasChar(code)) continue;
        characters_.push_back(static_cast<uint16_t>(code));
        grow = true;
    }
    if (!grow) return glyphs_;
    GlyphBuildTable table;
    platform::FontFace& face = *face_;
    GlyphMetrics metrics{[&face](uint32_t code) { return face.hasChar(code); },
                         [&face](uint32_t code, float& a, float& b, float& c) {
                             const platform::GlyphWidths w = face.widths(code);
                             a = w.a;
                             b = w.b;
                             c = w.c;
                         }};
    if (wholeInk_) {
        metrics.inkRows = [&face](uint32_t code, int& top, int& bottom) {
            platform::GlyphCoverage coverage;
            if (!face.render(code, coverage) || coverage.height <= 0) return false;
            top = coverage.top;
            // The row after the last one: top -1 and height 12 give 11.
            bottom = coverage.top + coverage.height;
            return true;
        };
    }
    const int cell = scaledHeight();
    buildGlyphTable(table, nullptr, cell, characters_, metrics);
    auto* data = new BitmapFontData(table, face, cell);
    data->setName(getName());
    if (glyphs_) glyphs_->decRefCount();
    glyphs_ = data;
    return glyphs_;
}

// Bitmap fonts

BitmapFont::BitmapFont(const XMLNode& node) : Font(node) {
    BitmapFontInterface& fonts = FontManager::instance().bitmapInterface();
    const XMLAttribute* dataName = node.findAttribute(L"BITMAPFONT_DATA");
    if (dataName) data = fonts.findFontData(dataName->getValue());
    if (!data) data = fonts.findFontData(faceName);
    if (data) data->incRefCount();
    if (const XMLNode* params = node.findChild(L"CREATE_PARAMS")) createParams.assign(*params);
    createBitmapFontData = readBool(node, L"CREATE_BITMAP_FONT_DATA", false);
}

BitmapFont::~BitmapFont() {
    if (data) data->decRefCount();
}

// Only notes that glyphs are wanted; glyphData() makes them. A font that generates its set also
// lets go of one found by name in the constructor.
void BitmapFont::create() {
    if (created) return;
    created = true;
    generatedHeight = scaleWithScreen ? static_cast<float>(height) * static_cast<float>(backBufferHeight()) / 768.f
                                      : static_cast<float>(height);
    if (createBitmapFontData) {
        if (data) data->decRefCount();
        data = nullptr;
        dataWanted = true;
    }
}

// Can return null: in a signing pass, where dataWanted stays set for a later pass, after a failed
// build, or when no listed set was found.
BitmapFontData* BitmapFont::glyphData() {
    if (!data && dataWanted) {
        // A pass that only signs the frame draws nothing, a page neither:
        // the pages are drawn in the pass that draws.
        const platform::RenderDevice* device = platform::renderDevice();
        if (device && device->isSigning()) return nullptr;
        // One try: a font that cannot be made is not tried again every frame.
        dataWanted = false;
        buildFontData();
    }
    return data;
}

void BitmapFont::release() {
    if (createBitmapFontData && data) {
        data->decRefCount();
        data = nullptr;
    }
    dataWanted = false;
    created = false;
}

// Listed sets are left alone here. A generated set is remade at once only if it existed before;
// otherwise create() just marks it wanted again, which also gives a failed build another try.
void BitmapFont::onDeviceReset() {
    if (!scaleWithScreen && data && data->texturesValid()) return;
    if (!createBitmapFontData) return;
    // Glyphs not made yet are made at the new size when first asked.
    const bool made = data != nullptr;
    if (data) data->decRefCount();
    data = nullptr;
    if (created) {
        created = false;
        create();
        if (made) glyphData();
    }
}

float BitmapFont::getHeight(const bool& scaled) const {
    // The generated height keeps its fraction, so it is cut here to match the whole cell size the
    // glyphs were made at: 21.09 becomes 21.
    if (createBitmapFontData) return std::trunc(generatedHeight);
    return Font::getHeight(scaled);
}

void BitmapFont::setHeight(const int& h) {
    height = h;
    generatedHeight = scaleWithScreen ? static_cast<float>(height) * static_cast<float>(backBufferHeight()) / 768.f
                                      : static_cast<float>(height);
}

// Expects data to be null, since it overwrites the pointer without dropping a reference. If no
// face opens, data stays null.
void BitmapFont::buildFontData() {
    D3DXFont source(*this);
    source.setWholeInk(true);
    source.create();
    platform::FontFace* face = source.face();
    if (!face) return;
    const XMLNode* params = createParams.name.empty() && createParams.attributes.empty() && createParams.children.empty()
                                ? nullptr
                                : &createParams;
    GlyphBuildTable table;
    GlyphMetrics metrics{[face](uint32_t code) { return face->hasChar(code); },
                         [face](uint32_t code, float& a, float& b, float& c) {
                             const platform::GlyphWidths w = face->widths(code);
                             a = w.a;
                             b = w.b;
                             c = w.c;
                         }};
    const int fontHeight = source.scaledHeight();
    buildGlyphTable(table, params, fontHeight, defaultGlyphCharacters(), metrics);
    data = new BitmapFontData(table, source, fontHeight);
    data->setName(getName());
    const float sourceHeight = source.getHeight(true);
    // A cell of 21 gives 1/21, so height times factor is 1 at the size the glyphs were made for.
    // Zero and negative heights, which the markup allows, fall back to 1.
    data->heightFactor = sourceHeight > 0 ? 1.f / sourceHeight : 1.f;
}

} // namespace Velkor
