/*
 * Edits one object of the manager by mouse, keyboard and console command. The cursor becomes a ray
 * through the active camera, which either picks the nearest visible object or meets a drag plane.
 * Pressing the left button records in grab where the object was taken hold of, and later axis
 * events work from that state according to editorMode, planeMode and axisMask. A left release
 * after little movement counts as a click and selects instead. Mouse actions need mouseMode; the
 * commands and Ctrl+V work without it.
 */
#include "ObjektMouseEditor.h"

#include "AppInfo.h"
#include "BaseObjekt.h"
#include "Camera.h"
#include "CoordsObjekt.h"
#include "DirectInputInterface.h"
#include "Engine.h"
#include "Logger.h"
#include "RenderDevice.h"
#include "SceneGraph.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <cfloat>
#include <cmath>

namespace Velkor {

namespace {

// Key codes by position on the keyboard.
constexpr unsigned char kKeyLeftShift = 0x2A;
constexpr unsigned char kKeyRightShift = 0x36;
constexpr unsigned char kKeyLeftControl = 0x1D;
constexpr unsigned char kKeyRightControl = 0x9D;
constexpr unsigned char kKeySpace = 0x39;
constexpr unsigned char kKeyTab = 0x0F;
constexpr unsigned char kKeyV = 0x2F;
// On a German keyboard these three are labelled X, Y and Z.
constexpr unsigned char kKeyAxisX = 0x2D;
constexpr unsigned char kKeyAxisY = 0x2C;
constexpr unsigned char kKeyAxisZ = 0x15;
constexpr unsigned char kKeyC = 0x2E;

// The bits combine into axisMask: 7 frees all three axes, 5 frees X and Z and holds Y.
constexpr int kAxisBitX = 1, kAxisBitY = 2, kAxisBitZ = 4;

Camera* activeCamera() { return CameraManager::getInstance().getActiveCamera(); }

// Reports 0 by 0 without a device, so callers that divide by the size have to guard against it.
void screenSize(float& width, float& height) {
    // The back buffer is the device's own size.
    platform::RenderDevice* device = platform::renderDevice();
    width = device ? static_cast<float>(device->width()) : 0.0f;
    height = device ? static_cast<float>(device->height()) : 0.0f;
}

// Picks per axis: with mask 5, wanted (1, 2, 3) and kept (9, 9, 9) give (1, 9, 3).
D3DXVECTOR3 masked(const D3DXVECTOR3& wanted, const D3DXVECTOR3& kept, int mask) {
    return {(mask & kAxisBitX) ? wanted.x : kept.x, (mask & kAxisBitY) ? wanted.y : kept.y,
            (mask & kAxisBitZ) ? wanted.z : kept.z};
}

} // namespace

// Two dots in a row are refused anywhere, so "a.b" passes and "a..b" does not. Separators, colons
// and control characters are refused too.
bool isPlainFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    if (name.find(L"..") != std::wstring::npos) return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\\' || c == L':' || c < 0x20) return false;
    return true;
}

