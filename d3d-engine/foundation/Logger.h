#pragma once
// Process-wide logger: levels error, warning, info and misc; a message passes
// when its priority (0..100) reaches its level's threshold (info and misc
// share one; 200 blocks a level). Output goes to stderr until the program names
// its user folder, then to "logs/logfile.log" below it (stderr when that cannot
// be opened): the program folder of a shared install is not writable.
// A log cannot fill a disk: lines of one kind pass once a minute, the rest
// are counted and told in one line; a file that reaches its cap moves to
// "<file>.1" (the one before goes) and a new one starts.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace Velkor {

enum class LogLevel : unsigned { Error = 0, Warning = 1, Info = 2, Misc = 3 };

class Logger {
public:
    static Logger& instance();

    void write(int priority, LogLevel level, const std::wstring& message);
    // `kind` names what the line reports whatever its values (a format);
    // without one the line's text less its digits is its kind.
    void write(int priority, LogLevel level, const std::wstring& message, const std::string& kind);
    void write(int priority, unsigned level, std::wstringstream& message) {
        write(priority, static_cast<LogLevel>(level > 3 ? 3 : level), message.str());
    }
    // Bit 1 error, bit 2 warning, bit 4 info; returns the priority.
    int setThreshold(int priority, const unsigned char& mask);
    int threshold(LogLevel level) const;
    // From now on the lines go to <folder>/logs/logfile.log, made when missing;
    // false when it cannot be opened (they go to stderr then). An empty folder
    // name sends them to stderr.
    bool setFolder(const std::wstring& folder);
    // The lines go to `path` (its parent must exist); the previous file is
    // kept as "<path>.1". False (stderr then) when it cannot be opened.
    bool setFile(const std::string& path);
    // Bytes a log file may reach before it is rotated.
    void setFileCap(uint64_t bytes) { fileCap_ = bytes; }
    static constexpr uint64_t kDefaultFileCap = 4u << 20;
    static constexpr uint64_t kKindWindowMs = 60000;
    // The file the lines go to; empty while they go to stderr.
    const std::string& filePath() const { return filePath_; }
    void showConsole(const bool& show) { consoleShown_ = show; }
    bool consoleShown() const { return consoleShown_; }

    // Fuzzers and some tests: no output at all.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // Tests: keep the text of every message that passed its threshold,
    // also those a file or stderr is spared.
    void setCapture(std::wstring* capture) { capture_ = capture; }

private:
    struct Kind {
        uint64_t windowStart = 0;
        long held = 0;
        std::string sample; // the line that opened the window
        LogLevel level = LogLevel::Info;
    };

    Logger() = default;
    ~Logger();
    void closeFile();
    bool openFile(const std::string& path);
    // False when the line is held back; a line that opens a new window after
    // lines were held says how many.
    bool admit(const std::string& kind, LogLevel level, std::string& bytes, uint64_t now);
    void tellHeldKinds(uint64_t now, bool all);
    void output(LogLevel level, const std::string& bytes);

    int errorThreshold_ = 0;
    int warningThreshold_ = 0;
    int infoThreshold_ = 0;
    bool quiet_ = false;
    bool consoleShown_ = false;
    void* file_ = nullptr; // std::FILE*
    std::string filePath_;
    std::wstring* capture_ = nullptr;
    uint64_t fileCap_ = kDefaultFileCap;
    uint64_t fileBytes_ = 0;
    std::map<std::string, Kind> kinds_;
    uint64_t lastSweep_ = 0;
};

// Bad-input lines of the engine: an error at priority 100 (shown unless blocked).
void logError(const std::wstring& message);
void logWarning(const std::wstring& message);
void logInfo(const std::wstring& message);

} // namespace Velkor
