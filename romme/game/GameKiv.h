#pragma once
// The general part of a turn-based card game: the game owns the players and
// the cards, holds the rules, knows whose turn it is, updates everything once
// per frame and tells the application through signals when a round is over
// and when undo points are made, used or cut back.

#include "GameParams.h"
#include "KarteKiv.h"
#include "KartenstapelKiv.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class PlayerHudKiv;
class PlayerKiv;
class ProfilKiv;

class GameKiv : public UndoObjektKiv {
public:
    GameKiv();
    ~GameKiv() override;

    sigslot::signal2<GameKiv&, std::vector<PlayerKiv*>> roundOver;
    sigslot::signal1<GameKiv&> undoCreated;
    sigslot::signal2<GameKiv&, const int&> undoUsed;
    sigslot::signal2<GameKiv&, const int&> undoReset;
    sigslot::signal3<GameKiv&, const std::wstring&, const std::wstring&> soundPlayed;
    // A player's turn begins: the stock is refilled, nothing is drawn yet.
    sigslot::signal1<GameKiv&> turnStarted;

    virtual std::vector<PlayerKiv*> createPlayers(const int& humans, const int& cpus) = 0;
    virtual void clearRoundStarted() { roundStarted = false; }
    virtual void setRoundStarted() { roundStarted = true; }
    virtual void newRound(const bool& newGame);
    virtual bool isRoundOver() = 0;
    virtual void nextPlayer();
    virtual KarteKiv* findKarteById(const int& id) const;
    virtual KartenstapelKiv* findStapelById(const int& id) const;
    virtual void dealKarten();
    virtual void arrangeSeats() {}
    virtual void afterUpdate(float dt) { (void)dt; }
    virtual IntRect getTableArea() const { return {}; }
    virtual IntRect getDiscardBounds() const { return {}; }
    virtual IntRect getStockBounds() const { return {}; }

    void createUndoPoint(const bool& dropRedo, const bool& store) override;

    void update(float dt);
    // Lays the free groups on the table out in three rows (or, with the
    // active profile's automatic layout off, only keeps them inside).
    void arrangeHandKarten();
    void keepGroupsInTable();
    // The user's loose cards in the own hand area stay in sight: on the
    // screen, above the button bar, none more than half under another group.
    void keepLooseHandCardsInSight();
    // Moves the loose groups left of loose[index] that its box, starting at
    // `left`, would cover, left just clear of it, and theirs in turn.
    void makeRoomLeftOf(const std::vector<KarteKiv*>& loose, size_t index, float left, float speed);
    void playSound(const std::wstring& bank, const std::wstring& name);
    // While the in-game menu shows: the horizontal bar at the bottom, its undo
    // button only while the current player can act.
    void placeButtonBar();
    // Online: the first network player that is not remote; offline none.
    PlayerKiv* findLocalNetPlayer() const;

    bool setGameParams(const GameParams& params);
    GameParams getGameParams() const { return rules; }
    const GameParams& gameParams() const { return rules; }
    void setRunning(bool value) { running = value; }
    bool isRunning() const { return running; }
    bool isRoundStarted() const { return roundStarted; }

    PlayerKiv* getCurrentPlayer() const;
    int getCurrentIndex() const { return current; }
    PlayerKiv* getFirstPlayer() const { return players.empty() ? nullptr : players.front(); }
    int getPlayerCount() const { return static_cast<int>(players.size()); }
    PlayerKiv* getPlayer(int index) const;
    PlayerKiv* findPlayerById(int id) const;
    std::vector<KarteKiv*> getKarten() const { return karten; }
    const std::vector<KarteKiv*>& karteList() const { return karten; }
    std::vector<KarteKiv*> getDrawOrderKarten() const { return drawOrder; }
    // The list itself, for reading between two updates without a copy.
    const std::vector<KarteKiv*>& drawOrderList() const { return drawOrder; }
    bool hasOpenerIndex() const { return nextOpener != 0; }
    int getRoundNumber() const { return roundNumber; }
    void setOnline(bool value) { online = value; }
    bool isOnline() const { return online; }
    void setHost(bool value) { host = value; }
    bool isHost() const { return host; }
    void clearChangedKarten() { changedKarten.clear(); }
    std::vector<KarteKiv*>* getChangedKarten() { return &changedKarten; }
    void setRearrange() { rearrange = true; }
    bool needsRearrange() const { return rearrange; }

    class GameUndoData;

protected:
    void releasePlayers();
    void releaseKarten();

    bool rearrange = true;
    GameParams rules;
    bool roundStarted = false;
    bool running = false;
    std::vector<PlayerKiv*> players;
    int current = 0;
    int nextOpener = -1;
    std::vector<KarteKiv*> karten;
    std::vector<KarteKiv*> drawOrder;
    std::vector<KarteKiv*> changedKarten;
    bool online = false;
    bool host = false;
    int roundNumber = -1;

private:
    struct TableGroup {
        KarteKiv* first;
        float width;
        float centreX;
        float centreY;
        bool pointed;
    };
    void collectFreeGroups();
    float groupBounds(KarteKiv* first, FloatBox& box);
    std::vector<KarteKiv*> scratchLoose;
    std::vector<std::pair<size_t, float>> scratchPushers; // group index, its new left edge

