/*
 * Builds progress bars of 200 by 20 from markup, moves their value and reads back rectangles,
 * signals and draw quads. The helper bar() creates the widget by its type name, so
 * registerWidgetTypes() runs first in each test. A value given to setProgress() shows up on two
 * paths, in the signals a Listener gathers and in the geometry of the progress window, and the
 * tests compare both. Texture coordinates are read as well, because the rectangle alone can't tell
 * a cut texture from a squeezed one.
 */
#include "GUIProgressBar.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velkor;
using guitest::markup;
using widgettest::height;
using widgettest::placed;
using widgettest::root;
using widgettest::width;

namespace {

// Callers never release the returned window, since it is handed to the host. A failed cast is
// recorded but doesn't stop the test, so the caller's next use of the pointer would crash.
GUIProgressBar* bar(guitest::TestHost& host, const std::wstring& params, const std::wstring& inner = L"") {
    const XMLNode parsed =
        markup(placed(L"bar", L"PROGRESSBAR", 200, 20, L"<PROGRESSBAR_PARAMS " + params + L">" + inner +
                                                            L"</PROGRESSBAR_PARAMS>"));
    auto* built = dynamic_cast<GUIProgressBar*>(host.addTop(createGUIWindow(root(parsed))));
    EXPECT_NE(built, nullptr);
    return built;
}

// A sigslot receiver disconnects itself when destroyed, so a Listener declared inside a loop may
// go before the bar it listens to.
struct Listener : sigslot::has_slots {
    void onChanged(GUIProgressBar&, const float& shown) { changes.push_back(shown); }
    void onFinished(GUIProgressBar&) { ++finishes; }
    void listen(GUIProgressBar& bar) {
        bar.progressChanged.connect(this, &Listener::onChanged);
        bar.progressFinished.connect(this, &Listener::onFinished);
    }
    std::vector<float> changes;
    int finishes = 0;
};

}  // namespace

TEST(ProgressBar, TypesPlaceTheProgressWindow) {
    guitest::TestHost host;
    registerWidgetTypes();
    struct Case {
        const wchar_t* type;
        FloatRect expected;
        double alpha;
    };
    // All rows show a quarter: 50 of 200 pixels across or 5 of 20 down, measured from the side
    // where the type starts, so BOTTOM_TOP has its top at 20 - 5 = 15. MODULATE keeps the full
    // size and puts the quarter into alpha. The unknown name links is placed like LEFT_RIGHT.
    const Case cases[] = {
        {L"LEFT_RIGHT", {0, 0, 50, 20}, 1},   {L"RIGHT_LEFT", {150, 0, 200, 20}, 1},
        {L"TOP_BOTTOM", {0, 0, 200, 5}, 1},   {L"BOTTOM_TOP", {0, 15, 200, 20}, 1},
        {L"MODULATE", {0, 0, 201, 21}, 0.25}, {L"links", {0, 0, 50, 20}, 1},
    };
    for (const Case& c : cases) {
        GUIProgressBar* b = bar(host, std::wstring(L"TYP=\"") + c.type + L"\" AKT_WERT=\"0.25\"");
        const FloatRect& r = b->getProgressWindow()->rect();
        const std::string label(c.type, c.type + std::wcslen(c.type));
        // The modulated window covers the bar give or take its extra pixel.
        const float slack = c.alpha < 1 ? 1.f : 1e-4f;
        EXPECT_NEAR(r.left, c.expected.left, slack) << label;
        EXPECT_NEAR(r.top, c.expected.top, slack) << label;
        EXPECT_NEAR(r.right, c.expected.right, slack) << label;
        EXPECT_NEAR(r.bottom, c.expected.bottom, slack) << label;
        EXPECT_DOUBLE_EQ(b->getProgressWindow()->getDrawOptions().alpha, c.alpha) << label;
    }
}

