/*
 * Holds keyboard layouts and applies typed keys to a text. A layout first fills its tables from
 * the system keyboard, then lets the XML elements overwrite single entries. The held modifiers
 * pick one of three columns, and character and key type are both read from that column. Editing
 * asks for the type first and fetches the character only for keys that insert one. The manager
 * owns a reference to each loaded layout, keeps one active and signals each activation.
 */
#include "TastaturLayout.h"

#include "InputStates.h"
#include "KeyNames.h"
#include "SystemKeyboard.h"
#include "TextInputEdit.h"
#include "XMLNode.h"

#include <cstdio>

namespace Velkor {

namespace {

// Keys that are control keys even where they type nothing: Backspace, Caps
// Lock, Escape, the page and arrow keys (the keypad's too), Delete, F1-F12
// and the modifiers.
bool isControlKey(unsigned char code) {
    // Keys not listed here, such as Enter (0x1C), Tab (0x0F) or Insert (0xD2), count as control
    // keys only if the system classes their character so.
    switch (code) {
    case 0x0E: case 0x3A: case 0x01: case 0xC9: case 0xD1: case 0xCF: case 0xC7: case 0xCB: case 0xC8:
    case 0xCD: case 0xD0: case 0xD3: case 0x57: case 0x58: case 0x2A: case 0x36: case 0x1D: case 0x9D:
    case 0x38: case 0xB8: case 0x47: case 0x48: case 0x49: case 0x4B: case 0x4D: case 0x4F: case 0x50:
    case 0x51: case 0x53: return true;
    // The function keys F1 to F10 have consecutive codes, 0x3B to 0x44; F11 and F12 lie apart and
    // are listed above.
    default: return code >= 0x3B && code <= 0x44;
    }
}

// Asked only for cells that type a character. A class without a case of its own takes the
// fallback, which is control or no meaning depending on the key.
int typeOfClass(platform::KeyClass keyClass, int fallback) {
    switch (keyClass) {
    case platform::KeyClass::Letter: return KT_LETTER;
    case platform::KeyClass::Digit: return KT_NUMBER;
    case platform::KeyClass::Punctuation: return KT_SATZ;
    case platform::KeyClass::Control: return KT_STEUER;
    case platform::KeyClass::Other: return KT_SONDER;
    default: return fallback;
    }
}

// Upper-casing as the C locale does it: ASCII letters only.
wchar_t upperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

// Up to five names for one key. A null entry leaves the slot with the name made from the key's
// character.
struct NamedKey {
    unsigned char code;
    const wchar_t* names[5];
};

// Left and right keys share some names. "Shift" stands at 0x2A and 0x36, and findKeyByName, which
// scans upwards, returns 0x2A.
constexpr NamedKey kBuiltInNames[] = {
    {0x01, {L"ESCAPE", L"ESC", L"Escape", nullptr, nullptr}},
    {0x0E, {L"BACKSPACE", L"Backspace", nullptr, nullptr, nullptr}},
    {0x0F, {L"TABULATOR", L"TAB", nullptr, nullptr, nullptr}},
    {0x1C, {L"ENTER", L"Enter", nullptr, nullptr, nullptr}},
    {0x1D, {L"LCONTROL", L"L CRTL", L"L Strg", L"CRTL", L"Strg"}},
    {0x2A, {L"LSHIFT", L"L Shift", L"Shift", nullptr, nullptr}},
    {0x36, {L"RSHIFT", L"R Shift", L"Shift", nullptr, nullptr}},
    {0x38, {L"LMENU", L"L ALT", L"L Alt", L"ALT", L"Alt"}},
    {0x39, {L"SPACE", L"SPC", nullptr, nullptr, nullptr}},
    {0x3A, {L"CAPSLOCK", L"CAPS", L"Caps", nullptr, nullptr}},
    {0x9D, {L"RCONTROL", L"R CRTL", L"R Strg", L"CRTL", L"Strg"}},
    {0xB8, {L"RMENU", L"R ALT", L"R Alt", L"ALT GR", L"Alt Gr"}},
    {0xC8, {L"UP", L"Up", L"Hoch", nullptr, nullptr}},
    {0xC9, {L"PGUP", L"Page Up", L"Bild_Hoch", nullptr, nullptr}},
    {0xCB, {L"LEFT", L"Left", L"Links", nullptr, nullptr}},
    {0xCD, {L"RIGHT", L"Right", L"Rechts", nullptr, nullptr}},
    {0xD0, {L"DOWN", L"Down", L"Runter", nullptr, nullptr}},
    {0xD1, {L"PGDN", L"Page Down", L"Bild_Runter", nullptr, nullptr}},
    {0xD2, {L"INSERT", L"INS", L"Insert", nullptr, nullptr}},
    {0xD3, {L"DELETE", L"DEL", L"Delete", nullptr, nullptr}},
};

// The position in this list is the VelkorAchse value, so both must keep the same order: "X2" is at
// 11, which is ACHSE_RX, and "W" at 20, which is ACHSE_WHEEL.
constexpr const wchar_t* kAxisNames[21] = {L"X-",  L"X+",  L"X",  L"Y-",  L"Y+",  L"Y",  L"Z-",
                                           L"Z+",  L"Z",   L"X2-", L"X2+", L"X2", L"Y2-", L"Y2+",
                                           L"Y2",  L"Z2-", L"Z2+", L"Z2", L"W-",  L"W+",  L"W"};

// A missing or unknown axis name yields 0, the code of "X-".
int axisCode(const XMLNode& element) {
    const XMLAttribute* name = element.findAttribute(L"AXIS_NAME");
    if (!name) return 0;
    for (int code = 0; code < 21; ++code)
        if (name->value == kAxisNames[code]) return code;
    return 0;
}

// "<prefix><n>" with n in 0..count-1, else 0.
int numberedName(const XMLNode& element, const wchar_t* prefix, int count) {
    const XMLAttribute* name = element.findAttribute(L"BUTTON_NAME");
    if (!name) return 0;
    // Compares whole strings, so "JOY_7" gives 7 while "JOY_07" matches nothing.
    for (int index = 0; index < count; ++index)
        if (name->value == prefix + std::to_wstring(index)) return index;
    return 0;
}

// Without a STRING attribute the old name stays; an empty one clears it.
void takeString(const XMLNode& element, std::wstring& target) {
    if (const XMLAttribute* text = element.findAttribute(L"STRING")) target = text->value;
}

// 0 marks a cell that types nothing, so an empty value in the layout file takes the character away
// from the key.
wchar_t firstChar(const std::wstring& value) { return value.empty() ? 0 : value[0]; }

// The order is that of the second index of chars and keyTypes, and of the result of column().
const wchar_t* const kColumns[3] = {L"CHAR_NORMAL", L"CHAR_SHIFT", L"CHAR_ALTGR"};

} // namespace

TastaturLayout::TastaturLayout(const XMLNode& element) : NamedObject(element) {
    // Must come first: it gives chars and keyTypes their first values and clears the mouse and
    // joystick names, so a later call would wipe what the elements set.
    buildFromSystem();
    // Axes and buttons first, each group in document order, then the keys.
    for (const XMLNode* child : element.children)
        if (child->name == L"MOUSE_AXIS") takeString(*child, mouseAxisNames[axisCode(*child)]);
    for (const XMLNode* child : element.children)
        if (child->name == L"JOY_AXIS") takeString(*child, joyAxisNames[axisCode(*child)]);
    for (const XMLNode* child : element.children)
        if (child->name == L"JOY_BUTTON") takeString(*child, joyButtonNames[numberedName(*child, L"JOY_", 64)]);
    for (const XMLNode* child : element.children)
        if (child->name == L"MOUSE_BUTTON") takeString(*child, mouseButtonNames[numberedName(*child, L"MB_", 8)]);
    for (const XMLNode* child : element.children)
        if (child->name == L"KEY") applyKey(*child);
}

void TastaturLayout::buildFromSystem() {
    const platform::SystemKeyboard& keyboard = platform::systemKeyboard();
    for (int code = 0; code < 256; ++code) {
        const unsigned char key = static_cast<unsigned char>(code);
        // Used for cells without a character and for classes typeOfClass does not know.
        const int fallback = isControlKey(key) ? KT_STEUER : KT_REST;
        for (int c = 0; c < 3; ++c) {
            chars[code][c] = keyboard.chars[code][c];
            keyTypes[code][c] = chars[code][c] ? typeOfClass(keyboard.classes[code][c], fallback) : fallback;
        }
        const wchar_t upper = upperAscii(chars[code][0]);
        for (std::wstring& name : keyNames[code]) name.assign(1, upper);
        keyNames[code][6] = dikCodeToName(key);
        // Slot 6 names the key by its code, slot 7 by its character. If code 0x15 types z, its
        // slots hold "DIK_Y" and "DIK_Z", and findKeyByName("DIK_Z") returns 0x15 before it
        // reaches 0x2C.
        keyNames[code][7] = upper ? std::wstring(L"DIK_") + upper : std::wstring(L"DIK_");
    }
    // Runs after the loop above because it replaces names set there. Only slots 0 to 4 are
    // touched, so the two "DIK_" names survive.
    for (const NamedKey& named : kBuiltInNames)
        for (int slot = 0; slot < 5; ++slot)
            if (named.names[slot]) keyNames[named.code][slot] = named.names[slot];
    for (std::wstring& name : mouseButtonNames) name.clear();
    for (std::wstring& name : mouseAxisNames) name.clear();
    for (std::wstring& name : joyButtonNames) name.clear();
    for (std::wstring& name : joyAxisNames) name.clear();
}

// Attributes are applied before child elements, so where both give a value the child wins. What
// the element does not mention keeps its value from the system keyboard.
void TastaturLayout::applyKey(const XMLNode& element) {
    const XMLAttribute* keyName = element.findAttribute(L"KEY_NAME");
    const unsigned char key = keyName ? dikNameToCode(keyName->value) : 0;
    if (keyName)
        for (int slot = 1; slot < 8; ++slot)
            if (keyNames[key][slot].empty()) keyNames[key][slot] = keyName->value;
    for (int c = 0; c < 3; ++c)
        if (const XMLAttribute* value = element.findAttribute(kColumns[c])) chars[key][c] = firstChar(value->value);
    takeString(element, keyNames[key][0]);
    // The attribute sets the type for all three columns; a child element can then change one.
    // "LETTER" here and "SONDER" in a CHAR_ALTGR child gives 1, 1, 8.
    if (const XMLAttribute* type = element.findAttribute(L"KEY_TYPE")) {
        const int flag = parseKeyType(type->value);
        for (int c = 0; c < 3; ++c) keyTypes[key][c] = flag;
    }
    for (int c = 0; c < 3; ++c)
        for (const XMLNode* child : element.children) {
            if (child->name != kColumns[c]) continue;
            // A column element without text can still set the type; the character then stays as it
            // was.
            if (const XMLProperty* text = child->getProperty(0)) chars[key][c] = firstChar(text->value);
            if (const XMLAttribute* type = child->findAttribute(L"KEY_TYPE")) keyTypes[key][c] = parseKeyType(type->value);
        }
    for (const XMLNode* child : element.children)
        if (child->name == L"STRING")
            if (const XMLProperty* text = child->getProperty(0)) keyNames[key][0] = text->value;
}

// Shift is tested first, so Shift together with AltGr gives column 1. Left Alt and Ctrl select no
// column, and without a state the plain one is used.
int TastaturLayout::column(const KeyState* state) {
    if (!state) return 0;
    if (state->isKeyDown(Keys::LSHIFT, true) || state->isKeyDown(Keys::RSHIFT, true)) return 1;
    if (state->isKeyDown(Keys::RMENU, true)) return 2;
    return 0;
}

// The lowest code holding the name in any slot wins. When nothing matches, key is left untouched.
bool TastaturLayout::findKeyByName(const std::wstring& name, unsigned char& key) const {
    for (int code = 0; code < 256; ++code)
        for (const std::wstring& slot : keyNames[code])
            if (slot == name) {
                key = static_cast<unsigned char>(code);
                return true;
            }
    return false;
}

// Searches by code, then by column: if 0x02 and 0x4F both type '1', the result is 0x02. Searching
// for character 0 finds the first cell that types nothing.
bool TastaturLayout::findKeyByChar(wchar_t character, unsigned char& key) const {
    for (int code = 0; code < 256; ++code)
        for (int c = 0; c < 3; ++c)
            if (chars[code][c] == character) {
                key = static_cast<unsigned char>(code);
                return true;
            }
    return false;
}

// On false the caller's character is unchanged, so the result must be tested first.
bool TastaturLayout::getKeyChar(const unsigned char& key, wchar_t& character, const KeyState* state) const {
    const wchar_t found = chars[key][column(state)];
    if (!found) return false;
    character = found;
    return true;
}

int TastaturLayout::getKeyType(const unsigned char& key, const KeyState* state) const {
    return keyTypes[key][column(state)];
}

// A character typed by several cells appears once for each of them, in order of code and column.
std::wstring TastaturLayout::collectTypeableChars() const {
    std::wstring typeable;
    for (int code = 0; code < 256; ++code)
        for (int c = 0; c < 3; ++c)
            if (chars[code][c] && keyTypes[code][c] != KT_STEUER && keyTypes[code][c] != KT_REST)
                typeable.push_back(chars[code][c]);
    return typeable;
}

bool TastaturLayout::editTextWithKey(TextInputEdit& edit, const unsigned char& key, const KeyState* state,
                                     bool filterMarkupChars, bool filterBar) const {
    // A text already at (or, from a caller, past) its limit takes nothing more.
    const bool full = edit.head.size() + edit.tail.size() >= edit.maxLength;
    // The limit blocks only insertions. Deleting and moving the caret still work on a full text.
    switch (getKeyType(key, state)) {
    case KT_STEUER:
        if (key == Keys::BACK && !edit.head.empty()) {
            edit.head.pop_back();
        } else if (key == Keys::DELETE_KEY && !edit.tail.empty()) {
            edit.tail.erase(0, 1);
        } else if (key == Keys::LEFT && !edit.head.empty() && edit.caretMoves) {
            // One character crosses the caret: "ab" and "cd" become "a" and "bcd". The text as a
            // whole stays the same.
            edit.tail.insert(edit.tail.begin(), edit.head.back());
            edit.head.pop_back();
        } else if (key == Keys::HOME && !edit.head.empty() && edit.caretMoves) {
            edit.tail = edit.head + edit.tail;
            edit.head.clear();
        } else if (key == Keys::RIGHT && !edit.tail.empty() && edit.caretMoves) {
            edit.head.push_back(edit.tail.front());
            edit.tail.erase(0, 1);
        } else if (key == Keys::END && !edit.tail.empty() && edit.caretMoves) {
            edit.head += edit.tail;
            edit.tail.clear();
        } else if (key == Keys::RETURN && !full) {
            edit.head.push_back(L'\n');
        } else {
            // Reached by other control keys and by those above whose condition fails, such as Left
            // at the start of the text; the caller learns that the key was not used.
            return false;
        }
        return true;
    // The system keyboard never yields this type; it comes only from a KEY_TYPE in the layout
    // file.
    case KT_BACKSPACE:
        if (key != Keys::BACK || edit.head.empty()) return false;
        edit.head.pop_back();
        return true;
    case KT_REST: return false;
    default: {
        if (full) return false;
        wchar_t character = 0;
        if (!getKeyChar(key, character, state)) return false;
        const bool markup = character == L'"' || character == L'<' || character == L'=' || character == L'>';
        // A filtered character counts as taken although the text does not change.
        if ((filterMarkupChars && markup) || (filterBar && character == L'|')) return true;
        // Appending to head inserts at the caret and moves the caret behind the new character.
        edit.head.push_back(character);
        return true;
    }
    }
}

TastaturLayoutManager& TastaturLayoutManager::instance() {
    static TastaturLayoutManager manager;
    return manager;
}

TastaturLayoutManager::~TastaturLayoutManager() { clear(); }

// Gives up the manager's reference to each layout. No signal is sent, and getActiveLayout()
// returns null afterwards.
void TastaturLayoutManager::clear() {
    for (TastaturLayout* layout : layouts_) layout->decRefCount();
    layouts_.clear();
    active_ = nullptr;
}

// The new layout is stored before the signal, so listeners that call getActiveLayout() already see
// it. The previous one is null at the first activation.
void TastaturLayoutManager::activate(TastaturLayout* layout) {
    TastaturLayout* previous = active_;
    active_ = layout;
    onActiveLayoutChanged.emit(previous, layout);
}

void TastaturLayoutManager::loadLayouts(const XMLNode& root) {
    for (const XMLNode* child : root.children) {
        if (child->name != L"TASTATUR_LAYOUT") continue;
        layouts_.push_back(new TastaturLayout(*child));
        // The first layout is activated at once, so one is active even when ACTIVE_LAYOUT is
        // missing or unknown. If it names a known layout, the signal fires a second time.
        if (layouts_.size() == 1) activate(layouts_.front());
    }
    if (const XMLAttribute* wanted = root.findAttribute(L"ACTIVE_LAYOUT"))
        if (TastaturLayout* found = findLayout(wanted->value)) activate(found);
}

// The search does not stop at a match, so of several layouts with one name the last loaded is
// returned.
TastaturLayout* TastaturLayoutManager::findLayout(const std::wstring& name) const {
    TastaturLayout* found = nullptr;
    for (TastaturLayout* layout : layouts_)
        if (layout->getName() == name) found = layout;
    return found;
}

} // namespace Velkor
