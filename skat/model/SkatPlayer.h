// One seat of a Skat match: its stacks, hand classification, declaration and
// one operation per decision the deal's states ask for.
#pragma once
#include <array>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <string>

#include "model/SkatKartenStapel.h"
#include "model/SkatRegelwerte.h"
#include "model/SpielerBasis.h"

namespace model {
inline namespace skat {

class SkatPartie;
class SkatSpiel;

class Player : public SpielerBasis {
public:
    Player(int sitz, SkatPartie* partie, const std::string& name);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    virtual void onPartieStarted() {}
    virtual void resetDecisions();
    virtual void resetForNewSpiel();
    virtual bool isComputer() const { return false; }
    virtual bool isAutomatic() const { return false; }
    virtual void prepareReizen() = 0;
    virtual void reizen(int reizIndex, bool& wait) = 0;
    virtual void antworten(int reizIndex, bool& wait) = 0;
    virtual void notifyTurn() = 0;
    virtual void skatAufnehmen(bool& wait) = 0;
    virtual void spielAnsagen(bool& wait) = 0;
    virtual void skatDruecken(bool& wait) = 0;
    virtual void playKarte(bool& wait) = 0;
    virtual void followKarte(int position, bool& wait) = 0;
    virtual bool wantsSpritze() { return false; }

    // the user's seat counts statistics and sees the evaluation headline
    bool isMensch() const { return !isComputer() && !isAutomatic(); }

    int getSitz() const { return seat; }
    SkatPartie* getPartie() const { return partie; }
    void reclassifyHand();
    bool isKarteErlaubt(const Karte* karte) const;
    bool maySpritzen() const;
    Spielwahl getSpielwahl() const;
    // matadors from the hand's jacks, then the declaration's bid-list position
    void berechneSpielwert();
    // the declaration's bid-list position with the matadors counted before
    void bewerteSpielwahl();
    // scratch classification for matador counts, reused to avoid allocations
    static KarteSortierer& matadorSortierer();
    // a 2.5-second text event with this player as sender
    void sagen(const std::string& text);

    KartenStapel hand, ausgeteilt, gewonneneStiche, geberStapel, mischStapel;
    KarteSortierer sortierer;
    int spielart = SpielartKeine;
    int stufe = StufeNormal;
    bool ouvert = false;
    std::array<int, 3> matadore{-1, -1, -1};
    int bestesSpiel = 0;
    double handStaerke = 0.0;
    double handStaerke2 = 0.0;
    bool weg = false;
    bool eigeneSpielartSortieren = false;
    int spielwertIndex = -1;
    int letzterReizIndex = -1;
    bool hatGereizt = false;
    int spritzeStufe = 0;
    bool autoSortieren = true;

protected:
    void resetDeklaration();
    // the chat line announcing this player's declared game, e.g. "Ich spiele Kreuz Hand."
    std::string ansageText() const;
    // moves every hand card onto the hand so that the views follow a new order
    void handNeuMelden();

    SkatPartie* partie;

private:
    boost::signals2::scoped_connection handVerbindung;
    boost::signals2::scoped_connection spielStartedVerbindung;
    boost::signals2::scoped_connection partieStartedVerbindung;
};

// Answers every decision from the user through the answer fields that the
// application sets after a question signal.
class HumanPlayer : public Player {
public:
    HumanPlayer(int sitz, SkatPartie* partie, const std::string& name);

    void onPartieStarted() override;
    void resetDecisions() override;
    void resetForNewSpiel() override;
    void prepareReizen() override;
    void reizen(int reizIndex, bool& wait) override;
    void antworten(int reizIndex, bool& wait) override;
    void notifyTurn() override;
    void skatAufnehmen(bool& wait) override;
    void spielAnsagen(bool& wait) override;
    void skatDruecken(bool& wait) override;
    void playKarte(bool& wait) override;
    void followKarte(int position, bool& wait) override;

    void onSpielerWechsel();
    void clearAnswers();
    // accepted only in trick play, on this player's turn, for an allowed card
    bool selectKarte(Karte* karte);
    // refused (false, nothing stored) for two equal cards or a card this
    // player neither holds nor has already laid as a push choice
    bool setDrueckKarten(Karte* erste, Karte* zweite);
    bool drueckKartenGelegt() const;

    Karte* gewaehlteKarte = nullptr;
    Karte* drueckKarte1 = nullptr;
    Karte* drueckKarte2 = nullptr;
    bool drueckKarte1Gelegt = false;
    bool drueckKarte2Gelegt = false;
    bool karteGewaehlt = false;
    bool gefragt = false;
    bool beantwortet = false;
    bool antwortJa = false;
    bool skatNehmen = false;
    bool skatGenommen = false;
    bool skatEntschieden = false;
    bool drueckenBestaetigt = false;
    bool ansageGewaehlt = false;
    bool ansageBestaetigt = false;

    boost::signals2::signal<void(HumanPlayer&, int)> reizFrage;
    boost::signals2::signal<void(HumanPlayer&, int)> haltenFrage;
    boost::signals2::signal<void(HumanPlayer&)> amZug;

private:
    void verbindeMitSpiel();
    void frageBeantworten(int reizIndex, bool& wait, bool halten);
    void spieleGewaehlteKarte(bool& wait);

    boost::signals2::scoped_connection spielerWechselVerbindung;
};

} // namespace skat
} // namespace model
