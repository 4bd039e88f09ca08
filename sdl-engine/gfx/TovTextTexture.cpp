/*
 * Turns a text description into white glyphs on a transparent surface, keeps the result as a
 * cached texture, and draws it aligned, fitted, tinted and clipped. drawText() builds the
 * description and hands it to getTextTexture(), which looks up its key and on a miss creates a
 * texture whose generator lays out and renders the text. Measure-only requests take the same path
 * but stop before any pixels are made and bring back a size. Font handles are shared, so a guard
 * puts style and outline back after each job.
 */
#include "gfx/TovTextTexture.h"

#include "gfx/TovFont.h"
#include "gfx/TovPixelFormat.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTextCache.h"
#include "gfx/TovTextureDescription.h"

#include "TextConversion.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace TovEngine {

namespace {

// Text measurements kept by one factory.
constexpr size_t kMaxMeasured = 4096;

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string toUtf8(const std::u16string& s) {
    // A surrogate pair carries ten bits in each half above an offset of 0x10000: 0xD83D 0xDE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        textcodec::appendUtf8(out, c);
    }
    return out;
}

// Tab stops are not computed: with expand each tab becomes four spaces wherever it stands,
// otherwise it is dropped.
template <class S> S tabsHandled(const S& text, bool expand) {
    S out;
    out.reserve(text.size());
    for (auto ch : text) {
        if (ch == '\t') {
            if (expand) out.append(4, static_cast<typename S::value_type>(' '));
        } else {
            out += ch;
        }
    }
    return out;
}

// These overloads hide the choice between the UTF-8 and UTF-16 calls of SDL_ttf, so the templates
// below can be written once. False means SDL_ttf reported an error.
bool sizeOf(TTF_Font* f, const std::string& s, int& w, int& h) { return TTF_SizeUTF8(f, s.c_str(), &w, &h) == 0; }
bool sizeOf(TTF_Font* f, const std::u16string& s, int& w, int& h) {
    return TTF_SizeUNICODE(f, reinterpret_cast<const Uint16*>(s.c_str()), &w, &h) == 0;
}
SDL_Surface* renderBlended(TTF_Font* f, const std::string& s, SDL_Color c) { return TTF_RenderUTF8_Blended(f, s.c_str(), c); }
SDL_Surface* renderBlended(TTF_Font* f, const std::u16string& s, SDL_Color c) {
    return TTF_RenderUNICODE_Blended(f, reinterpret_cast<const Uint16*>(s.c_str()), c);
}

// SDL_ttf flushes its glyph cache on every outline change, so only real changes are made.
void setStyleOutline(TTF_Font* f, int style, int outline) {
    if (TTF_GetFontStyle(f) != style) TTF_SetFontStyle(f, style);
    if (TTF_GetFontOutline(f) != outline) TTF_SetFontOutline(f, outline);
}

// Restores the shared font handle's normal state when leaving a scope.
struct FontStateGuard {
    TTF_Font* font;
    ~FontStateGuard() { setStyleOutline(font, TTF_STYLE_NORMAL, 0); }
};

// SDL zero-fills a new surface, so whatever later blits leave uncovered is fully transparent. The
// caller frees the result, which is null if SDL cannot allocate it.
SDL_Surface* blankSurface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 32, kRMask, kGMask, kBMask, kAMask);
    if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    return s;
}

template <class S> bool hasLineBreak(const S& s) {
    for (auto ch : s)
        if (ch == '\n' || ch == '\r') return true;
    return false;
}

