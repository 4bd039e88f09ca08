// Style files and the registry: keys, fills, defaults, selection and signals.
#include "StyleKiv.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

namespace {
// A failed parse is recorded with EXPECT, since gtest's ASSERT macros need a function returning
// void. The caller therefore still gets a root node and goes on with it.
Velkor::XMLNode parse(const std::wstring& text) {
    Velkor::XMLNode root;
    EXPECT_TRUE(Velkor::loadXMLNode(root, text, 1));
    return root;
}

// Both slots append to one string, because two separate counters could not show which signal came
// first.
struct SignalCount : sigslot::has_slots {
    int cards = 0, piles = 0;
    std::string order;
    void onCards() {
        ++cards;
        order += "c";
    }
    void onPiles() {
        ++piles;
        order += "p";
    }
};
} // namespace

TEST(Styles, KeysAndFills) {
    StyleKiv style(parse(L"<STYLE NAME=\"Weit\" DEFAULT_SIZE=\"90\" SCALE=\"1.5\">"
                         L"<STAPEL VERSCHIEBUNG=\"9\" RAND_VERSCHIEBUNG=\"2 3\" RAND_ROTATION=\"4\"></STAPEL>"
                         L"<KARTEN SHADOW_DIST=\"3 4\" SHADOW_COLOR=\"80000000\" SHADOW_RINGS=\"2 5\" "
                         L"SHADOW_SAMPLES=\"99999\" VERSCHIEBUNG=\"0.3\" SCALE=\"nan\"></KARTEN>"
                         L"<SPEEDS ANORDNENSPEED_MOVE=\"2.5\"></SPEEDS></STYLE>"));
    EXPECT_EQ(style.getName(), L"Weit");
    EXPECT_FLOAT_EQ(style.working.defaultSize.x, 90.0f);
    EXPECT_FLOAT_EQ(style.working.defaultSize.y, 90.0f);
    EXPECT_FLOAT_EQ(style.working.scale, 1.5f);
    EXPECT_FLOAT_EQ(style.working.pileJitter.x, 2.0f);
    EXPECT_FLOAT_EQ(style.working.pileJitter.y, 3.0f);
    EXPECT_FLOAT_EQ(style.working.pileStep.x, 0.25f);
    EXPECT_FLOAT_EQ(style.working.pileStep.y, 0.15f);
    // A pair fills both shadow entries, so "3 4" gives (3, 4) twice; the four numbers of the
    // second style below fill them one after the other.
    EXPECT_FLOAT_EQ(style.shadowDist[0].x, 3.0f);
    EXPECT_FLOAT_EQ(style.shadowDist[0].y, 4.0f);
    EXPECT_FLOAT_EQ(style.shadowDist[1].x, 3.0f);
    EXPECT_FLOAT_EQ(style.shadowDist[1].y, 4.0f);
    // The colour is read alpha first: 80 hex is 128, so alpha is 128/255, and the one value given
    // also reaches entry 1.
    EXPECT_FLOAT_EQ(style.shadowColor[1].a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(style.shadowColor[1].r, 0.0f);
    EXPECT_EQ(style.shadowRings[1], 5);
    EXPECT_LE(style.shadowSamples[0], 64); // a damaged file cannot ask for a million shadow copies
    EXPECT_FLOAT_EQ(style.working.groupStep.y, 0.3f);
    EXPECT_FLOAT_EQ(style.ANORDNENSPEED_MOVE, 2.5f);

    StyleKiv four(parse(L"<STYLE><KARTEN SHADOW_DIST=\"1 2 5 6\" SHADOW_BLUR=\"inf 7\"></KARTEN></STYLE>"));
    EXPECT_FLOAT_EQ(four.shadowDist[0].x, 1.0f);
    EXPECT_FLOAT_EQ(four.shadowDist[0].y, 2.0f);
    EXPECT_FLOAT_EQ(four.shadowDist[1].x, 5.0f);
    EXPECT_FLOAT_EQ(four.shadowDist[1].y, 6.0f);
    // Each number is judged by itself: "inf" is not taken and entry 0 is 2, while the 7 beside it
    // still reaches entry 1.
    EXPECT_FLOAT_EQ(four.shadowBlur[0], 2.0f);
    EXPECT_FLOAT_EQ(four.shadowBlur[1], 7.0f);

    Velkor::XMLNode written(L"STYLE");
    style.writeToXml(written);
    StyleKiv reread(written);
    EXPECT_FLOAT_EQ(reread.working.pileJitter.y, 3.0f);
    EXPECT_FLOAT_EQ(reread.working.groupStep.x, 0.3f);
}

TEST(Styles, RegistrySelectionAndDefault) {
    StyleManagerKiv& registry = StyleManagerKiv::instance();
    // The registry is one instance for the whole process, so the test clears it at both ends to
    // stay independent of other tests.
    registry.clear();
    SignalCount count;
    registry.cardSignal.connect(&count, &SignalCount::onCards);
    registry.pileSignal.connect(&count, &SignalCount::onPiles);
    registry.loadStyles(parse(L"<STYLES><STYLE NAME=\"A\"></STYLE><STYLE NAME=\"B\"></STYLE>"
                              L"<STYLE NAME=\"A\" SCALE=\"2\"></STYLE></STYLES>"));
    EXPECT_EQ(registry.getStyle()->getName(), L"A");
    EXPECT_EQ(count.order, "cp");
    registry.selectStyleByName(L"A"); // the earlier of two equal names
    EXPECT_EQ(registry.getStyleIndex(), 0);
    registry.selectStyleByName(L"none");
    // The two selections above add just one "cp" between them.
    EXPECT_EQ(count.order, "cpcp");
    registry.setStyle(5);
    // Index 5 lies beyond the loaded styles and leaves the selection at 0.
    EXPECT_EQ(registry.getStyleIndex(), 0);
    registry.setStyle(1);
    EXPECT_EQ(registry.getStyle()->getName(), L"B");

    for (int value : {7, -2, 2}) {
        registry.setBackType(value);
        // Values are clamped to 0 to 3: 7 becomes 3, -2 becomes 0 and 2 stays.
        EXPECT_EQ(registry.getBackType(), value == 7 ? 3 : value == -2 ? 0 : 2);
    }

    registry.clear();
    // A list without styles still yields one style, so getStyle() has something to return; the
    // back type 12 is clamped to 3 on loading too.
    registry.loadStyles(parse(L"<STYLES ACTUAL_BACKTYPE=\"12\"></STYLES>"));
    ASSERT_EQ(registry.getStyles().size(), 1u);
    EXPECT_EQ(registry.getStyle()->getName(), L"DEFAULT");
    EXPECT_FLOAT_EQ(registry.getStyle()->working.defaultSize.x, 88.0f);
    EXPECT_EQ(registry.getBackType(), 3);
    // The counter is a local object, so it is disconnected before the registry that outlives it
    // changes again.
    registry.cardSignal.disconnect(&count);
    registry.pileSignal.disconnect(&count);
    registry.clear();
}
