// Menus, overlays and the menu manager's switches with their signal order.

#include "gui_fixture.h"

#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"

using namespace guitest;

namespace {

int g_deleted = 0;
class Counted : public TovWindow {
public:
    using TovWindow::TovWindow;
    ~Counted() override { ++g_deleted; }
};

TovWindow* makeRoot(const std::string& name) {
    auto* w = new TovWindow(name);
    const TovRect hori(0.f, 0.f, 1.f, 0.5f);
    addStandardDesigns(w, TovRect(0, 0, 1, 1), &hori);
    auto* child = new TovWindow(name + "_CHILD");
    addStandardDesigns(child, TovRect(0.25f, 0.25f, 0.75f, 0.75f));
    w->addChild(child);
    return w;
}

TovWindow* makeOverlay(const std::string& name) {
    auto* w = new Counted(name);
    addStandardDesigns(w, TovRect(0.2f, 0.2f, 0.8f, 0.8f));
    return w;
}

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        g_deleted = 0;
        mm = std::make_unique<TovMenuManager>();
        for (const char* n : {"MENU_A", "MENU_B"}) {
            auto* m = new TovMenu(n);
            mm->addMenu(m);
            m->bindRootWindow(makeRoot(std::string("WND_") + (n + 5)));
        }
        a = mm->findMenu("MENU_A");
        b = mm->findMenu("MENU_B");
        auto record = [this](const char* what) {
            return [this, what](const TovMenu* from, const TovMenu* to) {
                log.push_back(std::string(what) + ":" + (from ? from->getName() : "-") + ">" + (to ? to->getName() : "-"));
            };
        };
        mm->menuChangeStarted.connect(record("started"));
        mm->menuChanged.connect(record("changed"));
        mm->menuEntered.connect(record("entered"));
    }
    // Updates until the running switch has ended; returns the frames taken.
    int runSwitch(int maxFrames = 200) {
        int n = 0;
        while (mm->isSwitching() && n < maxFrames) {
            mm->update(1.0 / 60.0);
            ++n;
        }
        return n;
    }
    std::unique_ptr<TovMenuManager> mm;
    TovMenu *a = nullptr, *b = nullptr;
    std::vector<std::string> log;
};

} // namespace

