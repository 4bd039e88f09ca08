// The help screen: a panel with a scrolling page of headings, texts and pictures,
// the tour switch and the tour reset. The page is laid out once, from the measured
// height of each text.

#include "help/HilfeUndTutorials.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/TutorialManager.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"

using namespace TovEngine;

namespace help {

namespace {

constexpr double kSeiteP = 8.3; // page height in viewport heights, portrait
constexpr double kSeiteL = 14.0;
constexpr double kGapP = 0.008, kGapL = 0.016;
constexpr double kHeadP = 0.02, kHeadL = 0.04;
// Marks the last paragraph's gap: one extra block-32 height plus gaps.
constexpr double kNachLetztem = -1.0;

TovRect r4(double l, double t, double r, double b) { return TovRect(float(l), float(t), float(r), float(b)); }
TovRect links(const TovRect& r, float dx) { return TovRect(r.left + dx, r.top, r.right + dx, r.bottom); }

// The four pictures that exist per language sit in windows 0, 1, 2 and 7.
int fensterFuerBild(int bild) { return bild < 3 ? bild : 7; }

} // namespace

const std::vector<HilfeBlock>& hilfeInhalt() {
    using B = HilfeBlock;
    static const std::vector<HilfeBlock> v = {
        {B::Ueberschrift, "LABEL_HELP", "TEXT_HELP_HEADLINE0", 0, 1, 0, 0},
        {B::Text, "LABEL_HELP0", "TEXT_HELP0", 1, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP1", "TEXT_HELP_HEADLINE1", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE0", "IMAGE_HELP_0", 1, 0, 0.5, 1.0},
        {B::Text, "LABEL_HELP2", "TEXT_HELP14", 0, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP3", "TEXT_HELP_HEADLINE2", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE1", "IMAGE_HELP_1", 1, 0, 0.5, 1.0},
        {B::Text, "LABEL_HELP4", "TEXT_HELP1", 0, 0, 0, 0},
        {B::Text, "LABEL_HELP5", "TEXT_HELP2", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP6", "TEXT_HELP3", 1, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP7", "TEXT_HELP_HEADLINE3", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE2", "IMAGE_HELP_2", 1, 0, 0.3, 0.6},
        {B::Text, "LABEL_HELP8", "TEXT_HELP4", 0, 0, 0, 0},
        {B::Text, "LABEL_HELP8_1", "TEXT_HELP4_1", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP8_2", "TEXT_HELP4_2", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP9", "TEXT_HELP5", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP10", "TEXT_HELP6", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP10_1", "TEXT_HELP6_1", 1, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP11", "TEXT_HELP_HEADLINE4", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE7", "IMAGE_HELP_3", 1, 0, 0.3, 0.6},
        {B::Text, "LABEL_HELP12", "TEXT_HELP7", 0, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP13", "TEXT_HELP_HEADLINE5", 1, 1, 0, 0},
        {B::Text, "LABEL_HELP14", "TEXT_HELP8", 1, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE3", "IMAGE_HELP_4", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP15", "TEXT_HELP9", 0, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE4", "IMAGE_HELP_5", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP16", "TEXT_HELP10", 0, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE5", "IMAGE_HELP_6", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP17", "TEXT_HELP11", 0, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE6", "IMAGE_HELP_7", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP18", "TEXT_HELP12", 0, 0, 0, 0},
        {B::Text, "LABEL_HELP19", "TEXT_HELP13", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP20", "TEXT_HELP15", kNachLetztem, 0, 0, 0},
    };
    return v;
}

void HilfeUndTutorials::buildHelpMenu() {
    TovMenuManager* menus = app.getMenuManager();
    auto* menu = new TovMenu("MENU_HELP");
    if (!menus || !menus->addMenu(menu)) {
        delete menu;
        return;
    }
    app.menuHelp = menu;

    auto* root = new TovWindow("WND_HELP");
    {
        TovWindowDesign d;
        root->addDesign(d, "normal");
        root->addDesign(d, "normal_hori");
        root->setDesign("normal");
    }
    menu->bindRootWindow(root);
    helpRoot = root;

    // A design under its plain name and its two GUI design variants.
    auto dreifach = [](TovWindow* w, const std::string& name, TovWindowDesign d1, TovWindowDesign d0) {
        w->addDesign(d1, name);
        w->addDesign(d1, name + "_DESIGN1");
        w->addDesign(d0, name + "_DESIGN0");
    };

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
            app.setLayer(d1, "normal", r.tex);
            d0 = d1;
            d1.rect = r.d1;
            d0.rect = r.d0;
            dreifach(panel, r.name, d1, d0);
        }
        panel->setDesign("blendout");
    }

    auto* line = new TovFrame("FRAME_HELP_LINE_HEADLINE", 0.3, 0, 0.3, 0);
    root->addChild(line);
    {
        const TovRect n = r4(0.0417, 0.0977, 0.9583, 0.1045), h = r4(0.0391, 0.1302, 0.9609, 0.1393);
        for (bool blend : {false, true})
            for (bool hori : {false, true}) {
                TovWindowDesign d1, d0;
                d1.rect = blend ? links(hori ? h : n, -2.5f) : (hori ? h : n);
                d0 = d1;
                app.setLayer(d0, "normal", "LINE");
                dreifach(line, std::string(blend ? "blendout" : "normal") + (hori ? "_hori" : ""), d1, d0);
            }
        line->setDesign("blendout");
    }

    auto* headline = new TovLabel("LABEL_HELP_HEADLINE", "TEXT_HEADLINE_HELP");
    root->addChild(headline);
    {
        struct Row { const char* name; TovRect r; };
        const Row rows[] = {{"normal", r4(0.0391, 0.0244, 0.46875, 0.0977)},
                            {"normal_hori", r4(0.0254, 0.0326, 0.3516, 0.1302)},
                            {"blendout", r4(0.0339, -0.9756, 0.46875, -0.9023)},
                            {"blendout_hori", r4(0.0254, -0.9674, 0.3516, -0.8698)}};
        for (const Row& r : rows) {
            TovWindowDesign d1, d0;
            d1.rect = d0.rect = r.r;
            d1.colour = TovColor(254 / 255.0, 177 / 255.0, 40 / 255.0);
            dreifach(headline, r.name, d1, d0);
        }
        headline->setDesign("blendout");
        headline->font = app.getFontManager() ? app.getFontManager()->findFont("FONT_TEXT_LARGE_DESIGN0") : nullptr;
        headline->flags = 3;
        headline->fitToRect = true;
    }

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

    // Keep-aspect follows the GUI design: off on the panel, on over the full screen.
    auto knopfDesigns = [&](TovWindow* w, const char* tex, const char* texPressed, TovRect n, TovRect h, TovRect n0,
                            TovRect h0) {
        for (bool pressed : {false, true}) {
            if (pressed && !texPressed)
                continue;
            for (bool hori : {false, true}) {
                TovWindowDesign d1;
                app.setLayer(d1, "normal", pressed ? texPressed : tex);
                d1.overrideKeepAspect = true;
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
    app.connectButton(ok);

    auto einfach = [&](TovWindow* w, const char* tex, const char* texPressed, TovRect n, TovRect h) {
        for (bool hori : {false, true}) {
            TovWindowDesign d;
            d.rect = hori ? h : n;
            app.setLayer(d, "normal", tex);
            w->addDesign(d, hori ? "normal_hori" : "normal");
            app.setLayer(d, "normal", texPressed);
            w->addDesign(d, hori ? "pressed_hori" : "pressed");
        }
        w->setDesign("normal");
    };
    const TovRect toggleN = r4(0.609375, 0.0146, 0.8307, 0.0635), toggleH = r4(0.7363, 0.0065, 0.8730, 0.0846);
    auto* toggle = new TovButton("TOGGLEBUTTON_HELP_TUTORIAL_ENABLE", TovButton::Toggle);
    einfach(toggle, "RADIOBUTTON_OPTIONS", "RADIOBUTTON_OPTIONS_P", toggleN, toggleH);
    toggle->setContentAlignment(2, 1);
    panel->addChild(toggle);
    app.connectButton(toggle);

    // The caption ends where the check box (at the toggle's right end) begins.
    const TovRect captionN(toggleN.left, toggleN.top, 0.76f, toggleN.bottom);
    const TovRect captionH(toggleH.left, toggleH.top, 0.81f, toggleH.bottom);
    TovLabel* caption = app.createTextLabel(captionN, captionH, 5, TovColor(1, 1, 1), "LABEL_TUTORIAL_WND_CENTER_ENABLE",
                                            "TEXT_TUTORIALS");
    caption->font = app.getFontManager() ? app.getFontManager()->findFont("FONT_TEXT2_SMALL_DESIGN0") : nullptr;
    caption->flags = 0x21;
    caption->shrinkOnly = true;
    panel->addChild(caption);

    auto* reset = new TovButton("BUTTON_HELP_TUTORIAL_RESET", TovButton::Push);
    einfach(reset, "BUTTON_TUTORIAL_RESET", "BUTTON_TUTORIAL_RESET_A", r4(0.8698, 0.0146, 0.9609, 0.0635),
            r4(0.9023, 0.0065, 0.9707, 0.0846));
    panel->addChild(reset);
    app.connectButton(reset);

    // Language suffixes: the shown picture and the other language's.
    const bool englisch = app.getLocalization() && app.getLocalization()->getLanguage() == 1;
    const std::string eigen = englisch ? "_ENG" : "", anders = englisch ? "" : "_ENG";

    auto* scroll = new TovScrollView("SCROLLVIEW_HELP");
    pagePanel->addChild(scroll);
    {
        TovWindowDesign d;
        d.clipChildren = true;
        d.rect = r4(0.03, 0.02, 0.97, 0.98);
        scroll->addDesign(d, "normal");
        TovWindowDesign hidden = d;
        hidden.visible = false;
        hidden.inputEnabled = false;
        scroll->addDesign(hidden, "hidden");
        d.rect = hidden.rect = r4(0.03, 0.1, 0.97, 0.9);
        scroll->addDesign(d, "normal_hori");
        scroll->addDesign(hidden, "hidden_hori");
        scroll->setDesign("normal");
    }
    auto* page = new TovWindow("SCROLLABLE_HELP");
    scroll->addChild(page);
    {
        TovWindowDesign d;
        d.clipChildren = true;
        d.clipMouse = true;
        d.rect = r4(0, 0, 1, kSeiteP);
        page->addDesign(d, "normal");
        d.rect = r4(0, 0, 1, kSeiteL);
        page->addDesign(d, "normal_hori");
        page->setDesign("normal");
    }
    helpPage = page;

    double yP = 0.0, yL = 0.0;
    double letzteHoeheP = 0.0, letzteHoeheL = 0.0;
    for (const HilfeBlock& b : hilfeInhalt()) {
        if (b.abstand == kNachLetztem) {
            yP += 2 * kGapP / kSeiteP + letzteHoeheP;
            yL += 3 * kGapL / kSeiteL + letzteHoeheL;
        } else {
            yP += (b.abstand * kGapP + b.ueberschrift * kHeadP) / kSeiteP;
            yL += (b.abstand * kGapL + b.ueberschrift * kHeadL) / kSeiteL;
        }
        const double left = b.art == HilfeBlock::Bild ? 0.06 : (b.art == HilfeBlock::Ueberschrift ? 0.018 : 0.12);
        if (b.art == HilfeBlock::Bild) {
            auto* bild = new TovWindow(b.fenster);
            bild->setKeepAspect(true);
            const bool proSprache = b.inhalt == "IMAGE_HELP_0" || b.inhalt == "IMAGE_HELP_1" ||
                                    b.inhalt == "IMAGE_HELP_2" || b.inhalt == "IMAGE_HELP_3";
            const double hP = b.hoeheP / kSeiteP, hL = b.hoeheL / kSeiteL;
            for (bool hori : {false, true}) {
                TovWindowDesign d;
                d.rect = hori ? r4(left, yL, 1, yL + hL) : r4(left, yP, 1, yP + hP);
                app.setLayer(d, "normal", b.inhalt + (proSprache ? eigen : ""));
                if (proSprache)
                    app.setLayer(d, "normal2", b.inhalt + anders);
                bild->addDesign(d, hori ? "normal_hori" : "normal");
            }
            bild->setDesign("normal");
            page->addChild(bild);
            yP += hP;
            yL += hL;
            letzteHoeheP = hP;
            letzteHoeheL = hL;
        } else {
            double hP = 0.0, hL = 0.0;
            createHelpTextLabel(r4(left, yP, 1, yP + 0.04 / kSeiteP), r4(left, yL, 1, yL + 0.08 / kSeiteL), hP, hL, 0,
                                b.fenster, b.inhalt);
            yP += hP;
            yL += hL;
            letzteHoeheP = hP;
            letzteHoeheL = hL;
        }
    }
}

void HilfeUndTutorials::createHelpTextLabel(const TovRect& rectPortrait, const TovRect& rectLandscape,
                                            double& heightPortraitOut, double& heightLandscapeOut, int drawPass,
                                            const std::string& name, const std::string& textKey) {
    heightPortraitOut = heightLandscapeOut = 0.0;
    if (!helpPage || !helpRoot)
        return;
    auto* label = new TovLabel(name, textKey);
    label->setKeepAspect(false);
    {
        TovWindowDesign d;
        d.drawPass = drawPass;
        d.rect = rectPortrait;
        label->addDesign(d, "normal");
        d.rect = rectLandscape;
        label->addDesign(d, "normal_hori");
    }
    label->setDesign("normal");
    label->font = app.getFontManager() ? app.getFontManager()->findFont("FONT_TEXT2_SMALL_DESIGN0") : nullptr;
    label->flags = 0x83;
    label->fitToRect = false;
    helpPage->addChild(label);

    TovRenderContext* live = app.getRenderContext();
    TovLocalization* loc = app.getLocalization();
    if (!live || !loc)
        return;
    const bool landscapeNow = app.getMenuManager() ? app.getMenuManager()->isLandscape() : live->landscape;
    // Heights are those of the German texts, whatever language is shown.
    const int oldLanguage = loc->getLanguage();
    loc->setLanguage(0);
    const int32_t w = live->logicalWidth, h = live->logicalHeight;
    const int32_t ww = live->windowWidth, wh = live->windowHeight;
    const bool liveLandscape = live->landscape;

    for (bool hori : {false, true}) {
        helpRoot->setHorizontalLayout(hori);
        // The screen in the orientation measured: long side down in portrait.
        const bool swap = hori != landscapeNow;
        const int32_t mw = swap ? h : w, mh = swap ? w : h;
        live->setSizes(mw, mh, swap ? wh : ww, swap ? ww : wh);
        live->landscape = hori;
        const TovRect t = label->textRect(TovRect(0.f, 0.f, float(mw), float(mh)), *live);
        const double height = std::max(0.0, double(t.bottom) - double(t.top));
        if (TovWindowDesign* d = label->findDesign(hori ? "normal_hori" : "normal"))
            d->rect.bottom = float(double(d->rect.top) + height);
        (hori ? heightLandscapeOut : heightPortraitOut) = height;
    }

    live->setSizes(w, h, ww, wh);
    live->landscape = liveLandscape;
    helpRoot->setHorizontalLayout(landscapeNow);
    label->setDesign(landscapeNow ? "normal_hori" : "normal");
    loc->setLanguage(oldLanguage);
}

void HilfeUndTutorials::showHelpImagePage() {
    TovMenuManager* menus = app.getMenuManager();
    if (!menus)
        return;
    const std::string suffix = app.getLocalization() && app.getLocalization()->getLanguage() == 1 ? "_ENG" : "";
    for (int i = 0; i < 4; ++i) {
        TovWindow* w = menus->findWindow("WND_HELP_IMAGE" + std::to_string(fensterFuerBild(i)));
        if (!w)
            continue;
        std::vector<TovWindowDesign*> designs;
        w->collectDesigns(designs);
        for (TovWindowDesign* d : designs) {
            d->layers.erase("normal");
            app.setLayer(*d, "normal", "IMAGE_HELP_" + std::to_string(i) + suffix);
            d->layers.erase("normal2");
        }
        w->changeDesign(app.animateMenus(), w->getDesignName());
    }
    if (auto* toggle = dynamic_cast<TovButton*>(menus->findWindow("TOGGLEBUTTON_HELP_TUTORIAL_ENABLE"))) {
        toggle->checked = app.tutorialManager && app.tutorialManager->enabled;
        toggle->applyStateDesign();
    }
}

} // namespace help
