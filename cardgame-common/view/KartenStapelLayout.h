#pragma once
// The game-independent part of a card-stack view: layout parameters, the animated
// anchor, turn and size of the stack, and the placement of card i of n.
// BasicKartenStapelView adds the model stack and the card views.

#include "view/KarteViewBase.h"

#include <array>
#include <vector>

namespace view {

enum PlacementKind : int { Pile = 0, Fan = 1, Row = 2, SlotTable = 3, SlotBySeat = 4 };

class KartenStapelLayout {
public:
    // slotCount: per-position slots and jitter values (48 in Doppelkopf, 32 in Skat);
    // seatCount: seats of the by-seat kind (4 or 3).
    KartenStapelLayout(int slotCount, int seatCount);
    virtual ~KartenStapelLayout() = default;
    KartenStapelLayout(const KartenStapelLayout&) = delete;
    KartenStapelLayout& operator=(const KartenStapelLayout&) = delete;

    void applyFlugGeschwindigkeit(const FlugGeschwindigkeit& g);
    void setAnchorNow(bool landscape, const TovPoint& p) { anchor[landscape ? 0 : 1].setNow(p); }
    TovPoint anchorTarget(bool landscape) const { return anchor[landscape ? 0 : 1].target(); }
    void setRotationNow(double degrees, bool landscape) { rotation[landscape ? 0 : 1].setNow(degrees); }
    void setScaleNow(double s, bool landscape) { scale[landscape ? 0 : 1].setNow(s); }
    // Back to the default layout parameters (the drawn jitter values stay).
    void resetLayoutDefaults();
    // Draws new per-position jitter: x, y, angle per position with the C library's rand().
    void randomizeOffsets();

    // Spacing in orientation h for a model stack of cardCount cards.
    double effectiveSpacing(int h, int cardCount) const;
    // Target centre of card i of n in orientation h; ownerSeat -1 for no owner.
    TovPoint placement(int h, int i, int n, int cardCount, int ownerSeat) const;
    // Sets the targets of one card view (the model membership is the caller's test).
    void placeView(KarteViewBase& view, int i, int n, int cardCount, int ownerSeat, bool animate) const;

    int getSlotCount() const { return slotCount; }
    int getSeatCount() const { return seatCount; }

    bool sortForDraw = false;
    int placementKind = Pile;
    TovTweenPoint anchor[2];
    TovTweenValue rotation[2];
    TovTweenValue scale[2];
    double pileStep = 0.0009;
    double spacing = 0.0165;
    double fanLift = 0.0075;
    double fanDegrees = 7.0;
    double fanSpread = 0.7;
    bool messy = false;
    std::vector<TovPoint> randomOffset;
    std::vector<double> randomAngle;
    double messyOffsetScale = 1.0;
    double messyAngleScale = 1.0;
    std::vector<std::array<TovPoint, 2>> slotOffset;
    bool countDependentSpacing = false;
    double spacingFew[2] = {0.0, 0.0};
    double spacingMany[2] = {0.0, 0.0};
    int fewCount[2] = {0, 0};
    int manyCount[2] = {0, 0};

    // Advances the anchors, turns and sizes (not the card views).
    void updateTweens(double dt);

private:
    int slotCount;
    int seatCount;
};

} // namespace view
