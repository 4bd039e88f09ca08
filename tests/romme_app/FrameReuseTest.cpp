// A still screen costs nothing: a render tick whose frame would look like the
// one on screen neither draws nor presents, and the loop then sleeps until
// input or the next change the program foresees. What changes the picture is
// drawn at the next render tick, and the frame left on screen equals the same
// state drawn anew.
#include "AppFixture.h"

#include "KarteKiv.h"
#include "LobbyKiv.h"
#include "OptionenMenuKiv.h"
#include "RommeKiv.h"
#include "ScreenPicture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace RommeAppTest {

namespace {

class FrameReuse : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (!usePackedData()) GTEST_SKIP() << "built without data";
        std::filesystem::create_directories(userFolder);
        writeMarkup(userFolder + "/profile.prf",
                    "<PROFILE ACTIVE_PROFIL=\"Erika\"><PROFIL NAME=\"Erika\" SCHATTEN=\"1\"/></PROFILE>");
    }

    // Passes on the loop's own time: the clock moves only by its sleeps and waits.
    static void loopPasses(int count) {
        for (int i = 0; i < count; ++i) engine().runPass();
    }

    // Until the screen holds still: a few render ticks in a row keep their frame.
    static void settle() {
        for (int i = 0; i < 400; ++i) {
            const uint64_t kept = engine().reusedFrames();
            loopPasses(3);
            if (engine().reusedFrames() >= kept + 3) return;
        }
        ADD_FAILURE() << "the screen never held still";
    }
};

} // namespace

TEST_F(FrameReuse, AStillScreenIsNotDrawnAgainAndTheLoopSleepsUntilSomethingChangesIt) {
    runProgram([&](QuendalRommeKiv& running) {
        auto* device = dynamic_cast<platform::RecordingDevice*>(D3DInterface::instance().getDevice());
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(activeMenu(), L"HAUPTMENU");
        const struct {
            const wchar_t* menu;
            uint64_t sleepMs;      // a pass, not one a render tick (20 ms)
            uint64_t looksPerPass; // for news over the network, each no tick
        } screens[] = {
            {L"HAUPTMENU", 1000, 0},      // the longest the loop sleeps: nothing is polled
            {L"MULTIPLAYERMENU", 1000, 9}, // online news are looked for every 100 ms
        };
        for (const auto& screen : screens) {
            SCOPED_TRACE(wideToUtf8(screen.menu));
            GUIMenuManagerN::instance().activateMenu(screen.menu, -1);
            pass(100); // the menu blends in
            settle();
            const int presents = device->presents;
            const uint64_t slept = clock.slept, looks = engine().newsLooks();
            loopPasses(20);
            EXPECT_EQ(device->presents, presents) << "the still screen was drawn again";
            EXPECT_EQ(clock.slept - slept, 20u * screen.sleepMs);
            EXPECT_EQ(engine().newsLooks() - looks, 20u * screen.looksPerPass);
        }
    });
}

// A solo table waiting for the user's move sleeps the loop's longest sleep a
// pass; the user's input ends that sleep at once.
TEST_F(FrameReuse, AStillSoloTableSleepsUntilTheUsersInput) {
    runProgram([&](QuendalRommeKiv& running) {
        auto* device = dynamic_cast<platform::RecordingDevice*>(D3DInterface::instance().getDevice());
        ASSERT_NE(device, nullptr);
        RommeKiv* game = dealtTableInFlight(running);
        ASSERT_NE(game, nullptr);
        passUntilTheUsersTurn(*game);
        ASSERT_TRUE(game->getCurrentPlayer() && game->getCurrentPlayer()->isHuman());
        settle();
        const int presents = device->presents;
        const uint64_t slept = clock.slept, looks = engine().newsLooks();
        loopPasses(20);
        EXPECT_EQ(device->presents, presents) << "the still table was drawn again";
        EXPECT_EQ(clock.slept - slept, 20u * 1000);
        EXPECT_EQ(engine().newsLooks(), looks) << "a solo table looks at no network";

        const uint64_t beforeInput = clock.slept;
        platform::postMessage(engine().getWindow().getHandle(), WM_MOUSEMOVE, 0, 0);
        engine().runPass();
        EXPECT_LT(clock.slept - beforeInput, 1000u) << "input waited for the sleep's end";
    });
}