TEST_F(Menus, AnimatedAndInstantSwitchSignalOrder) {
    mm->switchToMenu(true, "MENU_A");
    EXPECT_EQ(log, (std::vector<std::string>{"started:->MENU_A", "changed:->MENU_A"}));
    EXPECT_TRUE(a->isActive());
    EXPECT_EQ(a->getRootWindow()->getDesignName(), "normal");
    EXPECT_EQ(a->getRootWindow()->opacity.value(), 0.0); // starts from "blendout"
    EXPECT_NEAR(runSwitch(), 20, 2);
    EXPECT_EQ(log.back(), "entered:->MENU_A");
    EXPECT_EQ(mm->getCurrentMenu(), a);

    // animated to the current menu: nothing
    log.clear();
    mm->switchToMenu(true, "MENU_A");
    EXPECT_TRUE(log.empty());

    // A -> B: started now, changed once A has blended out, entered once B has blended in
    mm->switchToMenu(true, "MENU_B");
    EXPECT_EQ(log, (std::vector<std::string>{"started:MENU_A>MENU_B"}));
    EXPECT_FALSE(b->isActive());
    mm->switchToMenu(true, "MENU_A"); // ignored while a switch runs
    TovMouseState ms;
    TovMouseEvent me;
    EXPECT_FALSE(mm->handleMouseEvent(me, ms, TovRect(0, 0, 800, 600))); // no input during a switch
    while (log.size() < 2)
        mm->update(1.0 / 60.0);
    EXPECT_EQ(log[1], "changed:MENU_A>MENU_B");
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(b->isActive());
    EXPECT_EQ(mm->getCurrentMenu(), a); // until B has blended in
    runSwitch();
    EXPECT_EQ(log, (std::vector<std::string>{"started:MENU_A>MENU_B", "changed:MENU_A>MENU_B", "entered:MENU_A>MENU_B"}));
    EXPECT_EQ(mm->getCurrentMenu(), b);

    // an instant switch takes over a running one and runs all three stages at once
    log.clear();
    mm->switchToMenu(true, "MENU_A");
    mm->update(1.0 / 60.0);
    mm->switchToMenu(false, "MENU_A");
    EXPECT_EQ(log, (std::vector<std::string>{"started:MENU_B>MENU_A", "started:MENU_B>MENU_A", "changed:MENU_B>MENU_A",
                                             "entered:MENU_B>MENU_A"}));
    EXPECT_FALSE(mm->isSwitching());
    EXPECT_EQ(a->getRootWindow()->opacity.value(), 1.0);
    EXPECT_EQ(b->getRootWindow()->opacity.value(), 0.0);
    log.clear();
    mm->switchToMenu(false, "MENU_A"); // instant to the current menu: from equals to
    EXPECT_EQ(log, (std::vector<std::string>{"started:MENU_A>MENU_A", "changed:MENU_A>MENU_A", "entered:MENU_A>MENU_A"}));

    // a menu without root finishes each stage at the next update
    auto* empty = new TovMenu("MENU_EMPTY");
    mm->addMenu(empty);
    log.clear();
    mm->switchToMenu(true, "MENU_EMPTY");
    while (a->getRootWindow()->isIdle(true) == false)
        mm->update(1.0 / 60.0);
    mm->update(1.0 / 60.0);
    mm->update(1.0 / 60.0);
    EXPECT_EQ(log.back(), "entered:MENU_A>MENU_EMPTY");
    mm->switchToMenu(true, "MENU_NOPE");
    EXPECT_EQ(mm->getCurrentMenu(), empty);
}

TEST_F(Menus, OverlaysBlendAndShowAgainDuringBlendOut) {
    auto* q = makeOverlay("WND_OVERLAY_Q");
    auto* r = makeOverlay("WND_OVERLAY_R");
    a->registerWindow(q);
    a->registerWindow(r);
    EXPECT_EQ(q->getDesignName(), "blendout"); // registering hides at once
    mm->switchToMenu(false, "MENU_A");

    a->blendInWindow("WND_OVERLAY_Q");
    EXPECT_EQ(a->getShownWindow(), q);
    settle(q);
    a->blendInWindow("WND_OVERLAY_Q"); // already shown: no restart
    EXPECT_TRUE(q->isIdle(true));
    a->blendInWindow("WND_OVERLAY_R"); // the shown one blends out
    EXPECT_EQ(a->getShownWindow(), r);
    EXPECT_EQ(a->getFadingWindow(), q);
    EXPECT_EQ(q->getDesignName(), "blendout");

    // shown again during its own blend-out: it is the shown overlay only and keeps being drawn
    mm->update(0.1);
    a->blendInWindow("WND_OVERLAY_Q");
    EXPECT_EQ(a->getShownWindow(), q);
    EXPECT_EQ(a->getFadingWindow(), r);
    a->showWindow("WND_OVERLAY_R");
    EXPECT_EQ(a->getShownWindow(), r);
    EXPECT_EQ(a->getFadingWindow(), nullptr); // r left the fading slot; q was hidden at once
    a->blendOutWindow();
    a->blendInWindow("WND_OVERLAY_R");
    for (int i = 0; i < 60; ++i)
        mm->update(1.0 / 60.0);
    EXPECT_EQ(a->getShownWindow(), r);
    EXPECT_EQ(r->opacity.value(), 1.0);

    // hideWindow leaves a running blend-out alone
    a->blendInWindow("WND_OVERLAY_Q");
    a->hideWindow();
    EXPECT_EQ(a->getFadingWindow(), r);
    EXPECT_EQ(a->getShownWindow(), nullptr);

    // a switch enters menus without overlays
    a->showWindow("WND_OVERLAY_Q");
    mm->switchToMenu(false, "MENU_B");
    EXPECT_EQ(a->getShownWindow(), nullptr);
    EXPECT_EQ(q->getDesignName(), "blendout");
}

