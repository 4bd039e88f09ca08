#pragma once
// Text textures: white glyphs on a transparent background rendered once by SDL_ttf,
// found again in the text cache by a key describing everything that shapes the pixels.

#include "core/TovGeometry.h"
#include "gfx/TovTexture.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;

namespace TovEngine {

struct TovFontRecord;
class TovSpriteRenderer;
class TovTextureManager;
class TovTextTextureCachable;

enum TovTextFlags : int {
    TEXT_ANCHOR_LEFT = 0x001,
    TEXT_ANCHOR_TOP = 0x002,
    TEXT_ALIGN_RIGHT = 0x004,
    TEXT_ALIGN_BOTTOM = 0x008,
    TEXT_CENTER_H = 0x010,
    TEXT_CENTER_V = 0x020,
    TEXT_EXPAND_TABS = 0x040,
    TEXT_WORD_WRAP = 0x080,
    TEXT_MEASURE_ONLY = 0x100,
    TEXT_FREE_SIZE = 0x200,
    // With word wrap: a word wider than the line (a file's path) is cut after its '/'
    // separators, or between characters, instead of widening the whole layout.
    TEXT_BREAK_LONG_WORDS = 0x400,
};

// Largest surface side a text may render to.
constexpr int kMaxTextSurfaceSide = 4096;

struct TovTextDescription {
    std::string text;           // UTF-8
    std::u16string wideText;    // UTF-16, used when unicode is set
    TovFontRecord* font = nullptr;
    TovRect box{0.f, 0.f, 0.f, 0.f};
    TovColor color{1.0, 1.0, 1.0};
    double alpha = 1.0;
    int flags = 0;
    int outline = 0;
    int style = 0;
    int measuredWidth = 0;
    int measuredHeight = 0;
    bool unicode = false;
    bool multiLine = false;

    int boxWidth() const { return static_cast<int>(box.right - box.left); }
    int boxHeight() const { return static_cast<int>(box.bottom - box.top); }
    bool textEmpty() const { return unicode ? wideText.empty() : text.empty(); }
    std::string cacheKey() const;
};

// Splits at line breaks: CR LF and LF CR count as one break; empty inner lines stay,
// an empty last piece is dropped.
std::vector<std::string> splitTextLines(const std::string& text);
std::vector<std::u16string> splitTextLines(const std::u16string& text);

class TovTextSurfaceGenerator : public TovSurfaceGenerator {
public:
    explicit TovTextSurfaceGenerator(const TovTextDescription& description) : m_description(description) {}
    SDL_Surface* generateSurface() override { return generate(); }
    // The multi-line layout, the single-line rendering, or null.
    SDL_Surface* generate();
    // Holds the measured size after a measure-only generation.
    const TovTextDescription& description() const { return m_description; }
    // Lines of the last multi-line layout (after wrapping).
    size_t lastLineCount() const { return m_lastLineCount; }

private:
    SDL_Surface* renderSingleLine(const TovTextDescription& d);
    SDL_Surface* renderMultiLine();

    TovTextDescription m_description;
    size_t m_lastLineCount = 0;
};

class TovTextTexture : public TovStaticTexture {
public:
    TovTextTexture(TovTextureManager* manager, SDL_Renderer* renderer, const TovTextDescription& description);
    TovTextSurfaceGenerator* textGenerator() const { return static_cast<TovTextSurfaceGenerator*>(m_generator); }
};

class TovTextTextureFactory {
public:
    explicit TovTextTextureFactory(SDL_Renderer* renderer);
    ~TovTextTextureFactory();
    TovTextTextureFactory(const TovTextTextureFactory&) = delete;
    TovTextTextureFactory& operator=(const TovTextTextureFactory&) = delete;

    // The cached payload holding the text's texture, or null; with TEXT_MEASURE_ONLY the measured
    // size is written to the description and the result is null.
    TovTextTextureCachable* getTextTexture(TovTextDescription& description);

    // The one text-drawing operation of labels (see the flags above).
    // layoutScale above 1: the text is laid out (wrapped) in a box that many times the
    // box's size, then fitted into the box.
    void drawText(TovSpriteRenderer* spriteRenderer, TovFontRecord* font, const std::string& text,
                  const TovRect& logicalBox, const TovRect& windowBox, int windowWidth, int windowHeight,
                  int logicalWidth, int logicalHeight, int style, int flags, int outline, bool fitToRect,
                  bool keepTextAspect, bool shrinkOnly, bool nativeResolution, TovRect* resultBox = nullptr,
                  const std::u16string* wideText = nullptr, const TovColor& color = TovColor(1.0, 1.0, 1.0),
                  double alpha = 1.0, double angle = 0.0, const TovPoint& center = TovPoint(),
                  double layoutScale = 1.0);

    // The Skat program word-wraps every text that holds a line break.
    void setWrapMultiLineText(bool wrap) { m_wrapMultiLineText = wrap; }
    bool wrapMultiLineText() const { return m_wrapMultiLineText; }

    SDL_Renderer* getRenderer() const { return m_renderer; }
    TovTextureManager* getTextureManager() const { return m_textureManager.get(); }

    // How many measurements are kept, and how many were asked for, kept ones included (tests).
    size_t measuredCount() const { return m_measured.size(); }
    size_t measureRequests() const { return m_measureRequests; }

private:
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<TovTextureManager> m_textureManager;
    bool m_wrapMultiLineText = false;
    // Measured sizes by description: labels that fit their text measure it every frame,
    // and laying a text out costs as much as drawing it. Fonts never change under a record.
    std::unordered_map<std::string, std::pair<int, int>> m_measured;
    size_t m_measureRequests = 0;
};

} // namespace TovEngine
