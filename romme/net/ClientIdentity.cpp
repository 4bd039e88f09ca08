#include "ClientIdentity.h"

#include "Logger.h"
#include "RelayKeyStore.h"
#include "TextConversion.h"
#include "UserFile.h"

#include <algorithm>
#include <random>

namespace Velkor {

std::string makeClientId(size_t count) {
    // Every digit from the system's random source: the id must not be guessable
    // from a seed, and the game's generator (which deals online) stays untouched.
    std::random_device entropy;
    std::string id;
    id.reserve(count);
    while (id.size() < count) {
        const uint32_t bits = entropy();
        for (int shift = 0; shift < 32 && id.size() < count; shift += 8) {
            const uint32_t byte = (bits >> shift) & 0xff;
            if (byte < 250) id.push_back(static_cast<char>('0' + byte % 10)); // 250 keeps the digits even
        }
    }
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
        logError(L"Client id file " + textcodec::utf8ToWide(path.string()) + L" cannot be read; online play is off.");
        return std::string();
    }
    const std::string id = makeClientId(kClientIdLength);
    if (!file.save(id)) {
        logError(L"Client id file " + textcodec::utf8ToWide(path.string()) + L" cannot be written; online play is off.");
        return std::string();
    }
    // The id in use is always the one stored.
    std::string stored;
    if (UserFile::readAll(path.string(), stored) != UserFileRead::Read || !isClientId(stored)) return std::string();
    return stored;
}

} // namespace Velkor

namespace Velkor {

std::string loadOrCreateRelayIdentity(const std::filesystem::path& folder) {
    // The relay holds an id for the key it was first used with: a key that
    // replaces a lost one cannot prove the old id, so a new id goes with it.
    const RelayKeyLoad key = loadOrCreateRelayKey(folder);
    if (key == RelayKeyLoad::InMemory) {
        logWarning(L"Relay key is for this run only: so is the relay id.");
        return makeClientId(kClientIdLength);
    }
    // A deleted key is lost as a damaged one is: the id kept beside it stays
    // the old key's at the relay. A damaged id is renewed when it is read.
    const std::filesystem::path path = folder / kClientIdFileName;
    std::string kept;
    const bool keptId = UserFile::readAll(path.string(), kept) == UserFileRead::Read && isClientId(kept);
    if (key == RelayKeyLoad::Replaced || (key == RelayKeyLoad::Created && keptId)) {
        UserFile file(path.string());
        file.load([](const std::string&) { return UserFileContent::Whole; });
        if (file.mayWrite() && file.save(makeClientId(kClientIdLength)))
            logWarning(key == RelayKeyLoad::Replaced ? L"Relay key was damaged: a new relay id goes with the new key."
                                                     : L"Relay key was missing: a new relay id goes with the new key.");
    }
    return loadOrCreateClientId(folder);
}

} // namespace Velkor
