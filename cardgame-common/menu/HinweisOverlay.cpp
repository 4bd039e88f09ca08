/*
 * Assembles hint windows from small pieces: a full-screen root, a gray backdrop, a textured panel,
 * a text label and a round OK button. buildHintOverlay makes the whole tree first and afterwards
 * looks for menus to hang it on, so one window can serve several menus. The helpers attach what
 * they make to the given parent and hand back the pointer; overlayRoot takes no parent, so its
 * caller must register or delete the root.
 */
#include "menu/HinweisOverlay.h"

#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "menu/BildschirmBau.h"
#include "menu/ScreenBuilder.h"

using namespace TovEngine;

namespace menu {

TovRect gedrueckt(const TovRect& r) {
    // The sides are parts of the parent, so a button from 0.50 to 0.70 shrinks to about 0.509 to
    // 0.691 and stays centred.
    const float d = 1.0f / 112.0f;
    return TovRect(r.left + d, r.top + d, r.right - d, r.bottom - d);
}

TovWindow* overlayRoot(const std::string& name) {
    auto* w = new TovWindow(name);
    TovWindowDesign d;
    d.drawPass = kOverlayLayer;
    w->addDesign(d, "normal");
    w->addDesign(d, "normal_hori");
    w->setDesign("normal");
    return w;
}

TovWindow* slidePanel(BildschirmBau& bau, TovWindow* parent, const std::string& name, const TovRect& p,
                      const TovRect& l, const std::string& texture, const std::string& initial) {
    auto* panel = new TovWindow(name);
    TovWindowDesign d;
    d.drawPass = kOverlayLayer;
    bau.setLayer(d, "normal", texture);
    d.rect = p;
    panel->addDesign(d, "normal");
    d.rect = l;
    panel->addDesign(d, "normal_hori");
    // Pass and texture stay as they are; the rectangle moves up by a whole parent height, so a top
    // of 0.25 becomes -0.75.
    d.rect = moved(p, 0.f, -1.f);
    panel->addDesign(d, "blendout");
    d.rect = moved(l, 0.f, -1.f);
    panel->addDesign(d, "blendout_hori");
    panel->setDesign(initial);
    parent->addChild(panel);
    return panel;
}

TovButton* roundButton(BildschirmBau& bau, TovWindow* parent, const std::string& name, const TovRect& p,
                       const TovRect& l, const std::string& texture, int layer) {
    auto* b = new TovButton(name, TovButton::Push);
    TovWindowDesign d;
    d.drawPass = layer;
    bau.setLayer(d, "normal", texture);
    d.rect = p;
    b->addDesign(d, "normal");
    d.rect = l;
    b->addDesign(d, "normal_hori");
    // From here the design carries the pressed picture in the same layer, so both normal designs
    // have to be added before this.
    bau.setLayer(d, "normal", texture + "_P");
    d.rect = gedrueckt(p);
    b->addDesign(d, "pressed");
    d.rect = gedrueckt(l);
    b->addDesign(d, "pressed_hori");
    b->setDesign("normal");
    parent->addChild(b);
    bau.connectButton(b);
    return b;
}

bool buildHintOverlay(BildschirmBau& bau, TovMenuManager& menus, const HinweisNamen& n, const TovRect& panelP,
                      const TovRect& panelL, const std::vector<std::string>& menuNamen) {
    TovWindow* overlay = overlayRoot(n.overlay);
    bau.buildGrayOverlay(overlay, kOverlayLayer);
    TovWindow* panel = slidePanel(bau, overlay, n.panel, panelP, panelL, "PANEL_MENU_OVERLAY", "normal");
    const TovRect t = px(3, 5, 25, 30, 28, 44);
    TovLabel* l = bau.createTextLabel(t, t, kOverlayLayer, TovColor(0, 0, 0), n.label, "");
    l->font = bau.designFont("FONT_TEXT2_SMALL");
    // A hint may name a file: its path wraps at the line's end instead of shrinking the whole text.
    l->flags = kLinks | kMitteV | kMehrzeilig | kLangeWoerterTeilen;
    l->shrinkOnly = true;
    // The label is made without a text key; the text it gets later is taken as it stands.
    l->setUseLiteralText(true);
    panel->addChild(l);
    const TovRect ok = px(19, 31, 24, 41, 28, 44);
    roundButton(bau, panel, n.button, ok, ok, "BUTTON_INGAME_YES", kOverlayLayer);

    bool registered = false;
    // Names without a menu are skipped. If one of two names exists, the window goes on that menu
    // and the result is true; with an empty list the tree is deleted again.
    for (const std::string& name : menuNamen)
        if (TovMenu* m = menus.findMenu(name)) {
            m->registerWindow(overlay);
            registered = true;
        }
    if (!registered)
        delete overlay;
    return registered;
}

} // namespace menu
