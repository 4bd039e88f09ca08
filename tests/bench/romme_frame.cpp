// The Rummy table's per-frame cost: a dealt four-seat solo game (three
// computer players, shadows on) with one card in flight, in the program as
// built. Figures: the update tick's median, and per frame the render tick, the
// whole frame (update, render and present until the device has finished), the
// program's own CPU and the CPU of all its threads (the rasteriser's work,
// which a loaded machine stretches less than the wall clock), on the recording
// device (CPU side only) and on the GL device with llvmpipe at 1024 x 768 and
// 1280 x 1024; with a display, also in a window of it at 1280 x 1024 with two raster
// threads, with one per processor and with as many as the program picks. Each device
// runs in its own process. Last, the program as a user runs it on the display
// (the real display adapter's mode choice, the engine's own loop with frame
// reuse, four deals with every card moving and the deal's sounds). The table
// under the moving cards is kept as a copy as the program does, and for
// comparison drawn every frame.
#include "Engine.h"
#include "EngineManagers.h"
#include "GraphicsSystem.h"
#include "RecordingDevice.h"
#include "RommeBenchProgram.h"
#include "RenderDevice.h"
#include "CPURommePlayerKiv.h"
#include "KarteKiv.h"
#include "MachineFigures.h"
#include "QuendalRommeKiv.h"
#include "RommeKiv.h"
#include "SpielParamsMenuKiv.h"
#include "StartupMessung.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

using namespace Velkor;

