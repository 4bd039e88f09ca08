// Named objects, console commands, the clock, the random stream and the logger.
#include "AppInfo.h"
#include "Clock.h"
#include "ConsoleCommand.h"
#include "Logger.h"
#include "NamedObject.h"
#include "Random.h"
#include "VelkorClock.h"
#include "TextCodec.h"
#include "XMLNode.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>

using namespace Velkor;

namespace {

// Checks named objects, console commands, the timer, the random stream, the logger and the user
// folder lookup against fixed expected values. The has_slots structs push what a signal delivers
// into vectors, so a test can compare both the content and the order of events. Console commands
// reach their receivers through the single ConsoleCommandHub, and the timer is driven the same
// way. The hub, Logger and AppInfo are shared by the whole process, so settings changed here carry
// on into later tests unless they are put back. Where time matters, a FakeClock is installed and
// moved by hand in milliseconds.
struct Listener : sigslot::has_slots {
    std::vector<std::wstring> events;
    void onDestroyed(NamedObject*) { events.push_back(L"destroyed"); }
    void onRenamed(NamedObject*, const std::wstring& now, const std::wstring& before) {
        events.push_back(before + L">" + now);
    }
};

TEST(NamedObjects, IdsNamesCopiesAndReferences) {
    // Peeking does not use up an id, so the object made next gets exactly this one. An object
    // without a name takes its id as text for its name.
    const uint32_t next = NamedObject::peekNextId();
    NamedObject unnamed;
    EXPECT_EQ(unnamed.getId(), next);
    EXPECT_EQ(unnamed.getName(), std::to_wstring(next));

    // A node without NAME falls back to the id as name, while a NAME that is present but empty is
    // kept as an empty name.
    XMLNode withoutName(L"X");
    NamedObject fromNode(withoutName);
    EXPECT_EQ(fromNode.getName(), std::to_wstring(fromNode.getId()));
    XMLNode emptyName(L"X");
    emptyName.addAttribute(new XMLAttribute(L"NAME", L""));
    EXPECT_EQ(NamedObject(emptyName).getName(), L"");

    Listener listener;
    NamedObject source(L"BASEGOB");
    source.nameChanged.connect(&listener, &Listener::onRenamed);
    NamedObject copy(source);
    EXPECT_EQ(copy.getName(), L"BASEGOB");
    EXPECT_GT(copy.getId(), source.getId());
    // The copy takes the name but not the connections: renaming it must not reach the listener
    // that is connected to source.
    copy.setName(L"other");
    EXPECT_TRUE(listener.events.empty());
    // Setting the same name again still raises the signal; the listener writes it as before>now.
    source.setName(L"BASEGOB");
    EXPECT_EQ(listener.events, (std::vector<std::wstring>{L"BASEGOB>BASEGOB"}));

    // Assignment copies the name and uses up one id.
    const uint32_t before = NamedObject::peekNextId();
    copy = source;
    EXPECT_EQ(copy.getName(), L"BASEGOB");
    EXPECT_EQ(NamedObject::peekNextId(), before + 1);

    NamedObject* shared = new NamedObject(L"shared");
    shared->destroyed.connect(&listener, &Listener::onDestroyed);
    // A new object starts with a count of 1, so this pair goes 1 -> 2 -> 1 and destroys nothing;
    // the listener still holds just the rename event.
    shared->incRefCount();
    shared->decRefCount();
    EXPECT_EQ(listener.events.size(), 1u);
    shared->decRefCount(); // count 1 -> 0 destroys it
    EXPECT_EQ(listener.events.back(), L"destroyed");

    XMLNode node(L"N");
    node.addAttribute(new XMLAttribute(L"NAME", L"old"));
    // Writing appends an attribute and does not replace the NAME already there. The node then
    // holds two attributes, and reading takes the first NAME, "old".
    source.writeToXml(node);
    EXPECT_EQ(node.attributes.size(), 2u);
    NamedObject reader(L"x");
    reader.readFromXml(node);
    EXPECT_EQ(reader.getName(), L"old");
}

struct TestReceiver : ConsoleCommandReceiver {
    TestReceiver() {
        registerCommand(new ConsoleCommand(L"E_Debug", 1, L"E_Debug 0/1; help"));
        registerCommand(new ConsoleCommand(L"FX_reloadAllEffects", 0, L"all"));
        registerCommand(new ConsoleCommand(L"FX_reloadEffect", 1, L"one"));
        // Differs from E_Debug in case alone. The first registration wins: the dispatch test below
        // gets E_Debug, spelled as registered, for the typed e_DEBUG.
        registerCommand(new ConsoleCommand(L"e_debug", 0, L"duplicate"));
        registerCommand(new ConsoleCommand(L"TWO", 2, L"TWO a b; help"));
    }
    // Records the registered spelling with the first argument. Clearing the reply is how a handled
    // command shows, as the tests preset it to "not found".
    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override {
        executed.push_back(command.name + L":" + typed.argAsString(0));
        typed.reply.clear();
    }
    // Offers bare argument values without looking at what has been typed of them; the hub puts the
    // command name in front.
    void completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& out) override {
        if (typed.isNamed(L"FX_reloadEffect")) out = {L"glow.fx", L"blur.fx"};
    }
    std::vector<std::wstring> executed;
};

