// Every packet reader: what it reads, written back and read again, is equal.
#include "GameParams.h"
#include "GamePackets.h"
#include "Logger.h"
#include "RelayPackets.h"
#include "TCPRelaySocket.h"

#include "Engine.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Hands the same input to one packet type after another, then to the start rules and to a host and
// a client socket, and traps when a property does not hold. roundTrip compares bytes instead of
// fields: it writes what it read, reads that back and writes it a second time, so the packet types
// need no equality of their own. A negative count from the first read means refused input and ends
// the check for that type only; the next type still gets the same bytes.
template <class T>
void roundTrip(const uint8_t* data, size_t size) {
    T packet;
    const int read = packet.read(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (read < 0) return;
    // A reader may leave bytes unused but may not claim more than it got, and its count must match
    // wireSize(), which sizes the buffers below.
    if (read > static_cast<int>(size) || read != packet.wireSize()) __builtin_trap();
    std::vector<char> first(static_cast<size_t>(packet.wireSize()));
    if (packet.write(first.data(), static_cast<int>(first.size())) != packet.wireSize()) __builtin_trap();
    T again;
    if (again.read(first.data(), static_cast<int>(first.size())) != packet.wireSize()) __builtin_trap();
    std::vector<char> second(first.size());
    again.write(second.data(), static_cast<int>(second.size()));
    if (first != second) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor;
    Logger::instance().setQuiet(true);
    if (size > 4096) return 0;
    roundTrip<RelayBaseDatenpaket_OLD>(data, size);
    roundTrip<RelayConnectionDatenPaket_OLD>(data, size);
    roundTrip<RelayUserDatenPaket_OLD>(data, size);
    roundTrip<StringDatenPaketKiv>(data, size);
    roundTrip<StartParamsDatenpaketKiv>(data, size);
    roundTrip<LoadFinishedDatenpaketKiv>(data, size);
    roundTrip<StartSignalDatenpaketKiv>(data, size);
    roundTrip<KartenDatenpaketKiv>(data, size);
    roundTrip<PlayerDatenPaketKiv>(data, size);
    roundTrip<CreateUndoDatenPaketKiv>(data, size);
    roundTrip<UseUndoDatenPaketKiv>(data, size);
    roundTrip<ResetUndoDatenPaketKiv>(data, size);
    roundTrip<AuswertungFertigPaketKiv>(data, size);
    roundTrip<NextRoundPaketKiv>(data, size);

    // Start parameters into a rules record and back: one pass settles the
    // flags to 0 or 1, a second changes nothing.
    StartParamsDatenpaketKiv start;
    if (start.read(reinterpret_cast<const char*>(data), static_cast<int>(size)) > 0) {
        GameParams first;
        start.copyRulesTo(first);
        const StartRules settled = StartRules::fromParams(first);
        GameParams second;
        settled.copyTo(second);
        if (!(StartRules::fromParams(second) == settled)) __builtin_trap();
        if (first.MP_COMPABILITY_MODE != start.compatibilityMode) __builtin_trap();
    }

    // The sockets' reader: a host with a client and a client that asked a host
    // take the bytes as relayed from either of them or from a stranger.
    static const RelayGameInfo game(L"QDK", 1, 5, 0, 0);
    static const std::string hostId(100, '1'), clientId(100, '2'), strangerId(100, '3');
    TCPRelayServerSocket host(hostId, "Host", &game);
    TCPRelayClientSocket client(clientId, "Client", &game);
    client.pendingHostId = hostId;
    // An odd first byte means the stranger, a multiple of 6 the client, any other even byte the
    // host: 1, 6 and 2 in turn. Empty input falls through to the client without touching data[0].
    const std::string& sender = size && data[0] % 2 ? strangerId : (size && data[0] % 3 ? hostId : clientId);
    const double clockBefore = VelkorEngine::instance().getPerfTimer().getRealTime();
    host.onRelayedData(sender, reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    client.onRelayedData(sender, reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    // Repeated with the host as sender, so that the answer of the awaited host is tried whatever
    // the first byte chose.
    client.onRelayedData(hostId, reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    const double clockAfter = VelkorEngine::instance().getPerfTimer().getRealTime();
    // The engine instance outlives a single input, so only a clock that was still finite before
    // these bytes counts against them.
    if (!std::isfinite(clockAfter) && std::isfinite(clockBefore)) __builtin_trap();
    return 0;
}
