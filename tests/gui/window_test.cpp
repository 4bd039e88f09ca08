// Animated values, the window tree's geometry and input dispatch, designs and blends.

#include "gui_fixture.h"

#include "gui/TovTweenValue.h"

#include <cmath>

using namespace guitest;

TEST(TweenValue, ConstantRateFixedDurationAndLimits) {
    TovTweenValue v;
    EXPECT_EQ(v.value(), 0.0);
    EXPECT_FALSE(v.isMoving());
    EXPECT_EQ(v.speed(), 3.0);
    int arrived = 0;
    v.arrived.connect([&] { ++arrived; });
    v.animateTo(5.0);
    v.update(1.0);
    EXPECT_DOUBLE_EQ(v.value(), 3.0);
    v.animateTo(5.0); // same target: no restart
    EXPECT_DOUBLE_EQ(v.start(), 0.0);
    v.update(1.0);
    EXPECT_EQ(v.value(), 5.0);
    EXPECT_FALSE(v.isMoving());
    EXPECT_EQ(v.progress(), 0.0);
    EXPECT_EQ(arrived, 1);

    // fixed duration: 1/speed seconds whatever the distance
    TovTweenValue f;
    f.setMode(1);
    f.animateTo(100.0);
    for (int i = 0; i < 3; ++i)
        f.update(0.1);
    EXPECT_TRUE(f.isMoving());
    f.update(0.04);
    EXPECT_EQ(f.value(), 100.0);

    // setNow stops without a signal; a negative speed is stored as 0
    v.animateTo(9.0);
    v.setNow(1.0);
    EXPECT_FALSE(v.isMoving());
    EXPECT_EQ(arrived, 1);
    // stopping by aiming at the current value leaves no progress behind for the next movement
    v.animateTo(4.0);
    v.update(0.5);
    v.animateTo(v.value());
    EXPECT_FALSE(v.isMoving());
    v.animateTo(7.0);
    v.update(0.0);
    EXPECT_DOUBLE_EQ(v.value(), 2.5);
    v.setNow(1.0);
    v.setSpeed(-2.0);
    v.animateTo(2.0);
    v.update(10.0);
    EXPECT_EQ(v.value(), 1.0);
}

TEST(TweenValue, RectIntAndColourKinds) {
    TovTweenRect r;
    r.setSpeed(50.0); // capped by the maximum speed of window rectangles
    EXPECT_EQ(r.speed(), 3.0);
    r.animateTo(TovRect(3.f, 4.f, 4.f, 5.f)); // corner distance 5
    r.update(1.0);
    EXPECT_NEAR(r.value().left, 1.8, 1e-5);
    EXPECT_NEAR(r.value().top, 2.4, 1e-5);

    TovTweenInt pass(3u);
    pass.animateTo(0u);
    std::vector<uint32_t> seen;
    for (int i = 0; i < 4; ++i) {
        pass.update(0.3);
        seen.push_back(pass.value());
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{2u, 1u, 0u, 0u}));

    TovTweenColor c(TovColor(0, 0, 0));
    c.animateTo(TovColor(3, 4, 0)); // length 5: 5/3 s at speed 3
    c.update(1.0);
    EXPECT_NEAR(c.value().r, 1.8, 1e-9);
    EXPECT_TRUE(c.isMoving());
}

namespace {
// Records the order in which windows see events; answers with a fixed result.
class Probe : public TovWindow {
public:
    Probe(const std::string& n, std::vector<std::string>& log, bool answer) : TovWindow(n), m_log(log), m_answer(answer) {}
    bool handleKeyEvent(const TovKeyEvent& e, const TovKeyState& s, const TovRect& p) override {
        m_log.push_back(name());
        return m_answer;
    }
    bool handleMouseEvent(const TovMouseEvent& e, const TovMouseState& s, const TovRect& p) override {
        m_log.push_back(name());
        return m_answer;
    }

private:
    std::vector<std::string>& m_log;
    bool m_answer;
};
} // namespace

