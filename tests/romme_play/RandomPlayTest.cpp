// Seeded random users play the Rummy program through its menus and rounds,
// quit and start again on their user folder. CI runs a short budget; with
// ROMME_RANDOM_PLAY_MINUTES set the run goes on for that long, seed after
// seed from ROMME_RANDOM_PLAY_SEED (default 1), printing each play-through,
// and on a fault its seed and the actions that led there.
#include "RandomUser.h"

#include "ProfilKiv.h"

#include <chrono>
#include <cstdlib>

namespace RommeAppTest {

namespace {

// The screens users have.
const std::vector<std::pair<unsigned, unsigned>>& userScreens() {
    // playThrough picks from this list by index with its first draw after seeding, so adding,
    // removing or reordering sizes changes which screen an old seed plays on.
    static const std::vector<std::pair<unsigned, unsigned>> sizes = {
        {1024, 768}, {1280, 720}, {1280, 1024}, {1366, 768}, {1600, 900}, {1680, 1050}, {1920, 1080}};
    return sizes;
}

// What the user folder's profiles hold, as the program shows them.
struct ProfileRecord {
    std::wstring name;
    int played, won, penalty, cardSet, back, sound, music, cpus;
    // The profile lists are compared element by element with this, so the same profiles in another
    // order count as changed too.
    bool operator==(const ProfileRecord& o) const {
        return name == o.name && played == o.played && won == o.won && penalty == o.penalty && cardSet == o.cardSet &&
               back == o.back && sound == o.sound && music == o.music && cpus == o.cpus;
    }
};
struct ProfilesSeen {
    std::vector<ProfileRecord> profiles;
    std::wstring active;
    // Stays false until profilesNow has filled the snapshot; checkFilesKept then has nothing to
    // compare with and skips the profiles.
    bool known = false;
};
ProfilesSeen profilesNow() {
    ProfilesSeen seen;
    ProfilManagerKiv& manager = ProfilManagerKiv::instance();
    for (int i = 0; i < manager.getProfilCount(); ++i)
        if (ProfilKiv* p = manager.getProfil(i))
            seen.profiles.push_back({p->getName(), p->getGespielteSpiele(), p->getGewonnen(), p->getStrafpunkte(),
                                     p->getKartenset(), p->getDeckblatt(), p->getSound(), p->getMusic(), p->getCpuCount()});
    if (ProfilKiv* active = manager.getActiveProfil()) seen.active = active->getName();
    seen.known = true;
    return seen;
}
// Gives for instance: active "A": "A" 5/2/30 set 1,0 sound 80,60 cpus 3, where 5/2/30 are games
// played, games won and penalty points.
std::string describe(const ProfilesSeen& seen) {
    std::string text = "active \"" + wideToUtf8(seen.active) + "\":";
    for (const ProfileRecord& p : seen.profiles)
        text += " \"" + wideToUtf8(p.name) + "\" " + std::to_string(p.played) + "/" + std::to_string(p.won) + "/" +
                std::to_string(p.penalty) + " set " + std::to_string(p.cardSet) + "," + std::to_string(p.back) +
                " sound " + std::to_string(p.sound) + "," + std::to_string(p.music) + " cpus " + std::to_string(p.cpus);
    return text;
}

// The menus where randomAction types far more often than elsewhere.
bool isEditMenu(const std::wstring& menu) {
    return menu == L"NEUES_PROFILE_MENU" || menu == L"CHANGE_NAME_CPU_MENU" || menu == L"CHANGE_NAME_HUMAN_MENU";
}

} // namespace

class RandomPlay : public RandomUser {
protected:
    void useScreen(unsigned width, unsigned height) {
        // Both callers set the screen before runProgram. playThrough does it once, so all restarts
        // of a seed keep the same size.
        screen = {width, height};
        TovTest::useStandInAdapter(userScreens(), width, height);
    }
    // ---- the checks after each action ----
    void watch() {
        // Memory is sampled when the action count is a multiple of 20, so a peak between two
        // samples goes unseen.
        if (figures.actions % 20 == 0) {
            const double rss = residentMb(), heap = heapInUseMb();
            figures.peakRssMb = std::max(figures.peakRssMb, rss);
            playThroughPeakRssMb = std::max(playThroughPeakRssMb, rss);
            playThroughPeakHeapMb = std::max(playThroughPeakHeapMb, heap);
            // Told on crossing the ceiling, not on each sample above it: overCeiling follows the
            // last sample, and a fall below the ceiling arms the fault again.
            if (rss > kRssCeilingMb && !overCeiling)
                fault("memory grew to " + std::to_string(static_cast<int>(rss)) + " MB resident");
            overCeiling = rss > kRssCeilingMb;
        }
        RommeKiv* game = app ? app->getGame() : nullptr;
        if (game) {
            const bool over = game->isRoundOver();
            // Counts the moment a round becomes over. roundWasOver holds the state seen by the
            // last call, so an ended round that stays on show is counted once.
            if (over && !roundWasOver && game->isRoundStarted()) {
                ++figures.rounds;
                roundEnded();
            }
            roundWasOver = over;
            // A computer player's turn ends within bounded simulated time.
            const int turn = game->getCurrentIndex();
            // The clock starts anew on a change of turn, and keeps being reset while the round is
            // over or not running or the user is on turn. Only an unbroken computer turn adds up:
            // one first seen at 5000 ms is a fault at the first call after 125000 ms.
            if (turn != lastTurn || over || !game->isRunning() || !game->isRoundStarted() || usersTurn(*game)) {
                lastTurn = turn;
                turnSince = simulatedMs;
            } else if (simulatedMs - turnSince > 120000) {
                fault("a computer player's turn lasted over 120 s");
                // Starting the clock again spaces the reports: a turn that hangs on is told again
                // after another 120 s, not after each action.
                turnSince = simulatedMs;
            }
        }
        // Something to click, or the table to play on.
        if (table() || activeMenu() == L"STARTMENU" || !clickables().empty()) {
            // The start menu counts as fine although it may offer no button, because the user can
            // do nothing there but wait.
            nothingSince = simulatedMs;
        } else if (simulatedMs - nothingSince > 10000) {
            fault("nothing to click on " + wideToUtf8(activeMenu()) + " for 10 s");
            nothingSince = simulatedMs;
        }
    }

