// Card-set files: arbitrary bytes as a markup file through the engine's
// reader, then built into a card set (texture entries and picture lookups).
#include "KartensetKiv.h"
#include "Logger.h"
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
    auto* set = new KartensetKiv(root);
    for (int rank = 0; rank < 14; ++rank)
        (void)set->getFace(rank, rank % 4, rank % 2 == 0);
    (void)set->countPictures();
    set->decRefCount();
    return 0;
}
