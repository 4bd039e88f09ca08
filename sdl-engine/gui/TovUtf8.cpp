/*
 * Walks UTF-8 strings from the start, one well-formed sequence at a time, so that the offsets it
 * returns lie on sequence boundaries. sequenceAt decides what is well formed; step turns its
 * verdict into a stride, and counting, cutting and cursor moves build on that stride. Validation
 * and sanitizing ask sequenceAt directly, because they must tell a broken byte from a one-byte
 * character.
 */
#include "gui/TovUtf8.h"

namespace TovEngine::utf8 {

namespace {
bool isCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed sequence at i, or 0 when broken.
size_t sequenceAt(const std::string& s, size_t i, char32_t* out = nullptr) {
    const size_t n = s.size();
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len;
    char32_t cp;
    if (c < 0x80) {
        if (out) *out = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2; cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3; cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4; cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > n)
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if (!isCont(d))
            return 0;
        // Six payload bits per byte: E2 82 AC starts with 0x2, becomes 0x82, then 0x20AC.
        cp = (cp << 6) | (d & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 passes the loop above but yields 0,
    // below the three-byte minimum of 0x800.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    if (out) *out = cp;
    return len;
}

size_t step(const std::string& s, size_t i) {
    const size_t len = sequenceAt(s, i);
    // A broken byte still advances by 1, or the loops built on this would never end.
    return len ? len : 1;
}
} // namespace

size_t length(const std::string& s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); i += step(s, i))
        ++count;
    return count;
}

size_t offsetOf(const std::string& s, size_t n) {
    size_t i = 0;
    for (size_t k = 0; k < n && i < s.size(); ++k)
        i += step(s, i);
    return i < s.size() ? i : s.size();
}

size_t indexOf(const std::string& s, size_t byteOffset) {
    size_t count = 0;
    for (size_t i = 0; i < s.size() && i < byteOffset;) {
        const size_t len = step(s, i);
        if (i + len > byteOffset)
            break;
        i += len;
        ++count;
    }
    return count;
}

std::string cut(const std::string& s, size_t n) { return s.substr(0, offsetOf(s, n)); }

size_t alignToBoundary(const std::string& s, size_t byteOffset) {
    if (byteOffset >= s.size())
        return s.size();
    // Scans forward from 0 so that broken bytes split exactly as in length. For bytes 61 E2 82 AC,
    // offset 2 gives 1.
    size_t i = 0;
    while (i < s.size()) {
        const size_t len = step(s, i);
        if (i + len > byteOffset)
            return i;
        i += len;
    }
    return s.size();
}

size_t previous(const std::string& s, size_t byteOffset) {
    const size_t at = alignToBoundary(s, byteOffset);
    if (at == 0)
        return 0;
    size_t i = 0, last = 0;
    while (i < at) {
        last = i;
        i += step(s, i);
    }
    return last;
}

size_t next(const std::string& s, size_t byteOffset) {
    const size_t at = alignToBoundary(s, byteOffset);
    if (at >= s.size())
        return s.size();
    return at + step(s, at);
}

bool isValid(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t len = sequenceAt(s, i);
        if (!len)
            return false;
        i += len;
    }
    return true;
}

std::string sanitize(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const size_t len = sequenceAt(s, i, &cp);
        if (!len) {
            // Drops one byte only, so a valid character right after a broken lead byte survives.
            ++i;
            continue;
        }
        // Line breaks and tabs are below 0x20 and go too.
        if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0))
            out.append(s, i, len);
        i += len;
    }
    return out;
}

} // namespace TovEngine::utf8
