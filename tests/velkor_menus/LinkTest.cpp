// Links: which fire for a key or click, in what order, with what delay, and
// what each kind does.
#include "MenuFixture.h"

#include "AudioBackend.h"
#include "SoundManager.h"
#include "EngineConfig.h"
#include "TestFiles.h"
#include "Files.h"
#include "AppInfo.h"

#include <fstream>
#include <limits>
#include <unistd.h>

using namespace menutest;

namespace {

// Three plain windows side by side, 50 apart in x; the links below refer to them by name.
const std::wstring kLinkWindows = window(L"wa", 0, 0) + window(L"wb", 50, 0) + window(L"wc", 100, 0);

// A global link that calls the event of its own name on key A.
std::wstring keyLink(const std::wstring& name, const std::wstring& attributes, const std::wstring& keysText = L"A") {
    // Link and event share one name, so a log entry tells which link ran. The result belongs at
    // the top level of GUIMENUS, and a menu takes the link up by listing its name in GUIMENULINKS.
    // The attributes are pasted in raw; keysText may hold several key names, which then form one
    // combination.
    return L"<GUIMENULINK NAME=\"" + name + L"\" " + attributes + L"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>" + keysText +
           L"</TRIGGER_KEYCOMBO></TRIGGER_KEYS><CALL_EVENTS>" + name + L"</CALL_EVENTS></GUIMENULINK><GUIEVENT NAME=\"" +
           name + L"\"/>";
}

}  // namespace

TEST_F(MenuFixture, PriorityBreakAndOwnLinksOnly) {
    struct Case {
        const wchar_t* label;
        std::wstring links;
        bool onlyOwn;
        std::vector<std::wstring> expected;
    };
    // The links of M and of the active overlay O compete for the same key. Breaking is the
    // default: "high" with 5 runs and stops "low" with 1, unless BREAK_AFTER_AKTION is 0. In the
    // last row USE_ONLY_THIS_LINKS shuts out the links of O, so "low" runs although "high" has the
    // greater priority.
    const Case cases[] = {
        {L"higher first, breaks", keyLink(L"low", L"PRIORITY=\"1\"") + keyLink(L"high", L"PRIORITY=\"5\""), false,
         {L"high"}},
        {L"no break lets the lower run",
         keyLink(L"low", L"PRIORITY=\"1\"") + keyLink(L"high", L"PRIORITY=\"5\" BREAK_AFTER_AKTION=\"0\""), false,
         {L"high", L"low"}},
        {L"equal priority keeps file order", keyLink(L"first", L"BREAK_AFTER_AKTION=\"0\"") + keyLink(L"second", L""),
         false, {L"first", L"second"}},
        {L"only the current menu's links", keyLink(L"low", L"PRIORITY=\"1\"") + keyLink(L"high", L"PRIORITY=\"5\""),
         true, {L"low"}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.label, entry.label + wcslen(entry.label)));
        // The rows reuse the same window, menu and link names, so each starts from an empty
        // manager and GUI.
        manager().clear();
        gui().clear();
        // Menu M lists "low"/"first" links, the overlay O the others.
        load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\">" + entry.links + L"<GUIMENU NAME=\"M\" MENU_ID=\"1\"" +
                           (entry.onlyOwn ? L" USE_ONLY_THIS_LINKS=\"1\"" : L"") +
                           L"><GUIMENULINKS>low first</GUIMENULINKS></GUIMENU>"
                           L"<GUIMENU NAME=\"O\" ACTIVE=\"1\"><GUIMENULINKS>high second</GUIMENULINKS></GUIMENU>"
                           L"</GUIMENUS>");
        EventLog log;
        // A row declares two of these four events; listening for all of them lets one loop serve
        // every row.
        for (const wchar_t* name : {L"low", L"high", L"first", L"second"}) log.listen(name);
        tap(kA);
        EXPECT_EQ(log.calls, entry.expected);
    }
}

