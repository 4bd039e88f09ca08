// The screens built at start-up, menu changes, the two looks, the button slot
// and the hints.

#include "app/LurvenkoApplication.h"
#include "app/SystemMeldung.h"
#include "options/OptionenRahmen.h"

#include "app/NamenListen.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovStillLayer.h"
#include "view/StillBackground.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "view/KartenBilder.h"
#include "view/PartieView.h"
#include "app/LurvenkoBau.h"
#include "app/TischFenster.h"
#include "menu/HinweisOverlay.h"
#include "menu/KontoMenus.h"
#include "menu/ScreenBuilder.h"
#include "menu/SkatStatistik.h"
#include "model/SkatKarte.h"
#include "model/SkatSpielState.h"
#include "model/SkatSpiel.h"
#include "model/SkatPartie.h"
#include "model/SkatProfil.h"
#include "profile/KartenTexturSet.h"
#include "profile/ProfilStatistik.h"
#include "sound/TovSoundManager.h"
#include "menu/Grundbau.h"

#include <SDL_log.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

using namespace TovEngine;
using menu::pxL;
using menu::pxP;

namespace {

// One row of layout data for addButton in buildMainMenu: a rectangle for each of the six designs a
// push button gets, and the pictures for them. Rectangles are fractions of the parent, so a top of
// 1 lies just below it. The strings are borrowed pointers; callers pass c_str() of a local string,
// which has to live until addButton returns.
struct MainButton {
    const char* name;
    const char* texture;
    TovRect normal, hori, blendout, blendoutHori, pressed, pressedHori;
    const char* pressedTexture;
};

// Moves every edge inward by the same amount. The small row of buttons uses it for the pressed
// look. An amount above half the width or height would turn the rectangle inside out.
TovRect shrunk(const TovRect& r, float by) { return TovRect(r.left + by, r.top + by, r.right - by, r.bottom - by); }

} // namespace

// Starts from an empty manager, so pointers to earlier menus are void and are set anew here. The
// order matters: the account and statistics menus are built before the delete overlays that are
// attached to them, and the hint overlays come after the screens they are registered on.
void LurvenkoApplication::buildAllMenus() {
    menuManager->deleteAllMenus();
    // Loaded by hand because onMenuBlendInStarted loads only groups named after a menu, and the
    // background belongs to none.
    currentDesignSheet->loadTextureGroup("TG_BG");
    LurvenkoBau bau(*this);
    buildMainMenu();
    buildOptionsMenu();
    menuAccount = menu::buildAccountMenu(bau, *menuManager);
    menu::buildAccountDeleteOverlay(bau, *menuManager, menuAccount);
    menu::buildCreditsMenu(bau, *menuManager, {{"", "IMAGE_COPYRIGHT"}}, localization->getLanguage());
    menuStatistics = menu::buildStatisticsMenu(bau, *menuManager);
    menu::buildStatisticsDeleteOverlay(bau, *menuManager, menuStatistics);
    buildHelpMenu();
    buildIngameMenu();
    buildReizenfrageWindow();
    buildSpielwahlWindow();
    buildAuswertungWindow();
    buildPartyFinishedWindow();
    skattisch::buildTischFenster(*this);
    // The hints are shown over the main menu, the options and the table.
    const std::vector<std::string> hintMenus = {"MENU_MAIN", "MENU_OPTIONS", "MENU_INGAME"};
    // showHintIn finds the overlay and its label by these names, and registerMenuButtons ties both
    // OK buttons to hideHint. A name changed here must be changed there too.
    menu::buildHintOverlay(bau, *menuManager, {"WND_OVERLAY_HINT", "PANEL_HINT", "LABEL_HINT", "BUTTON_HINT_OK"},
                           pxP(50, 250, 710, 610), pxL(230, 50, 790, 500), hintMenus);
    menu::buildHintOverlay(bau, *menuManager,
                           {"WND_OVERLAY_HINTBIG", "PANEL_HINTBIG", "LABEL_HINTBIG", "BUTTON_HINTBIG_OK"},
                           pxP(30, 150, 738, 870), pxL(130, 30, 894, 738), hintMenus);

    // Done after the last screen, since the groups are built from the windows the manager holds by
    // then. Both looks get theirs, not just the current one; an empty slot is skipped.
    for (TovTextureManager* sheet : designSheets)
        if (sheet)
            menuManager->buildTextureGroups(sheet);
    // Set before the first switch so that the main menu already comes in with the right
    // orientation. A square window counts as upright.
    menuManager->setHorizontalLayout(windowWidth > windowHeight);
    // Both handlers are connected before switchToMenu below, so the main menu's own entry runs
    // through them and gets its texture group loaded like any later menu.
    connections.emplace_back(menuManager->menuChanged.connect(
        [this](const TovMenu* from, const TovMenu* to) { onMenuBlendInStarted(from, to); }));
    connections.emplace_back(menuManager->menuEntered.connect(
        [this](const TovMenu* from, const TovMenu* to) { onMenuSwitchFinished(from, to); }));
    switchToMenu("MENU_MAIN");
}

