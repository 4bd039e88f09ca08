#pragma once
// GL frames: started on the test device and compared with checked-in images
// (tests/<suite>/golden/<name>.png). Every run leaves its frame in the build
// folder (<suite>_frames), so a missing image can be looked at and checked in.

#include "Camera.h"
#include "D3DXMath.h"
#include "GoldenImage.h"
#include "ImageEncode.h"
#include "OffscreenGL.h"
#include "RenderDevice.h"
#include "gl_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace TestGL {

// Makes the device the one drawn on and clears a frame of the given size.
inline void startFrame(Velkor::platform::RenderDevice& device, int width, int height, uint32_t background) {
    TestGL::useDevice(&device, width, height);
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
    const long differing = TestSupport::differingFromGolden(pixels, width, height, golden);
    ASSERT_GE(differing, 0) << "no image " << golden << " (or another size); this run's frame is in " << folder;
    // Rasterisers may differ along edges, never in shapes.
    EXPECT_LT(differing, long(width * height / 200)) << name;
}

// The frame's pixel (B, G, R) where a world point lands through the camera.
inline std::array<int, 3> framePixelAt(Velkor::platform::RenderDevice& device, const Velkor::Camera& camera, int width,
                                       int height, const Velkor::D3DXVECTOR3& point) {
    std::vector<uint8_t> pixels;
    device.readPixels(pixels);
    if (pixels.size() < size_t(width) * height * 4) return {-1, -1, -1};
    return ObjektTest::pixelAt(pixels, width, height, camera, point);
}

} // namespace TestGL
