#pragma once
#include <array>
#include <cstdint>

#include "profile/ProfilVariante.h"

namespace YAML { class Node; }

namespace profile {

// Card display options: card set, back, wear, naming and table layout.
// Each field's YAML key is its name; arrays use one key per element.
class KartenOptionen {
public:
    static constexpr int32_t kAnzahlKartenSets = 13;
    static constexpr int32_t kAnzahlDeckblaetter = 20;
    static constexpr int32_t kAnzahlAlterStufen = 3;
    static constexpr int32_t kAnzahlBezeichnerStd = 3;

    explicit KartenOptionen(ProfilVariante variante = ProfilVariante::Doppelkopf);

    void setDefaults();
    // Naming preset 0 German, 1 German-suited, 2 English; others only store n.
    void setBezeichnerStd(int32_t preset);
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;
    bool operator==(const KartenOptionen& other) const;
    bool operator!=(const KartenOptionen& other) const { return !(*this == other); }

    // Number of words a kind (Neun..Ass) has, i.e. valid naming indices.
    static int32_t anzahlWertBezeichner(int wert);
    static constexpr int32_t kAnzahlFarbBezeichner = 3;

    ProfilVariante variante;
    int32_t KartenSetIndex = 5;
    int32_t DeckblattIndex = 8;
    int32_t KartenAlter = 0;
    std::array<int32_t, 4> KartenFarbeBezeichnerIndex{};
    std::array<int32_t, 6> KartenWertBezeichnerIndex{};
    int32_t KartenBezeichnerStd = 0;
    int32_t KartenAusrichtung = 3;
    int32_t StichAusrichung = 1;
    int32_t KartenFlugGeschwindigkeit = 1;
    bool KartenAnzahlAbhSpreizen = true;
    bool KartenZurHaelfteAnzeigen = false;
    int32_t KartenBezeichnerIndex = 1; // Skat: one naming style for all words
};

} // namespace profile
