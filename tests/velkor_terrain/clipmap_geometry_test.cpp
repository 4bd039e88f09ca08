// The clipmap geometry on the recording device: pieces, instance records,
// toroidal refills against whole-window fills, trims, border modes, draws
// and what a refused size or buffer leaves behind.
#include "ClipmapGeometry.h"
#include "Effect.h"
#include "Logger.h"
#include "Parameter.h"
#include "RecordingDevice.h"
#include "terrain_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace Velkor;

// A rolling surface with no symmetry, counting its evaluations.
class RollingHeights : public Parameter {
public:
    // The x inside the cosine and the unequal slopes make rows, columns and swapped axes differ,
    // so a texel filled from the wrong place shows up as a wrong height.
    float valueAt(const D3DXVECTOR2& p) const override {
        ++evaluations;
        return std::sin(p.x * 7.1f) * 0.3f + std::cos(p.y * 4.3f + p.x) * 0.2f + p.x * 0.5f - p.y * 0.25f;
    }
    Parameter* clone() const override { return new RollingHeights(*this); }
    // Mutable because valueAt() is const. A clone copies the count and then goes on alone, so the
    // exact counts checked below hold only while the geometry evaluates the very object passed to
    // make().
    mutable long evaluations = 0;
};

// u itself: border modes show as the coordinate they sample.
class U : public Parameter {
public:
    float valueAt(const D3DXVECTOR2& p) const override { return p.x; }
    Parameter* clone() const override { return new U(*this); }
};

// Members are destroyed in reverse order, so the geometry goes before the device that holds its
// buffers.
class ClipmapGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setRenderDevice(&device);
        Logger::instance().setCapture(&logged);
    }
    // The geometry is released first, while the device is still set; the two globals are cleared
    // afterwards so that they keep no pointer into a finished fixture.
    void TearDown() override {
        geometry.reset();
        Logger::instance().setCapture(nullptr);
        platform::setRenderDevice(nullptr);
    }
    // Replaces the geometry and returns the result of init(). After a refusal the object stays in
    // place, so a test can still ask it isReady(). Pieces and instance records are built even
    // without an effect or heights.
    bool make(int levels, int n, int e, Parameter* heights = nullptr, int border = 0, Effect* effect = nullptr) {
        geometry = std::make_unique<ClipmapGeometry>();
        return geometry->init(effect, heights, border, levels, n, e);
    }
    // x and z count cells of level 0 and may be negative or fractional.
    void moveTo(float x, float z) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        geometry->update(x, 0, z, identity);
    }
    // Mismatches of a level against the fill its current window would get.
    long windowMismatches(int index) {
        const ClipmapGeometry& g = *geometry;
        const ClipmapLevel& level = g.level(index);
        const int e = g.textureSize();
        const double step = double(1 << index);
        // Column h of a level lies at fixedOffset + h * 2^index cells, divided by e to give the
        // parameter. With n = 15 and e = 64, level 1 has offset -13, so h = 10 lies at cell 7 and
        // u = 7/64.
        auto f = [&](long h, long r) {
            return g.borderedHeight(static_cast<float>((level.fixedOffsetX + double(h) * step) / e),
                                    static_cast<float>((level.fixedOffsetZ + double(r) * step) / e));
        };
        // A shift is a multiple of 2^index, so the right shift loses nothing, also below zero.
        // With e = 64 and margin 24, level 1 at shift 4 covers columns 2 - 24 = -22 to 41.
        const long wx = (level.shiftX >> index) - g.windowMargin(), wz = (level.shiftZ >> index) - g.windowMargin();
        long wrong = 0;
        for (long r = wz; r < wz + e; ++r)
            for (long h = wx; h < wx + e; ++h) {
                const bool oddH = (h & 1) != 0, oddR = (r & 1) != 0;
                // The second channel is the height the next coarser level shows at this point.
                // Even points belong to both levels; odd ones lie on a coarser edge and take the
                // mean of its ends. Odd-odd points use the diagonal from (-1, -1) to (+1, +1), and
                // the fill must choose the same one.
                const float coarse = !oddH && !oddR ? f(h, r)
                                     : oddH && !oddR ? (f(h - 1, r) + f(h + 1, r)) * 0.5f
                                     : !oddH       ? (f(h, r - 1) + f(h, r + 1)) * 0.5f
                                                   : (f(h - 1, r - 1) + f(h + 1, r + 1)) * 0.5f;
                const float* texel = g.texel(index, static_cast<int>(h), static_cast<int>(r));
                // The comparison is exact, so a fill that merely rounds differently already counts
                // as a mismatch.
                if (texel[0] != f(h, r) || texel[1] != coarse) ++wrong;
            }
        return wrong;
    }

    platform::RecordingDevice device;
    std::wstring logged;
    std::unique_ptr<ClipmapGeometry> geometry;
};

