// Landscape figures on one line of key=value pairs: loading the whole scene
// file, one frame of it on the recording device (camera following, culling,
// the terrain's quadtree, the forest's arrays, every draw's parameters) and
// the same frame at 1024x768 on the GL device (Mesa, offscreen). The
// recording effects count what they are sent; cpu_frame_text_ms is the same
// frame with every parameter also written as a text line, as tests read it.
#include "../velkor_landscape/scene_support.h"

#include "BestOf.h"
#include "CRuntimeRand.h"
#include "ConsoleCommand.h"
#include "Logger.h"
#include "ObjektManager.h"
#include "OffscreenGL.h"
#include "RecordingDevice.h"

#include <algorithm>
#include <cstdio>

using namespace Velkor;

namespace {

std::wstring typed(const std::wstring& line) {
    TypedConsoleCommand command(line);
    ConsoleCommandHub::instance().executeTypedCommand(command);
    return command.reply;
}

// Loads the scene into a fresh object system; false when nothing loaded.
bool loadScene() {
    platform::runtimeSrand(1);
    return !typed(std::wstring(L"OBJ_LoadFile ") + LandscapeScene::kSceneFile).empty();
}

template <typename Use> void forEachRecordingProgram(Use use) {
    for (const std::wstring& name : LandscapeScene::effectNames())
        if (Effect* effect = EffectManager::instance().findLoadedEffect(name))
            if (auto* program = dynamic_cast<RecordingEffectProgram*>(effect->program())) use(*program);
}

} // namespace

int main() {
    Logger::instance().setQuiet(true);
    setenv("LP_NUM_THREADS", "2", 1);

    platform::RecordingDevice recorder;
    recorder.backWidth = LandscapeScene::kWidth;
    recorder.backHeight = LandscapeScene::kHeight;
    platform::setRenderDevice(&recorder);
    LandscapeScene::registerRecordingEffects(RecordingEffectProgram::Mode::Counting);
    if (!LandscapeScene::prepareResources(&recorder)) {
        std::fprintf(stderr, "scene resources failed\n");
        return 1;
    }
    bool loaded = true;
    double loadMs = 1e300;
    for (int run = 0; run < 3; ++run) {
        VelkorEngine::instance().rebuildObjectSystemForTests();
        loadMs = std::min(loadMs, bestOf(1, [&] { loaded = loaded && loadScene(); }));
    }
    if (!loaded) {
        std::fprintf(stderr, "scene did not load\n");
        return 1;
    }
    const auto camera = LandscapeScene::makeCamera();
    auto recordedFrame = [&] {
        recorder.log.clear();
        recorder.geometryDraws.clear();
        LandscapeScene::drawFrame(*camera, 3);
    };
    const double cpuFrameMs = bestOf(50, recordedFrame);
    forEachRecordingProgram([](RecordingEffectProgram& program) { program.mode = RecordingEffectProgram::Mode::Text; });
    const double cpuFrameTextMs = bestOf(50, [&] {
        recordedFrame();
        forEachRecordingProgram([](RecordingEffectProgram& program) { program.log.clear(); });
    });
    VelkorEngine::instance().rebuildObjectSystemForTests();
    meshDataStore().clear();
    EffectManager::instance().clear();

    double glFrameMs = -1;
    SDL_Window* window = nullptr;
    platform::RenderDevice* device = nullptr;
    TestGL::openOffscreenGL("landscape", LandscapeScene::kWidth, LandscapeScene::kHeight, window, device);
    if (device) {
        TestGL::useDevice(device, LandscapeScene::kWidth, LandscapeScene::kHeight);
        if (LandscapeScene::registerGLSLEffects() && LandscapeScene::prepareResources(device) && loadScene()) {
            LandscapeScene::drawFrame(*camera, 3); // shaders linked, buffers made
            device->finish();
            glFrameMs = bestOf(10, [&] {
                device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF808080u, 1.0f, 0);
                LandscapeScene::drawFrame(*camera, 3);
                device->finish();
            });
        }
        VelkorEngine::instance().rebuildObjectSystemForTests();
        meshDataStore().clear();
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
    }
    std::printf("load_ms=%.3f cpu_frame_ms=%.3f cpu_frame_text_ms=%.3f gl_frame_ms=%.3f\n", loadMs, cpuFrameMs,
                cpuFrameTextMs, glFrameMs);
    return 0;
}
