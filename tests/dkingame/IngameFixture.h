#pragma once
// A headless Doppelkopf program with its real set of screens (table, extras,
// options, help and tours), a fresh user folder and a one-round match; clicks go
// through the window tree. The computer seats search on a stepping clock, so a
// decision takes a few dozen iterations instead of 2.5 s.

#include "TestHarness.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "help/HilfeUndTutorials.h"
#include "ingame/IngameScreens.h"
#include "ingame_extras/IngameExtras.h"
#include "ki/KISuche.h"
#include "options/OptionsMenu.h"
#include "profile/ProfilManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace dkingame {

// The archive the data build made, when there is one: pictures and texts for screenshots.
inline void enterDataFolder() {
    const std::string dir = std::string(CG_BINARY_DIR) + "/bin/doppelkopf";
    if (access((dir + "/doppelkopf.gob").c_str(), R_OK) == 0)
        (void)chdir(dir.c_str());
}

// Every reading moves the search clock on by a second: a decision ends after a
// few readings (ten iterations each, at least eleven).
struct SuchUhr {
    SuchUhr() {
        model::KISuche::setStandardUhr([this] { return jetzt += 1000; });
    }
    ~SuchUhr() { model::KISuche::setStandardUhr(nullptr); }
    uint32_t jetzt = 1000;
};

struct IngameApp {
    // The profile file the program starts with: no tours, no animated menus.
    static constexpr const char* kProfil = "AnimateMenus: 0\nFirstAppStart: 0\nTutorialsEnabled: 0\n";

    explicit IngameApp(int w, int h, const std::string& profileText = kProfil) {
        home = TovTest::makeTempDir("dkingame");
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        std::filesystem::create_directories(home + "/Doppelkopf");
        std::ofstream(home + "/Doppelkopf/profile0.yaml") << profileText;
        enterDataFolder();
        profile::ProfilManager::destroyInstance();
        QuendalDoppelkopfNeuApplication::screenInstaller() = [](QuendalDoppelkopfNeuApplication& a) {
            options::OptionsMenu::install(a);
            ingame::IngameScreens::install(a);
            ingame_extras::IngameExtras::install(a);
            help::HilfeUndTutorials::install(a);
        };
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(w, h));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        screens = ingame::IngameScreens::of(*app);
        width = w;
        height = h;
        harness->frames(3, 16);
    }
    ~IngameApp() {
        harness->finish();
        harness.reset();
        app.reset();
        profile::ProfilManager::destroyInstance();
        QuendalDoppelkopfNeuApplication::screenInstaller() = nullptr;
    }

    profile::ProfilDaten* profil() const {
        profile::ProfilManager* pm = profile::ProfilManager::instance();
        return pm ? pm->current : nullptr;
    }

    TovEngine::TovWindow* window(const std::string& name) const { return app->getMenuManager()->findWindow(name); }

    // Centre of a window in window pixels; false when it is missing.
    bool centre(const std::string& name, int& x, int& y) const {
        TovEngine::TovWindow* w = window(name);
        if (!w)
            return false;
        const TovEngine::TovRect r = w->screenContentRect(TovEngine::TovRect(0.f, 0.f, 1.f, 1.f));
        x = int((r.left + r.right) * 0.5f * float(width));
        y = int((r.top + r.bottom) * 0.5f * float(height));
        return true;
    }

    bool click(const std::string& name) {
        int x = 0, y = 0;
        if (!centre(name, x, y))
            return false;
        harness->click(x, y);
        harness->frame(16);
        return true;
    }

    // Share (0..1) of the pixels inside the window's rectangle that differ between
    // two frames: something was drawn there (or went away).
    double changedShare(SDL_Surface* before, SDL_Surface* after, const std::string& name) const {
        TovEngine::TovWindow* w = window(name);
        if (!w || !before || !after)
            return 0.0;
        const TovEngine::TovRect r = w->screenContentRect(TovEngine::TovRect(0.f, 0.f, float(width), float(height)));
        int changed = 0, all = 0;
        for (int y = std::max(0, int(r.top)); y < std::min(height, int(r.bottom)); y += 2)
            for (int x = std::max(0, int(r.left)); x < std::min(width, int(r.right)); x += 2) {
                ++all;
                changed += TovTest::surfacePixel(before, x, y) != TovTest::surfacePixel(after, x, y);
            }
        return all ? double(changed) / all : 0.0;
    }

    // Lets every design movement end.
    void settle(int frames = 40) { harness->frames(frames, 16); }

    SuchUhr suchUhr;
    std::string home;
    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
    ingame::IngameScreens* screens = nullptr;
    int width = 0, height = 0;
};

} // namespace dkingame
