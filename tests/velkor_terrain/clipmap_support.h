#pragma once
// What the clipmap tests share: a camera looking straight down from a point.

#include "Camera.h"

namespace ClipmapTest {

class TopDownCamera : public Velkor::Camera {
public:
    explicit TopDownCamera(const Velkor::D3DXVECTOR3& eye) : Camera(L"clipcam") { moveTo(eye); }
    Velkor::D3DXVECTOR3* getPosition(Velkor::D3DXVECTOR3* out) const override {
        *out = eye_;
        return out;
    }
    Velkor::D3DXMATRIX* getCameraMatrix(Velkor::D3DXMATRIX* out) const override {
        *out = getInverseView();
        return out;
    }
    void setEyePosition(const Velkor::D3DXVECTOR3& eye) override { moveTo(eye); }
    Velkor::D3DXVECTOR3* getEyePosition(Velkor::D3DXVECTOR3* out) const override { return getPosition(out); }
    // North (+z) is up on the screen.
    void moveTo(const Velkor::D3DXVECTOR3& eye) {
        eye_ = eye;
        const Velkor::D3DXVECTOR3 at(eye.x, 0, eye.z), up(0, 0, 1);
        Velkor::D3DXMATRIX view, projection;
        Velkor::D3DXMatrixLookAtLH(&view, &eye_, &at, &up);
        Velkor::D3DXMatrixPerspectiveFovLH(&projection, 1.2f, 1.0f, 1.0f, 5000.0f);
        setMatrices(view, projection);
    }

private:
    Velkor::D3DXVECTOR3 eye_;
};

} // namespace ClipmapTest
