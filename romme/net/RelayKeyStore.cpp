/*
 * Holds the relay key of this process and keeps its secret half on disk. One static key, made at
 * first use, is what callers read; loading overwrites it with the stored key or with a fresh one.
 * The fresh key is installed before the file is written, so a failed write still leaves a key to
 * use.
 */
#include "RelayKeyStore.h"

#include "Logger.h"
#include "TextConversion.h"
#include "UserFile.h"

#include <sys/stat.h>

namespace Velkor {

namespace {

relay::RelayKey& processKey() {
    static relay::RelayKey key = relay::makeRelayKey();
    return key;
}

bool parseSecret(const std::string& text, std::array<uint8_t, relay::kKeyLength>& secret) {
    return relay::parseHex(text, secret.data(), secret.size());
}

} // namespace

const relay::RelayKey& installationRelayKey() { return processKey(); }

void setInstallationRelayKey(const relay::RelayKey& key) { processKey() = key; }

RelayKeyLoad loadOrCreateRelayKey(const std::filesystem::path& folder) {
    const std::string path = (folder / kRelayKeyFileName).string();
    UserFile file(path);
    // An empty key proves nothing: it is set aside as a damaged one.
    file.setEmptyJudged(true);
    std::array<uint8_t, relay::kKeyLength> secret{};
    // The callback judges the content and fills secret in the same pass, which is why secret is
    // used only after the state comes back Whole.
    const UserFileState state = file.load([&](const std::string& content) {
        return parseSecret(content, secret) ? UserFileContent::Whole : UserFileContent::Damaged;
    });
    if (state == UserFileState::Whole) {
        setInstallationRelayKey(relay::relayKeyFromSecret(secret));
        return RelayKeyLoad::Read;
    }
    const relay::RelayKey key = relay::makeRelayKey();
    setInstallationRelayKey(key);
    // Asked after load(): when the file may not be written, the new key stays in memory and no
    // save is tried.
    if (!file.mayWrite()) {
        logError(L"Relay key file " + textcodec::utf8ToWide(path) + L" cannot be read; online play uses a key for this run only.");
        return RelayKeyLoad::InMemory;
    }
    if (!file.save(relay::toHex(key.secret.data(), key.secret.size()))) {
        logError(L"Relay key file " + textcodec::utf8ToWide(path) + L" cannot be written; online play uses a key for this run only.");
        return RelayKeyLoad::InMemory;
    }
    // The secret is the user's alone.
    ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    return state == UserFileState::Damaged ? RelayKeyLoad::Replaced : RelayKeyLoad::Created;
}

} // namespace Velkor
