#pragma once
// One playing card: identity, the value a joker stands for, where it lies
// (pile, owner, holder, linked group), display flags and its animated place.
// Cards that belong together form a doubly linked chain (a group).

#include "D3DXMath.h"
#include "Interpolation.h"
#include "UndoObjektKiv.h"

#include <vector>

class KartenstapelKiv;
class PlayerKiv;
struct CoverShape;
namespace Velkor {
class BaseSprite;
}

// What drawing needs from outside the game: the active profile's shadow
// option and whether the language shows the German pictures.
struct CardDrawOptions {
    bool shadows = true;
    bool german = true;
};
using Velkor::D3DXVECTOR2;

struct IntRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct FloatBox {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class KarteKiv : public UndoObjektKiv {
public:
    KarteKiv(const int& rank, const int& suit, const D3DXVECTOR2& size);
    ~KarteKiv() override;

    int getId() const { return id; }
    void setId(int value) { id = value; }
    int getRank() const { return rank; }
    int getSuit() const { return suit; }
    bool isJoker() const { return rank == 13; }
    int getValue(int aceValue) const;

    // Read and written by the meld tests and the snapshot.
    int effectiveRank;
    int effectiveSuit;

    void setFaceUp(bool value, bool wholeGroup);
    void setFaceUpFlag(bool value) { faceUp = value; }
    bool isFaceUp() const { return faceUp; }
    void setMarked(bool value, bool wholeGroup);
    void setMarkedFlag(bool value) { marked = value; }
    bool isMarked() const { return marked; }
    void setOwnerId(int value, bool wholeGroup);
    void storeOwnerId(int value) { ownerId = value; }
    int getOwnerId() const { return ownerId; }
    void setValid(bool value, bool wholeGroup);
    bool isValid() const { return valid; }
    void setGroupDistance(int value, bool wholeGroup);
    int getGroupDistance() const { return groupDistance; }
    bool setVertical(bool value);
    bool isVertical() const { return vertical; }
    void setHolder(PlayerKiv* player) { holder = player; }
    PlayerKiv* getHolder() const { return holder; }
    void setStapel(KartenstapelKiv* pile) { stapel = pile; }
    KartenstapelKiv* getStapel() const { return stapel; }
    void setLayer(int value) { layer = value; }
    int getLayer() const { return layer; }
    int getGroupIndex() const { return groupIndex; }
    void setGroupIndex(int value) { groupIndex = value; }
    void setWobble(double degrees) { wobble = degrees; }
    double getWobble() const { return wobble; }

    KarteKiv* getPrevKarte() const { return prevKarte; }
    KarteKiv* getNextKarte() const { return nextKarte; }
    void setPrevKarte(KarteKiv* card);
    void setNextKarte(KarteKiv* card);
    void linkBetween(KarteKiv* prev, KarteKiv* next);
    // Links the cards into one chain in this order in one pass, ending as
    // linking them one after another ends (distances cleared; the group
    // indices too when there are two or more). Only for cards linked to no
    // card outside the list: a pile's own cards.
    static void linkChain(const std::vector<KarteKiv*>& cards);
    void unlink();
    void getGroup(std::vector<KarteKiv*>& out, int& index, const bool& backward, const bool& forward);
    void getGroupKarten(std::vector<KarteKiv*>& out);
    KarteKiv* getFirstKarte();
    KarteKiv* getLastKarte();
    bool isInGroup(KarteKiv* card);
    int countJokerInGroup();
    D3DXVECTOR2 getGroupCentre();
    void reverseGroup();

