// The deal's state machine: nine phases stepped from the frame update.
#pragma once
#include <string>

namespace model {

// Only pointers to Spiel and Player are used in this header, so forward declarations are enough
// and their headers need not be included here.
class Spiel;
class Player;

class SpielState {
public:
    explicit SpielState(Spiel* spiel);
    // Virtual because the machine holds its phases as SpielState pointers, and deleting a derived
    // phase through such a pointer needs it. It does not delete spiel, so the Spiel must outlive
    // its states.
    virtual ~SpielState() = default;

    // Has a base version, so only phases with settings of their own override it: shuffling,
    // dealing and picking up.
    virtual void applySettings();
    virtual void update(double dt) = 0;
    void tick(double dt);

    Spiel* spiel;
    bool done = false;
    bool due = false;
    double delay = 0.0;
    double elapsed = 0.0;
    double speedFactor = 1.0;
    bool active = false;

protected:
    // the usual tail of a step: due cleared, elapsed 0, delay set
    void nachSchritt(double naechsteVerzoegerung);
    void statusNachricht(const std::string& text) const;
};

class SpielStateMachine {
public:
    // The values double as positions in states[], so reordering them changes which phase getState
    // and switchTo reach by number.
    enum Index {
        GeberBestimmen = 0,
        KartenMischen = 1,
        KartenGeben = 2,
        KartenAufnehmen = 3,
        VorbehalteNennen = 4,
        Einmischen = 5,
        Stechen = 6,
        Aufraeumen = 7,
        SpielNeustart = 8,
    };
    // Must equal the number of Index entries: it sizes states[] and is the upper bound in
    // getState.
    static constexpr int ANZAHL = 9;

    explicit SpielStateMachine(Spiel* spiel);
    ~SpielStateMachine();
    // A copy would hold the same raw state pointers as the original, so copying is ruled out.
    SpielStateMachine(const SpielStateMachine&) = delete;
    SpielStateMachine& operator=(const SpielStateMachine&) = delete;

    void switchTo(int index);
    SpielState* getCurrentState() const { return current; }
    int getCurrentIndex() const { return currentIndex; }
    // An index such as -1 or 9 gives nullptr instead of reading past the array. A valid index also
    // gives nullptr while its slot is unfilled, so callers have to check either way.
    SpielState* getState(int index) const { return (index >= 0 && index < ANZAHL) ? states[index] : nullptr; }

private:
    SpielState* states[ANZAHL] = {};
    SpielState* current = nullptr;
    // Starts at 0, which is also GeberBestimmen, while current is still null. Test current, not
    // the index, to learn whether a phase has been entered.
    int currentIndex = 0;
};

class GeberBestimmenState : public SpielState {
public:
    explicit GeberBestimmenState(Spiel* s);
    void update(double dt) override;
};

class KartenMischenState : public SpielState {
public:
    explicit KartenMischenState(Spiel* s);
    void applySettings() override;
    void update(double dt) override;
    int durchgaenge = 0;
    int extraDurchgaenge = 0;
    int gezaehlt = 0;
    bool gemischt = false;
    bool skip = false;
    int kartenProSchritt = 12;
};

class KartenGebenState : public SpielState {
public:
    explicit KartenGebenState(Spiel* s);
    void applySettings() override;
    void update(double dt) override;
    int gegeben = 0;
    bool skip = false;
    int kartenProSchritt = 1;
    bool ohneNeunen = false;
};

class KartenAufnehmenState : public SpielState {
public:
    explicit KartenAufnehmenState(Spiel* s);
    void applySettings() override;
    void update(double dt) override;
    bool skip = false;
    int aufnahmenProSchritt = 1;
};

class VorbehalteNennenState : public SpielState {
public:
    explicit VorbehalteNennenState(Spiel* s);
    void update(double dt) override;

    int subState = 0;
    int antworten = 0;
    int pflichtsoloGefragt = 0;
    int lustsoloGefragt = 0;
    int hochzeitGefragt = 0;
    // Null until a player is set, as is vorgefuehrterSpieler, so check both before use.
    Player* vorbehaltSpieler = nullptr;
    bool artFragen = false;
    Player* vorgefuehrterSpieler = nullptr;

private:
    Player* reihe(int i) const;  // P0..P3 from the seat after the dealer
    void schritt();
    // Four bool parameters stand side by side, so swapped arguments compile without complaint;
    // check their order at each call.
    void vertragVon(Player* p, int spielart, bool pflicht, bool hochzeit, bool bekannt, bool vorgefuehrt);
    void normalspielOderStill();
};

class EinmischenState : public SpielState {
public:
    explicit EinmischenState(Spiel* s);
    void update(double dt) override;
    int phase = 0;
};

class StechenState : public SpielState {
public:
    explicit StechenState(Spiel* s);
    void update(double dt) override;
    int subState = 0;
    int naechsterSubState = 1;
};

class AufraeumenState : public SpielState {
public:
    explicit AufraeumenState(Spiel* s);
    void update(double dt) override;
};

class SpielNeustartState : public SpielState {
public:
    explicit SpielNeustartState(Spiel* s);
    void update(double dt) override;
};

} // namespace model
