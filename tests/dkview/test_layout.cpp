// Placement of cards per stack layout, flights to the targets and re-ordering,
// exercised on a minimal card model.

#include "FakeKarten.h"

#include <cmath>
#include <gtest/gtest.h>

using fake::Modell;
using view::TovPoint;

namespace {

constexpr double kEps = 1e-9;
const TovPoint kAnchorLand{0.5, 0.8};
const TovPoint kAnchorPort{0.4, 0.9};

struct StapelFixture {
    explicit StapelFixture(int n) : tisch(64), stapel(0), view(&stapel, &tisch) {
        for (int i = 0; i < n; ++i)
            fake::move(tisch.karten[i], stapel);
        view.syncKarten();
        view.setAnchorNow(true, kAnchorLand);
        view.setAnchorNow(false, kAnchorPort);
    }
    void settle() {
        for (int f = 0; f < 2000; ++f)
            tisch.updateAll(1.0 / 60.0);
    }
    fake::Tisch tisch;
    fake::Stapel stapel;
    fake::StapelView view;
};

} // namespace

TEST(TovTweenPoint, MovesAlongTheLineAndArrivesOnce) {
    TovEngine::TovTweenPoint p;
    EXPECT_EQ(p.value(), TovPoint(0, 0));
    p.setSpeed(5.0);
    int arrived = 0;
    p.arrived.connect([&] { ++arrived; });
    p.animateTo({3, 4});
    p.update(0.5);
    EXPECT_NEAR(p.value().x, 1.5, kEps);
    EXPECT_NEAR(p.value().y, 2.0, kEps);
    p.update(0.5);
    EXPECT_EQ(p.value(), TovPoint(3, 4));
    EXPECT_FALSE(p.isMoving());
    EXPECT_EQ(arrived, 1);
    p.animateTo({3, 4}); // present target: no movement, no signal
    p.update(1.0);
    EXPECT_EQ(arrived, 1);
}

