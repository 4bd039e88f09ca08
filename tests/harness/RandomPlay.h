#pragma once
// A seeded random user for a whole program: clicks, drags and types on whatever the
// window tree shows as visible and enabled, plays cards (legal or not) and drops them
// anywhere, resizes the window, leaves to the main menu and restarts on the same user
// folder. Each play-through checks the costs of single frames, the live heap, that
// the program never gets stuck, that the way home works and that the files it wrote
// load again. The card programs plug in through RandomPlayProgram.

#include "TestHarness.h"
#include "core/TovGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace TovEngine {
class TovApplication;
class TovWindow;
} // namespace TovEngine

namespace TovTest {

// What differs between the programs.
class RandomPlayProgram {
public:
    virtual ~RandomPlayProgram() = default;
    virtual std::string name() const = 0;
    // Deals, computer seats and the program's own random choices follow this seed.
    virtual void seedProgram(uint32_t seed) = 0;
    // Makes the program on the user folder below `home` (kept across restarts).
    virtual void create(const std::string& home, int width, int height) = 0;
    // Ends and deletes the program (its exit saves the profiles).
    virtual void destroy() = 0;
    virtual TovEngine::TovApplication* app() = 0;
    // Points (screen fractions) where the table picks up a card now, one or more per card.
    virtual std::vector<TovEngine::TovPoint> cardPoints() = 0;
    // Shown at the start and when asked to go home.
    virtual std::string mainMenu() const { return "MENU_MAIN"; }
    // A short description of the program's state for the action log.
    virtual std::string state() = 0;
    // Changes whenever the match moves on (a card dealt or played, a state left); empty
    // outside a match.
    virtual std::string progress() { return {}; }
    // The match waits for the user, rightly: a question, a card to play, a window over the
    // table, a pause, another screen.
    virtual bool holdsForUser() { return true; }
    // What loading the profiles found to tell the user (damaged or unreadable files).
    virtual std::vector<std::string> loadProblems() = 0;
    // Buttons that lead towards the main menu, tried in this order; a name ending in '*'
    // stands for every name it starts.
    virtual std::vector<std::string> wayHome() const;
    // How often a random click picks this button against an ordinary one (1): the ways out
    // of a screen less often, so that the user stays long enough to play.
    virtual double weightOf(const std::string& name) const;
};

// The card points of a table view: every card the table's hit test finds, at a point
// where it finds that card on top.
template <class Tisch> std::vector<TovEngine::TovPoint> cardPointsOf(Tisch* tisch) {
    std::vector<TovEngine::TovPoint> out;
    if (!tisch)
        return out;
    tisch->forEachKarteView([&](auto& v) {
        const TovEngine::TovRect r = v.getLastDraw().destRect;
        if (r.right - r.left <= 0.f || r.bottom - r.top <= 0.f)
            return;
        for (double fx : {0.5, 0.15, 0.85})
            for (double fy : {0.5, 0.2}) {
                const TovEngine::TovPoint p(r.left + (r.right - r.left) * fx, r.top + (r.bottom - r.top) * fy);
                if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 &&
                    tisch->findKarteViewAt(p, nullptr) == &v) {
                    out.push_back(p);
                    return;
                }
            }
    });
    return out;
}

// The menu shown now and its overlay ("MENU/WINDOW"), "no menu" before there is one.
std::string shownScreen(TovEngine::TovApplication* app);

// The menu shown now is `menu`.
bool showsMenu(TovEngine::TovApplication& app, const std::string& menu);

// The card points of a card program's table while its match screen shows.
template <class Application> std::vector<TovEngine::TovPoint> matchCardPoints(Application& app) {
    if (!app.inGame || !showsMenu(app, "MENU_INGAME"))
        return {};
    return cardPointsOf(app.partieView);
}

// A thing the user can act on, in window pixels.
struct RandomPlayTarget {
    enum Kind { Button, Slider, Input, Scroll };
    Kind kind = Button;
    std::string name;
    TovEngine::TovRect rect; // window pixels, inside the screen
    TovEngine::TovWindow* window = nullptr; // valid until the next frame
};

// Everything that takes the mouse now: in the shown overlay, else in the current menu's tree,
// in tree order. Empty while menus switch.
std::vector<RandomPlayTarget> clickableTargets(TovEngine::TovApplication& app);

