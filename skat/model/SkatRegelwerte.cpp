/*
 * Computes the numbers that Skat bidding runs on. The sorted list of bid values is the common
 * scale: jacks give the matador count, this and the announcements give a multiplier, and
 * multiplier times base value is looked up as a position in the list. The two strength functions
 * stand apart from that path and rate a hand by card weights, length and runs from the Ass.
 * Matador count and runs both rely on the card order KarteSortierer delivers.
 */
#include "model/SkatRegelwerte.h"

#include <set>

#include "model/SkatKartenStapel.h"

namespace model {
inline namespace skat {

const std::vector<int>& reizwertListe()
{
    static const std::vector<int> liste = [] {
        // The set sorts and removes duplicates: 36 arises as 9 * 4 and as 12 * 3 but must take one
        // position only.
        std::set<int> werte;
        for (int basis : {9, 10, 11, 12})
            for (int m = 2; m <= 18; ++m)
                werte.insert(basis * m);
        for (int m = 2; m <= 11; ++m)
            werte.insert(24 * m);
        for (int nullWert : {23, 35, 46, 59})
            werte.insert(nullWert);
        return std::vector<int>(werte.begin(), werte.end());
    }();
    return liste;
}

int reizwertIndex(int wert)
{
    // Because the list ascends, positions compare like the values themselves: 18 is at 0, 20 at 1,
    // 22 at 2, 23 at 3.
    const auto& liste = reizwertListe();
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i] == wert)
            return static_cast<int>(i);
    return -1;
}

int reizwertAn(int index)
{
    const auto& liste = reizwertListe();
    return index >= 0 && index < static_cast<int>(liste.size()) ? liste[static_cast<size_t>(index)] : 0;
}

int grundwert(int spielart, bool hand, bool ouvert)
{
    switch (spielart) {
    case SpielartKaro: return 9;
    case SpielartHerz: return 10;
    case SpielartPik: return 11;
    case SpielartKreuz: return 12;
    case SpielartGrand: return 24;
    // Null has four fixed values that no multiplier touches; the same four are entered in
    // reizwertListe.
    case SpielartNull:
        if (ouvert)
            return hand ? 59 : 46;
        return hand ? 35 : 23;
    default: return 0;
    }
}

// Needs the jacks in the order Kreuz, Pik, Herz, Karo. Kreuz, Pik, Karo gives mit 2 and spielt 3;
// Herz alone gives ohne 2 and spielt 3; no jack gives ohne 4 and spielt 5.
void zaehleMatadore(const KarteSortierer& sortierer, int& mit, int& ohne, int& spielt)
{
    const auto& buben = sortierer.buben;
    const bool mitModus = !buben.empty() && buben[0]->farbe == Kreuz;
    size_t i = mitModus ? 1 : 0;
    mit = mitModus ? 1 : 0;
    ohne = mitModus ? 0 : 1;
    for (int farbe : {Pik, Herz, Karo}) {
        const bool gehalten = i < buben.size() && buben[i]->farbe == farbe;
        if (mitModus) {
            if (!gehalten)
                break;
            ++mit;
            ++i;
        } else {
            if (gehalten)
                break;
            ++ohne;
        }
    }
    spielt = (mitModus ? mit : ohne) + 1;
}

int spielwert(const Spielwahl& w)
{
    if (w.spielart == SpielartKeine)
        return -1;
    const bool hand = w.stufe >= 2;
    const bool ouvert = w.stufe == 7 || w.ouvert;
    const int basis = grundwert(w.spielart, hand, ouvert);
    if (w.spielart == SpielartNull)
        return reizwertIndex(basis);
    // The levels add up: stufe 2 adds 1, 3 adds 3, 5 adds 5 and 7 adds 6. Herz with spielt 3 and
    // stufe 2 is (3 + 1) * 10 = 40, position 10.
    const int extra = (w.stufe >= 2 ? 1 : 0) + (w.stufe >= 3 ? 2 : 0) + (w.stufe >= 5 ? 2 : 0) + (ouvert ? 1 : 0);
    return reizwertIndex((w.spielt + extra) * basis);
}

