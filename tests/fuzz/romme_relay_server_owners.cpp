// The relay's owners file: arbitrary bytes as its content; what parses must
// write back to the same records, whole.
#include "RelayServer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor::relay;
    if (size > 100000) return 0;
    const OwnersContent content = parseOwners(std::string(reinterpret_cast<const char*>(data), size));
    const OwnersContent again = parseOwners(formatOwners(content.records));
    if (again.cut || !again.badLines.empty() || again.records.size() != content.records.size()) std::abort();
    for (size_t i = 0; i < content.records.size(); ++i)
        if (again.records[i].id != content.records[i].id || again.records[i].key != content.records[i].key ||
            again.records[i].day != content.records[i].day)
            std::abort();
    return 0;
}
