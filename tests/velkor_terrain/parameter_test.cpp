// Procedural parameters and octave noise: the value rules of every node kind,
// images shared by clones, layers by number, nesting and path limits.
#include "BaseObjekt.h"
#include "Engine.h"
#include "Files.h"
#include "LayerParameter.h"
#include "Logger.h"
#include "ObjektManager.h"
#include "Parameter.h"
#include "PerlinNoise.h"
#include "RecordingDevice.h"
#include "TestFiles.h"
#include "terrain_support.h"
#include "Texture.h"
#include "XMLFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace Velkor;

namespace {

using TerrainTest::StubTerrain;
using TerrainTest::freshPerlin;
using TerrainTest::parse;

// createParameter hands back a raw pointer that the unique_ptr takes over here, so the node is
// deleted with the test's variable.
std::unique_ptr<Parameter> make(const std::wstring& markup) { return std::unique_ptr<Parameter>(createParameter(parse(markup))); }

// The node lives only until the end of this expression, which is enough because the float is
// returned by value.
float valueOf(const std::wstring& markup, float u = 0.5f, float v = 0.5f) { return make(markup)->valueAt({u, v}); }

// EXPECT rather than ASSERT lets one run report all four components, each compared within a few
// float steps.
void expectVector(const D3DXVECTOR4& actual, const D3DXVECTOR4& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

// A box that is no terrain.
class PlainObjekt : public BaseObjekt {
public:
    using BaseObjekt::BaseObjekt;
    // The overrides are empty because the tests only look this object up by name and find that its
    // type is not a terrain.
    BaseObjekt* clone() override { return nullptr; }
    void computeBounds() override {}
    void computeBoundingSphere() override {}
};

class TerrainParameterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        // Starts from a rebuilt object system, so objects named by an earlier test cannot be found
        // by this one.
        VelkorEngine::instance().rebuildObjectSystemForTests();
        ObjektManager& manager = *VelkorEngine::instance().getObjektManager();
        // The pointer is kept so that a test can change the terrain after a node has been built on
        // it; the fixture never deletes it itself.
        terrain = new StubTerrain(parse(L"<OBJEKT NAME=\"ground\"/>"), &manager);
        ASSERT_TRUE(manager.addObjekt(terrain, true));
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs with a
        // half-filled manager.
        ASSERT_TRUE(manager.addObjekt(new PlainObjekt(parse(L"<OBJEKT NAME=\"box\"/>"), &manager), true));
    }
    void TearDown() override { VelkorEngine::instance().rebuildObjectSystemForTests(); }
    StubTerrain* terrain = nullptr;
};

// A 2 x 2 image: red, green, blue, half grey, all opaque.
class MapParameterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        dir = TovTest::makeTempDir("velkor_map");
        GOBRegistry::instance().reset();
        GOBRegistry::instance().addSearchFolder(std::filesystem::path(dir).wstring());
        // The device is a member of the fixture, so TearDown has to unset this pointer before the
        // fixture object is destroyed.
        platform::setRenderDevice(&device);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
        // Each number reads alpha, red, green, blue from the high byte down. Row 0 holds red and
        // green, row 1 blue and grey, so (0.25, 0.75) lands on blue.
        const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u};
        // Copies row by row because SDL may pad a row: pitch can exceed the 8 bytes that two
        // 4-byte texels take.
        for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, texels + 2 * y, 8);
        IMG_SavePNG(surface, (dir + "/map.png").c_str());
        SDL_FreeSurface(surface);
    }
    void TearDown() override {
        platform::setRenderDevice(nullptr);
        GOBRegistry::instance().reset();
        std::filesystem::remove_all(dir);
    }
    // The TEXTUR attribute refers to the nested TEXTUR2D by its name, so both must stay "map". The
    // arguments go into the markup unescaped.
    static std::wstring mapMarkup(const std::wstring& attributes, const std::wstring& fileName = L"map.png") {
        return L"<PARAMETER TYPE=\"MAP\" TEXTUR=\"map\" " + attributes +
               L"><TEXTUREN><TEXTUR2D NAME=\"map\"><FILE FILENAME=\"" + fileName +
               L"\"/></TEXTUR2D></TEXTUREN></PARAMETER>";
    }
    std::string dir;
    platform::RecordingDevice device;
};

} // namespace

// ------------------------------------------------------------ noise