TEST(ConsoleCommands, ParsingAndArguments) {
    TypedConsoleCommand typed(L"  E_Debug   1  ");
    EXPECT_EQ(typed.name, L"E_Debug");
    EXPECT_EQ(typed.lowerName, L"e_debug");
    EXPECT_EQ(typed.args, (std::vector<std::wstring>{L"1"}));
    EXPECT_EQ(typed.cursor, -1);
    // A line of blanks alone is not trimmed to nothing: it stays as the name, without arguments.
    TypedConsoleCommand blanks(L"   ");
    EXPECT_EQ(blanks.name, L"   ");
    EXPECT_TRUE(blanks.args.empty());
    // Only spaces separate words, so a tab remains part of the name.
    TypedConsoleCommand tab(L"TIME_Pause\t1");
    EXPECT_EQ(tab.name, L"TIME_Pause\t1");

    // Argument 0 is the word after the name: "true" is 0, "2" is 1, and "Grüß" is 6. Index 7 is
    // past the end.
    TypedConsoleCommand values(L"x true 2 -1 ff FF 2.5 Grüß");
    // Booleans are read as numbers: the word "true" counts as false, while 2 and -1 count as true.
    EXPECT_FALSE(values.argAsBool(0));
    EXPECT_TRUE(values.argAsBool(1));
    EXPECT_TRUE(values.argAsBool(2));
    EXPECT_EQ(values.argAsHex(3), 255u);
    EXPECT_EQ(values.argAsHex(4), 255u);
    EXPECT_DOUBLE_EQ(values.argAsDouble(5), 2.5);
    EXPECT_EQ(values.argAsString(6), L"Grüß");
    // An index outside the arguments is allowed and yields 0 or an empty text.
    EXPECT_EQ(values.argAsInt(7), 0);
    EXPECT_EQ(values.argAsString(-1), L"");
}

TEST(ConsoleCommands, DispatchAndCompletion) {
    TestReceiver receiver;
    ConsoleCommandHub& hub = ConsoleCommandHub::instance();

    TypedConsoleCommand debug(L"e_DEBUG 1");
    debug.reply = L"not found";
    hub.executeTypedCommand(debug);
    EXPECT_EQ(debug.reply, L"");
    EXPECT_EQ(receiver.executed, (std::vector<std::wstring>{L"E_Debug:1"}));

    // One argument where TWO asks for two: the reply becomes the help text, whereas executeCommand
    // would have left it empty.
    TypedConsoleCommand shortLine(L"TWO 1");
    hub.executeTypedCommand(shortLine);
    EXPECT_EQ(shortLine.reply, L"TWO a b; help");

    // For an unknown command the hub leaves the reply alone, so the text the caller preset stands
    // as the answer.
    TypedConsoleCommand umlaut(L"E_DEBÜG 1");
    umlaut.reply = L"not found";
    hub.executeTypedCommand(umlaut);
    EXPECT_EQ(umlaut.reply, L"not found");

    auto complete = [&](const std::wstring& line) {
        std::vector<std::wstring> out;
        hub.requestCompletion(TypedConsoleCommand(line), out);
        return out;
    };
    // A partial name matches without regard to case and lists the commands in their registered
    // spelling.
    EXPECT_EQ(complete(L"fx_reload"), (std::vector<std::wstring>{L"FX_reloadAllEffects", L"FX_reloadEffect"}));
    // A complete command name switches from completing names to completing arguments, and each
    // result is a whole line ready to be run.
    EXPECT_EQ(complete(L"FX_reloadEffect"),
              (std::vector<std::wstring>{L"FX_reloadEffect glow.fx", L"FX_reloadEffect blur.fx"}));
    // The typed "gl" filters nothing: blur.fx comes back too, because neither the receiver nor the
    // hub compares candidates with it.
    EXPECT_EQ(complete(L"FX_reloadEffect gl"),
              (std::vector<std::wstring>{L"FX_reloadEffect glow.fx", L"FX_reloadEffect blur.fx"}));
    // Once an argument follows, the name has to match a command in full; a mere prefix gives no
    // suggestions.
    EXPECT_TRUE(complete(L"fx_reload x").empty());
}

