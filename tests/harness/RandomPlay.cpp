/*
 * Plays a card program like a random user, from a seed, and reports what goes wrong. runRandomPlay
 * makes one RandomPlayer per seed. The player starts the program in a temporary folder, performs
 * weighted random actions through the harness's input calls, runs frames on a fake clock and
 * checks CPU time, heap, standstill and dead ends after them. What can be clicked is read anew
 * from the window tree whenever it is needed, because windows move and a restart replaces the
 * program. Faults and the action log gather in the player and are copied out before it is
 * destroyed; the log is also reachable through globals, so that a sanitizer report can name the
 * seed.
 */
#include "RandomPlay.h"

#include "core/TovApplication.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovSlider.h"
#include "gui/TovWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Selects the sanitizer's heap count, the death callback and the larger CPU factor below. Under
// AddressSanitizer malloc is replaced, so the C library's own figures would not describe the
// program's heap.
#define CG_RANDOM_PLAY_SANITIZED 1
#include <sanitizer/common_interface_defs.h>
// In the sanitizer runtime; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace TovTest {

using TovEngine::TovPoint;
using TovEngine::TovRect;
using TovEngine::TovWindow;

namespace {

// CPU time of the calling thread alone, so a busy machine or a sleeping thread does not count as a
// slow frame. Only differences between two calls mean anything.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Bytes the program holds on the heap now (the sanitizer's count, else malloc's).
long long liveHeapBytes() {
#ifdef CG_RANDOM_PLAY_SANITIZED
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    // Both parts are needed: large blocks are mapped on their own and counted in hblkhd, not among
    // the arena's bytes in uordblks.
    return (long long)(m.uordblks + m.hblkhd);
#endif
}

long long residentBytes() {
    std::ifstream in("/proc/self/statm");
    // The first two fields of statm are the total and the resident size, both in pages. If the
    // file can't be read, resident stays 0 and the result is 0, which leaves a recorded peak as it
    // was.
    long long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

std::string mb(long long bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
    return buf;
}

// A trailing '*' makes the pattern a prefix: "BUTTON_TUTORIAL_*" compares the first 16 characters.
// A name shorter than the prefix does not match, since compare then sees strings of different
// length. Without the star the names must be equal, and an empty pattern matches an empty name
// alone.
bool matches(const std::string& pattern, const std::string& name) {
    if (!pattern.empty() && pattern.back() == '*')
        return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == name;
}

// The log of the play-through running now, printed when a sanitizer ends the process.
const std::vector<std::string>* g_runningLog = nullptr;
// Kept beside the log because the death callback gets no arguments. The player's constructor sets
// all three; its destructor resets just the log pointer, which is the one the callback tests.
uint32_t g_runningSeed = 0;
std::string g_runningProgram;

// Prints the last entries: with 100 entries and a limit of 80, from is 20 and entries 20 to 99
// appear. The size is compared before subtracting, because an unsigned difference would wrap for a
// short log.
void printLogTail(const std::vector<std::string>& log, size_t lines) {
    const size_t from = log.size() > lines ? log.size() - lines : 0;
    if (from)
        std::fprintf(stderr, "  ... %zu earlier actions (replay the seed to see them)\n", from);
    for (size_t i = from; i < log.size(); ++i)
        std::fprintf(stderr, "  %s\n", log[i].c_str());
}

#ifdef CG_RANDOM_PLAY_SANITIZED
// Runs while the process is going down, so it writes straight to stderr. A null log pointer means
// that no player is alive and there is no seed to name.
void onSanitizerDeath() {
    if (!g_runningLog)
        return;
    std::fprintf(stderr, "\nrandom play %s: sanitizer report in seed %u; replay with CG_RANDOM_PLAY_SEED=%u\n",
                 g_runningProgram.c_str(), g_runningSeed, g_runningSeed);
    printLogTail(*g_runningLog, 80);
}
#endif

// Window sizes users have: landscape desktops and laptops, and upright screens.
const std::vector<std::pair<int, int>>& userSizes() {
    // Entries are taken by a drawn index, so adding, removing or reordering sizes changes what a
    // given seed plays.
    static const std::vector<std::pair<int, int>> sizes{{1024, 768}, {1280, 720},  {1366, 768}, {1280, 1024},
                                                         {1920, 1080}, {768, 1024}, {720, 1280}, {1080, 1920}};
    return sizes;
}

// Walks the tree depth first, a parent before its children, and appends what a user could click.
// root and clip are in logical units and the targets come out in window pixels, scaled by sx and
// sy. root is handed down unchanged, since the windows work out their own place from the whole
// screen; only clip shrinks on the way down.
void collectTargets(TovWindow* w, const TovRect& root, const TovRect& clip, double sx, double sy,
                    std::vector<RandomPlayTarget>& out) {
    // A window that refuses the mouse ends the walk here, so its whole subtree is left out as
    // well.
    if (!w || !w->acceptsMouse())
        return;
    TovRect r = w->screenContentRect(root);
    r.normalize();
    // The visible part of the window. Without an overlap the right edge ends up left of the left
    // edge (or the bottom above the top), and the size test below rejects the negative extent.
    TovRect inside(std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
                   std::min(r.bottom, clip.bottom));
    // Slivers under two logical units are not offered as targets, but their children are still
    // visited, because a child need not lie inside its parent.
    if (inside.right - inside.left >= 2.f && inside.bottom - inside.top >= 2.f) {
        RandomPlayTarget t;
        bool take = true;
        // The first type that fits decides the kind, so a class that is also one of the later
        // types keeps the earlier kind. A window of no listed type is no target itself and merely
        // passes the walk on.
        if (dynamic_cast<TovEngine::TovSlider*>(w))
            t.kind = RandomPlayTarget::Slider;
        else if (dynamic_cast<TovEngine::TovInputLabel*>(w))
            t.kind = RandomPlayTarget::Input;
        else if (dynamic_cast<TovEngine::TovButton*>(w))
            t.kind = RandomPlayTarget::Button;
        else if (dynamic_cast<TovEngine::TovScrollView*>(w))
            t.kind = RandomPlayTarget::Scroll;
        else
            take = false;
        if (take) {
            t.name = w->getName();
            // The pointer is good only while the window tree lives. goHome compares it with
            // freshly collected targets before using it again.
            t.window = w;
            // Built from the clipped rectangle, so a click at its middle lands on the visible
            // part. With a logical width of 800 in a window 1600 pixels wide, sx is 2 and a left
            // edge at 100 becomes 200.
            t.rect = TovRect(float(inside.left * sx), float(inside.top * sy), float(inside.right * sx),
                             float(inside.bottom * sy));
            out.push_back(t);
        }
    }
    // Children are limited by this window only when it clips the mouse; otherwise they inherit the
    // clip it was given itself. The limit is the window's full rectangle, not the content
    // rectangle used for its own target.
    TovRect childClip = clip;
    if (w->clipMouse.value() > 0.0) {
        TovRect own = w->screenRect(root);
        own.normalize();
        childClip = TovRect(std::max(clip.left, own.left), std::max(clip.top, own.top),
                            std::min(clip.right, own.right), std::min(clip.bottom, own.bottom));
    }
    for (TovWindow* c : w->getChildren())
        collectTargets(c, root, childClip, sx, sy, out);
}

} // namespace

// The order is a priority for goHome, which presses the first pattern that has a usable button:
// hints and questions come before the pages beneath them, and opening the in-game menu comes last.
// weightOf uses the same list merely as a set, so a new entry also lowers how often random play
// clicks that button.
std::vector<std::string> RandomPlayProgram::wayHome() const {
    return {"BUTTON_HINT_OK",
            "BUTTON_HINTBIG_OK",
            "BUTTON_TUTORIAL_*",
            "BUTTON_ACCOUNT_DELETE_NO",
            "BUTTON_STATS_DELETE_NO",
            "BUTTON_SAVE_OVERRIDE_NO",
            "BUTTON_INGAME_PUNKTETABELLE_CLOSE",
            "BUTTON_INGAME_LETZTERSTICH_CLOSE",
            "BUTTON_INGAME_CHAT_CLOSE",
            "BUTTON_INGAME_RESTART_BUTTON2",
            "BUTTON_OPTIONS_CANCEL",
            "BUTTON_HELP_OK",
            "BUTTON_CREDITS_OK",
            "BUTTON_STATS_OK",
            "BUTTON_ACCOUNT_OK",
            "BUTTON_INGAME_PAUSE_BUTTON6",
            "BUTTON_INGAME_PARTY_FINISHED_MAINMENU",
            "BUTTON_INGAME_MENUBAR_MENU"};
}

double RandomPlayProgram::weightOf(const std::string& name) const {
    if (name == "BUTTON_MAIN_EXIT")
        return 0.1;
    if (name == "BUTTTON_MAIN_SINGLEPLAYER" || name == "BUTTON_MAIN_LOAD")
        return 4.0;
    // Users read a tour's page and go on; few switch the tours off.
    if (matches("BUTTON_TUTORIAL_*", name) || matches("BUTTON_INGAME_SPIELABFRAGE_*", name) ||
        matches("BUTTON_INGAME_REIZENFRAGE_*", name) || matches("BUTTON_INGAME_SPIELWAHL_*", name))
        return 3.0;
    if (matches("TOGGLEBUTTON_TUTORIAL_*", name) || matches("BUTTON_INGAME_MENUBAR_*", name) ||
        matches("BUTTON_MAIN_*", name))
        return 0.4;
    for (const std::string& pattern : wayHome())
        if (matches(pattern, name))
            return 0.3;
    return 1.0;
}

// Names the menu and, after a slash, the window shown over it. A null app, manager or menu gives
// "no menu", so the text can be used in messages at any time.
std::string shownScreen(TovEngine::TovApplication* app) {
    TovEngine::TovMenuManager* menus = app ? app->getMenuManager() : nullptr;
    TovEngine::TovMenu* m = menus ? menus->getCurrentMenu() : nullptr;
    std::string s = m ? m->getName() : "no menu";
    if (m && m->getShownWindow())
        s += "/" + m->getShownWindow()->getName();
    return s;
}

bool showsMenu(TovEngine::TovApplication& app, const std::string& menu) {
    TovEngine::TovMenuManager* menus = app.getMenuManager();
    TovEngine::TovMenu* m = menus ? menus->getCurrentMenu() : nullptr;
    return m && m->getName() == menu;
}

// Returns an empty list while the menu is inactive or changing, which callers read as "not now"
// rather than as a dead end: checkNotStuck and goHome run more frames and ask again. The test for
// a logical size above 0 also guards the divisions below.
std::vector<RandomPlayTarget> clickableTargets(TovEngine::TovApplication& app) {
    std::vector<RandomPlayTarget> out;
    TovEngine::TovMenuManager* menus = app.getMenuManager();
    TovEngine::TovMenu* m = menus ? menus->getCurrentMenu() : nullptr;
    if (!m || !m->isActive() || menus->isSwitching() || app.getLogicalWidth() <= 0 || app.getLogicalHeight() <= 0)
        return out;
    // A window shown over the menu takes the place of the root, so the buttons beneath it are not
    // offered.
    TovWindow* top = m->getShownWindow() ? m->getShownWindow() : m->getRootWindow();
    const TovRect root(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight()));
    const double sx = double(app.getWindowWidth()) / app.getLogicalWidth();
    const double sy = double(app.getWindowHeight()) / app.getLogicalHeight();
    collectTargets(top, root, root, sx, sy, out);
    return out;
}