TEST(PerlinNoise, LatticeHashInThirtyTwoBits) {
    // Reference values worked out apart from this code; the extremes wrap.
    const int row[16] = {0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(latticeNoise2D(i, 0, 0), row[i]) << i;
    // The three arguments count only as i + 57 j + seed, here 57. The next two lines give 5 - 171
    // + 7 = -159 and -1 - 57 = -58.
    EXPECT_EQ(latticeNoise2D(0, 1, 0), 1);
    EXPECT_EQ(latticeNoise2D(5, -3, 7), 1);
    EXPECT_EQ(latticeNoise2D(-1, -1, 0), 0);
    // The sum is 59 * (2^31 - 1), which wraps modulo 2^32 to 2^31 - 59.
    EXPECT_EQ(latticeNoise2D(INT_MAX, INT_MAX, INT_MAX), 1);
    // The two INT_MIN cancel modulo 2^32 and leave 57, the same sum as for (0, 1, 0) above, hence
    // the same 1.
    EXPECT_EQ(latticeNoise2D(INT_MIN, 1, INT_MIN), 1);
    EXPECT_DOUBLE_EQ(smoothedNoise2D(3, 4, 11), 0.25);
    EXPECT_DOUBLE_EQ(interpolatedNoise2D(2.5, 1.25, 11), 0.18828519580772135);
    // The tolerance of 1e-12 leaves room for rounding in the sum over several octaves.
    EXPECT_NEAR(perlinNoise2D(0.3, 0.7, 0.5, 3, 42), 0.29876801110068285, 1e-12);
    EXPECT_NEAR(perlinNoise2D(-1.7, 5.2, 0.8, 6, -99), 0.5004288466085256, 1e-12);
    EXPECT_NEAR(perlinNoise2D(17.3, -4.1, 0.5, 4, 123456), 0.39308799689625273, 1e-12);
    // Cells at the edge of the lattice: neighbours wrap instead of overflowing.
    const double edge = smoothedNoise2D(INT_MAX, INT_MIN, INT_MAX);
    EXPECT_GE(edge, 0.0);
    EXPECT_LE(edge, 1.0);
}

TEST(PerlinNoise, ValuesStayInUnitRange) {
    // From -3e9 on, the values do not fit a 32-bit int, and converting such a double, an infinity
    // or NaN directly to int is undefined in C++.
    const double coordinates[] = {0.0, 0.37, -0.37, 3.9, -12.25, 1e6 + 0.5, -3e9, 1e300, -1e300, INFINITY, NAN};
    // Persistence 3 over 1000 octaves would need weights near 3^999, about 10^476, beyond the
    // range of a double; the limit on octaves keeps the sum finite.
    const double persistences[] = {0.0, 0.5, 1.0, 3.0};
    for (double x : coordinates)
        for (double z : coordinates)
            for (double persistence : persistences)
                for (int octaves : {1, 3, 8, 1000}) {
                    const double value = perlinNoise2D(x, z, persistence, octaves, 1234);
                    // Comparisons with NaN are false, so this line also fails if the noise itself
                    // turns into NaN.
                    ASSERT_GE(value, 0.0) << x << " " << z;
                    ASSERT_LE(value, 1.0) << x << " " << z;
                    // Asking twice for the same point must give the identical bits, whatever the
                    // first call left behind.
                    ASSERT_EQ(value, perlinNoise2D(x, z, persistence, octaves, 1234));
                }
}

TEST(PerlinNoise, OctavesAndPersistence) {
    // With no octave to add up the result is exactly 0, so the comparison needs no tolerance.
    for (int octaves : {0, -1, INT_MIN}) EXPECT_EQ(perlinNoise2D(0.3, 0.4, 0.5, octaves, 7), 0.0);
    // Persistence 0 leaves the first octave alone.
    EXPECT_DOUBLE_EQ(perlinNoise2D(2.3, 4.6, 0.0, 5, 7), interpolatedNoise2D(2.3, 4.6, 7));
    // Weights summing to 0 give 0, not a division by zero.
    EXPECT_EQ(perlinNoise2D(2.3, 4.6, -1.0, 2, 7), 0.0);
    // Past the cap further octaves change nothing.
    EXPECT_EQ(perlinNoise2D(0.3, 0.4, 0.9, kMaxPerlinOctaves, 7), perlinNoise2D(0.3, 0.4, 0.9, 500, 7));
}

// Three identities of the lattice. On a lattice point interpolation has nothing to blend. Adding
// 57 to the seed equals one step in z: at z = 0.5, seed 68 gives the sum 68, as does z = 1.5 with
// 57 + 11. The mirror holds only while x stays below 1, because cell 0 alone serves both signs.
TEST(PerlinNoise, LatticePointsSeedShiftAndMirror) {
    for (int seed : {0, 99, -5})
        for (int i : {-4, 0, 3})
            for (int j : {-2, 0, 7}) EXPECT_EQ(interpolatedNoise2D(i, j, seed), smoothedNoise2D(i, j, seed));
    // The seed enters only through i + 57 j + seed.
    for (double x : {0.0, 0.25, 3.625})
        for (double z : {0.0, 0.5, 2.375}) EXPECT_EQ(perlinNoise2D(x, z, 0.5, 1, 11 + 57), perlinNoise2D(x, z + 1, 0.5, 1, 11));
    // Truncation toward zero: cell 0 serves both sides of 0.
    for (double x : {0.1, 0.5, 0.93})
        for (double z : {0.0, 0.7, 5.2}) EXPECT_EQ(interpolatedNoise2D(-x, z, 3), interpolatedNoise2D(x, z, 3));
}

// Compares perlinNoise2D bit for bit with freshPerlin at the same points in four visiting orders,
// so a result that depends on the calls before it shows up.
TEST(PerlinNoise, AnyOrderOfPointsGivesTheFreshValues) {
    // Grids across 0, across the lattice's wrap at 2^31 and past 2^32 (the
    // higher octaves), with seeds and octave counts changing between points.
    struct Grid {
        double x0, z0, step;
        int seed, octaves;
    };
    // The first two grids cover the same points with different seeds and octave counts, so
    // anything remembered by position alone would give a wrong value. The third runs 39 * 0.37 =
    // 14.43 units along each axis, which carries x past 2^31 and z past -2^31.
    const Grid grids[] = {{-0.7, -1.3, 1.0 / 64, 7, 3},
                          {-0.7, -1.3, 1.0 / 64, 8, 5},
                          {2147483640.0, -2147483655.0, 0.37, 7, 6},
                          {0.1, 3.9, 1.0 / 3, -4, 1}};
    constexpr int kSide = 40;
    std::vector<std::array<int, 3>> points; // grid, column, row
    // With the grid loop inside the row loop, seed and octave count change after every 40 points;
    // the whole list has 40 * 4 * 40 = 6400 entries.
    for (int row = 0; row < kSide; ++row)
        for (int grid = 0; grid < 4; ++grid)
            for (int column = 0; column < kSide; ++column) points.push_back({grid, column, row});
    // ASSERT_EQ returns from this lambda only, so after a mismatch the remaining orders still run
    // and report their own first failure.
    auto check = [&](const char* order) {
        for (const auto& [grid, column, row] : points) {
            const Grid& g = grids[grid];
            const double x = g.x0 + column * g.step, z = g.z0 + row * g.step;
            ASSERT_EQ(perlinNoise2D(x, z, 0.5, g.octaves, g.seed), freshPerlin(x, z, 0.5, g.octaves, g.seed))
                << order << " grid " << grid << " at " << column << ", " << row;
        }
    };
    check("rows, grids interleaved");
    // Sorting by grid, then column, then row makes z the fastest changing coordinate, where the
    // first pass moved along x.
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return std::tie(a[0], a[1], a[2]) < std::tie(b[0], b[1], b[2]);
    });
    check("columns");
    std::reverse(points.begin(), points.end());
    check("columns backwards");
    // The fixed seed makes the scattered order repeatable, so a failure can be reproduced.
    std::shuffle(points.begin(), points.end(), std::mt19937(5));
    check("scattered");
}

