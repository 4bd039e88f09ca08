/*
 * Sets up a recording device, one effect and one camera for each test, so that drawing leaves text
 * lines in device.log instead of pixels. A test builds objects from markup with make, wraps them
 * with held so that their reference is given back, draws, and counts log lines with drawCalls and
 * refusedDraws. The effect and camera pointers are borrowed: the managers hold the references
 * until TearDown clears them.
 */
#pragma once
// Mesh-family objects on the recording device: a recording effect "objfx"
// whose "Render" technique takes the parameters the object draws set, a
// look-at camera made active through the console, and the test meshes.

#include "BaseObjekt.h"
#include "Camera.h"
#include "ConsoleCommand.h"
#include "Effect.h"
#include "Engine.h"
#include "EngineConsole.h"
#include "EyeCamera.h"
#include "Logger.h"
#include "ObjektFactory.h"
#include "RecordingDevice.h"
#include "XMLFile.h"
#include "XMLNode.h"
#include "mesh_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ObjektTest {

using TestCamera = TestSupport::EyeCamera;

inline const std::vector<std::wstring>& effectParameters() {
    static const std::vector<std::wstring> names = {
        L"g_World", L"g_WorldView", L"g_View", L"g_ViewInv", L"g_WorldTransposeInv", L"g_WorldViewProjection",
        L"g_SpecExpon", L"g_Ks", L"g_Shadow", L"g_Emissive", L"g_MaskColor", L"g_fardist", L"g_CameraPosWorld",
        L"g_useDiffTextur", L"g_Textur", L"g_materialcolor", L"g_BumpTextur", L"g_Bump", L"g_Parallax",
        L"g_nMinSamples", L"g_nMaxSamples", L"g_nLODThreshold", L"g_CubeMap", L"g_RefTextur", L"g_useRefTextur",
        L"g_Kr"};
    return names;
}

// An object of class T holding the one reference a factory gave (null and
// released when the object is of another class).
struct Released {
    // Gives back one reference instead of deleting, so an object that others still hold lives on.
    void operator()(NamedObject* object) const {
        if (object) object->decRefCount();
    }
};
template <typename T>
using Held = std::unique_ptr<T, Released>;

template <typename T>
Held<T> held(BaseObjekt* object) {
    T* typed = dynamic_cast<T*>(object);
    // A null object or a wrong class marks the test as failed but does not stop it, so the caller
    // may go on with an empty Held.
    EXPECT_NE(typed, nullptr);
    if (!typed && object) object->decRefCount();
    return Held<T>(typed);
}

inline XMLNode parseMarkup(const std::wstring& text) {
    XMLNode node;
    EXPECT_TRUE(loadXMLNode(node, text, 1));
    return node;
}

inline std::wstring typeLine(const std::wstring& line) { return TestSupport::enteredAtConsole(line); }

class ObjektFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        platform::setRenderDevice(&device);
        device.backWidth = 640;
        device.backHeight = 480;
        auto program = std::make_unique<RecordingEffectProgram>(
            std::vector<std::wstring>{L"Render", L"RenderShadowMED"}, effectParameters());
        effect = new Effect(L"objfx", std::move(program));
        EffectManager::instance().addEffect(effect);
        // Drops the reference from new, leaving the one held by the manager; the raw pointer stays
        // usable until the manager is cleared.
        effect->decRefCount();
        camera = new TestCamera(L"objcam", D3DXVECTOR3(0, 0, -6), D3DXVECTOR3(0, 0, 0));
        CameraManager::getInstance().addCamera(camera);
        camera->decRefCount();
        // The camera is looked up by name, so it must be registered before this line.
        typeLine(L"CAM_setActiveCamera objcam");
    }
    void TearDown() override {
        meshDataStore().clear();
        CameraManager::getInstance().clear();
        EffectManager::instance().clear();
        // A switch shared by all tests, reset so that a test that turns it on does not affect the
        // next one.
        instancingEnabled() = false;
        // The device is a member of the fixture and dies with it, so the global pointer is cleared
        // first, but only after the stores have been emptied.
        platform::setRenderDevice(nullptr);
        Logger::instance().setQuiet(false);
    }

    // The cast holds because SetUp gave this effect a RecordingEffectProgram.
    RecordingEffectProgram& program() { return *static_cast<RecordingEffectProgram*>(effect->program()); }
    size_t refusedDraws() const { return std::count(device.log.begin(), device.log.end(), L"draw indexed refused"); }
    size_t drawCalls() const {
        return static_cast<size_t>(std::count_if(device.log.begin(), device.log.end(), [](const std::wstring& line) {
            // Refused draws begin with the same words, so they are left out by name.
            return line.rfind(L"draw indexed ", 0) == 0 && line != L"draw indexed refused";
        }));
    }
    // An object of a type from markup; the caller owns the reference.
    BaseObjekt* make(const std::wstring& type, const std::wstring& name, const std::wstring& inner) {
        // The texts are inserted as they are, so they must already be valid markup. Each object
        // gets the recording effect through BASE_DATA.
        const XMLNode element = parseMarkup(L"<OBJEKT NAME=\"" + name + L"\" TYPE=\"" + type +
                                            L"\"><BASE_DATA EFFECT=\"objfx\"/>" + inner + L"</OBJEKT>");
        return createObjektFromXml(element, nullptr);
    }

    platform::RecordingDevice device;
    Effect* effect = nullptr;
    TestCamera* camera = nullptr;
};

} // namespace ObjektTest
