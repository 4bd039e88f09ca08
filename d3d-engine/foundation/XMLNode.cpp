/*
 * Values live as text and are parsed again on each typed read, so the tree holds what the markup
 * said rather than converted numbers. Nodes own their attributes, text items and children, copy
 * them deeply and write them back recursively as UTF-16LE. Attributes, text items and children sit
 * in separate lists, so the writer puts text items before children whatever their order in the
 * source. A split value is a temporary view that rewrites its property when it is destroyed.
 */
#include "XMLNode.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>

namespace Velkor {

XMLProperty::XMLProperty(int number) { setInt(number); }
XMLProperty::XMLProperty(float number) { setFloat(number); }
XMLProperty::XMLProperty(bool flag) { setBool(flag); }

// Leaves the index where it is, since the tree builder's loop does the stepping. On a wrong kind
// or an index past the end the value stays unchanged.
bool XMLProperty::readToken(const XMLTokenList& tokens, size_t& index) {
    if (index >= tokens.size() || tokens[index].kind != 1) return false;
    value = tokens[index].text;
    return true;
}

void XMLProperty::writeUtf16(std::string& out) const { appendUtf16(out, toString()); }

std::wstring XMLProperty::toString() const { return L"\"|" + value + L"|\""; }

// Parsing stops at the first character that is not a digit, so 12px gives 12 and text without a
// leading number gives 0.
static long readLong(const std::wstring& text) {
    errno = 0;
    long v = std::wcstol(text.c_str(), nullptr, 10);
    return v;
}

// The test is numeric: 2 is true, but the word true reads as 0 and is therefore false.
bool XMLProperty::asBool() const { return readLong(value) != 0; }

int XMLProperty::asInt() const {
    long v = readLong(value);
    // wcstol on a 64-bit long: keep the 32-bit result the format expects.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// In base 10, -5 gives 4294967291 and 4294967296 saturates to 4294967295. Base 0 lets the prefix
// choose the base, as wcstoull does; other bases outside 2 to 36 give 0.
uint32_t XMLProperty::asUnsignedBase(int base) const {
    if (base != 0 && (base < 2 || base > 36)) return 0;
    // 32-bit wcstoul semantics: overflow saturates, a minus sign negates modulo 2^32.
    const wchar_t* p = value.c_str();
    while (*p == L' ' || *p == L'\t' || *p == L'\n' || *p == L'\r' || *p == L'\v' || *p == L'\f') ++p;
    // The sign is taken off by hand because wcstoull would negate in 64 bits: -5 would then exceed
    // the 32-bit limit below and saturate instead of wrapping.
    bool negative = false;
    if (*p == L'-' || *p == L'+') {
        negative = *p == L'-';
        ++p;
    }
    errno = 0;
    wchar_t* end = nullptr;
    unsigned long long v = std::wcstoull(p, &end, base);
    // No digits were consumed, as with empty text.
    if (end == p) return 0;
    if (errno == ERANGE || v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    uint32_t result = static_cast<uint32_t>(v);
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

uint32_t XMLProperty::asUnsigned() const { return asUnsignedBase(10); }
uint32_t XMLProperty::asHex() const { return asUnsignedBase(16); }
double XMLProperty::asDouble() const { return std::wcstod(value.c_str(), nullptr); }

void XMLProperty::setInt(int number) { value = std::to_wstring(number); }
void XMLProperty::setUnsigned(unsigned int number) { value = std::to_wstring(number); }

// Writes the bit pattern without a prefix, so -1 becomes ffffffff, which asHex() reads back as
// 0xFFFFFFFF.
void XMLProperty::setHex(int bits) {
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%x", static_cast<unsigned int>(bits));
    value = buffer;
}

// %g keeps six significant digits, so the stored text can be rounded: 1234567 becomes 1.23457e+06.
void XMLProperty::setDouble(double number) {
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%g", number);
    value = buffer;
}

XMLValueList XMLProperty::splitValue(const wchar_t& separator) { return XMLValueList(*this, separator); }

// Splits at the first equals sign, so u="a=b" gives the name u and the value a=b. Without an
// equals sign the whole text is the name and the value is empty.
bool XMLAttribute::readToken(const XMLTokenList& tokens, size_t& index) {
    if (index >= tokens.size() || tokens[index].kind != 2) return false;
    const std::wstring& text = tokens[index].text;
    size_t eq = text.find(L'=');
    std::wstring key = text.substr(0, eq);
    size_t first = key.find_first_not_of(L' ');
    size_t last = key.find_last_not_of(L' ');
    name = first == std::wstring::npos ? std::wstring() : key.substr(first, last - first + 1);
    value = eq == std::wstring::npos ? std::wstring() : text.substr(eq + 1);
    if (!value.empty() && value.front() == L'"') value.erase(0, 1);
    // Emptiness is tested again because the line above may have removed the sole character.
    if (!value.empty() && value.back() == L'"') value.pop_back();
    return true;
}

void XMLAttribute::writeUtf16(std::string& out) const { appendUtf16(out, toString()); }

std::wstring XMLAttribute::toString() const { return name + L"=\"" + value + L"\""; }

// Deleting a child runs its destructor, which clears that subtree in turn. Pointers obtained
// earlier from the find and get methods are dangling afterwards.
void XMLNode::clear() {
    for (XMLNode* child : children) delete child;
    for (XMLProperty* property : properties) delete property;
    for (XMLAttribute* attribute : attributes) delete attribute;
    children.clear();
    properties.clear();
    attributes.clear();
    name.clear();
}

// Appends to the lists, so the node must be empty beforehand; assign() clears it first.
void XMLNode::copyFrom(const XMLNode& other) {
    name = other.name;
    for (const XMLNode* child : other.children) children.push_back(new XMLNode(*child));
    for (const XMLProperty* property : other.properties) properties.push_back(new XMLProperty(property->value));
    for (const XMLAttribute* attribute : other.attributes)
        attributes.push_back(new XMLAttribute(attribute->name, attribute->value));
}

XMLAttribute* XMLNode::findAttribute(const std::wstring& attrName) const {
    for (XMLAttribute* attribute : attributes)
        if (attribute->name == attrName) return attribute;
    return nullptr;
}

// n counts matches from zero, and an empty name matches every child. With children a, b, a, asking
// for a with n = 1 returns the third child, while an empty name with n = 1 returns b.
XMLNode* XMLNode::findChild(const std::wstring& childName, int n) const {
    if (n < 0) return nullptr;
    for (XMLNode* child : children) {
        if (childName.empty() || child->name == childName) {
            if (n == 0) return child;
            --n;
        }
    }
    return nullptr;
}

int XMLNode::countChildren(const std::wstring& childName) const {
    if (childName.empty()) return static_cast<int>(children.size());
    int count = 0;
    for (const XMLNode* child : children)
        if (child->name == childName) ++count;
    return count;
}

// Attributes alone give the short form <a x="1"/>, while an entirely empty element is written as
// <a> </a>. No line break follows the element itself; the parent adds it.
void XMLNode::writeUtf16(std::string& out, int depth) const {
    const std::wstring tabs(static_cast<size_t>(depth), L'\t');
    appendUtf16(out, tabs + L"<" + name);
    for (const XMLAttribute* attribute : attributes) {
        appendUtf16(out, L' ');
        attribute->writeUtf16(out);
    }
    if (children.empty() && properties.empty() && !attributes.empty()) {
        appendUtf16(out, L"/>");
        return;
    }
    appendUtf16(out, children.empty() ? L"> " : L">\n");
    if (!properties.empty() && !children.empty()) appendUtf16(out, tabs);
    for (size_t i = 0; i < properties.size(); ++i) {
        properties[i]->writeUtf16(out);
        // The last text item ends its line when children follow, so that the first child's tabs
        // start a fresh one.
        bool lastBeforeChildren = i + 1 == properties.size() && !children.empty();
        appendUtf16(out, lastBeforeChildren ? L'\n' : L' ');
    }
    for (const XMLNode* child : children) {
        child->writeUtf16(out, depth + 1);
        appendUtf16(out, L'\n');
    }
    if (!children.empty()) appendUtf16(out, tabs);
    appendUtf16(out, L"</" + name + L">");
}

// Order counts: the same attributes in a different sequence make the trees differ. Comparing the
// sizes first keeps the indexed loops below within both trees.
bool XMLNode::sameTree(const XMLNode& other) const {
    if (name != other.name || attributes.size() != other.attributes.size() ||
        properties.size() != other.properties.size() || children.size() != other.children.size())
        return false;
    for (size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i]->name != other.attributes[i]->name || attributes[i]->value != other.attributes[i]->value)
            return false;
    for (size_t i = 0; i < properties.size(); ++i)
        if (properties[i]->value != other.properties[i]->value) return false;
    for (size_t i = 0; i < children.size(); ++i)
        if (!children[i]->sameTree(*other.children[i])) return false;
    return true;
}

// Empty words are dropped, so a,,b split at commas gives a and b. The destructor then writes a,b
// even if no item was touched.
XMLValueList::XMLValueList(XMLProperty& sourceItem, const wchar_t& sep) : separator(sep), source(&sourceItem.value) {
    std::wstring rest = *source;
    size_t pos;
    while ((pos = rest.find(separator)) != std::wstring::npos) {
        if (pos > 0) items.push_back(new XMLProperty(rest.substr(0, pos)));
        rest.erase(0, pos + 1);
    }
    if (!rest.empty()) items.push_back(new XMLProperty(rest));
}

XMLValueList::XMLValueList(XMLValueList&& other) noexcept
    : items(std::move(other.items)), separator(other.separator), source(other.source) {
    other.items.clear();
    // The null source stops the emptied list from overwriting the property with an empty string
    // when it is destroyed.
    other.source = nullptr;
}

XMLValueList::~XMLValueList() {
    if (source) {
        std::wstring joined;
        for (size_t i = 0; i < items.size(); ++i) {
            // The separator goes between words, with none before the first or after the last.
            if (i) joined.push_back(separator);
            joined += items[i]->value;
        }
        *source = joined;
    }
    for (XMLProperty* item : items) delete item;
}

} // namespace Velkor