void LurvenkoApplication::buildMainMenu() {
    menuMain = new TovMenu("MENU_MAIN");
    // When addMenu refuses the menu, the new object is deleted and the one already registered
    // under the name is used as it stands, without filling it a second time.
    if (!menuManager->addMenu(menuMain)) {
        delete menuMain;
        menuMain = menuManager->findMenu("MENU_MAIN");
        return;
    }
    TovWindow* root = menu::bindFullScreenRoot(menuMain, "WND_MAIN");

    auto* panel = new TovWindow("PANEL_MAIN_BUTTONS");
    root->addChild(panel);
    {
        // One local design serves several addDesign calls, so each call has to come before the
        // next change of rectangle or picture. The upright panel is 1 - 0.64453 = 0.35547 high;
        // blended out it runs from 1 to 1.35547, the same height just below the screen.
        TovWindowDesign d;
        setLayer(d, "normal", "PANEL_MAIN_BUTTONS");
        d.rect = TovRect(0, 0.64453125f, 1, 1);
        panel->addDesign(d, "normal");
        d.rect = TovRect(0, 1, 1, 1.35547f);
        panel->addDesign(d, "blendout");
        // From here on the layer holds the landscape picture, for the two _hori designs that
        // follow. Their height is 0.2578125, again kept when blended out.
        setLayer(d, "normal", "PANEL_MAIN_BUTTONS_HORI");
        d.rect = TovRect(0, 0.7421875f, 1, 1);
        panel->addDesign(d, "normal_hori");
        d.rect = TovRect(0, 1, 1, 1.2578125f);
        panel->addDesign(d, "blendout_hori");
        panel->setDesign("blendout");
    }
    // Makes a button complete: parent, six designs, starting design, click. setDesign comes after
    // the designs because it selects one of them by name. The button is returned so that the
    // caller can recolour its designs or give it a label.
    auto addButton = [&](TovWindow* parent, const MainButton& m, bool keepAspect) {
        auto* b = new TovButton(m.name, TovButton::Push);
        // False switches the aspect rule off; true leaves the button at its own default instead of
        // setting anything.
        if (!keepAspect)
            b->setKeepAspect(false);
        parent->addChild(b);
        TovWindowDesign d;
        setLayer(d, "normal", m.texture);
        const std::pair<const char*, TovRect> plain[] = {{"normal", m.normal}, {"normal_hori", m.hori},
                                                         {"blendout", m.blendout}, {"blendout_hori", m.blendoutHori}};
        for (const auto& [design, rect] : plain) {
            d.rect = rect;
            b->addDesign(d, design);
        }
        // The pressed picture replaces the layer only now, after the four plain designs were added
        // with the unpressed one.
        setLayer(d, "normal", m.pressedTexture);
        d.rect = m.pressed;
        b->addDesign(d, "pressed");
        d.rect = m.pressedHori;
        b->addDesign(d, "pressed_hori");
        b->setDesign("blendout");
        connectButton(b);
        return b;
    };
    // Bottom panel: each button falls further below the screen when blended out.
    const struct { const char* name; TovRect normal, hori; float drop; } bottom[] = {
        {"BUTTON_MAIN_LOAD", TovRect(0.130208f, 0.103896f, 0.390625f, 0.519481f),
         TovRect(0.166016f, 0.168269f, 0.3671875f, 0.889423f), 0.5f},
        {"BUTTON_MAIN_OPTIONS", TovRect(0.598958f, 0.103896f, 0.859375f, 0.519481f),
         TovRect(0.41015625f, 0.168269f, 0.59082f, 0.889423f), 1.0f},
        {"BUTTON_MAIN_STATS", TovRect(0.130208f, 0.548052f, 0.390625f, 0.963636f),
         TovRect(0.64453125f, 0.168269f, 0.830078f, 0.889423f), 1.5f}};
    // The drop is measured in panel heights. The load button's top goes from 0.104 to 0.604, that
    // of the options button from 0.104 to 1.104 and that of the statistics button from 0.548 to
    // 2.048, so they travel different distances over the same blend.
    for (const auto& row : bottom) {
        // Kept in a local string because the row for addButton takes only its raw pointer.
        const std::string pressedTexture = std::string(row.name) + "_P";
        addButton(panel,
                  {row.name, row.name, row.normal, row.hori, menu::moved(row.normal, 0, row.drop),
                   menu::moved(row.hori, 0, row.drop), row.normal, row.hori, pressedTexture.c_str()},
                  true);
    }

    // The logo follows the language the program started in.
    const std::string logoTexture = localization->getLanguage() == 1 ? "PANEL_MAIN_LOGO_ENG" : "PANEL_MAIN_LOGO_GER";
    // Language number 1 takes the _ENG picture, every other number the _GER one.
    auto* logo = new TovWindow("PANEL_MAIN_LOGO");
    logo->setKeepAspect(true);
    root->addChild(logo);
    {
        TovWindowDesign d;
        setLayer(d, "normal", logoTexture);
        d.rect = TovRect(0.065104f, 0, 0.55078125f, 0.263672f);
        logo->addDesign(d, "normal");
        // The logo fades in place: its blendout design has the same rectangle with opacity 0. The
        // opacity must go back to 1 before the landscape design is added, as the design object is
        // shared.
        d.opacity = 0;
        logo->addDesign(d, "blendout");
        d.opacity = 1;
        d.rect = TovRect(0, 0.026042f, 0.413086f, 0.3515625f);
        logo->addDesign(d, "normal_hori");
        d.opacity = 0;
        logo->addDesign(d, "blendout_hori");
        logo->setDesign("blendout");
    }

    auto* credits = new TovWindow("WND_MAIN_CREDITS");
    root->addChild(credits);
    {
        TovWindowDesign d;
        setLayer(d, "normal", "IMAGE_COPYRIGHT");
        d.colour = TovColor(0, 0, 0);
        d.overrideKeepAspect = true;
        d.keepAspect = true;
        // upright above the bottom panel, clear of its buttons
        d.rect = TovRect(0.02f, 0.57f, 0.52f, 0.64f);
        credits->addDesign(d, "normal");
        d.rect = TovRect(0, 0.625f, 0.31640625f, 0.744792f);
        credits->addDesign(d, "normal_hori");
        // In landscape the picture leaves to the left at its full width: -1 + 0.31640625 =
        // -0.68359375.
        d.rect = TovRect(-1, 0.625f, -0.68359375f, 0.744792f);
        credits->addDesign(d, "blendout_hori");
        // There is no upright blendout design here, so this window begins in normal, unlike its
        // neighbours.
        credits->setDesign("normal");
    }

    // The right end lies beyond the window on purpose, at 1.13021 upright and 1.09766 in
    // landscape, so the button looks cut off by the edge. Blended out, its left edge stands at 1
    // and nothing of it is visible.
    const TovRect single(0.260417f, 0.29296875f, 1.13021f, 0.419922f);
    const TovRect singleHori(0.44921875f, 0.390625f, 1.09766f, 0.55599f);
    TovButton* singleButton = addButton(
        root,
        {"BUTTTON_MAIN_SINGLEPLAYER", "BUTTTON_MAIN_SINGLEPLAYER", single, singleHori,
         TovRect(1, 0.29296875f, 1.73958f, 0.419922f), TovRect(1, 0.390625f, 1.55078f, 0.55599f), single,
         singleHori, "BUTTTON_MAIN_SINGLEPLAYER"},
        false);
    // Pressed and unpressed share picture and rectangle for this button, so the tint is the only
    // sign of a press. It is set on the designs the button already holds.
    for (const char* design : {"pressed", "pressed_hori"})
        if (TovWindowDesign* d = singleButton->findDesign(design))
            d->colour = menu::rgb255(236, 90, 50);
    {
        auto* label = new TovLabel("LABEL_MAIN_SINGLEPLAYER", "TEXT_SINGLEPLAYER");
        singleButton->addChild(label);
        TovWindowDesign d;
        // dark brown on the cream button, as on the game choice's light buttons
        d.colour = menu::rgb255(48, 13, 1);
        d.rect = TovRect(0.1953125f, 0.09765625f, 0.8046875f, 0.90234375f);
        label->addDesign(d, "normal");
        // The same rectangle as in normal: the label lies inside the button and moves with it, so
        // it needs no path of its own.
        label->addDesign(d, "blendout");
        // The button runs off the window's right edge; its text ends as far inside as upright.
        d.rect = TovRect(0.146484f, 0.130208f, 0.788f, 0.869792f);
        // Upright the text ends at 0.260417 + 0.8046875 * 0.869793, about 0.960 of the window's
        // width; in landscape at 0.449219 + 0.788 * 0.648441, also about 0.960.
        label->addDesign(d, "normal_hori");
        label->addDesign(d, "blendout_hori");
        label->setDesign("blendout");
        label->font = fontManager->findFont("FONT_TEXT_LARGE_DESIGN1");
        label->flags = menu::kMitteH | menu::kMitteV;
        label->fitToRect = true;
    }

    // The small row at the top right, right to left; it drops in from above.
    const char* const row[] = {"BUTTON_MAIN_EXIT", "BUTTON_MAIN_CREDITS", "BUTTON_MAIN_ACCOUNT", "BUTTON_MAIN_HELP"};
    // Five parts of 768, taken as the same fraction horizontally and vertically, by which a
    // pressed button of this row shrinks on every side.
    const float border = 5.0f / 768;
    for (int i = 0; i < 4; ++i) {
        // Each button stands one button width further left than the one before, so they touch:
        // upright, button 0 spans 0.869792 to 0.986979 and button 1 spans 0.752604 to 0.869792.
        // Blended out they are moved up by a whole window height.
        const TovRect normal(0.869792f - 0.1171875f * i, 0.029296875f, 0.986979f - 0.1171875f * i, 0.09765625f);
        const TovRect hori(0.912109f - 0.078125f * i, 0.0390625f, 0.990234f - 0.078125f * i, 0.130208f);
        const std::string pressedTexture = std::string(row[i]) + "_P";
        addButton(root,
                  {row[i], row[i], normal, hori, menu::moved(normal, 0, -1), menu::moved(hori, 0, -1),
                   shrunk(normal, border), shrunk(hori, border), pressedTexture.c_str()},
                  true);
    }
}

