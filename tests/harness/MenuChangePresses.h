#pragma once
// Presses at every button's resting place at every frame of a menu change, in a program
// of the SDL engine run pass by pass on a fake clock. A press may reach only the button
// that takes it at that place once everything rests, or none; a button sliding past the
// pointer must never take it. Each press is handed to the program's own event source
// between two passes and let go away from the button, so that it clicks nothing and the
// change runs on as it would. The passes are not drawn (the windows' places come from
// their update, not from drawing), which keeps the many passes quick.

#include "TestHarness.h"
#include "core/TovApplication.h"
#include "core/TovEventSource.h"
#include "gui/TovButton.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace TovTest {

class MenuChangePresses {
public:
    using Point = std::pair<int, int>; // window pixels

    // The menus are all built at start and live as long as the program: their buttons are listed once.
    MenuChangePresses(TovEngine::TovApplication& app, TestHarness& harness) : m_app(app), m_harness(harness) {
        std::vector<TovEngine::TovWindow*> all;
        menus().collectWindows(all);
        for (TovEngine::TovWindow* w : all)
            if (auto* b = dynamic_cast<TovEngine::TovButton*>(w))
                m_buttons.push_back(b);
    }

    // Passes until no change runs and the current menu and its overlay stand still.
    bool settle(int maxFrames = 400) {
        for (int i = 0; i < maxFrames; ++i) {
            if (atRest())
                return true;
            pass();
        }
        return atRest();
    }

    std::string currentMenu() const {
        TovEngine::TovMenu* m = menus().getCurrentMenu();
        return m ? m->getName() : "";
    }

    // The centres of the buttons of the current menu's input window, at rest.
    std::vector<Point> buttonCentres() const {
        std::vector<Point> out;
        TovEngine::TovMenu* m = menus().getCurrentMenu();
        TovEngine::TovWindow* top = m ? (m->getShownWindow() ? m->getShownWindow() : m->getRootWindow()) : nullptr;
        if (!top)
            return out;
        std::vector<TovEngine::TovWindow*> all;
        top->collectSubtree(all);
        const TovEngine::TovRect screen = logicalScreen();
        for (TovEngine::TovWindow* w : all) {
            if (!dynamic_cast<TovEngine::TovButton*>(w))
                continue;
            const TovEngine::TovRect r = w->screenContentRect(screen);
            const double x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            if (x > 0 && y > 0 && x < screen.right && y < screen.bottom)
                out.emplace_back(int(x * m_app.getWindowWidth() / screen.right),
                                 int(y * m_app.getWindowHeight() / screen.bottom));
        }
        return out;
    }

    // The button a press at the point takes now ("" for none); the press is let go
    // away from it, so nothing is clicked.
    std::string pressAt(const Point& p) {
        TovEngine::TovEventSource* events = m_app.getEventSource();
        send(events, motion(p));
        send(events, button(p, true));
        std::string taken;
        for (TovEngine::TovButton* b : m_buttons)
            if (b->isPressed())
                taken = b->name();
        const Point away{1, 1};
        send(events, motion(away));
        send(events, button(away, false));
        return taken;
    }

    // Clicks the opener at rest, presses at every point at every frame until the change
    // it starts has ended and all rests, then compares each press with a press at the
    // same point at rest. The returned lines name each press that went elsewhere.
    std::vector<std::string> check(const std::string& opener, const std::vector<Point>& points,
                                   const std::string& expectedMenu) {
        std::vector<std::string> faults;
        if (!settle() || !m_harness.clickWindow(opener)) {
            faults.push_back(opener + ": not clickable at rest");
            return faults;
        }
        struct Seen {
            int frame;
            Point at;
            std::string taken;
        };
        std::vector<Seen> seen;
        pass(); // the click is handled: the change begins
        if (!menus().isSwitching()) {
            faults.push_back(opener + ": started no menu change");
            return faults;
        }
        for (int frame = 1; frame < 400 && !atRest(); ++frame) {
            for (const Point& p : points)
                seen.push_back({frame, p, pressAt(p)});
            pass();
        }
        if (!settle() || currentMenu() != expectedMenu) {
            faults.push_back(opener + ": ended in " + currentMenu() + ", not " + expectedMenu);
            return faults;
        }
        std::map<Point, std::string> atRestTaken;
        for (const Point& p : points)
            atRestTaken[p] = pressAt(p);
        for (const Seen& s : seen)
            if (!s.taken.empty() && s.taken != atRestTaken[s.at]) {
                char line[256];
                std::snprintf(line, sizeof line, "after %s, %d ms in, a press at %d,%d took %s; at rest it takes %s",
                              opener.c_str(), s.frame * int(kFrameMs), s.at.first, s.at.second, s.taken.c_str(),
                              atRestTaken[s.at].empty() ? "nothing" : atRestTaken[s.at].c_str());
                faults.push_back(line);
            }
        return faults;
    }