// Each piece between separators has to be a plain name. "a/b.xml" passes, while a leading, doubled
// or trailing separator yields an empty piece and fails, which also rules out absolute paths.
bool isSafeRelativePath(const std::wstring& path) {
    size_t start = 0;
    while (true) {
        const size_t end = path.find_first_of(L"/\\", start);
        if (!isPlainFileName(path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start)))
            return false;
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

ObjektMouseEditor::ObjektMouseEditor(ObjektManager& manager) : manager_(manager) {
    // The engine shows its console through the key state's flag.
    isConsoleOpen = [this] { return input_ && input_->consoleOpen(); };
    // The engine is looked up when text is inserted, not now, as it may still be under
    // construction.
    insertConsoleText = [](const std::wstring& text) { VelkorEngine::instance().insertConsoleText(text); };
    connectInput(DirectInputInterface::instance().getInputStates());
}

ObjektMouseEditor::~ObjektMouseEditor() = default;

// The previous device is disconnected first, so it stops driving the editor, and connecting the
// same one again does not deliver its events twice.
void ObjektMouseEditor::connectInput(InputDeviceStates& input) {
    if (input_) {
        input_->mouse.onButtonPressed.disconnect(this);
        input_->mouse.onButtonReleased.disconnect(this);
        input_->mouse.onAxis.disconnect(this);
        input_->onKeyPressed.disconnect(this);
    }
    input_ = &input;
    input.mouse.onButtonPressed.connect(this, &ObjektMouseEditor::onMouseButtonPressed);
    input.mouse.onButtonReleased.connect(this, &ObjektMouseEditor::onMouseButtonReleased);
    input.mouse.onAxis.connect(this, &ObjektMouseEditor::onMouseAxis);
    input.onKeyPressed.connect(this, &ObjektMouseEditor::onKey);
}

void ObjektMouseEditor::reset() {
    editorMode = ModeOff;
    planeMode = 0;
    axisMask = 7;
    mouseMode = false;
    dragDistance = 0;
}

void ObjektMouseEditor::editObjektDropped(BaseObjekt*) {}

// The engine's graph is asked for only when needed: the editor is made while
// the engine itself is being built.
SceneGraph* ObjektMouseEditor::graph() const { return sceneGraph ? sceneGraph : engineSceneGraph(); }

bool ObjektMouseEditor::keyDown(unsigned char key) const { return input_ && input_->isKeyDown(key, false); }
bool ObjektMouseEditor::shiftDown() const { return keyDown(kKeyLeftShift) || keyDown(kKeyRightShift); }
bool ObjektMouseEditor::ctrlDown() const { return keyDown(kKeyLeftControl) || keyDown(kKeyRightControl); }

D3DXVECTOR2 ObjektMouseEditor::cursor() const {
    if (!input_) return {0, 0};
    return {input_->mouse.x, input_->mouse.y};
}

// ---- queries ------------------------------------------------------------------

void ObjektMouseEditor::getPickRay(const D3DXVECTOR2& screenPoint, Camera& camera, D3DXVECTOR3& origin,
                                   D3DXVECTOR3& direction) const {
    const D3DXMATRIX& projection = camera.getProjection();
    const D3DXMATRIX& inverseView = camera.getInverseView();
    float width = 0, height = 0;
    screenSize(width, height);
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
    // Pixels are mapped to -1..1 and divided by the projection's scale, giving the view-space
    // direction at depth 1. In a window 800 wide, x = 600 maps to 0.5; y is negated because pixel
    // rows grow downwards. The rows of the inverse view then turn the direction into world space,
    // and its last row is the camera position. As the direction is normalised, distances along the
    // ray are world units.
    const float vx = (2 * screenPoint.x / width - 1) / projection.m[0][0];
    const float vy = -(2 * screenPoint.y / height - 1) / projection.m[1][1];
    const D3DXVECTOR3 raw(vx * inverseView.m[0][0] + vy * inverseView.m[1][0] + inverseView.m[2][0],
                          vx * inverseView.m[0][1] + vy * inverseView.m[1][1] + inverseView.m[2][1],
                          vx * inverseView.m[0][2] + vy * inverseView.m[1][2] + inverseView.m[2][2]);
    D3DXVec3Normalize(&direction, &raw);
    origin = D3DXVECTOR3(inverseView.m[3][0], inverseView.m[3][1], inverseView.m[3][2]);
}

bool ObjektMouseEditor::cursorRay(Camera& camera, D3DXVECTOR3& origin, D3DXVECTOR3& direction) const {
    getPickRay(cursor(), camera, origin, direction);
    return true;
}

// Only objects the scene graph reports as visible are tested. best starts at the largest float, so
// the first hit wins over it, and keeps that value if nothing is hit; callers have to check the
// returned pointer before using it.
BaseObjekt* ObjektMouseEditor::closestHit(Camera& camera, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                          float& best) const {
    best = 3.4028235e38f;
    SceneGraph* visible = graph();
    if (!visible) return nullptr;
    std::vector<BaseObjekt*> candidates;
    visible->collectVisible(&camera, candidates);
    BaseObjekt* result = nullptr;
    for (BaseObjekt* candidate : candidates) {
        float distance = 0;
        if (candidate && candidate->intersectRay(origin, direction, 0, &distance) && distance < best) {
            best = distance;
            result = candidate;
        }
    }
    return result;
}

BaseObjekt* ObjektMouseEditor::pickObjekt() const {
    Camera* camera = activeCamera();
    if (!camera) return nullptr;
    D3DXVECTOR3 origin, direction;
    cursorRay(*camera, origin, direction);
    float best = 0;
    return closestHit(*camera, origin, direction, best);
}

// If the ray hits nothing, the point is its origin, the camera position, and the result is still
// true.
bool ObjektMouseEditor::pickPoint(D3DXVECTOR3& point) const {
    // Without a camera there is no ray: nothing is touched.
    Camera* camera = activeCamera();
    if (!camera) return false;
    D3DXVECTOR3 origin, direction;
    cursorRay(*camera, origin, direction);
    float best = 0;
    point = closestHit(*camera, origin, direction, best) ? origin + direction * best : origin;
    return true;
}

// Meets the cursor ray with a large rectangle chosen by mode: 0 is horizontal through the object,
// 1 is vertical through it, 2 is spanned by the screen's corner rays. Only mode 2 uses the
// reference, for its distance from the camera; extra adds to that distance, shifts the rectangle
// in mode 1 and has no effect in mode 0. On a miss out is left untouched.
bool ObjektMouseEditor::hitDragPlane(D3DXVECTOR3& out, int mode, const D3DXVECTOR3& reference, float extra) const {
    Camera* camera = activeCamera();
    BaseObjekt* object = editObjekt();
    if (!camera || !object) return false;
    D3DXVECTOR3 origin, direction;
    cursorRay(*camera, origin, direction);
    const D3DXVECTOR3 p = object->getPosition();
    const D3DXVECTOR3 toReference = reference - origin;
    const float distance = D3DXVec3Length(&toReference) + extra;
    const float h = kPlaneHalfSize;
    D3DXVECTOR3 a, b, c, f;
    if (mode == 0) {
        a = {p.x - h, p.y, p.z - h};
        b = {p.x - h, p.y, p.z + h};
        c = {p.x + h, p.y, p.z - h};
        f = {p.x + h, p.y, p.z + h};
    } else if (mode == 1) {
        // The rectangle is first built upright around the origin at x = extra, then turned about
        // the Y axis and moved to the object. Turning about Y alone keeps it vertical.
        D3DXVECTOR3 corners[4] = {{extra, -h, -h}, {extra, h, -h}, {extra, -h, h}, {extra, h, h}};
        D3DXMATRIX cameraMatrix;
        camera->getCameraMatrix(&cameraMatrix);
        const D3DXVECTOR3 ahead(0, 0, 1);
        D3DXVECTOR3 view;
        D3DXVec3TransformCoord(&view, &ahead, &cameraMatrix);
        view.y = 0;
        D3DXVec3Normalize(&view, &view);
        // atan covers only -90 to 90 degrees, so 180 is added for negative x: a view of (-1, 0, 1)
        // gives -45 + 180 = 135. Zero x is handled apart to avoid the division.
        float angle = 0;
        if (view.x > 0)
            angle = std::atan(view.z / view.x);
        else if (view.x < 0)
            angle = std::atan(view.z / view.x) + 3.1415927f;
        else
            angle = view.z < 0 ? 4.712389f : 1.5707964f;
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, angle);
        for (D3DXVECTOR3& corner : corners) {
            D3DXVECTOR3 turned;
            D3DXVec3TransformCoord(&turned, &corner, &turn);
            corner = turned + p;
        }
        a = corners[0];
        b = corners[1];
        c = corners[2];
        f = corners[3];
    } else if (mode == 2) {
        float width = 0, height = 0;
        screenSize(width, height);
        const D3DXVECTOR2 screen[4] = {{0, 0}, {0, height}, {width, 0}, {width, height}};
        D3DXVECTOR3 corners[4];
        for (int i = 0; i < 4; ++i) {
            D3DXVECTOR3 cornerOrigin, cornerDirection;
            getPickRay(screen[i], *camera, cornerOrigin, cornerDirection);
            corners[i] = cornerOrigin + cornerDirection * distance;
        }
        a = corners[0];
        b = corners[1];
        c = corners[2];
        f = corners[3];
    } else {
        return false;
    }
    float u = 0, v = 0, t = 0;
    // The two triangles share the edge from b to c and together cover the rectangle. t comes from
    // whichever is hit.
    if (D3DXIntersectTri(&a, &b, &c, &origin, &direction, &u, &v, &t) ||
        D3DXIntersectTri(&b, &c, &f, &origin, &direction, &u, &v, &t)) {
        out = origin + direction * t;
        return true;
    }
    return false;
}