namespace {

double cpuMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The value below which the share p of the values lie (nearest rank).
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// What one frame asks of the rasteriser, from the recording device's draws:
// quads, covered pixels against the screen (overdraw), full-screen quads,
// blended against opaque coverage and the textures sampled with their scale.
void printFrameCost(platform::RecordingDevice& device, int width, int height) {
    const double screen = static_cast<double>(width) * height;
    double covered = 0, blended = 0, minified = 0;
    size_t quads = 0, fullScreen = 0, blendedDraws = 0;
    std::map<platform::TextureId, std::pair<double, size_t>> perTexture; // area, quads
    for (const platform::RecordingDevice::Draw& draw : device.draws) {
        const auto found = device.textures.find(draw.texture);
        const platform::RecordingDevice::Texture* texture = found == device.textures.end() ? nullptr : &found->second;
        bool opaqueTexels = texture && !texture->pixels.empty();
        if (opaqueTexels)
            for (size_t i = 3; i < texture->pixels.size(); i += 4)
                if (texture->pixels[i] != 0xFF) {
                    opaqueTexels = false;
                    break;
                }
        bool opaqueColours = true;
        for (const platform::QuadVertex& corner : draw.corners) opaqueColours = opaqueColours && (corner.colour >> 24) == 0xFF;
        const bool blends = draw.state.blending && !(opaqueTexels && opaqueColours);
        double drawArea = 0;
        for (size_t q = 0; q + 3 < draw.corners.size(); q += 4) {
            const platform::QuadVertex* c = &draw.corners[q];
            double area = 0;
            for (int i = 0; i < 4; ++i) area += c[i].x * c[(i + 1) % 4].y - c[(i + 1) % 4].x * c[i].y;
            area = std::fabs(area) / 2;
            drawArea += area;
            ++quads;
            if (area >= 0.9 * screen) ++fullScreen;
            if (texture && area > 0) {
                const double uv = std::fabs((c[1].u - c[0].u) * (c[3].v - c[0].v)) * texture->width * texture->height;
                if (uv > 1.5 * area) minified += area;
            }
            auto& entry = perTexture[draw.texture];
            entry.first += area;
            ++entry.second;
        }
        covered += drawArea;
        if (blends) {
            blended += drawArea;
            ++blendedDraws;
        }
    }
    // Every clear fills the whole target (a stencil-only one too, on a
    // software rasteriser), as a full-screen quad would.
    size_t clears = 0, colourClears = 0;
    for (const std::wstring& line : device.log) {
        if (line.rfind(L"clear ", 0) != 0) continue;
        ++clears;
        colourClears += (std::wcstoul(line.c_str() + 6, nullptr, 10) & platform::CLEAR_TARGET) != 0;
    }
    std::fprintf(stderr, "frame cost: %zu draws, %zu quads, covered %.2f screens (blended %.2f, minified %.2f), "
                 "%zu full-screen quads, %zu blended draws, %zu clears (%zu of the colour)\n",
                 device.draws.size(), quads, covered / screen, blended / screen, minified / screen, fullScreen,
                 blendedDraws, clears, colourClears);
    for (const auto& [id, entry] : perTexture) {
        if (entry.first < 0.02 * screen) continue;
        const auto found = device.textures.find(id);
        std::fprintf(stderr, "  texture %u %dx%d: %zu quads, %.2f screens\n", id,
                     found == device.textures.end() ? 0 : found->second.width,
                     found == device.textures.end() ? 0 : found->second.height, entry.second, entry.first / screen);
    }
}

int child(const std::string& folder, const std::string& device, unsigned width, unsigned height) {
    if (!RommeBench::prepareProcess(folder, width, height, RommeBench::kTableProfile, device == "window")) return 120;
    GraphicsSystem::instance().useRecordingDevice(device == "recording");
    RommeProgramOptions options;
    options.app.slideshowMs = 0;
    options.app.seed = 12345;
    options.drive = [&](QuendalRommeKiv& app) {
        VelkorEngine& engine = VelkorEngine::instance();
        if (!engine.beginRun()) return -1;
        app.rules().soloCpuPlayers = 3;
        app.startSoloGame();
        // Let the deal settle.
        const double settle = monotonicMs() + 1500;
        while (monotonicMs() < settle && engine.runPass()) {
        }
        // Every frame is drawn here, as while something moves.
        engine.setFrameReuse(false, false);
        PerfTimer& clock = engine.getPerfTimer();
        std::vector<double> updates, renders, frames, ownCpu, processCpu;
        for (int i = 0; i < 3000; ++i) {
            clock.update();
            const double before = monotonicMs();
            app.onUpdate();
            updates.push_back(monotonicMs() - before);
        }
        platform::RenderDevice* renderDevice = D3DInterface::instance().getDevice();
        // One card in flight across the table all the time.
        const std::vector<KarteKiv*>& cards = app.getGame()->drawOrderList();
        KarteKiv* flying = cards.empty() ? nullptr : cards.back();
        const float width = static_cast<float>(renderDevice ? renderDevice->width() : 1024);
        const float height = static_cast<float>(renderDevice ? renderDevice->height() : 768);
        bool outward = true;
        for (int i = 0; i < 200; ++i) {
            if (flying && !flying->isMoving()) {
                flying->setMoveTarget(outward ? D3DXVECTOR2(width * 0.7f, height * 0.3f)
                                              : D3DXVECTOR2(width * 0.3f, height * 0.6f), 0.2f);
                outward = !outward;
            }
            clock.update();
            const double before = monotonicMs();
            const double cpuBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
            const double processBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
            app.onUpdate();
            const double rendered = monotonicMs();
            app.onRender();
            if (renderDevice) renderDevice->finish();
            const double after = monotonicMs();
            renders.push_back(after - rendered);
            frames.push_back(after - before);
            ownCpu.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuBefore);
            processCpu.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore);
        }
        if (auto* recording = dynamic_cast<platform::RecordingDevice*>(renderDevice)) {
            recording->draws.clear();
            recording->log.clear();
            clock.update();
            app.onUpdate();
            app.onRender();
            printFrameCost(*recording, renderDevice->width(), renderDevice->height());
        }
        std::printf("%.4f %.4f %.4f %.4f %.4f %s\n", median(updates), median(renders), median(frames), median(ownCpu),
                    median(processCpu), app.getGame()->getPlayerCount() == 4 && flying ? "4" : "?");
        std::fflush(stdout);
        engine.requestExit(0);
        return engine.endRun();
    };
    return runRommeProgram("", options) == 0 ? 0 : 1;
}

// The program as a user runs it: the real display adapter's mode, a window
// of the display, the engine's own loop with its frame reuse, and deals one
// after another, every card moving and the deal's sounds playing. Per presented
// frame: the render tick (the frame's drawing and present until the device has
// finished), the update ticks run since the frame before, and the CPU of the
// program's thread and of all its threads.
struct RenderTickClock : sigslot::has_slots {
    double begun = 0, updateBegun = 0, updates = 0;
    std::vector<double> renders, updateShares, ownCpu, processCpu;
    double lastOwn = 0, lastProcess = 0;
    bool measuring = false;
    void preUpdate() { updateBegun = monotonicMs(); }
    void postUpdate() { updates += monotonicMs() - updateBegun; }
    void preRender() { begun = monotonicMs(); }
    void postRender() {
        VelkorEngine& engine = VelkorEngine::instance();
        if (platform::RenderDevice* device = D3DInterface::instance().getDevice()) device->finish();
        const double own = cpuMs(CLOCK_THREAD_CPUTIME_ID), process = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const uint64_t presented = engine.presentedFrames();
        if (measuring && presented != lastPresented) {
            renders.push_back(monotonicMs() - begun);
            updateShares.push_back(updates);
            ownCpu.push_back(own - lastOwn);
            processCpu.push_back(process - lastProcess);
        }
        if (presented != lastPresented) {
            lastOwn = own;
            lastProcess = process;
            updates = 0;
        }
        lastPresented = presented;
    }
    uint64_t lastPresented = 0;

