// Arrangements over terrains: explicit instances on the ground, the tilt to
// the terrain normal in every method, counts, and the same scene from the
// same file on a fresh generator state.

#include "TerrainStub.h"

#include <tuple>

using namespace LandscapeTest;
using ObjectsTest::near;

namespace {

class ArrangementTest : public LandscapeFixture {};

std::string terrain(const char* name, const char* slope) {
    return std::string("<OBJEKT NAME=\"") + name + "\" TYPE=\"STUBTERRAIN\" SLOPE=\"" + slope +
           "\" BASE=\"2\" SIZE=\"100\"/>";
}

} // namespace

TEST_F(ArrangementTest, ExplicitInstancesStandOnTheTerrain) {
    // The seven objects are the three named ones plus three copies from the first INSTANZEN block
    // and one from the second. instancesOf returns the copies in the order of the file, which the
    // indices below rely on.
    EXPECT_EQ(loadText("explicit.xml",
                       "<OBJEKTE>" + terrain("Boden", "0.5") +
                           "<OBJEKT NAME=\"Fels\"/><OBJEKT NAME=\"Kiste\"/>"
                           "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"Fels\"/>"
                           "<INSTANZEN HEIGHTMAP=\"Boden\" MIN_Y=\"4\">"
                           "<INSTANZ><POSITION X=\"4\" Y=\"1\" Z=\"3\"/></INSTANZ>"
                           "<INSTANZ><POSITION X=\"1\" Y=\"0\"/></INSTANZ>"
                           "<INSTANZ><POSITION X=\"9\"/><POSITION_PARAM X=\"0.5\" Y=\"0.25\"/></INSTANZ>"
                           "</INSTANZEN>"
                           // A box is no terrain: positions stay as written.
                           "<INSTANZEN HEIGHTMAP=\"Kiste\"><INSTANZ><POSITION X=\"4\" Y=\"1\"/></INSTANZ></INSTANZEN>"
                           "</OBJEKT_ANORDNUNG></OBJEKTE>"),
              L"7 Objekte geladen");
    const std::vector<BaseObjekt*> copies = instancesOf(L"Fels");
    ASSERT_EQ(copies.size(), 4u);
    // The written Y is an offset above the ground: 1 + (2 + 0.5 * 4) = 5.
    EXPECT_TRUE(near(copies[0]->getPosition(), {4, 1 + 2 + 0.5f * 4, 3}));
    EXPECT_TRUE(near(copies[1]->getPosition(), {1, 4, 0})); // 2.5 above ground, held to MIN_Y
    // The surface parameter replaces the written position, so X = 9 has no effect. 0.5 and 0.25 of
    // 100 give x = 50 and z = 25, and the ground there is 2 + 0.5 * 50 = 27.
    EXPECT_TRUE(near(copies[2]->getPosition(), {50, 27, 25}));
    EXPECT_TRUE(near(copies[3]->getPosition(), {4, 1, 0}));
}