namespace {

int gewichtSumme(const std::vector<Karte*>& karten)
{
    int s = 0;
    for (const Karte* k : karten)
        s += Kartengewicht(*k);
    return s;
}

// unbroken run from the Ass down (ranks 6, 5, 4, ...)
int fuehrendeFolge(const std::vector<Karte*>& karten)
{
    // Cards must come highest first: ranks 6, 5, 3 give 2, and a suit without its Ass gives 0.
    int n = 0;
    for (const Karte* k : karten) {
        if (k->trumpfRang() != 6 - n)
            break;
        ++n;
    }
    return n;
}

} // namespace

void farbspielStaerke(const KarteSortierer& a, int& farbe, double& staerke)
{
    // Jacks are trumps whichever suit is tried, so their count and weight are taken once.
    const int nB = static_cast<int>(a.buben.size());
    const int sB = gewichtSumme(a.buben);
    int beste = -1;
    double besterWert = 0.0;
    for (int t = 0; t < 4; ++t) {
        const auto& trumpf = a.farben[t];
        const int nT = static_cast<int>(trumpf.size());
        const int sT = gewichtSumme(trumpf);
        const int runT = fuehrendeFolge(trumpf);
        int k = 0;
        double q = 0.0, r = 0.0;
        for (int s = 0; s < 4; ++s) {
            if (s == t || a.farben[s].empty())
                continue;
            ++k;
            const int n = static_cast<int>(a.farben[s].size());
            int moeglich = 0;
            for (int rang = 6 - n; rang <= 6; ++rang)
                moeglich += gewichtVonRang(rang);
            q += moeglich > 0 ? static_cast<double>(gewichtSumme(a.farben[s])) / moeglich : 0.0;
            r += fuehrendeFolge(a.farben[s]);
        }
        // Averages over the side suits held; k is 0 when there are none, and then q and r stay 0.
        if (k > 0) {
            q /= k;
            r /= k;
        }
        const int lang = nB + nT >= 5 ? 1 : 0;
        // Fewer side suits score higher through (3 - k), and five or more trumps, jacks included,
        // add 0.1 * 2.0 = 0.2.
        const double v = 0.1 * ((sT + sB) / 66.0 + (nB + nT) / 10.0 + 2.0 * lang + (3 - k) / 3.0 + q +
                                runT / 7.0 + r / 7.0 + 0.5 * nB);
        // Strictly greater, so on a tie the lower suit index stays.
        if (v > besterWert) {
            besterWert = v;
            beste = t;
        }
    }
    if (beste < 0) {
        farbe = 0;
        staerke = 0.0;
    } else {
        farbe = beste;
        staerke = besterWert;
    }
}

void grandStaerke(const KarteSortierer& a, double& staerke)
{
    const int nB = static_cast<int>(a.buben.size());
    const int sB = gewichtSumme(a.buben);
    int moeglich = 0;
    // Weight of the best side cards a ten-card hand could hold beside its jacks: with two jacks,
    // eight cards, four of rank 6 and four of rank 5.
    for (int i = 0; i <= 9 - nB; ++i)
        moeglich += gewichtVonRang(6 - i / 4);
    int k = 0, sS = 0, asse = 0, zehnMitAss = 0;
    double folge = 0.0;
    for (const auto& farbe : a.farben) {
        if (farbe.empty())
            continue;
        ++k;
        sS += gewichtSumme(farbe);
        // The Ass is searched in a pass of its own, so a Zehn counts as covered wherever the Ass
        // lies in the suit.
        bool ass = false;
        for (const Karte* c : farbe)
            ass = ass || c->wert == Ass;
        for (const Karte* c : farbe) {
            if (c->wert == Ass)
                ++asse;
            if (c->wert == Zehn && ass)
                ++zehnMitAss;
        }
        folge += fuehrendeFolge(farbe);
    }
    if (k > 0)
        folge /= k;
    const double seiten = moeglich > 0 ? static_cast<double>(sS) / moeglich : 0.0;
    // Mean of seven parts; the 0.25 factors bring a count of four, such as all jacks, to 1.
    staerke = (1.0 / 7.0) * (sB / 38.0 + 0.25 * nB + 0.25 * k + seiten + 0.25 * asse + 0.25 * zehnMitAss +
                             folge / 7.0);
}

} // namespace skat
} // namespace model