TEST(WindowTree, DispatchTopmostFirstWheelToAll) {
    std::vector<std::string> log;
    TovWindow root("ROOT");
    root.addChild(new Probe("A", log, true));
    root.addChild(new Probe("B", log, false));
    root.addChild(new Probe("C", log, true));
    const TovRect screen(0, 0, 800, 600);
    TovKeyState ks;
    Mouse m;

    EXPECT_TRUE(root.handleKeyEvent(TovKeyEvent{TOVKEY_A, 0}, ks, screen));
    EXPECT_EQ(log, (std::vector<std::string>{"C"}));
    log.clear();
    EXPECT_TRUE(root.handleMouseEvent(m.ev(TOV_MOUSE_DOWN, 0.5, 0.5), m.state, screen));
    EXPECT_EQ(log, (std::vector<std::string>{"C"}));
    log.clear();
    EXPECT_TRUE(root.handleMouseEvent(m.ev(TOV_MOUSE_WHEEL_AWAY, 0.5, 0.5, 3), m.state, screen));
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));

    // input passes only above 0.8
    log.clear();
    root.inputEnabled.setNow(0.8);
    EXPECT_FALSE(root.handleKeyEvent(TovKeyEvent{TOVKEY_A, 0}, ks, screen));
    root.inputEnabled.setNow(0.9);
    EXPECT_TRUE(root.handleKeyEvent(TovKeyEvent{TOVKEY_A, 0}, ks, screen));
    EXPECT_EQ(log.size(), 1u);

    // a child lying 30 % outside the clip gets no mouse events while clipMouse is set
    log.clear();
    TovWindow clip("CLIP");
    auto* inside = new Probe("IN", log, false);
    auto* outside = new Probe("OUT", log, false);
    outside->rect.setNow(TovRect(0.8f, 0.f, 1.3f, 1.f));
    clip.addChild(inside);
    clip.addChild(outside);
    clip.clipChildren.setNow(1.0);
    clip.clipMouse.setNow(1.0);
    clip.handleMouseEvent(m.ev(TOV_MOUSE_MOVE, 0.5, 0.5), m.state, screen);
    EXPECT_EQ(log, (std::vector<std::string>{"IN"}));
}

TEST(WindowTree, NamesLookupsAndGeometry) {
    TovWindow root("ROOT");
    auto* a = new TovWindow("A");
    ASSERT_TRUE(root.addChild(a));
    TovWindow dup("A");
    EXPECT_FALSE(root.addChild(&dup)); // the refused window stays ours
    EXPECT_TRUE(a->addChild(new TovWindow("A"))); // a grandchild may share a child's name
    auto* b = new TovWindow("B");
    root.addChild(b);
    b->addChild(new TovWindow("DEEP"));
    EXPECT_EQ(root.findChild("A", true), a);
    EXPECT_EQ(root.findChild("DEEP", false), nullptr);
    EXPECT_NE(root.findChild("DEEP", true), nullptr);
    std::vector<TovWindow*> all;
    root.collectSubtree(all);
    std::vector<std::string> names;
    for (auto* w : all)
        names.push_back(w->name());
    EXPECT_EQ(names, (std::vector<std::string>{"ROOT", "A", "A", "B", "DEEP"}));

    // relative placement and local points
    b->rect.setNow(TovRect(0.5f, 0.25f, 1.f, 0.75f));
    const TovRect s = b->rectInParent(TovRect(0, 0, 800, 600));
    EXPECT_EQ(s, TovRect(400, 150, 800, 450));
    const TovPoint l = b->localPoint(TovPoint(0.75, 0.5));
    EXPECT_DOUBLE_EQ(l.x, 0.5);
    EXPECT_DOUBLE_EQ(l.y, 0.5);
    EXPECT_TRUE(b->containsPoint(TovPoint(1.0, 0.75)));
    EXPECT_FALSE(b->containsPoint(TovPoint(0.49, 0.5)));

    // keep aspect: a square layer in a wide window is centred; children live in the square
    TovWindow wide("WIDE");
    wide.setKeepAspect(true);
    wide.layers["bg"] = TovTextureRegion("sq", nullptr, TovRect(0, 0, 32, 32));
    EXPECT_EQ(wide.contentBounds(TovRect(0, 0, 200, 100)), TovRect(0.25f, 0.f, 0.75f, 1.f));
    wide.setContentAlignment(2, 1);
    EXPECT_EQ(wide.contentBounds(TovRect(0, 0, 200, 100)), TovRect(0.5f, 0.f, 1.f, 1.f));
    wide.setContentAlignment(1, 1);
    auto* inner = new TovWindow("INNER");
    wide.addChild(inner);
    EXPECT_EQ(inner->screenContentRect(TovRect(0, 0, 200, 100)), TovRect(50, 0, 150, 100));
    EXPECT_EQ(inner->screenRect(TovRect(0, 0, 200, 100)), TovRect(0, 0, 200, 100));
}

