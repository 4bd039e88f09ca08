// The label-editing link: clearing, limits, key types, the caret and its
// blinking, filtered characters and the German layout.
#include "MenuFixture.h"

#include "GUILabel.h"

#include <limits>

using namespace menutest;

namespace {

// Markup for one LABEL window at x 300, left of which the plain windows lie. The text is pasted
// into an attribute as it stands, so it must not hold quotes or other characters that XML
// reserves.
std::wstring label(const std::wstring& name, int y, const std::wstring& text) {
    return window(name, 300, y, L"<LABEL_PARAMS TEXT=\"" + text + L"\"/>", L"LABEL");
}

// "wa" is built without the LABEL type, so a test can name a window that exists but is not a
// label.
const std::wstring kLabels = label(L"name", 0, L"Spieler") + label(L"zweit", 50, L"abcd") + window(L"wa", 0, 0);

}  // namespace

// Fixture for typing into labels: edit() loads a menu with an EDIT_LABEL link, the test then
// presses keys, and text() reads back what the label holds. Call edit() first, since shown() and
// text() look the label up among the loaded windows.
class EditLabel : public MenuFixture {
protected:
    // Menu E holds one EDIT_LABEL link with the given attributes on the label "name" (and more).
    void edit(const std::wstring& attributes, const std::wstring& labels = L"name") {
        // "ok" has priority 10 and takes ENTER, so Return is caught before it can reach the edit
        // link. Menu F is empty and serves as a place to go when a test wants E left and entered
        // again. Several labels are given as one string, parted by spaces.
        load(kLabels, L"<GUIMENUS ACTIVE_MENU=\"E\">"
                      L"<GUIMENU NAME=\"E\" MENU_ID=\"1\"><GUIMENULINK NAME=\"ok\" PRIORITY=\"10\">"
                      L"<TRIGGER_KEYS><TRIGGER_KEYCOMBO>ENTER</TRIGGER_KEYCOMBO></TRIGGER_KEYS>"
                      L"<CALL_EVENTS>ok</CALL_EVENTS></GUIMENULINK>"
                      L"<GUIMENULINK NAME=\"edit\" TYPE=\"EDIT_LABEL\" " + attributes + L"><LABELS>" + labels +
                      L"</LABELS></GUIMENULINK></GUIMENU><GUIMENU NAME=\"F\" MENU_ID=\"2\"/>"
                      L"<GUIEVENT NAME=\"ok\"/></GUIMENUS>");
    }
    // The cast is not checked, so the name must belong to a loaded LABEL window; "wa" will not do.
    GUILabel& shown(const std::wstring& name = L"name") {
        return *dynamic_cast<GUILabel*>(gui().findWindow(name));
    }
    std::wstring text(const std::wstring& name = L"name") { return shown(name).getText(); }
};

TEST_F(EditLabel, FirstClearAndItsReArming) {
    edit(L"FIRST_CLEAR=\"1\" RESET_CLEAR=\"1\"");
    EventLog log;
    log.listen(L"ok");
    // The first key wipes "Spieler" and the second one appends, which gives "ab" and not
    // "Spielerab".
    typeText({kA, kB});
    EXPECT_EQ(text(), L"ab");
    tap(Keys::RETURN);
    EXPECT_EQ(text(), L"ab") << "Return belongs to the breaking link above";
    EXPECT_EQ(log.calls.size(), 1u);

    // Coming back to the menu arms the clear again.
    manager().activateMenu(L"F", 0);
    // RESET_CLEAR arms the clear when E is entered again, so the next "a" replaces "ab"; without
    // it the result would be "aba".
    manager().activateMenu(L"E", 0);
    tap(kA);
    EXPECT_EQ(text(), L"a");
    // So does a text id put in by the program; the caret goes behind it.
    shown().setTextId(L"NAME_PLATZHALTER");
    EXPECT_EQ(shown().getCursorPos(), text().size());
    // "b" replaces the whole text, which shows that setTextId() armed the clear; the "a" after it
    // is appended, which shows that the clear was spent again.
    tap(kB);
    EXPECT_EQ(text(), L"b");
    tap(kA);
    EXPECT_EQ(text(), L"ba");
}

// The counterpart to the test above: the same way through F and back, but without RESET_CLEAR the
// "b" is appended to the "a".
TEST_F(EditLabel, WithoutResetTheClearHappensOnce) {
    edit(L"FIRST_CLEAR=\"1\"");
    tap(kA);
    manager().activateMenu(L"F", 0);
    manager().activateMenu(L"E", 0);
    tap(kB);
    EXPECT_EQ(text(), L"ab");
}

