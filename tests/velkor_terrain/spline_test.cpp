// Curves: rebuild, evaluation, distance and nearest-point queries, markup,
// averaging, shape import and the registry's console command.
#include "AppInfo.h"
#include "ConsoleCommand.h"
#include "EngineConsole.h"
#include "Files.h"
#include "Logger.h"
#include "Spline.h"
#include "SplineManager.h"
#include "TestFiles.h"
#include "XMLFile.h"
#include "terrain_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

using namespace Velkor;

namespace {

using TerrainTest::parse;

// Builds one control point as markup, so the tests go through the same parsing as real data.
// std::to_wstring writes six decimals, so a coordinate finer than 0.000001 is rounded before the
// curve sees it.
std::wstring controlPoint(float x, float y, float z) {
    return L"<CONTROLPOINT><POSITION X=\"" + std::to_wstring(x) + L"\" Y=\"" + std::to_wstring(y) + L"\" Z=\"" +
           std::to_wstring(z) + L"\"/></CONTROLPOINT>";
}

// A row of points at constant x and height 0, running along z. The element name is a parameter
// because the same row serves as SPLINE1, as SPLINE2 or as a free-standing element. With count 5
// and step 1 the points lie at z 0 to 4, and count 0 gives an empty element.
std::wstring straight(const std::wstring& name, int count, float x, float step = 1.0f) {
    std::wstring text = L"<" + name + L">";
    for (int i = 0; i < count; ++i) text += controlPoint(x, 0, i * step);
    return text + L"</" + name + L">";
}

// Compares each axis on its own, not the distance between the points. A tolerance of 0 demands
// exactly equal floats.
void expectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Counts how often a curve announces a change. It derives from has_slots because a sigslot
// receiver must do so to be connected.
struct ChangeCounter : sigslot::has_slots {
    int count = 0;
    void onChanged(Spline&) { ++count; }
};

} // namespace

TEST(SplineCurve, OnePointStaysThatPointWithOrWithoutLoop) {
    for (const wchar_t* loop : {L"0", L"1"}) {
        Spline spline(parse(L"<S LOOP=\"" + std::wstring(loop) + L"\">" + controlPoint(3, 4, 5) + L"</S>"));
        ChangeCounter counter;
        // Connected after construction, so the counter sees only the explicit rebuild below. With
        // a single point that rebuild must stay silent and create no phantoms.
        spline.changed.connect(&counter, &ChangeCounter::onChanged);
        spline.rebuild();
        EXPECT_EQ(counter.count, 0);
        EXPECT_TRUE(spline.getPhantomsBefore().empty());
        EXPECT_EQ(spline.getLength(), 0.0f);
        // The parameters lie before, on and beyond the only point. None of them may lead to an
        // access to a neighbour or a division by the length, which is 0 here.
        for (float t : {-3.0f, 0.0f, 0.5f, 7.25f}) expectNear(spline.evaluateAt(t).position, {3, 4, 5});
        EXPECT_EQ(spline.paramToDistance(0.5f), 0.0f);
        EXPECT_EQ(spline.distanceToParam(2.0f), 0.0f);
        EXPECT_EQ(spline.distanceToParam(-2.0f), 0.0f);
    }
}

// Phantoms are the extra points on either side of the real ones. An open curve continues its end
// spacing: with points at z 0 and 2 it gets -4 and -2 in front, 4 and 6 behind. Both lists run in
// curve order, so the last phantom before is the one next to the first point.
TEST(SplineCurve, TwoPointsOpenAndLoopedPhantoms) {
    Spline open(parse(L"<S>" + controlPoint(0, 0, 0) + controlPoint(0, 0, 2) + L"</S>"));
    ASSERT_EQ(open.getPhantomsBefore().size(), 2u);
    expectNear(open.getPhantomsBefore()[0].position, {0, 0, -4});
    expectNear(open.getPhantomsBefore()[1].position, {0, 0, -2});
    expectNear(open.getPhantomsAfter()[0].position, {0, 0, 4});
    expectNear(open.getPhantomsAfter()[1].position, {0, 0, 6});
    EXPECT_FLOAT_EQ(open.getLength(), 2.0f);
    // Past the end the curve runs on along the end direction.
    expectNear(open.evaluateAt(1.5f).position, {0, 0, 3});
    // A level direction gives the up normal.
    expectNear(open.getControlPoints()[0].normal, {0, 1, 0});

    // A looped curve repeats its points instead of extending them. Read in order, z runs 2 0 2,
    // then the real 0 2, then 0 2 0, an unbroken alternation across both seams.
    Spline looped(parse(L"<S LOOP=\"1\">" + controlPoint(0, 0, 0) + controlPoint(0, 0, 2) + L"</S>"));
    ASSERT_EQ(looped.getPhantomsBefore().size(), 3u);
    const float before[] = {2, 0, 2}, after[] = {0, 2, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(looped.getPhantomsBefore()[i].position.z, before[i]);
        EXPECT_EQ(looped.getPhantomsAfter()[i].position.z, after[i]);
    }
    // The closing segment counts too: 2 units out and 2 units back.
    EXPECT_FLOAT_EQ(looped.getLength(), 4.0f);
}