// Whatever the turn, the up axis ends on the terrain normal; on flat ground
// the tilt changes nothing. Explicit instances, splines and parameters alike.
TEST_F(ArrangementTest, TiltPutsTheUpAxisOnTheNormalWhateverTheTurn) {
    std::string text = "<OBJEKTE>" + terrain("Hang", "0.75") + terrain("Ebene", "0") +
                       "<OBJEKT NAME=\"Baum\"/><OBJEKT NAME=\"Pfahl\"/><OBJEKT NAME=\"Stein\"/>";
    const int yaws[] = {0, 90, 217, -60};
    // The slope comes first and the flat ground second, with the same four turns. trees[i] and
    // trees[4 + i] below therefore share yaws[i].
    for (const char* ground : {"Hang", "Ebene"}) {
        text += std::string("<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"Baum\"/><INSTANZEN ROTATE_XZ=\"1\" HEIGHTMAP=\"") +
                ground + "\">";
        for (int yaw : yaws) text += "<INSTANZ><ROTATION YAW=\"" + std::to_string(yaw) + "\"/></INSTANZ>";
        text += "</INSTANZEN></OBJEKT_ANORDNUNG>";
    }
    text += "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"Pfahl\"/><SPLINE SPLINE_NAME=\"TiltLine\" ANZAHL=\"4\" "
            "ROTATE_XZ=\"1\" HEIGHTMAP=\"Hang\"><MINROT YAW=\"0\"/><MAXROT YAW=\"300\"/></SPLINE>"
            "<SPLINE SPLINE_NAME=\"TiltLine\" ANZAHL=\"2\" ROTATE_XZ=\"1\" ROTATE_Y=\"1\" HEIGHTMAP=\"Hang\"/>"
            "<PARAMETER ANZAHL=\"3\" ROTATE_XZ=\"1\" HEIGHTMAP=\"Hang\"><PARAMETER TYPE=\"STATIC\" VALUE=\"1\"/>"
            "<MINROT YAW=\"0\" PITCH=\"40\"/><MAXROT YAW=\"300\" PITCH=\"80\"/></PARAMETER>"
            "</OBJEKT_ANORDNUNG></OBJEKTE>";
    // The line has to exist before the file is loaded, as both splines look it up by name. The
    // total of 22 is five named objects, eight trees and nine posts (4 + 2 + 3).
    addLine(L"TiltLine", {{0, 0, 0}, {30, 0, 40}});
    EXPECT_EQ(loadText("tilt.xml", text), L"22 Objekte geladen");

    // The ground rises 0.75 for each unit of x, so its normal points along (-0.75, 1, 0). The
    // common factor 3 vanishes in unit(), which gives (-0.6, 0.8, 0).
    const D3DXVECTOR3 slopeNormal = unit({-0.75f * 3, 3, 0});
    const std::vector<BaseObjekt*> trees = instancesOf(L"Baum");
    ASSERT_EQ(trees.size(), 8u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(yaws[i]);
        EXPECT_TRUE(near(upAfter(trees[i]->getRotation()), slopeNormal));
        // Flat ground: only the turn.
        D3DXQUATERNION turn;
        D3DXQuaternionRotationYawPitchRoll(&turn, yaws[i] * 0.017453292f, 0, 0);
        const D3DXQUATERNION flat = trees[4 + i]->getRotation();
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is compared with 1.
        EXPECT_NEAR(std::fabs(flat.x * turn.x + flat.y * turn.y + flat.z * turn.z + flat.w * turn.w), 1.0, 1e-5);
    }
    const std::vector<BaseObjekt*> posts = instancesOf(L"Pfahl");
    ASSERT_EQ(posts.size(), 9u);
    // The nine posts mix plain splines, a spline that also turns along its line, and a parameter
    // with a pitch of 40 to 80 degrees. The tilt must win over that pitch too, or the last three
    // would lean away from the normal.
    for (BaseObjekt* post : posts) EXPECT_TRUE(near(upAfter(post->getRotation()), slopeNormal));
}

TEST_F(ArrangementTest, CountsBelowZeroMakeNothingAndLargeOnesAreCapped) {
    addLine(L"CountLine", {{0, 0, 0}, {0, 0, 100}});
    // The one object counted is A itself. A negative count must neither wrap to a huge unsigned
    // number nor stop the load.
    EXPECT_EQ(loadText("negative.xml",
                       "<OBJEKTE><OBJEKT NAME=\"A\"/><OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"A\"/>"
                       "<RANDOM ANZAHL=\"-3\"/><SPLINE SPLINE_NAME=\"CountLine\" ANZAHL=\"-1\"/>"
                       "<PARAMETER ANZAHL=\"-2\"><PARAMETER TYPE=\"STATIC\" VALUE=\"1\"/></PARAMETER>"
                       "</OBJEKT_ANORDNUNG></OBJEKTE>"),
              L"1 Objekte geladen");
    // A parameter that accepts no site ends its element after 100,000 rejections.
    platform::runtimeSrand(6);
    EXPECT_EQ(loadText("refused.xml",
                       "<OBJEKTE><OBJEKT NAME=\"C\"/><OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"C\"/>"
                       "<PARAMETER ANZAHL=\"5\"><PARAMETER TYPE=\"STATIC\" VALUE=\"0.4\"/></PARAMETER>"
                       "</OBJEKT_ANORDNUNG></OBJEKTE>"),
              L"1 Objekte geladen");
    Generator generator{6};
    // Moves a second generator with the same seed forward by two draws for each of 100,001 sites,
    // 200,002 in all. If the next numbers agree, the load stopped at exactly that rejection and
    // drew nothing else.
    for (int i = 0; i < 2 * 100001; ++i) generator.next();
    EXPECT_EQ(platform::runtimeRand(), generator.next());
    // The cap holds for each element and not for the whole arrangement: B plus three copies from
    // the spline and three from the parameter make 7. The variable is static, so it must be set
    // back below or later tests would be capped as well.
    ObjektManager::maxCopiesPerElement = 3;
    EXPECT_EQ(loadText("capped.xml",
                       "<OBJEKTE><OBJEKT NAME=\"B\"/><OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"B\"/>"
                       "<SPLINE SPLINE_NAME=\"CountLine\" ANZAHL=\"2000000000\" MIN_DIST=\"1\"/>"
                       "<PARAMETER ANZAHL=\"2000000000\"><PARAMETER TYPE=\"STATIC\" VALUE=\"1\"/></PARAMETER>"
                       "</OBJEKT_ANORDNUNG></OBJEKTE>"),
              L"7 Objekte geladen");
    ObjektManager::maxCopiesPerElement = ObjektManager::kMaxCopiesPerCommand;
}

