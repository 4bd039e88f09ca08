#pragma once
// The Rummy game: the table (stock, discard pile, finished melds), the deal,
// draws and discards, turn changes with the stock refilled, the round end
// with penalties, statistics and the next opener. The players' moves are the
// human and computer players'.

#include "CardCover.h"
#include "GameKiv.h"
#include "Random.h"

#include <functional>
#include <string>

// The sounds of a card move, kept as strings: a move plays its sound without
// building them anew.
inline const std::wstring SOUNDBANK = L"Soundbank";
inline const std::wstring SOUND_MOVE = L"karten_move";
inline const std::wstring SOUND_REFUSED = L"karten_fehler";

class RommePlayerKiv;
struct MousePoint;

class RommeKiv : public GameKiv {
public:
    // Makes the player of one seat; the program installs the human and the
    // computer players, tests their own.
    using PlayerFactory =
        std::function<RommePlayerKiv*(RommeKiv* game, int seat, KartenstapelKiv* pile, bool human)>;

    RommeKiv();
    ~RommeKiv() override;

    void setPlayerFactory(PlayerFactory factory) { makePlayer = std::move(factory); }

    std::vector<PlayerKiv*> createPlayers(const int& humans, const int& cpus) override;
    bool isRoundOver() override { return roundOverFlag; }
    // The last round ended with nobody going out: it had stalled (see isStalled).
    bool wasRoundCalledOff() const { return roundCalledOff; }
    void nextPlayer() override;
    KartenstapelKiv* findStapelById(const int& id) const override;
    void dealKarten() override;
    // An online client sees its own player at the bottom, the others round
    // the table in turn order.
    void arrangeSeats() override;
    // The seat of the player at `position` in the turn order (0 at the bottom).
    static int seatOfTurnPosition(size_t position, size_t count);
    void afterUpdate(float dt) override;

    void createUndoPoint(const bool& dropRedo, const bool& store) override;
    void resetUndo(const int& from) override;
    void useUndo(const int& index) override;

    // The mouse, while the game runs: offline only the first player hears
    // it, online every player (remote ones ignore it).
    void onMouseDown(const MousePoint& mouse, int button);
    void onMouseMove(const MousePoint& mouse);
    void onMouseUp(const MousePoint& mouse, int button);

    // The human players' commands: the current one's, or a given player's.
    void executeCommand(int command);
    void executeCommandFor(int command, PlayerKiv* player);

    bool drawFrom(KartenstapelKiv* pile);
    bool drawFromStock();
    bool discard(KarteKiv* card);
    bool checkTable();
    void computeTableArea();
    void onStyleChanged();
    void onDeviceReset();
    // Back to front: the pile underlays, the cards of nobody, the players' cards;
    // cards being carried wait for drawCarried.
    void draw(Velkor::BaseSprite& sprite, const CardDrawOptions& options);
    // The same draw in two parts, for a still part kept between frames:
    // prepareDraw orders the cards and, split at the lowest moving card,
    // returns how many lie below it (else all); drawStill draws the windows
    // under the hands, the piles and those cards, each leaving out only what
    // still cards hide; drawChanging the cards from there on and the players' data.
    size_t prepareDraw(const CardDrawOptions& options, bool splitAtMoving);
    void drawStill(Velkor::BaseSprite& sprite, const CardDrawOptions& options, size_t stillCards);
    void drawChanging(Velkor::BaseSprite& sprite, const CardDrawOptions& options, size_t stillCards);
    // The carried cards, drawn after the windows: a drag passes over the bars.
    void drawCarried(Velkor::BaseSprite& sprite, const CardDrawOptions& options);
    // Whether a card leaves out what the cards drawn over it hide (the same
    // picture either way); off draws every card whole.
    static bool skipHiddenCardParts;

    KartenstapelKiv* getStock() const { return stock; }
    KartenstapelKiv* getDiscardPile() const { return discardPile; }
    KartenstapelKiv* getFinishedPile() const { return finishedPile; }
    IntRect getTableArea() const override { return tableArea; }
    IntRect getDiscardBounds() const override { return discardPile ? discardPile->getBounds() : IntRect{}; }
    IntRect getStockBounds() const override { return stock ? stock->getBounds() : IntRect{}; }
    bool hasDrawn() const { return drawn; }
    bool isTableValid() const { return tableValid; }
    int getTurnUndoBase() const { return turnUndoBase; }
    int getNextOpener() const { return nextOpener; }
    // Turn changes since a card last reached the table, and the cards still
    // moving between the hands, the stock and the discard pile.
    int getIdleTurns() const { return idleTurns; }
    int getCirculatingCards() const;
    // Every moving card could have passed every player several times and
    // none reached the table: nobody can be expected to go out any more.
    bool isStalled() const;