// With phantoms continued at equal spacing the Catmull-Rom tangents equal the chord and the curved
// terms cancel. For x the four support values are -3, 1, 5 and 9, so at 0.25 the result is 2, just
// as on the straight line.
TEST(SplineCurve, CatmullOfTwoPointsIsLinear) {
    const std::wstring catmull = L"<DEFAULT><INTERPOL_TYPE TYPE=\"CATMULL\">\"|POS|\"</INTERPOL_TYPE></DEFAULT>";
    Spline curved(parse(L"<S>" + catmull + controlPoint(1, 2, 3) + controlPoint(5, -2, 9) + L"</S>"));
    Spline straightLine(parse(L"<S>" + controlPoint(1, 2, 3) + controlPoint(5, -2, 9) + L"</S>"));
    // Proves that the DEFAULT type reached the point. Without this check the comparison below
    // would also pass if both curves were simply linear.
    EXPECT_EQ(curved.getControlPoints()[0].interpolationType[0], SPLINE_INTERPOLATE_CATMULL);
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f}) expectNear(curved.evaluateAt(t).position, straightLine.evaluateAt(t).position);
}

// A slot pairs an interpolation type with the channels it applies to, so one point can treat
// position and user data differently. The first half checks the evaluated values, the second how a
// point's own slots combine with those from DEFAULT.
TEST(SplineCurve, SlotsMixChannelsAndDefaultsFillLaterSlots) {
    // Positions by Catmull-Rom, user data linear, everything else from the base point.
    const std::wstring slots = L"<DEFAULT><INTERPOL_TYPE TYPE=\"CATMULL\">\"|POS|\"</INTERPOL_TYPE>"
                               L"<INTERPOL_TYPE TYPE=\"LINEAR\">\"|USERDATA|\"</INTERPOL_TYPE></DEFAULT>";
    std::wstring text = L"<S>" + slots;
    const float xs[] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i)
        text += L"<CONTROLPOINT><POSITION X=\"" + std::to_wstring(xs[i]) + L"\" Z=\"" + std::to_wstring(i * 2) +
                L"\"/><USERDATA X=\"" + std::to_wstring(i * 10) + L"\"/></CONTROLPOINT>";
    Spline spline(parse(text + L"</S>"));
    const SplinePoint mid = spline.evaluateAt(1.5f);
    // The Catmull-Rom formula written out for the x values 0, 1, 3, 2 halfway between the middle
    // two: half of 2 + 1.5 + 1.25 - 0.5, which is 2.125. Linear interpolation would give 2, so the
    // two types cannot be confused.
    EXPECT_NEAR(mid.position.x, 0.5f * (2 * 1 + (3 - 0) * 0.5f + (0 - 5 + 12 - 2) * 0.25f + (3 - 0 - 9 + 2) * 0.125f), 1e-5f);
    EXPECT_NEAR(mid.userData.x, 15.0f, 1e-5f);
    // No slot names the normal, so it is taken unblended from point 1, where the segment begins.
    expectNear(mid.normal, spline.getControlPoints()[1].normal);

    // Own slot 0 replaces DEFAULT's, DEFAULT's slot 1 stays.
    Spline patched(parse(L"<S>" + slots +
                         L"<CONTROLPOINT><INTERPOL_TYPE TYPE=\"NONE\">\"|POS_X DIR|\"</INTERPOL_TYPE></CONTROLPOINT></S>"));
    const SplinePoint& point = patched.getControlPoints()[0];
    EXPECT_EQ(point.interpolationType[0], SPLINE_INTERPOLATE_NONE);
    // Several channel names inside one pair of bars are combined into one mask.
    EXPECT_EQ(point.channelMask[0], SPLINE_POS_X | SPLINE_DIR);
    EXPECT_EQ(point.interpolationType[1], SPLINE_INTERPOLATE_LINEAR);
    EXPECT_EQ(point.channelMask[1], SPLINE_USERDATA);
}