    // A page opened from the main menu and left again by its back button: each change
    // checked with presses at the buttons' places of both menus.
    std::vector<std::string> checkPage(const std::string& opener, const std::string& page, const std::string& back) {
        std::vector<std::string> faults;
        const std::string mainMenu = currentMenu();
        std::vector<Point> points = buttonCentres();
        // once there and back unwatched, to learn where the page's buttons rest
        if (!clickAndSettle(opener) || currentMenu() != page) {
            faults.push_back(opener + ": did not open " + page);
            return faults;
        }
        for (const Point& p : buttonCentres())
            points.push_back(p);
        if (!clickAndSettle(back) || currentMenu() != mainMenu) {
            faults.push_back(back + ": did not lead back to " + mainMenu);
            return faults;
        }
        for (const std::string& f : check(opener, points, page))
            faults.push_back(f);
        if (currentMenu() != page)
            return faults;
        for (const std::string& f : check(back, points, mainMenu))
            faults.push_back(f);
        return faults;
    }

    static constexpr uint32_t kFrameMs = 16;

private:
    // A click on the named window, handled by the next pass, then passes until all rests.
    bool clickAndSettle(const std::string& name) {
        if (!m_harness.clickWindow(name))
            return false;
        pass();
        return settle();
    }
    void pass() {
        m_app.suspended = true;
        m_harness.frame(kFrameMs);
        m_app.suspended = false;
    }
    TovEngine::TovMenuManager& menus() const { return *m_app.getMenuManager(); }
    TovEngine::TovRect logicalScreen() const {
        return TovEngine::TovRect(0.f, 0.f, float(m_app.getLogicalWidth()), float(m_app.getLogicalHeight()));
    }
    bool atRest() const {
        TovEngine::TovMenu* m = menus().getCurrentMenu();
        return m && !menus().isSwitching() && !m->isFading() && (!m->getRootWindow() || m->getRootWindow()->isIdle(true)) &&
               (!m->getShownWindow() || m->getShownWindow()->isIdle(true));
    }
    SDL_Event motion(const Point& p) const {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(m_app.getWindow());
        e.motion.x = p.first;
        e.motion.y = p.second;
        return e;
    }
    SDL_Event button(const Point& p, bool down) const {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(m_app.getWindow());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = p.first;
        e.button.y = p.second;
        return e;
    }
    static void send(TovEngine::TovEventSource* events, const SDL_Event& e) {
        if (events)
            events->handleEvent(e);
    }

    TovEngine::TovApplication& m_app;
    TestHarness& m_harness;
    std::vector<TovEngine::TovButton*> m_buttons;
};

// The pages both card programs open from their main menu, with the button there and back.
struct PageOfMainMenu {
    const char* opener;
    const char* page;
    const char* back;
};
inline const PageOfMainMenu kPagesOfMainMenu[] = {{"BUTTON_MAIN_CREDITS", "MENU_CREDITS", "BUTTON_CREDITS_OK"},
                                                  {"BUTTON_MAIN_HELP", "MENU_HELP", "BUTTON_HELP_OK"},
                                                  {"BUTTON_MAIN_STATS", "MENU_STATISTICS", "BUTTON_STATS_OK"},
                                                  {"BUTTON_MAIN_ACCOUNT", "MENU_ACCOUNT", "BUTTON_ACCOUNT_OK"},
                                                  {"BUTTON_MAIN_OPTIONS", "MENU_OPTIONS", "BUTTON_OPTIONS_CANCEL"}};

// From the resting main menu to the page and back: no press went astray, and the main menu is back.
inline void expectPressesTakeTheRestingButtons(MenuChangePresses& presses, const PageOfMainMenu& p) {
    ASSERT_TRUE(presses.settle(1000));
    ASSERT_EQ(presses.currentMenu(), "MENU_MAIN");
    const std::vector<std::string> faults = presses.checkPage(p.opener, p.page, p.back);
    std::string shown;
    for (size_t i = 0; i < faults.size() && i < 8; ++i)
        shown += "\n  " + faults[i];
    EXPECT_TRUE(faults.empty()) << faults.size() << " presses went astray" << shown;
    EXPECT_EQ(presses.currentMenu(), "MENU_MAIN");
}

// Cases by orientation and page: "LandscapeCREDITS".
inline std::string orientationAndPageName(const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
    const std::string page = kPagesOfMainMenu[std::get<1>(info.param)].page;
    return std::string(std::get<0>(info.param) ? "Landscape" : "Portrait") + page.substr(5);
}

} // namespace TovTest
