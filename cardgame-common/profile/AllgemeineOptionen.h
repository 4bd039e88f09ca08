/*
 * Holds a profile's display settings as plain public fields; the variant given at construction
 * decides their defaults and which of them pass through YAML.
 */
#pragma once
#include <cstdint>

#include "profile/ProfilVariante.h"

namespace YAML { class Node; }

namespace profile {

// General display options of a profile.
class AllgemeineOptionen {
public:
    static constexpr int32_t kAnzahlHintergruende = 13;
    static constexpr int32_t kAnzahlSprachen = 2;

    explicit AllgemeineOptionen(ProfilVariante variante = ProfilVariante::Doppelkopf);

    // Leaves variante as it is and resets every other field.
    void setDefaults();
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;
    bool operator==(const AllgemeineOptionen& other) const;
    bool operator!=(const AllgemeineOptionen& other) const { return !(*this == other); }

    ProfilVariante variante;
    // In percent; readYaml() accepts only values above 0 and up to 100.
    double virtualResolutionPercent = 100.0;
    int32_t guiDesign = 0;
    int32_t bgIndex = 11;
    bool animateMenus = true;
    bool skipKartenMischenGebenAnimation = false;
    int32_t gameplaySpeed = 1;
    bool fullscreen = true;
    int32_t language = 0;
};

} // namespace profile