// ------------------------------------------------------------ leaves and factory

TEST(Parameter, FactoryTypeWords) {
    struct Case {
        const wchar_t* type;
        // A predicate per row is needed because dynamic_cast takes its target type at compile
        // time, not from a table.
        std::function<bool(Parameter*)> isExpected;
    };
    // OR and AND are other words for MAX and MIN, and ADD for SUM. The words are case sensitive:
    // "min" is unknown and, like the empty word, falls back to ParameterStatic.
    const Case cases[] = {
        {L"MUL", [](Parameter* p) { return dynamic_cast<ParameterMUL*>(p) != nullptr; }},
        {L"OR", [](Parameter* p) { return dynamic_cast<ParameterMAX*>(p) != nullptr; }},
        {L"MAX", [](Parameter* p) { return dynamic_cast<ParameterMAX*>(p) != nullptr; }},
        {L"AND", [](Parameter* p) { return dynamic_cast<ParameterMIN*>(p) != nullptr; }},
        {L"ADD", [](Parameter* p) { return dynamic_cast<ParameterSUM*>(p) != nullptr; }},
        {L"RANGE", [](Parameter* p) { return dynamic_cast<ParameterRANGE*>(p) != nullptr; }},
        {L"PERLIN", [](Parameter* p) { return dynamic_cast<ParameterPerlin*>(p) != nullptr; }},
        {L"MAP", [](Parameter* p) { return dynamic_cast<ParameterMap*>(p) != nullptr; }},
        {L"NORMAL", [](Parameter* p) { return dynamic_cast<ParameterNormal*>(p) != nullptr; }},
        {L"min", [](Parameter* p) { return dynamic_cast<ParameterStatic*>(p) != nullptr; }},
        {L"", [](Parameter* p) { return dynamic_cast<ParameterStatic*>(p) != nullptr; }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto p = make(std::wstring(L"<PARAMETER TYPE=\"") + cases[i].type + L"\"/>");
        EXPECT_TRUE(cases[i].isExpected(p.get())) << "case " << i;
    }
    EXPECT_FLOAT_EQ(valueOf(L"<PARAMETER/>"), 1.0f);
    EXPECT_FLOAT_EQ(valueOf(L"<PARAMETER TYPE=\"STATIC\" VALUE=\"0.25\" INVERT=\"1\"/>"), 0.75f);
    // Components left out of VECTOR are 0 before the inversion: (0.5, 2, 0, 0) becomes (0.5, -1,
    // 1, 1).
    auto vector = make(L"<PARAMETER VECTOR=\"0.5 2\" INVERT=\"1\"/>");
    expectVector(vector->vectorAt({0, 0}), {0.5f, -1.0f, 1.0f, 1.0f});
}

TEST(Parameter, DistFalloff) {
    // FALLOFF holds the inner and outer distance from CENTER, VALUE the results at those two
    // distances.
    const std::wstring dist = L"<PARAMETER TYPE=\"DIST\" CENTER=\"0.5 0.5\" FALLOFF=\"0.1 0.3\" VALUE=\"1 0\"/>";
    auto p = make(dist);
    EXPECT_FLOAT_EQ(p->valueAt({0.5f, 0.5f}), 1.0f);
    EXPECT_FLOAT_EQ(p->valueAt({0.55f, 0.5f}), 1.0f);
    // The distance is 0.2, halfway between 0.1 and 0.3, so the value is halfway from 1 to 0.
    EXPECT_NEAR(p->valueAt({0.7f, 0.5f}), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(p->valueAt({0.5f, 0.85f}), 0.0f);
    expectVector(p->vectorAt({0.5f, 0.5f}), {1, 1, 1, 1});
    // Equal inner and outer distances make a hard edge instead of 0 / 0.
    ParameterDist edge({0.5f, 0.5f}, {0.2f, 0.2f}, {1.0f, 0.0f});
    EXPECT_EQ(edge.valueAt({0.5f, 0.5f}), 1.0f);
    // In float, 0.7f - 0.5f comes out just below 0.2f, so this point still belongs to the inner
    // side.
    EXPECT_EQ(edge.valueAt({0.5f, 0.7f}), 1.0f);
    EXPECT_EQ(edge.valueAt({0.5f, 0.9f}), 0.0f);
}

TEST_F(TerrainParameterTest, HeightBand) {
    auto p = make(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"ground\" MIN=\"10\" MAX=\"50\" TRANSITION=\"5\"/>");
    // Each row is the u coordinate, which serves as the height here, and the expected value. The
    // ramps lie inside the band: (12.5 - 10) / 5 = 0.5 and (50 - 47.5) / 5 = 0.5, while both
    // limits themselves give 0.
    const float rows[][2] = {{10, 0}, {50, 0}, {12.5f, 0.5f}, {30, 1}, {47.5f, 0.5f}, {51, 0}, {5, 0}};
    for (const auto& row : rows) EXPECT_FLOAT_EQ(p->valueAt({row[0], 0}), row[1]) << row[0];
    // No terrain of that name, or an object that is none: 0, inverted 1.
    EXPECT_EQ(valueOf(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"missing\" MIN=\"-1\"/>", 30), 0.0f);
    // MIN = -1 puts even a height of 0 above the lower limit, so the result 0 comes from the
    // missing terrain and not from the band.
    EXPECT_EQ(valueOf(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"box\" MIN=\"-1\"/>", 30), 0.0f);
    auto missing = make(L"<PARAMETER TYPE=\"HEIGHT\" HEIGHTMAP=\"box\" INVERT=\"1\"/>");
    expectVector(missing->vectorAt({30, 0}), {1, 1, 1, 1});
}

TEST_F(TerrainParameterTest, NormalSlopeBand) {
    auto defaults = make(L"<PARAMETER TYPE=\"NORMAL\" HEIGHTMAP=\"ground\"/>");
    EXPECT_EQ(defaults->valueAt({0.5f, 0.5f}), 0.0f); // flat: slope 0 is not above min
    EXPECT_TRUE(terrain->smoothAsked);
    // Changed after the node was built: the node reads the normal at each evaluation, so the next
    // call sees the new slope.
    terrain->normal = {0.6f, 0.8f, 0.0f}; // about 36.87 degrees
    EXPECT_EQ(defaults->valueAt({0.5f, 0.5f}), 1.0f);
    auto band = make(L"<PARAMETER TYPE=\"NORMAL\" HEIGHTMAP=\"ground\" MIN=\"30\" MAX=\"60\" TRANSITION=\"10\"/>");
    // The slope is acos(0.8) = 36.87 degrees, and (36.87 - 30) / 10 = 0.687 of the lower ramp.
    EXPECT_NEAR(band->valueAt({0.5f, 0.5f}), 0.687f, 1e-3f);
    terrain->normal = {0.0f, -1.0f, 0.0f}; // upside down counts as flat
    EXPECT_EQ(band->valueAt({0.5f, 0.5f}), 0.0f);
}

TEST(Parameter, PerlinNode) {
    auto p = make(L"<PARAMETER TYPE=\"PERLIN\" SEED=\"77\" ANZAHL=\"4\" PERSISTANCE=\"0.6\" SCALE=\"8 3\"/>");
    // SCALE multiplies u and v separately, giving the noise point (2.4, 1.8). The products are
    // formed in float and then widened to double.
    EXPECT_FLOAT_EQ(p->valueAt({0.3f, 0.6f}),
                    static_cast<float>(perlinNoise2D(8.0f * 0.3f, 3.0f * 0.6f, 0.6, 4, 77)));
    auto copy = std::unique_ptr<Parameter>(p->clone());
    EXPECT_EQ(copy->valueAt({0.3f, 0.6f}), p->valueAt({0.3f, 0.6f}));
    EXPECT_EQ(valueOf(L"<PARAMETER TYPE=\"PERLIN\" ANZAHL=\"0\"/>"), 0.0f);
    // A negative octave count gives noise 0, which INVERT turns into 1.
    EXPECT_EQ(valueOf(L"<PARAMETER TYPE=\"PERLIN\" ANZAHL=\"-3\" INVERT=\"1\"/>"), 1.0f);
}

// ------------------------------------------------------------ combining nodes

TEST(Parameter, CombiningNodes) {
    // Each child carries its value twice, as the scalar and as x of its vector. The fixed y of 2
    // and the absent z and w show how a node treats components outside 0 to 1 and missing ones.
    auto child = [](float value) { return L"<PARAMETER VALUE=\"" + std::to_wstring(value) + L"\" VECTOR=\"" +
                                          std::to_wstring(value) + L" 2\"/>"; };
    const std::wstring pair = child(0.7f) + child(0.6f);
    auto sum = make(L"<PARAMETER TYPE=\"SUM\">" + pair + L"</PARAMETER>");
    EXPECT_FLOAT_EQ(sum->valueAt({}), 1.3f);
    auto clamped = make(L"<PARAMETER TYPE=\"SUM\" CLAMP=\"1\">" + pair + L"</PARAMETER>");
    EXPECT_FLOAT_EQ(clamped->valueAt({}), 1.0f);
    // Component by component: 0.7 + 0.6, 2 + 2, and 0 for the two absent ones.
    expectVector(clamped->vectorAt({}), {1.3f, 4.0f, 0.0f, 0.0f}); // the vector is never clamped
    EXPECT_FLOAT_EQ(valueOf(L"<PARAMETER TYPE=\"MUL\">" + pair + L"</PARAMETER>"), 0.42f);
    EXPECT_FLOAT_EQ(valueOf(L"<PARAMETER TYPE=\"MIN\">" + pair + L"</PARAMETER>"), 0.6f);
    EXPECT_FLOAT_EQ(valueOf(L"<PARAMETER TYPE=\"MAX\">" + pair + L"</PARAMETER>"), 0.7f);
    auto product = make(L"<PARAMETER TYPE=\"MUL\" INVERT=\"1\">" + pair + L"</PARAMETER>");
    // Inversion follows the product: 1 - 0.7 * 0.6, 1 - 2 * 2 = -3, and 1 - 0 twice.
    expectVector(product->vectorAt({}), {1 - 0.42f, -3.0f, 1.0f, 1.0f});

    // Neutral values without children, and inverted.
    const std::pair<const wchar_t*, float> empty[] = {{L"MUL", 1}, {L"MIN", 1}, {L"SUM", 0}, {L"MAX", 0}};
    // The neutral value is the one that leaves the operation unchanged for inputs from 0 to 1: 1
    // for product and minimum, 0 for sum and maximum.
    for (const auto& [type, neutral] : empty) {
        EXPECT_EQ(valueOf(std::wstring(L"<PARAMETER TYPE=\"") + type + L"\"/>"), neutral);
        auto inverted = make(std::wstring(L"<PARAMETER TYPE=\"") + type + L"\" INVERT=\"1\"/>");
        expectVector(inverted->vectorAt({}), {1 - neutral, 1 - neutral, 1 - neutral, 1 - neutral});
    }

    // Children added by code; clones own copies of them.
    ParameterSUM code(true);
    code.addChild(new ParameterDist({0.5f, 0.5f}, {0.0f, 1.0f}, {0.8f, 0.0f}));
    // A null child is ignored, which is why the copy below counts two children and not three.
    code.addChild(nullptr);
    code.addChild(createParameter(parse(child(0.5f))));
    auto copy = std::unique_ptr<Parameter>(code.clone());
    EXPECT_EQ(static_cast<ParameterSUM&>(*copy).children().size(), 2u);
    // At the centre 0.8 + 0.5 = 1.3 is cut to 1, so the clone has also taken over the clamp flag
    // passed as true.
    EXPECT_FLOAT_EQ(copy->valueAt({0.5f, 0.5f}), 1.0f);
    // At distance 0.5 the first child has fallen to 0.4, and 0.4 + 0.5 stays under the clamp.
    EXPECT_FLOAT_EQ(copy->valueAt({0.5f, 1.0f}), 0.9f);
}

TEST(Parameter, RangeMapping) {
    auto range = make(L"<PARAMETER TYPE=\"RANGE\" MIN=\"2\" MAX=\"4 6\"><PARAMETER VALUE=\"0.5\" "
                      L"VECTOR=\"0.5 0.5 0.5 0.5\"/></PARAMETER>");
    auto& node = static_cast<ParameterRANGE&>(*range);
    // The last number given fills the remaining components, so "2" becomes four twos and "4 6"
    // becomes 4, 6, 6, 6.
    expectVector(node.min, {2, 2, 2, 2});
    expectVector(node.max, {4, 6, 6, 6});
    EXPECT_FLOAT_EQ(range->valueAt({}), 3.0f);
    // x is 2 + 0.5 * (4 - 2) = 3, the others are 2 + 0.5 * (6 - 2) = 4.
    expectVector(range->vectorAt({}), {3, 4, 4, 4});
    // The node's own INVERT turns the child's value before the mapping.
    EXPECT_FLOAT_EQ(valueOf(L"<PARAMETER TYPE=\"RANGE\" INVERT=\"1\"><PARAMETER VALUE=\"0.25\"/></PARAMETER>"), 0.75f);
    // 0.25 is inverted to 0.75 first, then mapped: 2 + 0.75 * (4 - 2) = 3.5.
    EXPECT_FLOAT_EQ(valueOf(L"<PARAMETER TYPE=\"RANGE\" INVERT=\"1\" MIN=\"2\" MAX=\"4\"><PARAMETER VALUE=\"0.25\"/>"
                            L"</PARAMETER>"),
                    3.5f);
    // CLAMP takes the place of the mapping: the child's 0.9 is cut to the upper limit 0.4, where
    // mapping would give 0.2 + 0.9 * 0.2 = 0.38.
    EXPECT_FLOAT_EQ(valueOf(L"<PARAMETER TYPE=\"RANGE\" CLAMP=\"1\" MIN=\"0.2\" MAX=\"0.4\"><PARAMETER VALUE=\"0.9\"/>"
                            L"</PARAMETER>"),
                    0.4f);
    // Likewise at the lower end, where 0.1 is raised to 0.2; mapping would give 0.22.
    EXPECT_FLOAT_EQ(valueOf(L"<PARAMETER TYPE=\"RANGE\" CLAMP=\"1\" MIN=\"0.2\" MAX=\"0.4\"><PARAMETER VALUE=\"0.1\"/>"
                            L"</PARAMETER>"),
                    0.2f);
    // Without a child: min, or max when inverted, whole vectors uninverted.
    auto lone = make(L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.1 0.2 0.3\" MAX=\"5\" INVERT=\"1\"/>");
    EXPECT_FLOAT_EQ(lone->valueAt({}), 5.0f);
    expectVector(lone->vectorAt({}), {5, 5, 5, 5});
    EXPECT_FLOAT_EQ(valueOf(L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.1 0.2 0.3\"/>"), 0.1f);
    // The original is destroyed before the copy is asked, so the copy must own its child and not
    // point into the old tree.
    auto copy = std::unique_ptr<Parameter>(range->clone());
    range.reset();
    EXPECT_FLOAT_EQ(copy->valueAt({}), 3.0f);
}

TEST(Parameter, NestingIsBounded) {
    std::wstring markup = L"<PARAMETER VALUE=\"0.5\"/>";
    // Wraps the leaf in 200 alternating nodes, 201 in all, so the depth limit is met through both
    // kinds of parent.
    for (int level = 0; level < 200; ++level)
        markup = (level % 2 ? L"<PARAMETER TYPE=\"SUM\">" : L"<PARAMETER TYPE=\"RANGE\">") + markup + L"</PARAMETER>";
    auto root = make(markup);
    int depth = 1;
    // The counter starts at 1 and rises once per node visited, so it ends one above the number of
    // nodes. The walk stops where the factory cut the tree: a RANGE without child or a group
    // without children.
    for (const Parameter* node = root.get(); node; ++depth) {
        if (auto* range = dynamic_cast<const ParameterRANGE*>(node))
            node = range->child();
        else if (auto* group = dynamic_cast<const ParameterGroup*>(node))
            node = group->children().empty() ? nullptr : group->children().front().get();
        else
            node = nullptr;
    }
    EXPECT_EQ(depth - 1, kMaxParameterDepth);
    // The cut tree still evaluates, because a node without children falls back to its neutral
    // value or its min.
    EXPECT_TRUE(std::isfinite(root->valueAt({0.5f, 0.5f})));
}

// ------------------------------------------------------------ images

TEST_F(MapParameterTest, ChannelsAndVector) {
    auto p = make(mapMarkup(L"CHANNEL=\"R G\""));
    // This reference points into the node held by p and is used down to the end of the test, so p
    // must not be reset before then.
    auto& map = static_cast<ParameterMap&>(*p);
    ASSERT_TRUE(map.hasImage());
    // The bits are red 2, green 4 and blue 8, with alpha 1, so R and G give 6.
    EXPECT_EQ(map.channelMask, 6u);
    EXPECT_EQ(map.channelCount, 2u);
    // The value is the mean of the chosen channels: (1 + 0) / 2 on the red texel.
    EXPECT_FLOAT_EQ(p->valueAt({0.25f, 0.25f}), 0.5f); // red texel
    EXPECT_FLOAT_EQ(p->valueAt({0.75f, 0.75f}), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(p->valueAt({0.25f, 0.75f}), 0.0f); // blue texel
    // The vector ignores the channel choice and takes all four channels; the default factor 2 and
    // offset -1 spread 0 to 1 over -1 to 1.
    expectVector(p->vectorAt({0.75f, 0.25f}), {-1, 1, -1, 1}); // green, opaque: -1 + 2 c

    // The channel list may also be a child element, where quotes and bars around the letter are
    // skipped. Factor 1 and offset 0 leave the colour as it is, so INVERT works on it directly.
    auto child = make(L"<PARAMETER TYPE=\"MAP\" TEXTUR=\"map\" VEC_FAKTOR=\"1\" VEC_OFFSET=\"0\" INVERT=\"1\">"
                      L"<CHANNEL>\"|B|\"</CHANNEL><TEXTUREN><TEXTUR2D NAME=\"map\"><FILE FILENAME=\"map.png\"/></TEXTUR2D>"
                      L"</TEXTUREN></PARAMETER>");
    EXPECT_EQ(static_cast<ParameterMap&>(*child).channelMask, 8u);
    EXPECT_FLOAT_EQ(child->valueAt({0.25f, 0.75f}), 0.0f);
    // Blue with full alpha is (0, 0, 1, 1), inverted (1, 1, 0, 0).
    expectVector(child->vectorAt({0.25f, 0.75f}), {1, 1, 0, 0});

    // A channel list naming nothing gives 0, not 0 / 0.
    auto none = make(mapMarkup(L"CHANNEL=\"X r\""));
    EXPECT_EQ(static_cast<ParameterMap&>(*none).channelCount, 0u);
    EXPECT_EQ(none->valueAt({0.25f, 0.25f}), 0.0f);
    // 9 is blue 8 plus alpha 1. The setter also renews channelCount, the divisor of the mean, so
    // the two stay in step.
    map.setChannelMask(9);
    EXPECT_EQ(map.channelCount, 2u);
    EXPECT_FLOAT_EQ(p->valueAt({0.25f, 0.75f}), 1.0f); // blue and alpha
}

TEST_F(MapParameterTest, MissingImageOrRefusedPath) {
    // This file does exist, so the missing image below shows that an absolute path is refused and
    // not merely not found.
    const std::wstring absolute = std::filesystem::path(dir + "/map.png").wstring();
    for (const std::wstring& file : {std::wstring(L"none.png"), absolute, std::wstring(L"sub/../map.png"),
                                     std::wstring(L"..\\map.png")}) {
        auto p = make(mapMarkup(L"", file));
        EXPECT_FALSE(static_cast<ParameterMap&>(*p).hasImage());
        EXPECT_EQ(p->valueAt({0.25f, 0.25f}), 0.0f);
        // Without an image the vector is plain 0; the default offset of -1 is not applied.
        expectVector(p->vectorAt({0.25f, 0.25f}), {0, 0, 0, 0});
    }
    EXPECT_EQ(valueOf(L"<PARAMETER TYPE=\"MAP\" INVERT=\"1\"/>"), 1.0f);
}

TEST_F(MapParameterTest, ClonesShareOneLockAndReference) {
    auto p = make(mapMarkup(L"INTERPOLATION=\"LINEAR\""));
    Texture2D* image = static_cast<ParameterMap&>(*p).getImage();
    ASSERT_NE(image, nullptr);
    // Without this extra reference the image could be gone once the last map is reset, and the
    // checks after that would read freed memory.
    image->incRefCount(); // watch the image outlive the maps
    // One reference belongs to the test and one to the map.
    EXPECT_EQ(image->getRefCount(), 2);
    EXPECT_TRUE(image->locked);
    auto first = std::unique_ptr<Parameter>(p->clone());
    // Cloning a clone shows that sharing carries on past the first copy.
    auto second = std::unique_ptr<Parameter>(first->clone());
    const float centre = p->valueAt({0.5f, 0.5f});
    p.reset();
    first.reset();
    // The lock lasts as long as one of the sharing nodes does, not just as long as the node that
    // loaded the image.
    EXPECT_TRUE(image->locked);
    EXPECT_FLOAT_EQ(second->valueAt({0.5f, 0.5f}), centre);
    second.reset();
    // The last node to go releases the lock and the single reference the nodes shared, leaving
    // only the test's own.
    EXPECT_FALSE(image->locked);
    EXPECT_EQ(image->getRefCount(), 1);
    // Gives back the test's reference; the pointer must not be used after this.
    image->decRefCount();
}

// ------------------------------------------------------------ layers

TEST(LayerParameter, LayersByNumber) {
    // A later entry with the same LAYER_ID replaces the earlier one, a missing number means layer
    // 0, and -1 and 100000000 are turned away.
    LayerParameter layers(parse(L"<LAYERS NAME=\"ground\">"
                                L"<PARAMETER LAYER_ID=\"2\" VALUE=\"0.1\"/>"
                                L"<PARAMETER LAYER_ID=\"2\" VALUE=\"0.2\"/>"
                                L"<PARAMETER VALUE=\"0.3\"/>"
                                L"<PARAMETER LAYER_ID=\"-1\" VALUE=\"0.4\"/>"
                                L"<PARAMETER LAYER_ID=\"100000000\" VALUE=\"0.5\"/>"
                                L"</LAYERS>"));
    EXPECT_EQ(layers.getName(), L"ground");
    // The count is the highest layer number plus one, so layer 2 makes it 3 and the unused layer 1
    // is a null entry.
    ASSERT_EQ(layers.getLayerCount(), 3u);
    EXPECT_FLOAT_EQ(layers.getLayer(2)->valueAt({}), 0.2f);
    EXPECT_FLOAT_EQ(layers.getLayer(0)->valueAt({}), 0.3f);
    EXPECT_EQ(layers.getLayer(1), nullptr);
    // A number past the end gives null as well, so callers test the pointer and need not check the
    // range first.
    EXPECT_EQ(layers.getLayer(3), nullptr);

    LayerParameter five(parse(L"<LAYERS><PARAMETER LAYER_ID=\"5\" TYPE=\"PERLIN\" SEED=\"3\"/></LAYERS>"));
    ASSERT_EQ(five.getLayerCount(), 6u);
    for (unsigned layer = 0; layer < 5; ++layer) EXPECT_EQ(five.getLayer(layer), nullptr);
    EXPECT_NE(dynamic_cast<ParameterPerlin*>(five.getLayer(5)), nullptr);
}

TEST(LayerParameter, SharedParameterCopiedAndReplacedOnce) {
    LayerParameter layers;
    // One object is placed in two layers on purpose, so the container cannot simply delete once
    // per layer.
    Parameter* shared = createParameter(parse(L"<PARAMETER VALUE=\"0.6\"/>"));
    layers.setLayer(shared, 0);
    layers.setLayer(shared, 3);
    layers.setLayer(shared, 3); // the same again deletes nothing
    layers.setLayer(createParameter(parse(L"<PARAMETER/>")), -2);
    {
        // The copy sits in its own scope, so its destructor runs before the original is used again
        // and would damage it if the two shared a parameter.
        LayerParameter copy(layers);
        EXPECT_NE(copy.getId(), layers.getId());
        ASSERT_NE(copy.getLayer(0), nullptr);
        EXPECT_NE(copy.getLayer(0), shared);
        // The sharing survives the copy: both layers point to one new object, not to two separate
        // clones.
        EXPECT_EQ(copy.getLayer(0), copy.getLayer(3));
        EXPECT_FLOAT_EQ(copy.getLayer(3)->valueAt({}), 0.6f);
    }
    // Replacing one holder drops the parameter from every layer, deleted once.
    layers.setLayer(createParameter(parse(L"<PARAMETER VALUE=\"0.9\"/>")), 3);
    // Layer 0 held the same object as layer 3, so it is emptied too and keeps no dangling pointer;
    // from here on the variable shared must not be used.
    EXPECT_EQ(layers.getLayer(0), nullptr);
    EXPECT_FLOAT_EQ(layers.getLayer(3)->valueAt({}), 0.9f);
}
