#pragma once
#include <cstdint>

#include "profile/ProfilVariante.h"

namespace YAML { class Node; }

namespace profile {

// The user's statistics over all deals played with a profile.
class ProfilStatistik {
public:
    explicit ProfilStatistik(ProfilVariante variante = ProfilVariante::Doppelkopf) : variante(variante) {}

    void reset();
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;
    bool operator==(const ProfilStatistik& other) const;

    // Counts one evaluated deal of the user; punkte are the user's points of
    // the deal (negative when lost). spielNummer is the deal's number
    // in its match (deals played before it + 1); a round has four deals in
    // Doppelkopf and three in Skat.
    void recordSpiel(int32_t spielNummer, int32_t maxRunden, bool gewonnen, int32_t punkte);
    // A Skat deal that all passed: games, rounds and matches only.
    void recordPassedSpiel(int32_t spielNummer, int32_t maxRunden);

    // Longer play times read from a file are held here (a century).
    static constexpr double kMaxSpielzeitInSec = 100.0 * 365 * 24 * 3600;

    int32_t spieleProRunde() const { return variante == ProfilVariante::Skat ? 3 : 4; }

    ProfilVariante variante;
    int32_t anzPartienGespielt = 0;
    int32_t anzSpieleGespielt = 0;
    int32_t anzRundenGespielt = 0;
    int32_t anzSpieleGewonnen = 0;
    int32_t anzSpieleVerloren = 0;
    int32_t punkteGesamt = 0;
    int32_t anzEingemischteSpiele = 0; // Doppelkopf only
    double gespielteZeitInSec = 0.0;
};

} // namespace profile