// Multiplies the CPU limit of a frame. The environment variable wins over the built-in values but
// can't tighten the limit: 0.5, or text that is no number, gives 1.0.
double cpuFactor() {
    if (const char* f = std::getenv("CG_RANDOM_PLAY_CPU_FACTOR"))
        return std::max(1.0, std::atof(f));
#ifdef CG_RANDOM_PLAY_SANITIZED
    // AddressSanitizer and UBSan at -O2 make the programs' frames about two to three
    // times slower; the test code itself is built without optimisation.
    return 3.0;
#else
    return 1.0;
#endif
}

RandomPlayer::RandomPlayer(RandomPlayProgram& program, uint32_t seed, RandomPlayLimits limits)
    : m_program(program), m_seed(seed), m_limits(limits), m_rng(seed) {
    m_figures.seed = seed;
    m_home = makeTempDir("randomplay");
    // These globals describe one player at a time, so players must not overlap; runRandomPlay ends
    // each one before it makes the next.
    g_runningLog = &m_log;
    g_runningSeed = seed;
    g_runningProgram = program.name();
#ifdef CG_RANDOM_PLAY_SANITIZED
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
}

// The program is closed before its folder is removed, since it may still write there while
// closing. The log pointer is cleared before m_log itself goes. The error code keeps a failed
// removal from throwing out of the destructor.
RandomPlayer::~RandomPlayer() {
    stop();
    g_runningLog = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
}

