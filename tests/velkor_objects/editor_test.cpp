#include "MeshObjekt.h"
#include "ObjektManager.h"
#include "ObjektMouseEditor.h"
#include "SceneGraph.h"
#include "mesh_objekt_fixture.h"

#include <cmath>

using namespace Velkor;
using namespace ObjektTest;

namespace {

constexpr unsigned char kLeftControl = 0x1D, kLeftShift = 0x2A, kKeyV = 0x2F;
// Axis keys by position: labelled X, Y and Z on a German keyboard.
constexpr unsigned char kAxisKeyX = 0x2D, kAxisKeyY = 0x2C, kAxisKeyZ = 0x15;

// The manager's shared last-loaded list must outlive the engine, which the
// first object made here creates: one manager made and dropped before any
// engine exists brings it up first.
class ManagerStateFirst : public ::testing::Environment {
public:
    void SetUp() override { ObjektManager().getLastLoaded(); }
};
const ::testing::Environment* const kManagerStateFirst =
    ::testing::AddGlobalTestEnvironment(new ManagerStateFirst);

class EditorFixture : public ObjektFixture {
protected:
    void SetUp() override {
        ObjektFixture::SetUp();
        storeMesh(L"box", boxGeometry(), &device);
        manager = std::make_unique<ObjektManager>();
        editor = dynamic_cast<ObjektMouseEditor*>(manager->getEditor());
        ASSERT_NE(editor, nullptr);
        editor->sceneGraph = &graph;
        editor->connectInput(input);
        editor->isConsoleOpen = [this] { return consoleOpen; };
        editor->insertConsoleText = [this](const std::wstring& text) { inserted += text; };
        editor->mouseMode = true;
        crate = make(L"MESH", L"crate", L"<MESH_DATA NAME=\"box\"/>");
        ASSERT_TRUE(manager->addObjekt(crate, true));
        graph.addObjekt(*crate, true);
    }
    void TearDown() override {
        manager.reset();
        ObjektFixture::TearDown();
    }

    void moveCursor(float x, float y) {
        input.mouse.dX = x - input.mouse.x;
        input.mouse.dY = y - input.mouse.y;
        input.mouse.dZ = 0;
        input.mouse.x = x;
        input.mouse.y = y;
        input.mouse.onAxis.emit(input.mouse, ACHSE_X);
    }
    void press(VelkorMouseButton button) {
        input.mouse.raw.rgbButtons[button] = 0x80;
        input.mouse.onButtonPressed.emit(input.mouse, button);
    }
    void release(VelkorMouseButton button) {
        input.mouse.raw.rgbButtons[button] = 0;
        input.mouse.onButtonReleased.emit(input.mouse, button);
    }
    void clickAt(float x, float y, VelkorMouseButton button = MB_LEFT) {
        input.mouse.x = x;
        input.mouse.y = y;
        press(button);
        release(button);
    }
    void dragFromTo(float x0, float y0, float x1, float y1) {
        input.mouse.x = x0;
        input.mouse.y = y0;
        press(MB_LEFT);
        for (int step = 1; step <= 4; ++step) moveCursor(x0 + (x1 - x0) * step / 4, y0 + (y1 - y0) * step / 4);
        release(MB_LEFT);
    }
    void tapKey(unsigned char key) {
        input.setKey(key, true);
        input.setKey(key, false);
    }

    InputDeviceStates input;
    SceneGraph graph;
    std::unique_ptr<ObjektManager> manager;
    ObjektMouseEditor* editor = nullptr;
    BaseObjekt* crate = nullptr; // held by the registry
    bool consoleOpen = false;
    std::wstring inserted;
};

} // namespace

TEST_F(EditorFixture, ClicksSelectClearAndInsertNamesIntoTheConsole) {
    input.mouse.x = 320;
    input.mouse.y = 240;
    ASSERT_EQ(editor->pickObjekt(), crate);
    input.mouse.x = 5;
    input.mouse.y = 5;
    EXPECT_EQ(editor->pickObjekt(), nullptr);

    clickAt(320, 240);
    EXPECT_EQ(manager->getEditObjekt(), crate);
    editor->editorMode = ObjektMouseEditor::ModeMove;
    clickAt(5, 5);
    EXPECT_EQ(manager->getEditObjekt(), nullptr);
    EXPECT_EQ(editor->editorMode, ObjektMouseEditor::ModeOff);

    consoleOpen = true;
    clickAt(320, 240);
    EXPECT_EQ(inserted, L" crate");
    EXPECT_EQ(manager->getEditObjekt(), nullptr);
    consoleOpen = false;

    // Without a camera nothing is picked and no point is made up.
    CameraManager::getInstance().clear();
    D3DXVECTOR3 point(7, 7, 7);
    EXPECT_FALSE(editor->pickPoint(point));
    EXPECT_EQ(point.x, 7.0f);
    clickAt(320, 240);
    EXPECT_EQ(manager->getEditObjekt(), nullptr);
}

