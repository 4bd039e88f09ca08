// The ten states a Skat deal runs through, each pacing its steps by a delay.
#pragma once
#include <array>
#include <memory>

namespace model {
inline namespace skat {

class SkatSpiel;
class SkatPartie;
class Player;

class SpielState {
public:
    SpielState(SkatSpiel* spiel, double delay) : spiel(spiel), delay(delay) {}
    virtual ~SpielState() = default;
    // called every frame by the match; acts when due
    virtual void update(double dt) = 0;

    SkatSpiel* spiel;
    bool done = false;
    bool due = false;
    double delay;
    double elapsed = 0.0;

protected:
    SkatPartie& partie() const;
    // ends a step: waits the given delay before the next one
    void warte(double naechsteDelay);
    void wechsleZu(int index);
};

class SkatSpielStateMachine {
public:
    enum Index {
        GeberBestimmen = 0,
        KartenMischen = 1,
        KartenGeben = 2,
        KartenAufnehmen = 3,
        Reizen = 4,
        SpielAnsage = 5,
        AlleWeg = 6,
        Stechen = 7,
        Aufraeumen = 8,
        SpielNeustart = 9,
        kAnzahl = 10
    };

    explicit SkatSpielStateMachine(SkatSpiel* spiel);
    ~SkatSpielStateMachine();

    void switchTo(int index);
    SpielState* current() const { return states[static_cast<size_t>(currentIndex)].get(); }
    int getCurrentIndex() const { return currentIndex; }
    SpielState* getState(int index) const;

private:
    std::array<std::unique_ptr<SpielState>, kAnzahl> states;
    int currentIndex = 0;
};

class GeberBestimmenState : public SpielState {
public:
    explicit GeberBestimmenState(SkatSpiel* spiel);
    void update(double dt) override;
};

class KartenMischenState : public SpielState {
public:
    explicit KartenMischenState(SkatSpiel* spiel);
    void update(double dt) override;

    int rundenFertig = 0;
    int extraRunden;
    bool mischungAngewendet = false;
    int bewegtInRunde = 0;
};

class KartenGebenState : public SpielState {
public:
    explicit KartenGebenState(SkatSpiel* spiel);
    void update(double dt) override;

    int gegeben = 0;
};

class KartenAufnehmenState : public SpielState {
public:
    explicit KartenAufnehmenState(SkatSpiel* spiel) : SpielState(spiel, 2.0) {}
    void update(double dt) override;
};

class ReizenState : public SpielState {
public:
    explicit ReizenState(SkatSpiel* spiel) : SpielState(spiel, 0.5) {}
    void update(double dt) override;

    int phase = 0;
    bool jemandGereizt = false;
};

class SpielAnsageState : public SpielState {
public:
    explicit SpielAnsageState(SkatSpiel* spiel) : SpielState(spiel, 0.5) {}
    void update(double dt) override;

    int phase = 0;
};

class AlleWegState : public SpielState {
public:
    explicit AlleWegState(SkatSpiel* spiel) : SpielState(spiel, 0.5) {}
    void update(double dt) override;

    bool ramschFolgt = false;
};

class StechenState : public SpielState {
public:
    explicit StechenState(SkatSpiel* spiel) : SpielState(spiel, 0.5) {}
    void update(double dt) override;

    int phase = 0;
};

// Runs at once: every card back to the deck, then the next deal.
class AufraeumenState : public SpielState {
public:
    explicit AufraeumenState(SkatSpiel* spiel) : SpielState(spiel, 2.0) {}
    void update(double dt) override;
};

// Entered on the user's request: the same deal again.
class SpielNeustartState : public SpielState {
public:
    explicit SpielNeustartState(SkatSpiel* spiel) : SpielState(spiel, 2.0) {}
    void update(double dt) override;
};

// cards of stacks 0..21 back to the deck, face down; players reset
void sammleKartenEin(SkatSpiel& spiel);

} // namespace skat
} // namespace model
