/*
 * Converts text between wide strings and Windows-1252, UTF-16LE and UTF-8, and lowers ASCII
 * letters. A wchar_t is taken to hold a whole code point, so surrogate pairs are joined on the way
 * in and split on the way out to UTF-16. The Windows-1252 pair stops at the first zero character,
 * while the other conversions carry zeros through. A character without a Windows-1252 byte becomes
 * a space; damaged UTF-8 becomes U+FFFD.
 */
#include "TextConversion.h"

#include <cstdint>

namespace textcodec {

namespace {
// Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char toAnsi(wchar_t c) {
    uint32_t code = static_cast<uint32_t>(c);
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
    // U+20AC is entry 0 and becomes byte 0x80. U+0081 has no entry and becomes a space, although
    // ansiToWide turns byte 0x81 into U+0081, so the five unassigned bytes do not survive a round
    // trip.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == code) return static_cast<char>(0x80 + i);
    return ' ';
}
} // namespace

std::string wideToAnsi(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == 0) break;
        out.push_back(toAnsi(c));
    }
    return out;
}

std::wstring ansiToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    // Unsigned, because a signed char would make bytes from 0x80 up negative and miss the table.
    for (unsigned char byte : text) {
        if (byte == 0) break;
        if (byte >= 0x80 && byte <= 0x9F) {
            uint16_t mapped = kHighControls[byte - 0x80];
            out.push_back(static_cast<wchar_t>(mapped ? mapped : byte));
        } else {
            out.push_back(static_cast<wchar_t>(byte));
        }
    }
    return out;
}

std::wstring utf16leToWide(const char* data, size_t size) {
    std::wstring out;
    out.reserve(size / 2);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    // An odd last byte is ignored.
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint32_t unit = bytes[i] | (bytes[i + 1] << 8);
        // The bytes 3D D8 00 DE are the units D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. A surrogate without its partner falls through and is stored as it is.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < size) {
            uint32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                i += 2;
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(unit));
    }
    return out;
}

void appendUtf16(std::string& out, wchar_t c) {
    auto unit = [&out](uint32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>((u >> 8) & 0xFF));
    };
    uint32_t code = static_cast<uint32_t>(c);
    // Reverses utf16leToWide: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and lower
    // ten DE00. Lone surrogates are written unchanged; only values above 0x10FFFF become U+FFFD.
    if (code >= 0x10000 && code <= 0x10FFFF) {
        code -= 0x10000;
        unit(0xD800 + (code >> 10));
        unit(0xDC00 + (code & 0x3FF));
    } else {
        unit(code > 0xFFFF ? 0xFFFD : code);
    }
}

void appendUtf16(std::string& out, const std::wstring& text) {
    for (wchar_t c : text) appendUtf16(out, c);
}

std::string wideToUtf16le(const std::wstring& text) {
    std::string out;
    out.reserve(text.size() * 2);
    appendUtf16(out, text);
    return out;
}

std::wstring utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char b = s[i];
        uint32_t code;
        size_t len;
        if (b < 0x80) { code = b; len = 1; }
        else if ((b & 0xE0) == 0xC0) { code = b & 0x1F; len = 2; }
        else if ((b & 0xF0) == 0xE0) { code = b & 0x0F; len = 3; }
        else if ((b & 0xF8) == 0xF0) { code = b & 0x07; len = 4; }
        else { out.push_back(0xFFFD); ++i; continue; }
        // A fault costs one byte, not the claimed length, so decoding picks up again at the next
        // valid lead byte. E2 82 at the end of the text gives two U+FFFD.
        if (i + len > n) { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) { ok = false; break; }
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // Smallest code each length may carry: C0 80 would decode to 0 in two bytes and is
        // refused. Lead bytes F5 to F7 pass the mask but end above 0x10FFFF.
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || code < kMin[len] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        i += len;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t code) {
    // Replacing first keeps surrogates and too large values out of the output.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string wideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) appendUtf8(out, static_cast<char32_t>(static_cast<uint32_t>(c)));
    return out;
}

std::wstring lowerAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    return text;
}

// Bytes from 0x80 up stay as they are, so UTF-8 text remains intact.
std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

} // namespace textcodec
