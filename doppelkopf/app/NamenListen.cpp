/*
 * Cleans up name lists, turns spoken-keyword paths into file names and draws three computer
 * opponents. The list parser cuts its text at line ends and sends each piece through the trimmer.
 * The opponent draw reads such lists and takes its randomness from the caller's function, so a
 * scripted function gives a repeatable result. Nothing here keeps state between calls.
 */
#include "app/NamenListen.h"

#include <cctype>

namespace app {

namespace {
// Compares with the six ASCII blanks directly, so the result does not depend on the locale and a
// negative char, such as a byte of a UTF-8 letter, is no special case.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement containing the pattern is not
    // replaced again. The pattern must not be empty, or the loop would never end.
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

constexpr int kMaxDraws = 32;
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
        // A "\r\n" pair yields an extra empty piece, which is dropped below.
        if (c == '\n' || c == '\r')
            raw.emplace_back();
        else
            raw.back() += c;
    }
    std::vector<std::string> out;
    for (auto& r : raw) {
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

std::array<ZufallsGegner, 3> drawRandomOpponents(const std::vector<std::string>& men,
                                                 const std::vector<std::string>& women,
                                                 const std::function<int()>& random) {
    auto draw = [&]() {
        int r = random();
        // Maps -1 to 0 and the lowest int to the highest; a plain -r would overflow there.
        return r < 0 ? -(r + 1) : r;
    };
    std::array<ZufallsGegner, 3> out;
    for (int k = 0; k < 3; ++k) {
        ZufallsGegner& g = out[size_t(k)];
        g.maennlich = draw() % 2 == 0;
        const std::vector<std::string>& list = g.maennlich ? men : women;
        auto taken = [&](const std::string& n) {
            for (int j = 0; j < k; ++j)
                if (out[size_t(j)].name == n)
                    return true;
            return false;
        };
        bool found = false;
        for (int tries = 0; tries < kMaxDraws && !list.empty(); ++tries) {
            g.name = list[size_t(draw()) % list.size()];
            if (!taken(g.name)) {
                found = true;
                break;
            }
        }
        if (!found) {
            // Too few distinct names: the first unused one of the list, else a numbered name.
            g.name.clear();
            for (const auto& n : list)
                if (!taken(n)) {
                    g.name = n;
                    break;
                }
            // Skipped if a name was found. With empty lists the first seat gets number 1, the
            // second 2.
            for (int n = k + 1; g.name.empty() || taken(g.name); ++n)
                g.name = (g.maennlich ? "Spieler " : "Spielerin ") + std::to_string(n);
        }
        const int32_t offset = g.maennlich ? 0 : 6;
        g.bild = int32_t(draw() % 6) + offset;
        if (k == 1) {
            for (int tries = 0; tries < kMaxDraws && g.bild == out[0].bild; ++tries)
                g.bild = int32_t(draw() % 6) + offset;
            // The redraws are bounded, so a last clash moves one picture on within the same six:
            // 11 with offset 6 becomes 6 + (5 + 1) % 6 = 6.
            if (g.bild == out[0].bild)
                g.bild = offset + (g.bild - offset + 1) % 6;
        }
    }
    return out;
}

} // namespace app
