#pragma once
// An ordered pile of cards at a place on the screen (stock, discard pile,
// finished melds, a hand). Its cards form one chain from bottom to top; each
// gets a slot: a regular stacking step plus a little random jitter and tilt.

#include "KarteKiv.h"
#include "Random.h"

#include <vector>

class KartenstapelKiv : public UndoObjektKiv {
public:
    KartenstapelKiv(const D3DXVECTOR2& position, const D3DXVECTOR2& cardSize);
    ~KartenstapelKiv() override;

    int getId() const { return id; }
    void setId(int value) { id = value; }

    void addKarte(KarteKiv* card);
    // As addKarte for each card in order; loose cards into an empty pile
    // are linked in one pass instead of one walk of the pile per card.
    void addKarten(const std::vector<KarteKiv*>& cards);
    void removeKarte(KarteKiv* card);
    void removeTopKarte();
    KarteKiv* getTopKarte() const { return karten.empty() ? nullptr : karten.back(); }
    std::vector<KarteKiv*> getKarten() const { return karten; }
    const std::vector<KarteKiv*>& karteList() const { return karten; }
    // Room for that many cards, so adding them later allocates nothing.
    void reserve(size_t count);
    int size() const { return static_cast<int>(karten.size()); }

    // Draws from the engine stream, or from `random` when given.
    void shuffle(const int& count, Velkor::KissState* random = nullptr);

    void layoutKarten(const float& speed);
    D3DXVECTOR2 getSlotOffset(KarteKiv* card) const;
    // How far a card at that scale reaches left or right of the pile's
    // position in its first slot, tilt and jitter included.
    float firstSlotReach(float cardScale) const;
    float getSlotRotation(KarteKiv* card) const;

    void setSpread(const D3DXVECTOR2& direction, const D3DXVECTOR2& jitterAmplitude, const float& rotationAmplitude);
    void setDirection(const D3DXVECTOR2& direction);
    void setMoveTarget(const D3DXVECTOR2& target, const float& speed);
    void setScaleTarget(const float& value, const float& speed);
    D3DXVECTOR2 getPosition(const bool& current) const { return current ? position.current : position.end; }
    float getScale(const bool& current) const { return current ? scale.current : scale.end; }

    void setTopFaceUp(const bool& value);
    void setAllFaceUp(const bool& value) { allFaceUp = value; }
    void refreshFaceUp();

    void startWobble();
    double getWobbleAngle() const { return wobbleAngle; }
    bool isWobbling() const { return wobbleActive; }
    void update(const float& dt);

    IntRect getBounds() const;
    float hitTest(const FloatBox& rect, bool pixelExact) const;
    void onStyleChanged();
    void draw(Velkor::BaseSprite& sprite);

    void createUndoPoint(const bool& dropRedo, const bool& store) override;

    class KartenstapelUndoData;

private:
    void drawJitter(D3DXVECTOR2& jitterValue);
    // Takes the card in at the top with its jitter and turn, links aside.
    void pushCard(KarteKiv* card);
    int indexOf(const KarteKiv* card) const;
    // The pile's cards form the one chain bottom to top, linked to nothing else.
    bool isPlainChain() const;
    D3DXVECTOR2 slotOffsetAt(size_t index) const;
    float slotRotationAt(size_t index) const;

    bool wobbleActive = false;
    double wobbleTime = 0.0;
    double wobbleDuration = 1.0;
    double wobbleAngle = 0.0;
    std::vector<KarteKiv*> karten;
    std::vector<D3DXVECTOR2> jitter;
    std::vector<float> rotationFactors;
    Velkor::Interpolation<D3DXVECTOR2, float> position;
    Velkor::Interpolation<float, float> scale;
    D3DXVECTOR2 direction{0.0f, 0.25f};
    D3DXVECTOR2 jitterAmplitude{4.0f, 4.0f};
    float rotationAmplitude = 5.0f;
    D3DXVECTOR2 cardSize;
    bool topFaceUp = false;
    bool allFaceUp = false;
    int id = 0;
};

class KartenstapelKiv::KartenstapelUndoData : public UndoDataKiv {
public:
    explicit KartenstapelUndoData(KartenstapelKiv* pile);
    void restore() override;

private:
    std::vector<KarteKiv*> karten;
    std::vector<D3DXVECTOR2> jitter;
    std::vector<float> rotationFactors;
    D3DXVECTOR2 positionTarget;
    [[maybe_unused]] float scaleTarget; // kept with the snapshot, not restored
    bool topFaceUp;
    bool allFaceUp;
};