TEST(SplineCurve, DistanceAndParameterRoundTrip) {
    Spline open(parse(L"<S>" + controlPoint(0, 0, 0) + controlPoint(3, 0, 4) + controlPoint(3, 0, 4) +
                      controlPoint(3, 0, 10) + L"</S>"));
    // The chords are 5, 0 and 6, the middle one between two identical points.
    EXPECT_FLOAT_EQ(open.getLength(), 11.0f);
    // No value lies between 1 and 2: that whole segment sits at distance 5, so a parameter inside
    // it could not be recovered from its distance.
    for (float t : {0.0f, 0.3f, 0.99f, 2.5f, 2.9f})
        EXPECT_NEAR(open.distanceToParam(open.paramToDistance(t)), t, 1e-4f) << t;
    EXPECT_EQ(open.distanceToParam(-5.0f), 0.0f);
    // An open curve clamps. A distance past the end gives the last point's index, 3, and a
    // negative one gives 0.
    EXPECT_EQ(open.distanceToParam(12.0f), 3.0f);
    // The coincident pair has chord 0: its segment takes fraction 0.
    EXPECT_FLOAT_EQ(open.distanceToParam(5.0f), 0.0f + 1.0f);

    Spline looped(parse(L"<S LOOP=\"1\">" + controlPoint(0, 0, 0) + controlPoint(0, 0, 4) + controlPoint(3, 0, 4) +
                        L"</S>"));
    EXPECT_FLOAT_EQ(looped.getLength(), 12.0f);
    // A looped curve wraps instead: its chords 4, 3 and 5 make 12, so 2 units before the start is
    // the same place as 10 units along.
    EXPECT_NEAR(looped.distanceToParam(-2.0f), looped.distanceToParam(10.0f), 1e-5f);
    // At this size subtracting 12 no longer changes a float, so wrapping by repeated subtraction
    // would never end. The result must match that of the remainder.
    EXPECT_NEAR(looped.distanceToParam(1e30f), looped.distanceToParam(std::fmod(1e30f, 12.0f)), 1e-5f);
    EXPECT_EQ(looped.distanceToParam(NAN), 0.0f);
}

// The query takes x and z only. The curve lies at height 5, yet the expected distances are purely
// horizontal: from (2, 4) to the first leg at x 0 is 2, and from (6, 13) to the second leg at z 10
// is 3. The whole part of the parameter is the segment, so 1.6 means 60 percent along the second
// leg.
TEST(SplineCurve, NearestPointOnTheGround) {
    Spline spline(parse(L"<S>" + controlPoint(0, 5, 0) + controlPoint(0, 5, 10) + controlPoint(10, 5, 10) + L"</S>"));
    float param = -1, distance = -1;
    ASSERT_TRUE(spline.nearestPoint(2, 4, param, distance, 0.1f));
    EXPECT_NEAR(param, 0.4f, 1e-3f);
    EXPECT_NEAR(distance, 2.0f, 1e-3f);
    ASSERT_TRUE(spline.nearestPoint(6, 13, param, distance, 0.1f));
    EXPECT_NEAR(param, 1.6f, 1e-3f);
    EXPECT_NEAR(distance, 3.0f, 1e-3f);

    // No points, or a step that would never end the walk: nothing found.
    Spline empty;
    // A marker value: a failed query must leave the caller's parameter as it was.
    param = 7;
    EXPECT_FALSE(empty.nearestPoint(0, 0, param, distance, 0.1f));
    EXPECT_EQ(param, 7.0f);
    Logger::instance().setQuiet(true);
    EXPECT_FALSE(spline.nearestPoint(0, 0, param, distance, 0.0f));
    EXPECT_FALSE(spline.nearestPoint(0, 0, param, distance, -1.0f));
    Logger::instance().setQuiet(false);
    // A step past the end: the walk does not run.
    ASSERT_TRUE(spline.nearestPoint(0, 0, param, distance, 10.0f));
    EXPECT_EQ(param, 0.0f);
    // With no sample taken the distance is the root of 2 to the power 31, about 46341. The call
    // still returns true, so here the return value alone does not tell that a point was measured.
    EXPECT_NEAR(distance, std::sqrt(2147483648.0f), 1.0f);
}

