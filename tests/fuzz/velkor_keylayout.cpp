// tastaturlayout.lay from arbitrary bytes: layouts built, looked up and used
// to edit a text with every key under each modifier.
#include "InputStates.h"
#include "KeyNames.h"
#include "Logger.h"
#include "TastaturLayout.h"
#include "TextInputEdit.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <cstdint>

// Loads the layouts into the shared manager and, if one is active, edits a short text with all 256
// key codes, once each with no modifier, LSHIFT and RMENU. The manager is a singleton, so it is
// cleared before and after use to keep inputs independent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor;
    Logger::instance().setQuiet(true);
    if (size > 1 << 16) return 0;
    XMLNode root;
    if (!loadXMLNode(root, decodeMarkupBytes(reinterpret_cast<const char*>(data), size), 1)) return 0;
    TastaturLayoutManager& manager = TastaturLayoutManager::instance();
    manager.clear();
    manager.loadLayouts(root);
    if (TastaturLayout* layout = manager.getActiveLayout()) {
        static KeyState state;
        const unsigned char modifiers[] = {0, Keys::LSHIFT, Keys::RMENU};
        for (unsigned char modifier : modifiers) {
            // The state is static and still holds RMENU from the last pass of an earlier input, so
            // both modifiers are released before one is set.
            state.keys[Keys::LSHIFT] = state.keys[Keys::RMENU] = 0;
            if (modifier) state.keys[modifier] = 0x80;
            TextInputEdit edit(L"ab", L'|', 1, 8, true);
            for (int key = 0; key < 256; ++key)
                layout->editTextWithKey(edit, static_cast<unsigned char>(key), &state, key & 1, key & 2);
            // The text before and after the cursor together must stay within the limit of 8 given
            // to the constructor.
            if (edit.head.size() + edit.tail.size() > 8) __builtin_trap();
        }
        unsigned char key = 0;
        layout->findKeyByName(L"DIK_Z", key);
        layout->collectTypeableChars();
    }
    manager.clear();
    return 0;
}
