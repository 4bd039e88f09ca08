// Installation, shared helpers, the frame with its tabs, and OK / CANCEL.

#include "options/OptionsMenu.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovSlider.h"
#include "gui/TovWindow.h"
#include "options/OptionenRahmen.h"
#include "profile/ProfilManager.h"

#include <SDL_log.h>

#include <cstdlib>
#include <map>
#include <memory>

using namespace TovEngine;

namespace options {

namespace {
// Keeps one options menu object per application in a static map and wires it to that application.
// install() creates the object, hangs its methods into the application's hooks and registers the
// button handlers by name; later the buildOptionsMenu hook creates the frame and then the four
// pages, which scrollPage hangs into the frame's panel. Toggle handlers write into the
// application's editedProfil, and a visit ends either in saveEditedOptions, which hands the copy
// to the profile manager, or in discardEditedOptions, which applies the current profile again if
// the copy differed.
std::map<const QuendalDoppelkopfNeuApplication*, std::unique_ptr<OptionsMenu>>& registry() {
    static std::map<const QuendalDoppelkopfNeuApplication*, std::unique_ptr<OptionsMenu>> r;
    return r;
}
} // namespace

// Fills the replaceable functions and the environment the row and frame builders work with. The
// lambdas hold a bare this, so the object must stay at its address; the registry keeps it behind a
// unique_ptr and copying is deleted.
OptionsMenu::OptionsMenu(QuendalDoppelkopfNeuApplication& a) : app(a) {
    setFullscreen = [this](bool on) {
        // Windows of a fixed size (tests, screenshots) keep their mode.
        const auto& s = app.getSettings();
        // Both sizes must be set to block the switch: 1280 x 0 still lets it through.
        if (!(s.initialWidth > 0 && s.initialHeight > 0))
            app.setFullscreen(on);
    };
    zufall = [] { return std::rand(); };
    env.makeLabel = [this](const TovRect& n, const TovRect& h, const std::string& name) {
        return app.createTextLabel(n, h, 0, TovColor(1, 1, 1), name, "");
    };
    env.setLayer = [this](TovWindowDesign& d, const std::string& layer, const std::string& texture) {
        app.setLayer(d, layer, texture);
    };
    env.connectButton = [this](TovButton* b) { app.connectButton(b); };
    // lying, a row's control stands right of the longest title ("Zustand der Karten")
    env.leftHori = 0.54f;
    env.rightHori = 0.89f;
    // The font manager is asked at call time, not now. Without one the result is null, and labels
    // then get a null font.
    env.findFont = [this](const std::string& name) -> TovFontRecord* {
        return app.getFontManager() ? app.getFontManager()->findFont(name) : nullptr;
    };
}

OptionsMenu& OptionsMenu::install(QuendalDoppelkopfNeuApplication& app) {
    auto& slot = registry()[&app];
    // On a second call for the same application this assignment destroys the old object; fillHooks
    // then points the hooks at the new one.
    slot = std::make_unique<OptionsMenu>(app);
    slot->fillHooks();
    slot->registerButtons();
    return *slot;
}

void OptionsMenu::registerInstaller() {
    static bool done = false;
    if (done)
        return;
    done = true;
    auto& installer = QuendalDoppelkopfNeuApplication::screenInstaller();
    // A copy, not a reference: the installer is overwritten next, and a reference to it would make
    // the new function call itself without end.
    auto previous = installer;
    installer = [previous](QuendalDoppelkopfNeuApplication& app) {
        // The installer chained before may be empty, and calling an empty std::function throws.
        if (previous)
            previous(app);
        install(app);
    };
}

// Looks up with find and not with [], which would leave an empty slot behind for an application
// that has no menu. Null means nothing is installed.
OptionsMenu* OptionsMenu::of(const QuendalDoppelkopfNeuApplication& app) {
    auto it = registry().find(&app);
    return it == registry().end() ? nullptr : it->second.get();
}

// The key is the bare address, so a stale entry would be returned by of() for a later application
// at the same address. Erasing an absent key does nothing.
void OptionsMenu::forget(const QuendalDoppelkopfNeuApplication& app) { registry().erase(&app); }

void OptionsMenu::fillHooks() {
    app.hooks.builders["buildOptionsMenu"] = [this] { buildOptionsMenu(); };
    app.hooks.refreshOptionsTexts = [this](bool reset) { refreshOptionsTexts(reset); };
    app.hooks.saveEditedOptions = [this] { saveEditedOptions(); };
    app.hooks.discardEditedOptions = [this] { discardEditedOptions(); };
    app.hooks.refreshRuleToggles = [this] { refreshRuleToggles(); };
    app.hooks.onOptionsPlayerNameInput = [this](TovInputLabel& l) { onPlayerNameInput(l); };
}

// --- helpers ---

TovMenuManager* OptionsMenu::menus() const { return app.getMenuManager(); }

TovWindow* OptionsMenu::find(const std::string& name) const {
    return menus() ? menus()->findWindow(name) : nullptr;
}

// Without a localization the key itself is returned, so a label shows its key instead of nothing.
std::string OptionsMenu::text(const std::string& key) const {
    return app.getLocalization() ? app.getLocalization()->getText(key) : key;
}

void OptionsMenu::setLiteral(const std::string& label, const std::string& t) {
    // A dynamic_cast of null gives null, so a window not found and one that is no label are both
    // skipped in silence.
    if (auto* l = dynamic_cast<TovLabel*>(find(label))) {
        l->setUseLiteralText(true);
        l->setText(t);
    }
}

profile::ProfilDaten* OptionsMenu::edited() const { return app.editedProfil; }

TovLabel* OptionsMenu::titleLabel(TovWindow* parent, const std::string& name, const std::string& key,
                                  const TovRect& p, const TovRect& l) {
    TovLabel* label = app.createTextLabel(p, l, 0, TovColor(1, 1, 1), name, key);
    label->font = env.findFont("FONT_TEXT2_SMALL_DESIGN0");
    parent->addChild(label);
    return label;
}

// Builds the four designs from two objects by swapping only the rect, so upright and lying share
// their textures. The name has to match one given to registerButtons, which ties it to its
// handler.
void OptionsMenu::addToggle(TovWindow* parent, const std::string& name, const TovRect& p, const TovRect& l) {
    auto* b = new TovButton(name, TovButton::Toggle);
    parent->addChild(b);
    TovWindowDesign n, pr;
    app.setLayer(n, "normal", "RADIOBUTTON_OPTIONS");
    app.setLayer(pr, "normal", "RADIOBUTTON_OPTIONS_P");
    n.rect = pr.rect = p;
    b->addDesign(n, "normal");
    b->addDesign(pr, "pressed");
    n.rect = pr.rect = l;
    b->addDesign(n, "normal_hori");
    b->addDesign(pr, "pressed_hori");
    b->setKeepAspect(true);
    b->setContentAlignment(0, 1); // left, vertically centred
    b->setDesign("normal");
    app.connectButton(b);
}


// Creates the clipping view and the taller content window in it, and returns the content. Callers
// put their rows there and reach the view through getParent(). The heights count in view heights.
TovWindow* OptionsMenu::scrollPage(const std::string& viewName, const std::string& contentName, double heightP,
                                   double heightL, bool visible) {
    TovWindow* panel = find("PANEL_OPTIONS");
    auto* view = new TovScrollView(viewName);
    // The rows reach down to the panel's inner line, clear of CANCEL and OK (this program
    // shows the frame's look 0).
    const RahmenMasse masse = RahmenMasse::doppelkopf();
    const TovRect upright = masse.seitenFlaeche(false, 0.02f, 0), hori = masse.seitenFlaeche(true, 0.1f, 0);
    {
        TovWindowDesign d;
        d.clipChildren = true;
        d.rect = upright;
        view->addDesign(d, "normal");
        d.rect = hori;
        view->addDesign(d, "normal_hori");
        // The same design goes on as the hidden one, so the normal pair must be added before this.
        // Pages lie over one another in the panel; a hidden one must not take input meant for the
        // page shown.
        d.visible = false;
        d.inputEnabled = false;
        d.rect = upright;
        view->addDesign(d, "hidden");
        d.rect = hori;
        view->addDesign(d, "hidden_hori");
        view->setDesign(visible ? "normal" : "hidden");
    }
    // a notch moves to the next row, however tall the rows of the page
    view->wheelStep = view->wheelStepHori = 0.01;
    // Without the panel the view stays unattached, yet the page is still built and returned.
    if (panel)
        panel->addChild(view);
    auto* content = new TovWindow(contentName);
    {
        TovWindowDesign d;
        d.clipChildren = true;
        d.clipMouse = true;
        // Rows keep the size they have in views from 0.02 to 0.83 (upright) and 0.1 to 0.9
        // of the panel, whatever the view's height now.
        d.rect = TovRect(0.f, 0.f, 1.f, float(heightP * (0.83 - 0.02) / double(upright.bottom - upright.top)));
        content->addDesign(d, "normal");
        d.rect = TovRect(0.f, 0.f, 1.f, float(heightL * (0.9 - 0.1) / double(hori.bottom - hori.top)));
        content->addDesign(d, "normal_hori");
        content->setDesign("normal");
    }
    view->addChild(content);
    return content;
}

TovSlider* OptionsMenu::createSliderRow(const std::string& name, double p, double q, double s, double t) {
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function. The row comes back unattached, for the caller to add.
    return options::createSliderRow(env, name, ZeilenLage{p, q, s, t});
}

TovWindow* OptionsMenu::createSpinnerRow(const std::string& name, double p, double q, double s, double t) {
    return options::createSpinnerRow(env, name, ZeilenLage{p, q, s, t});
}

// --- frame ---

void OptionsMenu::buildOptionsMenu() {
    auto* menu = new TovMenu("MENU_OPTIONS");
    // A refused menu still belongs to this method, so it is deleted and app.menuOptions keeps its
    // former value. The menu manager must exist by now, as it is not tested here.
    if (!menus()->addMenu(menu)) {
        delete menu;
        return;
    }
    app.menuOptions = menu;
    // The frame comes before the pages, because scrollPage looks up PANEL_OPTIONS by name.
    const RahmenTeile teile = buildOptionenRahmen(env, menu, RahmenMasse::doppelkopf());
    app.optionsTabWindow = teile.tabBar;
    // Each page builder fills its own index; showPage passes over entries that are still null.
    app.optionsPages = {nullptr, nullptr, nullptr, nullptr};
    buildGeneralOptionsPage();
    buildGfxOptionsPage();
    buildRulesOptionsPage();
    buildPlayersOptionsPage();
}

void OptionsMenu::showPage(int page) {
    if (page < 0 || page > 3)
        return;
    // Hides all pages first and then shows one, so no two are visible whichever was open before.
    for (size_t i = 0; i < app.optionsPages.size(); ++i)
        if (app.optionsPages[i])
            app.optionsPages[i]->setDesign(app.hori("hidden"));
    // The content's name starts with SCROLLABLE_, which rfind at position 0 tests. Setting its
    // design again brings back the rect with top 0.
    if (TovWindow* w = app.optionsPages[size_t(page)]) {
        w->setDesign(app.hori("normal"));
        // A page opens at its top, not where it (or another page) was last scrolled to.
        for (TovWindow* c : w->getChildren())
            if (c->name().rfind("SCROLLABLE_", 0) == 0)
                c->setDesign(app.hori("normal"));
    }
    if (app.optionsTabWindow)
        app.optionsTabWindow->setDesign(app.hori(kTabDesigns[size_t(page)]));
    setLiteral("LABEL_OPTIONS_HEADLINE_SUBTITLE", text("TEXT_OPTIONS_SUBHEADLINE" + std::to_string(page)));
}

// Handlers are registered by name at install time, before the buttons themselves exist.
void OptionsMenu::registerButtons() {
    for (int i = 0; i < 4; ++i)
        app.registerButton(kTabButtons[size_t(i)], [this, i](TovButton&) { showPage(i); });
    app.registerButton("BUTTON_OPTIONS_OK", [this](TovButton&) {
        // Saving comes first, so that voice and volume are set up after the profile has been
        // replaced. From here on edited() returns null.
        saveEditedOptions();
        app.optionsResult = 2;
        app.registerVoiceOver();
        app.updateSoundVolume();
        app.switchToMenu(app.inGame ? "MENU_INGAME" : "MENU_MAIN");
    });
    app.registerButton("BUTTON_OPTIONS_CANCEL", [this](TovButton&) {
        // Result 1 stands for CANCEL and 2 for OK. The edited copy is not dropped here but in
        // discardEditedOptions, which the application reaches through its hook.
        app.optionsResult = 1;
        app.switchToMenu(app.inGame ? "MENU_INGAME" : "MENU_MAIN");
    });

    for (const char* spinner : {"SPINNER_OPTIONS_LANGUAGE", "SPINNER_OPTIONS_FULLSCREEN",
                                "SPINNER_OPTIONS_GAMEPLAYSPEED", "SPINNER_OPTIONS_CARDALIGNMENT",
                                "SPINNER_OPTIONS_TRICKALIGNMENT", "SPINNER_OPTIONS_CARDLOOK",
                                "SPINNER_OPTIONS_CARDNAMES", "SPINNER_OPTIONS_CARDFLYSPEED",
                                "SPINNER_OPTIONS_CARDSPREAD"}) {
        const std::string s = spinner;
        app.registerButton("BUTTON_LEFT_" + s, [this, s](TovButton&) { stepSpinner(s, -1); });
        app.registerButton("BUTTON_RIGHT_" + s, [this, s](TovButton&) { stepSpinner(s, +1); });
    }
    // Registers a handler that stores the box's state in the edited copy, and does nothing while
    // there is no copy. The setter is captured by value because it outlives this method.
    const auto toggle = [this](const char* name, std::function<void(profile::ProfilDaten&, bool)> store) {
        app.registerButton(name, [this, store](TovButton& b) {
            if (profile::ProfilDaten* p = edited())
                store(*p, b.checked);
        });
    };
    toggle("TOGGLEBUTTON_OPTIONS_SKIP_CARD_SHUFFLE_DEAL",
           [](profile::ProfilDaten& p, bool v) { p.allgemeineOptionen.skipKartenMischenGebenAnimation = v; });
    toggle("TOGGLEBUTTON_OPTIONS_PLAYER_SPEECH", [](profile::ProfilDaten& p, bool v) { p.soundOptionen.useVertonung = v; });
    toggle("TOGGLEBUTTON_OPTIONS_GFX_CARDHALVES",
           [](profile::ProfilDaten& p, bool v) { p.kartenOptionen.KartenZurHaelfteAnzeigen = v; });
    toggle("TOGGLEBUTTON_OPTIONS_GFX_MENUANIS", [](profile::ProfilDaten& p, bool v) { p.allgemeineOptionen.animateMenus = v; });
    toggle("TOGGLEBUTTON_OPTIONS_PLAYERS_SHOW_PROFILE_IMAGES",
           [](profile::ProfilDaten& p, bool v) { p.spielerOptionen.showProfilBilder = v; });

    for (const char* frame : {"CARDSETS", "CARDBACK", "BACKGROUND"}) {
        const std::string f = frame;
        app.registerButton("BUTTON_OPTIONS_GFX_" + f + "_FRAME",
                           [this, f](TovButton& b) { onGfxFrame(f, QuendalDoppelkopfNeuApplication::clickStep(b)); });
    }
    for (int seat = 1; seat <= 3; ++seat)
        app.registerButton("BUTTON_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_FRAME", [this, seat](TovButton& b) {
            onPlayerFrame(seat, QuendalDoppelkopfNeuApplication::clickStep(b));
        });
    app.registerButton("FRAMEBUTTON_OPTIONS_PLAYERS_RANDOM", [this](TovButton&) { onRandomPlayers(); });
    app.registerButton("BUTTON_OPTIONS_RULE_TURNIERREGELN", [this](TovButton&) {
        // The check comes before any change, so during a match the click shows the hint and leaves
        // the rules as they are.
        if (matchLocked("TEXT_NOACCESS_WARNING2"))
            return;
        if (profile::ProfilDaten* p = edited())
            p->regelOptionen.setDefaults();
        refreshRuleToggles();
    });
    // One handler serves the toggles of all rules, as their number comes from app.ruleCount; it
    // gets the button to tell which was clicked.
    app.registerButtonPrefix("TOGGLEBUTTON_OPTIONS_RULE_", [this](TovButton& b) { onRuleToggle(b); });
}

bool OptionsMenu::matchLocked(const char* hintKey) {
    if (!app.inGame)
        return false;
    app.showHint(hintKey, app.menuOptions, true, "");
    return true;
}

void OptionsMenu::saveEditedOptions() {
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    if (!app.editedProfil)
        return;
    // The copy is deleted right after this call, so the manager has to take over the values and
    // not hold on to the pointer.
    pm->replaceCurrentProfil(app.editedProfil);
    delete app.editedProfil;
    app.editedProfil = nullptr;
}

void OptionsMenu::discardEditedOptions() {
    if (!app.editedProfil)
        return;
    profile::ProfilDaten* current = app.currentProfil();
    // Compared before the copy is deleted. A missing current profile counts as different, but then
    // there is nothing to apply below.
    const bool differed = !current || *current != *app.editedProfil;
    delete app.editedProfil;
    // Cleared before applyOptions, so that edited() already reports no copy while the current
    // profile is applied again.
    app.editedProfil = nullptr;
    if (differed && current)
        app.applyOptions(*current);
}

} // namespace options