// Records the state a drag is measured from. With the object at (10, 0, 0) and a hit at (12, 0, 0)
// the offset is (2, 0, 0), so a later hit at (15, 0, 0) moves the object to (13, 0, 0) without a
// jump. The reference may be grabPoint itself, because hitDragPlane writes its result only after
// reading the reference.
void ObjektMouseEditor::grab(const D3DXVECTOR3& reference) {
    BaseObjekt* object = editObjekt();
    if (!object) return;
    if (!hitDragPlane(grabPoint, planeMode, reference, 0)) grabPoint = object->getPosition();
    scaleAtGrab = object->getScale();
    grabOffset = grabPoint - object->getPosition();
}

// ---- input ---------------------------------------------------------------------

void ObjektMouseEditor::onMouseButtonPressed(MouseState&, const VelkorMouseButton& button) {
    if (!mouseMode) return;
    if (button == MB_LEFT) {
        dragDistance = 0;
        if (BaseObjekt* object = editObjekt()) grab(object->getPosition());
        return;
    }
    if (button != MB_MIDDLE) return;
    // The middle button steps through the modes and wraps round. Scale, rotate and velocity get
    // their own starting plane, all axes and a new grab; the other modes keep the current
    // settings.
    editorMode = (editorMode + 1) % ModeCount;
    if (!editObjekt()) return;
    if (editorMode == ModeScale)
        planeMode = 2;
    else if (editorMode == ModeRotate || editorMode == ModeVelocity)
        planeMode = 0;
    else
        return;
    axisMask = 7;
    grab(grabPoint);
}

