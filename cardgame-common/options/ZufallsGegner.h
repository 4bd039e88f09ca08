#pragma once
// Drawing random opponents from the first-name lists, and cutting typed
// names to the length a name field holds.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace options {

struct Gegner {
    std::string name;
    int bild = 0; // 0-5 men, 6-11 women
    bool maennlich = true;
};

// Longest name a name field keeps, in characters (code points).
constexpr size_t kMaxNamenLaenge = 19;

// The first kMaxNamenLaenge characters; never splits a UTF-8 sequence.
std::string namenFeldText(const std::string& typed);
// The first maxLaenge characters.
std::string namenFeldText(const std::string& typed, size_t maxLaenge);

// Seats 1 to gegnerZahl (at most 6): gender by parity, a name of that gender's
// list and a picture of that gender, names and pictures all different. Redraws are
// bounded; an empty or too short list falls back to its unused names, then to
// fallbackName(seat).
std::vector<Gegner> zieheGegner(int gegnerZahl, const std::vector<std::string>& maenner,
                                const std::vector<std::string>& frauen, const std::function<int()>& zufall,
                                const std::function<std::string(int seat)>& fallbackName);

} // namespace options
