#pragma once
// The in-scene editor of the object manager: one edit object at a time is
// moved, scaled, turned or given a velocity with the mouse across a drag
// plane, copied with Ctrl+V, and takes position, rotation or scale from
// another object by right-clicking it. Console commands switch its modes.

#include "D3DXMath.h"
#include "InputStates.h"
#include "ObjektManager.h"
#include "sigslot.h"

#include <functional>
#include <string>

namespace Velkor {

class BaseObjekt;
class Camera;
class SceneGraph;

class ObjektMouseEditor : public ObjektEditor, public sigslot::has_slots {
public:
    enum Mode { ModeOff = 0, ModeMove = 1, ModeScale = 2, ModeRotate = 3, ModeVelocity = 4, ModeCount = 5 };
    static constexpr float kClickThreshold = 10.0f;
    static constexpr float kPlaneHalfSize = 2048.0f;
    static constexpr float kWheelUnitsPerNotch = 120.0f;
    static constexpr float kSlowFactor = 0.125f;
    static constexpr float kFastFactor = 4.0f;

    explicit ObjektMouseEditor(ObjektManager& manager);
    ~ObjektMouseEditor() override;

    bool executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    void reset() override;
    void editObjektDropped(BaseObjekt* object) override;

    // Input: the engine's devices unless a test connects its own records.
    void connectInput(InputDeviceStates& input);
    void onMouseButtonPressed(MouseState& mouse, const VelkorMouseButton& button);
    void onMouseButtonReleased(MouseState& mouse, const VelkorMouseButton& button);
    void onMouseAxis(MouseState& mouse, const VelkorAchse& axis);
    void onKey(KeyState& keys, const unsigned char& key);

    // Queries: all answer "nothing" without an active camera.
    void getPickRay(const D3DXVECTOR2& screenPoint, Camera& camera, D3DXVECTOR3& origin, D3DXVECTOR3& direction) const;
    BaseObjekt* pickObjekt() const;
    // The world point under the cursor, or the ray origin when nothing is hit;
    // false (point untouched) without an active camera.
    bool pickPoint(D3DXVECTOR3& point) const;
    bool hitDragPlane(D3DXVECTOR3& out, int planeMode, const D3DXVECTOR3& reference, float extra) const;
    void grab(const D3DXVECTOR3& reference);

    int editorMode = ModeOff;
    bool mouseMode = false;
    int axisMask = 7;
    int planeMode = 0;
    D3DXVECTOR3 grabPoint{0, 0, 0};
    D3DXVECTOR3 grabOffset{0, 0, 0};
    D3DXVECTOR3 scaleAtGrab{0, 0, 0};
    float dragDistance = 0;

    // Where the editor looks (null: the engine's graph); tests point these elsewhere.
    SceneGraph* sceneGraph = nullptr;
    std::function<bool()> isConsoleOpen;
    std::function<void(const std::wstring&)> insertConsoleText;

private:
    SceneGraph* graph() const;
    BaseObjekt* editObjekt() const { return manager_.getEditObjekt(); }
    bool keyDown(unsigned char key) const;
    bool shiftDown() const;
    bool ctrlDown() const;
    D3DXVECTOR2 cursor() const;
    bool cursorRay(Camera& camera, D3DXVECTOR3& origin, D3DXVECTOR3& direction) const;
    BaseObjekt* closestHit(Camera& camera, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                           float& best) const;
    void selectObjekt(BaseObjekt* object);
    void transferFrom(KeyState& keys);
    void copyEditObjekt();
    void dragMove(const MouseState& mouse);
    void dragVelocity();
    void dragScale();
    void dragRotate(const MouseState& mouse);
    void showGizmo(bool show);

    void commandSetEditMode(TypedConsoleCommand& typed);
    void commandSetEditMouseMode(TypedConsoleCommand& typed);
    void commandSetAxisMode(TypedConsoleCommand& typed);
    void commandSetEditObject(TypedConsoleCommand& typed);
    void commandEditClone(TypedConsoleCommand& typed, bool saveOld);
    void commandEditCopyTransforms(TypedConsoleCommand& typed);

    ObjektManager& manager_;
    InputDeviceStates* input_ = nullptr;
};

// Whether a name may serve as a file name in the user folder: no folder
// separators, no parent step, no drive or control characters.
bool isPlainFileName(const std::wstring& name);
// Whether a typed path stays inside the folder it is taken relative to: not
// absolute, every step between separators a plain file name.
bool isSafeRelativePath(const std::wstring& path);

} // namespace Velkor
