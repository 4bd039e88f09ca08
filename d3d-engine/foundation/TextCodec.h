#pragma once
// Conversions at the file edges: wide text is the engine's text everywhere;
// Windows-1252 stands in for the system's ANSI code page.

#include <string>

namespace Velkor {

// Characters the code page lacks become a blank; the result ends at the first zero byte.
std::string wideToAnsi(const std::wstring& text);
std::wstring ansiToWide(const std::string& text);

// UTF-16LE bytes (no mark handling) to wide text; surrogate pairs joined,
// lone surrogates kept as they are, a trailing odd byte dropped.
std::wstring utf16leToWide(const char* data, size_t size);
std::string wideToUtf16le(const std::wstring& text);

std::wstring utf8ToWide(const std::string& text); // invalid bytes become U+FFFD
std::string wideToUtf8(const std::wstring& text);

// Lower-cases the letters A to Z only.
std::wstring lowerAscii(std::wstring text);
std::string lowerAscii(std::string text);

} // namespace Velkor