TEST_F(MenuFixture, WaitTimerWithAndWithoutParallelLimit) {
    for (const bool limited : {true, false}) {
        SCOPED_TRACE(limited ? "MAX_PARALLEL 1" : "no limit");
        manager().clear();
        // MAX_PARALLEL="1" allows one waiting action per link: the second and third press come
        // while the first still waits and are dropped.
        load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\">" +
                           keyLink(L"late", std::wstring(L"WAITTIMER=\"0.5\"") + (limited ? L" MAX_PARALLEL=\"1\"" : L"")) +
                           L"<GUIMENU NAME=\"M\"><GUIMENULINKS>late</GUIMENULINKS></GUIMENU></GUIMENUS>");
        EventLog log;
        log.listen(L"late");
        // Three presses 1/8 s apart; each action follows 0.5 s after its press.
        std::vector<int> firedAt;
        // The presses fall at 0, 0.125 and 0.25 s, each before its step's tick. Four ticks make
        // 0.5 s, so the first action comes in step 3 and is noted as 4, the others as 5 and 6. The
        // steps after that would show an action too many.
        for (int step = 0; step < 12; ++step) {
            if (step < 3) tap(kA);
            tick(0.125);
            while (firedAt.size() < log.calls.size()) firedAt.push_back(step + 1);
        }
        EXPECT_EQ(firedAt, (limited ? std::vector<int>{4} : std::vector<int>{4, 5, 6}));
    }
}

TEST_F(MenuFixture, ActivateMenusLeavesTheFirstNameCurrent) {
    load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"S\"><GUIMENU NAME=\"S\" MENU_ID=\"1\"><GUIMENULINK>"
                   L"<TRIGGER_KEYS><TRIGGER_KEYCOMBO>A</TRIGGER_KEYCOMBO></TRIGGER_KEYS>"
                   L"<ACTIVATE_MENUS>A B</ACTIVATE_MENUS></GUIMENULINK></GUIMENU>"
                   L"<GUIMENU NAME=\"A\" MENU_ID=\"0\"/><GUIMENU NAME=\"B\" MENU_ID=\"0\"/></GUIMENUS>");
    tap(kA);
    EXPECT_EQ(current(), L"A");
    std::wstring history;
    // The names are activated from last to first: "A B" enters B and then A, so A ends up current,
    // B stays active, and the history reads S, B, A.
    for (GUIMenuN* entry : manager().history()) history += entry->getName();
    EXPECT_EQ(history, L"SBA");
    EXPECT_TRUE(active(L"B"));
}

TEST_F(MenuFixture, KeyCombinationsMatchExactlyAndRepeatOnlyWhenAsked) {
    // "GIBTESNICHT" is no key name. Its combination is kept but stays without keys, and such an
    // empty combination must not match every press.
    load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\">" + keyLink(L"save", L"", L"LCONTROL S") +
                       keyLink(L"hold", L"CONTINUOUS_KEY_TRIGGER=\"1\"", L"B") +
                       keyLink(L"unknown", L"", L"GIBTESNICHT") +
                       L"<GUIMENU NAME=\"M\"><GUIMENULINKS>save hold unknown</GUIMENULINKS></GUIMENU></GUIMENUS>");
    EventLog log;
    for (const wchar_t* name : {L"save", L"hold", L"unknown"}) log.listen(name);
    const GUIMenuLinkN* unknown = manager().findLink(L"unknown");
    // An assertion that ends the test, because the next line reads the first element.
    ASSERT_EQ(unknown->keyCombos().size(), 1u);
    EXPECT_TRUE(unknown->keyCombos()[0].keys.empty());

    struct Press {
        std::vector<unsigned char> held;
        bool fresh;
        const wchar_t* fires; // empty: none
    };
    // A combination matches the exact set of held keys: LCONTROL and S fire "save", but an
    // additional LSHIFT or a missing LCONTROL does not. The second value tells a new press from an
    // auto-repeat, to which "hold" answers because of CONTINUOUS_KEY_TRIGGER.
    const Press presses[] = {
        {{Keys::LCONTROL, kS}, true, L"save"},
        {{Keys::LCONTROL, kS}, false, L""},  // held: an auto-repeat does not fire again
        {{Keys::LCONTROL, Keys::LSHIFT, kS}, true, L""},
        {{kS}, true, L""},
        {{kB}, true, L"hold"},
        {{kB}, false, L"hold"},  // continuous: every repeat
    };
    for (const Press& press : presses) {
        // Cleared for every press, so the first entry, if there is one, belongs to this press.
        log.calls.clear();
        type(press.held, press.fresh);
        EXPECT_EQ(log.calls.empty() ? L"" : log.calls.front(), std::wstring(press.fires)) << press.held.size();
    }
}

