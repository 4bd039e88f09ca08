#pragma once
// Names of the key codes ("DIK_RETURN", ...) and the key-type flags.

#include <string>

namespace Velkor {

// Key-type flags: a key has exactly one per modifier column.
enum KeyType : int {
    KT_LETTER = 1,
    KT_NUMBER = 2,
    KT_SATZ = 4,      // punctuation
    KT_SONDER = 8,    // other printable
    KT_STEUER = 16,   // control
    KT_REST = 32,     // no meaning
    KT_BACKSPACE = 64,
    KT_DEL = 128,
};

// Key codes the engine itself names.
namespace Keys {
constexpr unsigned char ESCAPE = 0x01, BACK = 0x0E, TAB = 0x0F, RETURN = 0x1C, LCONTROL = 0x1D, GRAVE = 0x29,
                        LSHIFT = 0x2A, RSHIFT = 0x36, LMENU = 0x38, SPACE = 0x39, CAPSLOCK = 0x3A,
                        NUMPADENTER = 0x9C, RCONTROL = 0x9D, RMENU = 0xB8, HOME = 0xC7, UP = 0xC8, PGUP = 0xC9,
                        LEFT = 0xCB, RIGHT = 0xCD, END = 0xCF, DOWN = 0xD0, PGDN = 0xD1, INSERT = 0xD2,
                        DELETE_KEY = 0xD3;
} // namespace Keys

// "DIK_..." name of a code; empty for a code without one.
std::wstring dikCodeToName(unsigned char code);
// Code of a name (first and second names alike, exact); 0 when unknown.
unsigned char dikNameToCode(const std::wstring& name);
// The flag of a key-type name; no meaning (32) when unknown.
int parseKeyType(const std::wstring& name);

} // namespace Velkor
