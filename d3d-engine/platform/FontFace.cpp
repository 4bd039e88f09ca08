/*
 * Opens fonts through FreeType at a given cell height and turns characters into widths and
 * coverage bitmaps. FontFace::open looks first among the faces registered from memory, then maps
 * the family name to a shipped file, which is read through the installed loader and cached. Styles
 * the chosen face lacks are synthesised each time loadGlyph loads a glyph. The font bytes have
 * shared owners, so a face that is open outlives unregistering its font or replacing the loader. A
 * loader must be set before a shipped font can be opened.
 */
#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>

namespace Velkor::platform {

namespace {

FT_Library library() {
    // Started once, on first use. A failure is remembered as null, and open and
    // registerFaceFromMemory then fail.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

struct RegisteredFace {
    std::shared_ptr<std::vector<uint8_t>> bytes;
    std::wstring family;
    bool bold = false, italic = false;
};

std::map<FaceHandle, RegisteredFace>& registry() {
    static std::map<FaceHandle, RegisteredFace> faces;
    return faces;
}

// Shipped files are shared by every face opened from them.
std::map<std::wstring, std::shared_ptr<std::vector<uint8_t>>>& shippedCache() {
    static std::map<std::wstring, std::shared_ptr<std::vector<uint8_t>>> cache;
    return cache;
}

FontFileLoader& loader() {
    static FontFileLoader l;
    return l;
}

std::wstring lower(const std::wstring& s) {
    std::wstring out(s);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

std::wstring widenAscii(const char* s) {
    std::wstring out;
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 233. A null name
    // gives an empty string.
    for (; s && *s; ++s) out.push_back(static_cast<unsigned char>(*s));
    return out;
}

} // namespace

// FreeType does not copy a font opened from memory, so the bytes must last as long as the face.
// The destructor body closes the face before the members, and with them the bytes, are released.
struct FontFace::Impl {
    std::shared_ptr<std::vector<uint8_t>> bytes; // kept while the face lives
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

// Defined here because destroying impl_ needs the complete Impl type.
FontFace::~FontFace() = default;

std::wstring shippedFontFile(const std::wstring& faceName, int weight, bool italic) {
    struct Family {
        const wchar_t* name;
        const wchar_t* base;
        const wchar_t* regular;
        const wchar_t* bold;
        const wchar_t* italic;
        const wchar_t* boldItalic;
    };
    static const Family table[] = {
        {L"arial", L"LiberationSans", L"-Regular", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"helvetica", L"LiberationSans", L"-Regular", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"liberation sans", L"LiberationSans", L"-Regular", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"times new roman", L"LiberationSerif", L"-Regular", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"times", L"LiberationSerif", L"-Regular", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"liberation serif", L"LiberationSerif", L"-Regular", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"courier new", L"LiberationMono", L"-Regular", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"courier", L"LiberationMono", L"-Regular", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"liberation mono", L"LiberationMono", L"-Regular", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"verdana", L"DejaVuSans", L"", L"-Bold", L"-Oblique", L"-BoldOblique"},
        {L"tahoma", L"DejaVuSans", L"", L"-Bold", L"-Oblique", L"-BoldOblique"},
        {L"segoe ui", L"DejaVuSans", L"", L"-Bold", L"-Oblique", L"-BoldOblique"},
        {L"dejavu sans", L"DejaVuSans", L"", L"-Bold", L"-Oblique", L"-BoldOblique"},
        {L"georgia", L"DejaVuSerif", L"", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"dejavu serif", L"DejaVuSerif", L"", L"-Bold", L"-Italic", L"-BoldItalic"},
        {L"lucida console", L"DejaVuSansMono", L"", L"-Bold", L"-Oblique", L"-BoldOblique"},
        {L"consolas", L"DejaVuSansMono", L"", L"-Bold", L"-Oblique", L"-BoldOblique"},
        {L"dejavu sans mono", L"DejaVuSansMono", L"", L"-Bold", L"-Oblique", L"-BoldOblique"},
    };
    // The table holds lower-case names and the match is exact, so only case may differ from an
    // entry.
    const std::wstring key = lower(faceName);
    for (const Family& f : table) {
        if (key != f.name) continue;
        const bool bold = weight >= 600;
        // Arial at weight 700 in italic gives data\fonts\LiberationSans-BoldItalic.ttf. The DejaVu
        // entries have an empty regular suffix, so Verdana at 400 gives DejaVuSans.ttf.
        const wchar_t* suffix = bold ? (italic ? f.boldItalic : f.bold) : (italic ? f.italic : f.regular);
        return std::wstring(L"data\\fonts\\") + f.base + suffix + L".ttf";
    }
    return {};
}

std::unique_ptr<FontFace> FontFace::open(const std::wstring& faceName, int cellHeight, int weight, bool italic) {
    FT_Library lib = library();
    if (!lib || cellHeight <= 0 || cellHeight > 4096) return nullptr;
    std::shared_ptr<std::vector<uint8_t>> bytes;
    bool faceBold = false, faceItalic = false;
    // A registered face of the family; the closest style wins.
    const std::wstring key = lower(faceName);
    int bestScore = -1;
    for (const auto& [handle, reg] : registry()) {
        if (lower(reg.family) != key) continue;
        // Matching weight counts 2 and matching slant 1. For a bold italic request, a bold upright
        // face scores 2 and beats a regular italic one with 1. On a tie the lowest handle stays,
        // as the map runs in handle order and only a higher score replaces it.
        const int score = (reg.bold == (weight >= 600) ? 2 : 0) + (reg.italic == italic ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            bytes = reg.bytes;
            faceBold = reg.bold;
            faceItalic = reg.italic;
        }
    }
    // A registered face of the family is taken even with a score of 0, so shipped files serve only
    // families that have none registered.
    if (!bytes) {
        const std::wstring file = shippedFontFile(faceName, weight, italic);
        if (file.empty()) return nullptr;
        auto& cache = shippedCache();
        auto found = cache.find(file);
        if (found != cache.end()) {
            bytes = found->second;
        } else {
            auto data = std::make_shared<std::vector<uint8_t>>();
            // A failed or empty read is not cached, so a later open tries the loader again.
            if (!loader() || !loader()(file, *data) || data->empty()) return nullptr;
            cache[file] = data;
            bytes = data;
        }
        // The file was picked for this very style, so nothing is left to synthesise below.
        faceBold = weight >= 600;
        faceItalic = italic;
    }
    auto impl = std::make_unique<Impl>();
    impl->bytes = bytes;
    if (FT_New_Memory_Face(lib, bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &impl->face) != 0)
        return nullptr;
    FT_Size_RequestRec request{};
    // The request sizes ascender plus descender to the cell height, not the em square. Units are
    // 1/64 pixel, so a 16-pixel cell asks for 1024.
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.height = static_cast<FT_Long>(cellHeight) * 64;
    if (FT_Request_Size(impl->face, &request) != 0) return nullptr;
    std::unique_ptr<FontFace> face(new FontFace());
    face->cellHeight_ = cellHeight;
    // FreeType metrics are in 1/64 pixel too: an ascender of 928 is 14.5 pixels and rounds to 15.
    // render measures glyph tops from this line.
    face->ascent_ = static_cast<int>(std::lround(impl->face->size->metrics.ascender / 64.0));
    face->family_ = widenAscii(impl->face->family_name);
    // Set only when the request wants a style the chosen face does not have; a bold face is not
    // made lighter for a regular request.
    face->emboldenSynthetic_ = weight >= 600 && !faceBold;
    face->slantSynthetic_ = italic && !faceItalic;
    face->impl_ = std::move(impl);
    return face;
}

// Index 0 is the missing glyph, so it counts as not having the character.
bool FontFace::hasChar(uint32_t code) const { return FT_Get_Char_Index(impl_->face, code) != 0; }

namespace {
// Leaves the result in the face's single glyph slot, which the next load overwrites; callers must
// read it at once. Returns false for a character the face lacks.
bool loadGlyph(FT_Face face, uint32_t code, bool embolden, bool slant, bool render) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return false;
    // Embedded bitmaps are skipped, because widths reads the outline and the slant and embolden
    // steps should work on one.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    // Both styles must be applied before rendering, which replaces the outline in the slot with a
    // bitmap.
    if (slant) FT_GlyphSlot_Oblique(face->glyph);
    if (embolden) FT_GlyphSlot_Embolden(face->glyph);
    if (render && face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    return true;
}
} // namespace

// Splits the advance into space before the ink, the ink, and space after it, so that a + b + c
// equals the rounded advance. A box from 70 to 500 with advance 576, in 1/64 pixel, gives left 1,
// right 8 and advance 9: a 1, b 7, c 1. Ink that overhangs the cell makes a or c negative. A
// character that cannot be loaded returns the default widths.
GlyphWidths FontFace::widths(uint32_t code) {
    GlyphWidths w;
    FT_Face face = impl_->face;
    if (!loadGlyph(face, code, emboldenSynthetic_, slantSynthetic_, false)) return w;
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const float advance = static_cast<float>(face->glyph->advance.x) / 64.f;
    // Whole pixels as the rasteriser covers them: the ink spans the grid-fitted box.
    const float left = std::floor(static_cast<float>(box.xMin) / 64.f);
    const float right = std::ceil(static_cast<float>(box.xMax) / 64.f);
    // A glyph without ink, such as a space, puts its whole advance in c.
    if (face->glyph->outline.n_points == 0 || right <= left) {
        w.a = 0;
        w.b = 0;
        w.c = std::round(advance);
        return w;
    }
    w.a = left;
    w.b = right - left;
    w.c = std::round(advance) - w.a - w.b;
    return w;
}

bool FontFace::render(uint32_t code, GlyphCoverage& out) {
    // Cleared first, so a failed call leaves no coverage from an earlier glyph.
    out = GlyphCoverage{};
    FT_Face face = impl_->face;
    if (!loadGlyph(face, code, emboldenSynthetic_, slantSynthetic_, true)) return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    // FreeType counts bitmap_top upwards from the baseline, while out.top counts down from the top
    // of the cell: ascent 15 and bitmap_top 12 give 3.
    out.top = ascent_ - face->glyph->bitmap_top;
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        // Rows lie pitch bytes apart, which may be more than the width; the copy packs them
        // tightly. A glyph with no pixels copies nothing and still returns true.
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.alpha.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return true;
}

// Opens the font briefly to read its family name and style flags, then keeps just the bytes for
// open to use. Returns 0 on failure, without touching familyOut or using up a handle.
FaceHandle registerFaceFromMemory(std::vector<uint8_t> bytes, std::wstring* familyOut) {
    static FaceHandle next = 1;
    FT_Library lib = library();
    if (!lib || bytes.empty()) return 0;
    auto shared = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, shared->data(), static_cast<FT_Long>(shared->size()), 0, &face) != 0) return 0;
    RegisteredFace reg;
    reg.bytes = shared;
    reg.family = widenAscii(face->family_name);
    reg.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    reg.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    FT_Done_Face(face);
    // open finds registered faces by family name, so one without a name could not be asked for.
    if (reg.family.empty()) return 0;
    if (familyOut) *familyOut = reg.family;
    const FaceHandle handle = next++;
    registry()[handle] = std::move(reg);
    return handle;
}

// Faces already open keep their own share of the bytes and go on working; an unknown handle does
// nothing.
void unregisterFace(FaceHandle handle) { registry().erase(handle); }

// Registration is complete when registerFaceFromMemory returns, so there is nothing to wait for.
int faceRegistrationDelayMs() { return 0; }

void setFontFileLoader(FontFileLoader l) {
    loader() = std::move(l);
    // Files read through the previous loader must not be served for the new one.
    shippedCache().clear();
}

} // namespace Velkor::platform
