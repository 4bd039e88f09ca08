#pragma once
#include <cstdint>

#include "profile/ProfilVariante.h"

namespace YAML { class Node; }

namespace profile {

// Music and effect volumes (integer percent) and the spoken keywords switch.
class SoundOptionen {
public:
    explicit SoundOptionen(ProfilVariante variante = ProfilVariante::Doppelkopf);

    void setDefaults();
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;
    bool operator==(const SoundOptionen& other) const;
    bool operator!=(const SoundOptionen& other) const { return !(*this == other); }

    ProfilVariante variante;
    int32_t musikVolume = 50;
    int32_t soundVolume = 80;
    bool useVertonung = true;
};

} // namespace profile
