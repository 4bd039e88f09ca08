// Labels and buttons drawing their captions with the font system on the GL
// device (Mesa's software rasteriser), with the shell's packed fonts and styles.
#include "Files.h"
#include "FontManager.h"
#include "GUIButton.h"
#include "GUIFontText.h"
#include "GUISystem.h"
#include "GuiTestSupport.h"
#include "Logger.h"
#include "RenderDevice.h"
#include "Sprite.h"
#include "XMLFile.h"
#include "OffscreenGL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include "MarkupText.h"

using namespace Velkor;
using guitest::markup;

// The leak sanitizer's runtime looks this function up by its exact name, so it needs C linkage and
// must stay outside the unnamed namespace. Each line of the string suppresses leaks whose call
// stack passes through a matching library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libGLdispatch\n"; }

namespace {

constexpr int screenWidth = 1024, screenHeight = 768;
// Opaque on purpose: readInk forces the alpha of every pixel to FF before comparing it with this
// value.
constexpr uint32_t background = 0xFF204060u;


// Where the drawn pixels differ from the background, and what they look like.
struct Ink {
    // The box starts inside out, so the first differing pixel sets all four sides. Right and
    // bottom are exclusive, one past the last such pixel.
    int count = 0, left = screenWidth, top = screenHeight, right = -1, bottom = -1;
    int yellow = 0;  // bright red and green, little blue: the marked caption colour
    int pale = 0;    // bright in all three: the plain caption colour
};

// The window and device are shared by the whole suite, while the sprite, the fonts and the global
// GUI hooks are set up and taken down around each test.
class TextOnGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestGL::openOffscreenGL("gui text", screenWidth, screenHeight, window, device);
    }
    // The order matters: the device is set before the sprite is created on it, the sprite exists
    // before the GUI and the fonts receive it, and the search folder is registered before the font
    // list is loaded by its relative name. A failed assertion here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(device, nullptr);
        Logger::instance().setQuiet(true);
        platform::setRenderDevice(device);
        sprite.OnCreateDevice();
        setGuiSprite(&sprite);
        GOBRegistry::instance().reset();
        GOBRegistry::instance().addSearchFolder(widen(VELKOR_SHELL_STAGE));
        installFontSystem();
        FontManager& fonts = FontManager::instance();
        fonts.clear();
        fonts.setEngineSprite(&sprite);
        XMLNode list;
        ASSERT_TRUE(loadXMLNode(list, L"data\\fonts.fnt", 0));
        fonts.loadFontFile(TovTest::markupRoot(list));
        fonts.createAllFonts();
        installGuiFontText();
        registerTextWidgets();
    }
    // The sprite is a member and dies with each test object, so the global pointers to it must be
    // cleared here or they would dangle into the next test.
    void TearDown() override {
        setGuiTextRenderer(nullptr);
        setGuiSprite(nullptr);
        FontManager::instance().clear();
        FontManager::instance().setEngineSprite(nullptr);
        GOBRegistry::instance().reset();
        platform::setRenderDevice(nullptr);
    }
    // Copies char by char without decoding, so it suits plain ASCII paths only.
    static std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

    // Resets the state and clears the target first, so nothing left by an earlier draw counts as
    // ink. Only the given tree is drawn, even if the host holds more windows.
    void drawAlone(GUIWindow& top) {
        device->setState(platform::DrawState());
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_STENCIL, background, 1.0f, 0);
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        top.drawTree(false);
        sprite.End();
    }
    Ink readInk() {
        Ink ink;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(device->readPixels(pixels));
        // A failed or short read returns an empty Ink instead of running past the buffer. The
        // check above is an EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        if (pixels.size() < static_cast<size_t>(screenWidth * screenHeight * 4)) return ink;
        const auto* argb = reinterpret_cast<const uint32_t*>(pixels.data());
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x) {
                const uint32_t p = argb[y * screenWidth + x];
                // Only colour counts: a pixel whose alpha alone was changed by blending is still
                // background.
                if ((p | 0xFF000000u) == background) continue;
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
                // The blue limits keep the two counts apart: below 120 can be yellow, above 160
                // can be pale, and anything between, such as a blended edge, counts as neither.
                if (r > 200 && g > 160 && b < 120) ++ink.yellow;
                if (r > 200 && g > 200 && b > 160) ++ink.pale;
            }
        return ink;
    }
    // The box the label's text takes, as the font system measures it.
    static RECT measured(GUILabel& label) {
        // Uses the label's own font, flags and plain style, so the measurement follows the same
        // alignment as the drawing. The area is cut down to whole pixels.
        GUIFontStyle style;
        EXPECT_TRUE(guiTextRenderer()->findFontStyle(label.getStyleName(0), style));
        FloatRect area;
        label.getRect(area);
        const RECT rect{static_cast<int32_t>(area.left), static_cast<int32_t>(area.top), static_cast<int32_t>(area.right),
                        static_cast<int32_t>(area.bottom)};
        return guiTextRenderer()->drawTextWithFont(guiTextRenderer()->findFont(label.getFontName()), label.getText(),
                                                   rect, label.getFlags() | TEXT_CALCRECT, style);
    }

    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
    D3DXSprite sprite;
};

}  // namespace