// Prefixes the text with the action's number and the fake clock's time: action 12 at 34567 ms
// gives "#12 t=34.6s ". With the trace variable set, the line is also printed at once, so it is
// seen even if the process dies right after.
void RandomPlayer::note(const std::string& text) {
    char head[64];
    std::snprintf(head, sizeof head, "#%ld t=%.1fs ", m_figures.actions, m_clock.now() / 1000.0);
    m_log.push_back(head + text);
    if (std::getenv("CG_RANDOM_PLAY_TRACE"))
        std::fprintf(stderr, "%s\n", m_log.back().c_str());
}

// Records the fault twice: in the log, where it stands among the actions around it, and in the
// figures, which play() counts to stop early. A picture is taken only while a harness exists, as
// faults can also be raised without one.
void RandomPlayer::fault(const std::string& text) {
    note("FAULT: " + text);
    if (m_harness && std::getenv("CG_TEST_OUTPUT"))
        note("picture: " + m_harness->saveFrame("random_fault_" + std::to_string(m_figures.actions)));
    m_figures.faults.push_back(text + " (after action " + std::to_string(m_figures.actions) + ": " +
                               m_currentAction + ")");
}

// Turns fractions of the window into pixels: (0.5, 0.25) in a window of 1280x720 is (640, 180).
// Values outside 0 to 1 give points outside the window, which playCard uses on purpose.
TovPoint RandomPlayer::toWindow(const TovPoint& f) {
    TovEngine::TovApplication* a = m_program.app();
    return TovPoint(f.x * a->getWindowWidth(), f.y * a->getWindowHeight());
}

// The program must exist before the harness, which is bound to its application. The size is
// remembered so that a restart can come back with it.
void RandomPlayer::start(int width, int height) {
    m_width = width;
    m_height = height;
    const double t0 = threadCpuSeconds();
    m_program.create(m_home, width, height);
    m_harness = std::make_unique<TestHarness>(*m_program.app(), &m_clock);
    // These frames go straight to the harness and not through frame(), so the cost of starting is
    // measured as worstStartCpu and not held against the limit for a single frame.
    for (int i = 0; i < 4; ++i)
        m_harness->frame(100);
    m_figures.worstStartCpu = std::max(m_figures.worstStartCpu, threadCpuSeconds() - t0);
    note("started " + std::to_string(width) + "x" + std::to_string(height) + " in " + m_program.state());
}

// Takes things down in the reverse order of start(): the harness refers to the application and has
// to go first. Without a harness there is nothing to stop, so the destructor may call this again
// after play() has done so.
void RandomPlayer::stop() {
    if (!m_harness)
        return;
    m_harness->finish();
    m_harness.reset();
    m_program.destroy();
}

// Called after a restart, when the program has just read back what its previous run wrote. Besides
// the problems the program reports, a file with ".broken" in its name anywhere under the user
// folder counts as a fault. If the folder can't be opened, the iterator starts at its end and
// nothing is checked.
void RandomPlayer::checkFilesReadable() {
    for (const std::string& p : m_program.loadProblems())
        fault("profile not read whole after restart: " + p);
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(m_home, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename().string().find(".broken") != std::string::npos)
            fault("a written file was set aside: " + it->path().filename().string());
}

