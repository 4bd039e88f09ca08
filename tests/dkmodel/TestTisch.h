// A table of four scripted seats for the rules tests.
#pragma once
#include "model/HumanPlayer.h"
#include "model/KartenStapel.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace dktest {

using namespace model;

// Decides from fields the test sets; plays the first legal card.
class ScriptSpieler : public Player {
public:
    using Player::Player;
    bool isHuman() const override { return false; }
    bool isComputer() const override { return true; }
    bool isAutomatic() const override { return false; }
    // Clears what the seat announced and leaves the wunsch fields alone, so a script set once also
    // holds for later deals.
    void beginVorbehaltPhase() override {
        spielart = 0;
        vorbehalt = 0;
        vorbehaltArt = 0;
        soloSofort = false;
        spielartGewaehlt = true;
    }
    void chooseSpielart(bool&) override { spielart = soloWunsch; }
    // Without a wished Vorbehalt the spielart is not touched and keeps the 0 from
    // beginVorbehaltPhase.
    void announceGesundOderVorbehalt(bool&, double) override {
        vorbehalt = wunschVorbehalt;
        soloSofort = wunschSofort;
        if (wunschVorbehalt) spielart = wunschSpielart;
    }
    void announceVorbehaltArt(bool&, double) override { vorbehaltArt = wunschArt; }
    void announceSpielart(bool&, double) override {
        // A seat with vorgefuehrt set keeps the spielart it already has; the script must not
        // overwrite it.
        if (vorgefuehrt) return;
        if (wunschVorbehalt) spielart = wunschSpielart;
    }
    // The flag is inverted: a yes in the script gives declined = 0, a no gives 1. The two answers
    // below follow the same pattern.
    void answerPflichtsoloAbfrage(bool&, int& declined, double) override { declined = jaPflicht ? 0 : 1; }
    void answerLustsoloAbfrage(bool&, int& declined, double) override { declined = jaLust ? 0 : 1; }
    void answerHochzeitAbfrage(bool&, int& declined, double) override { declined = jaHochzeit ? 0 : 1; }
    void answerEinmischenAbfrage(bool&) override {}
    void askSchweineAnsagenVorbehalt(bool&) override { schweineWahl = wunschSchweineWahl; }
    bool askSchweinAnsagen(bool&) override { return schweinJa; }
    // Takes the first card in hand order that isKarteErlaubt accepts, moves it to the trick on
    // stack 20 and reports it through karteGespielt. One call plays at most one card and never
    // leaves waiting set, even if no card is legal.
    void playKarte(bool& waiting) override {
        waiting = false;
        for (Karte* k : hand.getKarten())
            if (isKarteErlaubt(k)) {
                partie->moveKarte(k, partie->getStapel(20));
                karteGespielt(*this);
                return;
            }
    }
    void followKarte(int, bool& waiting) override { playKarte(waiting); }

    // With these defaults a seat announces no Vorbehalt, declines the Pflichtsolo, Lustsolo and
    // Hochzeit questions and says yes to the Schwein question.
    int wunschVorbehalt = 0;
    bool wunschSofort = false;
    int wunschArt = 0;
    int wunschSpielart = 4;
    int soloWunsch = 5;
    bool jaPflicht = false, jaLust = false, jaHochzeit = false;
    int wunschSchweineWahl = 3;
    bool schweinJa = true;
};

// Resets the profile hooks and builds a match of scripted seats (or human ones for the kinds given).
struct Tisch {
    // The hooks are set before the Partie is made, so that its seats come from this factory. A
    // kind of 1 gives a HumanPlayer, any other value a scripted seat; the vector is indexed by
    // seat and needs four entries. The seed hook returns the same number at each call, which keeps
    // the deals repeatable.
    explicit Tisch(std::vector<int> seatKinds = {0, 0, 0, 0}, unsigned seed = 4711) {
        Player::resetSpeechThrottle();
        Partie::zufallsSeed() = [seed] { return seed; };
        Partie::spielerFabrik() = [seatKinds](int seat, int, Partie* p, bool male, TovEngine::TovSoundManager* sm,
                                              const std::string& name) -> Player* {
            if (seatKinds[seat] == 1) return new HumanPlayer(seat, p, male, sm, name);
            return new ScriptSpieler(seat, p, male, sm, name);
        };
        partie = std::make_unique<Partie>(nullptr);
    }
    // The match goes first, then the standard factory is put back, so a Partie built later without
    // a Tisch gets no scripted seats.
    ~Tisch() {
        partie.reset();
        Partie::spielerFabrik() = &Partie::standardSpieler;
    }

    // Returns null for a seat that was built as a HumanPlayer.
    ScriptSpieler* s(int seat) const { return dynamic_cast<ScriptSpieler*>(partie->getPlayer(seat)); }
    Spiel* spiel() const { return partie->getSpiel(); }

