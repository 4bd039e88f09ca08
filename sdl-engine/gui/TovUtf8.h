#pragma once
// UTF-8 helpers for text fields: counts, cuts and cursor steps on code-point boundaries.

#include <cstddef>
#include <string>

namespace TovEngine::utf8 {

// Number of code points; bytes of a broken sequence count one each.
size_t length(const std::string& s);
// Byte offset of code point n (the size when n is past the end).
size_t offsetOf(const std::string& s, size_t n);
// Code-point index of a byte offset (offsets inside a sequence count to the sequence).
size_t indexOf(const std::string& s, size_t byteOffset);
// The first n code points.
std::string cut(const std::string& s, size_t n);
// Boundary before / after a byte offset.
size_t previous(const std::string& s, size_t byteOffset);
size_t next(const std::string& s, size_t byteOffset);
// Moves a byte offset back to the start of the sequence it lies in.
size_t alignToBoundary(const std::string& s, size_t byteOffset);
// Well-formed UTF-8 (no overlongs, surrogates or code points above U+10FFFF).
bool isValid(const std::string& s);
// Valid text with control characters removed; broken sequences are dropped.
std::string sanitize(const std::string& s);

} // namespace TovEngine::utf8
