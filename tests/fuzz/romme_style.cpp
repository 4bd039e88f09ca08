// Style files: arbitrary bytes as a markup file through the engine's reader,
// then into the style registry, whose values a card and a pile then use.
#include "KarteKiv.h"
#include "KartenstapelKiv.h"
#include "Logger.h"
#include "StyleKiv.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <cstdint>

// Loads the input as markup into the style registry, then lets two cards and a pile move for three
// ticks with the sizes and speeds it gave. Input above 64 KiB or refused by the markup reader ends
// early. No result is compared; the values only have to get through layout, movement and drawing
// order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velkor::Logger::instance().setQuiet(true);
    if (size > 1 << 16)
        return 0;
    const std::wstring text = Velkor::decodeMarkupBytes(reinterpret_cast<const char*>(data), size);
    Velkor::XMLNode root;
    if (!Velkor::loadXMLNode(root, text, 1))
        return 0;
    StyleManagerKiv& registry = StyleManagerKiv::instance();
    // The registry is shared by all inputs, so styles from the previous one must go first.
    registry.clear();
    registry.loadStyles(root);
    const StyleKiv& style = registry.style();
    KartenstapelKiv pile({100, 100}, style.working.defaultSize);
    KarteKiv first(3, 1, style.working.defaultSize);
    KarteKiv second(4, 1, style.working.defaultSize);
    pile.addKarte(&first);
    second.setMoveTarget({300, 200}, style.ANORDNENSPEED);
    second.setScaleTarget(2.0f, style.ANORDNENSPEED_SCALE);
    second.layoutGroup(true, style.ANORDNENSPEED_MOVE);
    pile.layoutKarten(style.ANORDNENSPEED_UNDO);
    for (int tick = 0; tick < 3; ++tick) {
        first.update(0.016f);
        second.update(0.016f);
        pile.update(0.016f);
    }
    (void)second.getBounds(true, true);
    (void)second.getDrawOrderKey();
    // Locals are destroyed in reverse order, the card before the pile that was given its address.
    pile.removeKarte(&first);
    registry.clear();
    return 0;
}
