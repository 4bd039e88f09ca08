/*
 * Checks texture animations from markup to drawn quads, using a recording device and two textures
 * of known size, so that frame rectangles can be worked out by hand. Most tests build an animation
 * with make, set its position or advance it, and compare the frames it shows; the caller gives
 * back the reference it got. Other tests cover the mapping of tiles to frame parts, the arithmetic
 * of speed terms, and animations that choose their frames by viewing angle. The device and the
 * speed term clock are registered globally by pointer, so each test that sets them also takes them
 * back.
 */
#include "Files.h"
#include "Logger.h"
#include "Random.h"
#include "RecordingDevice.h"
#include "SpeedTerm.h"
#include "Sprite.h"
#include "TestFiles.h"
#include "Texture.h"
#include "TextureAnimation360.h"
#include "TextureManager.h"
#include "XMLFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include "MarkupText.h"

using namespace Velkor;

namespace {

// Holds the device and the clock as members while global pointers refer to them. TearDown has to
// reset those pointers, or they would outlive the fixture and dangle into the next test.
class Animations : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        platform::setRenderDevice(&device);
        // The store is shared by the whole program, so animations left by an earlier test are
        // dropped before this one loads its own.
        store().clear();
        addTexture(L"strip", 64, 16);
        addTexture(L"grid", 64, 96);
        setSpeedTermClock(&clock);
    }
    void TearDown() override {
        store().clear();
        setSpeedTermClock(nullptr);
        platform::setRenderDevice(nullptr);
    }
    static Texture2DAnimationStore& store() { return Texture2DAnimation::sharedTextureManager(); }
    static void addTexture(const std::wstring& name, unsigned w, unsigned h) {
        // A name already present is left as it is; adding it again would put a second texture
        // under the same name.
        if (store().textures->findTexture2D(name)) return;
        auto* t = new Texture2D();
        t->setName(name);
        t->createEmpty(w, h, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
        store().textures->addTexture(t, true);
    }
    // An animation read from one ANIMATION_2D element; the caller releases it.
    static Texture2DAnimation* make(const std::wstring& element) {
        return createTextureAnimation(TovTest::parseMarkup(element));
    }
    platform::RecordingDevice device;
    SpeedTermClock clock;
};

// Returns a pointer into one static string, so the text is good until the next call. Passing it
// straight to make is fine, since make takes a std::wstring and copies it. The strip is 64 wide,
// so four columns give frames of 16 x 16.
const wchar_t* fourFrames(const wchar_t* extra) {
    static std::wstring text;
    text = std::wstring(L"<ANIMATION_2D NAME=\"a\" ") + extra +
           L"><FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/></FRAMES></ANIMATION_2D>";
    return text.c_str();
}

} // namespace

