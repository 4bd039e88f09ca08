/*
 * Drives window trees through a test host without drawing anything, and checks child order, mouse
 * input, hit testing, focus and docking. boxWindow builds plain windows from pixel values, addTop
 * or addChild places them in a tree, and the tests then call the input and layout methods
 * directly. What happened is read from the host's top-level list, focus and hover, from the window
 * rectangles, or from the events that Clicks records. Time passes only through the values given to
 * update.
 */
#include "GUILayout.h"
#include "GUIWindow.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velkor;
using guitest::markup;

namespace {

// The first pair given to fromPairs is the relative part, left at zero, and the second the pixel
// offsets, so the box does not depend on its parent's size. The result is a bare new window that
// the caller must hand to addTop or addChild.
GUIWindow* boxWindow(const std::wstring& name, float left, float top, float width, float height, uint32_t layer = 0) {
    GUIWindow* window = new GUIWindow(name);
    GUIWindowParams& params = window->getWindowParams();
    params.position = GUIRect::fromPairs(0, 0, left, top);
    params.size = GUIRect::fromPairs(0, 0, width, height);
    window->getDrawOptions().layer = layer;
    return window;
}

std::vector<std::wstring> names(const std::vector<GUIWindow*>& windows) {
    std::vector<std::wstring> out;
    for (const GUIWindow* window : windows) out.push_back(window->getName());
    return out;
}

// Records signals as text in the order they arrive, so a test can compare them all at once. The
// has_slots base disconnects on destruction, so a recorder may be destroyed before the window it
// watches.
struct Clicks : sigslot::has_slots {
    std::vector<std::wstring> events;
    void left(GUIWindow& w) { events.push_back(L"left " + w.getName()); }
    void right(GUIWindow& w) { events.push_back(L"right " + w.getName()); }
    // The flag passed with a press tells whether the window took it; a refused press still arrives
    // and is marked as ignored.
    void down(GUIWindow& w, const bool& taken) { events.push_back(L"down " + w.getName() + (taken ? L"" : L" ignored")); }
    void added(GUIWindow& w, const bool& ok) { events.push_back(L"added " + w.getName() + (ok ? L"" : L" failed")); }
    // Connects one window only; its children are not watched. A second call for the same window
    // would record each event twice.
    void watch(GUIWindow& w) {
        w.leftClicked.connect(this, &Clicks::left);
        w.rightClicked.connect(this, &Clicks::right);
        w.leftButtonDown.connect(this, &Clicks::down);
        w.childAdded.connect(this, &Clicks::added);
    }
};

}  // namespace

