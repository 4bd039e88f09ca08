/*
 * Builds checkboxes and checkbox buttons from markup and checks their layout, clicks, radio
 * groups, cross-fade and cloning. Markup is parsed, its root goes through createGUIWindow, and the
 * host takes the result as a top-level window; clicks are made by calling onLeftButtonDown
 * directly. A Recorder connected to stateChanged logs the changes, while the drawing test reads
 * the quads a button emits. Groups need an applyPostTemplate call once the buttons they name
 * exist.
 */
#include "GUICheckbox.h"
#include "GUILabel.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velkor;
using guitest::markup;
using widgettest::height;
using widgettest::placed;
using widgettest::root;
using widgettest::width;

namespace {

// Returns null after a non-fatal failure when the markup builds another type: the ASSERT_ macros
// return without a value, so they cannot be used in a function that returns a pointer.
GUICheckbox* checkbox(guitest::TestHost& host, const XMLNode& parsed) {
    auto* built = dynamic_cast<GUICheckbox*>(host.addTop(createGUIWindow(root(parsed))));
    EXPECT_NE(built, nullptr);
    return built;
}

// params becomes attributes of CHECKBOX_PARAMS, boxInner child elements of CHECKBOX_BUTTON_PARAMS.
// The layout cases count on the size of 300 x 60, so changing it shifts their expected rectangles.
std::wstring checkboxMarkup(const std::wstring& params, const std::wstring& boxInner = L"") {
    return placed(L"cb", L"CHECKBOX", 300, 60,
                  L"<CHECKBOX_PARAMS " + params + L"><CHECKBOX_BUTTON_PARAMS>" + boxInner +
                      L"</CHECKBOX_BUTTON_PARAMS><LABEL_PARAMS/></CHECKBOX_PARAMS>");
}

// Keeps the signals in order of arrival, so a test can check order and count at once. has_slots
// disconnects on destruction, which lets a Recorder go out of scope while its button lives on in
// the host.
struct Recorder : sigslot::has_slots {
    void onChanged(GUICheckboxButton& button) { changes.push_back(button.getName() + (button.isChecked() ? L"+" : L"-")); }
    std::vector<std::wstring> changes;
};

}  // namespace

TEST(Checkbox, BoxAndLabelTakeTheirSidesOfTheCheckbox) {
    guitest::TestHost host;
    registerWidgetTypes();
    struct Case {
        std::wstring params, boxInner;
        FloatRect box, label;
    };
    // REL "1 3" reads as the quotient 1/3 and OFF adds pixels, so the box ends at 100 + 24 = 124
    // and the label starts there.
    const float third = 300.f / 3;
    // CHECKBOX_SIZE is the box's share along the axis of its side, and the label gets the rest:
    // 0.2 of 300 is 60, so RIGHT puts the box at 240 to 300. BOTTOM measures the height, 0.5 of 60
    // being 30. Without a size the share is a quarter, hence 75 in the last case, where LABEL_LOC
    // TOP also leaves 15 of the 60 pixels above the label.
    const Case cases[] = {
        {L"CHECKBOX_LOC=\"RIGHT\" CHECKBOX_SIZE=\"0.2\"", L"", {240, 0, 300, 60}, {0, 0, 240, 60}},
        {L"CHECKBOX_LOC=\"LEFT\"", L"<CHECKBOX_SIZE OFF=\"24\" REL=\"1 3\"/>", {0, 0, third + 24, 60},
         {third + 24, 0, 300, 60}},
        {L"CHECKBOX_LOC=\"BOTTOM\" CHECKBOX_SIZE=\"0.5\"", L"", {0, 30, 300, 60}, {0, 0, 300, 30}},
        {L"CHECKBOX_LOC=\"CENTER\"", L"", {0, 0, 300, 60}, {0, 0, 300, 60}},
        // An unknown word keeps the left side; a label side of its own overrides.
        {L"CHECKBOX_LOC=\"links\" LABEL_LOC=\"TOP\"", L"", {0, 0, 75, 60}, {0, 15, 300, 60}},
    };
    for (const Case& c : cases) {
        const XMLNode parsed = markup(checkboxMarkup(c.params, c.boxInner));
        GUICheckbox* box = checkbox(host, parsed);
        ASSERT_NE(box, nullptr);
        const FloatRect& b = box->getBox()->rect();
        const FloatRect& l = box->getLabel()->rect();
        for (auto pair : {std::make_pair(b, c.box), std::make_pair(l, c.label)}) {
            EXPECT_NEAR(pair.first.left, pair.second.left, 1e-3) << std::string(c.params.begin(), c.params.end());
            EXPECT_NEAR(pair.first.top, pair.second.top, 1e-3) << std::string(c.params.begin(), c.params.end());
            EXPECT_NEAR(pair.first.right, pair.second.right, 1e-3) << std::string(c.params.begin(), c.params.end());
            EXPECT_NEAR(pair.first.bottom, pair.second.bottom, 1e-3) << std::string(c.params.begin(), c.params.end());
        }
    }
    // Without the parameter elements neither part has a size.
    const XMLNode bare = markup(placed(L"bare", L"CHECKBOX", 300, 60, L""));
    GUICheckbox* empty = checkbox(host, bare);
    EXPECT_EQ(width(empty->getBox()->rect()), 0);
    EXPECT_EQ(width(empty->getLabel()->rect()), 0);
    // LABEL_FIRST decides which part lies above.
    const XMLNode boxFirst = markup(checkboxMarkup(L"CHECKBOX_LOC=\"CENTER\" LABEL_FIRST=\"0\""));
    GUICheckbox* reversed = checkbox(host, boxFirst);
    ASSERT_EQ(reversed->getChildren().size(), 2u);
    EXPECT_EQ(reversed->getChildren().front(), reversed->getBox());
    EXPECT_FALSE(reversed->getBox()->getOptions().canBringToFront);
}

