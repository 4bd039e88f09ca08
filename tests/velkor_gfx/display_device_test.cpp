/*
 * Checks how the display device builds its list of allowed modes, picks the nearest one, resets,
 * retries and runs timed mode trials, and how its settings travel through names and XML. The
 * fixture puts a fake adapter, window backend and clock in place of the platform, and replaces
 * device creation and reset with lambdas that the tests steer through two fields. A test changes
 * the shared config, calls the device, then compares the mode reached with the signals noted by
 * the recorder. Changes to the allow rules count only once the mode list is built again, by
 * buildDisplayModeList() or initDevice().
 */
#include "DisplayAdapter.h"
#include "DisplayDevice.h"
#include "EngineConfig.h"
#include "EngineWindow.h"
#include "FormatNames.h"
#include "VelkorClock.h"
#include "WindowSystem.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velkor;

namespace {

D3DDISPLAYMODE mode(uint32_t w, uint32_t h, uint32_t hz, D3DFORMAT f) {
    D3DDISPLAYMODE m;
    m.Width = w;
    m.Height = h;
    m.RefreshRate = hz;
    m.Format = f;
    return m;
}

// Makes a mode comparable as one string, such as "1024x768, 60 Hz f22". The format number is added
// here because formatDisplayMode leaves the format out; 21 is A8R8G8B8, 22 X8R8G8B8 and 23 R5G6B5.
std::wstring text(const D3DDISPLAYMODE& m) { return formatDisplayMode(m, L", ") + L" f" + std::to_wstring(m.Format); }

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ownership goes to the platform layer, so the raw pointer is taken before the move. It
        // serves until TearDown puts nullptr in the adapter's place; the window backend below is
        // handled the same way.
        auto adapterOwned = std::make_unique<platform::FakeDisplayAdapter>();
        adapter = adapterOwned.get();
        platform::setDisplayAdapter(std::move(adapterOwned));
        auto windows = std::make_unique<platform::FakeWindowBackend>();
        backend = windows.get();
        platform::setWindowBackend(std::move(windows));
        clock.install();
        // Six sizes in two formats at two refresh rates give 24 modes. The single R5G6B5 mode
        // added afterwards lets tests ask for a 16 bit format that one size has and the others
        // lack.
        for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}) {
            for (auto [w, h] : {std::pair{800u, 600u}, {1024u, 768u}, {1280u, 720u}, {1280u, 1024u}, {1920u, 1080u},
                                {2560u, 1440u}}) {
                adapter->allModes.push_back(mode(w, h, 60, f));
                adapter->allModes.push_back(mode(w, h, 75, f));
            }
        }
        adapter->allModes.push_back(mode(1024, 768, 60, D3DFMT_R5G6B5));
        config.searchFormats = {L"D3DFMT_X8R8G8B8", L"D3DFMT_R5G6B5", L"A8R8G8B8"};
        config.skipAfterFormats = {};
        device.setConfig(&config);
        device.createBackend = [this](DisplayConfig&) { return backendWorks; };
        device.resetBackend = [this](DisplayConfig&) {
            ++resetCalls;
            // Counts down the failures still wanted: with 2, the first two calls return false and
            // the third true. Below zero it goes on returning true, so the default of 0 means that
            // resets work.
            return failResets-- <= 0;
        };
        device.onDeviceLost.connect(&recorder, &Recorder::lost);
        device.onDeviceReset.connect(&recorder, &Recorder::reset);
        device.onModeTrialEnded.connect(&recorder, &Recorder::trialEnded);
        device.onModeTrialTick.connect(&recorder, &Recorder::trialTick);
        device.onResolutionDegraded.connect(&recorder, &Recorder::degraded);
    }
    void TearDown() override {
        platform::FakeClock::uninstall();
        // The window goes while the fake backend is still set; the backend and the adapter are
        // taken away after it.
        window.destroy();
        platform::setWindowBackend(nullptr);
        platform::setDisplayAdapter(nullptr);
    }

    struct Recorder : sigslot::has_slots {
        std::vector<std::wstring> events;
        std::vector<float> ticks;
        void lost() { events.push_back(L"lost"); }
        void reset() { events.push_back(L"reset"); }
        void degraded() { events.push_back(L"degraded"); }
        void trialEnded(const bool& kept) { events.push_back(kept ? L"kept" : L"reverted"); }
        void trialTick(const float& seconds) { ticks.push_back(seconds); }
    };

    // Sends a line through the console hub as if typed and returns the answer left in the command
    // object, so the tests reach the device by the same route as the console.
    std::wstring command(const std::wstring& line) {
        TypedConsoleCommand typed(line);
        ConsoleCommandHub::instance().executeTypedCommand(typed);
        return typed.reply;
    }

    platform::FakeDisplayAdapter* adapter = nullptr;
    platform::FakeWindowBackend* backend = nullptr;
    platform::FakeClock clock;
    // The order of these members matters, since they are destroyed in reverse. The config is built
    // with the window's address and the device is given the config's, so each must outlive the one
    // after it. The recorder goes first, and its has_slots base disconnects it from the device's
    // signals.
    EngineWindow window;
    DisplayConfig config{&window};
    DisplayDevice device;
    Recorder recorder;
    bool backendWorks = true;
    int failResets = 0;
    int resetCalls = 0;
};

} // namespace

