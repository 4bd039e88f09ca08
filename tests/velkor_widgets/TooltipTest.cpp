/*
 * Tooltips and the window they describe are built from XML markup, then driven by hand: the tests
 * pass mouse positions and hover changes straight to the tooltips and advance time with explicit
 * seconds. No real clock or screen is involved, and a stub text renderer makes text sizes
 * predictable, so delays and rectangles can be checked as exact numbers. The usual order is to
 * create the tooltips, call hoverAt, call wait and then check. A tooltip left out of the list
 * given to hoverAt or wait gets no direct call from them.
 */
#include "GUILabel.h"
#include "GUIText.h"
#include "GUITooltip.h"
#include "GUITooltipParam.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velkor;
using guitest::markup;
using widgettest::root;
using widgettest::width;

namespace {

// Measures 8 x 16 pixels a character, draws nothing.
class FixedWidthText : public GUITextRenderer {
public:
    // The object installs itself as the global text renderer for as long as it lives, so each test
    // gets its own through the fixture.
    FixedWidthText() { setGuiTextRenderer(this); }
    ~FixedWidthText() override { setGuiTextRenderer(nullptr); }
    // Any name gives a non-null handle, so no test depends on installed fonts.
    GUIFontHandle findFont(const std::wstring& name) override { return std::make_shared<const std::wstring>(name); }
    bool findFontStyle(const std::wstring&, GUIFontStyle&) override { return false; }
    GUIFontStyle interpolateFontStyle(const GUIFontStyle& from, const GUIFontStyle&, float) override { return from; }
    RECT drawTextWithFont(const GUIFontHandle&, const std::wstring& text, const RECT& rect, uint32_t,
                          const GUIFontStyle&) override {
        // The result is one line whatever the given rect's right and bottom are: "Hallo" comes out
        // 5 x 8 = 40 wide and 16 high.
        return RECT{rect.left, rect.top, rect.left + 8 * static_cast<int32_t>(text.size()), rect.top + 16};
    }
};

// The label's name and the LABEL attribute are both built as name plus "_text" and have to stay
// equal. params is pasted into the TOOLTIP_PARAMS tag as it is, so callers pass whole KEY="value"
// attributes.
std::wstring tooltipMarkup(const std::wstring& name, const std::wstring& params) {
    return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"TOOLTIP\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"0\"/>"
           L"<SIZE X_OFF=\"10\" Y_OFF=\"10\"/></GUIRECT><DRAWOPTIONS ALPHA=\"0\"/>"
           L"<ANIMATION_GOAL NAME=\"AN\" SPEED=\"10\"><DRAWOPTIONS ALPHA=\"1\"/></ANIMATION_GOAL>"
           L"<ANIMATION_GOAL NAME=\"AUS\" SPEED=\"10\"><DRAWOPTIONS ALPHA=\"0\"/></ANIMATION_GOAL></WINDOW_PARAMS>"
           L"<TOOLTIP_PARAMS LABEL=\"" + name + L"_text\" " + params + L"/>"
           L"<WINDOW NAME=\"" + name + L"_text\" TYPE=\"LABEL\"/></WINDOW>";
}

// There is one parameter set without an id, one with id 1 and one with id 3. Id 7, used further
// down, is left out on purpose to test the fallback. Only id 3 carries its own TIMER.
const std::wstring targetMarkup =
    L"<WINDOW NAME=\"target\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"0\"/><SIZE X_OFF=\"300\" Y_OFF=\"300\"/>"
    L"</GUIRECT><TOOLTIP TEXT=\"Hallo\"/><TOOLTIP TOOLTIP_ID=\"1\" TEXT=\"Zweiter Tipp\"/>"
    L"<TOOLTIP TOOLTIP_ID=\"3\" TEXT=\"schnell\" TIMER=\"0.2\"/></WINDOW_PARAMS></WINDOW>";

class TooltipFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registerTextWidgets();
        registerWidgetTypes();
    }
    GUITooltip* tooltip(const std::wstring& name, const std::wstring& params) {
        // root returns a reference into parsed, so the tree has to live until the window is built.
        const XMLNode parsed = markup(tooltipMarkup(name, params));
        auto* built = dynamic_cast<GUITooltip*>(host.addTop(createGUIWindow(root(parsed))));
        // ASSERT_NE can't be used in a function that returns a value, so after a failure the test
        // goes on with a null pointer.
        EXPECT_NE(built, nullptr);
        return built;
    }
    GUIWindow* target() {
        // Built on first use and then reused, so every hoverAt in a test refers to the same
        // window.
        if (!target_) {
            const XMLNode parsed = markup(targetMarkup);
            target_ = host.addTop(createGUIWindow(root(parsed)));
        }
        return target_;
    }
    // The mouse comes to rest on the target at x, y.
    void hoverAt(float x, float y, std::initializer_list<GUITooltip*> tips) {
        // The tooltips learn the cursor position before the hover change, so the position is
        // already known when the hover begins.
        for (GUITooltip* tip : tips) tip->onMouseMoved(x, y);
        target()->setHover(true, nullptr);
        for (GUITooltip* tip : tips) tip->onHoverChanged(target());
    }
    void wait(double seconds, std::initializer_list<GUITooltip*> tips) {
        target()->update(seconds);
        for (GUITooltip* tip : tips) tip->update(seconds);
    }
    guitest::TestHost host;
    // Declared after host and so destroyed before it: the global renderer is already null when
    // host is torn down.
    FixedWidthText text;
    GUIWindow* target_ = nullptr;
};

}  // namespace

