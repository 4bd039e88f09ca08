// The engine object: main loop on a fake clock, window, command line,
// configuration file and in-game console, over the fake window backend.
#include "AppInfo.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "Files.h"
#include "IntroVideo.h"
#include "Logger.h"
#include "RecordingDevice.h"
#include "SystemKeyboard.h"
#include "TextCodec.h"
#include "VelkorClock.h"
#include "WindowSystem.h"
#include "XMLFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Velkor;

namespace {

struct Counter : sigslot::has_slots {
    int frames = 0, updates = 0, postUpdates = 0, renders = 0, exits = 0;
    std::function<void()> onUpdateAction;
    void frame() { ++frames; }
    void update() {
        ++updates;
        if (onUpdateAction) onUpdateAction();
    }
    void postUpdate() { ++postUpdates; }
    void render() { ++renders; }
    void exit(const unsigned long&) { ++exits; }
    void connect(VelkorEngine& engine) {
        engine.onFrame.connect(this, &Counter::frame);
        engine.onUpdate.connect(this, &Counter::update);
        engine.onPostUpdate.connect(this, &Counter::postUpdate);
        engine.onRender.connect(this, &Counter::render);
        engine.onExit.connect(this, &Counter::exit);
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        auto fake = std::make_unique<platform::FakeWindowBackend>();
        backend = fake.get();
        platform::setWindowBackend(std::move(fake));
        clock.install();
        engine().resetForTests();
        D3DInterface::instance().deviceLost = false;
        D3DInterface::instance().failInitDevice = false;
        DirectInputInterface::instance().failInit = false;
        // An earlier start may have left the window hiding the cursor (USE_HW_CURSOR off).
        engine().getWindow().setHardwareCursor(true);
    }
    void TearDown() override {
        engine().onRender.disconnect(&painter);
        if (platform::renderDevice() == &device) platform::setRenderDevice(nullptr);
        engine().resetForTests();
        platform::FakeClock::uninstall();
        platform::setWindowBackend(nullptr);
        Logger::instance().setThreshold(0, 7);
        Logger::instance().setQuiet(false);
    }
    static VelkorEngine& engine() { return VelkorEngine::instance(); }
    platform::FakeWindowBackend::Window* window() { return backend->find(engine().getWindow().getHandle()); }

    // A program whose picture never changes, drawn at 50 frames a second on a
    // recording device; painter.drawn counts the frames actually drawn.
    struct Painter : sigslot::has_slots {
        int drawn = 0;
        void render() {
            auto draw = [] { platform::renderDevice()->clear(platform::CLEAR_TARGET, 0, 1, 0); };
            if (!VelkorEngine::instance().frameUnchanged(draw)) ++drawn;
        }
    };
    bool paintAStillPicture() {
        platform::setRenderDevice(&device);
        engine().onRender.connect(&painter, &Painter::render);
        engine().setRenderRate(50);
        return D3DInterface::instance().createWindow(engine().getInitParams().display);
    }