TEST_F(ClipmapGeometryTest, DefaultSizesGivePiecesInstanceBufferAndLevelOffsets) {
    ASSERT_TRUE(make(5, 127, 1024));
    const ClipmapGeometry& g = *geometry;
    // The block side is (n + 1) / 4 = 32 and the margin (1024 - 128) / 2 = 448. A block has 32 x
    // 32 vertices and 31 x 31 x 2 = 1922 triangles.
    EXPECT_EQ(g.blockSize(), 32);
    EXPECT_EQ(g.windowMargin(), 448);
    EXPECT_EQ(g.block().vertexCount(), 1024u);
    EXPECT_EQ(g.block().triangleCount(), 1922u);
    // Four strips of 3 x 32 vertices, each with 2 x 31 cells of two triangles: 4 x 124 = 496.
    EXPECT_EQ(g.fixups().vertexCount(), 384u);
    EXPECT_EQ(g.fixups().triangleCount(), 496u);
    for (int variant = 0; variant < 4; ++variant) {
        EXPECT_EQ(g.trim(variant).vertexCount(), 258u) << variant;
        EXPECT_EQ(g.trim(variant).triangleCount(), 254u);
    }
    EXPECT_EQ(g.perimeter().vertexCount(), 504u);
    EXPECT_EQ(g.perimeter().triangleCount(), 250u);
    // 69 records of 32 bytes: 5 x 12 ring blocks, 4 inner blocks and one further record for each
    // level.
    EXPECT_EQ(g.instanceBufferBytes(), 2208u);
    // The values follow -62 * 2^index - 1: level 2 gives -248 - 1 = -249.
    const int offsets[5] = {-63, -125, -249, -497, -993};
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(g.level(index).fixedOffsetX, offsets[index]);
        EXPECT_EQ(g.level(index).fixedOffsetZ, offsets[index]);
    }
    // Every index stays inside its piece and every triangle has the block's winding.
    const ClipmapPiece* pieces[] = {&g.block(), &g.fixups(), &g.perimeter(), &g.trim(1)};
    for (const ClipmapPiece* piece : pieces)
        for (uint16_t index : piece->indices)
            ASSERT_LT(index, piece->vertexCount());
    for (const ClipmapPiece* piece : {&g.block(), &g.fixups()})
        for (size_t t = 0; t < piece->indices.size(); t += 3) {
            auto at = [&](int k) { return &piece->vertices[piece->indices[t + k] * 2]; };
            // Twice the signed area of the triangle. One sign throughout means culling treats all
            // of these triangles alike.
            const long cross = long(at(1)[0] - at(0)[0]) * (at(2)[1] - at(0)[1]) -
                               long(at(1)[1] - at(0)[1]) * (at(2)[0] - at(0)[0]);
            ASSERT_LT(cross, 0) << "triangle " << t / 3;
        }
    // The perimeter's triangles have no area on their own level.
    for (size_t t = 0; t < g.perimeter().indices.size(); t += 3) {
        auto at = [&](int k) { return &g.perimeter().vertices[g.perimeter().indices[t + k] * 2]; };
        const long cross = long(at(1)[0] - at(0)[0]) * (at(2)[1] - at(0)[1]) -
                           long(at(1)[1] - at(0)[1]) * (at(2)[0] - at(0)[0]);
        ASSERT_EQ(cross, 0);
    }
}

