#pragma once
// Text conversions at the file and system edges, shared by every program and tool:
// UTF-8, UTF-16LE and Windows-1252 (the stand-in for a system ANSI code page).

#include <string>
#include <string_view>

namespace textcodec {

// Characters the code page lacks become a blank; the result ends at the first zero byte.
std::string wideToAnsi(const std::wstring& text);
std::wstring ansiToWide(const std::string& text);

// UTF-16LE bytes (no mark handling) to wide text; surrogate pairs joined,
// lone surrogates kept as they are, a trailing odd byte dropped.
std::wstring utf16leToWide(const char* data, size_t size);
std::string wideToUtf16le(const std::wstring& text);
void appendUtf16(std::string& out, wchar_t c);
void appendUtf16(std::string& out, const std::wstring& text);

std::wstring utf8ToWide(std::string_view text); // invalid bytes become U+FFFD
std::string wideToUtf8(std::wstring_view text);
void appendUtf8(std::string& out, char32_t code); // out-of-range code points become U+FFFD

// Lower-cases the letters A to Z only.
std::wstring lowerAscii(std::wstring text);
std::string lowerAscii(std::string text);

} // namespace textcodec
