// What a match takes over from a saved match when it is resumed.
#pragma once
#include "model/KartenNamen.h"
#include "model/PunkteTabelle.h"
#include "model/SimpleChat.h"
#include <array>
#include <string>
#include <vector>

namespace model {

struct SpielstandDaten {
    int maxRunden = 0;
    int anzSpieleGespielt = 0;
    int ersterGeberIndex = 0;
    int naechsterGeberIndex = 0;
    // The empty braces zero the elements; without them an int array in a default-constructed
    // struct would hold indeterminate values.
    std::array<int, 4> playerImageIndex{};
    std::array<std::string, 4> playerName;
    std::array<double, 4> leichtsinnigkeitThreshold{1.0, 1.0, 1.0, 1.0};
    std::array<double, 4> male{1.0, 1.0, 1.0, 1.0};
    std::array<bool, 4> pflichtSoloGespielt{};
    std::vector<KartenMischung> kartenMischungen;
    PunkteTabelle punkteTabelle;
    int chatKapazitaet = 30;
    std::vector<ChatEntry> chat;

    // Returns a copy, so the result stays valid after the data is gone. A seat outside 0 to 3
    // gives an empty string instead of an out-of-range access.
    std::string getPlayerName(int seat) const {
        return (seat >= 0 && seat < 4) ? playerName[seat] : std::string();
    }
};

} // namespace model
