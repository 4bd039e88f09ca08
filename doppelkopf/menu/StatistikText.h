#pragma once
// The statistics screen's text: the language table's format, checked before use.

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

// True when format holds exactly one %s followed by ten %d (or %i) conversions,
// each with optional flags "-+ 0#" and a width of at most two digits; "%%" is a literal.
bool isStatistikFormat(const std::string& format);

// The format filled in; a format that fails the check is replaced by the built-in
// layout of the language (0 German, else English) and logged.
std::string formatStatistik(const std::string& format, const StatistikWerte& werte, int language);

// Longest text produced; longer results are cut at a character boundary.
constexpr size_t kStatistikMaxLaenge = 4096;

} // namespace menu
