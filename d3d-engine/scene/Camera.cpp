/*
 * Derives the matrices and six frustum planes that box tests use from a view and a projection, and
 * answers the CAM_ console commands over one shared list of cameras. A camera has to call
 * setMatrices before classifyMinMax can give a meaningful result. The manager holds one reference
 * per list entry, while the active camera is a plain pointer that relies on the list's reference.
 * Commands look cameras up by name and answer through typed.reply.
 */
#include "Camera.h"

#include "XMLFile.h"
#include "XMLNode.h"

#include <cmath>
#include <sstream>

namespace Velkor {

namespace {
// Divides all four values by the length of the normal, so plane values become distances: (0, 2, 0,
// 6) turns into (0, 1, 0, 3). A zero or NaN length fails the test and the plane comes back
// unscaled.
D3DXPLANE normalised(float a, float b, float c, float d) {
    const float length = std::sqrt(a * a + b * b + c * c);
    if (!(length > 0)) return D3DXPLANE(a, b, c, d);
    return D3DXPLANE(a / length, b / length, c / length, d / length);
}

std::wstring numbers(const D3DXVECTOR3& v) {
    std::wostringstream out;
    out << v.x << L" " << v.y << L" " << v.z;
    return out.str();
}

const wchar_t* const kNotFound = L"Camera nicht gefunden!";
} // namespace

void Camera::setMatrices(const D3DXMATRIX& view, const D3DXMATRIX& projection) {
    view_ = view;
    projection_ = projection;
    // A singular view has no inverse and D3DXMatrixInverse returns null; the identity then stands
    // in for it.
    if (!D3DXMatrixInverse(&inverseView_, nullptr, &view_)) D3DXMatrixIdentity(&inverseView_);
    viewProjection_ = view_ * projection_;
    // Clip space of row vectors: 0 <= z <= w, -w <= x, y <= w.
    const auto& m = viewProjection_.m;
    // With row vectors a clip coordinate is the dot product of the point and one column: 0 gives
    // x, 1 y, 2 z and 3 w.
    auto column = [&](int c, int r) { return m[r][c]; };
    auto plane = [&](float sx, int cx, float sz, int cz) {
        // sx * column cx + sz * column cz (cz < 0: leave out)
        float v[4];
        for (int r = 0; r < 4; ++r) v[r] = sx * column(cx, r) + (cz >= 0 ? sz * column(cz, r) : 0.0f);
        return normalised(v[0], v[1], v[2], v[3]);
    };
    // Each clip inequality becomes a plane whose value is >= 0 inside: -w <= x means w + x >= 0,
    // which is column 3 plus column 0.
    planes_[0] = plane(1, 3, 1, 0);   // left
    planes_[1] = plane(1, 3, -1, 0);  // right
    planes_[2] = plane(1, 3, -1, 1);  // top
    planes_[3] = plane(1, 3, 1, 1);   // bottom
    // The lower bound of z is 0, not -w, so column 2 stands alone.
    planes_[4] = plane(1, 2, 0, -1);  // near
    planes_[5] = plane(1, 3, -1, 2);  // far
}

// The signs of a plane's normal pick the box corner with the smallest plane value (nearCorner) and
// the largest (farCorner). For the plane x - 2 >= 0 and a box from x = 1 to 5 these are -1 and 3,
// so the box crosses and result becomes 1. The loop still goes on, because a later plane may have
// the whole box behind it. Needs min <= max on each axis, or the corners swap roles.
int Camera::classifyMinMax(const D3DXVECTOR3& min, const D3DXVECTOR3& max) const {
    int result = 2;
    for (const D3DXPLANE& p : planes_) {
        const D3DXVECTOR3 nearCorner(p.a >= 0 ? min.x : max.x, p.b >= 0 ? min.y : max.y, p.c >= 0 ? min.z : max.z);
        const D3DXVECTOR3 farCorner(p.a >= 0 ? max.x : min.x, p.b >= 0 ? max.y : min.y, p.c >= 0 ? max.z : min.z);
        if (D3DXPlaneDotCoord(&p, &nearCorner) < 0) result = 1;
        if (D3DXPlaneDotCoord(&p, &farCorner) < 0) return 0;
    }
    return result;
}

CameraManager& CameraManager::getInstance() {
    static CameraManager manager;
    return manager;
}

CameraManager::CameraManager() {
    registerCommand(new ConsoleCommand(L"CAM_setActiveCamera", 1, L"CAM_setActiveCamera Cameraname; macht Camera aktiv!"));
    registerCommand(new ConsoleCommand(L"CAM_getAllCameraNames", 0,
                                       L"CAM_getAllCameraNames; gibt eine List der erstellten Cameras zurück!"));
    registerCommand(new ConsoleCommand(
        L"CAM_setEyePosition", 4, L"CAM_setEyePosition Cameraname x y z; setzt die Camera auf die angegebene Position"));
    registerCommand(
        new ConsoleCommand(L"CAM_getEyePosition", 1, L"CAM_getEyePosition Cameraname; gibt die Cameraposition zurück"));
    registerCommand(new ConsoleCommand(
        L"CAM_turnPhysXOn", 1, L"CAM_turnPhysXOn 0/1; soll aktuelle Camera PhysX zu Kollisionsberechnung nutzen"));
    registerCommand(new ConsoleCommand(L"CAM_saveCamera", 1, L"CAM_saveCamera filename [name] ; Cameras speichern"));
}

CameraManager::~CameraManager() { clear(); }

// Duplicates are not filtered: a camera added twice is listed twice with two references, and
// clear() drops both.
void CameraManager::addCamera(Camera* camera) {
    if (!camera) return;
    camera->incRefCount();
    cameras_.push_back(camera);
}

void CameraManager::clear() {
    active_ = nullptr;
    std::vector<Camera*> cameras;
    // The list is emptied before the references drop, so a camera destroyed here cannot be found
    // in the manager half released.
    cameras.swap(cameras_);
    for (Camera* c : cameras) c->decRefCount();
}

void CameraManager::executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) {
    typed.reply.clear(); // a command without a reply of its own shows none
    if (command.isNamed(L"CAM_setActiveCamera")) {
        Camera* camera = findCamera(typed.argAsString(0));
        if (!camera) {
            typed.reply = kNotFound;
            return;
        }
        active_ = camera;
        typed.reply = L"Camera ist Aktiv!";
    } else if (command.isNamed(L"CAM_getAllCameraNames")) {
        std::wstring names;
        for (Camera* c : cameras_) names += c->getName() + L"\n";
        typed.reply = names;
    } else if (command.isNamed(L"CAM_setEyePosition")) {
        Camera* camera = findCamera(typed.argAsString(0));
        if (!camera) {
            typed.reply = kNotFound;
            return;
        }
        const D3DXVECTOR3 eye(typed.argAsFloat(1), typed.argAsFloat(2), typed.argAsFloat(3));
        camera->setEyePosition(eye);
        typed.reply = L"Camera auf Position " + numbers(eye) + L" gesetzt!";
    } else if (command.isNamed(L"CAM_getEyePosition")) {
        Camera* camera = findCamera(typed.argAsString(0));
        if (!camera) {
            typed.reply = kNotFound;
            return;
        }
        D3DXVECTOR3 eye;
        camera->getEyePosition(&eye);
        typed.reply = L"Camera auf Position " + numbers(eye);
    } else if (command.isNamed(L"CAM_turnPhysXOn")) {
        // There is no physics to switch on.
    } else if (command.isNamed(L"CAM_saveCamera")) {
        saveCameras(typed);
    }
}

