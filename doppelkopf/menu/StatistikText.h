#pragma once
// The Doppelkopf statistics screen's figures, filled into the checked format.

#include "menu/StatistikFormat.h"

#include <cstdint>
#include <string>

namespace profile {
class ProfilStatistik;
}

namespace menu {

struct StatistikWerte {
    std::string name;
    int32_t stunden = 0, minuten = 0, sekunden = 0;
    int32_t partien = 0, spiele = 0, gewonnen = 0, verloren = 0, quote = 0, eingemischt = 0, punkte = 0;
};

StatistikWerte statistikWerte(const std::string& name, const profile::ProfilStatistik& s);

// The format filled in; a format that fails the check is replaced by the built-in
// layout of the language (0 German, else English) and logged.
std::string formatStatistik(const std::string& format, const StatistikWerte& werte, int language);

} // namespace menu
