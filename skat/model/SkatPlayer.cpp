/*
 * Holds what a seat needs in a deal, its stacks, declaration and classified hand, and lets the
 * user's answers drive the moves. Decision methods are polled through a wait flag: while the
 * answer fields are incomplete they set it to true, and a later call with the answers in place
 * acts and sets it to false. Bidding prepares the declaration, picking up the Skat may lower its
 * level, pushing lays two cards back, and announcing copies the result into the deal.
 */
#include "model/SkatPlayer.h"

#include "model/GameEvent.h"
#include "model/SkatPartie.h"
#include "model/SkatProfil.h"
#include "model/SkatSpiel.h"
#include "model/SkatSpielState.h"

namespace model {
inline namespace skat {

// Stack numbers step by four per kind, so seat 2 gets 2, 6, 10, 14 and 18, and four seats fill 0
// to 19, just below the trick stack's 20.
Player::Player(int sitz, SkatPartie* partie, const std::string& name)
    : SpielerBasis(sitz, name), hand(sitz), ausgeteilt(sitz + 4), gewonneneStiche(sitz + 8),
      geberStapel(sitz + 12), mischStapel(sitz + 16), partie(partie)
{
    reclassifyHand();
    handVerbindung = hand.changed.connect([this] { reclassifyHand(); });
    // The lambda makes a virtual call, so for a HumanPlayer the signal also connects the player to
    // the current deal.
    spielStartedVerbindung = partie->spielStarted.connect([this] { resetDecisions(); });
    partieStartedVerbindung = partie->partieStarted.connect([this] { onPartieStarted(); });
}

Player::~Player()
{
    // the cards belong to the match
    hand.vergessen();
    ausgeteilt.vergessen();
    gewonneneStiche.vergessen();
    geberStapel.vergessen();
    mischStapel.vergessen();
}

void Player::resetDeklaration()
{
    spielart = SpielartKeine;
    stufe = StufeNormal;
    ouvert = false;
    matadore = {-1, -1, -1};
    bestesSpiel = 0;
    handStaerke = handStaerke2 = 0.0;
}

void Player::resetDecisions()
{
    weg = false;
    letzterReizIndex = -1;
    resetDeklaration();
    spielwertIndex = -1;
    reclassifyHand();
}

void Player::resetForNewSpiel()
{
    // The qualified call runs the base version alone, so a HumanPlayer does not reconnect to a
    // deal here.
    Player::resetDecisions();
    autoSortieren = true;
    hatGereizt = false;
    spritzeStufe = 0;
    // Cleared last, because resetDecisions may just have filled it from the hand.
    sortierer.clear();
}

// Does nothing until the deal is past KartenGeben. Null order follows the deal's game once it is
// announced and the player's own choice before that. Up to AlleWeg this lookup needs
// eigeneSpielartSortieren; without it the hand gets the non-Null order.
void Player::reclassifyHand()
{
    const SkatSpiel* s = partie ? partie->getSpiel() : nullptr;
    if (!s || s->getStateIndex() <= SkatSpielStateMachine::KartenGeben)
        return;
    bool nullSpiel = false;
    if (eigeneSpielartSortieren || s->getStateIndex() > SkatSpielStateMachine::AlleWeg)
        nullSpiel = s->angesagt ? s->spielart == SpielartNull : spielart == SpielartNull;
    sortierer.classify(hand.getKarten(), nullSpiel);
}

// Judges by the classification stored in sortierer, so that must match the current hand and game.
// Without a deal no card is allowed.
bool Player::isKarteErlaubt(const Karte* karte) const
{
    const SkatSpiel* s = partie->getSpiel();
    if (!s)
        return false;
    return s->isKarteErlaubt(karte, sortierer, s->getAktuellerStich());
}

// Ten or nine cards in hand pass, eight no longer do, so the chance ends with the second card
// played. With SpritzenFairness on, the player must also have bid or held.
bool Player::maySpritzen() const
{
    if (hand.size() < 9)
        return false;
    return !profile::aktuellesSkatProfil().regelOptionen.SpritzenFairness || hatGereizt;
}

Spielwahl Player::getSpielwahl() const
{
    Spielwahl w;
    w.spielart = spielart;
    w.stufe = stufe;
    w.ouvert = ouvert;
    w.mit = matadore[0];
    w.ohne = matadore[1];
    w.spielt = matadore[2];
    return w;
}

void Player::berechneSpielwert()
{
    // matadors count jacks, whatever order the hand is classified in
    KarteSortierer& jacks = matadorSortierer();
    jacks.classify(hand.getKarten(), false);
    zaehleMatadore(jacks, matadore[0], matadore[1], matadore[2]);
    bewerteSpielwahl();
}

void Player::bewerteSpielwahl() { spielwertIndex = spielwert(getSpielwahl()); }

// One sorter per thread is shared by its callers: classify it anew before reading, as the last
// result may be from another hand.
KarteSortierer& Player::matadorSortierer()
{
    static thread_local KarteSortierer s;
    return s;
}

void Player::sagen(const std::string& text)
{
    sendeTextNachricht(partie->getGameEventSignal(), 2.5, this, text, false);
}

void Player::handNeuMelden() { partie->moveAllKarten(&hand, &hand); }

// ------------------------------------------------------------- HumanPlayer

HumanPlayer::HumanPlayer(int sitz, SkatPartie* partie, const std::string& name) : Player(sitz, partie, name) {}

// Assigning to the scoped connection drops the previous one, so repeated calls for the same deal
// leave a single slot. With no deal the old connection stays.
void HumanPlayer::verbindeMitSpiel()
{
    if (SkatSpiel* s = partie->getSpiel())
        spielerWechselVerbindung = s->spielerWechsel.connect([this](Player*, Player*) { onSpielerWechsel(); });
}

void HumanPlayer::onPartieStarted() { verbindeMitSpiel(); }

void HumanPlayer::resetDecisions()
{
    Player::resetDecisions();
    verbindeMitSpiel();
}

void HumanPlayer::resetForNewSpiel()
{
    Player::resetForNewSpiel();
    clearAnswers();
    gewaehlteKarte = nullptr;
    karteGewaehlt = false;
}

void HumanPlayer::onSpielerWechsel() { karteGewaehlt = false; }

void HumanPlayer::clearAnswers()
{
    drueckKarte1 = drueckKarte2 = nullptr;
    drueckKarte1Gelegt = drueckKarte2Gelegt = false;
    skatNehmen = skatGenommen = skatEntschieden = false;
    drueckenBestaetigt = ansageGewaehlt = ansageBestaetigt = false;
    gefragt = beantwortet = antwortJa = false;
}

// Works in two passes: first the hand is classified without a game to find the best suit and the
// strengths, then that suit becomes the provisional declaration and its bid position is computed.
void HumanPlayer::prepareReizen()
{
    clearAnswers();
    eigeneSpielartSortieren = false;
    resetDeklaration();
    reclassifyHand();
    berechneSpielwert();
    farbspielStaerke(sortierer, bestesSpiel, handStaerke);
    grandStaerke(sortierer, handStaerke2);
    spielart = bestesSpiel;
    stufe = StufeNormal;
    ouvert = false;
    reclassifyHand();
    berechneSpielwert();
    letzterReizIndex = -1;
    weg = false;
    eigeneSpielartSortieren = true;
}

void HumanPlayer::frageBeantworten(int reizIndex, bool& wait, bool halten)
{
    if (!gefragt) {
        (halten ? haltenFrage : reizFrage)(*this, reizwertAn(reizIndex));
        // The answer flag is cleared after the signal, so a handler cannot answer from inside it;
        // the answer has to arrive between two calls.
        gefragt = true;
        // an answer stored before the question counts for nothing
        beantwortet = false;
    }
    if (!beantwortet) {
        wait = true;
        return;
    }
    wait = false;
    weg = !antwortJa;
    if (weg) {
        sagen(partie->text(halten ? "TEXT_REIZEN_NEIN" : "TEXT_REIZEN_WEG"));
    } else {
        // Stored only on a yes, so a player who passes keeps the last position accepted.
        letzterReizIndex = reizIndex;
        hatGereizt = true;
        sagen(halten ? partie->text("TEXT_REIZEN_JA") : std::to_string(reizwertAn(reizIndex)) + " !");
    }
    gefragt = beantwortet = antwortJa = false;
}

void HumanPlayer::reizen(int reizIndex, bool& wait) { frageBeantworten(reizIndex, wait, false); }

void HumanPlayer::antworten(int reizIndex, bool& wait) { frageBeantworten(reizIndex, wait, true); }

void HumanPlayer::notifyTurn() { amZug(*this); }

void HumanPlayer::skatAufnehmen(bool& wait)
{
    if (!skatEntschieden) {
        wait = true;
        return;
    }
    // In a Hand game skatGenommen stays false, which lets skatDruecken pass at once, and
    // skatEntschieden stays set until spielAnsagen clears the answers.
    wait = false;
    if (!skatNehmen)
        return; // Hand game
    KartenStapel& skatStapel = partie->getSkat();
    skatStapel.turnAllFaceUp();
    partie->moveAllKarten(&skatStapel, &hand);
    skatGenommen = true;
    if (autoSortieren) {
        hand.sortForSpielart(spielart);
        handNeuMelden();
    }
    // Levels above normal need an untouched Skat, so the pick-up lowers them: StufeOuvert becomes
    // normal with ouvert kept, the others lose ouvert as well.
    if (stufe == StufeOuvert) {
        stufe = StufeNormal;
        ouvert = true;
    } else if (stufe > StufeNormal) {
        stufe = StufeNormal;
        ouvert = false;
    }
    // Jacks from the Skat now count too. This has to happen before a card is pushed, as
    // spielAnsagen reuses these matadors.
    berechneSpielwert();
    skatNehmen = skatEntschieden = false;
    reclassifyHand();
}

// Checks both cards before changing anything, so a refusal leaves the old choice in place; null
// leaves a slot empty. With A and B laid and A and C chosen, B returns to the hand, A stays marked
// as laid and C is moved by the next skatDruecken.
bool HumanPlayer::setDrueckKarten(Karte* erste, Karte* zweite)
{
    if (erste && erste == zweite)
        return false;
    KartenStapel& skatStapel = partie->getSkat();
    auto erlaubt = [&](Karte* k) {
        if (!k)
            return true;
        if (k->stapel == &hand)
            return true;
        // a card already laid stays a valid choice
        return k->stapel == &skatStapel && (k == drueckKarte1 || k == drueckKarte2);
    };
    if (!erlaubt(erste) || !erlaubt(zweite))
        return false;
    // a laid card that is no longer chosen goes back, so the Skat never holds more than two
    for (Karte* k : {drueckKarte1, drueckKarte2}) {
        if (k && k != erste && k != zweite && k->stapel == &skatStapel)
            partie->moveKarte(k, &hand);
    }
    drueckKarte1 = erste;
    drueckKarte2 = zweite;
    drueckKarte1Gelegt = erste && erste->stapel == &skatStapel;
    drueckKarte2Gelegt = zweite && zweite->stapel == &skatStapel;
    return true;
}

bool HumanPlayer::drueckKartenGelegt() const
{
    const KartenStapel& skatStapel = partie->getSkat();
    return drueckKarte1 && drueckKarte2 && drueckKarte1->stapel == &skatStapel && drueckKarte2->stapel == &skatStapel;
}

// Chosen cards move to the Skat before the confirmation, so the user can still exchange them
// through setDrueckKarten.
void HumanPlayer::skatDruecken(bool& wait)
{
    if (!skatGenommen) {
        wait = false;
        return;
    }
    KartenStapel& skatStapel = partie->getSkat();
    if (drueckKarte1 && !drueckKarte1Gelegt) {
        if (drueckKarte1->stapel == &hand)
            partie->moveKarte(drueckKarte1, &skatStapel);
        drueckKarte1Gelegt = drueckKarte1->stapel == &skatStapel;
    }
    if (drueckKarte2 && !drueckKarte2Gelegt) {
        if (drueckKarte2->stapel == &hand)
            partie->moveKarte(drueckKarte2, &skatStapel);
        drueckKarte2Gelegt = drueckKarte2->stapel == &skatStapel;
    }
    if (drueckKarte1 && drueckKarte2 && drueckenBestaetigt && drueckKartenGelegt()) {
        if (autoSortieren) {
            hand.sortForSpielart(spielart);
            handNeuMelden();
        }
        skatStapel.turnAllFaceDown();
        drueckKarte1 = drueckKarte2 = nullptr;
        drueckKarte1Gelegt = drueckKarte2Gelegt = false;
        drueckenBestaetigt = false;
        skatGenommen = false;
        wait = false;
        return;
    }
    wait = true;
}

std::string Player::ansageText() const
{
    std::string ansage = partie->text("TEXT_SPIELANSAGE") + " ";
    if (spielart >= SpielartKaro && spielart <= SpielartKreuz)
        ansage += KartenBezeichner().getFarbName(spielart);
    else if (spielart == SpielartGrand)
        ansage += partie->text("TEXT_GRAND");
    else
        ansage += partie->text("TEXT_NULL");
    // The level thresholds add up: 3 gives Hand and Schneider angesagt, 5 gives Hand and Schwarz
    // angesagt without Schneider, 7 also puts Ouvert in front.
    if (ouvert || stufe > 6)
        ansage += " " + partie->text("TEXT_OUVERT");
    if (stufe > 1)
        ansage += " " + partie->text("TEXT_HAND");
    if (stufe > 4)
        ansage += " " + partie->text("TEXT_SCHWARZ") + " " + partie->text("TEXT_ANGESAGT");
    else if (stufe > 2)
        ansage += " " + partie->text("TEXT_SCHNEIDER") + " " + partie->text("TEXT_ANGESAGT");
    return ansage + ".";
}

void HumanPlayer::spielAnsagen(bool& wait)
{
    if (!ansageGewaehlt || !ansageBestaetigt) {
        wait = true;
        return;
    }
    sagen(ansageText());

    partie->getSkat().turnAllFaceDown();
    SkatSpiel* s = partie->getSpiel();
    s->spielart = spielart;
    s->stufe = stufe;
    s->ouvert = ouvert;
    s->announceSpiel(this);
    wait = false;
    // the jacks were counted at pick-up; pushed cards do not change them
    if (matadore[2] < 0)
        berechneSpielwert();
    else
        bewerteSpielwahl();
    clearAnswers();
}

void HumanPlayer::spieleGewaehlteKarte(bool& wait)
{
    if (!gewaehlteKarte) {
        wait = true;
        return;
    }
    Karte* k = gewaehlteKarte;
    // Emptied before the move, so one choice plays one card. karteGewaehlt stays true and keeps
    // selectKarte shut until the player changes.
    gewaehlteKarte = nullptr;
    if (!hand.contains(k)) {
        // the card left the hand meanwhile: the user chooses again
        karteGewaehlt = false;
        wait = true;
        return;
    }
    partie->moveKarte(k, &partie->getStich());
    wait = false;
}

void HumanPlayer::playKarte(bool& wait) { spieleGewaehlteKarte(wait); }

void HumanPlayer::followKarte(int, bool& wait) { spieleGewaehlteKarte(wait); }

bool HumanPlayer::selectKarte(Karte* karte)
{
    const SkatSpiel* s = partie->getSpiel();
    if (!s || !karte || s->getStateIndex() != SkatSpielStateMachine::Stechen || s->aktuellerSpieler != this)
        return false;
    if (gewaehlteKarte || karteGewaehlt || !hand.contains(karte) || !isKarteErlaubt(karte))
        return false;
    gewaehlteKarte = karte;
    karteGewaehlt = true;
    return true;
}

} // namespace skat
} // namespace model