namespace {

// A loopback port of a relay that is not there: the port is held (bound, not
// listening), so a dial to it is refused.
struct AbsentRelay {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    explicit AbsentRelay(bool listens) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        // Listening without a word: the dial is taken and never answered.
        if (listens && listen(fd, 4) != 0) return;
        port = ntohs(address.sin_port);
    }
    ~AbsentRelay() {
        if (fd >= 0) close(fd);
    }
};

} // namespace

// The relay check of the online lobby is polled while it runs; once the
// player is back at the main menu, the still screen sleeps as long as it did
// before the visit.
TEST_F(FrameReuse, AfterALobbyVisitTheStillMainMenuSleepsAsLongAsBefore) {
    runProgram([&](QuendalRommeKiv& running) {
        auto* device = dynamic_cast<platform::RecordingDevice*>(D3DInterface::instance().getDevice());
        ASSERT_NE(device, nullptr);
        pass(100);
        const struct {
            const char* visit;
            bool relayListens;
            const wchar_t* message; // what the player sees of the check
            const wchar_t* leave;   // and clicks to go back
        } visits[] = {
            {"the relay refused the check", false, L"GENERALOKMENU", L"MPGO_OKButton"},
            {"the player gave up waiting for the relay", true, L"GENERALCANCELMENU", L"MPGC_CancelButton"},
        };
        for (const auto& visit : visits) {
            SCOPED_TRACE(visit.visit);
            ASSERT_EQ(activeMenu(), L"HAUPTMENU");
            AbsentRelay relay(visit.relayListens);
            ASSERT_NE(relay.port, 0);
            running.getLobby()->relay.port = relay.port;
            click(L"H_Multiplayer");
            // The answer comes over a real socket: bounded in passes and in time.
            for (int i = 0; i < 200 && activeMenu() != visit.message; ++i) {
                pass();
                usleep(1000);
            }
            ASSERT_EQ(activeMenu(), visit.message);
            pass(50);
            click(visit.leave);
            pass(100); // the menu blends in
            ASSERT_EQ(activeMenu(), L"HAUPTMENU");
            settle();
            const int presents = device->presents;
            const uint64_t slept = clock.slept, looks = engine().newsLooks();
            loopPasses(20);
            EXPECT_EQ(device->presents, presents) << "the still screen was drawn again";
            EXPECT_EQ(clock.slept - slept, 20u * 1000);
            EXPECT_EQ(engine().newsLooks(), looks) << "the loop still looks at the network";
            EXPECT_FALSE(running.getLobby()->pollsNetwork());
        }
    });
}