TEST_F(ClipmapGeometryTest, CreationEvaluatesEachSamplePointOnce) {
    RollingHeights heights;
    ASSERT_TRUE(make(3, 15, 64, &heights, ClipmapGeometry::BorderClamp));
    // The window spans columns -24 to 39, and the average at odd column 39 also needs column 40,
    // so a level samples 65 x 65 points. Three levels make 12675 evaluations, with none repeated
    // for the second channel.
    EXPECT_EQ(heights.evaluations, 3L * 65 * 65);
    for (int index = 0; index < 3; ++index) EXPECT_EQ(windowMismatches(index), 0) << index;
}

TEST_F(ClipmapGeometryTest, AfterRandomWalksEachLevelEqualsAWholeWindowFill) {
    for (int border : {0, 1, 2, 3}) {
        RollingHeights heights;
        ASSERT_TRUE(make(4, 15, 64, &heights, border));
        std::mt19937 random(17 + border);
        std::uniform_int_distribution<int> small(-2, 2), jump(-200, 200), kind(0, 19);
        float x = 0.4f, z = 0.7f;
        unsigned refills = 0;
        for (int stepCount = 0; stepCount < 120; ++stepCount) {
            // About one step in twenty jumps by up to 200 cells, which can pass the 64 cells level
            // 0's window spans and force a whole refill. The other steps move at most 1.5 cells in
            // x and 1 in z, so they refill narrow strips or nothing.
            if (kind(random) == 0) {
                x += static_cast<float>(jump(random));
                z += static_cast<float>(jump(random));
            } else {
                x += static_cast<float>(small(random)) * 0.75f;
                z += static_cast<float>(small(random)) * 0.5f;
            }
            moveTo(x, z);
            // Checking only at every eighth step lets several partial refills pile up in the
            // toroidal texture before it is compared.
            if (stepCount % 8 != 7) continue;
            for (int index = 0; index < 4; ++index)
                ASSERT_EQ(windowMismatches(index), 0) << "border " << border << " step " << stepCount << " level "
                                                      << index;
            // Floor, not truncation: x = -0.35 belongs to cell -1, where a plain cast would give
            // 0.
            EXPECT_EQ(geometry->accumulatedX(), static_cast<int32_t>(std::floor(x)));
            EXPECT_EQ(geometry->accumulatedZ(), static_cast<int32_t>(std::floor(z)));
        }
        refills = geometry->wholeRefills();
        EXPECT_GT(refills, 0u) << "the walk should include jumps beyond a window";
    }
}

TEST_F(ClipmapGeometryTest, NoiseLevelsEqualFreshEvaluationAlongAWalk) {
    // The noise remembers cells and weights from sample to sample; the
    // diagonal walk reaches cells 16 and 32, where every level shifts on both
    // axes at once.
    std::unique_ptr<Parameter> noise(createParameter(
        TerrainTest::parse(L"<PARAMETER TYPE=\"PERLIN\" ANZAHL=\"4\" SEED=\"9\" SCALE=\"37 23\"/>")));
    auto* perlin = dynamic_cast<ParameterPerlin*>(noise.get());
    ASSERT_NE(perlin, nullptr);
    TerrainTest::FreshPerlin fresh(*perlin);
    ASSERT_TRUE(make(4, 15, 64, noise.get(), ClipmapGeometry::BorderWrap));
    ClipmapGeometry reference;
    // The second geometry has the same sizes and takes the same walk. Only its height source
    // differs, so an unequal texel points to state the noise carried over between samples.
    ASSERT_TRUE(reference.init(nullptr, &fresh, ClipmapGeometry::BorderWrap, 4, 15, 64));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (int frame = 1; frame <= 40; ++frame) {
        const float x = frame + 0.5f, z = frame + 0.2f;
        geometry->update(x, 0, z, identity);
        reference.update(x, 0, z, identity);
        // The frames lie on both sides of level 3's moves, which come every 16 cells: still
        // unshifted at 15, just moved at 16, and again at 31 and 32.
        if (frame != 1 && frame != 15 && frame != 16 && frame != 31 && frame != 32 && frame != 40) continue;
        for (int index = 0; index < 4; ++index)
            ASSERT_TRUE(geometry->level(index).texels == reference.level(index).texels)
                << "frame " << frame << " level " << index;
    }
    // Frame 40 stands in cell 40, and 40 rounded down to a multiple of 16 is 32.
    EXPECT_EQ(geometry->level(3).shiftX, 32);
    EXPECT_EQ(geometry->level(3).shiftZ, 32);
}

