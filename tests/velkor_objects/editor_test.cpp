/*
 * Drives the mouse editor through simulated input and through its console commands, then checks
 * the edited object, the registry and the scene graph. The fixture connects one input state to the
 * editor owned by the manager; helpers change that state and emit the same signals a device would,
 * and the editor reacts within the call. Most tests first click the crate at the middle of the 640
 * by 480 view, since dragging and copying act on the current edit object. Modes, masks and the
 * selection persist between steps, so the order of the steps matters. Two plain tests at the end
 * cover the file name checks.
 */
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

class EditorFixture : public ObjektFixture {
protected:
    // The mesh is stored before the crate is made, because the crate's XML refers to it by name. A
    // failed ASSERT here ends the set-up, and the test body is then not run.
    void SetUp() override {
        ObjektFixture::SetUp();
        storeMesh(L"box", boxGeometry(), &device);
        manager = std::make_unique<ObjektManager>();
        editor = dynamic_cast<ObjektMouseEditor*>(manager->getEditor());
        ASSERT_NE(editor, nullptr);
        editor->sceneGraph = &graph;
        editor->connectInput(input);
        // Both callbacks read the fixture's members when they are called, so a test can open or
        // close the console at any time by changing the flag.
        editor->isConsoleOpen = [this] { return consoleOpen; };
        editor->insertConsoleText = [this](const std::wstring& text) { inserted += text; };
        editor->mouseMode = true;
        crate = make(L"MESH", L"crate", L"<MESH_DATA NAME=\"box\"/>");
        ASSERT_TRUE(manager->addObjekt(crate, true));
        graph.addObjekt(*crate, true);
    }
    void TearDown() override {
        // The manager goes first, so that the objects it holds are released while the base fixture
        // is still set up. The editor and crate pointers dangle from here on.
        manager.reset();
        ObjektFixture::TearDown();
    }

    // The deltas are taken from the old position, so they have to be computed before it is
    // overwritten. One axis event is sent for the whole move, even a vertical one, with both
    // deltas in the state it carries.
    void moveCursor(float x, float y) {
        input.mouse.dX = x - input.mouse.x;
        input.mouse.dY = y - input.mouse.y;
        input.mouse.dZ = 0;
        input.mouse.x = x;
        input.mouse.y = y;
        input.mouse.onAxis.emit(input.mouse, ACHSE_X);
    }
    // The raw button state is set before the signal, so a handler that polls the buttons sees the
    // same state as the event. The high bit marks a button as down, as in DirectInput.
    void press(VelkorMouseButton button) {
        input.mouse.raw.rgbButtons[button] = 0x80;
        input.mouse.onButtonPressed.emit(input.mouse, button);
    }
    void release(VelkorMouseButton button) {
        input.mouse.raw.rgbButtons[button] = 0;
        input.mouse.onButtonReleased.emit(input.mouse, button);
    }
    // The cursor is placed without a movement event, so the press and release count as a click on
    // one spot and not as a drag.
    void clickAt(float x, float y, VelkorMouseButton button = MB_LEFT) {
        input.mouse.x = x;
        input.mouse.y = y;
        press(button);
        release(button);
    }
    // The press fixes the grab point at the start, then four equal steps follow while the button
    // is held: from 320 to 420 the cursor passes 345, 370, 395 and 420. The editor therefore has
    // to add up correctly over several events.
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
    // Borrowed from the manager, which owns it.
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
    // A mode is switched on first so that the click on empty space can be seen to reset it along
    // with the selection.
    editor->editorMode = ObjektMouseEditor::ModeMove;
    clickAt(5, 5);
    EXPECT_EQ(manager->getEditObjekt(), nullptr);
    EXPECT_EQ(editor->editorMode, ObjektMouseEditor::ModeOff);

    consoleOpen = true;
    // While the console is open a click only writes the object's name, with a leading space so
    // that it can follow a typed command; the selection stays empty.
    clickAt(320, 240);
    EXPECT_EQ(inserted, L" crate");
    EXPECT_EQ(manager->getEditObjekt(), nullptr);
    consoleOpen = false;