TEST_F(EditLabel, LengthKeyTypesAndFilteredCharacters) {
    struct Case {
        const wchar_t* attributes;
        std::vector<std::vector<unsigned char>> keys;
        const wchar_t* expected;
    };
    // The first row drops the ninth key at MAX_LENGTH 8. In the number row A is refused and the
    // caret steps back between 1 and 2, so 7 lands there: "172". The third row loses everything
    // but the letters, while the fourth types some of the same keys without the filters and keeps
    // them. The last row has no FIRST_CLEAR: "Spieler" gains an "a", and two backspaces leave
    // "Spiele".
    const Case cases[] = {
        {L"FIRST_CLEAR=\"1\" MAX_LENGTH=\"8\"", {{kA}, {kA}, {kA}, {kA}, {kA}, {kA}, {kA}, {kA}, {kB}}, L"aaaaaaaa"},
        {L"FIRST_CLEAR=\"1\" USES_KEYTYPES=\"KT_NUMBER\"", {{kDigit1}, {kA}, {kDigit2}, {Keys::LEFT}, {kDigit7}},
         L"172"},
        {L"FIRST_CLEAR=\"1\" IGNORE_ATT_CHARS=\"1\" IGNORE_PROP_CHARS=\"1\"",
         {{kA}, {Keys::LSHIFT, kDigit2}, {kLess}, {Keys::LSHIFT, kZero}, {Keys::LSHIFT, kLess}, {Keys::RMENU, kLess},
          {kB}},
         L"ab"},
        {L"FIRST_CLEAR=\"1\"", {{Keys::LSHIFT, kDigit2}, {kLess}, {Keys::RMENU, kLess}}, L"\"<|"},
        {L"FIRST_CLEAR=\"1\"", {{kUmlautA}, {Keys::LSHIFT, kUmlautA}}, L"äÄ"},
        {L"", {{kA}, {Keys::BACK}, {Keys::BACK}}, L"Spiele"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.attributes, entry.attributes + wcslen(entry.attributes)));
        // Both sides are emptied because edit() loads windows and menus of the same names for each
        // row, and text or a spent clear must not carry over.
        manager().clear();
        gui().clear();
        edit(entry.attributes);
        for (const auto& held : entry.keys) {
            // The keys of one entry are held together, as Shift with a digit; release() parts them
            // from the next entry.
            type(held);
            release();
        }
        EXPECT_EQ(text(), entry.expected);
    }
}

TEST_F(EditLabel, CaretKeysMoveTheCaretOnlyWhenAllowed) {
    struct Case {
        const wchar_t* attributes;
        const wchar_t* expected;
    };
    // After "ab" and LEFT the caret stands before the "b", so "c" gives "acb"; if LEFT is ignored
    // the result is "abc". Moving is allowed by default, and a hidden caret blocks it even with
    // MANIPULATE_CURSOR set.
    for (const Case& entry : {Case{L"", L"acb"}, Case{L"SHOW_CURSOR=\"1\" MANIPULATE_CURSOR=\"1\"", L"acb"},
                              Case{L"MANIPULATE_CURSOR=\"1\" SHOW_CURSOR=\"0\"", L"abc"}}) {
        manager().clear();
        gui().clear();
        edit(std::wstring(L"FIRST_CLEAR=\"1\" ") + entry.attributes);
        typeText({kA, kB, Keys::LEFT, 0x2E /* c */});
        EXPECT_EQ(text(), entry.expected) << std::string(entry.attributes, entry.attributes + wcslen(entry.attributes));
    }
}

TEST_F(EditLabel, TwoLabelsAreEditedApart) {
    edit(L"", L"name zweit wa fehlt");
    // Each label keeps its own text and caret. "Spieler" becomes "Spielera", two steps left put
    // the caret before "ra", and "b" goes in there; "abcd" becomes "abcda" and then "abcbda". The
    // plain window "wa" and the absent "fehlt" are passed over.
    typeText({kA, Keys::LEFT, Keys::LEFT, kB});
    EXPECT_EQ(text(L"name"), L"Spielebra");
    EXPECT_EQ(text(L"zweit"), L"abcbda");
}

// The loop sleeps while nothing runs: a blinking caret tells when it blinks next.
TEST_F(EditLabel, TheCaretTellsWhenItBlinksNext) {
    constexpr double never = std::numeric_limits<double>::infinity();
    edit(L"SHOW_CURSOR=\"1\" CURSOR_BLINK_FREQ=\"1.0\"");
    EXPECT_DOUBLE_EQ(manager().stillSeconds(), 1.0);
    // 1/16 and 15/16 are exact in binary, so the two ticks add up to exactly one second and reach
    // the first blink; from there the wait is a quarter second.
    tick(0.0625);
    EXPECT_DOUBLE_EQ(manager().stillSeconds(), 0.9375);
    tick(0.9375);
    EXPECT_DOUBLE_EQ(manager().stillSeconds(), 0.25);
    manager().activateMenu(L"F", 0);  // the countdown stands still
    EXPECT_EQ(manager().stillSeconds(), never);
}

TEST_F(EditLabel, CaretBlinksFirstAfterTheFrequencyThenEveryQuarterSecond) {
    edit(L"SHOW_CURSOR=\"1\" CURSOR_BLINK_FREQ=\"1.0\" CURSOR_ON=\"#\" CURSOR_OFF=\"\"");
    GUILabel& label = shown();
    // Holds the numbers of the steps after which the caret's character had changed, so the whole
    // rhythm is checked in one comparison.
    std::vector<int> changes;
    wchar_t last = label.getCursorChar();
    for (int step = 1; step <= 24; ++step) {
        tick(0.0625);
        if (label.getCursorChar() != last) changes.push_back(step);
        last = label.getCursorChar();
    }
    // 1/16 s steps: first at 1.0 s, then 1.25, 1.5
    EXPECT_EQ(changes, (std::vector<int>{16, 20, 24}));
    // Three changes between two characters end on the opposite of the start: the caret begins
    // blank and now shows "#".
    EXPECT_TRUE(label.isCursorVisible());
    EXPECT_EQ(label.getCursorChar(), L'#');

    // While the menu is off the countdown stands still.
    manager().activateMenu(L"F", 0);
    // 20 steps are 1.25 s, time for five blinks if the countdown were still running.
    for (int step = 0; step < 20; ++step) tick(0.0625);
    EXPECT_EQ(label.getCursorChar(), L'#');
    // The empty CURSOR_OFF keeps the blank default.
    manager().activateMenu(L"E", 0);
    // One more quarter second in E brings the next change, from "#" to the off character.
    tick(0.25);
    EXPECT_EQ(label.getCursorChar(), L' ');
}
