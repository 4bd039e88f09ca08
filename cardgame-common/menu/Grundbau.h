#pragma once
// Small window pieces every screen of both card programs is built from; the
// programs differ only in the fonts and textures they pass in.

#include "core/TovGeometry.h"

#include <string>

namespace TovEngine {
struct TovFontRecord;
class TovInputLabel;
class TovLabel;
class TovMenu;
class TovTextureRegion;
class TovWindow;
} // namespace TovEngine

namespace menu {

// A root window covering the screen in both orientations, bound to the menu.
TovEngine::TovWindow* bindFullScreenRoot(TovEngine::TovMenu* menu, const std::string& name);

// A left-aligned, vertically centred text that fits its rectangle.
TovEngine::TovLabel* buildTextLabel(TovEngine::TovFontRecord* font, const TovEngine::TovRect& normal,
                                    const TovEngine::TovRect& hori, int layer, const TovEngine::TovColor& colour,
                                    const std::string& name, const std::string& key);

// A centred black input that only shrinks its text to fit.
TovEngine::TovInputLabel* buildInputLabel(TovEngine::TovFontRecord* font, const TovEngine::TovRect& normal,
                                          const TovEngine::TovRect& hori, const std::string& name,
                                          const std::string& key1, const std::string& key2);

// The dimming backdrop of an overlay, added as its first child; without the
// texture the backdrop stays empty.
TovEngine::TovWindow* buildGrayOverlay(TovEngine::TovWindow* overlay, int layer,
                                       const TovEngine::TovTextureRegion* dimTexture);

} // namespace menu
