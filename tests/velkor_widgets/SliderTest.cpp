/*
 * Builds sliders from markup and checks how value, knob position and signals follow one another.
 * The value runs from minimum to maximum while the knob moves over the track's length less its
 * own, so most expected positions come from a travel of 200 - 20 = 180 pixels. Buttons and
 * setValue() move the knob from the value, and a drag goes the other way: the knob's place gives a
 * value, which is snapped and then puts the knob back on its spot. Registration of the widget
 * types comes before any slider is built.
 */
#include "GUIButton.h"
#include "GUISlider.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velkor;
using guitest::markup;
using widgettest::root;

namespace {

// The element name serves as the window name too. Parts start at 0, 0 with just a size; where they
// end up is decided by the slider.
std::wstring box(const wchar_t* element, float width, float height, const std::wstring& extra = L"") {
    return std::wstring(L"<") + element + L" NAME=\"" + element + L"\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"0\"/>"
           L"<SIZE X_OFF=\"" + std::to_wstring(width) + L"\" Y_OFF=\"" + std::to_wstring(height) +
           L"\"/></GUIRECT>" + extra + L"</WINDOW_PARAMS></" + element + L">";
}

// A slider of 200 x 20 (or 20 x 200 upright) docking its parts, knob 20 pixels.
std::wstring sliderMarkup(const std::wstring& params, bool upright = false, float knobLength = 20,
                          const std::wstring& parts = L"") {
    // Turning the slider swaps its sides, and below the knob's length changes sides with it, so
    // knobLength is measured along the motion in both cases.
    const float w = upright ? 20 : 200, h = upright ? 200 : 20;
    return L"<WINDOW NAME=\"s\" TYPE=\"SLIDER\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"0\"/><SIZE X_OFF=\"" +
           std::to_wstring(w) + L"\" Y_OFF=\"" + std::to_wstring(h) +
           L"\"/></GUIRECT><OPTIONS LAYOUTMANAGER=\"DEFAULT\"/></WINDOW_PARAMS><SLIDER_PARAMS " + params + L">" +
           box(L"SLIDER_INNEN", upright ? 20 : knobLength, upright ? knobLength : 20) + parts +
           L"</SLIDER_PARAMS></WINDOW>";
}

GUISlider* slider(guitest::TestHost& host, const std::wstring& text) {
    const XMLNode parsed = markup(text);
    auto* built = dynamic_cast<GUISlider*>(host.addTop(createGUIWindow(root(parsed))));
    EXPECT_NE(built, nullptr);
    return built;
}

// Keeps the values in order of arrival, so a signal sent without a change would show up as an
// extra entry.
struct Values : sigslot::has_slots {
    void onChanged(GUISlider&, const float& value) { seen.push_back(value); }
    std::vector<float> seen;
};

// The widths differ so that the alternate layout can tell the buttons apart: 20 is the track's
// offset, and 20 + 30 = 50 is what it loses in length.
const std::wstring buttons = box(L"BUTTON_LEFT", 20, 20) + box(L"BUTTON_RIGHT", 30, 20);

}  // namespace

TEST(Slider, KnobSitsWhereTheValueSays) {
    guitest::TestHost host;
    registerWidgetTypes();
    struct Case {
        std::wstring params;
        bool upright;
        float knobLength;
        float value, min, max;
        float along, across;  // knob offset from the track along and across the motion
    };
    // The knob offset is (value - min) / (max - min) times the travel: for 3.5 in 2 to 4 that is
    // 0.75 * 180 = 135. If minimum and maximum are equal the quotient would be 0 / 0, and the
    // expected offset is 0.
    const Case cases[] = {
        {L"", false, 20, 5, 0, 10, 90, 0},
        {L"VALUE_RANGE=\"2 4\" VALUE=\"3.5\"", false, 20, 3.5f, 2, 4, 135, 0},
        {L"HORIZONTAL=\"0\" VALUE=\"10\"", true, 20, 10, 0, 10, 180, 0},
        // One number: minimum, maximum and value alike; the knob stays at the start.
        {L"VALUE_RANGE=\"3\"", false, 20, 3, 3, 3, 0, 0},
        // A knob as long as its track has nowhere to go.
        {L"VALUE=\"7\"", false, 200, 7, 0, 10, 0, 0},
    };
    for (const Case& c : cases) {
        GUISlider* s = slider(host, sliderMarkup(c.params, c.upright, c.knobLength));
        const std::string label(c.params.begin(), c.params.end());
        EXPECT_FLOAT_EQ(s->getValue(), c.value) << label;
        EXPECT_FLOAT_EQ(s->getMinValue(), c.min) << label;
        EXPECT_FLOAT_EQ(s->getMaxValue(), c.max) << label;
        const FloatRect& track = s->getTrack()->rect();
        const FloatRect& knob = s->getKnob()->rect();
        EXPECT_FLOAT_EQ(c.upright ? knob.top - track.top : knob.left - track.left, c.along) << label;
        EXPECT_FLOAT_EQ(c.upright ? knob.left - track.left : knob.top - track.top, c.across) << label;
        EXPECT_EQ(s->getKnob()->getParent(), s->getTrack()) << label;
        EXPECT_TRUE(s->getKnob()->getOptions().mouseMove) << label;
    }
}