// --- menu changes ---

void LurvenkoApplication::onMenuBlendInStarted(const TovMenu* from, const TovMenu* to) {
    // Runs as a change begins. The group of the menu left is given back before the new one is
    // loaded, and a change to the same menu must do neither.
    if (from == to)
        return;
    // With no earlier menu there is nothing to give back. Group names are TG_ plus the menu's
    // name, for example TG_MENU_MAIN.
    if (from && currentDesignSheet)
        currentDesignSheet->unloadTextureGroup("TG_" + from->getName());
    if (to && currentDesignSheet) {
        currentDesignSheet->loadTextureGroup("TG_" + to->getName());
        loadedGroups.push_back("TG_" + to->getName());
    }
    // pictures shared with the menu left were given back just now: listed again
    if (to && to == menuIngame && inGame)
        startIngameDecodeAhead();
    if (to && to->getName() == "MENU_HELP")
        showHelpDeck();
    // The options always open on the general page.
    if (to && to == menuOptions && optionsTabBar) {
        // Page 0 gets normal and the others hidden, in landscape normal_hori and hidden_hori. The
        // tab bar is set along with them so that the marked tab matches the visible page.
        const std::string suffix = landscape ? "_hori" : "";
        for (size_t i = 0; i < optionsPages.size(); ++i)
            if (optionsPages[i])
                optionsPages[i]->setDesign((i == 0 ? "normal" : "hidden") + suffix);
        optionsTabBar->setDesign("general" + suffix);
    }
    skipFrameTime();
}

void LurvenkoApplication::onMenuSwitchFinished(const TovMenu* from, const TovMenu* to) {
    if (from == to || !to)
        return;
    // Leaving the options: OK writes the committed profile, CANCEL puts the previews back.
    if (from && from->getName() == "MENU_OPTIONS") {
        // The OK button sets 2 and CANCEL sets 1; 0 means neither was pressed, and then nothing is
        // written or undone. After a save during a match the table is laid out again, since the
        // new settings may alter it.
        if (optionsExit == 2) {
            saveProfiles(to == menuMain ? menuMain : nullptr);
            if (matchRunning() && tableRelayout)
                tableRelayout();
        }
        else if (optionsExit == 1)
            discardOptions();
        // Cleared so that the next visit starts without an old decision.
        optionsExit = 0;
        optionsFromGame = false;
        // While the options were open, setDesignVariant kept the pictures of the look left behind
        // for a quick return. Here they are finally given back.
        releaseOtherDesign();
    }
    // The options button of the main menu has already called openOptions before its switch, so on
    // that way this is the second call.
    if (to->getName() == "MENU_OPTIONS")
        openOptions();
    if (to == menuIngame) {
        // the table is back: nothing lies over it any more
        helpFromGame = optionsFromGame = false;
        refreshIngameMarkers();
        // Assigned instead of simply cleared: if the last trick or the score table is still open,
        // the match stays paused after the return.
        gamePaused = lastTrickOpen || scoreTableOpen;
    }
    // The main menu's buttons refresh these screens before the switch, so that they do not blend
    // in with old values. This second refresh covers other ways of getting here.
    if (to->getName() == "MENU_ACCOUNT")
        refreshAccountMenu();
    else if (to->getName() == "MENU_STATISTICS")
        refreshStatisticsMenu();
}

// --- the two looks ---

TovTextureRegion* LurvenkoApplication::findDesignTexture(const std::string& name) {
    // Builders pass no name for a layer they leave empty on purpose.
    if (name.empty())
        return nullptr;
    // The other look learns the name too, so a switch finds the region under it.
    for (TovTextureManager* sheet : designSheets)
        if (sheet && sheet != currentDesignSheet)
            if (TovTextureRegion* other = sheet->findRegion(name, false))
                other->setLookupName(name);
    // Only the current look supplies the region; the other one merely had the name noted. The
    // pointer leads into the sheet, and setLayer copies the region behind it, so a design keeps
    // its own copy. The result is null without a current sheet or when the name is unknown.
    TovTextureRegion* region = currentDesignSheet ? currentDesignSheet->findRegion(name, true) : nullptr;
    if (!region)
        SDL_Log("design texture %s: no sheet holds it; the layer stays empty", name.c_str());
    return region;
}

