#pragma once
// The Lurvenko program started headless against its built archive, driven by
// clicks on named windows with a fake clock.

#include "app/LurvenkoApplication.h"

#include "LabelText.h"
#include "TestHarness.h"
#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovWindow.h"
#include "model/SkatProfil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SkatProgram : public ::testing::Test {
protected:
    using TovMenuManager = TovEngine::TovMenuManager;
    using TovMenu = TovEngine::TovMenu;
    using TovWindow = TovEngine::TovWindow;
    using TovRect = TovEngine::TovRect;
    using TovLabel = TovEngine::TovLabel;

    static std::string workDir() { return std::string(CG_BINARY_DIR) + "/bin/lurvenko"; }

    void SetUp() override {
        if (!fs::exists(workDir() + "/skat.gob"))
            GTEST_SKIP() << "data archive not built (target skat-data)";
        oldDir = fs::current_path();
        fs::current_path(workDir());
        home = TovTest::makeTempDir("skatapp");
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        userFolder = home + "/Lurvenko/";
        profile::SkatProfilManager::destroyInstance();
    }
    void TearDown() override {
        harness.reset();
        app.reset();
        profile::SkatProfilManager::destroyInstance();
        std::error_code ec;
        fs::remove_all(home, ec);
        if (!oldDir.empty())
            fs::current_path(oldDir);
    }

    void start(int w = 768, int h = 1024) {
        app = std::make_unique<LurvenkoApplication>(
            TovTest::headlessSettings(w, h, TovEngine::TovApplicationSettings::lurvenko()));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        settle();
    }
    // Menus always blend here: frames until the switch, the overlays and every window are at rest.
    // Large steps of the fake clock: a blend needs a few frames, not dozens.
    void settle() {
        harness->frames(2, 100);
        for (int i = 0; i < 100 && !atRest(); ++i)
            harness->frame(100);
    }
    bool atRest() {
        TovMenu* m = menus().getCurrentMenu();
        return m && !menus().isSwitching() && !m->isFading() &&
               (!m->getRootWindow() || m->getRootWindow()->isIdle(true)) &&
               (!m->getShownWindow() || m->getShownWindow()->isIdle(true));
    }

    TovMenuManager& menus() { return *app->getMenuManager(); }
    std::string current() {
        TovMenu* m = menus().getCurrentMenu();
        return m ? m->getName() : "";
    }
    // A click at fx of the window's width, half its height; no frames run after it.
    void clickWindow(const std::string& name, double fx = 0.5) {
        ASSERT_TRUE(harness->clickWindow(name, fx)) << name;
    }
    void click(const std::string& name, double fx = 0.5) {
        clickWindow(name, fx);
        settle();
    }
    // The help page opened on a fresh start in each orientation and language;
    // after body the program is started anew for the next.
    // The help page opened in a fresh program at each size in each language; body gets the
    // size as "WxH".
    void forEachHelpPage(std::initializer_list<std::pair<int, int>> sizes, std::initializer_list<int> languages,
                         const std::function<void(const std::string& size)>& body) {
        for (const auto& [w, h] : sizes)
            for (const int language : languages) {
                const std::string size = std::to_string(w) + "x" + std::to_string(h);
                SCOPED_TRACE(size + (language ? " English" : " German"));
                start(w, h);
                app->getLocalization()->setLanguage(language);
                click("BUTTON_MAIN_HELP");
                ASSERT_EQ(current(), "MENU_HELP");
                body(size);
                harness.reset();
                app.reset();
                TearDown();
                SetUp();
            }
    }
    void forEachHelpPage(const std::function<void()>& body) {
        forEachHelpPage({{768, 1024}, {1024, 768}}, {0, 1}, [&](const std::string&) { body(); });
    }
    TovEngine::TovScrollView* helpView() {
        return dynamic_cast<TovEngine::TovScrollView*>(menus().findWindow("SCROLLVIEW_HELP"));
    }
    // The open help's list, scrolled so that the window's top stands at the view's top.
    void scrollHelpTo(TovEngine::TovScrollView& view, const TovWindow& window, int frames) {
        const TovRect v = view.screenContentRect(screen());
        view.scrollBy(0.0, -(window.screenContentRect(screen()).top - v.top) / (v.bottom - v.top));
        harness->frames(frames, 16);
    }
    // The text of the hint shown over the current menu ("" when none is shown).
    std::string hint() { return TovTest::shownHintText(menus(), menus().getCurrentMenu()); }
    std::string labelText(const std::string& name) {
        auto* l = dynamic_cast<TovLabel*>(menus().findWindow(name));
        return l ? l->getText() : std::string("<none>");
    }
    std::string text(const char* key) { return app->getLocalization()->getText(key); }
    // The screen in the program's logical units, as its windows are laid out on it.
    TovRect screen() { return TovRect(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight())); }
    // Where a label's text lands when drawn in its place on the screen: laid out, not drawn.
    TovRect textBoundsOf(TovLabel& label) { return TovTest::measuredTextOf(label, *app->getRenderContext(), screen()); }
    profile::SkatProfilDaten& profil() { return *profile::SkatProfilManager::instance()->aktuell; }
    std::string profileFile() { return readFile(profile::SkatProfilManager::profileFileName(userFolder, 0)); }

    fs::path oldDir;
    std::string home, userFolder;
    TovTest::FakeClock clock;
    std::unique_ptr<LurvenkoApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
};
