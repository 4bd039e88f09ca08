// Mesh objects on the GL device (Mesa's software rasteriser): a box, a
// sphere and a plane, and the skinned tube straight and bent, each frame
// compared with a checked-in image. The device's geometry program draws
// them in its untinted colour over a grey background; a GLSL "Render"
// technique shades them from the parameters the objects and their light set.
#include "AnimatedMeshObjekt.h"
#include "DisplayDevice.h"
#include "EngineDisplay.h"
#include "EngineManagers.h"
#include "GLSLEffect.h"
#include "GLSLStages.h"
#include "MeshObjekt.h"
#include "ObjektManager.h"
#include "gl_objects_fixture.h"

#include <array>
#include <cstdio>
#include <string>

using namespace Velkor;
using namespace ObjektTest;

namespace {

class ObjectsOnGL : public ObjectsOnGLFixture {
protected:
    void SetUp() override {
        ObjectsOnGLFixture::SetUp();
        if (HasFatalFailure()) return;
        effect = new Effect(L"objfx", std::make_unique<RecordingEffectProgram>(
                                          std::vector<std::wstring>{L"Render"}, effectParameters()));
        EffectManager::instance().addEffect(effect);
        effect->decRefCount();
        camera = new TestCamera(L"glcam", D3DXVECTOR3(0, 1, -7), D3DXVECTOR3(0, 0, 0));
        CameraManager::getInstance().addCamera(camera);
        camera->decRefCount();
    }

    BaseObjekt* add(const std::wstring& type, const std::wstring& name, const std::wstring& inner,
                    const D3DXVECTOR3& position, const D3DXVECTOR3& yawPitchRoll = {0, 0, 0},
                    const std::wstring& effectName = L"objfx") {
        const XMLNode element = parseMarkup(L"<OBJEKT NAME=\"" + name + L"\" TYPE=\"" + type +
                                            L"\"><BASE_DATA EFFECT=\"" + effectName + L"\"/>" + inner + L"</OBJEKT>");
        BaseObjekt* object = keep(createObjektFromXml(element, nullptr));
        if (!object) return nullptr;
        object->setPosition(position);
        object->setRotationYawPitchRoll(yawPitchRoll);
        return object;
    }

    void compareWithGolden(const std::string& name) { ObjectsOnGLFixture::compareWithGolden("velkor_objects", name); }
    bool drawnAt(const D3DXVECTOR3& point) { return pixelAt(point) != std::array<int, 3>{0x80, 0x80, 0x80}; }

    Effect* effect = nullptr;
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

    device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, kBackground, 1.0f, 0);
    tube->getController()->setTrackPosition(0, kBendPeriod / 2);
    tube->draw(*camera);
    EXPECT_TRUE(drawnAt(D3DXVECTOR3(-1.2f, 0.5f, 0))); // the bent tip points to -x
    compareWithGolden("tube_bent");
}

// Lit by the direction it is given, in the material colour times the mask.
const std::string kShadedVertex = TestGLSL::kMeshVertexInputs + R"(
uniform mat4 g_WorldTransposeInv;
out vec3 worldNormal;
void main() {
    gl_Position = g_WorldViewProjection * vec4(position, 1.0);
    worldNormal = (g_WorldTransposeInv * vec4(normal, 0.0)).xyz;
}
)";

const std::string kShadedFragment = TestGLSL::kVersion + R"(
in vec3 worldNormal;
uniform vec4 g_materialcolor;
uniform vec4 g_MaskColor;
uniform vec3 g_LightDir;
uniform vec4 g_LightDiffuse;
uniform vec4 g_LightAmbient;
out vec4 result;
void main() {
    float lit = max(dot(normalize(worldNormal), -normalize(g_LightDir)), 0.0);
    vec3 light = g_LightAmbient.rgb + g_LightDiffuse.rgb * lit;
    result = vec4(g_materialcolor.rgb * g_MaskColor.rgb * light, 1.0);
}
)";

