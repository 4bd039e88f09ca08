#pragma once
// A headless Doppelkopf program with its real set of screens (table, extras,
// options, help and tours), a fresh user folder and a one-round match; clicks go
// through the window tree. The computer seats search on a stepping clock, so a
// decision takes a few dozen iterations instead of 2.5 s.

#include "TestHarness.h"
#include "../support/DkScreens.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "help/HilfeUndTutorials.h"
#include "ingame/IngameScreens.h"
#include "ingame_extras/IngameExtras.h"
#include "ki/KISuche.h"
#include "model/HumanPlayer.h"
#include "model/Partie.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include "sound/TovSoundManager.h"
#include "options/OptionsMenu.h"
#include "profile/ProfilManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The deal is shuffled from a fixed seed: the questions a test walks through depend on the
// hands (a computer seat's immediate solo, say, overrules the user's reservation).
struct FesteMischung {
    FesteMischung() : vorher(model::Partie::zufallsSeed()) {
        model::Partie::zufallsSeed() = [] { return 1u; };
    }
    ~FesteMischung() { model::Partie::zufallsSeed() = vorher; }
    std::function<uint32_t()> vorher;
};

struct IngameApp {
    // The profile file the program starts with: no tours, no animated menus.
    static constexpr const char* kProfil = "AnimateMenus: 0\nFirstAppStart: 0\nTutorialsEnabled: 0\n";

    explicit IngameApp(int w, int h, TovEngine::TovApplicationSettings base = {},
                       const std::string& profileText = kProfil) {
        home = TovTest::makeTempDir("dkingame");
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        std::filesystem::create_directories(home + "/Doppelkopf");
        std::ofstream(home + "/Doppelkopf/profile0.yaml") << profileText;
        enterDataFolder();
        profile::ProfilManager::destroyInstance();
        TovTest::installEveryDkScreen();
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(w, h, base));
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

    bool click(const std::string& name) {
        if (!harness->clickWindow(name))
            return false;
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

    // Advances the program by `steps` updates of `dt` seconds, then draws one frame
    // (which also hands over queued input). Drawing is most of a frame's cost, and
    // what lies between two looks at the screen need not be drawn.
    void run(int steps, double dt) {
        for (int i = 0; i < steps; ++i) {
            if (app->getSoundManager())
                app->getSoundManager()->processFinishedChannels();
            app->update(dt);
        }
        harness->frame(16);
    }

    // Updates without drawing until the user has something to do (a question, the
    // chooser, an evaluation, a card to play, the match over) or maxSteps passed;
    // then draws one frame.
    void runUntilUserAction(int maxSteps, double dt) {
        // At least one step: cards still flying on the user's turn land meanwhile.
        for (int i = 0; i < maxSteps && (i == 0 || !userAction()); ++i) {
            if (app->getSoundManager())
                app->getSoundManager()->processFinishedChannels();
            app->update(dt);
        }
        harness->frame(16);
    }
    bool userAction() const {
        model::Partie* partie = app->partie;
        if (!partie || partie->getRundenGespielt() >= partie->getRunden())
            return true;
        if (app->pendingFrage123 || app->pendingFrageJaNein || app->spielwahlShown || app->auswertungShown)
            return true;
        model::Spiel* spiel = partie->getSpiel();
        model::HumanPlayer* h = screens->human();
        return spiel && h && spiel->getStateMachine() &&
               spiel->getStateMachine()->getCurrentIndex() == model::SpielStateMachine::Stechen &&
               spiel->getAktuellerSpieler() == h && !h->karteGesperrt && !h->gewaehlteKarte;
    }

    // Lets every design movement end.
    void settle(int frames = 40) { run(frames, 0.016); }

    // Runs the match, answering "healthy" and "no", until the user is to play a card.
    bool bisZumZug() {
        for (int i = 0; i < 300; ++i) {
            runUntilUserAction(200, 0.1);
            if (!app->partie)
                return false;
            if (app->auswertungShown) {
                settle(5);
                click("BUTTON_INGAME_AUSWERTUNG_CLOSE");
                continue;
            }
            if (app->spielwahlShown) {
                settle(5);
                click("BUTTON_INGAME_SPIELWAHL_START");
                continue;
            }
            if (app->pendingFrage123) {
                settle(5);
                click("BUTTON_INGAME_SPIELABFRAGE_123_1");
                continue;
            }
            if (app->pendingFrageJaNein) {
                settle(5);
                click("BUTTON_INGAME_SPIELABFRAGE_JANEIN_NO");
                continue;
            }
            model::Spiel* spiel = app->partie->getSpiel();
            model::HumanPlayer* h = screens->human();
            if (spiel && h && spiel->getStateMachine() &&
                spiel->getStateMachine()->getCurrentIndex() == model::SpielStateMachine::Stechen &&
                spiel->getAktuellerSpieler() == h && !h->karteGesperrt) {
                settle(20);
                return true;
            }
        }
        return false;
    }

    SuchUhr suchUhr;
    FesteMischung festeMischung;
    std::string home;
    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
    ingame::IngameScreens* screens = nullptr;
    int width = 0, height = 0;
};

} // namespace dkingame
