#include "profile/ProfilStatistik.h"

#include <yaml-cpp/yaml.h>

#include "profile/YamlFelder.h"

namespace profile {

void ProfilStatistik::reset()
{
    anzPartienGespielt = anzSpieleGespielt = anzRundenGespielt = 0;
    anzSpieleGewonnen = anzSpieleVerloren = punkteGesamt = anzEingemischteSpiele = 0;
    gespielteZeitInSec = 0.0;
}

void ProfilStatistik::readYaml(const YAML::Node& map)
{
    readIntKey(map, "AnzPartienGespielt", anzPartienGespielt);
    readIntKey(map, "AnzSpieleGespielt", anzSpieleGespielt);
    readIntKey(map, "AnzRundenGespielt", anzRundenGespielt);
    readIntKey(map, "AnzSpieleGewonnen", anzSpieleGewonnen);
    readIntKey(map, "AnzSpieleVerloren", anzSpieleVerloren);
    readIntKey(map, "PunkteGesamt", punkteGesamt);
    readDoubleKey(map, "GespielteZeitInSec", gespielteZeitInSec);
    if (variante == ProfilVariante::Doppelkopf)
        readIntKey(map, "AnzEingemischteSpiele", anzEingemischteSpiele);
}

void ProfilStatistik::writeYaml(YAML::Node& map) const
{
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
    if (n > 0 && n % proRunde == 0) {
        ++anzRundenGespielt;
        if (n / proRunde >= maxRunden)
            ++anzPartienGespielt;
    }
}

void ProfilStatistik::recordSpiel(int32_t n, int32_t maxRunden, bool gewonnen, int32_t punkte)
{
    recordPassedSpiel(n, maxRunden);
    if (gewonnen) {
        ++anzSpieleGewonnen;
        punkteGesamt += punkte;
    } else {
        ++anzSpieleVerloren;
    }
}

} // namespace profile
