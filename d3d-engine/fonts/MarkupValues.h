#pragma once
// Typed reads of markup attributes with defaults, shared by the font and
// animation readers.

#include "XMLNode.h"

#include <string>
#include <vector>

namespace Velkor {

inline const XMLAttribute* attr(const XMLNode& node, const wchar_t* name) { return node.findAttribute(name); }
inline bool readBool(const XMLNode& node, const wchar_t* name, bool fallback) {
    const XMLAttribute* a = node.findAttribute(name);
    return a ? a->asBool() : fallback;
}
inline int readInt(const XMLNode& node, const wchar_t* name, int fallback) {
    const XMLAttribute* a = node.findAttribute(name);
    return a ? a->asInt() : fallback;
}
inline float readFloat(const XMLNode& node, const wchar_t* name, float fallback) {
    const XMLAttribute* a = node.findAttribute(name);
    return a ? a->asFloat() : fallback;
}
inline std::wstring readText(const XMLNode& node, const wchar_t* name, const std::wstring& fallback = {}) {
    const XMLAttribute* a = node.findAttribute(name);
    return a ? a->getValue() : fallback;
}
// The blank-separated numbers of a value (words that are no number read as 0).
std::vector<double> readNumberList(const std::wstring& text);
// A decimal number the way the markup reads it: leading blanks, then as much as forms a number; 0 otherwise.
double parseLeadingNumber(const std::wstring& text);

} // namespace Velkor
