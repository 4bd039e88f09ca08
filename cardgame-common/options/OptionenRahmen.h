#pragma once
// The options screen's frame: a large window sliding in from the left with a
// headline, a subtitle, a tab bar of four tabs, the page panel and the buttons
// CANCEL and OK. Rectangles and fonts that differ per program are parameters.

#include "core/TovGeometry.h"
#include "options/OptionZeilen.h"

#include <array>
#include <string>

namespace TovEngine {
class TovButton;
class TovLabel;
class TovMenu;
class TovWindow;
} // namespace TovEngine

namespace options {

using TovEngine::TovRect;

// Variant 1 (plain and "_DESIGN1") and variant 0 ("_DESIGN0") of one design.
struct VariantenRect {
    TovRect v1, v0;
};

struct RahmenMasse {
    VariantenRect fenster, fensterHori;
    VariantenRect panel, panelHori;
    VariantenRect gapLeft, gapLeftHori, gapRight, gapRightHori;
    VariantenRect tabBar, tabBarHori;
    VariantenRect cancel, cancelHori, ok, okHori;
    std::array<TovRect, 4> tabs, tabsHori;
    // The headline's place in each orientation (parts of the screen).
    TovRect headline, headlineHori;
    std::string headlineFont = "FONT_TEXT_LARGE_DESIGN0";
    std::string subtitleFont = "FONT_TEXT_SMALL_DESIGN0";
    // Headline text colour in look 0 (look 1 is always orange).
    TovEngine::TovColor headlineColourD0{1.0, 1.0, 1.0};
    // A subtitle label right of the headline.
    bool subtitle = true;
    // The headline line shows in landscape in both looks (else only in look 0).
    bool lineHoriBothLooks = true;

    // Where a page's rows may lie, as parts of the page panel: inside its inner line,
    // below the given top, and clear of CANCEL and OK where they reach into the panel:
    // above them at the panel's full width, or beside them down to the inner line where
    // that leaves more room and nine tenths of the width; in look 0 ("_DESIGN0") or look 1.
    TovRect seitenFlaeche(bool hori, float oben, int look) const;

    // The Doppelkopf program's frame.
    static RahmenMasse doppelkopf();
    // The Skat program's frame.
    static RahmenMasse skat();
};

struct RahmenTeile {
    TovEngine::TovWindow* root = nullptr;
    TovEngine::TovWindow* window = nullptr;
    TovEngine::TovWindow* panel = nullptr;
    TovEngine::TovWindow* tabBar = nullptr;
    TovEngine::TovLabel* headline = nullptr;
    TovEngine::TovLabel* subtitle = nullptr;
    std::array<TovEngine::TovButton*, 4> tabs{};
    TovEngine::TovButton* cancel = nullptr;
    TovEngine::TovButton* ok = nullptr;
};

// Tab names in page order; the tab bar's designs and its buttons follow them.
extern const std::array<const char*, 4> kTabDesigns;  // "general", "gfx", "rules", "player"
extern const std::array<const char*, 4> kTabButtons;  // "BUTTON_OPTIONS_TABBAR_GENERAL", ...

// Builds the frame as the root of menu; every button goes through env.connectButton.
RahmenTeile buildOptionenRahmen(const ZeilenUmgebung& env, TovEngine::TovMenu* menu, const RahmenMasse& masse);

} // namespace options
