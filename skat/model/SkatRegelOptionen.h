// The Skat house rules of a profile: match length, Ramsch, Spritze and Bock.
#pragma once
#include <cstdint>

namespace YAML { class Node; }

namespace model {
inline namespace skat {

class SkatRegelOptionen {
public:
    static constexpr int kAnzahlSchalter = 14;
    static constexpr int32_t kMinRunden = 1;
    static constexpr int32_t kMaxRunden = 36;

    // the switch behind rules toggle 0..13; false for any other index
    bool getOption(int schalter) const;
    // on also switches SpritzeBock and Spritzen on
    void setSpritzeZippe(bool an);

    // keys directly in the profile's top-level map; switches written as 0 or 1
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;

    bool operator==(const SkatRegelOptionen& o) const;
    bool operator!=(const SkatRegelOptionen& o) const { return !(*this == o); }

    int32_t MaxRunden = 12;
    int32_t Difficulty = 0;
    bool RamschNachAlleWeg = false;
    bool RamschRundeNachGrandHand = false;
    bool RamschRundeNach6060 = false;
    bool RamschRundeNachSpritzeErfolg = false;
    bool RamschSkatZaehltMit = false;
    bool RamschSkatEmpfaengerMode = false;
    bool Spritzen = false;
    bool SpritzeBock = false;
    bool SpritzeZippe = false;
    bool SpritzenFairness = true;
    bool BockRundeNachGrandHand = false;
    bool BockRundeNach6060 = false;
    bool BockRundeNachSpritzeErfolg = false;
};

} // namespace skat
} // namespace model