void ObjektMouseEditor::selectObjekt(BaseObjekt* object) {
    manager_.setEditObjekt(object);
    if (object) grab(object->getPosition());
}

// A left release counts as a click only if the movement summed by onMouseAxis stayed under the
// threshold. With Space held or the console open, a click types the object's name into the console
// and leaves the selection alone. Otherwise a click on nothing ends editing.
void ObjektMouseEditor::onMouseButtonReleased(MouseState&, const VelkorMouseButton& button) {
    if (!mouseMode) return;
    if (button == MB_LEFT && dragDistance < kClickThreshold) {
        BaseObjekt* picked = pickObjekt();
        if (keyDown(kKeySpace) || (isConsoleOpen && isConsoleOpen())) {
            if (picked && insertConsoleText) insertConsoleText(L" " + picked->getName());
        } else if (picked) {
            selectObjekt(picked);
        } else {
            manager_.setEditObjekt(nullptr);
            editorMode = ModeOff;
        }
        return;
    }
    if (button == MB_RIGHT && editObjekt() && input_) transferFrom(*input_);
}

// Needs an edit object, which the caller checks. Tab moves it to the point under the cursor and
// ignores the other keys. Without Tab the keys combine: Shift+Ctrl takes both position and
// rotation from the picked object. axisMask limits position and scale, but rotation is copied
// whole.
void ObjektMouseEditor::transferFrom(KeyState&) {
    BaseObjekt* object = editObjekt();
    const bool shift = shiftDown();
    const bool tab = keyDown(kKeyTab);
    const bool ctrl = ctrlDown();
    const bool space = keyDown(kKeySpace);
    if (tab) {
        D3DXVECTOR3 point;
        if (pickPoint(point)) object->setPosition(masked(point, object->getPosition(), axisMask), true);
        return;
    }
    BaseObjekt* source = pickObjekt();
    if (!source) return;
    if (shift) object->setPosition(masked(source->getPosition(), object->getPosition(), axisMask), true);
    if (ctrl) object->setRotationQuat(source->getRotation(), true);
    if (space) object->setScale(masked(source->getScale(), object->getScale(), axisMask));
}

