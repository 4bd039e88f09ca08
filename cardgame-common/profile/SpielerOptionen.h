#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "profile/ProfilVariante.h"

namespace YAML { class Node; }

namespace profile {

// Names, pictures and voices of the seats. Seat 0 is the user's seat.
class SpielerOptionen {
public:
    static constexpr int kSitze = 4;
    static constexpr int32_t kAnzahlBilder = 12;
    // Pictures 0-5 show men, 6-11 women.
    static constexpr int32_t kErstesFrauenBild = 6;

    explicit SpielerOptionen(ProfilVariante variante = ProfilVariante::Doppelkopf);

    void setDefaults();
    void copyFrom(const SpielerOptionen& other) { *this = other; }
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;
    bool operator==(const SpielerOptionen& other) const;
    bool operator!=(const SpielerOptionen& other) const { return !(*this == other); }

    std::string getPlayerName(int seat) const;
    void setPlayerName(int seat, const std::string& name);

    // Seats kept in the file: four in Doppelkopf, three in Skat.
    int gespeicherteSitze() const { return variante == ProfilVariante::Skat ? 3 : 4; }

    static bool istMaennlichesBild(int32_t bild) { return bild < kErstesFrauenBild; }

    // The user's name as the profile stores it until the user picks one.
    static const char* const kStandardName;
    // A seat's name as shown: the stored standard name reads as the shown language's
    // word for the user (selbst; an empty word keeps the name).
    static std::string gezeigterName(const std::string& name, const std::string& selbst);

    ProfilVariante variante;
    std::array<std::string, kSitze> playerName;
    std::array<int32_t, kSitze> seatKind{};       // 1 user, 0 computer; not stored
    std::array<int32_t, kSitze> playerImageIndex{};
    std::array<bool, kSitze> playerGeschlecht{};  // true male; Doppelkopf only
    bool showProfilBilder = false;                // Doppelkopf only
    bool dreiSpieler = true;                      // Skat only; not stored
};

} // namespace profile
