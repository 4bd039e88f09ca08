#include "app/TutorialManager.h"

#include "profile/ProfilManager.h"

bool TutorialManager::isAnimated() {
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    return pm && pm->current && pm->current->allgemeineOptionen.animateMenus;
}