TEST_F(Menus, OverlayInSeveralMenusIsDeletedOnce) {
    auto* shared = makeOverlay("WND_OVERLAY_SHARED");
    a->registerWindow(shared);
    b->registerWindow(shared);
    auto* dup = makeOverlay("WND_OVERLAY_SHARED");
    a->registerWindow(dup); // a taken name: ignored, stays ours
    EXPECT_EQ(mm->findWindow("WND_OVERLAY_SHARED"), shared);
    delete dup;
    EXPECT_EQ(g_deleted, 1);

    mm->switchToMenu(false, "MENU_B");
    b->showWindow("WND_OVERLAY_SHARED");
    a->showWindow("WND_OVERLAY_SHARED");
    mm->deleteAllMenus();
    EXPECT_EQ(g_deleted, 2);

    // a window deleted by its own code leaves no dangling registration behind
    auto* m = new TovMenu("MENU_C");
    mm->addMenu(m);
    auto* w = makeOverlay("WND_OVERLAY_GONE");
    m->registerWindow(w);
    m->showWindow("WND_OVERLAY_GONE");
    delete w;
    EXPECT_FALSE(m->hasWindow("WND_OVERLAY_GONE"));
    EXPECT_EQ(m->getShownWindow(), nullptr);
}

TEST_F(Menus, LandscapeLookupsAndFocus) {
    auto* q = makeOverlay("WND_OVERLAY_Q");
    a->registerWindow(q);
    mm->switchToMenu(false, "MENU_A");
    mm->setHorizontalLayout(true);
    EXPECT_EQ(a->getRootWindow()->getDesignName(), "normal_hori");
    EXPECT_EQ(a->getRootWindow()->relativeRect(), TovRect(0, 0, 1, 0.5f));
    EXPECT_EQ(q->getDesignName(), "blendout_hori");
    a->blendInWindow("WND_OVERLAY_Q");
    EXPECT_EQ(q->getDesignName(), "normal_hori");
    mm->setHorizontalLayout(false);
    EXPECT_EQ(q->getDesignName(), "normal");

    std::vector<TovWindow*> all;
    mm->collectWindows(all);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0]->name(), "WND_A");
    EXPECT_EQ(all[2]->name(), "WND_OVERLAY_Q");
    EXPECT_EQ(mm->findWindow("WND_B_CHILD"), b->getRootWindow()->getChildren()[0]);
    EXPECT_EQ(mm->findWindow("nope"), nullptr);

    // a switch releases the focus of this manager's label, not another manager's
    auto* label = new TovInputLabel("INPUTLABEL_N", "", "");
    a->getRootWindow()->addChild(label);
    TovMenuManager otherManager;
    TovInputLabel foreign("INPUTLABEL_F", "", "");
    foreign.setManager(&otherManager);
    foreign.focused = true;
    mm->focusedLabel = &foreign;
    label->focused = true;
    int lost = 0;
    label->focusLost.connect([&](TovInputLabel&) { ++lost; });
    mm->switchToMenu(false, "MENU_B");
    EXPECT_TRUE(foreign.focused);
    mm->focusedLabel = label;
    mm->switchToMenu(false, "MENU_A");
    EXPECT_FALSE(label->focused);
    EXPECT_EQ(mm->focusedLabel, nullptr);
    EXPECT_EQ(lost, 1);
}

