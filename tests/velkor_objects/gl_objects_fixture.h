#pragma once
// Objects drawn on the GL device (Mesa's software rasteriser) for pixel
// tests: one offscreen window for the run, a cleared frame per test, and the
// objects, meshes, cameras and effects a test made gone after it.

#include "OffscreenGL.h"
#include "GoldenImage.h"
#include "mesh_objekt_fixture.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ObjektTest {

class ObjectsOnGLFixture : public ::testing::Test {
public:
    static constexpr int kWidth = 640, kHeight = 480;
    static constexpr uint32_t kBackground = 0xFF808080u;

protected:
    static void SetUpTestSuite() {
        if (!window) TestGL::openOffscreenGL("objects", kWidth, kHeight, window, device);
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(device, nullptr);
        Logger::instance().setQuiet(true);
        TestGL::startFrame(*device, kWidth, kHeight, kBackground);
    }
    void TearDown() override {
        objects.clear();
        meshDataStore().clear();
        CameraManager::getInstance().clear();
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
        Logger::instance().setQuiet(false);
    }

    // Holds the reference of an object the test made until the test ends.
    BaseObjekt* keep(BaseObjekt* object) {
        EXPECT_NE(object, nullptr);
        if (object) objects.emplace_back(object);
        return object;
    }
    void compareWithGolden(const std::string& suite, const std::string& name) {
        TestGL::expectMatchesGolden(*device, kWidth, kHeight, suite, name);
    }
    // The frame's pixel (B, G, R) where a world point lands through the test camera.
    std::array<int, 3> pixelAt(const D3DXVECTOR3& point) {
        return TestGL::framePixelAt(*device, *camera, kWidth, kHeight, point);
    }

    std::vector<Held<BaseObjekt>> objects;
    TestCamera* camera = nullptr;
    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
};

} // namespace ObjektTest