    // Ticks from every pass of the engine's loop, after a second of warm-up.
    void listenAndWarmUp(VelkorEngine& engine) {
        engine.onPreUpdate.connect(this, &RenderTickClock::preUpdate);
        engine.onPostUpdate.connect(this, &RenderTickClock::postUpdate);
        engine.onPreRender.connect(this, &RenderTickClock::preRender);
        engine.onPostRender.connect(this, &RenderTickClock::postRender);
        const double warm = monotonicMs() + 1000;
        while (monotonicMs() < warm && engine.runPass()) {
        }
    }
};

// The engine's loop as long as a card of the game moves (the deal), at most `limitMs`.
void runWhileCardsFly(VelkorEngine& engine, RommeKiv& game, double limitMs) {
    const double end = monotonicMs() + limitMs;
    bool moving = true;
    while (moving && monotonicMs() < end && engine.runPass()) {
        moving = false;
        for (KarteKiv* card : game.karteList()) moving = moving || card->isMoving();
    }
}

int programChild(const std::string& folder) {
    if (!RommeBench::prepareProcess(folder, 0, 0, RommeBench::kTableProfile, true, true)) return 120;
    RommeProgramOptions options;
    options.app.slideshowMs = 0;
    options.app.seed = 12345;
    options.drive = [&](QuendalRommeKiv& app) {
        VelkorEngine& engine = VelkorEngine::instance();
        if (!engine.beginRun()) return -1;
        RenderTickClock ticks;
        ticks.listenAndWarmUp(engine);
        app.rules().soloCpuPlayers = 3;
        for (int deal = 0; deal < 4; ++deal) {
            app.startSoloGame();
            ticks.measuring = true;
            // The deal: as long as cards move (at most three seconds).
            runWhileCardsFly(engine, *app.getGame(), 3000);
            ticks.measuring = false;
        }
        platform::RenderDevice* device = D3DInterface::instance().getDevice();
        std::printf("%d %d %zu %.4f %.4f %.4f %.4f %.4f %s\n", device ? device->width() : 0, device ? device->height() : 0,
                    ticks.renders.size(), median(ticks.renders), median(ticks.updateShares), median(ticks.ownCpu),
                    median(ticks.processCpu),
                    ticks.renders.empty() ? 0.0 : *std::max_element(ticks.renders.begin(), ticks.renders.end()),
                    app.getGame()->getPlayerCount() == 4 ? "4" : "?");
        std::fflush(stdout);
        engine.requestExit(0);
        return engine.endRun();
    };
    return runRommeProgram("", options) == 0 ? 0 : 1;
}

