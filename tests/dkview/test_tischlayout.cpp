// The Doppelkopf table layout follows the card options and can be re-applied.

#include "view/TischLayout.h"

#include <gtest/gtest.h>
#include <memory>

TEST(TischLayout, FollowsTheCardOptionsAndReappliesCleanly) {
    std::vector<std::unique_ptr<view::KartenStapelLayout>> owned;
    std::vector<view::KartenStapelLayout*> stapel;
    for (int k = 0; k < 23; ++k) {
        owned.push_back(std::make_unique<view::KartenStapelLayout>(48, 4));
        stapel.push_back(owned.back().get());
    }
    view::KartenStapelLayout& hand = *stapel[0];
    view::KartenStapelLayout& stich = *stapel[20];

    view::TischLayoutOptionen o;
    // the table as it stands, not fitted into a screen's width
    o.seitenverhaeltnis[0] = o.seitenverhaeltnis[1] = 0.0;
    o.kartenAusrichtung = 2;
    o.zurHaelfte = true;
    o.stichAusrichtung = 0;
    view::applyTischLayout(stapel, o);
    EXPECT_EQ(hand.placementKind, view::Row);
    EXPECT_DOUBLE_EQ(hand.scale[0].value(), 1.95); // smaller in landscape only
    EXPECT_DOUBLE_EQ(hand.scale[1].value(), 3.0);
    EXPECT_DOUBLE_EQ(hand.spacingMany[0], 0.0378);
    EXPECT_EQ(stapel[21]->placementKind, view::Row);
    EXPECT_FALSE(stich.messy);
    EXPECT_DOUBLE_EQ(stich.slotOffset[1][0].x, -0.225);
    EXPECT_DOUBLE_EQ(stich.slotOffset[0][1].y, 0.1);

    // a value a profile file may hold outside 0-3 lays the hand out as 1, stack 21 as a fan
    o.kartenAusrichtung = 9;
    o.zurHaelfte = false;
    o.stichAusrichtung = 1;
    o.anzahlAbhSpreizen = false;
    o.showProfilBilder = true;
    view::applyTischLayout(stapel, o);
    EXPECT_EQ(hand.placementKind, view::Fan);
    EXPECT_DOUBLE_EQ(hand.spacing, 0.0351);
    EXPECT_FALSE(hand.countDependentSpacing);
    EXPECT_EQ(stapel[21]->placementKind, view::Fan);
    EXPECT_TRUE(stich.messy);
    EXPECT_DOUBLE_EQ(stich.messyOffsetScale, 0.35);
    EXPECT_DOUBLE_EQ(stich.slotOffset[1][0].x, -0.15);
    // the pictures push the top hand down (upright, where they stand above it)
    EXPECT_DOUBLE_EQ(stapel[2]->anchorTarget(false).y, 240.0 / 1024.0);
    EXPECT_DOUBLE_EQ(stapel[1]->anchorTarget(true).x, 0.0);
    // the won tricks lie small and turned in the corners
    EXPECT_DOUBLE_EQ(stapel[11]->rotation[0].value(), 40.0);
    EXPECT_DOUBLE_EQ(stapel[11]->scale[1].value(), 0.5);
    EXPECT_TRUE(stapel[5]->messy);
    EXPECT_DOUBLE_EQ(stapel[5]->messyAngleScale, 3.5);
    EXPECT_FALSE(stapel[12]->messy);
}