TEST(Checkbox, ClicksReachTheBoxAsTheOptionsSay) {
    guitest::TestHost host;
    registerWidgetTypes();
    struct Case {
        std::wstring params, boxParams;
        bool clickCheckbox;  // else the box itself
        bool startChecked;
        std::vector<bool> afterClicks;
        int signals;
    };
    // signals counts changes of state, not clicks: with ONE_WAY_CLICK 1 a checked box stays
    // checked, so three clicks give one signal, and -1 is the reverse. SEND_TO_BOX 0 cuts off only
    // clicks on the checkbox; the third case clicks the box itself and still toggles it. The last
    // two cases leave SEND_TO_BOX out and rely on forwarding being the default.
    const Case cases[] = {
        {L"SEND_TO_BOX=\"1\"", L"", true, false, {true, false, true}, 3},
        {L"SEND_TO_BOX=\"0\"", L"", true, false, {false, false}, 0},
        {L"SEND_TO_BOX=\"0\"", L"", false, false, {true, false}, 2},
        {L"", L"ONE_WAY_CLICK=\"1\"", true, false, {true, true, true}, 1},
        {L"", L"ONE_WAY_CLICK=\"-1\"", true, true, {false, false}, 1},
    };
    for (const Case& c : cases) {
        const std::wstring text = placed(L"cb", L"CHECKBOX", 300, 60,
                                         L"<CHECKBOX_PARAMS " + c.params + L"><CHECKBOX_BUTTON_PARAMS " + c.boxParams +
                                             L" ENABLED=\"" + (c.startChecked ? L"1" : L"0") +
                                             L"\"/><LABEL_PARAMS/></CHECKBOX_PARAMS>");
        const XMLNode parsed = markup(text);
        GUICheckbox* box = checkbox(host, parsed);
        Recorder recorder;
        // Connected only after the box is built, so a box that starts checked through ENABLED adds
        // nothing to the count.
        box->getBox()->stateChanged.connect(&recorder, &Recorder::onChanged);
        std::vector<bool> states;
        for (size_t i = 0; i < c.afterClicks.size(); ++i) {
            if (c.clickCheckbox) box->onLeftButtonDown(nullptr);
            else box->getBox()->onLeftButtonDown(nullptr);
            states.push_back(box->getBox()->isChecked());
        }
        EXPECT_EQ(states, c.afterClicks) << std::string(text.begin(), text.end());
        EXPECT_EQ(static_cast<int>(recorder.changes.size()), c.signals) << std::string(text.begin(), text.end());
    }
}