// Follows the position of an animation to the frame it shows, for looping, back-and-forth and
// one-shot play, and then checks how advance moves that position.
TEST_F(Animations, FrameIndexPerPlayType) {
    Texture2DAnimation* loop = make(fourFrames(L""));
    ASSERT_EQ(loop->getFrameCount(), 4u);
    struct Case {
        float position;
        int frame;
    };
    // The fraction is dropped towards zero before wrapping: 9.7 becomes 9, and 9 - 8 = 1; -5.5
    // becomes -5, and -5 + 8 = 3. Rounding down to -6 would show frame 2 instead.
    for (const Case& c : {Case{9.7f, 1}, Case{-1.f, 3}, Case{0.f, 0}, Case{-5.5f, 3}}) {
        loop->position = c.position;
        EXPECT_EQ(loop->getCurrentFrameIndex(), c.frame) << c.position;
    }
    Texture2DAnimation* fb = make(fourFrames(L"PLAY_TYPE=\"FORWARD_BACKWARD\""));
    std::vector<int> shown;
    for (int p = 0; p < 8; ++p) {
        fb->position = static_cast<float>(p);
        shown.push_back(fb->getCurrentFrameIndex());
    }
    // Back-and-forth play has a period of twice the frame count, and both end frames show for two
    // positions. On the way back the frame is 7 - p, so position 5 shows frame 2.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0}));

    Texture2DAnimation* once = make(fourFrames(L"PLAY_TYPE=\"ONCE FORWARD_BACKWARD\""));
    // Two words in one attribute combine into a single value, so a play type can carry both at
    // once.
    EXPECT_EQ(once->playType, 3u);
    once->decRefCount();
    once = make(fourFrames(L"PLAY_TYPE=\"ONCE\" PLAY=\"1\""));
    int ends = 0;
    struct Counter : sigslot::has_slots {
        int* count;
        void onEnd(Texture2DAnimation*) { ++*count; }
    } counter;
    // The slot writes through this pointer, so it has to be set before the first step can fire the
    // signal.
    counter.count = &ends;
    once->endReached.connect(&counter, &Counter::onEnd);
    for (int i = 0; i < 20; ++i) once->advance(0.05); // speed 20: one frame a step
    EXPECT_EQ(once->getCurrentFrameIndex(), 3);
    EXPECT_FLOAT_EQ(once->position, 3);
    // The last frame is reached after about three of the twenty steps, which leaves some seventeen
    // signals; the bound of 15 leaves room for rounding in the sum of the steps.
    EXPECT_GE(ends, 15); // each step past the end
    EXPECT_TRUE(once->playing);

    // Hours of play at a steady rate: the same speed at the end as at the start.
    loop->play();
    loop->position = 0;
    const double step = 1.0 / 60.0;
    // A day at 60 steps a second moves 5,184,000 / 3 = 1,728,000 frames. A float of that size
    // resolves only 0.125, so a position that was not wrapped as it grew would miss the 1e-4
    // tolerance below.
    for (long i = 0; i < 24L * 3600 * 60; ++i) loop->advance(step);
    const float before = loop->position;
    loop->advance(step);
    float moved = loop->position - before;
    // The last step may cross the end of the loop: from 3.8 to about 0.133 the difference is
    // -3.667, and adding the four frames gives back 0.333.
    if (moved < 0) moved += 4;
    EXPECT_NEAR(moved, 20.f / 60.f, 1e-4);
    EXPECT_LT(std::fabs(loop->position), 4.f);

    // A term without a value holds the animation.
    Texture2DAnimation* held = make(fourFrames(L"PLAY=\"1\" ANIMSPEED_TERM=\"1 / 0\""));
    held->position = 1.5f;
    // Adding an infinite or undefined step would lose the position for good, so it must still be
    // exactly 1.5 afterwards.
    held->advance(0.1);
    EXPECT_FLOAT_EQ(held->position, 1.5f);
    for (Texture2DAnimation* a : {loop, fb, once, held}) a->decRefCount();
}

