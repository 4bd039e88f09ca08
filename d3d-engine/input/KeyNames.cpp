/*
 * Translates one-byte key codes to their "DIK_" names and back, and turns key-type names into
 * flags. Two constant lists, main names and aliases, are poured into a pair of lookup tables on
 * the first query and only read after that. Code to name is an array access, name to code a hash
 * lookup. Unknown input is no error: each lookup has a fallback result, so callers that care must
 * test for it.
 */
#include "KeyNames.h"

#include <unordered_map>

namespace Velkor {

namespace {

// One pairing of code and name. The code is an unsigned char, so it always fits the 256-entry
// array it indexes in Tables.
struct KeyName {
    unsigned char code;
    const wchar_t* name;
};

// One name per code; where a code has two names, this is the one shown.
constexpr KeyName kKeyNames[] = {
    {0x01, L"DIK_ESCAPE"}, {0x02, L"DIK_1"}, {0x03, L"DIK_2"}, {0x04, L"DIK_3"}, {0x05, L"DIK_4"},
    {0x06, L"DIK_5"}, {0x07, L"DIK_6"}, {0x08, L"DIK_7"}, {0x09, L"DIK_8"}, {0x0A, L"DIK_9"},
    {0x0B, L"DIK_0"}, {0x0C, L"DIK_MINUS"}, {0x0D, L"DIK_EQUALS"}, {0x0E, L"DIK_BACK"}, {0x0F, L"DIK_TAB"},
    {0x10, L"DIK_Q"}, {0x11, L"DIK_W"}, {0x12, L"DIK_E"}, {0x13, L"DIK_R"}, {0x14, L"DIK_T"},
    {0x15, L"DIK_Y"}, {0x16, L"DIK_U"}, {0x17, L"DIK_I"}, {0x18, L"DIK_O"}, {0x19, L"DIK_P"},
    {0x1A, L"DIK_LBRACKET"}, {0x1B, L"DIK_RBRACKET"}, {0x1C, L"DIK_RETURN"}, {0x1D, L"DIK_LCONTROL"},
    {0x1E, L"DIK_A"}, {0x1F, L"DIK_S"}, {0x20, L"DIK_D"}, {0x21, L"DIK_F"}, {0x22, L"DIK_G"},
    {0x23, L"DIK_H"}, {0x24, L"DIK_J"}, {0x25, L"DIK_K"}, {0x26, L"DIK_L"}, {0x27, L"DIK_SEMICOLON"},
    {0x28, L"DIK_APOSTROPHE"}, {0x29, L"DIK_GRAVE"}, {0x2A, L"DIK_LSHIFT"}, {0x2B, L"DIK_BACKSLASH"},
    {0x2C, L"DIK_Z"}, {0x2D, L"DIK_X"}, {0x2E, L"DIK_C"}, {0x2F, L"DIK_V"}, {0x30, L"DIK_B"},
    {0x31, L"DIK_N"}, {0x32, L"DIK_M"}, {0x33, L"DIK_COMMA"}, {0x34, L"DIK_PERIOD"}, {0x35, L"DIK_SLASH"},
    {0x36, L"DIK_RSHIFT"}, {0x37, L"DIK_MULTIPLY"}, {0x38, L"DIK_LMENU"}, {0x39, L"DIK_SPACE"},
    {0x3A, L"DIK_CAPSLOCK"}, {0x3B, L"DIK_F1"}, {0x3C, L"DIK_F2"}, {0x3D, L"DIK_F3"}, {0x3E, L"DIK_F4"},
    {0x3F, L"DIK_F5"}, {0x40, L"DIK_F6"}, {0x41, L"DIK_F7"}, {0x42, L"DIK_F8"}, {0x43, L"DIK_F9"},
    {0x44, L"DIK_F10"}, {0x45, L"DIK_NUMLOCK"}, {0x46, L"DIK_SCROLL"}, {0x47, L"DIK_NUMPAD7"},
    {0x48, L"DIK_NUMPAD8"}, {0x49, L"DIK_NUMPAD9"}, {0x4A, L"DIK_SUBTRACT"}, {0x4B, L"DIK_NUMPAD4"},
    {0x4C, L"DIK_NUMPAD5"}, {0x4D, L"DIK_NUMPAD6"}, {0x4E, L"DIK_ADD"}, {0x4F, L"DIK_NUMPAD1"},
    {0x50, L"DIK_NUMPAD2"}, {0x51, L"DIK_NUMPAD3"}, {0x52, L"DIK_NUMPAD0"}, {0x53, L"DIK_DECIMAL"},
    {0x56, L"DIK_OEM_102"}, {0x57, L"DIK_F11"}, {0x58, L"DIK_F12"}, {0x64, L"DIK_F13"}, {0x65, L"DIK_F14"},
    {0x66, L"DIK_F15"}, {0x70, L"DIK_KANA"}, {0x73, L"DIK_ABNT_C1"}, {0x79, L"DIK_CONVERT"},
    {0x7B, L"DIK_NOCONVERT"}, {0x7D, L"DIK_YEN"}, {0x7E, L"DIK_ABNT_C2"}, {0x8D, L"DIK_NUMPADEQUALS"},
    {0x90, L"DIK_CIRCUMFLEX"}, {0x91, L"DIK_AT"}, {0x92, L"DIK_COLON"}, {0x93, L"DIK_UNDERLINE"},
    {0x94, L"DIK_KANJI"}, {0x95, L"DIK_STOP"}, {0x96, L"DIK_AX"}, {0x97, L"DIK_UNLABELED"},
    {0x99, L"DIK_NEXTTRACK"}, {0x9C, L"DIK_NUMPADENTER"}, {0x9D, L"DIK_RCONTROL"}, {0xA0, L"DIK_MUTE"},
    {0xA1, L"DIK_CALCULATOR"}, {0xA2, L"DIK_PLAYPAUSE"}, {0xA4, L"DIK_MEDIASTOP"}, {0xAE, L"DIK_VOLUMEDOWN"},
    {0xB0, L"DIK_VOLUMEUP"}, {0xB2, L"DIK_WEBHOME"}, {0xB3, L"DIK_NUMPADCOMMA"}, {0xB5, L"DIK_DIVIDE"},
    {0xB7, L"DIK_SYSRQ"}, {0xB8, L"DIK_RMENU"}, {0xC5, L"DIK_PAUSE"}, {0xC7, L"DIK_HOME"}, {0xC8, L"DIK_UP"},
    {0xC9, L"DIK_PGUP"}, {0xCB, L"DIK_LEFT"}, {0xCD, L"DIK_RIGHT"}, {0xCF, L"DIK_END"}, {0xD0, L"DIK_DOWN"},
    {0xD1, L"DIK_PGDN"}, {0xD2, L"DIK_INSERT"}, {0xD3, L"DIK_DELETE"}, {0xDB, L"DIK_LWIN"}, {0xDC, L"DIK_RWIN"},
    {0xDD, L"DIK_APPS"}, {0xDE, L"DIK_POWER"}, {0xDF, L"DIK_SLEEP"}, {0xE3, L"DIK_WAKE"},
    {0xE5, L"DIK_WEBSEARCH"}, {0xE6, L"DIK_WEBFAVORITES"}, {0xE7, L"DIK_WEBREFRESH"}, {0xE8, L"DIK_WEBSTOP"},
    {0xE9, L"DIK_WEBFORWARD"}, {0xEA, L"DIK_WEBBACK"}, {0xEB, L"DIK_MYCOMPUTER"}, {0xEC, L"DIK_MAIL"},
    {0xED, L"DIK_MEDIASELECT"},
};

// Aliases work in one direction only: "DIK_LALT" resolves to 0x38, but 0x38 is shown as
// "DIK_LMENU". An alias put in the list above instead would replace the shown name.
constexpr KeyName kSecondNames[] = {
    {0x0E, L"DIK_BACKSPACE"},    {0x37, L"DIK_NUMPADSTAR"},   {0x38, L"DIK_LALT"},
    {0x3A, L"DIK_CAPITAL"},      {0x4A, L"DIK_NUMPADMINUS"},  {0x4E, L"DIK_NUMPADPLUS"},
    {0x53, L"DIK_NUMPADPERIOD"}, {0x90, L"DIK_PREVTRACK"},    {0xB5, L"DIK_NUMPADSLASH"},
    {0xB8, L"DIK_RALT"},         {0xC8, L"DIK_UPARROW"},      {0xC9, L"DIK_PRIOR"},
    {0xCB, L"DIK_LEFTARROW"},    {0xCD, L"DIK_RIGHTARROW"},   {0xD0, L"DIK_DOWNARROW"},
    {0xD1, L"DIK_NEXT"},
};

// Both directions of the lookup. Codes that are in neither list, such as 0x00, keep an empty
// string in byCode.
struct Tables {
    std::wstring byCode[256];
    std::unordered_map<std::wstring, unsigned char> byName;
    Tables() {
        for (const KeyName& entry : kKeyNames) {
            byCode[entry.code] = entry.name;
            byName.emplace(entry.name, entry.code);
        }
        // The aliases go into byName alone, which keeps byCode on the main names. Because emplace
        // does not overwrite, a name present in both lists would keep the code of the first.
        for (const KeyName& entry : kSecondNames) byName.emplace(entry.name, entry.code);
    }
};

// Built at the first call rather than at program start, so a lookup made while another file's
// static objects are constructed still finds filled tables.
const Tables& tables() {
    static const Tables built;
    return built;
}

} // namespace

std::wstring dikCodeToName(unsigned char code) { return tables().byCode[code]; }

// Neither list uses code 0, so 0 clearly means an unknown name. The comparison is case-sensitive:
// "DIK_RETURN" gives 0x1C, "DIK_Return" gives 0.
unsigned char dikNameToCode(const std::wstring& name) {
    const auto& byName = tables().byName;
    auto found = byName.find(name);
    return found == byName.end() ? 0 : found->second;
}

// Accepts a type with or without the "KT_" prefix, so "KT_SATZ" and "SATZ" both give 4.
int parseKeyType(const std::wstring& name) {
    struct TypeName {
        const wchar_t* first;
        const wchar_t* second;
        int flag;
    };
    static constexpr TypeName kTypes[] = {
        {L"KT_LETTER", L"LETTER", KT_LETTER}, {L"KT_NUMBER", L"NUMBER", KT_NUMBER},
        {L"KT_SONDER", L"SONDER", KT_SONDER}, {L"KT_STEUER", L"STEUER", KT_STEUER},
        {L"KT_REST", L"REST", KT_REST},       {L"KT_BACKSPACE", L"BACKSPACE", KT_BACKSPACE},
        {L"KT_DEL", L"DEL", KT_DEL},          {L"KT_SATZ", L"SATZ", KT_SATZ},
    };
    for (const TypeName& type : kTypes)
        if (name == type.first || name == type.second) return type.flag;
    // An unknown name gives the same flag as "REST", so the caller cannot tell them apart. Text
    // editing ignores a key of this type.
    return KT_REST;
}

} // namespace Velkor
