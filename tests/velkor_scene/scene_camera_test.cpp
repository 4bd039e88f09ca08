/*
 * Drives the camera registry mainly through its console commands, comparing replies, completions
 * and saved XML with fixed expectations. The typed lines reach the singleton CameraManager, the
 * same object the fixture fills and clears, so a camera added in a test is at once visible to the
 * commands. Replies alone could merely echo their input, so the active camera, the eye position
 * and the saved files are also read back directly. The last test leaves the console aside and
 * checks how a camera sorts boxes against its six frustum planes.
 */
#include "Camera.h"
#include "Logger.h"
#include "TestFiles.h"
#include "XMLFile.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Velkor;
using SceneTest::completions;
using SceneTest::LookAtCamera;
using SceneTest::typed;

namespace {

// The manager is a singleton that outlives each test, so it is emptied both before and after, and
// no camera leaks from one test into the next.
class Cameras : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        manager.clear();
    }
    void TearDown() override { manager.clear(); }
    // Registered with the manager's reference only.
    LookAtCamera* add(const std::wstring& name, D3DXVECTOR3 eye = {0, 0, -10}) {
        auto* camera = new LookAtCamera(name, eye, {0, 0, 0});
        manager.addCamera(camera);
        // The camera is born with one reference, held by this function, and the manager takes its
        // own in addCamera(). Giving ours back must come second, or the count would reach 0 too
        // early. The returned pointer stays valid until the manager lets the camera go.
        camera->decRefCount();
        return camera;
    }
    CameraManager& manager = CameraManager::getInstance();
};

} // namespace

TEST_F(Cameras, EmptyRegistryAnswersNotFound) {
    const std::string dir = TovTest::makeTempDir("velkor_cams");
    const std::wstring file(dir.begin(), dir.end());
    EXPECT_EQ(typed(L"CAM_getAllCameraNames"), L"");
    // Saving with no cameras is no error: the file is still written, with an empty CAMERAS root.
    EXPECT_EQ(typed(L"CAM_saveCamera " + file + L"/none.xml"), L"0 Cameras saved!");
    XMLNode saved;
    ASSERT_TRUE(loadXMLNode(saved, file + L"/none.xml", 0));
    EXPECT_EQ(saved.name, L"CAMERAS");
    EXPECT_TRUE(saved.children.empty());
    // The last line is typed in lower case and still reaches its command, so command names ignore
    // case. Camera names do not, as the transcript test shows with MAIN.
    for (const wchar_t* line : {L"CAM_setActiveCamera main", L"CAM_setEyePosition main 1 2 3", L"cam_geteyeposition main"})
        EXPECT_EQ(typed(line), L"Camera nicht gefunden!") << line;
    EXPECT_EQ(manager.getActiveCamera(), nullptr);
    EXPECT_EQ(typed(L"CAM_turnPhysXOn 1"), L"");
}

TEST_F(Cameras, TranscriptOfTheCommands) {
    LookAtCamera* main = add(L"main");
    add(L"mirror");
    add(L"Minimap");
    struct Step {
        const wchar_t* line;
        const wchar_t* reply;
    };
    // The steps run in order on the same cameras: the position read back in the fifth is the one
    // set in the fourth, and the last line, one number short, must leave it alone.
    const Step steps[] = {
        {L"CAM_getAllCameraNames", L"main\nmirror\nMinimap\n"},
        {L"CAM_setActiveCamera MAIN", L"Camera nicht gefunden!"},
        {L"CAM_setActiveCamera main", L"Camera ist Aktiv!"},
        {L"CAM_setEyePosition main 1.5 -2 300", L"Camera auf Position 1.5 -2 300 gesetzt!"},
        {L"CAM_getEyePosition main", L"Camera auf Position 1.5 -2 300"},
        // Too few arguments: the help text, which names its own command.
        {L"CAM_getEyePosition", L"CAM_getEyePosition Cameraname; gibt die Cameraposition zurück"},
        {L"CAM_setEyePosition main 1 2", L"CAM_setEyePosition Cameraname x y z; setzt die Camera auf die angegebene Position"},
    };
    for (const Step& step : steps) EXPECT_EQ(typed(step.line), step.reply) << step.line;
    EXPECT_EQ(manager.getActiveCamera(), main);
    D3DXVECTOR3 eye;
    // Asks the camera itself, since the reply could repeat the typed numbers without having moved
    // anything.
    main->getEyePosition(&eye);
    EXPECT_EQ(eye.z, 300);

    struct Completion {
        const wchar_t* line;
        std::vector<std::wstring> expected;
    };
    // Prefixes match by case, so "m" finds main and mirror but not Minimap. An empty prefix gives
    // the names in the order they were added, and the number arguments of CAM_setEyePosition offer
    // nothing. For CAM_saveCamera the file comes first, so names are offered only after it.
    const Completion table[] = {
        {L"CAM_setActiveCamera m", {L"CAM_setActiveCamera main", L"CAM_setActiveCamera mirror"}},
        {L"CAM_getEyePosition ", {L"CAM_getEyePosition main", L"CAM_getEyePosition mirror", L"CAM_getEyePosition Minimap"}},
        {L"CAM_setEyePosition main 1", {}},
        {L"CAM_saveCamera f.xml", {L"CAM_saveCamera f.xml main", L"CAM_saveCamera f.xml mirror",
                                   L"CAM_saveCamera f.xml Minimap"}},
        {L"CAM_saveCamera f.xml main M", {L"CAM_saveCamera f.xml main Minimap"}},
    };
    for (const Completion& c : table) EXPECT_EQ(completions(c.line), c.expected) << c.line;
    std::vector<std::wstring> names = completions(L"CAM_get");
    EXPECT_EQ(names, (std::vector<std::wstring>{L"CAM_getAllCameraNames", L"CAM_getEyePosition"}));
}

