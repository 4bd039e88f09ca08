/*
 * Runs a deal as a chain of timed states, from choosing the dealer to gathering the cards. Each
 * tick adds up time and marks the state as due once its delay has passed; the state then does one
 * small step, picks the next delay and finally asks the machine to switch. Cards travel through
 * numbered stacks of the Partie, so a state relies on where the previous one left them. Questions
 * to players never block: a waiting flag makes the state repeat the step later. The contract
 * reaches the deal through beginPlay before trick play starts.
 */
#include "model/SpielState.h"
#include "model/EngineBruecke.h"
#include "model/HumanPlayer.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include "model/Spiel.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace model {

namespace {
// The hook may be unset, which counts as no.
bool skipAnimation() {
    auto& z = profilZugriff();
    return z.skipKartenMischenGebenAnimation && z.skipKartenMischenGebenAnimation();
}
// Prefers the size of the real pack and uses the general count only while the Partie has no cards.
int kartenImSpiel(Spiel* s) {
    Partie* p = s ? s->getPartie() : nullptr;
    if (p && !p->getAlleKarten().empty()) return static_cast<int>(p->getAlleKarten().size());
    return KartenStapel::getKartenAnzahlImSpiel();
}
// Random value from basis in steps of faktor: zufall(100, 0.004, 0.3) lies between 0.3 and 0.696.
double zufall(int mod, double faktor, double basis) { return (std::rand() % mod) * faktor + basis; }
} // namespace

// --- base ---

SpielState::SpielState(Spiel* spiel) : spiel(spiel) {
    // The namespace is needed, because the member of the same name hides the free function.
    speedFactor = model::speedFactor();
    delay = 0.5 / speedFactor;
}

// A pause already running keeps its length; the new speed takes effect with the next delay that is
// computed.
void SpielState::applySettings() { speedFactor = model::speedFactor(); }

// Lets slow frames catch up. With a delay of 0.1 and a frame of 0.35 the state is updated three
// times. Every pass adds the whole frame time, so each of them is due again after the previous
// step cleared the clock.
void SpielState::tick(double dt) {
    long steps = 1;
    if (delay > 0 && dt > delay) {
        // a frame several delays long steps the state several times; bounded against absurd frame times
        double q = std::floor(dt / delay);
        steps = q > 10000.0 ? 10000 : std::max(1L, static_cast<long>(q));
    }
    Partie* p = spiel ? spiel->getPartie() : nullptr;
    // Active is tested before every pass, because an update may switch states and this one must
    // then stop at once. A pause of the game ends the loop in the same way.
    for (long i = 0; i < steps && active && !(p && p->angehalten && p->angehalten()); ++i) {
        elapsed += dt;
        // Due stays set until nachSchritt or a switch clears it. A negative delay therefore means
        // the very next update.
        if (elapsed > delay) due = true;
        update(dt);
    }
}

// Closes a step and starts the next wait. A state that sets done without calling this is still due
// and can switch within the same update.
void SpielState::nachSchritt(double d) {
    due = false;
    elapsed = 0.0;
    delay = d;
}

void SpielState::statusNachricht(const std::string& text) const {
    if (spiel && spiel->getPartie()) spiel->getPartie()->statusNachricht(text);
}

// --- machine ---

SpielStateMachine::SpielStateMachine(Spiel* s) {
    // The position in this array is the number passed to switchTo. The machine owns the states and
    // deletes them in its destructor.
    states[0] = new GeberBestimmenState(s);
    states[1] = new KartenMischenState(s);
    states[2] = new KartenGebenState(s);
    states[3] = new KartenAufnehmenState(s);
    states[4] = new VorbehalteNennenState(s);
    states[5] = new EinmischenState(s);
    states[6] = new StechenState(s);
    states[7] = new AufraeumenState(s);
    states[8] = new SpielNeustartState(s);
    current = states[0];
    current->active = true;
    currentIndex = 0;
}

SpielStateMachine::~SpielStateMachine() {
    for (auto*& st : states) {
        if (!st) continue;
        st->active = false;
        delete st;
        st = nullptr;
    }
    current = nullptr;
}

