// Keyboard layouts over the generated system keyboards: the layout file,
// key lookups, modifier columns and text editing with typed keys.
#include "InputStates.h"
#include "KeyNames.h"
#include "Logger.h"
#include "SystemKeyboard.h"
#include "TastaturLayout.h"
#include "TextInputEdit.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Velkor;

namespace {

// kY and kZ go by the key's place on a US keyboard, so with the German system keyboard kY (0x15)
// types z and kZ (0x2C) types y.
constexpr unsigned char kQ = 0x10, kY = 0x15, kZ = 0x2C, kA = 0x1E, kUmlautA = 0x28, kDeadCircumflex = 0x0D,
                        kDigit1 = 0x02, kLess = 0x56, kSpace = 0x39, kF1 = 0x3B;

class LayoutTest : public ::testing::Test {
protected:
    // The generated keys depend on the system keyboard, so each test starts from the German one
    // and an empty manager. TearDown restores both, since a test may have switched to the US
    // keyboard.
    void SetUp() override {
        Logger::instance().setQuiet(true);
        platform::setSystemKeyboard("de");
        TastaturLayoutManager::instance().clear();
    }
    void TearDown() override {
        TastaturLayoutManager::instance().clear();
        platform::setSystemKeyboard("de");
        Logger::instance().setQuiet(false);
    }
    // Loads a layout file's text; the active layout.
    TastaturLayout* load(const std::wstring& text) {
        XMLNode root;
        // With 1 as the last argument the text itself is parsed; a load from a file passes 0 and
        // the path. The check is EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(loadXMLNode(root, text, 1));
        TastaturLayoutManager::instance().loadLayouts(root);
        return TastaturLayoutManager::instance().getActiveLayout();
    }
    // Holds the given keys in a key state.
    void hold(std::initializer_list<unsigned char> keys) {
        // 0x80 is the bit that marks a key as down. The call only adds keys, so tests zero the
        // table before they hold a different set.
        for (unsigned char key : keys) state.keys[key] = 0x80;
    }
    KeyState state;
};

TEST_F(LayoutTest, GermanSystemKeyboardTypesWhatTheKeysShow) {
    // The layout has no KEY entries, so every character, type and name checked below comes from
    // the system keyboard.
    TastaturLayout* layout = load(L"<L><TASTATUR_LAYOUT NAME=\"Deutsch\"/></L>");
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getName(), L"Deutsch");
    // One key with the modifiers held beside it. The type is checked even where no character is
    // typed, because the two lookups answer separately.
    struct Typed {
        unsigned char key;
        std::initializer_list<unsigned char> modifiers;
        wchar_t expected; // 0: none
        int type;
    };
    const Typed typed[] = {
        {kY, {}, L'z', KT_LETTER},
        {kY, {Keys::LSHIFT}, L'Z', KT_LETTER},
        {kZ, {}, L'y', KT_LETTER},
        {kUmlautA, {}, L'ä', KT_LETTER},
        {kQ, {Keys::RMENU}, L'@', KT_SATZ},
        {kQ, {Keys::RSHIFT, Keys::RMENU}, L'Q', KT_LETTER}, // Shift wins over AltGr
        {kDigit1, {}, L'1', KT_NUMBER},
        {kDigit1, {Keys::LSHIFT}, L'!', KT_SATZ},
        {kLess, {Keys::RMENU}, L'|', KT_SATZ},
        {kSpace, {}, L' ', KT_SONDER},
        {kDeadCircumflex, {}, 0, KT_REST}, // a dead key types nothing
        {Keys::BACK, {}, L'\b', KT_STEUER},
        {Keys::LEFT, {}, 0, KT_STEUER},
        {kF1, {}, 0, KT_STEUER},
        {Keys::INSERT, {}, 0, KT_REST},
    };
    for (const Typed& entry : typed) {
        // Modifiers of the previous row must not carry over, as a leftover Shift would change the
        // character.
        std::memset(state.keys, 0, sizeof state.keys);
        hold(entry.modifiers);
        // No row expects this character, so finding it afterwards proves that a failed lookup did
        // not write to its output.
        wchar_t character = L'#';
        EXPECT_EQ(layout->getKeyChar(entry.key, character, &state), entry.expected != 0) << int(entry.key);
        EXPECT_EQ(character, entry.expected ? entry.expected : L'#') << int(entry.key); // unchanged on false
        // The type follows the modifiers and not just the key: the digit key is KT_NUMBER alone
        // and KT_SATZ with Shift.
        EXPECT_EQ(layout->getKeyType(entry.key, &state), entry.type) << int(entry.key);
    }
    // names: the key that types z answers to "DIK_Z" before DIK_Z itself
    EXPECT_EQ(layout->keyNames[kY][6], L"DIK_Y");
    // Slot 6 holds the key's own code name, slot 7 a DIK_ name made from the character it types,
    // and slot 0 the name shown. For 0x15 these are DIK_Y, DIK_Z and Z.
    EXPECT_EQ(layout->keyNames[kY][7], L"DIK_Z");
    EXPECT_EQ(layout->keyNames[kY][0], L"Z");
    unsigned char key = 0;
    EXPECT_TRUE(layout->findKeyByName(L"DIK_Z", key));
    EXPECT_EQ(key, kY);
    EXPECT_TRUE(layout->findKeyByName(L"Bild_Hoch", key));
    EXPECT_EQ(key, Keys::PGUP);
    EXPECT_TRUE(layout->findKeyByName(L"Strg", key));
    EXPECT_EQ(key, Keys::LCONTROL);
    EXPECT_EQ(layout->keyNames[kUmlautA][7], L"DIK_ä"); // upper-casing leaves non-ASCII alone
    // The search covers the AltGr characters too, but returns only the key and not the modifier it
    // needs.
    EXPECT_TRUE(layout->findKeyByChar(L'@', key));
    EXPECT_EQ(key, kQ);
    // A start value other than 0 shows that a failed search leaves the output alone.
    key = 7;
    EXPECT_FALSE(layout->findKeyByName(L"nope", key));
    EXPECT_EQ(key, 7);
    const std::wstring typeable = layout->collectTypeableChars();
    EXPECT_NE(typeable.find(L'ß'), std::wstring::npos);
    // Characters reached only with AltGr belong to the set. Backspace does not, although
    // getKeyChar yields it as a character.
    EXPECT_NE(typeable.find(L'€'), std::wstring::npos);
    EXPECT_EQ(typeable.find(L'\b'), std::wstring::npos);
}

