// Rommé engine input and sound figures: loading a sound list of 30 WAV files
// of up to 2 s with 20 voices each through SDL_mixer (dummy output device),
// and one input poll of keyboard and mouse with nothing pressed.
#include "AppInfo.h"
#include "AudioBackend.h"
#include "DirectInputInterface.h"
#include "EngineConfig.h"
#include "Files.h"
#include "Logger.h"
#include "SoundManager.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include "TestFiles.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Velkor;
using Clock = std::chrono::steady_clock;

namespace {

// Takes a copy, so the caller's order stays as it was. The list must not be empty; an even count
// gives the upper of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Writes the WAV files and the XML list once, then loads the list seven times through a newly
// initialised sound manager.
void soundListFigure() {
    const std::string folder = TovTest::makeTempDir("bench_velkor_input");
    // The list names its files without a folder, so the process moves into the temporary one. The
    // working folder and file order are refreshed only after this move. If it fails, no sound
    // figure is printed.
    if (chdir(folder.c_str()) != 0) return;
    AppInfo::instance().refreshWorkingFolder();
    GOBRegistry::instance().rebuildDefaultOrder(1);
    std::wstring list = L"<SOUNDLISTE>";
    // File 0 lasts 100 ms and file 29 lasts 1985 ms. The temporary stream closes at the end of its
    // statement, so each file is complete before loading begins.
    for (int index = 0; index < 30; ++index) {
        const std::string name = "effekt" + std::to_string(index) + ".wav";
        // 0.1 s to 2 s, as the effects of a game vary
        std::ofstream(name, std::ios::binary) << TovTest::makeWav(100 + index * 65, 300 + index * 20);
        // Widening the name character by character is enough because it is plain ASCII.
        list += L"<SOUND NAME=\"E" + std::to_wstring(index) + L"\" FILENAME=\"" +
                std::wstring(name.begin(), name.end()) + L"\"/>";
    }
    list += L"</SOUNDLISTE>";
    std::vector<double> runs;
    for (int run = 0; run < 7; ++run) {
        SoundConfig config; // 20 voices a sample
        SoundManager& sounds = SoundManager::instance();
        if (!sounds.init(&config)) {
            std::printf("no audio device\n");
            return;
        }
        // The clock starts after init, so opening the audio device is not part of the figure;
        // parsing the list is.
        const auto start = Clock::now();
        XMLNode root;
        loadXMLNode(root, list, 1);
        sounds.loadSounds(root);
        runs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Checked outside the timed span. A shortfall prints a message, but the run still counts
        // in the median.
        size_t loaded = 0;
        for (const auto& sample : sounds.samples()) loaded += sample->loaded;
        if (loaded != 30) std::printf("only %zu of 30 samples loaded\n", loaded);
        // Shutting down after each run makes the next one begin with init and load again.
        sounds.shutdown();
    }
    std::printf("sound list, 30 WAVs (0.1-2 s) x 20 voices: median %.2f ms, best %.2f ms (goal <= 100 ms)\n",
                median(runs), *std::min_element(runs.begin(), runs.end()));
    platform::closeAudio();
}

// Measures the poll in immediate and then in buffered mode.
void pollFigure() {
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    for (bool buffered : {false, true}) {
        InputConfig config(nullptr);
        config.maxPollRateKeyboard = config.maxPollRateMouse = 0; // every update polls
        config.bufferedKeyboard = config.bufferedMouse = buffered;
        DirectInputInterface& input = DirectInputInterface::instance();
        // The interface is a singleton, so the state of the previous mode is reset before it is
        // initialised with the new configuration.
        input.reset();
        if (!input.init(&config)) return;
        input.setScreenSize(1024, 768);
        constexpr int kPolls = 200000;
        std::vector<double> runs;
        for (int run = 0; run < 5; ++run) {
            const auto start = Clock::now();
            // One poll is too short to time by itself, so 200,000 are timed together and the time
            // divided; the median is taken over five such averages.
            for (int poll = 0; poll < kPolls; ++poll) input.update();
            runs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kPolls);
        }
        std::printf("input poll, keyboard and mouse, nothing pressed (%s): median %.3f us (goal <= 10 us)\n",
                    buffered ? "buffered" : "immediate", median(runs));
    }
    // The input interface is reset while SDL is still running, before SDL_Quit.
    DirectInputInterface::instance().reset();
    SDL_Quit();
}

} // namespace

int main() {
    // Both drivers are only defaults, since the final 0 keeps values from the environment. They
    // are set before SDL starts, so the figures need neither a display nor a sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Logger::instance().setQuiet(true);
    soundListFigure();
    pollFigure();
    return 0;
}