// Resets the clock and the done flag of the target but neither its delay nor its own counters, so
// the delay set in the constructor serves as the first wait. An index out of range is ignored.
void SpielStateMachine::switchTo(int index) {
    if (index < 0 || index >= ANZAHL) return;
    currentIndex = index;
    if (current) current->active = false;
    current = states[index];
    current->done = false;
    current->due = false;
    current->elapsed = 0.0;
    current->active = true;
}

// --- 0: dealer ---

GeberBestimmenState::GeberBestimmenState(Spiel* s) : SpielState(s) { delay = zufall(100, 0.004, 0.3) / speedFactor; }

// Chooses the dealer and hands him the deck, in one step.
void GeberBestimmenState::update(double) {
    Partie* p = spiel->getPartie();
    if (!done && due && p) {
        KartenStapel* deck = p->getStapel(22);
        deck->turnAllFaceDown();
        // The first dealer is drawn once per Partie and then kept.
        if (!p->isErsterGeberGewaehlt()) p->setErsterGeber(std::rand() % 4);
        // Only the first deal uses the drawn seat; later ones take the successor stored after the
        // previous deal.
        const int d = p->getSpieleGespielt() > 0 ? p->getNaechsterGeber() : p->getErsterGeber();
        Player* geber = p->getPlayer(d);
        spiel->setGeber(d, geber);
        p->setNaechsterGeber(d + 1);
        spiel->geberBestimmt(geber);
        statusNachricht(p->spielerName(geber) + " " + p->text("TEXT_GIBT") + ".");
        // Stack 12 + d is the dealer's pile, from which shuffling and dealing take the cards.
        p->moveAllKarten(deck, p->getStapel(12 + d));
        done = true;
    }
    if (done && due) spiel->getStateMachine()->switchTo(1);
}

// --- 1: shuffle ---

KartenMischenState::KartenMischenState(Spiel* s) : SpielState(s) {
    skip = skipAnimation();
    // One or two passes in all, drawn at random, and a single one when the animation is skipped.
    extraDurchgaenge = skip ? 0 : std::rand() % 2;
    const int n = kartenImSpiel(s);
    // A quarter of the pack per step, so 12 of 48 or 10 of 40 cards, and a pass takes four steps.
    kartenProSchritt = skip ? n : n / 4;
    delay = skip ? -1.0 : 1.0 / speedFactor;
}

// Changes the pauses from now on; the cards per step and the number of passes stay as they were at
// construction.
void KartenMischenState::applySettings() {
    SpielState::applySettings();
    skip = skipAnimation();
}

void KartenMischenState::update(double) {
    Partie* p = spiel->getPartie();
    if (!done && due && p) {
        const int d = spiel->getGeberIndex();
        KartenStapel* geber = p->getStapel(12 + d);
        KartenStapel* misch = p->getStapel(16 + d);
        const int n = kartenImSpiel(spiel);
        // The shuffle itself happens once, before the first card moves. The passes afterwards only
        // carry cards between two stacks.
        if (!gemischt) {
            p->mischeStapel(*geber);
            gemischt = true;
        }
        for (int i = 0; i < kartenProSchritt; ++i) {
            if (!geber->empty()) p->moveKarte(geber->getKarte(0), misch);
            // Counts attempts and not moved cards, so a pass ends even if the stack runs empty
            // early.
            ++gezaehlt;
        }
        if (gezaehlt >= n) {
            if (durchgaenge >= extraDurchgaenge) done = true;
            else {
                gezaehlt = 0;
                ++durchgaenge;
            }
            // After each pass, the last one included, the cards return to the dealer's pile, where
            // dealing expects them.
            p->moveAllKarten(misch, geber);
        }
        // This clears due, so the switch below waits for a later update.
        nachSchritt(done ? (skip ? -1.0 : 0.5 / speedFactor) : -1.0);
    }
    if (done && due) spiel->getStateMachine()->switchTo(2);
}

// --- 2: deal ---

