#include "ClientIdentity.h"

#include "Logger.h"
#include "Random.h"
#include "VelkorClock.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>
#include <unistd.h>

namespace Velkor {

namespace {

std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

enum class ReadResult { Missing, Unreadable, Read };

ReadResult readFile(const std::filesystem::path& path, std::string& content) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return error ? ReadResult::Unreadable : ReadResult::Missing;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadResult::Unreadable;
    // More than an id is never needed to tell that it is not one.
    content.assign(kClientIdLength + 1, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (in.bad()) return ReadResult::Unreadable;
    content.resize(static_cast<size_t>(in.gcount()));
    return ReadResult::Read;
}

bool writeAtomically(const std::filesystem::path& path, const std::string& content) {
    const std::filesystem::path temporary = path.string() + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

} // namespace

std::string makeClientId(size_t count) {
    // The tick count alone repeats across machines started alike; mix in the system's entropy.
    std::random_device entropy;
    kissSeed(static_cast<unsigned>(platform::tickCount()) ^ entropy());
    std::string id(count, '0');
    for (char& digit : id) digit = static_cast<char>('0' + kissRandom() % 10);
    return id;
}

bool isClientId(const std::string& text) {
    return text.size() == kClientIdLength && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string loadOrCreateClientId(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kClientIdFileName;
    std::string content;
    switch (readFile(path, content)) {
    case ReadResult::Unreadable:
        logError(L"Client id file " + widen(path.string()) + L" cannot be read; online play is off.");
        return std::string();
    case ReadResult::Read:
        if (isClientId(content)) return content;
        logWarning(L"Client id file " + widen(path.string()) + L" holds no valid id; a new one is made.");
        break;
    case ReadResult::Missing: break;
    }
    if (!writeAtomically(path, makeClientId(kClientIdLength))) {
        logError(L"Client id file " + widen(path.string()) + L" cannot be written; online play is off.");
        return std::string();
    }
    // The id in use is always the one stored.
    if (readFile(path, content) != ReadResult::Read || !isClientId(content)) return std::string();
    return content;
}

} // namespace Velkor