// The desktop size, 1920x1080 here, is in the list in every case. Smaller sizes come in through
// the include list, or through an exclude list used alone, which admits what it does not name.
// Exclusion beats inclusion: 1024x768 stands in both lists of the last case and is dropped. The
// larger 2560x1440 needs its own switch.
TEST_F(DisplayTest, AllowRulesDecideTheModeList) {
    struct Case {
        const char* label;
        bool larger, useInclude, useExclude;
        std::vector<std::pair<unsigned, unsigned>> include, exclude;
        std::vector<std::pair<unsigned, unsigned>> sizes; // distinct sizes in list order
    } cases[] = {
        {"both lists off: the desktop only", false, false, false, {}, {}, {{1920, 1080}}},
        {"larger sizes allowed", true, false, false, {}, {}, {{1920, 1080}, {2560, 1440}}},
        {"empty include list: desktop only", false, true, false, {}, {}, {{1920, 1080}}},
        {"include list", false, true, false, {{1024, 768}, {1280, 720}}, {}, {{1024, 768}, {1280, 720}, {1920, 1080}}},
        {"exclude list", false, false, true, {}, {{800, 600}, {1280, 1024}}, {{1024, 768}, {1280, 720}, {1920, 1080}}},
        {"both lists", false, true, true, {{1024, 768}, {1280, 720}}, {{1024, 768}}, {{1280, 720}, {1920, 1080}}},
    };
    for (const Case& c : cases) {
        config.useLargerRes = c.larger;
        config.useIncludeResList = c.useInclude;
        config.useExcludeResList = c.useExclude;
        config.includeRes = c.include;
        config.excludeRes = c.exclude;
        device.buildDisplayModeList();
        // A size has several entries, one for each format and refresh rate. Comparing with the
        // last size alone is enough to merge them, because the list is sorted by size and equal
        // sizes lie side by side.
        std::vector<std::pair<unsigned, unsigned>> sizes;
        for (const D3DDISPLAYMODE& m : device.getDisplayModes())
            if (sizes.empty() || sizes.back() != std::pair{m.Width, m.Height}) sizes.emplace_back(m.Width, m.Height);
        EXPECT_EQ(sizes, c.sizes) << c.label;
    }
    // Sorted by size, then format descending, then refresh rate; X8R8G8B8 stops the search when skip-after lists it.
    config.useIncludeResList = true;
    config.useExcludeResList = false;
    config.includeRes = {{1024, 768}};
    device.buildDisplayModeList();
    std::vector<std::wstring> order;
    for (const D3DDISPLAYMODE& m : device.getDisplayModes()) order.push_back(text(m));
    // 1024x768 has five entries because it alone also exists in R5G6B5, and only at 60 Hz; the
    // desktop size has four.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"1024x768, 60 Hz f23", L"1024x768, 60 Hz f22", L"1024x768, 75 Hz f22",
                                                L"1024x768, 60 Hz f21", L"1024x768, 75 Hz f21", L"1920x1080, 60 Hz f22",
                                                L"1920x1080, 75 Hz f22", L"1920x1080, 60 Hz f21",
                                                L"1920x1080, 75 Hz f21"}));
    // X8R8G8B8 is the first search format, so stopping after it leaves both R5G6B5 and A8R8G8B8
    // out.
    config.skipAfterFormats = {L"D3DFMT_X8R8G8B8"};
    device.buildDisplayModeList();
    for (const D3DDISPLAYMODE& m : device.getDisplayModes()) EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
}

