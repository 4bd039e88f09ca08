// Rommé engine text figures: generating an outlined glyph set of the default
// characters, creating every font of the program's fonts.fnt at start, and
// laying out and drawing 100 labels (about 2,000 glyphs, nothing cached) a
// frame on the recording device (CPU side only).
#include "Files.h"
#include "FontManager.h"
#include "Logger.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "XMLFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace Velkor;
using Clock = std::chrono::steady_clock;

namespace {

// Takes the samples by value, so sorting leaves the caller's order alone. With an even count it
// returns the upper of the two middle values: 200 frames give index 100. The list must not be
// empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The 1 makes loadXMLNode read the string itself as markup; the fonts.fnt load further down passes
// 0 together with a path.
XMLNode parse(const std::wstring& text) {
    XMLNode root;
    loadXMLNode(root, text, 1);
    return root;
}

} // namespace

int main() {
    Logger::instance().setQuiet(true);
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    D3DXSprite sprite;
    sprite.OnCreateDevice();
    const std::string stage = ROMME_STAGE;
    GOBRegistry::instance().addSearchFolder(std::wstring(stage.begin(), stage.end()));
    installFontSystem();
    FontManager& fonts = FontManager::instance();
    fonts.setEngineSprite(&sprite);

    std::vector<double> glyphSet;
    for (int run = 0; run < 9; ++run) {
        // Dropping the fonts of the run before makes each of the nine runs generate its glyphs
        // anew. Clearing and parsing happen before the clock starts, so this figure covers
        // createAllFonts alone.
        fonts.clear();
        fonts.loadFontFile(parse(LR"(<F><BITMAPFONT NAME="o" FONT_NAME="Arial" HEIGHT="20" CREATE_BITMAP_FONT_DATA="1">
            <CREATE_PARAMS><FONTSTYLE COLOR_VG="FFFFFFFF" COLOR_HG="FF000000" DRAW_HG="1" RADIUS="2" RINGS="2" SAMPLES="8" SHADOW="1 1"/></CREATE_PARAMS>
            </BITMAPFONT></F>)"));
        const auto start = Clock::now();
        fonts.createAllFonts();
        glyphSet.push_back(msSince(start));
        // The cast gives null when the font is missing or is of another type, and a font without
        // glyph data has generated nothing. Either way the time just taken would measure no real
        // work, so the program stops.
        auto* font = dynamic_cast<BitmapFont*>(fonts.findFont(L"o"));
        if (!font || !font->glyphData()) {
            std::printf("no face: the packed fonts are missing\n");
            return 1;
        }
    }
    std::printf("glyph set, default characters, outline 8x2 + shadow, 20 px: median %.2f ms (goal <= 30)\n",
                median(glyphSet));

    std::vector<double> startup;
    for (int run = 0; run < 7; ++run) {
        fonts.clear();
        XMLNode root;
        // Unlike the glyph set figure, this one includes reading and parsing the file, because all
        // of that is part of a start.
        const auto start = Clock::now();
        if (!loadXMLNode(root, L"data\\fonts.fnt", 0)) {
            std::printf("fonts.fnt missing\n");
            return 1;
        }
        fonts.loadFontFile(root);
        fonts.createAllFonts();
        // System fonts make their glyphs on first use: a first text each.
        for (const wchar_t* name : {L"default", L"PauseFont"}) fonts.d3dxInterface().preloadText(name, L"Spieler");
        // Taken after the first texts, so glyphs that createAllFonts leaves for later still count
        // towards the start.
        startup.push_back(msSince(start));
    }
    std::printf("all fonts of fonts.fnt at start: median %.2f ms (goal <= 150)\n", median(startup));

    // Uses the fonts left by the last start-up run. Both lookups are done once, outside the frame
    // loop, and no clear may come between here and the last drawn frame.
    Font* labelFont = fonts.findFont(L"default");
    const FontStyle* labelStyle = fonts.findFontStyle(L"default");
    if (!labelFont || !labelStyle) {
        std::printf("font \"default\" or style \"default\" missing\n");
        return 1;
    }
    std::vector<std::wstring> labels;
    // Labels 0 to 9 have 21 characters and the other 90 have 22, which makes 2,190 in all.
    for (int i = 0; i < 100; ++i) labels.push_back(L"Spieler " + std::to_wstring(i) + L": 120 Punkte");
    size_t glyphs = 0;
    for (const std::wstring& l : labels) glyphs += l.size();
    std::vector<double> frames;
    for (int frame = 0; frame < 200; ++frame) {
        // Forgets the draws of the frame before, so the recording does not grow over 200 frames
        // and the quad count printed at the end is that of one frame.
        device.draws.clear();
        const auto start = Clock::now();
        sprite.Begin(0x10, nullptr);
        for (int i = 0; i < 100; ++i) {
            // Five columns and twenty rows of 200 x 38 cells, each label 190 x 36. Label 7 is in
            // column 2, row 1: left 400, top 38, right 590, bottom 74.
            RECT rect{(i % 5) * 200, (i / 5) * 38, (i % 5) * 200 + 190, (i / 5) * 38 + 36};
            fonts.drawTextWithFont(labelFont, labels[static_cast<size_t>(i)], rect, DT_CENTER | DT_VCENTER, labelStyle);
        }
        // End belongs inside the timing, so that work the sprite puts off until then is counted
        // too.
        sprite.End();
        frames.push_back(msSince(start));
    }
    std::printf("100 labels (%zu characters, shadowed): median %.3f ms CPU a frame (goal <= 1), %zu quads\n", glyphs,
                median(frames), device.quadCount());
    std::printf("velkor-text glyphset_ms=%.2f startup_ms=%.2f labels_ms=%.3f\n", median(glyphSet), median(startup),
                median(frames));
    // The font manager and the device pointer are reached globally, while the sprite and the
    // device are locals of main. Both are let go here, before those locals are destroyed.
    fonts.clear();
    platform::setRenderDevice(nullptr);
    return 0;
}
