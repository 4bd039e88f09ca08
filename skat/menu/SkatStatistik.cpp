/*
 * Turns a profile's counters into the text of the statistics screen, with a built-in German or
 * English layout at hand for `formatStatistik`.
 */
#include "menu/SkatStatistik.h"

#include "menu/StatistikFormat.h"
#include "profile/ProfilStatistik.h"

#include <algorithm>
#include <limits>

namespace menu {

namespace {
// Both layouts take the name first and then ten whole numbers, in the order `skatStatistikText`
// passes them.
const char* const kEingebaut[2] = {
    "Statistik von %s\n\nSpielzeit: %d Std. %d Min. %d Sek.\nPartien: %d\nRunden: %d\nSpiele: %d\n"
    "Gewonnen: %d\nVerloren: %d\nGewonnen zu verloren: %d %%\nPunkte gesamt: %d",
    "Statistics of %s\n\nTime played: %d h %d min %d s\nMatches: %d\nRounds: %d\nDeals: %d\nWon: %d\n"
    "Lost: %d\nWon to lost: %d %%\nTotal points: %d",
};
} // namespace

int32_t skatGewinnVerhaeltnis(int32_t gewonnen, int32_t verloren) {
    const int64_t won = std::max<int64_t>(gewonnen, 0);
    // Negative counts are treated as 0, and 64 bits keep the multiplication by 100 from
    // overflowing. 7 won and 3 lost give 700 / 3 = 233.
    const int64_t lost = std::max<int64_t>(verloren, 0);
    if (lost == 0)
        return won > 0 ? 100 : 0;
    return int32_t(std::min<int64_t>(won * 100 / lost, std::numeric_limits<int32_t>::max()));
}

std::string skatStatistikText(const std::string& format, const std::string& name,
                              const profile::ProfilStatistik& s, int language) {
    const Spielzeit zeit = spielzeit(s.gespielteZeitInSec);
    // The order of the values is fixed by the layouts: three for the time, then the counters, the
    // ratio and the points.
    return formatStatistik(format, kEingebaut[language == 0 ? 0 : 1], name,
                           {zeit.stunden, zeit.minuten, zeit.sekunden, s.anzPartienGespielt, s.anzRundenGespielt,
                            s.anzSpieleGespielt, s.anzSpieleGewonnen, s.anzSpieleVerloren,
                            skatGewinnVerhaeltnis(s.anzSpieleGewonnen, s.anzSpieleVerloren), s.punkteGesamt});
}

} // namespace menu