TEST_F(ObjectsOnGL, ShadingFollowsLightDirectionMaterialAndMaskColour) {
    ASSERT_NE(registerGLSLEffect(L"shadedfx", {{L"Render", kShadedVertex, kShadedFragment}}), nullptr);
    storeMesh(L"ball", sphereGeometry(0.9f, 16, 24), device);
    storeMesh(L"box", boxGeometry(), device);
    const D3DXVECTOR3 leftAt(-2.2f, 0.5f, 0), rightAt(2.2f, 0.5f, 0), boxAt(0, 0.5f, 0);
    BaseObjekt* left = add(L"MESH", L"left", L"<MESH_DATA NAME=\"ball\"/>", leftAt, {0, 0, 0}, L"shadedfx");
    BaseObjekt* right = add(L"MESH", L"right", L"<MESH_DATA NAME=\"ball\"/>", rightAt, {0, 0, 0}, L"shadedfx");
    BaseObjekt* box = add(L"MESH", L"box", L"<MESH_DATA NAME=\"box\"/>", boxAt, {35, 25, 0}, L"shadedfx");
    box->setScale(D3DXVECTOR3(1.4f, 1.4f, 1.4f));
    // Mask colours are not clamped: 3 lifts the material's 0.3 blue to 0.9.
    right->setMaskColor(D3DXVECTOR4(0.3f, 1, 3, 1));
    const D3DXVECTOR4 white(1, 1, 1, 1), ambient(0.2f, 0.2f, 0.2f, 1);
    // The left ball is lit from the left, the right one from the right, the box from the front.
    const D3DXVECTOR3 towardsRight(1, 0, 0), towardsLeft(-1, 0, 0), intoScreen(0.3f, -0.4f, 1);
    for (auto [object, direction] : {std::pair{left, &towardsRight}, std::pair{right, &towardsLeft},
                                     std::pair{box, &intoScreen}}) {
        object->techniqueForPass(0, 0);
        object->applyLightParams(direction, &white, &ambient);
        object->draw(*camera);
    }
    // Sides facing the light are bright, the others only ambient.
    const D3DXVECTOR3 side(0.75f, 0, 0);
    const std::array<int, 3> leftLit = pixelAt(leftAt - side), leftDark = pixelAt(leftAt + side);
    EXPECT_GT(leftLit[2], 150);
    EXPECT_LT(leftDark[2], 70);
    const std::array<int, 3> rightLit = pixelAt(rightAt + side), rightDark = pixelAt(rightAt - side);
    EXPECT_GT(rightLit[0], 150);
    EXPECT_LT(rightDark[0], 70);
    // The material (1, 0.3, 0.3) shows red on the left; the mask turns the right one blue.
    EXPECT_GT(leftLit[2], 2 * leftLit[0]);
    EXPECT_GT(rightLit[0], 2 * rightLit[2]);
    // The box's two materials both show.
    std::vector<uint8_t> pixels;
    device->readPixels(pixels);
    bool reddish = false, greenish = false;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const int blue = pixels[i], green = pixels[i + 1], red = pixels[i + 2];
        reddish |= red > 2 * green && red > 2 * blue && red > 100;
        greenish |= green > 2 * red && green > 2 * blue && green > 100;
    }
    EXPECT_TRUE(reddish);
    EXPECT_TRUE(greenish);
    compareWithGolden("shaded_lights_and_masks");
}

namespace {

// Whether a pixel of the colour (B, G, R) lies within two pixels of where the point lands.
bool colourNear(const std::vector<uint8_t>& pixels, const Camera& camera, const D3DXVECTOR3& point,
                const std::array<int, 3>& colour) {
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &camera.getViewProjection());
    const int x = static_cast<int>((clip.x + 1) * 0.5f * ObjectsOnGL::kWidth);
    const int y = static_cast<int>((1 - clip.y) * 0.5f * ObjectsOnGL::kHeight);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= ObjectsOnGL::kWidth || py >= ObjectsOnGL::kHeight) continue;
            const uint8_t* p = &pixels[(static_cast<size_t>(py) * ObjectsOnGL::kWidth + px) * 4];
            if (std::array<int, 3>{p[0], p[1], p[2]} == colour) return true;
        }
    return false;
}

} // namespace