TEST_F(TooltipFixture, ShowsAfterTheDelayAndHidesWhenTheMouseMoves) {
    GUITooltip* tip = tooltip(L"tip", L"");
    hoverAt(100, 100, {tip});
    // 0.9 seconds is too short and 1.1 is enough, which brackets the delay used when neither the
    // tooltip nor the parameter set has a TIMER.
    wait(0.9, {tip});
    EXPECT_FALSE(tip->isShown());
    wait(0.2, {tip});
    ASSERT_TRUE(tip->isShown());
    EXPECT_EQ(tip->getLabel()->getText(), L"Hallo");
    // Sized to the text (5 x 8 by 16) plus the 20-pixel size offset, 50 pixels off the cursor.
    EXPECT_FLOAT_EQ(tip->rect().left, 150);
    EXPECT_FLOAT_EQ(tip->rect().top, 150);
    EXPECT_FLOAT_EQ(width(tip->rect()), 60);
    EXPECT_FLOAT_EQ(widgettest::height(tip->rect()), 36);
    tip->onMouseMoved(103, 100);  // under 5 pixels: stays
    wait(0.1, {tip});
    EXPECT_TRUE(tip->isShown());
    // This is only 2 pixels from the last position but 5 from where the mouse came to rest, so the
    // distance counts from the resting point.
    tip->onMouseMoved(105, 100);
    wait(0.1, {tip});
    EXPECT_FALSE(tip->isShown());
    // The wait starts again from the move.
    wait(0.8, {tip});
    EXPECT_FALSE(tip->isShown());
    // 0.1 + 0.8 + 0.15 = 1.05 seconds since the move.
    wait(0.15, {tip});
    EXPECT_TRUE(tip->isShown());
    // Leaving the window hides it.
    tip->onHoverChanged(nullptr);
    wait(0.1, {tip});
    EXPECT_FALSE(tip->isShown());
}

TEST_F(TooltipFixture, FollowingTheCursorAndOwnTimers) {
    GUITooltip* follow = tooltip(L"follow", L"ONLY_STATIC=\"0\"");
    hoverAt(100, 100, {follow});
    wait(0.6, {follow});
    follow->onMouseMoved(110, 100);  // restarts the wait
    // 1.2 seconds have passed in all, but only 0.6 since the move; the next 0.5 brings that to
    // 1.1.
    wait(0.6, {follow});
    EXPECT_FALSE(follow->isShown());
    wait(0.5, {follow});
    ASSERT_TRUE(follow->isShown());
    follow->onMouseMoved(300, 200);
    wait(0.1, {follow});
    EXPECT_TRUE(follow->isShown());
    EXPECT_FLOAT_EQ(follow->rect().left, 350);
    EXPECT_FLOAT_EQ(follow->rect().top, 250);

    // The parameter set's own TIMER 0.2 wins over the tooltip's 1.
    GUITooltip* quick = tooltip(L"quick", L"TOOLTIP_ID=\"3\" TIMER=\"1\"");
    hoverAt(100, 100, {quick});
    wait(0.25, {quick});
    EXPECT_TRUE(quick->isShown());
    EXPECT_EQ(quick->getLabel()->getText(), L"schnell");
}