namespace {
// receiver (0-3, from the seat after the dealer) and whether the card ends a packet
void paketPlan(int karte, bool ohneNeunen, int& empfaenger, bool& paketEnde) {
    // With 48 cards each player gets four packets of three. Card 17 gives r = 5: receiver 1, and
    // the packet is complete.
    if (!ohneNeunen) {
        const int r = karte % 12;
        empfaenger = r / 3;
        paketEnde = r % 3 == 2;
        return;
    }
    // Without nines the packets are 3, 4 and 3 cards, ten for each player.
    if (karte < 12) {
        empfaenger = karte / 3;
        paketEnde = karte % 3 == 2;
    } else if (karte < 28) {
        // Middle round of four. Card 19 gives r = 7: receiver 1, last card of his packet.
        const int r = karte - 12;
        empfaenger = r / 4;
        paketEnde = r % 4 == 3;
    } else {
        const int r = (karte - 28) % 12;
        empfaenger = r / 3;
        paketEnde = r % 3 == 2;
    }
}
// Between 0.07 and about 0.14 before scaling by the speed; the longer pause after a packet is
// twice that.
double kurzePause() { return zufall(100, 0.001, 0.1) * 0.7; }
double langePause() { return zufall(100, 0.002, 0.2) * 0.7; }
} // namespace

KartenGebenState::KartenGebenState(Spiel* s) : SpielState(s) {
    ohneNeunen = kartenImSpiel(s) == 40;
    skip = skipAnimation();
    // When skipping, the whole pack goes out in one step.
    kartenProSchritt = skip ? kartenImSpiel(s) : 1;
    delay = skip ? -1.0 : kurzePause() / speedFactor;
}

void KartenGebenState::applySettings() {
    SpielState::applySettings();
    skip = skipAnimation();
}

void KartenGebenState::update(double) {
    Partie* p = spiel->getPartie();
    if (!done && due && p) {
        const int d = spiel->getGeberIndex();
        const int n = kartenImSpiel(spiel);
        KartenStapel* geber = p->getStapel(12 + d);
        bool paketEnde = false;
        for (int i = 0; i < kartenProSchritt && gegeben < n; ++i) {
            int empf = 0;
            paketPlan(gegeben, ohneNeunen, empf, paketEnde);
            // Dealing starts at the seat after the dealer: with d = 3 the first packet goes to
            // seat 0.
            const int seat = (d + 1 + empf) % 4;
            if (!geber->empty()) p->moveKarte(geber->getKarte(0), p->getStapel(4 + seat));
            ++gegeben;
        }
        // The last card sets no new delay, so due remains and the switch follows in this same
        // update.
        if (gegeben >= n) done = true;
        else nachSchritt(skip ? -1.0 : (paketEnde ? langePause() : kurzePause()) / speedFactor);
    }
    if (done && due) spiel->getStateMachine()->switchTo(3);
}

// --- 3: take up ---

KartenAufnehmenState::KartenAufnehmenState(Spiel* s) : SpielState(s) {
    skip = skipAnimation();
    aufnahmenProSchritt = skip ? 4 : 1;
    delay = skip ? -1.0 : 2.0 / speedFactor;
}

void KartenAufnehmenState::applySettings() {
    SpielState::applySettings();
    skip = skipAnimation();
}

