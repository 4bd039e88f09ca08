/*
 * Works out where card i of n lies in a stack and sends card views there. placement computes one
 * centre per orientation from anchor, kind and spacing; placeView makes tween targets of it and
 * adds the fan's turn and the jitter. Jitter belongs to the index in the stack and is drawn in the
 * constructor, so a messy stack keeps its look from layout to layout until randomizeOffsets runs
 * again.
 */
#include "view/KartenStapelLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace view {

namespace {
constexpr double kDeg = M_PI / 180.0;
}

// The vectors take their size from the parameter because slotCount is declared after them and is
// not yet set at that point.
KartenStapelLayout::KartenStapelLayout(int slots, int seats)
    : randomOffset(std::max(slots, 0)), randomAngle(std::max(slots, 0)), slotOffset(std::max(slots, 0)),
      slotCount(std::max(slots, 0)), seatCount(seats) {
    for (int h = 0; h < 2; ++h) {
        anchor[h].setNow({-0.5, -0.5});
        rotation[h].setNow(0.0);
        scale[h].setNow(1.0);
    }
    randomizeOffsets();
}

void KartenStapelLayout::applyFlugGeschwindigkeit(const FlugGeschwindigkeit& g) {
    for (int h = 0; h < 2; ++h) {
        anchor[h].setSpeed(g.position);
        rotation[h].setSpeed(g.rotation);
        scale[h].setSpeed(g.scale);
    }
}

// These values repeat the member initialisers in the header, so change both together. Anchor,
// rotation and scale are left as they are.
void KartenStapelLayout::resetLayoutDefaults() {
    sortForDraw = false;
    placementKind = Pile;
    pileStep = 0.0009;
    spacing = 0.0165;
    fanLift = 0.0075;
    fanDegrees = 7.0;
    fanSpread = 0.7;
    messy = false;
    messyOffsetScale = 1.0;
    messyAngleScale = 1.0;
    for (auto& o : slotOffset)
        o = {TovPoint(0, 0), TovPoint(0, 0)};
    countDependentSpacing = false;
    for (int h = 0; h < 2; ++h) {
        spacingFew[h] = spacingMany[h] = 0.0;
        fewCount[h] = manyCount[h] = 0;
    }
}

void KartenStapelLayout::randomizeOffsets() {
    for (int i = 0; i < slotCount; ++i) {
        // Offsets run from -25 to 24 steps, that is -0.075 to 0.072, and the angle below from -15
        // to 14 degrees.
        const double x = (std::rand() % 50 - 25) * 0.003;
        const double y = (std::rand() % 50 - 25) * 0.003;
        randomOffset[i] = {x, y};
        randomAngle[i] = std::rand() % 30 - 15;
    }
}

// With fewCount 4 at 0.06 and manyCount 10 at 0.03, six cards get 10 * 0.03 / 6 = 0.05, while five
// would get the same 0.06 as four.
double KartenStapelLayout::effectiveSpacing(int h, int c) const {
    if (!countDependentSpacing)
        return spacing;
    if (c <= fewCount[h])
        return spacingFew[h];
    if (c >= manyCount[h])
        return spacingMany[h];
    // in between the row keeps the length it has at manyCount cards
    return std::max(std::min(spacingFew[h], manyCount[h] * spacingMany[h] / c), spacingMany[h]);
}

TovPoint KartenStapelLayout::placement(int h, int i, int n, int cardCount, int ownerSeat) const {
    const TovPoint a = anchor[h].target();
    const double s = effectiveSpacing(h, cardCount);
    // Distance from the middle of the stack in cards: -2, -1, 0, 1, 2 for five cards and -1.5 to
    // 1.5 for four, which centres fan and row on the anchor.
    const double m = i + 0.5 - n / 2.0;
    const double r = rotation[h].value() * kDeg;
    const double k = scale[h].value();
    switch (placementKind) {
    case Pile: {
        // Without rotation v is -45 degrees, so each further card lies a little towards smaller x
        // and smaller y, by equal amounts.
        const double v = (rotation[h].value() - 45.0) * kDeg;
        const double b = i * pileStep * k;
        return {a.x - b * std::cos(v), a.y + b * std::sin(v)};
    }
    case Fan: {
        // q is 0 in the middle and grows outwards, which bends the row into an arc: for n = 5 and
        // m = 2 the angle is 72 degrees and q about 0.69. The test of n avoids a division by zero.
        const double q = n > 0 ? 1.0 - std::cos(m / (n / 2.0) * M_PI / 2.0) : 0.0;
        const double along = m * s * fanSpread * k;
        const double lift = fanLift * std::fabs(m) * k;
        return {a.x + along * std::cos(r) - lift * q * std::sin(r), a.y + along * std::sin(r) + lift * q * std::cos(r)};
    }
    case Row:
        return {a.x + m * s * k * std::cos(r), a.y + m * s * k * std::sin(r)};
    case SlotTable:
        if (i >= 0 && i < slotCount)
            return a + slotOffset[i][h];
        return a;
    case SlotBySeat:
        // Covers cards without an owner (-1), and seats beyond the slot table, since seatCount is
        // not limited to slotCount.
        if (ownerSeat >= 0 && ownerSeat < seatCount && ownerSeat < slotCount)
            return a + slotOffset[ownerSeat][h];
        return a;
    default:
        return a;
    }
}

void KartenStapelLayout::placeView(KarteViewBase& view, int i, int n, int cardCount, int ownerSeat,
                                   bool animate) const {
    for (int h = 0; h < 2; ++h) {
        if (animate)
            view.position[h].animateTo(anchor[h].target()); // provisional, replaced below
        view.rotation[h].animateTo(rotation[h].target());
        view.scale[h].animateTo(scale[h].target());
    }
    for (int h = 0; h < 2; ++h) {
        const TovPoint p = placement(h, i, n, cardCount, ownerSeat);
        // Replaces the plain turn set above: five cards at 7 degrees are turned by -14, -7, 0, 7
        // and 14 against the stack.
        if (placementKind == Fan)
            view.rotation[h].animateTo(rotation[h].target() + fanDegrees * (i + 0.5 - n / 2.0));
        if (animate)
            view.position[h].animateTo(p);
    }
    // Has to follow the loops above, because it adds to the targets they have just set. Indices
    // beyond the slots get no jitter.
    if (messy && i >= 0 && i < slotCount) {
        for (int h = 0; h < 2; ++h) {
            if (animate)
                view.position[h].animateTo(view.position[h].target() + randomOffset[i] * messyOffsetScale);
            view.rotation[h].animateTo(view.rotation[h].target() + randomAngle[i] * messyAngleScale);
        }
    }
}

void KartenStapelLayout::updateTweens(double dt) {
    for (int h = 0; h < 2; ++h) {
        anchor[h].update(dt);
        rotation[h].update(dt);
        scale[h].update(dt);
    }
}

} // namespace view