// The program at a size of its window (or off screen), its own loop with frame
// reuse and the changed area drawn alone, a four-seat table whose seats all
// play on their own: per presented frame the render tick (drawing and present
// until the device has finished), split into the deal's frames (three deals,
// as long as cards fly) and the computer players' turns after it.
int turnsChild(const std::string& folder, unsigned width, unsigned height) {
    const char* display = std::getenv("DISPLAY");
    if (!RommeBench::prepareProcess(folder, width, height, RommeBench::kTableProfile, display && *display)) return 120;
    RommeProgramOptions options;
    options.app.slideshowMs = 0;
    options.app.seed = 12345;
    options.drive = [&](QuendalRommeKiv& app) {
        VelkorEngine& engine = VelkorEngine::instance();
        if (!engine.beginRun()) return -1;
        RenderTickClock ticks;
        ticks.listenAndWarmUp(engine);
        RommeKiv* game = app.getGame();
        if (!game) return -1;
        game->setPlayerFactory([](RommeKiv* owner, int seat, KartenstapelKiv* pile, bool) -> RommePlayerKiv* {
            return new CPURommePlayerKiv(owner, seat, pile);
        });
        app.rules().soloCpuPlayers = 3;
        std::vector<double> deal, turns;
        for (int round = 0; round < 3; ++round) {
            app.startSoloGame();
            ticks.renders.clear();
            ticks.measuring = true;
            runWhileCardsFly(engine, *game, 4000);
            deal.insert(deal.end(), ticks.renders.begin(), ticks.renders.end());
            ticks.renders.clear();
            const double end = monotonicMs() + 10000;
            while (monotonicMs() < end && !game->isRoundOver() && engine.runPass()) {
            }
            turns.insert(turns.end(), ticks.renders.begin(), ticks.renders.end());
            ticks.measuring = false;
            app.endGame();
            const double rest = monotonicMs() + 500;
            while (monotonicMs() < rest && engine.runPass()) {
            }
        }
        platform::RenderDevice* device = D3DInterface::instance().getDevice();
        auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
        std::printf("%d %d %zu %.3f %.3f %.3f %zu %.3f %.3f %.3f\n", device ? device->width() : 0,
                    device ? device->height() : 0, deal.size(), percentile(deal, 0.5), percentile(deal, 0.9), worst(deal),
                    turns.size(), percentile(turns, 0.5), percentile(turns, 0.9), worst(turns));
        std::fflush(stdout);
        engine.requestExit(0);
        return engine.endRun();
    };
    return runRommeProgram("", options) == 0 ? 0 : 1;
}

} // namespace

// The deal's and the computer players' frames at the sizes users have, each in its own process.
void printTurnFrames(const char* self) {
    const char* display = std::getenv("DISPLAY");
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1280, 1024}, std::pair{1920, 1080}}) {
        unsetenv("LP_NUM_THREADS");
        const std::string folder = RommeBench::freshFolder("romme_frame");
        const std::string command = std::string("'") + self + "' --turns '" + folder + "' " + std::to_string(width) + " " +
                                    std::to_string(height);
        std::string text;
        if (FILE* child = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, child)) text = buffer;
            pclose(child);
        }
        std::filesystem::remove_all(folder);
        int w = 0, h = 0;
        size_t dealFrames = 0, turnFrames = 0;
        double d50 = 0, d90 = 0, dWorst = 0, t50 = 0, t90 = 0, tWorst = 0;
        if (std::sscanf(text.c_str(), "%d %d %zu %lf %lf %lf %zu %lf %lf %lf", &w, &h, &dealFrames, &d50, &d90, &dWorst,
                        &turnFrames, &t50, &t90, &tWorst) != 10) {
            std::printf("%dx%d, deal and computer turns: failed\n", width, height);
            continue;
        }
        const char* goal = w == 1280 && h == 1024 ? " (goal p90 <= 16.7)" : "";
        std::printf("%dx%d %s, the program's loop, frame reuse and changed areas, render tick per presented frame: "
                    "deal (%zu frames) p50 %.1f ms, p90 %.1f ms%s, worst %.1f ms; computer players' turns (%zu frames) "
                    "p50 %.1f ms, p90 %.1f ms%s, worst %.1f ms; load %s\n",
                    w, h, display && *display ? "in a window" : "off screen", dealFrames, d50, d90, goal, dWorst,
                    turnFrames, t50, t90, goal, tWorst, loadAverage().c_str());
    }
}

