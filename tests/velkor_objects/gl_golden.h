#pragma once
// GL frames: started on the test device and compared with checked-in images
// (tests/<suite>/golden/<name>.png). Every run leaves its frame in the build
// folder (<suite>_frames), so a missing image can be looked at and checked in.

#include "Camera.h"
#include "D3DXMath.h"
#include "ImageDecode.h"
#include "ImageEncode.h"
#include "RenderDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestGL {

// Makes the device the one drawn on and clears a frame of the given size.
inline void startFrame(Velkor::platform::RenderDevice& device, int width, int height, uint32_t background) {
    Velkor::platform::setRenderDevice(&device);
    device.reset(width, height, false);
    device.setState(Velkor::platform::DrawState());
    device.clear(Velkor::platform::CLEAR_TARGET | Velkor::platform::CLEAR_ZBUFFER, background, 1.0f, 0);
}

inline void expectMatchesGolden(Velkor::platform::RenderDevice& device, int width, int height,
                                const std::string& suite, const std::string& name) {
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(device.readPixels(pixels));
    const std::string folder = std::string(CG_BINARY_DIR) + "/" + suite + "_frames";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(Velkor::platform::writePNG(folder + "/" + name + ".png", width, height, pixels));
    const std::string golden = std::string(CG_SOURCE_DIR) + "/tests/" + suite + "/golden/" + name + ".png";
    std::ifstream file(golden, std::ios::binary);
    ASSERT_TRUE(file) << "no image " << golden << "; this run's frame is in " << folder;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    Velkor::platform::DecodedImage expected;
    ASSERT_TRUE(Velkor::platform::decodeImage(bytes, expected));
    ASSERT_EQ(expected.width, width);
    ASSERT_EQ(expected.height, height);
    size_t differing = 0;
    for (size_t i = 0; i + 3 < pixels.size() && i + 3 < expected.pixels.size(); i += 4)
        for (int channel = 0; channel < 3; ++channel)
            if (std::abs(int(pixels[i + channel]) - int(expected.pixels[i + channel])) > 24) {
                ++differing;
                break;
            }
    // Rasterisers may differ along edges, never in shapes.
    EXPECT_LT(differing, size_t(width * height / 200)) << name;
}

// The frame's pixel (B, G, R) where a world point lands through the camera.
inline std::array<int, 3> framePixelAt(Velkor::platform::RenderDevice& device, const Velkor::Camera& camera, int width,
                                       int height, const Velkor::D3DXVECTOR3& point) {
    std::vector<uint8_t> pixels;
    device.readPixels(pixels);
    Velkor::D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &camera.getView(), &camera.getProjection());
    Velkor::D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &viewProjection);
    const int x = static_cast<int>((clip.x + 1) * 0.5f * width);
    const int y = static_cast<int>((1 - clip.y) * 0.5f * height);
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.size() < size_t(width) * height * 4) return {-1, -1, -1};
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

} // namespace TestGL