// The sources have 4 and 6 points. A value of 1 yields the larger count, -1 the smaller, and 0
// followed by a number yields that number. A lone 5 or an empty text yields no points.
TEST(SplineAverage, PointCountsFromNumpts) {
    const struct {
        const wchar_t* numpts;
        size_t expected;
    } rows[] = {{L"1", 6}, {L"-1", 4}, {L"0 10", 10}, {L"5", 0}, {L"", 0}};
    for (const auto& row : rows) {
        Spline spline(parse(L"<S><AVERAGE NUMPTS=\"" + std::wstring(row.numpts) + L"\">" + straight(L"SPLINE1", 4, 0) +
                            straight(L"SPLINE2", 6, 8) + L"</AVERAGE></S>"));
        EXPECT_EQ(spline.getControlPoints().size(), row.expected) << std::wstring(row.numpts).size();
    }
}

// The rows run at x 0 and x 8, so the average lies at x 4. SAVE_DIST puts half of the gap, also 4,
// into the x of the user data.
TEST(SplineAverage, KerbsEightApartStoreHalfWidth) {
    Spline spline(parse(L"<S><AVERAGE NUMPTS=\"1\" SAVE_DIST=\"1\" DIST_SCALE=\"1\">" + straight(L"SPLINE1", 5, 0) +
                        straight(L"SPLINE2", 5, 8) + L"</AVERAGE></S>"));
    ASSERT_EQ(spline.getControlPoints().size(), 5u);
    for (const SplinePoint& point : spline.getControlPoints()) {
        EXPECT_FLOAT_EQ(point.userData.x, 4.0f);
        EXPECT_FLOAT_EQ(point.position.x, 4.0f);
    }
}

TEST(SplineAverage, MissingSourceOrDeepNestingFallsBackToPlainElement) {
    Spline missing(parse(L"<S><AVERAGE NUMPTS=\"0 3\">" + straight(L"SPLINE1", 2, 0) + L"</AVERAGE>" +
                         controlPoint(1, 1, 1) + L"</S>"));
    EXPECT_EQ(missing.getControlPoints().size(), 1u);

    // Each level doubles the work: past the cap the innermost averaging is
    // refused with a log line and read as a plain element.
    // SPLINE1 and SPLINE2 each hold an averaging of the level below.
    std::wstring nest = straight(L"X", 3, 0);
    // Runs one time more than the cap allows, so exactly the innermost averaging lies too deep.
    // Every pass copies the body twice, so the text roughly doubles per level and raising the cap
    // makes this test grow quickly.
    for (int level = 0; level <= Spline::kMaxAverageDepth; ++level) {
        // Strips the outer element: 3 characters for the opening tag and 4 for the closing one, 7
        // in all. The numbers hold only while the wrapper's name is a single letter.
        const std::wstring body = nest.substr(3, nest.size() - 7);
        nest = L"<X><AVERAGE NUMPTS=\"1\"><SPLINE1>" + body + L"</SPLINE1><SPLINE2>" + body + L"</SPLINE2></AVERAGE></X>";
    }
    std::wstring log;
    Logger::instance().setCapture(&log);
    Spline deep(parse(nest));
    // The logger was given a pointer to the local string, so the capture must end before that
    // string goes out of scope.
    Logger::instance().setCapture(nullptr);
    EXPECT_NE(log.find(L"averaging nested deeper"), std::wstring::npos);
    EXPECT_LE(deep.getControlPoints().size(), 3u);
}