// Needs an edit object. The name is set before addObjekt because the registry files the copy under
// it. If the copy is refused, the old object stays selected.
void ObjektMouseEditor::copyEditObjekt() {
    BaseObjekt* object = editObjekt();
    BaseObjekt* copy = object->clone();
    if (!copy) return;
    copy->setName(ObjektManager::cloneName(*object, *copy));
    // Adopting, the registry releases a copy it refuses.
    if (!manager_.addObjekt(copy, true)) return;
    manager_.setEditObjekt(copy);
    if (SceneGraph* scene = graph()) scene->addObjekt(*copy, true);
}

void ObjektMouseEditor::onKey(KeyState&, const unsigned char& key) {
    if (key == kKeyV && keyDown(kKeyLeftControl) && editObjekt()) copyEditObjekt();
    if (!mouseMode) return;
    // Without Shift an axis key toggles its bit: 7 with Y pressed becomes 5, and pressing it again
    // restores 7.
    if (!shiftDown()) {
        if (key == kKeyAxisX) axisMask ^= kAxisBitX;
        if (key == kKeyAxisY) axisMask ^= kAxisBitY;
        if (key == kKeyAxisZ) axisMask ^= kAxisBitZ;
        return;
    }
    // With Shift the same keys choose the plane, or in rotate mode the space dragRotate turns in.
    // A change takes a new grab, since an offset measured on the old plane would make the object
    // jump.
    const int before = planeMode;
    if (editorMode == ModeMove || editorMode == ModeVelocity || editorMode == ModeRotate) {
        if (key == kKeyAxisX || key == kKeyAxisZ) planeMode = 0;
        if (key == kKeyAxisY) planeMode = 1;
        if (editorMode == ModeRotate && key == kKeyC) planeMode = 2;
    } else {
        return;
    }
    if (editObjekt() && planeMode != before) grab(grabPoint);
}

void ObjektMouseEditor::onMouseAxis(MouseState& mouse, const VelkorAchse&) {
    if (!mouseMode || !mouse.isButtonDown(MB_LEFT) || !editObjekt()) return;
    // The path is summed in every mode, even with editing off, since the release handler uses it
    // to tell a click from a drag.
    dragDistance += std::sqrt(mouse.dX * mouse.dX + mouse.dY * mouse.dY + mouse.dZ * mouse.dZ);
    switch (editorMode) {
    case ModeMove: dragMove(mouse); break;
    case ModeVelocity: dragVelocity(); break;
    case ModeScale: dragScale(); break;
    case ModeRotate: dragRotate(mouse); break;
    default: break;
    }
}

void ObjektMouseEditor::dragMove(const MouseState& mouse) {
    BaseObjekt* object = editObjekt();
    // Wheel movement is counted in notches and shifts the drag plane. Shift and Ctrl held together
    // apply both factors.
    float extra = mouse.dZ / kWheelUnitsPerNotch;
    if (shiftDown()) extra *= kSlowFactor;
    if (ctrlDown()) extra *= kFastFactor;
    D3DXVECTOR3 hit;
    if (!hitDragPlane(hit, planeMode, grabPoint, extra)) return;
    object->setPosition(masked(hit - grabOffset, object->getPosition(), axisMask), true);
}

