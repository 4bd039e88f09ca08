// Terrain figures on one line of key=value pairs: creation of a noisy
// height-map terrain, flattening along a spline, the quadtree's select and
// emit; the clipmap's creation and the per-frame cost of a viewer walking one
// cell a frame (frames with whole-window refills left out, each frame at its
// best of three walks); a frame of each terrain on the GL device (Mesa,
// offscreen, 1024 x 768).
// With "--shift-frames" only the clipmap runs, stepping the viewer back and
// forth across the cell corner where every level shifts on both axes: each
// frame is the walk's worst kind (for a profiler).
#include "../velkor_terrain/clipmap_glsl.h"
#include "../velkor_terrain/clipmap_support.h"
#include "BestOf.h"
#include "ClipmapGeometry.h"
#include "ClipmapObjekt.h"
#include "EngineManagers.h"
#include "EyeCamera.h"
#include "Effect.h"
#include "GLSLEffect.h"
#include "HeightMapObjekt.h"
#include "Logger.h"
#include "ObjektFactory.h"
#include "OffscreenGL.h"
#include "Parameter.h"
#include "RecordingDevice.h"
#include "RenderDevice.h"
#include "Spline.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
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

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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

// What a walked clipmap needs: a recording device and 3-octave noise.
struct WalkSetup {
    platform::RecordingDevice device;
    std::unique_ptr<Parameter> noise;
    D3DXMATRIX identity;
    WalkSetup() {
        platform::setRenderDevice(&device);
        XMLNode element;
        loadXMLNode(element, L"<PARAMETER TYPE=\"PERLIN\" ANZAHL=\"3\" SEED=\"7\" SCALE=\"16 16\"/>", 1);
        noise.reset(createParameter(element));
        D3DXMatrixIdentity(&identity);
    }
    ~WalkSetup() { platform::setRenderDevice(nullptr); }
    bool make(ClipmapGeometry& geometry) {
        return geometry.init(nullptr, noise.get(), ClipmapGeometry::BorderClamp, 5, 127, 1024);
    }
};

// Clipmap creation and the walk: one cell a frame on x, a third of one on z,
// frames that refill whole windows left out. The walk runs three times over
// fresh geometries; each frame counts with its best time, so a frame the
// loaded machine interrupted does not stand for the frame's own work.
void clipmapFigures(Figures& figures) {
    WalkSetup setup;
    const int walks = 3, frames = 4096;
    double create = 1e300;
    std::vector<double> frameBest(frames, 1e300);
    std::vector<bool> wholeRefill(frames, false);
    for (int walk = 0; walk < walks; ++walk) {
        const Clock::time_point created = Clock::now();
        ClipmapGeometry geometry;
        if (!setup.make(geometry)) return;
        create = std::min(create, millisecondsSince(created));
        for (int frame = 1; frame <= frames; ++frame) {
            const unsigned refillsBefore = geometry.wholeRefills();
            const Clock::time_point start = Clock::now();
            geometry.update(static_cast<float>(frame) + 0.5f, 0, static_cast<float>(frame / 3) + 0.5f,
                            setup.identity);
            frameBest[frame - 1] = std::min(frameBest[frame - 1], millisecondsSince(start));
            if (geometry.wholeRefills() != refillsBefore) wholeRefill[frame - 1] = true;
        }
    }
    figures.add("clip_create_ms", create);
    double total = 0, worst = 0;
    int counted = 0;
    for (int frame = 0; frame < frames; ++frame) {
        if (wholeRefill[frame]) continue;
        total += frameBest[frame];
        worst = std::max(worst, frameBest[frame]);
        ++counted;
    }
    figures.add("clip_walk_mean_ms", counted ? total / counted : 0.0);
    figures.add("clip_walk_worst_ms", worst);
}

// Cell (-1, -1) to (0, 0) and back moves every level on x and z.
void clipmapShiftFigures(Figures& figures) {
    WalkSetup setup;
    ClipmapGeometry geometry;
    if (!setup.make(geometry)) return;
    geometry.update(-0.5f, 0, -0.5f, setup.identity);
    const int frames = 400;
    double total = 0, worst = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const float corner = (frame & 1) ? -0.5f : 0.5f;
        const Clock::time_point start = Clock::now();
        geometry.update(corner, 0, corner, setup.identity);
        const double spent = millisecondsSince(start);
        total += spent;
        worst = std::max(worst, spent);
    }
    figures.add("clip_shift_mean_ms", total / frames);
    figures.add("clip_shift_worst_ms", worst);
}

// Mean GL frame of the default clipmap over a walk of one cell a frame: the
// instance rewrite, the strips it refills and their upload, the draws.
void glClipmapFigure(Figures& figures, platform::RenderDevice& device) {
    registerGLSLEffect(L"clipfx", {{L"Render", ClipmapTest::kTerrainVertex, ClipmapTest::kTerrainFragment}});
    XMLNode element;
    loadXMLNode(element,
                L"<OBJEKT NAME=\"land\" TYPE=\"CLIPMAP\"><BASE_DATA EFFECT=\"clipfx\"><SCALE X=\"1000\" Y=\"80\" "
                L"Z=\"1000\"/></BASE_DATA><CLIPMAP_DATA><HEIGHTMAP TYPE=\"PERLIN\" ANZAHL=\"3\" SEED=\"7\" "
                L"SCALE=\"16 16\"/></CLIPMAP_DATA></OBJEKT>",
                1);
    auto* terrain = dynamic_cast<ClipmapObjekt*>(createObjektFromXml(element, nullptr));
    if (!terrain) return;
    terrain->onDeviceState(0);
    terrain->techniqueForPass(0, 0);
    ClipmapTest::TopDownCamera camera(D3DXVECTOR3(500, 120, 500));
    const float cell = 1000.0f / 1024.0f;
    const int frames = 40;
    double total = 0;
    for (int frame = 0; frame <= frames; ++frame) {
        camera.moveTo(D3DXVECTOR3(500 + frame * cell, 120, 500));
        const Clock::time_point start = Clock::now();
        device.clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        terrain->followCamera(camera, nullptr);
        terrain->draw(camera);
        device.finish();
        if (frame > 0) total += millisecondsSince(start); // the first links the technique
    }
    figures.add("gl_clipmap_ms", total / frames);
    terrain->decRefCount();
}

} // namespace

int main(int argc, char** argv) {
    Logger::instance().setQuiet(true);
    Figures figures;
    if (argc > 1 && std::string(argv[1]) == "--shift-frames") {
        clipmapShiftFigures(figures);
        figures.print();
        return 0;
    }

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

    clipmapFigures(figures);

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
        glClipmapFigure(figures, *device);
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
        delete device;
        SDL_DestroyWindow(window);
    }
    figures.print();
    return 0;
}
