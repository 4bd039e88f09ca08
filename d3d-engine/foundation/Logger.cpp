/*
 * Filters log lines by priority, thins out repeats and writes the rest to a file, or to stderr
 * while no file is open. A line passes the threshold, then the capture, then a check by kind that
 * lets the first of a kind through and counts the others until its time window ends. The counts
 * come out as summary lines, told by a sweep that runs as lines are written and by closing the
 * file. The file is capped in size, and one earlier part is kept beside it.
 */
#include "Logger.h"

#include "TextCodec.h"
#include "VelkorClock.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace Velkor {

namespace {

// Kinds kept at once; lines of further kinds pass untold until some are
// forgotten (the file's cap still holds them).
constexpr size_t kMaxKinds = 1024;
constexpr size_t kKindLength = 160;
constexpr size_t kSampleLength = 200;

// What a line reports, whatever numbers (ids, sizes, addresses) it names.
std::string kindOf(const std::string& bytes) {
    // Digits are dropped, so "Texture 12 missing" and "Texture 7 missing" are one kind. The length
    // limit counts the bytes kept, so lines that differ only after that are one kind too.
    std::string kind;
    kind.reserve(std::min(bytes.size(), kKindLength));
    for (const char c : bytes) {
        if (kind.size() >= kKindLength) break;
        if (c < '0' || c > '9') kind.push_back(c);
    }
    return kind;
}

std::string sampleOf(const std::string& bytes) {
    // Line ends are trimmed because the sample is quoted in the middle of a summary line.
    std::string sample = bytes.substr(0, kSampleLength);
    while (!sample.empty() && (sample.back() == '\n' || sample.back() == '\r')) sample.pop_back();
    return sample;
}

} // namespace

Logger& Logger::instance() {
    static Logger logger;
    return logger;
}

Logger::~Logger() { closeFile(); }

// Forgets all kinds as well, so the next file starts with no line held back.
void Logger::closeFile() {
    // What was held back is told where the lines went.
    tellHeldKinds(0, true);
    if (file_) std::fclose(static_cast<std::FILE*>(file_));
    file_ = nullptr;
    filePath_.clear();
    fileBytes_ = 0;
}

int Logger::setThreshold(int priority, const unsigned char& mask) {
    // The mask picks the levels by bit: 5 sets errors and infos and leaves warnings alone.
    if (mask & 1) errorThreshold_ = priority;
    if (mask & 2) warningThreshold_ = priority;
    if (mask & 4) infoThreshold_ = priority;
    return priority;
}

int Logger::threshold(LogLevel level) const {
    switch (level) {
    case LogLevel::Error: return errorThreshold_;
    case LogLevel::Warning: return warningThreshold_;
    default: return infoThreshold_;
    }
}

// Expects closeFile to have run, since the old handle is overwritten here. On failure the handle
// stays null, which sends the output to stderr.
bool Logger::openFile(const std::string& path) {
    // The previous run's log stays beside the new one: it may tell why that run ended.
    std::rename(path.c_str(), (path + ".1").c_str());
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        std::fprintf(stderr, "Cannot write the log %s; logging to stderr\n", path.c_str());
        return false;
    }
    filePath_ = path;
    fileBytes_ = 0;
    return true;
}

bool Logger::setFolder(const std::wstring& folder) {
    closeFile();
    if (folder.empty()) return false;
    const std::string logs = wideToUtf8(folder) + "/logs";
    ::mkdir(logs.c_str(), 0755);
    // The result of mkdir is not looked at: a folder that already exists is fine, and one that
    // could not be made shows as a failed open.
    return openFile(logs + "/logfile.log");
}

bool Logger::setFile(const std::string& path) {
    closeFile();
    if (path.empty()) return false;
    return openFile(path);
}

// Decides whether a line is written now. May put a count in front of it, so the caller must output
// the changed bytes.
bool Logger::admit(const std::string& kind, LogLevel level, std::string& bytes, uint64_t now) {
    const auto known = kinds_.find(kind);
    if (known == kinds_.end()) {
        // Sweeping a full table may free places. If it frees none, the line passes without being
        // recorded.
        if (kinds_.size() >= kMaxKinds) tellHeldKinds(now, false);
        if (kinds_.size() < kMaxKinds) kinds_.emplace(kind, Kind{now, 0, sampleOf(bytes), level});
        return true;
    }
    Kind& seen = known->second;
    // A clock that went back ends the window, as the unsigned difference would otherwise wrap to a
    // huge number.
    if (now >= seen.windowStart && now - seen.windowStart < kKindWindowMs) {
        ++seen.held;
        return false;
    }
    seen.sample = sampleOf(bytes);
    // Reached when a window ended since the last sweep. With 5 lines held, a window begun at 1000
    // and now at 70000, the line starts with "(5 more like this held back in the last 69 s)".
    if (seen.held > 0)
        bytes = "(" + std::to_string(seen.held) + " more like this held back in the last " +
                std::to_string((now - seen.windowStart) / 1000) + " s) " + bytes;
    seen.windowStart = now;
    seen.held = 0;
    return true;
}