    class RommeUndoData;

private:
    // A null winner: the round was called off as stalled, every hand counts.
    void endRound(PlayerKiv* winner);
    void destroyPiles();

    KartenstapelKiv* discardPile = nullptr;
    KartenstapelKiv* stock = nullptr;
    KartenstapelKiv* finishedPile = nullptr;
    bool drawn = false;
    IntRect tableArea;
    bool tableValid = true;
    int turnUndoBase = 0;
    bool roundOverFlag = false;
    bool roundCalledOff = false;
    // The last mouse position the application passed in: a turn change lets
    // a carried card go there.
    float lastMouseX = 0.0f, lastMouseY = 0.0f;
    int tableCardsSeen = 0;
    int idleTurns = 0;
    // The round's own draws (stock refills, the next opener), taken over from
    // the engine stream right after the deal. Online every machine dealt from
    // the host's seed and passes these draws in the same order, while the
    // engine stream also serves each screen's animations.
    Velkor::KissState roundRandom;
    PlayerFactory makePlayer;
    // The frame's cards in drawing order with their covers, kept for their storage.
    std::vector<KarteKiv*> drawSequence;
    std::vector<CoverShape> drawCovers;
    std::vector<const CoverShape*> drawCoverOrder;
    std::vector<KarteKiv*> carriedSequence;
};

class RommeKiv::RommeUndoData : public GameKiv::GameUndoData {
public:
    explicit RommeUndoData(RommeKiv* game);
    void restore() override;

private:
    bool drawn;
    IntRect tableArea;
    bool tableValid;
};

class RommePlayerKiv : public PlayerKiv {
public:
    RommePlayerKiv(RommeKiv* game, int seat, KartenstapelKiv* pile, bool human);

    void update(float dt) override;
    void takeKarte(KarteKiv* card) override;
    bool isTurnFinished(const bool& wentOut) override;
    void updateTurn(float dt) override;
    void setDran(const bool& value) override;
    void resetForRound(const bool& resetTotal) override;
    int getPenalty() override;
    bool canAct() override { return true; }
    void drawInfo(Velkor::BaseSprite& sprite, const CoverShape* const* covers, size_t count) override;
    void drawData(Velkor::BaseSprite& sprite) override;
    void saveFlags(PlayerFlags& record) const override;
    void loadFlags(const PlayerFlags& record) override;

    void createUndoPoint(const bool& dropRedo, const bool& store) override;
    void resetUndo(const int& from) override;
    void useUndo(const int& index) override;

    void setHasDrawn() { hasDrawnFlag = true; }
    bool hasDrawn() const { return hasDrawnFlag; }
    bool hasComeOut() const { return hasComeOutFlag; }
    void setHasComeOut(bool value) { hasComeOutFlag = value; }
    bool isTurnFinishedFlag() const { return turnFinished; }
    void setTurnFinished(bool value) { turnFinished = value; }
    int getTotal() const { return total; }
    void addToTotal(int points) { total += points; }
    bool isHandFaceUp() const { return handFaceUp; }
    void setHandFaceUp(bool value) { handFaceUp = value; }
    RommeKiv* getRommeGame() const { return romme; }

    // The evaluation line and the info display text, "" without their texts.
    std::wstring getAuswertungText(int roundPenalty) const;
    std::wstring getAnzeigeText() const;
    // The info display text as its plate shows it: the name cut short where the line would not fit.
    std::wstring getPlateText(const FloatRectLRTB& plate) const;

    class RommePlayerUndoData;

protected:
    std::wstring anzeigeTextWithName(const std::wstring& name) const;

    RommeKiv* romme;
    int total = 0;
    bool hasDrawnFlag = false;
    bool hasComeOutFlag = false;
    bool turnFinished = false;
    bool handFaceUp = false;
};

class RommePlayerKiv::RommePlayerUndoData : public PlayerKiv::PlayerUndoData {
public:
    explicit RommePlayerUndoData(RommePlayerKiv* player);
    void restore() override;

private:
    bool turnFinished;
    bool hasDrawn;
    bool hasComeOut;
    int total;
};

bool compareByPenalty(PlayerKiv* a, PlayerKiv* b);