TEST_F(DisplayTest, NearestModeScoresAndLimits) {
    config.useIncludeResList = true;
    config.includeRes = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}};
    device.buildDisplayModeList();
    ASSERT_FALSE(device.getDisplayModes().empty());
    // The size score adds the distances in width and height. For 1300x1000, 1280x1024 scores
    // 20+24=44 and 1280x720 scores 20+280=300, so the first wins. Under the limit 1280x800,
    // 1280x720 (640+360=1000 from 1920x1080) beats 1024x768 (896+312=1208). A wanted refresh rate
    // of 0xFFFFFFFF gives 60 Hz, although 75 is numerically nearer.
    struct Case {
        const char* label;
        D3DDISPLAYMODE wanted;
        uint32_t maxX, maxY;
        std::wstring chosen;
    } cases[] = {
        {"exact", mode(1280, 720, 75, D3DFMT_X8R8G8B8), 0xFFFFFFFFu, 0xFFFFFFFFu, L"1280x720, 75 Hz f22"},
        {"nearest size", mode(1300, 1000, 60, D3DFMT_X8R8G8B8), 0xFFFFFFFFu, 0xFFFFFFFFu, L"1280x1024, 60 Hz f22"},
        // 16 bit asked where the size has none: X8R8G8B8 (distance 1) beats A8R8G8B8 (2).
        {"R5G6B5 falls back to X8R8G8B8", mode(1280, 720, 0xFFFFFFFFu, D3DFMT_R5G6B5), 0xFFFFFFFFu, 0xFFFFFFFFu,
         L"1280x720, 60 Hz f22"},
        {"R5G6B5 where it exists", mode(1024, 768, 60, D3DFMT_R5G6B5), 0xFFFFFFFFu, 0xFFFFFFFFu, L"1024x768, 60 Hz f23"},
        {"limit keeps within", mode(1920, 1080, 60, D3DFMT_X8R8G8B8), 1280, 800, L"1280x720, 60 Hz f22"},
        {"nothing within: smallest size", mode(1920, 1080, 75, D3DFMT_X8R8G8B8), 100, 100, L"800x600, 75 Hz f22"},
    };
    for (const Case& c : cases) {
        config.maxResX = c.maxX;
        config.maxResY = c.maxY;
        const D3DDISPLAYMODE* chosen = device.findBestDisplayMode(&c.wanted);
        ASSERT_NE(chosen, nullptr) << c.label;
        EXPECT_EQ(text(*chosen), c.chosen) << c.label;
    }
    // Equal scores: the earlier mode in the list wins.
    const D3DDISPLAYMODE between = mode(1152, 744, 60, D3DFMT_X8R8G8B8); // 128+24 from 1024x768 and 1280x720
    // The last case left the limits at 100x100, which would force the smallest size, so they are
    // lifted before the tie is tried.
    config.maxResX = config.maxResY = 0xFFFFFFFFu;
    EXPECT_EQ(text(*device.findBestDisplayMode(&between)), L"1024x768, 60 Hz f22");
    // Without a wanted mode: the largest allowed mode within limits.
    config.maxResX = 1280;
    config.maxResY = 1024;
    // Several modes share the largest size within the limits, and the last of them in list order
    // is chosen: format 21 sorts after 22, and 75 Hz after 60.
    EXPECT_EQ(text(*device.findBestDisplayMode(nullptr)), L"1280x1024, 75 Hz f21");
    EXPECT_EQ(device.findDisplayModeIndex(mode(1280, 720, 60, D3DFMT_X8R8G8B8)) >= 0, true);
    // The index lookup wants an exact match, unlike the nearest search: one line more in height
    // gives -1.
    EXPECT_EQ(device.findDisplayModeIndex(mode(1280, 721, 60, D3DFMT_X8R8G8B8)), -1);

    // An empty list keeps the wanted mode.
    config.searchFormats.clear();
    device.buildDisplayModeList();
    // With no format to search for, the list is empty and the result is nullptr, so a caller must
    // check it before use.
    EXPECT_EQ(device.findBestDisplayMode(&between), nullptr);
    EXPECT_EQ(device.findDisplayModeIndex(between), -1);
}

