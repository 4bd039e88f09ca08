#pragma once
// The installation's identity on the relay: 100 random decimal digits kept in
// "_2mm3x.g" in the user folder, made on the first start.

#include <filesystem>
#include <string>

namespace Velkor {

constexpr const char* kClientIdFileName = "_2mm3x.g";
constexpr size_t kClientIdLength = 100;

// `count` digits from the system's random source.
std::string makeClientId(size_t count);

bool isClientId(const std::string& text);

// The id stored in `folder`: read when the file holds exactly 100 digits,
// otherwise a new one is written (temporary file, then rename) and read back.
// Empty when the file cannot be read or written; a file that exists but
// cannot be read is left alone.
std::string loadOrCreateClientId(const std::filesystem::path& folder);

// The id together with the relay key that proves it: when the key file was
// damaged, empty or deleted, the relay holds the id for the lost key, so a
// new id is made too; a key for this run only (its file cannot be read or written)
// goes with an id for this run only.
std::string loadOrCreateRelayIdentity(const std::filesystem::path& folder);

} // namespace Velkor
