// Streets: the terrain path's samples, the swept mesh with its texture
// coordinates, normals and strips, flattening and placing on a terrain,
// writing and reloading, device loss.
#include "BaumObjekt.h"
#include "DisplayDevice.h"
#include "EngineManagers.h"
#include "GoldenImage.h"
#include "GLSLEffect.h"
#include "HeightMap.h"
#include "HeightMapObjekt.h"
#include "ImageEncode.h"
#include "OffscreenGL.h"
#include "ObjektManager.h"
#include "../velkor_objects/objects_test_support.h"
#include "Spline.h"
#include "SplineManager.h"
#include "StreetObjekt.h"
#include "Texture.h"
#include "TextureManager.h"
#include "landscape_glsl.h"
#include "../velkor_objects/mesh_objekt_fixture.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

using namespace Velkor;
using namespace ObjektTest;
using ObjectsTest::near;
using LandscapeTest::kStripFragment;
using LandscapeTest::kStripVertex;

namespace {

constexpr float kPi = 3.14159265f;

// A square grid of heights one unit apart, centred on the origin. Changes
// set the heights within the radius to the point's height.
class GridTerrain : public BaseObjekt, public HeightMap {
public:
    // half_ is declared before heights_, so it is already set when side() gives the size of the
    // grid. A half of 20 makes 41 by 41 heights, all starting at 0.
    GridTerrain(const XMLNode& element, int half) : BaseObjekt(element, nullptr), half_(half), heights_(side() * side(), 0) {}
    BaseObjekt* clone() override { return nullptr; }
    void computeBounds() override {}
    void computeBoundingSphere() override {}

    int side() const { return 2 * half_ + 1; }
    // Takes grid coordinates from -half_ to half_ and stores row by row along z. With a half of
    // 20, at(0, 0) is element 20 * 41 + 20 = 840. The index is not checked, so callers keep within
    // the range.
    float& at(int x, int z) { return heights_[(z + half_) * side() + (x + half_)]; }

    void setHeightAtWorld(const D3DXVECTOR3&) override {}
    void setHeightAtParam(const D3DXVECTOR2&, double&) override {}
    // The weight is ignored: a cell inside the radius takes the point's height outright, so a test
    // can predict the result exactly without knowing a falloff curve.
    void changeHeight(const D3DXVECTOR3& point, double radius, float) override {
        // Counts calls, not altered cells, so a change that reaches no cell still counts. The
        // tests compare this number with the samples and vertices of a street.
        ++changes;
        for (int z = -half_; z <= half_; ++z)
            for (int x = -half_; x <= half_; ++x) {
                const double dx = x - point.x, dz = z - point.z;
                // The comparison is strict, so a cell exactly on the radius keeps its height. For
                // a point at x = 2 and a radius of 3, x = 4 is the last whole column changed in
                // that row.
                if (dx * dx + dz * dz < radius * radius) at(x, z) = point.y;
            }
    }
    void addDistanceModifier(const D3DXVECTOR2&, const D3DXVECTOR2&, double) override {}
    void addHeightAtParam(const D3DXVECTOR2&, double&) override {}
    // A param of 0..1 spans the whole grid, since side() - 1 equals 2 * half_. With a half of 20,
    // param 0.5 is world 0 and param 1 is world 20.
    float heightAtParam(const D3DXVECTOR2& param) override {
        return heightAtXZ(D3DXVECTOR2(-half_ + param.x * (side() - 1), -half_ + param.y * (side() - 1)));
    }
    float heightAtWorld(const D3DXVECTOR3& point) override { return heightAtXZ(D3DXVECTOR2(point.x, point.z)); }
    float heightAtXZ(const D3DXVECTOR2& xz) override {
        // Held just short of the far edge, so that floor() gives at most half_ - 1 and the
        // neighbour at x0 + 1 still exists. A query at x = 20 on a half of 20 becomes 19.9999 and
        // reads columns 19 and 20. Points outside the grid get the height of its edge.
        const float x = std::fmin(std::fmax(xz.x, -half_), half_ - 1e-4f);
        const float z = std::fmin(std::fmax(xz.y, -half_), half_ - 1e-4f);
        const int x0 = static_cast<int>(std::floor(x)), z0 = static_cast<int>(std::floor(z));
        const float fx = x - x0, fz = z - z0;
        // Blends along x on the two rows that enclose the point, then between these rows along z.
        // On a slope that is linear in x, such as 0.25 * x, this gives the exact height between
        // the cells too.
        const float front = at(x0, z0) + (at(x0 + 1, z0) - at(x0, z0)) * fx;
        const float back = at(x0, z0 + 1) + (at(x0 + 1, z0 + 1) - at(x0, z0 + 1)) * fx;
        return front + (back - front) * fz;
    }
    D3DXVECTOR3& positionAtParam(const D3DXVECTOR2& param, D3DXVECTOR3& out) override {
        out = D3DXVECTOR3(-half_ + param.x * (side() - 1), heightAtParam(param), -half_ + param.y * (side() - 1));
        return out;
    }
    D3DXVECTOR2 worldToParam(const D3DXVECTOR3& point) override {
        // The inverse of positionAtParam for x and z; the height of the point plays no part.
        return D3DXVECTOR2((point.x + half_) / (side() - 1), (point.z + half_) / (side() - 1));
    }
    D3DXVECTOR3 normalAtParam(const D3DXVECTOR2&, bool) override { return {0, 1, 0}; }
    D3DXVECTOR3 normalAtWorld(const D3DXVECTOR3&, bool) override { return {0, 1, 0}; }
    D3DXVECTOR3 normalAtXZ(const D3DXVECTOR2&, bool) override { return {0, 1, 0}; }
    void beginTextureEdit() override {}
    // Heights take effect at once in this grid, so committing only counts. That lets a test tell
    // whether a street committed its changes, and how often.
    void commitChanges() override { ++commits; }

