// The user's seat: every decision becomes a question signal and waits for the answer.
#pragma once
#include "model/Player.h"

namespace model {

// A question's state lives in two flag arrays and its signal in a third array, all indexed by
// Frage. The user interface listens to frageSignal, stores the answer in the fields or setters,
// and marks it with setAnswered where the setter has not done so.
class HumanPlayer : public Player {
public:
    // The values are array indexes, so they must run from 0 without gaps and FRAGEN_ANZAHL must
    // stay last.
    enum Frage {
        SpielartWahlFrage = 0,
        GesundOderVorbehaltFrage,
        VorbehaltArtFrage,
        SpielartAnsageFrage,
        PflichtsoloFrage,
        LustsoloFrage,
        HochzeitFrage,
        EinmischenFrage,
        SchweineVorbehaltFrage,
        SchweinFrage,
        FRAGEN_ANZAHL
    };

    HumanPlayer(int seat, Partie* partie, bool male, TovEngine::TovSoundManager* soundManager, std::string name);
    ~HumanPlayer() override;

    void scheduleRefresh() override;
    void resetDecisions() override;
    void resetForNewSpiel() override;
    bool isHuman() const override { return true; }
    bool isComputer() const override { return false; }
    bool isAutomatic() const override { return false; }
    void beginVorbehaltPhase() override;
    void chooseSpielart(bool& waiting) override;
    void announceGesundOderVorbehalt(bool& waiting, double speed) override;
    void announceVorbehaltArt(bool& waiting, double speed) override;
    void announceSpielart(bool& waiting, double speed) override;
    void answerPflichtsoloAbfrage(bool& waiting, int& declined, double speed) override;
    void answerLustsoloAbfrage(bool& waiting, int& declined, double speed) override;
    void answerHochzeitAbfrage(bool& waiting, int& declined, double speed) override;
    void answerEinmischenAbfrage(bool& waiting) override;
    void askSchweineAnsagenVorbehalt(bool& waiting) override;
    bool askSchweinAnsagen(bool& waiting) override;
    void playKarte(bool& waiting) override;
    void followKarte(int position, bool& waiting) override;

    // Kind 3 also sets the game type to 2, which answerHochzeitAbfrage reads as a yes.
    void setVorbehaltArtAntwort(int art);
    // The argument means "no": false accepts and fills in kind and game type, true just marks the
    // question answered. The next two setters work the same way.
    void setPflichtsoloAntwort(bool nein);
    void setLustsoloAntwort(bool nein);
    void setHochzeitAntwort(bool nein);
    void chooseKarte(Karte* karte);
    void releaseLock() { karteGesperrt = false; }

    // the other answers are written directly
    void setAnswered(Frage f, bool v = true) { beantwortet[f] = v; }
    bool isAsked(Frage f) const { return gefragt[f]; }
    bool isAnswered(Frage f) const { return beantwortet[f]; }

    // Not owned; null means that playKarte keeps waiting.
    Karte* gewaehlteKarte = nullptr;
    // Outlives gewaehlteKarte: it stays set after the card is played, until the player changes or
    // a new deal resets it.
    bool karteGesperrt = false;
    bool gefragt[FRAGEN_ANZAHL] = {};
    bool beantwortet[FRAGEN_ANZAHL] = {};
    // Must be written before SchweinFrage is marked answered, since askSchweinAnsagen returns it
    // on the next poll.
    bool schweinJa = false;

    boost::signals2::signal<void(HumanPlayer&)> frageSignal[FRAGEN_ANZAHL];

private:
    // the question protocol; returns true when the operation may act on the answer
    // (sets 'gesprochen' true when the question was asked first, false when answered before)
    bool protokoll(Frage f, bool& waiting, bool& gesprochen);
    void connectReleaseLock();
    void clearFlags();
    boost::signals2::scoped_connection lockConnection;
};

} // namespace model
