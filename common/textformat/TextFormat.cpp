/*
 * Formats printf-style texts in three steps: parse cuts the format into Conversion records, check
 * compares their count and kinds with the values, and render copies the literal stretches and has
 * one() write the values. A problem found in the first two steps ends the work before a value is
 * formatted; its message goes to the caller through mismatch or to the log through formatOr. Wide
 * formats are converted to UTF-8, take the same path and are converted back. The logger is the
 * only shared state and is guarded by a mutex.
 */
#include "TextFormat.h"

#include "TextConversion.h"

#include <cstdio>
#include <iostream>
#include <mutex>
#include <vector>

namespace textformat {

namespace {

// One conversion as parse found it. begin is the byte of the '%' and end the byte after the type
// letter; render copies what lies between one record's end and the next one's begin. A width or
// precision of -1 means none was given, which differs from 0: "%.0f" has precision 0.
struct Conversion {
    size_t begin = 0, end = 0; // bytes of the conversion in the format
    std::string flags;
    int width = -1, precision = -1;
    char type = 0;
};

// What a conversion needs of its value.
enum class Need { Integer, Floating, Text };

Need need(char type) {
    switch (type) {
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': return Need::Floating;
    case 's': return Need::Text;
    default: return Need::Integer;
    }
}

// Splits a UTF-8 format into conversions; a message on anything it refuses.
std::string parse(std::string_view f, std::vector<Conversion>& out) {
    // Leaves i behind the digits. With no digit at all it succeeds with 0, so "%.f" gets precision
    // 0 as in printf. Three digits keep the value at 999 or less, which the buffer in one() counts
    // on.
    auto readNumber = [&](size_t& i, int& into) -> bool {
        int digits = 0, value = 0;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
            if (++digits > 3)
                return false;
            value = value * 10 + (f[i] - '0');
            ++i;
        }
        into = value;
        return true;
    };
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        Conversion c;
        c.begin = i++;
        // i now stands on the second '%', and the loop's own ++i steps over it; the pair stays in
        // the literal text for render to fold.
        if (i < f.size() && f[i] == '%')
            continue;
        while (i < f.size() && std::string_view("-+ 0#").find(f[i]) != std::string_view::npos)
            c.flags += f[i++];
        // The flag loop has already taken any leading zero, so a width starts with 1 to 9: "%05d"
        // gives flag 0 and width 5.
        if (i < f.size() && f[i] >= '1' && f[i] <= '9' && !readNumber(i, c.width))
            return "width over three digits at byte " + std::to_string(c.begin);
        if (i < f.size() && f[i] == '.') {
            ++i;
            if (!readNumber(i, c.precision))
                return "precision over three digits at byte " + std::to_string(c.begin);
        }
        // length modifiers only say how the caller passed a value; ours are typed
        if (f.substr(i, 3) == "I64")
            i += 3;
        else
            while (i < f.size() && std::string_view("hlLzjtq").find(f[i]) != std::string_view::npos)
                ++i;
        // Reached by a format such as "50%" or "%-5", where the text stops before a type letter.
        if (i >= f.size())
            return "format ends inside a conversion";
        c.type = f[i];
        if (std::string_view("diuoxXcfFeEgGs").find(c.type) == std::string_view::npos) {
            // appended, not a chain of +: GCC 12 misreads that chain's moves as overflows
            std::string why = "conversion '%";
            why += c.type;
            why += "' is not allowed at byte ";
            why += std::to_string(c.begin);
            return why;
        }
        c.end = i + 1;
        out.push_back(std::move(c));
    }
    return {};
}

std::string check(std::string_view f, std::span<const Arg> values, std::vector<Conversion>& conv) {
    std::string why = parse(f, conv);
    if (!why.empty())
        return why;
    if (conv.size() != values.size())
        return std::to_string(conv.size()) + " conversions for " + std::to_string(values.size()) + " values";
    for (size_t k = 0; k < conv.size(); ++k) {
        const Arg::Kind kind = values[k].kind();
        bool fits = false;
        switch (need(conv[k].type)) {
        case Need::Integer: fits = kind == Arg::Kind::Integer; break;
        // An integer fits a floating-point conversion because Arg::floating() converts it; the
        // reverse is refused, so 2.5 for %d is a mismatch.
        case Need::Floating: fits = kind == Arg::Kind::Integer || kind == Arg::Kind::Floating; break;
        case Need::Text: fits = kind == Arg::Kind::Text || kind == Arg::Kind::WideText; break;
        }
        if (!fits)
            return "conversion " + std::to_string(k + 1) + " ('%" + conv[k].type + "') does not fit its value";
    }
    return {};
}

// Where the character starting at byte i ends: a lead byte takes at most three
// continuation bytes with it; a stray continuation byte counts as a character of
// its own, so a character is never longer than four bytes.
size_t characterEnd(std::string_view s, size_t i) {
    size_t end = i + 1;
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
        while (end < s.size() && end - i < 4 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
            ++end;
    return end;
}

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i = characterEnd(s, i))
        ++n;
    return n;
}

// The first count characters of a UTF-8 string.
std::string_view utf8Prefix(std::string_view s, size_t count) {
    size_t i = 0;
    for (size_t seen = 0; i < s.size() && seen < count; ++seen)
        i = characterEnd(s, i);
    return s.substr(0, i);
}

