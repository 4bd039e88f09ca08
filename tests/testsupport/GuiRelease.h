// Takes down what a suite set up for the GUI and its texts (windows, the
// language, text renderer, texture manager and sprite it draws with, the
// fonts), so the next suite starts from none of it. Header only: the suites
// using it link the GUI.
#pragma once

#include "FontManager.h"
#include "GUIDrawer.h"
#include "GUIRecords.h"
#include "GUISystem.h"
#include "GUIText.h"

namespace TovTest {

// The windows go before what they draw with.
inline void releaseGuiAndFonts() {
    using namespace Velkor;
    GUISystem::instance().clear();
    setGuiLanguage(nullptr);
    setGuiTextRenderer(nullptr);
    setGuiTextureManager(nullptr);
    setGuiSprite(nullptr);
    FontManager::instance().clear();
    FontManager::instance().setEngineSprite(nullptr);
}

} // namespace TovTest