TEST_F(MenuFixture, ConditionsOnMenusAndHover) {
    load(kLinkWindows,
         L"<GUIMENUS ACTIVE_MENU=\"M\">"
         L"<GUIMENULINK NAME=\"hover\"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>A</TRIGGER_KEYCOMBO></TRIGGER_KEYS>"
         L"<MOUSE_OVER>wa fehlt wb</MOUSE_OVER><CALL_EVENTS>hover</CALL_EVENTS></GUIMENULINK>"
         L"<GUIMENULINK NAME=\"mask\"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>B</TRIGGER_KEYCOMBO></TRIGGER_KEYS>"
         L"<CAN_TRIGGER_IF_ACTIVE ID_MASK=\"4\"/><CANT_TRIGGER_IF_ACTIVE>X</CANT_TRIGGER_IF_ACTIVE>"
         L"<CALL_EVENTS>mask</CALL_EVENTS></GUIMENULINK>"
         L"<GUIEVENT NAME=\"hover\"/><GUIEVENT NAME=\"mask\"/>"
         L"<GUIMENU NAME=\"M\"><GUIMENULINKS>hover mask</GUIMENULINKS></GUIMENU>"
         L"<GUIMENU NAME=\"P\" MENU_ID=\"4\" ACTIVE=\"1\"/><GUIMENU NAME=\"Q\" MENU_ID=\"6\" ACTIVE=\"1\"/>"
         L"<GUIMENU NAME=\"X\" MENU_ID=\"0\"/></GUIMENUS>");
    EventLog log;
    log.listen(L"hover");
    log.listen(L"mask");
    // Returns how many events a single tap caused, since the log is emptied first.
    const auto fired = [&](unsigned char key) {
        log.calls.clear();
        tap(key);
        return log.calls.size();
    };
    struct Hover {
        bool overA, overB;
        size_t fires;
    };
    // One hovered window out of the MOUSE_OVER list is enough, whichever it is, and the unknown
    // name "fehlt" does not block the link. With none hovered nothing fires.
    for (const Hover& hover : {Hover{false, false, 0}, Hover{true, false, 1}, Hover{false, true, 1}}) {
        // The hover flag is set directly, so the test needs no mouse movement and no window
        // layout.
        gui().findWindow(L"wa")->getInteractionState().hovered = hover.overA;
        gui().findWindow(L"wb")->getInteractionState().hovered = hover.overB;
        EXPECT_EQ(fired(kA), hover.fires) << hover.overA << hover.overB;
    }
}

TEST_F(MenuFixture, CanTriggerIfActiveNeedsEveryMenuOfTheMask) {
    // The ids 4 and 12 both contain the bit 4, so the mask means P and Q together. One of them
    // being active is not enough.
    load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\">"
                   L"<GUIMENULINK NAME=\"mask\"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>B</TRIGGER_KEYCOMBO></TRIGGER_KEYS>"
                   L"<CAN_TRIGGER_IF_ACTIVE ID_MASK=\"4\"/><CALL_EVENTS>mask</CALL_EVENTS></GUIMENULINK>"
                   L"<GUIEVENT NAME=\"mask\"/><GUIMENU NAME=\"M\"><GUIMENULINKS>mask</GUIMENULINKS></GUIMENU>"
                   L"<GUIMENU NAME=\"P\" MENU_ID=\"4\"><INVERT_STATE ID_MASK=\"0\"/></GUIMENU>"
                   L"<GUIMENU NAME=\"Q\" MENU_ID=\"12\"><INVERT_STATE ID_MASK=\"0\"/></GUIMENU></GUIMENUS>");
    EventLog log;
    log.listen(L"mask");
    struct Step {
        const wchar_t* activate;
        size_t firesTotal;
    };
    // The steps build on each other: nothing active, then P, then Q in addition to P. The log is
    // not cleared between them, so firesTotal is a running total.
    for (const Step& step : {Step{nullptr, 0}, Step{L"P", 0}, Step{L"Q", 1}}) {
        if (step.activate) menu(step.activate).activate(0);
        tap(kB);
        EXPECT_EQ(log.calls.size(), step.firesTotal);
    }
}