// Reads frames in each form the markup offers: composed of parts, cut from a grid, and rearranged
// by an order list.
TEST_F(Animations, FramesGridsPartsAndOrders) {
    Texture2DAnimation* composed = make(LR"(<ANIMATION_2D NAME="c">
        <FRAME FRAME_SIZE="40 20" TEXTUR="strip">
          <FRAME_PART TEX_RECT="5 6 7"/>
          <FRAME_PART TEXTUR="grid" TL="20 0" RB="0" TEX_RECT="0 0 32 32"/>
          <FRAME_PART TEX_RECT="1 2"/>
          <FRAME_PART TEX_RECT="1 2 3 4"/>
        </FRAME></ANIMATION_2D>)");
    ASSERT_EQ(composed->getFrameCount(), 1u);
    const AnimationFrame& frame = *composed->getFrame(0);
    ASSERT_EQ(frame.parts.size(), 4u);
    auto same = [](const RECT& r, int l, int t, int rr, int b) {
        return r.left == l && r.top == t && r.right == rr && r.bottom == b;
    };
    // A short TEX_RECT is filled up from the numbers it has. Three numbers use the third for the
    // bottom as well, and two numbers serve as both corners, which leaves an empty rectangle.
    EXPECT_TRUE(same(frame.parts[0].rect, 5, 6, 7, 7));
    EXPECT_TRUE(same(frame.parts[2].rect, 1, 2, 1, 2));
    EXPECT_TRUE(same(frame.parts[3].rect, 1, 2, 3, 4));
    // A part that names no texture takes the one of its frame; the second part names its own.
    EXPECT_EQ(frame.parts[0].texture.get()->getName(), L"strip");
    EXPECT_EQ(frame.parts[1].texture.get()->getName(), L"grid");
    EXPECT_FLOAT_EQ(frame.width, 40);

    // Five frames in two columns on 64 x 96: cells of 32 x 32 in three rows.
    Texture2DAnimation* grid = make(LR"(<ANIMATION_2D NAME="g"><FRAMES TEXTUR="grid">
        <FRAME_PARAMS ANZ_FRAMES="5" SPALTEN="2"/></FRAMES></ANIMATION_2D>)");
    ASSERT_EQ(grid->getFrameCount(), 5u);
    // Frames run row by row. Index 4 in two columns is column 0 of row 2, so x is 0 and y is 2 *
    // 32 = 64; index 3 is column 1 of row 1.
    EXPECT_TRUE(same(grid->getFrame(4)->rect, 0, 64, 32, 96));
    EXPECT_TRUE(same(grid->getFrame(3)->rect, 32, 32, 64, 64));
    EXPECT_FLOAT_EQ(grid->width, 32);
    // With no frame count given the grid is a single cell. The margin of 2 moves left and top to 2
    // and right to 32 - 2 = 30, while the bottom goes to 32 + 2 = 34.
    const std::vector<RECT> cut = frameGrid(TovTest::parseMarkup(L"<P RECT_START=\"0 0 32 32\" CUT_RAND=\"2\"/>"), RECT{0, 0, 64, 64});
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(same(cut[0], 2, 2, 30, 34)); // the bottom margin is added

    // Orders over the four frames of the strip (0..3 at x 0, 16, 32, 48).
    kissSeed(7);
    // Each quoted item between bars is a frame, a range or a repeat count followed by x. A range
    // may run downwards, so 2 x 3 - 1 plays 3, 2, 1 twice. Frames beyond the strip are dropped: 1
    // - 9 ends at 3, and 7 adds nothing. A count of 0 leaves the animation without frames.
    struct Case {
        const wchar_t* items;
        std::vector<int> frames;
    } cases[] = {
        {LR"("|3|")", {3}},
        {LR"("|0 - 2|")", {0, 1, 2}},
        {LR"("|2 x 3 - 1|")", {3, 2, 1, 3, 2, 1}},
        {LR"("|1 - 9|" "|7|")", {1, 2, 3}},
        {LR"("|0 x 2|")", {}},
    };
    for (const Case& c : cases) {
        Texture2DAnimation* ordered = make(std::wstring(L"<ANIMATION_2D NAME=\"o\"><FRAMES TEXTUR=\"strip\">"
                                                        L"<FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/></FRAMES><ORDER>") +
                                           c.items + L"</ORDER></ANIMATION_2D>");
        std::vector<int> shown;
        // Dividing the left edge by the frame width turns the rectangle back into its frame
        // number, for instance 48 / 16 = 3.
        for (unsigned i = 0; i < ordered->getFrameCount(); ++i) shown.push_back(ordered->getFrame(i)->rect.left / 16);
        EXPECT_EQ(shown, c.frames) << testing::PrintToString(std::wstring(c.items));
        ordered->decRefCount();
    }
    // A random count from 1 to 3 repeats frame 2 that often.
    for (int i = 0; i < 20; ++i) {
        // The upper bound of rand is not reached here, so 1 4 means 1 to 3 repeats. The checks
        // hold for every draw in that range and do not depend on the sequence.
        Texture2DAnimation* random = make(L"<ANIMATION_2D NAME=\"r\"><FRAMES TEXTUR=\"strip\"><FRAME_PARAMS ANZ_FRAMES=\"4\" "
                                          L"SPALTEN=\"4\"/></FRAMES><ORDER>\"|rand 1 4 x 2|\"</ORDER></ANIMATION_2D>");
        EXPECT_GE(random->getFrameCount(), 1u);
        EXPECT_LE(random->getFrameCount(), 3u);
        random->decRefCount();
    }
    composed->decRefCount();
    grid->decRefCount();
}