// An empty or unknown name removes the layer. This matters when one design object is reused for
// several windows: the picture of the previous one would otherwise stay in it.
void LurvenkoApplication::setLayer(TovWindowDesign& design, const std::string& layer, const std::string& texture) {
    if (TovTextureRegion* r = findDesignTexture(texture))
        design.layers[layer] = *r;
    else
        design.layers.erase(layer);
}

// Expects currentDesignIndex and currentDesignSheet to stand for the new look already, so only the
// old number is passed in. Layers are replaced by name; one without a counterpart in the new sheet
// keeps the region it has.
void LurvenkoApplication::rebindDesignTextures(int oldVariant) {
    std::vector<TovWindow*> windows;
    menuManager->collectWindows(windows);
    // Hint windows are registered on several menus: each is rebound once.
    std::sort(windows.begin(), windows.end());
    // unique removes only equal neighbours, which is why the pointers are sorted first.
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    const std::string oldSuffix = "_DESIGN" + std::to_string(oldVariant);
    const std::string newSuffix = "_DESIGN" + std::to_string(currentDesignIndex);
    for (TovWindow* w : windows) {
        std::vector<TovWindowDesign*> designs;
        w->collectDesigns(designs);
        for (TovWindowDesign* d : designs)
            for (auto& layer : d->layers) {
                // The lookup name goes before the region's own name: it is the one the builder
                // asked for, and findDesignTexture noted it in the other look too, even if the
                // region is called something else there.
                const std::string lookup =
                    layer.second.getLookupName().empty() ? layer.second.getName() : layer.second.getLookupName();
                if (lookup.empty())
                    continue;
                if (TovTextureRegion* found = currentDesignSheet->findRegion(lookup, false)) {
                    TovTextureRegion copy = *found;
                    // The name is carried over to the copy, so that the next change of look can
                    // search by the same name again.
                    copy.setLookupName(lookup);
                    layer.second = copy;
                }
            }
        // Fonts of the old look's name take the new look's font of the same base name.
        if (auto* label = dynamic_cast<TovLabel*>(w))
            if (TovFontRecord* font = label->font) {
                // From look 1 to look 0, FONT_TEXT_NORMAL_DESIGN1 loses its eight last characters
                // and FONT_TEXT_NORMAL_DESIGN0 is asked for. The length is tested first because
                // subtracting from a shorter name's size would wrap round. Fonts without the old
                // suffix stay.
                const std::string& name = font->name;
                if (name.size() >= oldSuffix.size() &&
                    name.compare(name.size() - oldSuffix.size(), oldSuffix.size(), oldSuffix) == 0)
                    label->font = fontManager->findFont(name.substr(0, name.size() - oldSuffix.size()) + newSuffix);
            }
    }
}

// Numbers outside 0 and 1 are clamped, so 5 means 1; the look already shown or a missing sheet
// changes nothing. The steps must keep their order: list the textures in use, exchange index and
// sheet, load the counterparts, and only then unload the old look, because until then its pixels
// can be taken over.
void LurvenkoApplication::setDesignVariant(int variant) {
    variant = std::clamp(variant, 0, 1);
    if (variant == currentDesignIndex)
        return;
    TovTextureManager* next = designSheets[size_t(variant)];
    if (!next)
        return;
    // The textures in use are taken from the other look's files; most of them are the same
    // bytes in both looks and take the pixels already made. While the options are open the
    // player may switch back: the look left keeps its pictures until they close.
    ingameAhead.clear();
    std::vector<TovTexture*> loaded;
    TovTextureManager* left = currentDesignSheet;
    if (left)
        left->collectLoadedTextures(loaded);
    const int oldVariant = currentDesignIndex;
    currentDesignIndex = variant;
    currentDesignSheet = next;
    currentDesignSheet->loadLayerTextures(loaded);
    if (left && !editedProfile)
        left->unloadAllTextures();
    // Follows the exchange above, since it reads the new index and sheet. The help page is laid
    // out last, when the labels already have their new fonts.
    rebindDesignTextures(oldVariant);
    menuManager->applyDesignVariant(variant);
    // The look's help panel has another width: its texts take other heights.
    layOutHelpPage();
    // The list was made for the look that has just become the current one. The roles are
    // exchanged, so listing begins again from zero.
    otherDesignAhead.clear();
    otherDesignAheadListed = 0;
    skipFrameTime();
}

// Work for the other look is done only while the options are being edited and stand still; during
// a switch the time for decoding would be missing from the animation.
bool LurvenkoApplication::onIdleOptionsPage() const {
    return editedProfile && menuOptions && menuManager->getCurrentMenu() == menuOptions &&
           !menuManager->isSwitching();
}

// Keeps the main loop awake through idleWaitMs, under the same condition as the decoding itself,
// so that the loop neither sleeps with work left nor stays awake for work it may not do.
bool LurvenkoApplication::otherDesignAheadPending() const {
    return onIdleOptionsPage() && otherDesignAhead.pending();
}

// Spreads the work over many frames: when nothing is pending a new list is made, and each call
// from update then takes one step of it. Switching the look in the options thus finds much of its
// work already done.
void LurvenkoApplication::decodeOtherDesignAhead() {
    if (!onIdleOptionsPage())
        return;
    TovTextureManager* other = designSheets[size_t(1 - currentDesignIndex)];
    if (!other || !currentDesignSheet)
        return;
    if (!otherDesignAhead.pending()) {
        // Listed again whenever more of the current look has been drawn. A picture whose file
        // is the same in both looks takes the pixels already made.
        std::vector<TovTexture*> drawn;
        std::vector<TovDecodeAhead::Wanted> ahead;
        currentDesignSheet->collectDecodedTextures(drawn);
        // The number of decoded pictures serves as the sign of change. With 12 at the last listing
        // and 12 now there is nothing new; with 15 the list is built again, leaving out
        // counterparts that are decoded by now.
        if (drawn.size() == otherDesignAheadListed)
            return;
        otherDesignAheadListed = drawn.size();
        for (TovTexture* t : drawn)
            if (TovTexture* counterpart = other->counterpartOf(*t))
                if (!counterpart->isDecoded())
                    ahead.push_back({counterpart, t});
        otherDesignAhead.start(std::move(ahead));
    }
    otherDesignAhead.step();
}

// Given to both cardsAhead.step and cardsAhead.pending, so the work and the waiting time follow
// one condition. It holds only on the resting main menu with no match running.
bool LurvenkoApplication::cardsAheadMayList() const {
    return kartenTexturSet && !inGame && menuManager->getCurrentMenu() == menuMain && !menuManager->isSwitching();
}

