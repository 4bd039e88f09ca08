/*
 * Makes and checks the Ed25519 proof with which a peer logs in to a relay. The relay's side draws
 * a challenge, the peer signs it with signLogin(), and checkLogin() verifies the result; both
 * build the signed bytes through loginText(), so a change to that layout breaks logins between old
 * and new programs. The hex and hash helpers turn keys and ids into text and fixed-size table
 * keys.
 */
#include "RelayProof.h"

#include <arpa/inet.h>
#include <nettle/eddsa.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace Velkor::relay {

namespace {

template <size_t N>
void fillRandom(std::array<uint8_t, N>& out) {
    // opened once per thread: a login's challenge is made on every connection
    static thread_local std::random_device entropy;
    // Each draw fills four bytes, lowest first; the inner bound on i + j cuts the last draw short
    // when N is no multiple of four.
    for (size_t i = 0; i < N; i += 4) {
        const uint32_t bits = entropy();
        for (size_t j = 0; j < 4 && i + j < N; ++j) out[i + j] = static_cast<uint8_t>(bits >> (8 * j));
    }
}

// What a login signs: a context, so the signature serves nothing else.
std::vector<uint8_t> loginText(const uint8_t* challenge, const std::string& relayName, const std::string& peerId, char role) {
    static const char context[] = "romme relay login 3";
    // laid out in place: GCC 12 misreads a vector's range insert as out of
    // bounds; the relay's name ends at a NUL, so no name runs into the id
    std::vector<uint8_t> text(sizeof context + kChallengeLength + relayName.size() + 1 + peerId.size() + 1);
    auto out = std::copy(context, context + sizeof context, text.begin());
    out = std::copy(challenge, challenge + kChallengeLength, out);
    out = std::copy(relayName.begin(), relayName.end(), out);
    *out++ = 0;
    out = std::copy(peerId.begin(), peerId.end(), out);
    *out = static_cast<uint8_t>(role);
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

RelayKey relayKeyFromSecret(const std::array<uint8_t, kKeyLength>& secret) {
    RelayKey key;
    key.secret = secret;
    // The public half is derived here so that the pair always matches: Ed25519 signing takes both
    // halves, and a foreign public key would give signatures that do not verify.
    ed25519_sha512_public_key(key.publicKey.data(), key.secret.data());
    return key;
}

RelayKey makeRelayKey() {
    std::array<uint8_t, kKeyLength> secret;
    fillRandom(secret);
    return relayKeyFromSecret(secret);
}

std::array<uint8_t, kChallengeLength> makeChallenge() {
    std::array<uint8_t, kChallengeLength> challenge;
    fillRandom(challenge);
    return challenge;
}

// Parsing the address and printing it again leaves one spelling per address, so client and relay
// sign and check the same bytes.
std::string relayNameOf(const std::string& address, int port) {
    in_addr parsed{};
    char text[INET_ADDRSTRLEN] = {};
    if (port < 1 || port > 65535 || inet_pton(AF_INET, address.c_str(), &parsed) != 1 ||
        !inet_ntop(AF_INET, &parsed, text, sizeof text))
        return {};
    return std::string(text) + ":" + std::to_string(port);
}

std::array<uint8_t, kSignatureLength> signLogin(const RelayKey& key, const uint8_t* challenge, const std::string& relayName,
                                                const std::string& peerId, char role) {
    const std::vector<uint8_t> text = loginText(challenge, relayName, peerId, role);
    std::array<uint8_t, kSignatureLength> signature{};
    ed25519_sha512_sign(key.publicKey.data(), key.secret.data(), text.size(), text.data(), signature.data());
    return signature;
}

bool checkLogin(const PublicKey& publicKey, const uint8_t* challenge, const std::string& relayName, const std::string& peerId,
                char role, const uint8_t* signature) {
    const std::vector<uint8_t> text = loginText(challenge, relayName, peerId, role);
    // nettle returns 1 for a valid signature. `signature` must point to kSignatureLength bytes and
    // `challenge` to kChallengeLength, as neither length is passed.
    return ed25519_sha512_verify(publicKey.data(), text.size(), text.data(), signature) == 1;
}

std::string toHex(const uint8_t* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * size);
    for (size_t i = 0; i < size; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 15]);
    }
    return text;
}

bool parseHex(const std::string& text, uint8_t* out, size_t size) {
    // Checked first, so the indexing below stays inside `text`.
    if (text.size() != 2 * size) return false;
    for (size_t i = 0; i < size; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        // Bytes decoded before a bad digit stay in `out`: "ab0g" with size 2 writes 0xab and then
        // returns false, so use `out` only after true.
        if (high < 0 || low < 0) return false;
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

IdKey idKeyOf(const std::string& peerId) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, peerId.size(), reinterpret_cast<const uint8_t*>(peerId.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    IdKey key;
    // Keeps the first 16 of the 32 digest bytes, so ids of any length give keys of one size.
    std::memcpy(key.data(), digest, key.size());
    return key;
}

} // namespace Velkor::relay
