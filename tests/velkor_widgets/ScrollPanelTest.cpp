/*
 * Builds scroll panels from markup and checks where their bars, buttons and thumbs lie and how far
 * the content moves. Each panel holds an inner content panel that takes the items, with the bar
 * parts beside it and the thumb inside its track. Scrolling is set off through button signals,
 * wheel events, thumb drags or scrollBy(), and is read back mostly as the top of the first item.
 * With a scroll speed set, a request is first gathered in pending() and worked off by update(), so
 * those tests have to tick the panel before they look at positions.
 */
#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIScrollPanel.h"
#include "InputStates.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velkor;
using guitest::markup;
using widgettest::height;
using widgettest::root;
using widgettest::width;

namespace {

// The index only makes the name, as in item0, so that a test can look the window up; the place
// comes from the top offset alone.
std::wstring item(int index, float top, float itemHeight, float itemWidth = 100) {
    return L"<WINDOW NAME=\"item" + std::to_wstring(index) + L"\"><WINDOW_PARAMS><GUIRECT><POS_TL Y_OFF=\"" +
           std::to_wstring(top) + L"\"/><SIZE X_OFF=\"" + std::to_wstring(itemWidth) + L"\" Y_OFF=\"" +
           std::to_wstring(itemHeight) + L"\"/></GUIRECT></WINDOW_PARAMS></WINDOW>";
}

// Stacks the items without gaps, so the content height is count * itemHeight: ten items of 40
// start at 0, 40 and so on up to 360 and end at 400.
std::wstring items(int count, float itemHeight) {
    std::wstring out;
    for (int i = 0; i < count; ++i) out += item(i, static_cast<float>(i) * itemHeight, itemHeight);
    return out;
}

// The three text arguments land in different places: params become attributes of
// SCROLL_PANEL_PARAMS, inner becomes its child elements, and content follows it as child windows
// of the panel. Mixing up inner and content would turn items into settings.
std::wstring panelMarkup(float w, float h, const std::wstring& params, const std::wstring& content = L"",
                         const std::wstring& inner = L"") {
    return L"<WINDOW NAME=\"sp\" TYPE=\"SCROLL_PANEL\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"0\"/><SIZE X_OFF=\"" +
           std::to_wstring(w) + L"\" Y_OFF=\"" + std::to_wstring(h) +
           L"\"/></GUIRECT></WINDOW_PARAMS><SCROLL_PANEL_PARAMS " + params + L">" + inner +
           L"</SCROLL_PANEL_PARAMS>" + content + L"</WINDOW>";
}

// The window is handed to the host, so callers never release it. A wrong type is recorded without
// ending the test.
GUIScrollPanel* scrollPanel(guitest::TestHost& host, const std::wstring& text) {
    const XMLNode parsed = markup(text);
    auto* built = dynamic_cast<GUIScrollPanel*>(host.addTop(createGUIWindow(root(parsed))));
    EXPECT_NE(built, nullptr);
    return built;
}

// The tolerance of a thousandth of a pixel absorbs float rounding in the layout. All four sides
// are checked even if the first one fails, so a failure shows the whole rectangle under its label.
void expectRect(const FloatRect& actual, const FloatRect& expected, const std::string& label) {
    EXPECT_NEAR(actual.left, expected.left, 1e-3) << label;
    EXPECT_NEAR(actual.top, expected.top, 1e-3) << label;
    EXPECT_NEAR(actual.right, expected.right, 1e-3) << label;
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-3) << label;
}

// Writes one letter per signal into a single string, so a comparison covers the order of the
// signals as well as their number. Clicks are counted apart from it, because they come from
// content windows and not from the panel.
struct Signals : sigslot::has_slots {
    void listen(GUIScrollPanel& panel) {
        panel.scrolledUp.connect(this, &Signals::up);
        panel.scrolledDown.connect(this, &Signals::down);
        panel.scrolledVertically.connect(this, &Signals::vertical);
        panel.scrolled.connect(this, &Signals::any);
    }
    void up(GUIScrollPanel&) { seen += L"U"; }
    void down(GUIScrollPanel&) { seen += L"D"; }
    void vertical(GUIScrollPanel&) { seen += L"V"; }
    void any(GUIScrollPanel&) { seen += L"S"; }
    void clicked(GUIWindow&, const bool&) { ++clicks; }
    std::wstring seen;
    int clicks = 0;
};