int main(int argc, char** argv) {
    if (argc > 4 && std::string(argv[1]) == "--turns")
        return turnsChild(argv[2], static_cast<unsigned>(std::atoi(argv[3])), static_cast<unsigned>(std::atoi(argv[4])));
    if (argc > 1 && std::string(argv[1]) == "--deal-and-turns") {
        if (!RommeBench::dataBuilt()) return 1;
        printTurnFrames(argv[0]);
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "--program") {
        VelkorEngine::drawChangedAreaOnly = !(argc > 3 && std::string(argv[3]) == "whole");
        QuendalRommeKiv::keepStillTable = !(argc > 4 && std::string(argv[4]) == "direct");
        return programChild(argv[2]);
    }
    if (argc > 5 && std::string(argv[1]) == "--child") {
        QuendalRommeKiv::keepStillTable = !(argc > 6 && std::string(argv[6]) == "direct");
        return child(argv[2], argv[3], static_cast<unsigned>(std::atoi(argv[4])), static_cast<unsigned>(std::atoi(argv[5])));
    }
    if (!RommeBench::dataBuilt()) return 1;
    printTurnFrames(argv[0]);
    struct Run {
        const char* device;
        const char* width;
        const char* height;
        std::string rasterThreads; // llvmpipe's
        bool keepStill = true;     // the table under moving cards kept as a copy
    };
    // Mesa's own choice: a thread per processor.
    const std::string everyCore = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<Run> runs = {{"recording", "1024", "768", "2"}, {"gl", "1024", "768", "2"},
                             {"gl", "1280", "1024", "2", false}, {"gl", "1280", "1024", "2"}};
    // The program as a user runs it: a window on the display, as many raster threads as
    // Mesa picks unless the program says otherwise.
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        for (const std::string& threads : {std::string("2"), everyCore, std::string()}) {
            if (threads.empty()) runs.push_back({"window", "1280", "1024", threads, false});
            runs.push_back({"window", "1280", "1024", threads});
        }
    else
        std::printf("(no DISPLAY: the window runs are left out)\n");
    // Changed frames drawn whole (as before they were drawn only where they changed), then as the program does.
    for (const auto& [frames, table] : {std::pair{"whole", "direct"}, std::pair{"whole", "kept"},
                                        std::pair{"area", "direct"}, std::pair{"area", "kept"}}) {
        if (!display || !*display) break;
        unsetenv("LP_NUM_THREADS");
        const std::string folder = RommeBench::freshFolder("romme_frame");
        const std::string command = std::string("'") + argv[0] + "' --program '" + folder + "' " + frames + " " + table;
        std::string text;
        if (FILE* child = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, child)) text = buffer;
            pclose(child);
        }
        std::filesystem::remove_all(folder);
        int width = 0, height = 0;
        size_t drawn = 0;
        double render = 0, updates = 0, own = 0, all = 0, worst = 0;
        if (std::sscanf(text.c_str(), "%d %d %zu %lf %lf %lf %lf %lf", &width, &height, &drawn, &render, &updates, &own,
                        &all, &worst) == 8)
            std::printf("program on the display's own mode %dx%d, its loop and frame reuse, changed frames drawn %s, "
                        "the table under moving cards %s, four deals of a four-seat table (%zu frames): render tick (drawing and present until finished) median %.3f ms (goal <= "
                        "16.7 at 1280x1024), update ticks between frames %.3f ms, the program's own CPU %.3f ms a frame "
                        "(goal <= 4), CPU of all its threads %.3f ms a frame, slowest render tick %.1f ms (a deal's "
                        "first frame)\n",
                        width, height, std::string(frames) == "whole" ? "whole" : "only where they changed",
                        std::string(table) == "kept" ? "kept as a copy" : "drawn every frame", drawn,
                        render, updates, own, all, worst);
        else
            std::printf("program on the display's own mode: failed\n");
    }
    for (const Run& run : runs) {
        if (run.rasterThreads.empty())
            unsetenv("LP_NUM_THREADS");
        else
            setenv("LP_NUM_THREADS", run.rasterThreads.c_str(), 1);
        const std::string folder = RommeBench::freshFolder("romme_frame");
        int out[2];
        if (pipe(out) != 0) return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl(argv[0], argv[0], "--child", folder.c_str(), run.device, run.width, run.height,
                  run.keepStill ? "kept" : "direct", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        close(out[1]);
        std::string text;
        char buffer[256];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        std::filesystem::remove_all(folder);
        double update = 0, render = 0, frame = 0, cpu = 0, processCpu = 0;
        char seats[8] = {0};
        const size_t last = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
        const std::string line = last == std::string::npos ? text : text.substr(last + 1);
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %7s", &update, &render, &frame, &cpu, &processCpu, seats) < 5) {
            std::printf("%s %sx%s: failed\n", run.device, run.width, run.height);
            continue;
        }
        std::printf("%s %sx%s, %s raster threads, %s seats, a card in flight, the table under it %s: update tick median %.4f ms (goal <= 0.25), render tick "
                    "median %.3f ms, whole frame median %.3f ms%s, the program's own CPU %.3f ms a frame (goal <= 4), "
                    "CPU of all its threads %.3f ms a frame\n",
                    run.device, run.width, run.height,
                    run.rasterThreads.empty() ? "the program's number of" : run.rasterThreads.c_str(), seats,
                    run.keepStill ? "kept as a copy" : "drawn every frame", update,
                    render, frame,
                    std::string(run.device) == "recording" ? " (CPU side)" : " (llvmpipe, goal <= 16.7)", cpu,
                    processCpu);
    }
    return 0;
}
