/*
 * Filters a name one character at a time, keeping the order; the result may be empty.
 */
#include "PlayerNames.h"

std::wstring cleanPlayerName(const std::wstring& name) {
    std::wstring out;
    out.reserve(name.size());
    for (wchar_t c : name) {
        if (c == L'"' || c == L'<' || c == L'>' || c == L'|' || c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            continue;
        out += c;
    }
    return out;
}
