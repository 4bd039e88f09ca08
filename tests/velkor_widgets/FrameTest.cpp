/*
 * Checks how a frame splits its area into four edges, four corners and a fill according to the
 * border widths in its markup. Most tests parse a frame, have createGUIWindow build it, add it to
 * the host and read its parts by index through getPart. Drawing, repetition, cloning and input are
 * checked on the same parts, and the last test covers the bounds on values that GUIRect reads.
 */
#include "GUIFrame.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velkor;
using guitest::markup;
using widgettest::height;
using widgettest::placed;
using widgettest::root;
using widgettest::width;

namespace {

GUIFrame* frame(guitest::TestHost& host, const XMLNode& parsed) {
    auto* built = dynamic_cast<GUIFrame*>(host.addTop(createGUIWindow(root(parsed))));
    EXPECT_NE(built, nullptr);
    return built;
}

// Edges share one texture name and corners another, so the drawing test tells kinds of part apart,
// but not one edge from another.
const std::wstring allTextures =
    L"<TEXTURES_2D_TOP TEX_NORMAL=\"edge\"/><TEXTURES_2D_BOTTOM TEX_NORMAL=\"edge\"/>"
    L"<TEXTURES_2D_LEFT TEX_NORMAL=\"edge\"/><TEXTURES_2D_RIGHT TEX_NORMAL=\"edge\"/>"
    L"<TEXTURES_2D_TOP_LEFT TEX_NORMAL=\"corner\"/><TEXTURES_2D_TOP_RIGHT TEX_NORMAL=\"corner\"/>"
    L"<TEXTURES_2D_BOTTOM_LEFT TEX_NORMAL=\"corner\"/><TEXTURES_2D_BOTTOM_RIGHT TEX_NORMAL=\"corner\"/>"
    L"<TEXTURES_2D_FILL TEX_NORMAL=\"fill\"/>";

}  // namespace

TEST(Frame, MarginsPlaceTheNinePartsEdgeToEdge) {
    guitest::TestHost host;
    registerWidgetTypes();
    struct Case {
        std::wstring randSize;
        float left, top, right, bottom;  // border widths in pixels on a 200 x 100 frame
    };
    // REL is a share of the frame's size and OFF adds pixels, in the order left, top, right,
    // bottom. A fifth REL number divides the shares, and a sixth takes over for the vertical ones:
    // 1/10 of 200 is 20, 2/20 of 100 is 10. Missing numbers repeat those of the same axis, so with
    // REL "0 0.1 0.2" and OFF "1 2 3 4" the right is 40 + 3 = 43 and the bottom reuses 0.1 for 10
    // + 4 = 14. Without RAND_SIZE each border is 20 pixels.
    const Case cases[] = {
        {L"", 20, 20, 20, 20},
        {L"<RAND_SIZE REL=\"0.1\" OFF=\"0\"/>", 20, 10, 20, 10},
        {L"<RAND_SIZE REL=\"1 1 1 1 10\" OFF=\"0\"/>", 20, 10, 20, 10},
        {L"<RAND_SIZE REL=\"1 2 1 2 10 20\" OFF=\"0\"/>", 20, 10, 20, 10},
        {L"<RAND_SIZE OFF=\"8 4\"/>", 8, 4, 8, 4},
        {L"<RAND_SIZE REL=\"0 0.1 0.2\" OFF=\"1 2 3 4\"/>", 1, 12, 43, 14},
        // A divisor of 0 reads 0 rather than an endless margin.
        {L"<RAND_SIZE REL=\"1 1 1 1 0\" OFF=\"5\"/>", 5, 5, 5, 5},
    };
    for (const Case& c : cases) {
        const XMLNode parsed = markup(placed(L"f", L"FRAME", 200, 100, L"<FRAME_PARAMS>" + c.randSize + L"</FRAME_PARAMS>"));
        GUIFrame* f = frame(host, parsed);
        const std::string label(c.randSize.begin(), c.randSize.end());
        // Rows must follow the numbering of GUIFrame::Part, because the loop below casts its index
        // to that enum.
        const FloatRect expected[GUIFrame::PART_COUNT] = {
            {c.left, 0, 200 - c.right, c.top},                    // top
            {c.left, 100 - c.bottom, 200 - c.right, 100},         // bottom
            {200 - c.right, c.top, 200, 100 - c.bottom},          // right
            {0, c.top, c.left, 100 - c.bottom},                   // left
            {0, 0, c.left, c.top},                                // top-left
            {200 - c.right, 0, 200, c.top},                       // top-right
            {200 - c.right, 100 - c.bottom, 200, 100},            // bottom-right
            {0, 100 - c.bottom, c.left, 100},                     // bottom-left
            {c.left, c.top, 200 - c.right, 100 - c.bottom},       // fill
        };
        for (int i = 0; i < GUIFrame::PART_COUNT; ++i) {
            const FloatRect& r = f->getPart(static_cast<GUIFrame::Part>(i))->rect();
            EXPECT_NEAR(r.left, expected[i].left, 1e-3) << label << " part " << i;
            EXPECT_NEAR(r.top, expected[i].top, 1e-3) << label << " part " << i;
            EXPECT_NEAR(r.right, expected[i].right, 1e-3) << label << " part " << i;
            EXPECT_NEAR(r.bottom, expected[i].bottom, 1e-3) << label << " part " << i;
        }
    }
    // Without FRAME_PARAMS the parts have no size.
    const XMLNode bare = markup(placed(L"bare", L"FRAME", 200, 100, L""));
    EXPECT_EQ(width(frame(host, bare)->getPart(GUIFrame::FILL)->rect()), 0);
}

