// Copies along a spline: spacing from length, count and bounds, the start
// and its wrap, the order of the generator's draws, the heading, the drop
// onto and tilt to a terrain, and the remap of the curve onto a terrain.

#include "TerrainStub.h"

using namespace LandscapeTest;
using ObjectsTest::near;

namespace {

class SplinePlacementTest : public LandscapeFixture {
public:
    // Copies of "Pfahl" made by one SPLINE element with these attributes.
    std::vector<BaseObjekt*> place(const std::string& attributes, const std::string& inner = "",
                                   const std::string& terrain = "") {
        // Removes what an earlier call loaded, so only the new copies are returned. Pointers from
        // that earlier call are no longer valid. Splines added with addLine survive the rebuild,
        // so a test can register a line once and place along it repeatedly.
        engine().rebuildObjectSystemForTests();
        // The terrain and the source object stand ahead of the arrangement that refers to them by
        // name.
        loadText("spline.xml", "<OBJEKTE>" + terrain + "<OBJEKT NAME=\"Pfahl\"/><OBJEKT_ANORDNUNG>"
                               "<SRC_OBJECT NAME=\"Pfahl\"/><SPLINE " + attributes + ">" + inner +
                               "</SPLINE></OBJEKT_ANORDNUNG></OBJEKTE>");
        return instancesOf(L"Pfahl");
    }
    static std::vector<float> zOf(const std::vector<BaseObjekt*>& copies) {
        std::vector<float> out;
        for (BaseObjekt* copy : copies) out.push_back(copy->getPosition().z);
        return out;
    }
};

} // namespace

