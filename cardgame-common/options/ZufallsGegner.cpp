/*
 * Fills a list of seats with a gender, a name and a picture each, taking its randomness from the
 * caller's zufall. Seats are filled in order, and each is checked against the names and pictures
 * already given out. Both searches go the same way: a bounded number of random tries first, then a
 * plain scan, so a generator that keeps repeating itself cannot hang the loop.
 */
#include "options/ZufallsGegner.h"

#include "gui/TovUtf8.h"

#include <algorithm>

namespace options {

namespace {
// Enough for any list of three or more different names to succeed almost surely.
constexpr int kMaxZiehungen = 64;

// Adding 1 before negating avoids overflow: INT_MIN becomes INT_MAX, and -1 becomes 0.
int nichtNegativ(int v) { return v < 0 ? -(v + 1) : v; }

bool vergeben(const std::vector<std::string>& gezogen, const std::string& name) {
    return std::find(gezogen.begin(), gezogen.end(), name) != gezogen.end();
}
} // namespace

std::string namenFeldText(const std::string& typed) { return TovEngine::utf8::cut(typed, kMaxNamenLaenge); }
std::string namenFeldText(const std::string& typed, size_t maxLaenge) { return TovEngine::utf8::cut(typed, maxLaenge); }

std::vector<Gegner> zieheGegner(int gegnerZahl, const std::vector<std::string>& maenner,
                                const std::vector<std::string>& frauen, const std::function<int()>& zufall,
                                const std::function<std::string(int)>& fallbackName) {
    // six pictures a gender: more seats could not all differ
    std::vector<Gegner> result(size_t(std::clamp(gegnerZahl, 0, 6)));
    std::vector<std::string> namen;
    std::vector<int> bilder;
    for (int i = 0; i < int(result.size()); ++i) {
        Gegner& g = result[size_t(i)];
        g.maennlich = nichtNegativ(zufall()) % 2 == 0;
        const std::vector<std::string>& liste = g.maennlich ? maenner : frauen;

        std::string name;
        bool gefunden = false;
        if (!liste.empty()) {
            for (int n = 0; n < kMaxZiehungen && !gefunden; ++n) {
                // Names are cut before the comparison, since two long names may differ only beyond
                // the cut.
                name = namenFeldText(liste[size_t(nichtNegativ(zufall())) % liste.size()]);
                gefunden = !vergeben(namen, name);
            }
            for (size_t k = 0; k < liste.size() && !gefunden; ++k) {
                name = namenFeldText(liste[k]);
                gefunden = !vergeben(namen, name);
            }
        }
        for (int k = 0; !gefunden; ++k) {
            // Numbered names: "<fallback>", then "<fallback> 2", ...
            name = namenFeldText(fallbackName(i + 1) + (k == 0 ? "" : " " + std::to_string(k + 1)));
            // Cutting can remove the number from a long fallback, so that every try gives the same
            // text; the tenth try (k = 9) is therefore taken as it is.
            gefunden = !vergeben(namen, name) || k > 8;
        }
        g.name = name;
        namen.push_back(name);

        const int basis = g.maennlich ? 0 : 6;
        int bild = basis + nichtNegativ(zufall()) % 6;
        for (int n = 0; n < kMaxZiehungen && std::count(bilder.begin(), bilder.end(), bild); ++n)
            bild = basis + nichtNegativ(zufall()) % 6;
        // Earlier seats hold at most five pictures, so this scan over the six of one gender ends
        // on a free one.
        for (int k = 0; k < 6 && std::count(bilder.begin(), bilder.end(), bild); ++k)
            bild = basis + k;
        g.bild = bild;
        bilder.push_back(bild);
    }
    return result;
}

} // namespace options