TEST(Slider, ButtonsStepAndStopAtTheEnds) {
    guitest::TestHost host;
    registerWidgetTypes();
    GUISlider* s = slider(host, sliderMarkup(L"SHOW_BUTTONS=\"1\"", false, 20, buttons));
    ASSERT_NE(s->getRightButton(), nullptr);
    Values values;
    s->valueChanged.connect(&values, &Values::onChanged);
    // A step is 3 here: 5 goes to 8, then 11 is held at 10, and the third press changes nothing
    // and sends no signal.
    for (int i = 0; i < 3; ++i) s->getRightButton()->leftClicked.emit(*s->getRightButton());
    EXPECT_EQ(values.seen, (std::vector<float>{8, 10}));
    s->getLeftButton()->leftClicked.emit(*s->getLeftButton());
    EXPECT_FLOAT_EQ(s->getValue(), 7);
    // The buttons dock at the ends, the track fills the rest.
    s->update(0);
    // The track comes after both buttons in the child list, so docking gives them their ends
    // before it takes what is left.
    EXPECT_EQ(s->getChildren().at(2), s->getTrack());
    EXPECT_EQ(s->getLeftButton()->getOptions().layoutParam, L"LEFT");
    EXPECT_EQ(s->getRightButton()->getOptions().layoutParam, L"RIGHT");

    GUISlider* upright = slider(host, sliderMarkup(L"SHOW_BUTTONS=\"1\" HORIZONTAL=\"0\"", true, 20, buttons));
    EXPECT_EQ(upright->getLeftButton()->getOptions().layoutParam, L"TOP");
    EXPECT_EQ(upright->getRightButton()->getOptions().layoutParam, L"BOTTOM");

    // Alternate mode: the track lies between the buttons along x.
    GUISlider* alternate = slider(host, sliderMarkup(L"SHOW_BUTTONS=\"1\" ALTERNATE_MODE=\"1\"", false, 20, buttons));
    const GUIWindowParams& track = alternate->getTrack()->getWindowParams();
    EXPECT_FLOAT_EQ(track.position.xOff, 20);
    // The size is the full width less both buttons, 200 - 50 = 150 pixels.
    EXPECT_FLOAT_EQ(track.size.xOff, -50);
    EXPECT_FLOAT_EQ(track.size.xRel, 1);
}

TEST(Slider, SnappingDraggingAndCopies) {
    guitest::TestHost host;
    registerWidgetTypes();
    struct Case {
        float granularity, candidate, expected;
    };
    // Snapping rounds to the nearest multiple, with halves going up: 2.74 / 0.5 = 5.48 gives 5
    // steps or 2.5, while 2.75 / 0.5 = 5.5 gives 6 steps or 3. A negative step leaves the value as
    // it is.
    for (const Case& c : {Case{0.5f, 2.74f, 2.5f}, Case{0.5f, 2.75f, 3.f}, Case{-1, 2.74f, 2.74f},
                          // The snapped value is clamped again: 10 / 4 rounds up to 12.
                          Case{4, 10, 10}, Case{4, 5.9f, 4}}) {
        GUISlider* s = slider(host, sliderMarkup(L"GRANULARITAET=\"" + std::to_wstring(c.granularity) + L"\""));
        s->setValue(c.candidate);
        EXPECT_FLOAT_EQ(s->getValue(), c.expected) << c.granularity << " " << c.candidate;
        const float along = s->getKnob()->rect().left - s->getTrack()->rect().left;
        EXPECT_NEAR(along, c.expected / 10 * 180, 1e-3) << c.granularity << " " << c.candidate;
    }

    // A drag a quarter along the travel, then the knob snaps back on the axis.
    GUISlider* s = slider(host, sliderMarkup(L"GRANULARITAET=\"1\""));
    GUIWindow* knob = s->getKnob();
    // 47 of 180 pixels are 2.61 in a range of 10, which snaps to 3 and puts the knob at 0.3 * 180
    // = 54. The 6 pixels across the motion are dropped.
    knob->getWindowParams().position = GUIRect::fromPairs(0, 0, 47, 6);
    knob->recalcLayout();
    knob->dragMoved.emit(*knob);
    EXPECT_FLOAT_EQ(s->getValue(), 3);
    EXPECT_FLOAT_EQ(knob->rect().left - s->getTrack()->rect().left, 54);
    EXPECT_FLOAT_EQ(knob->rect().top - s->getTrack()->rect().top, 0);

    // A copy owns its parts through the tree and follows its own knob.
    auto* copy = dynamic_cast<GUISlider*>(host.addTop(s->clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTrack()->getParent(), copy);
    EXPECT_EQ(copy->getKnob()->getParent(), copy->getTrack());
    Values values;
    copy->valueChanged.connect(&values, &Values::onChanged);
    // The end of the travel is 180, so the copy reports 10 once. The source staying at 3 shows
    // that the copied knob isn't wired to the slider it was cloned from.
    copy->getKnob()->getWindowParams().position = GUIRect::fromPairs(0, 0, 180, 0);
    copy->getKnob()->recalcLayout();
    copy->getKnob()->dragMoved.emit(*copy->getKnob());
    EXPECT_EQ(values.seen, (std::vector<float>{10}));
    EXPECT_FLOAT_EQ(s->getValue(), 3);
}
