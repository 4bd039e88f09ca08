#include "options/OptionenRahmen.h"

#include <algorithm>

#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovWindow.h"
#include "menu/Grundbau.h"

using namespace TovEngine;

namespace options {

const std::array<const char*, 4> kTabDesigns{{"general", "gfx", "rules", "player"}};
const std::array<const char*, 4> kTabButtons{{"BUTTON_OPTIONS_TABBAR_GENERAL", "BUTTON_OPTIONS_TABBAR_GFX",
                                              "BUTTON_OPTIONS_TABBAR_RULES", "BUTTON_OPTIONS_TABBAR_PLAYER"}};

namespace {

TovRect pxP(double l, double t, double r, double b) {
    return TovRect(float(l / 768), float(t / 1024), float(r / 768), float(b / 1024));
}
TovRect pxL(double l, double t, double r, double b) {
    return TovRect(float(l / 1024), float(t / 768), float(r / 1024), float(b / 768));
}
TovRect moved(const TovRect& r, float dx, float dy) {
    return TovRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}
// The rect of a ring picture whose ring lies round a button, factor times its size, on
// its centre. The ring fills x 27..155 and y 13..141 of the 182 x 209 picture.
TovRect ringAround(const TovRect& r, float factor) {
    const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const float ringW = (r.right - r.left) * factor, ringH = (r.bottom - r.top) * factor;
    const float w = ringW * 182.f / 128.f, h = ringH * 209.f / 128.f;
    const float left = cx - ringW / 2 - w * 27.f / 182.f, top = cy - ringH / 2 - h * 13.f / 209.f;
    return TovRect(left, top, left + w, top + h);
}
VariantenRect ringAround(const VariantenRect& r, float factor) {
    return {ringAround(r.v1, factor), ringAround(r.v0, factor)};
}
// r moved up or down so that its middle stands level with other's.
TovRect levelWith(const TovRect& r, const TovRect& other) {
    return moved(r, 0.f, (other.top + other.bottom - r.top - r.bottom) / 2);
}

// Stores design as plain + "_DESIGN1" (variant 1) and "_DESIGN0" (variant 0).
void addVarianten(TovWindow* w, TovWindowDesign d, const std::string& name, const VariantenRect& r,
                  bool keepAspectSwitch = false) {
    d.rect = r.v1;
    if (keepAspectSwitch) {
        d.overrideKeepAspect = true;
        d.keepAspect = false;
    }
    w->addDesign(d, name);
    w->addDesign(d, name + "_DESIGN1");
    d.rect = r.v0;
    if (keepAspectSwitch)
        d.keepAspect = true;
    w->addDesign(d, name + "_DESIGN0");
}

TovWindowDesign mitTextur(const ZeilenUmgebung& env, const std::string& texture) {
    TovWindowDesign d;
    if (env.setLayer && !texture.empty())
        env.setLayer(d, "normal", texture);
    return d;
}

TovButton* frameButton(const ZeilenUmgebung& env, TovWindow* parent, const std::string& name,
                       const VariantenRect& p, const VariantenRect& l) {
    auto* b = new TovButton(name, TovButton::Push);
    parent->addChild(b);
    const TovWindowDesign n = mitTextur(env, name), pr = mitTextur(env, name + "_P");
    addVarianten(b, n, "normal", p, true);
    addVarianten(b, pr, "pressed", p, true);
    addVarianten(b, n, "normal_hori", l, true);
    addVarianten(b, pr, "pressed_hori", l, true);
    b->setDesign("normal");
    if (env.connectButton)
        env.connectButton(b);
    return b;
}

} // namespace

namespace {
// One look's page area (see seitenFlaeche).
TovRect seitenFlaecheIn(const TovRect& p, const TovRect& cancel, const TovRect& ok, float oben) {
    // the panel picture's inner line lies 1.5 % inside its edge; rows keep 1 % from a button
    constexpr float innen = 0.015f, abstand = 0.01f;
    const float pw = p.right - p.left, ph = p.bottom - p.top;
    auto imPanel = [&](const TovRect& r) {
        return TovRect((r.left - p.left) / pw, (r.top - p.top) / ph, (r.right - p.left) / pw, (r.bottom - p.top) / ph);
    };
    const TovRect c = imPanel(cancel), o = imPanel(ok);
    const float links = 0.03f, rechts = 0.97f, unten = 1.f - innen;
    // above the buttons, at the full width
    TovRect darueber(links, oben, rechts, unten);
    for (const TovRect& b : {c, o})
        if (b.top < unten)
            darueber.bottom = std::min(darueber.bottom, b.top - abstand);
    // down to the inner line, between the buttons
    TovRect daneben(links, oben, rechts, unten);
    if (c.top < unten)
        daneben.left = std::max(daneben.left, c.right + abstand);
    if (o.top < unten)
        daneben.right = std::min(daneben.right, o.left - abstand);
    // Beside them only where the rows lose little of their width: the rows' pictures keep
    // their aspect, and narrower rows put them onto their captions. Beside them also where
    // above them the page would lose a tenth of its height: its rows keep their size, and
    // a page opened in a view that low showed one row over an empty half.
    auto flaeche = [](const TovRect& r) { return std::max(0.f, r.right - r.left) * std::max(0.f, r.bottom - r.top); };
    const bool schmal = daneben.right - daneben.left < 0.85f * (rechts - links);
    const bool niedrig = darueber.bottom - darueber.top < 0.9f * (daneben.bottom - daneben.top);
    return !schmal && (niedrig || flaeche(daneben) > flaeche(darueber)) ? daneben : darueber;
}
} // namespace

TovRect RahmenMasse::seitenFlaeche(bool hori, float oben, int look) const {
    const VariantenRect& p = hori ? panelHori : panel;
    const VariantenRect &c = hori ? cancelHori : cancel, &o = hori ? okHori : ok;
    return look == 0 ? seitenFlaecheIn(p.v0, c.v0, o.v0, oben) : seitenFlaecheIn(p.v1, c.v1, o.v1, oben);
}

RahmenMasse RahmenMasse::doppelkopf() {
    RahmenMasse m;
    m.fenster = {pxP(7, 27, 767, 1024), pxP(0, 27, 768, 1024)};
    m.fensterHori = {pxL(32, 28, 1001, 768), pxL(0, 28, 1024, 768)};
    m.panel = {TovRect(0.078844f, 0.210632f, 0.919842f, 0.902708f), TovRect(0.013141f, 0.210632f, 0.985545f, 0.972919f)};
    m.panelHori = {TovRect(0.0516f, 0.283784f, 0.939112f, 0.851351f), TovRect(0.01032f, 0.283784f, 0.990712f, 0.963513f)};
    m.gapLeft = {TovRect(-0.01f, 0.793f, 0.26f, 1.0f), TovRect(-0.036f, 0.84f, 0.25f, 1.015f)};
    m.gapLeftHori = {TovRect(-0.032f, 0.725f, 0.18f, 0.996f), TovRect(-0.018f, 0.75f, 0.16f, 1.033f)};
    m.gapRight = {TovRect(0.73f, 0.8f, 1.0f, 0.996f), TovRect(0.745f, 0.84f, 1.036f, 1.015f)};
    m.gapRightHori = {TovRect(0.814f, 0.717f, 1.022f, 1.0017f), TovRect(0.846f, 0.75f, 1.0177f, 1.0327f)};
    m.tabBar = {TovRect(0.078844f, 0.110331f, 0.919842f, 0.232698f), TovRect(0.013141f, 0.110331f, 0.985545f, 0.232698f)};
    m.tabBarHori = {TovRect(0.0516f, 0.148649f, 0.717234f, 0.324324f), TovRect(0.011352f, 0.121622f, 0.745098f, 0.331081f)};
    m.cancel = {TovRect(0.039422f, 0.892678f, 0.153745f, 0.977934f), TovRect(0.042735f, 0.837766f, 0.178063f, 0.970745f)};
    m.cancelHori = {TovRect(0.028084f, 0.851511f, 0.124373f, 0.973719f), TovRect(0.031218f, 0.776699f, 0.114464f, 0.932039f)};
    m.ok = {TovRect(0.821288f, 0.850552f, 0.959264f, 0.955868f), TovRect(0.826211f, 0.837766f, 0.961538f, 0.970745f)};
    m.okHori = {TovRect(0.853561f, 0.779238f, 0.963892f, 0.923784f), TovRect(0.889698f, 0.776699f, 0.972945f, 0.932039f)};
    // The headline starts below the frame's gold border and the thin line within it.
    m.headline = pxP(30, 50, 360, 100);
    m.headlineHori = pxL(26, 46, 360, 100);
    const double edges[] = {0.029366, 0.258501, 0.487635, 0.71677, 0.945904};
    const double edgesHori[] = {42, 337, 632, 927, 1222};
    for (size_t i = 0; i < 4; ++i) {
        m.tabs[i] = TovRect(float(edges[i]), 0.040323f, float(edges[i + 1]), 0.83871f);
        m.tabsHori[i] = TovRect(float(edgesHori[i] / 1268), float(7.0 / 125), float(edgesHori[i + 1] / 1268),
                                float(100.0 / 125));
    }
    return m;
}

RahmenMasse RahmenMasse::skat() {
    RahmenMasse m = doppelkopf();
    m.tabBar = {TovRect(0.078844f, 0.110331f, 0.919842f, 0.210632f), TovRect(0.013141f, 0.110331f, 0.985545f, 0.210632f)};
    m.headlineFont = "FONT_TEXT_LARGE_DESIGN1";
    // Both looks' panels are dark: the headline stays light in look 0.
    m.headlineColourD0 = TovColor(0.98, 0.90, 0.70);
    m.subtitle = false;
    m.lineHoriBothLooks = false;
    // Look 1's CANCEL stood lower than OK, on the frame's border (lying, wholly below the
    // page panel): it keeps its size and stands level with OK. The pages end above both
    // (seitenFlaeche), their rows keep their size.
    m.cancel.v1 = levelWith(m.cancel.v1, m.ok.v1);
    m.cancelHori.v1 = levelWith(m.cancelHori.v1, m.okHori.v1);
    // This frame has no cut-outs for CANCEL and OK: its gold rings are drawn round the
    // buttons, and the headline keeps clear of the frame's border.
    m.gapLeft = ringAround(m.cancel, 1.25f);
    m.gapLeftHori = ringAround(m.cancelHori, 1.25f);
    m.gapRight = ringAround(m.ok, 1.25f);
    m.gapRightHori = ringAround(m.okHori, 1.25f);
    m.headline = pxP(46, 50, 380, 110);
    m.headlineHori = pxL(62, 54, 390, 112);
    return m;
}

RahmenTeile buildOptionenRahmen(const ZeilenUmgebung& env, TovMenu* menu, const RahmenMasse& m) {
    RahmenTeile t;
    t.root = menu::bindFullScreenRoot(menu, "WND_OPTIONS");

    t.window = new TovWindow("WND_OPTIONS_2");
    t.root->addChild(t.window);
    {
        const TovWindowDesign p = mitTextur(env, "WINDOW_OPTIONS"), l = mitTextur(env, "WINDOW_OPTIONS_HORI");
        addVarianten(t.window, p, "normal", m.fenster);
        addVarianten(t.window, l, "normal_hori", m.fensterHori);
        addVarianten(t.window, p, "blendout", {moved(m.fenster.v1, -1.5f, 0), moved(m.fenster.v0, -1.5f, 0)});
        addVarianten(t.window, l, "blendout_hori",
                     {moved(m.fensterHori.v1, -1.5f, 0), moved(m.fensterHori.v0, -1.5f, 0)});
        t.window->setDesign("blendout");
    }

    auto* line = new TovFrame("FRAME_OPTIONS_LINE_HEADLINE", 0.3, 0, 0.3, 0);
    t.root->addChild(line);
    {
        const TovWindowDesign bare, withLine = mitTextur(env, "LINE");
        const TovRect p = pxP(32, 100, 736, 107), l = pxL(40, 100, 984, 107);
        TovWindowDesign d = bare;
        d.rect = p;
        line->addDesign(d, "normal");
        line->addDesign(d, "normal_DESIGN1");
        if (m.lineHoriBothLooks) {
            addVarianten(line, withLine, "normal_hori", {l, l});
        } else {
            d.rect = l;
            line->addDesign(d, "normal_hori");
            line->addDesign(d, "normal_hori_DESIGN1");
        }
        TovWindowDesign lit = withLine;
        lit.rect = p;
        line->addDesign(lit, "normal_DESIGN0");
        if (!m.lineHoriBothLooks) {
            lit.rect = l;
            line->addDesign(lit, "normal_hori_DESIGN0");
        }
        // Look 1 draws no line; its blend-out designs carry none either.
        // (the first design of a name is kept: look 0's lit ones go first)
        if (!m.lineHoriBothLooks)
            for (const char* name : {"blendout", "blendout_hori"}) {
                lit.rect = moved(std::string(name) == "blendout" ? p : l, -2.5f, 0);
                line->addDesign(lit, std::string(name) + "_DESIGN0");
            }
        const TovWindowDesign& out = m.lineHoriBothLooks ? withLine : bare;
        addVarianten(line, out, "blendout", {moved(p, -2.5f, 0), moved(p, -2.5f, 0)});
        addVarianten(line, out, "blendout_hori", {moved(l, -2.5f, 0), moved(l, -2.5f, 0)});
        line->setDesign("blendout");
    }

    t.headline = new TovLabel("LABEL_OPTIONS_HEADLINE", "TEXT_HEADLINE_OPTIONS");
    t.root->addChild(t.headline);
    {
        TovWindowDesign orange, white;
        orange.colour = TovColor(254 / 255.0, 177 / 255.0, 40 / 255.0);
        white.colour = m.headlineColourD0;
        const struct {
            const char* name;
            TovRect r;
        } rows[] = {{"normal", m.headline},
                    {"normal_hori", m.headlineHori},
                    {"blendout", pxP(26, -999, 360, -924)},
                    {"blendout_hori", pxL(26, -743, 360, -668)}};
        for (const auto& r : rows) {
            orange.rect = white.rect = r.r;
            t.headline->addDesign(orange, r.name);
            t.headline->addDesign(orange, std::string(r.name) + "_DESIGN1");
            t.headline->addDesign(white, std::string(r.name) + "_DESIGN0");
        }
        t.headline->setDesign("blendout");
        if (env.findFont)
            t.headline->font = env.findFont(m.headlineFont);
        t.headline->flags = 1 | 2;
        t.headline->fitToRect = true;
    }

    if (m.subtitle) {
        t.subtitle = new TovLabel("LABEL_OPTIONS_HEADLINE_SUBTITLE", "");
        t.root->addChild(t.subtitle);
        TovWindowDesign d;
        // centred on the headline beside it
        const TovRect p = pxP(400, 50, 768, 100), l = pxL(360, 46, 1024, 100);
        d.rect = p;
        t.subtitle->addDesign(d, "normal");
        d.rect = l;
        t.subtitle->addDesign(d, "normal_hori");
        d.rect = moved(p, 2.f, 0);
        t.subtitle->addDesign(d, "blendout");
        d.rect = moved(l, 2.f, 0);
        t.subtitle->addDesign(d, "blendout_hori");
        t.subtitle->setDesign("blendout");
        if (env.findFont)
            t.subtitle->font = env.findFont(m.subtitleFont);
        t.subtitle->flags = 1 | 32;
        t.subtitle->fitToRect = false;
        t.subtitle->setUseLiteralText(true);
        t.subtitle->setText("");
    }

    t.panel = new TovWindow("PANEL_OPTIONS");
    t.window->addChild(t.panel);
    addVarianten(t.panel, mitTextur(env, "PANEL_OPTIONS"), "normal", m.panel);
    addVarianten(t.panel, mitTextur(env, "PANEL_OPTIONS_HORI"), "normal_hori", m.panelHori);
    t.panel->setDesign("normal");

    for (const char* side : {"LEFT", "RIGHT"}) {
        const std::string name = std::string("WND_OPTIONS_GAP_") + side;
        auto* gap = new TovWindow(name);
        t.window->addChild(gap);
        const bool left = side[0] == 'L';
        TovWindowDesign p = mitTextur(env, "PANEL_OPTIONS_GAP_" + std::string(side));
        p.opacity = 0.0; // only the landscape frame has the gaps
        addVarianten(gap, p, "normal", left ? m.gapLeft : m.gapRight);
        addVarianten(gap, mitTextur(env, "PANEL_OPTIONS_GAP_" + std::string(side) + "_HORI"), "normal_hori",
                     left ? m.gapLeftHori : m.gapRightHori);
        gap->setDesign("normal");
    }

    t.tabBar = new TovWindow("TABBAR_OPTIONS");
    t.window->addChild(t.tabBar);
    {
        static const char* const kTextures[] = {"TABBAR_OPTIONS_GENERAL", "TABBAR_OPTIONS_GFX", "TABBAR_OPTIONS_RULES",
                                                "TABBAR_OPTIONS_PLAYER"};
        for (size_t i = 0; i < 4; ++i) {
            addVarianten(t.tabBar, mitTextur(env, kTextures[i]), kTabDesigns[i], m.tabBar);
            addVarianten(t.tabBar, mitTextur(env, std::string(kTextures[i]) + "_HORI"),
                         std::string(kTabDesigns[i]) + "_hori", m.tabBarHori);
        }
        t.tabBar->setDesign("general");
    }
    for (size_t i = 0; i < 4; ++i) {
        auto* b = new TovButton(kTabButtons[i], TovButton::Push);
        t.tabBar->addChild(b);
        TovWindowDesign d;
        d.rect = m.tabs[i];
        b->addDesign(d, "normal");
        b->addDesign(d, "pressed");
        d.rect = m.tabsHori[i];
        b->addDesign(d, "normal_hori");
        b->addDesign(d, "pressed_hori");
        b->setDesign("normal");
        if (env.connectButton)
            env.connectButton(b);
        t.tabs[i] = b;
    }
    t.cancel = frameButton(env, t.window, "BUTTON_OPTIONS_CANCEL", m.cancel, m.cancelHori);
    t.ok = frameButton(env, t.window, "BUTTON_OPTIONS_OK", m.ok, m.okHori);
    return t;
}

} // namespace options
