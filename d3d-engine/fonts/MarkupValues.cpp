/*
 * Turns markup text into numbers; readNumberList cuts at blanks and tabs and gives each piece to
 * parseLeadingNumber.
 */
#include "MarkupValues.h"

#include <cwchar>

namespace Velkor {

double parseLeadingNumber(const std::wstring& text) {
    if (text.empty()) return 0;
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.c_str(), &end);
    // Hexadecimal floats, "inf" and "nan" are no decimal numbers here.
    const wchar_t* p = text.c_str();
    while (*p == L' ' || *p == L'\t' || *p == L'\n' || *p == L'\r') ++p;
    if (*p == L'+' || *p == L'-') ++p;
    // Lets "-.5" through and stops "inf" and "nan", which wcstod would accept.
    if (!((*p >= L'0' && *p <= L'9') || *p == L'.')) return 0;
    if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) return 0;
    // "12px" gives 12; a lone "." converts nothing and gives 0.
    return end == text.c_str() ? 0 : value;
}

std::vector<double> readNumberList(const std::wstring& text) {
    std::vector<double> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
        if (i >= text.size()) break;
        size_t j = i;
        while (j < text.size() && text[j] != L' ' && text[j] != L'\t') ++j;
        // A bad word keeps its place: "2 x 3" gives 2, 0, 3.
        out.push_back(parseLeadingNumber(text.substr(i, j - i)));
        i = j;
    }
    return out;
}

} // namespace Velkor
