// One Doppelkopf deal: dealer, contract, tricks, announcements, Schweine, special points.
#pragma once
#include "model/Karte.h"
#include "model/Spielart.h"
#include <array>
#include <boost/signals2/signal.hpp>
#include <memory>
#include <string>
#include <vector>

namespace model {

class Partie;
class Player;
class RegelOptionen;
class KarteSortierer;
class SpielStateMachine;

// Plain value that describes the contract. The player pointers are borrowed, and unused party
// slots stay null, so code that walks re or kontra has to skip null entries. The evaluation takes
// spielart 0 as no contract yet and does nothing for it.
struct SpielVertrag {
    int spielart = 0;
    Player* spieler = nullptr;  // declarer: soloist or Hochzeit player
    // Three slots per party, because a lone player faces three opponents: a solo fills re[0] and
    // all of kontra, a normal deal usually two of each.
    std::array<Player*, 3> re{};
    std::array<Player*, 3> kontra{};
    bool vorgefuehrt = false;  // compulsory solo forced now
    bool pflichtSolo = false;
    bool hochzeit = false;
    bool still = false;
    // Stays false for a silent solo, where the other three have not been told that they play
    // together.
    bool parteienBekannt = false;

    // Assigning a fresh value resets every field to its initializer, so a field added later is
    // covered without a change here.
    void clear() { *this = SpielVertrag(); }
    bool isRe(const Player* p) const;
    bool isKontra(const Player* p) const;
};

class Stich {
public:
    std::vector<Karte*> karten;
    Player* gewinner = nullptr;
    Karte* gewinnKarte = nullptr;

    // An index past the end gives null, so callers can probe cards not yet played.
    Karte* getKarte(unsigned i) const { return i < karten.size() ? karten[i] : nullptr; }
    int getAugen() const;
    // Tests for exactly four cards, one from each seat.
    bool isVoll() const { return karten.size() == 4; }
    std::size_t size() const { return karten.size(); }
};

class Spiel {
public:
    explicit Spiel(Partie* partie);
    // Has to be defined where SpielStateMachine is a complete type, because the unique_ptr below
    // deletes it and this header only declares the class.
    ~Spiel();
    // Not copyable: the deal owns its state machine, and the signals belong to this one object.
    Spiel(const Spiel&) = delete;
    Spiel& operator=(const Spiel&) = delete;

    Partie* getPartie() const { return partie; }
    const SpielVertrag& getVertrag() const { return vertrag; }
    int getSpielart() const { return vertrag.spielart; }
    bool isGestartet() const { return gestartet; }
    bool isSolo() const;
    Stich* getAktuellerStich();
    const Stich* getAktuellerStich() const;
    const Stich* getLetzterVollerStich() const;
    bool isRePartei(const Player* p) const;
    const std::vector<Stich>& getStiche() const { return stiche; }
    std::vector<Stich>& getStiche() { return stiche; }
    Player* getAktuellerSpieler() const { return aktuellerSpieler; }
    int getAktuellerSpielerIndex() const { return aktuellerSpielerIndex; }
    void setAktuellerSpieler(Player* p);
    int getErsterAusspielerIndex() const { return ersterAusspielerIndex; }
    int getGeberIndex() const { return geberIndex; }
    Player* getGeber() const { return geber; }
    void setGeber(int index, Player* p);
    SpielStateMachine* getStateMachine() const { return zustandsMaschine.get(); }
    const RegelOptionen& getRegeln() const;
    // number of tricks of a deal: 10 without nines, else 12
    int getStichAnzahl() const;

    void beginPlay(const SpielVertrag& v);
    void onKarteGespielt(Karte* k);
    bool isKarteErlaubt(const Karte* k, const KarteSortierer& sortierung, const Stich* stich) const;
    void afterStich(Player* gewinner);

    // card strength under the deal's game type, rules, Schweine and Superschweine
    int getKartenStaerke(const Karte* k) const;
    bool isTrumpf(const Karte* k) const;
    bool isDulle(const Karte* k) const;
    // trickNummer: 1-based number of this trick in the deal
    void getStichGewinner(const Stich& stich, Player*& gewinner, Karte*& gewinnKarte, int stichNummer) const;
    // empty without a match; language from the match unless given
    std::string getSpielartText(int spielart, bool spracheGegeben = false, int sprache = 0) const;

    void setSchweineOwner(Player* p);
    void onSchweinGespielt(Karte* k);
    void setSchweinBeimAusspielen(Player* p, Karte* k);
    void checkSuperschweine();

    bool canAnsage(Player* p, int art, bool& istErwiderung, bool nurAnsage) const;
    void ansage(Player* p, int art);
    bool canAbsage(Player* p, int stufe, bool& parteiAufdecken, bool& mitAnsage) const;
    void absage(Player* p, int stufe);
    void checkAlteGespielt();
    bool isReErwidert(int stufe) const;
    bool isKontraErwidert(int stufe) const;
    int getSonderpunkte(int art, bool fuerRe) const;
    // The evaluation calls this once Kontra has won, before it reads the special points, so that
    // kind 0 is part of the sum.
    void setKontraSonderpunkt0(int wert);

    bool isEingemischt() const { return eingemischt; }
    // Works in one direction; no setter here takes the mark back.
    void setEingemischt() { eingemischt = true; }

    // fields (read by the players, the search and the views)
    int geberIndex = 0;
    Player* geber = nullptr;
    SpielVertrag vertrag;
    bool gestartet = false;
    Partie* partie;
    std::vector<Stich> stiche;
    Player* aktuellerSpieler = nullptr;
    int aktuellerSpielerIndex = 0;
    int ersterAusspielerIndex = 0;
    bool hochzeitGeklaert = false;
    int klaerungsStich = 0;
    // The two announcements use different codes: the evaluation takes Re as announced at 2 and
    // Kontra at 1.
    int reAnsage = 0;
    int kontraAnsage = 0;
    // Highest level called, from 0 for none to 4 for schwarz. The evaluation counts the lower
    // levels as called too.
    int reAbsage = 0;
    int kontraAbsage = 0;
    int reAbsageKarten[5] = {};
    int kontraAbsageKarten[5] = {};
    bool reErwidert[5] = {};
    bool kontraErwidert[5] = {};
    // First index is the kind of special point, 0 to 10.
    int sonderpunkte[11][2] = {};
    // While both entries are null, no Schwein has been recorded; the trick state checks this
    // before it asks about a diamond ace.
    Karte* schweine[2] = {nullptr, nullptr};
    Karte* superschweine[2] = {nullptr, nullptr};
    Player* schweineBesitzer = nullptr;
    Player* superschweineBesitzer = nullptr;
    bool schweinGespielt = false;
    bool superschweineMoeglich = true;
    bool eingemischt = false;
    std::unique_ptr<SpielStateMachine> zustandsMaschine;

    boost::signals2::signal<void(Player*)> geberBestimmt;
    boost::signals2::signal<void()> spielBegonnen;
    boost::signals2::signal<void()> parteienGeaendert;
    // The trick state fires this with the trick winner in both arguments when the winner is to
    // lead next.
    boost::signals2::signal<void(Player*, Player*)> spielerGewechselt;

private:
    int handGroesse(const Player* p) const;
    void alleNeuKlassifizieren();
};

} // namespace model
