#pragma once
// Click to changed picture in a program of the SDL engine: the program's own loop on the
// real clock (it sleeps and waits for input as the program does), a click injected as SDL
// input, and the wall time until the first presented frame whose pixels differ from the
// frame shown before the click, with the process's CPU time over the same stretch and the
// time until the screen came to rest. The frame is read back from the off-screen picture
// the window is painted from; the read-backs are not counted.

#include "core/TovApplication.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTexture.h"
#include "gui/TovButton.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovSlider.h"
#include "gui/TovWindow.h"

#include "MachineFigures.h"
#include "TestHarness.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ClickPicture {

// The renderer the program gets on this machine: X11 when a display is set (the program's
// own path, GL on llvmpipe under Xvfb), else SDL's offscreen driver (GL through EGL).
inline void chooseVideo() {
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11" : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

inline std::string rendererName(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    std::string name = r && SDL_GetRendererInfo(r, &info) == 0 ? info.name : "none";
    if (name.rfind("opengl", 0) == 0) {
        using GetString = const unsigned char* (*)(unsigned);
        constexpr unsigned kGlRenderer = 0x1F01;
        if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
            if (const unsigned char* gl = get(kGlRenderer))
                name += std::string(" (") + reinterpret_cast<const char*>(gl) + ")";
    }
    return name + ", video driver " + (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?");
}

inline double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Reading {
    bool changed = false;   // a differing frame came within the time allowed
    bool wasStill = true;   // the screen had come to rest before the click
    double changeMs = 0;    // click to the present of the first differing frame
    double cpuMs = 0;       // process CPU over the same stretch
    double restMs = 0;      // click to the last present before the screen and the menus rested
    double settledMs = 0;   // click to the menus at rest (no change under way, nothing moving)
    double inputMs = 0;     // click to the end of the menu change (input is taken again)
    double completeMs = 0;  // click to the first frame presented with the coming screen whole
                            // (no menu change under way, its windows arrived)
    int framesToChange = 0; // frames presented up to and including the differing one
};

class Clicker {
public:
    explicit Clicker(TovEngine::TovApplication& app) : m_app(app), m_harness(app) {}

    TovTest::TestHarness& harness() { return m_harness; }

    // Runs passes until no frame was presented for quietMs, at most maxMs; false if it never rested.
    bool settle(double quietMs = 400, double maxMs = 6000) {
        const double start = nowMs();
        double lastPresent = start;
        while (nowMs() - start < maxMs) {
            const uint64_t before = m_app.getPresentedFrames();
            m_harness.frame(0);
            const double t = nowMs();
            if (m_app.getPresentedFrames() != before)
                lastPresent = t;
            else if (t - lastPresent >= quietMs && menusAtRest())
                return true;
        }
        return false;
    }

    // No menu change under way and every window of the current menu where it is going.
    bool menusAtRest() const {
        TovEngine::TovMenuManager* menus = m_app.getMenuManager();
        TovEngine::TovMenu* m = menus ? menus->getCurrentMenu() : nullptr;
        return m && !menus->isSwitching() && !m->isFading() && (!m->getRootWindow() || m->getRootWindow()->isIdle(true)) &&
               (!m->getShownWindow() || m->getShownWindow()->isIdle(true));
    }

    // Runs passes until done() holds (at most maxMs); false when it never did.
    bool runUntil(const std::function<bool()>& done, double maxMs) {
        const double start = nowMs();
        while (!done()) {
            if (nowMs() - start > maxMs)
                return false;
            m_harness.frame(0);
        }
        return true;
    }

    // The centre (at fx of its width) of a named window, in window pixels; false when absent.
    bool windowPoint(const std::string& name, int& x, int& y, double fx = 0.5) {
        TovEngine::TovMenuManager* menus = m_app.getMenuManager();
        TovEngine::TovWindow* w = menus ? menus->findWindow(name) : nullptr;
        return w && windowPoint(*w, x, y, fx);
    }
    bool windowPoint(TovEngine::TovWindow& w, int& x, int& y, double fx = 0.5) {
        if (m_app.getLogicalWidth() <= 0 || m_app.getLogicalHeight() <= 0)
            return false;
        const TovEngine::TovRect root(0.f, 0.f, float(m_app.getLogicalWidth()), float(m_app.getLogicalHeight()));
        const TovEngine::TovRect r = w.screenContentRect(root);
        x = int((r.left + (r.right - r.left) * fx) * m_app.getWindowWidth() / m_app.getLogicalWidth());
        y = int((r.top + r.bottom) / 2 * m_app.getWindowHeight() / m_app.getLogicalHeight());
        return true;
    }

    // The pointer goes to the point and the screen rests (a hover look is not the click's
    // answer); then press and release are injected and timed.
    // Waits up to maxMs for the changed picture, then up to restMaxMs more for the rest.
    Reading clickAt(int x, int y, double maxMs = 15000, double restMaxMs = 4000) {
        m_harness.mouseMove(x, y);
        Reading reading;
        reading.wasStill = settle();
        std::vector<uint32_t> shown;
        readPicture(shown);
        std::vector<uint32_t> now;
        double readBackMs = 0, readBackCpu = 0;
        const double cpu0 = processCpuMs();
        const double t0 = nowMs();
        m_harness.mouseButton(x, y, true);
        m_harness.mouseButton(x, y, false);
        double lastPresent = t0, lastBusy = t0, lastSwitching = t0;
        bool complete = false;
        int frames = 0;
        while (nowMs() - t0 - readBackMs < (reading.changed ? reading.changeMs + restMaxMs : maxMs)) {
            const uint64_t before = m_app.getPresentedFrames();
            m_harness.frame(0);
            const double t = nowMs();
            if (!menusAtRest())
                lastBusy = t;
            if (m_app.getMenuManager() && m_app.getMenuManager()->isSwitching())
                lastSwitching = t;
            if (m_app.getPresentedFrames() != before) {
                lastPresent = t;
                if (!complete && reading.changed && menusAtRest()) {
                    complete = true;
                    reading.completeMs = t - t0 - readBackMs;
                }
                if (reading.changed)
                    continue;
                ++frames;
                const double c = processCpuMs();
                if (!reading.changed) {
                    reading.changeMs = t - t0 - readBackMs;
                    reading.cpuMs = c - cpu0 - readBackCpu;
                    reading.framesToChange = frames;
                }
                readPicture(now);
                readBackMs += nowMs() - t;
                readBackCpu += processCpuMs() - c;
                reading.changed = now != shown;
                if (reading.changed && menusAtRest()) {
                    complete = true;
                    reading.completeMs = reading.changeMs;
                }
            } else if (reading.changed && t - lastPresent >= 400 && menusAtRest()) {
                break;
            }
        }
        reading.restMs = lastPresent - t0 - readBackMs;
        reading.settledMs = lastBusy - t0 - readBackMs;
        reading.inputMs = lastSwitching - t0 - readBackMs;
        // came to rest without a further frame: the last one showed it whole
        if (reading.changed && !complete)
            reading.completeMs = std::max(reading.changeMs, std::min(reading.restMs, std::max(0.0, reading.settledMs)));
        return reading;
    }

    // A click on the named window; a reading with changed false and a line when it is absent.
    Reading clickWindow(const std::string& name, double fx = 0.5) {
        int x = 0, y = 0;
        if (!windowPoint(name, x, y, fx)) {
            std::printf("  (%s is not on the screen)\n", name.c_str());
            return Reading{};
        }
        return clickAt(x, y);
    }

    // Times the click and keeps the reading under the label; prints it.
    Reading timed(const std::string& label, const std::function<Reading()>& click) {
        const Reading r = click();
        std::vector<Reading>& all = m_readings[label];
        if (all.empty())
            m_order.push_back(label);
        all.push_back(r);
        if (r.changed)
            std::printf("  %-40s %8.1f ms  cpu %8.1f ms  %3d frames  screen whole %8.1f ms  last frame %8.1f ms  "
                        "menus at rest %8.1f ms  input taken %8.1f ms%s\n",
                        label.c_str(), r.changeMs, r.cpuMs, r.framesToChange, r.completeMs, r.restMs,
                        std::max(0.0, r.settledMs), std::max(0.0, r.inputMs),
                        r.wasStill ? "" : "  (the screen was moving before)");
        else
            std::printf("  %-40s no changed picture\n", label.c_str());
        std::fflush(stdout);
        return r;
    }
    Reading timedWindow(const std::string& label, const std::string& window, double fx = 0.5) {
        return timed(label, [&] { return clickWindow(window, fx); });
    }

    // It takes the mouse and it and all it lies in are seen.
    static bool clickableNow(TovEngine::TovWindow& w) {
        if (!w.acceptsMouse())
            return false;
        for (TovEngine::TovWindow* x = &w; x; x = x->getParent())
            if (!(x->visible.value() > 0.0) || !(x->opacity.value() > 0.0))
                return false;
        return true;
    }

    // The screen changes named (label, what the user sees): the worst time from the click to
    // the first changed frame and to the first frame with the coming screen whole.
    void changeSummary(const char* program, const std::vector<std::pair<std::string, std::string>>& changes) const {
        std::printf("%s, screen changes: click to the first changed frame / to the coming screen whole\n", program);
        for (const auto& [label, shown] : changes) {
            auto found = m_readings.find(label);
            if (found == m_readings.end())
                continue;
            double first = 0, whole = 0;
            bool missed = false;
            for (const Reading& r : found->second) {
                missed = missed || !r.changed;
                first = std::max(first, r.changeMs);
                whole = std::max(whole, r.completeMs);
            }
            std::printf("  %-40s %8.1f ms / %8.1f ms  (%zu clicks)%s\n", shown.c_str(), first, whole,
                        found->second.size(), missed ? "  some changed nothing" : "");
        }
    }

    // The worst reading of each click beside the goals.
    void summary(const char* program) const {
        std::printf("%s, worst click to changed picture (goal: under 100 ms quiet, under 250 ms at load twice the cores)\n",
                    program);
        double worst = 0;
        for (const std::string& label : m_order) {
            double ms = 0, cpu = 0, input = 0;
            bool missed = false;
            for (const Reading& r : m_readings.at(label)) {
                missed = missed || !r.changed;
                ms = std::max(ms, r.changeMs);
                cpu = std::max(cpu, r.cpuMs);
                input = std::max(input, r.inputMs);
            }
            worst = std::max(worst, ms);
            std::printf("  %-40s %8.1f ms  cpu %8.1f ms  input taken %8.1f ms  (%zu clicks)%s%s\n", label.c_str(), ms,
                        cpu, input, m_readings.at(label).size(), missed ? "  some changed nothing" : "",
                        ms >= 100 ? "  over 100" : "");
        }
        std::printf("  worst of all %.1f ms\n", worst);
    }

private:
    // The off-screen picture the window is painted from, ARGB; empty when it cannot be read.
    void readPicture(std::vector<uint32_t>& out) {
        out.clear();
        SDL_Renderer* r = m_app.getRenderer();
        TovEngine::TovSDLRenderToTexture* target = m_app.getRenderTarget();
        SDL_Texture* tex = target && target->getTexture() ? target->getTexture()->getSDLTexture() : nullptr;
        if (!r || !tex)
            return;
        int w = 0, h = 0;
        if (SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0)
            return;
        out.resize(size_t(w) * size_t(h));
        SDL_Texture* previous = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, tex);
        SDL_Rect all{0, 0, w, h};
        if (SDL_RenderReadPixels(r, &all, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) != 0)
            out.clear();
        SDL_SetRenderTarget(r, previous);
    }

    TovEngine::TovApplication& m_app;
    TovTest::TestHarness m_harness;
    std::map<std::string, std::vector<Reading>> m_readings;
    std::vector<std::string> m_order;
};

// The increase or decrease arrow of a slider: the buttons among its children, left to right.
inline TovEngine::TovButton* sliderArrow(TovEngine::TovMenuManager& menus, const std::string& slider, bool increase) {
    TovEngine::TovWindow* s = menus.findWindow(slider);
    if (!s)
        return nullptr;
    std::vector<TovEngine::TovButton*> arrows;
    std::vector<TovEngine::TovWindow*> open{s};
    while (!open.empty()) {
        TovEngine::TovWindow* w = open.back();
        open.pop_back();
        if (auto* b = dynamic_cast<TovEngine::TovButton*>(w))
            arrows.push_back(b);
        for (TovEngine::TovWindow* c : w->getChildren())
            open.push_back(c);
    }
    if (arrows.empty())
        return nullptr;
    const TovEngine::TovRect root(0.f, 0.f, 1000.f, 1000.f);
    std::sort(arrows.begin(), arrows.end(), [&](TovEngine::TovButton* a, TovEngine::TovButton* b) {
        return a->screenContentRect(root).left < b->screenContentRect(root).left;
    });
    return increase ? arrows.back() : arrows.front();
}

} // namespace ClickPicture

