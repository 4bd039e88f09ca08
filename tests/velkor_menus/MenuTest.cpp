// Menus and the manager: activation through masks and names, goal
// overrides, linked windows, the start menu and the history.
#include "MenuFixture.h"

using namespace menutest;

namespace {

// The windows are 40 wide and 50 apart, so none overlaps its neighbour.
const std::wstring kWindows = window(L"wa", 0, 0) + window(L"wb", 50, 0) + window(L"wo", 100, 0) +
                              window(L"wc", 150, 0) + window(L"wd", 200, 0);

// Writes each change as "before>now", with "-" when there was no menu before: the first activation
// of A gives "->A".
struct ChangeLog : sigslot::has_slots {
    std::vector<std::wstring> changes;
    void changed(GUIMenuN& now, GUIMenuN* before) {
        changes.push_back((before ? before->getName() : L"-") + L">" + now.getName());
    }
};

}  // namespace

// The nonzero MENU_IDs are single bits (1, 2, 4, 8), so a mask can address each of these menus
// alone. Menus with no INVERT_STATE show the default behaviour, and the steps build on each other:
// every activation starts from the state the previous one left.
TEST_F(MenuFixture, IdentifierMasksAndNameListsDecideWhoGoesOff) {
    load(kWindows,
         L"<GUIMENUS>"
         L"<GUIMENU NAME=\"A\" MENU_ID=\"1\" SPEED=\"0\"><LINKED_GUI_WINDOWS>wa</LINKED_GUI_WINDOWS></GUIMENU>"
         L"<GUIMENU NAME=\"B\" MENU_ID=\"2\" SPEED=\"0\"><LINKED_GUI_WINDOWS>wb</LINKED_GUI_WINDOWS></GUIMENU>"
         L"<GUIMENU NAME=\"O\" MENU_ID=\"0\" ACTIVE=\"1\" SPEED=\"0\"><LINKED_GUI_WINDOWS>wo</LINKED_GUI_WINDOWS></GUIMENU>"
         L"<GUIMENU NAME=\"Q\" MENU_ID=\"4\" SPEED=\"0\"><INVERT_STATE ID_MASK=\"0\"/></GUIMENU>"
         L"<GUIMENU NAME=\"S1\" MENU_ID=\"0\" SPEED=\"0\"><SAME_STATE>S2</SAME_STATE></GUIMENU>"
         L"<GUIMENU NAME=\"S2\" MENU_ID=\"0\" SPEED=\"0\"><SAME_STATE>S1</SAME_STATE></GUIMENU>"
         L"<GUIMENU NAME=\"I\" MENU_ID=\"8\" SPEED=\"0\"><IGNORE_STATE>A</IGNORE_STATE></GUIMENU>"
         L"</GUIMENUS>");
    EXPECT_TRUE(active(L"O"));
    EXPECT_EQ(target(L"wo"), L"AN");

    ASSERT_TRUE(manager().activateMenu(L"A", -1));
    EXPECT_TRUE(active(L"A"));
    EXPECT_EQ(target(L"wa"), L"AN");
    ASSERT_TRUE(manager().activateMenu(L"B", -1));
    // B has no mask of its own, yet A goes off: by default an activation switches off other menus
    // with a nonzero id, and their linked windows go to AUS.
    EXPECT_FALSE(active(L"A"));
    EXPECT_EQ(target(L"wa"), L"AUS");
    EXPECT_TRUE(active(L"B"));
    EXPECT_TRUE(active(L"O")) << "MENU_ID 0 is left alone";
    EXPECT_EQ(target(L"wo"), L"AN");

    // INVERT_STATE with ID_MASK 0 and no names switches nothing off.
    manager().activateMenu(L"Q", -1);
    EXPECT_TRUE(active(L"B"));
    EXPECT_TRUE(active(L"Q"));

    // SAME_STATE both ways: each activates the other once and it stops.
    manager().activateMenu(L"S1", -1);
    EXPECT_TRUE(active(L"S1"));
    EXPECT_TRUE(active(L"S2"));

    // IGNORE_STATE keeps A on while the default mask turns B off.
    manager().activateMenu(L"A", -1);
    manager().activateMenu(L"I", -1);
    EXPECT_TRUE(active(L"A"));
    EXPECT_FALSE(active(L"B"));
    EXPECT_FALSE(manager().activateMenu(L"nobody", -1));
    EXPECT_EQ(current(), L"I");
}

