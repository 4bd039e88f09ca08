/*
 * Drives a deal from choosing the dealer through shuffling, dealing, bidding and trick play to
 * clearing the table. The active state does one small step when due and then sets the pause before
 * the next with warte. Most states mark themselves done, let a last pause pass and switch on their
 * next due update, so the table can be seen before it changes. Players report through a wait flag
 * that they have not decided yet, and the same step is then asked again. What one state leaves in
 * SkatSpiel, such as the seats or passed players, is what the next one builds on.
 */
#include "model/SkatSpielState.h"

#include <cstdlib>

#include "model/PunkteTabelle.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"
#include "model/SkatSpiel.h"

namespace model {
inline namespace skat {

namespace {

double zufall100() { return static_cast<double>(std::rand() % 100); }

// random pause of trick play: 1.0 to 2.9 seconds
double stichPause() { return (10 + std::rand() % 20) / 10.0; }

// who receives card n (0-based): 0 Vorhand, 1 Mittelhand, 2 Hinterhand, -1 the Skat
constexpr int kGebeTabelle[32] = {0, 0, 0, 1, 1, 1, 2, 2, 2, -1, -1, 0, 0, 0, 0, 1,
                                  1, 1, 1, 2, 2, 2, 2, 0, 0, 0, 1, 1, 1, 2, 2, 2};

// The counts close one player's packet or the Skat: three cards each up to 9, the Skat at 11, four
// each up to 23, then three each. The last packet needs no entry, as dealing ends with it.
bool langePauseNach(int gegeben)
{
    switch (gegeben) {
    case 3: case 6: case 9: case 11: case 15: case 19: case 23: case 26: case 29: return true;
    default: return false;
    }
}

} // namespace

SkatPartie& SpielState::partie() const { return *spiel->getPartie(); }

// Clearing due is what keeps the state idle until the new delay has run.
void SpielState::warte(double naechsteDelay)
{
    due = false;
    elapsed = 0.0;
    delay = naechsteDelay;
}

void SpielState::wechsleZu(int index) { spiel->getStateMachine().switchTo(index); }

// ------------------------------------------------------------- machine

SkatSpielStateMachine::SkatSpielStateMachine(SkatSpiel* spiel)
{
    states[GeberBestimmen] = std::make_unique<GeberBestimmenState>(spiel);
    states[KartenMischen] = std::make_unique<KartenMischenState>(spiel);
    states[KartenGeben] = std::make_unique<KartenGebenState>(spiel);
    states[KartenAufnehmen] = std::make_unique<KartenAufnehmenState>(spiel);
    states[Reizen] = std::make_unique<ReizenState>(spiel);
    states[SpielAnsage] = std::make_unique<SpielAnsageState>(spiel);
    states[AlleWeg] = std::make_unique<AlleWegState>(spiel);
    states[Stechen] = std::make_unique<StechenState>(spiel);
    states[Aufraeumen] = std::make_unique<AufraeumenState>(spiel);
    states[SpielNeustart] = std::make_unique<SpielNeustartState>(spiel);
}

SkatSpielStateMachine::~SkatSpielStateMachine() = default;

// Only the shared timing flags are reset. Counters such as phase or gegeben keep their values, so
// a state entered twice in one deal would resume where it stopped. An index out of range leaves
// the current state running.
void SkatSpielStateMachine::switchTo(int index)
{
    if (index < 0 || index >= kAnzahl)
        return;
    currentIndex = index;
    SpielState* s = current();
    s->done = false;
    s->due = false;
    s->elapsed = 0.0;
}

SpielState* SkatSpielStateMachine::getState(int index) const
{
    return index >= 0 && index < kAnzahl ? states[static_cast<size_t>(index)].get() : nullptr;
}

// ------------------------------------------------------------- 0 dealer

GeberBestimmenState::GeberBestimmenState(SkatSpiel* spiel) : SpielState(spiel, 0.3 + 0.004 * zufall100()) {}

// After the first deal the dealer moves on by one seat each time: with three players, first dealer
// 1 and four deals played, (4 + 1) % 3 gives seat 2.
void GeberBestimmenState::update(double)
{
    if (!due)
        return;
    SkatPartie& p = partie();
    const int n = static_cast<int>(p.anzahlSpieler);
    p.getDeck().turnAllFaceDown();
    // the match's first dealer is drawn, also when its first deal is repeated
    const int geber = p.anzSpieleGespielt > 0
                          ? static_cast<int>((p.anzSpieleGespielt + static_cast<unsigned>(p.ersterGeberIndex)) %
                                             static_cast<unsigned>(n))
                          : std::rand() % n;
    spiel->setGeber(geber);
    // Needs the dealer set just before; shuffling and dealing both take the cards from this pile.
    p.moveAllKarten(&p.getDeck(), &spiel->geber->geberStapel);
    done = true;
    wechsleZu(SkatSpielStateMachine::KartenMischen);
}

// ------------------------------------------------------------- 1 shuffle

KartenMischenState::KartenMischenState(SkatSpiel* spiel) : SpielState(spiel, 2.0), extraRunden(std::rand() % 2) {}

void KartenMischenState::update(double)
{
    if (!due)
        return;
    // The last round has already put the pile back, so only the closing pause was left.
    if (done) {
        wechsleZu(SkatSpielStateMachine::KartenGeben);
        return;
    }
    SkatPartie& p = partie();
    Player* geber = spiel->geber;
    // The real order is set once, before the first step; the rounds that follow only move cards
    // back and forth between the dealer's two piles.
    if (!mischungAngewendet) {
        p.applyKartenMischung(geber->geberStapel);
        mischungAngewendet = true;
    }
    for (int i = 0; i < 8; ++i) {
        if (!geber->geberStapel.empty())
            p.moveKarte(geber->geberStapel.getKarte(0), &geber->mischStapel);
        // Counted even if the pile is already empty, so a round is sure to end. At eight per step,
        // 32 cards take four steps.
        ++bewegtInRunde;
    }
    if (bewegtInRunde >= kKartenImSpiel) {
        // extraRunden is 0 or 1, so one or two rounds are shown.
        if (rundenFertig == extraRunden) {
            done = true;
        } else {
            bewegtInRunde = 0;
            ++rundenFertig;
        }
        // Done after the last round as well, because dealing draws from geberStapel.
        p.moveAllKarten(&geber->mischStapel, &geber->geberStapel);
    }
    warte(done ? 0.5 : -1.0);
}

// ------------------------------------------------------------- 2 deal

KartenGebenState::KartenGebenState(SkatSpiel* spiel) : SpielState(spiel, 0.7 * (0.1 + 0.001 * zufall100())) {}

void KartenGebenState::update(double)
{
    if (!due)
        return;
    SkatPartie& p = partie();
    Player* geber = spiel->geber;
    // The card on top goes to the packet in front of the player, not to the hand; picking up is
    // the next state's work.
    if (Karte* k = geber->geberStapel.getKarte(0)) {
        const int ziel = kGebeTabelle[gegeben];
        Player* empfaenger = ziel < 0 ? nullptr : spiel->getSpielerAnPosition(ziel);
        p.moveKarte(k, empfaenger ? &empfaenger->ausgeteilt : &p.getSkat());
    }
    // Doubles as the index into kGebeTabelle, so it must stay below 32 whenever a card is dealt.
    ++gegeben;
    if (gegeben >= kKartenImSpiel) {
        done = true;
        wechsleZu(SkatSpielStateMachine::KartenAufnehmen);
        return;
    }
    // Within a packet the pause is 0.07 to about 0.14 seconds, between packets twice that.
    warte(langePauseNach(gegeben) ? 0.7 * (0.2 + 0.002 * zufall100()) : 0.7 * (0.1 + 0.001 * zufall100()));
}

// ------------------------------------------------------------- 3 pick up

void KartenAufnehmenState::update(double)
{
    if (!due)
        return;
    if (done) {
        wechsleZu(SkatSpielStateMachine::Reizen);
        return;
    }
    SkatPartie& p = partie();
    // A random position makes the players pick up in varying order. It may hit someone who has
    // already done so; the step then moves nothing and is repeated shortly after.
    Player* spieler = spiel->getSpielerAnPosition(std::rand() % 3);
    if (spieler && !spieler->ausgeteilt.empty()) {
        if (spieler->isMensch())
            spieler->ausgeteilt.turnAllFaceUp();
        // No game is chosen yet, so the hand is sorted without one.
        if (spieler->autoSortieren)
            spieler->ausgeteilt.sortForSpielart(kKeineSpielart);
        p.moveAllKarten(&spieler->ausgeteilt, &spieler->hand);
    }
    bool alleLeer = true;
    for (int i = 0; i < 3; ++i)
        if (Player* s = spiel->getSpielerAnPosition(i); s && !s->ausgeteilt.empty())
            alleLeer = false;
    done = alleLeer;
    warte(done ? 3.0 : 0.1);
}

// ------------------------------------------------------------- 4 bidding

void ReizenState::update(double)
{
    if (!due)
        return;
    if (done) {
        if (phase == 3)
            wechsleZu(SkatSpielStateMachine::SpielAnsage);
        else if (phase == 4)
            wechsleZu(SkatSpielStateMachine::AlleWeg);
        else
            wechsleZu(SkatSpielStateMachine::Stechen);
        return;
    }
    SkatPartie& p = partie();
    const int letzterIndex = static_cast<int>(reizwertListe().size()) - 1;
    // Phase 0 prepares, 1 asks the bidder, 2 asks the listener. The rest are outcomes: 3 a
    // declarer is found, 4 all have passed, 5 a Ramsch deal is due and bidding is skipped.
    if (phase == 0) {
        for (int i = 0; i < 3; ++i)
            if (Player* s = spiel->getSpielerAnPosition(i))
                s->prepareReizen();
        phase = 1;
        spiel->reizIndex = 0;
        if (p.ramschSpieleZuSpielen >= 1) {
            spiel->startRamsch();
            phase = 5;
            done = true;
        }
    } else if (phase == 1 || phase == 2) {
        bool wait = false;
        if (phase == 1) {
            Player* sager = spiel->getSager();
            sager->reizen(spiel->reizIndex, wait);
            // A pass keeps phase 1, so the next step asks whoever getSager names then.
            if (!wait && !sager->weg) {
                phase = 2;
                jemandGereizt = true;
            }
        } else {
            // The listener is the first position still in: Vorhand, or the winner of the first
            // duel against Hinterhand.
            Player* hoerer = !spiel->vorhand->weg ? spiel->vorhand
                             : !spiel->mittelhand->weg ? spiel->mittelhand
                                                       : spiel->hinterhand;
            hoerer->antworten(spiel->reizIndex, wait);
            if (!wait) {
                // The next bid must be higher whether the listener held or passed. If only one
                // player is left, the index stays at the bid just made.
                if (spiel->anzahlWeg() < 2)
                    ++spiel->reizIndex;
                phase = 1;
            }
        }
        const int weg = spiel->anzahlWeg();
        // Two passes alone are not enough: if Mittelhand and Hinterhand pass without a bid,
        // Vorhand must still bid or pass. Reaching the end of the bid list also closes the
        // bidding.
        if (jemandGereizt && (weg == 2 || spiel->reizIndex >= letzterIndex)) {
            phase = 3;
            done = true;
        } else if (weg == 3) {
            phase = 4;
            done = true;
        }
    }
    warte(done ? 2.0 : 1.0);
}

// ------------------------------------------------------------- 5 announcement

void SpielAnsageState::update(double)
{
    if (!due)
        return;
    if (done) {
        wechsleZu(SkatSpielStateMachine::Stechen);
        return;
    }
    // The bidding is settled by now, so the parties can be cached.
    Player* d = spiel->getAlleinspieler();
    bool wait = false;
    // Notify, take the Skat, discard and announce come strictly in this order; phase moves on only
    // when the player no longer sets wait.
    switch (phase) {
    case 0:
        d->notifyTurn();
        phase = 1;
        warte(2.0);
        return;
    case 1:
        d->skatAufnehmen(wait);
        if (!wait)
            phase = 2;
        warte(-1.0);
        return;
    case 2:
        d->skatDruecken(wait);
        if (wait) {
            warte(-1.0);
            return;
        }
        phase = 3;
        warte(2.0);
        return;
    default:
        d->spielAnsagen(wait);
        if (wait) {
            warte(-1.0);
            return;
        }
        for (int i = 0; i < 2; ++i) {
            Player* g = spiel->getGegenspieler(i);
            if (!g)
                continue;
            // The announcement decides what counts as trump, so the opponents' hands must be
            // classified anew before isKarteErlaubt reads them.
            g->reclassifyHand();
            if (g->autoSortieren) {
                g->hand.sortForSpielart(spiel->spielart);
                partie().moveAllKarten(&g->hand, &g->hand);
            }
        }
        done = true;
        warte(2.0);
        return;
    }
}

// ------------------------------------------------------------- 6 all passed

void AlleWegState::update(double)
{
    if (!due)
        return;
    if (done) {
        wechsleZu(ramschFolgt ? SkatSpielStateMachine::Stechen : SkatSpielStateMachine::Aufraeumen);
        return;
    }
    // The outcome is settled in this one step; the next due update only switches state.
    done = true;
    SkatPartie& p = partie();
    profile::SkatProfilDaten& profil = profile::aktuellesSkatProfil();
    ramschFolgt = profil.regelOptionen.RamschNachAlleWeg;
    if (ramschFolgt) {
        // Must come before startRamsch, which reads this counter to choose its message.
        if (p.ramschRundenAktiv)
            ++p.ramschSpieleZuSpielen;
        p.statusNachricht(p.text("TEXT_ALLE_HABEN_GEPASST"));
        spiel->startRamsch();
    } else {
        p.getPunkteTabelle().addRow(std::vector<int>{0, 0, 0});
        // Marks the zero row as written, so the deal is not counted again.
        spiel->ergebnisErfasst = true;
        Player* mensch = p.getPlayer(0);
        if (mensch && mensch->isMensch())
            profil.statistik.recordPassedSpiel(static_cast<int32_t>(p.anzSpieleGespielt + 1), p.maxRunden);
    }
    warte(2.0);
}

// ------------------------------------------------------------- 7 tricks

void StechenState::update(double)
{
    if (!due)
        return;
    if (done) {
        wechsleZu(SkatSpielStateMachine::Aufraeumen);
        return;
    }
    SkatPartie& p = partie();
    // Kept from before the move, because playing a card can already pass the turn to the next
    // player.
    Player* amZug = spiel->aktuellerSpieler;
    // Phase 0 leads and phases 1 and 2 follow, numbered 0 and 1 for followKarte.
    if (phase <= 2) {
        const int vorher = amZug->hand.size();
        bool wait = false;
        if (phase == 0)
            amZug->playKarte(wait);
        else
            amZug->followKarte(phase - 1, wait);
        // A play counts only if the hand has shrunk by exactly one card; otherwise the same player
        // is asked again.
        const bool gespielt = !wait && amZug->hand.size() == vorher - 1;
        if (gespielt)
            ++phase;
        Player* naechster = spiel->aktuellerSpieler;
        const bool warten = !gespielt || (phase <= 2 && naechster && naechster->isMensch());
        // A full trick stays visible for a moment. Before that, the pause is dropped when a human
        // is next or nothing was played.
        warte(phase == 3 ? stichPause() : warten ? -1.0 : stichPause());
        return;
    }
    if (phase == 3) {
        const Stich* stich = spiel->getAktuellerStich();
        Player* gewinner = stich ? spiel->getStichGewinner(*stich) : nullptr;
        spiel->setStichGewinner(gewinner);
        KartenStapel* ziel = gewinner ? &gewinner->gewonneneStiche : nullptr;
        // Opponents collect on their shared stack. The declarer, and everyone in Ramsch, where
        // isGegenspieler is false, keeps an own pile.
        if (gewinner && spiel->isGegenspieler(gewinner)) {
            if (KartenStapel* gemeinsam = spiel->getGegenspielerStichStapel(gewinner, spiel->getPartner(gewinner)))
                ziel = gemeinsam;
        }
        if (ziel) {
            while (!p.getStich().empty()) {
                Karte* k = p.getStich().getKarte(0);
                p.moveKarte(k, ziel);
                k->setAufgedeckt(false);
            }
        }
        // The winner leads the next trick.
        spiel->setAktuellerSpieler(gewinner);
        // A declarer in Null loses with the first trick taken, so the remaining cards are not
        // played.
        const bool nullVerloren =
            spiel->spielart == SpielartNull && !spiel->ramsch && gewinner && gewinner == spiel->getAlleinspieler();
        if (static_cast<int>(spiel->getStiche().size()) >= SkatSpiel::kStichZahl || nullVerloren) {
            p.getSkat().turnAllFaceUp();
            // Phase and delay are set before endOfSpiel is called, so whatever it triggers finds
            // this state already waiting for the confirmation.
            phase = 4;
            warte(-1.0);
            p.endOfSpiel();
            return;
        }
        phase = 0;
        warte(amZug && spiel->aktuellerSpieler && spiel->aktuellerSpieler->isMensch() ? -1.0 : stichPause());
        return;
    }
    // phase 4: until the user closed the evaluation
    if (p.auswertungBestaetigt) {
        done = true;
        warte(2.0);
        return;
    }
    warte(-1.0);
}

// ------------------------------------------------------------- 8 and 9

void sammleKartenEin(SkatSpiel& spiel)
{
    SkatPartie& p = *spiel.getPartie();
    // The deck must lie outside this range: moving its cards onto itself would keep the inner loop
    // from ending.
    for (int i = 0; i <= SkatPartie::kSkatStapel; ++i) {
        KartenStapel* s = p.getStapel(i);
        if (!s)
            continue;
        while (!s->empty())
            p.moveKarte(s->getKarte(0), &p.getDeck());
    }
    p.getDeck().turnAllFaceDown();
    for (int i = 0; i < 3; ++i)
        if (Player* s = spiel.getSpielerAnPosition(i))
            s->resetForNewSpiel();
}

// update does not test due, so the delay given in the constructor does not hold it back.
void AufraeumenState::update(double)
{
    sammleKartenEin(*spiel);
    done = true;
    // deletes this deal and with it this state: nothing may follow
    partie().startSpiel(false);
}

void SpielNeustartState::update(double)
{
    // The cards must be back in the deck before the deal is started again, since choosing the
    // dealer hands over just what the deck holds.
    sammleKartenEin(*spiel);
    done = true;
    partie().startSpiel(true);
}

} // namespace skat
} // namespace model