    int changes = 0, commits = 0;

private:
    int half_;
    std::vector<float> heights_;
};

// Lets XMLAttribute format the number, so the markup built here spells floats the way the
// attribute class itself does.
std::wstring num(float value) { return XMLAttribute(L"", value).getValue(); }

// A path point; words are its flag words, blank-separated, one text item each.
std::wstring controlPoint(float x, float y, float z, const std::wstring& words = L"", const std::wstring& extra = L"") {
    // The extra text is appended as it stands, so it has to bring its own leading blank, as in L"
    // IS_PARAM=\"1\"".
    std::wstring element = L"<CONTROLLPOINT X=\"" + num(x) + L"\" Y=\"" + num(y) + L"\" Z=\"" + num(z) + L"\"" + extra;
    if (words.empty()) return element + L"/>";
    std::wstring items;
    size_t start = 0;
    while (start < words.size()) {
        // find gives npos after the last word, and the minimum turns that into the end of the
        // string. start then lands one past the size and the loop ends. "CHANGE TERRAIN_PLACING"
        // becomes two items, "|CHANGE|" and "|TERRAIN_PLACING|". Two blanks in a row would yield
        // an empty item.
        const size_t end = std::min(words.find(L' ', start), words.size());
        items += L"\"|" + words.substr(start, end - start) + L"|\"";
        start = end + 1;
    }
    return element + L">" + items + L"</CONTROLLPOINT>";
}

std::wstring segment(float x, float y = 0, const std::wstring& extra = L"") {
    return L"<SEGMENT X=\"" + num(x) + L"\" Y=\"" + num(y) + L"\"" + extra + L"/>";
}

// dataAttributes land inside the STREET_DATA tag and need their own leading blank, while baseData
// becomes child elements of BASE_DATA. The path is given as a complete STREET_SPLINE element and
// follows the profile.
std::wstring streetMarkup(const std::wstring& name, const std::wstring& profile, const std::wstring& path,
                          const std::wstring& dataAttributes = L"", const std::wstring& baseData = L"",
                          const std::wstring& effect = L"objfx") {
    return L"<OBJEKT NAME=\"" + name + L"\" TYPE=\"STREET\"><BASE_DATA EFFECT=\"" + effect + L"\">" + baseData +
           L"</BASE_DATA><STREET_DATA" + dataAttributes + L"><STREET_PROFIL>" + profile + L"</STREET_PROFIL>" + path +
           L"</STREET_DATA></OBJEKT>";
}

// A straight path from (0, 0, 0) to (0, 0, 10), sampled every unit.
std::wstring straightPath(const std::wstring& attributes = L"") {
    // The end point itself gets no sample: ten units at a step of one give the ten samples z = 0
    // to z = 9. The row counts in the mesh tests rest on this.
    return L"<STREET_SPLINE" + attributes + L">" + controlPoint(0, 0, 0) + controlPoint(0, 0, 10) + L"</STREET_SPLINE>";
}

bool finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Reads and samples a path without a street around it. A terrain or spline that the markup names
// is looked up by that name, so it has to be registered before this call.
StreetTerrainPath sampledPath(const std::wstring& markup) {
    StreetTerrainPath path;
    path.readFromXml(parseMarkup(markup));
    path.sample();
    return path;
}

class StreetFixture : public ObjektFixture {
protected:
    // The object system is rebuilt after the base set-up and again before the base tear-down, so a
    // test starts without objects of an earlier one, and its own objects go while the base fixture
    // still stands.
    void SetUp() override {
        ObjektFixture::SetUp();
        VelkorEngine::instance().rebuildObjectSystemForTests();
    }
    void TearDown() override {
        VelkorEngine::instance().rebuildObjectSystemForTests();
        ObjektFixture::TearDown();
    }
    ObjektManager& manager() { return *VelkorEngine::instance().getObjektManager(); }

    // Loads the objects through the loader (both set-up phases); the street
    // of that name.
    StreetObjekt* load(const std::wstring& objects, const std::wstring& name = L"Road") {
        // The result is null both when no object has the name and when the object is not a street,
        // so tests assert on it before use. A name can be loaded again after the object system is
        // rebuilt.
        manager().loadObjekte(parseMarkup(L"<OBJEKTE>" + objects + L"</OBJEKTE>"));
        return dynamic_cast<StreetObjekt*>(manager().findObjekt(name));
    }
    // Registers the grid under the name Ground, which paths refer to in their TERRAIN attribute.
    // Call it before reading such a path. The returned pointer lets the test set heights and read
    // the counters.
    GridTerrain* addTerrain(int half) {
        auto* terrain = new GridTerrain(parseMarkup(L"<OBJEKT NAME=\"Ground\"/>"), half);
        EXPECT_TRUE(manager().addObjekt(terrain, true));
        return terrain;
    }
    // Picks the draw calls out of the log of the fixture's recording device, in call order. The
    // log keeps growing, so a test clears it first when it wants the draws of one step only.
    // Refused draws start with the same words and are picked up too.
    std::vector<std::wstring> drawLines() const {
        std::vector<std::wstring> lines;
        for (const std::wstring& line : device.log)
            if (line.rfind(L"draw indexed", 0) == 0) lines.push_back(line);
        return lines;
    }
};

} // namespace