TEST_F(Cameras, SavingPicksCamerasAndSaysWhenItFails) {
    add(L"main");
    add(L"mirror");
    const std::string dir = TovTest::makeTempDir("velkor_cams");
    const std::wstring folder(dir.begin(), dir.end());
    EXPECT_EQ(typed(L"CAM_saveCamera " + folder + L"/all.xml"), L"2 Cameras saved!");
    // A name nobody registered is skipped and not counted, and the known one is still saved.
    EXPECT_EQ(typed(L"CAM_saveCamera " + folder + L"/one.xml mirror nobody"), L"1 Cameras saved!");
    XMLNode one;
    ASSERT_TRUE(loadXMLNode(one, folder + L"/one.xml", 0));
    ASSERT_EQ(one.children.size(), 1u);
    EXPECT_EQ(one.children[0]->name, L"CAMERA");
    EXPECT_EQ(one.children[0]->findAttribute(L"NAME")->getValue(), L"mirror");

    // A folder in the way of the file: nothing written, and the reply says so.
    std::filesystem::create_directories(dir + "/taken.xml");
    const std::wstring reply = typed(L"CAM_saveCamera " + folder + L"/taken.xml");
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix and leaves the rest of the reply open.
    EXPECT_EQ(reply.rfind(L"Cameras konnten nicht gespeichert werden", 0), 0u) << std::string(reply.begin(), reply.end());
}

TEST_F(Cameras, BoxesAgainstTheFrustum) {
    // Looking down +z from -10: near 1, far 100, 90 degrees each way.
    const LookAtCamera camera(L"c", {0, 0, -10}, {0, 0, 0});
    // The expected value is 0 for a box outside, 1 for one cut by the frustum and 2 for one wholly
    // inside.
    struct Case {
        D3DXVECTOR3 min, max;
        int expected;
    };
    // At 90 degrees the half width equals the distance from the eye, which is z + 10. At z 1 it is
    // 11, so a box ending at x -50 is wholly left, while one reaching from -50 to 1 is cut. The
    // near plane lies at z -9 and the far plane at z 90.
    const Case cases[] = {
        {{-1, -1, -1}, {1, 1, 1}, 2},          // inside
        {{-1, -1, 70}, {1, 1, 89}, 2},         // far plane at z 90
        {{-1, -1, 80}, {1, 1, 120}, 1},        // through the far plane
        {{-50, -1, 0}, {1, 1, 1}, 1},          // through the left plane
        {{-1, -1, -20}, {1, 1, -12}, 0},       // behind the eye
        {{-100, -1, 0}, {-50, 1, 1}, 0},       // wholly left
        {{-500, -1, -20}, {500, 1, -12}, 0},   // straddles left and right, behind near
        {{0, 0, 0}, {0, 0, 0}, 2},             // degenerate, inside
        {{0, 0, -20}, {0, 0, -20}, 0},         // degenerate, outside
    };
    for (const Case& c : cases) {
        Box3 box;
        box.setMinMax(c.min, c.max);
        EXPECT_EQ(camera.classifyBox(box), c.expected) << c.min.x << " " << c.min.z << " " << c.max.z;
    }
    // The planes point inwards: the eye's look-at point is on every inner side.
    const D3DXVECTOR3 ahead(0, 0, 0);
    for (int i = 0; i < 6; ++i) EXPECT_GT(D3DXPlaneDotCoord(&camera.getPlane(i), &ahead), 0) << i;
}