    platform::FakeWindowBackend* backend = nullptr;
    platform::FakeClock clock;
    platform::RecordingDevice device;
    Painter painter;
};

TEST_F(EngineTest, OneSecondStepGivesOneTickOfEachKindAndHalfLeft) {
    Counter counter;
    counter.connect(engine());
    ASSERT_TRUE(engine().beginRun());
    clock.now += 1000;
    engine().runPass();
    EXPECT_EQ(counter.frames, 1);
    EXPECT_EQ(counter.updates, 1);
    EXPECT_EQ(counter.renders, 1);
    EXPECT_DOUBLE_EQ(engine().frameAccumulator(), 0.5);
    EXPECT_DOUBLE_EQ(engine().updateAccumulator(), 0.5);
    EXPECT_DOUBLE_EQ(engine().renderAccumulator(), 0.5);
    // The backlog halves pass by pass instead of being paid back tick by tick.
    engine().runPass();
    EXPECT_EQ(counter.updates, 2);
    EXPECT_DOUBLE_EQ(engine().updateAccumulator(), 0.25);
    engine().requestExit(0);
    EXPECT_EQ(engine().endRun(), 0);
}

TEST_F(EngineTest, SixHundredUpdatesAndFiftyRendersASecond) {
    engine().setRenderRate(50);
    Counter counter;
    counter.connect(engine());
    ASSERT_TRUE(engine().beginRun());
    const uint64_t start = clock.now;
    while (clock.now < start + 1000) {
        const uint64_t before = clock.now;
        engine().runPass();
        if (clock.now == before) clock.now += 1; // the pass did not sleep: time still moves
    }
    EXPECT_NEAR(counter.updates, 600, 2);
    EXPECT_NEAR(counter.renders, 50, 1);
    EXPECT_GT(clock.slept, 300u); // idle passes sleep instead of spinning
}

// A render slot whose frame never changes: after the first frame the loop
// draws nothing and waits for the next render tick instead of pacing the
// frame ticks, never longer than 100 ms (also when ticks are owed after a
// stall), and a waiting message is taken at once.
TEST_F(EngineTest, AKeptFrameWaitsForTheNextRenderTick) {
    ASSERT_TRUE(paintAStillPicture());
    Counter counter;
    counter.connect(engine());
    ASSERT_TRUE(engine().beginRun());
    clock.now += 20;
    engine().runPass();
    EXPECT_EQ(painter.drawn, 1);

    clock.now += 1000; // a stall: more than a render period is owed afterwards
    std::vector<uint64_t> waits;
    for (int i = 0; i < 60; ++i) {
        const uint64_t slept = clock.slept;
        engine().runPass();
        waits.push_back(clock.slept - slept);
    }
    for (uint64_t wait : waits) EXPECT_LE(wait, 100u);
    EXPECT_EQ(painter.drawn, 1);
    // Settled: one pass, one update and one render tick every 20 ms.
    const int updates = counter.updates, renders = counter.renders;
    const uint64_t slept = clock.slept;
    for (int i = 0; i < 50; ++i) engine().runPass();
    EXPECT_EQ(clock.slept - slept, 50u * 20);
    EXPECT_EQ(counter.renders - renders, 50);
    EXPECT_EQ(counter.updates - updates, 50);

    platform::postMessage(engine().getWindow().getHandle(), WM_PAINT, 0, 0);
    const uint64_t beforeMessage = clock.slept;
    engine().runPass();
    EXPECT_EQ(clock.slept, beforeMessage);
    engine().runPass(); // the exposed window is drawn again
    EXPECT_EQ(painter.drawn, 2);
}

// A kept frame lets the loop sleep for as long as the program says nothing
// changes the picture on its own (at most a second). The time slept arrives as
// one tick of each kind, stepped before the input that ended the sleep is
// dispatched, so what that input starts begins at its own moment.
TEST_F(EngineTest, AStillPictureSleepsUntilTheProgramsNextChange) {
    ASSERT_TRUE(paintAStillPicture());
    double still = 0;
    engine().setStillSeconds([&] { return still; });
    std::vector<std::string> order;
    Counter counter;
    counter.onUpdateAction = [&] {
        order.push_back("tick " + std::to_string(std::lround(engine().getPerfTimer().getRealDelta() * 1000)));
    };
    counter.connect(engine());
    struct Messages : sigslot::has_slots {
        std::vector<std::string>* order = nullptr;
        void seen(HWND&, UINT& message, WPARAM&, LPARAM&) {
            if (message == WM_PAINT) order->push_back("input");
        }
    } messages;
    messages.order = &order;
    engine().onWindowMessage.connect(&messages, &Messages::seen);
    ASSERT_TRUE(engine().beginRun());
    for (int i = 0; i < 5; ++i) {
        clock.now += 20;
        engine().runPass();
    }
    ASSERT_EQ(painter.drawn, 1);

    // A pass that sleeps long also steps the time slept: two ticks of each kind.
    const struct {
        double still;
        uint64_t sleptMs;
        int ticks;
    } cases[] = {{0.0, 20, 1}, {0.3, 300, 2}, {0.0101, 20, 1}, {5.0, 1000, 2}, {std::nan(""), 20, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.still);
        still = c.still;
        engine().runPass(); // settles into the new wait
        for (int i = 0; i < 3; ++i) {
            const uint64_t slept = clock.slept;
            const int updates = counter.updates, renders = counter.renders;
            engine().runPass();
            EXPECT_EQ(clock.slept - slept, c.sleptMs);
            EXPECT_EQ(counter.updates - updates, c.ticks);
            EXPECT_EQ(counter.renders - renders, c.ticks);
        }
    }
    EXPECT_EQ(painter.drawn, 1);

    // Input arrives 120 ms into a 300 ms sleep.
    still = 0.3;
    engine().runPass();
    bool delivered = false;
    platform::setClock([&] { return clock.now; },
                       [&](uint32_t milliseconds) {
                           const uint32_t asleep = delivered ? milliseconds : 120;
                           clock.now += asleep;
                           clock.slept += asleep;
                           if (!delivered) platform::postMessage(engine().getWindow().getHandle(), WM_PAINT, 0, 0);
                           delivered = true;
                       });
    order.clear();
    engine().runPass(); // a tick, then the sleep the input ends, then the tick of the 120 ms slept
    engine().runPass(); // the input
    engine().runPass(); // its picture, at once
    EXPECT_EQ(order, (std::vector<std::string>{"tick 0", "tick 120", "input", "tick 0"}));
    EXPECT_EQ(painter.drawn, 2);
    engine().onWindowMessage.disconnect(&messages);
}

// A still screen that waits for news over the network looks for them while it
// sleeps: a look that finds none is no tick, news end the sleep at once.
TEST_F(EngineTest, LooksForNewsWithoutATickWhileTheScreenIsStill) {
    ASSERT_TRUE(paintAStillPicture());
    engine().setStillSeconds([] { return 0.5; });
    int looksToNews = -1; // -1: none come
    double lookSeconds = 0.1;
    engine().setNewsCheck([&] { return looksToNews >= 0 && looksToNews-- == 0; }, [&] { return lookSeconds; });
    Counter counter;
    counter.connect(engine());
    ASSERT_TRUE(engine().beginRun());
    for (int i = 0; i < 5; ++i) {
        clock.now += 20;
        engine().runPass();
    }
    engine().runPass(); // settles into the long sleep
    const struct {
        const char* what;
        int looksToNews;
        double lookSeconds;
        uint64_t sleptMs;
        uint64_t looks;
    } cases[] = {
        {"no news: the whole still time in looks", -1, 0.1, 500, 4},
        {"news at the third look end the sleep", 2, 0.1, 300, 3},
        {"nothing to look for", -1, 0.0, 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        looksToNews = c.looksToNews;
        lookSeconds = c.lookSeconds;
        const uint64_t slept = clock.slept, looks = engine().newsLooks();
        const int updates = counter.updates, renders = counter.renders;
        engine().runPass();
        EXPECT_EQ(clock.slept - slept, c.sleptMs);
        EXPECT_EQ(engine().newsLooks() - looks, c.looks);
        // The tick before the sleep and the one that steps the time slept, looks or not.
        EXPECT_EQ(counter.updates - updates, 2);
        EXPECT_EQ(counter.renders - renders, 2);
    }
    engine().setNewsCheck(nullptr, nullptr);
}

// A click whose answer reaches the picture only a few update ticks later: the
// render tick after the click keeps its frame, yet the loop must not sleep
// the still time before the answer is drawn.
TEST_F(EngineTest, AClickIsShownBeforeTheLoopSleepsLong) {
    ASSERT_TRUE(paintAStillPicture());
    engine().onRender.disconnect(&painter);
    struct SlowAnswer : sigslot::has_slots {
        int updatesToAnswer = -1, shade = 0, drawn = 0;
        void message(HWND&, UINT& message, WPARAM&, LPARAM&) {
            if (message == WM_LBUTTONDOWN) updatesToAnswer = 3;
        }
        void update() {
            if (updatesToAnswer > 0 && --updatesToAnswer == 0) ++shade;
        }
        void render() {
            const float green = shade > 0 ? 0.5f : 1.0f;
            auto draw = [green] { platform::renderDevice()->clear(platform::CLEAR_TARGET, 0, green, 0); };
            if (!VelkorEngine::instance().frameUnchanged(draw)) ++drawn;
        }
    } program;
    engine().onWindowMessage.connect(&program, &SlowAnswer::message);
    engine().onUpdate.connect(&program, &SlowAnswer::update);
    engine().onRender.connect(&program, &SlowAnswer::render);
    engine().setStillSeconds([] { return 0.5; });
    ASSERT_TRUE(engine().beginRun());
    for (int i = 0; i < 5; ++i) {
        clock.now += 20;
        engine().runPass();
    }
    ASSERT_EQ(program.drawn, 1);
    const uint64_t sleeps = engine().longSleeps();

    platform::postMessage(engine().getWindow().getHandle(), WM_LBUTTONDOWN, 0, 0);
    const uint64_t clicked = clock.now;
    for (int pass = 0; pass < 20 && program.drawn == 1; ++pass) engine().runPass();
    EXPECT_EQ(program.drawn, 2);
    EXPECT_LE(clock.now - clicked, 60u);
    EXPECT_EQ(engine().longSleeps(), sleeps);
    // Answered and still again: the long sleep comes back.
    for (int pass = 0; pass < 40; ++pass) engine().runPass();
    EXPECT_GT(engine().longSleeps(), sleeps);
    engine().onRender.disconnect(&program);
    engine().onUpdate.disconnect(&program);
    engine().onWindowMessage.disconnect(&program);
}

TEST_F(EngineTest, ExitPaths) {
    Counter counter;
    counter.connect(engine());
    engine().requestExit(5);
    EXPECT_EQ(engine().run(), -1);
    EXPECT_EQ(counter.frames + counter.updates + counter.exits, 0);

    engine().resetForTests();
    platform::postQuitMessage(7);
    EXPECT_EQ(engine().run(), 7);
    EXPECT_EQ(counter.exits, 1);

    // A slot that ends the loop does not cut the pass short.
    engine().resetForTests();
    Counter stopper;
    stopper.connect(engine());
    stopper.onUpdateAction = [] { VelkorEngine::instance().requestExit(3); };
    clock.advancePerRead = 30; // the first pass owes an update and a render tick
    EXPECT_EQ(engine().run(), 3);
    EXPECT_EQ(stopper.updates, 1);
    EXPECT_EQ(stopper.postUpdates, 1);
    EXPECT_EQ(stopper.renders, 1);
}

// A program started again in the same process reads its texts anew: a load
// keeps the first text of each name, so texts left from the last start would
// shadow the new files.
TEST_F(EngineTest, AResetDropsTheLoadedTexts) {
    const auto load = [](const wchar_t* greeting) {
        XMLNode file;
        ASSERT_TRUE(loadXMLNode(file, std::wstring(L"<LNG><TEXT NAME=\"HELLO\" LANG=\"ENG\">\"|") + greeting +
                                          L"|\"</TEXT></LNG>", 1));
        VelkorEngine::instance().getLanguageManager().loadLanguageFile(file);
    };
    load(L"stand-in");
    engine().resetForTests();
    EXPECT_EQ(engine().getLanguageManager().languageNames().size(), 0u);
    load(L"Hello");
    EXPECT_EQ(engine().getLanguageManager().getText(L"HELLO"), L"Hello");
    EXPECT_EQ(engine().getLanguageManager().getLanguageName(), L"ENG");
}

TEST_F(EngineTest, FailedInitRunsNoLoop) {
    D3DInterface::instance().failInitDevice = true;
    Counter counter;
    counter.connect(engine());
    EXPECT_EQ(engine().run(), -1);
    EXPECT_EQ(counter.frames, 0);
    EXPECT_FALSE(engine().isInitialised());
    EXPECT_EQ(backend->boxes.size(), 1u);
    EXPECT_EQ(backend->boxes[0].rfind(L"Fehler!", 0), 0u);
}

TEST_F(EngineTest, LostDeviceGivesNoTicksAndSleepsAMillisecond) {
    Counter counter;
    counter.connect(engine());
    ASSERT_TRUE(engine().beginRun());
    D3DInterface::instance().deviceLost = true;
    const uint64_t slept = clock.slept;
    clock.now += 500;
    engine().runPass();
    EXPECT_EQ(counter.frames, 0);
    EXPECT_EQ(clock.slept, slept + 1);
    D3DInterface::instance().deviceLost = false;
    engine().runPass(); // the time of the lost device arrives as one step
    EXPECT_EQ(counter.updates, 1);
}

TEST_F(EngineTest, ClosingTheWindowEndsTheLoopWithZero) {
    ASSERT_TRUE(D3DInterface::instance().createWindow(engine().getInitParams().display));
    HWND handle = engine().getWindow().getHandle();
    ASSERT_NE(handle, nullptr);
    struct Spy : sigslot::has_slots {
        std::vector<UINT> messages;
        void onMessage(HWND&, UINT& message, WPARAM&, LPARAM&) { messages.push_back(message); }
    } spy;
    engine().onWindowMessage.connect(&spy, &Spy::onMessage);
    platform::sendMessage(handle, WM_PAINT, 0, 0); // before the loop: not forwarded
    EXPECT_TRUE(spy.messages.empty());
    platform::postMessage(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(engine().run(), 0);
    EXPECT_EQ(spy.messages, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(window());
}

// The real player over the fake window and clock: the shell's encoded intro
// (4 s at 25 frames a second), Escape, closing, a missing and a damaged file.
TEST_F(EngineTest, IntroVideoFromAFile) {
    const std::string intro = CG_BINARY_DIR "/bin/velkor_shell/intro.wmv";
    const std::string folder = TovTest::makeTempDir("velkor_intro");
    {
        std::ifstream in(intro, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 4096u);
        bytes.resize(bytes.size() / 3); // cut short: plays what is there
        std::ofstream(folder + "/cut.wmv", std::ios::binary) << bytes;
        std::ofstream(folder + "/garbage.wmv", std::ios::binary) << std::string(5000, '\x5A');
    }
    struct Case {
        std::string file;
        UINT message; // posted before playing, 0 for none
        WPARAM wParam;
        std::pair<bool, int> result;
        int minFrames, maxFrames;
        uint64_t minSlept, maxSlept;
    };
    const Case cases[] = {
        {intro, 0, 0, {false, 0}, 100, 100, 3900, 4100},
        {intro, WM_KEYDOWN, VK_ESCAPE, {false, 0}, 1, 1, 0, 100},
        {intro, WM_SYSCOMMAND, SC_CLOSE, {true, 0}, 1, 1, 0, 100},
        {folder + "/missing.wmv", 0, 0, {false, -1}, 0, 0, 0, 0},
        {folder + "/garbage.wmv", 0, 0, {false, -1}, 0, 0, 0, 0},
        {folder + "/cut.wmv", 0, 0, {false, 0}, 1, 99, 0, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine().resetForTests();
        ASSERT_TRUE(D3DInterface::instance().createWindow(engine().getInitParams().display));
        backend->framesDrawn = backend->framesEnded = backend->clearedBeforeFrames = 0;
        const uint64_t sleptBefore = clock.slept;
        if (c.message) platform::postMessage(engine().getWindow().getHandle(), c.message, c.wParam, 0);
        IntroVideo video(utf8ToWide(c.file));
        EXPECT_EQ(video.play(), c.result);
        EXPECT_GE(backend->framesDrawn, c.minFrames);
        EXPECT_LE(backend->framesDrawn, c.maxFrames);
        EXPECT_EQ(backend->framesEnded, c.minFrames > 0 ? 1 : 0); // the window is handed back
        // A playing video's window is black before its first frame, not what lay under it.
        EXPECT_EQ(backend->clearedBeforeFrames, c.minFrames > 0 ? 1 : 0);
        EXPECT_GE(clock.slept - sleptBefore, c.minSlept);
        EXPECT_LE(clock.slept - sleptBefore, c.maxSlept);
        EXPECT_TRUE(backend->cursorVisible);
        platform::clearMessages();
    }
}

TEST_F(EngineTest, AWindowMadeAfterAFullScreenOneStartsFramed) {
    EngineWindow& win = engine().getWindow();
    win.setSize(800, 600, false);
    win.setFullscreen(true, false);
    ASSERT_TRUE(win.create());
    win.apply();
    ASSERT_TRUE(win.isFullscreen());
    win.destroy();
    win.setFullscreen(false, false);
    ASSERT_TRUE(win.create());
    EXPECT_FALSE(win.isFullscreen());
    EXPECT_FALSE(window()->borderless);
    // A resize keeps the framed window's centre instead of leaving a full screen.
    backend->setBounds(win.getHandle(), 100, 100, 800, 600);
    win.setSize(400, 200, true);
    EXPECT_EQ(window()->outer.left, 300);
    EXPECT_EQ(window()->outer.top, 300);
}

TEST_F(EngineTest, WindowSizesModesAndSignals) {
    EngineWindow& win = engine().getWindow();
    struct Spy : sigslot::has_slots {
        std::vector<std::string> events;
        void size(HWND, const int& w, const int& h) { events.push_back("size " + std::to_string(w) + "x" + std::to_string(h)); }
        void mode(HWND, const bool& full) { events.push_back(full ? "full" : "windowed"); }
    } spy;
    win.onSizeChanged.connect(&spy, &Spy::size);
    win.onModeChanged.connect(&spy, &Spy::mode);
    win.setFullscreen(false, false);
    win.setSize(800, 600, false);
    win.setIconImage(std::vector<unsigned char>(64, 1));
    ASSERT_TRUE(win.create());
    EXPECT_EQ(window()->iconBytes, 64u);
    EXPECT_EQ(window()->outer.left, 560);
    EXPECT_EQ(window()->outer.top, 240);
    // Resizing keeps the old centre.
    backend->setBounds(win.getHandle(), 100, 100, 800, 600);
    win.setSize(400, 200, true);
    EXPECT_EQ(window()->outer.left, 300);
    EXPECT_EQ(window()->outer.top, 300);
    // Full screen covers the desktop; nothing changed still re-covers it.
    win.setFullscreen(true, true);
    EXPECT_TRUE(window()->borderless);
    EXPECT_EQ(win.getWidth(), 1920);
    backend->setBounds(win.getHandle(), 5, 5, 10, 10);
    EXPECT_FALSE(win.apply());
    EXPECT_EQ(window()->outer.right, 1920);
    // Back to windowed with the same size: recentred on the desktop, both signals.
    spy.events.clear();
    win.setFullscreen(false, true);
    EXPECT_EQ(spy.events, (std::vector<std::string>{"size 400x200", "windowed"}));
    EXPECT_FALSE(window()->borderless);
    EXPECT_EQ(window()->outer.left, 760);
    // Larger than the desktop: placed at 0,0.
    win.setFullscreen(true, true);
    win.setSize(4000, 3000, false);
    win.setFullscreen(false, true);
    EXPECT_EQ(window()->outer.left, 0);
    EXPECT_EQ(window()->outer.top, 0);
}

TEST_F(EngineTest, ActivationMessages) {
    ASSERT_TRUE(D3DInterface::instance().createWindow(engine().getInitParams().display));
    ASSERT_TRUE(engine().init());
    HWND handle = engine().getWindow().getHandle();
    platform::sendMessage(handle, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(engine().isAppActive());
    platform::sendMessage(handle, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_TRUE(engine().isAppActive());
    platform::sendMessage(handle, WM_NCLBUTTONDOWN, 0, 0);
    EXPECT_FALSE(engine().isAppActive());
    platform::sendMessage(handle, WM_NCMOUSEMOVE, 0, 0);
    EXPECT_TRUE(engine().isAppActive());
}

TEST_F(EngineTest, CommandLine) {
    struct Case {
        const char* line;
        int error, warning, info;
        const wchar_t* title;
    };
    const std::wstring product = AppInfo::instance().getProductName();
    const Case cases[] = {
        {"", 100, 100, 200, nullptr},
        {"-LOG_ERROR", 100, 100, 200, nullptr},
        {"-LOG_ERROR 5 -LOG_WARNING  7  --LOG_MISC 9", 5, 7, 9, nullptr},
        {"-LOG_ERROR 200 -LOG_WARNING 200", 200, 200, 200, nullptr},
        {"junk -APPTITLE Romme - Test", 100, 100, 200, L"Romme"},
        {"-APPTITLE Grüße aus Köln -log_error 3", 100, 100, 200, L"Grüße aus Köln"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine().getWindow().setTitle(product, true);
        ASSERT_TRUE(engine().parseCommandLine(c.line));
        EXPECT_EQ(Logger::instance().threshold(LogLevel::Error), c.error);
        EXPECT_EQ(Logger::instance().threshold(LogLevel::Warning), c.warning);
        EXPECT_EQ(Logger::instance().threshold(LogLevel::Info), c.info);
        EXPECT_EQ(engine().getWindow().getRequestedTitle(), c.title ? std::wstring(c.title) : product);
    }
    ASSERT_TRUE(engine().parseCommandLine("-ENABLE_INGAME_CONSOLE 1 -SHOW_CONSOLE 2 -INSTANCING 1"));
    EXPECT_TRUE(engine().isConsoleEnabled());
    EXPECT_TRUE(engine().showConsoleFlag());
    EXPECT_TRUE(instancingEnabled());
    ASSERT_TRUE(engine().init());
    EXPECT_FALSE(engine().parseCommandLine("-LOG_ERROR 1"));
    instancingEnabled() = false;
}

struct ApiHooks : UserGlobals {
    std::wstring language = L"GER";
    bool readResult = true;
    bool readParams(XMLNode& node) override {
        if (const XMLAttribute* lang = node.findAttribute(L"LANG")) language = lang->value;
        return readResult;
    }
    bool writeParams(XMLNode& node) override {
        node.addAttribute(new XMLAttribute(L"LANG", language));
        return true;
    }
};

TEST_F(EngineTest, ConfigurationRoundTrip) {
    const std::string dir = TovTest::makeTempDir("velkor_config");
    const std::wstring path = utf8ToWide(dir) + L"\\config.cfg";
    EXPECT_FALSE(engine().loadConfig(path));

    auto* hooks = new ApiHooks();
    hooks->language = L"ENG";
    engine().setUserGlobals(hooks);
    EngineInitParams& params = engine().getInitParams();
    params.display.width = 1280;
    params.display.height = 720;
    params.display.includeRes = {{1024, 768}, {1920, 1080}};
    params.display.windowed = false;
    params.sound.musicVolume = 0.25;
    params.input.keyRepeatDelay = 300;
    params.input.keyRepeatRate = 40;
    params.textures.actualTickCount = 0xFFFFFFFFu;
    ASSERT_TRUE(engine().saveConfig(path));

    XMLNode written;
    ASSERT_TRUE(loadXMLNode(written, path, 0));
    params.display.width = 1;
    params.display.includeRes.clear();
    params.display.windowed = true;
    params.sound.musicVolume = 1;
    params.input.keyRepeatDelay = params.input.keyRepeatRate = 0;
    hooks->language = L"";
    ASSERT_TRUE(engine().loadConfig(path));
    EXPECT_EQ(params.display.width, 1280);
    EXPECT_EQ(params.display.includeRes.size(), 2u);
    EXPECT_FALSE(params.display.windowed);
    EXPECT_DOUBLE_EQ(params.sound.musicVolume, 0.25);
    EXPECT_EQ(params.input.keyRepeatDelay, 300);
    EXPECT_EQ(params.input.keyRepeatRate, 40);
    EXPECT_EQ(hooks->language, L"ENG");
    // Saving again writes the same file.
    const std::wstring second = utf8ToWide(dir) + L"/config2.cfg";
    ASSERT_TRUE(engine().saveConfig(second));
    XMLNode again;
    ASSERT_TRUE(loadXMLNode(again, second, 0));
    EXPECT_TRUE(again.sameTree(written));
    EXPECT_EQ(written.children[0]->name, L"API_PARAMS");
    EXPECT_EQ(written.children[1]->children.size(), 4u);

    // A program section that fails makes the load fail after the engine part was read.
    hooks->readResult = false;
    params.display.width = 1;
    EXPECT_FALSE(engine().loadConfig(path));
    EXPECT_EQ(params.display.width, 1280);

    // Another root name, no API_PARAMS: read all the same.
    const std::string other = dir + "/other.cfg";
    std::ofstream(other) << "<Foo><ENGINE_PARAMS><SOUNDINITPARAMS MUSIC_VOLUME=\"0.5\"/></ENGINE_PARAMS></Foo>";
    EXPECT_TRUE(engine().loadConfig(utf8ToWide(other)));
    EXPECT_DOUBLE_EQ(params.sound.musicVolume, 0.5);

    // An unwritable place reports failure.
    EXPECT_FALSE(engine().saveConfig(utf8ToWide(dir) + L"/missing/config.cfg"));
}

// Every display key reads back as written; sections read alone behave as the
// players' older files expect.
TEST(DisplayConfigFile, KeysRoundTripAndPartialSections) {
    DisplayConfig written(nullptr);
    written.skipAfterFormats = {L"D3DFMT_A8R8G8B8"};
    written.includeRes = {{1024, 768}};
    written.excludeRes = {{800, 600}, {640, 480}};
    written.backBufferCount = 2;
    written.swapEffect = 3;
    written.presentFlags = 1;
    written.enableAutoDepthStencil = false;
    written.autoDepthStencilFormat = L"D3DFMT_D16";
    written.multiSampleType = 4;
    written.multiSampleQuality = 2;
    written.minResX = 640;
    written.minResY = 480;
    written.maxResY = 1200;
    XMLNode section(L"D3DINITPARAMS");
    ASSERT_TRUE(written.writeToXml(section));
    DisplayConfig read(nullptr);
    ASSERT_TRUE(read.readFromXml(section));
    EXPECT_EQ(read.presentFlags, 0u); // written, not read
    read.presentFlags = written.presentFlags;
    XMLNode again(L"D3DINITPARAMS");
    read.writeToXml(again);
    EXPECT_TRUE(again.sameTree(section));
    EXPECT_EQ(read.excludeRes, written.excludeRes);
    EXPECT_EQ(read.includeRes, written.includeRes);
    EXPECT_EQ(read.skipAfterFormats, written.skipAfterFormats);
    EXPECT_EQ(read.maxResX, 0xFFFFFFFFu); // written as -1
    EXPECT_EQ(read.maxResY, 1200u);
    EXPECT_EQ(read.presentationInterval, 0x80000000u);
    EXPECT_EQ(read.multiSampleType, 4);
    EXPECT_FALSE(read.enableAutoDepthStencil);
    EXPECT_EQ(read.autoDepthStencilFormat, L"D3DFMT_D16");

    // A presenter section with only FULLSCREEN 0 starts every other value from zero.
    XMLNode partial(L"D3DINITPARAMS");
    XMLNode* present = new XMLNode(L"PRESENTER_PARAMS");
    present->addAttribute(new XMLAttribute(L"FULLSCREEN", 0));
    partial.addChild(present);
    DisplayConfig windowedOnly(nullptr);
    windowedOnly.readFromXml(partial);
    EXPECT_TRUE(windowedOnly.windowed);
    EXPECT_EQ(windowedOnly.backBufferCount, 0u);
    EXPECT_EQ(windowedOnly.swapEffect, 0u);
    EXPECT_FALSE(windowedOnly.enableAutoDepthStencil);
    EXPECT_EQ(windowedOnly.presentationInterval, 0u);
    EXPECT_TRUE(windowedOnly.excludeRes.empty()); // untouched
    EXPECT_EQ(windowedOnly.maxResX, 0xFFFFFFFFu);
}

class ConsoleTest : public EngineTest {
protected:
    // The console types through the active layout: a US one here.
    void SetUp() override {
        EngineTest::SetUp();
        platform::setSystemKeyboard("us");
        XMLNode root(L"LAYOUTS");
        root.addChild(new XMLNode(L"TASTATUR_LAYOUT"));
        TastaturLayoutManager::instance().clear();
        TastaturLayoutManager::instance().loadLayouts(root);
    }
    void TearDown() override {
        TastaturLayoutManager::instance().clear();
        platform::setSystemKeyboard("de");
        EngineTest::TearDown();
    }
    void press(unsigned char key) {
        KeyState& keys = DirectInputInterface::instance().getKeyState();
        keys.setKey(key, true);
        keys.setKey(key, false);
    }
    void type(const std::wstring& text) {
        KeyState& keys = DirectInputInterface::instance().getKeyState();
        for (wchar_t c : text) {
            const wchar_t* row = L"\0\0001234567890-=\0\0qwertyuiop[]\0\0asdfghjkl;'\0\0\\zxcvbnm,./";
            bool shift = (c >= L'A' && c <= L'Z') || c == L'_';
            wchar_t lower = c == L'_' ? L'-' : (shift ? static_cast<wchar_t>(c + 32) : c);
            unsigned char key = lower == L' ' ? Keys::SPACE : 0;
            for (int i = 0; !key && i < 54; ++i)
                if (row[i] == lower) key = static_cast<unsigned char>(i);
            ASSERT_NE(key, 0) << "no key for " << static_cast<int>(c);
            if (shift) keys.setKey(Keys::LSHIFT, true);
            press(key);
            if (shift) keys.setKey(Keys::LSHIFT, false);
        }
    }
    TypedConsoleCommand& line() { return *engine().currentConsoleLine(); }
};

TEST_F(ConsoleTest, DisabledConsoleIgnoresTheKey) {
    press(Keys::GRAVE);
    EXPECT_FALSE(engine().isConsoleVisible());
    EXPECT_TRUE(engine().consoleHistory().empty());
}

TEST_F(ConsoleTest, TypingExecutingAndHistory) {
    engine().setConsoleEnabled(true);
    press(Keys::GRAVE);
    ASSERT_TRUE(engine().isConsoleVisible());
    EXPECT_FALSE(DirectInputInterface::instance().getKeyState().isKeyDown(Keys::GRAVE, false));
    type(L"E_Debug 1");
    EXPECT_EQ(line().line, L"E_Debug 1");
    press(Keys::RETURN);
    ASSERT_EQ(engine().consoleHistory().size(), 2u);
    const TypedConsoleCommand* done = engine().consoleHistory().front();
    EXPECT_EQ(done->line, L"E_Debug 1");
    EXPECT_EQ(done->reply, L"");
    EXPECT_EQ(done->cursor, -1);
    EXPECT_EQ(line().line, L"");

    type(L"nothing");
    press(Keys::RETURN);
    EXPECT_EQ((*std::next(engine().consoleHistory().begin()))->reply, L"Befehl nicht gefunden!");
    type(L"E_Exit");
    press(Keys::RETURN);
    EXPECT_EQ((*std::next(engine().consoleHistory().begin(), 2))->reply, L"E_Exit 1; um Anwendung zu beenden");

    press(Keys::UP);
    EXPECT_EQ(line().line, L"E_Exit");
    press(Keys::UP);
    EXPECT_EQ(line().line, L"nothing");
    press(Keys::DOWN);
    press(Keys::DOWN);
    EXPECT_EQ(line().line, L"");

    type(L"E_MaxConsoleHistory 0");
    press(Keys::RETURN);
    EXPECT_EQ(engine().maxConsoleHistory(), 2);
    EXPECT_EQ(engine().consoleHistory().size(), 2u);

    type(L"E_Exit 1");
    press(Keys::RETURN);
    EXPECT_EQ(engine().getRunState(), -1);
}

TEST_F(ConsoleTest, EditingKeysAndCompletion) {
    engine().setConsoleEnabled(true);
    press(Keys::GRAVE);
    KeyState& keys = DirectInputInterface::instance().getKeyState();

    type(L"ab cd  ");
    keys.setKey(Keys::LCONTROL, true);
    press(Keys::BACK); // blanks right before the cursor go alone
    EXPECT_EQ(line().line, L"ab cd");
    press(Keys::BACK); // a word goes with the blank in front of it
    EXPECT_EQ(line().line, L"ab");
    keys.setKey(Keys::LCONTROL, false);
    press(Keys::LEFT);
    press(Keys::LEFT);
    press(Keys::LEFT);
    EXPECT_EQ(line().cursor, 0);
    press(Keys::BACK);
    EXPECT_EQ(line().line, L"ab");
    press(Keys::DELETE_KEY);
    EXPECT_EQ(line().line, L"b");
    press(Keys::BACK);
    press(Keys::DELETE_KEY);
    EXPECT_EQ(line().line, L"");

    type(L"e_set");
    press(Keys::TAB);
    EXPECT_EQ(line().line, L"E_Set");
    EXPECT_EQ(line().hintText,
              L"E_SetErrorOutputPriority\nE_SetWarningOutputPriority\nE_SetInfoOutputPriority");
    type(L"E");
    press(Keys::TAB);
    EXPECT_EQ(line().line, L"E_SetErrorOutputPriority");
    EXPECT_EQ(line().cursor, static_cast<int>(line().line.size()));

    engine().insertConsoleText(L" 42");
    press(Keys::RETURN);
    EXPECT_EQ(Logger::instance().threshold(LogLevel::Error), 42);
}

} // namespace