// The list is cleared before the unloading, since it points at textures of the look that is about
// to lose them.
void LurvenkoApplication::releaseOtherDesign() {
    otherDesignAhead.clear();
    otherDesignAheadListed = 0;
    // There are just the indexes 0 and 1, so 1 minus the current one is the other. The comparison
    // below it covers one sheet standing in both slots, where unloading would take the pictures
    // from the screen.
    if (TovTextureManager* other = designSheets[size_t(1 - currentDesignIndex)])
        if (other != currentDesignSheet)
            other->unloadAllTextures();
}

// --- frame ---

void LurvenkoApplication::update(double dt) {
    lastUpdateTime = dt;
    runSeconds += dt;
    // Stands before the match is asked about, so that a hold released here lets the match go on in
    // this same frame.
    releaseStaleMenuHold();
    if (inGame && !gamePaused && !optionsFromGame && !helpFromGame)
        updateMatch(dt);
    menuManager->update(dt);
    if (musicPlayer) {
        // the options' working copy while it is open, so its slider is heard at once
        const profile::SkatProfilDaten* heard = editedProfile ? editedProfile.get() : currentProfil();
        // its own random source: drawing from the deal's would change the cards
        static std::minstd_rand trackChoice{std::random_device{}()};
        // Without a profile the volume is 0. The mask in the random source clears the top bit, so
        // the number cannot turn negative as an int.
        tableMusic.update(dt, inGame, heard ? heard->soundOptionen.musikVolume : 0, *musicPlayer,
                          [] { return int(trackChoice() & 0x7fffffff); });
    }
    // The helpers from here on decode pictures in small steps, one call a frame. idleWaitMs asks
    // about the same work and returns 0 while some is left, otherwise it would go on only four
    // times a second.
    decodeOtherDesignAhead();
    stepIngameDecodeAhead();
    stepFlatPicturesAhead();
    cardsAhead.step(kartenTexturSet, model::kKartenImSpiel, cardsAheadMayList());
    // The stored percentage becomes a factor: 75 gives 0.75. With effects or all audio switched
    // off, the volume is left as it was.
    if (!soundManager->effectsOff && !soundManager->audioOff)
        if (profile::SkatProfilDaten* p = currentProfil())
            soundManager->masterVolume = p->soundOptionen.soundVolume / 100.0;
    // A problem noted earlier waits until the main menu stands still. The text is copied and
    // cleared before it is shown, so it appears once and not in every frame.
    if (!pendingProblemText.empty() && menuManager->getCurrentMenu() == menuMain && !menuManager->isSwitching()) {
        const std::string text = pendingProblemText;
        pendingProblemText.clear();
        // a path may take several lines: the larger window holds them at the text's size
        showHintBig(text, menuMain, false);
    }
}

// Tells the main loop how many milliseconds it may wait for input; 0 means that the next frame
// should follow at once.
uint32_t LurvenkoApplication::idleWaitMs() const {
    // a window on its way keeps the loop at its pace until it stands
    if (menuManager->isMoving() || otherDesignAheadPending() || !ingameAhead.empty() || cardsAhead.pending(cardsAheadMayList()) ||
        (partieView && !partieView->flatPicturesPrepared()))
        return 0;
    // Menus wait for input; the match wakes the loop when its next step is due: a deal
    // paced by a quarter second's sleep dealt at half its speed.
    constexpr uint32_t kWaitMs = 250;
    // A step due in 0.04 seconds gives 40 + 1 = 41 milliseconds, one due in 0.3 seconds is cut to
    // 250. The comparison is made in double before any conversion, because the value for no step
    // at all, 1e9 seconds, would not fit into 32 bits as milliseconds.
    const double next = secondsToNextMatchStep();
    if (next <= 0.0)
        return 0;
    // a step is due once its time has passed: a millisecond beyond
    return next * 1000.0 + 1.0 < kWaitMs ? uint32_t(std::ceil(next * 1000.0)) + 1 : kWaitMs;
}

// Takes the smallest of the match's running timers. kNone is so large that every real timer wins
// against it in std::min, which saves a separate case for no timer. The flags tested are those
// under which update leaves the match alone.
double LurvenkoApplication::secondsToNextMatchStep() const {
    constexpr double kNone = 1e9;
    if (!inGame || gamePaused || optionsFromGame || helpFromGame || !partie)
        return kNone;
    double next = kNone;
    // Elapsed time counts up towards the delay: a delay of 0.6 with 0.45 elapsed leaves 0.15
    // seconds. A result below zero is possible and is treated by idleWaitMs as due now.
    if (const model::SkatSpiel* spiel = partie->getSpiel())
        if (const model::SpielState* state = spiel->getStateMachine().current())
            // a step waiting for the user has no delay; a due one acts in the next pass
            if (state->delay >= 0.0)
                next = state->due ? 0.0 : state->delay - state->elapsed;
    // A negative bubble timer is not running, while 0 means due.
    for (const auto* timers : {&smallBubbleTimer, &bigBubbleTimer})
        for (const double t : *timers)
            if (t >= 0.0)
                next = std::min(next, t);
    // Here 0 already means not running, unlike the bubble timers above.
    if (spritzePollTimer > 0.0)
        next = std::min(next, spritzePollTimer);
    return next;
}

// During a switch the menu leaving and the menu coming are both drawn, so that one can blend into
// the other. Drawing one layer per call lets render put the cards between the layers.
void LurvenkoApplication::renderMenuLayer(TovRenderContext& ctx, int layer, const TovRect& screen) {
    for (TovMenu* m : {menuManager->getCurrentMenu(), menuManager->getNextMenu()})
        if (m && m->isActive())
            m->render(ctx, layer, screen);
}

// A hold whose menu switch never happened would stop the match under a table that
// still answers clicks.
void LurvenkoApplication::releaseStaleMenuHold() {
    // A switch under way is left alone: the flags are rightly set then and are cleared by
    // onMenuSwitchFinished on arrival. Only a resting table with a flag still set is the stuck
    // case.
    if (!inGame || !(optionsFromGame || helpFromGame) || menuManager->isSwitching() ||
        menuManager->getCurrentMenu() != menuIngame)
        return;
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "table shown but its match held (options %d, help %d); going on",
                int(optionsFromGame), int(helpFromGame));
    optionsFromGame = helpFromGame = false;
}

// Asked by both render and renderStillPart, so the resting and the moving parts of the table
// appear and vanish together.
bool LurvenkoApplication::tableShown() const { return inGame && partieView && !optionsFromGame && !helpFromGame; }

