#pragma once
// The help screen both card programs share: a panel flying in from the left, a
// headline with a line under it, the OK button and a scrolling page. Each
// program fills the page with its own blocks and adds its own controls.

#include "core/TovGeometry.h"

#include <string>

namespace TovEngine {
class TovMenu;
class TovMenuManager;
class TovWindow;
struct TovWindowDesign;
} // namespace TovEngine

namespace menu {

class BildschirmBau;

struct HilfeRahmenWerte {
    // Page height in viewport heights, portrait and landscape.
    double seiteP = 8.3, seiteL = 14.0;
    // The headline's colour in the first look's variants (the other looks keep the gold).
    TovEngine::TovColor ueberschriftDesign0{1, 1, 1};
};

struct HilfeRahmen {
    TovEngine::TovMenu* menu = nullptr;
    TovEngine::TovWindow* root = nullptr;  // WND_HELP
    TovEngine::TovWindow* panel = nullptr; // WND_HELP_2: later controls go here
    TovEngine::TovWindow* page = nullptr;  // SCROLLABLE_HELP: the blocks go here
};

// Builds MENU_HELP; all fields none when a menu of that name exists already.
HilfeRahmen buildHelpFrame(BildschirmBau& bau, TovEngine::TovMenuManager& menus, const HilfeRahmenWerte& werte);

// A design under its plain name and its two look variants.
void dreifach(TovEngine::TovWindow* window, const std::string& name, const TovEngine::TovWindowDesign& look1,
              const TovEngine::TovWindowDesign& look0);

} // namespace menu
