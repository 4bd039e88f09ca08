// The Lurvenko program played by a seeded random user on its real data and
// screens: a few short play-throughs here, hours with $CG_RANDOM_PLAY_MINUTES.

#include "RandomPlay.h"
#include "TestHarness.h"

#include "app/LurvenkoApplication.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"
#include "model/SkatSpiel.h"
#include "view/PartieView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

// Adapts the application to the random player. The application exists only between create and
// destroy, while the deal counter and the match length live here and so carry over when it is
// built again.
class LurvenkoUnderTest : public TovTest::RandomPlayProgram {
public:
    static std::string workDir() { return std::string(CG_BINARY_DIR) + "/bin/lurvenko"; }
    static constexpr const char* dataArchive = "skat.gob";
    static constexpr const char* dataTarget = "skat-data";

    // The installed shuffle source captures this object, so the earlier one goes back before the
    // object is gone.
    ~LurvenkoUnderTest() override {
        destroy();
        model::SkatPartie::zufallsSeed() = shuffleBefore;
    }

    std::string name() const override { return "Lurvenko"; }

    void seedProgram(uint32_t seed) override {
        std::srand(seed);
        // Every other user plays one-round matches, so that match ends come within a play-through.
        shortMatches = seed % 2 == 1;
        // Spaces the seeds apart: seed 1 deals from 7920 upwards and seed 2 from 15839, so their
        // deals overlap only after thousands of games. The same seed repeats its deals.
        deals = seed * 7919u;
        model::SkatPartie::zufallsSeed() = [this] { return ++deals; };
    }

    // Folder and environment are set and the old profile manager dropped before the application is
    // built, so that nothing it loads comes from an earlier home.
    void create(const std::string& home, int width, int height) override {
        std::filesystem::current_path(workDir());
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        profile::SkatProfilManager::destroyInstance();
        application = std::make_unique<LurvenkoApplication>(
            TovTest::headlessSettings(width, height, TovEngine::TovApplicationSettings::lurvenko()));
        // Set anew on each start, because the option belongs to the profile the application has
        // just opened.
        if (shortMatches && application->currentProfil())
            application->currentProfil()->regelOptionen.MaxRunden = 1;
    }

    void destroy() override {
        // The application goes first, while the profile manager it may still use exists.
        application.reset();
        profile::SkatProfilManager::destroyInstance();
    }

    // Null before create and after destroy.
    TovEngine::TovApplication* app() override { return application.get(); }

    std::vector<TovEngine::TovPoint> cardPoints() override { return TovTest::matchCardPoints(*application); }

    std::string state() override {
        std::string s = TovTest::shownScreen(application.get());
        if (model::SkatPartie* p = application ? application->partie : nullptr)
            if (model::SkatSpiel* spiel = p->getSpiel())
                s += " state " + std::to_string(spiel->getStateIndex());
        return s;
    }

    // A fingerprint of the match, such as "deal 4 state 2 trick 1 seat 1 hands 9 10 10". A played
    // card changes the trick and a hand size, so an unchanged text means the game has not moved.
    // It is empty outside a match.
    std::string progress() override {
        model::SkatPartie* p = application ? application->partie : nullptr;
        if (!application || !application->inGame || !p)
            return {};
        std::string s = "deal " + std::to_string(p->anzSpieleGespielt);
        if (model::SkatSpiel* spiel = p->getSpiel()) {
            s += " state " + std::to_string(spiel->getStateIndex()) + " trick " + std::to_string(p->getStich().size());
            if (spiel->aktuellerSpieler)
                s += " seat " + std::to_string(spiel->aktuellerSpieler->getSitz());
        }
        s += " hands";
        for (int seat = 0; seat < 3; ++seat)
            if (model::Player* player = p->getPlayer(seat))
                s += " " + std::to_string(player->hand.size());
        return s;
    }

    // True when a standing game is waiting for the user or is not being played at all. It is false
    // only with the in-game menu current, no window or question open, no pause, and an unfinished
    // game in which a computer seat, or no seat, is to act.
    bool holdsForUser() override {
        LurvenkoApplication& a = *application;
        TovEngine::TovMenu* m = a.getMenuManager()->getCurrentMenu();
        model::SkatSpiel* spiel = a.partie ? a.partie->getSpiel() : nullptr;
        // The user's turn in bidding, declaring or trick play.
        const bool usersTurn = spiel && spiel->aktuellerSpieler && spiel->aktuellerSpieler->isMensch();
        return !m || m->getName() != "MENU_INGAME" || m->getShownWindow() || a.gamePaused || a.bidQuestionOpen ||
               a.gameChoiceOpen || a.evaluationOpen || a.scoreTableOpen || a.lastTrickOpen || !spiel ||
               (a.partie && a.partie->isBeendet()) || usersTurn;
    }

    // Each message becomes one line, its two parts joined by a space; an empty list means the
    // profile manager reported nothing.
    std::vector<std::string> loadProblems() override {
        std::vector<std::string> out;
        for (const auto& m : profile::SkatProfilManager::instance()->lademeldungen())
            out.push_back(m.first + " " + m.second);
        return out;
    }

private:
    std::unique_ptr<LurvenkoApplication> application;
    // Read when the object is constructed, before seedProgram can replace the source, so the
    // destructor has the original to restore.
    std::function<uint32_t()> shuffleBefore = model::SkatPartie::zufallsSeed();
    uint32_t deals = 0;
    bool shortMatches = false;
};

using LurvenkoRandomPlay = TovTest::RandomPlaySeeds<LurvenkoUnderTest>;

// Each seed's play-through: no sanitizer report, no frame over its CPU limit, the live heap
// bounded, never stuck, home when asked, and the profile whole after every restart.
TEST_P(LurvenkoRandomPlay, ARandomUserFindsNoFault) { playSeed(); }

// Seeds 1 and 3 are odd and play one-round matches; seed 2 keeps the profile's own length.
INSTANTIATE_TEST_SUITE_P(Seeds, LurvenkoRandomPlay, ::testing::Values(1u, 2u, 3u));

} // namespace
