#pragma once
// A saved match: what a profile keeps under "SaveGame" so that the user can
// leave a match and continue it later.
#include "model/SpielstandDaten.h"

namespace YAML { class Node; }
namespace model { class Partie; }

namespace profile {

class SpielerOptionen;

class Spielstand : public model::SpielstandDaten {
public:
    // Fewer stored shuffles than this are filled up with new random ones.
    static constexpr int kMindestMischungen = 32;
    static constexpr int kMaxRunden = 25;

    Spielstand() = default;

    // Captures the running match; the pictures come from the player options.
    static Spielstand fromPartie(const model::Partie& partie, const SpielerOptionen& spieler);

    // The "SaveGame" map.
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;
};

} // namespace profile
