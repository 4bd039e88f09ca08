/*
 * Elements, attributes and text items form a tree linked by raw owning pointers, filled by a token
 * reader or by hand and written back as markup. An attribute is a text item with a name, so both
 * share one set of typed accessors over a single string. Splitting a value gives a list that edits
 * the property indirectly, with the change landing when the list is destroyed.
 */
#pragma once
// Markup tree: elements with named attributes, unnamed text items and child
// elements. All values are wide strings with typed getters and setters.

#include "TextConversion.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace Velkor {

// A closing tag also has kind 0 and keeps its slash, as in /a. An attribute's text is still raw,
// with name, equals sign and quotes.
struct XMLToken {
    std::wstring text;
    int kind = 0; // 0 tag, 1 text item, 2 attribute, 5 self-closing tag
};
using XMLTokenList = std::vector<XMLToken>;

class XMLValueList;

class XMLProperty {
public:
    XMLProperty() = default;
    explicit XMLProperty(const std::wstring& text) : value(text) {}
    // Text must not be null, as it goes straight into a std::wstring.
    explicit XMLProperty(const wchar_t* text) : value(text) {}
    explicit XMLProperty(int number);
    explicit XMLProperty(float number);
    explicit XMLProperty(bool flag);
    // Virtual because attributes derive from this class and may be deleted through a base pointer.
    virtual ~XMLProperty() = default;

    virtual bool readToken(const XMLTokenList& tokens, size_t& index);
    // Appends the markup form as UTF-16LE bytes.
    virtual void writeUtf16(std::string& out) const;
    virtual std::wstring toString() const;

    // The reference shows later changes and lasts as long as the property; copyValue() gives an
    // independent string.
    const std::wstring& getValue() const { return value; }
    std::wstring copyValue() const { return value; }

    bool asBool() const;
    int asInt() const;
    uint32_t asUnsigned() const;
    uint32_t asHex() const;
    uint32_t asUnsignedBase(int base) const;
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }

    void setValue(const std::wstring& text) { value = text; }
    // Written as digits because asBool() parses a number.
    void setBool(bool flag) { value = flag ? L"1" : L"0"; }
    void setInt(int number);
    void setUnsigned(unsigned int number);
    void setHex(int bits);
    void setDouble(double number);
    void setFloat(float number) { setDouble(static_cast<double>(number)); }

    XMLValueList splitValue(const wchar_t& separator);

    // A live XMLValueList points straight at this string, so the property must outlive the list.
    std::wstring value;
};

class XMLAttribute : public XMLProperty {
public:
    XMLAttribute() = default;
    // A single string is the attribute's name here, whereas in the base class it is the value.
    explicit XMLAttribute(const std::wstring& attrName) : name(attrName) {}
    XMLAttribute(const std::wstring& attrName, const std::wstring& text) : XMLProperty(text), name(attrName) {}
    // Without this overload a wide literal would pick the bool constructor, since a pointer
    // converts to bool ahead of a conversion to std::wstring, and the value would become 1.
    XMLAttribute(const std::wstring& attrName, const wchar_t* text) : XMLProperty(text), name(attrName) {}
    XMLAttribute(const std::wstring& attrName, int number) : name(attrName) { setInt(number); }
    XMLAttribute(const std::wstring& attrName, unsigned int number) : name(attrName) { setUnsigned(number); }
    XMLAttribute(const std::wstring& attrName, float number) : name(attrName) { setFloat(number); }
    XMLAttribute(const std::wstring& attrName, double number) : name(attrName) { setDouble(number); }
    XMLAttribute(const std::wstring& attrName, bool flag) : name(attrName) { setBool(flag); }

    bool readToken(const XMLTokenList& tokens, size_t& index) override;
    void writeUtf16(std::string& out) const override;
    std::wstring toString() const override;

    std::wstring name;
};

class XMLNode {
public:
    XMLNode() = default;
    explicit XMLNode(const std::wstring& nodeName) : name(nodeName) {}
    XMLNode(const XMLNode& other) { copyFrom(other); }
    XMLNode& operator=(const XMLNode& other) {
        // assign() clears before copying, so self-assignment would otherwise wipe the node.
        if (this != &other) assign(other);
        return *this;
    }
    ~XMLNode() { clear(); }

    // The other node must not lie within this one's subtree, because clear() destroys that before
    // the copy starts.
    void assign(const XMLNode& other) {
        clear();
        copyFrom(other);
    }
    void clear();

    // The three add methods take ownership: pass an object made with new, not null, and add it to
    // one node once, since clear() deletes each entry.
    void addAttribute(XMLAttribute* attribute) { attributes.push_back(attribute); }
    void addProperty(XMLProperty* property) { properties.push_back(property); }
    void addChild(XMLNode* child) { children.push_back(child); }

    // With duplicate names the first attribute wins; the result is null when none matches. The
    // node keeps ownership.
    XMLAttribute* findAttribute(const std::wstring& attrName) const;
    XMLNode* findChild(const std::wstring& childName, int n = 0) const;
    int countChildren(const std::wstring& childName) const;
    XMLProperty* getProperty(unsigned int i) const { return i < properties.size() ? properties[i] : nullptr; }
    unsigned int getPropertyCount() const { return static_cast<unsigned int>(properties.size()); }

    // Appends this element at the given depth as UTF-16LE bytes.
    void writeUtf16(std::string& out, int depth) const;
    bool sameTree(const XMLNode& other) const;

    std::wstring name;
    std::vector<XMLAttribute*> attributes;
    std::vector<XMLProperty*> properties;
    std::vector<XMLNode*> children;

private:
    void copyFrom(const XMLNode& other);
};

// A value split into words; writes the words back, joined, when destroyed.
class XMLValueList {
public:
    XMLValueList(XMLProperty& source, const wchar_t& separator);
    XMLValueList(XMLValueList&& other) noexcept;
    // A copy would delete the same items and write the property a second time.
    XMLValueList(const XMLValueList&) = delete;
    XMLValueList& operator=(const XMLValueList&) = delete;
    ~XMLValueList();

    // The item still belongs to the list. Changing its value changes the word that is joined back
    // into the property.
    XMLProperty* getItem(const unsigned int& i) const { return i < items.size() ? items[i] : nullptr; }
    unsigned int getCount() const { return static_cast<unsigned int>(items.size()); }

    std::vector<XMLProperty*> items;
    wchar_t separator;
    // Null once the list has been moved from, which turns off the write-back.
    std::wstring* source;
};

// Appends wide text as UTF-16LE (characters beyond the BMP as pairs).
using textcodec::appendUtf16;

} // namespace Velkor
