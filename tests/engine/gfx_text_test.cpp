// Text layout and drawing: line breaks, word wrap, tabs, size limits, placement with
// outlines, measuring, and reuse of cached text textures.

#include "gfx/TovFont.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTextCache.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovLabel.h"
#include "gfx_fixture.h"

#include <functional>
#include <memory>
#include <vector>

using namespace TovEngine;

namespace {

class GfxText : public gfxtest::SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        ttf = TTF_OpenFont(gfxtest::testFontPath(), 20);
        ASSERT_NE(ttf, nullptr) << TTF_GetError();
        font.name = "TEST";
        font.font = ttf;
        font.pixelSize = 20;
        factory = std::make_unique<TovTextTextureFactory>(renderer);
        sprites = std::make_unique<TovSDLSpriteRenderer>(renderer);
    }
    void beforeRendererGoes() override {
        factory.reset();
        sprites.reset();
        if (ttf) TTF_CloseFont(ttf);
    }

    int widthOf(const std::string& s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(ttf, s.c_str(), &w, &h);
        return w;
    }
    int lineHeight() { return TTF_FontHeight(ttf); }

    struct Laid { int w = 0, h = 0; size_t lines = 0; bool made = false; };
    Laid layout(const std::string& text, int flags, float boxWidth = 1000.f) {
        TovTextDescription d;
        d.font = &font;
        d.text = text;
        d.box = TovRect(0, 0, boxWidth, 500);
        d.flags = flags;
        d.multiLine = text.find_first_of("\r\n") != std::string::npos || (flags & TEXT_WORD_WRAP);
        TovTextSurfaceGenerator gen(d);
        SDL_Surface* s = gen.generate();
        Laid out;
        out.lines = gen.lastLineCount();
        if (s) {
            out.made = true;
            out.w = s->w;
            out.h = s->h;
            SDL_FreeSurface(s);
        }
        return out;
    }

    // Measures the placed rectangle of a text through drawText.
    TovRect placed(const std::string& text, const TovRect& box, int flags, int outline, bool fit = false,
                   bool keepAspect = false, bool shrinkOnly = false) {
        TovRect result(-1, -1, -1, -1);
        factory->drawText(sprites.get(), &font, text, box, box, 100, 100, 100, 100, 0, flags | TEXT_MEASURE_ONLY,
                          outline, fit, keepAspect, shrinkOnly, false, &result);
        return result;
    }

    // Drawing onto the fixture's renderer, the window as large as the logical screen.
    TovRenderContext screenOf(int width, int height) {
        TovRenderContext ctx;
        ctx.renderer = renderer;
        ctx.spriteRenderer = sprites.get();
        ctx.textTextureFactory = factory.get();
        ctx.logicalWidth = ctx.windowWidth = width;
        ctx.logicalHeight = ctx.windowHeight = height;
        return ctx;
    }

    TTF_Font* ttf = nullptr;
    TovFontRecord font;
    std::unique_ptr<TovTextTextureFactory> factory;
    std::unique_ptr<TovSDLSpriteRenderer> sprites;
};

} // namespace

// Measurements are kept by what decides them: asked again, the same text in the same box
// gives the same bounds without a new layout; another text or box is measured anew.
TEST_F(GfxText, MeasurementsAreKeptPerTextAndBox) {
    const TovRect box(10, 10, 90, 40), other(10, 10, 60, 40);
    const TovRect first = placed("Reizen", box, TEXT_CENTER_H, 0);
    EXPECT_EQ(factory->measuredCount(), 1u);
    EXPECT_EQ(placed("Reizen", box, TEXT_CENTER_H, 0), first);
    EXPECT_EQ(factory->measuredCount(), 1u);
    const TovRect longer = placed("Reizen bis 18", box, TEXT_CENTER_H, 0);
    EXPECT_GT(longer.right - longer.left, first.right - first.left);
    const TovRect narrower = placed("Reizen", other, TEXT_CENTER_H, 0);
    EXPECT_LT(narrower.left + narrower.right, first.left + first.right); // centred in the narrower box
    EXPECT_EQ(factory->measuredCount(), 3u);
    EXPECT_EQ(placed("Reizen", box, TEXT_CENTER_H, 0), first);
}

