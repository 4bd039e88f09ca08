/*
 * Checks animation goals from markup to motion. The first tests work on plain goal values: what
 * the parser makes of the attributes, what blendGoals yields at a given weight and where
 * makeOvershootGoal places the point past the target. The window test then plays such goals in a
 * real GUIWindow under a TestHost, where blendToGoal lays out a plan of waypoints, update moves
 * along it and the goal signals report start and arrival. Its stages share one window, so each
 * starts from the position the previous one left behind.
 */
#include "GUIGoal.h"
#include "GUIWindow.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "MarkupText.h"

using namespace Velkor;
using guitest::markup;

namespace {


// The parsed tree sits in a named local so that it lives until the goal has been built from its
// root.
GUIAnimationsGoal goalFrom(const std::wstring& text) {
    const XMLNode parsed = markup(text);
    return GUIAnimationsGoal(TovTest::markupRoot(parsed));
}

// Writes both signals into one list with the goal's name, so a single vector comparison checks the
// order of the signals and which goal they carried.
struct GoalEvents : sigslot::has_slots {
    std::vector<std::wstring> events;
    void started(GUIWindow&, GUIAnimationsGoal& goal) { events.push_back(L"started " + goal.name); }
    void reached(GUIWindow&, GUIAnimationsGoal& goal) { events.push_back(L"reached " + goal.name); }
    void watch(GUIWindow& window) {
        window.goalStarted.connect(this, &GoalEvents::started);
        window.goalReached.connect(this, &GoalEvents::reached);
    }
};

// A window at 0,0 of 100 x 100 with a goal "AN" further right and an overshoot goal "AUS".
const wchar_t* goalWindow =
    L"<WINDOW NAME=\"box\"><WINDOW_PARAMS>"
    L"<GUIRECT><POS_TL/><SIZE X_OFF=\"100\" Y_OFF=\"100\"/></GUIRECT>"
    L"<ANIMATION_GOAL NAME=\"AN\" SPEED=\"2\"><GUIRECT><POS_TL X_OFF=\"200\"/><SIZE X_OFF=\"100\" Y_OFF=\"100\"/>"
    L"</GUIRECT><DRAWOPTIONS EBENE=\"4\"/></ANIMATION_GOAL>"
    L"<ANIMATION_GOAL NAME=\"AUS\" UEBERSCHWING_PERC=\"10\" UEBERSCHWING_TIME=\"0.5\" UEBERSCHWING_TIME_VERH=\"0.4\">"
    L"<GUIRECT><POS_TL X_OFF=\"-100\" X_REL_SCREEN=\"0.5\"/><SIZE X_OFF=\"100\" Y_OFF=\"100\"/></GUIRECT>"
    L"</ANIMATION_GOAL>"
    L"</WINDOW_PARAMS></WINDOW>";

}  // namespace

// Mode words add up as bits, so SIZE and POS together give 3. In "ALL NONE PARAM" the bits of ALL
// are gone and the 4 of PARAM is left. An empty attribute means 0, which differs from a missing
// one, which gives -1.
TEST(GuiGoals, ReadsModesOvershootAndTextureModes) {
    struct Case {
        const wchar_t* text;
        int32_t mode;
    };
    for (const Case& c : {Case{L"<G INTERPOLATE_GUIRECT_MODE=\"SIZE POS\"/>", 3},
                          Case{L"<G INTERPOLATE_GUIRECT_MODE=\"ALL NONE PARAM\"/>", 4},
                          Case{L"<G INTERPOLATE_GUIRECT_MODE=\"\"/>", 0}, Case{L"<G/>", -1}})
        EXPECT_EQ(goalFrom(c.text).rectMode, c.mode) << c.text;

    // The ratio is held within 0 to 1: 1.7 becomes 1 and -2 becomes 0.
    EXPECT_EQ(goalFrom(L"<G UEBERSCHWING_TIME_VERH=\"1.7\"/>").overshootRatio, 1.f);
    EXPECT_EQ(goalFrom(L"<G UEBERSCHWING_TIME_VERH=\"-2\"/>").overshootRatio, 0.f);
    // The words fill the texture slots in order. With a single word the second slot stays 0.
    const GUIAnimationsGoal textures = goalFrom(L"<G INTERPOLATE_TEXTURES=\"START_GOAL STATIC_GOAL STATIC\"/>");
    EXPECT_EQ(textures.textureMode[0], 1);
    EXPECT_EQ(textures.textureMode[1], 2);
    const GUIAnimationsGoal single = goalFrom(L"<G INTERPOLATE_TEXTURES=\"START_STATIC\"/>");
    EXPECT_EQ(single.textureMode[0], 3);
    EXPECT_EQ(single.textureMode[1], 0);
}

