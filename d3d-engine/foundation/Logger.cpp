#include "Logger.h"

#include "TextCodec.h"

#include <cstdio>
#include <sys/stat.h>

namespace Velkor {

Logger& Logger::instance() {
    static Logger logger;
    return logger;
}

Logger::~Logger() { closeFile(); }

void Logger::closeFile() {
    if (file_) std::fclose(static_cast<std::FILE*>(file_));
    file_ = nullptr;
    filePath_.clear();
}

int Logger::setThreshold(int priority, const unsigned char& mask) {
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

bool Logger::setFolder(const std::wstring& folder) {
    closeFile();
    if (folder.empty()) return false;
    const std::string logs = wideToUtf8(folder) + "/logs";
    ::mkdir(logs.c_str(), 0755);
    const std::string path = logs + "/logfile.log";
    // The previous run's log stays beside the new one: it may tell why that run ended.
    std::rename(path.c_str(), (path + ".1").c_str());
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        std::fprintf(stderr, "Cannot write the log %s; logging to stderr\n", path.c_str());
        return false;
    }
    filePath_ = path;
    return true;
}

void Logger::write(int priority, LogLevel level, const std::wstring& message) {
    if (priority < threshold(level)) return;
    const std::wstring text = (level == LogLevel::Error ? L"ERROR " : L"") + message;
    if (capture_) *capture_ += text;
    if (quiet_) return;
    const std::string bytes = wideToUtf8(text);
    std::FILE* out = file_ ? static_cast<std::FILE*>(file_) : stderr;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // A log that cannot take the line (a full disk) does not swallow it.
    if ((std::fflush(out) != 0 || !written) && out != stderr) {
        std::clearerr(out);
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        std::fflush(stderr);
    }
}

void logError(const std::wstring& message) { Logger::instance().write(100, LogLevel::Error, message + L"\n"); }
void logWarning(const std::wstring& message) { Logger::instance().write(100, LogLevel::Warning, message + L"\n"); }
void logInfo(const std::wstring& message) { Logger::instance().write(100, LogLevel::Info, message + L"\n"); }

} // namespace Velkor
