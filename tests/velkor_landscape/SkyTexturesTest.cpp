// Sky objects with textures from a texture list: the engine started on the
// recording device (fake display and windows) so the texture manager answers,
// the sky and cloud cubes drawn by the build's datagen script.
#include "Files.h"
#include "SunObjekt.h"
#include "TextureManager.h"
#include "water_sky_support.h"
#include "../velkor_scene/render_fixture.h"

using namespace Velkor;
using namespace ObjektTest;
using namespace LandscapeTest;

namespace {

// Builds sky objects from markup and draws them through a recording effect, so a test can read
// which textures were sent. The effect and camera pointers are borrowed from their managers and
// end with TearDown.
class SkyTextures : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns only from there, so without this check
        // the code below would go on with an engine that did not start.
        if (HasFatalFailure()) return;
        device = recording();
        GOBRegistry::instance().reset();
        // The folder has to be known before the texture list is loaded, since the list gives bare
        // file names. The empty wide literal in front turns the macro's string into a wide one.
        GOBRegistry::instance().addSearchFolder(L"" VELKOR_SKY_FOLDER);
        TextureManager& textures = GraphicsSystem::instance().textures();
        // TearDown does not empty the texture manager, so the cubes may still be there from an
        // earlier test. Both come from one list, so looking for the sky cube answers for the two
        // of them.
        if (!textures.findTextureCube(L"sky"))
            textures.loadTextureList(parseMarkup(L"<TEXTUREN><TEXTURCUBE NAME=\"sky\"><FILE FILENAME=\"sky_cube.png\"/>"
                                                 L"</TEXTURCUBE><TEXTURCUBE NAME=\"clouds\"><FILE "
                                                 L"FILENAME=\"clouds_cube.png\"/></TEXTURCUBE></TEXTUREN>"));
        effect = new Effect(L"skyfx", std::make_unique<RecordingEffectProgram>(std::vector<std::wstring>{L"Render"},
                                                                               surfaceParameters()));
        EffectManager::instance().addEffect(effect);
        // Gives up the creator's reference once the manager holds the effect; the pointer stays
        // usable until the manager is cleared. The camera below is handled the same way.
        effect->decRefCount();
        camera = new TestCamera(L"skycam", D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 1, 5));
        CameraManager::getInstance().addCamera(camera);
        camera->decRefCount();
        storeMesh(L"dome", skyDomeGeometry(50, 6, 12), device);
    }
    void TearDown() override {
        meshDataStore().clear();
        CameraManager::getInstance().clear();
        EffectManager::instance().clear();
        GOBRegistry::instance().reset();
        RenderFixture::TearDown();
    }
    // The unchecked cast is correct because SetUp creates the effect with exactly this program
    // type.
    RecordingEffectProgram& program() { return *static_cast<RecordingEffectProgram*>(effect->program()); }

    // The inner markup is pasted in as it stands and must be well formed. Both the effect name and
    // the mesh name refer to what SetUp registered. The tests put the result into held, which
    // releases it.
    BaseObjekt* sky(const std::wstring& type, const std::wstring& inner) {
        return createObjektFromXml(parseMarkup(L"<OBJEKT NAME=\"sky\" TYPE=\"" + type +
                                               L"\"><BASE_DATA EFFECT=\"skyfx\"/><MESH_DATA NAME=\"dome\"/>" + inner +
                                               L"</OBJEKT>"),
                                   nullptr);
    }
    // Clears the program's log first, so lastSetLine reports what this draw sent and not what an
    // earlier object did.
    void draw(BaseObjekt& object) {
        program().log.clear();
        object.draw(*camera);
    }

    platform::RecordingDevice* device = nullptr;
    Effect* effect = nullptr;
    TestCamera* camera = nullptr;
};

} // namespace

TEST_F(SkyTextures, CloudCubeIsHeldAndSentAndTheSkyCubeOnlySkippedWhileTheSkyDraws) {
    TextureCube* skyCube = GraphicsSystem::instance().textures().findTextureCube(L"sky");
    TextureCube* cloudCube = GraphicsSystem::instance().textures().findTextureCube(L"clouds");
    ASSERT_NE(skyCube, nullptr);
    ASSERT_NE(cloudCube, nullptr);
    EXPECT_EQ(cloudCube->size, 64u);
    // Counts are compared with this starting value, not with fixed numbers, because others already
    // hold references to the cube.
    const int cloudReferences = cloudCube->getRefCount();

    auto clouds = held<SunObjekt>(sky(L"SUN", L"<SUN_DATA IS_CLOUD=\"1\" CLOUD_TEXTURE=\"clouds\"/>"
                                              L"<TEXTURES TEX_SKY=\"sky\"/>"));
    ASSERT_TRUE(clouds);
    EXPECT_EQ(clouds->getCloudTexture(), cloudCube);
    EXPECT_EQ(clouds->getSkyCube(), skyCube);
    EXPECT_EQ(cloudCube->getRefCount(), cloudReferences + 1);
    {
        // The clone takes a reference of its own and gives it back when the inner block ends,
        // which is why the count goes up to +2 and returns to +1.
        auto copy = held<SunObjekt>(clouds->clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(cloudCube->getRefCount(), cloudReferences + 2);
    }
    EXPECT_EQ(cloudCube->getRefCount(), cloudReferences + 1);

    draw(*clouds);
    const std::wstring cloudLine = lastSetLine(program(), L"g_Clouds");
    // Both checks are needed: lastSetLine gives an empty string when nothing was set, and an empty
    // string would also pass the comparison with "Set g_Clouds 0".
    EXPECT_FALSE(cloudLine.empty());
    EXPECT_NE(cloudLine, L"Set g_Clouds 0"); // the cube's device texture
    EXPECT_TRUE(lastSetLine(program(), L"g_CubeMap").empty());
    EXPECT_GT(std::count_if(device->log.begin(), device->log.end(),
                            [](const std::wstring& line) {
                                // A refused draw starts with the same words, so it has to be
                                // excluded by its whole text.
                                return line.rfind(L"draw indexed ", 0) == 0 && line != L"draw indexed refused";
                            }),
              0);
    // The object keeps its sky cube: saved, and there for the next draw.
    EXPECT_EQ(clouds->getSkyCube(), skyCube);
    XMLNode element(L"OBJEKT");
    clouds->writeToXml(element);
    ASSERT_NE(element.findChild(L"TEXTURES"), nullptr);
    ASSERT_NE(element.findChild(L"TEXTURES")->findAttribute(L"TEX_SKY"), nullptr);
    EXPECT_EQ(element.findChild(L"TEXTURES")->findAttribute(L"TEX_SKY")->getValue(), L"sky");
    EXPECT_EQ(element.findChild(L"SUN_DATA")->findAttribute(L"CLOUD_TEXTURE")->getValue(), L"clouds");

    // A mesh object with the same cube does send it.
    auto dome = held<MeshObjekt>(sky(L"MESH", L"<TEXTURES TEX_SKY=\"sky\"/>"));
    ASSERT_TRUE(dome);
    // The log is cleared again here, so the g_CubeMap line can come only from the dome.
    draw(*dome);
    const std::wstring cubeLine = lastSetLine(program(), L"g_CubeMap");
    EXPECT_FALSE(cubeLine.empty());
    EXPECT_NE(cubeLine, L"Set g_CubeMap 0");

    // Releasing the object must bring the count back to its starting value; a higher one would
    // mean that drawing or saving had kept a reference.
    clouds.reset();
    EXPECT_EQ(cloudCube->getRefCount(), cloudReferences);
}
