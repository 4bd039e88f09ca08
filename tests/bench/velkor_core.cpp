// Rommé engine foundation figures: the idle engine loop's CPU use, and a
// 5,000-entry archive's directory read and lookups.
#include "AppInfo.h"
#include "Engine.h"
#include "Files.h"
#include "Logger.h"
#include "TextCodec.h"
#include "WindowSystem.h"

#include "TestFiles.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

using namespace Velkor;
using Clock = std::chrono::steady_clock;

namespace {

// Processor time of the whole process over all its threads. It stands still while they sleep, so
// its growth against wall time shows how idle the loop is.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Counts the engine's signals and ends the run. The deadline is tested only in onUpdate, so
// engine.run() can return through it only while updates keep arriving; renders are just counted.
struct Stopper : sigslot::has_slots {
    Clock::time_point end;
    int updates = 0;
    int renders = 0;
    void onRender() { ++renders; }
    void onUpdate() {
        ++updates;
        if (Clock::now() >= end) VelkorEngine::instance().requestExit(0);
    }
};

} // namespace

int main() {
    Logger::instance().setQuiet(true);
    // Line buffering makes each result appear as soon as it is complete, even when the output goes
    // to a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // Archive: 5,000 entries.
    const std::string dir = TovTest::makeTempDir("bench_velkor");
    // 50 folders of 100 entries, each holding 16 bytes: entry 123 is
    // data\Textures\Set23\Karte_123.png.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 5000; ++i)
        entries.emplace_back("data\\Textures\\Set" + std::to_string(i % 50) + "\\Karte_" + std::to_string(i) + ".png",
                             std::string(16, 'x'));
    const std::string gob = dir + "/romme.gob";
    if (!TovTest::writeGobArchive(gob, entries)) {
        std::printf("cannot write the archive\n");
        return 1;
    }
    double bestOpen = 1e9;
    for (int round = 0; round < 20; ++round) {
        const auto start = Clock::now();
        // The constructor is the timed step; the entry count below is checked after the clock has
        // been read. Each round makes a new archive object, and the best of 20 rounds is kept.
        GOBFile* archive = new GOBFile(L"BASEGOB", utf8ToWide(gob), 0);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        bestOpen = std::min(bestOpen, ms);
        if (archive->getEntries().size() != 5000) {
            std::printf("directory not read\n");
            return 1;
        }
        archive->decRefCount();
    }
    GOBFile* archive = new GOBFile(L"BASEGOB", utf8ToWide(gob), 0);
    // The same 5,000 entries with other letter case and forward slashes, such as
    // DATA/textures/set23/KARTE_123.PNG, so a hit needs a match that ignores both. The names are
    // built ahead to keep string building out of the lookup time.
    std::vector<std::wstring> names;
    for (int i = 0; i < 5000; ++i)
        names.push_back(L"DATA/textures/set" + std::to_wstring(i % 50) + L"/KARTE_" + std::to_wstring(i) + L".PNG");
    const int lookups = 200000;
    int found = 0;
    const auto lookupStart = Clock::now();
    // 200,000 lookups go through the list 40 times. The sum of hits is printed, so a lookup that
    // misses shows up beside its speed.
    for (int i = 0; i < lookups; ++i) found += archive->contains(names[static_cast<size_t>(i % 5000)]);
    const double lookupUs = std::chrono::duration<double, std::micro>(Clock::now() - lookupStart).count() / lookups;
    archive->decRefCount();
    std::printf("archive 5000 entries: directory read %.3f ms (best of 20), lookup %.3f us (%d found)\n", bestOpen,
                lookupUs, found);

    // Idle loop: the engine with nothing to do, 3 s.
    platform::setWindowBackend(std::make_unique<platform::FakeWindowBackend>());
    VelkorEngine& engine = VelkorEngine::instance();
    engine.setRenderRate(50);
    Stopper stopper;
    // The three seconds start here, before the slots are connected and run() is entered.
    stopper.end = Clock::now() + std::chrono::seconds(3);
    engine.onUpdate.connect(&stopper, &Stopper::onUpdate);
    engine.onRender.connect(&stopper, &Stopper::onRender);
    // Both clocks are read just around run(), which blocks until the stopper asks for the exit.
    // With 0.15 s of CPU over 3.00 s of wall time the line below shows 5.0 %.
    const double cpuStart = cpuSeconds();
    const auto wallStart = Clock::now();
    engine.run();
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("idle loop: %.1f %% of a core (%.3f s CPU over %.2f s), %.0f updates/s, %.0f renders/s\n",
                100.0 * cpu / wall, cpu, wall, stopper.updates / wall, stopper.renders / wall);
    return 0;
}