// A kind whose minute is over says how many of its lines were held back and
// opens the next minute with that line; one that held none is forgotten.
void Logger::tellHeldKinds(uint64_t now, bool all) {
    for (auto kind = kinds_.begin(); kind != kinds_.end();) {
        Kind& seen = kind->second;
        const bool over = all || now < seen.windowStart || now - seen.windowStart >= kKindWindowMs;
        if (!over) {
            ++kind;
            continue;
        }
        if (seen.held == 0) {
            kind = kinds_.erase(kind);
            continue;
        }
        std::string line = "(" + std::to_string(seen.held) + " more like \"" + seen.sample + "\" held back";
        line += all ? std::string(")\n") : " in the last " + std::to_string((now - seen.windowStart) / 1000) + " s)\n";
        // Line and level are copied before the kind may be erased, because the reference to it is
        // dead after that.
        const LogLevel level = seen.level;
        seen.windowStart = now;
        seen.held = 0;
        if (all) kind = kinds_.erase(kind);
        else ++kind;
        output(level, line);
    }
}

void Logger::output(LogLevel, const std::string& bytes) {
    // An empty file is never rotated, so a single line longer than the cap is still written whole.
    if (file_ && fileBytes_ > 0 && fileBytes_ + bytes.size() > fileCap_) {
        // One earlier part is kept; the one before it goes.
        std::fclose(static_cast<std::FILE*>(file_));
        std::rename(filePath_.c_str(), (filePath_ + ".1").c_str());
        file_ = std::fopen(filePath_.c_str(), "w");
        fileBytes_ = 0;
        if (!file_) {
            std::fprintf(stderr, "Cannot write the log %s; logging to stderr\n", filePath_.c_str());
            // With no handle and no path, this line and later ones go to stderr until a file is
            // set again.
            filePath_.clear();
        } else {
            const std::string note = "The log goes on here; its earlier lines are in " + filePath_ + ".1\n";
            fileBytes_ += std::fwrite(note.data(), 1, note.size(), static_cast<std::FILE*>(file_));
        }
    }
    std::FILE* out = file_ ? static_cast<std::FILE*>(file_) : stderr;
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), out);
    // Only bytes that reached the file count towards the cap.
    if (out != stderr) fileBytes_ += written;
    // A log that cannot take the line (a full disk) does not swallow it.
    if ((std::fflush(out) != 0 || written != bytes.size()) && out != stderr) {
        std::clearerr(out);
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        std::fflush(stderr);
    }
}

void Logger::write(int priority, LogLevel level, const std::wstring& message) { write(priority, level, message, {}); }

void Logger::write(int priority, LogLevel level, const std::wstring& message, const std::string& kind) {
    // A priority equal to the threshold passes.
    if (priority < threshold(level)) return;
    const std::wstring text = (level == LogLevel::Error ? L"ERROR " : L"") + message;
    // The capture comes before the quiet check and the check by kind, so it also gets lines that
    // are not written.
    if (capture_) *capture_ += text;
    if (quiet_) return;
    std::string bytes = wideToUtf8(text);
    const uint64_t now = platform::tickCount();
    // Sweeps at most once a second unless the clock went back. It comes before admit, so a kind
    // just summarised has a new window and this line may be held in it.
    if (now < lastSweep_ || now - lastSweep_ >= 1000) {
        lastSweep_ = now;
        tellHeldKinds(now, false);
    }
    // The level leads the key, so the same words as an error and as a warning are counted apart. A
    // kind given by the caller is used as it is, digits included.
    const std::string key = std::to_string(static_cast<unsigned>(level)) + (kind.empty() ? kindOf(bytes) : kind);
    if (!admit(key, level, bytes, now)) return;
    output(level, bytes);
}

// The line end is added here, since write puts none. With priority 100, a threshold above 100
// silences the level.
void logError(const std::wstring& message) { Logger::instance().write(100, LogLevel::Error, message + L"\n"); }
void logWarning(const std::wstring& message) { Logger::instance().write(100, LogLevel::Warning, message + L"\n"); }
void logInfo(const std::wstring& message) { Logger::instance().write(100, LogLevel::Info, message + L"\n"); }

} // namespace Velkor