// Widths count characters, not bytes as in printf, so "é" with width 3 gets two blanks although it
// takes two bytes. Text longer than the width stays whole, and '-' is the only flag that matters
// here.
std::string pad(std::string s, const Conversion& c) {
    const size_t length = utf8Length(s);
    if (c.width < 0 || length >= size_t(c.width))
        return s;
    const size_t fill = size_t(c.width) - length;
    if (c.flags.find('-') != std::string::npos)
        return s + std::string(fill, ' ');
    return std::string(fill, ' ') + s;
}

std::string one(const Conversion& c, const Arg& value, const Options& options) {
    if (c.type == 's') {
        std::string text = value.kind() == Arg::Kind::WideText ? narrow(value.wideText()) : std::string(value.text());
        // Cutting comes before padding: "%5.2s" with "abc" gives "ab" and then three blanks in
        // front.
        if (c.precision >= 0)
            text = std::string(utf8Prefix(text, size_t(c.precision)));
        return pad(std::move(text), c);
    }
    if (c.type == 'c') {
        std::string ch;
        textcodec::appendUtf8(ch, char32_t(value.integer() < 0 ? 0xFFFD : value.integer()));
        return pad(std::move(ch), c);
    }
    // numbers go through snprintf with a spec rebuilt from the checked parts only
    std::string spec = "%" + c.flags;
    if (c.width >= 0)
        spec += std::to_string(c.width);
    if (c.precision >= 0)
        spec += "." + std::to_string(c.precision);
    // Holds the longest result: a double near 1.8e308 with precision 999 takes 309 digits, the
    // point, 999 decimals and a sign, 1310 characters.
    char buffer[1400];
    int written;
    if (need(c.type) == Need::Floating) {
        spec += c.type;
        written = std::snprintf(buffer, sizeof buffer, spec.c_str(), value.floating());
    } else {
        // Arg stores integers as long long, so the spec needs ll whatever length the format named;
        // parse has dropped that one.
        spec += "ll";
        spec += c.type;
        written = std::snprintf(buffer, sizeof buffer, spec.c_str(), value.integer());
    }
    if (written < 0)
        return {};
    std::string out(buffer, std::min(size_t(written), sizeof buffer - 1));
    if (options.decimalComma && need(c.type) == Need::Floating)
        for (char& ch : out)
            if (ch == '.')
                ch = ',';
    return out;
}

// Checks everything first, so values[k] exists and fits conv[k] in the loop below. why may be null
// when the caller has no use for the reason.
std::optional<std::string> render(std::string_view f, std::span<const Arg> values, const Options& options,
                                  std::string* why) {
    std::vector<Conversion> conv;
    std::string problem = check(f, values, conv);
    if (!problem.empty()) {
        if (why)
            *why = std::move(problem);
        return std::nullopt;
    }
    std::string out;
    size_t pos = 0;
    auto literal = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            out += f[i];
            // A "%%" lies wholly inside one literal stretch, since parse makes no record of it;
            // the first '%' is copied and the second skipped.
            if (f[i] == '%' && i + 1 < to && f[i + 1] == '%')
                ++i;
        }
    };
    for (size_t k = 0; k < conv.size(); ++k) {
        literal(pos, conv[k].begin);
        out += one(conv[k], values[k], options);
        pos = conv[k].end;
    }
    literal(pos, f.size());
    // The limit applies to the finished text and counts characters, so no UTF-8 sequence is cut in
    // half.
    if (options.maxLength > 0)
        out = std::string(utf8Prefix(out, options.maxLength));
    return out;
}

std::mutex g_loggerMutex;
std::function<void(const std::string&)> g_logger = [](const std::string& line) { std::cerr << line << '\n'; };

// The logger runs with the mutex held, and std::mutex is not recursive: a logger must not call
// setLogger or a formatOr that could log again.
void log(const std::string& line) {
    std::lock_guard lock(g_loggerMutex);
    if (g_logger)
        g_logger(line);
}

} // namespace

std::wstring widen(std::string_view s) { return textcodec::utf8ToWide(s); }

std::string narrow(std::wstring_view w) { return textcodec::wideToUtf8(w); }

std::string mismatch(std::string_view f, std::span<const Arg> values) {
    std::vector<Conversion> conv;
    return check(f, values, conv);
}

std::string mismatch(std::wstring_view f, std::span<const Arg> values) {
    return mismatch(narrow(f), values);
}

std::optional<std::string> format(std::string_view f, std::span<const Arg> values, const Options& options) {
    return render(f, values, options, nullptr);
}

std::optional<std::wstring> format(std::wstring_view f, std::span<const Arg> values, const Options& options) {
    auto out = render(narrow(f), values, options, nullptr);
    if (!out)
        return std::nullopt;
    return widen(*out);
}

// Tries f and then the fallback with the same values and options; only the first failure is
// logged. The last return hands the fallback out unformatted, with its "%%" pairs and without the
// maxLength cut.
std::string formatOr(std::string_view f, std::string_view fallback, std::span<const Arg> values,
                     std::string_view context, const Options& options) {
    std::string why;
    if (auto out = render(f, values, options, &why))
        return *out;
    log("text '" + std::string(context) + "' is not a usable format (" + why + "); using the built-in text");
    if (auto out = render(fallback, values, options, nullptr))
        return *out;
    return std::string(fallback);
}

std::wstring formatOr(std::wstring_view f, std::wstring_view fallback, std::span<const Arg> values,
                      std::string_view context, const Options& options) {
    return widen(formatOr(narrow(f), narrow(fallback), values, context, options));
}

void setLogger(std::function<void(const std::string&)> logger) {
    std::lock_guard lock(g_loggerMutex);
    g_logger = std::move(logger);
}

} // namespace textformat