TEST(StreetPath, SampleRowsHeadingsAndBounds) {
    // NAN in yaw or lastAlong means that value is not checked for the row: a loop has no single
    // heading, and the last position of the capped path is left open.
    struct Row {
        const char* what;
        std::wstring markup;
        size_t samples;
        float yaw;       // of every sample
        float lastAlong; // last sample's coordinate along the travel
    };
    const std::wstring twoAlongX = controlPoint(0, 0, 0) + controlPoint(10, 0, 0);
    // Samples start at distance 0 and stop before the end of an open path: 10 units give 0 to 9 at
    // step 1, and 0, 2, 4, 6, 8 at step 2. A loop runs 20 units and adds a closing sample, hence
    // 21. A path step of zero or less falls back to 1, and a point step of zero falls back to the
    // path's step. A minute step stops at kMaxSamples.
    const Row rows[] = {
        {"linear", L"<S>" + twoAlongX + L"</S>", 10, kPi / 2, 9},
        {"loop", L"<S>\"|LOOP|\"" + twoAlongX + L"</S>", 21, NAN, 0},
        {"minus z", L"<S>" + controlPoint(0, 0, 0) + controlPoint(0, 0, -10) + L"</S>", 10, -kPi, -9},
        {"default step ignored", L"<S><DEFAULT INTERPOL_DISTANCE=\"3\"/>" + twoAlongX + L"</S>", 10, kPi / 2, 9},
        {"own step", L"<S>" + controlPoint(0, 0, 0, L"", L" INTERPOL_DISTANCE=\"2\"") + controlPoint(10, 0, 0) + L"</S>",
         5, kPi / 2, 8},
        {"zero path step", L"<S DIST_INTERPOL=\"0\">" + twoAlongX + L"</S>", 10, kPi / 2, 9},
        {"negative path step", L"<S DIST_INTERPOL=\"-2\">" + twoAlongX + L"</S>", 10, kPi / 2, 9},
        {"zero point step", L"<S DIST_INTERPOL=\"2\">" + controlPoint(0, 0, 0, L"", L" INTERPOL_DISTANCE=\"0\"") +
                                controlPoint(10, 0, 0) + L"</S>",
         5, kPi / 2, 8},
        {"one point", L"<S>" + controlPoint(0, 0, 0) + L"</S>", 0, 0, 0},
        {"no point", L"<S/>", 0, 0, 0},
        {"tiny step", L"<S DIST_INTERPOL=\"1e-30\">" + twoAlongX + L"</S>", StreetTerrainPath::kMaxSamples, kPi / 2,
         NAN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const StreetTerrainPath path = sampledPath(row.markup);
        const auto& samples = path.getSamples();
        // Has to be an ASSERT: the checks below read samples.back(), which is undefined on an
        // empty vector.
        ASSERT_EQ(samples.size(), row.samples);
        if (samples.empty()) continue;
        if (!std::isnan(row.yaw))
            for (const StreetPathSample& sample : samples) ASSERT_NEAR(sample.yaw, row.yaw, 1e-5f);
        if (!std::isnan(row.lastAlong)) {
            const D3DXVECTOR3& last = samples.back().position;
            // The rows run along either x or z, so the coordinate that is not zero is the one
            // along the travel. Where both are zero, as at the end of the loop, z is compared with
            // 0.
            EXPECT_NEAR(std::fabs(last.x) > 0 ? last.x : last.z, row.lastAlong, 1e-4f);
        }
    }
    // The loop closes on its first sample, 20 units along.
    const StreetTerrainPath loop = sampledPath(rows[1].markup);
    // rows[1] is the loop row, so this index has to follow any reordering of the table.
    EXPECT_TRUE(near(loop.getSamples().back().position, loop.getSamples().front().position));
    EXPECT_NEAR(loop.getSamples().back().distance, 20.0f, 1e-3f);
    // Sample 15 lies 15 units along: 10 out to the far point and 5 back, which is x = 10 - 5.
    EXPECT_NEAR(loop.getSamples()[15].position.x, 5.0f, 1e-4f); // on the way back
    // A square loop: the closing sample turns like the first, so no crack opens at the seam.
    const StreetTerrainPath square = sampledPath(L"<S>\"|LOOP|\"" + controlPoint(0, 0, 0) + controlPoint(4, 0, 0) +
                                                 controlPoint(4, 0, 4) + controlPoint(0, 0, 4) + L"</S>");
    // The four sides of 4 units make 16 steps of one unit, plus the closing sample.
    ASSERT_EQ(square.getSamples().size(), 17u);
    // Compared exactly and not with a tolerance, because even a small difference in heading would
    // move the edges of the two rows apart.
    EXPECT_EQ(square.getSamples().back().yaw, square.getSamples().front().yaw);
    // The path reaches this corner along -Z (a heading of pi) and leaves it along +X (pi / 2).
    // Halfway between the two is 3 * pi / 4.
    EXPECT_NEAR(square.getSamples().front().yaw, 3 * kPi / 4, 1e-5f); // between +X and -Z
}

TEST(StreetPath, FlagWordsAndPointsFromASpline) {
    // The defaults give each point its flags first, then the point's own words take some away,
    // then the group adds to the points it lists. The list counts read points from 0, so 1 is the
    // second point. The indices 7 and -1 match no point and have no effect, and the double blank
    // does no harm.
    const StreetTerrainPath flagged = sampledPath(
        L"<S><DEFAULT>\"|TERRAIN|\"\"|CHANGE|\"</DEFAULT>" + controlPoint(0, 0, 0, L"NO_TERRAIN_PLACING") +
        controlPoint(4, 0, 0, L"DONT_CHANGE") + L"<PARAM_GROUP CONTROL_POINTS=\"1  7 -1\" SCALE=\"2\">\"|CATMULL|\"</PARAM_GROUP></S>");
    // Points after the front phantom: the first read point, then the second.
    const auto& points = flagged.getPoints();
    // Two points are read, and one phantom is added at each end, so the read points sit at 1 and
    // 2.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1].flags, STREET_TERRAIN_CREATION | STREET_CHANGE);
    EXPECT_EQ(points[2].flags, STREET_TERRAIN_CREATION | STREET_TERRAIN_PLACING | STREET_CATMULL_XZ | STREET_CATMULL_Y);
    // The group's SCALE reaches only the point it lists; the other one keeps the default of 1.
    EXPECT_EQ(points[2].scale, 2.0f);
    EXPECT_EQ(points[1].scale, 1.0f);

    SplineManager& splines = VelkorEngine::instance().getSplineManager();
    for (const wchar_t* type : {L"LINEAR", L"CATMULL"}) {
        const std::wstring name = std::wstring(L"StreetSpline") + type;
        // The points are (0, 0, 0) and (6, 0, 8), so the distance is sqrt(36 + 64) = 10 and the
        // path gets the same ten samples as a straight path of ten units.
        auto* spline = new Spline(parseMarkup(L"<S NAME=\"" + name + L"\"><DEFAULT><INTERPOL_TYPE TYPE=\"" + type +
                                              L"\">\"|POS|\"</INTERPOL_TYPE></DEFAULT>" +
                                              L"<CONTROLPOINT><POSITION X=\"0\" Y=\"0\" Z=\"0\"/></CONTROLPOINT>" +
                                              L"<CONTROLPOINT><POSITION X=\"6\" Y=\"0\" Z=\"8\"/></CONTROLPOINT></S>"));
        splines.addSpline(spline);
        // Gives up the reference held since new. The manager keeps the spline available, so the
        // path can find it by name below.
        spline->decRefCount();
        const StreetTerrainPath path =
            sampledPath(L"<S CREATE_FROM_SPLINE=\"" + name + L"\"><DEFAULT>\"|CATMULL|\"\"|CHANGE|\"</DEFAULT></S>");
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        ASSERT_EQ(path.getPoints().size(), 4u);
        // The path's default asks for CATMULL, yet the type of the spline decides: a LINEAR spline
        // leaves only CHANGE, a CATMULL one sets both curve flags. CHANGE comes from the default
        // in either case.
        const uint32_t expected = std::wstring(type) == L"LINEAR" ? STREET_CHANGE
                                                                  : STREET_CHANGE | STREET_CATMULL_XZ | STREET_CATMULL_Y;
        EXPECT_EQ(path.getPoints()[1].flags, expected);
        EXPECT_EQ(path.getSamples().size(), 10u);
    }
    // With an unknown spline name there are no points at all, not even phantom ones.
    EXPECT_TRUE(sampledPath(L"<S CREATE_FROM_SPLINE=\"NoSuchSpline\"/>").getPoints().empty());
}

TEST_F(StreetFixture, ProfileOrderPutsIndexedSegmentsInPlace) {
    // The element with SEGMENT="0" trades places with the one standing there. The read order 3, 1,
    // 2, 9 becomes 9, 1, 2, 3, whereas inserting it would have given 9, 3, 1, 2.
    StreetObjekt* street =
        load(streetMarkup(L"Road", segment(3) + segment(1) + segment(2) + segment(9, 0, L" SEGMENT=\"0\""), straightPath()));
    ASSERT_NE(street, nullptr);
    const auto& profile = street->getProfile();
    ASSERT_EQ(profile.size(), 4u);
    const float order[] = {9, 1, 2, 3};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(profile[i].x, order[i]) << i;
    // The first and the last element read are not smooth unless they say so.
    EXPECT_FALSE(profile[3].smooth); // X 3, read first
    // The smooth default belongs to the element and follows it to its new place; it does not
    // depend on where the element ends up in the profile.
    EXPECT_FALSE(profile[0].smooth); // X 9, read last
    EXPECT_TRUE(profile[1].smooth);
}

TEST_F(StreetFixture, MeshStripsTextureCoordinatesAndNormalsOnLevelGround) {
    // BASE_DATA places the object high up: the street's vertices stay where
    // the path is, and it draws with the identity world matrix.
    const std::wstring lifted = L"<POSITION X=\"3\" Y=\"50\" Z=\"0\"/><ROTATION YAW=\"30\" PITCH=\"0\" ROLL=\"0\"/>";
    // Each segment exercises another texture rule: a plain tiling, a u that goes on from the
    // segment before, and a v measured by length instead of by width. With DRAW_LAST_SEGMENT at 0
    // the closing segment is still built, and only its draw is left out.
    StreetObjekt* street = load(streetMarkup(L"Road", segment(0, 0, L" U_TILING=\"2\"") +
                                                          segment(4, 0, L" USE_LAST_TEX_U=\"1\" U_TILING=\"3\"") +
                                                          segment(8, 0, L" SYMETRIC=\"0\" V_TILING=\"0.5\""),
                                                      straightPath(), L" DRAW_LAST_SEGMENT=\"0\"", lifted));
    ASSERT_NE(street, nullptr);
    // Three profile points make three segments, since the last one runs from the last point back
    // to the first.
    const size_t rows = 10, segments = 3;
    const auto& vertices = street->getVertices();
    const auto& indices = street->getIndices();
    // Each segment has its own pair of vertices at every sample, 2 * 10 * 3 = 60. Neighbours do
    // not share theirs, because u may jump at the point between them, here from 5 to 0.
    ASSERT_EQ(vertices.size(), 2 * rows * segments);
    ASSERT_EQ(indices.size(), vertices.size());
    for (size_t i = 0; i < rows; ++i) {
        // Vertices are grouped by sample first and by segment second, a before b. Sample 4
        // therefore starts at vertex 2 * 4 * 3 = 24.
        const StreetVertex* row = &vertices[2 * i * segments];
        EXPECT_TRUE(near(row[0].position, D3DXVECTOR3(0, 0, float(i))));
        EXPECT_TRUE(near(row[1].position, D3DXVECTOR3(4, 0, float(i))));
        EXPECT_TRUE(near(row[5].position, D3DXVECTOR3(0, 0, float(i)))); // the last segment closes the profile
        // u: 0..2, then chained 2..5, then the closing segment 0..1.
        const float u[] = {0, 2, 2, 5, 0, 1};
        // A segment's u spans 0 to its U_TILING. The second one starts at the 2 where the first
        // ended and adds its own 3, giving 2 to 5.
        for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(row[k].u, u[k]) << i << " " << k;
        // Symmetric: v advances by U_TILING every segment width (4 units).
        EXPECT_NEAR(row[0].v, 2 * float(i) / 4, 1e-5f);
        EXPECT_NEAR(row[2].v, 3 * float(i) / 4, 1e-5f);
        // Not symmetric: V_TILING per unit of length.
        EXPECT_NEAR(row[4].v, 0.5f * float(i), 1e-5f);
    }
    // Up on level ground; the closing segment runs back under the street.
    for (size_t k = 0; k < vertices.size(); ++k) {
        // k / 2 numbers the vertex pairs, and the remainder by three is the segment. The closing
        // segment, number 2, is left out of the normal check because it faces the other way, but
        // its tangent frame still has to be finite.
        const StreetVertex& vertex = vertices[k];
        if ((k / 2) % segments != segments - 1)
            EXPECT_TRUE(near(vertex.normal, D3DXVECTOR3(0, 1, 0))) << k << ": " << vertex.normal.x << " " << vertex.normal.y;
        EXPECT_TRUE(finite(vertex.tangent) && finite(vertex.binormal));
    }
    // Each segment's indices are one strip: b, a per sample.
    for (size_t g = 0; g < segments; ++g)
        for (size_t i = 0; i < rows; ++i) {
            // Indices are grouped by segment while vertices are grouped by sample, so a strip
            // steps through the vertices with a stride. For g = 1 and i = 2 the pair is h = 7, and
            // indices 24 and 25 hold 15 and 14.
            const size_t h = i * segments + g;
            EXPECT_EQ(indices[2 * (g * rows + i)], 2 * h + 1);
            EXPECT_EQ(indices[2 * (g * rows + i) + 1], 2 * h);
        }

    // Drops what loading the street wrote to the program's log, so the commits counted below
    // belong to this one draw.
    program().log.clear();
    street->draw(*camera);
    // A strip over 10 samples has 20 indices and hence 18 triangles, so the second strip starts at
    // index 20. The third strip would start at 40 and must not appear.
    EXPECT_EQ(drawLines(), (std::vector<std::wstring>{L"draw indexed 5 0 0 60 0 18 x1", L"draw indexed 5 0 0 60 20 18 x1"}));
    const auto& log = program().log;
    EXPECT_NE(std::find(log.begin(), log.end(), L"Set g_World 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"), log.end());
    // One commit for each strip drawn, so that the values set for a segment are in effect before
    // its draw.
    EXPECT_EQ(std::count(log.begin(), log.end(), L"Commit"), 2);
}

TEST_F(StreetFixture, LastSegmentStripAndCullingParts) {
    // DRAW_LAST_SEGMENT is not given here, so the strip that closes the profile is drawn by
    // default.
    StreetObjekt* street = load(streetMarkup(L"Road", segment(0) + segment(4), straightPath()));
    ASSERT_NE(street, nullptr);
    street->draw(*camera);
    // Both strips of the two-point profile: across and back.
    EXPECT_EQ(drawLines(), (std::vector<std::wstring>{L"draw indexed 5 0 0 40 0 18 x1", L"draw indexed 5 0 0 40 20 18 x1"}));

    struct Row {
        int anzSegmente;
        size_t parts;
    };
    // The number asked for is not always the number of parts: with ten samples, 3 gives four
    // parts, 100 gives no more than the ten samples allow, and zero or a negative number gives a
    // single part.
    for (const Row& row : {Row{10, 10}, Row{3, 4}, Row{100, 10}, Row{0, 1}, Row{-4, 1}}) {
        // Clears away the street of the round before, so that the name Road can be loaded again.
        VelkorEngine::instance().rebuildObjectSystemForTests();
        StreetObjekt* parted = load(streetMarkup(L"Road", segment(0) + segment(4), straightPath(),
                                                 L" ANZ_SEGMENTE=\"" + std::to_wstring(row.anzSegmente) + L"\""));
        ASSERT_NE(parted, nullptr);
        EXPECT_EQ(parted->getParts().size(), row.parts) << row.anzSegmente;
        // lastSample is inclusive, so 9 means that the last part reaches the tenth and final
        // sample, however the path was divided.
        EXPECT_EQ(parted->getParts().back().lastSample, 9) << row.anzSegmente;
    }
    // A camera looking away from the street sees no part of it.
    TestCamera away(L"away", D3DXVECTOR3(0, 0, -2), D3DXVECTOR3(0, 0, -10));
    // This is the street of the last round, which asked for -4 and has a single part. Either the
    // whole street counts as seen or none of it does.
    StreetObjekt* parted = dynamic_cast<StreetObjekt*>(manager().findObjekt(L"Road"));
    const Box3* box = parted->getWorldBox(away);
    // With no part in view the box shrinks to a point at the position of the camera, (0, 0, -2).
    EXPECT_TRUE(near(box->getMin(), D3DXVECTOR3(0, 0, -2)) && near(box->getMax(), D3DXVECTOR3(0, 0, -2)));
    const Box3* seen = parted->getWorldBox(*camera);
    EXPECT_NEAR(seen->maxZ, 9.0f, 1e-4f);
}

TEST_F(StreetFixture, FlattensTheTerrainThenLiesOnIt) {
    GridTerrain* terrain = addTerrain(20);
    // A slope across the street makes flattening visible: the ground is at 0.5 at x = 2 and at 2.5
    // at x = 10 before the street changes it.
    for (int z = -20; z <= 20; ++z)
        for (int x = -20; x <= 20; ++x) terrain->at(x, z) = 0.25f * x;
    // The flag words stand on the first point only and apply to the segment that starts there,
    // which here is the whole path.
    const std::wstring path = L"<STREET_SPLINE TERRAIN=\"Ground\" CHANGE_RADIUS=\"3\">" +
                              controlPoint(0, 2, -8, L"CHANGE TERRAIN_PLACING") + controlPoint(0, 2, 8) +
                              L"</STREET_SPLINE>";
    // Created directly and not through load(), which would run both set-up phases in one go. The
    // test needs to look at the terrain and the street between them.
    auto* street = dynamic_cast<StreetObjekt*>(
        createObjektFromXml(parseMarkup(streetMarkup(L"Road", segment(-2, 0.5f) + segment(2, 0.5f), path)), &manager()));
    ASSERT_NE(street, nullptr);
    ASSERT_TRUE(manager().addObjekt(street, true));

    street->onDeviceState(0);
    const size_t rows = street->getPath().getSamples().size();
    // Sixteen units at a step of one give z = -8 to z = 7. With two profile points per sample, the
    // terrain changes come to 16 + 32 = 48.
    ASSERT_EQ(rows, 16u);
    // Every sample of the flagged segment and every a-vertex changed the terrain once.
    EXPECT_EQ(terrain->changes, int(rows + rows * 2));
    // The ground ends at the path's height of 2 and not at 2.5: the profile's own 0.5 is left out
    // of the changes, so the street's surface stays above the ground.
    for (int z = -8; z < 8; ++z) {
        for (int x = -2; x <= 2; ++x) EXPECT_FLOAT_EQ(terrain->at(x, z), 2.0f) << x << " " << z;
        EXPECT_FLOAT_EQ(terrain->at(10, z), 2.5f); // beyond the radius: untouched
    }
    // Before phase 1 the street still has the path's height plus the profile's.
    EXPECT_FLOAT_EQ(street->getVertices()[0].position.y, 2.5f);

    // Another object of the file lifts the ground between the phases.
    for (int z = -20; z <= 20; ++z)
        for (int x = -20; x <= 20; ++x) terrain->at(x, z) += 1.0f;
    // Phase 0 may already have committed, so only the difference is compared.
    const int commitsBefore = terrain->commits;
    // Placing takes the height from the terrain as it is now. The flattened 2 was lifted by 1, and
    // the profile adds 0.5, which gives the 3.5 expected below.
    street->onDeviceState(1);
    EXPECT_EQ(terrain->commits, commitsBefore + 1);
    const auto& vertices = street->getVertices();
    for (size_t k = 0; k < vertices.size(); ++k) {
        EXPECT_NEAR(vertices[k].position.y, 3.5f, 1e-5f);
        // With two segments, an even pair number is the upper side; the odd ones belong to the
        // closing segment, which faces down.
        if ((k / 2) % 2 == 0) EXPECT_TRUE(near(vertices[k].normal, D3DXVECTOR3(0, 1, 0))) << k;
    }
    // The box has to follow the vertices to their placed height, as parts are culled by their
    // bounds.
    EXPECT_NEAR(street->getWorldBox()->maxY, 3.5f, 1e-5f);
    EXPECT_TRUE(street->hasDeviceBuffers());

    // A full rebuild flattens again, within the budget of terrain changes.
    const uint32_t budget = StreetTerrainPath::maxTerrainChanges;
    StreetTerrainPath::maxTerrainChanges = 10;
    const int changesBefore = terrain->changes;
    street->onDeviceState(-1);
    StreetTerrainPath::maxTerrainChanges = budget;
    // The rebuild would need 48 changes again and stops after 10. Running out of budget limits
    // only the work on the terrain; the mesh keeps its full 2 * 16 * 2 vertices.
    EXPECT_EQ(terrain->changes, changesBefore + 10);
    EXPECT_EQ(street->getVertices().size(), 2 * rows * 2);
}

TEST_F(StreetFixture, FlattensTheHeightMapTerrainThenLiesOnIt) {
    // A sloped terrain 32 units wide, a vertex every unit.
    auto* terrain = dynamic_cast<HeightMapObjekt*>(createObjektFromXml(
        parseMarkup(L"<OBJEKT NAME=\"Ground\" TYPE=\"HEIGHTMAP\"><BASE_DATA><SCALE X=\"32\" Y=\"1\" Z=\"32\"/>"
                    L"</BASE_DATA><HEIGHTMAP_DATA SIZE=\"33\" RAND_FAKTOR=\"1\" BLEND_SIZE=\"8\"><TEX_PARAMETER>"
                    L"<PARAMETER LAYER_ID=\"0\" TYPE=\"STATIC\" VALUE=\"1\"/></TEX_PARAMETER></HEIGHTMAP_DATA></OBJEKT>"),
        &manager()));
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(manager().addObjekt(terrain, true));
    // The terrain goes through phase 0 first; its heights are set afterwards and committed before
    // they are read back.
    terrain->onDeviceState(0);
    for (int z = -16; z <= 16; ++z)
        for (int x = -16; x <= 16; ++x) {
            // setHeightAtParam takes its height as a non-const reference, so it needs a named
            // variable and not an expression.
            double height = 0.1 * x;
            terrain->setHeightAtParam(D3DXVECTOR2((x + 16) / 32.0f, (z + 16) / 32.0f), height);
        }
    terrain->commitChanges();
    ASSERT_NEAR(terrain->heightAtXZ(D3DXVECTOR2(5, 0)), 0.5f, 1e-4f);

    const std::wstring path = L"<STREET_SPLINE TERRAIN=\"Ground\" CHANGE_RADIUS=\"3\" CHANGE_FALLOFF=\"1\">" +
                              controlPoint(0, 1, -8, L"CHANGE TERRAIN_PLACING") + controlPoint(0, 1, 8) +
                              L"</STREET_SPLINE>";
    // As in the grid test, the street is created by hand so that phase 0 and phase 1 can be
    // checked apart.
    auto* street = dynamic_cast<StreetObjekt*>(
        createObjektFromXml(parseMarkup(streetMarkup(L"Road", segment(-2, 0.25f) + segment(2, 0.25f), path)), &manager()));
    ASSERT_NE(street, nullptr);
    ASSERT_TRUE(manager().addObjekt(street, true));
    street->onDeviceState(0);
    // Across the street's width the ground is at the path's height; far off it keeps its slope.
    for (float z : {-7.5f, 0.0f, 6.5f}) {
        for (float x : {-2.0f, -0.5f, 1.0f, 2.0f}) EXPECT_NEAR(terrain->heightAtXZ(D3DXVECTOR2(x, z)), 1.0f, 1e-4f) << x;
        EXPECT_NEAR(terrain->heightAtXZ(D3DXVECTOR2(12, z)), 1.2f, 1e-4f);
        EXPECT_NEAR(terrain->heightAtXZ(D3DXVECTOR2(-10, z)), -1.0f, 1e-4f);
    }
    // A texel painted over by hand since the terrain's own painting...
    float texel[4];
    // Paints layer 2 fully at this texel, although the parameters of the terrain name only layer
    // 0. The texel is read back at once, so the later check cannot pass merely because the
    // painting had no effect.
    terrain->setBlendTexel(3, 3, 2, 1.0f);
    ASSERT_TRUE(terrain->blendTexel(3, 3, texel));
    ASSERT_EQ(texel[2], 1.0f);
    street->onDeviceState(1);
    // The ground at the path's height of 1 plus the profile's 0.25.
    for (const StreetVertex& vertex : street->getVertices()) EXPECT_NEAR(vertex.position.y, 1.25f, 1e-4f);
    EXPECT_TRUE(street->hasDeviceBuffers());
    // ...is painted anew from the layer parameter once the street lies on the terrain.
    ASSERT_TRUE(terrain->blendTexel(3, 3, texel));
    // Layer 0 is static with the value 1, so repainting brings it back to full and removes the
    // layer painted by hand.
    EXPECT_EQ(texel[0], 1.0f);
    EXPECT_EQ(texel[2], 0.0f);
}

// A rim weight outside 0..1 is held there: changes along a path bring the
// ground to the path's height and never past it, however often they repeat.
TEST_F(StreetFixture, ChangeWeightsOutsideNoneToAllNeverOvershoot) {
    // One weight above the range, one below it, and one that is not a number, which an ordinary
    // comparison against the limits would let through.
    for (float weight : {3.0f, -2.0f, NAN}) {
        SCOPED_TRACE(weight);
        auto terrain = held<HeightMapObjekt>(createObjektFromXml(
            parseMarkup(L"<OBJEKT NAME=\"Ground\" TYPE=\"HEIGHTMAP\"><BASE_DATA><SCALE X=\"32\" Y=\"1\" Z=\"32\"/>"
                        L"</BASE_DATA><HEIGHTMAP_DATA SIZE=\"33\" RAND_FAKTOR=\"1\"/></OBJEKT>"),
            nullptr));
        ASSERT_TRUE(terrain);
        terrain->onDeviceState(0);
        // The points move from x = -5 to x = 4.75 in quarter units, so with a radius of 4 the
        // circles overlap heavily. The origin is inside 31 of them, and any overshoot would add up
        // from one change to the next.
        for (int step = 0; step < 40; ++step) terrain->changeHeight(D3DXVECTOR3(0.25f * step - 5, 2, 0), 4, weight);
        terrain->commitChanges();
        // Step 20 is centred exactly on the origin, so the ground there reaches the full height of
        // 2.
        EXPECT_NEAR(terrain->heightAtXZ(D3DXVECTOR2(0, 0)), 2.0f, 1e-4f);
        for (int z = -8; z <= 8; ++z)
            for (int x = -12; x <= 12; ++x) {
                const float height = terrain->heightAtXZ(D3DXVECTOR2(static_cast<float>(x), static_cast<float>(z)));
                // The ground starts at 0 and is pulled towards 2, so any height outside this span
                // is an overshoot. A height that is not a number fails as well, since both
                // comparisons are then false.
                ASSERT_TRUE(height >= -1e-4f && height <= 2 + 1e-4f) << x << " " << z << " " << height;
            }
    }
}

TEST_F(StreetFixture, TerrainParametersAndUnflaggedPaths) {
    GridTerrain* terrain = addTerrain(10);
    // The only cell that is not zero, so a 7 in the path can have come from nowhere else. It has
    // to be set before the path is read.
    terrain->at(0, -10) = 7;
    // IS_PARAM 1 at X = PARAM_S_X / 2 lands on the middle column, without
    // PARAM_S_Y the Z extent is 1; IS_PARAM 3 takes the terrain height too.
    const StreetTerrainPath path = sampledPath(L"<S TERRAIN=\"Ground\" PARAM_S_X=\"8\">" +
                                               controlPoint(4, 1, 0, L"", L" IS_PARAM=\"3\"") +
                                               controlPoint(4, 1, 1, L"", L" IS_PARAM=\"1\"") + L"</S>");
    ASSERT_EQ(path.getPoints().size(), 4u);
    // X = 4 divided by PARAM_S_X = 8 is 0.5, which on a grid from -10 to 10 is x = 0. Z = 0 is the
    // near edge, z = -10, where the terrain's 7 replaces the point's own Y of 1.
    EXPECT_TRUE(near(path.getPoints()[1].position, D3DXVECTOR3(0, 7, -10)));
    // Z = 1 with an extent of 1 is the far edge, z = 10. IS_PARAM 1 converts only the place and
    // keeps the Y that was given.
    EXPECT_TRUE(near(path.getPoints()[2].position, D3DXVECTOR3(0, 1, 10)));
    // Nothing flagged: the terrain is neither changed nor committed.
    EXPECT_EQ(terrain->changes, 0);
    EXPECT_EQ(terrain->commits, 0);
}

TEST_F(StreetFixture, WritesItsTypeAndBlocksAndReloadsTheSameMesh) {
    // A closed path with one curved point among straight ones and a step of its own, so the
    // reloaded mesh can match only if flags, loop word and step were all written.
    const std::wstring path = L"<STREET_SPLINE DIST_INTERPOL=\"0.5\">\"|LOOP|\"" + controlPoint(0, 0, 0, L"CATMULL") +
                              controlPoint(10, 1, 0) + controlPoint(5, 0, 8) + L"</STREET_SPLINE>";
    // The third element moves to place 1, giving x = -1, 0, 1. Being the last one read, it would
    // not be smooth by default, so it says so itself, and that has to survive the reload.
    StreetObjekt* street =
        load(streetMarkup(L"Road", segment(-1, 0, L" COLOR=\"0x80FF0000\" TEXTUR=\"asphalt\"") + segment(1) +
                                       segment(0, 0.2f, L" SEGMENT=\"1\" SMOOTH_SEG=\"1\""),
                          path, L" ANZ_SEGMENTE=\"4\" DRAW_LAST_SEGMENT=\"0\" USE_EVERY_SEGMENT_PHYSX=\"3\""));
    ASSERT_NE(street, nullptr);
    // A copy and not a reference, because the street goes away when the object system is rebuilt
    // below.
    const std::vector<StreetVertex> before = street->getVertices();
    ASSERT_FALSE(before.empty());

    auto* root = new XMLNode(L"OBJEKTE");
    auto* element = new XMLNode(L"OBJEKT");
    street->writeToXml(*element);
    root->addChild(element);
    // The element now hangs under the root, which is freed at the end of the test; element stays
    // usable until then.
    std::unique_ptr<XMLNode> owned(root);
    ASSERT_NE(element->findAttribute(L"TYPE"), nullptr);
    EXPECT_EQ(element->findAttribute(L"TYPE")->getValue(), L"STREET");
    const XMLNode* data = element->findChild(L"STREET_DATA");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->findChild(L"STREET_SPLINE"), nullptr);
    EXPECT_EQ(data->findChild(L"STREET_PROFIL")->countChildren(L"SEGMENT"), 3);

    VelkorEngine::instance().rebuildObjectSystemForTests();
    // Goes through the bytes of a file and back instead of handing the tree over, so that encoding
    // and parsing are covered as well. The temporaries live to the end of the statement, so the
    // pointer stays valid while it is decoded.
    const XMLNode again = parseMarkup(decodeMarkupBytes(markupFileBytes(*root).data(), markupFileBytes(*root).size()));
    manager().loadObjekte(again);
    auto* reloaded = dynamic_cast<StreetObjekt*>(manager().findObjekt(L"Road"));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->getAnzSegmente(), 4);
    EXPECT_FALSE(reloaded->getDrawLastSegment());
    EXPECT_EQ(reloaded->getUseEverySegmentPhysx(), 3);
    ASSERT_EQ(reloaded->getProfile().size(), 3u);
    EXPECT_EQ(reloaded->getProfile()[0].textureName, L"asphalt");
    // The colour is written with alpha first: 0x80 is 128, which as a fraction of 255 ends up in
    // w.
    EXPECT_NEAR(reloaded->getProfile()[0].color.w, 128 / 255.0f, 1e-6f);
    // The written profile has to keep each element in its place; a second exchange while reading
    // would put another element here.
    EXPECT_TRUE(reloaded->getProfile()[1].smooth);
    ASSERT_EQ(reloaded->getVertices().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // ASSERT stops at the first vertex that differs, so a broken reload does not report
        // thousands of lines.
        ASSERT_TRUE(near(reloaded->getVertices()[i].position, before[i].position)) << i;
        ASSERT_TRUE(near(reloaded->getVertices()[i].normal, before[i].normal)) << i;
    }
}