TEST(GuiTree, LayerSortedInsertionAndMoves) {
    guitest::TestHost host;
    GUIWindow* parent = host.addTop(boxWindow(L"parent", 0, 0, 500, 500));
    for (auto [name, layer] : {std::pair{L"a0", 0u}, {L"b5", 5u}, {L"c9", 9u}})
        parent->addChild(boxWindow(name, 0, 0, 10, 10, layer), true, true);
    parent->addChild(boxWindow(L"append5", 0, 0, 10, 10, 5), true, true);
    // The last argument picks the end of the layer group: true puts append5 behind b5 in the list,
    // false puts front5 before it. Neither leaves the block of layer 5 between a0 and c9.
    parent->addChild(boxWindow(L"front5", 0, 0, 10, 10, 5), true, false);
    EXPECT_EQ(names(parent->getChildren()),
              (std::vector<std::wstring>{L"a0", L"front5", L"b5", L"append5", L"c9"}));

    // To the front of its own layer only.
    parent->moveChildToFront(parent->findChild(L"a0"));
    // a0 is alone in layer 0, so moving it to the front changes nothing. Front means the end of a
    // layer's block, as front5 shows next by moving behind append5 but staying before c9.
    EXPECT_EQ(names(parent->getChildren()).front(), L"a0");
    parent->findChild(L"front5")->bringToFront();
    EXPECT_EQ(names(parent->getChildren()),
              (std::vector<std::wstring>{L"a0", L"b5", L"append5", L"front5", L"c9"}));
    parent->findChild(L"front5")->sendToBack();
    // Index 1 is the first place in layer 5, since a0 from layer 0 stays ahead of it.
    EXPECT_EQ(names(parent->getChildren())[1], L"front5");

    // A second add fails and leaves the count alone.
    Clicks events;
    // Connected only after the successful adds, so the failed one is the only event recorded.
    events.watch(*parent);
    GUIWindow* child = parent->findChild(L"b5");
    const int references = child->getRefCount();
    EXPECT_FALSE(parent->addChild(child, false, true));
    EXPECT_EQ(child->getRefCount(), references);
    EXPECT_EQ(events.events, (std::vector<std::wstring>{L"added b5 failed"}));

    // Removing a stranger fails and keeps its parent.
    GUIWindow* other = host.addTop(boxWindow(L"other", 0, 0, 1, 1));
    GUIWindow* stranger = boxWindow(L"stranger", 0, 0, 1, 1);
    other->addChild(stranger, true, true);
    EXPECT_FALSE(parent->removeChild(stranger));
    EXPECT_EQ(stranger->getParent(), other);

    // Bring-to-front passes upwards to the top-level order.
    host.addTop(boxWindow(L"third", 0, 0, 1, 1));
    parent->findChild(L"c9")->bringToFront();
    // The last entry of tops is the frontmost window. The parent was behind both other and third
    // until its child's call reached it.
    EXPECT_EQ(host.tops.back(), parent);
    // CAN_BRING_TO_FRONT off keeps a window in place; CAN_BRING_PARENT_TO_FRONT moves the parent instead.
    host.bringToFront(other);
    // other was just brought to the front, so if the parent ignored the flag it would replace
    // other at the end of the list.
    parent->getOptions().canBringToFront = false;
    parent->bringToFront();
    EXPECT_EQ(host.tops.back(), other);
    parent->getOptions().canBringToFront = true;
    stranger->getOptions().canBringParentToFront = true;
    // Puts the parent in front first; otherwise other would already be last and the check would
    // pass without any move.
    host.bringToFront(parent);
    stranger->bringToFront();
    EXPECT_EQ(host.tops.back(), other);
}

TEST(GuiInput, ClickTimesAndIgnoredInput) {
    guitest::TestHost host;
    GUIWindow* window = host.addTop(boxWindow(L"w", 0, 0, 100, 100));
    Clicks events;
    events.watch(*window);
    struct Case {
        double held;
        bool leftClicks, rightClicks;
    };
    // A left click still counts at exactly 2.0 and no longer at 2.5. A right click also needs some
    // time: 0 gives none, 1 gives one, and 2.0 is already too long.
    for (const Case& c : {Case{0, true, false}, Case{1, true, true}, Case{2.0, true, false}, Case{2.5, false, false}}) {
        events.events.clear();
        window->onLeftButtonDown(nullptr);
        // Stands in for holding the button down. The left button is released before the right one
        // is pressed, so each press is timed on its own.
        window->update(c.held);
        window->onLeftButtonUp(nullptr);
        window->onRightButtonDown(nullptr);
        window->update(c.held);
        window->onRightButtonUp(nullptr);
        // Exactly one event is required, so a click signalled twice fails as well.
        const bool left = std::count(events.events.begin(), events.events.end(), L"left w") == 1;
        const bool right = std::count(events.events.begin(), events.events.end(), L"right w") == 1;
        EXPECT_EQ(left, c.leftClicks) << c.held;
        EXPECT_EQ(right, c.rightClicks) << c.held;
    }

    // INPUT_IGNORE 1: the press reports false and moves no focus.
    events.events.clear();
    window->getOptions().inputIgnore = 1;
    window->onLeftButtonDown(nullptr);
    EXPECT_EQ(events.events, (std::vector<std::wstring>{L"down w ignored"}));
    EXPECT_EQ(host.focus, nullptr);
}

