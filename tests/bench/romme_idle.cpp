// CPU a still Rommé screen costs: the program as built, on its own data and its
// own loop on the real clock (it waits for input as the program does), on the
// GL device with llvmpipe (SDL's offscreen driver), measured as the process's
// CPU time over a stretch of wall time at the main menu, on the options page
// (both tabs, the second with the card preview), at the new profile's name
// (the caret blinks), on the multiplayer menus (online screens: the network is
// polled), at a four-seat table waiting for the user's move before and after a
// visit to the online lobby (the relay check passed on a relay of its own on
// 127.0.0.1), and at an online table the program hosts for a guest on that
// relay. Goal: at most 3 % of one core each.
//
// With "window" the program draws into a window of $DISPLAY as a user runs it:
// on the display's own mode, so the window's drawing area is the picture's
// size. With "fitted" the program's mode (1024x768) is not the display's, so
// the picture is fitted into a window of another size; with "whole", every
// changed frame is drawn whole.
//
//   bench_romme_idle [seconds per screen] [window [fitted] [whole]]
#include "Engine.h"
#include "EngineManagers.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "InputStates.h"
#include "KarteKiv.h"
#include "LobbyKiv.h"
#include "MachineFigures.h"
#include "MultiplayerControllerKiv.h"
#include "RenderDevice.h"
#include "RommeBenchProgram.h"
#include "RommeKiv.h"
#include "SpielParamsMenuKiv.h"
#include "TCPRelaySocket.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Velkor;

