// The relay's owners file: arbitrary bytes as its content; what parses must
// write back to the same records.
#include "RelayServer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor::relay;
    if (size > 100000) return 0;
    std::vector<OwnerRecord> records;
    bool cut = false;
    if (!parseOwners(std::string(reinterpret_cast<const char*>(data), size), records, cut)) return 0;
    std::vector<OwnerRecord> again;
    bool cutAgain = true;
    if (!parseOwners(formatOwners(records), again, cutAgain) || cutAgain || again.size() != records.size()) std::abort();
    for (size_t i = 0; i < records.size(); ++i)
        if (again[i].id != records[i].id || again[i].key != records[i].key || again[i].day != records[i].day) std::abort();
    return 0;
}