class FrameDrawing : public widgettest::WidgetDrawing {};

TEST_F(FrameDrawing, PartsDrawTheirSetsAndRepeatFollowsTheFrame) {
    guitest::TestHost host;
    const XMLNode parsed = markup(placed(L"f", L"FRAME", 200, 100,
                                         L"<FRAME_PARAMS>" + allTextures + L"</FRAME_PARAMS>",
                                         L"TEX_NORMAL=\"own\""));
    GUIFrame* f = frame(host, parsed);
    std::vector<std::wstring> drawn;
    for (const widgettest::Quad& quad : quadsOf(*f)) drawn.push_back(quad.texture);
    // The frame's own texture never shows; the parts in index order.
    EXPECT_EQ(drawn, (std::vector<std::wstring>{L"edge", L"edge", L"edge", L"edge", L"corner", L"corner", L"corner",
                                                L"corner", L"fill"}));

    // REPEAT along X: edges along their length and the fill repeat, corners and side edges scale.
    const XMLNode repeating = markup(
        L"<WINDOW NAME=\"r\" TYPE=\"FRAME\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"0\"/><SIZE X_OFF=\"200\" "
        L"Y_OFF=\"100\"/></GUIRECT><DRAWOPTIONS><DRAW_TYPE X=\"REPEAT\" Y=\"SCALE\"/></DRAWOPTIONS></WINDOW_PARAMS>"
        L"<FRAME_PARAMS/></WINDOW>");
    GUIFrame* r = frame(host, repeating);
    ASSERT_EQ(r->getDrawOptions().drawType.x, 2u);
    // 2 is REPEAT and 1 is SCALE. The top and bottom edges at 0 and 1 and the fill at 8 take the
    // frame's X setting; the side edges at 2 and 3 and the corners at 4 to 7 stay on SCALE.
    const unsigned expectedX[GUIFrame::PART_COUNT] = {2, 2, 1, 1, 1, 1, 1, 1, 2};
    for (int i = 0; i < GUIFrame::PART_COUNT; ++i) {
        const GUIDrawType type = r->getPart(static_cast<GUIFrame::Part>(i))->getDrawOptions().drawType;
        EXPECT_EQ(type.x, expectedX[i]) << "part " << i;
        EXPECT_EQ(type.y, 1u) << "part " << i;
    }
}

TEST(Frame, ChildrenClonesAndInput) {
    guitest::TestHost host;
    registerWidgetTypes();
    const XMLNode parsed = markup(placed(L"f", L"FRAME", 200, 100,
                                         L"<FRAME_PARAMS><RAND_SIZE OFF=\"8 4\"/></FRAME_PARAMS>"
                                         L"<WINDOW NAME=\"inner\"/>"));
    GUIFrame* f = frame(host, parsed);
    // Nine parts plus inner. removeAllChildren must take away only inner, so the clone below
    // starts from the nine parts alone.
    EXPECT_EQ(f->getChildren().size(), 10u);
    EXPECT_TRUE(f->shouldDrawChild(0, f->findChild(L"inner")));
    f->removeAllChildren();
    EXPECT_EQ(f->getChildren().size(), 9u);
    EXPECT_EQ(f->findChild(L"inner"), nullptr);

    auto* copy = dynamic_cast<GUIFrame*>(host.addTop(f->clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getChildren().size(), 9u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(copy->pixelMargins()[i], f->pixelMargins()[i]);
    EXPECT_NE(copy->getPart(GUIFrame::FILL), f->getPart(GUIFrame::FILL));
    EXPECT_EQ(copy->getPart(GUIFrame::FILL)->rect().left, 8);
    EXPECT_EQ(copy->getPart(GUIFrame::TOP_LEFT)->getName(), L"f_LEFT");

    // The parts pass every click to the frame.
    const float inCorner[2] = {2, 2};
    // The point (2, 2) lies within the top-left part, which is 8 x 4 pixels, yet the hit must be
    // the frame.
    EXPECT_EQ(f->windowAt(inCorner, FloatRect(0, 0, 1024, 768), QUERY_INPUT), f);

    // Made by name: the default border at once.
    auto* named = new GUIFrame(std::wstring(L"named"));
    // The size is set before addTop, so the parts can be measured straight after it. The default
    // border is a fixed 20 pixels, not a share: 50 - 20 - 20 leaves the fill a height of 10.
    named->getWindowParams().size = GUIRect::fromPairs(0, 0, 100, 50);
    host.addTop(named);
    EXPECT_EQ(width(named->getPart(GUIFrame::TOP_LEFT)->rect()), 20);
    EXPECT_EQ(height(named->getPart(GUIFrame::FILL)->rect()), 10);
}

// Placements from a file are bounded: an endless offset would make widget parts
// of inf - inf pixels.
TEST(Frame, HugePlacementValuesReadBounded) {
    // Values that are not finite read as 0, while 3e52 is still a finite double and is limited to
    // 1e6. Two numbers form a quotient: 12 4 gives 3, but 1e300 1e-300 lies beyond the range of a
    // double and gives 0.
    for (const auto& [text, expected] : {std::pair<const wchar_t*, float>{L"3e52", 1e6f}, {L"-inf", 0.f},
                                         {L"nan", 0.f}, {L"1e300 1e-300", 0.f}, {L"12 4", 3.f}}) {
        const XMLNode parsed = markup(std::wstring(L"<SIZE Y_OFF=\"") + text + L"\"/>");
        EXPECT_EQ(GUIRect::read(root(parsed)).yOff, expected) << std::wstring(text).size();
    }
}