namespace {

// Runs each import test inside its own temporary folder, since the shape files are named by
// relative paths. The working folder and the registry are shared by the whole process and are
// therefore restored afterwards.
class ShapeImport : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[4096];
        oldDir_ = getcwd(buffer, sizeof buffer);
        dir_ = TovTest::makeTempDir("velkor_shapes");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        // Must follow the chdir, so that AppInfo takes up the new folder and not the old one.
        AppInfo::instance().refreshWorkingFolder();
        GOBRegistry::instance().reset();
    }
    void TearDown() override {
        GOBRegistry::instance().reset();
        EXPECT_EQ(chdir(oldDir_.c_str()), 0);
        AppInfo::instance().refreshWorkingFolder();
    }
    // Writes the text byte for byte, which is why the stream is binary. With crlf set every line
    // feed gets a carriage return in front.
    static void write(const std::string& name, std::string text, bool crlf) {
        if (crlf) {
            std::string out;
            for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
            text = out;
        }
        std::ofstream(name, std::ios::binary) << text;
    }
    // Two shapes: Kerb with two knots and an interpolated vertex between them, and Road with a
    // single knot whose numbers are separated by spaces instead of tabs.
    static std::string shapes() {
        return "*SHAPEOBJECT {\n\t*NODE_NAME \"Kerb\"\n\t*SHAPE_LINE 0 {\n"
               "\t\t*SHAPE_VERTEX_KNOT\t0\t1.5\t2.0\t3.0\n"
               "\t\t*SHAPE_VERTEX_INTERP\t1\t2.0\t2.5\t3.0\n"
               "\t\t*SHAPE_VERTEX_KNOT\t2\t4.0\t6.0\t-1.0\n\t}\n}\n"
               "*SHAPEOBJECT {\n\t*NODE_NAME \"Road\"\n\t*SHAPE_LINE 0 {\n"
               "\t\t*SHAPE_VERTEX_KNOT\t0\t10 20 30\n\t}\n}\n";
    }
    std::string oldDir_, dir_;
};

} // namespace

TEST_F(ShapeImport, CrlfAndLfGiveTheSameCoordinates) {
    write("lf.ase", shapes(), false);
    write("crlf.ase", shapes(), true);
    const std::wstring attributes = L" USE_SHAPE=\"Kerb\" ASE_FAKTOR=\"2 1\" ASE_DISPLACE=\"0 0 1\"";
    Spline lf(parse(L"<S CREATE_FROM_ASE=\"lf.ase\"" + attributes + L"/>"));
    Spline crlf(parse(L"<S CREATE_FROM_ASE=\"crlf.ase\"" + attributes + L"/>"));
    ASSERT_EQ(lf.getControlPoints().size(), 2u);
    ASSERT_EQ(crlf.getControlPoints().size(), 2u);
    // The file's y becomes z and its z becomes y.
    expectNear(lf.getControlPoints()[0].position, {3, 4, 2});
    // The second knot is (4, 6, -1) in the file. Its x is doubled to 8, its y of 6 becomes z, and
    // its z of -1 is raised by the displacement to 0 and becomes y.
    expectNear(lf.getControlPoints()[1].position, {8, 0, 6});
    // Tolerance 0, because the carriage return directly follows the last number of a vertex line
    // and must not alter it.
    for (int i = 0; i < 2; ++i) expectNear(crlf.getControlPoints()[i].position, lf.getControlPoints()[i].position, 0);

    // By default the interpolated vertex is skipped, which gave 2 points above. LOAD_INTERP_TOO
    // brings it in as the third.
    Spline everyVertex(parse(L"<S CREATE_FROM_ASE=\"crlf.ase\" USE_SHAPE=\"Kerb\" LOAD_INTERP_TOO=\"1\"/>"));
    EXPECT_EQ(everyVertex.getControlPoints().size(), 3u);
}

