/*
 * Holds the sound settings and overlays them with the values found in a YAML map, so absent keys
 * keep what was set before.
 */
#include "profile/SoundOptionen.h"

#include <yaml-cpp/yaml.h>

#include "profile/YamlFelder.h"

namespace profile {

// The variant must be set before setDefaults runs, because one default depends on it.
SoundOptionen::SoundOptionen(ProfilVariante v) : variante(v) { setDefaults(); }

void SoundOptionen::setDefaults()
{
    musikVolume = 50;
    soundVolume = 80;
    useVertonung = variante == ProfilVariante::Doppelkopf;
}

void SoundOptionen::readYaml(const YAML::Node& yaml)
{
    const MapFelder map(yaml);
    // Volumes are percentages; anything outside would over- or under-drive the mixer.
    if (readIntKey(map, "MusikVolume", musikVolume))
        musikVolume = clampInt(musikVolume, 0, 100);
    // Clamping follows only a successful read: 150 becomes 100 and -5 becomes 0.
    if (readIntKey(map, "SoundVolume", soundVolume))
        soundVolume = clampInt(soundVolume, 0, 100);
    if (variante == ProfilVariante::Doppelkopf)
        readBoolKey(map, "UseVertonung", useVertonung);
}

void SoundOptionen::writeYaml(YAML::Node& yaml) const
{
    MapSchreiber map(yaml);
    writeIntKey(map, "MusikVolume", musikVolume);
    writeIntKey(map, "SoundVolume", soundVolume);
    // Skat neither writes nor reads this key, so there the switch keeps its value in memory.
    if (variante == ProfilVariante::Doppelkopf)
        writeBoolKey(map, "UseVertonung", useVertonung);
}

bool SoundOptionen::operator==(const SoundOptionen& o) const
{
    return musikVolume == o.musikVolume && soundVolume == o.soundVolume && useVertonung == o.useVertonung;
}

} // namespace profile