// Every method draws from the runtime generator in a fixed order, so the
// same file on the same state gives the same copies.
TEST_F(ArrangementTest, SameFileOnAFreshStateGivesTheSameSceneTwice) {
    addLine(L"SceneLine", {{0, 0, 0}, {20, 0, 50}, {0, 0, 100}});
    const std::string text =
        "<OBJEKTE>" + terrain("Boden", "0.25") +
        "<OBJEKT NAME=\"Wald\" TYPE=\"TREE\"><TREE_DATA TERRAINNAME=\"Boden\" MAXANZAHL=\"9\" RANDOM=\"1\">"
        "<BAUM_TYP TEXTUR=\"tree_a\"/><BAUM_TYP TEXTUR=\"tree_b\"/><PARAMETER TYPE=\"PERLIN\" SEED=\"7\"/>"
        "</TREE_DATA></OBJEKT>"
        "<OBJEKT NAME=\"A\"/><OBJEKT NAME=\"B\"/>"
        "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"A\"/><SRC_OBJECT NAME=\"B\" PROP=\"2\"/>"
        "<TREE BAUMOBJEKT=\"Wald\" ANZAHL=\"4\"/>"
        "<PARAMETER ANZAHL=\"3\" HEIGHTMAP=\"Boden\" ROTATE_XZ=\"1\">"
        "<PARAMETER TYPE=\"DIST\" VALUE=\"1 0\"/></PARAMETER>"
        "<SPLINE SPLINE_NAME=\"SceneLine\" ANZAHL=\"5\" HEIGHTMAP=\"Boden\" PLACE_ON_HEIGHTMAP=\"1\">"
        "<MIN_VERSCHIEBUNG DIR=\"-1\" NORM=\"0\" BINORM=\"-2\"/><MAX_VERSCHIEBUNG DIR=\"1\" NORM=\"1\" BINORM=\"2\"/>"
        "<MINSCALE X=\"1\" Y=\"1\" Z=\"1\"/><MAXSCALE X=\"2\" Y=\"2\" Z=\"2\"/></SPLINE>"
        "<RANDOM ANZAHL=\"3\"><MAXPOS X=\"10\" Y=\"10\" Z=\"10\"/></RANDOM>"
        "<INSTANZEN HEIGHTMAP=\"Boden\"><INSTANZ/><INSTANZ/></INSTANZEN>"
        "</OBJEKT_ANORDNUNG></OBJEKTE>";
    using Copy = std::tuple<std::wstring, float, float, float, float, float>;
    // Rebuilding the object system removes the previous scene, and seeding comes right before the
    // load so that nothing else draws in between. The 21 objects are four named ones and 4 + 3 + 5
    // + 3 + 2 copies. The floats are compared exactly, because the same draws must give the same
    // bits.
    auto scene = [&] {
        engine().rebuildObjectSystemForTests();
        platform::runtimeSrand(1);
        EXPECT_EQ(loadText("scene.xml", text), L"21 Objekte geladen");
        std::vector<Copy> copies;
        for (BaseObjekt* object : manager().getLastLoaded()) {
            const D3DXVECTOR3& p = object->getPosition();
            copies.emplace_back(object->getInstanceSource()->getName(), p.x, p.y, p.z, object->getScale().x,
                                object->getRotation().y);
        }
        return copies;
    };
    const std::vector<Copy> first = scene();
    EXPECT_EQ(scene(), first);
    // The next draw after a load continues the same sequence.
    engine().rebuildObjectSystemForTests();
    // Comparing scenes would not reveal a load that draws a different number of times after its
    // last copy. So the file is loaded twice more from the same seed, and the first number drawn
    // afterwards has to match.
    platform::runtimeSrand(1);
    loadText("scene.xml", text);
    const int after = platform::runtimeRand();
    engine().rebuildObjectSystemForTests();
    platform::runtimeSrand(1);
    loadText("scene.xml", text);
    EXPECT_EQ(platform::runtimeRand(), after);
}