void KartenAufnehmenState::update(double) {
    Partie* p = spiel->getPartie();
    if (!done && due && p) {
        const int d = spiel->getGeberIndex();
        for (int c = 0; c < aufnahmenProSchritt; ++c) {
            const int r = std::rand();
            // With animation a random player is tried, who may have taken up his cards already;
            // then the step does nothing and another try follows soon. When skipping, c visits all
            // four in order.
            Player* pl = p->getPlayer((d + 1 + (skip ? c : r % 4)) % 4);
            if (!pl || pl->ausgeteilt.empty()) continue;
            // Only cards of a player who is neither a computer nor on automatic are turned up; the
            // others stay hidden.
            if (!pl->isComputer() && !pl->isAutomatic())
                for (Karte* k : pl->ausgeteilt.getKarten()) k->setAufgedeckt(true);
            // Sorted before the move, while the cards are still together in the dealt stack.
            if (pl->sortOnPickup) pl->ausgeteilt.sortKarten();
            p->moveAllKarten(&pl->ausgeteilt, &pl->hand);
        }
        bool alleLeer = true;
        for (int i = 0; i < 4; ++i)
            if (p->getPlayer(i) && !p->getPlayer(i)->ausgeteilt.empty()) alleLeer = false;
        if (alleLeer) {
            done = true;
            // Reported once, when the last dealt stack is empty and before the reservations begin.
            p->kartenAufgenommen();
        }
        nachSchritt(done ? 1.0 / speedFactor : (skip ? -1.0 : 0.1 / speedFactor));
    }
    if (done && due) spiel->getStateMachine()->switchTo(4);
}

// --- 4: reservations ---

VorbehalteNennenState::VorbehalteNennenState(Spiel* s) : SpielState(s) {}

// Order of speaking: i = 0 is the seat after the dealer and i = 3 the dealer himself. Null without
// a Partie.
Player* VorbehalteNennenState::reihe(int i) const {
    Partie* p = spiel->getPartie();
    return p ? p->getPlayer((spiel->getGeberIndex() + 1 + i) % 4) : nullptr;
}

// Contract of one player against three. The opponents are entered clockwise from him, so for seat
// 2 kontra holds seats 3, 0 and 1.
void VorbehalteNennenState::vertragVon(Player* h, int spielart, bool pflicht, bool hochzeit, bool bekannt,
                                       bool vorgefuehrt) {
    SpielVertrag v;
    v.spielart = spielart;
    v.spieler = h;
    v.re[0] = h;
    Partie* p = spiel->getPartie();
    for (int i = 0; i < 3 && p; ++i) v.kontra[i] = p->getPlayer((h->getSeat() + 1 + i) % 4);
    v.pflichtSolo = pflicht;
    v.vorgefuehrt = vorgefuehrt;
    v.hochzeit = hochzeit;
    v.parteienBekannt = bekannt;
    spiel->beginPlay(v);
}

// Used when nobody has a reservation that stands. Whoever holds both queens of clubs plays a
// silent solo; otherwise the queens split the table into parties.
void VorbehalteNennenState::normalspielOderStill() {
    for (int i = 0; i < 4; ++i) {
        Player* pl = reihe(i);
        if (pl && pl->countKreuzDamen() == 2) {
            SpielVertrag v;
            v.spielart = StillesSolo;
            v.spieler = pl;
            v.re[0] = pl;
            Partie* p = spiel->getPartie();
            for (int k = 0; k < 3; ++k) v.kontra[k] = p->getPlayer((pl->getSeat() + 1 + k) % 4);
            // Both flags together mark the silent form. The parties are not set as known, so the
            // holder is not given away.
            v.hochzeit = true;
            v.still = true;
            spiel->beginPlay(v);
            return;
        }
    }
    SpielVertrag v;
    v.spielart = Normalspiel;
    int re = 0, kontra = 0;
    for (int i = 0; i < 4; ++i) {
        Player* pl = reihe(i);
        if (!pl) continue;
        // One queen of clubs is enough for Re. Nobody holds two at this point, as that case has
        // returned above.
        if (pl->countKreuzDamen() > 0) {
            if (re < 3) v.re[re++] = pl;
        } else if (kontra < 3) {
            v.kontra[kontra++] = pl;
        }
    }
    spiel->beginPlay(v);
}

void VorbehalteNennenState::update(double) {
    if (!done && due) {
        schritt();
        nachSchritt(done ? 1.0 / speedFactor : 0.5 / speedFactor);
    }
    // Sub-state 10 means a thrown-in hand and leads to state 5; every other end leads to trick
    // play.
    if (done && due) spiel->getStateMachine()->switchTo(subState == 10 ? 5 : 6);
}

