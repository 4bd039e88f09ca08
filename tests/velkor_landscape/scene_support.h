#pragma once
// The whole landscape scene: the object file "scene.xml" next to this header
// and what it names without holding: meshes built in code, the fir texture,
// the spline of the rock row, a technique per effect name (GLSL on the GL
// device, recording programs otherwise), the test camera and one frame.

#include "landscape_glsl.h"
#include "water_sky_meshes.h"

#include "BaseObjekt.h"
#include "Camera.h"
#include "Effect.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "EyeCamera.h"
#include "Files.h"
#include "GLSLEffect.h"
#include "SceneGraph.h"
#include "Spline.h"
#include "SplineManager.h"
#include "TextureManager.h"
#include "XMLFile.h"
#include "../velkor_objects/mesh_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace LandscapeScene {

using namespace Velkor;

constexpr int kWidth = 1024, kHeight = 768;
inline const wchar_t* const kSceneFile = L"scene.xml";

// Every effect the scene file names and the techniques its objects pick.
inline const std::vector<std::wstring>& effectNames() {
    static const std::vector<std::wstring> names = {L"groundfx", L"stripfx", L"firfx", L"waterfx",
                                                    L"skyglfx",  L"cloudfx", L"rockfx"};
    return names;
}

// What any of the scene's objects sends: the recording programs accept these.
inline std::vector<std::wstring> recordedParameters() {
    std::vector<std::wstring> all;
    for (const wchar_t* name :
         {L"g_World", L"g_WorldView", L"g_View", L"g_ViewInv", L"g_WorldTransposeInv", L"g_WorldViewProjection",
          L"g_Shadow", L"g_Bump", L"g_MaskColor", L"g_fardist", L"g_CameraPosWorld", L"g_materialcolor",
          L"g_Textur", L"g_useDiffTextur", L"g_WorldViewInv", L"g_texscale03", L"g_texscale03_far", L"g_nearfarblend", L"g_Textur0", L"g_Textur1",
          L"g_Textur2", L"g_Textur3", L"g_TexturLM", L"g_TexturBlend03", L"g_time", L"g_scale", L"g_blend",
          L"g_Positionen", L"g_Scales", L"g_Wind", L"g_tiling_wave", L"g_height_wave", L"g_geschwindigkeit",
          L"g_tiling", L"g_FresnelFaktor", L"g_WaterColor", L"g_WaterFogColor", L"g_colorlerp", L"g_SunStrength",
          L"g_Type", L"g_cloudrotation", L"g_Clouds", L"g_clouddensityoffset", L"g_CloudColor", L"g_Background"})
        all.push_back(name);
    return all;
}

// Benchmarks record by counting: a text line per parameter would be most of a frame.
inline void registerRecordingEffects(RecordingEffectProgram::Mode mode = RecordingEffectProgram::Mode::Text) {
    const std::vector<std::wstring> parameters = recordedParameters();
    for (const std::wstring& name : effectNames()) {
        auto program = std::make_unique<RecordingEffectProgram>(
            std::vector<std::wstring>{L"Render", L"RenderWater", L"RenderWaterHIGH"}, parameters);
        program->mode = mode;
        auto* effect = new Effect(name, std::move(program));
        EffectManager::instance().addEffect(effect);
        effect->decRefCount();
    }
}

inline bool registerGLSLEffects() {
    using namespace LandscapeTest;
    return registerGLSLEffect(L"groundfx", {{L"Render", kGroundVertex, kGroundFragment}}) &&
           registerGLSLEffect(L"stripfx", {{L"Render", kStripVertex, kStripFragment}}) &&
           registerGLSLEffect(L"firfx", {{L"Render", kTreeVertex, kTreeFragment}}) &&
           registerGLSLEffect(L"waterfx", {{L"Render", kSurfaceVertex, waterFragment(false)},
                                           {L"RenderWater", kSurfaceVertex, waterFragment(false)},
                                           {L"RenderWaterHIGH", kSurfaceVertex, waterFragment(true)}}) &&
           registerGLSLEffect(L"skyglfx", {{L"Render", kSkyVertex, kSkyFragment}}) &&
           registerGLSLEffect(L"cloudfx", {{L"Render", kSkyVertex, kCloudFragment}}) &&
           registerGLSLEffect(L"rockfx", {{L"Render", kStripVertex, kRockFragment}});
}

// Meshes, the fir texture, the rock row's spline and the folder the scene
// file lies in; the device may be the recording one. False when one fails.
inline bool prepareResources(platform::RenderDevice* device) {
    using namespace LandscapeTest;
    ObjektTest::storeMesh(L"lake", waterPlaneGeometry(40, 16), device);
    ObjektTest::storeMesh(L"dome", skyDomeGeometry(60, 12, 24), device);
    ObjektTest::storeMesh(L"rock", ObjektTest::sphereGeometry(1.0f, 6, 8), device);
    TextureManager& textures = D3DInterface::instance().getTextureManager();
    if (!textures.findTexture2D(L"fir")) {
        auto* fir = new Texture2D();
        fir->setName(L"fir");
        const bool painted = paintTree(*fir);
        textures.addTexture(fir, true);
        if (!painted) return false;
    }
    SplineManager& splines = VelkorEngine::instance().getSplineManager();
    if (!splines.findSpline(L"Felsreihe")) {
        XMLNode markup;
        if (!loadXMLNode(markup,
                         L"<S NAME=\"Felsreihe\"><CONTROLPOINT><POSITION X=\"-40\" Y=\"0\" Z=\"30\"/></CONTROLPOINT>"
                         L"<CONTROLPOINT><POSITION X=\"-10\" Y=\"0\" Z=\"12\"/></CONTROLPOINT>"
                         L"<CONTROLPOINT><POSITION X=\"25\" Y=\"0\" Z=\"20\"/></CONTROLPOINT></S>",
                         1))
            return false;
        auto* spline = new Spline(markup);
        splines.addSpline(spline);
        spline->decRefCount();
    }
    static const bool folderAdded = [] {
        GOBRegistry::instance().addSearchFolder(L"" CG_SOURCE_DIR L"/tests/velkor_landscape");
        return true;
    }();
    return folderAdded;
}

// The test camera: above the near shore, looking over the lake to the forest.
inline std::unique_ptr<TestSupport::EyeCamera> makeCamera() {
    return std::make_unique<TestSupport::EyeCamera>(L"scenecam", D3DXVECTOR3(-6, 26, -92), D3DXVECTOR3(4, 0, 10),
                                                    static_cast<float>(kWidth) / kHeight, 600.0f);
}

// One frame: what the graph sees, each object following the camera, in its
// technique for the quality, drawn. The number of objects drawn.
inline size_t drawFrame(Camera& camera, int quality) {
    std::vector<BaseObjekt*> visible;
    VelkorEngine::instance().getSceneGraph()->collectVisible(&camera, visible);
    for (BaseObjekt* object : visible) {
        object->followCamera(camera, nullptr);
        object->techniqueForPass(0, quality);
        object->draw(camera);
    }
    return visible.size();
}

} // namespace LandscapeScene
