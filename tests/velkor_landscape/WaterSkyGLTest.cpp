// Water and sky on the GL device (Mesa's software rasteriser) through GLSL
// techniques that read the parameters the objects send: a sky dome with its
// sun over a water plane, compared with a checked-in image.
#include "GLSLEffect.h"
#include "SunObjekt.h"
#include "WaterObjekt.h"
#include "landscape_glsl.h"
#include "water_sky_support.h"
#include "../velkor_objects/gl_objects_fixture.h"

using namespace Velkor;
using namespace ObjektTest;
using namespace LandscapeTest;

namespace {

class WaterSkyOnGL : public ObjectsOnGLFixture {
protected:
    void SetUp() override {
        ObjectsOnGLFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(registerGLSLEffect(L"waterfx", {{L"Render", kSurfaceVertex, waterFragment(false)},
                                                  {L"RenderWater", kSurfaceVertex, waterFragment(false)},
                                                  {L"RenderWaterHIGH", kSurfaceVertex, waterFragment(true)}}),
                  nullptr);
        ASSERT_NE(registerGLSLEffect(L"skyglfx", {{L"Render", kSkyVertex, kSkyFragment}}), nullptr);
        camera = new TestCamera(L"glcam", eye, D3DXVECTOR3(0, 1.2f, 0));
        CameraManager::getInstance().addCamera(camera);
        camera->decRefCount();
        storeMesh(L"lake", waterPlaneGeometry(40, 16), device);
        storeMesh(L"dome", skyDomeGeometry(60, 12, 24), device);
    }
    BaseObjekt* add(const std::wstring& type, const std::wstring& effect, const std::wstring& inner) {
        return keep(createObjektFromXml(
            parseMarkup(L"<OBJEKT TYPE=\"" + type + L"\"><BASE_DATA EFFECT=\"" + effect + L"\"/>" + inner + L"</OBJEKT>"),
            nullptr));
    }
    // Every object in the order made, techniques chosen for the water quality.
    void drawScene(int waterQuality) {
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, kBackground, 1.0f, 0);
        for (auto& object : objects) {
            object->techniqueForPass(0, waterQuality);
            object->draw(*camera);
        }
    }
    const D3DXVECTOR3 eye{0, 2.5f, -12};
};

} // namespace

TEST_F(WaterSkyOnGL, SunOverWaterFollowsColourStrengthAndQuality) {
    BaseObjekt* sky = add(L"SUN", L"skyglfx", L"<MESH_DATA NAME=\"dome\"/><SUN_DATA SUN_STRENGTH=\"100\" IS_SUN=\"1\"/>");
    // Around the eye, lowered so its rim hides below the water's far edge.
    sky->setPosition(eye - D3DXVECTOR3(0, 6, 0));
    auto* water = static_cast<WaterObjekt*>(
        add(L"WATER", L"waterfx",
            L"<MESH_DATA NAME=\"lake\"/><WATER_DATA WATER_COLOR=\"0xFF104060\" FOG_COLOR_FLOAT=\"0.7 0.75 0.85 0.6\" "
            L"WAVE_TILING=\"20 20\" WAVE_HEIGHT=\"0.25 0.25\" WATER_SPEED=\"0.5 0.2\" FRESNEL_FAKTOR=\"1.0\"/>"));
    ASSERT_NE(water, nullptr);

    drawScene(3);
    EXPECT_EQ(water->getActiveTechnique(), L"RenderWaterHIGH");
    // Near water shows its own colour (0x10, 0x40, 0x60): blue over red.
    const std::array<int, 3> nearWater = pixelAt(D3DXVECTOR3(0, 0, -5));
    EXPECT_GT(nearWater[0], nearWater[2] + 30);
    // The sun's disc is brighter and yellower than the sky beside it.
    const D3DXVECTOR3 sunDirection = D3DXVECTOR3(0.3f, 0.2f, 1.0f) * (1.0f / std::sqrt(0.09f + 0.04f + 1.0f));
    const D3DXVECTOR3 sunPoint = sky->getPosition() + sunDirection * 60.0f * 0.98f;
    const std::array<int, 3> sun = pixelAt(sunPoint), besideSun = pixelAt(sunPoint + D3DXVECTOR3(-12, 0, 0));
    EXPECT_GT(sun[2], besideSun[2] + 20);
    EXPECT_GT(sun[1], besideSun[1]);
    compareWithGolden("velkor_landscape", "water_and_sky");
    std::vector<uint8_t> waves;
    ASSERT_TRUE(device->readPixels(waves));

    // The low quality draws the calm technique: other water pixels, same sky.
    drawScene(1);
    EXPECT_EQ(water->getActiveTechnique(), L"RenderWater");
    std::vector<uint8_t> calm;
    ASSERT_TRUE(device->readPixels(calm));
    EXPECT_NE(calm, waves);
    EXPECT_EQ(pixelAt(sunPoint), sun);
}