TEST(Checkbox, RadioGroupUnchecksTheOthersAndForgetsDestroyedMembers) {
    guitest::TestHost host;
    registerWidgetTypes();
    const auto button = [](const wchar_t* name, const wchar_t* a, const wchar_t* b) {
        return std::wstring(L"<WINDOW NAME=\"") + name +
               L"\" TYPE=\"CHECKBOX_BUTTON\"><CHECKBOX_BUTTON_PARAMS><GROUP_NAMES>\"|" + a + L"|\" \"|" + b +
               L"|\"</GROUP_NAMES></CHECKBOX_BUTTON_PARAMS></WINDOW>";
    };
    const XMLNode first = markup(button(L"eins", L"zwei", L"drei"));
    const XMLNode second = markup(button(L"zwei", L"eins", L"drei"));
    const XMLNode third = markup(button(L"drei", L"eins", L"zwei"));
    std::vector<GUICheckboxButton*> buttons;
    for (const XMLNode* parsed : {&first, &second, &third})
        buttons.push_back(dynamic_cast<GUICheckboxButton*>(host.addTop(createGUIWindow(root(*parsed)))));
    // Groups resolve once the whole layout is there.
    for (GUICheckboxButton* b : buttons) b->applyPostTemplate();
    // Two of three: a group holds the other members, not the button itself.
    for (GUICheckboxButton* b : buttons) EXPECT_EQ(b->getGroup().size(), 2u);
    Recorder recorder;
    for (GUICheckboxButton* b : buttons) b->stateChanged.connect(&recorder, &Recorder::onChanged);

    buttons[0]->onLeftButtonDown(nullptr);
    EXPECT_EQ(recorder.changes, (std::vector<std::wstring>{L"eins+"}));
    recorder.changes.clear();
    // zwei signals its own change before eins is unchecked and signals in turn. drei was unchecked
    // already and stays silent, so two entries are expected, in this order.
    buttons[1]->onLeftButtonDown(nullptr);
    EXPECT_EQ(recorder.changes, (std::vector<std::wstring>{L"zwei+", L"eins-"}));
    EXPECT_FALSE(buttons[0]->isChecked());

    // A repeated post-template step neither doubles the group nor the hover handler.
    buttons[2]->applyPostTemplate();
    EXPECT_EQ(buttons[2]->getGroup().size(), 2u);

    // A destroyed member leaves no entry behind (ASan would see a stale one used).
    GUICheckboxButton* doomed = buttons[1];
    // The button leaves the host's list before its reference is dropped; otherwise the list would
    // hold a pointer to a deleted widget.
    host.tops.erase(std::find(host.tops.begin(), host.tops.end(), doomed));
    doomed->decRefCount();
    for (GUICheckboxButton* b : {buttons[0], buttons[2]}) {
        EXPECT_EQ(b->getGroup().size(), 1u);
        // eins is clicked first and becomes checked, then drei is clicked and unchecks it, which
        // shows that the remaining pair still works as a group.
        b->onLeftButtonDown(nullptr);
    }
    EXPECT_TRUE(buttons[2]->isChecked());
    EXPECT_FALSE(buttons[0]->isChecked());

    // A button holding (from its markup) a button that lists it: the inner one
    // goes while the outer is half destroyed, and must not reach it.
    const XMLNode nested = markup(
        L"<WINDOW NAME=\"aussen\" TYPE=\"CHECKBOX_BUTTON\">" + button(L"innen", L"aussen", L"eins") + L"</WINDOW>");
    auto* outer = dynamic_cast<GUICheckboxButton*>(host.addTop(createGUIWindow(root(nested))));
    ASSERT_NE(outer, nullptr);
    auto* inner = dynamic_cast<GUICheckboxButton*>(outer->findChild(L"innen"));
    ASSERT_NE(inner, nullptr);
    // aussen and eins both exist by now, so innen finds its two members. aussen has no GROUP_NAMES
    // and learns of innen through addToGroup, so the two refer to each other when aussen is
    // destroyed.
    inner->applyPostTemplate();
    outer->addToGroup(inner);
    EXPECT_EQ(inner->getGroup().size(), 2u);
    host.tops.erase(std::find(host.tops.begin(), host.tops.end(), outer));
    outer->decRefCount();
    EXPECT_EQ(buttons[0]->getGroup().size(), 1u);
}

// TEST_F takes the suite name from the fixture class, and googletest does not accept TEST and
// TEST_F with different fixtures in one suite, hence a name other than Checkbox.
class CheckboxDrawing : public widgettest::WidgetDrawing {};