TEST_F(LayoutTest, UsSystemKeyboardAndTheFileOverridingKeysAndNames) {
    platform::setSystemKeyboard("us");
    // The file replaces single values over the generated US keyboard. In child elements the value
    // stands between "| and |", so "|*|" means one asterisk.
    TastaturLayout* layout = load(LR"(<LAYOUTS>
<TASTATUR_LAYOUT NAME="US">
  <KEY KEY_NAME="DIK_A" CHAR_NORMAL="x" CHAR_SHIFT="" STRING="Taste A" KEY_TYPE="KT_SONDER">
    <CHAR_ALTGR KEY_TYPE="KT_SATZ">"|*|"</CHAR_ALTGR>
    <STRING>"|Aa|"</STRING>
  </KEY>
  <KEY KEY_NAME="DIK_Q" KEY_TYPE="KT_STEUER"/>
  <KEY KEY_NAME="DIK_UNKNOWN" CHAR_NORMAL="%"/>
  <MOUSE_AXIS AXIS_NAME="W+" STRING="Rad hoch"/>
  <MOUSE_AXIS AXIS_NAME="Q" STRING="fällt auf X-"/>
  <JOY_AXIS AXIS_NAME="Y2" STRING="Drehung Y"/>
  <JOY_BUTTON BUTTON_NAME="JOY_12" STRING="Knopf 12"/>
  <JOY_BUTTON BUTTON_NAME="JOY_64" STRING="fällt auf 0"/>
  <MOUSE_BUTTON BUTTON_NAME="MB_1" STRING="Rechts"/>
</TASTATUR_LAYOUT></LAYOUTS>)");
    ASSERT_NE(layout, nullptr);
    wchar_t character = 0;
    // This key is not in the file and keeps what the system keyboard gives it.
    EXPECT_TRUE(layout->getKeyChar(kY, character, nullptr));
    EXPECT_EQ(character, L'y');
    EXPECT_TRUE(layout->getKeyChar(kA, character, nullptr));
    EXPECT_EQ(character, L'x');
    hold({Keys::LSHIFT});
    EXPECT_FALSE(layout->getKeyChar(kA, character, &state)); // an empty value gives none
    // Shift is let go first because it wins over AltGr, and the AltGr column would not be reached.
    std::memset(state.keys, 0, sizeof state.keys);
    hold({Keys::RMENU});
    EXPECT_TRUE(layout->getKeyChar(kA, character, &state));
    EXPECT_EQ(character, L'*');
    // The KEY_TYPE of the child belongs to the AltGr column alone; without modifiers the type of
    // the KEY element counts, as the next line shows.
    EXPECT_EQ(layout->getKeyType(kA, &state), KT_SATZ);
    EXPECT_EQ(layout->getKeyType(kA, nullptr), KT_SONDER);
    EXPECT_EQ(layout->keyNames[kA][0], L"Aa"); // the child wins over the attribute
    // An entry with only a type changes the type, here from a letter to a control key.
    EXPECT_EQ(layout->getKeyType(kQ, nullptr), KT_STEUER);
    EXPECT_EQ(layout->chars[0][0], L'%'); // unknown key names select key 0
    EXPECT_EQ(layout->mouseAxisNames[ACHSE_WHEEL_POS], L"Rad hoch");
    // An unknown axis name falls back to index 0, so its text lands on the first axis.
    EXPECT_EQ(layout->mouseAxisNames[0], L"fällt auf X-");
    EXPECT_EQ(layout->joyAxisNames[ACHSE_RY], L"Drehung Y");
    // The number after JOY_ is the index itself. JOY_64 is not accepted as one and ends up at
    // button 0.
    EXPECT_EQ(layout->joyButtonNames[12], L"Knopf 12");
    EXPECT_EQ(layout->joyButtonNames[0], L"fällt auf 0");
    // Mouse buttons count from 0, so MB_1 is the right one.
    EXPECT_EQ(layout->mouseButtonNames[MB_RIGHT], L"Rechts");
}