TEST_F(StreetFixture, DegenerateInputGivesNoMeshOrNoNumbersThatAreNot) {
    // A path of one point: no mesh, no buffers, nothing drawn.
    StreetObjekt* lonely = load(streetMarkup(L"Road", segment(0) + segment(4),
                                             L"<STREET_SPLINE>" + controlPoint(0, 0, 0) + L"</STREET_SPLINE>"));
    // The street object itself exists even though its path gives no samples; only the mesh and the
    // buffers are missing.
    ASSERT_NE(lonely, nullptr);
    EXPECT_TRUE(lonely->getVertices().empty());
    EXPECT_FALSE(lonely->hasDeviceBuffers());
    lonely->draw(*camera);
    EXPECT_TRUE(drawLines().empty());

    // No tiling and a profile of one point: texture coordinates give no
    // tangent frame, and nothing becomes infinite.
    VelkorEngine::instance().rebuildObjectSystemForTests();
    // Both profile points coincide, so the segments have no width, and the tiling is zero. Widths
    // and texture spans are then no use as divisors, and each result still has to be finite.
    StreetObjekt* flat = load(streetMarkup(L"Road", segment(0, 0, L" UV_TILING=\"0\"") + segment(0, 0, L" UV_TILING=\"0\""),
                                           straightPath()));
    ASSERT_NE(flat, nullptr);
    ASSERT_FALSE(flat->getVertices().empty());
    for (const StreetVertex& vertex : flat->getVertices()) {
        EXPECT_TRUE(finite(vertex.normal) && finite(vertex.tangent) && finite(vertex.binormal));
        EXPECT_TRUE(std::isfinite(vertex.u) && std::isfinite(vertex.v));
    }

    // Past the vertex budget the street is cut to the samples that fit.
    VelkorEngine::instance().rebuildObjectSystemForTests();
    const uint32_t budget = StreetObjekt::maxVertices;
    // Three visible segments and the closing one take 8 vertices per sample. Ten samples would
    // need 80, so a budget of 40 leaves 40 / 8 = 5 samples, the last with index 4.
    StreetObjekt::maxVertices = 40;
    StreetObjekt* cut = load(streetMarkup(L"Road", segment(0) + segment(1) + segment(2) + segment(3), straightPath()));
    // Put back before the first assertion, since a failing ASSERT leaves the test and would
    // otherwise carry the small budget into later tests.
    StreetObjekt::maxVertices = budget;
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getVertices().size(), 40u);
    EXPECT_EQ(cut->getParts().back().lastSample, 4);
    cut->draw(*camera);
    // Nothing drawn earlier in this test reached the log, so the four lines are the four strips of
    // the cut street.
    EXPECT_EQ(drawLines().size(), 4u);
    // A draw that still counted on the uncut mesh would reach beyond the shortened buffers.
    EXPECT_EQ(refusedDraws(), 0u);
}