// Follows A's goals while B and C replace them from outside. A starts with its own ACTIVATE_GOAL
// ROT and the default AUS; the overrides are stored in A and stay until another menu sets them
// again.
TEST_F(MenuFixture, GoalOverridesAndLinkedWindowsWithAMissingName) {
    load(kWindows,
         L"<GUIMENUS>"
         L"<GUIMENU NAME=\"A\" MENU_ID=\"1\" SPEED=\"0\" ACTIVATE_GOAL=\"ROT\">"
         L"<LINKED_GUI_WINDOWS>wa fehlt wc<IGNORE_ON_ACTIVATE>0 1</IGNORE_ON_ACTIVATE></LINKED_GUI_WINDOWS>"
         L"</GUIMENU>"
         L"<GUIMENU NAME=\"B\" MENU_ID=\"2\" SPEED=\"0\"><LINKED_GUI_WINDOWS>wb</LINKED_GUI_WINDOWS>"
         L"<USE_ACTIVATE_GOAL MENU=\"A\" GOAL=\"BLAU\"/><USE_DEACTIVATE_GOAL MENU=\"A\" GOAL=\"GRUEN\"/></GUIMENU>"
         L"<GUIMENU NAME=\"C\" MENU_ID=\"4\" SPEED=\"0\"><USE_ACTIVATE_GOAL MENU=\"A\"/>"
         L"<USE_DEACTIVATE_GOAL MENU=\"A\" GOAL=\"KEIN_SOLCHES\"/></GUIMENU>"
         L"</GUIMENUS>");
    const GUIMenuN& a = menu(L"A");
    // The unknown name "fehlt" takes no slot, so wc moves up to index 1 and the list holds no gap.
    ASSERT_EQ(a.linkedWindows().size(), 2u);
    EXPECT_EQ(a.linkedWindows()[1]->getName(), L"wc");
    // The second value belongs to the second window found: wc.
    EXPECT_EQ(a.ignoreOnActivate(), (std::vector<bool>{false, true}));

    manager().activateMenu(L"A", -1);
    EXPECT_EQ(target(L"wa"), L"ROT");
    EXPECT_NE(target(L"wc"), L"ROT") << "ignored on activation";

    // B's overrides change A's goals, taking effect on A's next switch.
    manager().activateMenu(L"B", -1);
    // B's activation both sets A's deactivation goal and switches A off. The override has to be
    // applied first, or wa would go to AUS here instead of GRUEN.
    EXPECT_EQ(target(L"wa"), L"GRUEN");
    manager().activateMenu(L"A", -1);
    EXPECT_EQ(target(L"wa"), L"BLAU");
    // An empty override goes back to the default; a goal the window lacks falls back to the default's.
    manager().activateMenu(L"C", -1);
    // C names a deactivation goal that wa does not have, so the window takes AUS.
    EXPECT_EQ(target(L"wa"), L"AUS");
    manager().activateMenu(L"A", -1);
    // The default that an empty override restores is A's own ACTIVATE_GOAL, ROT, and not the
    // general AN.
    EXPECT_EQ(target(L"wa"), L"ROT");
}

TEST_F(MenuFixture, StartMenuBlendsInAtTheStartSpeed) {
    load(kWindows, L"<GUIMENUS ACTIVE_MENU=\"A\" DEACTIVATE_ACTIVATE_START_SPEED=\"0.5\">"
                   L"<GUIMENU NAME=\"A\" MENU_ID=\"1\"><LINKED_GUI_WINDOWS>wa</LINKED_GUI_WINDOWS></GUIMENU>"
                   L"</GUIMENUS>");
    EXPECT_EQ(current(), L"A");
    // The start menu counts as a regular activation and becomes the first history entry.
    ASSERT_EQ(manager().history().size(), 1u);
    // Declared locally, so it is gone before TearDown clears the windows; has_slots disconnects
    // itself when destroyed.
    struct Reached : sigslot::has_slots {
        int count = 0;
        void reached(GUIWindow&, GUIAnimationsGoal&) { ++count; }
    } reached;
    gui().findWindow(L"wa")->goalReached.connect(&reached, &Reached::reached);
    EXPECT_EQ(target(L"wa"), L"AN");
    // The goal's speed 1 at half speed: two seconds.
    for (int i = 0; i < 18; ++i) gui().update(0.1);
    EXPECT_EQ(reached.count, 0);
    for (int i = 0; i < 4; ++i) gui().update(0.1);
    EXPECT_EQ(reached.count, 1);
}