TEST_F(ClipmapGeometryTest, LevelsMoveOnlyAtEvenMultiplesAndStripsStayNarrow) {
    RollingHeights heights;
    ASSERT_TRUE(make(3, 15, 64, &heights, ClipmapGeometry::BorderClamp));
    // Drops the evaluations of the creation fill, so the counts below belong to the moves alone.
    heights.evaluations = 0;
    moveTo(0.5f, 0.2f); // same cell
    EXPECT_EQ(heights.evaluations, 0);
    moveTo(1.5f, 0.2f); // level 0 snaps to 0 still
    EXPECT_EQ(geometry->level(0).shiftX, 0);
    EXPECT_EQ(heights.evaluations, 0);
    moveTo(2.5f, 0.2f); // level 0 moves by 2 cells: two new columns of 64 rows
    // A level moves in steps of 2^(index + 1) cells, 2 for level 0 and 4 for level 1, so cell 2
    // shifts level 0 only.
    EXPECT_EQ(geometry->level(0).shiftX, 2);
    EXPECT_EQ(geometry->level(1).shiftX, 0);
    // 3 x 65 points, less the even-by-even ones level 1 already holds.
    EXPECT_EQ(heights.evaluations, 3L * 65 - 2 * 33);
    EXPECT_EQ(windowMismatches(0), 0);
    heights.evaluations = 0;
    moveTo(4.5f, 2.2f); // level 1 moves too, now along both axes
    EXPECT_EQ(geometry->level(1).shiftX, 4);
    EXPECT_EQ(geometry->level(1).shiftZ, 0);
    EXPECT_EQ(geometry->level(0).shiftZ, 2);
    // A loose bound of 1560, well below the 4225 points of one whole level.
    EXPECT_LT(heights.evaluations, 3L * 65 * 8);
    EXPECT_EQ(geometry->wholeRefills(), 0u);
}

TEST_F(ClipmapGeometryTest, InstanceRecordsFollowTheShifts) {
    ASSERT_TRUE(make(3, 15, 64));
    // This is cell (5, -4); rounding down to steps of 2 and of 4 gives levels 0 and 1 the same
    // shift, (4, -4).
    moveTo(5.5f, -3.5f);
    const ClipmapGeometry& g = *geometry;
    const int m = g.blockSize();
    // Level 1: shift (4, -4), origin = fixed offset + shift.
    const ClipmapInstance& level1 = g.instances()[3 * 12 + 4 + 1];
    EXPECT_FLOAT_EQ(level1.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(level1.originX, -13.0f + 4.0f);
    EXPECT_FLOAT_EQ(level1.originZ, -13.0f - 4.0f);
    EXPECT_FLOAT_EQ(level1.texelStepU, 1.0f / 64);
    // A texel of level 1 spans two cells, so shift 4 is 2 texels and shift -4 is -2. The negative
    // offset is stored as it is, and wrapping is left to the lookup.
    EXPECT_FLOAT_EQ(level1.texelOffsetU, 2.0f / 64);
    EXPECT_FLOAT_EQ(level1.texelOffsetV, -2.0f / 64);
    // Level 0's third ring block sits 2m cells along x.
    const ClipmapInstance& block = g.instances()[2];
    // With m = 4 the block starts at -7 + 4 + 8 = 5 and its texels at 4 + 8 = 12: the fixed offset
    // enters the origin but not the texel offset.
    EXPECT_FLOAT_EQ(block.originX, -7.0f + 4.0f + 2.0f * m);
    EXPECT_FLOAT_EQ(block.texelOffsetU, (4.0f + 2.0f * m) / 64);
    EXPECT_EQ(g.level(0).instanceCount, 12u);
    EXPECT_EQ(g.innerCount(), 4u);
    // The device holds what the records say.
    const platform::GeometryBuffer* buffer = nullptr;
    // The buffer is recognised by its size alone, 43 records of 32 bytes = 1376, so the search
    // relies on no other buffer being that large.
    for (platform::BufferId id = 1; id < 100 && !buffer; ++id) {
        const platform::GeometryBuffer* candidate = device.geometry.find(id);
        if (candidate && candidate->bytes == g.instanceBufferBytes()) buffer = candidate;
    }
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::memcmp(buffer->data.data(), g.instances().data(), g.instanceBufferBytes()), 0);
}

