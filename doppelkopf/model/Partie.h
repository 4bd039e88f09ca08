// One Doppelkopf match: four seats, the cards and stacks, the current deal, dealers,
// shuffles, compulsory solos, score table and chat.
#pragma once
#include "model/GameEvent.h"
#include "model/KartenNamen.h"
#include "model/KartenStapel.h"
#include "model/PunkteTabelle.h"
#include <array>
#include <cstdint>
#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TovEngine {
class TovSoundManager;
class TovLocalization;
}

namespace model {

class Player;
class Spiel;
class SimpleChat;
class SimpleSpielAuswertung;
struct SpielstandDaten;

class Partie {
public:
    // builds the seat of a given kind (0 computer, 1 human); replaceable, e.g. for scripted seats
    using SpielerFabrik = std::function<Player*(int seat, int seatKind, Partie* partie, bool male,
                                                TovEngine::TovSoundManager* sm, const std::string& name)>;
    static SpielerFabrik& spielerFabrik();
    // seed of a new match's random generator (time, clock and process id mixed); replaceable
    static std::function<uint32_t()>& zufallsSeed();
    static Player* standardSpieler(int seat, int seatKind, Partie* partie, bool male,
                                   TovEngine::TovSoundManager* sm, const std::string& name);

    Partie(TovEngine::TovSoundManager* soundManager, const SpielstandDaten* spielstand = nullptr,
           bool neuStart = false);
    ~Partie();
    Partie(const Partie&) = delete;
    Partie& operator=(const Partie&) = delete;

    KartenStapel* getStapel(int index) const;
    Player* getPlayer(int seat) const;
    Player* findHandOwner(const KartenStapel* stapel) const;
    void moveKarte(Karte* k, KartenStapel* ziel);
    void moveAllKarten(KartenStapel* von, KartenStapel* nach);
    void update(double dt);
    void startSpiel(bool wiederholen);
    void onSpielEnde();
    void mischeStapel(KartenStapel& stapel);
    void setKartenMischungen(const std::vector<KartenMischung>& liste);
    std::vector<KartenMischung> copyKartenMischungen() const { return kartenMischungen; }
    void setErsterGeber(int seat);
    int countPflichtSoloGespielt() const;
    bool isPflichtSoloGespielt(int seat) const;
    void setPflichtSoloGespielt(int seat, bool v);
    bool isVorfuehrungFaellig() const;
    Player* getVorfuehrPlayer() const;

    Spiel* getSpiel() const { return spiel.get(); }
    SimpleChat* getChat() const { return chat.get(); }
    GameEventSignal& getGameEventSignal() { return *gameEvent; }
    PunkteTabelle& getPunkteTabelle() { return punkteTabelle; }
    const std::vector<Karte*>& getAlleKarten() const { return alleKarten; }
    bool isBeendet() const { return !spiel && rundenGespielt >= runden; }
    int getRunden() const { return runden; }
    int getRundenGespielt() const { return rundenGespielt; }
    int getSpieleGesamt() const { return spieleGesamt; }
    int getSpieleGespielt() const { return spieleGespielt; }
    int getErsterGeber() const { return ersterGeber; }
    int getNaechsterGeber() const { return naechsterGeber; }
    void setNaechsterGeber(int seat) { naechsterGeber = ((seat % 4) + 4) % 4; }
    bool isErsterGeberGewaehlt() const { return ersterGeberGewaehlt; }
    TovEngine::TovSoundManager* getSoundManager() const { return soundManager; }
    const SpielstandDaten* getSpielstand() const { return spielstand; }
    const std::array<bool, 4>& getPflichtSoloGespielt() const { return pflichtSoloGespielt; }

    // texts through the localisation (empty without one)
    void setLocalization(const TovEngine::TovLocalization* loc) { localisation = loc; }
    const TovEngine::TovLocalization* getLocalization() const { return localisation; }
    std::string text(const std::string& key) const;
    std::string textIn(const std::string& key, int sprache) const;
    // A seat's name in the shown language (empty for none).
    std::string spielerName(const Player* player) const;
    int getSprache() const;
    // sender-less message of the table itself
    void statusNachricht(const std::string& text);

    void setAuswertungBestaetigt(bool b) { auswertungBestaetigt = b; }
    bool isAuswertungBestaetigt() const { return auswertungBestaetigt; }

    boost::signals2::signal<void(Karte*, KartenStapel*, KartenStapel*)> karteBewegt;
    // True while the screen holds the match (a tour shows a moment of it): a long
    // frame's catch-up steps stop at once, so that moment stays on the table.
    std::function<bool()> angehalten;
    boost::signals2::signal<void()> erstesSpielErstellt;
    boost::signals2::signal<void()> naechstesSpielErstellt;
    boost::signals2::signal<void(const SimpleSpielAuswertung&)> auswertung;
    boost::signals2::signal<void()> gemischt;
    boost::signals2::signal<void()> kartenAufgenommen;

private:
    void neuesSpiel();

    std::array<Player*, 4> players{};
    int runden = 6;
    int rundenGespielt = 0;
    int spieleGesamt = 24;
    int spieleGespielt = 0;
    int ersterGeber = 0;
    bool ersterGeberGewaehlt = false;
    int naechsterGeber = 0;
    int naechsterGeberBeiSpielstart = 0;
    KartenStapel stich{20}, eingemischt{21}, deck{22};
    std::vector<Karte*> alleKarten;
    std::unique_ptr<Spiel> spiel;
    std::unique_ptr<GameEventSignal> gameEvent;
    std::unique_ptr<SimpleChat> chat;
    const TovEngine::TovLocalization* localisation = nullptr;
    bool auswertungBestaetigt = false;
    // The deal on the table has its row in the score table; a repeat takes it back.
    bool spielGewertet = false;
    // The deal of this number is in the statistics; a repeat of it is not counted again.
    bool spielInStatistik = false;
    PunkteTabelle punkteTabelle;
    std::vector<KartenMischung> kartenMischungen;
    const SpielstandDaten* spielstand = nullptr;
    std::array<bool, 4> pflichtSoloGespielt{};
    std::array<bool, 4> pflichtSoloGespieltBeiSpielstart{};
    TovEngine::TovSoundManager* soundManager;
};

} // namespace model