TEST_F(MenuFixture, ClicksByUserIdAndSyntheticClicks) {
    // Notes which click signals the windows themselves send, apart from the log of what the links
    // do. L and R stand for the left and right button.
    struct Recorder : sigslot::has_slots {
        std::vector<std::wstring> events;
        void left(GUIWindow& window) { events.push_back(L"L " + window.getName()); }
        void right(GUIWindow& window) { events.push_back(L"R " + window.getName()); }
    } recorder;
    load(kLinkWindows,
         L"<GUIMENUS ACTIVE_MENU=\"M\">"
         L"<GUIMENULINK NAME=\"go\"><TRIGGER_WINDOW_LCLICK>wb</TRIGGER_WINDOW_LCLICK><CALL_EVENTS>go</CALL_EVENTS>"
         L"</GUIMENULINK>"
         L"<GUIMENULINK NAME=\"synth\" TYPE=\"CREATE_CLICK\" N_TIMES=\"2\"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>A"
         L"</TRIGGER_KEYCOMBO></TRIGGER_KEYS><CREATE_LCLICK>wb fehlt</CREATE_LCLICK><CREATE_RCLICK>wc</CREATE_RCLICK>"
         L"</GUIMENULINK><GUIEVENT NAME=\"go\"/>"
         L"<GUIMENU NAME=\"M\"><GUIMENULINKS>go synth</GUIMENULINKS></GUIMENU></GUIMENUS>");
    EventLog log;
    log.listen(L"go");
    gui().findWindow(L"wb")->leftClicked.connect(&recorder, &Recorder::left);
    gui().findWindow(L"wc")->rightClicked.connect(&recorder, &Recorder::right);
    // "wa" is no trigger of the link, so a click there must leave the log empty.
    click(L"wa");
    EXPECT_TRUE(log.calls.empty());
    click(L"wb");
    EXPECT_EQ(log.calls.size(), 1u);
    // Two synthetic left clicks reach the link; the zero-time right click is no click.
    tap(kA);
    // One real click and N_TIMES="2" synthetic ones make three runs of "go". The name "fehlt" in
    // CREATE_LCLICK is passed over.
    EXPECT_EQ(log.calls.size(), 3u);
    // The same count seen from the window: one real and two synthetic left clicks on "wb", and no
    // entry for a right click on "wc".
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"L wb", L"L wb", L"L wb"}));
}

namespace {
// A window that notes whether its button handlers were handed a mouse.
class MouseProbe : public GUIWindow {
public:
    MouseProbe() : GUIWindow(L"probe") {}
    void onLeftButtonDown(const MouseState* mouse) override {
        // The short-circuit lets the state be read after the null check. True means that a mouse
        // came along which reports neither a pressed left button nor a movement in x.
        sawMouse.push_back(mouse != nullptr && !mouse->isButtonDown(MB_LEFT) && mouse->dX == 0);
        GUIWindow::onLeftButtonDown(mouse);
    }
    void onRightButtonUp(const MouseState* mouse) override {
        sawMouse.push_back(mouse != nullptr);
        GUIWindow::onRightButtonUp(mouse);
    }
    std::vector<bool> sawMouse;
};
}  // namespace

TEST_F(MenuFixture, SyntheticClicksHandAMouseToTheHandlers) {
    auto* probe = new MouseProbe();
    // The class is local to this file, so the window is added in code, and load() gets no window
    // markup. The link finds it by the name "probe" given in the constructor.
    gui().addTopLevelWindow(probe);
    load(L"", L"<GUIMENUS ACTIVE_MENU=\"M\"><GUIMENU NAME=\"M\"><GUIMENULINK TYPE=\"CREATE_CLICK\">"
              L"<TRIGGER_KEYS><TRIGGER_KEYCOMBO>A</TRIGGER_KEYCOMBO></TRIGGER_KEYS>"
              L"<CREATE_LCLICK>probe</CREATE_LCLICK><CREATE_RCLICK>probe</CREATE_RCLICK></GUIMENULINK>"
              L"</GUIMENU></GUIMENUS>");
    tap(kA);
    // One entry from the left button going down and one from the right button coming up. These are
    // the two handlers the probe overrides, so the other halves of the clicks leave no entry.
    EXPECT_EQ(probe->sawMouse, (std::vector<bool>{true, true}));
}