// Part bounds read from a file can be anything a float holds: a part whose bounds are not
// finite is left out, a huge one is cut to the tile, and the frame's own part still maps.
TEST(AnimationFrameParts, BoundsBeyondAnyPixelAreLeftOutOrCut) {
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    const struct {
        float right, bottom;
        // The number of tiles expected back: one for the frame itself and one more if the part is
        // kept. The last case, with ordinary bounds, shows that the part is otherwise drawn.
        size_t pieces;
    } cases[] = {{inf, 0, 1}, {0, inf, 1}, {std::nanf(""), 0, 1}, {big, big, 2}, {0, 0, 2}};
    for (const auto& c : cases) {
        AnimationFrame frame(nullptr, RECT{0, 0, 40, 20});
        AnimationFramePart part;
        part.rect = RECT{0, 0, 64, 64};
        // The part starts 2 pixels in from the frame's left edge. The bottom right values are
        // offsets from the opposite corner, so 0 there means the part reaches the frame's edge.
        part.topLeft[0] = 2;
        part.bottomRight[0] = c.right;
        part.bottomRight[1] = c.bottom;
        frame.parts.push_back(part);
        SpriteTile tile;
        // The tile covers the whole frame at scale 1, so tile and frame pixels coincide.
        tile.source = RECT{0, 0, 40, 20};
        tile.scale = D3DXVECTOR2(1, 1);
        std::vector<SpriteTile> out;
        frame.mapTilesToParts({tile}, out);
        ASSERT_EQ(out.size(), c.pieces) << c.right << " " << c.bottom;
        for (const SpriteTile& piece : out) {
            // An edge cut after a conversion that overflowed could end up on the wrong side of its
            // opposite; these two checks catch a rectangle turned inside out.
            EXPECT_LE(piece.source.left, piece.source.right);
            EXPECT_LE(piece.source.top, piece.source.bottom);
            EXPECT_TRUE(std::isfinite(piece.position.x) && std::isfinite(piece.position.y));
        }
    }
}

