/*
 * Builds the help menu's frame around an empty scrollable page, and later lays out the windows
 * that have been put on that page. The layout walks a list of blocks from top to bottom, keeping
 * one running position for portrait and one for landscape. Pictures bring their heights with them,
 * while a text's height is found by measuring its label, and that result decides where the next
 * block starts. The page must therefore hold its windows, under the names the blocks carry, before
 * it is laid out.
 */
#include "menu/HilfeMenu.h"

#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovWindow.h"
#include "menu/BildschirmBau.h"
#include "menu/Grundbau.h"

#include <algorithm>

using namespace TovEngine;

namespace menu {

namespace {

TovRect r4(double l, double t, double r, double b) { return TovRect(float(l), float(t), float(r), float(b)); }
TovRect links(const TovRect& r, float dx) { return TovRect(r.left + dx, r.top, r.right + dx, r.bottom); }

// The designs of one orientation: the plain one and its look variants.
std::vector<TovWindowDesign*> designsOf(TovWindow& w, bool hori) {
    // For portrait the prefix tested is "normal_DESIGN", so "normal_DESIGN0" matches while
    // "normal_hori" and "normal_hori_DESIGN0" stay out.
    const std::string base = hori ? "normal_hori" : "normal";
    std::vector<TovWindowDesign*> all, out;
    w.collectDesigns(all);
    for (TovWindowDesign* d : all)
        if (d->name == base || d->name.rfind(base + "_DESIGN", 0) == 0)
            out.push_back(d);
    return out;
}

void placeBlock(TovWindow& w, const TovRect& hochkant, const TovRect& quer) {
    for (bool hori : {false, true})
        for (TovWindowDesign* d : designsOf(w, hori))
            d->rect = hori ? quer : hochkant;
    // The rectangles were changed directly in the stored designs, so the current design is set
    // again to apply them. A window with no design set yet is left that way.
    if (!w.getDesignName().empty())
        w.setDesign(std::string(w.getDesignName()));
}

} // namespace

// Look 1 is also stored under the plain name, so a window set to "normal" starts with look 1's
// values. The name "blendout_hori" gives "blendout_hori", "blendout_hori_DESIGN1" and
// "blendout_hori_DESIGN0".
void dreifach(TovWindow* w, const std::string& name, const TovWindowDesign& d1, const TovWindowDesign& d0) {
    w->addDesign(d1, name);
    w->addDesign(d1, name + "_DESIGN1");
    w->addDesign(d0, name + "_DESIGN0");
}

HilfeRahmen buildHelpFrame(BildschirmBau& bau, TovMenuManager& menus, const HilfeRahmenWerte& werte) {
    HilfeRahmen rahmen;
    auto* menu = new TovMenu("MENU_HELP");
    // The menu is registered before anything is built into it, so a refused one can simply be
    // deleted. The caller then gets a frame in which no window was set and must check for that.
    if (!menus.addMenu(menu)) {
        delete menu;
        return rahmen;
    }
    rahmen.menu = menu;

    TovWindow* root = bindFullScreenRoot(menu, "WND_HELP");
    rahmen.root = root;

    auto* panel = new TovWindow("WND_HELP_2");
    root->addChild(panel);
    {
        struct Row { const char* name; const char* tex; TovRect d1, d0; };
        const TovRect n = r4(0.0091, 0.0264, 0.9987, 1), n0 = r4(0, 0.0264, 1, 1);
        const TovRect h = r4(0.03125, 0.0365, 0.9775, 1), h0 = r4(0, 0.0365, 1, 1);
        const Row rows[] = {{"normal", "WINDOW_OPTIONS", n, n0},
                            {"normal_hori", "WINDOW_OPTIONS_HORI", h, h0},
                            {"blendout", "WINDOW_OPTIONS", links(n, -1.5f), links(n0, -1.5f)},
                            {"blendout_hori", "WINDOW_OPTIONS_HORI", links(h, -1.5f), links(h0, -1.5f)}};
        for (const Row& r : rows) {
            TovWindowDesign d1, d0;
            bau.setLayer(d1, "normal", r.tex);
            // Copied after the layer is set, so both looks share the texture and differ only in
            // their rectangles.
            d0 = d1;
            d1.rect = r.d1;
            d0.rect = r.d0;
            dreifach(panel, r.name, d1, d0);
        }
        panel->setDesign("blendout");
    }
    rahmen.panel = panel;

    // The line hangs on the root, not on the panel, so it needs blendout designs of its own to
    // leave the screen. Shifted by -2.5, its portrait right edge goes from 0.9583 to -1.5417.
    auto* line = new TovFrame("FRAME_HELP_LINE_HEADLINE", 0.3, 0, 0.3, 0);
    root->addChild(line);
    {
        const TovRect n = r4(0.0417, 0.0977, 0.9583, 0.1045), h = r4(0.0391, 0.1302, 0.9609, 0.1393);
        for (bool blend : {false, true})
            for (bool hori : {false, true}) {
                TovWindowDesign d1, d0;
                d1.rect = blend ? links(hori ? h : n, -2.5f) : (hori ? h : n);
                // Copied before the layer is set, so only look 0 gets the LINE texture and look 1
                // has no picture here.
                d0 = d1;
                bau.setLayer(d0, "normal", "LINE");
                dreifach(line, std::string(blend ? "blendout" : "normal") + (hori ? "_hori" : ""), d1, d0);
            }
        line->setDesign("blendout");
    }

    auto* headline = new TovLabel("LABEL_HELP_HEADLINE", "TEXT_HEADLINE_HELP");
    root->addChild(headline);
    {
        // The headline leaves upwards, not to the left: its blendout rectangles have negative tops
        // and bottoms, which puts them above the screen.
        struct Row { const char* name; TovRect r; };
        // The headline starts below the frame's gold border and the thin line within it.
        const Row rows[] = {{"normal", r4(0.0391, 0.0488, 0.46875, 0.0977)},
                            {"normal_hori", r4(0.0254, 0.0599, 0.3516, 0.1302)},
                            {"blendout", r4(0.0339, -0.9756, 0.46875, -0.9023)},
                            {"blendout_hori", r4(0.0254, -0.9674, 0.3516, -0.8698)}};
        for (const Row& r : rows) {
            TovWindowDesign d1, d0;
            d1.rect = d0.rect = r.r;
            // Look 1's landscape frame stands in from the screen's edge: the headline with it.
            if (std::string(r.name) == "normal_hori")
                d1.rect = links(r.r, 0.03125f);
            d1.colour = TovColor(254 / 255.0, 177 / 255.0, 40 / 255.0);
            d0.colour = werte.ueberschriftDesign0;
            dreifach(headline, r.name, d1, d0);
        }
        headline->setDesign("blendout");
        headline->font = bau.designFont("FONT_TEXT_LARGE");
        headline->flags = 3;
        headline->fitToRect = true;
    }

    // A child of the panel, so it slides in and out with it and needs no blendout designs. Its
    // rectangles are parts of the panel, not of the screen.
    auto* pagePanel = new TovWindow("PANEL_HELP");
    panel->addChild(pagePanel);
    {
        TovWindowDesign d1, d0;
        d1.rect = r4(0.0788, 0.1003, 0.9198, 0.8425);
        d0.rect = r4(0.0131, 0.1003, 0.9855, 0.8425);
        dreifach(pagePanel, "normal", d1, d0);
        d1.rect = r4(0.0516, 0.0676, 0.8669, 0.8378);
        d0.rect = r4(0.0103, 0.0676, 0.9082, 0.9230);
        dreifach(pagePanel, "normal_hori", d1, d0);
        pagePanel->setDesign("normal");
    }

    // Keep-aspect follows the look: off on the panel, on over the full screen.
    auto knopfDesigns = [&](TovWindow* w, const char* tex, const char* texPressed, TovRect n, TovRect h, TovRect n0,
                            TovRect h0) {
        for (bool pressed : {false, true}) {
            // A window without a pressed texture gets no pressed designs: the fake button ends up
            // with 6 designs, the OK button with 12.
            if (pressed && !texPressed)
                continue;
            for (bool hori : {false, true}) {
                TovWindowDesign d1;
                bau.setLayer(d1, "normal", pressed ? texPressed : tex);
                d1.overrideKeepAspect = true;
                // The copy takes over the texture and the override flag. Only keepAspect and the
                // rectangle are set per look after this.
                TovWindowDesign d0 = d1;
                d1.keepAspect = false;
                d0.keepAspect = true;
                d1.rect = hori ? h : n;
                d0.rect = hori ? h0 : n0;
                dreifach(w, std::string(pressed ? "pressed" : "normal") + (hori ? "_hori" : ""), d1, d0);
            }
        }
        w->setDesign("normal");
    };

    // A plain window in the corner opposite the OK button. It is never connected to the
    // dispatcher, so it is only a picture.
    auto* fake = new TovWindow("WND_HELP_FAKEBUTTON");
    panel->addChild(fake);
    knopfDesigns(fake, "BUTTON_EMPTY_FAKE", nullptr, r4(0.0394, 0.8927, 0.1537, 0.9779),
                 r4(0.0281, 0.8515, 0.1244, 0.9737), r4(0.0427, 0.8378, 0.1781, 0.9707),
                 r4(0.0312, 0.7767, 0.1145, 0.9320));

    auto* ok = new TovButton("BUTTON_HELP_OK", TovButton::Push);
    panel->addChild(ok);
    knopfDesigns(ok, "BUTTON_OPTIONS_OK", "BUTTON_OPTIONS_OK_P", r4(0.8213, 0.8506, 0.9593, 0.9559),
                 r4(0.8536, 0.7792, 0.9639, 0.9238), r4(0.8262, 0.8378, 0.9615, 0.9707),
                 r4(0.8897, 0.7767, 0.9729, 0.9320));
    bau.connectButton(ok);

    auto* scroll = new TovScrollView("SCROLLVIEW_HELP");
    pagePanel->addChild(scroll);
    {
        TovWindowDesign d;
        d.clipChildren = true;
        d.rect = r4(0.03, 0.02, 0.97, 0.98);
        scroll->addDesign(d, "normal");
        // The hidden state is the same viewport, neither drawn nor taking input. Both copies get
        // the landscape rectangle together further down, so the page keeps its place when the
        // state changes.
        TovWindowDesign hidden = d;
        hidden.visible = false;
        hidden.inputEnabled = false;
        scroll->addDesign(hidden, "hidden");
        d.rect = hidden.rect = r4(0.03, 0.1, 0.97, 0.9);
        scroll->addDesign(d, "normal_hori");
        scroll->addDesign(hidden, "hidden_hori");
        scroll->setDesign("normal");
        // A section coming into view shows its picture and text as far as they are in view,
        // not a heading over an empty space until all of it fits.
        scroll->rowsWaitWhole = false;
    }
    // The page is measured in heights of the scroll view: a seiteP of 3 makes it three views high
    // in portrait. Its own children are then placed in parts of this whole height.
    auto* page = new TovWindow("SCROLLABLE_HELP");
    scroll->addChild(page);
    {
        TovWindowDesign d;
        d.clipChildren = true;
        d.clipMouse = true;
        d.rect = r4(0, 0, 1, werte.seiteP);
        page->addDesign(d, "normal");
        d.rect = r4(0, 0, 1, werte.seiteL);
        page->addDesign(d, "normal_hori");
        page->setDesign("normal");
    }
    rahmen.page = page;
    return rahmen;
}

void stackHelpBlocks(const std::vector<HilfeBlock>& bloecke, const HilfeMasse& m, const HilfeBildBau& bild,
                     const HilfeTextBau& text) {
    // Running positions as parts of the page, carried as doubles.
    double yP = 0.0, yL = 0.0;
    // Heights of the previous block, zero before the first one, so the list may begin with any
    // kind of step.
    double letzteHoeheP = 0.0, letzteHoeheL = 0.0;
    for (const HilfeBlock& b : bloecke) {
        // Here the previous block's height is added once more, although the position already
        // stands below that block. With a block from 0.10 to 0.15, the next one starts at 0.20
        // plus two portrait gaps.
        if (b.abstand == kHilfeNachLetztem) {
            yP += 2 * m.gapP / m.seiteP + letzteHoeheP;
            yL += 3 * m.gapL / m.seiteL + letzteHoeheL;
        } else {
            // Gaps and heading heights are divided by the page height to become parts of the page.
            // With abstand 2, gapP 0.02, ueberschrift 1, headP 0.06 and seiteP 10 the step is
            // (0.04 + 0.06) / 10 = 0.01.
            yP += (b.abstand * m.gapP + b.ueberschrift * m.headP) / m.seiteP;
            yL += (b.abstand * m.gapL + b.ueberschrift * m.headL) / m.seiteL;
        }
        const double left = b.art == HilfeBlock::Bild ? 0.06 : (b.art == HilfeBlock::Ueberschrift ? 0.018 : 0.12);
        double hP = 0.0, hL = 0.0;
        if (b.art == HilfeBlock::Bild) {
            // A picture's height is known beforehand and capped, so its space is kept even when no
            // callback places it.
            hP = std::min(b.hoeheP, m.bildHoeheMax) / m.seiteP;
            hL = std::min(b.hoeheL, m.bildHoeheMax) / m.seiteL;
            if (bild)
                bild(b, r4(left, yP, 1, yP + hP), r4(left, yL, 1, yL + hL));
        } else if (text) {
            // The bottoms passed here are only provisional. The callback reports the real heights
            // through hP and hL, and a text without a callback takes up no height.
            text(b, r4(left, yP, 1, yP + 0.04 / m.seiteP), r4(left, yL, 1, yL + 0.08 / m.seiteL), hP, hL);
        }
        yP += hP;
        yL += hL;
        letzteHoeheP = hP;
        letzteHoeheL = hL;
    }
}

// Measures by really switching the live context, the root's layout and the language, then puts
// them all back. The label must already have its top and width, since only the bottom is written
// here.
void measureHelpText(TovLabel& label, TovWindow& root, TovRenderContext& live, TovLocalization& loc,
                     const std::vector<int>& languages, bool landscapeNow, double& hoeheP, double& hoeheL) {
    hoeheP = hoeheL = 0.0;
    const int oldLanguage = loc.getLanguage();
    const int32_t w = live.logicalWidth, h = live.logicalHeight;
    const int32_t ww = live.windowWidth, wh = live.windowHeight;
    const bool liveLandscape = live.landscape;

    for (bool hori : {false, true}) {
        root.setHorizontalLayout(hori);
        // The screen in the orientation measured: long side down upright (the sizes as they
        // are, whatever orientation the menus were last told).
        const bool swap = hori != (w > h);
        // On a 1080 by 1920 screen portrait keeps the sizes, and landscape is measured at 1920 by
        // 1080. The window sizes are swapped along with the logical ones.
        const int32_t mw = swap ? h : w, mh = swap ? w : h;
        live.setSizes(mw, mh, swap ? wh : ww, swap ? ww : wh);
        live.landscape = hori;
        double height = 0.0;
        // The tallest language decides: heights of 0.031 and 0.044 give 0.044, so a later switch
        // among these languages cannot push the text into the next block. An empty list gives
        // height 0.
        for (int language : languages) {
            loc.setLanguage(language);
            const TovRect t = label.textRect(TovRect(0.f, 0.f, float(mw), float(mh)), live);
            height = std::max(height, double(t.bottom) - double(t.top));
        }
        for (TovWindowDesign* d : designsOf(label, hori))
            d->rect.bottom = float(double(d->rect.top) + height);
        (hori ? hoeheL : hoeheP) = height;
    }

    live.setSizes(w, h, ww, wh);
    live.landscape = liveLandscape;
    root.setHorizontalLayout(landscapeNow);
    // Set after the layout is restored, so the label ends in the design of the orientation now
    // shown, with its new bottom.
    label.setDesign(landscapeNow ? "normal_hori" : "normal");
    loc.setLanguage(oldLanguage);
}

void layOutHelpPage(TovWindow& root, TovWindow& page, const std::vector<HilfeBlock>& bloecke, const HilfeMasse& masse,
                    TovRenderContext& ctx, TovLocalization& localization, const std::vector<int>& languages,
                    bool landscapeNow) {
    auto bild = [&](const HilfeBlock& b, const TovRect& hochkant, const TovRect& quer) {
        // A missing picture window is skipped, but its space on the page stays.
        if (TovWindow* w = page.findChild(b.fenster, false))
            placeBlock(*w, hochkant, quer);
    };
    auto text = [&](const HilfeBlock& b, const TovRect& hochkant, const TovRect& quer, double& hP, double& hL) {
        // A block whose window is missing or is not a label reports zero height, so only the gap
        // before it remains.
        hP = hL = 0.0;
        auto* label = dynamic_cast<TovLabel*>(page.findChild(b.fenster, false));
        if (!label)
            return;
        // Placing comes first, because measuring works from the label's top and width and then
        // replaces the provisional bottom.
        placeBlock(*label, hochkant, quer);
        measureHelpText(*label, root, ctx, localization, languages, landscapeNow, hP, hL);
    };
    stackHelpBlocks(bloecke, masse, bild, text);
}

} // namespace menu