TEST_F(TooltipFixture, SeveralIdsDefaultTipAndStaticPosition) {
    GUITooltip* first = tooltip(L"first", L"");
    GUITooltip* second = tooltip(L"second", L"TOOLTIP_ID=\"1\"");
    GUITooltip* fallback = tooltip(L"fallback", L"TOOLTIP_ID=\"7\" USE_DEFAULT_TIP=\"1\"");
    GUITooltip* strict = tooltip(L"strict", L"TOOLTIP_ID=\"7\" USE_DEFAULT_TIP=\"0\"");
    GUITooltip* fixedX = tooltip(L"fixedX", L"STATIC_POSITION=\"1 0\"");
    const auto all = {first, second, fallback, strict, fixedX};
    hoverAt(200, 120, all);
    wait(1.1, all);
    EXPECT_TRUE(first->isShown());
    EXPECT_TRUE(second->isShown());
    EXPECT_EQ(second->getLabel()->getText(), L"Zweiter Tipp");
    EXPECT_EQ(fallback->getLabel()->getText(), L"Hallo");
    EXPECT_TRUE(fallback->isShown());
    EXPECT_FALSE(strict->isShown());
    // x stays where the layout put it, y follows the cursor.
    EXPECT_FLOAT_EQ(fixedX->rect().left, 0);
    EXPECT_FLOAT_EQ(fixedX->rect().top, 170);
}

TEST_F(TooltipFixture, KeptOnScreenAndResizedWhenTheTextGrows) {
    GUITooltip* tip = tooltip(L"tip", L"");
    hoverAt(1000, 100, {tip});
    wait(1.1, {tip});
    ASSERT_TRUE(tip->isShown());
    // At 1000 + 50 the 60-pixel tooltip would end at 1110, so it is pushed left until its right
    // edge is at 1024.
    EXPECT_FLOAT_EQ(tip->rect().right, 1024);
    EXPECT_FLOAT_EQ(width(tip->rect()), 60);

    // has_slots disconnects in its destructor, so the signal keeps no pointer to this local object
    // after the test body ends.
    struct Lengthen : sigslot::has_slots {
        void onText(GUIWindow*, GUITooltipParam*, std::wstring& text) { text += L", Welt"; }
    } lengthen;
    target()->getFirstTooltip()->textRequest.connect(&lengthen, &Lengthen::onText);
    // No new hover is needed: the text is asked for again while the tooltip is shown. It now has
    // 11 characters, so the width becomes 108.
    wait(0.05, {tip});
    EXPECT_EQ(tip->getLabel()->getText(), L"Hallo, Welt");
    EXPECT_FLOAT_EQ(width(tip->rect()), 11 * 8 + 20);
    EXPECT_FLOAT_EQ(tip->rect().right, 1024);

    // A copy keeps the source's id and settings but hovers nothing yet.
    auto* copy = dynamic_cast<GUITooltip*>(host.addTop(tip->clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTooltipId(), tip->getTooltipId());
    EXPECT_DOUBLE_EQ(copy->getDeadline(), tip->getDeadline());
    EXPECT_FALSE(copy->isShown());
    EXPECT_EQ(copy->getLabel(), nullptr);
}

// A tooltip may hold the last reference to a window with another tooltip inside:
// telling every tooltip of a hover change must not reach a destroyed one.
TEST_F(TooltipFixture, ToldTooltipsOutliveWindowsReleasedMeanwhile) {
    GUITooltip* outer = tooltip(L"outer", L"");
    const XMLNode parsed = markup(L"<WINDOW NAME=\"holder\"><WINDOW_PARAMS><TOOLTIP TEXT=\"x\"/></WINDOW_PARAMS>" +
                                  tooltipMarkup(L"inner", L"") + L"</WINDOW>");
    GUIWindow* holder = createGUIWindow(root(parsed));
    outer->onHoverChanged(holder);
    holder->decRefCount();  // only the outer tooltip holds it now
    // Outer lets go of holder during this call, which destroys inner while the tooltips are still
    // being told. The mouse call then goes through them once more with inner gone.
    notifyTooltipsOfHover(nullptr);
    notifyTooltipsOfMouse(10, 10);
    EXPECT_EQ(outer->getParameter(), nullptr);
}