TEST_F(SplinePlacementTest, SpacingFollowsLengthCountAndBounds) {
    addLine(L"Line100", {{0, 0, 0}, {0, 0, 100}});
    ASSERT_NEAR(engine().getSplineManager().findSpline(L"Line100")->getLength(), 100.0f, 1e-3);
    // The spacing is the length over the count: 100 / 4 = 25. MAX_DIST caps it at 20 in the second
    // row. In the third, 100 / 10 = 10 is raised to 30, as MIN_DIST wins over a smaller MAX_DIST,
    // and only four of ten copies fit on the line. A start of 105 wraps round to 5, while the step
    // stays 100 / 3 = 33.333.
    const struct {
        const char* attributes;
        std::vector<float> z;
    } rows[] = {
        {"ANZAHL=\"4\" USE_EXACT_DISTANCE=\"0\"", {0, 25, 50, 75}},
        {"ANZAHL=\"4\" MAX_DIST=\"20\" USE_EXACT_DISTANCE=\"0\"", {0, 20, 40, 60}},
        {"ANZAHL=\"10\" MIN_DIST=\"30\" MAX_DIST=\"20\" USE_EXACT_DISTANCE=\"0\"", {0, 30, 60, 90}},
        {"ANZAHL=\"3\" START_POS=\"105\" USE_EXACT_DISTANCE=\"0\"", {5, 38.333f, 71.667f}},
        {"ANZAHL=\"4\"", {0, 25, 50, 75}}, // the chord reaches the spacing after 50 sub-steps
        {"ANZAHL=\"0\"", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.attributes);
        const std::vector<float> z = zOf(place(std::string("SPLINE_NAME=\"Line100\" ") + row.attributes));
        // The number of copies is checked first, because the loop reads the expected values by the
        // same index.
        ASSERT_EQ(z.size(), row.z.size());
        for (size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(z[i], row.z[i], 2e-2) << i;
    }
    // A single point gives a curve without length, so there is no spacing to place by. The result
    // is no copies at all, just as for a name that is not registered.
    addLine(L"Dot", {{3, 4, 5}});
    EXPECT_TRUE(place("SPLINE_NAME=\"Dot\" ANZAHL=\"5\"").empty());
    EXPECT_TRUE(place("SPLINE_NAME=\"Nowhere\" ANZAHL=\"5\"").empty());
}

TEST_F(SplinePlacementTest, DrawsComeInTheirOrder) {
    addLine(L"Line100", {{0, 0, 0}, {0, 0, 100}});
    // The runtime's generator and the test's own start from the same seed, so each number drawn
    // here matches one drawn during placement. One draw too many or too few on either side shifts
    // the values after it.
    platform::runtimeSrand(3);
    Generator generator{3};
    const std::vector<BaseObjekt*> copies =
        place("SPLINE_NAME=\"Line100\" ANZAHL=\"2\" USE_EXACT_DISTANCE=\"0\" SCALE_SYMETRIC=\"0\"",
              "<MIN_VERSCHIEBUNG DIR=\"-1\" NORM=\"-2\" BINORM=\"-3\"/><MAX_VERSCHIEBUNG DIR=\"1\" NORM=\"2\" BINORM=\"3\"/>"
              "<MINSCALE X=\"1\" Y=\"1\" Z=\"1\"/><MAXSCALE X=\"2\" Y=\"3\" Z=\"4\"/>");
    ASSERT_EQ(copies.size(), 2u);
    const Spline& line = *engine().getSplineManager().findSpline(L"Line100");
    // The first copy's frame is normalised, the later ones are not.
    auto expected = [&](float distance, float dir, float norm, float binorm, bool normalised) {
        // The distance is turned into a curve parameter before evaluating. With a length of 100
        // and two copies the spacing is 50, so the second copy is expected at distance 50.
        SplinePoint point = line.evaluateAt(line.distanceToParam(distance));
        if (normalised) {
            point.direction = unit(point.direction);
            point.normal = unit(point.normal);
            point.binormal = unit(point.binormal);
        }
        return point.position + point.direction * dir + point.normal * norm + point.binormal * binorm;
    };
    // One number goes to the choice of source even though there is only one to choose from.
    generator.next(); // source
    // The first copy draws its offsets as binormal, normal, direction; the later ones draw them
    // the other way round. Swapping either order gives every offset a wrong value.
    const float binorm = generator.ranged(-3, 3);
    const float norm = generator.ranged(-2, 2);
    const float dir = generator.ranged(-1, 1);
    EXPECT_TRUE(near(copies[0]->getPosition(), expected(0, dir, norm, binorm, true)));
    // One draw a statement, as the placement draws x, y, z.
    const float scaleX = generator.ranged(1, 2);
    const float scaleY = generator.ranged(1, 3);
    const float scaleZ = generator.ranged(1, 4);
    // Calling ranged three times inside the constructor's arguments would leave the order of the
    // draws to the compiler, hence the separate variables.
    const D3DXVECTOR3 scale(scaleX, scaleY, scaleZ);
    EXPECT_TRUE(near(copies[0]->getScale(), scale));
    // These numbers are drawn even though no rotation is asked for, so they must be used up here
    // or the second copy's offsets would be off by three draws.
    generator.next(), generator.next(), generator.next(); // yaw, pitch, roll
    const float nextDir = generator.ranged(-1, 1);
    const float nextNorm = generator.ranged(-2, 2);
    const float nextBinorm = generator.ranged(-3, 3);
    EXPECT_TRUE(near(copies[1]->getPosition(), expected(50, nextDir, nextNorm, nextBinorm, false), 1e-3f));
}

TEST_F(SplinePlacementTest, HeadingTurnsAlongTheCurve) {
    // Headings run from 0 up to 360, so (0, -1) gives 270 and not -90. A zero vector has no
    // direction and yields 90.
    const struct {
        D3DXVECTOR2 direction;
        float degrees;
    } rows[] = {{{1, 0}, 0}, {{0, 1}, 90}, {{-1, 0}, 180}, {{0, -1}, 270}, {{0, 0}, 90}, {{3, 3}, 45}};
    for (const auto& row : rows)
        EXPECT_NEAR(headingDegrees(row.direction), row.degrees, 1e-4) << row.direction.x << " " << row.direction.y;

    addLine(L"AlongX", {{0, 0, 0}, {40, 0, 0}});
    const std::vector<BaseObjekt*> copies =
        place("SPLINE_NAME=\"AlongX\" ANZAHL=\"2\" ROTATE_Y=\"1\" ROTATION_Y_OFFSET=\"30\"");
    ASSERT_EQ(copies.size(), 2u);
    const Spline& line = *engine().getSplineManager().findSpline(L"AlongX");
    // The yaw comes from the curve's binormal, not from its direction, taken at the start of the
    // line, where the first copy stands.
    D3DXVECTOR3 binormal = line.evaluateAt(0).binormal;
    D3DXVec3Normalize(&binormal, &binormal);
    const float heading = headingDegrees({binormal.x, binormal.z});
    D3DXQUATERNION expected;
    // The offset is added in degrees, then the sum is negated and converted to radians by pi /
    // 180.
    D3DXQuaternionRotationYawPitchRoll(&expected, -(heading + 30) * 0.017453292f, 0, 0);
    const D3DXQUATERNION& got = copies[0]->getRotation();
    // Opposite signs of a quaternion describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::fabs(got.x * expected.x + got.y * expected.y + got.z * expected.z + got.w * expected.w), 1.0, 1e-5);
}

TEST_F(SplinePlacementTest, DropAndTiltOnTerrain) {
    addLine(L"Line100", {{0, 0, 0}, {0, 0, 100}});
    const std::string flat = "<OBJEKT NAME=\"Boden\" TYPE=\"STUBTERRAIN\" BASE=\"2\"/>";
    const std::vector<BaseObjekt*> copies = place(
        "SPLINE_NAME=\"Line100\" ANZAHL=\"3\" HEIGHTMAP=\"Boden\" PLACE_ON_HEIGHTMAP=\"1\" ROTATE_XZ=\"1\" MIN_Y=\"-1\"",
        "", flat);
    ASSERT_EQ(copies.size(), 3u);
    // The line runs at height 0 and the terrain lies at 2, so a y of 2 shows the drop took place.
    // MIN_Y is -1 here and has no effect. These copies must be checked before the next call to
    // place, which removes them.
    for (BaseObjekt* copy : copies) {
        EXPECT_FLOAT_EQ(copy->getPosition().y, 2.0f);
        const D3DXQUATERNION& q = copy->getRotation(); // flat ground: no tilt, no turn
        // A unit quaternion with w = 1 has no room for x, y or z, so this one value is enough to
        // show there is no rotation.
        EXPECT_NEAR(q.w, 1.0f, 1e-6);
    }
    // MIN_Y holds the copies above a lower terrain.
    const std::vector<BaseObjekt*> held =
        place("SPLINE_NAME=\"Line100\" ANZAHL=\"1\" HEIGHTMAP=\"Boden\" PLACE_ON_HEIGHTMAP=\"1\" MIN_Y=\"7\"", "", flat);
    ASSERT_EQ(held.size(), 1u);
    // The larger of terrain height and MIN_Y counts: max(2, 7) = 7.
    EXPECT_FLOAT_EQ(held[0]->getPosition().y, 7.0f);
}

TEST_F(SplinePlacementTest, ChangeSplineRemapsOntoTheTerrain) {
    addLine(L"Wide", {{0, 0, 0}, {200, 0, 50}});
    const std::string slope = "<OBJEKT NAME=\"Boden\" TYPE=\"STUBTERRAIN\" SLOPE=\"0.5\" BASE=\"1\" SIZE=\"100\"/>";
    // (200, 50) over (200, 50) is the parameter (1, 1): the far corner.
    const std::vector<BaseObjekt*> onTerrain =
        place("SPLINE_NAME=\"Wide\" ANZAHL=\"2\" USE_EXACT_DISTANCE=\"0\" HEIGHTMAP=\"Boden\"",
              "<CHANGE_SPLINE PARAM_S_X=\"200\" PARAM_S_Y=\"50\"/>", slope);
    ASSERT_EQ(onTerrain.size(), 2u);
    EXPECT_TRUE(near(onTerrain[0]->getPosition(), {0, 1, 0}, 1e-3f));
    // The second copy stands halfway, at parameter (0.5, 0.5). On a terrain of size 100 that is x
    // = 50 and z = 50, and the slope gives a height of 1 + 0.5 * 50 = 26.
    EXPECT_TRUE(near(onTerrain[1]->getPosition(), {50, 26, 50}, 2e-2f));
    // Without PARAM_S_Y the z axis stays; without a terrain y stays.
    const std::vector<BaseObjekt*> scaled =
        place("SPLINE_NAME=\"Wide\" ANZAHL=\"2\" USE_EXACT_DISTANCE=\"0\"", "<CHANGE_SPLINE PARAM_S_X=\"4\"/>");
    ASSERT_EQ(scaled.size(), 2u);
    // Dividing x by 4 moves the end from (200, 0, 50) to (50, 0, 50), so the second copy, halfway
    // along, stands at (25, 0, 25).
    EXPECT_TRUE(near(scaled[1]->getPosition(), {25, 0, 25}, 2e-2f));
    // The registered spline is never changed.
    EXPECT_FLOAT_EQ(engine().getSplineManager().findSpline(L"Wide")->getControlPoints()[1].position.x, 200.0f);
}
