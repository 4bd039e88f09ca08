/*
 * Checks the arithmetic that turns a source rectangle, a destination and a mode per axis into a
 * list of tiles, without a device or a texture. The first tests compare tiles with tables of
 * expected pieces, index by index, so the order in which the splitter emits them is part of what
 * is checked. The placement tests then add rotation on top of the same splitting. The last two
 * cover the quad used for hit tests, the parser for mode names and the way back from a tile to a
 * placement.
 */
#include "SpriteLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velkor;

namespace {

RECT rectOf(int l, int t, int r, int b) {
    RECT rect;
    rect.left = l;
    rect.top = t;
    rect.right = r;
    rect.bottom = b;
    return rect;
}

// One expected piece: where it lands, its drawn size, its source's cut edges.
struct Piece {
    // Only the right and bottom source edges are listed, because the source behind each of these
    // tables starts at (0, 0). A cut piece therefore shows its cut as a smaller edge, such as 36
    // instead of 64.
    float x, y, w, h;
    int srcRight, srcBottom;
};

void expectPieces(const std::vector<SpriteTile>& tiles, const std::vector<Piece>& expected, const std::string& label) {
    // The loop below indexes both lists with one counter, so a count mismatch has to stop here.
    // ASSERT leaves only this helper; the calling test goes on with its next case.
    ASSERT_EQ(tiles.size(), expected.size()) << label;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const SpriteTile& t = tiles[i];
        const Piece& e = expected[i];
        SCOPED_TRACE(label + " piece " + std::to_string(i));
        EXPECT_NEAR(t.position.x, e.x, 1e-3f);
        EXPECT_NEAR(t.position.y, e.y, 1e-3f);
        // A tile stores no drawn size, only its source and a scale: 64 source units at scale
        // 1.5625 are 100 wide.
        EXPECT_NEAR((t.source.right - t.source.left) * t.scale.x, e.w, 1e-3f);
        EXPECT_NEAR((t.source.bottom - t.source.top) * t.scale.y, e.h, 1e-3f);
        EXPECT_EQ(t.source.right, e.srcRight);
        EXPECT_EQ(t.source.bottom, e.srcBottom);
    }
}

} // namespace

// Repeat over 100x50 fits one whole 64x32 tile and leaves 36 across and 18 down; the pieces come
// as whole tiles, cut column, cut row, corner. Repeat_int rounds the count and resizes: 100 / 64 =
// 1.56 gives 2 tiles of 50, while 30 / 64 = 0.47 gives 0 and so no pieces.
TEST(SpriteLayout, RectangleFillModes) {
    // Twice as wide as high, so a mix-up of the two axes changes the numbers.
    const RECT src = rectOf(0, 0, 64, 32);
    // Stretch uses one factor for both axes, the smaller one. For 300x64 that is min(4.69, 2) = 2,
    // so the image is 128 wide and align_back puts it at 310 - 128 = 182. Clamp keeps 64x32 and
    // shares out the free space: (100 - 64) / 2 = 18 and (100 - 32) / 2 = 34 when centred, 36 and
    // 68 at the back.
    struct Case {
        const char* label;
        FloatRect dest;
        // Mode across and mode down, each with its alignment flag or-ed in. A 0 means no mode for
        // that axis, and then the other axis alone draws nothing.
        unsigned h, v;
        std::vector<Piece> pieces;
    } cases[] = {
        {"repeat with cut column, row and corner", {0, 0, 100, 50}, SDP_REPEAT, SDP_REPEAT,
         {{0, 0, 64, 32, 64, 32}, {64, 0, 36, 32, 36, 32}, {0, 32, 64, 18, 64, 18}, {64, 32, 36, 18, 36, 18}}},
        {"repeat of whole multiples leaves one-unit edges", {0, 0, 128, 64}, SDP_REPEAT, SDP_REPEAT,
         {{0, 0, 64, 32, 64, 32}, {64, 0, 64, 32, 64, 32}, {0, 32, 64, 32, 64, 32}, {64, 32, 64, 32, 64, 32},
          {128, 0, 1, 32, 1, 32}, {128, 32, 1, 32, 1, 32}, {0, 64, 64, 1, 64, 1}, {64, 64, 64, 1, 64, 1},
          {128, 64, 1, 1, 1, 1}}},
        {"repeat_int rounds the counts", {0, 0, 100, 50}, SDP_REPEAT_INT, SDP_REPEAT_INT,
         {{0, 0, 50, 25, 64, 32}, {50, 0, 50, 25, 64, 32}, {0, 25, 50, 25, 64, 32}, {50, 25, 50, 25, 64, 32}}},
        {"repeat_int below half the source draws nothing", {0, 0, 30, 50}, SDP_REPEAT_INT, SDP_REPEAT_INT, {}},
        {"stretch centred", {0, 0, 100, 100}, SDP_STRETCH, SDP_STRETCH, {{0, 25, 100, 50, 64, 32}}},
        {"stretch to the front", {0, 0, 100, 100}, SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_FRONT, {{0, 0, 100, 50, 64, 32}}},
        {"stretch to the back", {0, 0, 100, 100}, SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_BACK, {{0, 50, 100, 50, 64, 32}}},
        {"stretch, height limits", {10, 0, 310, 64}, SDP_STRETCH | SDP_ALIGN_BACK, SDP_STRETCH,
         {{182, 0, 128, 64, 64, 32}}},
        {"clamp with align_front stays centred", {0, 0, 100, 100}, SDP_CLAMP | SDP_ALIGN_FRONT, SDP_CLAMP,
         {{18, 34, 64, 32, 64, 32}}},
        {"clamp with align_back", {0, 0, 100, 100}, SDP_CLAMP | SDP_ALIGN_BACK, SDP_CLAMP | SDP_ALIGN_BACK,
         {{36, 68, 64, 32, 64, 32}}},
        {"scale both", {5, 5, 105, 55}, SDP_SCALE, SDP_SCALE, {{5, 5, 100, 50, 64, 32}}},
        {"scale across, repeat down", {0, 0, 100, 40}, SDP_SCALE, SDP_REPEAT,
         {{0, 0, 100, 32, 64, 32}, {0, 32, 100, 8, 64, 8}}},
        {"repeat across, scale down", {0, 0, 80, 10}, SDP_REPEAT, SDP_SCALE,
         {{0, 0, 64, 10, 64, 32}, {64, 0, 16, 10, 16, 32}}},
        {"scale across, repeat_int down", {0, 0, 100, 70}, SDP_SCALE, SDP_REPEAT_INT,
         {{0, 0, 100, 35, 64, 32}, {0, 35, 100, 35, 64, 32}}},
        {"a mode for one axis only draws nothing", {0, 0, 100, 50}, SDP_SCALE, 0, {}},
    };
    for (const Case& c : cases) {
        // A new list for each case, so pieces of one case can't be counted in the next.
        std::vector<SpriteTile> tiles;
        splitSpriteRect(tiles, src, c.dest, c.h, c.v);
        expectPieces(tiles, c.pieces, c.label);
    }
}

