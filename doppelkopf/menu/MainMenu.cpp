// The main menu: background by language and orientation, eight main buttons and
// the two language flags.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "menu/ScreenBuilder.h"
#include "profile/KartenTexturSet.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"
#include "menu/Grundbau.h"

using namespace TovEngine;
using menu::pxL;
using menu::pxP;

namespace {

// Builds the main menu, connects its buttons and keeps its background in step with the language.
// The eight main buttons come from a table of these records, and one loop gives each its designs
// for both orientations and a caption; the two flags follow the same pattern with a smaller local
// table. Handlers are registered afterwards under the names used in the tables. The background is
// refreshed once while building and again whenever a flag is pressed.
struct MainButton {
    const char* name;
    // The pressed picture is looked up under this name with "_A" added, so BUTTON_MAIN_NEU_EXIT
    // needs BUTTON_MAIN_NEU_EXIT_A beside it.
    const char* texture;
    TovRect normal, hori;
    // Horizontal offset of the blended-out position, in the units of the converted rectangles. The
    // large buttons have positive values and the small ones negative, so the two groups leave on
    // opposite sides; different amounts make the buttons travel different distances.
    float shift;
    const char* label;
    const char* key;
    const char* font;
    // Caption colour in steps of 0 to 255, converted by rgb255.
    int r, g, b;
    // Chooses between the two caption margins, as the large pictures have their divider elsewhere.
    bool large;
};

const MainButton kMainButtons[] = {
    {"BUTTTON_MAIN_SINGLEPLAYER", "BUTTON_MAIN_NEU_START", pxP(224, 275, 542, 369), pxL(588, 226, 906, 320), 1.0f,
     "LABEL_MAIN_SINGLEPLAYER", "TEXT_START", "FONT_TEXT_SMALL2_DESIGN0", 87, 0, 20, true},
    {"BUTTON_MAIN_LOAD", "BUTTON_MAIN_NEU_LOAD", pxP(224, 384, 542, 478), pxL(588, 331, 906, 425), 1.5f,
     "LABEL_MAIN_LOAD", "TEXT_HEADLINE_LOAD", "FONT_TEXT_SMALL2_DESIGN0", 27, 50, 37, true},
    {"BUTTON_MAIN_OPTIONS", "BUTTON_MAIN_NEU_OPTIONS", pxP(224, 493, 542, 587), pxL(588, 436, 906, 530), 2.0f,
     "LABEL_MAIN_OPTIONS", "TEXT_HEADLINE_OPTIONS", "FONT_TEXT_SMALL2_DESIGN0", 27, 50, 37, true},
    {"BUTTON_MAIN_STATS", "BUTTON_MAIN_NEU_STATS", pxP(224, 602, 542, 696), pxL(588, 541, 906, 635), 2.5f,
     "LABEL_MAIN_STATS", "TEXT_HEADLINE_STATS", "FONT_TEXT_SMALL2_DESIGN0", 27, 50, 37, true},
    {"BUTTON_MAIN_EXIT", "BUTTON_MAIN_NEU_EXIT", pxP(135, 924, 380, 993), pxL(14, 679, 259, 748), -3.0f,
     "LABEL_MAIN_EXIT", "TEXT_EXIT", "FONT_TEXT_SMALL_DESIGN0", 255, 255, 255, false},
    {"BUTTON_MAIN_HELP", "BUTTON_MAIN_NEU_HELP", pxP(135, 849, 380, 918), pxL(14, 604, 259, 673), -3.5f,
     "LABEL_MAIN_HELP", "TEXT_HEADLINE_HELP", "FONT_TEXT_SMALL_DESIGN0", 255, 255, 255, false},
    {"BUTTON_MAIN_ACCOUNT", "BUTTON_MAIN_NEU_PROFIL", pxP(389, 849, 634, 918), pxL(263, 604, 508, 673), -1.0f,
     "LABEL_MAIN_ACCOUNT", "TEXT_HEADLINE_ACCOUNT", "FONT_TEXT_SMALL_DESIGN0", 255, 255, 255, false},
    {"BUTTON_MAIN_CREDITS", "BUTTON_MAIN_NEU_CREDITS", pxP(389, 923, 634, 992), pxL(263, 678, 508, 747), -2.0f,
     "LABEL_MAIN_CREDITS", "TEXT_HEADLINE_CREDITS", "FONT_TEXT_SMALL_DESIGN0", 255, 255, 255, false},
};

} // namespace

