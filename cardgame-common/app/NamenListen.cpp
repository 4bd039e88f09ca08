/*
 * Turns raw text into clean name lists and paths into plain file names, working byte by byte and
 * independent of the locale.
 */
#include "app/NamenListen.h"

#include <cctype>

namespace app {

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // Resumes behind the inserted text, so a replacement is not searched again; from must not be
    // empty, or the search would never end.
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}
} // namespace

std::string trimmed(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && isSpace(text[b]))
        ++b;
    while (e > b && isSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::vector<std::string> parseNameList(const std::string& text) {
    std::vector<std::string> raw(1);
    for (char c : text) {
        if (c == '\n' || c == '\r')
            raw.emplace_back();
        else
            raw.back() += c;
    }
    std::vector<std::string> out;
    for (auto& r : raw) {
        // "A\r\n B " splits into "A", "" and " B ", which leaves "A" and "B".
        std::string t = trimmed(r);
        if (!t.empty())
            out.push_back(std::move(t));
    }
    return out;
}

std::string voiceFileName(const std::string& path) {
    std::string s = path;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    replaceAll(s, "\xC3\xB6", "oe");
    replaceAll(s, "\xC3\xA4", "ae");
    replaceAll(s, "\xC3\xBC", "ue");
    return s;
}

} // namespace app