// Closes and starts the program on the same m_home, so what one run saved is what the next one
// loads. Application, menus and windows are new afterwards; pointers to them from before must not
// be used.
void RandomPlayer::restart() {
    ++m_figures.restarts;
    stop();
    // Sometimes the user comes back with another window size.
    const auto& sizes = userSizes();
    const auto size = pick(3) == 0 ? sizes[size_t(pick(int(sizes.size())))] : std::make_pair(m_width, m_height);
    start(size.first, size.second);
    checkFilesReadable();
}

// Runs one frame and checks it; during play, frames should pass through here so that they are
// counted and measured. what names the cause in the report if this frame turns out the slowest.
void RandomPlayer::frame(uint32_t ms, const std::string& what) {
    const double t0 = threadCpuSeconds();
    m_harness->frame(ms);
    const double cpu = threadCpuSeconds() - t0;
    ++m_figures.frames;
    if (cpu > m_figures.worstFrameCpu) {
        m_figures.worstFrameCpu = cpu;
        m_figures.worstFrameWhat = what;
    }
    // A match that neither waits for the user nor moves on is frozen to the user.
    const std::string progress = m_program.progress();
    // The still time starts anew when there is no match, when the progress text changes, or while
    // the match waits for the user. m_stillReported is cleared only by changed progress, so one
    // standstill is reported once, even if the match waits for the user in between.
    if (progress.empty() || progress != m_lastProgress || m_program.holdsForUser()) {
        if (progress != m_lastProgress)
            m_stillReported = false;
        m_lastProgress = progress;
        m_stillSince = m_clock.now();
    } else if (!m_stillReported && m_clock.now() - m_stillSince > uint32_t(m_limits.stillSeconds * 1000)) {
        m_stillReported = true;
        fault("the match stands still for " + std::to_string(int(m_limits.stillSeconds)) +
              " s without waiting for the user: " + progress + " [" + m_program.state() + "]");
    }
    // The limit scales with the build: with a factor of 3 a frame may cost three times
    // frameCpuSeconds before it is a fault.
    if (cpu > m_limits.frameCpuSeconds * cpuFactor()) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "a frame cost %.2f s of CPU (limit %.1f s) in ", cpu,
                      m_limits.frameCpuSeconds * cpuFactor());
        fault(buf + what + " [" + m_program.state() + "]");
    }
}

// Stops early once the program has asked to quit, so that act() can restart it instead of running
// a program that is ending.
void RandomPlayer::frames(int count, uint32_t ms, const std::string& what) {
    for (int i = 0; i < count; ++i) {
        frame(ms, what);
        if (m_program.app()->quitRequested)
            return;
    }
}

// Measures against the baseline that play() takes after the first start. The growth can be
// negative when the program holds less than then; it is signed for that reason.
void RandomPlayer::checkHeap() {
    const long long growth = liveHeapBytes() - m_figures.heapBaseline;
    m_figures.heapPeakGrowth = std::max(m_figures.heapPeakGrowth, growth);
    m_figures.rssPeak = std::max(m_figures.rssPeak, residentBytes());
    if (growth > m_limits.heapGrowthBytes)
        fault("live heap grew by " + mb(growth) + " (bound " + mb(m_limits.heapGrowthBytes) + ")");
}

void RandomPlayer::checkNotStuck() {
    // Something to click, or a card to pick up; else the game must move on by itself.
    double waited = 0.0;
    // Both lists are fetched again in each round, as the frame below may have changed the screen.
    // The time is counted in game time, 0.25 s for a frame, so a limit of 10 s would mean 40
    // frames, however fast they run.
    while (clickableTargets(*m_program.app()).empty() && cardPoints().empty()) {
        if (waited >= m_limits.stuckSeconds) {
            fault("stuck: nothing to click for " + std::to_string(int(waited)) + " s in " + m_program.state());
            return;
        }
        frame(250, "waiting for something to click");
        waited += 0.25;
        if (m_program.app()->quitRequested)
            return;
    }
}

// Being there means at rest: no menu change running and no window shown over the main menu. goHome
// therefore goes on closing a hint that covers it.
bool RandomPlayer::atMainMenu() {
    TovEngine::TovMenuManager* menus = m_program.app()->getMenuManager();
    TovEngine::TovMenu* m = menus ? menus->getCurrentMenu() : nullptr;
    return m && m->getName() == m_program.mainMenu() && !menus->isSwitching() && !m->getShownWindow();
}

