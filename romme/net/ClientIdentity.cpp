#include "ClientIdentity.h"

#include "Logger.h"
#include "Random.h"
#include "UserFile.h"
#include "VelkorClock.h"

#include <algorithm>
#include <random>

namespace Velkor {

namespace {

std::wstring widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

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
    UserFile file(path.string());
    const UserFileState state = file.load([](const std::string& content) {
        return isClientId(content) ? UserFileContent::Whole : UserFileContent::Damaged;
    });
    if (state == UserFileState::Whole) return file.bytes();
    if (!file.mayWrite()) {
        logError(L"Client id file " + widen(path.string()) + L" cannot be read; online play is off.");
        return std::string();
    }
    const std::string id = makeClientId(kClientIdLength);
    if (!file.save(id)) {
        logError(L"Client id file " + widen(path.string()) + L" cannot be written; online play is off.");
        return std::string();
    }
    // The id in use is always the one stored.
    std::string stored;
    if (UserFile::readAll(path.string(), stored) != UserFileRead::Read || !isClientId(stored)) return std::string();
    return stored;
}

} // namespace Velkor