TEST_F(StreetFixture, DeviceLossDropsTheBuffersAndResetRestoresTheDraws) {
    StreetObjekt* street = load(streetMarkup(L"Road", segment(0) + segment(4), straightPath()));
    ASSERT_NE(street, nullptr);
    street->draw(*camera);
    const std::vector<std::wstring> before = drawLines();
    ASSERT_EQ(before.size(), 2u);
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    // Raises the signal the street listens to, so the loss is played through without a real device
    // going away.
    display.onDeviceLost.emit();
    EXPECT_FALSE(street->hasDeviceBuffers());
    device.log.clear();
    // Drawing while the device is lost must simply do nothing; the log was cleared, so any new
    // draw line would show.
    street->draw(*camera);
    EXPECT_TRUE(drawLines().empty());
    display.onDeviceReset.emit();
    ASSERT_TRUE(street->hasDeviceBuffers());
    street->draw(*camera);
    // The log has held nothing but the draws since the reset, so equality means the same strips
    // with the same ranges as before the loss.
    EXPECT_EQ(drawLines(), before);
}

// The forest binds a vertex layout of its own; a street drawn after it still
// reads its vertices through the street's layout.
TEST_F(StreetFixture, KeepsItsVertexLayoutAfterAForest) {
    TextureManager& textures = D3DInterface::instance().getTextureManager();
    // The texture manager is not rebuilt between tests, so the texture may already be there and is
    // added only when missing.
    if (!textures.findTexture2D(L"tree_a")) {
        auto* bark = new Texture2D();
        bark->setName(L"tree_a");
        textures.addTexture(bark, true);
    }
    // The forest names Ground as its terrain, so the grid has to be registered before the objects
    // are loaded.
    addTerrain(8);
    StreetObjekt* street =
        load(streetMarkup(L"Road", segment(0) + segment(4), straightPath()) +
             L"<OBJEKT NAME=\"Wald\" TYPE=\"TREE\"><BASE_DATA EFFECT=\"objfx\"/><TREE_DATA TERRAINNAME=\"Ground\" "
             L"MAXANZAHL=\"9\"><BAUM_TYP TEXTUR=\"tree_a\"/></TREE_DATA></OBJEKT>");
    ASSERT_NE(street, nullptr);
    auto* forest = dynamic_cast<BaumObjekt*>(manager().findObjekt(L"Wald"));
    ASSERT_NE(forest, nullptr);
    ASSERT_TRUE(forest->isGeometryValid());
    forest->techniqueForPass(0, 0);

    street->draw(*camera);
    ASSERT_EQ(device.geometryDraws.size(), 2u);
    // Copied, because the list it comes from is cleared on the next lines.
    const std::vector<platform::VertexElement> own = device.geometryDraws.back().layout;
    const std::vector<std::wstring> streetDraws = drawLines();
    device.geometryDraws.clear();
    forest->draw(*camera);
    // Without a visible tree the forest would bind nothing, and the check on the street would
    // prove nothing.
    ASSERT_GT(forest->getVisibleCount(), 0u);
    ASSERT_FALSE(device.geometryDraws.empty());
    // The two layouts have to differ, or the last check would pass even if the street had kept the
    // forest's layout.
    EXPECT_FALSE(device.geometryDraws.back().layout == own);

    device.log.clear();
    device.geometryDraws.clear();
    street->draw(*camera);
    EXPECT_EQ(drawLines(), streetDraws);
    // The loop alone would pass on an empty list; the comparison of the draw lines above makes
    // sure that both strips were drawn.
    for (const platform::GeometryDraw& draw : device.geometryDraws) EXPECT_TRUE(draw.layout == own);
}