TEST_F(GfxText, LineBreaksTabsAndLimits) {
    const int lh = lineHeight();
    Laid two = layout("Hi\nWorld", 0);
    EXPECT_EQ(two.lines, 2u);
    EXPECT_EQ(two.w, std::max(widthOf("Hi"), widthOf("World")));
    EXPECT_EQ(two.h, 2 * lh);

    struct { const char* text; size_t lines; } breaks[] = {
        {"a\r\nb", 2}, {"a\n\rb", 2}, {"a\n\nb", 3}, {"a\r\rb", 3}, {"a\n", 1}, {"a\n\n", 2},
    };
    for (const auto& c : breaks) EXPECT_EQ(layout(c.text, 0).lines, c.lines) << c.text;

    EXPECT_EQ(layout("a\tb", 0).w, widthOf("ab"));
    EXPECT_EQ(layout("a\tb", TEXT_EXPAND_TABS).w, widthOf("a    b"));

    EXPECT_FALSE(layout(std::string(400, 'W'), 0).made); // wider than 4096 pixels
    EXPECT_TRUE(layout(std::string(10, 'W'), 0).made);
}

TEST_F(GfxText, WordWrap) {
    const std::string sentence = "the quick brown fox jumps over the lazy dog";
    const int box = widthOf("the quick brown");
    Laid wrapped = layout(sentence, TEXT_WORD_WRAP, static_cast<float>(box));
    EXPECT_GE(wrapped.lines, 3u);
    EXPECT_LE(wrapped.w, box + widthOf(" "));
    EXPECT_EQ(wrapped.h, static_cast<int>(wrapped.lines) * lineHeight());
    // Without the wrap flag the line stays whole.
    EXPECT_EQ(layout(sentence + "\n", 0, static_cast<float>(box)).w, widthOf(sentence));

    // A word wider than the box widens the whole layout to that word.
    const std::string word = "Donaudampfschifffahrt";
    Laid wide = layout("a b " + word + " c d", TEXT_WORD_WRAP, 30.f);
    EXPECT_GE(wide.w, widthOf(word));
    EXPECT_LE(wide.w, widthOf(word) + widthOf(" "));
    EXPECT_EQ(wide.lines, 3u); // "a b ", the word, "c d "

    // The Skat program wraps every text holding a line break.
    factory->setWrapMultiLineText(true);
    TovTextDescription d;
    d.font = &font;
    d.text = sentence + "\nend";
    d.box = TovRect(0, 0, static_cast<float>(box), 100);
    TovTextTextureCachable* c = factory->getTextTexture(d);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(d.flags & TEXT_WORD_WRAP);
    EXPECT_GE(c->getTexture()->getHeight(), 4 * lineHeight());
}

// With TEXT_BREAK_LONG_WORDS a word wider than the box is cut instead: a path after its
// '/' separators, a word without them between two characters (never inside one).
TEST_F(GfxText, LongWordsAreCutToTheBox) {
    const int flags = TEXT_WORD_WRAP | TEXT_BREAK_LONG_WORDS;
    const std::string first = "/home/someone/.local/share/", second = "Doppelkopf/", third = "profile0.yaml.broken12";
    const std::string twoA = "\xC3\x84\xC3\x84"; // "ÄÄ"
    ASSERT_GT(widthOf(second + third), widthOf(first));
    struct Case {
        std::string text;
        float box;
        Laid byHand; // the same text broken where it must be
    } cases[] = {
        {first + second + third, float(widthOf(first)), layout(first + "\n" + second + "\n" + third, 0)},
        {twoA + twoA + "\xC3\x84", float(widthOf(twoA)), layout(twoA + "\n" + twoA + "\n\xC3\x84", 0)},
        // a word after others begins on their line
        {"a " + first + second, float(widthOf("a " + first) + 2), layout("a " + first + "\n" + second, 0)},
    };
    for (const Case& c : cases) {
        const Laid laid = layout(c.text, flags, c.box);
        EXPECT_EQ(laid.lines, c.byHand.lines) << c.text;
        EXPECT_NEAR(laid.w, c.byHand.w, 1) << c.text;
        EXPECT_LE(laid.w, int(c.box)) << c.text;
    }
    // a long word of wide and narrow letters: as many lines as it needs, none wider than the box
    const std::string word = "Donaudampfschifffahrtsgesellschaft";
    const Laid cut = layout("a " + word + " b", flags, float(widthOf("Donau")));
    EXPECT_LE(cut.w, widthOf("Donau"));
    EXPECT_GE(cut.lines, size_t(widthOf(word) / widthOf("Donau")));
}