    // Without a camera nothing is picked and no point is made up.
    CameraManager::getInstance().clear();
    // The sevens are a marker: a failed pick must return false and leave the caller's point
    // untouched.
    D3DXVECTOR3 point(7, 7, 7);
    EXPECT_FALSE(editor->pickPoint(point));
    EXPECT_EQ(point.x, 7.0f);
    clickAt(320, 240);
    EXPECT_EQ(manager->getEditObjekt(), nullptr);
}

// The modes run round from 1 through 2, 3, 4 and 0 back to 1. Entering mode 2, 3 or 4 also resets
// the axis mask to 7 and picks a default plane, while modes 0 and 1 leave the mask alone.
TEST_F(EditorFixture, MiddleClicksCycleModesAndKeysToggleAxes) {
    clickAt(320, 240);
    editor->editorMode = ObjektMouseEditor::ModeMove;
    const int expected[] = {2, 3, 4, 0, 1};
    for (int mode : expected) {
        // Set again in each round, as a mask left at 7 by the round before would hide whether this
        // click reset it.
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
    // The mask has one bit per axis: 1 for x, 2 for y, 4 for z. A tap flips its bit, so y takes 7
    // to 5 and a second tap brings back 7.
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
    // The Shift combination must not toggle the y bit as well.
    EXPECT_EQ(editor->axisMask, 7);
}

TEST_F(EditorFixture, CtrlVCopiesTheEditObject) {
    clickAt(320, 240);
    input.setKey(kLeftControl, true);
    tapKey(kKeyV);
    input.setKey(kLeftControl, false);
    // The copy is registered beside the crate and becomes the edit object, so a drag that follows
    // would move the copy and leave the original in place.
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
    // 5 is x plus z. The drag goes right and up, so there is movement along y for the mask to
    // suppress, and y must stay exactly 0.
    editor->axisMask = 5;
    dragFromTo(320, 240, 420, 140);
    const D3DXVECTOR3 moved = crate->getPosition();
    EXPECT_GT(moved.x, 0.5f);
    EXPECT_EQ(moved.y, 0.0f); // y is masked off
    // Scaling measures from the object's position, so the crate goes back to the origin before the
    // next drag.
    crate->setPosition(D3DXVECTOR3(0, 0, 0));

    editor->editorMode = ObjektMouseEditor::ModeScale;
    editor->planeMode = 2;
    editor->axisMask = 1;
    // The grab lies 80 pixels right of the view's middle and the release 160, so the distance from
    // the object grows and x is enlarged. Mask 1 keeps y at exactly 1.
    dragFromTo(400, 240, 480, 240);
    EXPECT_GT(crate->getScale().x, 1.2f);
    EXPECT_EQ(crate->getScale().y, 1.0f);

    // A grab on the object's own position gives no factor: nothing changes.
    const D3DXVECTOR3 before = crate->getScale();
    input.mouse.x = 400;
    input.mouse.y = 240;
    press(MB_LEFT);
    // The press has just set the grab point, so it can only be replaced after it. The scale factor
    // is relative to the grab's distance from the object, and that distance is now 0, which would
    // mean a division by zero.
    editor->grabPoint = crate->getPosition();
    moveCursor(460, 240);
    release(MB_LEFT);
    EXPECT_EQ(crate->getScale().x, before.x);

    editor->editorMode = ObjektMouseEditor::ModeRotate;
    editor->planeMode = 0;
    editor->axisMask = 7;
    const D3DXQUATERNION straight = crate->getRotation();
    dragFromTo(320, 240, 400, 240);
    // A horizontal drag turns the crate about the vertical axis, which shows in the y part of the
    // quaternion.
    EXPECT_GT(std::fabs(crate->getRotation().y - straight.y), 0.01f);

    // Turning in camera space needs a camera.
    const D3DXQUATERNION turned = crate->getRotation();
    editor->planeMode = 2;
    // This comes last because picking and dragging in the steps above need the camera. The exact
    // comparisons below demand that the rotation is not touched at all.
    CameraManager::getInstance().clear();
    dragFromTo(320, 240, 400, 240);
    EXPECT_EQ(crate->getRotation().y, turned.y);
    EXPECT_EQ(crate->getRotation().w, turned.w);
}

TEST_F(EditorFixture, PickFindsEachObjectAtItsCentrePixel) {
    storeMesh(L"ball", sphereGeometry(0.6f), &device);
    storeMesh(L"floor", planeGeometry(0.8f), &device);
    struct Row {
        const wchar_t* name;
        const wchar_t* mesh;
        D3DXVECTOR3 position;
    };
    const Row rows[] = {{L"ball", L"ball", {2, 0.5f, 0}}, {L"floor", L"floor", {-2, -1, 0}}};
    // The crate moves out of the middle so that the three objects stand apart and each centre
    // pixel belongs to one of them.
    crate->setPosition(D3DXVECTOR3(0, 1.5f, 1));
    std::vector<std::pair<BaseObjekt*, D3DXVECTOR3>> placed = {{crate, crate->getPosition()}};
    for (const Row& row : rows) {
        BaseObjekt* object = make(L"MESH", row.name, std::wstring(L"<MESH_DATA NAME=\"") + row.mesh + L"\"/>");
        object->setPosition(row.position);
        ASSERT_TRUE(manager->addObjekt(object, true));
        graph.addObjekt(*object, true);
        placed.emplace_back(object, row.position);
    }
    // Projects each centre by hand, with row vectors as D3DX uses them, to get the pixel
    // independently of the editor's own picking. Depth is not needed for that and stays 0.
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &camera->getView(), &camera->getProjection());
    for (const auto& [object, centre] : placed) {
        const D3DXVECTOR4 clip(centre.x * viewProjection.m[0][0] + centre.y * viewProjection.m[1][0] +
                                   centre.z * viewProjection.m[2][0] + viewProjection.m[3][0],
                               centre.x * viewProjection.m[0][1] + centre.y * viewProjection.m[1][1] +
                                   centre.z * viewProjection.m[2][1] + viewProjection.m[3][1],
                               0,
                               centre.x * viewProjection.m[0][3] + centre.y * viewProjection.m[1][3] +
                                   centre.z * viewProjection.m[2][3] + viewProjection.m[3][3]);
        // After the division by w the view spans -1 to 1 on both axes, with y pointing up, while
        // pixels count downwards. An x of 0.5 becomes 480, and a y of 0.5 becomes 120.
        input.mouse.x = (clip.x / clip.w + 1) * 0.5f * 640;
        input.mouse.y = (1 - clip.y / clip.w) * 0.5f * 480;
        EXPECT_EQ(editor->pickObjekt(), object) << object->getName();
    }
    // A corner with no object under it must give null, so the hits above cannot come from a pick
    // that falls back to some object.
    input.mouse.x = 630;
    input.mouse.y = 470;
    EXPECT_EQ(editor->pickObjekt(), nullptr);
}