struct ClockListener : sigslot::has_slots {
    std::vector<std::pair<int, bool>> bits;
    std::vector<bool> paused;
    void onBit(const unsigned char& bit, const bool& running) { bits.emplace_back(bit, running); }
    void onPaused(const bool& p) { paused.push_back(p); }
};

TEST(Clock, StepsFactorAndPauseBits) {
    platform::FakeClock fake;
    fake.install();
    {
        // The inner block ends the life of the timer and its listener while the fake clock is
        // still installed.
        PerfTimer timer;
        ClockListener listener;
        timer.onPauseBitChanged.connect(&listener, &ClockListener::onBit);
        timer.onPausedChanged.connect(&listener, &ClockListener::onPaused);

        // The factor scales game time only: 16 ms pass as 0.016 s of real time and 0.032 s of game
        // time.
        TypedConsoleCommand factor(L"TIME_UserTimeFaktor 2");
        ConsoleCommandHub::instance().executeTypedCommand(factor);
        fake.now += 16;
        timer.update();
        EXPECT_DOUBLE_EQ(timer.getRealDelta(), 0.016);
        EXPECT_DOUBLE_EQ(timer.getGameDelta(), 0.032);

        // The timer is paused while at least one bit is set. Setting 3 pauses it, 5 joins in, the
        // repeated 5 changes nothing and sends no signal, and clearing 3 leaves it paused by 5.
        // The flag sent with each bit tells whether the timer runs after the change, not the state
        // of the bit, hence {3, false} both times. onPausedChanged fires once, as the mask never
        // returned to zero in between.
        timer.setPauseFlag(3, true);
        timer.setPauseFlag(5, true);
        timer.setPauseFlag(5, true);
        timer.setPauseFlag(3, false);
        EXPECT_EQ(listener.paused, (std::vector<bool>{true}));
        EXPECT_EQ(listener.bits, (std::vector<std::pair<int, bool>>{{3, false}, {5, false}, {3, false}}));
        // During a pause real time goes on, while the game delta is 0 and game time stays at
        // 0.032.
        fake.now += 16;
        timer.update();
        EXPECT_DOUBLE_EQ(timer.getGameDelta(), 0.0);
        EXPECT_DOUBLE_EQ(timer.getRealDelta(), 0.016);
        EXPECT_DOUBLE_EQ(timer.getGameTime(), 0.032);
        timer.setPauseFlag(5, false);
        EXPECT_EQ(listener.bits.back(), (std::pair<int, bool>{5, true}));
        EXPECT_EQ(listener.paused.back(), false);

        // The arguments are the state and the bit number. Bit numbers wrap at 32: 33 becomes bit
        // 1, which gives the mask 2.
        TypedConsoleCommand pause(L"TIME_Pause 1 33");
        ConsoleCommandHub::instance().executeTypedCommand(pause);
        EXPECT_EQ(timer.getPauseMask(), 2u);
        TypedConsoleCommand tooShort(L"TIME_Pause 1");
        ConsoleCommandHub::instance().executeTypedCommand(tooShort);
        // rfind with position 0 tests for a prefix: too few arguments are answered with the help
        // text.
        EXPECT_EQ(tooShort.reply.rfind(L"TIME_Pause 0/1", 0), 0u);

        MeasureTime stopwatch;
        fake.now += 250;
        EXPECT_DOUBLE_EQ(stopwatch.elapsed(), 0.25);
        // Each reading restarts the stopwatch, so a second one at the same moment gives 0.
        EXPECT_DOUBLE_EQ(stopwatch.elapsed(), 0.0);
        EXPECT_EQ(MeasureManager::instance().getMeasures(L"UpdateLoop", true), &MeasureManager::instance());
    }
    platform::FakeClock::uninstall();
}