// Presses its way back to the main menu and returns whether it got there. It returns false when
// the steps run out, and also when the program asks to quit, so callers test quitRequested before
// calling a false result a fault.
bool RandomPlayer::goHome() {
    ++m_figures.wayHomes;
    const std::vector<std::string> homeward = m_program.wayHome();
    // Buttons a click did not reach (another window lies over them) wait until the screen changes.
    std::vector<std::string> refused;
    std::string screen = m_program.state();
    for (int step = 0; step < m_limits.wayHomeSteps; ++step) {
        if (atMainMenu())
            return true;
        // A window sliding over a button refuses it only for a while: try it again after a
        // few steps even when the screen's state reads the same.
        if (m_program.state() != screen || step % 8 == 7) {
            // Steps 7, 15, 23 and so on clear the list even on an unchanged screen; otherwise a
            // button refused once could stay barred until the steps run out.
            screen = m_program.state();
            refused.clear();
        }
        const std::vector<RandomPlayTarget> targets = clickableTargets(*m_program.app());
        auto usable = [&](const RandomPlayTarget& t) {
            return t.kind == RandomPlayTarget::Button &&
                   std::find(refused.begin(), refused.end(), t.name) == refused.end();
        };
        // When no listed button is usable this stays null on three steps out of four, which gives
        // the screen time to change before an arbitrary answer is pressed.
        const RandomPlayTarget* chosen = nullptr;
        // Patterns in the outer loop and targets in the inner one let the order of wayHome()
        // decide, not the order of the windows in the tree.
        for (const std::string& pattern : homeward) {
            for (const RandomPlayTarget& t : targets)
                if (usable(t) && matches(pattern, t.name)) {
                    chosen = &t;
                    break;
                }
            if (chosen)
                break;
        }
        // A question with no way out but its answers: the first answer (deterministic).
        if (!chosen && step % 4 == 3)
            for (const RandomPlayTarget& t : targets)
                if (usable(t)) {
                    chosen = &t;
                    break;
                }
        // The press tells whether the button got it; its release then clicks it.
        bool reached = false;
        const std::string name = chosen ? chosen->name : std::string();
        if (chosen) {
            note("home: " + name);
            const int x = int((chosen->rect.left + chosen->rect.right) / 2);
            const int y = int((chosen->rect.top + chosen->rect.bottom) / 2);
            TovWindow* w = chosen->window;
            // Press and release are split by a frame, so that the button's pressed state can be
            // read in between. A plain click would not show whether another window took it.
            m_harness->mouseMove(x, y);
            m_harness->mouseButton(x, y, true);
            frame(40, "the way home: " + name);
            // Looked at only while it is still in the tree.
            for (const RandomPlayTarget& now : clickableTargets(*m_program.app()))
                if (now.window == w)
                    if (auto* b = dynamic_cast<TovEngine::TovButton*>(w))
                        reached = b->isPressed();
            // Let go at the same place even if the button did not take the press, so that no mouse
            // button stays down for the next step.
            m_harness->mouseButton(x, y, false);
        }
        frame(40, "the way home: " + (chosen ? name : std::string("waiting")));
        if (chosen && !reached) {
            note("home: " + name + " did not take the click");
            refused.push_back(name);
        }
        // Gives the menu change time to run. A step with a press thus covers 40 + 40 + 700 = 780
        // ms of game time, one without a press 740 ms.
        frames(7, 100, "the way home: " + (chosen ? name : std::string("waiting")));
        if (m_program.app()->quitRequested)
            return false;
    }
    // The last step may have led home after the test at the top of the loop, so it is tested once
    // more.
    return atMainMenu();
}

// targets must not be empty; act() checks that before calling. The reference points into the
// caller's vector and lives no longer than it. The distribution scales the weights itself: 3.0 and
// 1.0 mean 75 % and 25 %.
const RandomPlayTarget& RandomPlayer::pickTarget(const std::vector<RandomPlayTarget>& targets) {
    std::vector<double> weights;
    for (const RandomPlayTarget& t : targets)
        weights.push_back(m_program.weightOf(t.name));
    std::discrete_distribution<size_t> d(weights.begin(), weights.end());
    return targets[d(m_rng)];
}

