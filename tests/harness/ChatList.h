#pragma once
// What the opened chat must show, for both card programs' chat tests.
#include "core/TovGeometry.h"

#include <gtest/gtest.h>
#include <string>

namespace TovTest {

using TovEngine::TovRect;

// The latest line sits at the list's bottom edge when the record fills more than the list, a
// short record starts at the list's top, and every record's lines keep the height of the first
// record's (the font's size, not shrunk to fit).
inline void expectChatShowsLatestLines(const TovRect& text, const TovRect& shown, size_t lines, const std::string& size,
                                       float& firstLineHeight) {
    const float line = (text.bottom - text.top) / float(lines);
    SCOPED_TRACE(size + ", " + std::to_string(lines) + " lines, text " + std::to_string(text.top) + "-" +
                 std::to_string(text.bottom) + ", list " + std::to_string(shown.top) + "-" + std::to_string(shown.bottom));
    if (text.bottom - text.top > shown.height()) {
        EXPECT_LE(text.bottom, shown.bottom + 1.f);
        EXPECT_GE(text.bottom, shown.bottom - line);
    } else {
        EXPECT_NEAR(text.top, shown.top, 2.f);
    }
    if (firstLineHeight == 0.f)
        firstLineHeight = line;
    else
        EXPECT_NEAR(line, firstLineHeight, 1.f);
}

} // namespace TovTest