TEST(Random, MatchesTheIndependentReference) {
    // Values from tests/velkor_core/kiss_reference.py.
    kissSeed(123456789);
    for (uint32_t expected : {2079675107u, 4185567647u, 2837635843u, 1057683632u, 1715709901u, 2813364309u})
        EXPECT_EQ(kissRandom(), expected);
    kissSeed(0);
    for (uint32_t expected : {552867295u, 3428819307u, 443565407u}) EXPECT_EQ(kissRandom(), expected);
    kissSeed(42);
    for (uint32_t expected : {555699124u, 1451920892u, 3647214204u}) EXPECT_EQ(kissRandom(), expected);
    kissSeed(7);
    // The upper bound is exclusive: 0 to 10 yields 0 through 9.
    for (int expected : {1, 4, 0, 7, 4, 5, 7, 9, 5, 3, 2, 4}) EXPECT_EQ(kissRandomInt(0, 10), expected);
    // The same seed gives the same draws here. The first value lies (-0.4203 + 1) / 4.5 = 0.129
    // into the range, which agrees with the 1 drawn from 0 to 10 above.
    kissSeed(7);
    for (double expected : {-0.42030578593730605, 1.0820739694363612, -0.9221010425645162})
        EXPECT_DOUBLE_EQ(kissRandomRange(-1.0, 3.5), expected);

    kissSeed(9);
    const uint32_t afterSeed = kissRandom();
    kissSeed(9);
    EXPECT_EQ(kissRandomInt(5, 5), 5);
    EXPECT_EQ(kissRandom(), afterSeed); // no draw for equal bounds
    // Unlike the integer version, the floating one uses up a draw even for equal bounds, so the
    // next value is no longer the first after the seed. Changing either habit would shift every
    // later value of a seeded stream.
    kissSeed(9);
    EXPECT_EQ(kissRandomRange(2.0, 2.0), 2.0);
    EXPECT_NE(kissRandom(), afterSeed);

    // A copy of the state continues the stream by itself: the engine stream
    // goes on from where the copy was taken, whatever the copy draws.
    kissSeed(42);
    KissState copy = kissState();
    for (uint32_t expected : {555699124u, 1451920892u, 3647214204u}) EXPECT_EQ(kissRandom(copy), expected);
    EXPECT_EQ(kissRandom(), 555699124u);
    // A default state yields the same first value as the seed 123456789.
    KissState unseeded;
    EXPECT_EQ(kissRandom(unseeded), 2079675107u);

    int counts[2] = {0, 0};
    for (int i = 0; i < 10000; ++i) {
        int v = kissRandomInt(0, 2);
        // This has to be an ASSERT, because v is used as an index into counts right after it.
        ASSERT_TRUE(v == 0 || v == 1);
        ++counts[v];
    }
    // The stream goes on from the seed above, so the result is repeatable. For 10000 fair draws
    // the standard deviation is 50, which makes 300 a wide margin.
    EXPECT_NEAR(counts[0], 5000, 300);

    // Ties round away from zero on both sides. 1.25 and 2.5 are exact in binary, so these are true
    // ties.
    EXPECT_DOUBLE_EQ(roundToDecimals(1.25, 1), 1.3);
    EXPECT_DOUBLE_EQ(roundToDecimals(-1.25, 1), -1.3);
    EXPECT_DOUBLE_EQ(roundToDecimals(-2.5, 0), -3.0);
    EXPECT_DOUBLE_EQ(powInt(2.0, -3), 0.125);
    EXPECT_DOUBLE_EQ(powInt(3.0, 0), 1.0);
}