// What changes the picture on a timer while nothing else moves is drawn on
// time, and the loop sleeps in between.
TEST_F(FrameReuse, TimedChangesAreDrawnOnTimeWhileTheLoopSleeps) {
    runProgram([&](QuendalRommeKiv& running) {
        auto* device = dynamic_cast<platform::RecordingDevice*>(D3DInterface::instance().getDevice());
        ASSERT_NE(device, nullptr);
        pass(100);
        const auto typeA = [] {
            KeyState keys;
            std::memset(keys.keys, 0, sizeof keys.keys);
            std::memset(keys.pressedKeys, 0, sizeof keys.pressedKeys);
            constexpr unsigned char kA = 0x1E;
            keys.keys[kA] = keys.pressedKeys[kA] = 0x80;
            GUIMenuManagerN::instance().onKey(keys, kA);
        };
        const auto showLooks = [] {
            GUIWindow* tab = GUISystem::instance().findWindow(L"O_ReiterOptikButton");
            ASSERT_NE(tab, nullptr);
            tab->leftClicked.emit(*tab);
        };
        OptionenMenuKiv& options = running.options();
        const struct {
            const char* change;
            const wchar_t* menu;
            std::function<void()> then;
            uint64_t everyMs;
            std::function<double()> firstDueIn; // seconds, when the test can know
        } changes[] = {
            {"the caret behind a typed name blinks", L"NEUES_PROFILE_MENU", typeA, 250, nullptr},
            {"the card preview of the options steps on", L"OPTIONEN_MENU", showLooks, 1000,
             [&] { return 1.0 - options.previewTimer; }},
        };
        for (const auto& change : changes) {
            SCOPED_TRACE(change.change);
            GUIMenuManagerN::instance().activateMenu(change.menu, -1);
            pass(100); // the menu blends in
            change.then();
            pass(13);
            const uint64_t firstDue =
                change.firstDueIn ? clock.now + static_cast<uint64_t>(std::lround(change.firstDueIn() * 1000)) : 0;
            std::vector<uint64_t> drawnAt;
            const uint64_t sleeps = engine().longSleeps();
            int passes = 0;
            for (; passes < 2000 && drawnAt.size() < 6; ++passes) {
                const int presents = device->presents;
                engine().runPass();
                if (device->presents > presents) drawnAt.push_back(clock.now);
            }
            ASSERT_EQ(drawnAt.size(), 6u);
            // Drawn when due, not at the next look of a loop that sleeps blind.
            if (firstDue) EXPECT_NEAR(static_cast<double>(drawnAt[0]), static_cast<double>(firstDue), 2.0);
            for (size_t i = 1; i < drawnAt.size(); ++i) {
                EXPECT_GE(drawnAt[i] - drawnAt[i - 1], change.everyMs);
                EXPECT_LE(drawnAt[i] - drawnAt[i - 1], change.everyMs + 2) << "late";
            }
            // In between the loop sleeps instead of pacing 1/600 s frame ticks.
            EXPECT_GE(engine().longSleeps() - sleeps, 5u);
            EXPECT_LE(passes, 6 * 20);
        }
    });
}

TEST_F(FrameReuse, WhatChangesThePictureIsDrawnAtTheNextRenderTick) {
    runProgram([&](QuendalRommeKiv& running) {
        auto* device = dynamic_cast<platform::RecordingDevice*>(D3DInterface::instance().getDevice());
        ASSERT_NE(device, nullptr);
        pass(100);
        MouseState& mouse = DirectInputInterface::instance().getInputStates().mouse;
        GUIWindow* solo = GUISystem::instance().findWindow(L"H_Einzelspieler");
        ASSERT_NE(solo, nullptr);
        const struct {
            const char* change;
            std::function<void()> make;
        } changes[] = {
            {"the pointer moves onto a button",
             [&] {
                 const FloatRect& rect = solo->rect();
                 mouse.x = (rect.left + rect.right) / 2;
                 mouse.y = (rect.top + rect.bottom) / 2;
                 mouse.onAxis.emit(mouse, ACHSE_X);
             }},
            {"the pointer leaves it",
             [&] {
                 mouse.x = mouse.y = 2;
                 mouse.onAxis.emit(mouse, ACHSE_X);
             }},
            {"the window was covered and is shown again",
             [&] { platform::postMessage(engine().getWindow().getHandle(), WM_PAINT, 0, 0); }},
            {"the program loses the focus", [&] { engine().onActivate.emit(false); }},
            {"the program gets it back", [&] { engine().onActivate.emit(true); }},
            {"another menu", [&] { GUIMenuManagerN::instance().activateMenu(L"OPTIONEN_MENU", -1); }},
            // A hidden tab that starts to blend in is no still screen.
            {"the options' looks tab is clicked", [&] { clickWithoutPass(L"O_ReiterOptikButton"); }},
            {"the options' general tab is clicked", [&] { clickWithoutPass(L"O_ReiterAllgButton"); }},
        };
        for (const auto& change : changes) {
            SCOPED_TRACE(change.change);
            settle();
            const int presents = device->presents;
            const uint64_t changedAt = clock.now;
            change.make();
            for (int i = 0; i < 50 && device->presents == presents; ++i) engine().runPass();
            EXPECT_GT(device->presents, presents);
            EXPECT_LE(clock.now - changedAt, 22u) << "not drawn at the next render tick";
        }

        // At the table: while the computer players' cards move, every render tick draws.
        GUIMenuManagerN::instance().activateMenu(L"HAUPTMENU", -1);
        pass(40);
        running.startSoloGame();
        RommeKiv* game = running.getGame();
        ASSERT_NE(game, nullptr);
        int movingTicks = 0, drawnWhileMoving = 0;
        for (int i = 0; i < 3000 && movingTicks < 40; ++i) {
            const bool moving = anyCardMoving(*game);
            const int presents = device->presents;
            pass();
            if (moving && anyCardMoving(*game)) {
                ++movingTicks;
                drawnWhileMoving += device->presents > presents ? 1 : 0;
            }
        }
        EXPECT_GE(movingTicks, 40) << "no cards moved";
        EXPECT_EQ(drawnWhileMoving, movingTicks);
    });
}