TEST(SpriteLayout, ZeroSizedSourceDrawsNothing) {
    // One source without width and one without height. The second has non-zero edges (5 to 5), so
    // it is the extent that must be tested, not the edge values.
    for (const RECT& src : {rectOf(0, 0, 0, 32), rectOf(5, 5, 69, 5)}) {
        std::vector<SpriteTile> tiles;
        splitSpriteRect(tiles, src, FloatRect(0, 0, 100, 100), SDP_REPEAT, SDP_REPEAT);
        splitSpriteRectFirstRule(tiles, src, FloatRect(0, 0, 100, 100), SDP_STRETCH, SDP_STRETCH);
        SpritePlacement p(FloatRect(0, 0, 100, 100), 0, D3DXVECTOR2(), 0);
        // The three entry points share one list, so a single piece from one of them fails the
        // check below.
        splitSpritePlacement(tiles, p, src, SDP_SCALE, SDP_SCALE);
        EXPECT_TRUE(tiles.empty());
    }
}

TEST(SpriteLayout, PlacementRulesAndRotation) {
    const RECT src = rectOf(0, 0, 64, 32);
    // Stretch_number across: width fixed at 128 (factor 2), repeated down 100 / 64 = 1.5625 times.
    std::vector<SpriteTile> tiles;
    splitSpritePlacement(tiles, SpritePlacement(FloatRect(0, 0, 128, 100), 0, D3DXVECTOR2(), 0), src,
                         SDP_STRETCH_NUMBER, SDP_REPEAT);
    // The second piece is 36 high on screen but takes only 18 source rows, since the factor 2
    // applies down the image as well.
    expectPieces(tiles, {{0, 0, 128, 64, 64, 32}, {0, 64, 128, 36, 64, 18}}, "stretch_number across");
    tiles.clear();
    // Height 16 over 32 gives factor 0.5, so tiles are 32 wide and 96 / 32 is exactly 3. The
    // remainder piece is still emitted with width 0, unlike the one-unit edges of a plain repeat
    // on both axes.
    splitSpritePlacement(tiles, SpritePlacement(FloatRect(0, 0, 96, 16), 0, D3DXVECTOR2(), 0), src, SDP_REPEAT,
                         SDP_STRETCH_NUMBER);
    expectPieces(tiles, {{0, 0, 32, 16, 64, 32}, {32, 0, 32, 16, 64, 32}, {64, 0, 32, 16, 64, 32}, {96, 0, 0, 16, 0, 32}},
                 "stretch_number down, whole count leaves an empty last piece");

    // Turned by 90 degrees about its top-left: same pieces, laid along the turned axes.
    std::vector<SpriteTile> straight, turned;
    splitSpritePlacement(straight, SpritePlacement(FloatRect(200, 100, 300, 150), 0, D3DXVECTOR2(), 0), src,
                         SDP_REPEAT, SDP_REPEAT);
    splitSpritePlacement(turned, SpritePlacement(FloatRect(200, 100, 300, 150), 90, D3DXVECTOR2(), 0), src,
                         SDP_REPEAT, SDP_REPEAT);
    ASSERT_EQ(straight.size(), turned.size());
    for (size_t i = 0; i < straight.size(); ++i) {
        // With y pointing down, a quarter turn takes an offset (a, b) from the corner to (-b, a).
        // The piece at (264, 100) has offset (64, 0) and so lands at (200, 164).
        const float a = straight[i].position.x - 200, b = straight[i].position.y - 100;
        EXPECT_NEAR(turned[i].position.x, 200 - b, 1e-3f);
        EXPECT_NEAR(turned[i].position.y, 100 + a, 1e-3f);
        // Placements take degrees, tiles carry radians.
        EXPECT_NEAR(turned[i].angle, 1.5707963f, 1e-5f);
        EXPECT_EQ(turned[i].source.right, straight[i].source.right);
    }
}

