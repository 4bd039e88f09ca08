// The evaluation window and the match-finished window: trees, filling and sizing.

#include "ingame/IngameScreens.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovWindow.h"
#include "menu/ScreenBuilder.h"
#include "model/Partie.h"
#include "model/SpielAuswertung.h"

using namespace TovEngine;
using menu::px;
using menu::pxL;
using menu::pxP;

namespace ingame {

namespace {

TovRect fr(double l, double t, double r, double b) { return TovRect(float(l), float(t), float(r), float(b)); }

void slidingPanel(TovWindow* panel, const TovRect& in, const TovRect& inH, TovWindowDesign d) {
    d.rect = in;
    panel->addDesign(d, "inside");
    d.rect = inH;
    panel->addDesign(d, "inside_hori");
    d.rect = menu::moved(in, 0, -1);
    panel->addDesign(d, "outside");
    d.rect = menu::moved(inH, 0, -1);
    panel->addDesign(d, "outside_hori");
    panel->setDesign("outside");
}

TovWindow* whole(const std::string& name) {
    auto* w = new TovWindow(name);
    TovWindowDesign d;
    d.drawPass = 2;
    w->addDesign(d, "normal");
    w->addDesign(d, "normal_hori");
    w->setDesign("normal");
    return w;
}

void simpleDesigns(TovWindow* w, const TovRect& r) {
    TovWindowDesign d;
    d.drawPass = 2;
    d.rect = r;
    w->addDesign(d, "normal");
    w->addDesign(d, "normal_hori");
    w->setDesign("normal");
}

} // namespace

void IngameScreens::buildAuswertungWindow() {
    TovWindow* root = find("WND_INGAME");
    if (!root)
        return;
    TovWindow* outer = whole("WND_INGAME_AUSWERTUNG");
    root->addChild(outer);
    auto* panel = new TovWindow("PANEL_INGAME_AUSWERTUNG");
    outer->addChild(panel);
    {
        TovWindowDesign d;
        d.drawPass = 2;
        layer(d, "PANEL_INGAME_OVERLAY");
        slidingPanel(panel, pxP(8, 238, 753, 707), pxL(155, 70, 868, 612), d);
    }
    auto r = [](double l, double t, double rr, double b) { return px(l, t, rr, b, 56, 88); };
    const TovColor black(0, 0, 0);

    auto* line = new TovFrame("FRAME_INGAME_AUSWERTUNG_LINE_HEADLINE", 0.3, 0, 0.3, 0);
    panel->addChild(line);
    {
        TovWindowDesign d;
        d.drawPass = 2;
        layer(d, "LINE");
        d.rect = r(6, 15, 35, 17);
        line->addDesign(d, "normal");
        line->addDesign(d, "normal_hori");
        line->setDesign("normal");
    }
    panel->addChild(app.createIngameTextLabel(r(6, 6, 50, 14), r(6, 6, 50, 14), black, 2,
                                              "LABEL_INGAME_AUSWERTUNG_HEADLINE", "TEXT_EVALUATION"));
    ingameLabel(panel, "LABEL_INGAME_AUSWERTUNG_HEADLINE0", r(6, 16, 50, 26), black, "", "FONT_TEXT2_LARGE_DESIGN0",
                0x30, true)
        ->shrinkOnly = true;

    auto* scroll = new TovScrollView("SCROLLVIEW_INGAME_AUSWERTUNG_RECHNUNG");
    panel->addChild(scroll);
    {
        TovWindowDesign d;
        d.drawPass = 2;
        d.rect = r(6, 26, 50, 64);
        d.clipChildren = true;
        scroll->addDesign(d, "normal");
        scroll->addDesign(d, "normal_hori");
        scroll->setDesign("normal");
    }
    // Without a score table the scrollable is a plain window.
    auto* scrollable = new TovWindow("SCROLLABLE_INGAME_AUSWERTUNG_RECHNUNG");
    scroll->addChild(scrollable);
    {
        TovWindowDesign d;
        d.drawPass = 2;
        d.clipChildren = true;
        d.clipMouse = true;
        scrollable->addDesign(d, "normal");
        scrollable->addDesign(d, "normal_hori");
        scrollable->setDesign("normal");
    }
    TovLabel* rechnung = ingameLabel(scrollable, "LABEL_INGAME_AUSWERTUNG_TEXT0", fr(0, 0, 1, 1), black, "",
                                     "FONT_TEXT2_SMALL4_DESIGN0", 0x80 | 0x01 | 0x02, true);
    rechnung->fitToRect = false;

    const TovColor grey(0.3, 0.3, 0.3);
    const struct {
        const char* name;
        TovRect rect;
        bool grey;
    } columns[] = {
        {"LABEL_INGAME_AUSWERTUNG_HEADLINE1", r(6, 65, 28, 72), true},
        {"LABEL_INGAME_AUSWERTUNG_HEADLINE2", r(28, 65, 50, 72), true},
        {"LABEL_INGAME_AUSWERTUNG_TEXT1", r(6, 72, 28, 77), false},
        {"LABEL_INGAME_AUSWERTUNG_TEXT2", r(28, 72, 50, 77), false},
        {"LABEL_INGAME_AUSWERTUNG_TEXT3", r(6, 77, 28, 82), false},
        {"LABEL_INGAME_AUSWERTUNG_TEXT4", r(28, 77, 50, 82), false},
    };
    std::vector<TovLabel*> headings, names;
    for (const auto& c : columns) {
        TovLabel* l = ingameLabel(panel, c.name, c.rect, c.grey ? grey : black, "", "FONT_TEXT2_NORMAL_DESIGN0", 0x30,
                                  true);
        l->shrinkOnly = true;
        (c.grey ? headings : names).push_back(l);
    }
    // The two parties' headings and their players' names each keep one size.
    TovLabel::shareTextScale(headings);
    TovLabel::shareTextScale(names);

    for (int save = 0; save < 2; ++save) {
        const std::string name = save ? "BUTTON_INGAME_AUSWERTUNG_SAVE" : "BUTTON_INGAME_AUSWERTUNG_CLOSE";
        const std::string tex = save ? "BUTTON_SAVE" : "BUTTON_INGAME_YES";
        auto* b = new TovButton(name, TovButton::Push);
        panel->addChild(b);
        TovWindowDesign d;
        d.drawPass = 2;
        d.rect = save ? r(35, 6, 44, 16) : r(43, 6, 52, 16);
        layer(d, tex);
        b->addDesign(d, "normal");
        b->addDesign(d, "normal_hori");
        d.rect = TovRect(d.rect.left + 1.f / 112, d.rect.top + 1.f / 112, d.rect.right - 1.f / 112,
                         d.rect.bottom - 1.f / 112);
        layer(d, tex + "_P");
        b->addDesign(d, "pressed");
        b->addDesign(d, "pressed_hori");
        b->setDesign("normal");
        app.connectButton(b);
    }
}

void IngameScreens::buildPartyFinishedWindow() {
    TovWindow* root = find("WND_INGAME");
    if (!root)
        return;
    TovWindow* outer = whole("WND_INGAME_PARTY_FINISHED");
    root->addChild(outer);
    auto* panel = new TovWindow("PANEL_INGAME_PARTY_FINISHED");
    outer->addChild(panel);
    {
        TovWindowDesign d;
        d.drawPass = 2;
        layer(d, "PANEL_INGAME_OVERLAY");
        slidingPanel(panel, pxP(8, 238, 753, 800), pxL(155, 70, 868, 768), d);
    }
    auto r = [](double l, double t, double rr, double b) { return px(l, t, rr, b, 56, 440); };
    const TovColor black(0, 0, 0);
    auto* line = new TovFrame("FRAME_INGAME_PARTY_FINISHED_LINE_HEADLINE", 0.3, 0, 0.3, 0);
    panel->addChild(line);
    {
        TovWindowDesign d;
        d.drawPass = 2;
        layer(d, "LINE");
        d.rect = r(6, 90, 50, 107);
        line->addDesign(d, "normal");
        line->addDesign(d, "normal_hori");
        line->setDesign("normal");
    }
    panel->addChild(app.createIngameTextLabel(r(6, 45, 50, 85), r(6, 45, 50, 85), black, 2,
                                              "LABEL_INGAME_PARTY_FINISHED_HEADLINE", "TEXT_PARTY_FINISHED"));
    TovLabel* msg = ingameLabel(panel, "LABEL_INGAME_PARTY_FINISHED_MESSAGE", r(6, 120, 50, 340), black,
                                "TEXT_PARTY_FINISHED_MESSAGE", "FONT_TEXT2_SMALL2_DESIGN0", 0x80 | 0x10 | 0x02, false);
    msg->shrinkOnly = true;
    const struct {
        const char* what;
        TovRect rect;
        TovRect labelRect;
        const char* key;
    } buttons[] = {
        {"NEW", r(7, 270, 26, 325), fr(0.2, 0.2, 0.8, 0.8), "TEXT_PARTY_FINISHED_NEW"},
        {"REPEAT", r(30, 270, 49, 325), fr(0.1, 0.2, 0.9, 0.8), "TEXT_PARTY_FINISHED_REPEAT"},
        {"MAINMENU", r(7, 342, 26, 402), fr(0.1, 0.2, 0.9, 0.8), "TEXT_PARTY_FINISHED_MAINMENU"},
        {"EVALUATION", r(30, 342, 49, 402), fr(0.1, 0.2, 0.9, 0.8), "TEXT_PARTY_FINISHED_EVAL"},
    };
    for (const auto& bdef : buttons) {
        auto* b = new TovFrameButton(std::string("BUTTON_INGAME_PARTY_FINISHED_") + bdef.what, TovButton::Push, 0.12,
                                     0.3, 0.3, 0.3);
        panel->addChild(b);
        TovWindowDesign d;
        d.drawPass = 2;
        d.rect = bdef.rect;
        layer(d, "BUTTON_INGAME_FRAME");
        b->addDesign(d, "normal");
        b->addDesign(d, "normal_hori");
        layer(d, "BUTTON_INGAME_FRAME_P");
        b->addDesign(d, "pressed");
        b->addDesign(d, "pressed_hori");
        b->setDesign("normal");
        app.connectButton(b);
        ingameLabel(b, std::string("LABEL_INGAME_PARTY_FINISHED_") + bdef.what, bdef.labelRect, black, bdef.key,
                    "FONT_TEXT_NORMAL_DESIGN0", 0x30, false)
            ->shrinkOnly = true;
    }
}

void IngameScreens::onSpielAuswertung(const model::SimpleSpielAuswertung& a) {
    change("PANEL_INGAME_AUSWERTUNG", "inside");
    app.auswertungShown = true;
    if (app.partieView)
        app.partieView->evaluationAvailable = true;
    *app.lastAuswertung = a;
    fillAuswertungTexts();
    refreshBars();
    tutorial("TUTSEQ_INGAMEMENU3");
}

void IngameScreens::fillAuswertungTexts() {
    if (!app.partieView || !app.partieView->evaluationAvailable || !app.partie || !app.partie->getSpiel())
        return;
    const int lang = app.getLocalization() ? app.getLocalization()->getLanguage() : 0;
    const model::SimpleSpielAuswertung& a = *app.lastAuswertung;
    for (int i = 0; i < 5; ++i) {
        if (i < 3)
            setText("LABEL_INGAME_AUSWERTUNG_HEADLINE" + std::to_string(i), a.getHeader(i, lang));
        setText("LABEL_INGAME_AUSWERTUNG_TEXT" + std::to_string(i), a.getText(i, lang));
    }

    // The calculation's extent in both orientations, measured at the reference sizes
    // without touching the real window.
    TovWindow* scrollable = find("SCROLLABLE_INGAME_AUSWERTUNG_RECHNUNG");
    TovWindow* scroll = find("SCROLLVIEW_INGAME_AUSWERTUNG_RECHNUNG");
    TovLabel* text0 = label("LABEL_INGAME_AUSWERTUNG_TEXT0");
    if (scrollable && scroll && text0 && app.getRenderContext()) {
        TovRenderContext ctx = *app.getRenderContext();
        // A detached twin of the calculation label, laid out in the scroll view's size.
        TovLabel probe("LABEL_INGAME_AUSWERTUNG_TEXT0_MEASURE", "");
        TovWindowDesign pd;
        probe.addDesign(pd, "normal");
        probe.setDesign("normal");
        probe.fontRef() = text0->fontRef();
        probe.flags = text0->flags;
        probe.fitToRect = false;
        probe.setUseLiteralText(true);
        probe.setText(text0->getText());
        for (int o = 0; o < 2; ++o) {
            const bool land = o == 0;
            const float w = land ? 1024.f : 768.f, h = land ? 768.f : 1024.f;
            ctx.landscape = land;
            ctx.logicalWidth = int(w);
            ctx.logicalHeight = int(h);
            float aw = w, ah = h;
            const struct {
                const char* window;
                const char* design;
            } chain[] = {{"PANEL_INGAME_AUSWERTUNG", land ? "inside_hori" : "inside"},
                         {"SCROLLVIEW_INGAME_AUSWERTUNG_RECHNUNG", land ? "normal_hori" : "normal"}};
            for (const auto& c : chain) {
                TovWindow* win = find(c.window);
                if (TovWindowDesign* d = win ? win->findDesign(c.design) : nullptr) {
                    aw *= d->rect.right - d->rect.left;
                    ah *= d->rect.bottom - d->rect.top;
                }
            }
            TovRect rel(0.f, 0.f, 1.f, 1.f);
            if (aw > 0.f && ah > 0.f) {
                const TovRect t = probe.textRect(TovRect(0.f, 0.f, aw, ah), ctx);
                if (t.bottom > 1.f)
                    rel = TovRect(0.f, 0.f, 1.f, t.bottom);
            }
            rechnungRects[size_t(o)] = rel;
            if (TovWindowDesign* d = scrollable->findDesign(land ? "normal_hori" : "normal"))
                d->rect = rel;
        }
    }
    if (scrollable)
        scrollable->setDesign(hori("normal"));
    if (text0)
        text0->setDesign(hori("normal"));
    if (auto* sv = dynamic_cast<TovScrollView*>(scroll))
        sv->placeChildren();
}

void IngameScreens::closeAuswertung() {
    resetOverlays();
    if (app.partie)
        app.partie->setAuswertungBestaetigt(true);
}

} // namespace ingame