TEST(WindowDesigns, SetBlendHiddenAndVariants) {
    TovWindow root("ROOT");
    addStandardDesigns(&root, TovRect(0, 0, 1, 1));
    auto* hidden = new TovWindow("HIDDEN");
    hidden->addDesign(design(0, 0, 1, 1), "normal");
    hidden->addDesign(design(0, 0, 1, 1, 0.0), "blendout");
    hidden->addDesign(design(0, 0, 0.1f, 0.1f), "hidden");
    hidden->setDesign("hidden");
    root.addChild(hidden);
    auto* grand = new TovWindow("GRAND");
    const TovRect grandHori(0.5f, 0.5f, 0.6f, 0.6f);
    addStandardDesigns(grand, TovRect(0.1f, 0.1f, 0.2f, 0.2f), &grandHori);
    hidden->addChild(grand);

    root.blendOut();
    EXPECT_EQ(root.getDesignName(), "blendout");
    EXPECT_EQ(hidden->getDesignName(), "hidden"); // left alone ...
    EXPECT_EQ(grand->getDesignName(), "blendout"); // ... but its children follow the tree
    EXPECT_FALSE(root.isIdle(true));
    const int frames = settle(&root);
    EXPECT_NEAR(frames, 20, 1); // opacity 1 -> 0 at speed 3 takes 1/3 s
    EXPECT_EQ(root.opacity.value(), 0.0);
    EXPECT_EQ(root.inputEnabled.value(), 0.0);

    root.blendIn(); // jumps to "blendout" first, then moves to "normal"
    EXPECT_EQ(root.opacity.value(), 0.0);
    root.update(0.1);
    EXPECT_NEAR(root.opacity.value(), 0.3, 1e-9);
    root.setDesign("normal"); // an instant design cuts the blend off
    EXPECT_TRUE(root.isIdle(false));
    EXPECT_EQ(root.opacity.value(), 1.0);

    // landscape: "_hori" twins, and back; a missing twin keeps the design
    root.setHorizontalLayout(true);
    EXPECT_EQ(grand->getDesignName(), "normal_hori");
    EXPECT_EQ(grand->relativeRect(), TovRect(0.5f, 0.5f, 0.6f, 0.6f));
    EXPECT_EQ(hidden->getDesignName(), "hidden");
    root.setHorizontalLayout(true);
    EXPECT_EQ(grand->getDesignName(), "normal_hori");
    root.setHorizontalLayout(false);
    EXPECT_EQ(grand->getDesignName(), "normal");

    // a numbered variant replaces its base design and is re-applied at once
    TovWindow v("V");
    v.addDesign(design(0, 0, 1, 1), "normal");
    v.addDesign(design(0, 0, 0.5f, 0.5f), "normal_DESIGN2");
    v.addDesign(design(0, 0, 0.2f, 0.2f), "blendout_DESIGN3");
    v.addDesign(design(0, 0, 0.3f, 0.3f), "blendout");
    v.setDesign("normal");
    v.applyDesignVariant(2);
    EXPECT_EQ(v.relativeRect(), TovRect(0, 0, 0.5f, 0.5f));
    EXPECT_EQ(v.findDesign("normal")->name, "normal");
    EXPECT_EQ(v.findDesign("blendout")->rect, TovRect(0, 0, 0.3f, 0.3f));
    // the first registration of a name wins
    v.addDesign(design(0, 0, 0.9f, 0.9f), "normal");
    EXPECT_EQ(v.findDesign("normal")->rect, TovRect(0, 0, 0.5f, 0.5f));
}

TEST(WindowDesigns, LayerCrossfade) {
    TovWindow w("W");
    TovWindowDesign a = design(0, 0, 1, 1), b = design(0, 0, 1, 1);
    a.layers["bg"] = TovTextureRegion("old", nullptr, TovRect(0, 0, 8, 8));
    b.layers["bg"] = TovTextureRegion("new", nullptr, TovRect(0, 0, 8, 8));
    w.addDesign(a, "a");
    w.addDesign(b, "b");
    w.setDesign("a");
    w.blendToDesign("b");
    EXPECT_EQ(w.layers["bg"].name, "old"); // old layers stay underneath ...
    EXPECT_EQ(w.incomingLayers["bg"].name, "new");
    settle(&w);
    EXPECT_EQ(w.layers["bg"].name, "new"); // ... until the crossfade ends
    EXPECT_EQ(w.crossfade.value(), 0.0);
    w.blendToDesign("a");
    w.update(0.1);
    w.setDesign("b"); // an instant design drops the running crossfade
    EXPECT_EQ(w.layers["bg"].name, "new");
    EXPECT_FALSE(w.crossfade.isMoving());
}