// The debug box of an object, solid and as an outline, lands where the active
// camera sees the object's world box, in its own colour over whatever the
// last effect drew.
TEST_F(ObjectsOnGL, DebugBoxSitsOnTheWorldBoxInItsOwnColour) {
    TestGL::startEngineDisplay();
    ASSERT_TRUE(D3DInterface::instance().isDeviceReady());
    ObjektManager& manager = *VelkorEngine::instance().getObjektManager();
    manager.createDeviceBuffers();
    ASSERT_TRUE(manager.buffersReady());
    EXPECT_EQ(typeLine(L"CAM_setActiveCamera glcam"), L"Camera ist Aktiv!");

    ASSERT_NE(registerGLSLEffect(L"shadedfx", {{L"Render", kShadedVertex, kShadedFragment}}), nullptr);
    storeMesh(L"box", boxGeometry(1.0f), device);
    const D3DXVECTOR3 solidAt(-2, 0, 0), outlineAt(2, 0, 0);
    std::vector<BaseObjekt*> boxes;
    for (const auto& [name, at] : {std::pair{L"solid", solidAt}, std::pair{L"outline", outlineAt}}) {
        const XMLNode element = parseMarkup(std::wstring(L"<OBJEKT NAME=\"") + name +
                                            L"\" TYPE=\"MESH\"><BASE_DATA EFFECT=\"shadedfx\"/>"
                                            L"<MESH_DATA NAME=\"box\"/></OBJEKT>");
        BaseObjekt* object = keep(createObjektFromXml(element, &manager));
        ASSERT_NE(object, nullptr);
        object->setPosition(at);
        object->techniqueForPass(0, 0);
        object->getWorldBox();
        boxes.push_back(object);
    }
    // The last draw before the boxes goes through a shader program.
    BaseObjekt* lit = add(L"MESH", L"lit", L"<MESH_DATA NAME=\"box\"/>", D3DXVECTOR3(0, -2.5f, 0), {0, 0, 0},
                          L"shadedfx");
    lit->techniqueForPass(0, 0);
    lit->draw(*camera);
    boxes[0]->submitBounds(0xFFFF0000u, true);
    boxes[1]->submitBounds(0xFF00FF00u, false);

    std::vector<uint8_t> pixels;
    ASSERT_TRUE(device->readPixels(pixels));
    const std::array<int, 3> red{0, 0, 255}, green{0, 255, 0}, grey{0x80, 0x80, 0x80};
    EXPECT_EQ(pixelAt(solidAt), red);
    EXPECT_EQ(pixelAt(solidAt + D3DXVECTOR3(0.9f, 0.9f, -1)), red);
    // The outline has its edges and nothing inside.
    EXPECT_EQ(pixelAt(outlineAt), grey);
    EXPECT_TRUE(colourNear(pixels, *camera, outlineAt + D3DXVECTOR3(0, 1, -1), green));
    EXPECT_TRUE(colourNear(pixels, *camera, outlineAt + D3DXVECTOR3(-1, 0, -1), green));
    EXPECT_TRUE(colourNear(pixels, *camera, outlineAt + D3DXVECTOR3(1, 1, 0), green));
    // Away from both boxes the frame stays as it was.
    EXPECT_EQ(pixelAt(D3DXVECTOR3(0, 0, 0)), grey);
    EXPECT_EQ(pixelAt(D3DXVECTOR3(0, 2.5f, 0)), grey);

    D3DInterface::instance().getDisplay().releaseDevice();
    EXPECT_FALSE(manager.buffersReady());
}