TEST_F(ShapeImport, ShapeMissesMovesAndRefusedPaths) {
    write("shapes.ase", shapes(), false);
    // A shape name not in the file: the vertices of every shape.
    Spline miss(parse(L"<S CREATE_FROM_ASE=\"shapes.ase\" USE_SHAPE=\"Nowhere\"/>"));
    // Two knots from Kerb and one from Road; the interpolated vertex stays out.
    ASSERT_EQ(miss.getControlPoints().size(), 3u);
    expectNear(miss.getControlPoints()[2].position, {10, 30, 20});

    // Existing control points keep their count and are moved by vertex index.
    Spline moved(parse(L"<S CREATE_FROM_ASE=\"shapes.ase\" USE_SHAPE=\"Road\">" + controlPoint(0, 0, 0) +
                       controlPoint(7, 7, 7) + L"</S>"));
    ASSERT_EQ(moved.getControlPoints().size(), 2u);
    expectNear(moved.getControlPoints()[0].position, {10, 30, 20});
    // Road has only vertex 0, so the second point has no counterpart and keeps its place.
    expectNear(moved.getControlPoints()[1].position, {7, 7, 7});

    ::mkdir("inner", 0755);
    // One folder down, the first path names a file that really exists, so an empty curve there
    // comes from the refusal and not from a missing file.
    ASSERT_EQ(chdir("inner"), 0);
    AppInfo::instance().refreshWorkingFolder();
    std::wstring log;
    Logger::instance().setCapture(&log);
    const std::wstring absolute = L"/" + textcodec::utf8ToWide(dir_) + L"/shapes.ase";
    for (const std::wstring& path : {std::wstring(L"../shapes.ase"), std::wstring(L"inner/../../shapes.ase"), absolute}) {
        Spline refused(parse(L"<S CREATE_FROM_ASE=\"" + path + L"\"/>"));
        EXPECT_TRUE(refused.getControlPoints().empty());
    }
    Logger::instance().setCapture(nullptr);
    EXPECT_NE(log.find(L"refused"), std::wstring::npos);
    // Backslashes are accepted as separators in a relative path, while a drive letter makes the
    // path absolute.
    EXPECT_TRUE(isContainedDataPath(L"data\\shapes\\road.ase"));
    EXPECT_FALSE(isContainedDataPath(L"C:\\road.ase"));
}

TEST(SplineRegistry, ReloadTranscriptCompletionAndFirstWins) {
    // The engine's own (empty) registry answers the console before this one,
    // whichever test made the engine first.
    VelkorEngine::instance();
    SplineManager manager;
    auto* road = new Spline(parse(L"<S NAME=\"Road\">" + controlPoint(1, 2, 3) + controlPoint(4, 5, 6) + L"</S>"));
    auto* second = new Spline(parse(L"<S NAME=\"Road\">" + controlPoint(9, 9, 9) + L"</S>"));
    auto* rope = new Spline(parse(L"<S NAME=\"Rope\"/>"));
    auto* plain = new Spline();
    plain->setName(L"Plain");
    for (Spline* spline : {road, second, rope, plain}) {
        manager.addSpline(spline);
        // Drops the reference from new. From here the raw pointers are valid only as long as the
        // manager keeps the curves.
        spline->decRefCount(); // the registry holds the only reference now
    }
    EXPECT_EQ(manager.findSpline(L"Road"), road);
    // Lookup by name is case-sensitive, and of two curves with the same name the one added first
    // is found.
    EXPECT_EQ(manager.findSpline(L"road"), nullptr);

    // Moves the point away from its markup so that a reload becomes visible: it has to bring back
    // (1, 2, 3).
    road->getControlPoints()[0].position = D3DXVECTOR3(100, 100, 100);
    road->rebuild();
    auto typed = [](const std::wstring& line) { return TestSupport::enteredAtConsole(line); };
    // The command word may be typed in any case but the curve's name may not, so this line answers
    // nothing and the moved point stays at 100.
    EXPECT_EQ(typed(L"SPL_reload road"), L"");
    EXPECT_EQ(road->getControlPoints()[0].position.x, 100.0f);
    EXPECT_EQ(typed(L"spl_RELOAD Road"), L"Spline reloaded!");
    expectNear(road->getControlPoints()[0].position, {1, 2, 3});
    EXPECT_EQ(second->getControlPoints()[0].position.x, 9.0f);
    EXPECT_EQ(typed(L"SPL_reload Plain"), L"Spline reloaded!");
    EXPECT_EQ(typed(L"SPL_reload"), L"SPL_reload Name; lädt das Objekt erneut");

    std::vector<std::wstring> offered;
    ConsoleCommandHub::instance().requestCompletion(TypedConsoleCommand(L"SPL_reload Ro"), offered);
    // Completion offers every name starting with the typed part, in the order of adding. Both
    // curves called Road appear, so duplicates are not merged.
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"SPL_reload Road", L"SPL_reload Road", L"SPL_reload Rope"}));
}
