#pragma once
// The whole Doppelkopf program started headless against the built archive with
// every screen installed, and a walk through every menu, overlay, question panel
// and in-game window a player can bring up. Each stop is handed to a check.

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "core/TovLocalization.h"
#include "app/TutorialManager.h"
#include "help/HilfeUndTutorials.h"
#include "ingame/IngameScreens.h"
#include "ingame_extras/IngameExtras.h"
#include "options/OptionsMenu.h"

#include "TestHarness.h"
#include "../support/DkProgramFolder.h"
#include "../support/DkScreens.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovTutorialManager.h"
#include "model/HumanPlayer.h"
#include "model/SpielAuswertung.h"
#include "profile/ProfilManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace dkscreens {

using namespace TovEngine;

// Orientation (landscape?) and language (0 German, 1 English).
using Variant = std::tuple<bool, int>;

inline std::string variantName(const ::testing::TestParamInfo<Variant>& info) {
    return std::string(std::get<0>(info.param) ? "Landscape" : "Portrait") +
           (std::get<1>(info.param) == 1 ? "English" : "German");
}

class ScreenWalk : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        if (!folder.enter("dkscreens"))
            GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
        TovTest::installEveryDkScreen();
    }
    void TearDown() override {
        if (app)
            app->clickProbe = nullptr;
        if (app && app->inGame)
            app->endMatch();
        if (harness)
            harness->finish();
        harness.reset();
        app.reset();
        QuendalDoppelkopfNeuApplication::screenInstaller() = nullptr;
        folder.leave();
    }

    void start() {
        landscape = std::get<0>(GetParam());
        language = std::get<1>(GetParam());
        width = landscape ? 1024 : 768;
        height = landscape ? 768 : 1024;
        std::filesystem::create_directories(folder.userFolder);
        std::ofstream(folder.userFolder + "profile0.yaml")
            << "AnimateMenus: 0\nFirstAppStart: 0\nLanguage: " << language << "\n";
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(width, height));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        settle();
    }
    void settle(int frames = 3) { harness->frames(frames, 16); }

    TovMenuManager& menus() { return *app->getMenuManager(); }
    TovTutorialManager& tours() { return *app->tutorialManager; }
    TovRect screen() const {
        return TovRect(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
    }

    // The window that takes input now: the current menu's shown overlay, else its root.
    TovWindow* inputTarget() {
        TovMenu* m = menus().getCurrentMenu();
        if (!m)
            return nullptr;
        return m->getShownWindow() ? m->getShownWindow() : m->getRootWindow();
    }

    // A real click (window pixels) at a point given in logical pixels.
    void clickAt(double lx, double ly) {
        harness->click(int(lx * width / app->getLogicalWidth()), int(ly * height / app->getLogicalHeight()));
        // Handled without drawing (drawing is the slow part; the layout of the last
        // drawn frame stands), past the double-click time so each click stands alone.
        app->suspended = true;
        harness->frame(250);
        app->suspended = false;
    }
    // A real click at a window's centre with its handler running (to move between screens).
    void go(const std::string& name) { go(menus().findWindow(name), name); }
    void go(TovWindow* w, const std::string& name = "") {
        ASSERT_NE(w, nullptr) << name;
        const TovRect r = w->screenContentRect(screen());
        clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        settle();
    }

    // Drawn: it and every window up to top are visible and not cut away by a clipping parent.
    bool drawn(TovWindow* w, TovWindow* top) const {
        for (TovWindow* x = w; x; x = x->getParent()) {
            if (!(x->visible.value() > 0.0) || !(x->opacity.value() > 0.01))
                return false;
            if (x == top)
                return true;
            // a row waiting below a scroll view's shown rows
            if (auto* view = dynamic_cast<TovScrollView*>(x); view && x != w) {
                const TovRect r = w->screenContentRect(screen());
                if ((r.top + r.bottom) / 2 > view->rowsShownTo(view->screenContentRect(screen())))
                    return false;
            }
            TovWindow* parent = x->getParent();
            if (parent && parent->clipChildren.value() > 0.0) {
                TovWindow* grand = parent->getParent();
                const TovRect p = grand ? grand->screenContentRect(screen()) : screen();
                if (parent->isChildClipped(*x, p, true))
                    return false;
            }
        }
        return false;
    }

    // Windows of top's tree in the order they are drawn: by draw layer, then tree order.
    std::vector<TovWindow*> drawOrder(TovWindow* top) const {
        std::vector<TovWindow*> all, out;
        top->collectSubtree(all);
        for (int pass = 0; pass <= 5; ++pass)
            for (TovWindow* w : all)
                if (int(w->drawPass.value()) == pass)
                    out.push_back(w);
        return out;
    }

    static bool within(const TovWindow* w, const TovWindow* ancestor) {
        for (const TovWindow* x = w; x; x = x->getParent())
            if (x == ancestor)
                return true;
        return false;
    }

    // A picture drawn after w covers the point (order: drawOrder of top).
    bool covered(TovWindow* w, TovWindow* top, const TovPoint& p, const std::vector<TovWindow*>& order) const {
        bool after = false;
        for (TovWindow* x : order) {
            if (x == w) {
                after = true;
                continue;
            }
            if (!after || x->layers.empty() || within(x, w) || within(w, x))
                continue;
            const TovRect r = x->screenContentRect(screen());
            if (p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom && drawn(x, top))
                return true;
        }
        return false;
    }

    // A button a player sees and may press: drawn, input enabled all the way up, not
    // cut off for the mouse, on the screen and not covered by a later picture.
    bool pressable(TovButton* b, TovWindow* top, const std::vector<TovWindow*>& order) const {
        if (!drawn(b, top))
            return false;
        const TovRect s = screen();
        for (TovWindow* x = b; x; x = x->getParent()) {
            if (!x->acceptsMouse())
                return false;
            if (x == top)
                break;
            TovWindow* parent = x->getParent();
            if (parent && parent->clipMouse.value() > 0.0) {
                TovWindow* grand = parent->getParent();
                const TovRect p = grand ? grand->screenContentRect(s) : s;
                if (parent->isChildClipped(*x, p, false))
                    return false;
            }
        }
        const TovRect r = b->screenContentRect(s);
        const TovPoint c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (r.right - r.left < 2 || r.bottom - r.top < 2 || c.x < 0 || c.y < 0 || c.x >= s.right || c.y >= s.bottom)
            return false;
        return !covered(b, top, c, order);
    }
    bool pressable(TovButton* b) {
        TovWindow* top = inputTarget();
        return top && within(b, top) && pressable(b, top, drawOrder(top));
    }

    std::vector<TovButton*> pressableButtons() {
        std::vector<TovButton*> out;
        TovWindow* top = inputTarget();
        if (!top)
            return out;
        const std::vector<TovWindow*> order = drawOrder(top);
        for (TovWindow* w : order)
            if (auto* b = dynamic_cast<TovButton*>(w); b && pressable(b, top, order))
                out.push_back(b);
        return out;
    }

    // A stop of the walk: brings the program there; the check runs; leave takes it back.
    struct Stop {
        std::string name;
        std::function<void()> enter;
        std::function<void()> leave;
    };

    // Every screen a player can bring up, in an order that needs no restart: the
    // menus (with the welcome tour), or the table's windows in a match.
    enum class Part { Menus, Table };
    void walk(Part part, const std::function<void(const std::string&)>& check) {
        start();
        // The welcome tour is up on a fresh profile.
        if (tours().getShownWindow())
            check("welcome tour");
        tours().enabled = false;
        for (int i = 0; i < 5 && tours().getShownWindow(); ++i) {
            TovWindow* shown = tours().getShownWindow();
            go(shown->findChild("BUTTON_TUTORIAL_" + shown->name().substr(std::string("WND_OVERLAY_TUTORIAL_").size()) +
                                    "_OK",
                                false));
        }
        ASSERT_EQ(tours().getShownWindow(), nullptr);
        if (part == Part::Table) {
            walkTable(check);
            return;
        }
        check("MENU_MAIN");

        const std::vector<Stop> menuStops = {
            {"MENU_ACCOUNT", [&] { go("BUTTON_MAIN_ACCOUNT"); }, nullptr},
            {"WND_OVERLAY_ACCOUNT_DELETE", [&] { app->openOverlay(app->menuAccount, "WND_OVERLAY_ACCOUNT_DELETE"); },
             [&] { app->closeOverlay(app->menuAccount); settle(); go("BUTTON_ACCOUNT_OK"); }},
            {"MENU_CREDITS", [&] { go("BUTTON_MAIN_CREDITS"); }, [&] { go("BUTTON_CREDITS_OK"); }},
            {"MENU_STATISTICS", [&] { go("BUTTON_MAIN_STATS"); }, nullptr},
            {"WND_OVERLAY_STATS_DELETE", [&] { app->openOverlay(app->menuStatistics, "WND_OVERLAY_STATS_DELETE"); },
             [&] { app->closeOverlay(app->menuStatistics); settle(); go("BUTTON_STATS_OK"); }},
            {"MENU_OPTIONS general", [&] { go("BUTTON_MAIN_OPTIONS"); }, nullptr},
            {"MENU_OPTIONS graphics", [&] { go("BUTTON_OPTIONS_TABBAR_GFX"); }, nullptr},
            {"MENU_OPTIONS rules", [&] { go("BUTTON_OPTIONS_TABBAR_RULES"); }, nullptr},
            {"MENU_OPTIONS players", [&] { go("BUTTON_OPTIONS_TABBAR_PLAYER"); }, [&] { go("BUTTON_OPTIONS_CANCEL"); }},
            {"MENU_HELP", [&] { go("BUTTON_MAIN_HELP"); }, [&] { go("BUTTON_HELP_OK"); }},
        };
        for (const Stop& s : menuStops)
            run(s, check);
    }

    void run(const Stop& s, const std::function<void(const std::string&)>& check) {
        SCOPED_TRACE(s.name);
        app->clickProbe = nullptr;
        s.enter();
        settle();
        check(s.name);
        app->clickProbe = nullptr;
        if (s.leave) {
            s.leave();
            settle();
        }
    }

    void walkTable(const std::function<void(const std::string&)>& check) {
        auto* extras = ingame_extras::IngameExtras::of(*app);
        auto* screens = ingame::IngameScreens::of(*app);
        ASSERT_NE(extras, nullptr);
        ASSERT_NE(screens, nullptr);
        const std::string sfx = landscape ? "_hori" : "";
        auto run = [&](const Stop& s) { this->run(s, check); };
        app->startIngame(nullptr, true);
        settle(20);
        auto move = [&](const std::string& window, const std::string& design) {
            if (TovWindow* w = menus().findWindow(window))
                w->setDesign(design + sfx);
        };
        // An evaluation as a deal gives it, in the texts of both languages.
        model::SimpleSpielAuswertung ausw;
        TovLocalization* loc = app->getLocalization();
        for (int lang = 0; lang < 2; ++lang) {
            auto text = [&](const char* key) { return loc ? loc->getTextIn(key, lang) : std::string(key); };
            // as long as a deal's: taller than its scroll view, which shows its end
            ausw.texte[size_t(lang)] = std::string(lang ? "Normal game" : "Normalspiel") + "\n" +
                                       text("TEXT_REPARTY") + ": 167 " + text("TEXT_AUGEN") + "\n(" +
                                       text("TEXT_SIEGBEDINGUNGEN") + ": 120 " + text("TEXT_AUGEN") + ")\n\n- " +
                                       text("TEXT_RE_GEWONNEN") + ",  +1\n- " + text("TEXT_SONDERPUNKT0") +
                                       ",  +1\n\n" + text("TEXT_SONDERPUNKT0") + ":\n- " +
                                       text("TEXT_RE_GEWONNEN") + ",  +1\n\n" + text("TEXT_REPARTY") + " " +
                                       text("TEXT_ERHAELT") + " 2\n" + text("TEXT_KONTRAPARTY") + " " +
                                       text("TEXT_ERHAELT") + " -2";
            ausw.texte[size_t(2 + lang)] = "Peter/Sabine  +2/+2";
            ausw.texte[size_t(4 + lang)] = "Andrea/Ich  -2/-2";
            ausw.texte[size_t(6 + lang)] = "151 " + text("TEXT_AUGEN");
            ausw.texte[size_t(8 + lang)] = "89 " + text("TEXT_AUGEN");
            ausw.texte[size_t(10 + lang)] = text("TEXT_GAME") + " " + text("TEXT_WON");
            ausw.texte[size_t(12 + lang)] = text("TEXT_REPARTY");
            ausw.texte[size_t(14 + lang)] = text("TEXT_KONTRAPARTY");
        }
        const std::vector<Stop> ingameStops = {
            {"table", [] {}, nullptr},
            {"button bar", [&] { go("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN"); }, nullptr},
            {"pause", [&] { extras->openPause(); }, nullptr},
            {"restart", [&] { go("BUTTON_INGAME_PAUSE_BUTTON1"); },
             [&] { go("BUTTON_INGAME_RESTART_BUTTON2"); go("BUTTON_INGAME_PAUSE_BUTTON0"); }},
            {"score table", [&] { extras->togglePunkteTabelle(); }, [&] { extras->closePunkteTabelle(); }},
            {"last trick", [&] { extras->toggleLetzterStich(); }, [&] { extras->closeLetzterStich(); }},
            {"chat", [&] { extras->toggleChat(); }, [&] { extras->closeChat(); }},
            // Short answers in the small bubbles, announcements in the big ones.
            {"speech bubbles",
             [&] {
                 TovLocalization* l = app->getLocalization();
                 const std::string texts[4] = {l->getText("TEXT_GESUND"),
                                               l->getText("TEXT_KEINE90") + ", " + l->getText("TEXT_KONTRA"),
                                               l->getText("TEXT_VORBEHALT"), l->getText("TEXT_FLEISCHLOSER")};
                 for (int seat = 0; seat < 4; ++seat)
                     screens->openSpeechBubble(seat, texts[seat], seat % 2 == 0, 1000.0);
                 settle(40);
             },
             [&] {
                 for (int seat = 0; seat < 4; ++seat) {
                     screens->closeSpeechBubble(seat, true);
                     screens->closeSpeechBubble(seat, false);
                 }
             }},
            {"question 1-2-3",
             [&] { screens->show123Question(1, true, true, true, "Gesund oder Vorbehalt?", "Gesund", "Vorbehalt", "Solo"); },
             [&] { screens->answer123(1); }},
            {"question yes/no", [&] { screens->showJaNeinQuestion(3, "Hochzeit?"); },
             [&] { screens->answerJaNein(false); }},
            {"chooser",
             [&] {
                 if (model::HumanPlayer* h = screens->human())
                     h->spielart = 5;
                 app->spielwahlShown = true;
                 screens->refreshSpielartPanel();
                 move("PANEL_INGAME_SPIELWAHL", "inside");
             },
             [&] {
                 move("PANEL_INGAME_SPIELWAHL", "outside");
                 app->spielwahlShown = false;
             }},
            {"evaluation", [&] { screens->onSpielAuswertung(ausw); }, [&] { screens->closeAuswertung(); }},
            {"match finished", [&] { move("PANEL_INGAME_PARTY_FINISHED", "inside"); },
             [&] { move("PANEL_INGAME_PARTY_FINISHED", "outside"); }},
            {"save override", [&] { app->openOverlay(app->menuIngame, "WND_OVERLAY_SAVE_OVERRIDE"); },
             [&] { app->closeOverlay(app->menuIngame); }},
            {"hint", [&] { app->showHint("TEXT_SAVE_SUCESS", app->menuIngame, true, ""); },
             [&] { app->closeHint(app->menuIngame); }},
        };
        for (const Stop& s : ingameStops)
            run(s);
    }

public:
    // The checks over a walk (screens_test.cpp); each returns how many things it checked.
    int clickAll(Part part);
    int checkTexts(Part part);

protected:
    TovTest::DkProgramFolder folder;
    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
    bool landscape = false;
    int language = 0;
    int width = 0, height = 0;
};

} // namespace dkscreens