TEST_F(DisplayTest, InitAndModeChangesResetOnlyWhenNeeded) {
    config.useIncludeResList = true;
    config.includeRes = {{1024, 768}, {1280, 720}};
    config.width = 1000;
    config.height = 700;
    config.windowed = true;
    // The configured 1000x700 is not in the list. 1024x768 lies 24+68=92 away and 1280x720 lies
    // 280+20=300 away, so start-up takes the first and sizes the window to match.
    ASSERT_TRUE(device.initDevice(config));
    EXPECT_EQ(device.getScreenWidth(), 1024u);
    EXPECT_EQ(window.getWidth(), 1024);

    // Same mode, keep the window state: nothing happens.
    EXPECT_FALSE(device.changeDisplayMode(device.currentMode(), -1, false));
    EXPECT_TRUE(recorder.events.empty());
    // Same mode, but windowed/full screen named: always a reset.
    EXPECT_TRUE(device.changeDisplayMode(device.currentMode(), 0, false));
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"lost", L"reset"}));
    recorder.events.clear();

    EXPECT_EQ(command(L"D3D_getResolution"), L"1024 768 32");
    EXPECT_EQ(command(L"D3D_setResolution 1280 720 32"), L"Auflösung wurde angepasst");
    EXPECT_EQ(window.getWidth(), 1280);
    EXPECT_EQ(command(L"D3D_getResolution"), L"1280 720 32");
    EXPECT_EQ(command(L"D3D_setMaxScreenSize 1100 900"), L"gesetzt");
    EXPECT_EQ(config.maxResX, 1100u);
    EXPECT_EQ(command(L"D3D_setMinScreenSize 2 3"), L"gesetzt");
    EXPECT_EQ(config.minResY, 3u);
    EXPECT_EQ(command(L"D3D_setFullscreen 1"), L"Vollbildmodus wurde angepasst");
    EXPECT_FALSE(config.windowed);
    EXPECT_TRUE(window.isFullscreen());
    // Too few arguments: the help text.
    EXPECT_EQ(command(L"D3D_setResolution 800"), L"D3D_setResolution res rey bpp; setzt die Auflösung");
}

TEST_F(DisplayTest, FailedResetsAreRetriedAndReportNoReset) {
    ASSERT_TRUE(device.initDevice(config));
    failResets = 2;
    device.changeDisplayMode(device.currentMode(), 1, false);
    // Creating the device made no reset, so both calls come from this change. They share one
    // "lost" signal, and "reset" is held back because neither worked.
    EXPECT_EQ(resetCalls, 2); // tried once more at once
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"lost"}));
    // The check that repairs the device still returns false, and true comes only from the next
    // one. A caller therefore skips one more frame after a successful reset.
    EXPECT_FALSE(device.checkCooperativeLevel()); // retried: works now
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"lost", L"lost", L"reset"}));
    EXPECT_TRUE(device.checkCooperativeLevel());

    recorder.events.clear();
    // While the device is Lost, no reset is tried and no signal sent. NotReset is the state in
    // which a reset is made, and after it the next check is true without the test setting the
    // state back.
    device.simulatedCooperation = DisplayDevice::Cooperation::Lost;
    EXPECT_FALSE(device.checkCooperativeLevel());
    EXPECT_TRUE(recorder.events.empty());
    device.simulatedCooperation = DisplayDevice::Cooperation::NotReset;
    EXPECT_FALSE(device.checkCooperativeLevel());
    EXPECT_EQ(recorder.events, (std::vector<std::wstring>{L"lost", L"reset"}));
    EXPECT_TRUE(device.checkCooperativeLevel());
}

TEST_F(DisplayTest, FailedCreationShowsTheBoxAndReturnsFalse) {
    backendWorks = false;
    EXPECT_FALSE(device.initDevice(config));
    EXPECT_FALSE(device.isDeviceReady());
    ASSERT_FALSE(backend->boxes.empty());
    EXPECT_EQ(backend->boxes.back(), L"Fehler!: CreateDevice() schlug fehl");
}

