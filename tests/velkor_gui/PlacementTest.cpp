/*
 * Checks how markup text turns into rectangles and records, with every expected value worked out
 * by hand. The placement tests parse a GUIRECT or a whole WINDOW, let GUIWindowParams resolve it
 * against a parent rectangle, and compare the four edges. The record tests read option and draw
 * records, selector words and template references, and compare single fields or bit masks. Each
 * test builds its own host or records, so the tests do not depend on their order.
 */
#include "GUIGoal.h"
#include "GUILayout.h"
#include "GUIRecords.h"
#include "GUIWindow.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include "MarkupText.h"

using namespace Velkor;
using guitest::markup;

namespace {


// Resolves a GUIRECT without creating a window, so only read and computeRect take part. The
// default parent is a 1024 by 768 screen at the origin.
FloatRect placed(const std::wstring& guirect, const FloatRect& parent = FloatRect(0, 0, 1024, 768)) {
    const XMLNode parsed = markup(guirect);
    GUIWindowParams params;
    params.read(TovTest::markupRoot(parsed));
    FloatRect out;
    params.computeRect(out, parent);
    return out;
}

}  // namespace

TEST(GuiPlacement, ElementPairsGiveAnchorPositionAndSize) {
    guitest::TestHost host;
    const XMLNode parsed =
        markup(L"<GUIRECT><POS_CC X_REL=\"0.5\" Y_REL=\"0.5\"/><SIZE X_OFF=\"200\" Y_OFF=\"100\"/></GUIRECT>");
    GUIWindowParams params;
    params.read(TovTest::markupRoot(parsed));
    EXPECT_EQ(params.anchor, 18);
    FloatRect rect;
    params.computeRect(rect, FloatRect(0, 0, 1024, 768));
    // The centre is 0.5 * 1024 = 512 across and 0.5 * 768 = 384 down. Half the size goes to each
    // side: 512 - 100 = 412 and 384 - 50 = 334.
    EXPECT_FLOAT_EQ(rect.left, 412);
    EXPECT_FLOAT_EQ(rect.right, 612);
    EXPECT_FLOAT_EQ(rect.top, 334);
    EXPECT_FLOAT_EQ(rect.bottom, 434);

    struct Case {
        const wchar_t* markup;
        FloatRect expected;  // left, top, right, bottom
    };
    // The order matters, because the loop below chooses the parent by index; a case added before
    // the fourth one would shift which cases use it. In the centre and right edge case the centre
    // is 512 and the right edge 562, so half the width is 50 and the left edge is 462; vertically,
    // centre 10 and bottom 30 give a top of -10.
    const Case cases[] = {
        // Two corners.
        {L"<GUIRECT><POS_TL X_OFF=\"10\" Y_OFF=\"20\"/><POS_BR X_REL=\"1\" Y_REL=\"1\" X_OFF=\"-10\"/></GUIRECT>",
         FloatRect(10, 20, 1014, 768)},
        // Bottom-right corner with a size.
        {L"<GUIRECT><POS_BR X_REL=\"1\" Y_REL=\"1\"/><SIZE X_OFF=\"100\" Y_OFF=\"50\"/></GUIRECT>",
         FloatRect(924, 718, 1024, 768)},
        // Centre and right edge: the width doubles the distance.
        {L"<GUIRECT><POS_CC X_REL=\"0.5\" Y_OFF=\"10\"/><POS_RB X_REL=\"0.5\" X_OFF=\"50\" Y_OFF=\"30\"/></GUIRECT>",
         FloatRect(462, -10, 562, 30)},
        // Screen fractions on top of the parent's.
        {L"<GUIRECT><POS_TL X_REL_SCREEN=\"0.25\"/><SIZE X_REL_SCREEN=\"0.5\" Y_OFF=\"10\"/></GUIRECT>",
         FloatRect(256 + 100, 50, 768 + 100, 60)},
        // A quotient: two thirds of the parent's width.
        {L"<GUIRECT><POS_TL/><SIZE X_REL=\"2 3\" Y_REL=\"1 0\"/></GUIRECT>", FloatRect(100, 50, 100 + 200, 50)},
    };
    // The parent is 300 wide and 200 high and starts at 100, 50. Screen fractions ignore that
    // width but still start at its corner: 0.25 * 1024 + 100 = 356. The quotient "2 3" gives 300 *
    // 2 / 3 = 200, and "1 0" gives a height of zero, so top and bottom are both 50.
    const FloatRect parent(100, 50, 400, 250);
    for (const Case& c : cases) {
        // The first three are placed on the screen, the last two in a parent.
        const bool inParent = &c >= &cases[3];
        const FloatRect out = placed(c.markup, inParent ? parent : FloatRect(0, 0, 1024, 768));
        EXPECT_NEAR(out.left, c.expected.left, 1e-3) << c.markup;
        EXPECT_NEAR(out.top, c.expected.top, 1e-3) << c.markup;
        EXPECT_NEAR(out.right, c.expected.right, 1e-3) << c.markup;
        EXPECT_NEAR(out.bottom, c.expected.bottom, 1e-3) << c.markup;
    }
}

