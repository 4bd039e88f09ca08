/*
 * Markup text becomes a tree in three passes: comments and declarations are cut, a character
 * scanner produces a flat token list, and a recursive builder turns the tokens into nodes. The
 * builder and its recursive calls share one token index, so where each call leaves it matters.
 * Saving goes the other way through a copy of the tree, in which characters the scanner would
 * misread are blanked before the bytes are written.
 */
#include "XMLFile.h"

#include "Files.h"
#include "Logger.h"
#include "NamedObject.h"
#include "TextCodec.h"

namespace Velkor {

namespace {
// Elements nested deeper than this are read as siblings' content no further:
// keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 256;

// An opening mark with no closing mark removes everything from there to the end of the text. The
// search for the closing mark starts behind the opening one, so the two cannot overlap.
void removeBetween(std::wstring& text, const std::wstring& open, const std::wstring& close) {
    size_t start;
    while ((start = text.find(open)) != std::wstring::npos) {
        size_t end = text.find(close, start + open.size());
        if (end == std::wstring::npos) {
            text.erase(start);
            return;
        }
        text.erase(start, end + close.size() - start);
    }
}

// Splits the inside of one tag into a tag token followed by its attribute tokens. For b x="1"
// y="2"/ it pushes b with kind 5, then x="1" and y="2" with kind 2; the leftover slash holds no
// equals sign, which ends the loop.
void finishTag(const std::wstring& tag, XMLTokenList& tokens) {
    size_t blank = tag.find(L' ');
    std::wstring name = blank == std::wstring::npos ? tag : tag.substr(0, blank);
    int kind = 0;
    // Walks back over trailing blanks, so a slash counts as self-closing even when spaces follow
    // it. Without a blank in the tag the slash is still part of the name and has to be popped: b/
    // becomes b.
    for (size_t i = tag.size(); i-- > 0;) {
        if (tag[i] == L' ' || tag[i] == L'\t') continue;
        if (tag[i] == L'/') {
            kind = 5;
            if (blank == std::wstring::npos && !name.empty()) name.pop_back();
        }
        break;
    }
    tokens.push_back({name, kind});
    if (blank == std::wstring::npos) return;
    std::wstring rest = tag.substr(blank);
    while (!rest.empty()) {
        size_t eq = rest.find(L'=');
        if (eq == std::wstring::npos) break;
        size_t space = rest.find(L' ');
        // Starts after the blank that precedes the name, provided that blank lies before the
        // equals sign; a blank inside the quoted value must not move the start.
        size_t start = space != std::wstring::npos && space < eq ? space + 1 : 0;
        size_t open = rest.find(L'"', eq);
        if (open == std::wstring::npos) break;
        size_t close = rest.find(L'"', open + 1);
        if (close == std::wstring::npos) break;
        tokens.push_back({rest.substr(start, close + 1 - start), 2});
        rest.erase(0, close + 1);
    }
}

// On entry the index is at the element's own tag; on return it is at the last token the element
// used, or at the list's end if it was never closed. The caller's loop then steps once more. For
// a, b (kind 5), x="1", /a, the child b stops on /a, steps back to x="1", and the parent's step
// reaches /a again.
bool buildNode(XMLNode& node, const XMLTokenList& tokens, size_t& i, int depth) {
    if (i >= tokens.size() || (tokens[i].kind != 0 && tokens[i].kind != 5)) return false;
    node.name = tokens[i].text;
    const bool selfClosing = tokens[i].kind == 5;
    const std::wstring closing = L"/" + node.name;
    ++i;
    bool ok = true;
    while (i < tokens.size()) {
        const XMLToken& token = tokens[i];
        if (token.text == closing) {
            // A self-closing element leaves the closing tag of a same-named
            // parent to that parent.
            if (selfClosing) --i;
            break;
        }
        // A self-closing element owns just the attribute tokens directly behind it; anything else
        // goes back to the parent.
        if (selfClosing && token.kind != 2) {
            --i;
            break;
        }
        if (token.kind == 0 || token.kind == 5) {
            // A closing tag that doesn't match this element is skipped, so a stray one does not
            // end it.
            if (!token.text.empty() && token.text[0] != L'/') {
                if (depth >= kMaxDepth) {
                    logError(L"Markup nested too deep; the rest of the element is skipped");
                    // Moving the index to the end makes the enclosing calls stop too, instead of
                    // reading the rest at the wrong level. What was built so far stays in the
                    // tree.
                    i = tokens.size();
                    return false;
                }
                XMLNode* child = new XMLNode();
                // The call stands before the && so that a child is still parsed after an earlier
                // one failed.
                ok = buildNode(*child, tokens, i, depth + 1) && ok;
                node.addChild(child);
                if (i >= tokens.size()) break;
            }
        } else if (token.kind == 1) {
            XMLProperty* property = new XMLProperty();
            property->readToken(tokens, i);
            node.addProperty(property);
        } else if (token.kind == 2) {
            XMLAttribute* attribute = new XMLAttribute();
            attribute->readToken(tokens, i);
            node.addAttribute(attribute);
        }
        ++i;
    }
    return ok;
}

// A copy of the tree whose values read back as written.
void sanitise(XMLNode& node, int& replaced) {
    // A quotation mark would end the value in finishTag, and '>' would end the whole tag, because
    // the scanner does not track quotes inside a tag.
    for (XMLAttribute* attribute : node.attributes)
        for (wchar_t& c : attribute->value)
            if (c == L'"' || c == L'>') {
                c = L' ';
                ++replaced;
            }
    for (XMLProperty* property : node.properties)
        for (wchar_t& c : property->value)
            if (c == L'|') {
                c = L' ';
                ++replaced;
            }
    for (XMLNode* child : node.children) sanitise(*child, replaced);
}

} // namespace

std::wstring decodeMarkupBytes(const char* data, size_t size) {
    if (size >= 2 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xFE)
        return utf16leToWide(data, size);
    std::wstring text;
    text.reserve(size);
    // The step through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes character
    // 0xE9 even where char is signed.
    for (size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(data[i])));
    return text;
}