// Needs at least one item, since front() on an empty list is undefined. The test panels start at y
// = 0, so with the first item laid out at 0 the result is the scrolled distance with a minus sign:
// -20 means 20 pixels down.
float firstTop(GUIScrollPanel& panel) { return panel.getPanel()->getChildren().front()->rect().top; }

}  // namespace

TEST(ScrollPanel, BarsArePlacedByTheirOptions) {
    guitest::TestHost host;
    registerWidgetTypes();
    struct Case {
        std::wstring params;
        FloatRect panel, up, down, track;
        size_t children;
    };
    const FloatRect none{0, 0, 0, 0};
    // Four children are the content panel, two buttons and a track; the thumb is missing from the
    // count because it belongs to the track. A second bar adds three more, giving 7. A default bar
    // is 50 pixels thick, so the content panel ends at 400 - 50 = 350 and the track runs from 50
    // to 300 - 50 = 250. With both bars the lower one shortens the vertical bar too, and its track
    // ends at 200.
    const Case cases[] = {
        {L"", {0, 0, 400, 300}, none, none, none, 1},
        {L"VERTICAL_SCROLL=\"1\"", {0, 0, 350, 300}, {350, 0, 400, 50}, {350, 250, 400, 300}, {350, 50, 400, 250}, 4},
        {L"VERTICAL_SCROLL=\"1\" HORIZONTAL_SCROLL=\"1\"", {0, 0, 350, 250}, {350, 0, 400, 50}, {350, 200, 400, 250},
         {350, 50, 400, 200}, 7},
        // The track's extra pixel is held to the panel's height by the default maximum size.
        {L"VERTICAL_SCROLL=\"1\" NO_BUTTONS=\"1\"", {0, 0, 350, 300}, {350, 0, 350, 0}, {350, 250, 400, 250},
         {350, 0.5f, 400, 300.5f}, 4},
        {L"VERTICAL_SCROLL=\"1\" SIZE_ABSOLUT=\"30\"", {0, 0, 370, 300}, {370, 0, 400, 30}, {370, 270, 400, 300},
         {370, 30, 400, 270}, 4},
        // 50 pixels plus a twentieth of 400 by 300.
        {L"VERTICAL_SCROLL=\"1\" SIZE_RELATIV=\"1 1 20\"", {0, 0, 330, 300}, {330, 0, 400, 65}, {330, 235, 400, 300},
         {330, 65, 400, 235}, 4},
    };
    for (const Case& c : cases) {
        GUIScrollPanel* s = scrollPanel(host, panelMarkup(400, 300, c.params));
        const std::string label(c.params.begin(), c.params.end());
        EXPECT_EQ(s->getChildren().size(), c.children) << label;
        expectRect(s->getPanel()->rect(), c.panel, label);
        // A panel without bars has just its content panel, so there are no parts to measure and
        // the row's empty rectangles go unused.
        if (c.children == 1) continue;
        expectRect(s->getUpButton()->rect(), c.up, label + " up");
        expectRect(s->getDownButton()->rect(), c.down, label + " down");
        expectRect(s->getVerticalTrack()->rect(), c.track, label + " track");
    }
    // A second bar on the left: the content panel 100 pixels narrower, 50 from the left.
    GUIScrollPanel* both = scrollPanel(host, panelMarkup(400, 300, L"VERTICAL_SCROLL=\"1\"",
                                                         L"", L"<VERTICAL_PARAMS USE_LEFT_RIGHT=\"1\"/>"));
    expectRect(both->getPanel()->rect(), {50, 0, 350, 300}, "left and right");
    expectRect(both->getVerticalTrackLeft()->rect(), {0, 50, 50, 250}, "left track");
}

