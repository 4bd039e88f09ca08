// Language files: loading arbitrary markup into the text manager and
// formatting every text with a fixed set of values.
#include "Language.h"
#include "Logger.h"
#include "XMLFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velkor::Logger::instance().setQuiet(true);
    if (size > 1 << 16) return 0;
    Velkor::XMLNode root;
    if (!Velkor::loadXMLNode(root, Velkor::decodeMarkupBytes(reinterpret_cast<const char*>(data), size), 1))
        return 0;
    Velkor::LanguageManager texts;
    texts.loadLanguageFile(root);
    for (int i = 0; const Velkor::XMLNode* node = root.findChild(L"TEXT", i); ++i) {
        if (i > 16) break;
        const Velkor::XMLAttribute* name = node->findAttribute(L"NAME");
        if (const Velkor::Text* text = texts.findText(name ? name->value : L"")) {
            text->formatText(3, 42, 3.5, std::wstring(L"Jörg"));
            text->formatText(0);
        }
    }
    texts.getCharacterSet();
    return 0;
}