// A device made where an earlier one lay hands out the same ids again: a
// street made on it draws as one on the first device did.
TEST_F(StreetFixture, DrawsOnADeviceInThePlaceOfAnEarlierOne) {
    // An optional builds its value in its own storage, so the device of the second round has the
    // same address as the first. Anything remembered by address or id alone would be mistaken for
    // still being valid.
    std::optional<platform::RecordingDevice> replaced;
    for (int round = 0; round < 2; ++round) {
        replaced.emplace();
        // Set before loading, so that the street makes its buffers on this device.
        platform::setRenderDevice(&*replaced);
        StreetObjekt* street = load(streetMarkup(L"Road", segment(0) + segment(4), straightPath()));
        ASSERT_NE(street, nullptr);
        street->draw(*camera);
        // Counts in the log of the replaced device, which drawLines() does not read, and leaves
        // out refused draws, which a stale id would cause.
        EXPECT_EQ(std::count_if(replaced->log.begin(), replaced->log.end(),
                                [](const std::wstring& line) {
                                    return line.rfind(L"draw indexed", 0) == 0 && line != L"draw indexed refused";
                                }),
                  2)
            << "round " << round;
        // The street goes first, while the device that made its buffers is still there; only then
        // is the device destroyed.
        VelkorEngine::instance().rebuildObjectSystemForTests();
        replaced.reset();
    }
    // The fixture's own device has to be current again before the tear-down, as the optional is
    // empty by now.
    platform::setRenderDevice(&device);
}

