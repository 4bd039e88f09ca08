#pragma once
// The help screen both card programs share: a panel flying in from the left, a
// headline with a line under it, the OK button and a scrolling page. Each
// program fills the page with its own blocks and adds its own controls.

#include "core/TovGeometry.h"

#include <functional>
#include <string>
#include <vector>

namespace TovEngine {
class TovLabel;
class TovLocalization;
class TovMenu;
class TovMenuManager;
class TovRenderContext;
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

// One block of a help page: heading, text or picture, in page order.
struct HilfeBlock {
    enum Art { Ueberschrift, Text, Bild };
    Art art;
    std::string fenster;
    std::string inhalt;    // text key or picture name
    double abstand;        // gap above, in units of the plain gap g (kHilfeNachLetztem: see there)
    double ueberschrift;   // heading space e above (0 or 1)
    double hoeheP, hoeheL; // picture heights in viewport heights
};

// The gap of a closing paragraph: it stands lower by the block above's height and two gaps
// upright, three lying.
inline constexpr double kHilfeNachLetztem = -1.0;

// A help page's measures, in viewport heights.
struct HilfeMasse {
    double seiteP = 8.3, seiteL = 14.0; // the page
    double gapP = 0.008, gapL = 0.016;   // g
    double headP = 0.02, headL = 0.04;   // e
    // A picture's greatest height: below its heading it still fits the view (a whole view
    // high, lying, it ran out of the view under its heading).
    double bildHoeheMax = 0.9;
};

// A block's rectangles upright and lying, as parts of the page.
using HilfeBildBau = std::function<void(const HilfeBlock&, const TovEngine::TovRect& hochkant,
                                        const TovEngine::TovRect& quer)>;
// Makes a text block at its nominal rectangles and reports its measured heights (page parts).
using HilfeTextBau = std::function<void(const HilfeBlock&, const TovEngine::TovRect& hochkant,
                                        const TovEngine::TovRect& quer, double& hoeheP, double& hoeheL)>;

// Stacks the blocks from the page's top, each after its gap, every one reaching the page's
// right edge: pictures at their heights, texts at the heights their builder measures.
void stackHelpBlocks(const std::vector<HilfeBlock>& bloecke, const HilfeMasse& masse, const HilfeBildBau& bild,
                     const HilfeTextBau& text);

// Measures a text block on its page at its font's size, upright and lying, and ends its
// designs of either orientation (their look variants too) at the text's bottom. The heights
// (page parts) are the greatest over the given languages; the tree under root is laid out in
// each orientation for it, on the screen turned to match, and left as landscapeNow says.
void measureHelpText(TovEngine::TovLabel& label, TovEngine::TovWindow& root, TovEngine::TovRenderContext& ctx,
                     TovEngine::TovLocalization& localization, const std::vector<int>& languages, bool landscapeNow,
                     double& hoeheP, double& hoeheL);

// Lays the page's blocks (made before, named as in bloecke) out again from the top, the
// texts measured as the page is drawn now: after a look's variant designs were applied the
// page is wider or its view taller, and texts measured before stood in blocks of another
// height. A block the page lacks keeps no place.
void layOutHelpPage(TovEngine::TovWindow& root, TovEngine::TovWindow& page, const std::vector<HilfeBlock>& bloecke,
                    const HilfeMasse& masse, TovEngine::TovRenderContext& ctx, TovEngine::TovLocalization& localization,
                    const std::vector<int>& languages, bool landscapeNow);

// A design under its plain name and its two look variants.
void dreifach(TovEngine::TovWindow* window, const std::string& name, const TovEngine::TovWindowDesign& look1,
              const TovEngine::TovWindowDesign& look0);

} // namespace menu