TEST(GuiInput, HitTestsHonourQueryFlagsAndClipping) {
    guitest::TestHost host;
    GUIWindow* panel = host.addTop(boxWindow(L"panel", 100, 100, 200, 200));
    GUIWindow* inner = boxWindow(L"inner", 150, 0, 100, 100);
    panel->addChild(inner, true, true);
    GUIWindow* part = boxWindow(L"part", 0, 0, 20, 20);
    part->getOptions().activateParent = true;
    inner->addChild(part, true, true);
    const FloatRect screen(0, 0, 1024, 768);
    // Every query starts at the panel with the whole screen as the clip area; "-" stands for no
    // hit.
    const auto at = [&](float x, float y, int flags) {
        const float point[2] = {x, y};
        GUIWindow* hit = panel->windowAt(point, screen, flags);
        return hit ? hit->getName() : std::wstring(L"-");
    };
    struct Case {
        float x, y;
        int flags;
        const wchar_t* expected;
    };
    // inner covers 250..350 x 100..200, part 250..270 x 100..120.
    const Case cases[] = {
        {120, 120, QUERY_INPUT, L"panel"},
        {300, 300, 0, L"panel"},  // the right and bottom edges hit
        {300, 150, 0, L"inner"},
        {260, 110, QUERY_INPUT, L"inner"},  // ACTIVATE_PARENT answers with the parent
        {260, 110, 0, L"part"},
        {340, 150, 0, L"inner"},  // outside the panel: children are not clipped
        {120, 301, QUERY_INPUT, L"-"},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y, c.flags), c.expected) << c.x << "," << c.y;
    // The point x = 340 lies right of the panel's edge at 300 but inside inner, which reaches 350.
    // With this option the panel cuts off its children there.
    panel->getOptions().drawInClientOnly = true;
    EXPECT_EQ(at(340, 150, 0), L"-");
    // Switched off again so that the next miss at the same point comes from INPUT_IGNORE and not
    // from clipping.
    panel->getOptions().drawInClientOnly = false;

    // INPUT_IGNORE 2: input queries stop at the panel, geometric ones go on.
    panel->getOptions().inputIgnore = 2;
    // The children are not asked, and the panel itself ends at 300, so nothing is left to answer.
    // At 260, 110 the point lies inside the panel, which answers in place of inner.
    EXPECT_EQ(at(340, 150, QUERY_INPUT), L"-");
    EXPECT_EQ(at(260, 110, QUERY_INPUT), L"panel");
    EXPECT_EQ(at(260, 110, 0), L"part");
    // With 1 the panel no longer answers input queries for itself, while a query without flags
    // still finds it.
    panel->getOptions().inputIgnore = 1;
    EXPECT_EQ(at(120, 120, QUERY_INPUT), L"-");
    EXPECT_EQ(at(120, 120, 0), L"panel");
    panel->getOptions().inputIgnore = 0;

    // A texture check without any texture never hits.
    panel->getOptions().useTextureCheck = true;
    EXPECT_EQ(at(120, 120, 0), L"-");
}

TEST(GuiInput, FocusHoverAndDragging) {
    guitest::TestHost host;
    GUIWindow* back = host.addTop(boxWindow(L"back", 0, 0, 100, 100));
    // Added last, so it is in front. The two boxes share the area 50..100 in both directions,
    // which gives back something overlapping it and front nothing.
    GUIWindow* front = host.addTop(boxWindow(L"front", 50, 50, 100, 100));
    // Focus on a press only when something in front overlaps.
    front->onLeftButtonDown(nullptr);
    EXPECT_EQ(host.focus, nullptr);
    back->onLeftButtonDown(nullptr);
    EXPECT_EQ(host.focus, back);
    EXPECT_TRUE(back->getInteractionState().focused);

    // A part with ACTIVATE_PARENT makes its parent the hover and focus window.
    GUIWindow* part = boxWindow(L"part", 0, 0, 10, 10);
    part->getOptions().activateParent = true;
    front->addChild(part, true, true);
    part->setHover(true, nullptr);
    EXPECT_EQ(host.hover, front);
    back->setHover(true, nullptr);
    EXPECT_EQ(host.hover, back);
    // Setting a new hover window must also clear the state of the old one; the focus check below
    // expects the same.
    EXPECT_FALSE(front->getInteractionState().hovered);
    part->setFocus(true);
    EXPECT_EQ(host.focus, front);
    EXPECT_FALSE(back->getInteractionState().focused);

    // Enabled in tree: a disabled parent disables, an invisible one does not.
    front->getOptions().enabled = false;
    EXPECT_FALSE(part->isEnabledInTree());
    front->getOptions().enabled = true;
    front->getOptions().visible = false;
    EXPECT_TRUE(part->isEnabledInTree());
    front->getOptions().visible = true;

    // Dragging with MOVE_PARENT moves the parent.
    part->getOptions().moveParent = true;
    // The coordinates are absolute. The part sits at offset 0, 0 in its parent, so both have the
    // same corner before and after the move, and the part follows to 300, 200.
    part->setPosition(300, 200);
    EXPECT_FLOAT_EQ(front->rect().left, 300);
    EXPECT_FLOAT_EQ(part->rect().top, 200);
    EXPECT_EQ(part->getDragContainer(), nullptr);
}

