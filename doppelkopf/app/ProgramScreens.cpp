#include "app/ProgramScreens.h"

#include "ingame/IngameScreens.h"
#include "options/OptionsMenu.h"

void registerProgramScreens() {
    static bool done = false;
    if (done)
        return;
    done = true;
    ingame::IngameScreens::registerInstaller();
    options::OptionsMenu::registerInstaller();
}