// A trial starts when the third argument of changeDisplayMode is true and ends through
// endModeTrial or when its time is over. Until then the config writes the old mode, so the file
// holds 1024 while the screen is already 1280 wide.
TEST_F(DisplayTest, ModeTrialRevertsAfterItsTimeAndKeepsTheOldModeInTheFile) {
    config.useIncludeResList = true;
    config.includeRes = {{1024, 768}, {1280, 720}};
    config.trialTimeMs = 15000;
    ASSERT_TRUE(device.initDevice(config));
    const D3DDISPLAYMODE before = device.currentMode();

    device.endModeTrial(true); // nothing running: nothing emitted
    EXPECT_TRUE(recorder.events.empty());

    device.changeDisplayMode(mode(1280, 720, 60, D3DFMT_X8R8G8B8), -1, true);
    EXPECT_EQ(device.getScreenWidth(), 1280u);
    XMLNode section(L"D3DINITPARAMS");
    config.writeToXml(section);
    EXPECT_EQ(section.findChild(L"DISP_MODE")->findAttribute(L"RES_X")->asInt(), 1024);

    device.updateModeTrial();
    ASSERT_EQ(recorder.ticks.size(), 1u);
    EXPECT_NEAR(recorder.ticks[0], 15.0f, 0.01f);
    // The trial ends only once more than trialTimeMs has passed: at 15000 ms the tick reports 0
    // seconds left and the mode stays, and one millisecond later it is reverted.
    clock.now += 15000;
    device.updateModeTrial(); // exactly at the end: still running
    EXPECT_NEAR(recorder.ticks.back(), 0.0f, 0.01f);
    clock.now += 1;
    device.updateModeTrial();
    // The end of the trial is the last signal, so a listener hears it after those of the switch
    // back.
    EXPECT_EQ(recorder.events.back(), L"reverted");
    EXPECT_EQ(device.currentMode(), before);

    // Kept: the new mode stays and is written.
    device.changeDisplayMode(mode(1280, 720, 60, D3DFMT_X8R8G8B8), -1, true);
    device.endModeTrial(true);
    EXPECT_EQ(recorder.events.back(), L"kept");
    EXPECT_EQ(device.getScreenWidth(), 1280u);
    XMLNode after(L"D3DINITPARAMS");
    config.writeToXml(after);
    EXPECT_EQ(after.findChild(L"DISP_MODE")->findAttribute(L"RES_X")->asInt(), 1280);
}

// A 32 bit millisecond counter starts again at 0 after 0xFFFFFFFF. Started 5000 before that, a
// trial of 15000 ends at counter value 9999, which is smaller than the start; comparing the two
// directly would end it at once. What counts is the time passed: after 6000 ms, 9 seconds are
// left.
TEST_F(DisplayTest, ModeTrialCountsDownAcrossTheTickCounterWrap) {
    config.useIncludeResList = true;
    config.includeRes = {{1024, 768}, {1280, 720}};
    config.trialTimeMs = 15000;
    ASSERT_TRUE(device.initDevice(config));
    const D3DDISPLAYMODE before = device.currentMode();
    struct Case {
        const char* label;
        uint64_t start; // tick of the trial's start
    } cases[] = {
        {"end of the trial lies past the wrap", 0xFFFFFFFFull - 5000},
        {"start just before the wrap", 0xFFFFFFFFull - 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clock.now = c.start;
        device.changeDisplayMode(mode(1280, 720, 60, D3DFMT_X8R8G8B8), -1, true);
        // The mode change has sent its own "lost" and "reset", which must go before an empty event
        // list can show that the trial is still running.
        recorder.ticks.clear();
        recorder.events.clear();
        device.updateModeTrial();
        ASSERT_TRUE(recorder.events.empty()) << "ended at once";
        ASSERT_EQ(recorder.ticks.size(), 1u);
        EXPECT_NEAR(recorder.ticks[0], 15.0f, 0.01f);
        clock.now += 6000; // across the wrap
        device.updateModeTrial();
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_NEAR(recorder.ticks.back(), 9.0f, 0.01f);
        clock.now += 9001;
        device.updateModeTrial();
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.events.back(), L"reverted");
        EXPECT_EQ(device.currentMode(), before);
    }
}

TEST(FormatNames, NamesWithAndWithoutPrefixAndNumbers) {
    // The prefix is optional, case matters ("dxt5" gives 0), and a decimal number is taken as the
    // format value itself.
    struct Case {
        const wchar_t* name;
        D3DFORMAT value;
    } cases[] = {{L"DXT5", D3DFMT_DXT5}, {L"D3DFMT_DXT5", D3DFMT_DXT5}, {L"dxt5", 0},          {L"D3DFMT_R5G6B5", 23},
                 {L"X8R8G8B8", 22},      {L"35", 35},                   {L"D3DFMT_D24S8", 75}, {L"", 0}};
    for (const Case& c : cases) EXPECT_EQ(parseD3DFormatName(c.name), c.value);
    EXPECT_EQ(d3dFormatToName(D3DFMT_A2R10G10B10), L"D3DFMT_A2R10G10B10");
    EXPECT_EQ(d3dFormatToName(12345), L"D3DFMT_UNKNOWN");
    EXPECT_EQ(formatDisplayMode(mode(1024, 768, 60, 22), L", "), L"1024x768, 60 Hz");
}