TEST_F(MenuFixture, CombinationRunsNestedLinksWithTheirOwnTimers) {
    // The nested link has a timer of its own and a condition that cannot be met, since X is never
    // activated. The outer link has no timer and calls its event at once.
    load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\"><GUIMENU NAME=\"M\">"
                   L"<GUIMENULINK NAME=\"combo\" TYPE=\"COMBINATION\"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>A"
                   L"</TRIGGER_KEYCOMBO></TRIGGER_KEYS><CALL_EVENTS>outer</CALL_EVENTS>"
                   L"<GUIMENULINK WAITTIMER=\"1\"><CALL_EVENTS>inner</CALL_EVENTS>"
                   L"<CAN_TRIGGER_IF_ACTIVE>X</CAN_TRIGGER_IF_ACTIVE></GUIMENULINK>"
                   L"</GUIMENULINK></GUIMENU><GUIMENU NAME=\"X\"/>"
                   L"<GUIEVENT NAME=\"outer\"/><GUIEVENT NAME=\"inner\"/></GUIMENUS>");
    EventLog log;
    log.listen(L"outer");
    log.listen(L"inner");
    tap(kA);
    // The log holds the name of the calling link, not that of the event: the event is "outer", the
    // entry reads "combo". The nested link has no name, so further down the number of entries is
    // checked instead.
    EXPECT_EQ(log.calls, (std::vector<std::wstring>{L"combo"}));
    // Three ticks make 0.75 s, still short of the nested link's one second.
    tick(0.25, 3);
    EXPECT_EQ(log.calls.size(), 1u);
    tick(0.25);  // one second: the nested link's conditions are not consulted
    EXPECT_EQ(log.calls.size(), 2u);
}

// The loop sleeps while nothing runs: the links in force tell when a timer runs out.
TEST_F(MenuFixture, PendingTimersTellWhenTheyRunOut) {
    load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\"><GUIMENU NAME=\"M\">"
                   L"<GUIMENULINK NAME=\"combo\" TYPE=\"COMBINATION\"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>A"
                   L"</TRIGGER_KEYCOMBO></TRIGGER_KEYS>"
                   L"<GUIMENULINK WAITTIMER=\"1\"><CALL_EVENTS>inner</CALL_EVENTS></GUIMENULINK>"
                   L"</GUIMENULINK></GUIMENU><GUIEVENT NAME=\"inner\"/></GUIMENUS>");
    EventLog log;
    log.listen(L"inner");
    // Infinity means that no timer is pending and the loop may sleep until something else wakes
    // it.
    EXPECT_EQ(manager().stillSeconds(), std::numeric_limits<double>::infinity());
    tap(kA);
    // The waiting time comes from the nested link, so the combination has to report the timers of
    // the links inside it as well as its own.
    EXPECT_DOUBLE_EQ(manager().stillSeconds(), 1.0);
    tick(0.25);
    EXPECT_DOUBLE_EQ(manager().stillSeconds(), 0.75);
    tick(0.75);
    EXPECT_EQ(log.calls.size(), 1u);
    // Once the timer has run out it must no longer count, or the loop would keep waking for
    // nothing.
    EXPECT_EQ(manager().stillSeconds(), std::numeric_limits<double>::infinity());
}