namespace ClickPicture {

// A window the user can click now: it takes the mouse and it and all it lies in are seen.
inline bool clickable(TovEngine::TovApplication& app, const std::string& name) {
    TovEngine::TovWindow* w = app.getMenuManager() ? app.getMenuManager()->findWindow(name) : nullptr;
    return w && Clicker::clickableNow(*w);
}

// The window point (x, y) lies inside every window that clips what the arrow lies in (a scrolled page).
inline bool insideAncestors(TovEngine::TovApplication& app, TovEngine::TovWindow& w, int x, int y) {
    if (app.getWindowWidth() <= 0 || app.getWindowHeight() <= 0)
        return false;
    const TovEngine::TovRect root(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight()));
    const float lx = float(x) * app.getLogicalWidth() / app.getWindowWidth();
    const float ly = float(y) * app.getLogicalHeight() / app.getWindowHeight();
    for (TovEngine::TovWindow* p = w.getParent(); p; p = p->getParent()) {
        auto* list = dynamic_cast<TovEngine::TovScrollView*>(p);
        if (!list && !(p->clipChildren.value() > 0.0))
            continue;
        const TovEngine::TovRect r = list ? p->screenContentRect(root) : p->screenRect(root);
        const float bottom = list ? std::min(r.bottom, list->rowsShownTo(r)) : r.bottom;
        if (lx < r.left || lx > r.right || ly < r.top || ly > bottom)
            return false;
    }
    return lx >= 0 && ly >= 0 && lx <= root.right && ly <= root.bottom;
}

