#pragma once
// The Doppelkopf program's tutorial manager: blends as the profile's menus do.

#include "gui/TovTutorialManager.h"

class TutorialManager : public TovEngine::TovTutorialManager {
public:
    using TovEngine::TovTutorialManager::TovTutorialManager;
    bool isAnimated() override;
};