TEST(GuiPlacement, AspectFollowsTheAnchor) {
    guitest::TestHost host;
    // Width twice the height, kept at the left, right or centre by the anchor.
    struct Case {
        const wchar_t* corner;
        float left, right;
    };
    // The aspect replaces the 40 from SIZE with 2 * 100 = 200. POS_TL keeps the left edge at 100,
    // POS_TR keeps the right edge at 500 and so starts at 300, and POS_TC spreads 100 to each side
    // of 300.
    const Case cases[] = {{L"POS_TL X_OFF=\"100\"", 100, 300},
                          {L"POS_TR X_OFF=\"500\"", 300, 500},
                          {L"POS_TC X_OFF=\"300\"", 200, 400}};
    for (const Case& c : cases) {
        // The corner string supplies both the element name and its attribute, so the text stops
        // right after an opening bracket and resumes with the closing one.
        std::wstring text = L"<GUIRECT PARAMS_X=\"AS_VERH\"><PARAMS X_REL=\"2\"/><";
        text += c.corner;
        text += L"/><SIZE X_OFF=\"40\" Y_OFF=\"100\"/></GUIRECT>";
        const FloatRect out = placed(text);
        EXPECT_FLOAT_EQ(out.left, c.left) << c.corner;
        EXPECT_FLOAT_EQ(out.right, c.right) << c.corner;
        EXPECT_FLOAT_EQ(out.bottom - out.top, 100) << c.corner;
    }
}

TEST(GuiPlacement, SizeLimitsGrowAndShrinkAboutTheCentre) {
    guitest::TestHost host;
    const XMLNode parsed = markup(
        L"<WINDOW NAME=\"w\"><WINDOW_PARAMS><MIN_SIZE X_OFF=\"300\"/><MAX_SIZE X_REL=\"-1\" Y_REL=\"0.1\"/>"
        L"<GUIRECT><POS_TL X_OFF=\"100\" Y_OFF=\"100\"/><SIZE X_OFF=\"2000\" Y_OFF=\"200\"/></GUIRECT>"
        L"</WINDOW_PARAMS></WINDOW>");
    GUIWindow* window = host.addTop(createGUIWindow(TovTest::markupRoot(parsed)));
    // No upper limit on the width; the height is capped at 76.8 about its centre.
    EXPECT_FLOAT_EQ(window->rect().right - window->rect().left, 2000);
    // The cap is 0.1 * 768 = 76.8. Half of the 123.2 taken away comes off the top, which moves it
    // from 100 to 161.6.
    EXPECT_NEAR(window->rect().bottom - window->rect().top, 76.8, 1e-3);
    EXPECT_NEAR(window->rect().top, 100 + (200 - 76.8) / 2, 1e-3);

    // A width of 100 from x = 100 has its centre at 150, and the minimum of 300 widens it to
    // 0..300. The field is changed directly, so the rectangle is read only after recalcLayout.
    window->getWindowParams().size.xOff = 100;
    window->recalcLayout();
    EXPECT_FLOAT_EQ(window->rect().left, 0);
    EXPECT_FLOAT_EQ(window->rect().right, 300);
}