void QuendalDoppelkopfNeuApplication::buildMainMenu() {
    menuMain = new TovMenu("MENU_MAIN");
    // If the manager does not take the new menu, it is still ours to delete. The member then
    // points to the menu registered under that name, and leaving here keeps its buttons from being
    // built twice.
    if (!menuManager->addMenu(menuMain)) {
        delete menuMain;
        menuMain = menuManager->findMenu("MENU_MAIN");
        return;
    }
    TovWindow* root = menu::bindFullScreenRoot(menuMain, "WND_MAIN");

    // Background: the German and English pictures ride along in "!" layers.
    auto* bg = new TovWindow("PANEL_MAIN_BG");
    root->addChild(bg);
    {
        struct Row { const char* design; const char* deu; const char* eng; double alpha; };
        const Row rows[] = {{"normal", "BG_MAIN", "BG_MAIN_ENG", 1.0},
                            {"blendout", "BG_MAIN", "BG_MAIN_ENG", 0.0},
                            {"normal_hori", "BG_MAIN_HORI", "BG_MAIN_HORI_ENG", 1.0},
                            {"blendout_hori", "BG_MAIN_HORI", "BG_MAIN_HORI_ENG", 0.0}};
        // Each orientation has a visible and a transparent design with the same pictures, so
        // blending between the two only changes the opacity.
        for (const Row& r : rows) {
            TovWindowDesign d;
            d.rect = TovRect(0, 0, 1, 1);
            d.opacity = r.alpha;
            setLayer(d, "normal", r.deu);
            setLayer(d, "!normal_deu", r.deu);
            setLayer(d, "!normal_eng", r.eng);
            bg->addDesign(d, r.design);
        }
        // The design must be set before the refresh, which reads the current design's name and
        // returns without applying anything if there is none.
        bg->setDesign("blendout");
        refreshMainBackground();
    }

    for (const MainButton& m : kMainButtons) {
        auto* b = new TovButton(m.name, TovButton::Push);
        root->addChild(b);
        // One record serves for all six designs, so what changes between two addDesign calls is
        // what sets those designs apart.
        TovWindowDesign d;
        setLayer(d, "normal", m.texture);
        d.rect = m.normal;
        b->addDesign(d, "normal");
        d.rect = m.hori;
        b->addDesign(d, "normal_hori");
        // The main buttons stay opaque when blended out and move aside instead; the flags further
        // down keep their place and fade.
        d.rect = menu::moved(m.normal, m.shift, 0);
        b->addDesign(d, "blendout");
        d.rect = menu::moved(m.hori, m.shift, 0);
        b->addDesign(d, "blendout_hori");
        // The texture is swapped only after the normal and blendout designs are added, so that
        // just the two pressed designs show the "_A" picture.
        setLayer(d, "normal", std::string(m.texture) + "_A");
        d.rect = m.normal;
        b->addDesign(d, "pressed");
        d.rect = m.hori;
        b->addDesign(d, "pressed_hori");
        b->setDesign("blendout");
        connectButton(b);

        auto* label = new TovLabel(m.label, m.key);
        b->addChild(label);
        TovWindowDesign ld;
        ld.colour = menu::rgb255(m.r, m.g, m.b);
        // Margins after the icon's divider (at 0.3 or 0.32 of the picture) and before the
        // right edge: long captions ("Neues Spiel", "Mitwirkende") shrink instead of
        // touching either.
        ld.rect = m.large ? TovRect(0.34f, 0.1f, 0.95f, 0.9f) : TovRect(0.36f, 0.1f, 0.95f, 0.9f);
        // The rectangle is given in fractions of the button, so the same design fits both
        // orientations.
        label->addDesign(ld, "normal");
        label->addDesign(ld, "normal_hori");
        label->setDesign("normal");
        label->font = fontManager->findFont(m.font);
        label->flags = menu::kMitteH | menu::kMitteV;
        label->fitToRect = true;
        label->shrinkOnly = true;
    }

    struct Flag { const char* name; const char* texture; TovRect normal, hori; };
    const Flag flags[] = {
        {"BUTTON_MAIN_LANGUAGE_GERMAN", "BUTTON_LANGUAGE_GERMAN", pxP(620, 770, 694, 839), pxL(425, 520, 499, 589)},
        {"BUTTON_MAIN_LANGUAGE_ENGLISH", "BUTTON_LANGUAGE_ENGLISH", pxP(620, 690, 694, 759), pxL(425, 440, 499, 509)}};
    for (const Flag& f : flags) {
        auto* b = new TovButton(f.name, TovButton::Push);
        root->addChild(b);
        TovWindowDesign d;
        setLayer(d, "normal", f.texture);
        d.rect = f.normal;
        b->addDesign(d, "normal");
        d.opacity = 0;
        b->addDesign(d, "blendout");
        // Opacity goes back to 1 after each blendout design; otherwise the next visible design
        // would inherit 0 and the flag could not be seen.
        d.opacity = 1;
        d.rect = f.hori;
        b->addDesign(d, "normal_hori");
        d.opacity = 0;
        b->addDesign(d, "blendout_hori");
        d.opacity = 1;
        // The flags use no second picture for the pressed state: the same texture gets a grey
        // colour instead. This comes last because the colour is not set back.
        d.colour = TovColor(0.7, 0.7, 0.7);
        d.rect = f.normal;
        b->addDesign(d, "pressed");
        d.rect = f.hori;
        b->addDesign(d, "pressed_hori");
        b->setDesign("blendout");
        connectButton(b);
    }

    // Handlers are tied to buttons by name, so the string must match the table's spelling letter
    // for letter. A null save means a new game.
    registerButton("BUTTTON_MAIN_SINGLEPLAYER", [this](TovButton&) { startIngame(nullptr, false); });
    registerButton("BUTTON_MAIN_LOAD", [this](TovButton&) {
        profile::ProfilDaten* p = currentProfil();
        // The profile keeps ownership of the saved game; startIngame only gets the raw pointer.
        // Without a profile or a save the user sees a hint instead.
        if (p && p->spielstand)
            startIngame(p->spielstand.get(), false);
        else
            showHint("TEXT_NO_SAVEGAME", nullptr, true, "");
    });
    registerButton("BUTTON_MAIN_OPTIONS", [this](TovButton&) {
        // Checked before optionsOpen is set, so the flag cannot claim an open screen when there is
        // none to switch to.
        if (!menuManager->findMenu("MENU_OPTIONS")) {
            logMissing("MENU_OPTIONS");
            return;
        }
        optionsOpen = true;
        // Selects the card set stored in the profile before the options screen appears.
        if (profile::ProfilDaten* p = currentProfil())
            if (kartenTexturSet)
                kartenTexturSet->selectKartenSet(p->kartenOptionen.KartenSetIndex);
        // The hook is optional and is skipped when nothing is assigned.
        if (hooks.refreshOptionsTexts)
            hooks.refreshOptionsTexts(true);
        switchToMenu("MENU_OPTIONS");
    });
    registerButton("BUTTON_MAIN_ACCOUNT", [this](TovButton&) {
        // The panel is filled before the switch, so it shows the current profile as soon as it
        // appears.
        refreshAccountPlayersPanel();
        switchToMenu("MENU_ACCOUNT");
    });
    registerButton("BUTTON_MAIN_CREDITS", [this](TovButton&) { switchToMenu("MENU_CREDITS"); });
    registerButton("BUTTON_MAIN_STATS", [this](TovButton&) {
        refreshStatisticsText();
        switchToMenu("MENU_STATISTICS");
    });
    registerButton("BUTTON_MAIN_HELP", [this](TovButton&) {
        if (!menuManager->findMenu("MENU_HELP")) {
            logMissing("MENU_HELP");
            return;
        }
        helpOpen = true;
        switchToMenu("MENU_HELP");
    });
    // Only raises a flag; the handler itself closes nothing.
    registerButton("BUTTON_MAIN_EXIT", [this](TovButton&) { quitRequested = true; });
    // The language is captured by value, so each flag's handler keeps its own number: 0 for
    // German, 1 for English.
    for (int language : {0, 1})
        registerButton(language == 1 ? "BUTTON_MAIN_LANGUAGE_ENGLISH" : "BUTTON_MAIN_LANGUAGE_GERMAN",
                       [this, language](TovButton&) {
                           profile::ProfilDaten* p = currentProfil();
                           // Compared before the new value is stored, otherwise it would always
                           // look unchanged. Pressing the flag of the language already in the
                           // profile saves nothing.
                           const bool changed = p && p->allgemeineOptionen.language != language;
                           if (p)
                               p->allgemeineOptionen.language = language;
                           // Must come before the refresh, which asks the localization for the
                           // language. It also runs without a profile; the choice is then just not
                           // saved.
                           localization->setLanguage(language);
                           refreshMainBackground();
                           // Kept at once, as the options' OK does: a crash must not lose it.
                           if (changed)
                               saveProfiles();
                       });
}

