// The overlays of the in-game menu: pause, restart, save override, and the hint
// windows that several menus share.

#include "ingame_extras/IngameExtras.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "menu/DoppelkopfBau.h"
#include "menu/HinweisOverlay.h"
#include "menu/ScreenBuilder.h"
#include "sound/TovSoundManager.h"

#include <utility>
#include <vector>

using namespace TovEngine;
using menu::px;
using menu::pxL;
using menu::pxP;
using menu::overlayRoot;

namespace ingame_extras {

namespace {

constexpr int kLayer = menu::kOverlayLayer;
const TovColor kSchwarz(0, 0, 0);

} // namespace

void IngameExtras::showOverlay(TovMenu* menu, const std::string& name) { app.openOverlay(menu, name); }

void IngameExtras::hideOverlay(TovMenu* menu) { app.closeOverlay(menu); }

static TovWindow* slidePanel(QuendalDoppelkopfNeuApplication& app, TovWindow* parent, const std::string& name,
                             const TovRect& p, const TovRect& l, const char* texture, const char* initial) {
    menu::DoppelkopfBau bau(app);
    return menu::slidePanel(bau, parent, name, p, l, texture, initial);
}

static void lineFrame(QuendalDoppelkopfNeuApplication& app, TovWindow* parent, const std::string& name,
                      const TovRect& r, int layer) {
    auto* f = new TovFrame(name, 0.3, 0, 0.3, 0);
    TovWindowDesign d;
    d.drawPass = layer;
    app.setLayer(d, "normal", "LINE");
    d.rect = r;
    f->addDesign(d, "normal");
    f->addDesign(d, "normal_hori");
    f->setDesign("normal");
    parent->addChild(f);
}

// A push button with its texture and the pressed look moved inwards.
static TovButton* roundButton(QuendalDoppelkopfNeuApplication& app, TovWindow* parent, const std::string& name,
                              const TovRect& p, const TovRect& l, const std::string& texture, int layer) {
    menu::DoppelkopfBau bau(app);
    return menu::roundButton(bau, parent, name, p, l, texture, layer);
}

// Frame buttons of the pause and restart panels with their centred text.
static void frameButtons(QuendalDoppelkopfNeuApplication& app, TovWindow* panel, const std::string& prefix,
                         const std::vector<std::pair<int, const char*>>& knoepfe, double top, double pitch,
                         double hoehe) {
    for (size_t row = 0; row < knoepfe.size(); ++row) {
        const int i = knoepfe[row].first;
        const double y = top + pitch * double(row);
        const TovRect r = px(75, y, 309, y + hoehe, 384, 1024);
        auto* b = new TovFrameButton("BUTTON_INGAME_" + prefix + "_BUTTON" + std::to_string(i), 0.12, 0.3, 0.3, 0.3);
        TovWindowDesign d;
        d.drawPass = kLayer;
        d.rect = r;
        app.setLayer(d, "normal", "BUTTON_INGAME_FRAME");
        b->addDesign(d, "normal");
        b->addDesign(d, "normal_hori");
        app.setLayer(d, "normal", "BUTTON_INGAME_FRAME_P");
        b->addDesign(d, "pressed");
        b->addDesign(d, "pressed_hori");
        b->setDesign("normal");
        panel->addChild(b);
        app.connectButton(b);
        const TovRect innen(0.1f, 0.1f, 0.9f, 0.9f);
        TovLabel* l = app.createIngameTextLabel(innen, innen, kSchwarz, kLayer,
                                                "LABEL_INGAME_" + prefix + "_BUTTON" + std::to_string(i),
                                                knoepfe[row].second);
        l->font = app.getFontManager()->findFont("FONT_TEXT_SMALL_DESIGN0");
        l->flags = menu::kMitteH | menu::kMitteV;
        l->fitToRect = false;
        b->addChild(l);
    }
}

void IngameExtras::buildPauseOverlay() {
    TovMenu* menu = ingameMenu();
    if (!menu)
        return;
    TovWindow* overlay = overlayRoot("WND_OVERLAY_INGAME_PAUSE");
    app.buildGrayOverlay(overlay, kLayer);
    TovWindow* panel = slidePanel(app, overlay, "PANEL_OVERLAY_INGAME_PAUSE", pxP(155, 151, 610, 774),
                                  pxL(283, 61, 747, 682), "PANEL_INGAME_OVERLAY", "blendout");
    lineFrame(app, panel, "FRAME_INGAME_PAUSE_LINE_HEADLINE", px(50, 130, 334, 147, 384, 1024), kLayer);
    const TovRect kopf = px(50, 80, 334, 130, 384, 1024);
    panel->addChild(app.createIngameTextLabel(kopf, kopf, kSchwarz, kLayer, "LABEL_INGAME_PAUSE_HEADLINE",
                                              "TEXT_PAUSE"));
    frameButtons(app, panel, "PAUSE",
                 {{0, "TEXT_CONTINUE"}, {1, "TEXT_RESTART"}, {2, "TEXT_SAVE"}, {4, "TEXT_HELP"},
                  {5, "TEXT_OPTIONS"}, {6, "TEXT_EXIT"}},
                 180, 130, 110);
    menu->registerWindow(overlay);
}

void IngameExtras::buildRestartOverlay() {
    TovMenu* menu = ingameMenu();
    if (!menu)
        return;
    TovWindow* overlay = overlayRoot("WND_OVERLAY_INGAME_RESTART");
    app.buildGrayOverlay(overlay, kLayer);
    TovWindow* panel = slidePanel(app, overlay, "PANEL_OVERLAY_INGAME_RESTART", pxP(155, 151, 610, 474),
                                  pxL(283, 61, 747, 382), "PANEL_INGAME_OVERLAY", "blendout");
    lineFrame(app, panel, "FRAME_INGAME_RESTART_LINE_HEADLINE", px(50, 190, 334, 225, 384, 1024), kLayer);
    const TovRect kopf = px(50, 100, 334, 200, 384, 1024);
    panel->addChild(app.createIngameTextLabel(kopf, kopf, kSchwarz, kLayer, "LABEL_INGAME_RESTART_HEADLINE",
                                              "TEXT_REPEAT"));
    frameButtons(app, panel, "RESTART", {{0, "TEXT_RESTART_GAME"}, {1, "TEXT_RESTART_PARTY"}, {2, "TEXT_BACK"}},
                 250, 220, 180);
    menu->registerWindow(overlay);
}

void IngameExtras::buildSaveOverrideOverlay() {
    TovMenu* menu = ingameMenu();
    if (!menu)
        return;
    TovWindow* overlay = overlayRoot("WND_OVERLAY_SAVE_OVERRIDE");
    app.buildGrayOverlay(overlay, kLayer);
    TovWindow* panel = slidePanel(app, overlay, "PANEL_SAVE_OVERRIDE", pxP(50, 250, 710, 610),
                                  pxL(230, 50, 790, 500), "PANEL_MENU_OVERLAY", "normal");
    const TovRect t = px(3, 5, 25, 30, 28, 44);
    TovLabel* l = app.createTextLabel(t, t, kLayer, kSchwarz, "LABEL_SAVE_OVERRIDE", "TEXT_SAVE_OVERRIDE");
    l->font = app.getFontManager()->findFont("FONT_TEXT2_SMALL_DESIGN0");
    l->flags = menu::kMitteH | menu::kMitteV | menu::kMehrzeilig;
    panel->addChild(l);
    const TovRect no = px(4, 29, 9, 39, 28, 44), yes = px(19, 29, 24, 39, 28, 44);
    roundButton(app, panel, "BUTTON_SAVE_OVERRIDE_NO", no, no, "BUTTON_INGAME_NO", kLayer);
    roundButton(app, panel, "BUTTON_SAVE_OVERRIDE_YES", yes, yes, "BUTTON_INGAME_YES", kLayer);
    menu->registerWindow(overlay);
}

void IngameExtras::buildHint(const std::string& overlayName, const std::string& panelName,
                             const std::string& labelName, const std::string& buttonName, const TovRect& panelP,
                             const TovRect& panelL, const char* const* menuNames, int menuCount) {
    menu::DoppelkopfBau bau(app);
    menu::buildHintOverlay(bau, *menus(), {overlayName, panelName, labelName, buttonName}, panelP, panelL,
                           std::vector<std::string>(menuNames, menuNames + menuCount));
}

void IngameExtras::buildHintOverlay() {
    static const char* const kMenus[] = {"MENU_MAIN", "MENU_OPTIONS", "MENU_INGAME", "MENU_HELP"};
    buildHint("WND_OVERLAY_HINT", "PANEL_HINT", "LABEL_HINT", "BUTTON_HINT_OK", pxP(50, 250, 710, 610),
              pxL(230, 50, 790, 500), kMenus, 4);
}

void IngameExtras::buildHintBigOverlay() {
    // The same window with a larger panel, for texts of several paragraphs.
    static const char* const kMenus[] = {"MENU_MAIN", "MENU_OPTIONS", "MENU_INGAME"};
    buildHint("WND_OVERLAY_HINTBIG", "PANEL_HINTBIG", "LABEL_HINTBIG", "BUTTON_HINTBIG_OK", pxP(30, 150, 738, 870),
              pxL(130, 30, 894, 738), kMenus, 3);
}

void IngameExtras::showHintIn(const std::string& overlay, const std::string& labelName, const std::string& text,
                              TovMenu* menu, bool isKey, const std::string& literal) {
    TovMenu* m = menu ? menu : menus()->getCurrentMenu();
    if (!m)
        return;
    showOverlay(m, overlay);
    if (TovSoundManager* sm = app.getSoundManager())
        sm->playSound("SOUND_HINT", 1.0);
    if (auto* l = dynamic_cast<TovLabel*>(find(labelName)))
        l->setText(isKey ? this->text(text) : literal);
}

void IngameExtras::showHint(const std::string& text, TovMenu* menu, bool isKey, const std::string& literal) {
    showHintIn("WND_OVERLAY_HINT", "LABEL_HINT", text, menu, isKey, literal);
}

void IngameExtras::showHintBig(const std::string& text, TovMenu* menu, bool isKey, const std::string& literal) {
    showHintIn("WND_OVERLAY_HINTBIG", "LABEL_HINTBIG", text, menu, isKey, literal);
}

void IngameExtras::closeHint(TovMenu* menu) {
    TovMenu* m = menu ? menu : menus()->getCurrentMenu();
    if (m && m->getShownWindow())
        hideOverlay(m);
}

} // namespace ingame_extras
