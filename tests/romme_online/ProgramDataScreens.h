// Screens of the online menus drawn from the program's own data on an
// offscreen GL device; written as PNGs when CG_SCREENSHOT_DIR is set.
#pragma once

#include "RommeProgramData.h"

#include <SDL_image.h>

namespace romme_screens {

using namespace romme_program;

class ProgramDataScreens : public ProgramData {
protected:
    // The program's data, with `background` drawn behind the GUI in screenshots.
    static void openProgramData(const char* windowTitle, const char* tempName, const wchar_t* backgroundTexture) {
        background = backgroundTexture;
        ProgramData::openProgramData(windowTitle, tempName, false, {L"data\\Textures\\textures.tex"});
    }

    // The table behind, then the GUI; written out when asked for.
    static void screenshot(const std::string& name) {
        const char* folder = std::getenv("CG_SCREENSHOT_DIR");
        if (!folder) return;
        device->setState(platform::DrawState());
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_STENCIL, 0xFF808080u, 1.0f, 0);
        drawBackground(background);
        GUISystem::instance().draw();
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(device->readPixels(pixels));
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), screenWidth, screenHeight, 32,
                                                                  screenWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        IMG_SavePNG(surface, (std::string(folder) + "/" + name).c_str());
        SDL_FreeSurface(surface);
    }

    static inline const wchar_t* background = L"BG";
};

} // namespace romme_screens