namespace {

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Share {
    double percent = 0;
    uint64_t presented = 0;
    uint64_t areaOnly = 0; // of them drawn only where they changed
    uint64_t passes = 0;
};

// The loop's passes for the given wall time, or until done says so.
Share runFor(double seconds, const std::function<bool()>& done = nullptr) {
    VelkorEngine& engine = VelkorEngine::instance();
    Share share;
    const uint64_t presented = engine.presentedFrames(), areaOnly = engine.areaFrames();
    const double cpu0 = processCpuSeconds(), wall0 = wallSeconds();
    while (wallSeconds() - wall0 < seconds && engine.isRunning()) {
        engine.runPass();
        ++share.passes;
        if (done && done()) break;
    }
    const double wall = wallSeconds() - wall0;
    share.percent = wall > 0 ? 100.0 * (processCpuSeconds() - cpu0) / wall : 0;
    share.presented = engine.presentedFrames() - presented;
    share.areaOnly = engine.areaFrames() - areaOnly;
    return share;
}

// CPU of one update tick and of one render tick that keeps the frame, each the median of many.
void tickCosts(QuendalRommeKiv& app, double& update, double& render) {
    PerfTimer& clock = VelkorEngine::instance().getPerfTimer();
    std::vector<double> updates, renders;
    for (int i = 0; i < 200; ++i) {
        clock.update();
        const double before = processCpuSeconds();
        app.onUpdate();
        updates.push_back(processCpuSeconds() - before);
        const double between = processCpuSeconds();
        app.onRender();
        renders.push_back(processCpuSeconds() - between);
    }
    std::sort(updates.begin(), updates.end());
    std::sort(renders.begin(), renders.end());
    update = updates[updates.size() / 2] * 1000;
    render = renders[renders.size() / 2] * 1000;
}

void report(QuendalRommeKiv& app, const char* screen, const Share& share, double seconds) {
    double update = 0, render = 0;
    tickCosts(app, update, render);
    std::printf("  %-28s %6.2f %% of one core (goal <= 3), %llu frames presented (%llu only where changed), %.0f passes a second;"
                " update tick %.3f ms, kept render tick %.3f ms\n",
                screen, share.percent, static_cast<unsigned long long>(share.presented),
                static_cast<unsigned long long>(share.areaOnly), share.passes / seconds,
                update, render);
}

// A click on the window with that user id, as the GUI reports it.
void press(const std::wstring& userId) {
    std::vector<GUIWindow*> windows;
    GUISystem::instance().collectAllWindows(windows);
    for (GUIWindow* window : windows)
        if (window->getUserId() == userId) {
            window->leftClicked.emit(*window);
            return;
        }
    std::printf("  (no window %ls)\n", userId.c_str());
}

bool waitsForTheUser(QuendalRommeKiv& app) {
    RommeKiv* game = app.getGame();
    if (!game || !game->isRunning()) return false;
    PlayerKiv* current = game->getCurrentPlayer();
    if (!current || !current->isHuman()) return false;
    for (KarteKiv* card : game->karteList())
        if (card->isMoving()) return false;
    return true;
}

bool cardsAtRest(RommeKiv& game) {
    for (KarteKiv* card : game.karteList())
        if (card->isMoving()) return false;
    return true;
}

// The relay server as its own process on a free loopback port (its CPU is not
// the program's); the port, or 0 when it did not start.
struct LocalRelay {
    pid_t pid = -1;
    int port = 0;
    explicit LocalRelay(const std::string& folder) {
        const std::string said = folder + "/relay.txt";
        const int output = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0) return;
        const std::string program = CG_BINARY_DIR "/bin/romme-relay/romme-relay";
        const std::string owners = folder + "/relay-owners.txt";
        pid = fork();
        if (pid == 0) {
            dup2(output, STDERR_FILENO);
            execl(program.c_str(), program.c_str(), "--port", "0", "--log-level", "0", "--owners", owners.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(output);
        if (pid < 0) return;
        // Its first line names the port it listens on.
        std::string text;
        for (int i = 0; i < 250 && text.find('\n') == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::ifstream in(said);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const size_t line = text.find('\n');
        const size_t colon = line == std::string::npos ? std::string::npos : text.rfind(':', line);
        if (colon != std::string::npos) port = std::atoi(text.c_str() + colon + 1);
    }
    ~LocalRelay() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!RommeBench::dataBuilt()) return 1;
    const std::string folder = RommeBench::freshFolder("romme_idle");
    const char* display = std::getenv("DISPLAY");
    const bool inWindow = argc > 2 && std::string(argv[2]) == "window" && display && *display;
    bool fitted = false;
    for (int i = 3; i < argc; ++i) {
        // "whole": every changed frame drawn whole, as before frames were drawn only where they changed.
        if (std::string(argv[i]) == "whole") VelkorEngine::drawChangedAreaOnly = false;
        if (std::string(argv[i]) == "fitted") fitted = true;
    }
    // In a window, the display's own adapter as for a user, unless the picture is to be fitted.
    const bool realAdapter = inWindow && !fitted;
    LocalRelay relay(folder);
    if (relay.port == 0) {
        std::printf("the relay server did not start\n");
        return 1;
    }
    if (!RommeBench::prepareProcess(folder, 1024, 768, RommeBench::kTableProfile, inWindow, realAdapter)) return 1;

    RommeProgramOptions options;
    options.app.slideshowMs = 0;
    options.app.seed = 12345;
    options.drive = [&](QuendalRommeKiv& app) {
        VelkorEngine& engine = VelkorEngine::instance();
        if (!engine.beginRun()) return -1;
        const platform::RenderDevice* device = D3DInterface::instance().getDevice();
        int areaWidth = 0, areaHeight = 0;
        if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(window, &areaWidth, &areaHeight);
        std::printf("Rommé, still screens, real clock, llvmpipe %dx%d %s (drawing area %dx%d), %.0f s each, changed frames"
                    " drawn %s, load %s\n",
                    device ? device->width() : 0, device ? device->height() : 0,
                    !inWindow ? "off screen" : fitted ? "fitted into a window" : "in a window on the display's mode",
                    areaWidth, areaHeight, seconds,
                    VelkorEngine::drawChangedAreaOnly ? "only where they changed" : "whole", loadAverage().c_str());
        runFor(3.0); // the menu blends in
        report(app, "main menu", runFor(seconds), seconds);

        GUIMenuManagerN& menus = GUIMenuManagerN::instance();
        menus.activateMenu(L"OPTIONEN_MENU", -1);
        runFor(3.0);
        report(app, "options page", runFor(seconds), seconds);
        press(L"O_ReiterOptikButton");
        runFor(2.0);
        report(app, "options, looks, card preview", runFor(seconds), seconds);
        press(L"O_ReiterAllgButton");
        runFor(1.0);

        menus.activateMenu(L"NEUES_PROFILE_MENU", -1);
        runFor(2.0);
        {
            // A letter typed: the caret behind it blinks.
            KeyState keys;
            std::memset(keys.keys, 0, sizeof keys.keys);
            std::memset(keys.pressedKeys, 0, sizeof keys.pressedKeys);
            constexpr unsigned char kA = 0x1E;
            keys.keys[kA] = keys.pressedKeys[kA] = 0x80;
            menus.onKey(keys, kA);
        }
        runFor(1.0);
        report(app, "new profile, caret", runFor(seconds), seconds);

        menus.activateMenu(L"HAUPTMENU", -1);
        runFor(2.0);
        app.rules().soloCpuPlayers = 3;
        const auto soloTable = [&](const char* row) {
            app.startSoloGame();
            // The deal, then the computer seats' turns until the user's move is awaited.
            runFor(120.0, [&] { return waitsForTheUser(app); });
            if (!waitsForTheUser(app)) std::printf("  the table never waited for the user\n");
            runFor(1.0);
            report(app, row, runFor(seconds), seconds);
            app.endGame();
            runFor(2.0);
        };
        soloTable("solo table, before the lobby");

        // The lobby as the user visits it: the relay check passes, then the menus.
        LobbyKiv& lobby = *app.getLobby();
        lobby.relay.address = "127.0.0.1";
        lobby.relay.port = relay.port;
        press(L"H_Multiplayer");
        runFor(10.0, [&] { return menus.getActiveMenu() && menus.getActiveMenu()->getName() == L"MULTIPLAYERMENU"; });
        for (const wchar_t* online : {L"MULTIPLAYERMENU", L"MULTIPLAYER_HOST_CREATE_MENU"}) {
            menus.activateMenu(online, -1);
            runFor(2.0);
            char name[64];
            std::snprintf(name, sizeof name, "%ls", online);
            report(app, name, runFor(seconds), seconds);
        }
        menus.activateMenu(L"HAUPTMENU", -1);
        runFor(2.0);
        soloTable("solo table, after the lobby");

        // An online table: the program hosts, a guest on the same relay joins.
        menus.activateMenu(L"MULTIPLAYER_HOST_CREATE_MENU", -1);
        runFor(1.0);
        lobby.openRelayHost();
        runFor(10.0, [&] { return menus.getActiveMenu() && menus.getActiveMenu()->getName() == L"MULTIPLAYER_HOST_WAITCLIENTS_MENU"; });
        TCPRelayClientSocket guest(std::string(100, '7'), "Gast", &lobby.gameInfo);
        guest.connect("127.0.0.1", relay.port);
        runFor(10.0, [&] {
            guest.update();
            return guest.isAuthenticated();
        });
        RelayConnectionDatenPaket_OLD request(guest.getPeerId(), lobby.clientId, guest.getName(), VerbindungJoinRequest);
        guest.send(&request, false, false);
        runFor(10.0, [&] {
            guest.update();
            return !lobby.requests().empty();
        });
        lobby.onAcceptButton();
        runFor(10.0, [&] {
            guest.update();
            return guest.isJoined();
        });
        if (!guest.isJoined()) std::printf("  the guest was not taken in\n");
        app.startOnlineGame();
        RommeKiv* game = app.getGame();
        // The deal flies; the table then waits for a move.
        runFor(60.0, [&] {
            guest.update();
            return app.isOnline() && game && game->isRunning() && cardsAtRest(*game) &&
                   menus.getActiveMenu() && menus.getActiveMenu()->getName() == L"MULTIPLAYER_INGAME_MENU";
        });
        runFor(2.0, [&] {
            guest.update();
            return false;
        });
        if (!app.isOnline()) std::printf("  the online table did not start\n");
        PlayerKiv* current = game ? game->getCurrentPlayer() : nullptr;
        const char* online = current && current->isHuman() ? "online table (host), the user's move"
                                                          : "online table (host), the guest's move";
        report(app, online, runFor(seconds, [&] {
            guest.update();
            return false;
        }), seconds);
        engine.requestExit(0);
        return engine.endRun();
    };
    const int result = runRommeProgram("", options);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result == 0 ? 0 : 1;
}
