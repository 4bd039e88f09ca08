#pragma once
// Who may use a peer id on the relay: every installation has an Ed25519 key
// of its own; the relay binds an id to the key that first proved it, and a
// login proves the key by signing the relay's fresh challenge with it. The
// secret half never leaves the installation; the relay keeps public keys only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Velkor::relay {

// The login's version: a login without it, or of another, is refused.
constexpr uint32_t kRelayProtocolVersion = 3;
constexpr size_t kKeyLength = 32;
constexpr size_t kSignatureLength = 64;
constexpr size_t kChallengeLength = 32;

using PublicKey = std::array<uint8_t, kKeyLength>;

struct RelayKey {
    std::array<uint8_t, kKeyLength> secret{};
    PublicKey publicKey{};
};

// A new key from the system's random source.
RelayKey makeRelayKey();
RelayKey relayKeyFromSecret(const std::array<uint8_t, kKeyLength>& secret);
std::array<uint8_t, kChallengeLength> makeChallenge();

// The relay a login is for, as the client dials it: "<dotted IPv4>:<port>";
// empty when `address` is no IPv4 address or the port is out of range.
std::string relayNameOf(const std::string& address, int port);
constexpr size_t kMaxRelayName = 21; // "255.255.255.255:65535"

// The signature of a login: over the challenge, the relay it is for, the id
// and the role, so a login seen at one relay proves nothing at another.
std::array<uint8_t, kSignatureLength> signLogin(const RelayKey& key, const uint8_t* challenge, const std::string& relayName,
                                                const std::string& peerId, char role);
bool checkLogin(const PublicKey& publicKey, const uint8_t* challenge, const std::string& relayName, const std::string& peerId,
                char role, const uint8_t* signature);

// Lower-case hex; parseHex is false unless `text` is exactly 2 * size hex digits.
std::string toHex(const uint8_t* data, size_t size);
bool parseHex(const std::string& text, uint8_t* out, size_t size);

// The relay's table key for an id: a SHA-256 prefix (the id itself is public).
using IdKey = std::array<uint8_t, 16>;
IdKey idKeyOf(const std::string& peerId);

} // namespace Velkor::relay
