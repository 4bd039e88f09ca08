// Water and sky on the GL device (Mesa's software rasteriser) through GLSL
// techniques that read the parameters the objects send: a sky dome with its
// sun over a water plane, compared with a checked-in image.
#include "GLSLEffect.h"
#include "SunObjekt.h"
#include "WaterObjekt.h"
#include "water_sky_support.h"
#include "../velkor_objects/gl_objects_fixture.h"

using namespace Velkor;
using namespace ObjektTest;
using namespace LandscapeTest;

namespace {

const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 3) in vec2 texcoord;
uniform mat4 g_World;
uniform mat4 g_WorldViewProjection;
out vec3 worldPosition;
out vec2 uv;
void main() {
    worldPosition = (g_World * vec4(position, 1.0)).xyz;
    uv = texcoord;
    gl_Position = g_WorldViewProjection * vec4(position, 1.0);
}
)";

// Water colour turning to the sky's at grazing angles (Fresnel), then to the
// fog colour with distance; the high technique adds moving waves.
const char* kWaterFragment = R"(#version 330 core
in vec3 worldPosition;
in vec2 uv;
uniform mat4 g_ViewInv;
uniform vec4 g_WaterColor;
uniform vec4 g_WaterFogColor;
uniform float g_FresnelFaktor;
uniform float g_time;
uniform vec2 g_tiling_wave;
uniform vec2 g_height_wave;
uniform vec2 g_geschwindigkeit;
out vec4 result;
void main() {
    vec2 phase = (uv * g_tiling_wave + g_geschwindigkeit * g_time) * 6.2831853;
    float wave = WAVES * 0.5 * (sin(phase.x + 0.7 * sin(phase.y)) + sin(1.3 * phase.y + 0.4 * phase.x));
    vec3 normal = normalize(vec3(g_height_wave.x * wave, 1.0, g_height_wave.y * wave));
    vec3 eye = g_ViewInv[3].xyz;
    vec3 toEye = normalize(eye - worldPosition);
    float fresnel = clamp(pow(1.0 - max(dot(normal, toEye), 0.0), 5.0) * g_FresnelFaktor, 0.0, 1.0);
    vec3 colour = mix(g_WaterColor.rgb, vec3(0.78, 0.86, 0.94), fresnel);
    float fog = clamp(length(eye - worldPosition) / 40.0, 0.0, 1.0) * g_WaterFogColor.a;
    result = vec4(mix(colour, g_WaterFogColor.rgb, fog), 1.0);
}
)";

const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 g_WorldViewProjection;
out vec3 direction;
void main() {
    direction = position;
    gl_Position = g_WorldViewProjection * vec4(position, 1.0);
}
)";

// Horizon to zenith, and the sun's disc as bright as its strength.
const char* kSkyFragment = R"(#version 330 core
in vec3 direction;
uniform float g_SunStrength;
uniform int g_Type;
out vec4 result;
void main() {
    vec3 look = normalize(direction);
    vec3 sky = mix(vec3(0.78, 0.86, 0.94), vec3(0.16, 0.35, 0.71), sqrt(max(look.y, 0.0)));
    vec3 sunDirection = normalize(vec3(0.3, 0.2, 1.0));
    float sun = g_Type == 0 ? pow(max(dot(look, sunDirection), 0.0), 1500.0) * g_SunStrength / 100.0 : 0.0;
    result = vec4(sky + vec3(1.0, 0.85, 0.5) * sun, 1.0);
}
)";

std::string waterFragment(bool waves) {
    std::string source = kWaterFragment;
    const std::string marker = "WAVES";
    source.replace(source.find(marker), marker.size(), waves ? "1.0" : "0.0");
    return source;
}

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