namespace {

constexpr int kShotWidth = 640, kShotHeight = 480;

// The street on the GL device (Mesa's software rasteriser), drawn by the
// device's own geometry program over a grey background.
class StreetOnGL : public StreetFixture {
protected:
    // The window and the device are opened once for the suite and kept in static members, so the
    // tests share them.
    static void SetUpTestSuite() { TestGL::openOffscreenGL("street", kShotWidth, kShotHeight, window, glDevice); }
    void SetUp() override {
        StreetFixture::SetUp();
        ASSERT_NE(glDevice, nullptr) << SDL_GetError();
        // Comes after the base set-up, so that streets loaded in a test make their buffers on the
        // GL device instead of the recording one.
        TestGL::useDevice(glDevice, kShotWidth, kShotHeight);
        // This grey is the same 0x80 in each channel that pixelAt returns outside the frame and
        // drawnAt compares with, so the values have to change together.
        glDevice->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF808080u, 1.0f, 0);
    }
    // B, G, R of the pixel a world point lands on; grey outside the frame.
    std::array<int, 3> pixelAt(const std::vector<uint8_t>& pixels, Camera& view, const D3DXVECTOR3& point) {
        return TestGL::pixelAt(pixels, kShotWidth, kShotHeight, view, point, {0x80, 0x80, 0x80});
    }
    // Anything other than exactly the background grey counts as drawn. A point outside the frame
    // therefore counts as not drawn.
    bool drawnAt(const std::vector<uint8_t>& pixels, Camera& view, const D3DXVECTOR3& point) {
        return pixelAt(pixels, view, point) != std::array<int, 3>{0x80, 0x80, 0x80};
    }
    void saveShot(const std::vector<uint8_t>& pixels, const std::string& name) {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "street-shots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(platform::writePNG((folder / (name + ".png")).string(), kShotWidth, kShotHeight, pixels));
    }
    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* glDevice = nullptr;
};

} // namespace