TEST(SpriteLayout, PivotFlagsAndHitQuad) {
    struct Case {
        const char* label;
        SpritePlacement placement;
        float point[2];
        bool inside;
    };
    // Sets the fields one by one on a default placement. The same px and py are fractions of the
    // size or coordinates, depending on the flags.
    auto placed = [](float x, float y, float w, float h, float px, float py, float angle, unsigned flags) {
        SpritePlacement p;
        p.x = x;
        p.y = y;
        p.width = w;
        p.height = h;
        p.pivotX = px;
        p.pivotY = py;
        p.angle = angle;
        p.pivotFlags = flags;
        return p;
    };
    // The point (20, 5) lies inside the bar before it is turned, so a result of false shows that
    // the turn was applied. With the position as pivot, the box runs from (250, 290) to (350,
    // 310). A width of -50 at x 100 covers x 50 to 100.
    const Case cases[] = {
        // A 100x20 bar turned 90 degrees about its centre covers x 40..60, y -40..60.
        {"centre pivot, fraction", placed(0, 0, 100, 20, 0.5f, 0.5f, 90, PIVOT_RELATIVE), {50, -35}, true},
        {"centre pivot, fraction, outside", placed(0, 0, 100, 20, 0.5f, 0.5f, 90, PIVOT_RELATIVE), {20, 5}, false},
        // Pivot in screen coordinates at (50, 10): the same result.
        {"absolute pivot", placed(0, 0, 100, 20, 50, 10, 90, PIVOT_ABSOLUTE), {50, 55}, true},
        // The position names where the pivot lands: the centre goes to (300, 300).
        {"position is the pivot", placed(300, 300, 100, 20, 0.5f, 0.5f, 0, PIVOT_RELATIVE | PIVOT_POSITION_IS_PIVOT),
         {255, 295},
         true},
        {"position is the pivot, outside",
         placed(300, 300, 100, 20, 0.5f, 0.5f, 0, PIVOT_RELATIVE | PIVOT_POSITION_IS_PIVOT),
         {300, 315},
         false},
        {"mirrored width", placed(100, 0, -50, 20, 0, 0, 0, 0), {75, 10}, true},
    };
    for (const Case& c : cases) {
        My2DQuad quad;
        buildSpriteQuad(&quad, c.placement);
        EXPECT_EQ(quad.containsPoint(c.point), c.inside) << c.label;
    }
}

TEST(SpriteLayout, ModeNamesAndTileRoundTrip) {
    // Case is ignored and the SDP_ prefix may be missing, but the rest must match in full:
    // REPEAT_INTEGER does not pass as REPEAT. Unknown and empty names give 0.
    struct Case {
        const wchar_t* name;
        unsigned value;
    } cases[] = {{L"scale", 1},        {L"Sdp_Repeat", 2},      {L"SDP_REPEAT", 2},          {L"REPEAT_INTEGER", 0},
                 {L"repeat_int", 128}, {L"SDP_ALIGN_BACK", 16}, {L"stretch_number", 64},    {L"", 0}};
    for (const Case& c : cases) EXPECT_EQ(parseSpriteDrawMode(c.name), c.value) << std::string(c.name, c.name + wcslen(c.name));

    SpriteTile tile;
    tile.source = rectOf(10, 10, 42, 26);
    tile.scale = D3DXVECTOR2(2, 0.5f);
    tile.position = D3DXVECTOR2(7, 9);
    tile.angle = 1.5707963f;
    // The size is the source extent times the scale: (42 - 10) * 2 = 64 and (26 - 10) * 0.5 = 8.
    const SpritePlacement p = SpritePlacement::fromTile(tile);
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 8);
    EXPECT_NEAR(p.angle, 90, 1e-3f);
    EXPECT_EQ(p.pivotFlags, 0u);
}