// Does one step of the talk per call. Leaving the switch with subState unchanged means that the
// same question is put again in the next step, which is how waiting for a player works.
void VorbehalteNennenState::schritt() {
    Partie* p = spiel->getPartie();
    if (!p) return;
    const double f = speedFactor;
    switch (subState) {
    case 0:
        for (int i = 0; i < 4; ++i)
            if (Player* pl = reihe(i)) pl->beginVorbehaltPhase();
        subState = 1;
        break;
    case 1:
        // A due compulsory solo comes before all questions, so the other players are not asked at
        // all.
        if (p->isVorfuehrungFaellig() && p->getVorfuehrPlayer()) {
            Player* pl = p->getVorfuehrPlayer();
            statusNachricht(p->spielerName(pl) + " " + p->text("TEXT_WIRD") + " " + p->text("TEXT_VORGEFUEHRT") + ".");
            pl->vorgefuehrt = true;
            pl->reclassifyHand();
            vorgefuehrterSpieler = pl;
            subState = 2;
        } else {
            subState = 3;
        }
        break;
    case 2: {
        Player* pl = vorgefuehrterSpieler;
        if (!pl || !pl->vorgefuehrt) break;
        bool w = false;
        pl->chooseSpielart(w);
        if (w) break;
        bool w2 = false;
        pl->announceSpielart(w2, f);
        // Accepted only from 4 upwards. Any other choice keeps this sub-state, and the player is
        // asked again.
        if (pl->spielart >= 4) {
            vertragVon(pl, pl->spielart, true, false, true, true);
            subState = 9;
        }
        break;
    }
    case 3: {
        if (antworten < 4) {
            Player* pl = reihe(antworten);
            bool w = false;
            pl->announceGesundOderVorbehalt(w, f);
            if (w) break;
            ++antworten;
            // An immediate solo ends the round early, and the players after this one are no longer
            // asked.
            if (pl->soloSofort && pl->isSoloSofortErlaubt()) {
                vorbehaltSpieler = pl;
                // Kind 1 while this seat still owes its compulsory solo, else 2.
                const int art = p->isPflichtSoloGespielt(pl->getSeat()) ? 2 : 1;
                pl->vorbehaltArt = art;
                if (pl->isHuman())
                    if (auto* h = dynamic_cast<HumanPlayer*>(pl)) h->setVorbehaltArtAntwort(art);
                artFragen = true;
                subState = 4;
                break;
            }
            // After the fourth answer the code runs on and counts the reservations in the same
            // step.
            if (antworten < 4) break;
        }
        int n = 0;
        Player* einziger = nullptr;
        for (int i = 0; i < 4; ++i)
            if (reihe(i)->vorbehalt == 1) {
                ++n;
                if (!einziger) einziger = reihe(i);
            }
        // A single reservation needs no ranking and goes straight to its kind. Several are sorted
        // out by question rounds: compulsory solo, then free solo, then Hochzeit.
        if (n == 1) {
            vorbehaltSpieler = einziger;
            artFragen = true;
            subState = 4;
        } else if (n >= 2) {
            // Once all four have played their compulsory solo, that round is left out.
            if (p->countPflichtSoloGespielt() == 4) {
                statusNachricht(p->text("TEXT_LUSTSOLO_ABFRAGE"));
                subState = 6;
            } else {
                statusNachricht(p->text("TEXT_PFLICHTSOLO_ABFRAGE"));
                subState = 5;
            }
        } else {
            normalspielOderStill();
            subState = 8;
        }
        break;
    }
    case 4: {
        Player* h = vorbehaltSpieler;
        if (!h) {
            // no eligible holder: the deal is played as if all were healthy
            normalspielOderStill();
            subState = 8;
            break;
        }
        // Both questions are skipped for an immediate solo whose kind may not be answered; the
        // values already set are used.
        if (!(h->soloSofort && !h->isVorbehaltAntwortErlaubt(h->vorbehaltArt))) {
            if (artFragen) {
                bool w = false;
                h->announceVorbehaltArt(w, f);
                if (w) break;
                // Cleared as soon as the kind is known, so that waiting for the game type does not
                // ask for the kind again.
                artFragen = false;
            }
            bool w = false;
            h->announceSpielart(w, f);
            if (w) break;
        }
        const int art = h->vorbehaltArt;
        // A thrown-in hand gets no contract, and beginPlay is not called.
        if (art == 4) {
            subState = 10;
            break;
        }
        // Kind 1 makes it a compulsory solo, kind 3 a Hochzeit, whose parties are not known yet.
        // With another game type the sub-state stays and asks again.
        if (h->spielart == 2 || h->spielart >= 4) {
            vertragVon(h, h->spielart, art == 1, art == 3, art != 3, false);
            subState = 9;
        }
        break;
    }
    case 5:
    case 6:
    case 7: {
        // Each round has its own counter, and the reference lets one piece of code serve all
        // three.
        int& gefragt = subState == 5 ? pflichtsoloGefragt : (subState == 6 ? lustsoloGefragt : hochzeitGefragt);
        while (gefragt < 4 && reihe(gefragt)->vorbehalt != 1) ++gefragt;
        if (gefragt < 4) {
            Player* pl = reihe(gefragt);
            bool w = false;
            // Starts as a refusal, so a player who leaves it untouched has said no.
            int declined = 1;
            if (subState == 5) pl->answerPflichtsoloAbfrage(w, declined, f);
            else if (subState == 6) pl->answerLustsoloAbfrage(w, declined, f);
            else pl->answerHochzeitAbfrage(w, declined, f);
            if (w) break;
            ++gefragt;
            const bool gespielt = p->isPflichtSoloGespielt(pl->getSeat());
            // A yes counts in the compulsory round only from a player who still owes that solo,
            // and in the free round only from one who has played it.
            const bool zaehlt = subState == 5 ? !gespielt : (subState == 6 ? gespielt : true);
            if (declined == 0 && zaehlt) {
                vorbehaltSpieler = pl;
                artFragen = false;
                subState = 4;
            }
            break;
        }
        // First player after the dealer whose reservation is of this kind, or null; sub-state 4
        // turns null into a normal deal.
        auto ersterMit = [&](int art) -> Player* {
            for (int i = 0; i < 4; ++i)
                if (reihe(i)->vorbehalt == 1 && reihe(i)->vorbehaltArt == art) return reihe(i);
            return nullptr;
        };
        if (subState == 5) {
            statusNachricht(p->text("TEXT_LUSTSOLO_ABFRAGE"));
            subState = 6;
        } else if (subState == 6) {
            // If hands can be thrown in, Hochzeit gets a round of its own, since it must be ranked
            // before kind 4. Otherwise the Hochzeit holder is taken directly.
            if (aktuelleRegeln().hasEinmischenKriterium()) {
                statusNachricht(p->text("TEXT_HOCHZEIT_ABFRAGE"));
                subState = 7;
            } else {
                vorbehaltSpieler = ersterMit(3);
                artFragen = false;
                subState = 4;
            }
        } else {
            vorbehaltSpieler = ersterMit(4);
            artFragen = false;
            subState = 4;
        }
        break;
    }
    case 8: {
        const RegelOptionen& r = aktuelleRegeln();
        // Asks before the first trick only if the rules do not leave the announcement to the
        // moment the card is played, which the trick state handles.
        if (spiel->getSpielart() == Normalspiel && r.Schweinchen && !r.SchweineAnsagenBeimAuspielenOderVorbehaltNennen) {
            Player* sp = nullptr;
            for (int i = 0; i < 4 && !sp; ++i)
                if (p->getPlayer(i) && p->getPlayer(i)->hatSchweine) sp = p->getPlayer(i);
            if (sp) {
                bool w = false;
                sp->askSchweineAnsagenVorbehalt(w);
                if (w) break;
                spiel->setSchweineOwner(sp);
            }
        }
        subState = 9;
        break;
    }
    // Reached with 9 and 10, the two ends of the talk.
    default:
        done = true;
        break;
    }
}

