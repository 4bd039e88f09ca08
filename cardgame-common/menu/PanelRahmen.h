#pragma once
// The frame shared by the profile, credits and statistics screens (a panel that
// slides in from the left, a headline with a line under it) and their yes/no overlay.

#include "core/TovGeometry.h"

#include <string>

namespace TovEngine {
class TovMenu;
class TovWindow;
class TovButton;
} // namespace TovEngine

namespace menu {

class BildschirmBau;

using TovEngine::TovColor;
using TovEngine::TovRect;

struct PanelNamen {
    std::string root, panel, line, headline, headlineKey;
};

// Root bound to the menu, the panel, the line and the headline; returns the panel.
TovEngine::TovWindow* buildPanelScreen(BildschirmBau& bau, TovEngine::TovMenu* menu,
                                       const PanelNamen& namen);

// A window in the panel with the twelve variant designs: d1 on the panel's 758 x 678,
// d0 on the full screen (portrait, landscape). Keep-aspect off in the panel variant,
// on in the full-screen one. withPressed adds the pressed designs of buttons.
void addPanelChildDesigns(BildschirmBau& bau, TovEngine::TovWindow* w, const TovRect& d1,
                          const TovRect& d0P, const TovRect& d0L, const std::string& texture,
                          const std::string& pressedTexture, bool withPressed);

TovEngine::TovButton* addPanelButton(BildschirmBau& bau, TovEngine::TovWindow* panel,
                                     const std::string& name, const std::string& texture, const TovRect& d1,
                                     const TovRect& d0P, const TovRect& d0L);

// Delete question registered in menu: backdrop, panel, text and the no and yes buttons.
void buildQuestionOverlay(BildschirmBau& bau, TovEngine::TovMenu* menu,
                          const std::string& overlay, const std::string& panel, const std::string& label,
                          const std::string& key, const std::string& no, const std::string& yes);

// Every panel screen's OK and delete buttons sit here.
TovRect deleteButtonD1();
TovRect okButtonD1();
TovRect deleteButtonD0P();
TovRect deleteButtonD0L();
TovRect okButtonD0P();
TovRect okButtonD0L();

} // namespace menu
