/*
 * Lets a person play a seat through the same polled calls that a Player answers for the game. A
 * call that needs a decision goes through protokoll, which fires a question signal once and keeps
 * waiting true until the answer flag is set. Setters or direct writes store the choice and the
 * flag, and the next poll acts on it and may speak it. Playing a card has its own path:
 * chooseKarte checks and stores the card, playKarte moves it, and a lock blocks further choices
 * until the current player changes.
 */
#include "model/HumanPlayer.h"
#include "model/Partie.h"
#include "model/Spiel.h"
#include "model/SpielState.h"

namespace model {

HumanPlayer::HumanPlayer(int seat, Partie* partie, bool male, TovEngine::TovSoundManager* soundManager,
                         std::string name)
    : Player(seat, partie, male, soundManager, std::move(name)) {}

// The slot captures this, so it must be gone before the object is.
HumanPlayer::~HumanPlayer() { lockConnection.disconnect(); }

void HumanPlayer::clearFlags() {
    for (int i = 0; i < FRAGEN_ANZAHL; ++i) {
        gefragt[i] = false;
        beantwortet[i] = false;
    }
}

// Disconnecting first keeps a single slot however often this runs. The signal belongs to one deal,
// so each new Spiel needs a fresh connection; without a deal the seat stays unconnected.
void HumanPlayer::connectReleaseLock() {
    lockConnection.disconnect();
    if (Spiel* s = getSpiel())
        lockConnection = s->spielerGewechselt.connect([this](Player*, Player*) { releaseLock(); });
}

void HumanPlayer::scheduleRefresh() { connectReleaseLock(); }

void HumanPlayer::resetDecisions() {
    Player::resetDecisions();
    connectReleaseLock();
}

void HumanPlayer::resetForNewSpiel() {
    Player::resetForNewSpiel();
    gewaehlteKarte = nullptr;
    karteGesperrt = false;
    clearFlags();
}

void HumanPlayer::beginVorbehaltPhase() {
    clearFlags();
    clearDecisions();
    spielartGewaehlt = true;
}

// Each poll meets one of three states. Neither flag set: ask, wait, return false. Asked but
// unanswered: wait without firing again. Answered: stop waiting and return true. The answer flag
// stays set, so a later poll passes at once.
bool HumanPlayer::protokoll(Frage f, bool& waiting, bool& gesprochen) {
    gesprochen = false;
    if (!gefragt[f] && !beantwortet[f]) {
        // Set before the signal fires, so a slot that polls again does not ask twice. Even a slot
        // that answers at once is noticed on the next call, because this one still returns false.
        gefragt[f] = true;
        waiting = true;
        frageSignal[f](*this);
        return false;
    }
    if (!beantwortet[f]) {
        waiting = true;
        return false;
    }
    // Clearing gefragt lets the caller speak once: a repeated call finds it false and stays
    // silent, as does an answer stored before any question.
    gesprochen = gefragt[f];
    gefragt[f] = false;
    waiting = false;
    return true;
}

void HumanPlayer::chooseSpielart(bool& waiting) {
    // The preset is made before the question goes out. Later polls skip it, so a choice made while
    // waiting is not overwritten.
    if (!gefragt[SpielartWahlFrage] && !beantwortet[SpielartWahlFrage]) spielart = 4;
    bool g = false;
    protokoll(SpielartWahlFrage, waiting, g);
}

void HumanPlayer::announceGesundOderVorbehalt(bool& waiting, double speed) {
    bool g = false;
    // With soloSofort set, the question is still settled but nothing is said.
    if (protokoll(GesundOderVorbehaltFrage, waiting, g) && g && !soloSofort)
        say(vorbehalt == 1 ? "VORBEHALT" : "GESUND", true, speed);
}

void HumanPlayer::announceVorbehaltArt(bool& waiting, double speed) {
    bool g = false;
    if (protokoll(VorbehaltArtFrage, waiting, g) && g) {
        static const char* keys[4] = {"PFLICHTSOLO", "LUSTSOLO", "HOCHZEIT", "EINMISCHEN"};
        if (vorbehaltArt >= 1 && vorbehaltArt <= 4) say(keys[vorbehaltArt - 1], false, speed);
    }
}

void HumanPlayer::announceSpielart(bool& waiting, double speed) {
    // These two kinds need no game type from the user, so the round moves on without a question.
    if (vorbehaltArt == 3 || vorbehaltArt == 4) {
        waiting = false;
        return;
    }
    // A type already picked in chooseSpielart counts as asked and answered here. protokoll then
    // passes at once with g true, and the type is spoken without a second question.
    if (beantwortet[SpielartWahlFrage]) {
        gefragt[SpielartAnsageFrage] = true;
        beantwortet[SpielartAnsageFrage] = true;
    }
    if (!gefragt[SpielartAnsageFrage] && !beantwortet[SpielartAnsageFrage]) spielart = 4;
    bool g = false;
    if (protokoll(SpielartAnsageFrage, waiting, g) && g) saySpielart(speed);
}

void HumanPlayer::answerPflichtsoloAbfrage(bool& waiting, int& declined, double speed) {
    const bool gespielt = partie && partie->isPflichtSoloGespielt(seat);
    // Whoever has played the compulsory solo declines without being asked. The Lustsolo query does
    // the reverse and declines until it has been played.
    if (gespielt) {
        declined = 1;
        say("NEIN", true, speed);
        waiting = false;
        return;
    }
    bool g = false;
    if (!protokoll(PflichtsoloFrage, waiting, g)) return;
    // setPflichtsoloAntwort(false) stores 1 and 4, which gives ja and declined = 0. While the
    // question is open, declined keeps the caller's value.
    const bool ja = spielart >= 4 && vorbehaltArt == 1;
    declined = ja ? 0 : 1;
    if (g) say(ja ? "JA" : "NEIN", true, speed);
}

void HumanPlayer::answerLustsoloAbfrage(bool& waiting, int& declined, double speed) {
    const bool gespielt = partie && partie->isPflichtSoloGespielt(seat);
    if (!gespielt) {
        declined = 1;
        say("NEIN", true, speed);
        waiting = false;
        return;
    }
    bool g = false;
    if (!protokoll(LustsoloFrage, waiting, g)) return;
    const bool ja = spielart >= 4 && vorbehaltArt == 2;
    declined = ja ? 0 : 1;
    if (g) say(ja ? "JA" : "NEIN", true, speed);
}

void HumanPlayer::answerHochzeitAbfrage(bool& waiting, int& declined, double speed) {
    // Without both queens of clubs there is nothing to ask, so the seat declines at once.
    if (countKreuzDamen() != 2) {
        declined = 1;
        say("NEIN", true, speed);
        waiting = false;
        return;
    }
    bool g = false;
    if (!protokoll(HochzeitFrage, waiting, g)) return;
    const bool ja = spielart == 2;
    declined = ja ? 0 : 1;
    if (g) say(ja ? "JA" : "NEIN", true, speed);
}

void HumanPlayer::answerEinmischenAbfrage(bool& waiting) {
    if (vorbehaltArt == 4) {
        waiting = false;
        return;
    }
    bool g = false;
    protokoll(EinmischenFrage, waiting, g);
}

void HumanPlayer::askSchweineAnsagenVorbehalt(bool& waiting) {
    bool g = false;
    protokoll(SchweineVorbehaltFrage, waiting, g);
}

bool HumanPlayer::askSchweinAnsagen(bool& waiting) {
    bool g = false;
    if (!protokoll(SchweinFrage, waiting, g)) return false;
    return schweinJa;
}

void HumanPlayer::setVorbehaltArtAntwort(int art) {
    vorbehaltArt = art;
    beantwortet[VorbehaltArtFrage] = true;
    if (art == 3) spielart = 2;
}

void HumanPlayer::setPflichtsoloAntwort(bool nein) {
    beantwortet[PflichtsoloFrage] = true;
    if (!nein) {
        vorbehaltArt = 1;
        spielart = 4;
    }
}

void HumanPlayer::setLustsoloAntwort(bool nein) {
    beantwortet[LustsoloFrage] = true;
    if (!nein) {
        vorbehaltArt = 2;
        spielart = 4;
    }
}

void HumanPlayer::setHochzeitAntwort(bool nein) {
    beantwortet[HochzeitFrage] = true;
    if (!nein) {
        vorbehaltArt = 3;
        spielart = 2;
    }
}

// Takes a card only during Stechen, on this seat's turn, from its own hand and if the rules allow
// it. Any other click is dropped silently, as is a second one before the lock opens.
void HumanPlayer::chooseKarte(Karte* karte) {
    Spiel* s = getSpiel();
    if (!s || !karte || !s->getStateMachine() ||
        s->getStateMachine()->getCurrentIndex() != SpielStateMachine::Stechen)
        return;
    if (s->getAktuellerSpieler() != this || gewaehlteKarte || karteGesperrt) return;
    if (karte->stapel != &hand || !isKarteErlaubt(karte)) return;
    gewaehlteKarte = karte;
    karteGesperrt = true;
}

// Polled until a card is chosen. Stack 20 is the trick, and moving a card there also tells the
// Spiel that it was played.
void HumanPlayer::playKarte(bool& waiting) {
    waiting = gewaehlteKarte == nullptr;
    if (!gewaehlteKarte || !partie) return;
    Karte* k = gewaehlteKarte;
    // Cleared before the move, because the move fires signals whose slots could otherwise still
    // see a pending choice.
    gewaehlteKarte = nullptr;
    if (k->stapel != &hand) return;
    partie->moveKarte(k, partie->getStapel(20));
    karteGespielt(*this);
}

void HumanPlayer::followKarte(int, bool& waiting) { playKarte(waiting); }

} // namespace model
