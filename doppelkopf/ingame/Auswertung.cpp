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
#include "ingame/IngameFenster.h"
#include "menu/DoppelkopfBau.h"
#include "menu/ScreenBuilder.h"
#include "model/Partie.h"
#include "model/SpielAuswertung.h"

using namespace TovEngine;

namespace ingame {

void IngameScreens::buildAuswertungWindow() {
    if (TovWindow* root = find("WND_INGAME")) {
        menu::DoppelkopfBau bau(app);
        ingame::buildAuswertungWindow(bau, *root, true,
                                      {menu::pxP(8, 238, 753, 707), menu::pxL(155, 70, 868, 612)});
    }
}

void IngameScreens::buildPartyFinishedWindow() {
    if (TovWindow* root = find("WND_INGAME")) {
        menu::DoppelkopfBau bau(app);
        // clear of every seat's name panel and of the user's button-bar opener
        ingame::buildPartyFinishedWindow(bau, *root, {menu::pxP(8, 246, 753, 808), menu::pxL(196, 118, 828, 690)});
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
                // A wheel notch moves one line of the text and rests on a line's top: moved
                // by parts of a view, the line above showed in pieces under the title.
                const std::string calculation = probe.getText();
                probe.setText("Ag");
                const float one = probe.textRect(TovRect(0.f, 0.f, aw, ah), ctx).bottom;
                probe.setText("Ag\nAg");
                const float line = probe.textRect(TovRect(0.f, 0.f, aw, ah), ctx).bottom - one;
                probe.setText(calculation);
                if (auto* sv = dynamic_cast<TovScrollView*>(scroll); sv && line > 0.f) {
                    (land ? sv->wheelStepHori : sv->wheelStep) = double(line);
                    (land ? sv->firstLineEndHori : sv->firstLineEnd) = double(one);
                    sv->stepsAreLines = true;
                }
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
    // A calculation taller than its view opens at its first line: shown from its end, the
    // line cut by the view's top edge sat under the title.
    if (auto* sv = dynamic_cast<TovScrollView*>(scroll))
        sv->clampContent();
}

void IngameScreens::closeAuswertung() {
    resetOverlays();
    if (app.partie)
        app.partie->setAuswertungBestaetigt(true);
}

} // namespace ingame
