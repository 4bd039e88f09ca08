#include "ingame/PunkteTabelleView.h"

#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovLabel.h"
#include "model/PunkteTabelle.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace TovEngine;

namespace view {

namespace {
constexpr int kLayer = 3;
constexpr double kErsteSpalte = 0.025;
} // namespace

PunkteTabelleView::PunkteTabelleView(const std::string& name, TovFontManager* fm, double breite,
                                     const std::string& font)
    : TovWindow(name), fontManager(fm), spaltenBreite(breite), fontName(font) {}

PunkteTabelleView::~PunkteTabelleView() = default;

int PunkteTabelleView::rowCount() const {
    if (!tabelle || tabelle->PointsPlayer.empty())
        return 0;
    return int(tabelle->PointsPlayer[0].size());
}

std::string PunkteTabelleView::zellenText(int punkte, int summe) {
    if (punkte == 0)
        return "-";
    return "(" + std::to_string(punkte) + ") " + std::to_string(summe);
}

void PunkteTabelleView::rebuildRows() {
    deleteChildren();
    const int n = rowCount();
    if (n < 1)
        return;
    const int seats = tabelle->getSeatCount();
    TovFontRecord* font = fontManager ? fontManager->findFont(fontName) : nullptr;
    for (int r = 0; r < n; ++r) {
        std::vector<TovLabel*> seatCells;
        const float top = float(r) / float(n);
        const float bottom = float(r + 1) / float(n) - 0.2f / float(n);
        for (int c = 0; c <= seats; ++c) {
            auto* label = new TovLabel("LABEL_INGAME_PUNKTETABELLE_ROW" + std::to_string(r) + "_COL" +
                                           std::to_string(c),
                                       "");
            label->font = font;
            label->setUseLiteralText(true);
            label->fitToRect = true;
            label->shrinkOnly = true;
            TovWindowDesign d;
            d.colour = TovColor(0, 0, 0);
            d.drawPass = kLayer;
            if (c == 0) {
                d.rect = TovRect(0.f, top, float(kErsteSpalte), bottom);
                label->flags = TEXT_CENTER_H | TEXT_CENTER_V;
                label->setText(std::to_string(r + 1) + ".");
            } else {
                const int p = c - 1;
                // The whole column: cut narrower, a solo's triple figures shrank below the
                // size of the other columns.
                d.rect = TovRect(float(kErsteSpalte + p * spaltenBreite + zellenAbstand), top,
                                 float(kErsteSpalte + (p + 1) * spaltenBreite), bottom);
                label->flags = TEXT_ALIGN_RIGHT | TEXT_CENTER_V;
                const auto& punkte = tabelle->PointsPlayer[size_t(p)];
                const auto& summen = tabelle->PointsAccumPlayer[size_t(p)];
                const int pt = size_t(r) < punkte.size() ? punkte[size_t(r)] : 0;
                const int sum = size_t(r) < summen.size() ? summen[size_t(r)] : 0;
                label->setText(zellenText(pt, sum));
            }
            label->addDesign(d, "normal");
            label->addDesign(d, "normal_hori");
            label->setDesign("normal");
            if (!addChild(label)) {
                delete label;
                continue;
            }
            if (c > 0)
                seatCells.push_back(label);
        }
        // a row's figures at one size: a soloist's longer ones would shrink alone
        TovLabel::shareTextScale(seatCells);
    }
}

void PunkteTabelleView::drawRoundSeparators(TovRenderContext& ctx, const TovRect& r) {
    if (!tabelle || !ctx.spriteRenderer)
        return;
    const int n = rowCount();
    if (n < 1)
        return;
    const double pitch = (double(r.bottom - r.top) + 0.2) / n;
    // One round: every seat deals once.
    const int runde = std::max(1, tabelle->getSeatCount());
    for (int i = 0; i < n; i += runde) {
        const double y = r.top + i * pitch - 4.0;
        const int x0 = int(std::floor(r.left)), y0 = int(std::floor(y));
        const int x1 = int(std::ceil(r.right)), y1 = int(std::ceil(y + 2.0));
        ctx.spriteRenderer->fillRect(float(x0), float(y0), float(x1 - x0), float(y1 - y0), 0, 0, 0, 150);
    }
}

void PunkteTabelleView::render(TovRenderContext& ctx, int pass, const TovRect& parentRect, const TovColor& colour,
                               double opac) {
    TovWindow::render(ctx, pass, parentRect, colour, opac);
    if (visible.value() <= 0.0 || opacity.value() <= 0.0 || opac <= 0.0 || pass != drawPass.value())
        return;
    // Cut to the clip in force (the scroll view's), so the lines scroll out with the rows.
    const TovRect r = rectInParent(parentRect);
    if (ctx.spriteRenderer)
        ctx.spriteRenderer->pushClip(r);
    drawRoundSeparators(ctx, r);
    if (ctx.spriteRenderer)
        ctx.spriteRenderer->popClip();
}

} // namespace view