// Handed to the still layer as its drawing routine, so it need not run in every frame. Nothing
// that moves belongs in here. The order is from back to front: background, menu layer 0, resting
// part of the table.
void LurvenkoApplication::renderStillPart(TovRenderContext& ctx, const TovRect& screen) {
    // Background and the lowest windows hold still also while cards fly.
    view::renderBackgroundAndLowestWindows(
        stillLayer->lower(), ctx, screen, settings.reuseStillLayers,
        [&] {
            return currentDesignSheet ? currentDesignSheet->findRegion(ctx.landscape ? "BG_HORI" : "BG", true)
                                      : nullptr;
        },
        [&] { renderMenuLayer(ctx, 0, screen); });
    // the card table lies between the lowest windows and the question panels; most of it
    // rests while a trick is played
    if (tableShown())
        renderTable(ctx, screen, TablePart::Still);
}

// Paints from back to front: still part, moving lower part of the table, menu layers 1 and 2,
// upper part of the table, layers 3 to 5. With the evaluation or the score table open, the upper
// part is drawn before layers 1 and 2, so that these windows cover it.
void LurvenkoApplication::render(TovRenderContext* context) {
    if (!context)
        return;
    TovRenderContext& ctx = *context;
    // A negative size becomes 0, which gives an empty rectangle instead of an inverted one.
    const TovRect screen(0.f, 0.f, float(std::max(0, ctx.logicalWidth)), float(std::max(0, ctx.logicalHeight)));
    TovSpriteRenderer* sr = ctx.spriteRenderer;
    // Background, the lowest windows and the resting stacks rarely change from frame to frame.
    if (!stillLayer)
        stillLayer = std::make_unique<TovStillLayer>();
    const bool table = tableShown();
    // The evaluation and the score table lie over every card, the fanned Skat too.
    const bool cardsBelowWindows = evaluationOpen || scoreTableOpen;
    // Emptied in every frame, also when the table is hidden, so that no choice from an earlier
    // frame remains. The new choice is made before the still layer is drawn, which depends on what
    // is resting.
    stillStapel.clear();
    if (table)
        chooseStillStapel(ctx, screen, cardsBelowWindows);
    stillLayer->render(ctx, screen, settings.reuseStillLayers, [&] { renderStillPart(ctx, screen); });
    if (table)
        renderTable(ctx, screen, TablePart::LowerMoving);
    if (table && cardsBelowWindows)
        renderTable(ctx, screen, TablePart::Upper);
    renderMenuLayer(ctx, 1, screen);
    renderMenuLayer(ctx, 2, screen);
    if (table && !cardsBelowWindows)
        renderTable(ctx, screen, TablePart::Upper);
    for (int layer = 3; layer <= 5; ++layer)
        renderMenuLayer(ctx, layer, screen);
    sr->endFrame();
}

// Works once; a second call returns at the top. The match is ended before saving, so that what
// this leaves in the profile is still written. The exited flag is set last: from then on
// currentProfil returns null and no longer asks for the manager destroyed here.
void LurvenkoApplication::exit() {
    if (exited)
        return;
    endIngame();
    if (profile::SkatProfilManager* store = profile::SkatProfilManager::instance()) {
        ++exitSaves;
        // A save that fails now is the user's last chance to hear of it: shown, and the
        // window waits for OK.
        if (!store->saveAll(*fileSystem)) {
            exitSaveFailed = true;
            app::zeigeSystemMeldung(window, "Lurvenko", app::speicherFehlerText(*localization, store->speicherFehler()));
        }
    }
    profile::SkatProfilManager::destroyInstance();
    exited = true;
}

// --- buttons ---

void LurvenkoApplication::onButton(TovButton& button) {
    // All connected buttons arrive here, whatever screen they are on. One of two click sounds is
    // picked at random, and it is played even if no handler is registered under the button's name.
    soundManager->playSound(std::rand() % 2 == 0 ? "SOUND_BUTTONCLICK" : "SOUND_BUTTONCLICK2", 0.5);
    // A copy: the handler may register buttons or rebuild screens.
    if (const ButtonHandler* handler = buttons.find(button.getName())) {
        // Run through the pointer, the handler could lose its own storage in the middle of the
        // call if the table of buttons changes.
        const ButtonHandler run = *handler;
        run(button);
    }
}

// Handlers are tied to a name, not to a button object, so they can be registered whether or not
// the button has been built, and they outlast a rebuilding of the screens.
void LurvenkoApplication::registerButton(const std::string& name, ButtonHandler handler) {
    buttons.add(name, std::move(handler));
}

// Null is ignored, so a builder can pass on a button it did not find. The connection holds this
// object, which must outlive the button's clicks.
void LurvenkoApplication::connectButton(TovButton* button) {
    if (!button)
        return;
    button->clicked.connect([this](TovButton& b) { onButton(b); });
}

// The click's position is a fraction of the button's width, so one frame button serves as two
// arrows: 0.3 steps back, 0.8 steps on, and exactly 0.5 counts as back.
int LurvenkoApplication::clickStep(const TovButton& button) { return button.getClickPoint().x > 0.5 ? 1 : -1; }