// --- 5: thrown-in hand ---

EinmischenState::EinmischenState(Spiel* s) : SpielState(s) {}

void EinmischenState::update(double) {
    Partie* p = spiel->getPartie();
    if (!done && due && p) {
        // Phase 0 shows the thrown hand and moves it to stack 21; phase 1 repeats until all have
        // answered.
        if (phase == 0) {
            Player* werfer = nullptr;
            for (int i = 0; i < 4 && !werfer; ++i)
                if (p->getPlayer(i)->vorbehaltArt == 4) werfer = p->getPlayer(i);
            if (werfer) {
                for (Karte* k : werfer->hand.getKarten()) k->setAufgedeckt(true);
                p->moveAllKarten(&werfer->hand, p->getStapel(21));
            }
            spiel->setEingemischt();
            if (p->getPlayer(0)->isHuman() && profilZugriff().countEingemischtesSpiel)
                profilZugriff().countEingemischtesSpiel();
            statusNachricht(p->spielerName(werfer) + " " + p->text("TEXT_MISCHT_EIN") + ".");
            phase = 1;
            nachSchritt(0.2 / speedFactor);
        } else {
            // Asks all four in every step, even after one of them is found waiting, so that the
            // answers can come in any order.
            bool jemandWartet = false;
            for (int i = 0; i < 4; ++i) {
                bool w = false;
                p->getPlayer(i)->answerEinmischenAbfrage(w);
                jemandWartet = jemandWartet || w;
            }
            if (!jemandWartet) done = true;
            nachSchritt(done ? -1.0 : 0.2 / speedFactor);
        }
    }
    if (done && due) spiel->getStateMachine()->switchTo(7);
}

