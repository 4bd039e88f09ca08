#pragma once
// GL frames in tests: the pixel a world point lands on, and frames against
// checked-in images (tests/<suite>/golden/<name>.png). Rasterisers may differ
// along edges, never in shapes, so the pixels that differ clearly are
// counted. Every run leaves its frame in the build folder (<suite>_frames),
// so a missing image can be looked at and checked in.

#include "Camera.h"
#include "D3DXMath.h"
#include "ImageDecode.h"
#include "ImageEncode.h"
#include "OffscreenGL.h"
#include "RenderDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TestGL {

// Pixels (B, G, R, A rows) whose colour differs from the PNG at goldenPath by
// more than tolerance in a channel; -1 when it cannot be read or has another size.
inline long differingFromGolden(const std::vector<uint8_t>& pixels, int width, int height,
                                const std::string& goldenPath, int tolerance = 24) {
    std::ifstream file(goldenPath, std::ios::binary);
    if (!file) return -1;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    Velkor::platform::DecodedImage expected;
    if (!Velkor::platform::decodeImage(bytes, expected) || expected.width != width || expected.height != height)
        return -1;
    long differing = 0;
    for (size_t i = 0; i + 3 < pixels.size() && i + 3 < expected.pixels.size(); i += 4)
        for (int channel = 0; channel < 3; ++channel)
            if (std::abs(int(pixels[i + channel]) - int(expected.pixels[i + channel])) > tolerance) {
                ++differing;
                break;
            }
    return differing;
}

inline void expectMatchesGolden(const std::vector<uint8_t>& pixels, int width, int height, const std::string& suite,
                                const std::string& name) {
    const std::string folder = std::string(CG_BINARY_DIR) + "/" + suite + "_frames";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(Velkor::platform::writePNG(folder + "/" + name + ".png", width, height, pixels));
    const std::string golden = std::string(CG_SOURCE_DIR) + "/tests/" + suite + "/golden/" + name + ".png";
    const long differing = differingFromGolden(pixels, width, height, golden);
    ASSERT_GE(differing, 0) << "no image " << golden << " (or another size); this run's frame is in " << folder;
    EXPECT_LT(differing, long(width * height / 200)) << name;
}

inline void expectMatchesGolden(Velkor::platform::RenderDevice& device, int width, int height,
                                const std::string& suite, const std::string& name) {
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(device.readPixels(pixels));
    expectMatchesGolden(pixels, width, height, suite, name);
}

// Makes the device the one drawn on and clears a frame of the given size.
inline void startFrame(Velkor::platform::RenderDevice& device, int width, int height, uint32_t background) {
    useDevice(&device, width, height);
    device.clear(Velkor::platform::CLEAR_TARGET | Velkor::platform::CLEAR_ZBUFFER, background, 1.0f, 0);
}

// Blue, green, red of the pixel under the point (pixels as readPixels gives
// them); outside when the point lands outside the frame.
inline std::array<int, 3> pixelAt(const std::vector<uint8_t>& pixels, int width, int height,
                                  const Velkor::Camera& camera, const Velkor::D3DXVECTOR3& point,
                                  std::array<int, 3> outside = {-1, -1, -1}) {
    Velkor::D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &camera.getView(), &camera.getProjection());
    Velkor::D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &viewProjection);
    const int x = static_cast<int>((clip.x + 1) * 0.5f * width);
    const int y = static_cast<int>((1 - clip.y) * 0.5f * height);
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.size() < size_t(width) * height * 4) return outside;
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

// The same on the frame the device shows now.
inline std::array<int, 3> framePixelAt(Velkor::platform::RenderDevice& device, const Velkor::Camera& camera, int width,
                                       int height, const Velkor::D3DXVECTOR3& point) {
    std::vector<uint8_t> pixels;
    device.readPixels(pixels);
    return pixelAt(pixels, width, height, camera, point);
}

} // namespace TestGL