TEST_F(MenuFixture, UndoStepsBackPassingOverSkippedMenus) {
    struct Case {
        std::vector<const wchar_t*> visited;
        const wchar_t* skip;
        const wchar_t* expected;
        int index;
    };
    // With A, B, C visited, undo goes from index 2 to B at 1, or on to A at 0 when B is skipped.
    // In the third row A is to be skipped but is the oldest entry, so the step ends there all the
    // same. With A alone the index stays at 0.
    const Case cases[] = {
        {{L"A", L"B", L"C"}, L"", L"B", 1},
        {{L"A", L"B", L"C"}, L"B", L"A", 0},
        {{L"A", L"B"}, L"A", L"A", 0},  // nothing further to step to: stops at 0
        {{L"A"}, L"", L"A", 0},
    };
    for (const Case& entry : cases) {
        manager().clear();
        // No ACTIVE_MENU is given, so the history holds just the menus the loop below visits and
        // the indices in the table hold. Each of the three menus lists "back", so ESC works from
        // whichever comes last.
        load(kLinkWindows, std::wstring(L"<GUIMENUS><GUIMENULINK NAME=\"back\" TYPE=\"UNDO\"><TRIGGER_KEYS>"
                                    L"<TRIGGER_KEYCOMBO>ESC</TRIGGER_KEYCOMBO></TRIGGER_KEYS><SKIP_MENUES>") +
                           entry.skip +
                           L"</SKIP_MENUES><CALL_EVENTS>back</CALL_EVENTS></GUIMENULINK><GUIEVENT NAME=\"back\"/>"
                           L"<GUIMENU NAME=\"A\"><GUIMENULINKS>back</GUIMENULINKS></GUIMENU>"
                           L"<GUIMENU NAME=\"B\"><GUIMENULINKS>back</GUIMENULINKS></GUIMENU>"
                           L"<GUIMENU NAME=\"C\"><GUIMENULINKS>back</GUIMENULINKS></GUIMENU></GUIMENUS>");
        for (const wchar_t* name : entry.visited) manager().activateMenu(name, 0);
        EventLog log;
        log.listen(L"back");
        tap(Keys::ESCAPE);
        EXPECT_EQ(current(), entry.expected) << entry.visited.size() << " skip " << (entry.skip[0] ? "yes" : "no");
        EXPECT_EQ(manager().historyIndex(), entry.index);
        // The event is called in every row, even in the last one, where there is no earlier menu
        // to return to.
        EXPECT_EQ(log.calls.size(), 1u);
    }
}

TEST_F(MenuFixture, BlendGoalCyclesThroughItsGoals) {
    // With TOGGLE a press moves on through the BLENDGOAL attribute and then the names in the
    // element's text. Without it the attribute's goal is set each time. An entry for an absent
    // window does nothing, and the second one for "wc", which has no goal, must not disturb the
    // first.
    load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\"><GUIMENU NAME=\"M\"><GUIMENULINK TYPE=\"BLENDGOAL\">"
                   L"<TRIGGER_KEYS><TRIGGER_KEYCOMBO>A</TRIGGER_KEYCOMBO></TRIGGER_KEYS>"
                   L"<BLENDGOAL GUIWINDOW=\"wa\" BLENDGOAL=\"AN\" TOGGLE=\"1\">AUS</BLENDGOAL>"
                   L"<BLENDGOAL GUIWINDOW=\"wb\" BLENDGOAL=\"ROT\" TOGGLE=\"1\">BLAU GRUEN</BLENDGOAL>"
                   L"<BLENDGOAL GUIWINDOW=\"wc\" BLENDGOAL=\"ROT\">BLAU</BLENDGOAL>"
                   L"<BLENDGOAL GUIWINDOW=\"fehlt\" BLENDGOAL=\"ROT\" TOGGLE=\"1\"/><BLENDGOAL GUIWINDOW=\"wc\"/>"
                   L"</GUIMENULINK></GUIMENU></GUIMENUS>");
    // One row per press, for wa, wb and wc. "wa" has two goals and alternates; "wb" has three and
    // is back at ROT on the fourth press; "wc" has no TOGGLE, so it stays at ROT and never reaches
    // BLAU.
    const std::vector<std::vector<std::wstring>> expected = {
        {L"AN", L"ROT", L"ROT"}, {L"AUS", L"BLAU", L"ROT"}, {L"AN", L"GRUEN", L"ROT"}, {L"AUS", L"ROT", L"ROT"}};
    for (const auto& goals : expected) {
        tap(kA);
        EXPECT_EQ((std::vector<std::wstring>{target(L"wa"), target(L"wb"), target(L"wc")}), goals);
    }
}