template <class S> std::vector<S> splitLinesT(const S& text) {
    std::vector<S> lines;
    S current;
    for (size_t i = 0; i < text.size(); ++i) {
        auto ch = text[i];
        if (ch == '\n' || ch == '\r') {
            lines.push_back(current);
            current.clear();
            // Only a differing second character joins the first into one break; without the test
            // against ch, two line feeds in a row would lose the blank line between them.
            if (i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != ch) ++i;
        } else {
            current += ch;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// Words between spaces: a run of spaces is one separator, a leading space gives an empty first word.
template <class S> std::vector<S> splitWords(const S& line) {
    std::vector<S> words;
    size_t i = 0;
    const size_t n = line.size();
    if (n > 0 && line[0] == ' ') {
        words.emplace_back();
        while (i < n && line[i] == ' ') ++i;
    }
    while (i < n) {
        size_t j = i;
        while (j < n && line[j] != ' ') ++j;
        words.push_back(line.substr(i, j - i));
        while (j < n && line[j] == ' ') ++j;
        i = j;
    }
    return words;
}

// Whether s[i] begins a character (not inside a UTF-8 sequence or a surrogate pair).
bool beginsCharacter(const std::string& s, size_t i) { return (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80; }
bool beginsCharacter(const std::u16string& s, size_t i) { return s[i] < 0xDC00 || s[i] > 0xDFFF; }

// The end of the longest piece of word from `from` on that is at most room wide: one that
// ends after a '/' or at the word's end, else (when anyCharacter) one that ends after any
// character; `from` when none fits.
template <class S>
size_t fittingPieceEnd(TTF_Font* font, const S& word, size_t from, int room, bool anyCharacter) {
    const auto fits = [&](size_t end) {
        int w = 0, h = 0;
        sizeOf(font, word.substr(from, end - from), w, h);
        return w <= room;
    };
    // First pass, over the preferred cuts. With room 100 and "usr/share/fonts", if "usr/" is 40
    // wide, "usr/share/" 90 and the whole 140, best goes to 4, then 10, and the loop stops at the
    // full length 15.
    size_t best = from;
    for (size_t end = from + 1; end <= word.size(); ++end) {
        if (end < word.size() && word[end - 1] != '/') continue;
        if (!fits(end)) break;
        best = end;
    }
    if (best > from || !anyCharacter) return best;
    for (size_t end = from + 1; end <= word.size(); ++end) {
        // Skips ends that would split a UTF-8 sequence or a surrogate pair, as half a character
        // could not be rendered on either line.
        if (end < word.size() && !beginsCharacter(word, end)) continue;
        if (!fits(end)) break;
        best = end;
    }
    return best;
}

template <class S> struct Layout {
    std::vector<S> lines;
    int maxWidth = 0;
};

// Fills lines greedily with whole words when wrap is set and boxWidth is above zero. A word too
// wide for the box is cut if breakLong is set; otherwise the wrap width grows to that word. The
// font must already have its style set and no outline, since widths are measured here.
template <class S> Layout<S> layoutLines(TTF_Font* font, const S& text, int boxWidth, bool wrap, bool breakLong) {
    const std::vector<S> lines = splitLinesT(text);
    int wrapWidth = boxWidth;
    int spaceW = 0, dummy = 0;
    S space(1, static_cast<typename S::value_type>(' '));
    sizeOf(font, space, spaceW, dummy);
    // Ends because wrapWidth only grows, and only to the width of a word in the text. With a width
    // of 100 and a word of 130, the second pass wraps everything at 130, including the lines
    // before that word.
    for (;;) {
        Layout<S> out;
        bool repeat = false;
        for (const S& line : lines) {
            int lw = 0, lh = 0;
            sizeOf(font, line, lw, lh);
            if (wrapWidth > 0 && lw > wrapWidth && wrap) {
                out.lines.emplace_back();
                // Width of the current line's words and the spaces between them: a
                // trailing space would widen the line past its box and shift it off centre.
                int current = 0;
                for (const S& word : splitWords(line)) {
                    int w = 0, h = 0;
                    sizeOf(font, word, w, h);
                    if (breakLong && w > wrapWidth) {
                        // The word's pieces fill the rest of this line and as many lines as they
                        // need; a name is cut between its characters only on a line of its own.
                        for (size_t from = 0; from < word.size();) {
                            // An empty line offers its full width; otherwise the words already
                            // there and one space are taken off. With width 100, current 60 and a
                            // space of 5, the room is 35.
                            const bool fresh = out.lines.back().empty();
                            const int room = fresh ? wrapWidth : wrapWidth - current - spaceW;
                            size_t end = fittingPieceEnd(font, word, from, room, fresh);
                            // Nothing fitted behind the earlier words, so the same piece is tried
                            // again on an empty line, where cutting between characters is allowed.
                            if (end == from && !fresh) {
                                out.lines.emplace_back();
                                current = 0;
                                continue;
                            }
                            // Takes at least one character, so from advances and the loop ends.
                            // For a surrogate pair at from 0, end goes to 1, which is inside the
                            // pair, and then to 2.
                            while (end == from || (end < word.size() && !beginsCharacter(word, end)))
                                ++end; // a character wider than the whole line stands alone
                            int pw = 0, ph = 0;
                            sizeOf(font, word.substr(from, end - from), pw, ph);
                            if (!fresh) out.lines.back() += space;
                            out.lines.back() += word.substr(from, end - from);
                            current = fresh ? pw : current + spaceW + pw;
                            out.maxWidth = std::max(out.maxWidth, current);
                            from = end;
                            if (from < word.size()) {
                                out.lines.emplace_back();
                                current = 0;
                            }
                        }
                        continue;
                    }
                    const bool fresh = out.lines.back().empty();
                    // Width if the word joined this line. With wrapWidth 100 and a space of 5, a
                    // line at 60 takes a word of 30 (95), but a following word of 20 would make
                    // 120 and starts a new line.
                    const int tried = fresh ? w : current + spaceW + w;
                    if (tried > wrapWidth && !fresh) {
                        out.lines.push_back(word);
                        current = w;
                    } else {
                        if (!fresh) out.lines.back() += space;
                        out.lines.back() += word;
                        current = tried;
                    }
                    // Such a word gets here only when breakLong is off. The pass goes on with the
                    // wider limit, but its result is thrown away.
                    if (w > wrapWidth) {
                        wrapWidth = w;
                        repeat = true;
                    }
                    out.maxWidth = std::max(out.maxWidth, current);
                }
            } else {
                out.lines.push_back(line);
                out.maxWidth = std::max(out.maxWidth, lw);
            }
        }
        if (!repeat) return out;
    }
}

} // namespace

std::vector<std::string> splitTextLines(const std::string& text) { return splitLinesT(text); }
std::vector<std::u16string> splitTextLines(const std::u16string& text) { return splitLinesT(text); }

// Colour and alpha are left out because drawText() applies them when drawing, so one texture
// serves different colours. The font enters by address, so a record has to keep its font while
// entries live. TEXT_FREE_SIZE is masked out: flags 0x290 are written as 0x090, decimal 144.
std::string TovTextDescription::cacheKey() const {
    std::ostringstream key;
    key << (unicode ? toUtf8(wideText) : text) << '_' << static_cast<const void*>(font) << '_' << boxWidth() << '_'
        << boxHeight() << '_' << (flags & ~TEXT_FREE_SIZE) << '_' << outline << '_' << (unicode ? "U" : "NU") << '_'
        << (multiLine ? "SL" : "ML") << '_' << style;
    return key.str();
}

// --- TovTextSurfaceGenerator ---

SDL_Surface* TovTextSurfaceGenerator::generate() {
    if (m_description.multiLine) return renderMultiLine();
    if (m_description.font) return renderSingleLine(m_description);
    return nullptr;
}

SDL_Surface* TovTextSurfaceGenerator::renderSingleLine(const TovTextDescription& d) {
    TTF_Font* font = d.font ? d.font->font : nullptr;
    if (!font || d.textEmpty()) return nullptr;
    const bool expand = (d.flags & TEXT_EXPAND_TABS) != 0;
    const std::string text = d.unicode ? std::string() : tabsHandled(d.text, expand);
    const std::u16string wide = d.unicode ? tabsHandled(d.wideText, expand) : std::u16string();
    FontStateGuard guard{font};

    // Measured without an outline, which is then added on both sides: a text of 100 by 20 with
    // outline 2 gives 104 by 24. The outline goes onto the font only after the early returns, so
    // measuring costs no glyph cache flush.
    setStyleOutline(font, d.style, 0);
    int tw = 0, th = 0;
    if (!(d.unicode ? sizeOf(font, wide, tw, th) : sizeOf(font, text, tw, th))) return nullptr;
    const int outline = std::max(0, d.outline);
    const int W = tw + 2 * outline, H = th + 2 * outline;
    if (W > kMaxTextSurfaceSide || H > kMaxTextSurfaceSide) return nullptr;
    // Written to m_description rather than d, because getTextTexture() reads the size from the
    // generator's own description.
    if (d.flags & TEXT_MEASURE_ONLY) {
        m_description.measuredWidth = W;
        m_description.measuredHeight = H;
        return nullptr;
    }
    if (W < 1 || H < 1) return nullptr;

    setStyleOutline(font, d.style, outline);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = d.unicode ? renderBlended(font, wide, white) : renderBlended(font, text, white);
    if (!rendered) return nullptr;
    SDL_Surface* out = blankSurface(W, H);
    if (out) {
        // Copies alpha unchanged. With normal blending onto the transparent surface, a
        // half-transparent white pixel at a glyph's edge would be darkened to grey.
        SDL_SetSurfaceBlendMode(rendered, SDL_BLENDMODE_NONE);
        SDL_Rect dst{0, 0, rendered->w, rendered->h};
        SDL_BlitSurface(rendered, nullptr, out, &dst);
    }
    SDL_FreeSurface(rendered);
    return out;
}

// The layout is needed in full before anything is drawn, because the widest line sets the surface
// width and so the alignment of the others. Each line is then rendered by renderSingleLine() and
// copied into place.
SDL_Surface* TovTextSurfaceGenerator::renderMultiLine() {
    const TovTextDescription& d = m_description;
    TTF_Font* font = d.font ? d.font->font : nullptr;
    if (!font || d.textEmpty()) return nullptr;
    const bool wrap = (d.flags & TEXT_WORD_WRAP) != 0;
    const bool breakLong = (d.flags & TEXT_BREAK_LONG_WORDS) != 0;
    const int outline = std::max(0, d.outline);

    Layout<std::string> narrow;
    Layout<std::u16string> wide;
    int lineHeight = 0;
    size_t lineCount = 0;
    int maxWidth = 0;
    {
        FontStateGuard guard{font};
        setStyleOutline(font, d.style, 0);
        if (d.unicode) {
            wide = layoutLines(font, d.wideText, d.boxWidth(), wrap, breakLong);
            lineCount = wide.lines.size();
            maxWidth = wide.maxWidth;
        } else {
            narrow = layoutLines(font, d.text, d.boxWidth(), wrap, breakLong);
            lineCount = narrow.lines.size();
            maxWidth = narrow.maxWidth;
        }
        int tw = 0;
        sizeOf(font, std::string("Test"), tw, lineHeight);
    }
    m_lastLineCount = lineCount;
    // Computed in long long, since many lines times the height could overflow an int before the
    // limit is tested. Three lines of 20 with outline 2 give 2 * 2 + 60 = 64.
    const long long W = 2LL * outline + maxWidth;
    const long long H = 2LL * outline + static_cast<long long>(lineCount) * lineHeight;
    if (W > kMaxTextSurfaceSide || H > kMaxTextSurfaceSide) return nullptr;
    if (d.flags & TEXT_MEASURE_ONLY) {
        m_description.measuredWidth = static_cast<int>(W);
        m_description.measuredHeight = static_cast<int>(H);
        return nullptr;
    }
    if (W < 1 || H < 1) return nullptr;

    SDL_Surface* out = blankSurface(static_cast<int>(W), static_cast<int>(H));
    if (!out) return nullptr;
    TovTextDescription lineDesc = d;
    lineDesc.multiLine = false;
    for (size_t i = 0; i < lineCount; ++i) {
        if (d.unicode)
            lineDesc.wideText = wide.lines[i];
        else
            lineDesc.text = narrow.lines[i];
        // A blank line draws nothing, but i still moves the next line down by lineHeight.
        if (lineDesc.textEmpty()) continue;
        SDL_Surface* line = renderSingleLine(lineDesc);
        if (!line) continue;
        int x = 0;
        if (d.flags & TEXT_CENTER_H)
            x = (static_cast<int>(W) - line->w) / 2;
        else if (d.flags & TEXT_ALIGN_RIGHT)
            x = static_cast<int>(W) - line->w;
        SDL_Rect src{0, 0, line->w, std::min(line->h, 2 * outline + lineHeight)};
        SDL_Rect dst{x, static_cast<int>(i) * lineHeight, src.w, src.h};
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(line, &src, out, &dst);
        SDL_FreeSurface(line);
    }
    return out;
}

// --- TovTextTexture ---

TovTextTexture::TovTextTexture(TovTextureManager* manager, SDL_Renderer* renderer,
                               const TovTextDescription& description)
    : TovStaticTexture(manager, renderer, description.cacheKey(), std::string(), description.boxWidth(),
                       description.boxHeight(), new TovTextSurfaceGenerator(description)) {}

// --- TovTextTextureFactory ---

TovTextTextureFactory::TovTextTextureFactory(SDL_Renderer* renderer)
    : m_renderer(renderer), m_textureManager(std::make_unique<TovTextureManager>(nullptr, renderer)) {}

TovTextTextureFactory::~TovTextTextureFactory() {
    // Cached text textures live on our renderer; they must go before it does.
    TovTextureManager* mine = m_textureManager.get();
    TovTextCache::instance().removeIf([mine](const TovCachable* c) {
        auto* t = dynamic_cast<const TovTextTextureCachable*>(c);
        return t && t->getTexture() && t->getTexture()->getManager() == mine;
    });
}

// Changes the description: it may add word wrap, and it sets multiLine and the measured size. The
// flags are settled before cacheKey() runs, so the key describes the text as it will be rendered.
TovTextTextureCachable* TovTextTextureFactory::getTextTexture(TovTextDescription& d) {
    if (d.textEmpty()) return nullptr;
    if (!(d.flags & TEXT_FREE_SIZE) && (d.boxWidth() == 0 || d.boxHeight() == 0)) return nullptr;
    const bool lineBreak = d.unicode ? hasLineBreak(d.wideText) : hasLineBreak(d.text);
    if (lineBreak && m_wrapMultiLineText) d.flags |= TEXT_WORD_WRAP;
    d.multiLine = lineBreak || (d.flags & TEXT_WORD_WRAP);

    const std::string key = d.cacheKey();
    const bool measureOnly = (d.flags & TEXT_MEASURE_ONLY) != 0;
    if (measureOnly) {
        ++m_measureRequests;
        const auto known = m_measured.find(key);
        if (known != m_measured.end()) {
            d.measuredWidth = known->second.first;
            d.measuredHeight = known->second.second;
            return nullptr;
        }
    }
    TovTextCache& cache = TovTextCache::instance();
    // The flags in the key include TEXT_MEASURE_ONLY, so a measuring request does not find the
    // entry of a drawn text.
    if (cache.contains(key)) return dynamic_cast<TovTextTextureCachable*>(cache.get(key));

    auto* texture = new TovTextTexture(m_textureManager.get(), m_renderer, d);
    // Unchecked, because a free-size text may come with an empty box, which the size check would
    // refuse; the generator supplies the real size.
    texture->create(nullptr, false);
    if (measureOnly) {
        // Read before the delete, as the generator belongs to the texture and goes with it.
        d.measuredWidth = texture->textGenerator()->description().measuredWidth;
        d.measuredHeight = texture->textGenerator()->description().measuredHeight;
        delete texture;
        // texts come and go (chat, scores): a bound, then start afresh
        if (m_measured.size() >= kMaxMeasured) m_measured.clear();
        m_measured.emplace(key, std::make_pair(d.measuredWidth, d.measuredHeight));
        return nullptr;
    }
    // Also reached when create() made no SDL texture, which is why drawText() tests
    // getSDLTexture().
    auto* payload = new TovTextTextureCachable(texture);
    cache.add(payload, key);
    return payload;
}

// Lays out the text in the box chosen by nativeResolution, places and fits the result, converts it
// to logical units and draws it. With TEXT_MEASURE_ONLY it stops before drawing and writes the
// rectangle to resultBox.
void TovTextTextureFactory::drawText(TovSpriteRenderer* sr, TovFontRecord* font, const std::string& text,
                                     const TovRect& logicalBox, const TovRect& windowBox, int windowWidth,
                                     int windowHeight, int logicalWidth, int logicalHeight, int style, int flags,
                                     int outline, bool fitToRect, bool keepTextAspect, bool shrinkOnly,
                                     bool nativeResolution, TovRect* resultBox, const std::u16string* wideText,
                                     const TovColor& color, double alpha, double angle, const TovPoint& center,
                                     double layoutScale) {
    TovRect box = nativeResolution ? windowBox : logicalBox;
    const bool unicode = wideText != nullptr;
    const bool empty = unicode ? wideText->empty() : text.empty();
    const int boxW = static_cast<int>(box.right - box.left), boxH = static_cast<int>(box.bottom - box.top);
    if (empty || (!(flags & TEXT_FREE_SIZE) && (boxW == 0 || boxH == 0))) {
        if ((flags & TEXT_MEASURE_ONLY) && resultBox)
            resultBox->set(resultBox->left, resultBox->top, resultBox->left, resultBox->top);
        return;
    }

    TovTextDescription d;
    d.font = font;
    if (unicode)
        d.wideText = *wideText;
    else
        d.text = text;
    d.unicode = unicode;
    d.box = box;
    // Only the layout box grows; box keeps its size for placing and clipping. A box 200 wide with
    // layoutScale 1.5 wraps at 300. An infinite factor is ignored.
    if (layoutScale > 1.0 && std::isfinite(layoutScale))
        d.box = TovRect(box.left, box.top, static_cast<float>(box.left + (box.right - box.left) * layoutScale),
                        static_cast<float>(box.top + (box.bottom - box.top) * layoutScale));
    d.flags = flags;
    d.outline = outline;
    d.style = style;
    d.color = color;
    d.alpha = alpha;
    TovTextTextureCachable* payload = getTextTexture(d);
    TovTextTexture* texture = payload ? payload->getTexture() : nullptr;

    int w = 0, h = 0;
    if (texture) {
        w = texture->getWidth();
        h = texture->getHeight();
    } else if (flags & TEXT_MEASURE_ONLY) {
        w = d.measuredWidth;
        h = d.measuredHeight;
    }

    const int x0 = static_cast<int>(box.left), y0 = static_cast<int>(box.top);
    const float bw = box.width(), bh = box.height();
    int x, y;
    // Centring 104 in a box of 200 that starts at 10 gives x = 10 + 48 = 58. Without a horizontal
    // flag the outline is pushed out of the box: with outline 2, x is 8 and the glyphs themselves
    // start at 10.
    if (flags & TEXT_CENTER_H)
        x = static_cast<int>(x0 + 0.5 * (bw - w));
    else if (flags & TEXT_ALIGN_RIGHT)
        x = static_cast<int>(x0 + (bw - w));
    else
        x = x0 - outline;
    if (flags & TEXT_CENTER_V)
        y = static_cast<int>(y0 + 0.5 * (bh - h));
    else if (flags & TEXT_ALIGN_BOTTOM)
        y = static_cast<int>(y0 + (bh - h) + outline);
    else
        y = y0 - outline;

    TovRect target(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w), static_cast<float>(y + h));
    const TovRect source(0.f, 0.f, static_cast<float>(w), static_cast<float>(h));
    // With shrinkOnly, a text of 100 by 20 keeps its size in a box of 200 by 50, while one 300
    // wide is fitted into it.
    if (fitToRect && (!shrinkOnly || w > bw || h > bh)) target = box;
    if (keepTextAspect && w > 0 && h > 0) {
        const TovRect previous = target;
        target = target.fitKeepingAspect(source);
        // Puts the fitted rectangle against the requested edge of the previous one: with
        // previous.left 10 and target.left 30 it moves by -20. The anchor flags win over right and
        // bottom alignment.
        if (fitToRect) {
            if (flags & TEXT_ANCHOR_LEFT)
                target.offset(previous.left - target.left, 0.f);
            else if (flags & TEXT_ALIGN_RIGHT)
                target.offset(previous.right - target.right, 0.f);
            if (flags & TEXT_ANCHOR_TOP)
                target.offset(0.f, previous.top - target.top);
            else if (flags & TEXT_ALIGN_BOTTOM)
                target.offset(0.f, previous.bottom - target.bottom);
        }
    }
    // Placement was done in window pixels, but drawing uses logical units. With a window 1920 wide
    // and a logical width of 960, x 400 becomes 200. The box is converted too, because it is the
    // clip below.
    if (nativeResolution && windowWidth > 0 && windowHeight > 0) {
        auto toLogical = [&](const TovRect& r) {
            return TovRect(static_cast<float>(static_cast<double>(r.left) * logicalWidth / windowWidth),
                           static_cast<float>(static_cast<double>(r.top) * logicalHeight / windowHeight),
                           static_cast<float>(static_cast<double>(r.right) * logicalWidth / windowWidth),
                           static_cast<float>(static_cast<double>(r.bottom) * logicalHeight / windowHeight));
        };
        target = toLogical(target);
        box = toLogical(box);
    }
    if (!texture) {
        if ((flags & TEXT_MEASURE_ONLY) && resultBox) *resultBox = target;
        return;
    }
    if (!sr || !texture->getSDLTexture()) return;

    const double savedAlpha = sr->getAlpha();
    const TovColor savedColor = sr->getColor();
    const int savedBlend = sr->getBlendMode();
    sr->setAlpha(std::clamp(alpha, 0.0, 1.0));
    sr->setColor(color);
    sr->setBlendMode(1);
    std::unique_ptr<TovRect> keptClip;
    // Free-size text may run past its box, so clipping is lifted for it, after copying the old
    // clip for the way back. Other text is clipped by a push that the matching branch below must
    // pop.
    if (flags & TEXT_FREE_SIZE) {
        if (sr->getClipRect()) keptClip = std::make_unique<TovRect>(*sr->getClipRect());
        sr->clearClipRect();
    } else {
        sr->pushClip(box);
    }
    if (angle != 0.0)
        sr->drawTextureEx(texture, &target, &source, angle, center, 0);
    else
        sr->drawTexture(texture, &target, &source);
    if (flags & TEXT_FREE_SIZE) {
        if (keptClip) sr->setClipRect(*keptClip);
    } else {
        sr->popClip();
    }
    sr->setAlpha(std::clamp(savedAlpha, 0.0, 1.0));
    sr->setColor(savedColor);
    sr->setBlendMode(savedBlend);
}

} // namespace TovEngine
