#pragma once
// printf-style formatting of texts that come from data files. The format is
// checked against the values before anything is formatted, so a damaged or
// mistranslated text can never read a value that was not passed.
//
// Conversions: %% and %[flags -+ 0#][width][.precision][length hh h l ll L z j t I64]type
// with type d i u o x X c (integer values), f F e E g G (floating-point or integer
// values) and s (a narrow UTF-8 or a wide string). Width and precision have at most
// three digits; '*', %n and %p are refused.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace textformat {

// One value handed to a format; it keeps its own copy of a text.
class Arg {
public:
    enum class Kind { Integer, Floating, Text, WideText };

    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    Arg(T v) : m_kind(Kind::Integer), m_int(static_cast<long long>(v)) {}
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    Arg(T v) : m_kind(Kind::Floating), m_double(static_cast<double>(v)) {}
    Arg(const char* s) : m_kind(Kind::Text), m_text(s ? s : "") {}
    Arg(std::string_view s) : m_kind(Kind::Text), m_text(s) {}
    Arg(const std::string& s) : m_kind(Kind::Text), m_text(s) {}
    Arg(const wchar_t* s) : m_kind(Kind::WideText), m_wide(s ? s : L"") {}
    Arg(std::wstring_view s) : m_kind(Kind::WideText), m_wide(s) {}
    Arg(const std::wstring& s) : m_kind(Kind::WideText), m_wide(s) {}

    Kind kind() const { return m_kind; }
    long long integer() const { return m_int; }
    double floating() const { return m_kind == Kind::Integer ? double(m_int) : m_double; }
    std::string_view text() const { return m_text; }
    std::wstring_view wideText() const { return m_wide; }

private:
    Kind m_kind;
    long long m_int = 0;
    double m_double = 0.0;
    // copies, so a value may outlive the string it was made from
    std::string m_text;
    std::wstring m_wide;
};

struct Options {
    bool decimalComma = false; // floating-point conversions write ',' for '.'
    size_t maxLength = 0;      // cut the result to this many characters (0: no limit)
};

// Empty when the format fits the values in order, count and kind; otherwise why not.
std::string mismatch(std::string_view format, std::span<const Arg> values);
std::string mismatch(std::wstring_view format, std::span<const Arg> values);

// The filled-in text, or nothing when the format does not fit the values.
std::optional<std::string> format(std::string_view format, std::span<const Arg> values, const Options& options = {});
std::optional<std::wstring> format(std::wstring_view format, std::span<const Arg> values,
                                   const Options& options = {});

// Like format(); a format that does not fit is logged (naming context) and the
// fallback is formatted instead. A fallback that does not fit either is returned as it stands.
std::string formatOr(std::string_view format, std::string_view fallback, std::span<const Arg> values,
                     std::string_view context, const Options& options = {});
std::wstring formatOr(std::wstring_view format, std::wstring_view fallback, std::span<const Arg> values,
                      std::string_view context, const Options& options = {});

// Where formatOr reports a bad format; standard error until a program sets its own
// (an empty function keeps it quiet).
void setLogger(std::function<void(const std::string&)> logger);

// UTF-8 and wide strings (UTF-32 here) into each other; broken sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

// Variadic convenience forms.
template <class... Values>
std::optional<std::string> formatValues(std::string_view format, const Values&... values) {
    const Arg args[] = {Arg(values)..., Arg(0)};
    return textformat::format(format, std::span<const Arg>(args, sizeof...(Values)));
}

} // namespace textformat