TEST_F(GfxText, PlacementWithOutline) {
    const TovRect box(10, 20, 210, 120);
    const TovRect natural = placed("Text", box, 0, 0);
    const int w = static_cast<int>(natural.width()), h = static_cast<int>(natural.height());
    EXPECT_EQ(natural, TovRect(10, 20, 10 + w, 20 + h));

    const TovRect left = placed("Text", box, 0, 2);
    EXPECT_EQ(left.left, 8.f); // the outline sticks out
    EXPECT_EQ(left.top, 18.f);
    EXPECT_EQ(left.width(), w + 4.f);
    EXPECT_EQ(placed("Text", box, TEXT_ALIGN_RIGHT, 2).right, 210.f);
    EXPECT_EQ(placed("Text", box, TEXT_ALIGN_BOTTOM, 2).bottom, 122.f);
    const TovRect centred = placed("Text", box, TEXT_CENTER_H | TEXT_CENTER_V, 0);
    EXPECT_NEAR(centred.left + centred.width() / 2, 110.f, 1.f);
    EXPECT_NEAR(centred.top + centred.height() / 2, 70.f, 1.f);

    // Fitting: stretched to the box, or scaled keeping the aspect and anchored; shrink-only leaves small text.
    EXPECT_EQ(placed("Text", box, 0, 0, true), box);
    const TovRect anchored = placed("Text", box, TEXT_ANCHOR_LEFT | TEXT_ANCHOR_TOP, 0, true, true);
    EXPECT_EQ(anchored.left, 10.f);
    EXPECT_EQ(anchored.top, 20.f);
    EXPECT_NEAR(anchored.width() / anchored.height(), float(w) / h, 0.02);
    EXPECT_EQ(placed("Text", box, TEXT_ALIGN_RIGHT, 0, true, true).right, 210.f);
    EXPECT_EQ(placed("Text", box, 0, 0, true, true, true), natural);
    const TovRect narrow(10, 20, 30, 120);
    EXPECT_EQ(placed("Text", narrow, 0, 0, true, false, true), narrow);

    TovRect result(5, 6, 50, 60);
    factory->drawText(sprites.get(), &font, "", box, box, 100, 100, 100, 100, 0, TEXT_MEASURE_ONLY, 0, false, false,
                      false, false, &result);
    EXPECT_EQ(result, TovRect(5, 6, 5, 6));
}

TEST_F(GfxText, CacheReuseAndDrawState) {
    TovTextCache& cache = TovTextCache::instance();
    TovSDLRenderToTexture frame(renderer, 200, 60);
    frame.begin();
    const size_t before = cache.size();
    const TovRect box(0, 0, 200, 30);
    auto draw = [&](const TovRect& b, const TovColor& c, double alpha) {
        factory->drawText(sprites.get(), &font, "Cached", b, b, 200, 60, 200, 60, 0, 0, 0, false, false, false,
                          false, nullptr, nullptr, c, alpha);
    };
    sprites->setAlpha(0.25);
    draw(box, TovColor(1, 0, 0), 1.0);
    EXPECT_EQ(cache.size(), before + 1);
    draw(box, TovColor(0, 1, 0), 0.5); // colour and alpha are not part of the key
    EXPECT_EQ(cache.size(), before + 1);
    draw(TovRect(0, 0, 150, 30), TovColor(0, 1, 0), 0.5);
    EXPECT_EQ(cache.size(), before + 2);
    EXPECT_EQ(sprites->getAlpha(), 0.25); // the caller's state comes back
    EXPECT_EQ(sprites->getColor(), TovColor(1, 1, 1));
    EXPECT_EQ(sprites->clipDepth(), 0u);
    frame.end();
}

