#pragma once
// A camera for engine tests: placed at an eye looking at a point, with a
// perspective of 45 degrees; the eye can move without a new view.

#include "Camera.h"

#include <cmath>

namespace TestSupport {

class EyeCamera : public Velkor::Camera {
public:
    EyeCamera(const std::wstring& name, const Velkor::D3DXVECTOR3& eye, const Velkor::D3DXVECTOR3& at,
              float aspect = 640.0f / 480.0f, float farPlane = 100.0f)
        : Velkor::Camera(name), farPlane_(farPlane) {
        look(eye, at, aspect);
    }
    // Straight down the up vector points along +z.
    void look(const Velkor::D3DXVECTOR3& eye, const Velkor::D3DXVECTOR3& at, float aspect = 640.0f / 480.0f) {
        eye_ = eye;
        const bool down = std::fabs(eye.x - at.x) + std::fabs(eye.z - at.z) < 1e-3f;
        const Velkor::D3DXVECTOR3 up = down ? Velkor::D3DXVECTOR3(0, 0, 1) : Velkor::D3DXVECTOR3(0, 1, 0);
        Velkor::D3DXMATRIX view, projection;
        Velkor::D3DXMatrixLookAtLH(&view, &eye_, &at, &up);
        Velkor::D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, aspect, 0.5f, farPlane_);
        setMatrices(view, projection);
    }
    Velkor::D3DXVECTOR3* getPosition(Velkor::D3DXVECTOR3* out) const override {
        *out = eye_;
        return out;
    }
    // The camera's placement in the world: the inverse of its view.
    Velkor::D3DXMATRIX* getCameraMatrix(Velkor::D3DXMATRIX* out) const override {
        *out = getInverseView();
        return out;
    }
    void setEyePosition(const Velkor::D3DXVECTOR3& eye) override { eye_ = eye; }
    Velkor::D3DXVECTOR3* getEyePosition(Velkor::D3DXVECTOR3* out) const override { return getPosition(out); }

private:
    Velkor::D3DXVECTOR3 eye_;
    float farPlane_;
};

} // namespace TestSupport
