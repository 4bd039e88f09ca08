/*
 * Builds the one registry on first request and notes that in a separate flag, so exists() can be
 * asked without creating it.
 */
#include "RelayNetRegistry.h"

#include "EngineManagers.h"

namespace Velkor {

namespace {
bool& created() {
    static bool flag = false;
    return flag;
}
} // namespace

RelayNetRegistry& RelayNetRegistry::getInstance() {
    static RelayNetRegistry registry;
    created() = true;
    return registry;
}

bool RelayNetRegistry::exists() { return created(); }

void RelayNetRegistry::installEngineHook() {
    setNetworkRegistryHook([] { getInstance(); });
}

} // namespace Velkor