// The scanner has no notion of either construct: a declaration left in place would become the
// first tag token and so the root.
std::wstring stripMarkupComments(const std::wstring& text) {
    std::wstring out = text;
    removeBetween(out, L"<?xml", L"?>");
    removeBetween(out, L"<!--", L"-->");
    return out;
}

// Tags and quote-bar text items are recognised, and characters outside both are dropped, including
// a leading byte order mark. A tag or text item still open when the text ends yields no token.
XMLTokenList scanMarkup(const std::wstring& text) {
    enum State { Outside, InTag, AfterQuote, InText, AfterBar } state = Outside;
    XMLTokenList tokens;
    std::wstring buffer;
    for (wchar_t c : text) {
        switch (state) {
        case Outside:
            if (c == L'<') state = InTag;
            else if (c == L'"') state = AfterQuote;
            break;
        case InTag:
            if (c == L'>') {
                finishTag(buffer, tokens);
                buffer.clear();
                state = Outside;
            } else {
                buffer.push_back(c);
            }
            break;
        case AfterQuote: state = c == L'|' ? InText : Outside; break;
        case InText:
            if (c == L'|') state = AfterBar;
            else buffer.push_back(c);
            break;
        // A bar inside a text item may be the start of its end mark, so the next character
        // decides. a||b reads as a|b, while a lone bar before an ordinary character is lost: a|b
        // reads as ab.
        case AfterBar:
            if (c == L'"') {
                tokens.push_back({buffer, 1});
                buffer.clear();
                state = Outside;
            } else if (c == L'|') {
                buffer.push_back(L'|');
            } else {
                buffer.push_back(c);
                state = InText;
            }
            break;
        }
    }
    return tokens;
}

bool buildXMLNode(XMLNode& node, const XMLTokenList& tokens, size_t& index) { return buildNode(node, tokens, index, 0); }

// Fails when the file cannot be opened or read, when no token is found, or when the first token is
// not a tag. Tokens after the root element are ignored. A false result can still leave a partly
// filled node.
bool loadXMLNode(XMLNode& node, const std::wstring& source, int mode) {
    std::wstring text;
    if (mode == 0) {
        File file(L"VelkorXMLNode_" + source);
        if (!file.open(source, GOBRegistry::instance().findOrder(L"DEFAULT"))) {
            countMissingName(L"file", source);
            return false;
        }
        std::vector<unsigned char> bytes;
        if (!file.readBytes(bytes)) return false;
        text = decodeMarkupBytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else {
        text = source;
    }
    const XMLTokenList tokens = scanMarkup(stripMarkupComments(text));
    if (tokens.empty()) return false;
    size_t index = 0;
    return buildXMLNode(node, tokens, index);
}

std::string markupFileBytes(const XMLNode& node) {
    // The blanking edits values in place, so it works on a deep copy and the caller's tree keeps
    // its characters.
    XMLNode copy(node);
    int replaced = 0;
    sanitise(copy, replaced);
    if (replaced) logWarning(L"Markup " + node.name + L": " + std::to_wstring(replaced) +
                             L" characters that would not read back were written as blanks");
    std::string bytes = "\xFF\xFE";
    copy.writeUtf16(bytes, 0);
    return bytes;
}

bool saveXMLNode(const XMLNode& node, const std::wstring& path) {
    std::wstring slashPath = path;
    for (wchar_t& c : slashPath)
        if (c == L'\\') c = L'/';
    if (!writeFileAtomically(wideToUtf8(slashPath), markupFileBytes(node))) {
        logError(L"Cannot write " + path);
        return false;
    }
    return true;
}

} // namespace Velkor