// The names must match those the screens were built with; otherwise a button makes its sound and
// does nothing more. Handlers look up profile and menus at the moment of the click and do not keep
// them, since both may be replaced in between.
void LurvenkoApplication::registerMenuButtons() {
    registerButton("BUTTTON_MAIN_SINGLEPLAYER", [this](TovButton&) { startIngame(nullptr); });
    registerButton("BUTTON_MAIN_LOAD", [this](TovButton&) {
        profile::SkatProfilDaten* p = currentProfil();
        // No profile and no saved game end in the same hint.
        if (p && p->spielstand) {
            // the match holds its own copy: saving over the profile's game cannot pull it away
            const std::shared_ptr<profile::SkatSpielstand> saved = p->spielstand;
            startIngame(saved.get());
        } else
            showHint("TEXT_NO_SAVEGAME", menuMain, true);
    });
    registerButton("BUTTON_MAIN_OPTIONS", [this](TovButton&) {
        openOptions();
        switchToMenu("MENU_OPTIONS");
    });
    // Back to the table while a match runs, else to the main menu.
    auto leaveOptions = [this] { switchToMenu(matchRunning() ? "MENU_INGAME" : "MENU_MAIN"); };
    // Only the decision is noted here. The previews are put back by onMenuSwitchFinished, when the
    // options have left the screen.
    registerButton("BUTTON_OPTIONS_CANCEL", [this, leaveOptions](TovButton&) {
        optionsExit = 1;
        leaveOptions();
    });
    // The number is captured by value, so each of the four handlers keeps its own tab; the rule
    // toggles further down do the same.
    for (int tab = 0; tab < 4; ++tab)
        registerButton(options::kTabButtons[size_t(tab)], [this, tab](TovButton&) { selectOptionsTab(tab); });
    registerButton("BUTTON_OPTIONS_GFX_CARDSETS_FRAME", [this](TovButton& b) { stepCardSet(clickStep(b)); });
    registerButton("BUTTON_OPTIONS_GFX_CARDBACK_FRAME", [this](TovButton& b) { stepCardBack(clickStep(b)); });
    // The sum can fall outside the range at either end, so the limits are left to
    // setBackgroundIndex.
    registerButton("BUTTON_OPTIONS_GFX_BACKGROUND_FRAME",
                   [this](TovButton& b) { setBackgroundIndex(backgroundIndex + clickStep(b)); });
    registerButton("BUTTON_OPTIONS_PLAYERS_PLAYER1_FRAME", [this](TovButton& b) { stepOpponentPicture(1, clickStep(b)); });
    registerButton("BUTTON_OPTIONS_PLAYERS_PLAYER2_FRAME", [this](TovButton& b) { stepOpponentPicture(2, clickStep(b)); });
    registerButton("FRAMEBUTTON_OPTIONS_PLAYERS_RANDOM", [this](TovButton&) { randomOpponents(); });
    registerButton("BUTTON_OPTIONS_OK", [this, leaveOptions](TovButton&) {
        // Both name fields give up the input focus before commitOptions runs, so that a name still
        // being typed is finished first.
        for (const char* name : {"INPUTLABEL_OPTIONS_PLAYERS_PLAYER1", "INPUTLABEL_OPTIONS_PLAYERS_PLAYER2"})
            if (auto* input = dynamic_cast<TovInputLabel*>(menuManager->findWindow(name)))
                menuManager->releaseInputFocus(input);
        commitOptions();
        // Makes onMenuSwitchFinished write the profiles after the switch. The commit above has to
        // be done by then.
        optionsExit = 2;
        leaveOptions();
    });
    // The toggle has changed its state when the click arrives.
    for (int rule = 0; rule < 14; ++rule)
        registerButton("TOGGLEBUTTON_OPTIONS_RULE_" + std::to_string(rule),
                       [this, rule](TovButton& b) { setRuleOption(rule, b.checked); });
    registerButton("BUTTON_MAIN_HELP", [this](TovButton&) { switchToMenu("MENU_HELP"); });
    registerButton("BUTTON_HELP_OK", [this](TovButton&) { switchToMenu(inGame ? "MENU_INGAME" : "MENU_MAIN"); });
    registerButton("BUTTON_MAIN_STATS", [this](TovButton&) {
        refreshStatisticsMenu();
        switchToMenu("MENU_STATISTICS");
    });
    registerButton("BUTTON_MAIN_ACCOUNT", [this](TovButton&) {
        refreshAccountMenu();
        switchToMenu("MENU_ACCOUNT");
    });
    registerButton("BUTTON_MAIN_CREDITS", [this](TovButton&) { switchToMenu("MENU_CREDITS"); });
    // Sets a flag and nothing else, so the click is handled to its end before the program stops.
    registerButton("BUTTON_MAIN_EXIT", [this](TovButton&) { quitRequested = true; });

    for (const char* name : {"BUTTON_HINT_OK", "BUTTON_HINTBIG_OK"})
        registerButton(name, [this](TovButton&) {
            // Null means the menu now shown. The pause that follows is worked out anew and not
            // just lifted: closing a hint must not start the match again under an open last trick
            // or score table.
            hideHint(nullptr);
            if (inGame)
                gamePaused = lastTrickOpen || scoreTableOpen;
        });
    registerIngameButtons();
    skattisch::registerTischKnoepfe(*this);

    // Profile screen
    registerButton("BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", [this](TovButton& b) {
        profile::SkatProfilDaten* p = currentProfil();
        if (!p)
            return;
        // Pictures step without wrapping round.
        const int32_t next = p->spielerOptionen.playerImageIndex[0] + clickStep(b);
        // Valid pictures are 0 to 11: at 11 a step on gives 12 and changes nothing.
        // playerGeschlecht is set together with the index, true for 0 to 5 and false for 6 to 11,
        // so the two stay in step. The change reaches the disk with the OK button.
        if (next >= 0 && next <= 11) {
            p->spielerOptionen.playerImageIndex[0] = next;
            p->spielerOptionen.playerGeschlecht[0] = next < 6;
        }
        refreshAccountMenu();
    });
    registerButton("BUTTON_ACCOUNT_OK", [this](TovButton&) {
        auto* input = dynamic_cast<TovInputLabel*>(menuManager->findWindow("INPUTLABEL_ACCOUNT_PLAYERS_PLAYER0"));
        if (input) {
            menuManager->releaseInputFocus(input);
            // A name of nothing but blanks is empty after trimming. The handler then returns
            // before the switch, so the player stays on the screen and nothing is saved.
            const std::string name = app::trimmed(input->getText());
            if (name.empty())
                return;
            if (profile::SkatProfilDaten* p = currentProfil())
                p->spielerOptionen.setPlayerName(0, name);
        }
        // The switch to the main menu is begun first, so that a failed save can put its hint on
        // the menu the player is going to.
        switchToMenu("MENU_MAIN");
        saveProfiles(menuMain);
    });
    registerButton("BUTTON_ACCOUNT_DELETE", [this](TovButton&) {
        if (menuAccount)
            menuAccount->showWindow("WND_OVERLAY_ACCOUNT_DELETE");
    });
    registerButton("BUTTON_ACCOUNT_DELETE_NO", [this](TovButton&) {
        if (menuAccount)
            menuAccount->hideWindow();
    });
    registerButton("BUTTON_ACCOUNT_DELETE_YES", [this](TovButton&) {
        // A copy of the defaults: name, picture, settings, rules, statistics and saved match.
        const profile::SkatProfilDaten fresh;
        profile::SkatProfilManager::instance()->setCurrentSettings(&fresh);
        saveProfiles(menuAccount);
        if (menuAccount)
            menuAccount->hideWindow();
        refreshAccountMenu();
        // The profile is fetched again, because the reset may have exchanged the object. Applying
        // its settings comes last, so that the running program follows the defaults too.
        if (profile::SkatProfilDaten* p = currentProfil())
            applyProfileSettings(*p);
    });

    // Credits and statistics
    registerButton("BUTTON_CREDITS_OK", [this](TovButton&) { switchToMenu("MENU_MAIN"); });
    registerButton("BUTTON_STATS_OK", [this](TovButton&) { switchToMenu("MENU_MAIN"); });
    registerButton("BUTTON_STATS_DELETE", [this](TovButton&) {
        if (menuStatistics)
            menuStatistics->showWindow("WND_OVERLAY_STATS_DELETE");
    });
    registerButton("BUTTON_STATS_DELETE_NO", [this](TovButton&) {
        if (menuStatistics)
            menuStatistics->hideWindow();
    });
    registerButton("BUTTON_STATS_DELETE_YES", [this](TovButton&) {
        // Only the statistics are replaced by an empty set; name, settings and saved match stay as
        // they are.
        if (profile::SkatProfilDaten* p = currentProfil())
            p->statistik = profile::ProfilStatistik(profile::ProfilVariante::Skat);
        saveProfiles(menuStatistics);
        if (menuStatistics)
            menuStatistics->hideWindow();
        refreshStatisticsMenu();
    });
}