// Numbers blend in proportion, while names, flags and anchors cannot be mixed and have to switch
// at some weight. The weights 0.5, 0.55 and 0.6 are close together because the switches do not all
// happen at the same point.
TEST(GuiGoals, BlendWeightsSwitchPartsAtTheirThresholds) {
    GUIAnimationsGoal from, to, live;
    from.name = L"A";
    to.name = L"B";
    from.placement.position.xOff = 0;
    to.placement.position.xOff = 100;
    from.placement.anchor = 9;
    to.placement.anchor = 18;
    // Speed weighs the opposite way to the position: the result is 3 at weight 0 and 1 at weight
    // 1, so at 0.55 it is 3 - 2 * 0.55 = 1.9.
    from.speed = 1;
    to.speed = 3;
    from.options.enabled = true;
    to.options.enabled = false;
    from.options.visible = false;
    to.options.visible = true;
    from.options.textureCheckValue = 10;
    to.options.textureCheckValue = 200;
    // Alpha running from 0 to 1 makes the blended alpha equal to the weight, so the loop can
    // compare it with c.w directly.
    from.drawOptions.alpha = 0;
    to.drawOptions.alpha = 1;
    from.drawOptions.layer = 2;
    to.drawOptions.layer = 6;

    struct Case {
        double w;
        const wchar_t* name;
        float x;
        int anchor;
        double speed;
        bool visible, enabled;
        int checkValue;
        uint32_t layer;
    };
    // Anchor and both flags have switched by 0.5, the name is still A at 0.5 and B at 0.55, and
    // the check value follows between 0.55 and 0.6. The layer stays a whole number: 2 + 4 * 0.6 =
    // 4.4 is expected as 4.
    const Case cases[] = {
        {0, L"A", 0, 9, 3, false, true, 10, 2},
        {0.5, L"A", 50, 18, 2, true, false, 10, 4},
        {0.55, L"B", 55, 18, 1.9, true, false, 10, 4},
        {0.6, L"B", 60, 18, 1.8, true, false, 200, 4},
        {1, L"B", 100, 18, 1, true, false, 200, 6},
    };
    for (const Case& c : cases) {
        const GUIAnimationsGoal out = blendGoals(from, to, from, live, c.w);
        EXPECT_EQ(out.name, c.name) << c.w;
        EXPECT_FLOAT_EQ(out.placement.position.xOff, c.x) << c.w;
        EXPECT_EQ(out.placement.anchor, c.anchor) << c.w;
        EXPECT_NEAR(out.speed, c.speed, 1e-9) << c.w;
        EXPECT_EQ(out.options.visible, c.visible) << c.w;
        EXPECT_EQ(out.options.enabled, c.enabled) << c.w;
        EXPECT_EQ(out.options.textureCheckValue, c.checkValue) << c.w;
        EXPECT_EQ(out.drawOptions.layer, c.layer) << c.w;
        EXPECT_DOUBLE_EQ(out.drawOptions.alpha, c.w) << c.w;
        // Neither goal sets this ratio, so the blend has to leave it at 0.5.
        EXPECT_EQ(out.overshootRatio, 0.5f);
    }

    // Only the target blends rectangles: it is taken over at the first step.
    from.interpolateRects = false;
    // The live value of 7 makes the possible sources distinguishable: 0 would be the start goal, 7
    // the live one and 10 a true blend at 0.1, but 100 is expected.
    live.placement.position.xOff = 7;
    EXPECT_FLOAT_EQ(blendGoals(from, to, from, live, 0.1).placement.position.xOff, 100);
    // The flags weigh the other way: at w 1 the start goal's flag.
    EXPECT_FALSE(blendGoals(from, to, from, live, 1).interpolateRects);
    EXPECT_TRUE(blendGoals(from, to, from, live, 0).interpolateRects);
}