void RandomPlayer::clickTarget(const RandomPlayTarget& t) {
    // Anywhere on sliders and frame buttons (their halves step), near the middle elsewhere.
    const bool anywhere = t.kind == RandomPlayTarget::Slider || t.name.find("FRAME") != std::string::npos;
    // The margins keep the point off the edges: on a button from 100 to 200, fractions of 0.3 to
    // 0.7 give x from 130 to 170.
    const double fx = anywhere ? uniform(0.05, 0.95) : uniform(0.3, 0.7);
    const double fy = anywhere ? uniform(0.2, 0.8) : uniform(0.3, 0.7);
    const int x = int(t.rect.left + (t.rect.right - t.rect.left) * fx);
    const int y = int(t.rect.top + (t.rect.bottom - t.rect.top) * fy);
    m_currentAction = "click " + t.name;
    if (t.kind == RandomPlayTarget::Button)
        m_figures.buttons.insert(t.name);
    note(m_currentAction + " at " + std::to_string(x) + "," + std::to_string(y));
    if (t.kind == RandomPlayTarget::Scroll) {
        // The wheel call carries no position, so the pointer has to be put over the list first.
        m_harness->mouseMove(x, y);
        m_harness->wheel(pick(2) ? 1 : -1);
        return;
    }
    m_harness->click(x, y, pick(12) == 0 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
}

// Starts inside the target and ends anywhere across the window, up to 200 pixels higher or lower,
// so the end often lies outside the target or even the window. The four moves each get a frame,
// which lets the program see a path and not a jump.
void RandomPlayer::dragIn(const RandomPlayTarget& t) {
    const TovPoint a(t.rect.left + (t.rect.right - t.rect.left) * uniform(0.1, 0.9),
                     t.rect.top + (t.rect.bottom - t.rect.top) * uniform(0.2, 0.8));
    const TovPoint b(uniform(0.0, m_program.app()->getWindowWidth()), a.y + uniform(-200.0, 200.0));
    m_currentAction = "drag in " + t.name;
    note(m_currentAction);
    m_harness->mouseMove(int(a.x), int(a.y));
    m_harness->mouseButton(int(a.x), int(a.y), true);
    frame(40, m_currentAction);
    for (int i = 1; i <= 4; ++i) {
        m_harness->mouseMove(int(a.x + (b.x - a.x) * i / 4), int(a.y + (b.y - a.y) * i / 4));
        frame(40, m_currentAction);
    }
    m_harness->mouseButton(int(b.x), int(b.y), false);
}

// Drops the card points that lie under a clickable window, since a press there would go to the
// window and not to the card. The test is made in pixels, as targets are, but the points returned
// are still fractions and need toWindow().
std::vector<TovPoint> RandomPlayer::cardPoints() {
    std::vector<TovPoint> points = m_program.cardPoints();
    const std::vector<RandomPlayTarget> targets = clickableTargets(*m_program.app());
    points.erase(std::remove_if(points.begin(), points.end(),
                                [&](const TovPoint& f) {
                                    const TovPoint p = toWindow(f);
                                    return std::any_of(targets.begin(), targets.end(), [&](const RandomPlayTarget& t) {
                                        return p.x >= t.rect.left && p.x <= t.rect.right && p.y >= t.rect.top &&
                                               p.y <= t.rect.bottom;
                                    });
                                }),
                 points.end());
    return points;
}

// Without a card to pick up it returns before touching m_currentAction; act() relies on the empty
// text to click somewhere else instead.
void RandomPlayer::playCard() {
    const std::vector<TovPoint> points = cardPoints();
    if (points.empty())
        return;
    ++m_figures.cardActions;
    const TovPoint a = toWindow(points[size_t(pick(int(points.size())))]);
    if (pick(2) == 0) {
        m_currentAction = "click card";
        note(m_currentAction + " at " + std::to_string(int(a.x)) + "," + std::to_string(int(a.y)));
        m_harness->click(int(a.x), int(a.y));
        return;
    }
    // Dropped anywhere: on the table, the screen's edge, a window or outside the screen.
    const TovPoint b(uniform(-0.05, 1.05) * m_program.app()->getWindowWidth(),
                     uniform(-0.05, 1.05) * m_program.app()->getWindowHeight());
    m_currentAction = "drag card";
    note(m_currentAction + " " + std::to_string(int(a.x)) + "," + std::to_string(int(a.y)) + " to " +
         std::to_string(int(b.x)) + "," + std::to_string(int(b.y)));
    m_harness->mouseMove(int(a.x), int(a.y));
    m_harness->mouseButton(int(a.x), int(a.y), true);
    frame(40, m_currentAction);
    // Two to six moves with a frame after each, so that fast and slow drags both occur.
    const int steps = 2 + pick(5);
    for (int i = 1; i <= steps; ++i) {
        m_harness->mouseMove(int(a.x + (b.x - a.x) * i / steps), int(a.y + (b.y - a.y) * i / steps));
        frame(40, m_currentAction);
        if (pick(10) == 0)
            break; // let go half-way
    }
    m_harness->mouseButton(int(b.x), int(b.y), false);
}

void RandomPlayer::typeSomething() {
    static const char* const texts[] = {"a", "Anna", "Jürgen", "ßüÖ", "  ", "x1", "Dr. Müller-Lüdenscheidt von und zu",
                                        "€", "漢字", "\t", "1234567890123456789012345678901234567890"};
    static const std::pair<SDL_Scancode, SDL_Keycode> keys[] = {
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE}, {SDL_SCANCODE_RETURN, SDLK_RETURN}, {SDL_SCANCODE_LEFT, SDLK_LEFT},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT},         {SDL_SCANCODE_DELETE, SDLK_DELETE}, {SDL_SCANCODE_HOME, SDLK_HOME},
        {SDL_SCANCODE_END, SDLK_END},             {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE}, {SDL_SCANCODE_TAB, SDLK_TAB},
        {SDL_SCANCODE_A, SDLK_a},                 {SDL_SCANCODE_SPACE, SDLK_SPACE}};
    if (pick(2) == 0) {
        const std::string text = texts[pick(int(sizeof texts / sizeof *texts))];
        m_currentAction = "type \"" + text + "\"";
        note(m_currentAction);
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = SDL_GetWindowID(m_program.app()->getWindow());
        // The event holds a fixed buffer, 32 bytes in SDL2, so longer texts are cut: of the 40
        // digits above, 31 arrive. snprintf also makes sure that the text ends with a zero.
        std::snprintf(e.text.text, sizeof(e.text.text), "%s", text.c_str());
        m_harness->pushEvent(e);
    } else {
        const auto& k = keys[pick(int(sizeof keys / sizeof *keys))];
        m_currentAction = std::string("key ") + SDL_GetScancodeName(k.first);
        note(m_currentAction);
        m_harness->tapKey(k.first, k.second);
    }
}

void RandomPlayer::resize() {
    const auto& sizes = userSizes();
    const auto s = sizes[size_t(pick(int(sizes.size())))];
    m_currentAction = "resize to " + std::to_string(s.first) + "x" + std::to_string(s.second);
    note(m_currentAction);
    // Remembered so that a later restart comes back with the size the user last chose.
    m_width = s.first;
    m_height = s.second;
    m_harness->resizeWindow(s.first, s.second);
}