TEST_F(StreetOnGL, ALoopSeenFromAbove) {
    // Four curved points at a distance of 10 from the origin make a round loop, and a profile 3
    // wide leaves the middle open.
    const std::wstring corners[] = {controlPoint(10, 0, 0, L"CATMULL"), controlPoint(0, 0, 10, L"CATMULL"),
                                    controlPoint(-10, 0, 0, L"CATMULL"), controlPoint(0, 0, -10, L"CATMULL")};
    StreetObjekt* street = load(streetMarkup(L"Road", segment(-1.5f) + segment(1.5f),
                                             L"<STREET_SPLINE DIST_INTERPOL=\"0.5\">\"|LOOP|\"" + corners[0] + corners[1] +
                                                 corners[2] + corners[3] + L"</STREET_SPLINE>",
                                             L" ANZ_SEGMENTE=\"8\"",
                                             L"<POSITION X=\"0\" Y=\"30\" Z=\"0\"/>"));
    ASSERT_NE(street, nullptr);
    ASSERT_TRUE(street->hasDeviceBuffers());
    TestCamera above(L"above", D3DXVECTOR3(0, 22, -16), D3DXVECTOR3(0, 0, 0));
    street->draw(above);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(glDevice->readPixels(pixels));
    // Saved before the checks, so the picture is there to look at when one of them fails.
    saveShot(pixels, "loop_from_above");
    // On the ground where the path runs, not lifted by BASE_DATA; the middle stays empty.
    for (const D3DXVECTOR3& onPath : {D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(0, 0, 10), D3DXVECTOR3(-10, 0, 0),
                                      D3DXVECTOR3(0, 0, -10)})
        EXPECT_TRUE(drawnAt(pixels, above, onPath)) << onPath.x << " " << onPath.z;
    EXPECT_FALSE(drawnAt(pixels, above, D3DXVECTOR3(0, 0, 0)));
    EXPECT_FALSE(drawnAt(pixels, above, D3DXVECTOR3(0, 30, 10)));
}

TEST_F(StreetOnGL, SegmentColoursAndTextureRowsReachThePixels) {
    // Registered before loading, because the street's BASE_DATA names this effect.
    ASSERT_NE(registerGLSLEffect(L"stripfx", {{L"Render", kStripVertex, kStripFragment}}), nullptr);
    // Red left lane, blue right lane, 3 wide each; v passes a whole number every 3 units.
    StreetObjekt* street = load(streetMarkup(L"Road",
                                             segment(-3, 0, L" COLOR=\"0xFFFF0000\"") + segment(0, 0, L" COLOR=\"0xFF0000FF\"") +
                                                 segment(3, 0, L" COLOR=\"0xFF00FF00\""),
                                             L"<STREET_SPLINE>" + controlPoint(0, 0, -8) + controlPoint(0, 0, 9) +
                                                 L"</STREET_SPLINE>",
                                             L" DRAW_LAST_SEGMENT=\"0\"", L"", L"stripfx"));
    ASSERT_NE(street, nullptr);
    TestCamera above(L"above", D3DXVECTOR3(0, 16, -12), D3DXVECTOR3(0, 0, 0));
    street->draw(above);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(glDevice->readPixels(pixels));
    saveShot(pixels, "lanes_and_rows");
    // Away from the bands: the lanes in their colours (B, G, R).
    const std::array<int, 3> left = pixelAt(pixels, above, D3DXVECTOR3(-1.5f, 0, -0.5f));
    // z = -0.5 is 7.5 units along the path, so v = 7.5 / 3 = 2.5, as far as possible from the
    // whole numbers where the dark bands lie.
    const std::array<int, 3> right = pixelAt(pixels, above, D3DXVECTOR3(1.5f, 0, -0.5f));
    EXPECT_GT(left[2], 200);
    EXPECT_LT(left[0] + left[1], 40);
    EXPECT_GT(right[0], 200);
    EXPECT_LT(right[1] + right[2], 40);
    // The band where v = 2 (6 units along, z = -2) is dark, the lane beside it bright.
    EXPECT_LT(pixelAt(pixels, above, D3DXVECTOR3(-1.5f, 0, -1.8f))[2], 120);
    // z = -1 is 7 units along, so v = 2.33 and the band has ended, while z = -1.8 above is at v =
    // 2.07 and still inside it.
    EXPECT_GT(pixelAt(pixels, above, D3DXVECTOR3(-1.5f, 0, -1.0f))[2], 200);
    // The closing segment is left out: nothing green.
    for (size_t i = 0; i < pixels.size(); i += 4) ASSERT_FALSE(pixels[i + 1] > 100 && pixels[i + 1] > 2 * pixels[i + 2]);
}