TEST_F(LayoutTest, ActiveLayoutIsTheFirstOrTheLastOfTheNamedOnes) {
    // Keeps the layout before and after each change, which shows how often the active one moved
    // and not just where it ended.
    struct Recorder : sigslot::has_slots {
        std::vector<std::pair<TastaturLayout*, TastaturLayout*>> changes;
        void changed(TastaturLayout* before, TastaturLayout* after) { changes.emplace_back(before, after); }
    } recorder;
    TastaturLayoutManager& manager = TastaturLayoutManager::instance();
    manager.onActiveLayoutChanged.connect(&recorder, &Recorder::changed);
    load(L"<L ACTIVE_LAYOUT=\"B\"><TASTATUR_LAYOUT NAME=\"A\"/><TASTATUR_LAYOUT NAME=\"B\"/>"
         L"<TASTATUR_LAYOUT NAME=\"B\"/></L>");
    ASSERT_EQ(manager.layouts().size(), 3u);
    // Two layouts carry the requested name, and the later one, index 2, is active.
    EXPECT_EQ(manager.getActiveLayout(), manager.layouts()[2]);
    // Three layouts are loaded but only two changes arrive: one from no layout at all and one to
    // the last B. The layouts do not each become active in turn.
    ASSERT_EQ(recorder.changes.size(), 2u);
    EXPECT_EQ(recorder.changes[0].first, nullptr);
    EXPECT_EQ(recorder.changes[1].second, manager.layouts()[2]);
    manager.clear();
    load(L"<L ACTIVE_LAYOUT=\"C\"><TASTATUR_LAYOUT NAME=\"A\"/><TASTATUR_LAYOUT NAME=\"B\"/></L>");
    // No layout is called C, so the first one is active.
    EXPECT_EQ(manager.getActiveLayout()->getName(), L"A");
    manager.clear();
    load(L"<L><KEY/></L>");
    // Without a layout element nothing can become active, so callers must be ready for null.
    EXPECT_EQ(manager.getActiveLayout(), nullptr);
    // The manager outlives the recorder, and TearDown clears it once more, so the slot is removed
    // while the recorder still exists.
    manager.onActiveLayoutChanged.disconnect(&recorder);
}

