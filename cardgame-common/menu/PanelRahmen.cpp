/*
 * Builds the common frame of the panel screens, their buttons and their yes/no question. Panel,
 * line, headline and panel children carry designs whose names combine a state, an orientation
 * (_hori when lying) and a look; the plain names hold the same values as _DESIGN1. In look 1 the
 * panel is a 758 x 678 sheet within the screen, in look 0 it fills the screen, and rectangles and
 * aspect settings follow from that. buildPanelScreen comes first, since the panel it returns is
 * the parent for addPanelButton; the question hangs on the menu itself.
 */
#include "menu/PanelRahmen.h"

#include "menu/BildschirmBau.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "menu/ScreenBuilder.h"
#include "menu/Grundbau.h"

using namespace TovEngine;

namespace menu {

namespace {
// On the question's 560 x 440 measures this is 5 units at the left and right and about 3.9 at top
// and bottom, so a button 100 wide is 90 wide while pressed.
const float kInset = 1.0f / 112.0f;
TovRect inset(const TovRect& r) { return TovRect(r.left + kInset, r.top + kInset, r.right - kInset, r.bottom - kInset); }

// Both flags are written for on and off alike, so a design reused for the next rectangle does not
// keep the last choice.
void keepAspect(TovWindowDesign& d, bool on) {
    d.overrideKeepAspect = true;
    d.keepAspect = on;
}
} // namespace

// Look 1's left button stands level with OK (29 px lower it sat on the panel's frame).
TovRect deleteButtonD1() { return px(100, 540, 192, 631, 758, 678); }
// Both buttons of this look have their middle at height 585.5: (532 + 639) / 2 here, (540 + 631) /
// 2 for delete. Moving one means moving the other.
TovRect okButtonD1() { return px(568, 532, 679, 639, 758, 678); }
// Look 0 measures on the whole screen, as its panel fills it. Delete and OK are 95 x 95 with a gap
// of 50 in both orientations: upright 495 to 590, then 640 to 735.
TovRect deleteButtonD0P() { return pxP(495, 893, 590, 988); }
TovRect deleteButtonD0L() { return pxL(750, 640, 845, 735); }
TovRect okButtonD0P() { return pxP(640, 893, 735, 988); }
TovRect okButtonD0L() { return pxL(895, 640, 990, 735); }

TovWindow* buildPanelScreen(BildschirmBau& bau, TovMenu* menu, const PanelNamen& n) {
    TovWindow* root = bindFullScreenRoot(menu, n.root);

    auto* panel = new TovWindow(n.panel);
    root->addChild(panel);
    {
        TovWindowDesign d;
        bau.setLayer(d, "normal", "WINDOW_ACCOUNT");
        struct Row { const char* name; TovRect rect; bool full; };
        const TovRect p1 = pxP(11, 189, 769, 867), p0 = pxP(0, 0, 768, 1024);
        const TovRect l1 = pxL(137, 76, 895, 754), l0 = pxL(0, 0, 1024, 768);
        // The blendout places lie a screen width to the left; lying, 137 - 1024 = -887 and 895 -
        // 1024 = -129.
        const TovRect bp1 = pxP(-757, 189, 0, 867), bp0 = pxP(-768, 0, 0, 1024);
        const TovRect bl1 = pxL(-887, 76, -129, 754), bl0 = pxL(-1024, 0, 0, 768);
        const Row rows[] = {{"normal", p1, false}, {"normal_DESIGN1", p1, false}, {"normal_DESIGN0", p0, true},
                            {"normal_hori", l1, false}, {"normal_hori_DESIGN1", l1, false},
                            {"normal_hori_DESIGN0", l0, true}, {"blendout", bp1, false},
                            {"blendout_DESIGN1", bp1, false}, {"blendout_DESIGN0", bp0, true},
                            {"blendout_hori", bl1, false}, {"blendout_hori_DESIGN1", bl1, false},
                            {"blendout_hori_DESIGN0", bl0, true}};
        for (const Row& r : rows) {
            d.rect = r.rect;
            // The sheet keeps its shape on other screen ratios, while the look 0 panel gives it up
            // to fill the screen. For the panel's children the choice is the other way round.
            keepAspect(d, !r.full);
            panel->addDesign(d, r.name);
        }
        // The panel starts beside the screen and comes into view when a normal design is set.
        panel->setDesign("blendout");
    }

    // Line and headline hang on the root, not on the panel, so their rectangles are parts of the
    // screen and they leave on ways of their own: the line to the left, the headline upwards.
    auto* line = new TovFrame(n.line, 0.3, 0, 0.3, 0);
    root->addChild(line);
    auto* headline = new TovLabel(n.headline, n.headlineKey);
    root->addChild(headline);
    {
        const TovRect lp = pxP(32, 109, 732, 116), ll = pxL(34, 93, 990, 100);
        const TovColor orange = rgb255(254, 177, 40), white(1, 1, 1);
        struct Row { const char* name; bool d0; bool hori; TovRect label; TovColor colour; };
        // The panel's headline starts below its gold border and the thin line within it, also where
        // the panel keeps its aspect on a 5:4 screen and so starts lower, and ends above the panel's text.
        const TovRect headP = pxP(81, 205, 326, 255), headL = pxL(202, 110, 453, 166);
        const Row rows[] = {{"normal", false, false, headP, orange},
                            {"normal_DESIGN1", false, false, headP, orange},
                            {"normal_DESIGN0", true, false, pxP(38, 51, 347, 113), white},
                            {"normal_hori", false, true, headL, orange},
                            {"normal_hori_DESIGN1", false, true, headL, orange},
                            {"normal_hori_DESIGN0", true, true, pxL(36, 35, 346, 92), white}};
        for (bool blendout : {false, true})
            for (const Row& r : rows) {
                std::string name = r.name;
                // The row names all begin with the 6 letters of normal, which are swapped here:
                // normal_hori_DESIGN0 becomes blendout_hori_DESIGN0. A new row has to begin the
                // same way.
                if (blendout)
                    name.replace(0, 6, "blendout");
                // Made anew for each row: a design reused as in the panel's loop would carry the
                // LINE picture from a look 0 row into the look 1 rows after it, which set none.
                TovWindowDesign ld;
                if (r.d0)
                    bau.setLayer(ld, "normal", "LINE");
                const TovRect base = r.hori ? ll : lp;
                // The line moves 2.5 screen widths to the left: upright, its right end goes from
                // 0.953 to -1.547.
                ld.rect = blendout ? moved(base, -2.5f, 0) : base;
                line->addDesign(ld, name);
                TovWindowDesign hd;
                hd.colour = r.colour;
                hd.rect = blendout ? moved(r.label, 0, -1.0f) : r.label;
                headline->addDesign(hd, name);
            }
        line->setDesign("blendout");
        headline->setDesign("blendout");
        headline->font = bau.designFont("FONT_TEXT_LARGE");
        headline->flags = kLinks | kOben;
        headline->fitToRect = true;
    }
    return panel;
}

void addPanelChildDesigns(BildschirmBau& bau, TovWindow* w, const TovRect& d1,
                          const TovRect& d0P, const TovRect& d0L, const std::string& texture,
                          const std::string& pressedTexture, bool withPressed) {
    // Two designs are filled in turn, n for normal and p for pressed; between the calls just
    // rectangle and aspect change. d1 serves both orientations because the sheet measures 758 x
    // 678 upright and lying, while the full-screen panel changes shape and needs d0P and d0L. That
    // panel stretches with the screen, so its children keep their own aspect. Without withPressed,
    // six designs are added instead of twelve.
    TovWindowDesign n, p;
    bau.setLayer(n, "normal", texture);
    bau.setLayer(p, "normal", pressedTexture);
    auto add = [&](TovWindowDesign& d, const char* name, const TovRect& r, bool full) {
        d.rect = r;
        keepAspect(d, full);
        w->addDesign(d, name);
    };
    add(n, "normal", d1, false);
    add(n, "normal_DESIGN1", d1, false);
    if (withPressed) {
        add(p, "pressed", d1, false);
        add(p, "pressed_DESIGN1", d1, false);
    }
    add(n, "normal_hori", d1, false);
    add(n, "normal_hori_DESIGN1", d1, false);
    if (withPressed) {
        add(p, "pressed_hori", d1, false);
        add(p, "pressed_hori_DESIGN1", d1, false);
    }
    add(n, "normal_DESIGN0", d0P, true);
    if (withPressed)
        add(p, "pressed_DESIGN0", d0P, true);
    add(n, "normal_hori_DESIGN0", d0L, true);
    if (withPressed)
        add(p, "pressed_hori_DESIGN0", d0L, true);
    w->setDesign("normal");
}

TovButton* addPanelButton(BildschirmBau& bau, TovWindow* panel, const std::string& name,
                          const std::string& texture, const TovRect& d1, const TovRect& d0P, const TovRect& d0L) {
    auto* b = new TovButton(name, TovButton::Push);
    panel->addChild(b);
    // The pressed picture is the texture's name with _P, so BUTTON_DELETE needs BUTTON_DELETE_P.
    // It keeps the normal rectangles, unlike the question's buttons, which shrink.
    addPanelChildDesigns(bau, b, d1, d0P, d0L, texture, texture + "_P", true);
    bau.connectButton(b);
    return b;
}

void buildQuestionOverlay(BildschirmBau& bau, TovMenu* menu, const std::string& overlayName,
                          const std::string& panelName, const std::string& labelName, const std::string& key,
                          const std::string& no, const std::string& yes) {
    auto* overlay = new TovWindow(overlayName);
    // menu is used at once and must not be null; the account and statistics delete builders test
    // it before calling.
    menu->registerWindow(overlay);
    {
        TovWindowDesign d;
        d.rect = pxP(0, 0, 768, 1024);
        overlay->addDesign(d, "normal");
        d.rect = pxL(0, 0, 1024, 768);
        overlay->addDesign(d, "normal_hori");
        overlay->setDesign("normal");
    }
    bau.buildGrayOverlay(overlay, 0);

    auto* panel = new TovWindow(panelName);
    overlay->addChild(panel);
    {
        TovWindowDesign d;
        bau.setLayer(d, "normal", "PANEL_MENU_OVERLAY");
        d.rect = pxP(50, 250, 710, 610);
        panel->addDesign(d, "normal");
        d.rect = pxL(230, 50, 790, 500);
        panel->addDesign(d, "normal_hori");
        // A screen height above the normal place: 250 - 1024 = -774 upright, 50 - 768 = -718
        // lying.
        d.rect = pxP(50, -774, 710, -414);
        panel->addDesign(d, "blendout");
        d.rect = pxL(230, -718, 790, -268);
        panel->addDesign(d, "blendout_hori");
        panel->setDesign("normal");
    }
    // Text and buttons are measured on 560 x 440 and kept as parts of the panel, so one set serves
    // both its shapes, 660 x 360 upright and 560 x 450 lying.
    const TovRect textRect = px(60, 50, 500, 300, 560, 440);
    TovLabel* label = bau.createTextLabel(textRect, textRect, 0, TovColor(0, 0, 0), labelName, key);
    label->font = bau.designFont("FONT_TEXT2_SMALL");
    label->flags = kMitteH | kMitteV | kMehrzeilig;
    panel->addChild(label);

    // name refers to the caller's no and yes strings, which outlive this local table.
    struct Btn { const std::string& name; const char* texture; TovRect rect; };
    const Btn buttons[] = {{no, "BUTTON_INGAME_NO", px(80, 290, 180, 390, 560, 440)},
                           {yes, "BUTTON_INGAME_YES", px(380, 290, 480, 390, 560, 440)}};
    for (const Btn& b : buttons) {
        auto* button = new TovButton(b.name, TovButton::Push);
        panel->addChild(button);
        TovWindowDesign d;
        bau.setLayer(d, "normal", b.texture);
        d.rect = b.rect;
        button->addDesign(d, "normal");
        button->addDesign(d, "normal_hori");
        // The normal designs are in already; the same design now takes the _P picture and the
        // smaller rectangle.
        bau.setLayer(d, "normal", std::string(b.texture) + "_P");
        d.rect = inset(b.rect);
        button->addDesign(d, "pressed");
        button->addDesign(d, "pressed_hori");
        button->setDesign("normal");
        bau.connectButton(button);
    }
}

} // namespace menu
