// Start-up time of the Doppelkopf program to its first drawn main menu, headless,
// against the built archive (run from anywhere; it changes into the program's folder).
#include "app/QuendalDoppelkopfNeuApplication.h"

#include "TestHarness.h"
#include "profile/ProfilManager.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    // The benchmark lies in <build>/tests; the program's folder is <build>/bin/doppelkopf.
    std::string dir = argc > 2 ? argv[2] : "";
    if (dir.empty()) {
        char* basePath = SDL_GetBasePath();
        dir = std::string(basePath ? basePath : "./") + "../bin/doppelkopf";
        SDL_free(basePath);
    }
    if (!std::filesystem::exists(dir + "/doppelkopf.gob")) {
        std::printf("doppelkopf.gob not built in %s; nothing measured\n", dir.c_str());
        return 0;
    }
    std::filesystem::current_path(dir);
    const std::string home = TovTest::makeTempDir("dkapp-bench");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    double best = 1e9, total = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            QuendalDoppelkopfNeuApplication app(TovTest::headlessSettings(1024, 768));
            TovTest::TestHarness h(app);
            h.frame(16);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            best = std::min(best, ms);
            total += ms;
            h.finish();
        }
        profile::ProfilManager::destroyInstance();
    }
    std::printf("start-up to first drawn main menu: best %.1f ms, mean %.1f ms over %d runs\n", best, total / runs,
                runs);
    return 0;
}
