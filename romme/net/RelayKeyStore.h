#pragma once
// The installation's relay key: its secret half kept in "relay.key" in the
// user folder (64 hex digits, readable by the user alone), so that the
// program, restarted after whatever happened, proves its id as before.

#include "RelayProof.h"

#include <filesystem>

namespace Velkor {

constexpr const char* kRelayKeyFileName = "relay.key";

enum class RelayKeyLoad {
    Read,     // the stored key
    Created,  // no file: a new key, stored
    Replaced, // the file was damaged (set aside): a new key, stored
    InMemory, // the file cannot be read or written: a key for this run only
};

// Reads or makes the key in `folder` and makes it the installation's key.
RelayKeyLoad loadOrCreateRelayKey(const std::filesystem::path& folder);

// The key every relay client of this process proves its id with; a key for
// this run only until one is loaded.
const relay::RelayKey& installationRelayKey();
void setInstallationRelayKey(const relay::RelayKey& key);

} // namespace Velkor