TEST_F(MenuFixture, ALinkListedByTwoMenusRunsOncePerKeyAndTimesAtNormalSpeed) {
    load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\">" + keyLink(L"shared", L"BREAK_AFTER_AKTION=\"0\"") +
                       keyLink(L"late", L"WAITTIMER=\"1\" BREAK_AFTER_AKTION=\"0\"") +
                       L"<GUIMENU NAME=\"M\"><GUIMENULINKS>shared late</GUIMENULINKS></GUIMENU>"
                       L"<GUIMENU NAME=\"O\" ACTIVE=\"1\"><GUIMENULINKS>late shared</GUIMENULINKS></GUIMENU>"
                       L"</GUIMENUS>");
    // Both menus are active and list both links, in opposite order. Collecting them must give two
    // links, not four.
    EXPECT_EQ(manager().collectActiveLinks().size(), 2u);
    EventLog log;
    log.listen(L"shared");
    log.listen(L"late");
    tap(kA);
    // "late" was triggered by the same key but is still waiting.
    EXPECT_EQ(log.calls, (std::vector<std::wstring>{L"shared"}));
    // If the link were advanced once for each menu that lists it, every tick would count 0.6 s and
    // the timer would run out on the second tick. At normal speed 0.9 s is too early, and the next
    // tick brings it to 1.1 s.
    tick(0.3, 3);
    EXPECT_EQ(log.calls.size(), 1u) << "0.9 s of a 1 s timer";
    tick(0.2);
    EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(MenuFixture, SoundLinkPlaysThroughTheSoundManager) {
    // A short WAV in a folder of its own, read through the file system.
    char cwd[4096];
    // The old folder is kept because the test changes the working directory of the whole process
    // and has to restore it at the end.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string folder = TovTest::makeTempDir("velkor_menus");
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // The working folder is read anew after chdir(), and the file lookup is then reset and
    // rebuilt, so that "klick.wav" is found in the new folder.
    AppInfo::instance().refreshWorkingFolder();
    GOBRegistry::instance().reset();
    GOBRegistry::instance().rebuildDefaultOrder(1);
    {
        std::string wav = "RIFF";
        // Writes a number with its lowest byte first, as WAV requires: 22050 is 0x5622 and becomes
        // the bytes 22 56 00 00.
        const auto le = [&](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        };
        // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format
        // chunk, 8 for the head of the data chunk, and the 200 bytes of samples.
        le(36 + 200, 4);
        wav += "WAVEfmt ";
        // A format chunk of 16 bytes: PCM, one channel, 22050 samples a second, 44100 bytes a
        // second, 2 bytes per sample frame, 16 bits. The 200 zero bytes after it are 100 samples
        // of silence, about 4.5 ms.
        le(16, 4), le(1, 2), le(1, 2), le(22050, 4), le(44100, 4), le(2, 2), le(16, 2);
        wav += "data";
        le(200, 4);
        wav.append(200, '\0');
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the sound is loaded.
        std::ofstream("klick.wav", std::ios::binary) << wav;
    }
    auto fake = std::make_unique<platform::FakeAudioFactory>();
    // Taken before the move, which leaves the unique_ptr empty. The test looks at the voices
    // through this pointer, so it must not be used after the factory is replaced at the end.
    platform::FakeAudioFactory* audio = fake.get();
    platform::setAudioFactory(std::move(fake));
    // The manager may still be running from earlier; it is shut down so that init() starts it on
    // the fake factory.
    SoundManager::instance().shutdown();
    SoundConfig config;
    ASSERT_TRUE(SoundManager::instance().init(&config));
    XMLNode sounds;
    ASSERT_TRUE(loadXMLNode(sounds, L"<S><SOUND NAME=\"klick\" FILENAME=\"klick.wav\"/></S>", 1));
    SoundManager::instance().loadSounds(top(sounds));

    load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\"><GUIMENU NAME=\"M\">"
                   L"<GUIMENULINK TYPE=\"SOUND\" CUE=\"klick\" SOUNDBANK=\"egal\"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>A"
                   L"</TRIGGER_KEYCOMBO></TRIGGER_KEYS><ACTIVATE_MENUS>N</ACTIVATE_MENUS></GUIMENULINK>"
                   L"<GUIMENULINK TYPE=\"SOUND\" CUE=\"fehlt\"><TRIGGER_KEYS><TRIGGER_KEYCOMBO>B"
                   L"</TRIGGER_KEYCOMBO></TRIGGER_KEYS></GUIMENULINK>"
                   L"</GUIMENU><GUIMENU NAME=\"N\"/></GUIMENUS>");
    tap(kB);  // an unknown cue plays nothing
    // Checked with assertions that end the test, because the lines after them go through the
    // pointer and, further down, read the first voice.
    ASSERT_NE(audio->voices, nullptr);
    EXPECT_TRUE(audio->voices->voices.empty());
    tap(kA);
    ASSERT_EQ(audio->voices->voices.size(), 1u);
    const auto& voice = audio->voices->voices.begin()->second;
    EXPECT_FALSE(voice.loop);
    EXPECT_EQ(voice.volume, 0) << "full volume";
    // The link plays its sound and also carries out ACTIVATE_MENUS, which makes N current.
    EXPECT_EQ(current(), L"N") << "then the base action";

    // The sound manager goes first, while the fake factory it was started with still exists. After
    // that the file lookup, the directory and the stored working folder are put back for the tests
    // that follow.
    SoundManager::instance().shutdown();
    platform::setAudioFactory(nullptr);
    GOBRegistry::instance().reset();
    EXPECT_EQ(chdir(cwd), 0);
    AppInfo::instance().refreshWorkingFolder();
}