TEST_F(Menus, SkatSettings) {
    mm->settings = TovMenuSettings::lurvenko();
    auto* q = makeOverlay("WND_OVERLAY_Q");
    a->registerWindow(q);
    mm->switchToMenu(false, "MENU_A");
    a->blendInWindow("WND_OVERLAY_Q");
    settle(q);
    a->blendInWindow("WND_OVERLAY_Q"); // the shown overlay blends in again
    EXPECT_FALSE(q->isIdle(true));
    EXPECT_EQ(q->opacity.value(), 0.0);
    a->unregisterWindow("WND_OVERLAY_Q", true);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(a->getShownWindow(), nullptr);

    auto* label = new TovInputLabel("INPUTLABEL_N", "", "");
    a->getRootWindow()->addChild(label);
    label->focused = true; // focused by hand, not through the manager
    mm->releaseInputFocus(label);
    EXPECT_FALSE(label->focused);
}

// A menu whose panel flies in 1.5 widths with its button, while its heading and a line
// come from 2.5 widths away (the line drawing nothing in this look): the change ends only
// once every window of the coming menu has arrived, the heading too.
TEST_F(Menus, AChangeEndsOnceTheWholeComingMenuHasArrived) {
    auto flyingIn = [](TovWindow* w, const TovRect& r, double widthsAway, bool drawn) {
        TovWindowDesign normal = design(r.left, r.top, r.right, r.bottom);
        TovWindowDesign away = design(r.left - float(widthsAway), r.top, r.right - float(widthsAway), r.bottom);
        if (drawn)
            normal.layers["PANEL"] = away.layers["PANEL"] = TovTextureRegion("PANEL", nullptr, TovRect(0, 0, 1, 1));
        w->addDesign(normal, "normal");
        w->addDesign(away, "blendout");
        w->setDesign("blendout");
        return w;
    };
    auto* root = new TovWindow("WND_C");
    addStandardDesigns(root, TovRect(0, 0, 1, 1));
    TovWindow* panel = flyingIn(new TovWindow("WND_C_2"), TovRect(0, 0, 1, 1), 1.5, true);
    auto* button = new TovButton("BUTTON_C_OK", TovButton::Push);
    addStandardDesigns(button, TovRect(0.4f, 0.8f, 0.6f, 0.9f));
    panel->addChild(button);
    root->addChild(panel);
    root->addChild(flyingIn(new TovFrame("FRAME_C_LINE_HEADLINE", 0.3, 0, 0.3, 0), TovRect(0.05f, 0.1f, 0.95f, 0.11f), 2.5, false));
    TovWindow* heading = flyingIn(new TovWindow("LABEL_C_HEADLINE"), TovRect(0.05f, 0.02f, 0.95f, 0.09f), 2.5, true);
    root->addChild(heading);
    auto* c = new TovMenu("MENU_C");
    mm->addMenu(c);
    c->bindRootWindow(root);

    mm->switchToMenu(false, "MENU_A");
    mm->switchToMenu(true, "MENU_C");
    while (!c->isActive())
        mm->update(1.0 / 60.0);
    int frames = 0;
    while (!panel->isIdle(true) && frames < 600) {
        mm->update(1.0 / 60.0);
        ++frames;
    }
    mm->update(1.0 / 60.0); // the frame after the panel's arrival
    EXPECT_FALSE(heading->isIdle(true)); // still on its way, and drawn
    EXPECT_TRUE(mm->isSwitching()) << "the change ended before the heading arrived";
    while (!root->isIdle(true) && frames < 1200) {
        mm->update(1.0 / 60.0);
        ++frames;
    }
    mm->update(1.0 / 60.0);
    EXPECT_FALSE(mm->isSwitching());
    EXPECT_EQ(mm->getCurrentMenu(), c);
    EXPECT_EQ(heading->getDesignName(), "normal");
    TovWindow* line = root->findChild("FRAME_C_LINE_HEADLINE", false);
    EXPECT_EQ(line->relativeRect().left, 0.05f);

    // Leaving: the next menu comes once all that is drawn has left the screen; the line
    // that draws nothing is not waited for.
    TovRenderContext ctx;
    const TovRect screen(0.f, 0.f, 800.f, 600.f);
    mm->render(ctx, 0, screen);
    mm->switchToMenu(true, "MENU_A");
    for (int n = 0; n < 600 && !a->isActive(); ++n)
        mm->update(1.0 / 60.0);
    EXPECT_TRUE(a->isActive());
    EXPECT_LE(heading->screenRect(screen).right, 0.f);
    EXPECT_FALSE(line->isIdle(true));
}

