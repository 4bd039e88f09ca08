#pragma once
// A headless Doppelkopf application with the in-game screens installed, a fresh
// user folder and a one-round match; clicks go through the window tree.

#include "TestHarness.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "ingame/IngameScreens.h"
#include "profile/ProfilManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

struct IngameApp {
    explicit IngameApp(int w, int h, TovEngine::TovApplicationSettings base = {}) {
        setenv("XDG_DATA_HOME", TovTest::makeTempDir("dkingame").c_str(), 1);
        enterDataFolder();
        profile::ProfilManager::destroyInstance();
        ingame::IngameScreens::registerInstaller();
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(w, h, base));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        screens = ingame::IngameScreens::of(*app);
        width = w;
        height = h;
        harness->frames(3, 16);
    }
    ~IngameApp() {
        if (screens)
            screens->endPartie();
        harness->finish();
        harness.reset();
        app.reset();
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

    // Lets every design movement end.
    void settle(int frames = 40) { harness->frames(frames, 16); }

    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
    ingame::IngameScreens* screens = nullptr;
    int width = 0, height = 0;
};

} // namespace dkingame
