#pragma once
// What the screen builders both card programs share need of the program that
// runs them: its design textures, fonts, label styles and button wiring.

#include "core/TovGeometry.h"

#include <string>

namespace TovEngine {
class TovButton;
class TovFontManager;
struct TovFontRecord;
class TovInputLabel;
class TovLabel;
class TovWindow;
struct TovWindowDesign;
} // namespace TovEngine

namespace menu {

class BildschirmBau {
public:
    virtual ~BildschirmBau() = default;

    // Puts the named region of the current design sheet into the design's layer
    // (leaves the layer unset when no sheet holds it).
    virtual void setLayer(TovEngine::TovWindowDesign& design, const std::string& layer,
                          const std::string& texture) = 0;
    virtual TovEngine::TovFontRecord* findFont(const std::string& name) = 0;
    // For views that pick their fonts as they rebuild (none: they draw without text).
    virtual TovEngine::TovFontManager* fontManager() { return nullptr; }
    // Clicks of the button reach the program's dispatcher.
    virtual void connectButton(TovEngine::TovButton* button) = 0;
    // A text label in the program's menu style ("normal" and "normal_hori").
    virtual TovEngine::TovLabel* createTextLabel(const TovEngine::TovRect& normal, const TovEngine::TovRect& hori,
                                                 int layer, const TovEngine::TovColor& colour,
                                                 const std::string& name, const std::string& key) = 0;
    // A label of the card table's windows; the menu style unless the program has its own.
    virtual TovEngine::TovLabel* createIngameTextLabel(const TovEngine::TovRect& normal,
                                                       const TovEngine::TovRect& hori, int layer,
                                                       const TovEngine::TovColor& colour, const std::string& name,
                                                       const std::string& key) {
        return createTextLabel(normal, hori, layer, colour, name, key);
    }
    virtual TovEngine::TovInputLabel* createInputLabel(const TovEngine::TovRect& normal,
                                                       const TovEngine::TovRect& hori, const std::string& name,
                                                       const std::string& key1, const std::string& key2) = 0;
    // The dimming backdrop of an overlay, added as its first child.
    virtual TovEngine::TovWindow* buildGrayOverlay(TovEngine::TovWindow* overlay, int layer) = 0;

    // The design number the shared screens' fonts carry ("_DESIGN0" or "_DESIGN1");
    // the design switch exchanges it later.
    virtual int fontDesign() const = 0;
    TovEngine::TovFontRecord* designFont(const std::string& base) {
        return findFont(base + "_DESIGN" + std::to_string(fontDesign()));
    }
};

} // namespace menu
