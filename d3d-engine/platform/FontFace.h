#pragma once
// Typefaces through FreeType: faces registered from memory (font resources)
// and a fixed table from common face names to the free fonts the program
// ships, so every machine draws alike. No system font is ever used.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velkor::platform {

// GDI-style widths of one character at the face's size, in pixels:
// A = space before the ink, B = ink width, C = advance - A - B.
struct GlyphWidths {
    float a = 0, b = 0, c = 0;
};

// One rendered character: 8-bit coverage rows, placed relative to the pen
// (left) and to the top of the character cell (top).
struct GlyphCoverage {
    int width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<uint8_t> alpha;
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // A face of the name at a cell height in pixels (ascent + descent), weight
    // 100..900 and slant. Registered faces first, then the fixed table; a name
    // nothing knows gives null.
    static std::unique_ptr<FontFace> open(const std::wstring& faceName, int cellHeight, int weight, bool italic);

    bool hasChar(uint32_t code) const;
    GlyphWidths widths(uint32_t code);
    // False when the face has no such character.
    bool render(uint32_t code, GlyphCoverage& out);
    int cellHeight() const { return cellHeight_; }
    int ascent() const { return ascent_; }
    const std::wstring& familyName() const { return family_; }

private:
    FontFace() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int cellHeight_ = 0;
    int ascent_ = 0;
    bool emboldenSynthetic_ = false;
    bool slantSynthetic_ = false;
    std::wstring family_;
};

// Registers a font file's bytes as a face the process can open by its family
// name; the bytes are kept until the returned handle is unregistered. 0 when
// the bytes are no font.
using FaceHandle = uint32_t;
FaceHandle registerFaceFromMemory(std::vector<uint8_t> bytes, std::wstring* familyOut = nullptr);
void unregisterFace(FaceHandle handle);
// Milliseconds a caller must wait after registering before the face is usable.
int faceRegistrationDelayMs();

// Where the fixed table's files come from (the program's archive); without a
// loader, or when it fails, the table finds nothing.
using FontFileLoader = std::function<bool(const std::wstring& fileName, std::vector<uint8_t>& bytes)>;
void setFontFileLoader(FontFileLoader loader);
// The file the fixed table gives for a face name, weight and slant; empty for an unknown name.
std::wstring shippedFontFile(const std::wstring& faceName, int weight, bool italic);

} // namespace Velkor::platform