TEST_F(EditorFixture, CommandsSwitchModesAndCopy) {
    // Hands a parsed line straight to the editor, without the console in between, and returns the
    // reply. A true result means that the editor took the command as its own, even when the reply
    // reports an error.
    auto run = [this](const std::wstring& name, int minArgs, const std::wstring& line) {
        ConsoleCommand command(name, minArgs, L"");
        TypedConsoleCommand typed(line);
        EXPECT_TRUE(editor->executeCommand(command, typed)) << line;
        return typed.reply;
    };
    struct Row {
        const wchar_t* word;
        int mode;
        const wchar_t* reply;
    };
    // The words match in any case. An unknown word such as fly gives an empty reply and keeps the
    // mode, here 4 from the velo row before it, so these two rows must stay in this order.
    const Row rows[] = {{L"Move", 1, L"Editormode: Move"},
                        {L"move_cam_space", 1, L"Editormode: Move in Cam Space"},
                        {L"SCALE", 2, L"Editormode: Scale"},
                        {L"velo", 4, L"Editormode: Velocity"},
                        {L"fly", 4, L""},
                        {L"none", 0, L"Editormode aus"}};
    for (const Row& row : rows) {
        EXPECT_EQ(run(L"OBJ_SetEditMode", 1, std::wstring(L"OBJ_SetEditMode ") + row.word), row.reply);
        EXPECT_EQ(editor->editorMode, row.mode) << row.word;
    }
    EXPECT_EQ(run(L"OBJ_SetAxisMode", 1, L"OBJ_SetAxisMode X z w"), L"gesetzt!");
    // x and z set bits 1 and 4; the unknown letter w is skipped without an error.
    EXPECT_EQ(editor->axisMask, 5);
    EXPECT_EQ(run(L"OBJ_EditCloneOld", 1, L"OBJ_EditCloneOld copy"), L"kein zu bearbeitendes Objekt!");
    EXPECT_EQ(run(L"OBJ_SetEditObject", 1, L"OBJ_SetEditObject ghost"), L"Objekt nicht gefunden!");
    EXPECT_EQ(run(L"OBJ_SetEditObject", 1, L"OBJ_SetEditObject crate"), L"Objekt wird bearbeitet!");
    // The name is already taken, so nothing is copied and the crate stays the edit object.
    EXPECT_EQ(run(L"OBJ_EditCloneOld", 1, L"OBJ_EditCloneOld crate"), L"kopieren fehlgeschlagen");
    EXPECT_EQ(manager->getEditObjekt(), crate);
    EXPECT_EQ(run(L"OBJ_EditCloneOld", 1, L"OBJ_EditCloneOld crate2"), L"kopiert, hinzugefügt Bearbeitungmodus: Move");
    ASSERT_NE(manager->findObjekt(L"crate2"), nullptr);
    EXPECT_EQ(manager->getEditObjekt(), manager->findObjekt(L"crate2"));
    // The mode was 0 after the last row of the table; a successful copy turns on moving and makes
    // the copy the edit object.
    EXPECT_EQ(editor->editorMode, 1);

    // A name that spells a path is never used as a file name.
    manager->findObjekt(L"crate2")->setName(L"../escape");
    const std::wstring reply = run(L"OBJ_EditCloneSaveOld", 1, L"OBJ_EditCloneSaveOld crate3");
    EXPECT_EQ(reply.rfind(L"gespeichert", 0), std::wstring::npos) << std::string(reply.begin(), reply.end());
    // The refused save also stops the copying, so no object appears under the new name.
    EXPECT_EQ(manager->findObjekt(L"crate3"), nullptr);

    crate->setPosition(D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(run(L"OBJ_EditCopyTransforms", 1, L"OBJ_EditCopyTransforms crate"), L"gesetzt!");
    // The named object is the source and the edit object the target: the renamed copy takes over
    // the crate's position.
    EXPECT_EQ(manager->getEditObjekt()->getPosition().z, 3.0f);
}

TEST(EditorFileNames, OnlyPlainNamesAreWritten) {
    struct Row {
        const wchar_t* name;
        bool plain;
    };
    // Separators, a colon, two dots in a row and the empty name are refused. Two dots count
    // anywhere, as in x..y, but a single dot and letters outside ASCII are allowed.
    const Row rows[] = {{L"crate", true},      {L"crate.xml", true}, {L"../crate", false}, {L"a/b", false},
                        {L"a\\b", false},      {L"..", false},       {L"", false},         {L"c:crate", false},
                        {L"x..y", false},      {L"h\u00e4user", true}};
    for (const Row& row : rows) EXPECT_EQ(isPlainFileName(row.name), row.plain) << std::wstring(row.name).size();
    // Typed paths: plain names between separators, never absolute.
    const Row paths[] = {{L"crate.xml", true},   {L"level/crate.xml", true}, {L"level\\crate.xml", true},
                         {L"/tmp/crate", false}, {L"a/../b", false},         {L"a//b", false},
                         {L"a/", false},         {L"c:/crate", false},       {L"", false}};
    for (const Row& row : paths) EXPECT_EQ(isSafeRelativePath(row.name), row.plain) << std::wstring(row.name).size();
}
