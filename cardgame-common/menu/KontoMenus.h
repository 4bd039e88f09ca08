#pragma once
// The profile (account), credits and statistics screens of both card programs:
// their window trees and delete questions. Each program wires the buttons to its
// own handlers by name.

#include <string>
#include <vector>

namespace TovEngine {
class TovMenu;
class TovMenuManager;
} // namespace TovEngine

namespace menu {

class BildschirmBau;

// MENU_ACCOUNT: the user's picture in a frame button, the name field and the
// delete and OK buttons. None when a menu of that name exists already.
TovEngine::TovMenu* buildAccountMenu(BildschirmBau& bau, TovEngine::TovMenuManager& menus);
// WND_OVERLAY_ACCOUNT_DELETE, registered on the account screen.
void buildAccountDeleteOverlay(BildschirmBau& bau, TovEngine::TovMenuManager& menus, TovEngine::TovMenu* account);
// The current profile's picture (0-11) and name on the account screen.
void showAccountPlayer(TovEngine::TovMenuManager& menus, int bild, const std::string& name);

// One credits picture: the design suffix it is shown under and its texture.
struct CreditsBild {
    std::string suffix, texture;
};
// MENU_CREDITS: three texts and a picture; the picture of index language is shown
// (the first when there is none of that index). None when the menu exists already.
TovEngine::TovMenu* buildCreditsMenu(BildschirmBau& bau, TovEngine::TovMenuManager& menus,
                                     const std::vector<CreditsBild>& bilder, int language);

// MENU_STATISTICS: the statistics text and the delete and OK buttons.
TovEngine::TovMenu* buildStatisticsMenu(BildschirmBau& bau, TovEngine::TovMenuManager& menus);
void buildStatisticsDeleteOverlay(BildschirmBau& bau, TovEngine::TovMenuManager& menus,
                                  TovEngine::TovMenu* statistics);
void showStatisticsText(TovEngine::TovMenuManager& menus, const std::string& text);

} // namespace menu