struct RandomPlayFigures {
    uint32_t seed = 0;
    long actions = 0;
    long frames = 0;
    long restarts = 0;
    long cardActions = 0;
    long wayHomes = 0;
    double worstFrameCpu = 0.0; // thread CPU seconds of one frame (with the input it handled)
    std::string worstFrameWhat;
    double worstStartCpu = 0.0; // making the program and its first frames, not a frame
    long long heapBaseline = 0; // live heap bytes after the first start
    long long heapPeakGrowth = 0;
    long long rssPeak = 0;
    std::vector<std::string> faults;
    // Coverage: menus and overlays seen, buttons clicked (by name).
    std::set<std::string> screens, buttons;
};

struct RandomPlayLimits {
    // One frame's thread CPU time; the sanitized build gets a factor on top (see cpuFactor()).
    double frameCpuSeconds = 1.0;
    // Live heap above the first start's.
    long long heapGrowthBytes = 384ll << 20;
    // Simulated time the program may take to offer something again.
    double stuckSeconds = 60.0;
    // Clicks on the way home before it counts as lost.
    int wayHomeSteps = 60;
    // Simulated time a match may stand still while it does not wait for the user.
    double stillSeconds = 30.0;
};

// The slowdown allowed for sanitized builds ($CG_RANDOM_PLAY_CPU_FACTOR overrides).
double cpuFactor();

class RandomPlayer {
public:
    RandomPlayer(RandomPlayProgram& program, uint32_t seed, RandomPlayLimits limits = {});
    ~RandomPlayer();
    RandomPlayer(const RandomPlayer&) = delete;
    RandomPlayer& operator=(const RandomPlayer&) = delete;

    // One play-through of `actions` random actions, then the way home and a restart.
    RandomPlayFigures play(long actions);

    const std::vector<std::string>& log() const { return m_log; }

private:
    void start(int width, int height);
    void stop();
    void restart();
    void act();
    void frame(uint32_t ms, const std::string& what);
    void frames(int count, uint32_t ms, const std::string& what);
    void fault(const std::string& text);
    void note(const std::string& text);
    void checkHeap();
    void checkNotStuck();
    void checkFilesReadable();
    bool goHome();
    bool atMainMenu();
    TovEngine::TovPoint toWindow(const TovEngine::TovPoint& fraction);

    const RandomPlayTarget& pickTarget(const std::vector<RandomPlayTarget>& targets);
    void clickTarget(const RandomPlayTarget& t);
    void dragIn(const RandomPlayTarget& t);
    // The program's card points that no clickable window covers.
    std::vector<TovEngine::TovPoint> cardPoints();
    void playCard();
    void typeSomething();
    void resize();
    void clickAnywhere();

    int pick(int n) { return n <= 0 ? 0 : int(m_rng() % uint32_t(n)); }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_rng); }

    RandomPlayProgram& m_program;
    uint32_t m_seed;
    RandomPlayLimits m_limits;
    std::mt19937 m_rng;
    FakeClock m_clock;
    std::unique_ptr<TestHarness> m_harness;
    std::string m_home;
    int m_width = 1024, m_height = 768;
    std::vector<std::string> m_log;
    RandomPlayFigures m_figures;
    std::string m_currentAction;
    std::string m_lastProgress;
    uint32_t m_stillSince = 0;
    bool m_stillReported = false;
};

// Runs the play-throughs a test asks for: `seeds` seeds of `actions` actions each from
// `firstSeed`, or, with $CG_RANDOM_PLAY_MINUTES set, new seeds until that many minutes
// passed ($CG_RANDOM_PLAY_SEED replays one seed, $CG_RANDOM_PLAY_ACTIONS sets the length).
// Prints each play-through's figures; returns every fault with its seed and action log.
std::vector<std::string> runRandomPlay(RandomPlayProgram& program, uint32_t firstSeed, int seeds, long actions);

// The tests of one program, a seed each (the parameter). `Program` is a RandomPlayProgram with a
// static workDir() and the names of its data archive there and of the target that builds it.
template <class Program> class RandomPlaySeeds : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(Program::workDir() + "/" + Program::dataArchive))
            GTEST_SKIP() << "data archive not built (target " << Program::dataTarget << ")";
        oldDir = std::filesystem::current_path();
    }
    // The program runs in its working folder; the next test starts where this one did.
    void TearDown() override {
        if (!oldDir.empty())
            std::filesystem::current_path(oldDir);
    }
    // One short play-through of the seed; each fault fails the test.
    void playSeed() {
        Program program;
        for (const std::string& f : runRandomPlay(program, GetParam(), 1, 100))
            ADD_FAILURE() << f;
    }
    std::filesystem::path oldDir;
};

} // namespace TovTest