// Puts the current language's picture into the "normal" layer of all four background designs, then
// applies the design in use again. Does nothing until the menu manager and the background window
// exist.
void QuendalDoppelkopfNeuApplication::refreshMainBackground() {
    if (!menuManager)
        return;
    TovWindow* bg = menuManager->findWindow("PANEL_MAIN_BG");
    if (!bg)
        return;
    // Language 1 gives BG_MAIN_ENG and BG_MAIN_HORI_ENG; any other value uses the names without a
    // suffix, which are the German pictures.
    const std::string suffix = localization->getLanguage() == 1 ? "_ENG" : "";
    for (const char* n : {"normal", "blendout"})
        if (TovWindowDesign* d = bg->findDesign(n))
            setLayer(*d, "normal", "BG_MAIN" + suffix);
    for (const char* n : {"normal_hori", "blendout_hori"})
        if (TovWindowDesign* d = bg->findDesign(n))
            setLayer(*d, "normal", "BG_MAIN_HORI" + suffix);
    // The design keeps its name and only its texture has changed, so it is applied again by name,
    // blended or at once depending on the animation setting.
    const std::string current = bg->getDesignName();
    if (current.empty())
        return;
    if (animateMenus())
        bg->blendToDesign(current);
    else
        bg->setDesign(current);
}