namespace {

// The program on the GL device (SDL's offscreen driver): the pixels it leaves on
// screen against the same state drawn anew.
class FrameReuseOnScreen : public FrameReuse {
protected:
    void SetUp() override {
        FrameReuse::SetUp();
        if (IsSkipped()) return;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        platform::setWindowBackend(nullptr);
        GraphicsSystem::instance().useRecordingDevice(false);
    }

    static std::vector<uint8_t> screen() {
        std::vector<uint8_t> pixels;
        platform::RenderDevice* device = D3DInterface::instance().getDevice();
        EXPECT_TRUE(device && device->readPixels(pixels));
        return pixels;
    }

    // Pixels that differ between the frame on screen and a fresh draw of the same state.
    static size_t differenceToAFreshDraw(QuendalRommeKiv& app) {
        const std::vector<uint8_t> shown = screen();
        engine().requestRedraw();
        app.onRender(); // nothing advances in between
        return TovTest::differingRgbaPixels(shown, screen());
    }
};

} // namespace

TEST_F(FrameReuseOnScreen, TheFrameLeftOnScreenEqualsAFreshDrawOfTheSameState) {
    runProgram([&](QuendalRommeKiv& running) {
        ASSERT_NE(D3DInterface::instance().getDevice(), nullptr);
        pass(100);
        settle();
        EXPECT_EQ(differenceToAFreshDraw(running), 0u) << "main menu";

        // A hover fades in over several ticks and then holds.
        MouseState& mouse = DirectInputInterface::instance().getInputStates().mouse;
        GUIWindow* solo = GUISystem::instance().findWindow(L"H_Einzelspieler");
        ASSERT_NE(solo, nullptr);
        const FloatRect& rect = solo->rect();
        mouse.x = (rect.left + rect.right) / 2;
        mouse.y = (rect.top + rect.bottom) / 2;
        mouse.onAxis.emit(mouse, ACHSE_X);
        loopPasses(3);
        EXPECT_EQ(differenceToAFreshDraw(running), 0u) << "a button fading in";
        settle();
        EXPECT_EQ(differenceToAFreshDraw(running), 0u) << "a button under the pointer";
        mouse.x = mouse.y = 2;
        mouse.onAxis.emit(mouse, ACHSE_X);

        // The options page blends in, then holds.
        GUIMenuManagerN::instance().activateMenu(L"OPTIONEN_MENU", -1);
        for (int i = 0; i < 6; ++i) {
            pass();
            EXPECT_EQ(differenceToAFreshDraw(running), 0u) << "options page blending in, tick " << i;
        }
        pass(40);
        settle();
        EXPECT_EQ(differenceToAFreshDraw(running), 0u) << "options page";
        GUIMenuManagerN::instance().activateMenu(L"HAUPTMENU", -1);
        pass(40);

        // A dealt table with shadows: cards in flight, then the table waiting for the user.
        RommeKiv* game = dealtTableInFlight(running);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(differenceToAFreshDraw(running), 0u) << "cards in flight";
        passUntilTheUsersTurn(*game);
        settle();
        EXPECT_EQ(differenceToAFreshDraw(running), 0u) << "table waiting for the user";
    });
}

} // namespace RommeAppTest