    // Scratch lists kept between ticks so a tick allocates nothing.
    std::vector<std::pair<float, int>> drawKeys;
    std::vector<TableGroup> freeGroups;
    std::vector<TableGroup> rows[3];
    std::vector<TableGroup> setAside;
    std::vector<KarteKiv*> scratchGroup;
};

class GameKiv::GameUndoData : public UndoDataKiv {
public:
    explicit GameUndoData(GameKiv* game);
    void restore() override;

private:
    GameParams rules;
    std::vector<PlayerKiv*> players;
    int current;
    std::vector<KarteKiv*> karten;
    std::vector<KarteKiv*> drawOrder;
};

// Appends the card, or its whole group, skipping cards already listed; a
// client's local player on another's turn lists only its own cards.
void addKartenToList(std::vector<KarteKiv*>& list, KarteKiv* card, bool wholeGroup, PlayerKiv* player,
                     GameKiv* game);
void eraseKartenFromList(std::vector<KarteKiv*>& list, KarteKiv* card, bool wholeGroup);

// hasDrawn, hasComeOut, turnFinished as the player-data packet carries them.
struct PlayerFlags {
    uint8_t hasDrawn = 0;
    uint8_t hasComeOut = 0;
    uint8_t turnFinished = 0;
};

struct FloatRectLRTB {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool contains(float x, float y) const;
};

class PlayerKiv : public UndoObjektKiv {
public:
    PlayerKiv(GameKiv* game, int seat, KartenstapelKiv* handPile, bool human);
    ~PlayerKiv() override;

    sigslot::signal1<PlayerKiv&> playerChanged;

    virtual void update(float dt);
    virtual void takeKarte(KarteKiv* card);
    virtual bool isTurnFinished(const bool& wentOut) = 0;
    virtual void updateTurn(float dt) = 0;
    virtual void setDran(const bool& value) { dran = value; }
    // Under the cards: what the covers (the cards drawn later) hide need not be drawn.
    virtual void drawInfo(Velkor::BaseSprite& sprite, const CoverShape* const* covers, size_t count) {
        (void)sprite, (void)covers, (void)count;
    }
    virtual void drawData(Velkor::BaseSprite& sprite) { (void)sprite; }
    virtual void layout(const float& speed);
    virtual void resetForRound(const bool& resetTotal) = 0;
    virtual bool isHuman() const { return human; }
    virtual void setHandVisibilityMode(const int& mode) { handVisibilityMode = mode; }
    virtual int getPenalty() = 0;
    virtual void collectKarten();
    virtual bool canAct() = 0;
    virtual void removeKarte(KarteKiv* card);
    // The turn flags an online game sends to the other machines.
    virtual void saveFlags(PlayerFlags& record) const { (void)record; }
    virtual void loadFlags(const PlayerFlags& record) { (void)record; }
    void onStyleChanged() { layout(1.0f); }
    void onDeviceReset() { layout(0.0f); }

    int getSeat() const { return seat; }
    void setSeat(int value);
    bool isDran() const { return dran; }
    bool isNetPlayer() const { return netPlayer; }
    void setNetPlayer(bool value) { netPlayer = value; }
    bool isRemote() const { return remote; }
    void setRemote(bool value) { remote = value; }
    const std::string& getPeerId() const { return peerId; }
    void setPeerId(const std::string& value) { peerId = value; }
    const FloatRectLRTB& getHandRect() const { return handRect; }
    const FloatRectLRTB& getDataRect() const { return dataRect; }
    const FloatRectLRTB& getNetDataRect() const { return netDataRect; }
    bool isInDataRect(float x, float y) const { return !netPlayer && dataRect.contains(x, y); }
    bool isInUndoButton(float x, float y) const { return undoRect.contains(x, y); }
    const FloatRectLRTB& getUndoRect() const { return undoRect; }
    PlayerHudKiv* getHud() const { return hud.get(); }
    int getPlayerId() const { return playerId; }
    void setNumber(int number);
    void setProfil(ProfilKiv* profile);
    ProfilKiv* getProfil() const { return profil; }
    KartenstapelKiv* getHandPile() const { return handPile; }
    std::vector<KarteKiv*> getKarten() const { return karten; }
    int getKartenCount() const { return static_cast<int>(karten.size()); }
    // Shown at the large scale on this machine.
    bool isShownLarge() const;

    class PlayerUndoData;

protected:
    bool dran = false;
    std::vector<KarteKiv*> karten;
    int seat;
    FloatRectLRTB handRect, dataRect, netDataRect, undoRect;
    KartenstapelKiv* handPile;
    ProfilKiv* profil = nullptr;
    bool netPlayer = false;
    bool remote = false;
    bool human;
    std::vector<KarteKiv*>* changedKarten;
    int playerId;
    int handVisibilityMode = 0;
    GameKiv* game;
    std::string peerId;
    std::unique_ptr<PlayerHudKiv> hud;
};

class PlayerKiv::PlayerUndoData : public UndoDataKiv {
public:
    explicit PlayerUndoData(PlayerKiv* player);
    void restore() override;

private:
    bool dran;
    std::vector<KarteKiv*> karten;
    KartenstapelKiv* handPile;
};