TEST_F(MenuFixture, HistoryCutsClampsAndReportsEveryChange) {
    load(kWindows, L"<GUIMENUS><GUIMENU NAME=\"A\"/><GUIMENU NAME=\"B\"/><GUIMENU NAME=\"C\"/>"
                   L"<GUIMENU NAME=\"D\"/></GUIMENUS>");
    EXPECT_EQ(manager().stepHistory(-1, 0), nullptr) << "empty history";
    ChangeLog log;
    manager().menuChanged.connect(&log, &ChangeLog::changed);
    // Reads the history afresh at each call; the one-letter menu names make the order readable as
    // one string.
    const auto names = [&] {
        std::wstring joined;
        for (GUIMenuN* entry : manager().history()) joined += entry->getName();
        return joined;
    };
    for (const wchar_t* name : {L"A", L"B", L"C"}) manager().activateMenu(name, 0);
    EXPECT_EQ(manager().stepHistory(-1, 0)->getName(), L"B");
    EXPECT_EQ(manager().historyIndex(), 1);
    // The index stands on 1 (B) after the step back. Activating D cuts off what lies behind it, C,
    // and then appends, so ABC becomes ABD with index 2.
    manager().activateMenu(L"D", 0);
    EXPECT_EQ(names(), L"ABD");
    EXPECT_EQ(manager().historyIndex(), 2);

    struct Step {
        int steps;
        int index;
        const wchar_t* menu;
    };
    // Each row starts from the index the row before left. From 2, -5 is clamped to 0; from 0, 5 is
    // clamped to the last entry, 2; a step of 0 returns the current entry without moving.
    for (const Step& step : {Step{-5, 0, L"A"}, Step{5, 2, L"D"}, Step{-1, 1, L"B"}, Step{0, 1, L"B"}}) {
        EXPECT_EQ(manager().stepHistory(step.steps, 0)->getName(), step.menu) << step.steps;
        EXPECT_EQ(manager().historyIndex(), step.index);
    }
    // The current menu again: reported as (M, M), history unchanged.
    manager().activateMenu(L"B", 0);
    EXPECT_EQ(log.changes.back(), L"B>B");
    EXPECT_EQ(names(), L"ABD");
    EXPECT_EQ(log.changes.front(), L"->A");
    // The manager outlives this test, so the local log is taken off the signal before it goes out
    // of scope.
    manager().menuChanged.disconnect(&log);
}

TEST_F(MenuFixture, BrokenNamesAndMissingListsAreSkipped) {
    // A layout file that does not exist, no GUIMENUS: the windows still get their click links.
    XMLNode file;
    ASSERT_TRUE(loadXMLNode(file, L"<M><GUI FILE=\"gibt\\es\\nicht.gui\"/></M>", 1));
    gui().loadLayout(top(file));
    manager().loadMenus(top(file));
    EXPECT_TRUE(manager().menus().empty());
    // Nearly every reference here names something that does not exist, and three ignore flags meet
    // a list with no window found. Loading has to drop each of them and still leave a usable menu
    // A.
    load(kWindows, L"<GUIMENUS ACTIVE_MENU=\"fehlt\"><GUIMENU NAME=\"A\" SPEED=\"nan\" ON_ACTIVATE_LINK=\"fehlt\">"
                   L"<LINKED_GUI_WINDOWS>fehlt<IGNORE_ON_ACTIVATE>1 1 1</IGNORE_ON_ACTIVATE></LINKED_GUI_WINDOWS>"
                   L"<GUIMENULINKS>fehlt</GUIMENULINKS><INVERT_STATE>fehlt</INVERT_STATE>"
                   L"<USE_ACTIVATE_GOAL MENU=\"fehlt\" GOAL=\"X\"/></GUIMENU></GUIMENUS>");
    EXPECT_EQ(current(), L"-");
    // The text "nan" is not taken as a speed; the menu gets 1.0, since a NaN would spread through
    // every blend calculation.
    EXPECT_DOUBLE_EQ(menu(L"A").getSpeed(), 1.0);
    // The missing link is dropped and not kept as a null entry, so code walking the links needs no
    // check for it.
    EXPECT_TRUE(menu(L"A").getLinks().empty());
    // Runs the activation path with the missing ON_ACTIVATE_LINK, mask name and goal target, none
    // of which may stop A from going on.
    manager().activateMenu(L"A", -1);
    EXPECT_TRUE(active(L"A"));
}
