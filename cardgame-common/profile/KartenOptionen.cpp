/*
 * Keeps the card display settings: sets their defaults, applies naming presets and moves the
 * values to and from a YAML map. As the variant decides, Skat stores six keys with a single naming
 * index, while Doppelkopf stores a preset number plus one naming index per suit and per kind.
 * Doppelkopf's table indices are clamped while reading, so later lookups can use them directly.
 * The limits for the kinds come from anzahlWertBezeichner(), which the presets have to respect as
 * well.
 */
#include "profile/KartenOptionen.h"

#include <yaml-cpp/yaml.h>

#include "profile/YamlFelder.h"

namespace profile {

KartenOptionen::KartenOptionen(ProfilVariante v) : variante(v) { setDefaults(); }

int32_t KartenOptionen::anzahlWertBezeichner(int wert)
{
    // Bube and Dame have a German-suited word; the other kinds only two.
    return (wert == 1 || wert == 2) ? 3 : 2;
}

// Fields that start alike in both variants come first. The Skat branch then returns early, or the
// Doppelkopf values below would overwrite its own.
void KartenOptionen::setDefaults()
{
    KartenFarbeBezeichnerIndex = {0, 0, 0, 0};
    KartenWertBezeichnerIndex = {0, 0, 0, 0, 0, 0};
    KartenBezeichnerStd = 0;
    KartenFlugGeschwindigkeit = 1;
    KartenAnzahlAbhSpreizen = true;
    KartenZurHaelfteAnzeigen = false;
    if (variante == ProfilVariante::Skat) {
        KartenSetIndex = 0;
        DeckblattIndex = 0;
        KartenAlter = 0;
        KartenBezeichnerIndex = 1;
        StichAusrichung = 2;
        KartenAusrichtung = 1;
        return;
    }
    KartenSetIndex = 5;
    DeckblattIndex = 8;
    KartenAlter = 0;
    KartenBezeichnerIndex = 1;
    KartenAusrichtung = 3;
    StichAusrichung = 1;
}

void KartenOptionen::setBezeichnerStd(int32_t n)
{
    KartenBezeichnerStd = n;
    switch (n) {
    case 0:
        KartenFarbeBezeichnerIndex = {0, 0, 0, 0};
        KartenWertBezeichnerIndex = {0, 0, 0, 0, 0, 0};
        break;
    case 1:
        KartenFarbeBezeichnerIndex = {1, 1, 1, 1};
        // Only Bube and Dame (1 and 2) have a German-suited word, so the other kinds stay on word
        // 0.
        KartenWertBezeichnerIndex = {0, 1, 1, 0, 0, 0};
        break;
    case 2:
        KartenFarbeBezeichnerIndex = {2, 2, 2, 2};
        // The English word is the last one of each kind: index 1 where there are two words, 2 for
        // Bube and Dame. A 2 for another kind would exceed anzahlWertBezeichner().
        KartenWertBezeichnerIndex = {1, 2, 2, 1, 1, 1};
        break;
    default:
        // The number is stored, but the naming indices keep their previous values.
        break;
    }
}

void KartenOptionen::readYaml(const YAML::Node& yaml)
{
    const MapFelder map(yaml);
    // These are the six keys that the Skat branch of writeYaml() writes; the preset, the naming
    // arrays and the remaining fields keep the values they had.
    if (variante == ProfilVariante::Skat) {
        readIntKey(map, "KartenSetIndex", KartenSetIndex);
        readIntKey(map, "DeckblattIndex", DeckblattIndex);
        readIntKey(map, "KartenAlter", KartenAlter);
        readIntKey(map, "KartenBezeichnerIndex", KartenBezeichnerIndex);
        readIntKey(map, "StichAusrichung", StichAusrichung);
        readIntKey(map, "KartenAusrichtung", KartenAusrichtung);
        return;
    }
    // Indices into fixed tables are held inside them: the naming lookups and
    // the texture set do not guard against a damaged file.
    if (readIntKey(map, "KartenSetIndex", KartenSetIndex))
        KartenSetIndex = clampInt(KartenSetIndex, 0, kAnzahlKartenSets - 1);
    if (readIntKey(map, "DeckblattIndex", DeckblattIndex))
        DeckblattIndex = clampInt(DeckblattIndex, 0, kAnzahlDeckblaetter - 1);
    if (readIntKey(map, "KartenAlter", KartenAlter))
        KartenAlter = clampInt(KartenAlter, 0, kAnzahlAlterStufen - 1);
    // This limit fits Doppelkopf only: Skat's default of 2 would be cut to 1 here, so the line
    // must stay below the Skat return.
    if (readIntKey(map, "StichAusrichung", StichAusrichung))
        StichAusrichung = clampInt(StichAusrichung, 0, 1);
    readIntKey(map, "KartenAusrichtung", KartenAusrichtung);
    readIntKey(map, "KartenFlugGeschwindigkeit", KartenFlugGeschwindigkeit);
    readBoolKey(map, "KartenAnzahlAbhSpreizen", KartenAnzahlAbhSpreizen);
    readBoolKey(map, "KartenZurHaelfteAnzeigen", KartenZurHaelfteAnzeigen);
    // The preset number is stored without calling setBezeichnerStd(), so the single indices read
    // below stand even where they differ from that preset.
    if (readIntKey(map, "KartenBezeichnerStd", KartenBezeichnerStd))
        KartenBezeichnerStd = clampInt(KartenBezeichnerStd, 0, kAnzahlBezeichnerStd - 1);
    for (int i = 0; i < 4; ++i) {
        // A reference, so that both the read and the clamp act on the array element itself.
        int32_t& v = KartenFarbeBezeichnerIndex[i];
        if (readIntKey(map, "KartenFarbeBezeichnerIndex" + std::to_string(i), v))
            v = clampInt(v, 0, kAnzahlFarbBezeichner - 1);
    }
    for (int i = 0; i < 6; ++i) {
        int32_t& v = KartenWertBezeichnerIndex[i];
        // The limit depends on the kind: a stored 2 stays for Bube and Dame but becomes 1 for the
        // others.
        if (readIntKey(map, "KartenWertBezeichnerIndex" + std::to_string(i), v))
            v = clampInt(v, 0, anzahlWertBezeichner(i) - 1);
    }
}

void KartenOptionen::writeYaml(YAML::Node& yaml) const
{
    // Each key must be spelled exactly as in readYaml(), "StichAusrichung" included, or the value
    // is not found again at the next read.
    MapSchreiber map(yaml);
    writeIntKey(map, "KartenSetIndex", KartenSetIndex);
    writeIntKey(map, "DeckblattIndex", DeckblattIndex);
    writeIntKey(map, "KartenAlter", KartenAlter);
    if (variante == ProfilVariante::Skat) {
        writeIntKey(map, "KartenBezeichnerIndex", KartenBezeichnerIndex);
        writeIntKey(map, "StichAusrichung", StichAusrichung);
        writeIntKey(map, "KartenAusrichtung", KartenAusrichtung);
        return;
    }
    writeIntKey(map, "StichAusrichung", StichAusrichung);
    writeIntKey(map, "KartenAusrichtung", KartenAusrichtung);
    writeIntKey(map, "KartenFlugGeschwindigkeit", KartenFlugGeschwindigkeit);
    writeBoolKey(map, "KartenAnzahlAbhSpreizen", KartenAnzahlAbhSpreizen);
    writeBoolKey(map, "KartenZurHaelfteAnzeigen", KartenZurHaelfteAnzeigen);
    writeIntKey(map, "KartenBezeichnerStd", KartenBezeichnerStd);
    for (int i = 0; i < 4; ++i)
        writeIntKey(map, "KartenFarbeBezeichnerIndex" + std::to_string(i), KartenFarbeBezeichnerIndex[i]);
    for (int i = 0; i < 6; ++i)
        writeIntKey(map, "KartenWertBezeichnerIndex" + std::to_string(i), KartenWertBezeichnerIndex[i]);
}

// KartenBezeichnerIndex counts for Doppelkopf too, although its YAML does not carry it. variante
// is left out, so two objects of different variants are equal once their values match.
bool KartenOptionen::operator==(const KartenOptionen& o) const
{
    return KartenSetIndex == o.KartenSetIndex && DeckblattIndex == o.DeckblattIndex &&
           KartenAlter == o.KartenAlter && KartenFarbeBezeichnerIndex == o.KartenFarbeBezeichnerIndex &&
           KartenWertBezeichnerIndex == o.KartenWertBezeichnerIndex &&
           KartenBezeichnerStd == o.KartenBezeichnerStd && KartenAusrichtung == o.KartenAusrichtung &&
           StichAusrichung == o.StichAusrichung && KartenFlugGeschwindigkeit == o.KartenFlugGeschwindigkeit &&
           KartenAnzahlAbhSpreizen == o.KartenAnzahlAbhSpreizen &&
           KartenZurHaelfteAnzeigen == o.KartenZurHaelfteAnzeigen &&
           KartenBezeichnerIndex == o.KartenBezeichnerIndex;
}

} // namespace profile
