// The abstract seat of a Doppelkopf match.
#pragma once
#include "model/KartenStapel.h"
#include "model/SpielerBasis.h"
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <string>
#include <vector>

namespace TovEngine { class TovSoundManager; }

namespace model {

class Partie;
class Spiel;

// Holds a seat's cards, decisions and speech, while the pure virtual methods leave the answers to
// subclasses. partie and soundManager are plain pointers that the seat does not delete, and either
// may be null. Copying is ruled out because the connected lambdas capture this.
class Player : public SpielerBasis {
public:
    Player(int seat, Partie* partie, bool male, TovEngine::TovSoundManager* soundManager, std::string name);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // decisions, one per question of the deal; see the waiting convention of the states
    virtual void scheduleRefresh() {}
    virtual void resetDecisions();
    virtual void resetForNewSpiel();
    virtual bool isHuman() const = 0;
    virtual bool isComputer() const = 0;
    virtual bool isAutomatic() const = 0;
    virtual void beginVorbehaltPhase() = 0;
    virtual void chooseSpielart(bool& waiting) = 0;
    virtual void announceGesundOderVorbehalt(bool& waiting, double speed) = 0;
    virtual void announceVorbehaltArt(bool& waiting, double speed) = 0;
    virtual void announceSpielart(bool& waiting, double speed) = 0;
    virtual void answerPflichtsoloAbfrage(bool& waiting, int& declined, double speed) = 0;
    virtual void answerLustsoloAbfrage(bool& waiting, int& declined, double speed) = 0;
    virtual void answerHochzeitAbfrage(bool& waiting, int& declined, double speed) = 0;
    virtual void answerEinmischenAbfrage(bool& waiting) = 0;
    virtual void askSchweineAnsagenVorbehalt(bool& waiting) = 0;
    virtual bool askSchweinAnsagen(bool& waiting) = 0;
    // The spielart decides which cards are trumps, so the hand is sorted anew; an override that
    // skips this leaves isKarteErlaubt working with an outdated sorting.
    virtual void onSpielartFestgelegt() { reclassifyHand(); }
    virtual void onParteienGeklaert() { reclassifyHand(); }
    virtual void playKarte(bool& waiting) = 0;
    virtual void followKarte(int position, bool& waiting) = 0;

    void reclassifyHand();
    int countKreuzDamen() const;
    bool isVorbehaltAntwortErlaubt(int option) const;
    bool isSoloSofortErlaubt() const;
    bool mayEinmischen() const;
    // With onlyOne set, onlySpielart alone is rated; otherwise onlySpielart is ignored.
    void evaluateSolos(int& bestSpielart, double& bestScore, bool onlyOne, int onlySpielart) const;
    bool isKarteErlaubt(const Karte* karte) const;
    bool canAnsagen(int partei) const;
    bool canAbsagen(int stufe) const;
    void announceReKontra(int partei);
    void announceAbsage(int stufe);
    void checkSchweineInHand();

    // speech: bubble text through the match's game-event signal, keywords through the sound manager
    void saySchwein();
    void announceSchweine(int wahl);
    void saySpielart(double speed);
    void say(const std::string& key, bool flag, double speed);
    void sayComposite(const std::string& separator, bool flag, const std::string& keys, double speed);
    void speakKey(const std::string& soundKey);
    void speakSequence(const std::vector<std::string>& soundKeys);
    void onSoundFinished(const std::string& soundName);
    // "SOUND_X" -> "SOUND_X_M" / "_W" (+ "_ENG")
    std::string fullSoundName(const std::string& soundKey) const;
    // the time of the last keyword shared by all seats (tests reset it)
    static void resetSpeechThrottle();

    Partie* getPartie() const { return partie; }
    Spiel* getSpiel() const;
    KartenStapel& getHand() { return hand; }
    const KartenStapel& getHand() const { return hand; }
    int getHandGroesse() const { return static_cast<int>(hand.size()); }
    const KarteSortierer& getSortierung() const { return sortierung; }
    bool isMale() const { return male; }

    bool male;
    Partie* partie;
    KartenStapel hand, ausgeteilt, stiche, geberStapel, mischStapel;
    // Filled by reclassifyHand and handed to the Spiel by isKarteErlaubt. It falls behind if the
    // hand changes without hand.changed firing.
    KarteSortierer sortierung;
    bool sortOnPickup = true;
    // Back to 0 whenever the decisions are cleared; saySpielart has words for 4 to 21.
    int spielart = 0;
    int vorbehalt = 0;
    int vorbehaltArt = 0;
    bool vorgefuehrt = false;
    bool soloSofort = false;
    int schweineWahl = 0;
    // While false, states 3 to 5 sort the hand as a normal game whatever spielart holds.
    // clearDecisions leaves it alone; resetForNewSpiel sets it back.
    bool spielartGewaehlt = false;
    double leichtsinnigkeitThreshold = 1.0;
    double leichtsinnigkeitSpread = 0.0;
    bool hatSchweine = false;
    bool hatSuperschweine = false;
    // 0 after a reset, then 1 for Kontra or 2 for Re once an announcement settles it.
    int partei = 0;
    // 0 for none, then 1 to 4 for KEINE90, KEINE60, KEINE30 and SCHWARZ.
    int absage = 0;

    TovEngine::TovSoundManager* soundManager;
    // Holds keys still without the voice suffix, whereas currentSpeech holds the full sound name,
    // since finish reports are compared with that.
    std::vector<std::string> speechQueue;
    std::string currentSpeech;

    boost::signals2::signal<void(Player&)> angesagt;
    boost::signals2::signal<void(Player&)> karteGespielt;

protected:
    void clearDecisions();
    // Declared last so that it is destroyed first, before the hand and the strings that the
    // connected lambdas use.
    std::vector<boost::signals2::scoped_connection> verbindungen;
};

} // namespace model
