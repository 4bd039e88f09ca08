/*
 * Holds the per-seat settings in parallel arrays indexed by seat and stores them under keys that
 * end in the seat number, such as PlayerName0. The variant decides how many seats and which keys
 * are stored. Reading changes only fields whose keys are present and convert.
 */
#include "profile/SpielerOptionen.h"

#include <yaml-cpp/yaml.h>

#include "profile/YamlFelder.h"

namespace profile {

SpielerOptionen::SpielerOptionen(ProfilVariante v) : variante(v) { setDefaults(); }

void SpielerOptionen::setDefaults()
{
    playerName = {kStandardName, "Peter", "Sabine", "Andi"};
    playerImageIndex = {0, 2, 6, 3};
    playerGeschlecht = {true, true, false, true};
    showProfilBilder = false;
    dreiSpieler = true;
    // Doppelkopf marks seat 0 as the user here, while Skat starts with no seat marked.
    if (variante == ProfilVariante::Skat)
        seatKind = {0, 0, 0, 0};
    else
        seatKind = {1, 0, 0, 0};
}

void SpielerOptionen::readYaml(const YAML::Node& yaml)
{
    const MapFelder map(yaml);
    const bool dk = variante == ProfilVariante::Doppelkopf;
    // In Skat the loop ends after seat 2, so seat 3 keeps its values from before the read.
    for (int i = 0; i < gespeicherteSitze(); ++i) {
        const std::string n = std::to_string(i);
        // A picture number from the file is forced into 0 to 11: 15 becomes 11.
        if (readIntKey(map, "PlayerImageIndex" + n, playerImageIndex[i]))
            playerImageIndex[i] = clampInt(playerImageIndex[i], 0, kAnzahlBilder - 1);
        readStringKey(map, "PlayerName" + n, playerName[i]);
        if (dk)
            readBoolKey(map, "PlayerGeschlecht" + n, playerGeschlecht[i]);
    }
    if (dk)
        readBoolKey(map, "ShowProfilBilder", showProfilBilder);
}

void SpielerOptionen::writeYaml(YAML::Node& yaml) const
{
    MapSchreiber map(yaml);
    const bool dk = variante == ProfilVariante::Doppelkopf;
    for (int i = 0; i < gespeicherteSitze(); ++i) {
        const std::string n = std::to_string(i);
        writeIntKey(map, "PlayerImageIndex" + n, playerImageIndex[i]);
        writeStringKey(map, "PlayerName" + n, playerName[i]);
        if (dk)
            writeBoolKey(map, "PlayerGeschlecht" + n, playerGeschlecht[i]);
    }
    if (dk)
        writeBoolKey(map, "ShowProfilBilder", showProfilBilder);
}

bool SpielerOptionen::operator==(const SpielerOptionen& o) const
{
    // seatKind, dreiSpieler and the variant do not count as differences. All four seats are
    // compared even in Skat, where the fourth is not stored.
    if (showProfilBilder != o.showProfilBilder)
        return false;
    for (int i = 0; i < kSitze; ++i) {
        if (playerName[i] != o.playerName[i] || playerGeschlecht[i] != o.playerGeschlecht[i] ||
            playerImageIndex[i] != o.playerImageIndex[i])
            return false;
    }
    return true;
}

const char* const SpielerOptionen::kStandardName = "Ich";

// With selbst "Me", the name "Ich" is shown as "Me" and "Anna" stays. Only the text decides, so a
// user who types the standard name gets the translated word too.
std::string SpielerOptionen::gezeigterName(const std::string& name, const std::string& selbst)
{
    return name == kStandardName && !selbst.empty() ? selbst : name;
}

// A seat outside 0 to 3 yields an empty string.
std::string SpielerOptionen::getPlayerName(int seat) const
{
    if (seat < 0 || seat >= kSitze)
        return {};
    return playerName[seat];
}

// A seat out of range is ignored without notice.
void SpielerOptionen::setPlayerName(int seat, const std::string& name)
{
    if (seat >= 0 && seat < kSitze)
        playerName[seat] = name;
}

} // namespace profile
