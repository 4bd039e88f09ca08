// Keys: poll timelines in both read modes, the console filter, key queries,
// the scancode table, key names and the DINPUTINITPARAMS settings.
#include "InputFixture.h"

#include "KeyNames.h"
#include "XMLNode.h"

#include <SDL.h>

#include <set>

using namespace Velkor;
using namespace VelkorInputTest;

namespace {

constexpr unsigned char kScanA = 0x1E, kScanS = 0x1F;

class KeyboardTest : public InputFixture {
protected:
    // Polls every 10 ms for the given time.
    void pollFor(uint64_t ms) {
        // Each round polls first and then moves the clock, so the call ends at a moment not yet
        // polled: pollFor(20) from 0 polls at 0 and 10 and leaves the clock at 20. A time that is
        // not a multiple of 10 rounds up.
        for (uint64_t t = 0; t < ms; t += 10) {
            input().update();
            advance(10);
        }
    }
};

// Builds the expected lines in the exact format of KeyLog::add, so the two must change together.
std::vector<std::string> atTimes(const char* kind, unsigned char key, std::initializer_list<int> times) {
    std::vector<std::string> lines;
    for (int t : times) lines.push_back(std::string(kind) + " " + std::to_string(key) + " @" + std::to_string(t));
    return lines;
}

TEST_F(KeyboardTest, HeldKeyPressesOnceRepeatsAfterDelayThenAtIntervalAndReleasesOnce) {
    // Both read modes must give the same timeline. SetUp runs once per test and not per round, so
    // the interface and the log are reset by hand here.
    for (bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "buffered" : "immediate");
        input().reset();
        log.lines.clear();
        config.bufferedKeyboard = buffered;
        // The interval equals the step of pollFor, so each update really polls.
        config.maxPollRateKeyboard = 10;
        open();
        keyboard->press(kScanA, now());
        pollFor(960); // polls at 0, 10, ..., 950
        keyboard->release(kScanA, now());
        pollFor(20);
        EXPECT_EQ(log.of("pressed"), atTimes("pressed", kScanA, {0}));
        // The default delay is 500 ms and the repeat interval 200 ms: the press at 0 is followed
        // by 500, 700 and 900, and the next repeat at 1100 lies past the release.
        EXPECT_EQ(log.of("typed"), atTimes("typed", kScanA, {0, 500, 700, 900}));
        EXPECT_EQ(log.of("unfiltered"), atTimes("unfiltered", kScanA, {0, 500, 700, 900}));
        // One held signal per poll from the press on: 960 ms in steps of 10 are 96. The poll that
        // sees the release adds none.
        EXPECT_EQ(log.of("held").size(), 96u);
        EXPECT_EQ(log.of("released"), atTimes("released", kScanA, {960}));
        log.lines.clear();
        // pressing again restarts the delay
        keyboard->press(kScanA, now());
        // The first run took 960 + 20 ms, so this is 980. The new press types at 980 and repeats
        // at 1480. The one after that, at 1680, lies beyond the last poll at 1570.
        const uint64_t again = clock.now - log.start;
        pollFor(600);
        EXPECT_EQ(log.of("typed"), atTimes("typed", kScanA, {int(again), int(again + 500)}));
        keyboard->release(kScanA, now());
        pollFor(10);
    }
}