TEST_F(EditorFixture, MiddleClicksCycleModesAndKeysToggleAxes) {
    clickAt(320, 240);
    editor->editorMode = ObjektMouseEditor::ModeMove;
    const int expected[] = {2, 3, 4, 0, 1};
    for (int mode : expected) {
        editor->axisMask = 1;
        press(MB_MIDDLE);
        release(MB_MIDDLE);
        EXPECT_EQ(editor->editorMode, mode);
        EXPECT_EQ(editor->axisMask, mode >= 2 ? 7 : 1) << mode;
        if (mode == 2) EXPECT_EQ(editor->planeMode, 2);
        if (mode == 3 || mode == 4) EXPECT_EQ(editor->planeMode, 0);
    }

    struct Row {
        unsigned char key;
        int bit;
    };
    for (const Row& row : {Row{kAxisKeyX, 1}, Row{kAxisKeyY, 2}, Row{kAxisKeyZ, 4}}) {
        editor->axisMask = 7;
        tapKey(row.key);
        EXPECT_EQ(editor->axisMask, 7 & ~row.bit);
        tapKey(row.key);
        EXPECT_EQ(editor->axisMask, 7);
    }
    // With Shift the keys choose the drag plane instead.
    input.setKey(kLeftShift, true);
    tapKey(kAxisKeyY);
    input.setKey(kLeftShift, false);
    EXPECT_EQ(editor->planeMode, 1);
    EXPECT_EQ(editor->axisMask, 7);
}

TEST_F(EditorFixture, CtrlVCopiesTheEditObject) {
    clickAt(320, 240);
    input.setKey(kLeftControl, true);
    tapKey(kKeyV);
    input.setKey(kLeftControl, false);
    EXPECT_EQ(manager->size(), 2u);
    BaseObjekt* copy = manager->getEditObjekt();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, crate);
    EXPECT_TRUE(graph.contains(copy));
}

TEST_F(EditorFixture, DragsMoveScaleAndTurnAsMasked) {
    clickAt(320, 240);
    editor->editorMode = ObjektMouseEditor::ModeMove;
    editor->planeMode = 2;
    editor->axisMask = 5;
    dragFromTo(320, 240, 420, 140);
    const D3DXVECTOR3 moved = crate->getPosition();
    EXPECT_GT(moved.x, 0.5f);
    EXPECT_EQ(moved.y, 0.0f); // y is masked off
    crate->setPosition(D3DXVECTOR3(0, 0, 0));

    editor->editorMode = ObjektMouseEditor::ModeScale;
    editor->planeMode = 2;
    editor->axisMask = 1;
    dragFromTo(400, 240, 480, 240);
    EXPECT_GT(crate->getScale().x, 1.2f);
    EXPECT_EQ(crate->getScale().y, 1.0f);

    // A grab on the object's own position gives no factor: nothing changes.
    const D3DXVECTOR3 before = crate->getScale();
    input.mouse.x = 400;
    input.mouse.y = 240;
    press(MB_LEFT);
    editor->grabPoint = crate->getPosition();
    moveCursor(460, 240);
    release(MB_LEFT);
    EXPECT_EQ(crate->getScale().x, before.x);

    editor->editorMode = ObjektMouseEditor::ModeRotate;
    editor->planeMode = 0;
    editor->axisMask = 7;
    const D3DXQUATERNION straight = crate->getRotation();
    dragFromTo(320, 240, 400, 240);
    EXPECT_GT(std::fabs(crate->getRotation().y - straight.y), 0.01f);

    // Turning in camera space needs a camera.
    const D3DXQUATERNION turned = crate->getRotation();
    editor->planeMode = 2;
    CameraManager::getInstance().clear();
    dragFromTo(320, 240, 400, 240);
    EXPECT_EQ(crate->getRotation().y, turned.y);
    EXPECT_EQ(crate->getRotation().w, turned.w);
}

TEST(EditorFileNames, OnlyPlainNamesAreWritten) {
    struct Row {
        const wchar_t* name;
        bool plain;
    };
    const Row rows[] = {{L"crate", true},      {L"crate.xml", true}, {L"../crate", false}, {L"a/b", false},
                        {L"a\\b", false},      {L"..", false},       {L"", false},         {L"c:crate", false},
                        {L"x..y", false},      {L"h\u00e4user", true}};
    for (const Row& row : rows) EXPECT_EQ(isPlainFileName(row.name), row.plain) << std::wstring(row.name).size();
}
