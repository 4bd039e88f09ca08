/*
 * Sets up a complete terrain environment for each test and takes it down again. Set-up enters a
 * temporary folder, installs the recording device, registers the effect and creates the camera; a
 * test then writes its images and data files there and asks for terrains built from markup by the
 * object factory. The fixture keeps every terrain it hands out and releases them all at the end,
 * before the effects and the device go. Device, effect manager, logger and working folder are
 * shared by the process, so tear-down has to undo each of them.
 */
#pragma once
// Height-map terrains from markup on the recording device: a recording effect
// "terrainfx", a look-down camera, a scratch folder as the data folder and
// height images written by the test.

#include "AppInfo.h"
#include "Camera.h"
#include "ConsoleCommand.h"
#include "Effect.h"
#include "HeightMapObjekt.h"
#include "ImageEncode.h"
#include "Logger.h"
#include "ObjektFactory.h"
#include "RecordingDevice.h"
#include "TestFiles.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace TerrainTest {

using namespace Velkor;

// A camera placed directly by the test. The eye is stored here, while the view and projection
// matrices live in the base class.
class EyeCamera : public Camera {
public:
    EyeCamera(const std::wstring& name, const D3DXVECTOR3& eye, const D3DXVECTOR3& at) : Camera(name) { look(eye, at); }
    void look(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, float aspect = 4.0f / 3.0f) {
        eye_ = eye;
        // Looking straight down, the usual up vector would be parallel to the view direction and
        // the view matrix would degenerate, so z serves as up. The fixture's own camera, from (0,
        // 40, 0) to the origin, is such a case.
        const D3DXVECTOR3 up = std::fabs(eye.x - at.x) + std::fabs(eye.z - at.z) < 1e-3f ? D3DXVECTOR3(0, 0, 1)
                                                                                           : D3DXVECTOR3(0, 1, 0);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye_, &at, &up);
        // The opening angle is 45 degrees in radians; only depths from 0.5 to 1000 are in view.
        D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, aspect, 0.5f, 1000.0f);
        setMatrices(view, projection);
    }
    D3DXVECTOR3* getPosition(D3DXVECTOR3* out) const override {
        *out = eye_;
        return out;
    }
    D3DXMATRIX* getCameraMatrix(D3DXMATRIX* out) const override {
        *out = getInverseView();
        return out;
    }
    // Moves only the stored eye. The matrices stay as the last look() left them, so use look()
    // when the view has to follow.
    void setEyePosition(const D3DXVECTOR3& eye) override { eye_ = eye; }
    D3DXVECTOR3* getEyePosition(D3DXVECTOR3* out) const override { return getPosition(out); }

private:
    D3DXVECTOR3 eye_;
};

// A parse error is recorded as a test failure but does not stop the test; the node is returned
// either way.
inline XMLNode parseMarkup(const std::wstring& text) {
    XMLNode node;
    EXPECT_TRUE(loadXMLNode(node, text, 1)) << std::string(text.begin(), text.end());
    return node;
}

// A grey PNG of size x size whose grey level at (x, y) is height(u, v) in 0..1.
inline void writeGreyImage(const std::string& path, int size, const std::function<float(float, float)>& height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres, so u and v never reach 0 or 1: at size 128 the first is
            // 0.5 / 128.
            const float value = height((x + 0.5f) / size, (y + 0.5f) / size);
            // Clamped before scaling, as a value above 1 would not fit into the byte. A height of
            // 0.5 becomes 127.5 and is rounded to 128.
            const auto grey = static_cast<uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255));
            uint8_t* pixel = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = 255;
        }
    }
    ASSERT_TRUE(platform::writePNG(path, size, size, pixels));
}

// The temporary stream closes at the end of the statement, so the file is complete when the
// function returns.
inline void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Each terrain test runs in a scratch folder the file layer reads from.
class TerrainFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        char here[4096];
        previousDir_ = getcwd(here, sizeof here) ? here : ".";
        folder_ = TovTest::makeTempDir("terrain");
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        AppInfo::instance().refreshWorkingFolder();
        platform::setRenderDevice(&device);
        device.backWidth = 640;
        device.backHeight = 480;
        auto program = std::make_unique<RecordingEffectProgram>(std::vector<std::wstring>{L"Render"}, parameterNames());
        effect = new Effect(L"terrainfx", std::move(program));
        EffectManager::instance().addEffect(effect);
        // The manager holds its own reference now; the member is a plain pointer that is valid
        // until tear-down clears the manager.
        effect->decRefCount();
        camera = new EyeCamera(L"terraincam", D3DXVECTOR3(0, 40, 0), D3DXVECTOR3(0, 0, 0));
    }
    void TearDown() override {
        for (HeightMapObjekt* terrain : made_) terrain->decRefCount();
        camera->decRefCount();
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
        if (chdir(previousDir_.c_str()) != 0) ADD_FAILURE() << "folder";
        AppInfo::instance().refreshWorkingFolder();
        Logger::instance().setQuiet(false);
    }
    static std::vector<std::wstring> parameterNames() {
        return {L"g_World", L"g_WorldView", L"g_WorldViewInv", L"g_WorldTransposeInv", L"g_WorldViewProjection",
                L"g_Shadow", L"g_Bump", L"g_texscale03", L"g_texscale03_far", L"g_MaskColor", L"g_fardist",
                L"g_nearfarblend", L"g_Textur0", L"g_Textur1", L"g_Textur2", L"g_Textur3", L"g_TexturLM",
                L"g_TexturBlend03"};
    }
    // A terrain from markup: base data (inside BASE_DATA) and HEIGHTMAP_DATA content.
    HeightMapObjekt* make(const std::wstring& dataAttributes, const std::wstring& dataChildren = L"",
                          const std::wstring& baseChildren = L"<SCALE X=\"16\" Y=\"1\" Z=\"16\"/>",
                          const std::wstring& name = L"ground") {
        const XMLNode element = parseMarkup(L"<OBJEKT NAME=\"" + name +
                                            L"\" TYPE=\"HEIGHTMAP\"><BASE_DATA EFFECT=\"terrainfx\">" + baseChildren +
                                            L"</BASE_DATA><HEIGHTMAP_DATA " + dataAttributes + L">" + dataChildren +
                                            L"</HEIGHTMAP_DATA></OBJEKT>");
        BaseObjekt* object = createObjektFromXml(element, nullptr);
        auto* terrain = dynamic_cast<HeightMapObjekt*>(object);
        EXPECT_NE(terrain, nullptr);
        // The fixture takes over the reference from the factory and drops it in TearDown, so a
        // test must not release the terrain itself. An object of another type fails the check
        // above and gives null.
        if (terrain) made_.push_back(terrain);
        return terrain;
    }

    platform::RecordingDevice device;
    Effect* effect = nullptr;
    EyeCamera* camera = nullptr;
    std::string folder_;

private:
    std::string previousDir_;
    std::vector<HeightMapObjekt*> made_;
};

} // namespace TerrainTest
