#include "app/TutorialManager.h"

#include "profile/ProfilManager.h"

bool TutorialManager::isAnimated() {
    // Asked while the program ends too: never make a profile manager for it.
    profile::ProfilManager* pm = profile::ProfilManager::hasInstance() ? profile::ProfilManager::instance() : nullptr;
    return pm && pm->current && pm->current->allgemeineOptionen.animateMenus;
}