// Every layout kind in both orientations: the card targets follow the stack's
// anchor, turn and size per orientation.
TEST(KartenStapelView, PlacesCardsPerKindInBothOrientations) {
    struct Case {
        const char* name;
        int kind;
        double rotLand, rotPort, scaleLand;
        int n, i;
        // expected offset from the anchor and card angle, landscape then portrait
        TovPoint offLand, offPort;
        double angleLand, anglePort;
    };
    const double s = 0.0165, step = 0.0009, c45 = std::cos(M_PI / 4);
    const Case cases[] = {
        // row along the stack direction; portrait turned by 90 degrees runs downwards
        {"row", view::Row, 0, 90, 2, 4, 3, {1.5 * s * 2, 0}, {0, 1.5 * s}, 0, 90},
        {"row single card on anchor", view::Row, 30, -30, 1, 1, 0, {0, 0}, {0, 0}, 30, -30},
        {"fan single card on anchor", view::Fan, 180, 0, 1, 1, 0, {0, 0}, {0, 0}, 180, 0},
        // each card of a pile a little further up and left at rotation 0
        {"pile", view::Pile, 0, 90, 1, 3, 2, {-2 * step * c45, -2 * step * c45}, {-2 * step * c45, 2 * step * c45},
         0, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StapelFixture f(c.n);
        f.view.placementKind = c.kind;
        f.view.setRotationNow(c.rotLand, true);
        f.view.setRotationNow(c.rotPort, false);
        f.view.setScaleNow(c.scaleLand, true);
        f.view.layoutKarten(nullptr, true);
        const fake::KarteView& v = f.tisch.view(c.i);
        EXPECT_NEAR(v.positionTarget(true).x, kAnchorLand.x + c.offLand.x, kEps);
        EXPECT_NEAR(v.positionTarget(true).y, kAnchorLand.y + c.offLand.y, kEps);
        EXPECT_NEAR(v.positionTarget(false).x, kAnchorPort.x + c.offPort.x, kEps);
        EXPECT_NEAR(v.positionTarget(false).y, kAnchorPort.y + c.offPort.y, kEps);
        EXPECT_NEAR(v.rotation[0].target(), c.angleLand, kEps);
        EXPECT_NEAR(v.rotation[1].target(), c.anglePort, kEps);
        EXPECT_NEAR(v.scale[0].target(), c.scaleLand, kEps);
        EXPECT_NEAR(v.scale[1].target(), 1.0, kEps);
    }
}

TEST(KartenStapelView, FanOfTwelveDropsAndTurnsTheOuterCards) {
    StapelFixture f(12);
    f.view.placementKind = view::Fan;
    f.view.layoutKarten(nullptr, true);
    const double drop = 0.0075 * 5.5 * (1 - std::cos(5.5 / 6 * M_PI / 2));
    for (bool land : {true, false}) {
        const TovPoint a = land ? kAnchorLand : kAnchorPort;
        EXPECT_NEAR(f.tisch.view(0).positionTarget(land).y, a.y + drop, kEps);
        EXPECT_NEAR(f.tisch.view(11).positionTarget(land).y, a.y + drop, kEps);
        EXPECT_NEAR(f.tisch.view(0).positionTarget(land).x, a.x - 5.5 * 0.0165 * 0.7, kEps);
        // the middle cards sit highest
        EXPECT_LT(f.tisch.view(5).positionTarget(land).y, f.tisch.view(1).positionTarget(land).y);
    }
    EXPECT_NEAR(f.tisch.view(0).rotation[0].target(), -38.5, kEps);
    EXPECT_NEAR(f.tisch.view(11).rotation[1].target(), 38.5, kEps);
    // laying out twice gives the same targets
    f.view.layoutKarten(nullptr, true);
    EXPECT_NEAR(f.tisch.view(11).rotation[1].target(), 38.5, kEps);
}

TEST(KartenStapelView, SlotKindsFallBackToTheAnchor) {
    StapelFixture f(0);
    f.view.slotOffset[2] = {TovPoint(0.1, 0.0), TovPoint(0.0, 0.2)};
    f.view.slotOffset[47] = {TovPoint(0.3, 0.0), TovPoint(0.0, 0.3)};
    f.view.placementKind = view::SlotTable;
    EXPECT_EQ(f.view.placement(0, 47, 49, 49, -1), kAnchorLand + TovPoint(0.3, 0.0));
    EXPECT_EQ(f.view.placement(0, 48, 49, 49, -1), kAnchorLand);
    f.view.placementKind = view::SlotBySeat;
    EXPECT_EQ(f.view.placement(1, 0, 1, 1, 2), kAnchorPort + TovPoint(0.0, 0.2));
    EXPECT_EQ(f.view.placement(1, 0, 1, 1, -1), kAnchorPort);
    EXPECT_EQ(f.view.placement(1, 0, 1, 1, 4), kAnchorPort);
    // three seats (the Skat table) put seat 3 on the anchor
    view::KartenStapelLayout drei(32, 3);
    drei.placementKind = view::SlotBySeat;
    drei.slotOffset[3] = {TovPoint(1, 1), TovPoint(1, 1)};
    EXPECT_EQ(drei.placement(0, 0, 1, 1, 3), drei.anchorTarget(true));
    EXPECT_EQ(drei.randomOffset.size(), 32u);
}

TEST(KartenStapelView, CountDependentSpacingKeepsTheRowLength) {
    view::KartenStapelLayout l(48, 4);
    l.countDependentSpacing = true;
    l.fewCount[0] = 4;
    l.manyCount[0] = 12;
    l.spacingFew[0] = 0.09;
    l.spacingMany[0] = 0.03;
    const struct {
        int count;
        double spacing;
    } cases[] = {{2, 0.09}, {4, 0.09}, {8, 0.045}, {10, 0.036}, {12, 0.03}, {20, 0.03}};
    for (auto c : cases)
        EXPECT_NEAR(l.effectiveSpacing(0, c.count), c.spacing, kEps) << c.count;
    l.countDependentSpacing = false;
    EXPECT_EQ(l.effectiveSpacing(0, 8), l.spacing);
}

// Cards dealt one by one from a pile into a fan fly to their final places, whatever
// their progress when a later move re-targets them.
TEST(KartenStapelView, DealtCardsFlyToTheirFinalPlaces) {
    for (int option : {0, 1, 3}) {
        SCOPED_TRACE(option);
        fake::Modell::option = option;
        fake::Tisch tisch(12);
        fake::Stapel deck(22), hand(0);
        fake::StapelView deckView(&deck, &tisch), handView(&hand, &tisch);
        deckView.setAnchorNow(true, {0.5, 0.3});
        deckView.setAnchorNow(false, {0.5, 0.3});
        handView.placementKind = view::Fan;
        handView.setAnchorNow(true, kAnchorLand);
        handView.setAnchorNow(false, kAnchorPort);
        for (auto& k : tisch.karten)
            fake::move(k, deck);
        deckView.syncKarten();
        deckView.layoutKarten(nullptr, true);
        for (int i = 11; i >= 0; --i) {
            fake::move(tisch.karten[i], hand);
            for (auto* v : {&deckView, &handView}) {
                v->syncKarten();
                v->layoutKarten(nullptr, true);
            }
            tisch.updateAll(1.0 / 60.0);
        }
        int frames = 0;
        while (frames < 2000 && std::any_of(tisch.views.begin(), tisch.views.end(),
                                            [](auto& v) { return v->isMoving(); })) {
            tisch.updateAll(1.0 / 60.0);
            ++frames;
        }
        if (option == 3)
            EXPECT_EQ(frames, 0); // "instant" ends every flight in its own frame
        for (int pos = 0; pos < 12; ++pos) {
            fake::Karte* k = hand.karten[pos];
            const fake::KarteView& v = tisch.view(k->id);
            for (int h = 0; h < 2; ++h) {
                const TovPoint want = handView.placement(h, pos, 12, 12, -1);
                EXPECT_NEAR(v.position[h].value().x, want.x, kEps);
                EXPECT_NEAR(v.position[h].value().y, want.y, kEps);
                EXPECT_NEAR(v.rotation[h].value(), 7.0 * (pos + 0.5 - 6), 1e-6);
            }
        }
    }
    fake::Modell::option = 1;
}

// A re-ordered hand is laid out in the model's order when sorted for drawing; the
// dragged card leaves a gap; neighbours are found around a point.
TEST(KartenStapelView, ReorderingExclusionAndNeighbours) {
    StapelFixture f(5);
    f.view.placementKind = view::Row;
    f.view.sortForDraw = true;
    f.view.layoutKarten(nullptr, true);
    f.settle();
    const double x0 = f.tisch.view(0).getPosition(true).x;

    std::reverse(f.stapel.karten.begin(), f.stapel.karten.end()); // the model re-sorts
    f.view.layoutKarten(nullptr, true); // drawn in the live order before any sync
    f.settle();
    EXPECT_NEAR(f.tisch.view(4).getPosition(true).x, x0, kEps);
    EXPECT_GT(f.tisch.view(0).getPosition(true).x, f.tisch.view(1).getPosition(true).x);

    // without the draw sort the synced copy holds until the next sync
    f.view.syncKarten();
    f.view.sortForDraw = false;
    std::reverse(f.stapel.karten.begin(), f.stapel.karten.end());
    f.view.layoutKarten(nullptr, true);
    EXPECT_NEAR(f.tisch.view(4).positionTarget(true).x, x0, kEps);
    f.view.syncKarten();
    f.view.layoutKarten(nullptr, true);
    f.settle();
    EXPECT_NEAR(f.tisch.view(0).getPosition(true).x, x0, kEps);

    // dragging card 2: it keeps its own place while the others keep theirs too
    fake::KarteView* dragged = &f.tisch.view(2);
    dragged->setPositionNow(true, {0.9, 0.1});
    f.view.layoutKarten(dragged, true);
    f.settle();
    EXPECT_EQ(dragged->getPosition(true), TovPoint(0.9, 0.1));
    const TovPoint gap = f.view.placement(0, 2, 5, 5, -1);
    fake::KarteView *left = nullptr, *right = nullptr;
    f.view.findNeighbours(gap, true, dragged, left, right);
    EXPECT_EQ(left, &f.tisch.view(1));
    EXPECT_EQ(right, &f.tisch.view(3));
    f.view.findNeighbours({0.0, 0.0}, true, dragged, left, right);
    EXPECT_EQ(left, nullptr);
    EXPECT_EQ(right, &f.tisch.view(0));

    // a card that already left the stack keeps its targets
    fake::Stapel other(1);
    fake::move(f.tisch.karten[4], other);
    const TovPoint before = f.tisch.view(4).positionTarget(true);
    f.view.layoutKarten(nullptr, true);
    EXPECT_EQ(f.tisch.view(4).positionTarget(true), before);
}

TEST(KartenStapelView, MessyPileAddsJitterPerPosition) {
    StapelFixture f(3);
    f.view.messy = true;
    f.view.messyOffsetScale = 0.5;
    f.view.messyAngleScale = 3.5;
    f.view.layoutKarten(nullptr, true);
    for (int i = 0; i < 3; ++i) {
        const TovPoint base = f.view.placement(0, i, 3, 3, -1);
        const TovPoint want = base + f.view.randomOffset[i] * 0.5;
        EXPECT_NEAR(f.tisch.view(i).positionTarget(true).x, want.x, kEps);
        EXPECT_NEAR(f.tisch.view(i).positionTarget(true).y, want.y, kEps);
        EXPECT_NEAR(f.tisch.view(i).rotation[0].target(), f.view.randomAngle[i] * 3.5, kEps);
        EXPECT_LE(std::abs(f.view.randomOffset[i].x), 0.075);
        EXPECT_LE(std::abs(f.view.randomAngle[i]), 15.0);
    }
}
