// velkor-markup: reads a UTF-8 markup source with the engine's reader and
// writes it with the engine's writer (UTF-16LE with a byte-order mark). Fails
// when the written file does not read back as the same tree, so no data file
// silently loses a value.
//   velkor-markup <source> <output>

#include "Logger.h"
#include "TextCodec.h"
#include "Files.h"
#include "XMLFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velkor-markup <source> <output>\n");
        return 2;
    }
    Velkor::Logger::instance().setQuiet(true);
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "velkor-markup: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string source = buffer.str();
    if (source.rfind("\xEF\xBB\xBF", 0) == 0) source.erase(0, 3);
    Velkor::XMLNode tree;
    if (!Velkor::loadXMLNode(tree, Velkor::utf8ToWide(source), 1)) {
        std::fprintf(stderr, "velkor-markup: %s has no root element\n", argv[1]);
        return 1;
    }
    const std::string bytes = Velkor::markupFileBytes(tree);
    Velkor::XMLNode back;
    if (!Velkor::loadXMLNode(back, Velkor::decodeMarkupBytes(bytes.data(), bytes.size()), 1) || !back.sameTree(tree)) {
        std::fprintf(stderr,
                     "velkor-markup: %s does not read back as the same tree (a quotation mark or '>' in an "
                     "attribute value, a bar in a text, or a name with blanks)\n",
                     argv[1]);
        return 1;
    }
    if (!Velkor::writeFileAtomically(argv[2], bytes)) {
        std::fprintf(stderr, "velkor-markup: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
