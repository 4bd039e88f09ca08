// The server list text the relay sends.
#include "TCPRelayClient.h"

#include <cstdint>
#include <string>

// Parses the input as a server list and traps when the ids and names found are together longer
// than the text itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto entries = Velkor::TCPRelayClient::parseServerList(text);
    size_t total = 0;
    for (const auto& entry : entries) total += entry.peerId.size() + entry.name.size();
    if (total > size) __builtin_trap();
    return 0;
}
