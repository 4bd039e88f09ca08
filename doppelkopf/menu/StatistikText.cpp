#include "menu/StatistikText.h"

#include "profile/ProfilStatistik.h"

#include <SDL_log.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace menu {

namespace {

const char* const kBuiltIn[2] = {
    "Statistik von %s\n\nSpielzeit: %d Std. %d Min. %d Sek.\nPartien: %d\nSpiele: %d\nGewonnen: %d\n"
    "Verloren: %d\nSiegquote: %d %%\nEingemischt: %d\nPunkte gesamt: %d",
    "Statistics of %s\n\nTime played: %d h %d min %d s\nMatches: %d\nDeals: %d\nWon: %d\nLost: %d\n"
    "Win rate: %d %%\nRe-dealt: %d\nTotal points: %d",
};

struct Conversion {
    size_t begin = 0, end = 0; // the conversion's bytes in the format
    bool leftAlign = false, zeroPad = false, plus = false, space = false;
    int width = 0;
    char type = 0;
};

// Splits format into conversions; false on anything but %%, %s, %d, %i with flags and width <= 99.
bool parse(const std::string& f, std::vector<Conversion>& out) {
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        Conversion c;
        c.begin = i++;
        if (i < f.size() && f[i] == '%')
            continue;
        for (; i < f.size(); ++i) {
            const char ch = f[i];
            if (ch == '-') c.leftAlign = true;
            else if (ch == '0') c.zeroPad = true;
            else if (ch == '+') c.plus = true;
            else if (ch == ' ') c.space = true;
            else if (ch == '#') {}
            else break;
        }
        int digits = 0;
        for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++digits, ++i)
            if (digits < 2)
                c.width = c.width * 10 + (f[i] - '0');
        if (digits > 2 || i >= f.size())
            return false;
        c.type = f[i];
        if (c.type != 's' && c.type != 'd' && c.type != 'i')
            return false;
        c.end = i + 1;
        out.push_back(c);
    }
    return true;
}

std::string pad(std::string s, const Conversion& c, bool numeric) {
    if (int(s.size()) >= c.width)
        return s;
    const size_t n = size_t(c.width) - s.size();
    if (c.leftAlign)
        return s + std::string(n, ' ');
    if (numeric && c.zeroPad) {
        const size_t sign = (!s.empty() && (s[0] == '-' || s[0] == '+' || s[0] == ' ')) ? 1 : 0;
        return s.substr(0, sign) + std::string(n, '0') + s.substr(sign);
    }
    return std::string(n, ' ') + s;
}

std::string render(const std::string& f, const std::vector<Conversion>& conv, const StatistikWerte& w) {
    const int32_t zahlen[10] = {w.stunden, w.minuten, w.sekunden, w.partien, w.spiele,
                                w.gewonnen, w.verloren, w.quote, w.eingemischt, w.punkte};
    std::string result;
    size_t pos = 0;
    auto literal = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            result += f[i];
            if (f[i] == '%' && i + 1 < to && f[i + 1] == '%')
                ++i;
        }
    };
    for (size_t k = 0; k < conv.size(); ++k) {
        literal(pos, conv[k].begin);
        if (k == 0) {
            result += pad(w.name, conv[k], false);
        } else {
            const int32_t v = zahlen[k - 1];
            std::string s = std::to_string(v);
            if (v >= 0 && conv[k].plus) s = "+" + s;
            else if (v >= 0 && conv[k].space) s = " " + s;
            result += pad(s, conv[k], true);
        }
        pos = conv[k].end;
    }
    literal(pos, f.size());
    return result;
}

std::string cutUtf8(std::string s, size_t max) {
    if (s.size() <= max)
        return s;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    s.resize(n);
    return s;
}

} // namespace

StatistikWerte statistikWerte(const std::string& name, const profile::ProfilStatistik& s) {
    StatistikWerte w;
    w.name = name;
    double sek = s.gespielteZeitInSec;
    if (!std::isfinite(sek) || sek < 0)
        sek = 0;
    if (sek > 2.0e9)
        sek = 2.0e9;
    const int64_t t = int64_t(sek);
    const double h = std::trunc(double(t) / 60.0 / 60.0);
    const double m = std::trunc(double(t) / 60.0 - 60.0 * h);
    w.stunden = int32_t(h);
    w.minuten = int32_t(m);
    w.sekunden = int32_t(t - int64_t(60 * (60 * h + m)));
    w.partien = s.anzPartienGespielt;
    w.spiele = s.anzSpieleGespielt;
    w.gewonnen = s.anzSpieleGewonnen;
    w.verloren = s.anzSpieleVerloren;
    // The share of deals won among those counted, as its label says.
    const int64_t gewonnen = std::max<int64_t>(s.anzSpieleGewonnen, 0);
    const int64_t gezaehlt = gewonnen + std::max<int64_t>(s.anzSpieleVerloren, 0);
    w.quote = gezaehlt > 0 ? int32_t(100 * gewonnen / gezaehlt) : 0;
    w.eingemischt = s.anzEingemischteSpiele;
    w.punkte = s.punkteGesamt;
    return w;
}

bool isStatistikFormat(const std::string& format) {
    std::vector<Conversion> conv;
    if (!parse(format, conv) || conv.size() != 11)
        return false;
    if (conv[0].type != 's')
        return false;
    for (size_t k = 1; k < conv.size(); ++k)
        if (conv[k].type == 's')
            return false;
    return true;
}

std::string formatStatistik(const std::string& format, const StatistikWerte& werte, int language) {
    std::string f = format;
    if (!isStatistikFormat(f)) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "statistics: the language table's TEXT_STATISTIK_INHALT is not a valid format; "
                     "using the built-in layout");
        f = kBuiltIn[language == 0 ? 0 : 1];
    }
    std::vector<Conversion> conv;
    parse(f, conv);
    return cutUtf8(render(f, conv, werte), kStatistikMaxLaenge);
}

} // namespace menu
