/*
 * Turns the tricks and announcements of a deal into winners, scores and a written account in two
 * languages. The work happens once, in the constructor, and the getters then read stored results.
 * First come the eyes and tricks of both parties, then the eyes each needs to win, then a running
 * count of points per party, and last the scores per seat and the short texts. The order matters,
 * since later points depend on who won, and the difference of the two counts becomes the score.
 */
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

// Without a deal, or while its contract is still 0, nothing is computed and all numbers stay 0 and
// all texts empty.
SimpleSpielAuswertung::SimpleSpielAuswertung(Spiel* s, const TovEngine::TovLocalization* loc) : spiel(s) {
    if (spiel && spiel->getVertrag().spielart != 0) auswerten(loc);
}

// Both languages of an item lie side by side, so item 3 in language 1 is texte[7]. An index out of
// range gives an empty string.
std::string SimpleSpielAuswertung::getText(int item, int sprache) const {
    if (item < 0 || item > 4 || sprache < 0 || sprache > 1) return {};
    return texte[2 * item + sprache];
}

// Headers follow the five items in the same array: header 2 in language 1 is texte[15].
std::string SimpleSpielAuswertung::getHeader(int i, int sprache) const {
    if (i < 0 || i > 2 || sprache < 0 || sprache > 1) return {};
    return texte[2 * (5 + i) + sprache];
}

