/*
 * Keeps running totals of play for one profile and moves them to and from a YAML map. Reading
 * overlays the current values: a key that is missing or refused leaves its field alone, so what
 * the fields held before the call decides what absent keys mean. Round and match counts are
 * derived from the deal number passed in, not from the stored totals.
 */
#include "profile/ProfilStatistik.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "profile/YamlFelder.h"

namespace profile {

void ProfilStatistik::reset()
{
    // The variant is left as it is, since it decides which keys are stored and how many deals make
    // a round.
    anzPartienGespielt = anzSpieleGespielt = anzRundenGespielt = 0;
    anzSpieleGewonnen = anzSpieleVerloren = punkteGesamt = anzEingemischteSpiele = 0;
    gespielteZeitInSec = 0.0;
}

namespace {

// Counters are never negative; a value that is not a count is refused and the
// counter keeps its value.
void readCountKey(const MapFelder& map, const char* key, int32_t& value)
{
    // Reading into a copy keeps a converted but negative number, such as -3, from reaching the
    // counter.
    int32_t gelesen = value;
    if (readIntKey(map, key, gelesen) && gelesen >= 0)
        value = gelesen;
}

} // namespace

void ProfilStatistik::readYaml(const YAML::Node& yaml)
{
    const MapFelder map(yaml);
    readCountKey(map, "AnzPartienGespielt", anzPartienGespielt);
    readCountKey(map, "AnzSpieleGespielt", anzSpieleGespielt);
    readCountKey(map, "AnzRundenGespielt", anzRundenGespielt);
    readCountKey(map, "AnzSpieleGewonnen", anzSpieleGewonnen);
    readCountKey(map, "AnzSpieleVerloren", anzSpieleVerloren);
    // Points sum the user's deals and may be negative.
    readIntKey(map, "PunkteGesamt", punkteGesamt);
    // YAML can spell infinity and not-a-number, and a stored NaN would make the record unequal to
    // itself. A finite time beyond the limit, say 4000000000, is cut to 3153600000 instead of
    // being refused.
    double zeit = gespielteZeitInSec;
    if (readDoubleKey(map, "GespielteZeitInSec", zeit) && std::isfinite(zeit) && zeit >= 0.0)
        gespielteZeitInSec = std::min(zeit, kMaxSpielzeitInSec);
    if (variante == ProfilVariante::Doppelkopf)
        readCountKey(map, "AnzEingemischteSpiele", anzEingemischteSpiele);
}

void ProfilStatistik::writeYaml(YAML::Node& yaml) const
{
    // The writer indexes the keys already in the map, so writing into a filled map replaces values
    // instead of adding duplicates.
    MapSchreiber map(yaml);
    writeIntKey(map, "AnzPartienGespielt", anzPartienGespielt);
    writeIntKey(map, "AnzSpieleGespielt", anzSpieleGespielt);
    writeIntKey(map, "AnzRundenGespielt", anzRundenGespielt);
    writeIntKey(map, "AnzSpieleGewonnen", anzSpieleGewonnen);
    writeIntKey(map, "AnzSpieleVerloren", anzSpieleVerloren);
    writeIntKey(map, "PunkteGesamt", punkteGesamt);
    writeDoubleKey(map, "GespielteZeitInSec", gespielteZeitInSec);
    if (variante == ProfilVariante::Doppelkopf)
        writeIntKey(map, "AnzEingemischteSpiele", anzEingemischteSpiele);
}

// The variant is not compared, and the play time must match exactly.
bool ProfilStatistik::operator==(const ProfilStatistik& o) const
{
    return anzPartienGespielt == o.anzPartienGespielt && anzSpieleGespielt == o.anzSpieleGespielt &&
           anzRundenGespielt == o.anzRundenGespielt && anzSpieleGewonnen == o.anzSpieleGewonnen &&
           anzSpieleVerloren == o.anzSpieleVerloren && punkteGesamt == o.punkteGesamt &&
           anzEingemischteSpiele == o.anzEingemischteSpiele && gespielteZeitInSec == o.gespielteZeitInSec;
}

void ProfilStatistik::recordPassedSpiel(int32_t n, int32_t maxRunden)
{
    ++anzSpieleGespielt;
    const int32_t proRunde = spieleProRunde();
    // With three deals a round and maxRunden 12, deal 35 adds only a game, while deal 36 ends
    // round 12 and so also adds a round and a match. The test for n > 0 is needed because 0 leaves
    // no remainder either.
    if (n > 0 && n % proRunde == 0) {
        ++anzRundenGespielt;
        if (n / proRunde >= maxRunden)
            ++anzPartienGespielt;
    }
}

// Calls recordPassedSpiel itself, so calling both for one deal would count it twice. The points
// are summed in 64 bits and held at the int32_t limits: 2147483600 plus 100 gives 2147483647.
void ProfilStatistik::recordSpiel(int32_t n, int32_t maxRunden, bool gewonnen, int32_t punkte)
{
    recordPassedSpiel(n, maxRunden);
    if (gewonnen)
        ++anzSpieleGewonnen;
    else
        ++anzSpieleVerloren;
    // The total is the user's score over all deals, lost ones included, as the
    // score sheet adds them up.
    punkteGesamt = int32_t(std::clamp<int64_t>(int64_t(punkteGesamt) + punkte, INT32_MIN, INT32_MAX));
}

} // namespace profile
