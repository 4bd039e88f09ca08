// The Doppelkopf program played by a seeded random user on its real data and
// screens: a few short play-throughs here, hours with $CG_RANDOM_PLAY_MINUTES.

#include "RandomPlay.h"
#include "TestHarness.h"

#include "app/ProgramScreens.h"
#include "app/QuendalDoppelkopfNeuApplication.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "app/TutorialManager.h"
#include "ki/KISuche.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include "profile/ProfilManager.h"
#include "view/PartieView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

// The harness drives the program through these overrides: seedProgram() fixes what depends on the
// seed, create() and destroy() start and end the program, also for restarts within one
// play-through, and the text and state queries let it judge whether the match moves on.
class DoppelkopfUnderTest : public TovTest::RandomPlayProgram {
public:
    static std::string workDir() { return std::string(CG_BINARY_DIR) + "/bin/doppelkopf"; }
    static constexpr const char* dataArchive = "doppelkopf.gob";
    static constexpr const char* dataTarget = "doppelkopf-data";

    // The clock and the shuffle source hold lambdas that capture this object, so both have to be
    // replaced before it is gone. The program is ended first, while they can still be called.
    ~DoppelkopfUnderTest() override {
        destroy();
        model::KISuche::setStandardUhr(nullptr);
        model::Partie::zufallsSeed() = shuffleBefore;
    }

    std::string name() const override { return "Doppelkopf"; }

    void seedProgram(uint32_t seed) override {
        std::srand(seed);
        // Every other user plays one-round matches, so that match ends come within a play-through.
        shortMatches = seed % 2 == 1;
        // Every third user has switched the tours off before.
        toursOff = seed % 3 == 0;
        // A new play-through counts as a first start again, which create() uses for the tours.
        made = false;
        // Neighbouring seeds begin 7919 apart, so their shuffles do not overlap within fewer deals
        // than that. For seed 2 the first shuffle gets 15838 + 1 = 15839. The numbers are
        // unsigned, so overflow just wraps around.
        deals = seed * 7919u;
        model::Partie::zufallsSeed() = [this] { return ++deals; };
        // A computer seat's search reads the clock every ten iterations; each reading moves
        // it by a second, so a decision takes a few dozen iterations, not 2.5 s.
        model::KISuche::setStandardUhr([this] { return searchClock += 1000; });
    }

    void create(const std::string& home, int width, int height) override {
        std::filesystem::current_path(workDir());
        // The data directory has to be set before the application is built, so that the profile is
        // kept under the harness's home; the 1 replaces a value already set.
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        // A manager left from before would carry its profile over in memory, and a restart would
        // not have to read the stored one.
        profile::ProfilManager::destroyInstance();
        registerProgramScreens();
        application = std::make_unique<QuendalDoppelkopfNeuApplication>(
            TovTest::headlessSettings(width, height, TovEngine::TovApplicationSettings::doppelkopf()));
        // Set again at each start, unlike the tours below, so a short match stays short after a
        // restart.
        if (shortMatches && application->currentProfil())
            application->currentProfil()->regelOptionen.MaxRunden = 1;
        // Switched off only at the first start. After a restart the setting has to come back from
        // the stored profile, or the tours would show again.
        if (toursOff && !made && application->tutorialManager)
            application->tutorialManager->enabled = false;
        made = true;
    }

    void destroy() override {
        // The application goes before the profile manager, so that it does not outlive the profile
        // it uses.
        application.reset();
        profile::ProfilManager::destroyInstance();
    }

    TovEngine::TovApplication* app() override { return application.get(); }

    std::vector<TovEngine::TovPoint> cardPoints() override { return TovTest::matchCardPoints(*application); }

    std::string state() override {
        std::string s = TovTest::shownScreen(application.get());
        if (application && application->tutorialManager && application->tutorialManager->isShowing())
            s += " tour " + application->tutorialManager->getCurrentSequence()->getName();
        // Without an application the pointer is null and the part about the match is left out, so
        // the text can be asked for between two runs.
        if (model::Partie* p = application ? application->partie : nullptr) {
            model::Spiel* spiel = p->getSpiel();
            s += " deal " + std::to_string(p->getSpieleGespielt());
            if (spiel && spiel->getStateMachine())
                s += " state " + std::to_string(spiel->getStateMachine()->getCurrentIndex());
        }
        return s;
    }

    // Empty when no match is being played. Otherwise the text, such as "deal 2 state 5 hands 10 10
    // 9 9", changes with each card that leaves a hand, even while the state stays the same.
    std::string progress() override {
        model::Partie* p = application ? application->partie : nullptr;
        if (!application || !application->inGame || !p)
            return {};
        model::Spiel* spiel = p->getSpiel();
        std::string s = "deal " + std::to_string(p->getSpieleGespielt());
        if (spiel && spiel->getStateMachine())
            s += " state " + std::to_string(spiel->getStateMachine()->getCurrentIndex());
        s += " hands";
        for (int seat = 0; seat < 4; ++seat)
            if (model::Player* player = p->getPlayer(seat))
                s += " " + std::to_string(player->getHandGroesse());
        return s;
    }

    // True when the match may rightly stand still: outside the game menu, under a window or pause,
    // with a question open, when it is over, or when the user has to act. A new screen or question
    // that stops the match has to be added here, or waiting for it would look like being stuck.
    // Needs a running application.
    bool holdsForUser() override {
        QuendalDoppelkopfNeuApplication& a = *application;
        TovEngine::TovMenu* m = a.getMenuManager()->getCurrentMenu();
        const bool over = a.partie && a.partie->getRundenGespielt() >= a.partie->getRunden();
        // The test for a missing menu has to come first, as the next ones call the menu.
        return !m || m->getName() != "MENU_INGAME" || m->getShownWindow() || a.paused || a.optionsOpen ||
               a.helpOpen || a.auswertungShown || a.spielwahlShown || a.letzterStichShown ||
               a.punkteTabelleShown || a.pendingFrageJaNein || a.pendingFrage123 || over ||
               a.matchWaitsForTheUsersCard() || a.matchWaitsForTheUsersAnswer();
    }

    std::vector<std::string> loadProblems() override {
        std::vector<std::string> out;
        // Checked first, so that instance() is reached only when a manager exists.
        if (profile::ProfilManager::hasInstance())
            for (const auto& m : profile::ProfilManager::instance()->lademeldungen())
                out.push_back(m.first + " " + m.second);
        return out;
    }

private:
    std::unique_ptr<QuendalDoppelkopfNeuApplication> application;
    // Taken when the object is built, before seedProgram() puts its own source in place, so the
    // destructor can give back the earlier one.
    std::function<uint32_t()> shuffleBefore = model::Partie::zufallsSeed();
    uint32_t deals = 0;
    bool shortMatches = false;
    bool toursOff = false;
    bool made = false;
    uint32_t searchClock = 1000;
};

using DoppelkopfRandomPlay = TovTest::RandomPlaySeeds<DoppelkopfUnderTest>;

// Each seed's play-through: no sanitizer report, no frame over its CPU limit, the live heap
// bounded, never stuck, home when asked, and the profile whole after every restart.
TEST_P(DoppelkopfRandomPlay, ARandomUserFindsNoFault) { playSeed(); }

// Seed 1 plays short matches with tours, seed 2 full-length matches with tours, and seed 3 short
// matches without them, so three seeds reach both settings of each switch.
INSTANTIATE_TEST_SUITE_P(Seeds, DoppelkopfRandomPlay, ::testing::Values(1u, 2u, 3u));

} // namespace