// The velocity is the vector from the object to the dragged point, less the grab offset. Masked
// axes get 0 rather than keeping their old velocity.
void ObjektMouseEditor::dragVelocity() {
    BaseObjekt* object = editObjekt();
    D3DXVECTOR3 hit;
    if (!hitDragPlane(hit, planeMode, grabPoint, 0)) return;
    const D3DXVECTOR3 velocity = hit - grabOffset - object->getPosition();
    object->setVelocity(masked(velocity, D3DXVECTOR3(0, 0, 0), axisMask));
}

// Scales by the ratio of the cursor's distance from the object to the grab's distance: taken at 2
// and dragged to 3, a scale of 2 becomes 3. The factor applies to scaleAtGrab, not the current
// scale, so successive events do not compound. The plane is 2 whatever planeMode says.
void ObjektMouseEditor::dragScale() {
    BaseObjekt* object = editObjekt();
    D3DXVECTOR3 hit;
    if (!hitDragPlane(hit, 2, object->getPosition(), 0)) return;
    const D3DXVECTOR3 fromGrab = object->getPosition() - grabPoint;
    const D3DXVECTOR3 fromHit = object->getPosition() - hit;
    const float r0 = D3DXVec3Length(&fromGrab);
    const float r1 = D3DXVec3Length(&fromHit);
    // A grab on the object's own position gives no lever to scale by.
    if (!(r0 > 0) || !std::isfinite(r1 / r0)) return;
    const float factor = r1 / r0;
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, (axisMask & kAxisBitX) ? factor : 1.0f, (axisMask & kAxisBitY) ? factor : 1.0f,
                      (axisMask & kAxisBitZ) ? factor : 1.0f);
    D3DXVECTOR3 scale;
    D3DXVec3TransformCoord(&scale, &scaleAtGrab, &scaling);
    object->setScale(scale);
}

void ObjektMouseEditor::dragRotate(const MouseState& mouse) {
    BaseObjekt* object = editObjekt();
    // One mouse unit is an eighth of a degree, so 80 units turn by 10 degrees before the speed
    // factors. Roll comes from the wheel and is also divided down to notches.
    float yaw = mouse.dX * 0.125f, pitch = mouse.dY * 0.125f, roll = mouse.dZ * 0.125f;
    const float speed = (shiftDown() ? kSlowFactor : 1.0f) * (ctrlDown() ? kFastFactor : 1.0f);
    yaw *= speed;
    pitch *= speed;
    roll *= speed;
    roll /= kWheelUnitsPerNotch;
    // In D3DX terms pitch turns about X, yaw about Y and roll about Z, hence this pairing.
    if (!(axisMask & kAxisBitX)) pitch = 0;
    if (!(axisMask & kAxisBitY)) yaw = 0;
    if (!(axisMask & kAxisBitZ)) roll = 0;
    D3DXQUATERNION delta;
    D3DXQuaternionRotationYawPitchRoll(&delta, yaw * kDegreesToRadians, pitch * kDegreesToRadians,
                                       roll * kDegreesToRadians);
    const D3DXQUATERNION current = object->getRotation();
    D3DXQUATERNION turned;
    if (planeMode == 2) {
        // Camera space needs a camera: without one the rotation stays.
        Camera* camera = activeCamera();
        if (!camera) return;
        D3DXMATRIX cameraMatrix;
        camera->getCameraMatrix(&cameraMatrix);
        D3DXQUATERNION cameraTurn, inverse, step;
        D3DXQuaternionRotationMatrix(&cameraTurn, &cameraMatrix);
        // A unit quaternion's inverse is its conjugate.
        D3DXQuaternionNormalize(&cameraTurn, &cameraTurn);
        inverse = D3DXQUATERNION(-cameraTurn.x, -cameraTurn.y, -cameraTurn.z, cameraTurn.w);
        // D3DX applies the first operand first: the object's rotation, then the camera's turn,
        // then the step, then the way back. The step therefore acts about the camera's axes.
        D3DXQuaternionMultiply(&step, &current, &cameraTurn);
        D3DXQuaternionMultiply(&step, &step, &delta);
        D3DXQuaternionMultiply(&turned, &step, &inverse);
    } else if (planeMode == 1) {
        // Here the step is added to the Euler angles in degrees, and the result is read back as a
        // quaternion for the common ending.
        D3DXVECTOR3 angles = object->getRotationEulerDegrees();
        angles.x += yaw;
        angles.y += pitch;
        angles.z += roll;
        object->setRotationEuler(angles, true);
        turned = object->getRotation();
    } else {
        // Multiplied after the current rotation, the step turns about the world axes.
        D3DXQuaternionMultiply(&turned, &current, &delta);
    }
    // Keeps rounding errors from adding up over the many small steps of a drag.
    D3DXQuaternionNormalize(&turned, &turned);
    object->setRotationQuat(turned, true);
}