// Each start keeps the previous run's log beside the new one; a line the log
// cannot take (a full disk) still reaches stderr.
TEST(Logger, KeepsThePreviousLogAndFallsBackToStderr) {
    Logger& logger = Logger::instance();
    const std::string dir = TovTest::makeTempDir("velkor_logger");
    const std::string log = dir + "/logs/logfile.log";
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    logger.setQuiet(false);
    ASSERT_TRUE(logger.setFolder(utf8ToWide(dir)));
    logger.write(1000, LogLevel::Warning, L"first run\n");
    // Setting the folder again acts as a new start: the current log moves to logfile.log.1 and an
    // empty one takes its place.
    ASSERT_TRUE(logger.setFolder(utf8ToWide(dir)));
    logger.write(1000, LogLevel::Warning, L"second run\n");
    EXPECT_EQ(read(log), "second run\n");
    EXPECT_EQ(read(log + ".1"), "first run\n");

    // The log on a full disk: the file cannot take a line.
    std::filesystem::remove(log);
    // The old copy has to go first, since a directory of the same name is made below.
    std::filesystem::remove(log + ".1");
    // On Linux each write to /dev/full fails as if the disk had no space left, although opening it
    // works.
    std::filesystem::create_symlink("/dev/full", log);
    // A directory with something in it cannot be replaced by a renamed file, so the link stays in
    // place as the log that setFolder opens.
    std::filesystem::create_directories(log + ".1/kept"); // the old log cannot move aside
    ASSERT_TRUE(logger.setFolder(utf8ToWide(dir)));
    testing::internal::CaptureStderr();
    logger.write(1000, LogLevel::Error, L"saving failed\n");
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("ERROR saving failed"), std::string::npos) << stderrText;
    logger.setFolder(L"");
    std::filesystem::remove_all(dir);
}

// A flood of one kind of line (a peer sending the same fault again and
// again) reaches the file once a minute with a count; lines of every kind
// together cannot take more than the file's cap and the one part before it.
TEST(Logger, RepeatedLinesAreCountedAndTheFileIsCapped) {
    Logger& logger = Logger::instance();
    platform::FakeClock clock;
    clock.install();
    const std::string dir = TovTest::makeTempDir("velkor_logger_flood");
    const std::string log = dir + "/logs/logfile.log";
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    auto count = [](const std::string& text, const std::string& part) {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
        return found;
    };
    logger.setQuiet(false);
    ASSERT_TRUE(logger.setFolder(utf8ToWide(dir)));
    // Five minutes of 100 lines a second of each of two kinds: one named by
    // its format, one by its text less the numbers in it.
    for (int i = 0; i < 30000; ++i) {
        // The changing number makes neighbouring texts differ, so the lines can be folded only by
        // their kind, not by equal text.
        const std::wstring n = std::to_wstring(i % 97);
        logger.write(100, LogLevel::Warning, L"Dropped a relayed packet of " + n + L" bytes: too short.\n",
                     "Dropped a relayed packet of %u bytes: too short.");
        logger.write(100, LogLevel::Error, L"Peer " + n + L" sent a bad frame\n");
        // 30000 steps of 10 ms make 300 seconds, the five minutes.
        clock.now += 10;
    }
    // Moves past the last window so that counts still held back get written; without them the sum
    // below would fall short of 30000.
    clock.now += Logger::kKindWindowMs;
    logger.write(100, LogLevel::Warning, L"something else\n");
    const std::string flooded = read(log);
    // The first line in full plus at most one count for each of the five minutes.
    EXPECT_LE(count(flooded, "too short."), 6u) << flooded;
    EXPECT_LE(count(flooded, "sent a bad frame"), 6u) << flooded;
    EXPECT_EQ(count(flooded, "something else"), 1u);
    // Every line is counted: the first, then the counts of each minute.
    size_t told = 1;
    // Adds up the number after each "(" whose line goes on to "too short.", which leaves out the
    // counts of the other kind. told starts at 1 for the first line, which carries no count.
    for (size_t at = flooded.find("(", 0); at != std::string::npos; at = flooded.find("(", at + 1))
        if (flooded.compare(at, 1, "(") == 0 && flooded.find("too short.", at) < flooded.find('\n', at))
            told += std::strtoul(flooded.c_str() + at + 1, nullptr, 10);
    EXPECT_EQ(told, 30000u) << flooded;

    // Lines that all differ fill the file to its cap, then it starts anew.
    logger.setFileCap(4096);
    for (int i = 0; i < 400; ++i) {
        std::wstring word;
        // Spells i in base 26 with letters, lowest place first: 0 gives "a", 27 gives "bb". Digits
        // would not do, because numbers are ignored when kinds are compared and all the lines
        // would fold into one. The empty() test forces one round for i = 0.
        for (int k = i; k > 0 || word.empty(); k /= 26) word += static_cast<wchar_t>(L'a' + k % 26);
        logger.write(100, LogLevel::Warning, L"line " + word + L" of its own kind\n");
    }
    const uint64_t capped = std::filesystem::file_size(log);
    // 400 lines of 23 or 24 bytes come to about 9.5 kB, more than two full files, so the older
    // part must have been dropped on the way.
    EXPECT_LE(capped, 4096u);
    EXPECT_LE(std::filesystem::file_size(log + ".1"), 4096u);
    EXPECT_NE(read(log).find("of its own kind"), std::string::npos);
    // The logger outlives the test, so the small cap must not stay behind.
    logger.setFileCap(Logger::kDefaultFileCap);
    logger.setFolder(L"");
    std::filesystem::remove_all(dir);
    platform::FakeClock::uninstall();
}

