/*
 * Splits a text at the caret and joins it again, so that typing and deleting work at the ends of
 * two strings.
 */
#include "TextInputEdit.h"

namespace Velkor {

TextInputEdit::TextInputEdit(const std::wstring& text, const wchar_t& caretGlyph, unsigned caretPos,
                             const unsigned& maxLength, const bool& caretMoves)
    : maxLength(maxLength), caretGlyph(caretGlyph), caretMoves(caretMoves) {
    // "abcd" with caret 1 gives "a" and "bcd".
    if (caretPos < text.size()) {
        head = text.substr(0, caretPos);
        tail = text.substr(caretPos);
    } else {
        head = text;
    }
}

std::wstring TextInputEdit::composeText(bool withCaret) const {
    return withCaret ? head + caretGlyph + tail : head + tail;
}

} // namespace Velkor
