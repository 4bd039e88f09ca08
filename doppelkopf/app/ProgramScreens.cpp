#include "app/ProgramScreens.h"

#include "ingame/IngameScreens.h"
#include "help/HilfeUndTutorials.h"
#include "ingame_extras/IngameExtras.h"
#include "options/OptionsMenu.h"

void registerProgramScreens() {
    static bool done = false;
    if (done)
        return;
    done = true;
    ingame::IngameScreens::registerInstaller();
    // wraps the in-game screen's start and end hooks, so it comes second
    ingame_extras::IngameExtras::registerInstaller();
    options::OptionsMenu::registerInstaller();
    // wraps the in-game start and end hooks of the screens above, so it comes last
    help::HilfeUndTutorials::registerInstaller();
}
