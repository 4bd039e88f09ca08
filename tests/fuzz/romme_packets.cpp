// Every packet reader: what it reads, written back and read again, is equal.
#include "GamePackets.h"
#include "Logger.h"
#include "RelayPackets.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

template <class T>
void roundTrip(const uint8_t* data, size_t size) {
    T packet;
    const int read = packet.read(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (read < 0) return;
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
    return 0;
}
