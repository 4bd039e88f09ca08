#pragma once
// The text of an edit label split at the caret, handed to the keyboard
// layout for one typed key and joined again afterwards.

#include <cstdint>
#include <string>

namespace Velkor {

struct TextInputEdit {
    // A caret at or beyond the end (callers pass 0xFFFFFFFF) leaves the
    // whole text before it.
    TextInputEdit(const std::wstring& text, const wchar_t& caretGlyph, unsigned caretPos, const unsigned& maxLength,
                  const bool& caretMoves);

    // head + caret + tail, or head + tail.
    std::wstring composeText(bool withCaret) const;
    unsigned caretPosition() const { return static_cast<unsigned>(head.size()); }

    std::wstring head;
    std::wstring tail;
    uint32_t maxLength;
    wchar_t caretGlyph;
    bool caretMoves;
};

} // namespace Velkor
