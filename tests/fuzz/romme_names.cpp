// Name files: arbitrary bytes as a markup file through the engine's reader,
// merged into the name lists, which are then used and written back.
#include "Logger.h"
#include "NamenManagerKiv.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velkor::Logger::instance().setQuiet(true);
    if (size > 1 << 16)
        return 0;
    const std::wstring text = Velkor::decodeMarkupBytes(reinterpret_cast<const char*>(data), size);
    Velkor::XMLNode root;
    if (!Velkor::loadXMLNode(root, text, 1))
        return 0;
    NamenManagerKiv& names = NamenManagerKiv::instance();
    names.clear();
    names.read(root);
    names.read(root);
    for (unsigned i = 0; i < 4; ++i) {
        (void)names.getCpuName(i);
        (void)names.getHumanName(i);
    }
    names.setHumanName(0, names.randomName());
    Velkor::XMLNode written(L"NAMEN");
    names.write(written);
    (void)Velkor::markupFileBytes(written);
    names.clear();
    return 0;
}
