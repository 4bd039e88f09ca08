/*
 * Plays a computer-controlled seat through a deal of Skat, from bidding to the last card.
 * prepareReizen rates the hand and settles on a suit game or none; reizen and antworten then bid
 * up to spielwertIndex and remember the last bid held. If the seat takes the Skat, skatAufnehmen
 * brings the hand to twelve cards and skatDruecken puts two back, possibly changing the suit,
 * before spielAnsagen hands the choice to the deal. The steps share spielart, the strengths and
 * letzterReizIndex, so they depend on that order. Chance enters through std::rand.
 */
#include "ki/SkatKIPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "model/SkatKarte.h"
#include "model/SkatPartie.h"
#include "model/SkatSpiel.h"

namespace model {
inline namespace skat {

namespace {
// a chance p happens when p x 10000 exceeds rand() mod 10000
bool zufallsTreffer(double p) { return p * 10000.0 > static_cast<double>(std::rand() % 10000); }

// Relies on the four suit games being consecutive values from SpielartKaro to SpielartKreuz.
bool istFarbspiel(int art) { return art >= SpielartKaro && art <= SpielartKreuz; }
} // namespace

KIPlayer::KIPlayer(int sitz, SkatPartie* partie, const std::string& name) : Player(sitz, partie, name)
{
    // skatDruecken refills this list for each of its 66 candidate pairs; reserving once avoids
    // allocating during the search.
    rest.reserve(12);
}

void KIPlayer::sortiereUndMelde(int art)
{
    hand.sortForSpielart(art == SpielartKeine ? kKeineSpielart : art);
    handNeuMelden();
}

// The hand is classified first because the matadors and both strengths are read from sortierer.
// Sorting by the own game is switched off until spielart is settled.
void KIPlayer::prepareReizen()
{
    eigeneSpielartSortieren = false;
    resetDeklaration();
    reclassifyHand();
    zaehleMatadore(sortierer, matadore[0], matadore[1], matadore[2]);
    farbspielStaerke(sortierer, bestesSpiel, handStaerke);
    grandStaerke(sortierer, handStaerke2);
    stufe = StufeNormal;
    ouvert = false;
    // The strength serves as a probability: 0.35 gives 3500, which exceeds the draws 0 to 3499, so
    // the suit is chosen about 35 times in 100. Otherwise the seat will pass.
    spielart = zufallsTreffer(handStaerke) ? bestesSpiel : SpielartKeine;
    reclassifyHand();
    berechneSpielwert();
    letzterReizIndex = -1;
    weg = false;
    eigeneSpielartSortieren = true;
    if (autoSortieren)
        sortiereUndMelde(spielart);
}

void KIPlayer::reizen(int reizIndex, bool& wait)
{
    wait = false;
    // The limit is inclusive: with spielwertIndex 5 the seat still bids index 5 and passes at 6.
    // These are positions in the bidding sequence; reizwertAn supplies the number spoken.
    if (reizIndex > spielwertIndex || spielart == SpielartKeine) {
        weg = true;
        sagen(partie->text("TEXT_REIZEN_WEG"));
        return;
    }
    letzterReizIndex = reizIndex;
    hatGereizt = true;
    sagen(std::to_string(reizwertAn(reizIndex)) + " !");
}

void KIPlayer::antworten(int reizIndex, bool& wait)
{
    wait = false;
    // The same limit as in reizen, so the seat holds as far as it would bid itself.
    if (reizIndex > spielwertIndex || spielart == SpielartKeine) {
        weg = true;
        sagen(partie->text("TEXT_REIZEN_NEIN"));
        return;
    }
    letzterReizIndex = reizIndex;
    hatGereizt = true;
    sagen(partie->text("TEXT_REIZEN_JA"));
}

void KIPlayer::skatAufnehmen(bool& wait)
{
    wait = false;
    if (stufe != StufeNormal)
        return;
    KartenStapel& skatStapel = partie->getSkat();
    // Card 0 is taken each time because the stack shrinks with every move; the loop ends only
    // because moveKarte removes the card.
    while (!skatStapel.empty())
        partie->moveKarte(skatStapel.getKarte(0), &hand);
    if (autoSortieren)
        sortiereUndMelde(spielart);
    berechneSpielwert();
    reclassifyHand();
}

void KIPlayer::skatDruecken(bool& wait)
{
    wait = false;
    if (hand.size() != 12)
        return;
    const int artVorher = spielart;
    int paarI = -1, paarC = -1;
    if (istFarbspiel(spielart)) {
        handStaerke = 0.0;
        const std::vector<Karte*>& karten = hand.getKarten();
        // Tries all 12 x 11 / 2 = 66 pairs and rates the ten cards left. The strict comparison
        // below keeps the earlier pair on a tie.
        for (int c = 1; c < 12; ++c) {
            for (int i = 0; i < c; ++i) {
                rest.clear();
                for (int k = 0; k < 12; ++k)
                    if (k != i && k != c)
                        rest.push_back(karten[static_cast<size_t>(k)]);
                restSortierer.classify(rest, false);
                int farbe = 0;
                double staerke = 0.0;
                farbspielStaerke(restSortierer, farbe, staerke);
                Spielwahl wahl;
                wahl.spielart = farbe;
                wahl.mit = matadore[0];
                wahl.ohne = matadore[1];
                wahl.spielt = matadore[2];
                const int wert = spielwert(wahl);
                // the game must still be worth the last bid
                if (staerke > handStaerke && wert >= letzterReizIndex) {
                    spielart = bestesSpiel = farbe;
                    handStaerke = staerke;
                    spielwertIndex = wert;
                    paarI = i;
                    paarC = c;
                }
            }
        }
    }
    // No pair was chosen, either because this is no suit game or because none met the conditions:
    // two different positions are drawn at random.
    if (paarI < 0) {
        paarC = std::rand() % 12;
        do {
            paarI = std::rand() % 12;
        } while (paarI == paarC);
    }
    KartenStapel& skatStapel = partie->getSkat();
    // Both cards are fetched before either moves, since a removal shifts the positions: after
    // taking card 3, the former card 7 sits at 6.
    Karte* erste = hand.getKarte(paarC);
    Karte* zweite = hand.getKarte(paarI);
    partie->moveKarte(erste, &skatStapel);
    partie->moveKarte(zweite, &skatStapel);
    if (spielart != artVorher) {
        reclassifyHand();
        if (autoSortieren)
            sortiereUndMelde(spielart);
    }
    for (Karte* k : skatStapel.getKarten())
        k->setAufgedeckt(false);
}

void KIPlayer::spielAnsagen(bool& wait)
{
    wait = false;
    sagen(ansageText());
    SkatSpiel* s = partie->getSpiel();
    // The deal must hold the choice before announceSpiel runs.
    s->spielart = spielart;
    s->stufe = stufe;
    s->ouvert = ouvert;
    s->announceSpiel(this);
}

void KIPlayer::spieleKarte(Karte* karte)
{
    partie->moveKarte(karte, &partie->getStich());
    // Signalled after the move, so listeners find the card already in the trick.
    karteGespielt(*this);
}

void KIPlayer::playKarte(bool& wait)
{
    wait = false;
    // Called for its effect; the answer does not matter here, but the doubling has to come before
    // the card.
    wantsSpritze();
    Karte* karte = suche.kiSucheKarte(partie->getSpiel());
    // The search result is played only if it is in this hand and allowed; otherwise ersatzKarten
    // counts the fallback below.
    if (karte && karte->stapel == &hand && isKarteErlaubt(karte)) {
        spieleKarte(karte);
        return;
    }
    const int anzahl = hand.size();
    if (anzahl == 0)
        return;
    ++ersatzKarten;
    if (anzahl == 1) {
        spieleKarte(hand.getKarte(0));
        return;
    }
    for (int versuch = 0; versuch < kZufallsVersuche; ++versuch) {
        Karte* k = hand.getKarte(std::rand() % anzahl);
        if (isKarteErlaubt(k)) {
            spieleKarte(k);
            return;
        }
    }
    // a bounded draw: the first allowed card of the hand
    for (Karte* k : hand.getKarten()) {
        if (isKarteErlaubt(k)) {
            spieleKarte(k);
            return;
        }
    }
}

void KIPlayer::followKarte(int, bool& wait) { playKarte(wait); }

bool KIPlayer::wantsSpritze()
{
    SkatSpiel* s = partie->getSpiel();
    if (!s || s->ramsch)
        return false;
    Player* alleinspieler = s->getAlleinspieler();
    if (!alleinspieler || !maySpritzen() || !s->canPlayerSpritzen(this))
        return false;
    if (s->spielart == SpielartNull || s->spielart == SpielartKeine)
        return false;
    const bool grand = s->spielart == SpielartGrand;
    // A missing player yields -1.0, which makes the check further down give up.
    auto staerke = [grand](const Player* p) { return p ? (grand ? p->handStaerke2 : p->handStaerke) : -1.0; };
    const double selbst = staerke(this);
    double a = 0.0, b = 0.0, c = 0.0;
    double erste = 0.0, zweite = 0.0;
    if (s->spritzenAnzahl % 2 == 0) {
        // a defender's turn: both defenders against the declarer
        a = selbst;
        b = staerke(s->getPartner(this));
        c = staerke(alleinspieler);
        erste = a - c;
        zweite = b - c;
    } else {
        a = staerke(s->getGegenspieler(0));
        b = staerke(s->getGegenspieler(1));
        c = selbst;
        erste = c - a;
        zweite = c - b;
    }
    for (double x : {a, b, c, erste, zweite})
        if (x == -1.0)
            return false;
    // Strengths 0.8 and 0.6 against a declarer's 0.5 give leads of 0.3 and 0.1, so a 20 percent
    // chance. A negative mean becomes 0, which cannot succeed.
    const double p = std::max(0.0, (erste + zweite) / 2.0);
    if (!zufallsTreffer(p))
        return false;
    if (!s->spritzen(this))
        return false;
    spritzeAngenommen(*this);
    return true;
}

} // namespace skat
} // namespace model