TEST_F(CheckboxDrawing, CrossFadeFollowsTimerAndDrawsBackToFront) {
    guitest::TestHost host;
    const std::wstring looks =
        L"TEX_NORMAL=\"normal\" TEX_PRESS=\"press\" TEX_BACKGROUND=\"back\" TEX_FOREGROUND=\"fore\"";
    const auto make = [&](const std::wstring& params) {
        return placed(L"box", L"CHECKBOX_BUTTON", 40, 40, L"<CHECKBOX_BUTTON_PARAMS " + params + L"/>", looks);
    };
    // seconds is the time since the previous step, not since the click. With a fade of 0.5, a step
    // of 0.25 reaches half of 255, about 128; a further 0.5 runs past the end to 0.75, where the
    // alphas must have stopped at 255 and 0.
    struct Step {
        double seconds;
        int press, normal;
    };
    struct Case {
        std::wstring params;
        bool click;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Checked textures fade in over half a second while the unchecked fade out.
        {L"DRAW_ENABLED_FULL=\"0\" ENABLE_TIMER=\"0.5\"", true, {{0, 0, 255}, {0.25, 128, 128}, {0.5, 255, 0}}},
        // Drawn in full at once, the unchecked look fading out underneath.
        {L"ENABLE_TIMER=\"0.5\"", true, {{0, 255, 255}, {0.25, 255, 128}}},
        // A fade time of 0 switches at once.
        {L"ENABLE_TIMER=\"0\" DRAW_ENABLED_FULL=\"0\"", true, {{0, 255, 0}, {0.1, 255, 0}}},
        // Created checked: the unchecked look first, the checked one after the fade time.
        {L"ENABLED=\"1\" DRAW_ENABLED_FULL=\"0\"", false, {{0, 0, 255}, {1, 255, 0}}},
    };
    for (const Case& c : cases) {
        const XMLNode parsed = markup(make(c.params));
        auto* box = dynamic_cast<GUICheckboxButton*>(host.addTop(createGUIWindow(root(parsed))));
        ASSERT_NE(box, nullptr);
        // Settle in the unchecked look first.
        if (c.click) {
            // Two seconds outlast the longest fade of the clicked cases, 0.5, so the click starts
            // from a finished unchecked look.
            box->update(2);
            box->onLeftButtonDown(nullptr);
        }
        for (const Step& step : c.steps) {
            if (step.seconds > 0) box->update(step.seconds);
            std::vector<std::wstring> order;
            int press = 0, normal = 0;
            for (const widgettest::Quad& quad : quadsOf(*box)) {
                order.push_back(quad.texture);
                if (quad.texture == L"press") press = quad.alpha;
                if (quad.texture == L"normal") normal = quad.alpha;
            }
            // Four quads are expected at every step, even those at alpha 0. normal is drawn after
            // press and so covers it while fading out.
            EXPECT_EQ(order, (std::vector<std::wstring>{L"back", L"press", L"normal", L"fore"}));
            const std::string label(c.params.begin(), c.params.end());
            EXPECT_NEAR(press, step.press, 1) << label << " at +" << step.seconds;
            EXPECT_NEAR(normal, step.normal, 1) << label << " at +" << step.seconds;
        }
    }
}

TEST(Checkbox, CopiesKeepTheStateAndStartWithoutGroup) {
    guitest::TestHost host;
    registerWidgetTypes();
    const XMLNode parsed = markup(placed(
        L"cb", L"CHECKBOX", 200, 40,
        L"<CHECKBOX_PARAMS CHECKBOX_LOC=\"RIGHT\" SEND_TO_BOX=\"0\"><CHECKBOX_BUTTON_PARAMS ENABLED=\"1\" "
        L"ONE_WAY_CLICK=\"1\" ENABLE_TIMER=\"0.3\"><GROUP_NAMES>\"|x|\"</GROUP_NAMES></CHECKBOX_BUTTON_PARAMS>"
        L"<LABEL_PARAMS/></CHECKBOX_PARAMS>"));
    GUICheckbox* original = checkbox(host, parsed);
    auto* copy = dynamic_cast<GUICheckbox*>(host.addTop(original->clone()));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getBox(), original->getBox());
    EXPECT_FALSE(copy->sendsToBox());
    EXPECT_TRUE(copy->getBox()->isChecked());
    EXPECT_EQ(copy->getBox()->getOneWayClick(), 1);
    EXPECT_DOUBLE_EQ(copy->getBox()->getFadeTime(), original->getBox()->getFadeTime());
    // The original lists a group name, yet the copy must start without any, so cloning does not
    // enlarge a radio group.
    EXPECT_TRUE(copy->getBox()->getGroupNames().empty());
    EXPECT_EQ(copy->getChildren().size(), 2u);
    // RIGHT with the default share of a quarter: 200 - 200 / 4 = 150.
    EXPECT_EQ(copy->getBox()->rect().left, 150);
    // Outside children are refused; removeAllChildren keeps the parts.
    auto* extra = new GUIWindow(std::wstring(L"extra"));
    EXPECT_FALSE(copy->addChild(extra, true, true));
    // A refused child stays with the caller, who has to drop its reference.
    extra->decRefCount();
    copy->removeAllChildren();
    EXPECT_EQ(copy->getChildren().size(), 2u);
    // Made by name: a working toggle without placement.
    GUICheckbox* named = new GUICheckbox(std::wstring(L"named"));
    host.addTop(named);
    named->onLeftButtonDown(nullptr);
    EXPECT_TRUE(named->getBox()->isChecked());
}