// --- 6: trick play ---

StechenState::StechenState(Spiel* s) : SpielState(s) {}

// Sub-states 0 to 3 play the four cards, 6 follows each card for Schweine, 4 settles the trick and
// 5 waits for the result to be confirmed. A trick runs 0, 6, 1, 6, 2, 6, 3, 6, 4 and then starts
// again at 0.
void StechenState::update(double) {
    Partie* p = spiel->getPartie();
    if (!done && due && p) {
        // Taken before the player thinks, so that the computing time can be deducted from the
        // pause below.
        const uint32_t start = engineTicks();
        bool waiting = false;
        if (subState >= 0 && subState <= 3) {
            Player* pl = spiel->getAktuellerSpieler();
            if (pl) {
                const int vorher = pl->getHandGroesse();
                if (subState == 0) pl->playKarte(waiting);
                else pl->followKarte(subState - 1, waiting);
                // The size of the hand proves that a card was really played; without that the same
                // player is called again.
                if (!waiting && pl->getHandGroesse() == vorher - 1) {
                    // Remembered across sub-state 6. After the fourth card it is 4, the settling
                    // of the trick.
                    naechsterSubState = subState + 1;
                    subState = 6;
                }
            } else {
                waiting = true;
            }
        } else if (subState == 6) {
            Stich* st = spiel->getAktuellerStich();
            Karte* c = (st && !st->karten.empty()) ? st->karten.back() : nullptr;
            const RegelOptionen& r = aktuelleRegeln();
            bool weiter = true;
            // Asks the owner of a just played diamond ace. Unless both aces count as Schweine, the
            // question stops once one of them has been recorded.
            if (c && spiel->getSpielart() == Normalspiel && r.Schweinchen &&
                r.SchweineAnsagenBeimAuspielenOderVorbehaltNennen && c->farbe == Karo && c->wert == Ass &&
                c->besitzer && c->besitzer->hatSchweine &&
                (r.BeideKaroAesserSindSchweine || (!spiel->schweine[0] && !spiel->schweine[1]))) {
                const bool ja = c->besitzer->askSchweinAnsagen(waiting);
                // While the answer is pending, sub-state 6 is kept and no further card is played.
                if (waiting) weiter = false;
                else if (ja) spiel->setSchweinBeimAusspielen(c->besitzer, c);
            }
            if (weiter) {
                spiel->checkSuperschweine();
                subState = naechsterSubState;
            }
        } else if (subState == 4) {
            Stich* st = spiel->getAktuellerStich();
            // Read before afterStich, so the test for the last trick below uses the number of the
            // trick being settled.
            const int n = static_cast<int>(spiel->getStiche().size());
            Player* gewinner = nullptr;
            Karte* gk = nullptr;
            if (st) {
                spiel->getStichGewinner(*st, gewinner, gk, n);
                // Ensures that a trick with cards has an owner, because the seat is needed for the
                // pile.
                if (!gewinner && !st->karten.empty()) gewinner = st->karten[0]->besitzer;
                st->gewinner = gewinner;
                st->gewinnKarte = gk;
            }
            if (!gewinner) gewinner = spiel->getAktuellerSpieler();
            spiel->afterStich(gewinner);
            KartenStapel* ziel = p->getStapel(8 + gewinner->getSeat());
            // Clears the table stack 20 onto the winner's pile, 8 plus his seat.
            p->moveAllKarten(p->getStapel(20), ziel);
            ziel->turnAllFaceDown();
            spiel->setAktuellerSpieler(gewinner);
            spiel->spielerGewechselt(gewinner, gewinner);
            if (n >= spiel->getStichAnzahl()) {
                // The result is announced once, and the state then waits for its confirmation.
                subState = 5;
                p->onSpielEnde();
            } else {
                subState = 0;
            }
        } else if (subState == 5) {
            if (p->isAuswertungBestaetigt()) done = true;
        }

        const double ms = static_cast<double>(engineTicks() - start);
        double d = -1.0;
        const int s = subState;
        // subState already names the coming step, so the pause is chosen for what follows.
        if (s <= 3 || (s == 6 && naechsterSubState <= 3)) {
            if (!waiting) {
                // Draws 0.5 to 1.4 seconds, scaled by speed, less the time already spent thinking,
                // but at least 0.1. At speed 1 a draw of 1.0 after 300 ms of computing leaves 0.7.
                d = std::max(((std::rand() % 10 + 5) / 10.0) / speedFactor - ms / 1000.0, 0.1);
                Player* akt = spiel->getAktuellerSpieler();
                // A human is not kept waiting for his turn.
                if (akt && akt->isHuman()) d = -1.0;
            }
        } else if (s == 4) {
            // Leaves the full trick on the table for a moment before it is taken away.
            d = ((std::rand() % 10 + 5) / 10.0) / speedFactor;
        }
        nachSchritt(done ? 1.0 / speedFactor : d);
    }
    if (done && due) spiel->getStateMachine()->switchTo(7);
}

