#pragma once
// Where the SDL programs (Doppelkopf, Lurvenko) show a menu's buttons and
// what the buttons look like, read from the program's own window tree built
// headless at the screen size the started program gets; the pictures are the
// textures the windows name, copied out of the renderer.
#include "ScreenPicture.h"
#include "TestHarness.h"
#include "core/TovApplication.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

namespace TovTest {

struct SdlButtonLook {
    std::string name;
    PixelRect place, caption; // caption empty for a button without a label
    ScreenPicture picture;    // the button's normal picture, unblended
};

// The picture a layer shows, unblended.
inline ScreenPicture layerPicture(SDL_Renderer* renderer, const TovEngine::TovTextureRegion& region) {
    if (!renderer || !region.texture || !region.texture->getSDLTexture()) return ScreenPicture();
    SDL_Texture* source = region.texture->getSDLTexture();
    TovEngine::TovRect part = region.rect;
    if (part.right <= part.left || part.bottom <= part.top) part = region.texture->getRect();
    const SDL_Rect from{static_cast<int>(part.left), static_cast<int>(part.top),
                        static_cast<int>(part.right - part.left), static_cast<int>(part.bottom - part.top)};
    if (from.w <= 0 || from.h <= 0) return ScreenPicture();
    SDL_Texture* target =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, from.w, from.h);
    if (!target) return ScreenPicture();
    SDL_Texture* oldTarget = SDL_GetRenderTarget(renderer);
    SDL_BlendMode oldBlend;
    SDL_GetTextureBlendMode(source, &oldBlend);
    Uint8 oldAlpha = 255, red = 255, green = 255, blue = 255;
    SDL_GetTextureAlphaMod(source, &oldAlpha);
    SDL_GetTextureColorMod(source, &red, &green, &blue);
    SDL_SetRenderTarget(renderer, target);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(source, 255);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_RenderCopy(renderer, source, &from, nullptr);
    std::vector<uint32_t> pixels(static_cast<size_t>(from.w) * from.h);
    const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), from.w * 4) == 0;
    SDL_SetTextureBlendMode(source, oldBlend);
    SDL_SetTextureAlphaMod(source, oldAlpha);
    SDL_SetTextureColorMod(source, red, green, blue);
    SDL_SetRenderTarget(renderer, oldTarget);
    SDL_DestroyTexture(target);
    return read ? ScreenPicture::fromPixels(pixels.data(), from.w, from.h, from.w) : ScreenPicture();
}

// A rectangle of the logical screen in window pixels.
inline PixelRect windowPixels(TovEngine::TovApplication& app, const TovEngine::TovRect& r) {
    const double sx = double(app.getWindowWidth()) / app.getLogicalWidth();
    const double sy = double(app.getWindowHeight()) / app.getLogicalHeight();
    return PixelRect{int(std::lround(r.left * sx)), int(std::lround(r.top * sy)), int(std::lround(r.right * sx)),
                     int(std::lround(r.bottom * sy))};
}

// Where the named window lies, in window pixels; empty when it is not there.
inline PixelRect windowPixels(TovEngine::TovApplication& app, const std::string& name) {
    TovEngine::TovWindow* w = app.getMenuManager() ? app.getMenuManager()->findWindow(name) : nullptr;
    if (!w) return PixelRect{};
    const TovEngine::TovRect root(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight()));
    return windowPixels(app, w->screenContentRect(root));
}

// Every shown button of the current menu with a picture, in window pixels.
inline std::vector<SdlButtonLook> shownButtons(TovEngine::TovApplication& app) {
    std::vector<SdlButtonLook> looks;
    TovEngine::TovMenu* menu = app.getMenuManager() ? app.getMenuManager()->getCurrentMenu() : nullptr;
    if (!menu || !menu->getRootWindow()) return looks;
    const TovEngine::TovRect root(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight()));
    const auto pixels = [&](const TovEngine::TovRect& r) { return windowPixels(app, r); };
    std::vector<TovEngine::TovWindow*> open{menu->getRootWindow()};
    while (!open.empty()) {
        TovEngine::TovWindow* window = open.back();
        open.pop_back();
        if (!window || window->visible.value() <= 0.0 || window->opacity.value() <= 0.0) continue;
        open.insert(open.end(), window->getChildren().begin(), window->getChildren().end());
        if (!dynamic_cast<TovEngine::TovButton*>(window)) continue;
        const auto normal = window->layers.find("normal");
        if (normal == window->layers.end()) continue;
        SdlButtonLook look;
        look.name = window->getName();
        look.place = pixels(window->screenContentRect(root));
        look.picture = layerPicture(app.getRenderer(), normal->second);
        for (TovEngine::TovWindow* child : window->getChildren())
            if (auto* label = dynamic_cast<TovEngine::TovLabel*>(child)) {
                look.caption = pixels(label->screenContentRect(root));
                break;
            }
        if (!look.picture.empty()) looks.push_back(look);
    }
    return looks;
}

// The presented frame as a picture.
inline ScreenPicture framePicture(TestHarness& harness) {
    SDL_Surface* frame = harness.readFrame();
    if (!frame) return ScreenPicture();
    SDL_LockSurface(frame);
    ScreenPicture picture =
        ScreenPicture::fromPixels(static_cast<const uint32_t*>(frame->pixels), frame->w, frame->h, frame->pitch / 4);
    SDL_UnlockSurface(frame);
    SDL_FreeSurface(frame);
    return picture;
}

// What is wrong with the current menu's buttons in the presented frame (""
// when each shows its own picture in its place).
inline std::string buttonPictureFaults(TovEngine::TovApplication& app, TestHarness& harness) {
    const ScreenPicture frame = framePicture(harness);
    std::string faults;
    const std::vector<SdlButtonLook> buttons = shownButtons(app);
    if (buttons.empty()) return "no button";
    for (const SdlButtonLook& button : buttons) {
        const std::string fault = pictureInPlaceFault(frame, button.name, button.place, button.picture);
        if (!fault.empty()) faults += fault + "\n";
    }
    return faults;
}

} // namespace TovTest
