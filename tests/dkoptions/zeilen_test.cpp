// The shared option rows on their own: names, placement by program, the
// disabled look, and the arrows' wiring.

#include "options/OptionZeilen.h"

#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovSlider.h"
#include "gui/TovWindow.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TovEngine;
using options::ZeilenLage;
using options::ZeilenUmgebung;

namespace {

// Compares with gtest's float tolerance of four ULPs, so edges computed in double and then
// narrowed to float still match.
void expectRect(const TovRect& r, float l, float t, float rr, float b) {
    EXPECT_FLOAT_EQ(r.left, l);
    EXPECT_FLOAT_EQ(r.top, t);
    EXPECT_FLOAT_EQ(r.right, rr);
    EXPECT_FLOAT_EQ(r.bottom, b);
}

} // namespace

TEST(OptionZeilen, PlacementFollowsTheProgramsGeometry) {
    ZeilenUmgebung dk; // Doppelkopf: scaled positions, narrow landscape rows
    ZeilenUmgebung skat;
    // Only the landscape edges are overridden here; the first case relies on the defaults of an
    // untouched environment, 0.45 and 0.8.
    skat.leftHori = 0.2f;
    skat.rightHori = 0.8f;
    struct Fall {
        const ZeilenUmgebung* env;
        ZeilenLage lage;
        float p[4], l[4];
    };
    // Each position is scaled, and so is the row height of 0.1. Portrait in the first case: top
    // 0.46 * 0.62 = 0.2852, bottom 0.56 * 0.62 = 0.3472. Left and right stay 0.25 and 0.75 in
    // portrait and come from the environment in landscape. With factors of 1.0, as in the second
    // case, the height is the plain 0.1.
    const Fall faelle[] = {
        {&dk, {0.46, 0.3, 0.62, 0.72}, {0.25f, float(0.46 * 0.62), 0.75f, float((0.46 + 0.1) * 0.62)},
         {0.45f, float(0.3 * 0.72), 0.8f, float((0.3 + 0.1) * 0.72)}},
        {&skat, {0.5, 0.5, 1.0, 1.0}, {0.25f, 0.5f, 0.75f, 0.6f}, {0.2f, 0.5f, 0.8f, 0.6f}},
    };
    for (const Fall& f : faelle) {
        std::unique_ptr<TovSlider> s(options::createSliderRow(*f.env, "SLIDER_X", f.lage));
        for (const char* d : {"normal", "disabled"})
            expectRect(s->findDesign(d)->rect, f.p[0], f.p[1], f.p[2], f.p[3]);
        for (const char* d : {"normal_hori", "disabled_hori"})
            expectRect(s->findDesign(d)->rect, f.l[0], f.l[1], f.l[2], f.l[3]);
        // The disabled designs share the rectangles of the normal ones, so switching state changes
        // input and opacity but does not move the row.
        EXPECT_FALSE(s->findDesign("disabled")->inputEnabled);
        EXPECT_DOUBLE_EQ(s->findDesign("disabled")->opacity, 0.5);
        EXPECT_TRUE(s->findDesign("normal")->inputEnabled);
    }
}

TEST(OptionZeilen, PartsAreNamedAndArrowsAreWired) {
    ZeilenUmgebung env;
    std::vector<std::string> wired;
    env.connectButton = [&](TovButton* b) { wired.push_back(b->getName()); };
    std::unique_ptr<TovSlider> s(options::createSliderRow(env, "SLIDER_A", {}));
    for (const char* part : {"FRAME_BG_SLIDER_A", "BUTTON_LEFT_SLIDER_A", "BUTTON_RIGHT_SLIDER_A", "SLIDABLE_SLIDER_A",
                             "LABEL_SLIDER_A"})
        EXPECT_NE(s->findChild(part, true), nullptr) << part;
    // The slider drives its own arrows: right raises, left lowers; nothing goes to the program.
    s->setRange(0, 100);
    s->step = 1;
    // An arrow click moves by clickIncrement, not by step: 50 goes to 60, then two clicks to the
    // left give 40.
    s->clickIncrement = 10;
    s->value = 50;
    s->applyValue();
    auto* right = dynamic_cast<TovButton*>(s->findChild("BUTTON_RIGHT_SLIDER_A", true));
    auto* left = dynamic_cast<TovButton*>(s->findChild("BUTTON_LEFT_SLIDER_A", true));
    right->clicked(*right);
    EXPECT_DOUBLE_EQ(s->value, 60);
    left->clicked(*left);
    left->clicked(*left);
    EXPECT_DOUBLE_EQ(s->value, 40);
    // Must be checked before the spinner is built, because both rows use the same environment and
    // the spinner's buttons land in this vector.
    EXPECT_TRUE(wired.empty());

    std::unique_ptr<TovWindow> spin(options::createSpinnerRow(env, "SPINNER_B", {}));
    // Comparing the whole vector fixes the order too: left is handed over before right, and each
    // just once.
    EXPECT_EQ(wired, (std::vector<std::string>{"BUTTON_LEFT_SPINNER_B", "BUTTON_RIGHT_SPINNER_B"}));
    auto* label = dynamic_cast<TovLabel*>(spin->findChild("LABEL_SPINNER_B", true));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "...");

    // Stepping never wraps and never overflows.
    EXPECT_EQ(options::spinnerSchritt(3, 1, 0, 3), 3);
    EXPECT_EQ(options::spinnerSchritt(0, -1, 0, 3), 0);
    // Adding 1 to the largest int would be undefined behaviour, so the limit has to be applied
    // without forming that sum.
    EXPECT_EQ(options::spinnerSchritt(2147483647, 1, 0, 3), 3);
}