// The options screen of both card programs: opened, each tab, a slider's arrow, left by OK
// (which saves) or by Cancel.
inline void visitOptions(Clicker& clicker, TovEngine::TovApplication& app, const std::string& openButton,
                         const std::string& suffix, bool leaveByOk, const std::function<void()>& afterOpen) {
    clicker.timedWindow("Options" + suffix, openButton);
    if (afterOpen)
        afterOpen();
    for (const char* tab : {"GFX", "PLAYER", "RULES", "GENERAL"})
        clicker.timedWindow(std::string("Options tab ") + tab + suffix, std::string("BUTTON_OPTIONS_TABBAR_") + tab);
    // An arrow that moves its slider (not the decrease at the minimum) and lies inside
    // the part of the page scrolled into view.
    TovEngine::TovButton* arrow = nullptr;
    int x = 0, y = 0;
    for (const char* name : {"SLIDER_OPTIONS_MUSIC", "SLIDER_OPTIONS_SOUND"}) {
        auto* slider = dynamic_cast<TovEngine::TovSlider*>(app.getMenuManager()->findWindow(name));
        if (!slider)
            continue;
        TovEngine::TovButton* a = sliderArrow(*app.getMenuManager(), name, !(slider->value > slider->minimum));
        // A slider below the page's shown rows is scrolled to, as the user would.
        TovEngine::TovScrollView* list = nullptr;
        for (TovEngine::TovWindow* p = slider->getParent(); p && !list; p = p->getParent())
            list = dynamic_cast<TovEngine::TovScrollView*>(p);
        for (int notch = 0; a && list && notch < 12 && clicker.windowPoint(*a, x, y) && !insideAncestors(app, *a, x, y);
             ++notch) {
            list->wheel(false);
            clicker.settle(200, 2000);
        }
        if (a && clicker.windowPoint(*a, x, y) && insideAncestors(app, *a, x, y)) {
            arrow = a;
            break;
        }
    }
    if (arrow)
        clicker.timed("slider arrow" + suffix, [&] { return clicker.clickAt(x, y); });
    else
        std::printf("  (no slider arrow in view)\n");
    if (leaveByOk)
        clicker.timedWindow("Options OK (saves)" + suffix, "BUTTON_OPTIONS_OK");
    else
        clicker.timedWindow("Options Cancel" + suffix, "BUTTON_OPTIONS_CANCEL");
}