TEST_F(Animations, StoreClonesAndTiledDrawing) {
    loadTextureAnimations(store(), TovTest::parseMarkup(LR"(<LIST>
        <ANIMATION_2D NAME="fixed" ANIMSPEED="10 30"><FRAMES TEXTUR="strip"/></ANIMATION_2D>
        <ANIMATION_2D NAME="fixed" ANIMSPEED="99"/>
        <ANIMATION_2D NAME="fresh" ANIMSPEED="10 30" RELOAD_ON_CLONE="1"><FRAMES TEXTUR="strip"/></ANIMATION_2D>
        </LIST>)"));
    // The second element named fixed is not stored. The first one wins, which the speed between 10
    // and 30 rather than 99 confirms.
    ASSERT_EQ(store().animations.size(), 2u);
    Texture2DAnimation* fixed = findTextureAnimation(store(), L"fixed");
    ASSERT_NE(fixed, nullptr);
    EXPECT_GE(fixed->speed, 10);
    EXPECT_LE(fixed->speed, 30);
    Texture2DAnimation* copy = fixed->clone();
    // A plain clone copies the speed already drawn from the range, while RELOAD_ON_CLONE reads the
    // element again and draws a new one.
    EXPECT_EQ(copy->speed, fixed->speed);
    Texture2DAnimation* fresh = findTextureAnimation(store(), L"fresh");
    bool differs = false;
    // A fresh draw might happen to equal the old speed, so up to five clones are tried and the
    // loop stops at the first that differs.
    for (int i = 0; i < 5 && !differs; ++i) {
        Texture2DAnimation* reloaded = fresh->clone();
        differs = reloaded->speed != fresh->speed;
        EXPECT_EQ(reloaded->getFrameCount(), 1u);
        reloaded->decRefCount();
    }
    EXPECT_TRUE(differs);

    // A frame of two parts side by side draws as two pieces, each from its own texture.
    Texture2DAnimation* twoParts = make(LR"(<ANIMATION_2D NAME="t"><FRAME FRAME_SIZE="32 16">
        <FRAME_PART TEXTUR="strip" RB="-16 0" TEX_RECT="0 0 16 16"/>
        <FRAME_PART TEXTUR="grid" TL="16 0" TEX_RECT="0 0 16 16"/>
        </FRAME></ANIMATION_2D>)");
    D3DXSprite sprite;
    sprite.OnCreateDevice();
    sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    // The target is 32 x 16, the frame's own size, so nothing is stretched. The first part ends 16
    // before the right edge and the second starts at 16, so they meet at x = 100 + 16 = 116.
    twoParts->drawTiled(sprite, SpritePlacement(FloatRect(100, 50, 132, 66), 0, D3DXVECTOR2(0, 0), 0), SDP_SCALE,
                        SDP_SCALE, 0xFFFFFFFF);
    sprite.End();
    ASSERT_EQ(device.quadCount(), 2u);
    ASSERT_EQ(device.draws.size(), 2u); // two textures
    EXPECT_FLOAT_EQ(device.draws[0].corners[0].x, 100);
    EXPECT_FLOAT_EQ(device.draws[1].corners[0].x, 116);
    float right = 0;
    for (const platform::QuadVertex& corner : device.draws[1].corners) right = std::max(right, corner.x);
    EXPECT_FLOAT_EQ(right, 132);
    // The animations obtained from make and clone are released here; fixed and fresh were looked
    // up in the store, which TearDown clears.
    twoParts->decRefCount();
    copy->decRefCount();
}

// Evaluates speed terms against a fixed clock. Operators have no precedence and group to the
// right, which the expected values depend on.
TEST(SpeedTerms, RightGroupingFunctionsAndRandomFactors) {
    SpeedTermClock clock{3.0, 0.5, 1.25, 0.25};
    setSpeedTermClock(&clock);
    struct Case {
        const wchar_t* text;
        // 1 - 2 - 3 is 1 - (2 - 3) = 2, and 2 * 3 + 4 is 2 * (3 + 4) = 14. Whatever follows the
        // closing bracket of a function is dropped, so sin[ TIME_UP ] * 2 is just the sine. An
        // empty term or a lone operator gives 0.
        double value;
    } cases[] = {
        {L"1 - 2 - 3", 2},
        {L"(1 - 2) - 3", -4},
        {L"2 * 3 + 4", 14},
        {L"TIME*2", 6},
        {L"2 * sin[ TIME_UP ]", 2 * std::sin(1.25)},
        {L"sin[ TIME_UP ] * 2", std::sin(1.25)},
        {L"TIME MOD 2", 1},
        {L"- 5", -5},
        {L"", 0},
        {L"max", 0},
        {L"3 MAX 4", 4},
        {L"D_TIME + D_TIME_UP", 0.75},
        {L"cos[ 0 ]", 1},
        {L"((2))", 2},
        {L"1e-3", -2}, // tokens 1e, -, 3
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(parseSpeedTerm(c.text)->evaluate(), c.value) << testing::PrintToString(std::wstring(c.text));
    }
    EXPECT_EQ(tokenizeSpeedTerm(L"TIME*2"), (std::vector<std::wstring>{L"TIME", L"*", L"2"}));
    // The random value is drawn when the term is parsed and kept from then on: evaluating again,
    // or evaluating a copy, repeats it. A new value takes a new parse.
    std::unique_ptr<SpeedTermNode> random = parseSpeedTerm(L"rand[ 0.5 , 1.5 ]");
    const double first = random->evaluate();
    EXPECT_GE(first, 0.5);
    EXPECT_LE(first, 1.5);
    EXPECT_EQ(random->evaluate(), first);
    EXPECT_EQ(SpeedTermNode(*random).evaluate(), first);
    bool fresh = false;
    for (int i = 0; i < 5 && !fresh; ++i) fresh = parseSpeedTerm(L"rand[ 0.5 , 1.5 ]")->evaluate() != first;
    EXPECT_TRUE(fresh);
    EXPECT_FALSE(std::isfinite(parseSpeedTerm(L"asin[ 2 ]")->evaluate()));
    // The clock is a local variable, so the global pointer to it must be cleared before the test
    // returns.
    setSpeedTermClock(nullptr);
}

// Covers animations that hold a list of angles with frames for each, read either from a numbered
// series of files or from ANGLE elements.
TEST_F(Animations, ViewingAnglesFromSeriesAndEntries) {
    // The default series: 36 angles of 10 files each, named by angle and index.
    const std::string dir = TovTest::makeTempDir("velkor360");
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int angle = 0; angle < 360; angle += 10)
        for (int file = 0; file < 10; ++file)
            IMG_SavePNG(picture, (dir + "/car_" + std::to_string(angle) + "_" + std::to_string(file) + ".png").c_str());
    SDL_FreeSurface(picture);
    // The reset leaves the temporary folder as the one search folder, so the series is read from
    // the pictures just written.
    GOBRegistry::instance().reset();
    GOBRegistry::instance().addSearchFolder(std::wstring(dir.begin(), dir.end()));
    auto* series = dynamic_cast<Texture2DAnimation360*>(make(LR"(<ANIMATION_2D NAME="car" TYPE="360" ANGLE="-30">
        <LOAD_PARAMS FILE="car_%d_%u.png"/></ANIMATION_2D>)"));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->angles.size(), 36u);
    EXPECT_EQ(series->angles[35].frames.size(), 10u);
    EXPECT_FLOAT_EQ(series->angles[35].angle, 350);
    // A negative angle is brought into the full circle: -30 becomes 330, and with an entry every
    // 10 degrees that is entry 33.
    EXPECT_FLOAT_EQ(series->getAngle(), 330);
    EXPECT_EQ(series->currentEntry, 33);
    GOBRegistry::instance().reset();

    EXPECT_EQ(seriesFileName(L"x_%03d_%d.png", -30.f, 2), L"x_330_2.png");
    // A pattern has to take the angle and the index as whole numbers. One with %s or %f, with a
    // single placeholder, or with a result that is too long gives an empty name instead of being
    // formatted.
    EXPECT_EQ(seriesFileName(L"x_%s_%d.png", 10.f, 2), L"");
    EXPECT_EQ(seriesFileName(L"x_%d.png", 10.f, 2), L"");
    EXPECT_EQ(seriesFileName(L"x_%f_%d.png", 10.f, 2), L"");
    EXPECT_EQ(seriesFileName(std::wstring(1030, L'a') + L"%d%d", 10.f, 2), L"");

    auto* entries = dynamic_cast<Texture2DAnimation360*>(make(LR"(<ANIMATION_2D NAME="e" TYPE="360">
        <ANGLE ANGLE="0"><FRAMES TEXTUR="strip"><FRAME_PARAMS ANZ_FRAMES="4" SPALTEN="4" RECT_START="0 0 16"/></FRAMES></ANGLE>
        <ANGLE ANGLE="350"><FRAMES TEXTUR="grid"/></ANGLE>
        <ANGLE ANGLE="10"><FRAMES TEXTUR="missing"/></ANGLE>
        </ANIMATION_2D>)"));
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->angles.size(), 3u); // the empty entry stays
    EXPECT_EQ(entries->angles[0].frames.size(), 4u);
    // The three numbers of RECT_START are filled up to a 16 x 16 cell, so the fourth frame starts
    // at 3 * 16 = 48.
    EXPECT_EQ(entries->angles[0].frames[3].rect.left, 48);
    struct Case {
        float angle;
        int entry;
    };
    // The nearest entry around the circle is chosen, whatever the order of the list. 8 is 2 away
    // from 10 and takes entry 2. In the two ties the entry below the angle wins: 355 lies between
    // 350 and 360 and takes 350, and 5 takes 0.
    for (const Case& c : {Case{355, 1}, Case{5, 0}, Case{0, 0}, Case{8, 2}, Case{720, 0}}) {
        entries->setAngle(c.angle);
        EXPECT_EQ(entries->currentEntry, c.entry) << c.angle;
    }
    // Back to an angle whose entry is not the first, so a clone that lost it would show four
    // frames of the strip instead of one of the grid.
    entries->setAngle(355);
    Texture2DAnimation* clone = entries->clone();
    auto* turned = dynamic_cast<Texture2DAnimation360*>(clone);
    ASSERT_NE(turned, nullptr);
    EXPECT_FLOAT_EQ(turned->getAngle(), 355);
    EXPECT_EQ(turned->getFrameCount(), 1u);
    EXPECT_EQ(turned->getCurrentFrame().texture.get()->getName(), L"grid");
    // clone and turned are the same object, so it is released once.
    clone->decRefCount();
    entries->decRefCount();
    series->decRefCount();
}