// Each checked number lies 10 % of the way from start to target beyond the target: 100 + 0.1 *
// (100 - 0) = 110, and for the screen fraction 0.4 + 0.1 * (0.4 - 0.2) = 0.42. The anchor and the
// aspect values are expected exactly as the target has them.
TEST(GuiGoals, OvershootCarriesEveryValueWithTheTargetsFlags) {
    GUIAnimationsGoal start, target;
    start.placement.position = GUIRect::fromPairs(0, 0, 0, 0, 0.2f, 0);
    target.placement.position = GUIRect::fromPairs(0.5f, 0, 100, 0, 0.4f, 0);
    target.placement.size.yOff = 50;
    target.placement.aspectX = 1;
    target.placement.anchor = 33;
    target.placement.aspect.xRel = 2;
    target.overshootPercent = 10;
    const GUIAnimationsGoal over = makeOvershootGoal(start, target);
    EXPECT_FLOAT_EQ(over.placement.position.xRel, 0.55f);
    EXPECT_FLOAT_EQ(over.placement.position.xOff, 110);
    EXPECT_FLOAT_EQ(over.placement.position.xRelScreen, 0.42f);
    EXPECT_FLOAT_EQ(over.placement.size.yOff, 55);
    EXPECT_EQ(over.placement.aspectX, 1);
    EXPECT_EQ(over.placement.anchor, 33);
    EXPECT_FLOAT_EQ(over.placement.aspect.xRel, 2);
}

// Runs one window through a plain blend, an overshoot, two retargets and a jump. The event list is
// cleared between stages, but the window is not reset, so changing an early stage shifts the
// numbers of the later ones.
TEST(GuiGoals, WindowBlendsJumpsAndRetargets) {
    guitest::TestHost host;
    const XMLNode parsed = markup(goalWindow);
    GUIWindow* window = host.addTop(createGUIWindow(TovTest::markupRoot(parsed)));
    GoalEvents events;
    events.watch(*window);
    int layerChanges = 0;
    // A local struct cannot use the local variables of the test, hence the pointer to the counter,
    // which has to be set before the first signal.
    struct LayerCounter : sigslot::has_slots {
        int* count;
        void changed() { ++*count; }
    } counter;
    counter.count = &layerChanges;
    window->layerChanged.connect(&counter, &LayerCounter::changed);

    // SPEED 2: half a second to the target.
    window->blendToGoal(L"AN", 1, false);
    EXPECT_EQ(window->getPlan().waypoints.size(), 2u);
    // 0.125 s at speed 2 is a quarter of the way, so the left edge is at 0.25 * 200 = 50.
    window->update(0.125);
    EXPECT_FLOAT_EQ(window->rect().left, 50);
    window->blendToGoal(L"AN", 1, false);  // already the target: no restart
    EXPECT_FLOAT_EQ(window->getPlan().position, 0.25f);
    // This step is worth 1.0 with 0.75 left to go; the window stops on the target and does not run
    // past it.
    window->update(0.5);
    EXPECT_FLOAT_EQ(window->rect().left, 200);
    EXPECT_EQ(window->getCurrentGoal().name, L"AN");
    // A lower bound, because the blended layer may change at more than one update on its way to 4.
    EXPECT_GE(layerChanges, 1);
    EXPECT_EQ(events.events, (std::vector<std::wstring>{L"started AN", L"reached AN"}));

    // Overshoot plan: current, 1, target, 0.2, overshoot, 0.3, target.
    events.events.clear();
    window->blendToGoal(L"AUS", 1, false);
    const auto waypoints = window->getPlan().getWaypoints();
    ASSERT_EQ(waypoints.size(), 4u);
    // A length belongs to the segment that begins at its waypoint. The overshoot time of 0.5 is
    // split by the ratio 0.4 into 0.5 * 0.4 = 0.2 outwards and the remaining 0.3 back, which with
    // the 1 in front makes 1.5.
    EXPECT_FLOAT_EQ(waypoints[0].length, 1);
    EXPECT_FLOAT_EQ(waypoints[1].length, 0.2f);
    EXPECT_FLOAT_EQ(waypoints[2].length, 0.3f);
    EXPECT_FLOAT_EQ(window->getPlan().totalLength, 1.5f);
    // The overshoot goes 10 % past the target, screen fraction included.
    EXPECT_FLOAT_EQ(waypoints[2].goal.placement.position.xOff, 200 + 1.1f * (-100 - 200));
    EXPECT_FLOAT_EQ(waypoints[2].goal.placement.position.xRelScreen, 0.55f);
    // Moving right from 200 to 412, the overshoot lies beyond 412.
    window->update(1.2);
    // At 1.2 the plan is just at the overshoot waypoint, 563.2 - 130 = 433.2. The tolerance
    // absorbs the float rounding of a position that sits on a segment border.
    EXPECT_NEAR(window->rect().left, 0.55f * 1024 - 130, 1e-3);
    window->update(1);
    EXPECT_FLOAT_EQ(window->rect().left, 0.5f * 1024 - 100);
    EXPECT_EQ(events.events, (std::vector<std::wstring>{L"started AUS", L"reached AUS"}));

    // Retarget a four-waypoint plan: target, overshoot and end follow.
    window->blendToGoal(L"AN", 1, true);
    window->blendToGoal(L"AUS", 1, true);
    // A local copy of the goal: the edits below reach the running plan through retargetGoal.
    GUIAnimationsGoal moved = window->findGoal(L"AUS");
    moved.placement.position.xOff = 0;
    moved.placement.position.xRelScreen = 0;
    window->retargetGoal(moved);
    const auto retargeted = window->getPlan().getWaypoints();
    ASSERT_EQ(retargeted.size(), 4u);
    EXPECT_EQ(retargeted[1].goal.placement.position.xOff, 0);
    EXPECT_EQ(retargeted[3].goal.placement.position.xOff, 0);
    // With the target at 0 the overshoot is 0 + 0.1 * (0 - start), so it lies on the far side of 0
    // from the start. It has to be worked out again from the new target, while the segment lengths
    // stay as they were.
    EXPECT_FLOAT_EQ(retargeted[2].goal.placement.position.xOff, retargeted[0].goal.placement.position.xOff * -0.1f);
    EXPECT_FLOAT_EQ(retargeted[2].length, 0.3f);

    // A two-waypoint plan: only the end changes.
    window->blendToGoal(L"AN", 1, true);
    // The goal taken from AUS is applied to a plan that is heading for AN, and the end still
    // moves. So it is the end of the running plan that is replaced, with no match by name.
    moved.placement.position.xOff = 333;
    window->retargetGoal(moved);
    const auto two = window->getPlan().getWaypoints();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].goal.placement.position.xOff, 333);

    // Speed 0 jumps: started and reached at once, the plan emptied.
    events.events.clear();
    // No goal has this name, so the signals carry a goal with an empty name, which is why nothing
    // follows the space in the expected events.
    window->blendToGoal(L"unknown", 0, false);
    EXPECT_TRUE(window->getPlan().waypoints.empty());
    EXPECT_FLOAT_EQ(window->rect().left, 0);
    EXPECT_EQ(events.events, (std::vector<std::wstring>{L"started ", L"reached "}));
}

