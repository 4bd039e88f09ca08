#pragma once
// The Rummy player driven by this machine's mouse: draws, arranges its own
// loose cards, lays melds and lays off, exchanges jokers, discards, and runs
// the undo, reverse, gather and split commands.

#include "RommeKiv.h"

// Where the mouse is, in screen pixels; the application passes the engine's
// mouse position in.
struct MousePoint {
    float x = 0;
    float y = 0;
};

enum HumanCommand : int { COMMAND_UNDO = 1, COMMAND_REVERSE = 2, COMMAND_GATHER = 3, COMMAND_SPLIT = 4 };

class HumanRommePlayerKiv : public RommePlayerKiv {
public:
    HumanRommePlayerKiv(RommeKiv* game, int seat, KartenstapelKiv* pile);
    ~HumanRommePlayerKiv() override;

    sigslot::signal1<HumanRommePlayerKiv*> timeExceeded;
    sigslot::signal1<HumanRommePlayerKiv*> turnReset;

    void onMouseDown(const MousePoint& mouse, int button);
    void onMouseMove(const MousePoint& mouse);
    void onMouseUp(const MousePoint& mouse, int button);
    void executeCommand(int command);

    void takeKarte(KarteKiv* card) override;
    void updateTurn(float dt) override;
    void setDran(const bool& value) override;
    void resetForRound(const bool& resetTotal) override;
    void setHandVisibilityMode(const int& mode) override;
    bool canAct() override { return dran && !remote; }

    KarteKiv* getPickedKarte() const { return pickedKarte; }
    KarteKiv* getLastPickedKarte() const { return lastPickedKarte; }
    double getTurnTime() const { return turnTime; }
    // Opened by the chat; commands wait while it is.
    void setChatOpen(bool open) { chatOpen = open; }

private:
    bool eligible(KarteKiv* card) const;
    bool connectionAllowed(KarteKiv* target) const;
    bool tryConnect(KarteKiv* target, const MousePoint& mouse, bool link);
    // Whether a joker exchanged out of the meld for the natural card would find a meld;
    // the exchange is made and undone.
    bool exchangedJokerFindsMeld(KarteKiv* meld, KarteKiv* natural);
    void exchangeJoker(KarteKiv* target, KarteKiv* natural);
    bool layOff(KarteKiv* target, const MousePoint& mouse, bool link);
    // Sends the carried cards back with the refusal sound.
    void refuse();
    void returnCarried();
    void placeGroupOnTable(KarteKiv* card);
    // The carried group dropped on a card of the own hand pile.
    void carriedIntoHand();
    void dropFree();
    void changed(KarteKiv* card, bool wholeGroup);
    int cardListCountOfCarried() const;

    double turnTime = 0.0;
    KarteKiv* pickedKarte = nullptr;
    KarteKiv* lastPickedKarte = nullptr;
    D3DXVECTOR2 grabOffset;
    D3DXVECTOR2 returnPosition;
    // Where each card of the carried group lay when it was picked up: a
    // refused group goes back card by card, as it lay (a meld laid at another
    // screen size keeps its spacing).
    std::vector<std::pair<KarteKiv*, D3DXVECTOR2>> returnPlaces;
    bool takenFromHand = false;
    bool chatOpen = false;
};

// Whether a new group may open a meld, and the value of the player's melds so
// far when several melds may make the first one (-1 when one meld must).
bool canOpenMeld(const RommeKiv& game, KarteKiv* card, bool comeOut);
int firstMeldTotal(const RommeKiv& game, PlayerKiv* player, int aceValue, bool aceAroundCorner);
void placeRandomOnTable(RommeKiv& game, KarteKiv* card);
// Whether some meld on the table takes the single joker at one of its ends.
bool jokerFindsMeld(const RommeKiv& game, KarteKiv* joker);