TEST_F(TextOnGL, LabelInkStaysInsideItsMeasuredBox) {
    guitest::TestHost host;
    struct Case {
        const wchar_t* text;
        const wchar_t* style;
        const wchar_t* flags;
    } cases[] = {
        {L"Rommé – Spieltisch", L"DEMO_TITEL", L"CENTER VCENTER"},
        {L"Grüße aus Köln", L"default", L"LEFT TOP"},
        {L"Back", L"DEMO_KNOPF", L"RIGHT BOTTOM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<const void*>(c.text));
        // The label covers 20..380 by 30..110. The three cases align the text to the centre, the
        // top left and the bottom right, so the measured box lands in a different place each time.
        const XMLNode parsed = markup(std::wstring(L"<WINDOW TYPE=\"LABEL\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"20\""
                                                   L" Y_OFF=\"30\"/><SIZE X_OFF=\"360\" Y_OFF=\"80\"/></GUIRECT>"
                                                   L"</WINDOW_PARAMS><LABEL_PARAMS TEXT=\"") +
                                      c.text + L"\" FONT_STYLENAME=\"" + c.style + L"\" FLAGS=\"" + c.flags +
                                      L"\"/></WINDOW>");
        auto* label = static_cast<GUILabel*>(host.addTop(createGUIWindow(TovTest::markupRoot(parsed))));
        EXPECT_TRUE(label->styleFound(0));
        const RECT box = measured(*label);
        ASSERT_LT(box.left, box.right);
        drawAlone(*label);
        const Ink ink = readInk();
        // This must hold for the bounds below to mean anything: with no ink at all, left would be
        // 1024 and right -1, and all four would pass.
        EXPECT_GT(ink.count, 150);
        // Outlines and shadows reach at most two pixels past the measured box.
        EXPECT_GE(ink.left, box.left - 2);
        EXPECT_GE(ink.top, box.top - 2);
        // Three rather than two, because the ink's right and bottom lie one past the last pixel.
        EXPECT_LE(ink.right, box.right + 3);
        EXPECT_LE(ink.bottom, box.bottom + 3);
    }
}

TEST_F(TextOnGL, ButtonCaptionTurnsToTheMarkStyleOnHover) {
    guitest::TestHost host;
    const XMLNode parsed = markup(
        L"<WINDOW TYPE=\"BUTTON\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"100\" Y_OFF=\"50\"/><SIZE X_OFF=\"200\""
        L" Y_OFF=\"50\"/></GUIRECT><DRAWOPTIONS ACTIVE_BLEND=\"1\"/></WINDOW_PARAMS><BUTTON_PARAMS>"
        L"<LABEL_PARAMS TEXT=\"Zurück\" FONT_STYLENAME=\"DEMO_KNOPF\" FONT_STYLENAME_MARK=\"DEMO_KNOPF_MARK\"/>"
        L"</BUTTON_PARAMS></WINDOW>");
    auto* button = static_cast<GUIButton*>(host.addTop(createGUIWindow(TovTest::markupRoot(parsed))));
    ASSERT_NE(button->getLabel(), nullptr);
    drawAlone(*button);
    const Ink plain = readInk();
    // Fixes the state before hovering: the caption is drawn in the plain colour with practically
    // no yellow.
    EXPECT_GT(plain.pale, 60);
    EXPECT_LT(plain.yellow, 5);
    // Ink only inside the button.
    EXPECT_GE(plain.left, 100);
    EXPECT_LE(plain.right, 300);

    button->setHover(true, nullptr);
    // Hovering alone is not enough for the comparison; the button and its label are both advanced
    // by one second before the second drawing.
    button->update(1.0);
    button->getLabel()->update(1.0);
    drawAlone(*button);
    const Ink marked = readInk();
    EXPECT_GT(marked.yellow, 60);
    // The plain colour must be gone, so the mark style replaces the caption instead of being drawn
    // over it.
    EXPECT_LT(marked.pale, 5);
}
