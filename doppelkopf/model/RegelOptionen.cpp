#include "model/RegelOptionen.h"
#include <optional>
#include <string>
#include <vector>
#include <yaml-cpp/yaml.h>

#include "profile/YamlFelder.h"

namespace model {

void RegelOptionen::setDefaults() {
    MaxRunden = 6;
    SpielMitDullen = 1;
    SpielOhneNeunen = 0;
    ZweiteStichtDieErsteDulle = 0;
    ZweiteStichtDieErsteDulleUmkehrenImLetztenStich = 0;
    DullenBeiFarbsoloVerschieben = 0;
    ZweitesKarlchenStichtErstes = 0;
    Schweinchen = 0;
    SchweineAnsagenBeimAuspielenOderVorbehaltNennen = 1;
    BeideKaroAesserSindSchweine = 1;
    SuperSchweine = 0;
    Einmischen = 0;
    for (auto& k : EinmischenKriterium) k = 0;
    static const int sonder[11] = {1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 11; ++i) SonderpunkteFuer[i] = sonder[i];
    AnsagenKontraRe = 1;
    AbsagenKeine90_60_30_schwarz = 1;
    AbsagenSchneider_schwarz = 0;
    AnAbsagenNurWaehrendErsterStich = 0;
    AnsagenKontraReDurchKlopfen = 0;
    AbsagenNurFuerEineParteiErlaubt = 0;
    AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit = 1;
    AbsagenErwiderungen = 0;
    AuswertungPunkteVerdoppeln = 0;
    AuswertungZusatzpunktFuerKeine60AbsageErstAb120 = 1;
    for (int i = 0; i < 22; ++i) SpielArtErlaubt[i] = i <= 11 ? 1 : 0;
}

namespace {
// flags of option indices 0-10 and 31-37, in table order
uint8_t* flagsA(RegelOptionen& r, int i) {
    uint8_t* f[11] = {&r.SpielMitDullen, &r.SpielOhneNeunen, &r.ZweiteStichtDieErsteDulle,
                      &r.ZweiteStichtDieErsteDulleUmkehrenImLetztenStich, &r.DullenBeiFarbsoloVerschieben,
                      &r.ZweitesKarlchenStichtErstes, &r.Schweinchen,
                      &r.SchweineAnsagenBeimAuspielenOderVorbehaltNennen, &r.BeideKaroAesserSindSchweine,
                      &r.SuperSchweine, &r.Einmischen};
    return f[i];
}
uint8_t* flagsB(RegelOptionen& r, int i) {
    uint8_t* f[7] = {&r.AnAbsagenNurWaehrendErsterStich, &r.AnsagenKontraReDurchKlopfen,
                     &r.AbsagenNurFuerEineParteiErlaubt, &r.AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit,
                     &r.AbsagenErwiderungen, &r.AuswertungPunkteVerdoppeln,
                     &r.AuswertungZusatzpunktFuerKeine60AbsageErstAb120};
    return f[i];
}
} // namespace

void RegelOptionen::setOption(int index, bool v) {
    const uint8_t b = v ? 1 : 0;
    if (index >= 0 && index <= 10) {
        *flagsA(*this, index) = b;
    } else if (index >= 11 && index <= 16) {
        int k = index - 11;
        EinmischenKriterium[k] = b;
        if (k == 2 && !v) EinmischenKriterium[3] = 0;
        if (k == 3 && v) EinmischenKriterium[2] = 1;
        if (k == 4 && v) EinmischenKriterium[5] = 1;
        if (k == 5 && !v) EinmischenKriterium[4] = 0;
    } else if (index >= 17 && index <= 27) {
        int k = index - 17;
        SonderpunkteFuer[k] = v ? ((k == 3 || k == 8 || k == 9) ? 2 : 1) : 0;
    } else if (index == 28) {
        AnsagenKontraRe = b;
    } else if (index == 29) {
        AbsagenKeine90_60_30_schwarz = b;
        if (v) AbsagenSchneider_schwarz = 0;
    } else if (index == 30) {
        AbsagenSchneider_schwarz = b;
        if (v) AbsagenKeine90_60_30_schwarz = 0;
    } else if (index >= 31 && index <= 37) {
        *flagsB(*this, index - 31) = b;
    } else if (index == 38) {
        setSoloGruppe(5, v);
    } else if (index >= 39 && index <= 44) {
        setSoloGruppe(index - 30, v);
    } else if (index == 45) {
        setSoloGruppe(15, v);
    } else if (index >= 46 && index <= 48) {
        SpielArtErlaubt[index - 27] = b;
    }
}

bool RegelOptionen::getOption(int index) const {
    auto& r = const_cast<RegelOptionen&>(*this);
    if (index >= 0 && index <= 10) return *flagsA(r, index) != 0;
    if (index >= 11 && index <= 16) return EinmischenKriterium[index - 11] != 0;
    if (index >= 17 && index <= 27) return SonderpunkteFuer[index - 17] != 0;
    if (index == 28) return AnsagenKontraRe != 0;
    if (index == 29) return AbsagenKeine90_60_30_schwarz != 0;
    if (index == 30) return AbsagenSchneider_schwarz != 0;
    if (index >= 31 && index <= 37) return *flagsB(r, index - 31) != 0;
    if (index == 38) return SpielArtErlaubt[5] != 0;
    if (index >= 39 && index <= 44) return SpielArtErlaubt[index - 30] != 0;
    if (index == 45) return SpielArtErlaubt[15] != 0;
    if (index >= 46 && index <= 48) return SpielArtErlaubt[index - 27] != 0;
    return false;
}

bool RegelOptionen::isSpielArtErlaubt(int t) const {
    if (t >= 0 && t <= 4) return true;
    if (t < 0 || t >= 22) return false;
    return SpielArtErlaubt[t] != 0;
}

bool RegelOptionen::hasEinmischenKriterium() const {
    if (!Einmischen) return false;
    for (auto k : EinmischenKriterium)
        if (k) return true;
    return false;
}

void RegelOptionen::setSoloGruppe(int t, bool v) {
    const uint8_t b = v ? 1 : 0;
    if (t >= 5 && t <= 8) {
        for (int i = 5; i <= 8; ++i) SpielArtErlaubt[i] = b;
        if (!v && !SpielArtErlaubt[15])
            for (int i = 15; i <= 18; ++i) SpielArtErlaubt[i] = 1;
    } else if (t >= 15 && t <= 18) {
        for (int i = 15; i <= 18; ++i) SpielArtErlaubt[i] = b;
        if (!v && !SpielArtErlaubt[5])
            for (int i = 5; i <= 8; ++i) SpielArtErlaubt[i] = 1;
    } else if (t >= 9 && t <= 14) {
        SpielArtErlaubt[t] = b;
    }
}

bool RegelOptionen::operator==(const RegelOptionen& o) const {
    for (int i = 0; i < 6; ++i)
        if (EinmischenKriterium[i] != o.EinmischenKriterium[i]) return false;
    for (int i = 0; i < 11; ++i)
        if (SonderpunkteFuer[i] != o.SonderpunkteFuer[i]) return false;
    for (int i = 0; i < 22; ++i)
        if (SpielArtErlaubt[i] != o.SpielArtErlaubt[i]) return false;
    auto& a = const_cast<RegelOptionen&>(*this);
    auto& b = const_cast<RegelOptionen&>(o);
    for (int i = 0; i <= 10; ++i)
        if (*flagsA(a, i) != *flagsA(b, i)) return false;
    for (int i = 0; i < 7; ++i)
        if (*flagsB(a, i) != *flagsB(b, i)) return false;
    return MaxRunden == o.MaxRunden && AnsagenKontraRe == o.AnsagenKontraRe &&
           AbsagenKeine90_60_30_schwarz == o.AbsagenKeine90_60_30_schwarz &&
           AbsagenSchneider_schwarz == o.AbsagenSchneider_schwarz;
}

namespace {
struct Feld {
    std::string key;
    uint8_t* flag;
    int* zahl;
};

std::vector<Feld> felder(RegelOptionen& r) {
    std::vector<Feld> f;
    auto flag = [&](const char* k, uint8_t& v) { f.push_back({k, &v, nullptr}); };
    f.push_back({"MaxRunden", nullptr, &r.MaxRunden});
    flag("SpielMitDullen", r.SpielMitDullen);
    flag("SpielOhneNeunen", r.SpielOhneNeunen);
    flag("ZweiteStichtDieErsteDulle", r.ZweiteStichtDieErsteDulle);
    flag("ZweiteStichtDieErsteDulleUmkehrenImLetztenStich", r.ZweiteStichtDieErsteDulleUmkehrenImLetztenStich);
    flag("DullenBeiFarbsoloVerschieben", r.DullenBeiFarbsoloVerschieben);
    flag("ZweitesKarlchenStichtErstes", r.ZweitesKarlchenStichtErstes);
    flag("Schweinchen", r.Schweinchen);
    flag("BeideKaroAesserSindSchweine", r.BeideKaroAesserSindSchweine);
    flag("SuperSchweine", r.SuperSchweine);
    flag("SchweineAnsagenBeimAuspielenOderVorbehaltNennen", r.SchweineAnsagenBeimAuspielenOderVorbehaltNennen);
    flag("Einmischen", r.Einmischen);
    for (int i = 0; i < 6; ++i)
        f.push_back({"EinmischenKriterium" + std::to_string(i), &r.EinmischenKriterium[i], nullptr});
    for (int i = 0; i < 11; ++i)
        f.push_back({"SonderpunkteFuer" + std::to_string(i), nullptr, &r.SonderpunkteFuer[i]});
    flag("AnsagenKontraRe", r.AnsagenKontraRe);
    flag("AbsagenKeine90_60_30_schwarz", r.AbsagenKeine90_60_30_schwarz);
    flag("AbsagenSchneider_schwarz", r.AbsagenSchneider_schwarz);
    flag("AnAbsagenNurWaehrendErsterStich", r.AnAbsagenNurWaehrendErsterStich);
    flag("AnsagenKontraReDurchKlopfen", r.AnsagenKontraReDurchKlopfen);
    flag("AbsagenNurFuerEineParteiErlaubt", r.AbsagenNurFuerEineParteiErlaubt);
    flag("AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit", r.AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit);
    flag("AbsagenErwiderungen", r.AbsagenErwiderungen);
    flag("AuswertungPunkteVerdoppeln", r.AuswertungPunkteVerdoppeln);
    flag("AuswertungZusatzpunktFuerKeine60AbsageErstAb120", r.AuswertungZusatzpunktFuerKeine60AbsageErstAb120);
    for (int i = 0; i < 22; ++i)
        f.push_back({"SpielArtErlaubt" + std::to_string(i), &r.SpielArtErlaubt[i], nullptr});
    return f;
}
} // namespace

void RegelOptionen::readYaml(const YAML::Node& map) {
    if (!map.IsMap())
        return;
    const profile::MapFelder werte(map);
    for (const Feld& f : felder(*this)) {
        const std::optional<YAML::Node> n = werte.wert(f.key);
        if (!n || !n->IsScalar())
            continue;
        const int alt = f.zahl ? *f.zahl : *f.flag;
        // a value that does not convert leaves the field, as an unreadable one did
        int wert = alt;
        if (!YAML::convert<int>::decode(*n, wert))
            wert = alt;
        if (f.zahl)
            *f.zahl = wert;
        else
            *f.flag = wert != 0 ? 1 : 0;
    }
}

void RegelOptionen::writeYaml(YAML::Node& map) const {
    profile::MapSchreiber schreiber(map);
    for (const Feld& f : felder(const_cast<RegelOptionen&>(*this)))
        profile::writeIntKey(schreiber, f.key, f.zahl ? *f.zahl : static_cast<int>(*f.flag));
}

} // namespace model