TEST_F(KeyboardTest, OpenConsoleLetsOnlyTheUnfilteredSignalThroughAndTheQueriesAnswerFalse) {
    config.maxPollRateKeyboard = 10;
    open();
    input().setConsoleOpen(true);
    keyboard->press(kScanA);
    // Polls run from 0 through 500, just far enough to include the first repeat.
    pollFor(510);
    // The whole log is compared, so a single held, pressed or typed line would fail the test.
    EXPECT_EQ(log.lines, atTimes("unfiltered", kScanA, {0, 500}));
    KeyState& keys = input().getKeyState();
    EXPECT_TRUE(keys.keys[kScanA] & 0x80); // the table stays current
    EXPECT_FALSE(keys.isKeyDown(kScanA, false));
    // The last argument set to true asks past the console filter, and the same holds for
    // areKeysDown and countKeysPressed below.
    EXPECT_TRUE(keys.isKeyDown(kScanA, true));
    EXPECT_FALSE(keys.areKeysDown({kScanA}, false, false));
    EXPECT_TRUE(keys.areKeysDown({kScanA}, false, true));
    // One key goes up and the other down before the same poll at 510 ms, which gives a release to
    // suppress and a fresh press to count.
    keyboard->release(kScanA);
    keyboard->press(kScanS);
    pollFor(10);
    EXPECT_EQ(keys.countKeysPressed({kScanS}, false), 0);
    EXPECT_EQ(keys.countKeysPressed({kScanS}, true), 1);
    EXPECT_EQ(log.of("released").size(), 0u);
}

TEST_F(KeyboardTest, PollBeforeTheIntervalChangesNothing) {
    open(); // 20 ms between polls
    // This poll finds no key down and starts the 20 ms interval that the steps below are measured
    // from.
    input().update();
    keyboard->press(kScanA);
    advance(19);
    input().update();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(input().getKeyState().isKeyDown(kScanA, false));
    // 19 + 1 ms complete the interval. The key was pressed just after the poll at 0 and becomes
    // visible only now.
    advance(1);
    input().update();
    EXPECT_TRUE(input().getKeyState().isKeyDown(kScanA, false));
    EXPECT_EQ(input().getKeyState().pressedKeys[kScanA], 1);
    advance(5); // pressedKeys keeps the last poll's value in between
    input().update();
    EXPECT_EQ(input().getKeyState().pressedKeys[kScanA], 1);
}

TEST_F(KeyboardTest, ExclusiveKeyQueryNeedsExactlyTheListedKeysDown) {
    open();
    keyboard->press(Keys::LCONTROL);
    keyboard->press(kScanS);
    input().update();
    const KeyState& keys = input().getKeyState();
    EXPECT_TRUE(keys.areKeysDown({Keys::LCONTROL, kScanS}, true, false));
    // Control is down too and not in the list, so the exclusive query says no, while the plain one
    // below ignores extra keys.
    EXPECT_FALSE(keys.areKeysDown({kScanS}, true, false));
    EXPECT_TRUE(keys.areKeysDown({kScanS}, false, false));
    EXPECT_FALSE(keys.areKeysDown({kScanS, kScanA}, false, false));
    // An empty list has no key that could be up, so the plain query holds.
    EXPECT_TRUE(keys.areKeysDown({}, false, false));
    // Both keys went down in this poll and count; the third was not touched.
    EXPECT_EQ(keys.countKeysPressed({Keys::LCONTROL, kScanS, kScanA}, false), 2);
}

