#pragma once
// The statistics screen's text: a format from the language table that takes the
// player's name and ten figures, checked before use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace menu {

// Played time in whole hours, minutes and seconds; no time for a value that is
// not a finite positive number, and at most 2e9 seconds.
struct Spielzeit {
    int32_t stunden = 0, minuten = 0, sekunden = 0;
};
Spielzeit spielzeit(double sekunden);

constexpr size_t kStatistikZahlen = 10;
using StatistikZahlen = std::array<int32_t, kStatistikZahlen>;

// True when the format takes exactly one text followed by ten integers.
bool isStatistikFormat(const std::string& format);

// The format filled in with the name and the figures; a format that fails the
// check is logged and the built-in one is used. The result is cut at a
// character boundary to kStatistikMaxLaenge bytes.
std::string formatStatistik(const std::string& format, const std::string& eingebaut, const std::string& name,
                            const StatistikZahlen& zahlen);

constexpr size_t kStatistikMaxLaenge = 4096;

} // namespace menu