    D3DXVECTOR2 getPosition(const bool& current) const { return current ? position.current : position.end; }
    D3DXVECTOR2 getOffsetFrom(const D3DXVECTOR2& point) const { return position.current - point; }
    float getRotation(const bool& current) const { return current ? rotation.current : rotation.end; }
    float getScale(const bool& current) const { return current ? scale.current : scale.end; }
    D3DXVECTOR2 getSize() const { return size; }
    IntRect getBounds(const bool& current, bool wholeGroup);
    void setMoveTarget(const D3DXVECTOR2& target, const float& speed);
    void setRotationTarget(const float& angle, const float& speed);
    void setScaleTarget(const float& value, const float& speed);
    void layoutGroup(const bool& centred, const float& speed);
    bool isMoving() const { return position.progress < 1.0f; }
    void update(float dt);
    void storeRelativePosition();
    void restoreRelativePosition();
    // Covered fraction of the card's rotated bounding box (0..1); the pixel
    // test answers 1 or 0.
    float hitTest(const FloatBox& rect, bool pixelExact, bool wholeGroup, bool ignoreRotation);
    float getDrawOrderKey();
    // Which face pictures the hit test reads: those the table was last drawn with.
    static bool germanPictures;
    void draw(Velkor::BaseSprite& sprite, const CardDrawOptions& options);
    // The opaque inside of the picture draw shows, on the screen; empty when
    // it has none.
    CoverShape cover(const CardDrawOptions& options);
    // Drawn without what the covers hide: covers[0] is this card's own (null
    // when it has none), which hides only its shadow; covers[1..count) are
    // those of the cards drawn over it.
    void draw(Velkor::BaseSprite& sprite, const CardDrawOptions& options, const CoverShape* const* covers, size_t count);
    void onStyleChanged();

    // Meld tests on the card's group.
    int getMeldFullness(bool noJokers, bool runsLimited);
    bool canAppendGroup(KarteKiv* other, bool moreJokersAllowed, bool consecutiveJokersAllowed, int aceMode,
                        bool runsLimited);
    bool canPrependGroup(KarteKiv* other, bool moreJokersAllowed, bool consecutiveJokersAllowed, int aceMode,
                         bool runsLimited);
    bool canExchangeJoker(KarteKiv* natural, int aceMode);
    KarteKiv* exchangeJoker(KarteKiv* natural, int aceMode);
    int getMeldValue(const bool& jokerAsCard, int aceHigh, bool aceCornerLow);

    void createUndoPoint(const bool& dropRedo, const bool& store) override;

    class KartenUndoData;

private:
    FloatBox floatBounds(bool current) const;
    bool canJoinGroup(KarteKiv* other, bool append, bool moreJokersAllowed, bool consecutiveJokersAllowed,
                      int aceMode, bool runsLimited);

    double wobble = 0.0;
    KarteKiv* prevKarte = nullptr;
    KarteKiv* nextKarte = nullptr;
    Velkor::Interpolation<D3DXVECTOR2, float> position;
    Velkor::Interpolation<float, float> rotation;
    Velkor::Interpolation<float, float> scale;
    D3DXVECTOR2 size;
    int rank;
    int suit;
    int groupIndex = 0;
    int layer = 0;
    bool valid = true;
    bool faceUp = false;
    int groupDistance = 0;
    bool marked = false;
    KartenstapelKiv* stapel = nullptr;
    int ownerId = -1;
    PlayerKiv* holder = nullptr;
    int id = 0;
    bool vertical = false;
    D3DXVECTOR2 relativePosition{0.5f, 0.5f};
    bool spreading = false;
    bool linking = false;
};

class KarteKiv::KartenUndoData : public UndoDataKiv {
public:
    explicit KartenUndoData(KarteKiv* card);
    void restore() override;

private:
    KarteKiv* prevKarte;
    KarteKiv* nextKarte;
    D3DXVECTOR2 relativeTarget;
    // The size as it stood, mid-change included: taken back as it was, the
    // card is not grown by a size target its restored flight would run.
    float scaleStart;
    float scaleTarget;
    float scaleShown;
    float scaleProgress;
    float scaleRate;
    bool scaleRunning;
    float rotationTarget;
    int effectiveSuit;
    int effectiveRank;
    int groupIndex;
    bool valid;
    bool faceUp;
    bool marked;
    KartenstapelKiv* stapel;
    int ownerId;
    bool vertical;
};