TEST(GuiLayout, DocksChildrenAgainstTheSides) {
    guitest::TestHost host;
    GUIWindow* frame = host.addTop(boxWindow(L"frame", 0, 0, 800, 600));
    frame->getOptions().setLayoutManager(L"DEFAULT");
    struct Child {
        const wchar_t* name;
        const wchar_t* side;
        float width, height;
    };
    // The order decides the result, because each docked child takes its strip from what is left. T
    // takes the top 30, so L starts at y = 30, and F gets the remaining 100..800 by 30..600. The
    // lower-case "left" is not a side, so N keeps its own box: 1 + 5 = 6 and 2 + 5 = 7.
    for (const Child& c : {Child{L"T", L"TOP", 0, 30}, Child{L"L", L"LEFT", 100, 0}, Child{L"F", L"FILL", 0, 0},
                           Child{L"N", L"left", 5, 5}}) {
        // The position 1, 2 serves as a marker: docked children must lose it, and only N may keep
        // it.
        GUIWindow* child = boxWindow(c.name, 1, 2, c.width, c.height);
        child->getOptions().layoutParam = c.side;
        frame->addChild(child, true, true);
    }
    frame->recalcLayout();
    struct Expected {
        const wchar_t* name;
        FloatRect rect;
    };
    for (const Expected& e : {Expected{L"T", FloatRect(0, 0, 800, 30)}, Expected{L"L", FloatRect(0, 30, 100, 600)},
                              Expected{L"F", FloatRect(100, 30, 800, 600)}, Expected{L"N", FloatRect(1, 2, 6, 7)}}) {
        const FloatRect& r = frame->findChild(e.name)->rect();
        EXPECT_FLOAT_EQ(r.left, e.rect.left) << e.name;
        EXPECT_FLOAT_EQ(r.top, e.rect.top) << e.name;
        EXPECT_FLOAT_EQ(r.right, e.rect.right) << e.name;
        EXPECT_FLOAT_EQ(r.bottom, e.rect.bottom) << e.name;
    }

    // The offset variant shifts every docked child, the same on every layout.
    frame->getOptions().setLayoutManager(L"DEFAULT_USEOFFEST");
    // Fetched after the switch, because setLayoutManager installs another manager object.
    auto* offsets = dynamic_cast<GUILayoutFILL_WOffset*>(frame->getOptions().layoutManager.get());
    ASSERT_NE(offsets, nullptr);
    offsets->offsetX = -20;
    offsets->offsetY = -50;
    // Repeated to show that the shift does not add up. L docks at 0, 30 and lands at -20, -20 each
    // time, where a growing shift would reach -40 on the second pass; F moves from 100 to 80.
    for (int pass = 0; pass < 3; ++pass) {
        frame->recalcLayout();
        EXPECT_FLOAT_EQ(frame->findChild(L"L")->rect().left, -20);
        EXPECT_FLOAT_EQ(frame->findChild(L"L")->rect().top, -20);
        EXPECT_FLOAT_EQ(frame->findChild(L"F")->rect().left, 80);
    }
}
