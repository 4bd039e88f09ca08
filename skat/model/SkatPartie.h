// One Skat match: seats, the 32 cards and every stack, the current deal, the
// game counters, Ramsch and Bock games, stored shuffles, score table and chat.
#pragma once
#include <array>
#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/GameEvent.h"
#include "model/PunkteTabelle.h"
#include "model/SkatKartenMischung.h"
#include "model/SkatKartenStapel.h"

namespace TovEngine { class TovLocalization; }
namespace profile { class SkatSpielstand; }

namespace model {

class SimpleChat;

inline namespace skat {

class Player;
class SkatSpiel;
class SimpleSpielAuswertung;

class SkatPartie {
public:
    static constexpr int kAnzahlStapel = 23;
    static constexpr int kStichStapel = 20;
    static constexpr int kSkatStapel = 21;
    static constexpr int kDeckStapel = 22;

    // builds the player of a seat kind (0 computer, 1 human); replaceable
    using SpielerFabrik = std::function<Player*(int sitz, int seatKind, SkatPartie* partie, const std::string& name)>;
    static SpielerFabrik& spielerFabrik();
    static Player* standardSpieler(int sitz, int seatKind, SkatPartie* partie, const std::string& name);
    // every seat a computer player: headless matches
    static Player* computerSpieler(int sitz, int seatKind, SkatPartie* partie, const std::string& name);
    // seed of a new match's random generator; replaceable for reproducible matches
    static std::function<uint32_t()>& zufallsSeed();

    explicit SkatPartie(const profile::SkatSpielstand* spielstand = nullptr);
    ~SkatPartie();
    SkatPartie(const SkatPartie&) = delete;
    SkatPartie& operator=(const SkatPartie&) = delete;

    KartenStapel* getStapel(int index) const;
    void moveKarte(Karte* karte, KartenStapel* ziel);
    void moveAllKarten(KartenStapel* von, KartenStapel* nach);
    Player* findHandOwner(const KartenStapel* stapel) const;
    void update(double dt);
    void startSpiel(bool wiederholen);
    void endOfSpiel();
    void addRamschRunde(const SimpleSpielAuswertung& auswertung);
    void addBockRunde(const SimpleSpielAuswertung& auswertung);
    void applyKartenMischung(KartenStapel& stapel);
    void setKartenMischungen(const std::vector<KartenMischung>& liste);
    std::vector<KartenMischung> copyKartenMischungen() const { return kartenMischungen; }

    Player* getPlayer(int sitz) const;
    SkatSpiel* getSpiel() const { return spiel.get(); }
    SimpleChat* getChat() const { return chat.get(); }
    GameEventSignal& getGameEventSignal() { return *gameEventSignal; }
    PunkteTabelle& getPunkteTabelle() { return punkteTabelle; }
    const PunkteTabelle& getPunkteTabelle() const { return punkteTabelle; }
    const std::vector<Karte*>& getAlleKarten() const { return alleKarten; }
    KartenStapel& getSkat() { return skatStapel; }
    KartenStapel& getDeck() { return kartenStapel; }
    KartenStapel& getStich() { return stich; }
    bool isBeendet() const { return !spiel && runde >= static_cast<unsigned>(maxRunden); }

    // texts in the current language; the key itself without a localisation
    void setLocalization(const TovEngine::TovLocalization* loc) { localization = loc; }
    const TovEngine::TovLocalization* getLocalization() const { return localization; }
    std::string text(const std::string& key) const;
    // a format text with exactly one integer conversion; a bad text from the
    // data gives a log line and a built-in text
    std::string textMitZahl(const std::string& key, int zahl) const;
    // a sender-less 2.5-second text event
    void statusNachricht(const std::string& text);

    int maxRunden = 12;
    unsigned runde = 0;
    int anzahlSpiele = 36;
    unsigned anzSpieleGespielt = 0;
    bool dreiSpieler = true;
    unsigned anzahlSpieler = 3;
    int ersterGeberIndex = 0;
    int ramschSpieleZuSpielen = 0;
    int bockSpieleZuSpielen = 0;
    bool auswertungBestaetigt = false;
    bool ramschRundenAktiv = false;
    bool bockRundenAktiv = false;
    bool spritzenAktiv = false;
    int gesicherteRamschSpiele = 0;
    int gesicherteBockSpiele = 0;

    boost::signals2::signal<void(Karte*, KartenStapel*, KartenStapel*)> karteMoved;
    boost::signals2::signal<void()> partieStarted;
    boost::signals2::signal<void()> spielStarted;
    boost::signals2::signal<void(const SimpleSpielAuswertung&)> auswertungReady;
    boost::signals2::signal<void()> gemischt;

private:
    void createPlayers(const profile::SkatSpielstand* spielstand);
    void startFirstSpiel();
    void neuesSpiel();
    bool spritzeErfolgreich(const SimpleSpielAuswertung& a) const;
    bool grandHand() const;
    static bool unentschieden(const SimpleSpielAuswertung& a);

    std::array<Player*, 4> players{};
    KartenStapel skatStapel{kSkatStapel};
    KartenStapel kartenStapel{kDeckStapel};
    KartenStapel stich{kStichStapel};
    std::vector<Karte*> alleKarten;
    std::unique_ptr<SkatSpiel> spiel;
    std::unique_ptr<GameEventSignal> gameEventSignal;
    std::unique_ptr<SimpleChat> chat;
    const TovEngine::TovLocalization* localization = nullptr;
    PunkteTabelle punkteTabelle{3};
    std::vector<KartenMischung> kartenMischungen;
};

} // namespace skat
} // namespace model