TEST_F(ClipmapGeometryTest, TrimVariantsFlipWithTheFinerLevel) {
    ASSERT_TRUE(make(3, 15, 64));
    struct Row {
        float x, z;
        int variant;
    };
    // The variant follows level 0's shift less level 1's, which is 0 or 2 on each axis: (2, 0)
    // gives 0, (0, 0) gives 1, (0, 2) gives 2 and (2, 2) gives 3. Cell (6, 2) has shifts (6, 2)
    // and (4, 0), hence 3. At x = -2 level 1 rounds down to -4, again a difference of 2.
    const Row rows[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 0}, {3, 0, 0}, {4, 0, 1}, {6, 0, 0},
                        {4, 2, 2}, {6, 2, 3}, {6, 4, 0}, {-2, 0, 0}, {-4, -2, 2}};
    for (const Row& row : rows) {
        moveTo(row.x + 0.5f, row.z + 0.5f);
        EXPECT_EQ(geometry->trimVariant(1), row.variant) << row.x << ", " << row.z;
    }
}

TEST_F(ClipmapGeometryTest, BorderModesSampleTheirSquare) {
    struct Row {
        int border;
        float u, expected;
    };
    // Mode 0 is zero outside the square, 1 holds the edge value, 2 reflects (1.3 becomes 0.7, 2.25
    // becomes 0.25) and 3 lets the edge value fade, from 1 at u = 1 to 0.5 at u = 5 and 0 at u =
    // 20.
    const Row rows[] = {{0, 0.4f, 0.4f}, {0, 1.3f, 0.0f},  {0, -0.3f, 0.0f},  {1, 1.3f, 1.0f},   {1, -0.3f, 0.0f},
                        {2, 1.3f, 0.7f}, {2, -0.3f, 0.3f}, {2, 2.25f, 0.25f}, {2, -1.25f, 0.75f}, {3, 0.4f, 0.4f},
                        {3, 1.0f, 1.0f}, {3, 5.0f, 0.5f},  {3, 20.0f, 0.0f}};
    U heights;
    for (const Row& row : rows) {
        ASSERT_TRUE(make(1, 7, 16, &heights, row.border));
        EXPECT_NEAR(geometry->borderedHeight(row.u, 0.5f), row.expected, 1e-6f)
            << "border " << row.border << " u " << row.u;
    }
    ASSERT_TRUE(make(1, 7, 16, nullptr, 2));
    EXPECT_EQ(geometry->borderedHeight(0.5f, 0.5f), 0.0f);
    // sampleHeight() takes no border mode and repeats the square: 1.25 and -0.75 both land on
    // 0.25.
    EXPECT_EQ(ClipmapGeometry::sampleHeight(&heights, 1.25f, 0.5f), 0.25f);
    EXPECT_EQ(ClipmapGeometry::sampleHeight(&heights, -0.75f, 0.5f), 0.25f);
}

