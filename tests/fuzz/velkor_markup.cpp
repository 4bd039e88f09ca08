// The markup reader over arbitrary bytes (UTF-16LE or Latin-1), and the writer
// over whatever tree came out.
#include "Logger.h"
#include "XMLFile.h"

#include <cstdint>

// Parses the input, writes the tree out and parses those bytes again, then copies the tree and
// converts the root's attributes to numbers and word lists. The second tree is not compared with
// the first, so a lossy round trip goes unnoticed here; only crashes and sanitizer reports count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velkor::Logger::instance().setQuiet(true);
    if (size > 1 << 16) return 0;
    const std::wstring text = Velkor::decodeMarkupBytes(reinterpret_cast<const char*>(data), size);
    Velkor::XMLNode node;
    if (Velkor::loadXMLNode(node, text, 1)) {
        const std::string bytes = Velkor::markupFileBytes(node);
        Velkor::XMLNode back;
        Velkor::loadXMLNode(back, Velkor::decodeMarkupBytes(bytes.data(), bytes.size()), 1);
        Velkor::XMLNode copy(node);
        for (Velkor::XMLAttribute* attribute : node.attributes) {
            attribute->asHex();
            attribute->asUnsigned();
            attribute->asDouble();
            Velkor::XMLValueList words = attribute->splitValue(L' ');
            (void)words;
        }
    }
    return 0;
}
