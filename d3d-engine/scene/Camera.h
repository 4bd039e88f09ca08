#pragma once
// The viewer the 3D side draws for: its matrices and six frustum planes, and
// the engine's registry of cameras with one active camera and the CAM_
// console commands. No camera type lives here; cameras are registered by
// whoever makes them.

#include "ConsoleCommand.h"
#include "D3DXMath.h"
#include "NamedObject.h"
#include "Primitives.h"

#include <string>
#include <vector>

namespace Velkor {

class Camera : public NamedObject {
public:
    using NamedObject::NamedObject;

    virtual D3DXVECTOR3* getPosition(D3DXVECTOR3* out) const = 0;
    virtual D3DXMATRIX* getCameraMatrix(D3DXMATRIX* out) const = 0;
    virtual void setEyePosition(const D3DXVECTOR3& eye) = 0;
    virtual D3DXVECTOR3* getEyePosition(D3DXVECTOR3* out) const = 0;

    const D3DXMATRIX& getView() const { return view_; }
    const D3DXMATRIX& getProjection() const { return projection_; }
    const D3DXMATRIX& getInverseView() const { return inverseView_; }
    const D3DXMATRIX& getViewProjection() const { return viewProjection_; }
    const D3DXPLANE& getPlane(int index) const { return planes_[index]; }

    // 0 outside, 1 intersecting, 2 inside; a box touching a plane from
    // inside counts as inside.
    int classifyMinMax(const D3DXVECTOR3& min, const D3DXVECTOR3& max) const;
    int classifyBox(const Box3& box) const { return classifyMinMax(box.getMin(), box.getMax()); }

protected:
    // Stores view and projection and derives the inverse view, the product
    // and the six planes (normals pointing inwards, normalised).
    void setMatrices(const D3DXMATRIX& view, const D3DXMATRIX& projection);
    D3DXPLANE planes_[6];

private:
    D3DXMATRIX view_, projection_, inverseView_, viewProjection_;
};

class CameraManager : public ConsoleCommandReceiver {
public:
    static CameraManager& getInstance();
    ~CameraManager() override;

    Camera* getActiveCamera() const { return active_; }
    Camera* findCamera(const std::wstring& name) const { return findNamedObjectByName(cameras_, name); }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // Registers a camera with one reference of the manager's own.
    void addCamera(Camera* camera);
    // Releases every camera; the active camera becomes null (tests).
    void clear();

    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    void completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) override;

private:
    CameraManager();
    void saveCameras(TypedConsoleCommand& typed);
    std::vector<Camera*> cameras_;
    Camera* active_ = nullptr;
};

} // namespace Velkor
