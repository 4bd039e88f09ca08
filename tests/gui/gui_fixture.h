#pragma once
// Shared helpers of the window, widget, menu and tutorial tests.

#include "core/TovApplication.h"
#include "core/TovEvents.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovTutorialManager.h"
#include "gui/TovWindow.h"
#include "TestHarness.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <memory>
#include <string>

namespace guitest {

using namespace TovEngine;

// A design with a rectangle; other fields default.
inline TovWindowDesign design(float l, float t, float r, float b, double opacity = 1.0, bool input = true) {
    TovWindowDesign d;
    d.rect = TovRect(l, t, r, b);
    d.opacity = opacity;
    d.inputEnabled = input;
    return d;
}

// "normal" at rect, "blendout" transparent and deaf, both also as "_hori" (landscape rect when given).
inline void addStandardDesigns(TovWindow* w, const TovRect& r, const TovRect* hori = nullptr) {
    const TovRect& h = hori ? *hori : r;
    w->addDesign(design(r.left, r.top, r.right, r.bottom), "normal");
    w->addDesign(design(h.left, h.top, h.right, h.bottom), "normal_hori");
    w->addDesign(design(r.left, r.top, r.right, r.bottom, 0.0, false), "blendout");
    w->addDesign(design(h.left, h.top, h.right, h.bottom, 0.0, false), "blendout_hori");
    w->setDesign("normal");
}

// Runs update on a tree until nothing moves (at most maxFrames frames of dt).
inline int settle(TovWindow* w, double dt = 1.0 / 60.0, int maxFrames = 600) {
    int n = 0;
    while (!w->isIdle(true) && n < maxFrames) {
        w->update(dt);
        ++n;
    }
    return n;
}

// A mouse event at screen fractions (x, y); the state's left button follows the event.
struct Mouse {
    TovMouseState state;
    TovMouseEvent ev(int type, double x, double y, int button = TOV_MOUSE_LEFT) {
        TovMouseEvent e;
        e.type = type;
        e.button = type == TOV_MOUSE_MOVE ? TOV_MOUSE_NONE : button;
        e.nx = state.nx = x;
        e.ny = state.ny = y;
        if (type == TOV_MOUSE_DOWN && button >= 0 && button < 3)
            state.buttonDown[button] = true;
        if (type == TOV_MOUSE_UP && button >= 0 && button < 3)
            state.buttonDown[button] = false;
        return e;
    }
};

// Owns a generated texture of one colour, usable as a layer region.
class SolidTexture : public TovSurfaceGenerator {
public:
    SolidTexture(Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255, int border = 0) : m_r(r), m_g(g), m_b(b), m_a(a), m_border(border) {}
    SDL_Surface* generateSurface() override {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s)
            return nullptr;
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, m_r, m_g, m_b, m_a));
        if (m_border > 0) {
            // a darker inner field leaves a frame of the given width
            SDL_Rect inner{m_border, m_border, 64 - 2 * m_border, 64 - 2 * m_border};
            SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, m_r / 2, m_g / 2, m_b / 2, m_a));
        }
        return s;
    }

private:
    Uint8 m_r, m_g, m_b, m_a;
    int m_border;
};

inline std::unique_ptr<TovStaticTexture> makeTexture(SDL_Renderer* renderer, const std::string& name, Uint8 r, Uint8 g,
                                                     Uint8 b, Uint8 a = 255, int border = 0) {
    auto t = std::make_unique<TovStaticTexture>(nullptr, renderer, name, "", 64, 64, new SolidTexture(r, g, b, a, border));
    t->create(nullptr, true);
    return t;
}

// An application that updates and draws its menus (and a tutorial manager when set).
class GuiApp : public TovApplication {
public:
    GuiApp() : TovApplication(TovTest::headlessSettings(800, 600)) {}
    void update(double dt) override {
        getMenuManager()->update(dt);
        if (tutorials)
            tutorials->update(dt);
    }
    void render(TovRenderContext* ctx) override {
        const TovRect screen(0.f, 0.f, float(ctx->logicalWidth), float(ctx->logicalHeight));
        for (int pass = 0; pass < 6; ++pass)
            getMenuManager()->render(*ctx, pass, screen);
        if (tutorials)
            tutorials->drawArrows(ctx, screen);
    }
    TovTutorialManager* tutorials = nullptr;
};

} // namespace guitest
