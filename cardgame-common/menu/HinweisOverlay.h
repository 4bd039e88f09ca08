#pragma once
// Overlay pieces both card programs build their question and hint windows from,
// and the hint windows themselves (one text, one OK button), shared by several menus.

#include "core/TovGeometry.h"

#include <string>
#include <vector>

namespace TovEngine {
class TovButton;
class TovMenu;
class TovMenuManager;
class TovWindow;
} // namespace TovEngine

namespace menu {

class BildschirmBau;

// Overlays are drawn in this pass, over the screens below them.
constexpr int kOverlayLayer = 5;

// Every side moved inwards by 1/112 of the parent (a pressed round button).
TovEngine::TovRect gedrueckt(const TovEngine::TovRect& r);

// An overlay's full-screen root ("normal", "normal_hori").
TovEngine::TovWindow* overlayRoot(const std::string& name);
// A panel sliding in from above: "normal" (+hori) and "blendout" one screen higher.
TovEngine::TovWindow* slidePanel(BildschirmBau& bau, TovEngine::TovWindow* parent, const std::string& name,
                                 const TovEngine::TovRect& portrait, const TovEngine::TovRect& landscape,
                                 const std::string& texture, const std::string& initial);
// A round button with the texture and its "_P" pressed picture, wired to the dispatcher.
TovEngine::TovButton* roundButton(BildschirmBau& bau, TovEngine::TovWindow* parent, const std::string& name,
                                  const TovEngine::TovRect& portrait, const TovEngine::TovRect& landscape,
                                  const std::string& texture, int layer);

struct HinweisNamen {
    std::string overlay, panel, label, button;
};

// The hint window, registered on every named menu that exists (the first of
// them owns it; the others must unregister it before the menus are deleted).
// Deleted at once when none exists. Returns whether it was registered.
bool buildHintOverlay(BildschirmBau& bau, TovEngine::TovMenuManager& menus, const HinweisNamen& namen,
                      const TovEngine::TovRect& portrait, const TovEngine::TovRect& landscape,
                      const std::vector<std::string>& menuNamen);

} // namespace menu