class GfxFonts : public gfxtest::SdlFixture {};

TEST_F(GfxFonts, ScaledFromTheArchiveFirstNameWins) {
    struct { int size, diagonal, pixels; } sizes[] = {{50, 1186, 50}, {50, 2202, 92}, {50, 932, 39}, {21, 932, 16}};
    for (const auto& c : sizes) EXPECT_EQ(TovFontManager::scaledPixelSize(c.size, c.diagonal), c.pixels);

    const std::string archive = gfxtest::tempPath("fonts.gob");
    gfxtest::writeGob(archive, {{"fonts/Test.ttf", gfxtest::readBinary(gfxtest::testFontPath())},
                                {"fonts/broken.ttf", "not a font"}});
    {
        TovFileSystem files;
        ASSERT_TRUE(files.openGobArchive(archive));
        TovFontManager fonts(&files);
        fonts.loadFont("A", "fonts/test.TTF", 50, 2202);
        fonts.loadFont("A", "fonts/test.ttf", 10, 1186);
        fonts.loadFont("B", "fonts/broken.ttf", 20, 1186);
        fonts.loadFont("C", gfxtest::testFontPath(), 20, 1186); // on disk only
        fonts.loadFont("D", "fonts/test.ttf", 20, 10);          // no pixels left
        TovFontRecord* a = fonts.findFont("A");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->pixelSize, 92);
        EXPECT_NE(a->font, nullptr);
        EXPECT_EQ(fonts.findFont("B"), nullptr);
        EXPECT_EQ(fonts.findFont("C"), nullptr);
        EXPECT_EQ(fonts.findFont("D"), nullptr);
        EXPECT_EQ(&fonts.fontSlot("A"), a);
    }
    std::remove(archive.c_str());
}