// --- labels the shared screens ask for ---

TovLabel* LurvenkoApplication::createTextLabel(const TovRect& normal, const TovRect& hori, int layer,
                                               const TovColor& colour, const std::string& name,
                                               const std::string& key) {
    // The font's name is fixed here. A later change of look exchanges the font on the finished
    // label by its suffix, in rebindDesignTextures.
    return menu::buildTextLabel(fontManager->findFont("FONT_TEXT_NORMAL_DESIGN1"), normal, hori, layer, colour, name,
                                key);
}

TovInputLabel* LurvenkoApplication::createInputLabel(const TovRect& normal, const TovRect& hori,
                                                     const std::string& name, const std::string& key1,
                                                     const std::string& key2) {
    return menu::buildInputLabel(fontManager->findFont("FONT_TEXT2_NORMAL_DESIGN1"), normal, hori, name, key1, key2);
}

TovWindow* LurvenkoApplication::buildGrayOverlay(TovWindow* overlay, int layer) {
    // The dark picture is taken from the look that is current at building time. If the sheet lacks
    // it, the name is logged and the builder receives null.
    return menu::buildGrayOverlay(overlay, layer, findDesignTexture("BLACK_TRANSP_PIXEL"));
}

// --- hints ---

void LurvenkoApplication::showHint(const std::string& text, TovMenu* menu, bool isKey) {
    // With isKey true the text is looked up in the localization; otherwise it is shown as it
    // stands, as for messages that are already put together.
    showHintIn("WND_OVERLAY_HINT", "LABEL_HINT", text, menu, isKey);
}

void LurvenkoApplication::showHintBig(const std::string& text, TovMenu* menu, bool isKey) {
    showHintIn("WND_OVERLAY_HINTBIG", "LABEL_HINTBIG", text, menu, isKey);
}

void LurvenkoApplication::showHintIn(const std::string& overlay, const std::string& labelName,
                                     const std::string& text, TovMenu* menu, bool isKey) {
    TovMenu* m = menu ? menu : menuManager->getCurrentMenu();
    // A menu that does not have the overlay shows nothing; the text then goes to the log only. The
    // same happens when there is no menu at all.
    if (!m || !m->hasWindow(overlay)) {
        SDL_Log("hint: %s", isKey ? localization->getText(text).c_str() : text.c_str());
        return;
    }
    if (animateMenus())
        m->blendInWindow(overlay);
    else
        m->showWindow(overlay);
    soundManager->playSound("SOUND_HINT", 1.0);
    // The label is searched in the whole manager and not in this menu, since several menus share
    // one hint window. Its text is therefore replaced on each showing and would otherwise be that
    // of the last hint.
    if (auto* label = dynamic_cast<TovLabel*>(menuManager->findWindow(labelName)))
        label->setText(isKey ? localization->getText(text) : text);
}

void LurvenkoApplication::hideHint(TovMenu* menu) {
    TovMenu* m = menu ? menu : menuManager->getCurrentMenu();
    // Without a shown window there is nothing to do, so an extra call does no harm. Otherwise the
    // window shown is closed, whichever it is.
    if (!m || !m->getShownWindow())
        return;
    if (animateMenus())
        m->blendOutWindow();
    else
        m->hideWindow();
}

// --- helpers ---

profile::SkatProfilDaten* LurvenkoApplication::currentProfil() const {
    // exit has destroyed the profile manager by then, and asking for the instance must be avoided.
    // Callers have to expect null.
    if (exited)
        return nullptr;
    return profile::SkatProfilManager::instance()->aktuell;
}

// This program has no setting for it: menus and overlays always blend.
bool LurvenkoApplication::animateMenus() const { return true; }

void LurvenkoApplication::switchToMenu(const std::string& name) {
    if (!menuManager->findMenu(name)) {
        SDL_Log("menu %s does not exist; staying", name.c_str());
        return;
    }
    // Only begins the change. Textures are exchanged and screens refreshed in the two handlers
    // that buildAllMenus connected, at the start and at the end of the switch.
    menuManager->switchToMenu(animateMenus(), name);
}

bool LurvenkoApplication::saveProfiles(TovMenu* menu) {
    profile::SkatProfilManager* store = exited ? nullptr : profile::SkatProfilManager::instance();
    // After exit there is nothing left to write, and this counts as success. A failure therefore
    // implies that the store exists, which the message below relies on.
    const bool ok = !store || store->saveAll(*fileSystem);
    skipFrameTime();
    // The hint goes to the menu asked for only if that menu has the small hint window; otherwise
    // the main menu takes it.
    if (!ok)
        showHint(app::speicherFehlerText(*localization, store->speicherFehler()),
                 menu && menu->hasWindow("WND_OVERLAY_HINT") ? menu : menuMain, false);
    return ok;
}

void LurvenkoApplication::refreshAccountMenu() {
    if (profile::SkatProfilDaten* p = currentProfil())
        menu::showAccountPlayer(*menuManager, p->spielerOptionen.playerImageIndex[0],
                                p->spielerOptionen.getPlayerName(0));
}

// The text is put together from a localized template, the player's name and the figures, so it has
// to be built again whenever one of them changes, as after deleting the statistics.
void LurvenkoApplication::refreshStatisticsMenu() {
    if (profile::SkatProfilDaten* p = currentProfil())
        menu::showStatisticsText(*menuManager,
                                 menu::skatStatistikText(localization->getText("TEXT_STATISTIK_INHALT"),
                                                         p->spielerOptionen.getPlayerName(0), p->statistik,
                                                         localization->getLanguage()));
}
