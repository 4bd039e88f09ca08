// Mesh objects on the GL device (Mesa's software rasteriser): a box, a
// sphere and a plane, and the skinned tube straight and bent, each frame
// compared with a checked-in image. The device's geometry program draws
// them in its untinted colour over a grey background.
#include "AnimatedMeshObjekt.h"
#include "GoldenImage.h"
#include "ImageEncode.h"
#include "MeshObjekt.h"
#include "OffscreenGL.h"
#include "mesh_objekt_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Velkor;
using namespace ObjektTest;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kBackground = 0xFF808080u;

class ObjectsOnGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestGL::openOffscreenGL("objects", kWidth, kHeight, window, device); }
    void SetUp() override {
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(device, nullptr);
        Logger::instance().setQuiet(true);
        platform::setRenderDevice(device);
        device->reset(kWidth, kHeight, false);
        device->setState(platform::DrawState());
        device->clear(platform::CLEAR_TARGET, kBackground, 1.0f, 0);
        effect = new Effect(L"objfx", std::make_unique<RecordingEffectProgram>(
                                          std::vector<std::wstring>{L"Render"}, effectParameters()));
        EffectManager::instance().addEffect(effect);
        effect->decRefCount();
        camera = new TestCamera(L"glcam", D3DXVECTOR3(0, 1, -7), D3DXVECTOR3(0, 0, 0));
        CameraManager::getInstance().addCamera(camera);
        camera->decRefCount();
    }
    void TearDown() override {
        objects.clear();
        meshDataStore().clear();
        CameraManager::getInstance().clear();
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
        Logger::instance().setQuiet(false);
    }

    BaseObjekt* add(const std::wstring& type, const std::wstring& name, const std::wstring& inner,
                    const D3DXVECTOR3& position, const D3DXVECTOR3& yawPitchRoll = {0, 0, 0}) {
        const XMLNode element = parseMarkup(L"<OBJEKT NAME=\"" + name + L"\" TYPE=\"" + type +
                                            L"\"><BASE_DATA EFFECT=\"objfx\"/>" + inner + L"</OBJEKT>");
        BaseObjekt* object = createObjektFromXml(element, nullptr);
        EXPECT_NE(object, nullptr);
        object->setPosition(position);
        object->setRotationYawPitchRoll(yawPitchRoll);
        objects.emplace_back(object);
        return object;
    }

    // Frame against the checked-in image; every run leaves its frame in the
    // build folder, so a missing image can be looked at and checked in.
    void compareWithGolden(const std::string& name) {
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(device->readPixels(pixels));
        const std::string folder = std::string(CG_BINARY_DIR) + "/velkor_objects_frames";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(platform::writePNG(folder + "/" + name + ".png", kWidth, kHeight, pixels));
        const std::string golden = std::string(CG_SOURCE_DIR) + "/tests/velkor_objects/golden/" + name + ".png";
        const long differing = TestSupport::differingFromGolden(pixels, kWidth, kHeight, golden);
        ASSERT_GE(differing, 0) << "no image " << golden << "; this run's frame is in " << folder;
        EXPECT_LT(differing, long(kWidth * kHeight / 200)) << name;
    }

    bool drawnAt(const D3DXVECTOR3& point) {
        std::vector<uint8_t> pixels;
        device->readPixels(pixels);
        D3DXMATRIX viewProjection;
        D3DXMatrixMultiply(&viewProjection, &camera->getView(), &camera->getProjection());
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &point, &viewProjection);
        const int x = static_cast<int>((clip.x + 1) * 0.5f * kWidth);
        const int y = static_cast<int>((1 - clip.y) * 0.5f * kHeight);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        return p[0] != 0x80 || p[1] != 0x80 || p[2] != 0x80;
    }

    struct Released {
        void operator()(BaseObjekt* object) const { object->decRefCount(); }
    };
    std::vector<std::unique_ptr<BaseObjekt, Released>> objects;
    Effect* effect = nullptr;
    TestCamera* camera = nullptr;
    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
};

} // namespace

TEST_F(ObjectsOnGL, BoxSphereAndPlane) {
    storeMesh(L"box", boxGeometry(), device);
    storeMesh(L"ball", sphereGeometry(0.9f, 12, 18), device);
    storeMesh(L"floor", planeGeometry(1.2f), device);
    const D3DXVECTOR3 boxAt(-2.2f, 1, 0), ballAt(2.2f, 1, 0), floorAt(0, -1.2f, 0);
    add(L"MESH", L"box", L"<MESH_DATA NAME=\"box\"/>", boxAt, {30, 20, 0})->setScale(D3DXVECTOR3(1.5f, 1.5f, 1.5f));
    add(L"MESH", L"ball", L"<MESH_DATA NAME=\"ball\"/>", ballAt);
    add(L"MESH", L"floor", L"<MESH_DATA NAME=\"floor\"/>", floorAt, {0, -60, 0});
    for (auto& object : objects) object->draw(*camera);
    for (const D3DXVECTOR3& centre : {boxAt, ballAt, floorAt}) EXPECT_TRUE(drawnAt(centre));
    EXPECT_FALSE(drawnAt(D3DXVECTOR3(0, 2.5f, 0)));
    compareWithGolden("box_sphere_plane");
}

TEST_F(ObjectsOnGL, TubeStraightAndBent) {
    storeTube(L"tube");
    auto* tube = static_cast<AnimatedMeshObjekt*>(
        add(L"ANI_MESH", L"tube", L"<ANIMESH_DATA NAME=\"tube\"/>", D3DXVECTOR3(0, -1, 0)));
    tube->setScale(D3DXVECTOR3(1.5f, 1.5f, 1.5f));
    tube->draw(*camera);
    compareWithGolden("tube_straight");

    device->clear(platform::CLEAR_TARGET, kBackground, 1.0f, 0);
    tube->getController()->setTrackPosition(0, kBendPeriod / 2);
    tube->draw(*camera);
    EXPECT_TRUE(drawnAt(D3DXVECTOR3(-1.2f, 0.5f, 0))); // the bent tip points to -x
    compareWithGolden("tube_bent");
}
