#include "model/Spiel.h"
#include "model/KartenNamen.h"
#include "model/KartenStapel.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include "model/SpielState.h"

namespace model {

bool SpielVertrag::isRe(const Player* p) const {
    if (!p) return false;
    for (auto* r : re)
        if (r == p) return true;
    return false;
}

bool SpielVertrag::isKontra(const Player* p) const {
    if (!p) return false;
    for (auto* k : kontra)
        if (k == p) return true;
    return false;
}

int Stich::getAugen() const {
    int s = 0;
    for (auto* k : karten)
        if (k) s += k->getPunkte();
    return s;
}

Spiel::Spiel(Partie* partie) : partie(partie) {
    zustandsMaschine = std::make_unique<SpielStateMachine>(this);
}

Spiel::~Spiel() = default;

const RegelOptionen& Spiel::getRegeln() const { return aktuelleRegeln(); }

int Spiel::getStichAnzahl() const {
    // the match's deck decides, so a rules change during a match cannot strand cards in the hands
    if (partie && !partie->getAlleKarten().empty()) return static_cast<int>(partie->getAlleKarten().size()) / 4;
    return getRegeln().SpielOhneNeunen ? 10 : 12;
}

bool Spiel::isSolo() const { return gestartet && vertrag.spielart > 2; }

Stich* Spiel::getAktuellerStich() { return stiche.empty() ? nullptr : &stiche.back(); }
const Stich* Spiel::getAktuellerStich() const { return stiche.empty() ? nullptr : &stiche.back(); }

const Stich* Spiel::getLetzterVollerStich() const {
    if (stiche.empty()) return nullptr;
    if (stiche.back().isVoll()) return &stiche.back();
    if (stiche.size() >= 2 && stiche[stiche.size() - 2].isVoll()) return &stiche[stiche.size() - 2];
    return nullptr;
}

bool Spiel::isRePartei(const Player* p) const { return vertrag.isRe(p); }

void Spiel::setAktuellerSpieler(Player* p) {
    aktuellerSpieler = p;
    if (p) aktuellerSpielerIndex = p->getSeat();
}

void Spiel::setGeber(int index, Player* p) {
    geberIndex = index;
    geber = p;
}

int Spiel::handGroesse(const Player* p) const { return p ? p->getHandGroesse() : 0; }

void Spiel::alleNeuKlassifizieren() {
    if (!partie) return;
    for (int i = 0; i < 4; ++i)
        if (Player* p = partie->getPlayer(i)) p->reclassifyHand();
}

void Spiel::beginPlay(const SpielVertrag& v) {
    if (gestartet) return;
    gestartet = true;
    vertrag = v;
    const int d = geberIndex;
    const bool pflicht = v.spielart >= 4 && v.pflichtSolo;
    if (partie) partie->setNaechsterGeber((pflicht && !v.vorgefuehrt) ? d : (d + 1) % 4);
    const int lead = pflicht ? d : (d + 1) % 4;
    aktuellerSpielerIndex = lead;
    ersterAusspielerIndex = lead;
    aktuellerSpieler = partie ? partie->getPlayer(lead) : nullptr;
    if (partie)
        for (int i = 0; i < 4; ++i)
            if (Player* p = partie->getPlayer(i)) p->onSpielartFestgelegt();
    spielBegonnen();
}

void Spiel::onKarteGespielt(Karte* k) {
    if (!k) return;
    k->setAufgedeckt(true);
    if (stiche.empty() || stiche.back().isVoll()) stiche.emplace_back();
    stiche.back().karten.push_back(k);
    onSchweinGespielt(k);
    checkAlteGespielt();
    if (!stiche.back().isVoll()) {
        Player* vorher = aktuellerSpieler;
        aktuellerSpielerIndex = (aktuellerSpielerIndex + 1) % 4;
        aktuellerSpieler = partie ? partie->getPlayer(aktuellerSpielerIndex) : nullptr;
        spielerGewechselt(vorher, aktuellerSpieler);
    }
}

bool Spiel::isKarteErlaubt(const Karte* k, const KarteSortierer& s, const Stich* stich) const {
    if (!stich || stich->isVoll() || stich->karten.empty() || !stich->karten[0]) return true;
    if (!k) return false;
    const Karte* l = stich->karten[0];
    if (isTrumpf(l)) return isTrumpf(k) || s.trumpfKarten.empty();
    if (!isTrumpf(k) && k->farbe == l->farbe) return true;
    return s.farbKarten[l->farbe].empty();
}

void Spiel::checkAlteGespielt() {
    if (vertrag.parteienBekannt) return;
    int n = 0;
    for (const auto& st : stiche)
        for (auto* k : st.karten)
            if (k && k->farbe == Kreuz && k->wert == Dame) ++n;
    if (n >= 2) vertrag.parteienBekannt = true;
}

void Spiel::afterStich(Player* w) {
    const RegelOptionen& r = getRegeln();
    const int T = static_cast<int>(stiche.size());
    if (vertrag.spielart == Hochzeit && vertrag.hochzeit && !hochzeitGeklaert) {
        Player* hp = vertrag.re[0];
        if (T < 4 && w && w != hp) {
            vertrag.spielart = Normalspiel;
            vertrag.spieler = nullptr;
            vertrag.re[1] = w;
            vertrag.parteienBekannt = true;
            vertrag.kontra = {};
            int n = 0;
            for (int i = 0; i < 4 && partie; ++i) {
                Player* p = partie->getPlayer(i);
                if (p && p != hp && p != w && n < 3) vertrag.kontra[n++] = p;
            }
            hochzeitGeklaert = true;
            klaerungsStich = T;
            if (!r.AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit && w->partei == 1) {
                w->partei = 2;
                reAnsage = 2;
                kontraAnsage = 0;
                for (auto* k : vertrag.kontra)
                    if (k && k->partei == 1) kontraAnsage = 1;
            }
            for (int i = 0; i < 4 && partie; ++i)
                if (Player* p = partie->getPlayer(i)) p->onParteienGeklaert();
            parteienGeaendert();
        } else if (T == 3) {
            vertrag.parteienBekannt = true;
            klaerungsStich = 3;
            hochzeitGeklaert = true;
            vertrag.spielart = r.isSpielArtErlaubt(KaroSolo) ? KaroSolo : ReinesKaroSolo;
            for (int i = 0; i < 4 && partie; ++i)
                if (Player* p = partie->getPlayer(i)) p->onParteienGeklaert();
            parteienGeaendert();
        }
    }

    if (vertrag.spielart != Normalspiel || stiche.empty() || !w) return;
    const Stich& st = stiche.back();
    const bool R = isRePartei(w);
    const int p = R ? 0 : 1;
    const Karte* C = st.gewinnKarte;
    const bool letzter = T >= (r.SpielOhneNeunen ? 10 : 12);
    auto eigene = [&](const Karte* k) { return k && k->besitzer && isRePartei(k->besitzer) == R; };
    auto gegner = [&](const Karte* k) { return k && k->besitzer && isRePartei(k->besitzer) != R; };
    auto S = [&](int k) { return r.SonderpunkteFuer[k]; };
    auto ist = [](const Karte* k, int f, int w2) { return k && k->farbe == f && k->wert == w2; };

    if (S(1) > 0 && st.getAugen() >= 40) sonderpunkte[1][p] += S(1);
    if (S(6) > 0)
        for (auto* k : st.karten)
            if (ist(k, Karo, Ass) && gegner(k)) sonderpunkte[6][p] += S(6);
    if ((S(7) > 0 || S(8) > 0) && letzter && ist(C, Karo, Ass)) {
        bool anderer = false;
        for (auto* k : st.karten)
            if (k != C && ist(k, Karo, Ass) && eigene(k)) anderer = true;
        if (S(8) > 0 && anderer) sonderpunkte[8][p] += S(8);
        else sonderpunkte[7][p] += S(7);
    }
    if ((S(2) > 0 || S(3) > 0) && letzter && ist(C, Kreuz, Bube)) {
        bool anderer = false;
        for (auto* k : st.karten)
            if (k != C && ist(k, Kreuz, Bube) && eigene(k)) anderer = true;
        if (S(3) > 0 && anderer) sonderpunkte[3][p] += S(3);
        else sonderpunkte[2][p] += S(2);
    }
    if (S(4) > 0 && letzter)
        for (auto* k : st.karten)
            if (ist(k, Kreuz, Bube) && gegner(k)) {
                if (sonderpunkte[4][p] < 1) sonderpunkte[4][p] += S(4);
                else sonderpunkte[5][p] += S(5);
            }
    auto zweiteSticht = [&](auto passt) {
        const Karte *erste = nullptr, *zweite = nullptr;
        for (auto* k : st.karten)
            if (passt(k)) {
                if (!erste) erste = k;
                else if (!zweite) zweite = k;
            }
        return zweite && zweite == C && gegner(erste);
    };
    if (S(9) > 0 && r.SpielMitDullen &&
        zweiteSticht([&](const Karte* k) { return k && k->isDulle(true, r.DullenBeiFarbsoloVerschieben, Normalspiel); }))
        sonderpunkte[9][p] += S(9);
    if (S(10) > 0 && zweiteSticht([&](const Karte* k) { return ist(k, Kreuz, Bube); }))
        sonderpunkte[10][p] += S(10);
}

int Spiel::getKartenStaerke(const Karte* k) const {
    if (!k) return 0;
    const RegelOptionen& r = getRegeln();
    return k->getTrumpfRang(vertrag.spielart, r.SpielMitDullen, r.DullenBeiFarbsoloVerschieben, schweine[0],
                            schweine[1], superschweine[0], superschweine[1]);
}

bool Spiel::isTrumpf(const Karte* k) const { return getKartenStaerke(k) > 0; }

bool Spiel::isDulle(const Karte* k) const {
    const RegelOptionen& r = getRegeln();
    return k && k->isDulle(r.SpielMitDullen, r.DullenBeiFarbsoloVerschieben, vertrag.spielart);
}

void Spiel::getStichGewinner(const Stich& stich, Player*& gewinner, Karte*& gewinnKarte, int stichNummer) const {
    gewinner = nullptr;
    gewinnKarte = nullptr;
    if (stich.karten.empty() || !stich.karten[0]) return;
    const RegelOptionen& r = getRegeln();
    Karte* best = stich.karten[0];
    bool trumpf = false;
    for (auto* k : stich.karten)
        if (k && isTrumpf(k)) trumpf = true;
    if (stich.karten.size() > 1) {
        if (!trumpf) {
            for (auto* k : stich.karten)
                if (k && k->farbe == best->farbe && k->wert > best->wert) best = k;
        } else {
            const bool letzter = stichNummer >= (r.SpielOhneNeunen ? 10 : 12);
            int bestRang = -1;
            best = nullptr;
            for (auto* k : stich.karten) {
                if (!k) continue;
                int g = getKartenStaerke(k);
                if (g <= 0) continue;
                if (g < bestRang) continue;
                const bool gleich = g == bestRang;
                if (g > bestRang) {
                    best = k;
                    bestRang = g;
                }
                if (isDulle(k) && r.SpielMitDullen && r.ZweiteStichtDieErsteDulle &&
                    !(letzter && r.ZweiteStichtDieErsteDulleUmkehrenImLetztenStich))
                    best = k;
                if (gleich && g > 0 && k->farbe == Kreuz && k->wert == Bube && r.ZweitesKarlchenStichtErstes &&
                    letzter)
                    best = k;
            }
        }
    }
    gewinnKarte = best;
    gewinner = best ? best->besitzer : nullptr;
}

std::string Spiel::getSpielartText(int t, bool spracheGegeben, int sprache) const {
    if (!partie) return {};
    const int lang = spracheGegeben ? sprache : partie->getSprache();
    const std::string sep = lang == 0 ? "" : " ";
    auto T = [&](const char* key) { return partie->textIn(key, lang); };
    KartenNamen namen;
    auto farbe = [&](int f) { return namen.getFarbName(f); };
    auto plural = [&](int w) { return namen.getWertName(w, true); };
    const std::string solo = sep + T("TEXT_SOLOK");
    switch (t) {
    case Keine: return T("TEXT_KEINE");
    case Normalspiel: return T("TEXT_NORMALSPIEL");
    case Hochzeit: return T("TEXT_HOCHZEIT");
    case StillesSolo: return T("TEXT_STILLES_SOLO");
    case NormalesSolo: return T("TEXT_NORMALES_SOLO");
    case KaroSolo: case HerzSolo: case PikSolo: case KreuzSolo: return farbe(t - 5) + solo;
    case DamenSolo: return plural(Dame) + solo;
    case BubenSolo: return plural(Bube) + solo;
    case Fleischloser: return T("TEXT_FLEISCHLOSER");
    case KoenigeSolo: return plural(Koenig) + solo;
    case Koehler: return T("TEXT_KOEHLER");
    case BubenDamenSolo: return plural(Bube) + " " + plural(Dame) + solo;
    case ReinesKaroSolo: case ReinesHerzSolo: case ReinesPikSolo: case ReinesKreuzSolo:
        return T("TEXT_REINES") + " " + farbe(t - 15) + solo;
    case ZehnenSolo: return plural(Zehn) + solo;
    case KoenigeDamenSolo: return plural(Koenig) + " " + plural(Dame) + solo;
    case KoenigeBubenSolo: return plural(Koenig) + " " + plural(Bube) + solo;
    default: return {};
    }
}

void Spiel::setSchweineOwner(Player* p) {
    const RegelOptionen& r = getRegeln();
    if (!p || !r.Schweinchen || r.SchweineAnsagenBeimAuspielenOderVorbehaltNennen) return;
    schweineBesitzer = p;
    p->announceSchweine(p->schweineWahl);
    if (r.BeideKaroAesserSindSchweine) {
        int n = 0;
        for (Karte* k : p->getHand().karteListe())
            if (k->farbe == Karo && k->wert == Ass && n < 2) schweine[n++] = k;
        alleNeuKlassifizieren();
    }
}

void Spiel::onSchweinGespielt(Karte* k) {
    const RegelOptionen& r = getRegeln();
    if (!k || !r.Schweinchen || r.SchweineAnsagenBeimAuspielenOderVorbehaltNennen || r.BeideKaroAesserSindSchweine)
        return;
    if (!schweineBesitzer || k->besitzer != schweineBesitzer || k->farbe != Karo || k->wert != Ass) return;
    int rest = 0;
    for (Karte* h : schweineBesitzer->getHand().karteListe())
        if (h->farbe == Karo && h->wert == Ass) ++rest;
    const int wahl = schweineBesitzer->schweineWahl;
    if ((wahl == 1 && rest == 1) || (wahl == 2 && rest == 0)) {
        schweine[0] = k;
        alleNeuKlassifizieren();
    }
}

void Spiel::setSchweinBeimAusspielen(Player* p, Karte* k) {
    const RegelOptionen& r = getRegeln();
    if (!p || !k || !r.Schweinchen || !r.SchweineAnsagenBeimAuspielenOderVorbehaltNennen) return;
    schweineBesitzer = p;
    if (!schweine[0]) schweine[0] = k;
    else if (!schweine[1] && schweine[0] != k) schweine[1] = k;
    p->saySchwein();
    alleNeuKlassifizieren();
}

void Spiel::checkSuperschweine() {
    const RegelOptionen& r = getRegeln();
    if (!r.Schweinchen || stiche.empty() || stiche.back().karten.empty()) return;
    Karte* x = stiche.back().karten.back();
    if (r.SuperSchweine && x->farbe == Karo && x->wert == Neun && !schweinGespielt) superschweineMoeglich = false;
    if (x != schweine[0] && x != schweine[1]) return;
    schweinGespielt = true;
    if (!r.SuperSchweine || !superschweineMoeglich || superschweineBesitzer || !partie) return;
    for (int i = 0; i < 4; ++i) {
        Player* p = partie->getPlayer(i);
        if (!p || !p->hatSuperschweine) continue;
        superschweineBesitzer = p;
        int n = 0;
        for (Karte* k : p->getHand().karteListe())
            if (k->farbe == Karo && k->wert == Neun && n < 2) superschweine[n++] = k;
        alleNeuKlassifizieren();
        break;
    }
}

bool Spiel::canAnsage(Player* p, int art, bool& istErwiderung, bool nurAnsage) const {
    istErwiderung = false;
    const RegelOptionen& r = getRegeln();
    if (!p || art == 0 || !gestartet || !r.AnsagenKontraRe) return false;
    if (r.AnAbsagenNurWaehrendErsterStich && (stiche.size() > 1 || (stiche.size() == 1 && stiche[0].isVoll())))
        return false;
    if (vertrag.hochzeit && vertrag.spielart == Hochzeit && r.AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit &&
        !hochzeitGeklaert)
        return false;
    const bool re = isRePartei(p);
    if ((re && art != 2) || (!re && art != 1)) return false;
    const int eigeneAnsage = re ? reAnsage : kontraAnsage;
    const int andereAnsage = re ? kontraAnsage : reAnsage;
    const bool reAusnahme = re && reAnsage == 2 && p->partei != 2 && !r.AnsagenKontraReDurchKlopfen;
    if (!nurAnsage && !reAusnahme && r.AbsagenErwiderungen && reAnsage && kontraAnsage) {
        const int L = re ? kontraAbsage : reAbsage;
        if (L > 0 && L <= 4) {
            istErwiderung = true;
            const bool beantwortet = re ? reErwidert[L] : kontraErwidert[L];
            const int karten = re ? kontraAbsageKarten[L] : reAbsageKarten[L];
            return !beantwortet && handGroesse(p) >= karten - 1;
        }
    }
    if (r.AnsagenKontraReDurchKlopfen) {
        if (eigeneAnsage) return false;
    } else if (eigeneAnsage && p->partei == art) {
        return false;
    }
    int noetig = r.SpielOhneNeunen ? 9 : 11;
    if (andereAnsage) --noetig;
    return handGroesse(p) >= noetig;
}

void Spiel::ansage(Player* p, int art) {
    bool erw = false;
    if (!canAnsage(p, art, erw, false)) return;
    const bool re = isRePartei(p);
    if (erw) {
        if (re) reErwidert[kontraAbsage] = true;
        else kontraErwidert[reAbsage] = true;
        return;
    }
    if (re) reAnsage = 2;
    else kontraAnsage = 1;
    p->partei = art;
}

bool Spiel::canAbsage(Player* p, int n, bool& aufdecken, bool& mitAnsage) const {
    aufdecken = false;
    mitAnsage = false;
    const RegelOptionen& r = getRegeln();
    if (!p || n <= 0 || n > 4 || !gestartet) return false;
    if (!r.AbsagenKeine90_60_30_schwarz && !r.AbsagenSchneider_schwarz) return false;
    const bool schneider = r.AbsagenSchneider_schwarz != 0;
    if (schneider && n != 2 && n != 4) return false;
    if (r.AnAbsagenNurWaehrendErsterStich && (stiche.size() > 1 || (stiche.size() == 1 && stiche[0].isVoll())))
        return false;
    const bool re = isRePartei(p);
    const int Q = re ? reAbsage : kontraAbsage;
    const int andere = re ? kontraAbsage : reAbsage;
    if (r.AbsagenNurFuerEineParteiErlaubt && (p != aktuellerSpieler || andere > 0)) return false;
    const int O = p->absage;
    if (n <= Q && O == n) return false;
    if (n < Q && O < n) return false;
    const bool inkl = (re ? reAnsage : kontraAnsage) == 0;
    const int unter = schneider ? n - 2 : n - 1;
    const bool brauchtUnter = Q != unter;
    if (vertrag.hochzeit && vertrag.spielart == Hochzeit && r.AnAbsagenVerschiebungBisKlaerungstichBeiHochzeit &&
        !hochzeitGeklaert)
        return false;
    if (handGroesse(p) < (r.SpielOhneNeunen ? 9 : 11) - n) return false;
    if (inkl) {
        bool e = false;
        if (!canAnsage(p, re ? 2 : 1, e, true)) return false;
    }
    if (brauchtUnter) {
        if (unter <= 0) return false;
        bool a = false, m = false;
        if (!canAbsage(p, unter, a, m)) return false;
    }
    mitAnsage = inkl;
    aufdecken = !vertrag.parteienBekannt && (p->partei == 0 || inkl);
    return true;
}

void Spiel::absage(Player* p, int n) {
    bool aufdecken = false, inkl = false;
    if (!canAbsage(p, n, aufdecken, inkl)) return;
    const bool re = isRePartei(p);
    (re ? reAbsage : kontraAbsage) = n;
    p->absage = n;
    (re ? reAbsageKarten : kontraAbsageKarten)[n] = handGroesse(p);
    if (inkl) {
        if (re) reAnsage = 2;
        else kontraAnsage = 1;
        p->partei = re ? 2 : 1;
    }
}

bool Spiel::isReErwidert(int stufe) const { return stufe >= 0 && stufe <= 4 && reErwidert[stufe]; }
bool Spiel::isKontraErwidert(int stufe) const { return stufe >= 0 && stufe <= 4 && kontraErwidert[stufe]; }

int Spiel::getSonderpunkte(int art, bool fuerRe) const {
    if (art < 0 || art > 10) return 0;
    return sonderpunkte[art][fuerRe ? 0 : 1];
}

void Spiel::setKontraSonderpunkt0(int wert) { sonderpunkte[0][1] = wert; }

} // namespace model