TEST(GuiRecords, DefaultsAndKeys) {
    GUIOptions options;
    EXPECT_TRUE(options.visible && options.enabled && options.drawSubwindows && options.canBringToFront &&
                options.usableForLayoutManager);
    EXPECT_EQ(options.layoutParam, L"NULL");
    const XMLNode optionsMarkup =
        markup(L"<OPTIONS VISIBLE=\"0\" INPUT_IGNORE=\"3\" TEXTURE_CHECK_VALUE=\"300\" LAYOUTMANAGER=\"DEFAULT\"/>");
    options.read(TovTest::markupRoot(optionsMarkup));
    EXPECT_FALSE(options.visible);
    EXPECT_EQ(options.inputIgnore, 3u);
    // 300 - 256 = 44.
    EXPECT_EQ(options.textureCheckValue, 44);  // stored in eight bits
    ASSERT_NE(dynamic_cast<GUILayoutFILL*>(options.layoutManager.get()), nullptr);
    // A copy gets a manager of its own of the same kind.
    GUIOptions copy = options;
    EXPECT_NE(copy.layoutManager.get(), options.layoutManager.get());
    EXPECT_NE(dynamic_cast<GUILayoutFILL*>(copy.layoutManager.get()), nullptr);

    struct Manager {
        const wchar_t* word;
        bool fill, offsets;
    };
    // The words must match exactly, including case. One record is reused for all of them, so the
    // third word also shows that an unrecognised word drops the manager set before it.
    for (const Manager& m : {Manager{L"DEFAULT_USEOFFEST", false, true}, Manager{L"DEFAULT", true, false},
                             Manager{L"DEFAULT_USEOFFSET", false, false}, Manager{L"default", false, false}}) {
        options.setLayoutManager(m.word);
        // The offset manager must fail this cast, so it cannot be derived from GUILayoutFILL.
        EXPECT_EQ(dynamic_cast<GUILayoutFILL*>(options.layoutManager.get()) != nullptr, m.fill) << m.word;
        EXPECT_EQ(dynamic_cast<GUILayoutFILL_WOffset*>(options.layoutManager.get()) != nullptr, m.offsets) << m.word;
    }

    GUIDrawOptions draw;
    const XMLNode drawMarkup = markup(
        L"<DRAWOPTIONS MODULATE_COLOR=\"FF804020\" EBENE=\"7\" ALPHA=\"0.5\">"
        L"<DRAW_TYPE X=\"SDP_REPEAT ALIGN_FRONT bogus\" Y=\"STRETCH\"/></DRAWOPTIONS>");
    draw.read(TovTest::markupRoot(drawMarkup));
    EXPECT_FLOAT_EQ(draw.modulateColor.r, 128 / 255.f);
    EXPECT_FLOAT_EQ(draw.modulateColor.g, 64 / 255.f);
    EXPECT_FLOAT_EQ(draw.modulateColor.b, 32 / 255.f);
    // The alpha comes from the leading FF of the colour; the separate ALPHA attribute does not
    // change it.
    EXPECT_FLOAT_EQ(draw.modulateColor.a, 1.f);
    EXPECT_EQ(draw.layer, 7u);
    // The recognised words are combined with OR, and the unknown one adds no bit.
    EXPECT_EQ(draw.drawType.x, 2u | 8u);
    EXPECT_EQ(draw.drawType.y, 4u);
    // The markup says nothing about the back draw type, so this is its default, the same value
    // that STRETCH gives.
    EXPECT_EQ(draw.backDrawType.x, 4u);
}

TEST(GuiRecords, PartSelectorAndTemplateReferences) {
    struct Case {
        const wchar_t* words;
        int32_t mask;
    };
    // Words apply from left to right and a leading "!" clears a bit, so TEXTURES followed by
    // !TEXTURES leaves nothing and only FONTSTYLES, 256, remains. Unknown words and an empty list
    // give 0.
    const Case cases[] = {{L"ALL !TEXTURES", ~4},
                          {L"POSITION SIZE", 3},
                          {L"TEXTURES !TEXTURES FONTSTYLES", 256},
                          {L"nothing", 0},
                          {L"", 0}};
    // The upper bound of 100 lies far past the last word and must do no harm.
    for (const Case& c : cases) EXPECT_EQ(parsePartMask(splitWords(c.words), 0, 100), c.mask) << c.words;
    // Only the word at index 1 counts: POSITION before it and COLORS after it leave no bit.
    EXPECT_EQ(parsePartMask(splitWords(L"POSITION SIZE COLORS"), 1, 2), 2);

    const GUITemplateRef onlyName = GUITemplateRef::parse(L"Knopf");
    EXPECT_EQ(onlyName.name, L"Knopf");
    EXPECT_EQ(onlyName.parts, 0);
    // The first word is the name and the rest are part words; the double space must not produce a
    // part. SIZE is 2 and TEXTURES is 4, together 6.
    const GUITemplateRef withParts = GUITemplateRef::parse(L"Knopf  SIZE TEXTURES");
    EXPECT_EQ(withParts.parts, 6);
    EXPECT_EQ(GUITemplateRef::parse(L"").name, L"");
}