TEST(ProgressBar, SetProgressReportsRoundsAndClamps) {
    guitest::TestHost host;
    registerWidgetTypes();
    struct Case {
        std::wstring params;
        float fraction;
        float reported;
        float value;
        float shownWidth;
        int finishes;
    };
    // The signal carries the rounded but unclamped fraction, while the stored value is clamped and
    // not rounded. With a step of 0.1, 0.34 is reported as 0.3 and drawn 0.3 * 200 = 60 wide, yet
    // getValue() stays at 0.34.
    const Case cases[] = {
        {L"MAX_WERT=\"200\"", 0.5f, 0.5f, 100, 100, 0},
        {L"GRANULARITAET=\"0.1\"", 0.34f, 0.3f, 0.34f, 60, 0},
        {L"GRANULARITAET=\"0.1\"", 0.36f, 0.4f, 0.36f, 80, 0},
        {L"", 1.5f, 1.5f, 1, 200, 1},
        {L"", -0.2f, -0.2f, 0, 0, 0},
        // A maximum of 0 shows nothing (no 0 / 0 in the placement).
        {L"MAX_WERT=\"0\"", 0.5f, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        GUIProgressBar* b = bar(host, c.params);
        Listener listener;
        listener.listen(*b);
        b->setProgress(c.fraction);
        const std::string label(c.params.begin(), c.params.end());
        // Has to be an ASSERT, because changes[0] below is out of range if no signal came.
        ASSERT_EQ(listener.changes.size(), 1u) << label;
        EXPECT_NEAR(listener.changes[0], c.reported, 1e-5) << label << " " << c.fraction;
        EXPECT_NEAR(b->getValue(), c.value, 1e-5) << label << " " << c.fraction;
        EXPECT_NEAR(width(b->getProgressWindow()->rect()), c.shownWidth, 1e-3) << label << " " << c.fraction;
        EXPECT_EQ(listener.finishes, c.finishes) << label << " " << c.fraction;
    }
}

TEST(ProgressBar, OnlyOneFinishMessageUntilTheValueDropsAndClonesForgetIt) {
    guitest::TestHost host;
    registerWidgetTypes();
    for (bool once : {true, false}) {
        GUIProgressBar* b = bar(host, once ? L"ONLY_1_FINISH_MSG=\"1\" TYP=\"RIGHT_LEFT\" MAX_WERT=\"4\"" : L"");
        Listener listener;
        listener.listen(*b);
        for (float f : {1.f, 1.f, 1.f}) b->setProgress(f);
        EXPECT_EQ(listener.finishes, once ? 1 : 3);
        // Falling below the maximum arms the message again, so the next full value adds one finish
        // in both modes.
        b->setProgress(0.5f);
        b->setProgress(1.f);
        EXPECT_EQ(listener.finishes, once ? 2 : 4);
        if (!once) continue;

        b->setProgress(0.25f);
        auto* copy = dynamic_cast<GUIProgressBar*>(host.addTop(b->clone()));
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->onlyOneFinishMessage());
        EXPECT_EQ(copy->getMaximum(), 4);
        // 0.25 of the maximum 4 is a value of 1, and filling from the right puts that quarter at
        // 150 to 200.
        EXPECT_EQ(copy->getValue(), 1);
        EXPECT_EQ(copy->getType(), GUIProgressBar::RIGHT_LEFT);
        EXPECT_EQ(copy->getProgressWindow()->rect().left, 150);
        EXPECT_EQ(copy->getChildren().size(), 2u);
        // Outside children are refused; removeAllChildren keeps both parts.
        auto* extra = new GUIWindow(std::wstring(L"extra"));
        EXPECT_FALSE(copy->addChild(extra, true, true));
        // The refused window still carries the reference it was created with, so the test releases
        // it itself.
        extra->decRefCount();
        copy->removeAllChildren();
        EXPECT_EQ(copy->getChildren().size(), 2u);
    }
}

class ProgressDrawing : public widgettest::WidgetDrawing {};

TEST_F(ProgressDrawing, CutTextureRevealsTheLeftPartInsteadOfSqueezing) {
    guitest::TestHost host;
    registerWidgetTypes();
    for (bool cut : {true, false}) {
        GUIProgressBar* b = bar(host, cut ? L"CUT_TEXTURE=\"1\"" : L"", L"<TEXTURES_2D_PROGRESS TEX_NORMAL=\"wide\"/>");
        b->setProgress(0.5f);
        std::vector<widgettest::Quad> wide;
        // Quads with other textures are left out, so the count below covers the progress texture
        // alone.
        for (const widgettest::Quad& quad : quadsOf(*b))
            if (quad.texture == L"wide") wide.push_back(quad);
        ASSERT_EQ(wide.size(), 1u) << cut;
        EXPECT_FLOAT_EQ(wide[0].left, 0) << cut;
        EXPECT_FLOAT_EQ(wide[0].right, 100) << cut;
        // The left 100 of 200 texels, or the whole texture squeezed.
        EXPECT_NEAR(wide[0].uRight - wide[0].uLeft, cut ? 0.5 : 1.0, 1e-4) << cut;
        EXPECT_NEAR(wide[0].uLeft, 0, 1e-4) << cut;
    }
}
