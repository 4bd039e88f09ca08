#pragma once
// What each key code types plain, with Shift and with AltGr under an xkb
// keymap. The build's layout tool and the run-time layout build both read
// keys through here, so a built-in table and a built one always agree.

#include "SystemKeyboard.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cwctype>

namespace Velkor::platform {

// Linux key numbers of the key codes that differ from the set-1 code; the
// others below 0x59 are equal.
inline int linuxKeyOfCode(int code) {
    switch (code) {
    case 0x9C: return 96;  // keypad enter
    case 0xB5: return 98;  // keypad slash
    case 0x8D: return 117; // keypad equals
    case 0xB3: return 121; // keypad comma
    case 0x73: return 89;  // Ro
    case 0x7D: return 124; // Yen
    default: return code > 0 && code < 0x59 ? code : -1;
    }
}

// The class of a typed character; the caller sets a UTF-8 LC_CTYPE first.
inline KeyClass keyClassOf(uint32_t c) {
    if (c == 0) return KeyClass::None;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return KeyClass::Control;
    if (c >= L'0' && c <= L'9') return KeyClass::Digit;
    if (std::iswalpha(static_cast<wint_t>(c))) return KeyClass::Letter;
    if (c != L' ' && std::iswpunct(static_cast<wint_t>(c))) return KeyClass::Punctuation;
    return KeyClass::Other;
}

// The characters of a key code plain, with Shift and with AltGr; 0 where
// the key types nothing the tables keep.
inline void readKeyColumns(xkb_keymap* keymap, int code, uint32_t columns[3]) {
    const xkb_mod_mask_t shift = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t altGr = 1u << xkb_keymap_mod_get_index(keymap, "Mod5");
    const xkb_mod_mask_t masks[3] = {0, shift, altGr};
    const int key = linuxKeyOfCode(code);
    for (int column = 0; column < 3; ++column) {
        columns[column] = 0;
        if (key < 0) continue;
        xkb_state* state = xkb_state_new(keymap);
        xkb_state_update_mask(state, masks[column], 0, 0, 0, 0, 0);
        const xkb_keycode_t keycode = static_cast<xkb_keycode_t>(key + 8);
        uint32_t produced = xkb_state_key_get_utf32(state, keycode);
        // AltGr types only where the key has a level of its own for it
        if (column == 2 && xkb_state_key_get_level(state, keycode, 0) < 2) produced = 0;
        // Delete types nothing; the tables hold the basic plane only
        if (produced == 0x7F || produced > 0xFFFF) produced = 0;
        xkb_state_unref(state);
        columns[column] = produced;
    }
}

} // namespace Velkor::platform
