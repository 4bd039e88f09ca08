// Memory of the Rommé program across rounds and across starts in one process:
// the program as built on its own data, the GL device (llvmpipe where no GPU
// renders; a window of $DISPLAY when one is set), a four-seat table whose
// seats all play on their own, on a clock stepped 100 ms a loop pass. Prints
// the resident size after each of the rounds of the first start and after
// each start, with the heap's own figures beside it.
//
//   bench_romme_memory [rounds] [starts] [width] [height]
#include "CPURommePlayerKiv.h"
#include "Engine.h"
#include "KarteKiv.h"
#include "KartensetKiv.h"
#include "MachineFigures.h"
#include "QuendalRommeKiv.h"
#include "RommeBenchProgram.h"
#include "RommeKiv.h"
#include "SpielParamsMenuKiv.h"
#include "Texture.h"
#include "StyleKiv.h"
#include "VelkorClock.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace Velkor;

namespace {

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Sample {
    std::string label;
    double rssMb = 0, heapUsedMb = 0, heapFreeMb = 0, mappedMb = 0;
    size_t shadows = 0, pictures = 0, picturesOnDevice = 0;
    double shadowMb = 0, picturesMb = 0;
};

Sample sample(const std::string& label) {
    const struct mallinfo2 heap = mallinfo2();
    constexpr double kMb = 1024.0 * 1024.0;
    Sample s{label, residentMb(), static_cast<double>(heap.uordblks) / kMb, static_cast<double>(heap.fordblks) / kMb,
             static_cast<double>(heap.hblkhd) / kMb};
    if (const KartensetKiv* deck = StyleManagerKiv::instance().getKartenset()) {
        s.shadows = deck->shadowPictureCount();
        s.shadowMb = static_cast<double>(deck->shadowPictureBytes()) / kMb;
    }
    const Velkor::PictureCensus census = Velkor::pictureCensus();
    s.pictures = census.pictures;
    s.picturesOnDevice = census.onDevice;
    s.picturesMb = static_cast<double>(census.bytes) / kMb;
    return s;
}

void print(const Sample& s, const Sample* before) {
    std::printf("  %-24s RSS %7.1f MB", s.label.c_str(), s.rssMb);
    if (before) std::printf(" (%+6.1f)", s.rssMb - before->rssMb);
    std::printf("  heap in use %7.1f MB, free in the heap %6.1f MB, mapped apart %6.1f MB\n", s.heapUsedMb,
                s.heapFreeMb, s.mappedMb);
    std::printf("  %26s %zu pictures (%.1f MB, %zu on the device), of them %zu card shadows (%.1f MB)\n", "",
                s.pictures, s.picturesMb, s.picturesOnDevice, s.shadows, s.shadowMb);
}

// The worst step after the first against the goal.
void verdict(const char* what, const std::vector<Sample>& samples) {
    double worst = 0;
    for (size_t i = 2; i < samples.size(); ++i) worst = std::max(worst, samples[i].rssMb - samples[i - 1].rssMb);
    std::printf("Rommé, %s: largest growth after the first %.1f MB (goal: flat within 5 MB after the first)%s\n", what,
                worst, worst > 5 ? "  over 5" : "");
}

platform::FakeClock fakeClock;
bool offScreen = true;

// A window's swap waits for the frame drawn; off screen nothing does, and the
// rasteriser's threads would queue frame after frame, each queue kept by the
// driver: the bench waits as the swap would.
void pass(VelkorEngine& engine, int count = 1) {
    for (int i = 0; i < count && engine.isRunning(); ++i) {
        fakeClock.now += 100;
        engine.runPass();
        if (platform::RenderDevice* device = platform::renderDevice(); device && offScreen) device->finish();
    }
}

bool anyCardMoving(RommeKiv& game) {
    for (KarteKiv* card : game.karteList())
        if (card->isMoving()) return true;
    return false;
}

// Plays until the round is over and the cards lie still; false when it never ends.
bool playRound(VelkorEngine& engine, RommeKiv& game) {
    for (int i = 0; i < 200000 && engine.isRunning(); ++i) {
        pass(engine);
        if (game.isRoundOver() && !anyCardMoving(game)) {
            pass(engine, 20);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const unsigned width = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1280;
    const unsigned height = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 1024;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!RommeBench::dataBuilt()) return 1;
    const char* display = std::getenv("DISPLAY");
    const bool inWindow = display && *display;
    offScreen = !inWindow;
    std::printf("Rommé, memory, %ux%u, GL device%s, load %s\n", width, height, inWindow ? " in a window" : " off screen",
                loadAverage().c_str());
    std::vector<Sample> roundSamples{sample("before the first start")}, startSamples{roundSamples.front()};
    print(roundSamples.front(), nullptr);
    fakeClock.install();
    int failures = 0;
    for (int start = 0; start < starts; ++start) {
        const std::string folder = RommeBench::freshFolder("romme_memory");
        if (!RommeBench::prepareProcess(folder, width, height, RommeBench::kTableProfile, inWindow)) return 1;
        RommeProgramOptions options;
        options.app.slideshowMs = 0;
        options.app.seed = 7200 + static_cast<unsigned>(start);
        const int roundsNow = start == 0 ? rounds : 1;
        options.drive = [&](QuendalRommeKiv& app) {
            VelkorEngine& engine = VelkorEngine::instance();
            if (!engine.beginRun()) return -1;
            pass(engine, 30);
            RommeKiv* game = app.getGame();
            if (!game) return -1;
            // Every seat plays on its own.
            game->setPlayerFactory([](RommeKiv* owner, int seat, KartenstapelKiv* pile, bool) -> RommePlayerKiv* {
                return new CPURommePlayerKiv(owner, seat, pile);
            });
            app.rules().soloCpuPlayers = 3;
            for (int round = 0; round < roundsNow; ++round) {
                if (round == 0) app.startSoloGame();
                else app.nextSoloRound();
                if (!playRound(engine, *game)) {
                    std::printf("  round %d did not end\n", round + 1);
                    ++failures;
                    break;
                }
                if (start == 0) {
                    roundSamples.push_back(sample("after round " + std::to_string(round + 1)));
                    print(roundSamples.back(), &roundSamples[roundSamples.size() - 2]);
                }
            }
            app.endGame();
            pass(engine, 30);
            engine.requestExit(0);
            return engine.endRun();
        };
        if (runRommeProgram("", options) != 0) ++failures;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        startSamples.push_back(sample("after start " + std::to_string(start + 1)));
        print(startSamples.back(), &startSamples[startSamples.size() - 2]);
    }
    platform::FakeClock::uninstall();
    verdict("resident size after each round of one start", roundSamples);
    verdict("resident size after each start in one process", startSamples);
    return failures == 0 ? 0 : 1;
}