    // A round costs no more memory than the run's first: the heap at each
    // round's end against the first round's end of the same run.
    void roundEnded() {
        const double heap = heapInUseMb();
        // oneRun sets the baseline back to 0 before each start, so the first round to end in a run
        // supplies it and is itself not checked.
        if (runFirstRoundEndHeapMb <= 0) {
            runFirstRoundEndHeapMb = heap;
            return;
        }
        figures.worstRoundEndGrowthMb = std::max(figures.worstRoundEndGrowthMb, heap - runFirstRoundEndHeapMb);
        checkHeapGrowth(heap, runFirstRoundEndHeapMb, "at a round's end", "at the first round's end of this run");
    }
    // A start costs no more memory than the first: the heap once the program
    // has closed against the first time it closed.
    void programClosed() {
        const double heap = heapInUseMb();
        playThroughClosedHeapMb = std::max(playThroughClosedHeapMb, heap);
        // playThrough does not reset this baseline, so in the long mode the closes of later seeds
        // are still measured against the first close of the first seed. A slow leak across seeds
        // shows up this way.
        if (figures.firstClosedHeapMb <= 0) {
            figures.firstClosedHeapMb = heap;
            return;
        }
        figures.worstClosedGrowthMb = std::max(figures.worstClosedGrowthMb, heap - figures.firstClosedHeapMb);
        checkHeapGrowth(heap, figures.firstClosedHeapMb, "once the program closed", "the first time it closed");
    }
    // The heap grows no more than the limit over the same moment earlier;
    // told once a play-through.
    void checkHeapGrowth(double heap, double earlier, const char* when, const char* earlierWhen) {
        // Growth of exactly the limit still passes. The flag is shared by the round's end and the
        // program's close, so a fault at one silences the other until playThrough clears it for
        // the next seed.
        if (heap <= earlier + kHeapGrowthLimitMb || heapGrowthTold) return;
        heapGrowthTold = true;
        char text[240];
        std::snprintf(text, sizeof text, "the heap in use grew to %.1f MB %s, %.1f MB %s", heap, when, earlier,
                      earlierWhen);
        fault(text);
    }