TEST(GfxTextKey, DescribesEverythingThatShapesThePixels) {
    TovTextDescription base;
    base.text = "Punkte";
    base.box = TovRect(0, 0, 100.7f, 20.2f);
    base.flags = TEXT_CENTER_H;
    const std::string key = base.cacheKey();
    EXPECT_NE(key.find("Punkte_"), std::string::npos);
    EXPECT_NE(key.find("_100_20_16_0_NU_ML_0"), std::string::npos) << key;

    TovTextDescription freeSize = base;
    freeSize.flags |= TEXT_FREE_SIZE;
    freeSize.color = TovColor(1, 0, 0);
    EXPECT_EQ(freeSize.cacheKey(), key); // neither the free-size flag nor the colour count

    // Wide texts that differ only outside ASCII keep apart.
    TovTextDescription a = base, b = base;
    a.unicode = b.unicode = true;
    a.wideText = u"K\u00f6nig";
    b.wideText = u"K\u00e4nig";
    EXPECT_NE(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(a.cacheKey().compare(0, 6, "K\xc3\xb6nig"), 0);
}

// Column headings of one row that must shrink keep one text size: the longer one's.
TEST_F(GfxText, ARowOfShrinkOnlyLabelsSharesOneTextSize) {
    TovRenderContext ctx = screenOf(400, 100);
    const TovRect screen(0.f, 0.f, 400.f, 100.f);
    TovWindow row("ROW");
    TovWindowDesign rd;
    row.addDesign(rd, "normal");
    row.setDesign("normal");
    const struct {
        const char* text;
        float left, right;
    } columns[] = {{"Die Re-Partei", 0.f, 0.25f}, {"Die Kontra-Partei", 0.25f, 0.5f}, {"Re", 0.5f, 0.75f}};
    std::vector<TovLabel*> labels;
    for (const auto& c : columns) {
        auto* l = new TovLabel(std::string("LABEL_") + c.text, "");
        TovWindowDesign d;
        d.rect = TovRect(c.left, 0.f, c.right, 1.f);
        l->addDesign(d, "normal");
        l->setDesign("normal");
        l->font = &font;
        l->flags = TEXT_CENTER_H | TEXT_CENTER_V;
        l->fitToRect = true;
        l->shrinkOnly = true;
        l->setUseLiteralText(true);
        l->setText(c.text);
        row.addChild(l);
        labels.push_back(l);
    }
    ASSERT_GT(widthOf(columns[1].text), widthOf(columns[0].text));
    ASSERT_GT(widthOf(columns[0].text), 100);  // both must shrink in 100 px
    // Each label laid out as drawn, without drawing: its text's bounds.
    auto layout = [&] {
        std::vector<TovRect> bounds;
        for (TovLabel* l : labels) {
            l->flags |= TEXT_MEASURE_ONLY;
            l->drawLayers(ctx, l->screenRect(screen), TovColor(1, 1, 1), 1.0);
            l->flags &= ~TEXT_MEASURE_ONLY;
            l->textBounds.normalize();
            bounds.push_back(l->textBounds);
        }
        return bounds;
    };
    auto height = [](const TovRect& r) { return r.bottom - r.top; };
    const std::vector<TovRect> alone = layout();
    EXPECT_GT(height(alone[0]) - height(alone[1]), 1.f);  // each shrinks by its own width

    TovLabel::shareTextScale(labels);
    const std::vector<TovRect> shared = layout();
    for (size_t i = 0; i < labels.size(); ++i) {
        // Even one that fits takes the row's size, that of the longest text.
        EXPECT_NEAR(height(shared[i]), height(alone[1]), 1.f) << columns[i].text;
        const TovRect r = labels[i]->screenRect(screen);
        EXPECT_GE(shared[i].left, r.left - 0.5f) << columns[i].text;
        EXPECT_LE(shared[i].right, r.right + 0.5f) << columns[i].text;
    }
}

// A wrapped label drawn smaller than its font is measured once for its layout: a still
// screen draws it frame after frame without laying the text out again, at the same
// place; another text, box or window size is measured anew.
TEST_F(GfxText, AStillWrappedLabelIsMeasuredOnlyWhenItsTextOrBoxChanges) {
    TovRenderContext ctx = screenOf(400, 100);
    TovLabel label("LABEL_WRAPPED", "");
    label.font = &font;
    label.flags = TEXT_WORD_WRAP | TEXT_CENTER_H | TEXT_CENTER_V;
    label.fitToRect = true;
    label.setUseLiteralText(true);
    label.setText("Ein langer Satz, der in dem kleinen Feld umbrochen und kleiner gesetzt wird");
    TovRect box(10.f, 10.f, 110.f, 40.f);
    const auto draw = [&] {
        label.drawLayers(ctx, box, TovColor(1, 1, 1), 1.0);
        return factory->measureRequests();
    };
    size_t asked = draw();
    ASSERT_GT(asked, 0u);
    const TovRect bounds = label.textBounds;
    ASSERT_TRUE(bounds.width() > box.width() || bounds.height() > box.height()) << "the text must be set smaller";
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(draw(), asked) << "a still frame measured the text";
        EXPECT_EQ(label.textBounds, bounds);
    }
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {{"text", [&] { label.setText("Ein anderer, ebenso langer Satz, der kleiner gesetzt wird"); }},
                   {"box", [&] { box = TovRect(10.f, 10.f, 90.f, 40.f); }},
                   {"window", [&] { ctx.windowWidth = 800; }}};
    for (const auto& c : changes) {
        c.apply();
        const size_t now = draw();
        EXPECT_GT(now, asked) << c.change << " changed, the text was not measured anew";
        EXPECT_EQ(draw(), now) << c.change;
        asked = now;
    }
}