// Back from a page to a menu whose buttons slide in one after the other from 1 and 3.5
// widths away: while the change runs, a press reaches no button, neither where a button
// is drawn nor where it will rest, and leaves the change alone; once it has ended, the
// button at rest takes the click.
TEST_F(Menus, APressDuringAChangeReachesNoButton) {
    auto slidingButton = [](const std::string& name, const TovRect& r, double widthsAway) {
        auto* b = new TovButton(name, TovButton::Push);
        b->keepAspect = false;
        TovWindowDesign normal = design(r.left, r.top, r.right, r.bottom);
        normal.layers["BUTTON"] = TovTextureRegion("BUTTON", nullptr, TovRect(0, 0, 1, 1));
        TovWindowDesign away = normal;
        away.rect = TovRect(r.left + float(widthsAway), r.top, r.right + float(widthsAway), r.bottom);
        b->addDesign(normal, "normal");
        b->addDesign(normal, "pressed");
        b->addDesign(away, "blendout");
        b->setDesign("blendout");
        return b;
    };
    const TovRect screen(0.f, 0.f, 800.f, 600.f);
    const TovRect rest(0.3f, 0.3f, 0.7f, 0.4f);
    for (const double seconds : {0.1, 0.45, 0.9, 1.7}) { // after the return was asked for
        SCOPED_TRACE(seconds);
        TovMenuManager menus;
        auto* page = new TovMenu("MENU_PAGE");
        menus.addMenu(page);
        page->bindRootWindow(makeRoot("WND_PAGE"));
        auto* main = new TovMenu("MENU_MAIN");
        menus.addMenu(main);
        auto* root = new TovWindow("WND_MAIN");
        root->addDesign(design(0, 0, 1, 1), "normal");
        root->setDesign("normal");
        TovButton* near = slidingButton("BUTTON_MAIN_NEAR", rest, 1.0);
        root->addChild(near);
        root->addChild(slidingButton("BUTTON_MAIN_FAR", TovRect(0.3f, 0.5f, 0.7f, 0.6f), 3.5));
        main->bindRootWindow(root);
        int clicks = 0;
        near->clicked.connect([&](TovButton&) { ++clicks; });

        TovRenderContext ctx;
        menus.switchToMenu(false, "MENU_PAGE");
        menus.switchToMenu(true, "MENU_MAIN");
        const double dt = 1.0 / 60.0;
        for (double t = 0.0; t + dt / 2 < seconds; t += dt) {
            menus.update(dt);
            menus.render(ctx, 0, screen);
        }
        const bool changing = seconds < 1.5;
        ASSERT_EQ(changing, menus.isSwitching()) << "the moment lies outside the change it stands for";
        TovMenu* before = menus.getCurrentMenu();
        const TovRect drawn = near->screenRect(TovRect(0.f, 0.f, 1.f, 1.f));
        Mouse mouse;
        for (const TovRect& r : {drawn, rest}) {
            const double x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            menus.handleMouseEvent(mouse.ev(TOV_MOUSE_DOWN, x, y), mouse.state, screen);
            menus.handleMouseEvent(mouse.ev(TOV_MOUSE_UP, x, y), mouse.state, screen);
        }
        EXPECT_EQ(clicks, changing ? 0 : 2);
        EXPECT_EQ(menus.isSwitching(), changing);
        EXPECT_EQ(menus.getCurrentMenu(), before);
    }
}
