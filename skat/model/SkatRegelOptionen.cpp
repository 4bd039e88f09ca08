/*
 * Holds the Skat house rules as plain fields and connects them to the numbered rules toggles and
 * to the profile's YAML map. Toggles are queried by number, while the one rule that pulls others
 * along has its own setter. Loading and saving go field by field under the same key names, and
 * equality compares field by field too, so a new rule has to be added in each of these places.
 */
#include "model/SkatRegelOptionen.h"

#include <yaml-cpp/yaml.h>

#include "profile/YamlFelder.h"

namespace model {
inline namespace skat {

using profile::MapFelder;
using profile::MapSchreiber;
using profile::readBoolKey;
using profile::readIntKey;
using profile::writeBoolKey;
using profile::writeIntKey;

// The toggle numbers are a contract with the callers and do not match the fields one to one: 13
// bool fields serve 14 toggles. Renumbering a case makes a caller ask for a different rule.
bool SkatRegelOptionen::getOption(int schalter) const
{
    switch (schalter) {
    case 0: return RamschNachAlleWeg;
    case 1: return RamschRundeNachGrandHand;
    case 2: return RamschRundeNach6060;
    case 3: return RamschRundeNachSpritzeErfolg;
    case 4: return RamschSkatZaehltMit;
    // 5 and 6 are the two sides of one flag, so exactly one of them is on; with the default false,
    // 5 gives false and 6 gives true.
    case 5: return RamschSkatEmpfaengerMode;
    case 6: return !RamschSkatEmpfaengerMode;
    case 7: return Spritzen;
    case 8: return SpritzeBock;
    case 9: return SpritzeZippe;
    case 10: return SpritzenFairness;
    case 11: return BockRundeNachGrandHand;
    case 12: return BockRundeNach6060;
    case 13: return BockRundeNachSpritzeErfolg;
    default: return false;
    }
}

void SkatRegelOptionen::setSpritzeZippe(bool an)
{
    SpritzeZippe = an;
    // Switching off leaves the other two alone: after on and then off, SpritzeZippe is false while
    // SpritzeBock and Spritzen are still true.
    if (an)
        SpritzeBock = Spritzen = true;
}

void SkatRegelOptionen::readYaml(const YAML::Node& yaml)
{
    const MapFelder map(yaml);
    // Key names have to match writeYaml letter for letter, or a saved rule is not found again on
    // loading.
    readIntKey(map, "MaxRunden", MaxRunden);
    readIntKey(map, "Difficulty", Difficulty);
    readBoolKey(map, "RamschNachAlleWeg", RamschNachAlleWeg);
    readBoolKey(map, "RamschRundeNachGrandHand", RamschRundeNachGrandHand);
    readBoolKey(map, "RamschRundeNach6060", RamschRundeNach6060);
    readBoolKey(map, "RamschRundeNachSpritzeErfolg", RamschRundeNachSpritzeErfolg);
    readBoolKey(map, "RamschSkatZaehltMit", RamschSkatZaehltMit);
    readBoolKey(map, "RamschSkatEmpfaengerMode", RamschSkatEmpfaengerMode);
    readBoolKey(map, "Spritzen", Spritzen);
    readBoolKey(map, "SpritzeBock", SpritzeBock);
    readBoolKey(map, "SpritzeZippe", SpritzeZippe);
    readBoolKey(map, "SpritzenFairness", SpritzenFairness);
    readBoolKey(map, "BockRundeNachGrandHand", BockRundeNachGrandHand);
    readBoolKey(map, "BockRundeNach6060", BockRundeNach6060);
    readBoolKey(map, "BockRundeNachSpritzeErfolg", BockRundeNachSpritzeErfolg);
}

void SkatRegelOptionen::writeYaml(YAML::Node& yaml) const
{
    // Toggle 6 needs no key of its own, since getOption derives it from RamschSkatEmpfaengerMode.
    MapSchreiber map(yaml);
    writeIntKey(map, "MaxRunden", MaxRunden);
    writeIntKey(map, "Difficulty", Difficulty);
    writeBoolKey(map, "RamschNachAlleWeg", RamschNachAlleWeg);
    writeBoolKey(map, "RamschRundeNachGrandHand", RamschRundeNachGrandHand);
    writeBoolKey(map, "RamschRundeNach6060", RamschRundeNach6060);
    writeBoolKey(map, "RamschRundeNachSpritzeErfolg", RamschRundeNachSpritzeErfolg);
    writeBoolKey(map, "RamschSkatZaehltMit", RamschSkatZaehltMit);
    writeBoolKey(map, "RamschSkatEmpfaengerMode", RamschSkatEmpfaengerMode);
    writeBoolKey(map, "Spritzen", Spritzen);
    writeBoolKey(map, "SpritzeBock", SpritzeBock);
    writeBoolKey(map, "SpritzeZippe", SpritzeZippe);
    writeBoolKey(map, "SpritzenFairness", SpritzenFairness);
    writeBoolKey(map, "BockRundeNachGrandHand", BockRundeNachGrandHand);
    writeBoolKey(map, "BockRundeNach6060", BockRundeNach6060);
    writeBoolKey(map, "BockRundeNachSpritzeErfolg", BockRundeNachSpritzeErfolg);
}

bool SkatRegelOptionen::operator==(const SkatRegelOptionen& o) const
{
    // A field left out here would let two different rule sets pass as equal, and operator!= would
    // follow because it negates this result.
    return MaxRunden == o.MaxRunden && Difficulty == o.Difficulty && RamschNachAlleWeg == o.RamschNachAlleWeg &&
           RamschRundeNachGrandHand == o.RamschRundeNachGrandHand && RamschRundeNach6060 == o.RamschRundeNach6060 &&
           RamschRundeNachSpritzeErfolg == o.RamschRundeNachSpritzeErfolg &&
           RamschSkatZaehltMit == o.RamschSkatZaehltMit && RamschSkatEmpfaengerMode == o.RamschSkatEmpfaengerMode &&
           Spritzen == o.Spritzen && SpritzeBock == o.SpritzeBock && SpritzeZippe == o.SpritzeZippe &&
           SpritzenFairness == o.SpritzenFairness && BockRundeNachGrandHand == o.BockRundeNachGrandHand &&
           BockRundeNach6060 == o.BockRundeNach6060 && BockRundeNachSpritzeErfolg == o.BockRundeNachSpritzeErfolg;
}

} // namespace skat
} // namespace model