TEST_F(KeyboardTest, TwelveBufferedEventsArriveOverTwoPollsAndNoKeySticks) {
    config.bufferedKeyboard = true;
    open();
    // Six keys, each pressed and released, make twelve events waiting before the first poll.
    const unsigned char keysPressed[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
    for (unsigned char key : keysPressed) {
        keyboard->press(key, now());
        keyboard->release(key, now());
    }
    input().update();
    // One poll takes eight events and leaves four in the device's queue. The rest must wait and
    // not be dropped, because a lost release would leave its key down for good.
    EXPECT_EQ(log.of("pressed").size() + log.of("released").size(), 8u);
    EXPECT_EQ(keyboard->events.size(), 4u);
    // 20 ms is the default interval, so the next update polls again and drains the queue.
    advance(20);
    input().update();
    EXPECT_EQ(log.of("pressed").size(), 6u);
    EXPECT_EQ(log.of("released").size(), 6u);
    for (unsigned char key : keysPressed) EXPECT_FALSE(input().getKeyState().isKeyDown(key, false)) << int(key);
}

// A key combination asks for the fresh press from inside the typed signal.
struct ComboProbe : sigslot::has_slots {
    std::vector<unsigned char> combo;
    int matches = 0;
    void typed(KeyState& keys, const unsigned char&) {
        // The exclusive query demands exactly the combination, and the count demands that one of
        // its keys went down in this very poll. Without the count, each repeat of a held
        // combination would match again.
        if (keys.areKeysDown(combo, true, false) && keys.countKeysPressed(combo, false) > 0) ++matches;
    }
};

TEST_F(KeyboardTest, TapBetweenTwoPollsIsPressedAndReleasedOnceAndMatchesItsCombination) {
    constexpr unsigned char kO = 0x18;
    for (bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "buffered" : "immediate");
        input().reset();
        log.lines.clear();
        config.bufferedKeyboard = buffered;
        config.maxPollRateKeyboard = 10;
        open();
        // Lives for one round only; as a has_slots object it disconnects itself when the round
        // ends.
        ComboProbe probe;
        probe.combo = {Keys::LCONTROL, kO};
        input().getKeyState().onKeyTyped.connect(&probe, &ComboProbe::typed);
        keyboard->press(Keys::LCONTROL, now());
        pollFor(30);
        // The clock stands at 30 and the next poll runs at 30, so both changes fall between the
        // polls at 20 and 30. The key must still show as down for one poll.
        keyboard->press(kO, now());
        keyboard->release(kO, now()); // both before the next poll
        pollFor(30);
        keyboard->release(Keys::LCONTROL, now());
        pollFor(20);
        EXPECT_EQ(log.of("pressed").size(), 2u);
        // One signal for Control and one for the tapped key. Control is held for 60 ms, far below
        // the repeat delay.
        EXPECT_EQ(log.of("typed").size(), 2u);
        EXPECT_EQ(log.of("released").size(), 2u);
        // Control alone does not match, since the other key is still up when its typed signal
        // comes.
        EXPECT_EQ(probe.matches, 1);
        EXPECT_FALSE(input().getKeyState().isKeyDown(kO, false));
        EXPECT_EQ(input().getKeyState().countKeysPressed({kO}, false), 0);
    }
}

TEST(SdlKeyboardDevice, TapBetweenReadsShowsDownOnceThenUp) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    {
        // The device exists before the events are pushed, and the inner scope ends its life before
        // the event subsystem shuts down.
        auto device = platform::createSdlKeyboard();
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            // Only the type and the scancode are filled in, so the device has to work from these.
            event.key.keysym.scancode = SDL_SCANCODE_RETURN;
            SDL_PushEvent(&event);
        }
        uint8_t keys[256];
        // The release is already queued at the first read, yet the key must read as down once. The
        // second read then shows it up, with no new event in between.
        ASSERT_TRUE(device->readState(keys));
        EXPECT_TRUE(keys[Keys::RETURN] & 0x80);
        ASSERT_TRUE(device->readState(keys));
        EXPECT_FALSE(keys[Keys::RETURN] & 0x80);
    }
    // Events left in the queue would otherwise reach later tests in this process.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(KeyboardTest, FailingReadsReacquireAFewTimesAndKeepTheTable) {
    open();
    keyboard->press(kScanA);
    input().update();
    keyboard->release(kScanA);
    keyboard->failingReads = 2; // the read and the one after re-acquiring
    // One interval passes so that the update reads the device. Both failures are used up in this
    // one poll, and the released key still shows as down because the table is kept.
    advance(20);
    input().update();
    EXPECT_TRUE(input().getKeyState().isKeyDown(kScanA, false));
    EXPECT_GE(keyboard->acquireCalls, 1);
    // The next poll reads successfully again and picks up the release.
    advance(20);
    input().update();
    EXPECT_FALSE(input().getKeyState().isKeyDown(kScanA, false));
}