void RandomPlayer::clickAnywhere() {
    // At least 1, so that pick() is not asked to choose from nothing when the window reports no
    // size.
    const int x = pick(std::max(1, m_program.app()->getWindowWidth()));
    const int y = pick(std::max(1, m_program.app()->getWindowHeight()));
    const bool right = pick(4) == 0;
    m_currentAction = std::string(right ? "right-click" : "click") + " anywhere";
    note(m_currentAction + " at " + std::to_string(x) + "," + std::to_string(y));
    m_harness->click(x, y, right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
}

// One step of the user: choose and perform an action, let a few frames pass, restart if the
// program has quit, then check heap and dead ends. The targets are collected before the action and
// hold pointers into the tree, so they must not be used after the frames that follow.
void RandomPlayer::act() {
    ++m_figures.actions;
    // Must be empty before the choice, because the card branch below tells by it whether
    // playCard() did anything.
    m_currentAction.clear();
    const std::vector<RandomPlayTarget> targets = clickableTargets(*m_program.app());
    TovEngine::TovMenuManager* menus = m_program.app()->getMenuManager();
    // At the table the user mostly plays; in a text field, mostly types.
    if (!cardPoints().empty() && pick(100) < 45) {
        playCard();
    } else if (menus && menus->focusedLabel && pick(100) < 50) {
        typeSomething();
    } else if (const int roll = pick(1000); roll < 420 && !targets.empty()) {
        clickTarget(pickTarget(targets));
    } else if (roll < 620) {
        // Rolls under 420 also end up here when there is nothing to click: a roll of 300 without
        // targets tries a card. In the same way a drag without targets falls through to typing.
        playCard();
        if (m_currentAction.empty())
            clickAnywhere();
    } else if (roll < 660 && !targets.empty()) {
        dragIn(pickTarget(targets));
    } else if (roll < 720) {
        typeSomething();
    } else if (roll < 750) {
        clickAnywhere();
    } else if (roll < 760) {
        m_currentAction = "wheel";
        note(m_currentAction);
        m_harness->wheel(pick(2) ? 1 : -1);
    } else if (roll < 900) {
        // Dealing, tutorials and the computer seats take seconds.
        const int n = 2 + pick(32);
        // n runs from 2 to 33 quarter seconds, so the wait is 0.5 to 8.25 s. Cutting the text to
        // four characters turns "8.250000" into "8.25".
        m_currentAction = "wait " + std::to_string(n / 4.0).substr(0, 4) + " s";
        note(m_currentAction + " in " + m_program.state() + " (" + std::to_string(targets.size()) + " targets, " +
             std::to_string(m_program.cardPoints().size()) + " cards)");
        frames(n, 250, m_currentAction);
    } else if (roll < 925) {
        resize();
    } else if (roll < 935) {
        // Quit: the window closed (whatever shows), or the main menu's exit when it is there.
        const bool viaButton = std::any_of(targets.begin(), targets.end(), [](const RandomPlayTarget& t) {
            return t.name == "BUTTON_MAIN_EXIT";
        });
        m_currentAction = viaButton ? "quit by the exit button" : "quit by closing the window";
        note(m_currentAction + " in " + m_program.state());
        if (viaButton) {
            for (const RandomPlayTarget& t : targets)
                if (t.name == "BUTTON_MAIN_EXIT")
                    clickTarget(t);
        } else {
            m_harness->quit();
        }
    } else if (roll < 950) {
        m_currentAction = "way home from " + m_program.state();
        note(m_currentAction);
        // A program that quits on the way is no dead end; it is restarted below.
        if (!goHome() && !m_program.app()->quitRequested)
            fault("no way home: still in " + m_program.state());
    } else {
        m_currentAction = "wait for a user action";
        note(m_currentAction);
        frames(2, 40, m_currentAction);
    }
    // Two to four frames of 40 to 119 ms let the action take effect before it is judged. The
    // varying length lets the next action fall into different moments of an animation.
    frames(2 + pick(3), 40 + uint32_t(pick(80)), m_currentAction);
    // Tested after any action, not just after the quit branch, since random clicks and the way
    // home can end the program too.
    if (m_program.app()->quitRequested) {
        note("program quit; restart on the same user folder");
        restart();
    }
    // The program may have been made anew meanwhile (a restart).
    menus = m_program.app()->getMenuManager();
    if (TovEngine::TovMenu* m = menus ? menus->getCurrentMenu() : nullptr)
        m_figures.screens.insert(m->getName() + (m->getShownWindow() ? "/" + m->getShownWindow()->getName() : ""));
    checkHeap();
    checkNotStuck();
    // Setting the variable at all makes note() print; a number above 1 also adds the screen after
    // each action.
    if (const char* trace = std::getenv("CG_RANDOM_PLAY_TRACE"); trace && std::atoi(trace) > 1)
        note("  now " + m_program.state());
}

// One whole play-through: start, actions, way home, a last restart and stop. The program is seeded
// before it is created, so that whatever it draws while starting already follows the seed.
RandomPlayFigures RandomPlayer::play(long actions) {
    m_program.seedProgram(m_seed);
    const auto& sizes = userSizes();
    const auto size = sizes[size_t(pick(int(sizes.size())))];
    start(size.first, size.second);
    // Taken after the start, so that what the program loads at first does not count as growth.
    m_figures.heapBaseline = liveHeapBytes();
    // Five faults end the actions early, as further ones mostly follow from the first. The closing
    // steps still run and may add more.
    for (long i = 0; i < actions && m_figures.faults.size() < 5; ++i)
        act();
    m_currentAction = "final way home";
    if (!goHome() && !m_program.app()->quitRequested)
        fault("no way home at the end: still in " + m_program.state());
    m_currentAction = "final restart";
    // Also done without a quit, so that the files left by the last actions are read back and
    // checked at least once in each play-through.
    restart();
    if (!atMainMenu() && !goHome())
        fault("no main menu after the final restart: " + m_program.state());
    checkHeap();
    // Stops here rather than in the destructor, so that a failure while closing still happens
    // inside play().
    stop();
    return m_figures;
}

// Returns one text for each seed that had faults; an empty list means none was found. Environment
// variables override the arguments, so a long run or a replay needs no rebuild.
std::vector<std::string> runRandomPlay(RandomPlayProgram& program, uint32_t firstSeed, int seeds, long actions) {
    std::vector<std::string> faults;
    const char* minutesEnv = std::getenv("CG_RANDOM_PLAY_MINUTES");
    const char* seedEnv = std::getenv("CG_RANDOM_PLAY_SEED");
    const char* actionsEnv = std::getenv("CG_RANDOM_PLAY_ACTIONS");
    const double minutes = minutesEnv ? std::atof(minutesEnv) : 0.0;
    // The count given in the environment comes first, then 600 for a timed run, then the caller's
    // argument. A count that is no number becomes 1.
    if (actionsEnv)
        actions = std::max(1L, std::atol(actionsEnv));
    else if (minutes > 0.0)
        actions = 600;
    if (seedEnv) {
        firstSeed = uint32_t(std::strtoul(seedEnv, nullptr, 10));
        seeds = 1;
    }
    if (const char* base = std::getenv("CG_RANDOM_PLAY_FIRST_SEED"))
        firstSeed = uint32_t(std::strtoul(base, nullptr, 10));
    const auto begin = std::chrono::steady_clock::now();
    long playThroughs = 0, allActions = 0, allFrames = 0;
    double worstCpu = 0.0;
    long long worstHeap = 0, worstRss = 0;
    std::set<std::string> screens, buttons;
    for (uint32_t seed = firstSeed;; ++seed) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / 60.0;
        // The condition before the question mark picks the rule: a timed run without a fixed seed
        // ends by the clock, others by the number of play-throughs. The clock is read only between
        // play-throughs, so a run of 10 minutes finishes the seed it is in, and at least one seed
        // is played.
        if (minutes > 0.0 && !seedEnv ? elapsed >= minutes : playThroughs >= seeds)
            break;
        if (minutes > 0.0) {
            // Printed and flushed before the seed starts, so that the last line names the seed if
            // the process hangs or is killed.
            std::printf("random play %s starting seed %u\n", program.name().c_str(), seed);
            std::fflush(stdout);
        }
        RandomPlayFigures f;
        std::vector<std::string> log;
        {
            // The block ends the player, and with it the program and its folder, before the next
            // seed. Figures and log are copied out first because they belong to the player.
            RandomPlayer player(program, seed);
            f = player.play(actions);
            log = player.log();
        }
        ++playThroughs;
        allActions += f.actions;
        allFrames += f.frames;
        worstCpu = std::max(worstCpu, f.worstFrameCpu);
        worstHeap = std::max(worstHeap, f.heapPeakGrowth);
        worstRss = std::max(worstRss, f.rssPeak);
        screens.insert(f.screens.begin(), f.screens.end());
        buttons.insert(f.buttons.begin(), f.buttons.end());
        std::printf("random play %s seed %u: %ld actions, %ld frames, %ld card actions, %ld restarts, %ld ways home; "
                    "worst frame %.3f s CPU (%s), start %.2f s; live heap +%s at most (base %s), RSS peak %s; "
                    "%zu screens, %zu buttons; %zu faults\n",
                    program.name().c_str(), seed, f.actions, f.frames, f.cardActions, f.restarts, f.wayHomes,
                    f.worstFrameCpu, f.worstFrameWhat.c_str(), f.worstStartCpu, mb(f.heapPeakGrowth).c_str(),
                    mb(f.heapBaseline).c_str(), mb(f.rssPeak).c_str(), f.screens.size(), f.buttons.size(),
                    f.faults.size());
        std::fflush(stdout);
        if (!f.faults.empty()) {
            // The action count is part of the replay line because the closing steps start after
            // the last action: the same seed with another count plays differently from there on.
            std::string text = program.name() + " seed " + std::to_string(seed) +
                               " (replay: CG_RANDOM_PLAY_SEED=" + std::to_string(seed) +
                               " CG_RANDOM_PLAY_ACTIONS=" + std::to_string(actions) + "):";
            for (const std::string& fault : f.faults)
                text += "\n  " + fault;
            std::fprintf(stderr, "%s\naction log:\n", text.c_str());
            printLogTail(log, 120);
            faults.push_back(text);
        }
    }
    std::printf("random play %s: %ld play-throughs, %ld actions, %ld frames, %zu with faults; worst frame %.3f s CPU "
                "(limit %.1f s with factor %.1f), live heap +%s at most, RSS peak %s; %zu screens and %zu buttons "
                "reached\n",
                program.name().c_str(), playThroughs, allActions, allFrames, faults.size(), worstCpu,
                RandomPlayLimits{}.frameCpuSeconds * cpuFactor(), cpuFactor(), mb(worstHeap).c_str(),
                mb(worstRss).c_str(), screens.size(), buttons.size());
    // The names are listed for long or traced runs only; they show which screens and buttons
    // random play did reach.
    if (minutes > 0.0 || std::getenv("CG_RANDOM_PLAY_TRACE")) {
        for (const std::string& screen : screens)
            std::printf("  screen %s\n", screen.c_str());
        for (const std::string& button : buttons)
            std::printf("  button %s\n", button.c_str());
    }
    return faults;
}

} // namespace TovTest
