/*
 * Turns a profile's raw counters into display figures and fills them into a text layout.
 * statistikWerte splits the playing time and works out the win rate; formatStatistik passes the
 * figures on in a fixed order, together with a built-in layout to fall back on.
 */
#include "menu/StatistikText.h"

#include "profile/ProfilStatistik.h"

#include <algorithm>

namespace menu {

namespace {

// Index 0 is German, 1 English. Both take one %s and then ten %d, in the order of the list in
// formatStatistik; change them together.
const char* const kBuiltIn[2] = {
    "Statistik von %s\n\nSpielzeit: %d Std. %d Min. %d Sek.\nPartien: %d\nSpiele: %d\nGewonnen: %d\n"
    "Verloren: %d\nSiegquote: %d %%\nEingemischt: %d\nPunkte gesamt: %d",
    "Statistics of %s\n\nTime played: %d h %d min %d s\nMatches: %d\nDeals: %d\nWon: %d\nLost: %d\n"
    "Win rate: %d %%\nRe-dealt: %d\nTotal points: %d",
};

} // namespace

StatistikWerte statistikWerte(const std::string& name, const profile::ProfilStatistik& s) {
    StatistikWerte w;
    w.name = name;
    const Spielzeit zeit = spielzeit(s.gespielteZeitInSec);
    w.stunden = zeit.stunden;
    w.minuten = zeit.minuten;
    w.sekunden = zeit.sekunden;
    w.partien = s.anzPartienGespielt;
    w.spiele = s.anzSpieleGespielt;
    w.gewonnen = s.anzSpieleGewonnen;
    w.verloren = s.anzSpieleVerloren;
    // The share of deals won among those counted, as its label says.
    const int64_t gewonnen = std::max<int64_t>(s.anzSpieleGewonnen, 0);
    // Negative counters count as 0. The 64-bit type keeps 100 * gewonnen from overflowing, which
    // 32 bits would do from 21,474,837 wins.
    const int64_t gezaehlt = gewonnen + std::max<int64_t>(s.anzSpieleVerloren, 0);
    // Rounds down: 7 won and 2 lost give 700 / 9 = 77. With no deals counted the rate is 0, which
    // avoids dividing by zero.
    w.quote = gezaehlt > 0 ? int32_t(100 * gewonnen / gezaehlt) : 0;
    w.eingemischt = s.anzEingemischteSpiele;
    w.punkte = s.punkteGesamt;
    return w;
}

std::string formatStatistik(const std::string& format, const StatistikWerte& w, int language) {
    return formatStatistik(format, kBuiltIn[language == 0 ? 0 : 1], w.name,
                           {w.stunden, w.minuten, w.sekunden, w.partien, w.spiele, w.gewonnen, w.verloren,
                            w.quote, w.eingemischt, w.punkte});
}

} // namespace menu
