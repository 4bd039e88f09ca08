#pragma once
// The pixel a world point lands on in a frame read back from the GL device.

#include "Camera.h"
#include "D3DXMath.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ObjektTest {

// Blue, green, red of the pixel under the point (pixels as readPixels gives
// them); -1s when the point lands outside the frame.
inline std::array<int, 3> pixelAt(const std::vector<uint8_t>& pixels, int width, int height,
                                  const Velkor::Camera& camera, const Velkor::D3DXVECTOR3& point) {
    Velkor::D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &camera.getView(), &camera.getProjection());
    Velkor::D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &viewProjection);
    const int x = static_cast<int>((clip.x + 1) * 0.5f * width);
    const int y = static_cast<int>((1 - clip.y) * 0.5f * height);
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

} // namespace ObjektTest
