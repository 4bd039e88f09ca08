/*
 * Captures a running match as a record and converts that record to and from the "SaveGame" map.
 * fromPartie gathers the state from the match, its players and the player options. writeYaml and
 * readYaml then have to agree on the key names, where seats and shuffles are told apart by a
 * number at the end. Reading does not rely on the file: it brings numbers into range, derives the
 * gender from the picture and fills up the list of shuffles.
 */
#include "profile/Spielstand.h"

#include <algorithm>
#include <string>
#include <yaml-cpp/yaml.h>

#include "model/Partie.h"
#include "model/Player.h"
#include "model/SimpleChat.h"
#include "profile/SpielerOptionen.h"
#include "profile/YamlFelder.h"

namespace profile {

Spielstand Spielstand::fromPartie(const model::Partie& partie, const SpielerOptionen& spieler)
{
    Spielstand s;
    s.maxRunden = partie.getRunden();
    // The deal in hand counts as finished: the match resumes with the one after it.
    s.anzSpieleGespielt = partie.getSpieleGespielt() + 1;
    s.ersterGeberIndex = partie.getErsterGeber();
    s.naechsterGeberIndex = partie.getNaechsterGeber();
    for (int i = 0; i < 4; ++i) {
        s.playerImageIndex[i] = spieler.playerImageIndex[i];
        // A seat without a player keeps the record's default name, threshold and gender; its
        // picture and solo flag are taken all the same.
        if (const model::Player* p = partie.getPlayer(i)) {
            s.playerName[i] = p->getName();
            s.leichtsinnigkeitThreshold[i] = p->leichtsinnigkeitThreshold;
            s.male[i] = p->isMale() ? 1.0 : 0.0;
        }
        s.pflichtSoloGespielt[i] = partie.isPflichtSoloGespielt(i);
    }
    s.kartenMischungen = partie.copyKartenMischungen();
    // A match without a chat leaves the chat fields at their defaults.
    if (const model::SimpleChat* chat = partie.getChat()) {
        s.chatKapazitaet = chat->getCapacity();
        s.chat = chat->getEntries();
    }
    s.punkteTabelle = const_cast<model::Partie&>(partie).getPunkteTabelle();
    return s;
}

void Spielstand::writeYaml(YAML::Node& yaml) const
{
    MapSchreiber map(yaml);
    writeIntKey(map, "MaxRunden", maxRunden);
    writeIntKey(map, "AnzSpieleGespielt", anzSpieleGespielt);
    writeIntKey(map, "ErsterGeberIndex", ersterGeberIndex);
    writeIntKey(map, "NaechsterGeberIndex", naechsterGeberIndex);
    for (int i = 0; i < 4; ++i) {
        // The seat number ends the key, from "PlayerName0" to "PlayerName3". readYaml builds the
        // same names.
        const std::string n = std::to_string(i);
        writeStringKey(map, "PlayerName" + n, playerName[i]);
        writeIntKey(map, "PlayerImageIndex" + n, playerImageIndex[i]);
        writeDoubleKey(map, "PlayerLeichtSinnigkeitZuSpielenThreshold" + n, leichtsinnigkeitThreshold[i]);
        writeBoolKey(map, "SpielerPflichtSoloGespielt" + n, pflichtSoloGespielt[i]);
    }
    YAML::Node chatNode(YAML::NodeType::Sequence);
    {
        // The chat class knows the layout of its entries, so a temporary chat writes them. The
        // capacity is not stored, and readYaml leaves that field as it is.
        model::SimpleChat c;
        c.setEntries(chat);
        c.writeYaml(chatNode);
    }
    yaml["Chat"] = chatNode;
    YAML::Node punkte(YAML::NodeType::Map);
    punkteTabelle.writeYaml(punkte);
    yaml["PunkteTabelle"] = punkte;
    YAML::Node mischungen(YAML::NodeType::Map);
    // Numbered from 0 without gaps, because readYaml takes the size of this map and asks for each
    // number below it.
    for (size_t j = 0; j < kartenMischungen.size(); ++j) {
        YAML::Node m(YAML::NodeType::Map);
        kartenMischungen[j].writeYaml(m);
        // each key is new: appended without the map's own search for it
        mischungen.force_insert("KartenMischung" + std::to_string(j), m);
    }
    yaml["KartenMischungen"] = mischungen;
}

void Spielstand::readYaml(const YAML::Node& yaml)
{
    if (!yaml.IsDefined() || !yaml.IsMap())
        return; // "SaveGame" without a map: an empty saved match
    const MapFelder map(yaml);
    // Counts and seats are held in range: a resumed match indexes its seats
    // and its shuffle list with them.
    if (readIntKey(map, "MaxRunden", maxRunden))
        maxRunden = clampInt(maxRunden, 1, kMaxRunden);
    // Only the lower bound is applied here; the upper one depends on maxRunden and follows once
    // both values are settled.
    if (readIntKey(map, "AnzSpieleGespielt", anzSpieleGespielt))
        anzSpieleGespielt = std::max(anzSpieleGespielt, 0);
    if (readIntKey(map, "ErsterGeberIndex", ersterGeberIndex))
        ersterGeberIndex = clampInt(ersterGeberIndex, 0, 3);
    if (readIntKey(map, "NaechsterGeberIndex", naechsterGeberIndex))
        naechsterGeberIndex = clampInt(naechsterGeberIndex, 0, 3);
    // Four deals make a round: with 2 rounds the limit is 8, so a stored 11 becomes 8. Without a
    // positive maxRunden there is no limit to derive, and the count stays as read.
    if (maxRunden > 0)
        anzSpieleGespielt = std::min(anzSpieleGespielt, maxRunden * 4);
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        // The picture has to be in range before the gender is derived from it below.
        if (readIntKey(map, "PlayerImageIndex" + n, playerImageIndex[i]))
            playerImageIndex[i] = clampInt(playerImageIndex[i], 0, SpielerOptionen::kAnzahlBilder - 1);
        // The file has no gender; the picture tells it, so resumed women keep their voices.
        male[i] = SpielerOptionen::istMaennlichesBild(playerImageIndex[i]) ? 1.0 : 0.0;
        readStringKey(map, "PlayerName" + n, playerName[i]);
        readDoubleKey(map, "PlayerLeichtSinnigkeitZuSpielenThreshold" + n, leichtsinnigkeitThreshold[i]);
        readBoolKey(map, "SpielerPflichtSoloGespielt" + n, pflichtSoloGespielt[i]);
    }
    if (const YAML::Node p = yaml["PunkteTabelle"]; p.IsDefined()) {
        // Emptied first, so that rows from an earlier read do not mix with those of the file.
        // Without the key the table stays as it was.
        punkteTabelle.clear();
        punkteTabelle.readYaml(p);
    }
    if (const YAML::Node c = yaml["Chat"]; c.IsDefined()) {
        chat = model::SimpleChat::readEntries(c);
    }
    // Cleared even when the file has no shuffles, unlike the table and the chat; the list then
    // consists of the filled-up ones alone.
    kartenMischungen.clear();
    if (const YAML::Node m = yaml["KartenMischungen"]; m.IsDefined() && m.IsMap()) {
        const size_t anzahl = m.size();
        const MapFelder eintraege(m);
        for (size_t j = 0; j < anzahl; ++j) {
            // Looked up by name, so the order in the file does not matter. If "KartenMischung1" is
            // no map, a default shuffle takes slot 1 and the next one still lands in slot 2.
            const std::optional<YAML::Node> eintrag = eintraege.wert("KartenMischung" + std::to_string(j));
            model::KartenMischung mischung;
            if (eintrag && eintrag->IsMap())
                mischung.readYaml(*eintrag);
            kartenMischungen.push_back(mischung);
        }
    }
    // Five stored shuffles get 27 more; a list of 32 or longer is left alone.
    while (kartenMischungen.size() < static_cast<size_t>(kMindestMischungen))
        kartenMischungen.emplace_back();
}

} // namespace profile