// Three positions compete: 5 from the window's own rectangle, then 10 and 20 from two goals of the
// same name. The later DEFAULT goal wins.
TEST(GuiGoals, DefaultGoalWinsOverWindowParams) {
    guitest::TestHost host;
    const XMLNode parsed = markup(
        L"<WINDOW NAME=\"w\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"5\"/></GUIRECT>"
        L"<ANIMATION_GOAL NAME=\"DEFAULT\"><GUIRECT><POS_TL X_OFF=\"10\"/></GUIRECT></ANIMATION_GOAL>"
        L"<ANIMATION_GOAL NAME=\"DEFAULT\"><GUIRECT><POS_TL X_OFF=\"20\"/></GUIRECT></ANIMATION_GOAL>"
        L"</WINDOW_PARAMS></WINDOW>");
    GUIWindow* window = host.addTop(createGUIWindow(TovTest::markupRoot(parsed)));
    EXPECT_FLOAT_EQ(window->rect().left, 20);
    EXPECT_EQ(window->getBaseGoal().name, L"DEFAULT");

    // With no parameters at all the window is visible, has anchor 9 and uses its name as user id.
    const XMLNode plain = markup(L"<WINDOW NAME=\"plain\"/>");
    GUIWindow* bare = host.addTop(createGUIWindow(TovTest::markupRoot(plain)));
    EXPECT_TRUE(bare->getOptions().visible);
    EXPECT_EQ(bare->getWindowParams().anchor, 9);
    EXPECT_EQ(bare->getUserId(), L"plain");
}
