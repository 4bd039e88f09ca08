#pragma once
// The Skat statistics screen's text: name, play time, matches, rounds, deals,
// won, lost, won-to-lost ratio and points, in the language table's format.

#include <cstdint>
#include <string>

namespace profile {
class ProfilStatistik;
}

namespace menu {

// Deals won per hundred lost (it compares the two; it is no share of the deals).
// With none lost: 100 when any were won, else 0. Capped at the largest int32.
int32_t skatGewinnVerhaeltnis(int32_t gewonnen, int32_t verloren);

// The format filled in; one that does not take a name and ten figures is logged
// and the built-in layout of the language (0 German, else English) is used.
std::string skatStatistikText(const std::string& format, const std::string& name,
                              const profile::ProfilStatistik& statistik, int language);

} // namespace menu
