// The program's part of config.cfg: arbitrary bytes as the markup whose
// API_PARAMS the program reads (language, relay address and port), then
// written back and read again; and the whole file held against what the
// exit would write of it.
#include "Logger.h"
#include "MyGlobals.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor;
    Logger::instance().setQuiet(true);
    if (size > 1 << 16) return 0;
    XMLNode root;
    if (!loadXMLNode(root, decodeMarkupBytes(reinterpret_cast<const char*>(data), size), 1)) return 0;
    const XMLNode& top = root.name.empty() && !root.children.empty() ? *root.children.front() : root;
    const XMLNode* api = top.findChild(L"API_PARAMS");
    if (!api) api = &top;
    (void)refusedConfigValues(top);
    MyGlobals globals;
    globals.readParams(const_cast<XMLNode&>(*api));
    XMLNode written(L"API_PARAMS");
    globals.writeParams(written);
    MyGlobals again;
    again.readParams(written);
    if (again.lang != globals.lang || again.relay.port != globals.relay.port || again.relay.address != globals.relay.address)
        __builtin_trap();
    return 0;
}