void SimpleSpielAuswertung::auswerten(const TovEngine::TovLocalization* loc) {
    const SpielVertrag& v = spiel->getVertrag();
    const RegelOptionen& r = aktuelleRegeln();
    auto textIn = [&](const std::string& key, int sprache) { return engineTextIn(loc, key, sprache); };
    // appends to the full text of both languages
    auto schreibe = [&](const std::function<std::string(int)>& f) {
        // The first two slots are item 0, the full account, which grows piece by piece through
        // this helper. The order of the calls is therefore the order of the text.
        for (int sprache = 0; sprache < 2; ++sprache) texte[sprache] += f(sprache);
    };

    for (const Stich& st : spiel->getStiche()) {
        // A trick goes to Kontra whenever its winner is not in Re, so the contract must hold the
        // final parties by now.
        if (v.isRe(st.gewinner)) {
            reAugen += st.getAugen();
            ++reStiche;
        } else {
            kontraAugen += st.getAugen();
            ++kontraStiche;
        }
    }
    // Counts the tricks in the list, and this number is what "all tricks" means further down.
    const int stichAnzahl = static_cast<int>(spiel->getStiche().size());
    const bool reAngesagt = spiel->reAnsage == 2, kontraAngesagt = spiel->kontraAnsage == 1;
    const int reAbsage = spiel->reAbsage, kontraAbsage = spiel->kontraAbsage; // 0 none, 1 keine 90 ... 4 schwarz
    // The rules option "Absagen Schneider/Schwarz".
    const bool schneiderSchwarz = r.AbsagenSchneider_schwarz != 0;
    // Eyes a party needs after its own call. The pack holds 240, so keeping the others under 90
    // means leaving them 89 at most and taking 151 oneself. Entry 0 is not used.
    static const int absageSchwelle[5] = {0, 151, 181, 211, 240};

    // A Hochzeit is named after the flags of the contract and not after spielart: the silent one
    // shows as a solo, the open one as Hochzeit.
    const int gezeigt = v.hochzeit ? (v.still ? StillesSolo : Hochzeit) : v.spielart;
    schreibe([&](int sprache) { return spiel->getSpielartText(gezeigt, true, sprache) + "\n\n"; });

    // The eyes each party needs to win, by its own and the other party's announcements.
    int schwelleRe;
    // A party's own call decides first, then the calls of the other side, then the plain 121.
    // Example: Kontra calls keine 60 and Re calls nothing, so Re wins with 60 and Kontra needs
    // 181. If Kontra alone has announced and nobody went further, the tie at 120 goes to Re. With
    // schneiderSchwarz, levels 1 and 3 do not move the threshold.
    if (reAngesagt && reAbsage >= 1 && reAbsage <= 4 && (reAbsage == 2 || reAbsage == 4 || !schneiderSchwarz))
        schwelleRe = absageSchwelle[reAbsage];
    else if (kontraAngesagt && kontraAbsage == 0)
        schwelleRe = (!reAngesagt && reAbsage == 0) ? 120 : 121;
    else if (kontraAngesagt && kontraAbsage >= 1)
        schwelleRe = kontraAbsage == 1   ? (schneiderSchwarz ? 121 : 90)
                     : kontraAbsage == 2 ? 60
                     : kontraAbsage == 3 ? (schneiderSchwarz ? 121 : 30)
                                         : 0;
    else
        schwelleRe = 121;
    // Eyes alone do not settle schwarz, because a trick of four nines is worth nothing: a party
    // could hold all 240 eyes and still have lost a trick. Against a schwarz call from Kontra, one
    // trick is enough for Re, as the threshold is then 0.
    if (reAngesagt && reAbsage == 4)
        reGewonnen = reStiche == stichAnzahl && reAugen >= schwelleRe;
    else if (kontraAngesagt && kontraAbsage == 4)
        reGewonnen = reStiche >= 1 && kontraStiche < stichAnzahl && reAugen >= schwelleRe;
    else
        reGewonnen = reAugen >= schwelleRe;

    int schwelleKontra;
    // Mirror of the Re rule with the tie the other way round: Kontra normally wins with 120, and
    // needs 121 only if it alone announced and no side called a level.
    if (kontraAngesagt && kontraAbsage >= 1 && kontraAbsage <= 4 &&
        (kontraAbsage == 2 || kontraAbsage == 4 || !schneiderSchwarz))
        schwelleKontra = absageSchwelle[kontraAbsage];
    else if (reAngesagt && reAbsage >= 1)
        schwelleKontra = reAbsage == 1   ? (schneiderSchwarz ? 120 : 90)
                         : reAbsage == 2 ? 60
                         : reAbsage == 3 ? (schneiderSchwarz ? 120 : 30)
                                         : 0;
    else if (kontraAngesagt && kontraAbsage == 0 && !reAngesagt && reAbsage == 0)
        schwelleKontra = 121;
    else
        schwelleKontra = 120;
    // Same trick conditions as for Re, with the parties exchanged.
    if (kontraAngesagt && kontraAbsage == 4)
        kontraGewonnen = kontraStiche == stichAnzahl && kontraAugen >= schwelleKontra;
    else if (reAngesagt && reAbsage == 4)
        kontraGewonnen = kontraStiche >= 1 && reStiche < stichAnzahl && kontraAugen >= schwelleKontra;
    else
        kontraGewonnen = kontraAugen >= schwelleKontra;

    // Writes the result of one party and, in brackets, what it needed. If both alle and einer are
    // set, the stricter "all tricks" is shown.
    auto parteiZeilen = [&](const char* partei, int stiche, int augen, bool gewonnen, bool alle, bool einer,
                            int schwelle) {
        schreibe([&](int sprache) {
            std::string s = textIn(partei, sprache) + " " + textIn("TEXT_HAT", sprache) + " " + std::to_string(stiche) +
                            " " + textIn(stiche == 1 ? "TEXT_STICH" : "TEXT_STICHE", sprache) + " " + textIn("TEXT_MIT", sprache) + " " +
                            textIn("TEXT_INSGESAMT", sprache) + " " + std::to_string(augen) + " " +
                            textIn("TEXT_AUGEN", sprache) + " " + textIn("TEXT_GEMACHT", sprache) + " " +
                            textIn("TEXT_UND", sprache) + " " + textIn("TEXT_DAMIT", sprache) + " " +
                            textIn(gewonnen ? "TEXT_GEWONNEN" : "TEXT_VERLOREN", sprache) + "\n";
            s += "(" + textIn("TEXT_SIEGBEDINGUNGEN", sprache) + ": ";
            if (alle)
                s += textIn("TEXT_ALLE_STICHE", sprache) + ", ";
            else if (einer)
                s += textIn("TEXT_MINDESTENS_EINEN_STICH", sprache) + ", ";
            s += textIn("TEXT_MINDESTENS", sprache) + " " + std::to_string(schwelle) + " " +
                 textIn("TEXT_AUGEN", sprache) + ")\n\n";
            return s;
        });
    };
    parteiZeilen("TEXT_REPARTY", reStiche, reAugen, reGewonnen, reAngesagt && reAbsage == 4,
                 kontraAngesagt && kontraAbsage == 4, schwelleRe);
    parteiZeilen("TEXT_KONTRAPARTY", kontraStiche, kontraAugen, kontraGewonnen, kontraAngesagt && kontraAbsage == 4,
                 reAngesagt && reAbsage == 4, schwelleKontra);

    // Running points, index 0 for Re and 1 for Kontra. Both can grow in the same deal; only their
    // difference is scored.
    int zaehler[2] = {0, 0};
    const bool verdoppeln = r.AuswertungPunkteVerdoppeln != 0;
    // Books one item and writes its line with the new total. With doubling on, n is a power of
    // two: a count of 1 and an item of 2 give 1 * 4 = 4, where plain adding gives 3.
    auto posten = [&](const std::string& key, int n, int partei, bool darfDoppeln) {
        int& c = zaehler[partei];
        const bool doppeln = darfDoppeln && verdoppeln;
        // The first item sets the count even when doubling, since multiplying zero would leave it
        // at zero.
        if (c == 0)
            c = n;
        else if (doppeln)
            c = static_cast<int>(c * std::pow(2.0, n));
        else
            c += n;
        // An item without a key still counts but leaves no line in the account.
        if (key.empty()) return;
        std::ostringstream betrag;
        if (doppeln)
            betrag << "*" << std::pow(2.0, n);
        else
            betrag << "+" << n;
        const int stand = c;
        // the running total is not broken over two lines: its spaces do not break (U+00A0)
        const std::string nb = "\xC2\xA0";
        schreibe([&](int sprache) {
            return "- " + textIn(key, sprache) + ",  " + betrag.str() + " " + textIn("TEXT_FUER", sprache) + " " +
                   textIn(partei == 0 ? "TEXT_RE" : "TEXT_KONTRA", sprache) + " (" + nb + "=" + nb +
                   std::to_string(stand) + nb + ") \n";
        });
    };

    // Both parties can lose, for example when each called keine 90 and neither reached 151. Then
    // nobody gets the base point.
    if (reGewonnen)
        posten("TEXT_RE_GEWONNEN", 1, 0, true);
    else if (kontraGewonnen)
        posten("TEXT_KONTRA_GEWONNEN", 1, 1, true);
    else
        schreibe([&](int sprache) { return "- " + textIn("TEXT_RE_UND_KONTRA_VERLOREN", sprache) + "\n"; });

    // Credits partei for the low result of its opponent. The steps add up: 25 eyes with at least
    // one trick give three points, but only the one for under 60 when schneiderSchwarz is set.
    auto unter = [&](int augen, int stiche, int partei) {
        if (augen < 90 && !schneiderSchwarz) posten("TEXT_UNTER_90_GESPIELT", 1, partei, true);
        if (augen < 60) posten("TEXT_UNTER_60_GESPIELT", 1, partei, true);
        if (augen < 30 && !schneiderSchwarz) posten("TEXT_UNTER_30_GESPIELT", 1, partei, true);
        if (stiche == 0) posten("TEXT_SCHWARZ_GESPIELT", 1, partei, true);
    };
    // Eyes of one side, points for the other: Kontra's result is booked to Re (0), then the
    // reverse.
    unter(kontraAugen, kontraStiche, 0);
    unter(reAugen, reStiche, 1);

    if (reGewonnen || kontraGewonnen) {
        // Announcements of both sides count for the winner, whoever made them, so a failed call
        // makes the loss dearer.
        const int w = reGewonnen ? 0 : 1;
        if (reAngesagt) posten("TEXT_RE_ANGESAGT", 2, w, true);
        if (kontraAngesagt) posten("TEXT_KONTRA_ANGESAGT", 2, w, true);
        const bool erw = r.AbsagenErwiderungen != 0;
        // Books one point for each level up to the called one, so keine 30 brings three: keine 90,
        // keine 60 and keine 30. With schneiderSchwarz, levels 1 and 3 drop out and only keine 60
        // is left. Replies are booked level by level in the same pass.
        auto absagen = [&](bool an, int A, const std::string& von, const std::string& gegen,
                           const std::function<bool(int)>& erwidert) {
            static const char* stufe[5] = {"", "KEINE90", "KEINE60", "KEINE30", "SCHWARZ"};
            for (int l = 1; l <= 4; ++l) {
                const bool schneiderfrei = l == 2 || l == 4 || !schneiderSchwarz;
                if (an && A >= l && schneiderfrei)
                    posten(std::string("TEXT_") + stufe[l] + "_VON_" + von + "_ABGESAGT", 1, w, true);
                if (erw && erwidert(l) && schneiderfrei)
                    posten(std::string("TEXT_") + stufe[l] + "_VON_" + von + "_ABGESAGE_ERWIDERT_VON_" + gegen, 1, w,
                           true);
            }
        };
        // Re's calls are answered by Kontra, hence the crosswise pairing of the caller with the
        // other side's replies.
        absagen(reAngesagt, reAbsage, "RE", "KONTRA", [&](int l) { return spiel->isKontraErwidert(l); });
        absagen(kontraAngesagt, kontraAbsage, "KONTRA", "RE", [&](int l) { return spiel->isReErwidert(l); });
    }

    // Eyes that bring an extra point against keine 60: normally 90, but 120 if the rules have only
    // the two levels and also ask for the higher mark.
    const int schwelleZusatzpunkt = (schneiderSchwarz && r.AuswertungZusatzpunktFuerKeine60AbsageErstAb120) ? 120 : 90;
    // A party that beats a call of the other side by 30 eyes earns extra points, also
    // cumulatively. Example: Kontra called keine 60 and Re made 125, which gives Re one point for
    // 120 against keine 90 and one for 90 against keine 60.
    if (kontraAngesagt) {
        if (reAugen >= 120 && kontraAbsage >= 1 && !schneiderSchwarz)
            posten("TEXT_120AUGEN_VON_RE_ERREICHT_GEGEN_KEINE90_VON_KONTRA", 1, 0, true);
        if (reAugen >= schwelleZusatzpunkt && kontraAbsage >= 2)
            posten(schwelleZusatzpunkt == 90 ? "TEXT_90AUGEN_VON_RE_ERREICHT_GEGEN_KEINE60_VON_KONTRA"
                                             : "TEXT_120AUGEN_VON_RE_ERREICHT_GEGEN_KEINE60_VON_KONTRA",
                   1, 0, true);
        if (reAugen >= 60 && kontraAbsage >= 3 && !schneiderSchwarz)
            posten("TEXT_60AUGEN_VON_RE_ERREICHT_GEGEN_KEINE30_VON_KONTRA", 1, 0, true);
        if (reAugen >= 30 && kontraAbsage >= 4)
            posten("TEXT_30AUGEN_VON_RE_ERREICHT_GEGEN_SCHWARZ_VON_KONTRA", 1, 0, true);
    }
    // The same for Kontra against the calls of Re.
    if (reAngesagt) {
        if (kontraAugen >= 120 && reAbsage >= 1 && !schneiderSchwarz)
            posten("TEXT_120AUGEN_VON_KONTRA_ERREICHT_GEGEN_KEINE90_VON_RE", 1, 1, true);
        if (kontraAugen >= schwelleZusatzpunkt && reAbsage >= 2)
            posten(schwelleZusatzpunkt == 90 ? "TEXT_90AUGEN_VON_KONTRA_ERREICHT_GEGEN_KEINE60_VON_RE"
                                             : "TEXT_120AUGEN_VON_KONTRA_ERREICHT_GEGEN_KEINE60_VON_RE",
                   1, 1, true);
        if (kontraAugen >= 60 && reAbsage >= 3 && !schneiderSchwarz)
            posten("TEXT_60AUGEN_VON_KONTRA_ERREICHT_GEGEN_KEINE30_VON_RE", 1, 1, true);
        if (kontraAugen >= 30 && reAbsage >= 4)
            posten("TEXT_30AUGEN_VON_KONTRA_ERREICHT_GEGEN_SCHAWRZ_VON_RE", 1, 1, true);
    }

    // Solos, the silent one included, have no special points.
    if (v.spielart == Normalspiel || v.spielart == Hochzeit) {
        // Must come before the loops below, which read this value back through getSonderpunkte.
        if (kontraGewonnen) spiel->setKontraSonderpunkt0(r.SonderpunkteFuer[0]);
        bool irgendeiner = false;
        for (int k = 0; k <= 10; ++k)
            if (spiel->getSonderpunkte(k, true) > 0 || spiel->getSonderpunkte(k, false) > 0) irgendeiner = true;
        // The heading needs its own pass first, so that it appears once, and only if a line
        // follows.
        if (irgendeiner) schreibe([&](int sprache) { return "\n" + textIn("TEXT_SONDERPUNKTE", sprache) + ":\n"; });
        for (int k = 0; k <= 10; ++k)
            for (int partei = 0; partei < 2; ++partei) {
                const int c = spiel->getSonderpunkte(k, partei == 0);
                if (c <= 0) continue;
                (partei == 0 ? reSonderpunkte : kontraSonderpunkte) += c;
                // Special points are added even when the other items double, hence the false.
                posten("TEXT_SONDERPUNKT" + std::to_string(k), c, partei, false);
            }
    }

    const int d = zaehler[0] - zaehler[1];
    // A soloist is paid by three opponents, so the scores of the four seats sum to zero: with d =
    // 4 he gets 12 and the others -4 each.
    reScore = (spiel->isSolo() || v.spielart == StillesSolo) ? 3 * d : d;
    kontraScore = -d;
    schreibe([&](int sprache) {
        // one point (plus or minus) in the singular, as one trick above
        auto punkte = [&](int n) {
            return std::to_string(n) + " " + textIn(n == 1 || n == -1 ? "TEXT_PUNKT" : "TEXT_PUNKTE", sprache);
        };
        return "\n" + textIn("TEXT_REPARTY", sprache) + " " + textIn("TEXT_ERHAELT", sprache) + " " +
               punkte(reScore) + "\n" + textIn("TEXT_KONTRAPARTY", sprache) + " " + textIn("TEXT_ERHAELT", sprache) +
               " " + punkte(kontraScore) + "\n";
    });

    Partie* partie = spiel->getPartie();
    int gi = 0, vi = 0;
    // Sorts the seats into winners and losers. Without a Partie the loop does not run and the seat
    // points stay 0.
    for (int seat = 0; seat < 4 && partie; ++seat) {
        Player* p = partie->getPlayer(seat);
        const bool re = v.isRe(p);
        punkte[seat] = re ? reScore : kontraScore;
        const bool gewonnen = re ? reGewonnen : kontraGewonnen;
        if (gewonnen && gi < 3)
            gewinner[gi++] = p;
        else if (vi < 4)
            verlierer[vi++] = p;
    }

    Player* ich = partie ? partie->getPlayer(0) : nullptr;
    for (int sprache = 0; sprache < 2; ++sprache) {
        // The won or lost headline speaks to the human at seat 0. If a computer sits there, header
        // 0 stays empty.
        if (ich && ich->isHuman()) {
            const bool gewonnen = v.isRe(ich) ? reGewonnen : kontraGewonnen;
            texte[2 * 5 + sprache] =
                textIn("TEXT_GAME", sprache) + " " + textIn(gewonnen ? "TEXT_WON" : "TEXT_LOST", sprache);
        }
        // Both parties' lines alike: names joined by "/", two blanks, then each one's score.
        auto zeile = [&](const std::array<Player*, 3>& slots, int score, bool gewonnen) {
            // Builds for instance "A/B  +3/+3". Empty party slots are skipped, and a loser's
            // number brings its own minus sign.
            std::string namen, werte;
            bool erst = true;
            for (Player* p : slots) {
                if (!p) continue;
                if (!erst) {
                    namen += "/";
                    werte += "/";
                }
                erst = false;
                namen += engineSpielerName(loc, p->getName(), sprache);
                werte += (gewonnen ? "+" : "") + std::to_string(score);
            }
            return namen + "  " + werte;
        };
        // Items 1 and 2 are the two parties, 3 and 4 their eyes; slots from 12 on are headers 1
        // and 2.
        texte[2 * 1 + sprache] = zeile(v.re, reScore, reGewonnen);
        texte[2 * 2 + sprache] = zeile(v.kontra, kontraScore, kontraGewonnen);
        texte[2 * 3 + sprache] = std::to_string(reAugen) + " " + textIn("TEXT_AUGEN", sprache);
        texte[2 * 4 + sprache] = std::to_string(kontraAugen) + " " + textIn("TEXT_AUGEN", sprache);
        texte[2 * 6 + sprache] = textIn("TEXT_REPARTY", sprache);
        texte[2 * 7 + sprache] = textIn("TEXT_KONTRAPARTY", sprache);
    }
}

} // namespace model