// Does nothing unless a CoordsObjekt is registered as "COORDS"; the cast also yields null for
// another type.
void ObjektMouseEditor::showGizmo(bool show) {
    auto* gizmo = dynamic_cast<CoordsObjekt*>(manager_.findObjekt(L"COORDS"));
    SceneGraph* scene = graph();
    if (!gizmo || !scene) return;
    if (show)
        scene->addObjekt(*gizmo, true);
    else
        scene->removeObjekt(gizmo, true);
}

// ---- commands --------------------------------------------------------------------

bool ObjektMouseEditor::executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) {
    const std::wstring& name = command.lowerName;
    if (name == L"obj_seteditmode")
        commandSetEditMode(typed);
    else if (name == L"obj_seteditmousemode")
        commandSetEditMouseMode(typed);
    else if (name == L"obj_setaxismode")
        commandSetAxisMode(typed);
    else if (name == L"obj_seteditobject")
        commandSetEditObject(typed);
    else if (name == L"obj_editclonesaveold")
        commandEditClone(typed, true);
    else if (name == L"obj_editcloneold")
        commandEditClone(typed, false);
    else if (name == L"obj_editcopytransforms")
        commandEditCopyTransforms(typed);
    else
        return false;
    return true;
}

// Several words lead to the same move mode and differ only in the reply. An unknown word changes
// neither mode nor reply, and the plane stays as it was.
void ObjektMouseEditor::commandSetEditMode(TypedConsoleCommand& typed) {
    const std::wstring word = typed.argAsLowerString(0);
    struct ModeWord {
        const wchar_t* word;
        int mode;
        const wchar_t* reply;
    };
    static const ModeWord kWords[] = {
        {L"none", ModeOff, L"Editormode aus"},
        {L"mouse_local_space", ModeMove, L"Editormode Move in Local Space"},
        {L"move", ModeMove, L"Editormode: Move"},
        {L"move_cam_space", ModeMove, L"Editormode: Move in Cam Space"},
        {L"scale", ModeScale, L"Editormode: Scale"},
        {L"rotate", ModeRotate, L"Editormode: Rotate"},
        {L"velo", ModeVelocity, L"Editormode: Velocity"},
    };
    for (const ModeWord& entry : kWords) {
        if (word != entry.word) continue;
        editorMode = entry.mode;
        typed.reply = entry.reply;
        return;
    }
}

void ObjektMouseEditor::commandSetEditMouseMode(TypedConsoleCommand& typed) {
    mouseMode = typed.argAsBool(0);
    showGizmo(mouseMode);
    typed.reply = L"gesetzt!";
}

