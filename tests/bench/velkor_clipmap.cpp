// Clipmap terrain figures: creating the default levels over 3-octave noise,
// the per-frame cost of a viewer walking one cell per frame (frames with
// whole-window refills left out), and a frame of the default terrain on the
// GL device at 1024 x 768. One key=value line.
#include "../velkor_terrain/clipmap_glsl.h"
#include "../velkor_terrain/clipmap_support.h"
#include "ClipmapGeometry.h"
#include "ClipmapObjekt.h"
#include "EngineManagers.h"
#include "GLSLEffect.h"
#include "Logger.h"
#include "ObjektFactory.h"
#include "OffscreenGL.h"
#include "Parameter.h"
#include "RecordingDevice.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Velkor;
using Clock = std::chrono::steady_clock;

namespace {

// Elapsed wall time since start as fractional milliseconds; the steady clock cannot jump backwards
// between the two readings.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Mean frame over a walk of one cell a frame: the instance rewrite, the
// strips it refills and their upload, the draws, and the device finishing.
double glFrameMilliseconds() {
    SDL_Window* window = nullptr;
    platform::RenderDevice* device = nullptr;
    // The window and device come back through the last two arguments. A device left null ends the
    // function with -1, which main prints as gl_clipmap_ms=-1.0.
    TestGL::openOffscreenGL("clipmap", 1024, 768, window, device);
    if (!device) return -1;
    platform::setRenderDevice(device);
    // The name clipfx must match the EFFECT attribute in the XML below, and it is registered
    // before the object is created from that XML.
    registerGLSLEffect(L"clipfx", {{L"Render", ClipmapTest::kTerrainVertex, ClipmapTest::kTerrainFragment}});
    XMLNode element;
    loadXMLNode(element,
                L"<OBJEKT NAME=\"land\" TYPE=\"CLIPMAP\"><BASE_DATA EFFECT=\"clipfx\"><SCALE X=\"1000\" Y=\"80\" "
                L"Z=\"1000\"/></BASE_DATA><CLIPMAP_DATA><HEIGHTMAP TYPE=\"PERLIN\" ANZAHL=\"3\" SEED=\"7\" "
                L"SCALE=\"16 16\"/></CLIPMAP_DATA></OBJEKT>",
                1);
    // The cast gives null if the factory yields nothing or another type; mean then stays -1 while
    // the cleanup below still runs.
    auto* terrain = dynamic_cast<ClipmapObjekt*>(createObjektFromXml(element, nullptr));
    double mean = -1;
    if (terrain) {
        terrain->onDeviceState(0);
        terrain->techniqueForPass(0, 0);
        ClipmapTest::TopDownCamera camera(D3DXVECTOR3(500, 120, 500));
        // 1000 units of X scale over 1024 cells, about 0.977 units a step.
        const float cell = 1000.0f / 1024.0f;
        const int frames = 40;
        double total = 0;
        // Runs 41 times: frame 0 is drawn but left out of the total, so dividing by 40 matches the
        // frames that were added.
        for (int frame = 0; frame <= frames; ++frame) {
            camera.moveTo(D3DXVECTOR3(500 + frame * cell, 120, 500));
            const Clock::time_point start = Clock::now();
            device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
            terrain->followCamera(camera, nullptr);
            terrain->draw(camera);
            // Waiting inside the timed span counts the rendering itself, not just the queuing of
            // commands.
            device->finish();
            if (frame > 0) total += millisecondsSince(start); // the first links the technique
        }
        mean = total / frames;
        terrain->decRefCount();
    }
    // Teardown goes from user to provider: the terrain has been released, then the effects go, the
    // global device pointer, the device, and last the window it draws to.
    EffectManager::instance().clear();
    platform::setRenderDevice(nullptr);
    delete device;
    SDL_DestroyWindow(window);
    return mean;
}

} // namespace

int main() {
    Logger::instance().setQuiet(true);
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    XMLNode element;
    loadXMLNode(element, L"<PARAMETER TYPE=\"PERLIN\" ANZAHL=\"3\" SEED=\"7\" SCALE=\"16 16\"/>", 1);
    std::unique_ptr<Parameter> noise(createParameter(element));

    double createBest = 1e30;
    std::unique_ptr<ClipmapGeometry> geometry;
    for (int run = 0; run < 3; ++run) {
        // The previous run's geometry is destroyed by this assignment, before the clock starts.
        // The third run's geometry is kept for the walk below.
        geometry = std::make_unique<ClipmapGeometry>();
        const Clock::time_point start = Clock::now();
        if (!geometry->init(nullptr, noise.get(), ClipmapGeometry::BorderClamp, 5, 127, 1024)) {
            std::printf("clip_create_ms=failed\n");
            return 1;
        }
        createBest = std::min(createBest, millisecondsSince(start));
    }

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const int frames = 4096;
    double total = 0, worst = 0;
    int counted = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        // A change of this counter across update marks a frame that refilled a whole window. Such
        // a frame enters neither the mean nor the worst figure.
        const unsigned refillsBefore = geometry->wholeRefills();
        const Clock::time_point start = Clock::now();
        // The first argument grows by 1 each frame and the third by 1 every third frame through
        // integer division: frame 7 gives 7.5 and 2.5.
        geometry->update(static_cast<float>(frame) + 0.5f, 0, static_cast<float>(frame / 3) + 0.5f, identity);
        const double spent = millisecondsSince(start);
        if (geometry->wholeRefills() != refillsBefore) continue;
        total += spent;
        worst = std::max(worst, spent);
        ++counted;
    }
    // The geometry goes while the recording device is still set; the pointer is then cleared so
    // that the GL part can install its own device.
    geometry.reset();
    platform::setRenderDevice(nullptr);
    const double glFrame = glFrameMilliseconds();
    // The mean divides by the frames counted, not by 4096, and prints 0.0 if every frame had a
    // refill.
    std::printf("clipmap clip_create_ms=%.1f clip_walk_mean_ms=%.3f clip_walk_worst_ms=%.3f walk_frames=%d "
                "gl_clipmap_ms=%.1f\n",
                createBest, counted ? total / counted : 0.0, worst, counted, glFrame);
    return 0;
}