TEST(KeyCodes, EveryKeyOfTheSetOneBlockHasAScancodeAndEveryMappedCodeAName) {
    std::set<int> reached;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
        if (const uint8_t key = platform::keyCodeFromScancode(scancode)) {
            reached.insert(key);
            EXPECT_FALSE(dikCodeToName(key).empty()) << "scancode " << scancode << " -> " << int(key);
        }
    // The codes 0x54 and 0x55 are left out of the block. The first of them has no name either, as
    // the name test below checks.
    for (int key = 0x01; key <= 0x58; ++key)
        if (key != 0x54 && key != 0x55) EXPECT_TRUE(reached.count(key)) << std::hex << key;
    struct Extended {
        SDL_Scancode scancode;
        uint8_t key;
    };
    // keys that share a set-1 code with a main-block key and differ by the E0 prefix
    const Extended extended[] = {{SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
                                 {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_RALT, 0xB8},
                                 {SDL_SCANCODE_HOME, 0xC7},     {SDL_SCANCODE_UP, 0xC8},
                                 {SDL_SCANCODE_PAGEUP, 0xC9},   {SDL_SCANCODE_LEFT, 0xCB},
                                 {SDL_SCANCODE_RIGHT, 0xCD},    {SDL_SCANCODE_END, 0xCF},
                                 {SDL_SCANCODE_DOWN, 0xD0},     {SDL_SCANCODE_PAGEDOWN, 0xD1},
                                 {SDL_SCANCODE_INSERT, 0xD2},   {SDL_SCANCODE_DELETE, 0xD3},
                                 {SDL_SCANCODE_LGUI, 0xDB},     {SDL_SCANCODE_APPLICATION, 0xDD}};
    // The extended key has the set-1 code of its partner plus 0x80: Enter is 0x1C and keypad Enter
    // 0x9C.
    for (const Extended& entry : extended) EXPECT_EQ(platform::keyCodeFromScancode(entry.scancode), entry.key);
    // Scancodes just outside the table, on either side, give 0 instead of reading past it.
    EXPECT_EQ(platform::keyCodeFromScancode(-1), 0);
    EXPECT_EQ(platform::keyCodeFromScancode(SDL_NUM_SCANCODES), 0);
}

TEST(KeyCodes, NamesOfTheCodesTheEngineNames) {
    struct Named {
        unsigned char code;
        const wchar_t* shown;
        const wchar_t* second;
    };
    const Named named[] = {
        {0x01, L"DIK_ESCAPE", nullptr},          {0x0E, L"DIK_BACK", L"DIK_BACKSPACE"},
        {0x15, L"DIK_Y", nullptr},               {0x2C, L"DIK_Z", nullptr},
        {0x37, L"DIK_MULTIPLY", L"DIK_NUMPADSTAR"}, {0x38, L"DIK_LMENU", L"DIK_LALT"},
        {0x3A, L"DIK_CAPSLOCK", L"DIK_CAPITAL"}, {0x4A, L"DIK_SUBTRACT", L"DIK_NUMPADMINUS"},
        {0x4E, L"DIK_ADD", L"DIK_NUMPADPLUS"},   {0x53, L"DIK_DECIMAL", L"DIK_NUMPADPERIOD"},
        {0x90, L"DIK_CIRCUMFLEX", L"DIK_PREVTRACK"}, {0xB5, L"DIK_DIVIDE", L"DIK_NUMPADSLASH"},
        {0xB8, L"DIK_RMENU", L"DIK_RALT"},       {0xC8, L"DIK_UP", L"DIK_UPARROW"},
        {0xC9, L"DIK_PGUP", L"DIK_PRIOR"},       {0xCB, L"DIK_LEFT", L"DIK_LEFTARROW"},
        {0xCD, L"DIK_RIGHT", L"DIK_RIGHTARROW"}, {0xD0, L"DIK_DOWN", L"DIK_DOWNARROW"},
        {0xD1, L"DIK_PGDN", L"DIK_NEXT"},        {0xED, L"DIK_MEDIASELECT", nullptr},
        {0x9C, L"DIK_NUMPADENTER", nullptr},     {0x29, L"DIK_GRAVE", nullptr},
    };
    for (const Named& entry : named) {
        // A code yields only its first name, but both names lead back to it: 0x0E gives DIK_BACK,
        // while DIK_BACKSPACE also gives 0x0E.
        EXPECT_EQ(dikCodeToName(entry.code), entry.shown);
        EXPECT_EQ(dikNameToCode(entry.shown), entry.code);
        if (entry.second) EXPECT_EQ(dikNameToCode(entry.second), entry.code) << entry.code;
    }
    int count = 0;
    for (int code = 0; code < 256; ++code)
        if (!dikCodeToName(static_cast<unsigned char>(code)).empty()) {
            ++count;
            // Each named code must survive the way to its name and back, so two codes cannot share
            // one shown name.
            EXPECT_EQ(dikNameToCode(dikCodeToName(static_cast<unsigned char>(code))), code);
        }
    // Adding or removing a name in the table means changing this count.
    EXPECT_EQ(count, 144);
    EXPECT_EQ(dikCodeToName(0).size(), 0u);
    EXPECT_EQ(dikCodeToName(0x54).size(), 0u);
    EXPECT_EQ(dikNameToCode(L"dik_escape"), 0); // exact
    EXPECT_EQ(dikNameToCode(L"DIK_NOPE"), 0);
}

TEST(InputSettings, RepeatRateReadsOneOrTwoValuesAndWritesBoth) {
    struct Case {
        const wchar_t* attribute; // null: absent
        const wchar_t* written;
        int delay, interval;
    };
    // Without the attribute the defaults stay, a single value serves as both delay and interval,
    // and two values set them in that order: 250 40 waits 250 ms and then repeats every 40 ms.
    // Writing gives both numbers in each case.
    const Case cases[] = {{nullptr, L"500 200", 500, 200}, {L"300", L"300 300", 300, 300},
                          {L"250 40", L"250 40", 250, 40}};
    for (const Case& c : cases) {
        InputConfig config(nullptr);
        XMLNode section(L"DINPUTINITPARAMS");
        if (c.attribute) section.addAttribute(new XMLAttribute(L"KEY_REPEAT_RATE", c.attribute));
        // Reading succeeds even when the attribute is absent.
        EXPECT_TRUE(config.readFromXml(section));
        EXPECT_EQ(config.keyRepeatDelay, c.delay);
        EXPECT_EQ(config.keyRepeatRate, c.interval);
        XMLNode written(L"DINPUTINITPARAMS");
        config.writeToXml(written);
        ASSERT_NE(written.findAttribute(L"KEY_REPEAT_RATE"), nullptr);
        EXPECT_EQ(written.findAttribute(L"KEY_REPEAT_RATE")->value, c.written);
    }
    InputConfig defaults(nullptr);
    XMLNode written(L"DINPUTINITPARAMS");
    defaults.writeToXml(written);
    std::vector<std::wstring> order;
    for (const XMLAttribute* attribute : written.attributes) order.push_back(attribute->name);
    // The order of the written attributes is fixed as well, so a new setting needs its place in
    // this list.
    const std::vector<std::wstring> expected = {L"MOUSE_SENSITIVITY", L"SWAP_MOUSE", L"USE_WINAPI",
                                                L"USE_HW_CURSOR", L"SCAN_DBL_CLICKS", L"BUFFERED_KEYBOARD",
                                                L"BUFFERED_MOUSE", L"MAX_POLL_RATE_KEYBOARD",
                                                L"MAX_POLL_RATE_MOUSE", L"KEY_REPEAT_RATE"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(written.findAttribute(L"SWAP_MOUSE")->value, L"-1");
    EXPECT_EQ(written.findAttribute(L"MAX_POLL_RATE_MOUSE")->value, L"20");
}

TEST_F(KeyboardTest, NegativeSettingsFromADamagedFileDoNotStopThePolls) {
    // Taken as an unsigned number, -5 would become an interval of billions of milliseconds and no
    // poll would ever be due. The update below must still see the key.
    config.maxPollRateKeyboard = -5;
    config.keyRepeatDelay = -1;
    open();
    keyboard->press(kScanA);
    input().update();
    EXPECT_TRUE(input().getKeyState().isKeyDown(kScanA, false));
}

} // namespace