TEST_F(MenuFixture, ASyntheticClickOnItsOwnTriggerWindowRunsOnce) {
    // The first link is triggered by a click on "wa" and itself creates one there. It must not
    // trigger itself again through that click, or it would never end. Since it does not break, the
    // second link sees both clicks and counts them.
    load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\"><GUIMENU NAME=\"M\">"
                   L"<GUIMENULINK TYPE=\"CREATE_CLICK\" BREAK_AFTER_AKTION=\"0\"><TRIGGER_WINDOW_LCLICK>wa"
                   L"</TRIGGER_WINDOW_LCLICK><CREATE_LCLICK>wa</CREATE_LCLICK></GUIMENULINK>"
                   L"<GUIMENULINK><TRIGGER_WINDOW_LCLICK>wa</TRIGGER_WINDOW_LCLICK><CALL_EVENTS>seen</CALL_EVENTS>"
                   L"</GUIMENULINK></GUIMENU><GUIEVENT NAME=\"seen\"/></GUIMENUS>");
    EventLog log;
    log.listen(L"seen");
    click(L"wa");
    EXPECT_EQ(log.calls.size(), 2u) << "the real click and the one synthetic click";
}

TEST_F(MenuFixture, AnActionThatSchedulesItsOwnLinkWaitsForTheNextTick) {
    // Menu M runs "again" on activation; "again" makes M current: a loop through a tiny timer.
    load(kLinkWindows, L"<GUIMENUS ACTIVE_MENU=\"M\"><GUIMENULINK NAME=\"again\" WAITTIMER=\"0.000001\">"
                   L"<ACTIVATE_MENUS>M</ACTIVATE_MENUS></GUIMENULINK>"
                   L"<GUIMENU NAME=\"M\" ON_ACTIVATE_LINK=\"again\"><GUIMENULINKS>again</GUIMENULINKS></GUIMENU>"
                   L"</GUIMENUS>");
    int changes = 0;
    // The counter is connected after load(), so the activation of M while loading is not counted.
    // The pointer must be set before the signal can arrive.
    struct Counter : sigslot::has_slots {
        int* count;
        void changed(GUIMenuN&, GUIMenuN*) { ++*count; }
    } counter;
    counter.count = &changes;
    manager().menuChanged.connect(&counter, &Counter::changed);
    // Each tick runs the timer out and makes M current, which schedules "again" anew. That new
    // action has to wait for the next tick, so three ticks give three changes. If it could use up
    // the rest of the same tick, 0.1 s would hold about 100000 rounds of a microsecond timer.
    tick(0.1, 3);
    EXPECT_EQ(changes, 3);
    // The counter is a local object, so the signal is cut before it goes out of scope.
    manager().menuChanged.disconnect(&counter);
}