    // ---- random actions ----
    void typeSomething() {
        // Key codes, drawn with equal chance. BACK stands in the list twice, so 2 of the 44
        // entries delete what was typed. The size of the array serves as its count because each
        // entry is one byte.
        static const unsigned char keys[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1E, 0x1F,
                                             0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30,
                                             0x31, 0x32, 0x02, 0x03, 0x04, 0x0B, 0x0C, 0x0D, 0x1A, 0x1B, 0x27, 0x28,
                                             0x29, 0x2B, 0x33, 0x34, 0x35, Keys::SPACE, Keys::BACK, Keys::BACK};
        // below(n) gives 0 to n - 1, as its use for indexing shows, so 1 to 10 keys are typed.
        const int count = 1 + random.below(10);
        std::string typed;
        for (int i = 0; i < count; ++i) {
            const unsigned char code = keys[random.below(static_cast<int>(sizeof keys))];
            // Each draw moves the seeded sequence on. Adding, dropping or reordering draws
            // anywhere in these actions makes a known seed play differently from there on.
            const bool shifted = random.chance(0.3);
            typed += (shifted ? "S" : "") + std::to_string(code) + " ";
            act("key " + std::to_string(code) + (shifted ? " with shift" : ""));
            key(code, shifted);
        }
        if (random.chance(0.3)) {
            act("key Return");
            key(Keys::RETURN, false);
        }
    }
    // A button of the screen: some are pressed more often, leaving less.
    void clickSomeWindow() {
        std::vector<std::pair<GUIWindow*, Point>> found = clickables();
        if (found.empty()) {
            act("wait, nothing to click");
            // Simulated time has to move on here, or the 10 s limit in watch for a screen without
            // buttons would not be reached.
            step(10);
            return;
        }
        const std::wstring menu = activeMenu();
        // For each menu, the button that leads on through the program and the chance to go
        // straight for it. Without this, an even pick among many buttons would seldom get to a
        // round.
        const std::map<std::wstring, std::pair<std::wstring, double>> preferred = {
            {L"HAUPTMENU", {L"H_Einzelspieler", 0.3}}, {L"EINZELSPIELER_MENU", {L"E_Start", 0.3}},
            {L"AUSWERTUNGSMENUE", {L"A_WeiterButton", 0.6}}, {L"NEUES_PROFILE_MENU", {L"NP_OKButton", 0.3}},
            {L"PROFILE_MENU", {L"P_OKButton", 0.2}}};
        const auto prefer = preferred.find(menu);
        // When the chance fails or the button cannot be clicked, the even pick below takes over.
        // That pick may still hit the same button, so its real share is somewhat above the number
        // given.
        if (prefer != preferred.end() && random.chance(prefer->second.second) && clickWindow(prefer->second.first)) return;
        // A quit button is refused 85 times in 100. If all four picks fall on one, about half the
        // time (0.85 to the fourth is 0.52) nothing is clicked and the user waits instead.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const auto& [window, at] = found[random.below(static_cast<int>(found.size()))];
            const std::wstring id = window->getUserId();
            // Quitting and leaving the game end much of the play: now and then only.
            if ((id == L"B_BeendenButton" || id == L"PB_BeendenButton") && !random.chance(0.15)) continue;
            // Read before the click, as the click may end the program. checkFilesKept holds this
            // snapshot against what the next start reads. The other quit button needs none: it
            // leads from the in-game menu back to the main menu.
            if (id == L"B_BeendenButton") lastProfiles = profilesNow();
            act("click " + wideToUtf8(id) + " on " + wideToUtf8(menu));
            clickPoint(at);
            return;
        }
        act("wait");
        step(5);
    }
    void clickAnywhere() {
        const Point at = randomPointOnScreen();
        act("click at " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
        clickPoint(at);
    }
    void tableAction(RommeKiv& game) {
        // One draw from 0 to 99 falls into bands whose upper bounds add up, so the chance of a
        // band is its bound less the one before. On the user's turn 30 in 100 play the game on
        // properly, 15 and 13 are the two kinds of drag, 6 make a group and 5 draw from the stock.
        // A changed bound also changes the share of the band after it.
        const int r = random.below(100);
        if (usersTurn(game)) {
            HumanRommePlayerKiv* human = user(game);
            if (r < 30) wayOn(game);
            else if (r < 45) randomDrag(game, false);
            else if (r < 58) randomDrag(game, true);
            else if (r < 64) makeGroup(game);
            else if (r < 69) drawFromStock(game, !human->hasDrawn());
            else if (r < 71) {
                // Without a discard pile, a top card or a visible spot on that card nothing is
                // clicked, and the action still counts against the budget.
                if (KarteKiv* top = game.getDiscardPile() ? game.getDiscardPile()->getTopKarte() : nullptr)
                    if (std::optional<Point> at = visiblePoint(game, top, random.engine)) {
                        act("click discard pile");
                        clickPoint(*at);
                    }
            } else if (r < 80) {
                static const wchar_t* const commands[] = {L"I_ButtonUndo_Hori", L"I_ButtonSort_Hori",
                                                          L"I_ButtonArrange_Hori", L"I_ButtonSplit_Hori"};
                // A command button that cannot be clicked just now is no fault, so the result is
                // not looked at.
                clickWindow(commands[random.below(4)]);
            } else if (r < 88) {
                act("wait");
                step(1 + random.below(40));
            } else if (r < 96) clickSomeWindow();
            else clickAnywhere();
            return;
        }
        // Out of turn the user mostly waits, 60 in 100, so that the others get on. The drags and
        // group making are kept up with smaller shares, to try the table while it is not the
        // user's turn.
        if (r < 60) {
            act("wait for the others");
            wait(5 + random.below(40));
        } else if (r < 72) randomDrag(game, false);
        else if (r < 78) randomDrag(game, true);
        else if (r < 82) makeGroup(game);
        else if (r < 95) clickSomeWindow();
        else clickAnywhere();
    }
    void randomAction() {
        // The table goes before any menu: while a round can be played, the menu bands below are
        // not reached.
        if (RommeKiv* game = table()) {
            tableAction(*game);
            return;
        }
        const std::wstring menu = activeMenu();
        if (menu == L"STARTMENU") {
            act("wait for the start");
            step(10);
            return;
        }
        // An edit menu gets 35 in 100 for typing and 65 for clicking a button; the wait and the
        // click anywhere lie below 35 and so are not reached there. Other menus get 3 for typing,
        // 7 for waiting, 4 for clicking anywhere and 86 for a button.
        const int r = random.below(100);
        if (isEditMenu(menu) && r < 35) typeSomething();
        else if (r < 3) typeSomething();
        else if (r < 10) {
            act("wait");
            wait(1 + random.below(30));
        } else if (r < 14) clickAnywhere();
        else clickSomeWindow();
    }

    // The round played to its end by draws and discards: it ends (a player
    // out, or called off) within bounded simulated time.
    void playRoundOut() {
        act("play the round out");
        const uint64_t start = simulatedMs;
        RommeKiv* game = table();
        // The limit is 40 times 60000 ms, 2400000 ms of simulated time. The round has ended for
        // this loop once table() gives no game.
        while (game && simulatedMs - start < 40 * 60000) {
            if (usersTurn(*game)) wayOn(*game);
            else wait(5);
            // The action loop in oneRun stands still meanwhile, so the checks have to be made
            // here, or a hanging computer turn would go unnoticed.
            watch();
            // Asked for again on each pass, since the last step may have ended the round.
            game = table();
        }
        // A game still on the table means the time ran out. Otherwise the length is kept only when
        // the round is shown as over, so a table left in another way does not count.
        if (game) fault("a round went on for 40 minutes");
        else if (RommeKiv* shown = app->getGame(); shown && shown->isRoundOver())
            roundMinutes = std::max(roundMinutes, (simulatedMs - start) / 60000.0);
    }

    // Asked to, the program comes back to the main menu: the way back of
    // each screen, clicked as a user would, within bounded time.
    void backToMainMenu() {
        // The buttons of a menu are tried in order until one can be clicked. The profile menu thus
        // falls back on making a new profile when OK cannot be clicked. A new menu in the program
        // needs an entry here, or the way home gets stuck on it.
        static const std::map<std::wstring, std::vector<std::wstring>> ways = {
            {L"INGAMEMENU", {L"PB_BeendenButton"}},
            {L"AUSWERTUNGSMENUE", {L"A_HauptmenueButton"}},
            {L"OPTIONEN_MENU", {L"O_OKButton"}},
            {L"USE_SETTINGS_MENU", {L"US_OK", L"US_CANCEL"}},
            {L"HILFE_MENU", {L"H_HilfeZurueckButton"}},
            {L"STATISITKEN_MENU", {L"ST_ZurueckButton"}},
            {L"CREDITS_MENU", {L"C_ZurueckButton"}},
            {L"EINZELSPIELER_MENU", {L"E_Abbrechen"}},
            {L"CHANGE_NAME_CPU_MENU", {L"CNC_AbbrechenButton"}},
            {L"CHANGE_NAME_HUMAN_MENU", {L"CNH_AbbrechenButton"}},
            {L"PROFILE_MENU", {L"P_OKButton", L"P_NEUButton"}},
            {L"NEUES_PROFILE_MENU", {L"NP_OKButton"}},
            {L"GENERALOKMENU", {L"MPGO_OKButton"}},
            {L"GENERALOKMENUBIG", {L"MPGOB_OKButton"}},
            {L"GENERALCANCELMENU", {L"MPGC_CancelButton"}},
            {L"WARNINGMENU", {L"W_OKButton"}},
        };
        const uint64_t start = simulatedMs;
        std::wstring menu = activeMenu();
        int clicks = 0;
        // Ends at the main menu, after 30 s of simulated time or when the program stops running.
        // One pass clicks at most once and then steps, so the next menu can come up before it is
        // read.
        while (activeMenu() != L"HAUPTMENU" && simulatedMs - start < 30000 && engine().isRunning()) {
            menu = activeMenu();
            const auto way = ways.find(menu);
            // A picked profile uses up the click of this pass. OK follows on the next pass, when a
            // profile is active and this gives false.
            bool clicked = menu == L"PROFILE_MENU" && pickProfileWhenNoneActive();
            if (way != ways.end())
                for (const std::wstring& button : way->second)
                    if (!clicked && clickWindow(button)) clicked = true;
            clicks += clicked;
            step(clicked ? 5 : 10);
        }
        // The menu named is the one seen at the start of the last pass, and the number of clicks
        // tells a dead button (many clicks) from one that was not there (none).
        if (activeMenu() != L"HAUPTMENU")
            fault("asked to, the program did not come back to the main menu (stuck on " + wideToUtf8(menu) + " after " +
                  std::to_string(clicks) + " clicks)");
        // the main menu's buttons in place
        for (int i = 0; i < 100 && !reachable(L"B_BeendenButton"); ++i) step();
    }
    // After Delete no profile is active and OK only saves: the user picks
    // one of the list first. Without any profile OK makes one.
    bool pickProfileWhenNoneActive() {
        if (ProfilManagerKiv::instance().getActiveProfil()) return false;
        GUIWindow* list = GUISystem::instance().findWindow(L"P_ProfilePanel");
        if (!list) return false;
        // The list window itself may be clickable, so it is left out and the first clickable
        // window inside it is taken.
        for (const auto& [window, at] : clickables())
            if (window != list && inside(window, list)) {
                // The cast relies on clickable windows inside the list being buttons. Putting
                // another kind of control in there would break it.
                const GUILabel* label = static_cast<GUIButton*>(window)->getLabel();
                act("click the profile " + (label ? wideToUtf8(label->getText()) : std::string("without a name")));
                clickPoint(at);
                return true;
            }
        return false;
    }
    bool reachable(const std::wstring& userId) const {
        for (const auto& [window, at] : clickables())
            if (window->getUserId() == userId) return true;
        return false;
    }
    void quitByButton() {
        // The snapshot comes before the click, as in clickSomeWindow.
        lastProfiles = profilesNow();
        if (!clickWindow(L"B_BeendenButton")) fault("the main menu offers no way to quit");
    }

    // Started again: the profiles as they were left, nothing set aside.
    void checkFilesKept() {
        // The user folder must exist by now: the iterator throws on a missing one.
        for (const auto& entry : std::filesystem::directory_iterator(userFolder))
            if (entry.path().filename().string().find(".broken") != std::string::npos) {
                fault("a file was set aside: " + entry.path().filename().string());
                std::filesystem::remove(entry.path()); // told once
            }
        // The comparison needs a snapshot from an earlier quit in the same play-through;
        // playThrough clears it at its start.
        if (!lastProfiles.known) return;
        const ProfilesSeen now = profilesNow();
        if (!(now.profiles == lastProfiles.profiles) || now.active != lastProfiles.active)
            fault("the profiles came back changed: left " + describe(lastProfiles) + ", read " + describe(now));
    }

    // One program run: the start, random actions, then home and quit unless
    // the user quit on the way. False when the user quit before the budget.
    void oneRun(int& budget, bool again) {
        // State from the run before must not leak in: an old time stamp or turn could raise a
        // false fault at the first check, and an old heap baseline would compare rounds of
        // different runs.
        roundWasOver = false;
        runFirstRoundEndHeapMb = 0;
        lastTurn = -1;
        nothingSince = turnSince = simulatedMs;
        runProgram([&](QuendalRommeKiv& running) {
            if (RommeKiv* game = running.getGame()) game->soundPlayed.connect(&sounds, &SoundListener::onSound);
            // Leaves the start menu behind, in at most 500 steps, before the files are checked and
            // the first action is drawn.
            for (int i = 0; i < 500 && activeMenu() == L"STARTMENU"; ++i) step();
            if (again) checkFilesKept();
            while (budget > 0 && engine().isRunning()) {
                --budget;
                randomAction();
                watch();
                // About once in 100 actions the way home is tried from wherever the user is. It
                // takes nothing off the budget.
                if (random.chance(0.01) && engine().isRunning()) {
                    act("asked back to the main menu");
                    backToMainMenu();
                }
            }
            // The chance is drawn only at a table. The engine is asked again afterwards, since
            // playing the round out runs the program further.
            if (engine().isRunning() && table() && random.chance(0.7)) playRoundOut();
            if (engine().isRunning()) {
                act("back to the main menu and quit");
                backToMainMenu();
                quitByButton();
            }
            if (RommeKiv* game = running.getGame()) game->soundPlayed.disconnect(&sounds);
        });
        // Looked for after the program run, when no save should be under way any more. A missing
        // folder is passed over here.
        if (std::filesystem::exists(userFolder))
            for (const auto& entry : std::filesystem::directory_iterator(userFolder))
                if (entry.path().filename().string().find(".tmp") != std::string::npos)
                    fault("a temporary file was left: " + entry.path().filename().string());
    }

    void playThrough(unsigned playSeedValue, int actions) {
        playSeed = playSeedValue;
        seed = playSeedValue; // the program's own random sequence
        // Both sequences start from the same number, and the emptied user folder leaves no
        // profiles of an earlier seed. Together this lets a seed be played again by itself.
        random.engine.seed(playSeedValue);
        log.clear();
        lastProfiles = {};
        std::filesystem::remove_all(userFolder);
        const auto& sizes = userScreens();
        // The first draw after seeding, so a seed keeps its screen size.
        const auto size = sizes[static_cast<size_t>(random.below(static_cast<int>(sizes.size())))];
        useScreen(size.first, size.second);
        act("start at " + std::to_string(size.first) + "x" + std::to_string(size.second));
        int budget = actions;
        bool again = false;
        const long faultsBefore = figures.faults;
        playThroughPeakRssMb = playThroughPeakHeapMb = playThroughClosedHeapMb = 0;
        heapGrowthTold = false;
        if (verbose) std::printf("play-through seed %u starts\n", playSeedValue);
        std::fflush(stdout);
        while (true) {
            if (again) {
                // Goes before the measurement in programClosed, here and at the end, so that the
                // heap is read at the same moment each time and the figures can be compared.
                prepareRestart();
                programClosed();
                ++figures.restarts;
                act("start again");
            }
            oneRun(budget, again);
            again = true;
            // Checked after the run, so even a spent budget has had one start. With actions left,
            // the user had quit and starts again.
            if (budget <= 0) break;
        }
        // The last start: what was written reads back.
        prepareRestart();
        programClosed();
        act("start again to check the files");
        ++figures.restarts;
        // No random actions in this run: it waits for the start, compares the files with the last
        // snapshot and goes to the main menu.
        runProgram([&](QuendalRommeKiv&) {
            for (int i = 0; i < 500 && activeMenu() == L"STARTMENU"; ++i) step();
            checkFilesKept();
            backToMainMenu();
        });
        prepareRestart();
        programClosed();
        ++figures.playThroughs;
        const double rssNow = residentMb(), heapNow = heapInUseMb();
        if (verbose) {
            std::printf("play-through seed %u at %ux%u: %d actions, %ld faults so far, %ld rounds; memory at its end "
                        "%.0f MB resident, %.1f MB heap in use (%+.1f over the first close's, %+.1f at the worst close "
                        "of this play-through); at its peak %.0f MB resident, %.1f MB heap in use\n",
                        playSeedValue, size.first, size.second, actions, figures.faults, figures.rounds, rssNow,
                        heapNow, heapNow - figures.firstClosedHeapMb, playThroughClosedHeapMb - figures.firstClosedHeapMb,
                        playThroughPeakRssMb, playThroughPeakHeapMb);
            printFigures();
        }
        // Compares with the count at the start, so the actions are printed for a seed with new
        // faults and not for the seeds after it.
        if (figures.faults > faultsBefore && verbose) printLog(stdout);
        std::fflush(stdout);
    }

    void printFigures() const {
        std::printf("random play: %ld play-throughs, %ld actions, %ld frames (%.1f h simulated), %ld rounds finished, "
                    "%ld restarts, %ld draws, %ld discards, %ld drags, %ld refused drops (groups picked by first %ld, "
                    "middle %ld, last %ld), %ld faults\n",
                    figures.playThroughs, figures.actions, figures.frames, simulatedMs / 3600000.0, figures.rounds,
                    figures.restarts, figures.draws, figures.discards, figures.drags, figures.refusedDrops,
                    figures.refusedGroupDrops[0], figures.refusedGroupDrops[1], figures.refusedGroupDrops[2],
                    figures.faults);
        std::printf("worst frame %.3f s CPU (after: %s), worst click %.3f s CPU (after: %s), limit %.1f s; "
                    "peak memory %.0f MB resident (ceiling %.0f MB); heap growth at worst %+.1f MB once the "
                    "program closed, %+.1f MB at a round's end (limit %.0f MB)\n",
                    figures.worstFrameCpu, figures.worstFrameWhere.c_str(), figures.worstClickCpu,
                    figures.worstClickWhere.c_str(), kCpuLimitSeconds, figures.peakRssMb, kRssCeilingMb,
                    figures.worstClosedGrowthMb, figures.worstRoundEndGrowthMb, kHeapGrowthLimitMb);
        std::printf("longest round played out: %.1f simulated minutes\n", roundMinutes);
        for (const std::string& each : faults) std::printf("fault: %s\n", each.c_str());
        std::fflush(stdout);
    }

    std::pair<unsigned, unsigned> screen;
    ProfilesSeen lastProfiles;
    bool roundWasOver = false;
    // No player has the index -1, so the first check of a run starts the turn clock.
    int lastTurn = -1;
    uint64_t turnSince = 0, nothingSince = 0;
    bool verbose = false;
    double roundMinutes = 0;
    double playThroughPeakRssMb = 0, playThroughPeakHeapMb = 0, playThroughClosedHeapMb = 0;
    double runFirstRoundEndHeapMb = 0; // 0 until the program run's first round ended
    // playThrough resets heapGrowthTold but not overCeiling: memory that stays above the ceiling
    // from one seed to the next is told once.
    bool overCeiling = false, heapGrowthTold = false;
};

// A few short play-throughs; the long mode plays on for the minutes asked.
TEST_F(RandomPlay, SeededUsersPlayThroughMenusRoundsAndRestarts) {
    const char* minutesText = std::getenv("ROMME_RANDOM_PLAY_MINUTES");
    const char* seedText = std::getenv("ROMME_RANDOM_PLAY_SEED");
    const double minutes = minutesText ? std::atof(minutesText) : 0.0;
    // Text that is no number reads as seed 0, and in the same way as 0 minutes, which means the
    // short run.
    unsigned next = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 1u;
    if (minutes <= 0) {
        playThrough(next, 60);
    } else {
        verbose = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::ratio<60>>(minutes);
        // The length follows from the seed, 300 to 900 actions: seed 1 plays 450, seed 4 plays 900
        // and seed 5 plays 300. The time is looked at between play-throughs, so the last one runs
        // past the end.
        for (; std::chrono::steady_clock::now() < end; ++next) playThrough(next, 300 + static_cast<int>(next % 5) * 150);
    }
    printFigures();
    EXPECT_GT(figures.actions, 0);
}

// Two profiles made, the active one deleted: one is left and none is active.
// The way home picks it by a click on the list, since OK alone only saves.
TEST_F(RandomPlay, TheWayHomePicksAProfileWhenTheActiveOneWasDeleted) {
    useScreen(1280, 720);
    act("start at 1280x720");
    runProgram([&](QuendalRommeKiv&) {
        for (int i = 0; i < 500 && activeMenu() == L"STARTMENU"; ++i) step();
        // OK makes the first profile, the next two clicks make a second, and Delete takes the
        // active one away, which leaves one.
        for (const wchar_t* button : {L"NP_OKButton", L"P_NEUButton", L"NP_OKButton", L"P_DELButton"}) {
            bool clicked = false;
            // A button may come up some steps after its menu, so the click is tried up to 200
            // times, one step apart. The 20 steps after a click let the next menu appear.
            for (int i = 0; i < 200 && !clicked; ++i) {
                clicked = clickWindow(button);
                step(clicked ? 20 : 1);
            }
            // A failed ASSERT leaves this callback, not the test around it, so the check after
            // runProgram is a separate one.
            ASSERT_TRUE(clicked) << "no " << wideToUtf8(button) << " to click on " << wideToUtf8(activeMenu());
        }
        ASSERT_EQ(activeMenu(), L"PROFILE_MENU");
        ASSERT_EQ(ProfilManagerKiv::instance().getProfilCount(), 1);
        ASSERT_EQ(ProfilManagerKiv::instance().getActiveProfil(), nullptr);
        act("asked back to the main menu");
        backToMainMenu();
        EXPECT_EQ(activeMenu(), L"HAUPTMENU");
        EXPECT_NE(ProfilManagerKiv::instance().getActiveProfil(), nullptr);
    });
    EXPECT_EQ(figures.faults, 0);
}

} // namespace RommeAppTest