TEST_F(ClipmapGeometryTest, AFrameDrawsFourPiecesALevelAndTwoMoreForTheFinest) {
    auto program = std::make_unique<RecordingEffectProgram>(
        std::vector<std::wstring>{L"Render"},
        std::vector<std::wstring>{L"g_textyp", L"g_texSize", L"Viewer", L"g_heightmap"});
    // The effect takes over the program, so the pointer is fetched before the move and is valid
    // only while the effect lives.
    RecordingEffectProgram* log = program.get();
    Effect effect(L"terrainfx", std::move(program));
    ASSERT_TRUE(make(5, 127, 1024, nullptr, 2, &effect));
    moveTo(3.5f, 9.5f);
    device.geometryDraws.clear();
    geometry->draw();
    EXPECT_EQ(std::count(device.log.begin(), device.log.end(), L"draw indexed refused"), 0);
    ASSERT_EQ(device.geometryDraws.size(), 4u * 5 + 2);
    EXPECT_LE(device.geometryDraws.size(), 5u * 5 + 2);
    int blockDraws = 0, innerDraws = 0;
    for (const platform::GeometryDraw& draw : device.geometryDraws) {
        // The comparison adds 0 or 1. A level's ring blocks go out as one draw of 12 instances,
        // the finest level's inner blocks as one draw of 4.
        blockDraws += draw.instances == 12;
        innerDraws += draw.instances == 4;
    }
    EXPECT_EQ(blockDraws, 5);
    EXPECT_EQ(innerDraws, 1);
    EXPECT_EQ(log->intValue(L"g_textyp"), 1);
    EXPECT_EQ(log->floatValue(L"g_texSize"), 1024.0f);
    EXPECT_EQ(log->commitCount(), 5);
    // Both stream frequencies must be back at 1, or a later draw without instancing would read its
    // vertices wrongly.
    EXPECT_EQ(device.geometry.stream(0).frequency, 1u);
    EXPECT_EQ(device.geometry.stream(1).frequency, 1u);
}

TEST_F(ClipmapGeometryTest, RefusedSizesAndFailedBuffersLeaveNothingAndALogLine) {
    struct Row {
        int levels, n, e;
        const wchar_t* why;
    };
    // Each row breaks a rule whose text the log must then contain. n = 2047 gives m = 512 and
    // 262144 block vertices, too many for 16-bit indices. With n = 1023, m * m = 65536 just
    // passes, but two levels of 4096 x 4096 texels make 2^25.
    const Row rows[] = {{5, 6, 1024, L"_n > 6"},           {0, 127, 1024, L"levelCount > 0"},
                        {5, 2047, 4096, L"_m * _m < 65537"}, {17, 15, 64, L"levelCount <= 16"},
                        {5, 127, 8192, L"4096"},            {5, 2047, 2048, L"65537"},
                        {2, 1023, 4096, L"2^24"},           {3, 127, 100, L"power of two"},
                        {3, 100, 1024, L"_n + 1"}};
    for (const Row& row : rows) {
        logged.clear();
        EXPECT_FALSE(make(row.levels, row.n, row.e)) << row.why;
        EXPECT_NE(logged.find(row.why), std::wstring::npos) << std::wstring(row.why);
        EXPECT_FALSE(geometry->isReady());
        EXPECT_EQ(device.liveBuffers(platform::Pool::Default), 0u);
    }
    // A value of k makes the k-th create or lock fail. make() has to fail for each k from 1 to 9,
    // so creation performs at least nine of both, and whatever was created before the failure must
    // be freed again.
    for (int failing = 1; failing <= 9; ++failing)
        for (int* failAt : {&device.failBufferCreateAt, &device.failBufferLockAt}) {
            logged.clear();
            *failAt = failing;
            EXPECT_FALSE(make(3, 15, 64)) << failing;
            *failAt = 0;
            EXPECT_NE(logged.find(L"no terrain geometry"), std::wstring::npos);
            EXPECT_EQ(device.liveBuffers(platform::Pool::Default), 0u) << failing;
        }
    // A lock refused mid-walk keeps the last instances and says so.
    ASSERT_TRUE(make(3, 15, 64));
    logged.clear();
    device.failBufferLockAt = 1;
    moveTo(9.5f, 2.5f);
    EXPECT_NE(logged.find(L"could not be locked"), std::wstring::npos);
    // The refused lock does not block later moves: cell 12 still shifts level 0 to 12.
    moveTo(12.5f, 2.5f);
    EXPECT_EQ(geometry->level(0).shiftX, 12);
}

} // namespace