// Starts from an empty mask and takes one axis per argument: "x z" gives 1 + 4 = 5. Other words
// are ignored.
void ObjektMouseEditor::commandSetAxisMode(TypedConsoleCommand& typed) {
    axisMask = 0;
    for (size_t i = 0; i < typed.args.size(); ++i) {
        const std::wstring axis = typed.argAsLowerString(static_cast<int>(i));
        if (axis == L"x") axisMask |= kAxisBitX;
        if (axis == L"y") axisMask |= kAxisBitY;
        if (axis == L"z") axisMask |= kAxisBitZ;
    }
    typed.reply = L"gesetzt!";
}

// An unknown name also ends the current editing, as null is passed on.
void ObjektMouseEditor::commandSetEditObject(TypedConsoleCommand& typed) {
    BaseObjekt* object = manager_.findObjekt(typed.argAsString(0));
    manager_.setEditObjekt(object);
    typed.reply = object ? L"Objekt wird bearbeitet!" : L"Objekt nicht gefunden!";
}

// With saveOld the transform is written first, under the object's own name, and a failed save
// returns before any copy exists. If the copying fails afterwards, the file stays and the reply
// says so.
void ObjektMouseEditor::commandEditClone(TypedConsoleCommand& typed, bool saveOld) {
    BaseObjekt* object = editObjekt();
    if (!object) {
        typed.reply = L"kein zu bearbeitendes Objekt!";
        return;
    }
    if (saveOld) {
        // Object names come from files: only a plain name in the user folder
        // is written, never a path the name might spell.
        const std::wstring& fileName = object->getName();
        if (!isPlainFileName(fileName)) {
            typed.reply = L"Dateiname ungültig: " + fileName;
            return;
        }
        XMLNode root(L"TRANSFORM");
        ObjektManager::writeTransform(root, *object);
        AppInfo& app = AppInfo::instance();
        app.createUserFolder();
        std::wstring folder = app.getUserFolder();
        if (!folder.empty() && folder.back() != L'/') folder += L'/';
        if (!saveXMLNode(root, folder + fileName)) {
            typed.reply = L"speichern fehlgeschlagen: " + fileName;
            return;
        }
    }
    BaseObjekt* copy = object->clone();
    if (copy) copy->setName(typed.argAsString(0));
    // Adopting, the registry releases a copy it refuses.
    if (!copy || !manager_.addObjekt(copy, true)) {
        typed.reply = saveOld ? L"gespeichert, kopieren fehlgeschlagen" : L"kopieren fehlgeschlagen";
        return;
    }
    manager_.setEditObjekt(copy);
    if (SceneGraph* scene = graph()) scene->addObjekt(*copy, true);
    editorMode = ModeMove;
    typed.reply = saveOld ? L"gespeichert, kopiert, hinzugefügt Bearbeitungmodus: Move"
                          : L"kopiert, hinzugefügt Bearbeitungmodus: Move";
}

// Copies the whole transform; axisMask plays no part here.
void ObjektMouseEditor::commandEditCopyTransforms(TypedConsoleCommand& typed) {
    BaseObjekt* object = editObjekt();
    if (!object) {
        typed.reply = L"kein zu bearbeitendes Objekt!";
        return;
    }
    BaseObjekt* source = manager_.findObjekt(typed.argAsString(0));
    if (!source) {
        typed.reply = L"Objekt nicht gefunden!";
        return;
    }
    object->setPosition(source->getPosition(), true);
    object->setScale(source->getScale());
    object->setRotationQuat(source->getRotation(), true);
    typed.reply = L"gesetzt!";
}

} // namespace Velkor

// Initialising this constant registers the editor: the comma expression calls
// setObjektEditorFactory and then yields true. This has to happen before an ObjektManager is
// constructed. The C name with external linkage can be referenced elsewhere, which makes a linker
// keep this object file when it sits in a static library.
extern "C" const bool velkor_objekt_mouse_editor = (Velkor::setObjektEditorFactory([](Velkor::ObjektManager& manager) {
                                                        return std::unique_ptr<Velkor::ObjektEditor>(
                                                            new Velkor::ObjektMouseEditor(manager));
                                                    }),
                                                    true);