TEST(DisplayConfigFile, SectionReadsAndWritesItsValues) {
    auto read = [](const std::wstring& text) {
        XMLNode section;
        EXPECT_TRUE(loadXMLNode(section, text, 1));
        auto config = std::make_unique<DisplayConfig>(nullptr);
        config->readFromXml(section);
        return config;
    };
    // The unlimited size and the immediate interval survive the way through the file.
    DisplayConfig original(nullptr);
    original.presentationInterval = 0x80000000u;
    original.includeRes = {{1024, 768}};
    original.excludeRes = {{800, 600}};
    original.autoDegrade = true;
    original.autoDegradeApply = false;
    XMLNode written(L"D3DINITPARAMS");
    original.writeToXml(written);
    // Unsigned values are written as signed 32 bit numbers: 0xFFFFFFFF becomes -1 and 0x80000000
    // becomes -2147483648. Reading has to turn them back into the same bits.
    EXPECT_EQ(written.findChild(L"MISC")->findAttribute(L"MAX_RES_X")->value, L"-1");
    EXPECT_EQ(written.findChild(L"PRESENTER_PARAMS")->findAttribute(L"PRESENTATION_INTERVAL")->value, L"-2147483648");
    DisplayConfig back(nullptr);
    back.readFromXml(written);
    EXPECT_EQ(back.maxResX, 0xFFFFFFFFu);
    EXPECT_EQ(back.presentationInterval, 0x80000000u);
    EXPECT_EQ(back.includeRes, original.includeRes);
    EXPECT_EQ(back.excludeRes, original.excludeRes);
    EXPECT_TRUE(back.autoDegrade);
    EXPECT_FALSE(back.autoDegradeApply);

    // The attribute holds one or two numbers. The first sets autoDegrade, the second
    // autoDegradeApply, which is true when the second is left out.
    struct Case {
        const wchar_t* section;
        bool degrade, degradeApply;
    } forms[] = {{L"<D3DINITPARAMS><MISC AUTO_DEGRADE=\"1\"/></D3DINITPARAMS>", true, true},
                 {L"<D3DINITPARAMS><MISC AUTO_DEGRADE=\"1 0\"/></D3DINITPARAMS>", true, false},
                 {L"<D3DINITPARAMS><MISC AUTO_DEGRADE=\"0 1\"/></D3DINITPARAMS>", false, true}};
    for (const Case& c : forms) {
        auto config = read(c.section);
        EXPECT_EQ(config->autoDegrade, c.degrade);
        EXPECT_EQ(config->autoDegradeApply, c.degradeApply);
    }

    // PRESENTER_PARAMS starts from zero: only FULLSCREEN 0 leaves a bare windowed device.
    auto bare = read(L"<D3DINITPARAMS><PRESENTER_PARAMS FULLSCREEN=\"0\"/></D3DINITPARAMS>");
    EXPECT_TRUE(bare->windowed);
    EXPECT_EQ(bare->backBufferCount, 0u);
    EXPECT_EQ(bare->swapEffect, 0u);
    EXPECT_FALSE(bare->enableAutoDepthStencil);
    EXPECT_EQ(bare->presentationInterval, 0u);

    // Damaged sizes are not taken: the mode keeps its size, list entries are dropped.
    auto damaged = read(L"<D3DINITPARAMS><DISP_MODE RES_X=\"0\" RES_Y=\"99999\" REFRESH_RATE=\"75\"/>"
                        L"<BACKBUFFER_SIZES><INCLUDE_RES WIDTH=\"-5\" HEIGHT=\"10\"/>"
                        L"<INCLUDE_RES WIDTH=\"1280\" HEIGHT=\"720\"/></BACKBUFFER_SIZES></D3DINITPARAMS>");
    // The bad sizes leave the defaults of 1024x768 standing, while the refresh rate from the same
    // element is still taken.
    EXPECT_EQ(damaged->width, 1024);
    EXPECT_EQ(damaged->height, 768);
    EXPECT_EQ(damaged->refreshRate, 75);
    EXPECT_EQ(damaged->includeRes, (std::vector<std::pair<unsigned, unsigned>>{{1280, 720}}));
}