void CameraManager::saveCameras(TypedConsoleCommand& typed) {
    XMLNode root(L"CAMERAS");
    int saved = 0;
    for (Camera* camera : cameras_) {
        // A file name alone saves every camera; further arguments narrow the choice. For "a.xml
        // Main" size() is 2, so wanted starts false and the name Main has to match.
        bool wanted = typed.args.size() == 1;
        for (const std::wstring& arg : typed.args)
            if (arg == camera->getName()) wanted = true;
        if (!wanted) continue;
        auto* element = new XMLNode(L"CAMERA");
        root.addChild(element);
        camera->writeToXml(*element);
        ++saved;
    }
    // saveXMLNode writes a temporary file and renames it; a failure is said.
    if (!saveXMLNode(root, typed.argAsString(0))) {
        typed.reply = L"Cameras konnten nicht gespeichert werden: " + typed.argAsString(0);
        return;
    }
    typed.reply = std::to_wstring(saved) + L" Cameras saved!";
}

void CameraManager::completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) {
    const size_t count = typed.args.size();
    if (typed.isNamed(L"CAM_setActiveCamera") || typed.isNamed(L"CAM_setEyePosition") ||
        typed.isNamed(L"CAM_getEyePosition")) {
        if (count > 1) return;
        const std::wstring prefix = count ? typed.args[0] : std::wstring();
        // An empty prefix matches every camera; a name shorter than the prefix does not match, and
        // case counts.
        for (Camera* c : cameras_)
            if (c->getName().compare(0, prefix.size(), prefix) == 0) candidates.push_back(c->getName());
    } else if (typed.isNamed(L"CAM_saveCamera")) {
        if (count == 0) return;
        if (count == 1) {
            for (Camera* c : cameras_) candidates.push_back(typed.args[0] + L" " + c->getName());
            return;
        }
        // A candidate repeats the earlier arguments: for "a.xml Main Te" lead is "a.xml Main ",
        // and a camera named Test yields "a.xml Main Test".
        std::wstring lead;
        for (size_t i = 0; i + 1 < count; ++i) lead += typed.args[i] + L" ";
        const std::wstring& prefix = typed.args.back();
        for (Camera* c : cameras_)
            if (c->getName().compare(0, prefix.size(), prefix) == 0) candidates.push_back(lead + c->getName());
    }
}

} // namespace Velkor