TEST(Logger, ThresholdsAndErrorPrefix) {
    Logger& logger = Logger::instance();
    std::wstring captured;
    logger.setQuiet(true);
    logger.setCapture(&captured);
    logger.setThreshold(50, 7);
    // A priority below the threshold is dropped, one equal to it is kept.
    logger.write(49, LogLevel::Error, L"dropped");
    logger.write(50, LogLevel::Error, L"kept");
    // The second argument selects levels by bit. 6 lacks the lowest bit, so Error keeps its 50
    // while Warning and Misc go up to 60.
    logger.setThreshold(60, 6);
    EXPECT_EQ(logger.threshold(LogLevel::Error), 50);
    EXPECT_EQ(logger.threshold(LogLevel::Warning), 60);
    logger.write(59, LogLevel::Misc, L"misc-dropped");
    logger.write(60, LogLevel::Misc, L"misc");
    // Only the error gets a prefix, and nothing is put between the lines: line breaks are up to
    // the caller.
    EXPECT_EQ(captured, L"ERROR keptmisc");
    // The logger holds a pointer to the local string, which has to be taken back before that
    // string goes out of scope.
    logger.setCapture(nullptr);
    logger.setThreshold(0, 7);
    logger.setQuiet(false);
}

} // namespace

namespace {

TEST(AppInfoFolders, ModesAndCreation) {
    AppInfo& info = AppInfo::instance();
    const std::wstring oldName = info.getSaveFolderName();
    const int oldMode = info.getFolderMode();
    const std::string dir = TovTest::makeTempDir("velkor_appinfo");
    const char* oldHome = std::getenv("HOME");
    // Copied because setenv below may invalidate the pointer from getenv; oldHome serves
    // afterwards only to tell whether HOME was set.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", (dir + "/xdg/deep").c_str(), 1);
    // Of the folders in the list, the shared mode uses the first.
    setenv("XDG_DATA_DIRS", (dir + "/shared:/usr/share").c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    info.setSaveFolderName(L"Karten.neu");
    struct Case {
        int mode;
        std::string expected;
    };
    // 7 is not a known mode and gives an empty path.
    for (const Case& c : {Case{AppInfo::Home, dir + "/Karten.neu"}, Case{AppInfo::DataHome, dir + "/xdg/deep/Karten.neu"},
                          Case{AppInfo::SharedData, dir + "/shared/Karten.neu"}, Case{7, ""}}) {
        info.setFolderMode(c.mode);
        EXPECT_EQ(wideToUtf8(info.getUserFolder()), c.expected) << c.mode;
    }
    // a relative XDG_DATA_HOME is invalid and ignored
    setenv("XDG_DATA_HOME", "xdg/relative", 1);
    info.setFolderMode(AppInfo::DataHome);
    // The fallback is .local/share under HOME, the same as when the variable is not set at all.
    EXPECT_EQ(wideToUtf8(info.getUserFolder()), dir + "/.local/share/Karten.neu");
    // None of the folders below dir have been made yet, so creating this path later has to make
    // its parents as well.
    setenv("XDG_DATA_HOME", (dir + "/xdg/deep").c_str(), 1);
    info.setFolderMode(AppInfo::WorkingFolder);
    // This mode returns the working directory itself, without adding the save folder name.
    EXPECT_EQ(info.getUserFolder(), info.getCurrentDirectory());
    info.setFolderMode(AppInfo::DataHome);
    EXPECT_TRUE(info.createUserFolder()); // parents included
    EXPECT_TRUE(info.createUserFolder()); // an existing folder is fine
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(wideToUtf8(info.getUserFolder()), dir + "/.local/share/Karten.neu");
    // Name and mode belong to the shared AppInfo, so the values saved at the start go back.
    info.setSaveFolderName(oldName);
    info.setFolderMode(oldMode);
    unsetenv("XDG_DATA_DIRS");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
