/*
 * Scores one Skat deal and writes the lines of its result screen. The constructor does the whole
 * job: it runs either the evaluation of a game with a soloist or the one for Ramsch, and the
 * getters afterwards only read what was stored. Both count the points of the full tricks, add the
 * Skat where it belongs, decide winners and losers, derive the value and then build the texts from
 * the same numbers. The tricks, their winners and the bidding data must therefore be in place
 * before the object is made.
 */
#include "model/SkatAuswertung.h"

#include <algorithm>
#include <vector>

#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"
#include "model/SkatSpiel.h"

namespace model {
inline namespace skat {

namespace {

int stichAugen(const Stich& s)
{
    int summe = 0;
    for (int i = 0; i < s.anzahl; ++i)
        summe += s.karten[static_cast<size_t>(i)]->getAugen();
    return summe;
}

std::string zahl(int n) { return std::to_string(n); }

} // namespace

SimpleSpielAuswertung::SimpleSpielAuswertung(SkatSpiel& spiel) : spiel(spiel), partie(*spiel.getPartie())
{
    // Without a game nothing is evaluated, and the members keep their initial values.
    if (spiel.spielart == SpielartKeine)
        return;
    nullStichGenommen = false;
    alleinspielerSitz = -1;
    if (spiel.ramsch)
        evaluateRamsch();
    else
        evaluateSpiel();
}

std::string SimpleSpielAuswertung::getHeadline(int i) const
{
    // An index outside the array gives an empty string, so a screen may ask for lines that do not
    // exist.
    return i >= 0 && i < kUeberschriften ? ueberschriften[static_cast<size_t>(i)] : std::string();
}

std::string SimpleSpielAuswertung::getTextLine(int i) const
{
    return i >= 0 && i < kTextZeilen ? texte[static_cast<size_t>(i)] : std::string();
}

std::string SimpleSpielAuswertung::text(const std::string& key) const { return partie.text(key); }

void SimpleSpielAuswertung::evaluateSpiel()
{
    Player* d = spiel.getAlleinspieler();
    if (!d)
        return;
    std::vector<Player*> andere;
    // Collects the opponents in seat order, leaving out anyone not in this deal. With fewer than
    // two found, `a` or `b` stays null, which the texts below allow for.
    for (unsigned s = 0; s < partie.anzahlSpieler; ++s) {
        Player* p = partie.getPlayer(static_cast<int>(s));
        if (p && p != d && (p == spiel.vorhand || p == spiel.mittelhand || p == spiel.hinterhand))
            andere.push_back(p);
    }
    Player* a = andere.size() > 0 ? andere[0] : nullptr;
    Player* b = andere.size() > 1 ? andere[1] : nullptr;

    alleinspielerSitz = d->getSitz();
    bool dHatGestochen = false;
    int volleStiche = 0;
    for (const Stich& s : spiel.getStiche()) {
        if (!s.istVoll())
            continue;
        ++volleStiche;
        if (s.gewinner == d) {
            augenAlleinspieler += stichAugen(s);
            // Kept apart from the points because a trick of 7, 8 and 9 is worth 0 and still loses
            // a Null.
            dHatGestochen = true;
        } else {
            augenGegenspieler += stichAugen(s);
        }
    }
    const bool null = spiel.spielart == SpielartNull;
    // A Null with fewer full tricks than a whole deal counts as lost too, even if the soloist won
    // none of those played.
    nullStichGenommen = null && (volleStiche < SkatSpiel::kStichZahl || dHatGestochen);
    const int skatAugen = kartenAugen(partie.getSkat().getKarten());
    // Outside Null the Skat belongs to the soloist from the start, so it counts for the 61 points
    // and for the limits of 30 below. For Null it is added after the result is known.
    if (!null)
        augenAlleinspieler += skatAugen;

    const int stufe = spiel.stufe;
    const bool hand = stufe >= 2;
    // The levels build on each other: stufe 5 includes hand and both announcements. Null ignores
    // the announcements but still knows hand and ouvert.
    const bool schneiderAngesagt = !null && stufe >= 3;
    const bool schwarzAngesagt = !null && stufe >= 5;
    const bool grand = spiel.spielart == SpielartGrand;
    const bool ouvert = stufe == 7 || spiel.ouvert;
    const bool schneider = !null && augenGegenspieler <= 30;
    const bool schwarz = !null && augenGegenspieler == 0;
    const bool selbstSchneider = !null && augenAlleinspieler <= 30;
    const bool selbstSchwarz = !null && augenAlleinspieler == 0;

    // Schneider or schwarz against the opponents lifts an overbid. In Null both flags are false,
    // so the two indexes alone decide.
    ueberreizt = d->spielwertIndex < d->letzterReizIndex && !schneider && !schwarz;

    bool gewonnen;
    if (null) {
        // The Skat of a Null goes to the opponents if the soloist won and to the soloist if not.
        // It changes only the points shown, not the result.
        gewonnen = !ueberreizt && !nullStichGenommen;
        (gewonnen ? augenGegenspieler : augenAlleinspieler) += skatAugen;
    } else {
        // 60 points are not enough, and an announcement that was missed loses the game even with
        // 61 or more.
        gewonnen = augenAlleinspieler > 60 && !ueberreizt && (!schneiderAngesagt || schneider) &&
                   (!schwarzAngesagt || schwarz);
    }
    if (gewonnen) {
        gewinner = {d, nullptr};
        verlierer = {a, b, nullptr};
    } else {
        gewinner = {a, b};
        verlierer = {d, nullptr, nullptr};
    }

    int stufeSchneider, stufeSchwarz;
    if (gewonnen) {
        // A won game counts one level for reaching schneider or schwarz and a second one for
        // having announced it. A lost game counts one level at most, for the announcement or for
        // the soloist's own 30 points or fewer.
        stufeSchneider = schneiderAngesagt ? 2 : schneider ? 1 : 0;
        stufeSchwarz = schwarzAngesagt ? 2 : schwarz ? 1 : 0;
    } else {
        stufeSchneider = schneiderAngesagt || selbstSchneider ? 1 : 0;
        stufeSchwarz = schwarzAngesagt || selbstSchwarz ? 1 : 0;
    }

    const int basis = grundwert(spiel.spielart, hand, ouvert);
    const int spielt = d->matadore[2];
    // With `spielt` 3, hand and a basis of 10 the value is (3 + 1) * 10 = 40. Lost it becomes -80,
    // with one Spritze -160 and in a Bock round -320. Null has no factors, since its basis already
    // depends on hand and ouvert.
    int wert = null ? basis : (spielt + (hand ? 1 : 0) + stufeSchneider + stufeSchwarz + (ouvert ? 1 : 0)) * basis;
    if (!gewonnen)
        wert = -2 * wert;
    // The count is used as a shift below, so it must not be negative.
    const int spritzen = std::clamp(spiel.spritzenAnzahl, 0, SkatSpiel::kMaxSpritzen);
    wert *= 1 << spritzen;
    const bool bockRunde = spiel.isBockSpiel();
    if (bockRunde)
        wert *= 2;
    spielwertPunkte = wert;

    Player* mensch = partie.getPlayer(0);
    if (mensch && mensch->isMensch()) {
        // Seat 0 wins as the soloist of a won game or as an opponent in a lost one, which is when
        // the two conditions agree.
        const bool sitz0Gewinnt = (mensch == d) == gewonnen;
        ueberschriften[0] = text("TEXT_GAME") + " " + text(sitz0Gewinnt ? "TEXT_WON" : "TEXT_LOST");
    }

    static const char* const kSpritzeKeys[4] = {"TEXT_KONTRA", "TEXT_RE", "TEXT_BOCK", "TEXT_ZIPPE"};
    std::string zeile;
    if (null) {
        zeile = text("TEXT_NULL");
        if (ouvert)
            zeile += " " + text("TEXT_OUVERT");
        if (hand)
            zeile += " " + text("TEXT_HAND");
        zeile += " (" + zahl(basis) + ")";
        if (!gewonnen)
            zeile += ", " + text("TEXT_LOST");
        for (int m = 0; m < spritzen; ++m)
            zeile += ", " + text(kSpritzeKeys[m]);
        if (bockRunde)
            zeile += ", " + text("TEXT_BOCKRUNDE");
    } else {
        // `faktor` runs along with the text and must take the same steps as the formula for
        // `wert`, so that the last number printed times the basis gives the size of the final
        // value.
        int faktor = spielt;
        if (d->matadore[0] >= 1)
            zeile = text("TEXT_WITH") + " " + zahl(d->matadore[0]);
        else
            zeile = text("TEXT_WITHOUT") + " " + zahl(d->matadore[1]);
        zeile += " " + text("TEXT_GAME") + " " + zahl(faktor) + " ";
        auto schritt = [&zeile, this](const char* key, int n) { zeile += ", " + text(key) + " " + zahl(n); };
        if (hand)
            schritt("TEXT_HAND", ++faktor);
        if (stufeSchneider >= 1) {
            // For an announced schneider that was reached, a factor of 4 prints 5 for schneider
            // and 6 for the announcement, and goes on as 6.
            schritt("TEXT_SCHNEIDER", faktor + 1);
            if (stufeSchneider == 2)
                schritt("TEXT_ANGESAGT", faktor + 2);
            faktor += stufeSchneider;
        }
        if (stufeSchwarz >= 1) {
            schritt("TEXT_SCHWARZ", faktor + 1);
            if (stufeSchwarz == 2)
                schritt("TEXT_ANGESAGT", faktor + 2);
            faktor += stufeSchwarz;
        }
        if (ouvert)
            schritt("TEXT_OUVERT", ++faktor);
        if (!gewonnen)
            schritt("TEXT_LOST", faktor *= 2);
        for (int m = 0; m < spritzen; ++m)
            schritt(kSpritzeKeys[m], faktor *= 2);
        if (bockRunde)
            schritt("TEXT_BOCKRUNDE", faktor *= 2);
        zeile += " * ";
        zeile += grand ? text("TEXT_GRAND") : KartenBezeichner().getFarbName(spiel.spielart);
        zeile += " (" + zahl(basis) + ")";
    }
    zeile += " = " + zahl(spielwertPunkte);
    // The reasons for a loss go on a line of their own, and both can apply to the same Null.
    if (ueberreizt || nullStichGenommen) {
        zeile += "\n( ";
        if (ueberreizt)
            zeile += text("TEXT_UEBERREIZT");
        if (ueberreizt && nullStichGenommen)
            zeile += ", ";
        if (nullStichGenommen)
            zeile += text("TEXT_STICHBEKOMMEN");
        zeile += " )";
    }
    texte[0] = zeile;

    ueberschriften[1] = text("TEXT_REPARTY");
    ueberschriften[2] = text("TEXT_KONTRAPARTY");
    texte[1] = d->getName() + "   " + (spielwertPunkte > 0 ? "+" : "") + zahl(spielwertPunkte);
    texte[2] = (a ? a->getName() : std::string()) + "/" + (b ? b->getName() : std::string());
    texte[3] = zahl(augenAlleinspieler) + " " + text("TEXT_AUGEN");
    texte[4] = zahl(augenGegenspieler) + " " + text("TEXT_AUGEN");

    for (int s = 0; s < 3; ++s) {
        const bool istD = s == alleinspielerSitz;
        // Only the soloist's score changes, up or down. The opponents get 0 points each, while
        // their card points are shown as the joint sum at both seats.
        punkteProSitz[static_cast<size_t>(s)] = istD ? spielwertPunkte : 0;
        augenProSitz[static_cast<size_t>(s)] = istD ? augenAlleinspieler : augenGegenspieler;
    }
}

void SimpleSpielAuswertung::evaluateRamsch()
{
    std::array<int, 3> stichZahl{};
    Player* letzterGewinner = nullptr;
    for (const Stich& s : spiel.getStiche()) {
        if (!s.istVoll() || !s.gewinner)
            continue;
        const int sitz = s.gewinner->getSitz();
        if (sitz < 0 || sitz > 2)
            continue;
        augenProSitz[static_cast<size_t>(sitz)] += stichAugen(s);
        ++stichZahl[static_cast<size_t>(sitz)];
        // Ends up as the winner of the last full trick, who may be given the Skat below.
        letzterGewinner = s.gewinner;
    }
    auto& p = augenProSitz;
    const SkatRegelOptionen& regeln = profile::aktuellesSkatProfil().regelOptionen;
    if (regeln.RamschSkatZaehltMit && letzterGewinner) {
        const int skatAugen = kartenAugen(partie.getSkat().getKarten());
        // Depending on the option the Skat goes to the winner of the last trick or to the player
        // with the most points. In the second mode a tie at the top leaves it out: at 50, 50 and
        // 10 nobody gets the remaining 10.
        if (regeln.RamschSkatEmpfaengerMode) {
            p[static_cast<size_t>(letzterGewinner->getSitz())] += skatAugen;
        } else {
            const int hoechste = *std::max_element(p.begin(), p.end());
            if (std::count(p.begin(), p.end(), hoechste) == 1)
                p[static_cast<size_t>(std::max_element(p.begin(), p.end()) - p.begin())] += skatAugen;
        }
    }
    // True as soon as one player took no trick. That includes a Durchmarsch, where two players
    // have none.
    const bool jungfrau = std::count(stichZahl.begin(), stichZahl.end(), 0) > 0;
    const int faktorJ = jungfrau ? 2 : 1;
    const bool bockRunde = spiel.isBockSpiel();
    const int faktorB = bockRunde ? 2 : 1;
    auto spieler = [this](int s) { return partie.getPlayer(s); };

    int durchmarschSitz = -1;
    for (int s = 0; s < 3; ++s)
        if (stichZahl[static_cast<size_t>(s)] == SkatSpiel::kStichZahl)
            durchmarschSitz = s;
    // Looked up afresh, because the Skat may have changed who is highest.
    const int hoechste = *std::max_element(p.begin(), p.end());
    const auto anzahlHoechste = std::count(p.begin(), p.end(), hoechste);
    std::vector<int> gewinnerSitze, verliererSitze;
    punkteProSitz = {0, 0, 0};
    if (durchmarschSitz >= 0) {
        gewinnerSitze.push_back(durchmarschSitz);
        // The Durchmarsch is the one case with positive points: 120, or 240 in a Bock round. The
        // doubling for Jungfrau is not applied to it.
        punkteProSitz[static_cast<size_t>(durchmarschSitz)] = 120 * faktorB;
        for (int s = 0; s < 3; ++s)
            if (s != durchmarschSitz)
                verliererSitze.push_back(s);
    } else if (anzahlHoechste == 3) {
        // With three equal totals all are listed as losers in playing order, there is no winner,
        // and the scores stay at 0.
        verlierer = {spiel.vorhand, spiel.mittelhand, spiel.hinterhand};
        for (Player* v : verlierer)
            if (v)
                verliererSitze.push_back(v->getSitz());
    } else {
        for (int s = 0; s < 3; ++s) {
            if (p[static_cast<size_t>(s)] == hoechste) {
                verliererSitze.push_back(s);
                // Everyone at the top loses their own points. A single loser with 70 gets -70, or
                // -280 if both doublings apply; at 60, 60 and 0 two players lose 120 each through
                // the Jungfrau.
                punkteProSitz[static_cast<size_t>(s)] = -(p[static_cast<size_t>(s)] * faktorB * faktorJ);
            } else {
                gewinnerSitze.push_back(s);
            }
        }
    }
    // For three equal totals the losers were entered above; the other cases are filled in here,
    // with null in the places left over.
    if (anzahlHoechste != 3 || durchmarschSitz >= 0) {
        for (size_t i = 0; i < verlierer.size(); ++i)
            verlierer[i] = i < verliererSitze.size() ? spieler(verliererSitze[i]) : nullptr;
    }
    for (size_t i = 0; i < gewinner.size(); ++i)
        gewinner[i] = i < gewinnerSitze.size() ? spieler(gewinnerSitze[i]) : nullptr;

    Player* mensch = partie.getPlayer(0);
    if (mensch && mensch->isMensch()) {
        const bool verloren = std::find(verlierer.begin(), verlierer.end(), mensch) != verlierer.end();
        // Whoever is not among the losers has won, even with 0 points.
        const bool gewonnen = gewinner[0] == mensch || !verloren;
        ueberschriften[0] = text("TEXT_GAME") + " " + text(gewonnen ? "TEXT_WON" : "TEXT_LOST");
    }
    std::string zeile = "\n( " + text("TEXT_RAMSCHEN");
    if (durchmarschSitz >= 0)
        zeile += ", " + text("TEXT_RAMSCH_DURCHMARSCH");
    if (jungfrau)
        zeile += ", " + text("TEXT_RAMSCH_JUNGFRAU");
    if (bockRunde)
        zeile += ", " + text("TEXT_BOCKRUNDE");
    zeile += " )";
    texte[0] = zeile;
    ueberschriften[1] = text("TEXT_WINNER");
    ueberschriften[2] = text("TEXT_LOOSER");

    std::string namen, augen;
    for (size_t i = 0; i < gewinnerSitze.size(); ++i) {
        const int s = gewinnerSitze[i];
        const int punkte = punkteProSitz[static_cast<size_t>(s)];
        // The score is added to the name only if it is above 0, so winners without a Durchmarsch
        // appear by name alone. Names and card points are joined in the same order, so that both
        // lines match.
        namen += (i ? " / " : "") + spieler(s)->getName() + (punkte > 0 ? " +" + zahl(punkte) : "");
        augen += (i ? " / " : "") + zahl(p[static_cast<size_t>(s)]);
    }
    texte[1] = namen;
    texte[3] = augen + " " + text("TEXT_AUGEN");
    namen.clear();
    augen.clear();
    for (size_t i = 0; i < verliererSitze.size(); ++i) {
        const int s = verliererSitze[i];
        const int punkte = punkteProSitz[static_cast<size_t>(s)];
        namen += (i ? " / " : "") + spieler(s)->getName() + (punkte < 0 ? " " + zahl(punkte) : "");
        augen += (i ? " / " : "") + zahl(p[static_cast<size_t>(s)]);
    }
    texte[2] = namen;
    texte[4] = augen + " " + text("TEXT_AUGEN");
}

} // namespace skat
} // namespace model