// The main menu's pages and the options in rounds, then the options in a window
// standing upright; the window is put back to width x height.
inline void visitMenuPages(Clicker& clicker, TovEngine::TovApplication& app, int rounds, int width, int height) {
    for (int round = 0; round < rounds; ++round) {
        std::printf(" round %d\n", round + 1);
        visitOptions(clicker, app, "BUTTON_MAIN_OPTIONS", "", true, nullptr);
        const char* pages[][3] = {{"Statistics", "BUTTON_MAIN_STATS", "BUTTON_STATS_OK"},
                                  {"Help", "BUTTON_MAIN_HELP", "BUTTON_HELP_OK"},
                                  {"Credits", "BUTTON_MAIN_CREDITS", "BUTTON_CREDITS_OK"},
                                  {"Profile", "BUTTON_MAIN_ACCOUNT", "BUTTON_ACCOUNT_OK"}};
        for (const auto& page : pages) {
            clicker.timedWindow(page[0], page[1]);
            clicker.timedWindow(std::string(page[0]) + " back", page[2]);
        }
    }
    clicker.harness().resizeWindow(height * 3 / 4, height);
    clicker.settle(600, 10000);
    std::printf(" portrait %dx%d\n", app.getWindowWidth(), app.getWindowHeight());
    visitOptions(clicker, app, "BUTTON_MAIN_OPTIONS", " (portrait)", false, nullptr);
    clicker.harness().resizeWindow(width, height);
    clicker.settle(600, 10000);
}

} // namespace ClickPicture
