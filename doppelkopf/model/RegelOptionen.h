// The house rules of one profile.
#pragma once
#include <cstdint>

namespace YAML { class Node; }

namespace model {

class RegelOptionen {
public:
    RegelOptionen() { setDefaults(); }

    void setDefaults();
    void setOption(int index, bool value);
    bool getOption(int index) const;
    bool isSpielArtErlaubt(int spielart) const;
    bool hasEinmischenKriterium() const;
    void setSoloGruppe(int spielart, bool value);
    bool operator==(const RegelOptionen& o) const;
    bool operator!=(const RegelOptionen& o) const { return !(*this == o); }

    // keys directly in the profile's top-level map
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;

    static constexpr int OPTION_ANZAHL = 49;

    int MaxRunden;
    uint8_t SpielMitDullen;
    uint8_t SpielOhneNeunen;
    uint8_t ZweiteStichtDieErsteDulle;
    uint8_t ZweiteStichtDieErsteDulleUmkehrenImLetztenStich;
    uint8_t DullenBeiFarbsoloVerschieben;
    uint8_t ZweitesKarlchenStichtErstes;
    uint8_t Schweinchen;
    uint8_t SchweineAnsagenBeimAuspielenOderVorbehaltNennen;
    uint8_t BeideKaroAesserSindSchweine;
    uint8_t SuperSchweine;
    uint8_t Einmischen;
    uint8_t EinmischenKriterium[6];
    int SonderpunkteFuer[11];
    uint8_t AnsagenKontraRe;
    uint8_t AbsagenKeine90_60_30_schwarz;
    uint8_t AbsagenSchneider_schwarz;
    uint8_t AnAbsagenNurWaehrendErsterStich;
    uint8_t AnsagenKontraReDurchKlopfen;
    uint8_t AbsagenNurFuerEineParteiErlaubt;
    uint8_t AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit;
    uint8_t AbsagenErwiderungen;
    uint8_t AuswertungPunkteVerdoppeln;
    uint8_t AuswertungZusatzpunktFuerKeine60AbsageErstAb120;
    uint8_t SpielArtErlaubt[22];
};

} // namespace model
