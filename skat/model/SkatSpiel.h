// One Skat deal: seats, bidding position, declared game, tricks, Ramsch,
// Bock and Spritze, and the rule questions of the deal.
#pragma once
#include <array>
#include <boost/signals2/signal.hpp>
#include <memory>
#include <vector>

#include "model/SkatKartenStapel.h"
#include "model/SkatRegelwerte.h"

namespace model {
inline namespace skat {

class Player;
class SkatPartie;
class SkatSpielStateMachine;

// Cards stand in the order played, so karten[0] decides what must be followed. Slots from anzahl
// on are null, and gewinner stays null until the full trick has been evaluated.
struct Stich {
    std::array<Karte*, 3> karten{};
    int anzahl = 0;
    Player* gewinner = nullptr;

    bool istVoll() const { return anzahl == 3; }
    Karte* erste() const { return anzahl > 0 ? karten[0] : nullptr; }
};

// Not copyable, because its states hold a raw pointer back to this object.
class SkatSpiel {
public:
    static constexpr int kStichZahl = 10;
    static constexpr int kMaxSpritzen = 4;

    explicit SkatSpiel(SkatPartie* partie);
    ~SkatSpiel();
    SkatSpiel(const SkatSpiel&) = delete;
    SkatSpiel& operator=(const SkatSpiel&) = delete;

    void setGeber(int sitz);
    Player* getSager() const;
    // Not const, as the first call may work out and cache the parties; in Ramsch it returns null.
    Player* getAlleinspieler();
    Player* getGegenspieler(int i);
    Player* getPartner(Player* spieler);
    bool isGegenspieler(Player* spieler);
    KartenStapel* getGegenspielerStichStapel(Player* gegenspieler, Player* partner);
    const Stich* getAktuellerStich() const;
    const Stich* getLetzterStich() const;
    const std::vector<Stich>& getStiche() const { return stiche; }
    void onKarteGespielt(Karte* karte);
    void setAktuellerSpieler(Player* spieler);
    void announceSpiel(Player* alleinspieler);
    bool isTrumpf(const Karte* karte) const;
    bool hatTrumpf(const KarteSortierer& hand) const;
    bool isKarteErlaubt(const Karte* karte, const KarteSortierer& hand, const Stich* stich) const;
    Player* getStichGewinner(const Stich& stich) const;
    // writes the winner into the last trick record
    void setStichGewinner(Player* gewinner);
    void startRamsch();
    bool isBockSpiel() const { return bock; }
    bool canPlayerSpritzen(Player* spieler);
    bool spritzen(Player* spieler);
    // the three active seats in bidding order
    Player* getSpielerAnPosition(int position) const;
    int anzahlWeg() const;

    SkatPartie* getPartie() const { return partie; }
    SkatSpielStateMachine& getStateMachine() { return *stateMachine; }
    const SkatSpielStateMachine& getStateMachine() const { return *stateMachine; }
    int getStateIndex() const;

    // Seat numbers at the table, -1 until setGeber has run; aussetzerIndex stays -1 unless four
    // players take part.
    int geberIndex = -1;
    int vorhandIndex = -1, mittelhandIndex = -1, hinterhandIndex = -1;
    int aussetzerIndex = -1;
    Player* geber = nullptr;
    Player* vorhand = nullptr;
    Player* mittelhand = nullptr;
    Player* hinterhand = nullptr;
    Player* aussetzer = nullptr;
    // Index into reizwertListe(), not the bid value itself.
    int reizIndex = 0;
    Player* aktuellerSpieler = nullptr;
    // Position 0 to 2 in bidding order, not a seat number; it must match aktuellerSpieler.
    int aktuellerIndex = 0;
    int spielart = SpielartKeine;
    int stufe = StufeNormal;
    bool ouvert = false;
    bool angesagt = false;
    bool ramsch = false;
    bool bock = false;
    // The deal's score row and statistics are written: playing it again would count it twice.
    bool ergebnisErfasst = false;
    // Even means the opponents may raise next, odd the declarer.
    int spritzenAnzahl = 0;

    boost::signals2::signal<void(Player*)> geberBestimmt;
    // Carries the previous and the next player; setAktuellerSpieler passes the new player as both.
    boost::signals2::signal<void(Player*, Player*)> spielerWechsel;
    // Carries the declarer, or null when Ramsch is played.
    boost::signals2::signal<void(Player*)> spielAngesagt;

private:
    void bestimmeParteien();

    SkatPartie* partie;
    // Valid only once parteienBestimmt is set; read it through getAlleinspieler, which fills it on
    // demand.
    Player* alleinspieler = nullptr;
    std::array<Player*, 2> gegenspieler{};
    bool parteienBestimmt = false;
    // The last entry is the trick in progress or the one just completed.
    std::vector<Stich> stiche;
    // Declared last, so the states are destroyed before the deal data they point to.
    std::unique_ptr<SkatSpielStateMachine> stateMachine;
};

} // namespace skat
} // namespace model