TEST(ScrollPanel, MarkupContentAndPartsLandWhereTheyBelong) {
    guitest::TestHost host;
    registerWidgetTypes();
    // Both elements describe the upper button of the right bar. The user id r shows that the
    // side-specific element wins, while neither name survives: the button is called after the
    // panel, sp plus _Hoch.
    const std::wstring button = L"<BUTTON_UP NAME=\"plain\"/><BUTTON_UP_RIGHT NAME=\"right\" USER_ID=\"r\"/>";
    GUIScrollPanel* s = scrollPanel(host, panelMarkup(200, 200, L"VERTICAL_SCROLL=\"1\" AUTO_FOCUS=\"1\" "
                                                                L"IS_USER_LAYOUT=\"0\" CLICK_ON_FIRST_IN_PANEL=\"1\"",
                                                      items(3, 40), L"<VERTICAL_PARAMS>" + button + L"</VERTICAL_PARAMS>"));
    EXPECT_EQ(s->getPanel()->getChildren().size(), 3u);
    EXPECT_EQ(s->getUpButton()->getName(), L"sp_Hoch");
    EXPECT_EQ(s->getUpButton()->getUserId(), L"r");
    EXPECT_EQ(s->findChild(L"item0")->getParent(), s->getPanel());
    EXPECT_EQ(s->getVerticalThumb()->getParent(), s->getVerticalTrack());

    // Added windows go to the content panel; removal comes back through it.
    auto* extra = new GUIWindow(std::wstring(L"extra"));
    EXPECT_TRUE(s->addChild(extra, true, true));
    EXPECT_EQ(extra->getParent(), s->getPanel());
    EXPECT_FALSE(s->addChild(nullptr, true, true));
    EXPECT_TRUE(s->removeChild(extra));
    EXPECT_EQ(s->getPanel()->getChildren().size(), 3u);

    // The id is passed on to the content panel and the thumb, but the track and the scroll panel
    // itself don't take it, so reading it back from the scroll panel doesn't return what was set.
    s->setUserId(L"neu");
    EXPECT_EQ(s->getPanel()->getUserId(), L"neu");
    EXPECT_EQ(s->getVerticalThumb()->getUserId(), L"neu");
    EXPECT_NE(s->getVerticalTrack()->getUserId(), L"neu");
    EXPECT_NE(s->getUserId(), L"neu");

    // The copy gets its own parts under the same names and keeps its vertical bar. AUTO_FOCUS and
    // CLICK_ON_FIRST_IN_PANEL were set on the source but are off in the copy, so code that clones
    // a panel must set them again.
    auto* copy = dynamic_cast<GUIScrollPanel*>(host.addTop(s->clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getUpButton()->getName(), L"sp_Hoch");
    EXPECT_NE(copy->getUpButton(), s->getUpButton());
    EXPECT_TRUE(copy->verticalShown());
    EXPECT_FALSE(copy->autoFocus());
    EXPECT_FALSE(copy->clicksFirstInPanel());
    EXPECT_EQ(copy->getVerticalThumb()->getParent(), copy->getVerticalTrack());
}

TEST(ScrollPanel, ButtonsWheelAndClamping) {
    guitest::TestHost host;
    registerWidgetTypes();
    // Ten items of 40 in a 200-high panel: 200 pixels of room below.
    GUIScrollPanel* s = scrollPanel(host, panelMarkup(200, 200, L"VERTICAL_SCROLL=\"1\"", items(10, 40)));
    Signals signals;
    signals.listen(*s);
    EXPECT_FLOAT_EQ(s->room().down, 200);
    s->getUpButton()->leftClicked.emit(*s->getUpButton());
    EXPECT_EQ(signals.seen, L"UVS");  // nothing to move, still reported
    EXPECT_FLOAT_EQ(firstTop(*s), 0);
    // One button step is 20 pixels, as far as one wheel notch in this panel.
    s->getDownButton()->leftClicked.emit(*s->getDownButton());
    EXPECT_FLOAT_EQ(firstTop(*s), -20);
    s->onMouseAxis(nullptr, ACHSE_WHEEL_NEG);  // a tenth of 200 down
    EXPECT_FLOAT_EQ(firstTop(*s), -40);
    s->onMouseAxis(nullptr, ACHSE_WHEEL_POS);
    EXPECT_FLOAT_EQ(firstTop(*s), -20);
    // After the step back 180 pixels are left, so a request for 1000 stops at -200 instead of
    // moving the last item above the panel's bottom.
    s->scrollBy(GUIScrollPanel::SCROLL_DOWN, 1000);  // only the room left
    EXPECT_FLOAT_EQ(firstTop(*s), -200);
    EXPECT_FLOAT_EQ(s->room().down, 0);
    // The vertical thumb shows the visible half at the end of its track.
    const FloatRect& track = s->getVerticalTrack()->rect();
    // The panel shows 200 of 400, so the thumb is half as long as its track; scrolled to the end,
    // it fills the lower half.
    expectRect(s->getVerticalThumb()->rect(), {track.left, track.top + height(track) / 2, track.right, track.bottom},
               "thumb");

    // Content shorter than the panel returns to the top and the thumb fills the track.
    GUIScrollPanel* small = scrollPanel(host, panelMarkup(200, 200, L"VERTICAL_SCROLL=\"1\"", items(2, 40)));
    // Moves the two items to 30 and 70 behind the panel's back, as a change of layout would. They
    // end at 110, well inside 200, so the next update() has to pull them up again.
    small->getPanel()->getChildren()[0]->getWindowParams().position.yOff = 30;
    small->getPanel()->getChildren()[1]->getWindowParams().position.yOff = 70;
    small->update(0.01);
    EXPECT_FLOAT_EQ(firstTop(*small), 0);
    expectRect(small->getVerticalThumb()->rect(), small->getVerticalTrack()->rect(), "full thumb");
}

TEST(ScrollPanel, AnimatedAndAccumulatedScrolling) {
    guitest::TestHost host;
    registerWidgetTypes();
    // Speed 0 only gathers distance.
    GUIScrollPanel* still = scrollPanel(host, panelMarkup(200, 200, L"VERTICAL_SCROLL=\"1\" SCROLL_SPEED=\"0\"",
                                                          items(10, 40)));
    still->getDownButton()->leftClicked.emit(*still->getDownButton());
    still->onMouseAxis(nullptr, ACHSE_WHEEL_NEG);
    for (int i = 0; i < 10; ++i) still->update(0.1);
    // Index 3 is the downward distance. The button and the wheel add 20 each, and ten ticks at
    // speed 0 use up none of it.
    EXPECT_FLOAT_EQ(still->pending()[3], 40);
    EXPECT_FLOAT_EQ(firstTop(*still), 0);

    // Speed 5: each tick takes half of what is left at dt 0.1, and clicks the
    // first item once, when the scroll ends.
    GUIScrollPanel* s = scrollPanel(host, panelMarkup(200, 200,
                                                      L"VERTICAL_SCROLL=\"1\" SCROLL_SPEED=\"5\" "
                                                      L"CLICK_ON_FIRST_IN_PANEL=\"1\"",
                                                      items(10, 40)));
    Signals signals;
    // The counter is connected to all items, so a click on a wrong item or a second click would
    // spoil the expected count of 1.
    for (GUIWindow* content : s->getPanel()->getChildren())
        content->leftButtonDown.connect(&signals, &Signals::clicked);
    s->getDownButton()->leftClicked.emit(*s->getDownButton());
    EXPECT_FLOAT_EQ(s->pending()[3], 20);
    // Counting starts after the button press, so the result covers what happens during the ticks
    // alone.
    signals.clicks = 0;
    s->update(0.1);
    EXPECT_FLOAT_EQ(firstTop(*s), -10);
    for (int i = 0; i < 20; ++i) s->update(0.1);
    // The tick takes 5 * 0.1 = 0.5 of the rest, so 20 shrinks to 10, 5, 2.5 and so on and comes
    // close to 0 without having to reach it. That is why up to one pixel may be missing here.
    EXPECT_NEAR(firstTop(*s), -20, 1);
    EXPECT_LT(s->pending()[3], 1);
    EXPECT_EQ(signals.clicks, 1);
}

TEST(ScrollPanel, RasterDragAutoScrollAndAutoFocus) {
    guitest::TestHost host;
    registerWidgetTypes();
    // Four items of 100 in 200: the thumb's track is 100 long between the buttons.
    GUIScrollPanel* s = scrollPanel(host, panelMarkup(200, 300, L"VERTICAL_SCROLL=\"1\"", items(4, 100),
                                                      L"<VERTICAL_PARAMS SCROLL_RASTER=\"1\"/>"));
    // 300 high: the panel shows 300 of 400, the track runs 50..250.
    GUIWindow* thumb = s->getVerticalThumb();
    const float trackTop = s->getVerticalTrack()->rect().top;
    const float trackLength = height(s->getVerticalTrack()->rect());
    // Stands in for the mouse: the thumb is placed and laid out first, and then the signal is
    // sent, so the handler finds the new position. A quarter of the track is 50 pixels, which puts
    // the thumb at 95. That is further than the content can follow, because 400 - 300 leaves 100
    // pixels of room, or one quarter of the content.
    thumb->getWindowParams().position = GUIRect::fromPairs(0, 0, 0, 1.9f * trackLength / 4);
    thumb->recalcLayout();
    thumb->dragMoved.emit(*thumb);
    // Snapped to one quarter: the content shows from 100 on, as far as the room allows.
    EXPECT_FLOAT_EQ(firstTop(*s), -100);
    EXPECT_NEAR(thumb->rect().top - trackTop, trackLength / 4, 1e-3);

    // Without content the bars go with AUTO_SCROLL.
    GUIScrollPanel* automatic =
        scrollPanel(host, panelMarkup(200, 200, L"VERTICAL_SCROLL=\"1\" AUTO_SCROLL=\"1\"", items(10, 40)));
    EXPECT_TRUE(automatic->verticalShown());
    // Before this the content of 400 overflows the panel of 200. Once it is gone both buttons and
    // the track leave the child list too, and the content panel alone remains.
    automatic->removeAllChildren();
    EXPECT_FALSE(automatic->verticalShown());
    EXPECT_EQ(automatic->getChildren().size(), 1u);

    // AUTO_FOCUS with a border below: an appended item ends one item height above the bottom.
    GUIScrollPanel* focus = scrollPanel(host, panelMarkup(200, 200,
                                                          L"VERTICAL_SCROLL=\"1\" AUTO_FOCUS=\"1\" "
                                                          L"FOCUS_BORDER=\"TOP BOTTOM\"",
                                                          items(5, 40)));
    const XMLNode parsed = markup(item(9, 400, 40));
    GUIWindow* appended = createGUIWindow(root(parsed));
    ASSERT_TRUE(focus->addChild(appended, true, true));
    focus->update(0.01);
    // The item ends at 400 + 40 = 440. Scrolling by 240 would just bring it to the lower edge; the
    // border asks for another 40, so its bottom lies at 160.
    EXPECT_FLOAT_EQ(appended->rect().bottom, 200 - 40);
}

// A track read from the layout as a button (which takes no outside children)
// still holds its thumb: the thumb and what it holds go with the panel.
TEST(ScrollPanelParts, AThumbOnAButtonTrackIsHeldAndReleasedWithThePanel) {
    guitest::TestHost host;
    registerTextWidgets();
    registerWidgetTypes();
    const XMLNode parsed = markup(panelMarkup(
        200, 100, L"VERTICAL_SCROLL=\"1\"",
        L"", L"<VERTICAL_PARAMS><SCROLL_UNDERGROUND NAME=\"track\" TYPE=\"BUTTON\"/>"
             L"<SCROLL_BUTTON NAME=\"thumb\"><WINDOW NAME=\"grip\"/></SCROLL_BUTTON></VERTICAL_PARAMS>"));
    // This panel isn't given to a host, so the test holds its reference and decides when it goes.
    auto* panel = dynamic_cast<GUIScrollPanel*>(createGUIWindow(root(parsed)));
    ASSERT_NE(panel, nullptr);
    GUIWindow* thumb = panel->getVerticalThumb();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->getParent(), panel->getVerticalTrack());
    ASSERT_EQ(thumb->getChildren().size(), 1u);
    // Counts the destroyed signals of the thumb and of the window inside it. It has to be
    // connected before the panel is released, and afterwards only the counter may be read, because
    // the thumb pointer is then stale.
    struct Gone : sigslot::has_slots {
        int count = 0;
        void onDestroyed(NamedObject*) { ++count; }
    } gone;
    thumb->destroyed.connect(&gone, &Gone::onDestroyed);
    thumb->getChildren().front()->destroyed.connect(&gone, &Gone::onDestroyed);
    panel->decRefCount();
    EXPECT_EQ(gone.count, 2) << "the thumb and its child are released";
}
