// Terrain figures on one line of key=value pairs: creation of a noisy
// terrain, flattening along a spline, the quadtree's select and emit, and a
// frame of the height-map terrain on the GL device (Mesa, offscreen).
#include "BestOf.h"
#include "EyeCamera.h"
#include "Effect.h"
#include "HeightMapObjekt.h"
#include "Logger.h"
#include "ObjektFactory.h"
#include "OffscreenGL.h"
#include "RenderDevice.h"
#include "Spline.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Velkor;

namespace {

// Every figure goes through here, so rows of other terrains join the same line.
struct Figures {
    std::vector<std::pair<std::string, double>> rows;
    void add(const std::string& key, double milliseconds) { rows.emplace_back(key, milliseconds); }
    void print() const {
        std::string line;
        for (const auto& [key, value] : rows) {
            char text[64];
            std::snprintf(text, sizeof text, "%s%s=%.3f", line.empty() ? "" : " ", key.c_str(), value);
            line += text;
        }
        std::printf("%s\n", line.c_str());
    }
};


HeightMapObjekt* makeTerrain(const std::wstring& heightData) {
    XMLNode element;
    loadXMLNode(element,
                L"<OBJEKT NAME=\"bench\" TYPE=\"HEIGHTMAP\"><BASE_DATA EFFECT=\"benchfx\"><SCALE X=\"512\" Y=\"40\" "
                L"Z=\"512\"/></BASE_DATA><HEIGHTMAP_DATA SIZE=\"512\" RAND_FAKTOR=\"1\">" +
                    heightData + L"</HEIGHTMAP_DATA></OBJEKT>",
                1);
    return dynamic_cast<HeightMapObjekt*>(createObjektFromXml(element, nullptr));
}

const wchar_t* const kNoiseAndParameter =
    L"<PERLIN_NOISE ENABLE=\"1\" ANZAHL=\"3\" SCALE=\"8\" SEED=\"3\"/>"
    L"<HEIGHT_PARAMETER ENABLE=\"1\" FAKTOR=\"0.5\"><PARAMETER TYPE=\"DIST\" CENTER=\"0.5 0.5\" FALLOFF=\"0.1 0.5\" "
    L"VALUE=\"1 0\"/></HEIGHT_PARAMETER>";

} // namespace

int main() {
    Logger::instance().setQuiet(true);
    Figures figures;

    figures.add("create_ms", bestOf(3, [] { makeTerrain(kNoiseAndParameter)->decRefCount(); }));

    HeightMapObjekt* terrain = makeTerrain(kNoiseAndParameter);
    std::wstring points;
    for (int i = 0; i < 20; ++i) {
        const float u = 0.05f + 0.045f * i, v = 0.5f + 0.3f * std::sin(i * 0.6f);
        points += L"<CONTROLPOINT><POSITION X=\"" + std::to_wstring(u) + L"\" Y=\"0\" Z=\"" + std::to_wstring(v) +
                  L"\"/></CONTROLPOINT>";
    }
    XMLNode splineMarkup;
    loadXMLNode(splineMarkup, L"<SPL>" + points + L"</SPL>", 1);
    Spline path(splineMarkup);
    path.rebuild();
    figures.add("flatten_ms", bestOf(3, [&] {
                    terrain->flattenAlongSpline(12, &path, D3DXVECTOR2(1, 1), true, 8);
                    terrain->commitChanges();
                }));

    std::vector<uint32_t> indices;
    int frame = 0;
    figures.add("lod_ms", bestOf(200, [&] {
                    const float angle = 0.05f * frame++;
                    terrain->selectAndEmit(nullptr, D3DXVECTOR3(150 * std::cos(angle), 30, 150 * std::sin(angle)),
                                           false, indices);
                }));
    terrain->decRefCount();

    SDL_Window* window = nullptr;
    platform::RenderDevice* device = nullptr;
    constexpr int kWidth = 1024, kHeight = 768;
    TestGL::openOffscreenGL("terrain", kWidth, kHeight, window, device);
    if (device) {
        platform::setRenderDevice(device);
        device->reset(kWidth, kHeight, false);
        auto* effect = new Effect(L"benchfx", std::make_unique<RecordingEffectProgram>(
                                                  std::vector<std::wstring>{L"Render"}, std::vector<std::wstring>{}));
        EffectManager::instance().addEffect(effect);
        effect->decRefCount();
        HeightMapObjekt* drawn = makeTerrain(kNoiseAndParameter);
        drawn->onDeviceState(0);
        TestSupport::EyeCamera camera(L"benchcam", D3DXVECTOR3(0, 180, -260), D3DXVECTOR3(0, 0, 0),
                                      static_cast<float>(kWidth) / kHeight, 2000.0f);
        figures.add("gl_heightmap_ms", bestOf(10, [&] {
                        device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
                        drawn->followCamera(camera, nullptr);
                        drawn->draw(camera);
                        device->finish();
                    }));
        drawn->decRefCount();
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
    }
    figures.print();
    return 0;
}
