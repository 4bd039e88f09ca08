#pragma once
// Process-wide logger: levels error, warning, info and misc; a message passes
// when its priority (0..100) reaches its level's threshold (info and misc
// share one; 200 blocks a level). Output goes to stderr until the program names
// its user folder, then to "logs/logfile.log" below it (stderr when that cannot
// be opened): the program folder of a shared install is not writable.

#include <sstream>
#include <string>

namespace Velkor {

enum class LogLevel : unsigned { Error = 0, Warning = 1, Info = 2, Misc = 3 };

class Logger {
public:
    static Logger& instance();

    void write(int priority, LogLevel level, const std::wstring& message);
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
    // The file the lines go to; empty while they go to stderr.
    const std::string& filePath() const { return filePath_; }
    void showConsole(const bool& show) { consoleShown_ = show; }
    bool consoleShown() const { return consoleShown_; }

    // Fuzzers and some tests: no output at all.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // Tests: keep the text of the messages that passed.
    void setCapture(std::wstring* capture) { capture_ = capture; }

private:
    Logger() = default;
    ~Logger();
    void closeFile();

    int errorThreshold_ = 0;
    int warningThreshold_ = 0;
    int infoThreshold_ = 0;
    bool quiet_ = false;
    bool consoleShown_ = false;
    void* file_ = nullptr; // std::FILE*
    std::string filePath_;
    std::wstring* capture_ = nullptr;
};

// Bad-input lines of the engine: an error at priority 100 (shown unless blocked).
void logError(const std::wstring& message);
void logWarning(const std::wstring& message);
void logInfo(const std::wstring& message);

} // namespace Velkor
