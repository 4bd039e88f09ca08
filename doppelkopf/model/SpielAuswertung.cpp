#include "model/SpielAuswertung.h"
#include "model/EngineBruecke.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include "model/Spiel.h"
#include <cmath>
#include <functional>
#include <sstream>

namespace model {

SimpleSpielAuswertung::SimpleSpielAuswertung() = default;

SimpleSpielAuswertung::SimpleSpielAuswertung(Spiel* s, const TovEngine::TovLocalization* loc) : spiel(s) {
    if (spiel && spiel->getVertrag().spielart != 0) auswerten(loc);
}

std::string SimpleSpielAuswertung::getText(int item, int sprache) const {
    if (item < 0 || item > 4 || sprache < 0 || sprache > 1) return {};
    return texte[2 * item + sprache];
}

std::string SimpleSpielAuswertung::getHeader(int i, int sprache) const {
    if (i < 0 || i > 2 || sprache < 0 || sprache > 1) return {};
    return texte[2 * (5 + i) + sprache];
}

void SimpleSpielAuswertung::auswerten(const TovEngine::TovLocalization* loc) {
    const SpielVertrag& v = spiel->getVertrag();
    const RegelOptionen& r = aktuelleRegeln();
    auto T = [&](const std::string& key, int L) { return engineTextIn(loc, key, L); };
    // appends to the full text of both languages
    auto schreibe = [&](const std::function<std::string(int)>& f) {
        for (int L = 0; L < 2; ++L) texte[L] += f(L);
    };

    for (const Stich& st : spiel->getStiche()) {
        if (v.isRe(st.gewinner)) {
            reAugen += st.getAugen();
            ++reStiche;
        } else {
            kontraAugen += st.getAugen();
            ++kontraStiche;
        }
    }
    const int N = static_cast<int>(spiel->getStiche().size());
    const bool R = spiel->reAnsage == 2, K = spiel->kontraAnsage == 1;
    const int AR = spiel->reAbsage, AK = spiel->kontraAbsage;
    const bool S = r.AbsagenSchneider_schwarz != 0;
    static const int hoch[5] = {0, 151, 181, 211, 240};

    const int gezeigt = v.hochzeit ? (v.still ? StillesSolo : Hochzeit) : v.spielart;
    schreibe([&](int L) { return spiel->getSpielartText(gezeigt, true, L) + "\n\n"; });

    int TR;
    if (R && AR >= 1 && AR <= 4 && (AR == 2 || AR == 4 || !S)) TR = hoch[AR];
    else if (K && AK == 0) TR = (!R && AR == 0) ? 120 : 121;
    else if (K && AK >= 1) TR = AK == 1 ? (S ? 121 : 90) : AK == 2 ? 60 : AK == 3 ? (S ? 121 : 30) : 0;
    else TR = 121;
    if (R && AR == 4) reGewonnen = reStiche == N && reAugen >= TR;
    else if (K && AK == 4) reGewonnen = reStiche >= 1 && kontraStiche < N && reAugen >= TR;
    else reGewonnen = reAugen >= TR;

    int TK;
    if (K && AK >= 1 && AK <= 4 && (AK == 2 || AK == 4 || !S)) TK = hoch[AK];
    else if (R && AR >= 1) TK = AR == 1 ? (S ? 120 : 90) : AR == 2 ? 60 : AR == 3 ? (S ? 120 : 30) : 0;
    else if (K && AK == 0 && !R && AR == 0) TK = 121;
    else TK = 120;
    if (K && AK == 4) kontraGewonnen = kontraStiche == N && kontraAugen >= TK;
    else if (R && AR == 4) kontraGewonnen = kontraStiche >= 1 && reStiche < N && kontraAugen >= TK;
    else kontraGewonnen = kontraAugen >= TK;

    auto parteiZeilen = [&](const char* partei, int stiche, int augen, bool gewonnen, bool alle, bool einer,
                            int schwelle) {
        schreibe([&](int L) {
            std::string s = T(partei, L) + " " + T("TEXT_HAT", L) + " " + std::to_string(stiche) + " " +
                            T("TEXT_STICHE", L) + " " + T("TEXT_MIT", L) + " " + T("TEXT_INSGESAMT", L) + " " +
                            std::to_string(augen) + " " + T("TEXT_AUGEN", L) + " " + T("TEXT_GEMACHT", L) + " " +
                            T("TEXT_UND", L) + " " + T("TEXT_DAMIT", L) + " " +
                            T(gewonnen ? "TEXT_GEWONNEN" : "TEXT_VERLOREN", L) + "\n";
            s += "(" + T("TEXT_SIEGBEDINGUNGEN", L) + ": ";
            if (alle) s += T("TEXT_ALLE_STICHE", L) + ", ";
            else if (einer) s += T("TEXT_MINDESTENS_EINEN_STICH", L) + ", ";
            s += T("TEXT_MINDESTENS", L) + " " + std::to_string(schwelle) + " " + T("TEXT_AUGEN", L) + ")\n\n";
            return s;
        });
    };
    parteiZeilen("TEXT_REPARTY", reStiche, reAugen, reGewonnen, R && AR == 4, K && AK == 4, TR);
    parteiZeilen("TEXT_KONTRAPARTY", kontraStiche, kontraAugen, kontraGewonnen, K && AK == 4, R && AR == 4, TK);

    int zaehler[2] = {0, 0};
    const bool verdoppeln = r.AuswertungPunkteVerdoppeln != 0;
    auto posten = [&](const std::string& key, int n, int partei, bool darfDoppeln) {
        int& c = zaehler[partei];
        const bool doppeln = darfDoppeln && verdoppeln;
        if (c == 0) c = n;
        else if (doppeln) c = static_cast<int>(c * std::pow(2.0, n));
        else c += n;
        if (key.empty()) return;
        std::ostringstream betrag;
        if (doppeln) betrag << "*" << std::pow(2.0, n);
        else betrag << "+" << n;
        const int stand = c;
        schreibe([&](int L) {
            return "- " + T(key, L) + ",  " + betrag.str() + " " + T("TEXT_FUER", L) + " " +
                   T(partei == 0 ? "TEXT_RE" : "TEXT_KONTRA", L) + " ( = " + std::to_string(stand) + " ) \n";
        });
    };

    if (reGewonnen) posten("TEXT_RE_GEWONNEN", 1, 0, true);
    else if (kontraGewonnen) posten("TEXT_KONTRA_GEWONNEN", 1, 1, true);
    else schreibe([&](int L) { return "- " + T("TEXT_RE_UND_KONTRA_VERLOREN", L) + "\n"; });

    auto unter = [&](int augen, int stiche, int partei) {
        if (augen < 90 && !S) posten("TEXT_UNTER_90_GESPIELT", 1, partei, true);
        if (augen < 60) posten("TEXT_UNTER_60_GESPIELT", 1, partei, true);
        if (augen < 30 && !S) posten("TEXT_UNTER_30_GESPIELT", 1, partei, true);
        if (stiche == 0) posten("TEXT_SCHWARZ_GESPIELT", 1, partei, true);
    };
    unter(kontraAugen, kontraStiche, 0);
    unter(reAugen, reStiche, 1);

    if (reGewonnen || kontraGewonnen) {
        const int w = reGewonnen ? 0 : 1;
        if (R) posten("TEXT_RE_ANGESAGT", 2, w, true);
        if (K) posten("TEXT_KONTRA_ANGESAGT", 2, w, true);
        const bool erw = r.AbsagenErwiderungen != 0;
        auto absagen = [&](bool an, int A, const std::string& von, const std::string& gegen,
                           const std::function<bool(int)>& erwidert) {
            static const char* stufe[5] = {"", "KEINE90", "KEINE60", "KEINE30", "SCHWARZ"};
            for (int l = 1; l <= 4; ++l) {
                const bool schneiderfrei = l == 2 || l == 4 || !S;
                if (an && A >= l && schneiderfrei)
                    posten(std::string("TEXT_") + stufe[l] + "_VON_" + von + "_ABGESAGT", 1, w, true);
                if (erw && erwidert(l) && schneiderfrei)
                    posten(std::string("TEXT_") + stufe[l] + "_VON_" + von + "_ABGESAGE_ERWIDERT_VON_" + gegen, 1,
                           w, true);
            }
        };
        absagen(R, AR, "RE", "KONTRA", [&](int l) { return spiel->isKontraErwidert(l); });
        absagen(K, AK, "KONTRA", "RE", [&](int l) { return spiel->isReErwidert(l); });
    }

    const int M = (S && r.AuswertungZusatzpunktFuerKeine60AbsageErstAb120) ? 120 : 90;
    if (K) {
        if (reAugen >= 120 && AK >= 1 && !S) posten("TEXT_120AUGEN_VON_RE_ERREICHT_GEGEN_KEINE90_VON_KONTRA", 1, 0, true);
        if (reAugen >= M && AK >= 2)
            posten(M == 90 ? "TEXT_90AUGEN_VON_RE_ERREICHT_GEGEN_KEINE60_VON_KONTRA"
                           : "TEXT_120AUGEN_VON_RE_ERREICHT_GEGEN_KEINE60_VON_KONTRA",
                   1, 0, true);
        if (reAugen >= 60 && AK >= 3 && !S) posten("TEXT_60AUGEN_VON_RE_ERREICHT_GEGEN_KEINE30_VON_KONTRA", 1, 0, true);
        if (reAugen >= 30 && AK >= 4) posten("TEXT_30AUGEN_VON_RE_ERREICHT_GEGEN_SCHWARZ_VON_KONTRA", 1, 0, true);
    }
    if (R) {
        if (kontraAugen >= 120 && AR >= 1 && !S) posten("TEXT_120AUGEN_VON_KONTRA_ERREICHT_GEGEN_KEINE90_VON_RE", 1, 1, true);
        if (kontraAugen >= M && AR >= 2)
            posten(M == 90 ? "TEXT_90AUGEN_VON_KONTRA_ERREICHT_GEGEN_KEINE60_VON_RE"
                           : "TEXT_120AUGEN_VON_KONTRA_ERREICHT_GEGEN_KEINE60_VON_RE",
                   1, 1, true);
        if (kontraAugen >= 60 && AR >= 3 && !S) posten("TEXT_60AUGEN_VON_KONTRA_ERREICHT_GEGEN_KEINE30_VON_RE", 1, 1, true);
        if (kontraAugen >= 30 && AR >= 4) posten("TEXT_30AUGEN_VON_KONTRA_ERREICHT_GEGEN_SCHAWRZ_VON_RE", 1, 1, true);
    }

    if (v.spielart == Normalspiel || v.spielart == Hochzeit) {
        if (kontraGewonnen) spiel->setKontraSonderpunkt0(r.SonderpunkteFuer[0]);
        bool irgendeiner = false;
        for (int k = 0; k <= 10; ++k)
            if (spiel->getSonderpunkte(k, true) > 0 || spiel->getSonderpunkte(k, false) > 0) irgendeiner = true;
        if (irgendeiner) schreibe([&](int L) { return "\n" + T("TEXT_SONDERPUNKTE", L) + ":\n"; });
        for (int k = 0; k <= 10; ++k)
            for (int partei = 0; partei < 2; ++partei) {
                const int c = spiel->getSonderpunkte(k, partei == 0);
                if (c <= 0) continue;
                (partei == 0 ? reSonderpunkte : kontraSonderpunkte) += c;
                posten("TEXT_SONDERPUNKT" + std::to_string(k), c, partei, false);
            }
    }

    const int d = zaehler[0] - zaehler[1];
    reScore = (spiel->isSolo() || v.spielart == StillesSolo) ? 3 * d : d;
    kontraScore = -d;
    schreibe([&](int L) {
        return "\n" + T("TEXT_REPARTY", L) + " " + T("TEXT_ERHAELT", L) + " " + std::to_string(reScore) + " " +
               T("TEXT_PUNKTE", L) + "\n" + T("TEXT_KONTRAPARTY", L) + " " + T("TEXT_ERHAELT", L) + " " +
               std::to_string(kontraScore) + " " + T("TEXT_PUNKTE", L) + "\n";
    });

    Partie* partie = spiel->getPartie();
    int gi = 0, vi = 0;
    for (int seat = 0; seat < 4 && partie; ++seat) {
        Player* p = partie->getPlayer(seat);
        const bool re = v.isRe(p);
        punkte[seat] = re ? reScore : kontraScore;
        const bool gewonnen = re ? reGewonnen : kontraGewonnen;
        if (gewonnen && gi < 3) gewinner[gi++] = p;
        else if (vi < 4) verlierer[vi++] = p;
    }

    Player* ich = partie ? partie->getPlayer(0) : nullptr;
    for (int L = 0; L < 2; ++L) {
        if (ich && ich->isHuman()) {
            const bool gewonnen = v.isRe(ich) ? reGewonnen : kontraGewonnen;
            texte[2 * 5 + L] = T("TEXT_GAME", L) + " " + T(gewonnen ? "TEXT_WON" : "TEXT_LOST", L);
        }
        auto zeile = [&](const std::array<Player*, 3>& slots, int score, bool gewonnen, bool nachName) {
            std::string namen, werte;
            bool erst = true;
            for (Player* p : slots) {
                if (!p) continue;
                if (!erst) {
                    namen += "/";
                    werte += "/";
                }
                erst = false;
                namen += p->getName() + (nachName ? " " : "");
                werte += (gewonnen ? "+" : "") + std::to_string(score);
            }
            return namen + "  " + werte;
        };
        texte[2 * 1 + L] = zeile(v.re, reScore, reGewonnen, true);
        texte[2 * 2 + L] = zeile(v.kontra, kontraScore, kontraGewonnen, false);
        texte[2 * 3 + L] = std::to_string(reAugen) + " " + T("TEXT_AUGEN", L);
        texte[2 * 4 + L] = std::to_string(kontraAugen) + " " + T("TEXT_AUGEN", L);
        texte[2 * 6 + L] = T("TEXT_REPARTY", L);
        texte[2 * 7 + L] = T("TEXT_KONTRAPARTY", L);
    }
}

} // namespace model