// --- 7 and 8: gather the cards ---

namespace {
// Brings stacks 0 to 21, with table, piles and a thrown hand among them, back to the deck, and
// only then resets the players.
void einsammeln(Spiel* spiel) {
    Partie* p = spiel->getPartie();
    if (!p) return;
    KartenStapel* deck = p->getStapel(22);
    for (int i = 0; i <= 21; ++i) p->moveAllKarten(p->getStapel(i), deck);
    deck->turnAllFaceDown();
    for (int i = 0; i < 4; ++i)
        if (p->getPlayer(i)) p->getPlayer(i)->resetForNewSpiel();
}
} // namespace

AufraeumenState::AufraeumenState(Spiel* s) : SpielState(s) { delay = 2.0 / speedFactor; }

void AufraeumenState::update(double) {
    // Gathers once; later updates do nothing, and the state stays current without switching on by
    // itself.
    if (done) return;
    einsammeln(spiel);
    done = true;
}

SpielNeustartState::SpielNeustartState(Spiel* s) : SpielState(s) { delay = 2.0 / speedFactor; }

void SpielNeustartState::update(double) {
    // Same single gathering as in the state above, followed by the message that the deal is
    // repeated.
    if (done) return;
    einsammeln(spiel);
    if (Partie* p = spiel->getPartie())
        statusNachricht(p->text("TEXT_SPIEL") + " " + p->text("TEXT_WIEDERHOLT") + ".");
    done = true;
}

} // namespace model
