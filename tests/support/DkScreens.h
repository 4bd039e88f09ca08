#pragma once
// Every screen the Doppelkopf program installs, for tests that start the
// application without the program's own main.

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "help/HilfeUndTutorials.h"
#include "ingame/IngameScreens.h"
#include "ingame_extras/IngameExtras.h"
#include "options/OptionsMenu.h"

#include <fstream>
#include <string>

namespace TovTest {

inline void installEveryDkScreen() {
    QuendalDoppelkopfNeuApplication::screenInstaller() = [](QuendalDoppelkopfNeuApplication& a) {
        options::OptionsMenu::install(a);
        ingame::IngameScreens::install(a);
        ingame_extras::IngameExtras::install(a);
        help::HilfeUndTutorials::install(a);
    };
}

// A profile past its first start with the menus animated, as a new user's has
// them, and no tours over the menus.
inline void writeAnimatedMenusProfile(const std::string& userFolder) {
    std::ofstream(userFolder + "profile0.yaml") << "FirstAppStart: 0\nTutorialsEnabled: 0\nAnimateMenus: 1\n";
}

} // namespace TovTest