TEST_F(LayoutTest, EditingTextWithTypedKeys) {
    // The file retypes three keys: X becomes a control key although it types a character,
    // Backspace gets its own type, and B loses its meaning. The cases below show that the type,
    // not the character alone, decides what a key does to the text.
    TastaturLayout* layout =
        load(L"<L><TASTATUR_LAYOUT NAME=\"D\"><KEY KEY_NAME=\"DIK_X\" KEY_TYPE=\"KT_STEUER\"/>"
             L"<KEY KEY_NAME=\"DIK_BACK\" KEY_TYPE=\"KT_BACKSPACE\"/><KEY KEY_NAME=\"DIK_B\" KEY_TYPE=\"KT_REST\"/>"
             L"</TASTATUR_LAYOUT></L>");
    ASSERT_NE(layout, nullptr);
    constexpr unsigned char kX = 0x2D, kB = 0x30, kDigit0 = 0x0B, kBar = kLess;
    struct Case {
        const char* what;
        // The text before the caret; tail is the text after it.
        const wchar_t* head;
        const wchar_t* tail;
        // Counts head and tail together: 2 + 2 characters at a limit of 4 leave no room for
        // another.
        unsigned maxLength;
        bool caretMoves;
        unsigned char key;
        std::initializer_list<unsigned char> modifiers;
        // The two filters are independent: the first drops characters such as < and the double
        // quote, the second only the bar, which still passes when just the first is set.
        bool filterMarkup, filterBar;
        // Tells whether the key was used, which is not the same as a changed text: a filtered
        // character counts as consumed but inserts nothing. In every row where it is false, the
        // text stays as it was.
        bool consumed;
        const wchar_t* headAfter;
        const wchar_t* tailAfter;
    };
    // Rows to note: Delete works even when the caret may not move, while Left is then refused.
    // Return inserts a line break and counts against the limit, so one character on each side with
    // a limit of 2 refuses it. The quote is Shift with the 2 key, the one after kDigit1.
    const Case cases[] = {
        {"letter", L"ab", L"cd", 10, true, kY, {}, false, false, true, L"abz", L"cd"},
        {"shifted letter", L"", L"", 10, true, kY, {Keys::LSHIFT}, false, false, true, L"Z", L""},
        {"at the limit", L"ab", L"cd", 4, true, kY, {}, false, false, false, L"ab", L"cd"},
        {"over the limit", L"abc", L"de", 4, true, kY, {}, false, false, false, L"abc", L"de"},
        {"dead key", L"a", L"", 10, true, kDeadCircumflex, {}, false, false, false, L"a", L""},
        {"markup filtered", L"a", L"", 10, true, kLess, {}, true, false, true, L"a", L""},
        {"markup allowed", L"a", L"", 10, true, kLess, {}, false, false, true, L"a<", L""},
        {"quote filtered", L"a", L"", 10, true, kDigit1 + 1, {Keys::LSHIFT}, true, false, true, L"a", L""},
        {"bar filtered", L"a", L"", 10, true, kBar, {Keys::RMENU}, false, true, true, L"a", L""},
        {"bar allowed", L"a", L"", 10, true, kBar, {Keys::RMENU}, true, false, true, L"a|", L""},
        {"control type inserts nothing", L"a", L"", 10, true, kX, {}, false, false, false, L"a", L""},
        {"no meaning", L"a", L"", 10, true, kB, {}, false, false, false, L"a", L""},
        {"backspace type", L"ab", L"c", 10, true, Keys::BACK, {}, false, false, true, L"a", L"c"},
        {"backspace at start", L"", L"c", 10, true, Keys::BACK, {}, false, false, false, L"", L"c"},
        {"delete", L"a", L"bc", 10, false, Keys::DELETE_KEY, {}, false, false, true, L"a", L"c"},
        {"delete at end", L"a", L"", 10, true, Keys::DELETE_KEY, {}, false, false, false, L"a", L""},
        {"left", L"ab", L"c", 10, true, Keys::LEFT, {}, false, false, true, L"a", L"bc"},
        {"left, caret fixed", L"ab", L"c", 10, false, Keys::LEFT, {}, false, false, false, L"ab", L"c"},
        {"home", L"ab", L"c", 10, true, Keys::HOME, {}, false, false, true, L"", L"abc"},
        {"right", L"a", L"bc", 10, true, Keys::RIGHT, {}, false, false, true, L"ab", L"c"},
        {"end", L"a", L"bc", 10, true, Keys::END, {}, false, false, true, L"abc", L""},
        {"end at end", L"abc", L"", 10, true, Keys::END, {}, false, false, false, L"abc", L""},
        {"return", L"a", L"b", 10, true, Keys::RETURN, {}, false, false, true, L"a\n", L"b"},
        {"return at the limit", L"a", L"b", 2, true, Keys::RETURN, {}, false, false, false, L"a", L"b"},
        {"digit", L"", L"", 1, true, kDigit0, {}, false, false, true, L"0", L""},
        {"other control key", L"a", L"", 10, true, Keys::PGUP, {}, false, false, false, L"a", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(state.keys, 0, sizeof state.keys);
        hold(c.modifiers);
        // The constructor gets the joined text and the length of head as caret, so it must split
        // the text back into the same two parts before the key is applied.
        TextInputEdit edit(std::wstring(c.head) + c.tail, L'_', static_cast<unsigned>(wcslen(c.head)), c.maxLength,
                           c.caretMoves);
        EXPECT_EQ(layout->editTextWithKey(edit, c.key, &state, c.filterMarkup, c.filterBar), c.consumed);
        EXPECT_EQ(edit.head, c.headAfter);
        EXPECT_EQ(edit.tail, c.tailAfter);
    }
}

TEST(TextInputEdit, CaretSplitsTheText) {
    struct Case {
        unsigned caret;
        const wchar_t* head;
        const wchar_t* tail;
    };
    // A caret past the end is cut to the length of the text: 0xFFFFFFFF puts all five characters
    // in head and leaves tail empty.
    const Case cases[] = {{0, L"", L"Rommé"}, {2, L"Ro", L"mmé"}, {4, L"Romm", L"é"}, {5, L"Rommé", L""},
                          {0xFFFFFFFFu, L"Rommé", L""}};
    for (const Case& c : cases) {
        TextInputEdit edit(L"Rommé", L'|', c.caret, 20, true);
        EXPECT_EQ(edit.head, c.head);
        EXPECT_EQ(edit.tail, c.tail);
        EXPECT_EQ(edit.composeText(false), L"Rommé");
        // The caret character appears only in the composed text and is never part of head or tail.
        EXPECT_EQ(edit.composeText(true), std::wstring(c.head) + L"|" + c.tail);
        // Reports the caret really in use, so the oversized one reads back as 5.
        EXPECT_EQ(edit.caretPosition(), wcslen(c.head));
    }
}

TEST(KeyTypes, NamesAndUnknownNames) {
    struct Case {
        const wchar_t* name;
        int flag;
    };
    // Each type is a single bit and the KT_ prefix may be left out. Names are matched by exact
    // case, so kt_letter is unknown and gives 32, the same value as REST.
    const Case cases[] = {{L"KT_LETTER", 1}, {L"NUMBER", 2}, {L"KT_SATZ", 4}, {L"SONDER", 8}, {L"KT_STEUER", 16},
                          {L"REST", 32},     {L"KT_BACKSPACE", 64}, {L"DEL", 128}, {L"kt_letter", 32}, {L"", 32}};
    for (const Case& c : cases) EXPECT_EQ(parseKeyType(c.name), c.flag) << std::string(c.name, c.name + wcslen(c.name));
}

} // namespace