    // the copy-th card of a face (kartenId = copy * 24 + wert * 4 + farbe)
    Karte* karte(Farbe f, Wert w, int kopie = 0) const {
        // Searches by id instead of indexing: copy 1, wert 2, farbe 3 gives 24 + 8 + 3 = 35. A
        // card that is not in the match's deck yields null.
        for (Karte* k : partie->getAlleKarten())
            if (k->kartenId == kopie * 24 + w * 4 + f) return k;
        return nullptr;
    }

    // hands[seat] lists cards as (farbe, wert); the rest of the deck is dealt in deck order to fill 12 each
    void geben(const std::vector<std::vector<std::pair<Farbe, Wert>>>& haende, int geber = 3) {
        std::vector<bool> benutzt(48, false);
        for (int seat = 0; seat < 4; ++seat)
            for (auto [f, w] : seat < static_cast<int>(haende.size()) ? haende[seat]
                                                                      : std::vector<std::pair<Farbe, Wert>>{}) {
                Karte* k = karte(f, w, 0);
                // A face listed for the second time takes the second copy, so a face may appear at
                // most twice over all the hands.
                if (benutzt[k->kartenId]) k = karte(f, w, 1);
                benutzt[k->kartenId] = true;
                partie->moveKarte(k, partie->getStapel(seat));
            }
        // Follows the size of the deck: 48 cards give 12 a hand, 40 give 10.
        const int proHand = static_cast<int>(partie->getAlleKarten().size()) / 4;
        for (Karte* k : partie->getStapel(22)->getKarten()) {
            if (benutzt[k->kartenId]) continue;
            // Each leftover card goes to the first seat that is still short, so seat 0 is filled
            // up before seat 1 gets one.
            for (int seat = 0; seat < 4; ++seat)
                if (static_cast<int>(partie->getStapel(seat)->size()) < proHand) {
                    partie->moveKarte(k, partie->getStapel(seat));
                    benutzt[k->kartenId] = true;
                    break;
                }
        }
        spiel()->setGeber(geber, partie->getPlayer(geber));
        spiel()->getStateMachine()->switchTo(SpielStateMachine::VorbehalteNennen);
    }

    // contract and trick play without the reservations state
    void starte(int spielart, std::vector<int> re, std::vector<int> kontra, bool hochzeit = false) {
        SpielVertrag v;
        v.spielart = spielart;
        for (std::size_t i = 0; i < re.size(); ++i) v.re[i] = partie->getPlayer(re[i]);
        for (std::size_t i = 0; i < kontra.size(); ++i) v.kontra[i] = partie->getPlayer(kontra[i]);
        // From 2 on the first Re seat is also the contract's player, so list that seat first. The
        // parties are known from the start from 3 on, unless it is a Hochzeit: spielart 2 has a
        // player but unknown parties.
        if (spielart >= 2) v.spieler = v.re[0];
        v.hochzeit = hochzeit;
        v.parteienBekannt = !hochzeit && spielart >= 3;
        spiel()->beginPlay(v);
        spiel()->getStateMachine()->switchTo(SpielStateMachine::Stechen);
        // Comes after beginPlay, so that the hands are classified with the new contract in force.
        for (int i = 0; i < 4; ++i) partie->getPlayer(i)->reclassifyHand();
    }

    // plays one card of the seat onto the trick (no legality test)
    void spiele(Farbe f, Wert w, int seat) {
        for (Karte* k : partie->getStapel(seat)->getKarten())
            if (k->farbe == f && k->wert == w) {
                partie->moveKarte(k, partie->getStapel(20));
                return;
            }
        // A missing card is recorded as a non-fatal failure, and the test goes on without the card
        // on the trick.
        ADD_FAILURE() << "seat " << seat << " lacks the card";
    }

    // decides the complete trick on the table as the trick-play state does
    Player* stichAbschliessen() {
        Stich* st = spiel()->getAktuellerStich();
        Player* w = nullptr;
        Karte* k = nullptr;
        // The number of finished tricks serves as the index of this one: 0 for the first. The
        // trick needs a winner, since w is used below without a check.
        spiel()->getStichGewinner(*st, w, k, static_cast<int>(spiel()->getStiche().size()));
        st->gewinner = w;
        st->gewinnKarte = k;
        spiel()->afterStich(w);
        // The cards go to the winner's own stack, 8 plus the seat, so seat 2 collects on stack 10.
        // The winner then becomes the current player.
        partie->moveAllKarten(partie->getStapel(20), partie->getStapel(8 + w->getSeat()));
        spiel()->setAktuellerSpieler(w);
        return w;
    }

    std::unique_ptr<Partie> partie;
};

inline void standardProfil() { resetProfilZugriff(); }

} // namespace dktest
