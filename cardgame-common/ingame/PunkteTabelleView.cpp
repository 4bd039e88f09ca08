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

// Cells whose text may be the widest of their kind: the longest texts, one per shape
// (digits count alike). Every cell of a rect size fits at the scale the widest needs.
std::vector<TovLabel*> breiteste(const std::vector<TovLabel*>& cells) {
    size_t longest = 0;
    for (const TovLabel* l : cells)
        longest = std::max(longest, l->getText().size());
    std::vector<TovLabel*> out;
    std::vector<std::string> shapes;
    for (TovLabel* l : cells) {
        std::string shape = l->getText();
        if (shape.size() + 1 < longest)
            continue;
        for (char& c : shape)
            if (c >= '0' && c <= '9')
                c = '0';
        if (std::find(shapes.begin(), shapes.end(), shape) != shapes.end())
            continue;
        shapes.push_back(shape);
        out.push_back(l);
    }
    return out;
}
} // namespace

PunkteTabelleView::PunkteTabelleView(const std::string& name, TovFontManager* fm, double breite,
                                     const std::string& font)
    : TovWindow(name), fontManager(fm), spaltenBreite(breite), fontName(font) {}

PunkteTabelleView::~PunkteTabelleView() = default;

std::string PunkteTabelleView::zellenText(int punkte, int summe) {
    if (punkte == 0)
        return "-";
    return "(" + std::to_string(punkte) + ") " + std::to_string(summe);
}

void PunkteTabelleView::rebuildRows() {
    deleteChildren();
    zeilen = 0;
    runde = 1;
    const model::PunkteTabelle* tabelle = this->tabelle.get();
    if (!tabelle || tabelle->PointsPlayer.empty() || tabelle->PointsPlayer[0].empty())
        return;
    const int n = int(tabelle->PointsPlayer[0].size());
    const int seats = tabelle->getSeatCount();
    zeilen = n;
    runde = std::max(1, seats);
    TovFontRecord* font = fontManager ? fontManager->findFont(fontName) : nullptr;
    const double ersteSpalte = satz.nummernBreite;
    std::vector<TovLabel*> numbers, figures;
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
                d.rect = TovRect(0.f, top, float(ersteSpalte), bottom);
                label->flags = TEXT_CENTER_H | TEXT_CENTER_V;
                label->setText(std::to_string(r + 1) + ".");
            } else {
                const int p = c - 1;
                // The whole column: cut narrower, a solo's triple figures shrank below the
                // size of the other columns.
                d.rect = TovRect(float(ersteSpalte + (p + satz.luecke) * spaltenBreite), top,
                                 float(ersteSpalte + (p + 1) * spaltenBreite), bottom);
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
            else
                numbers.push_back(label);
        }
        // a row's figures at one size: a soloist's longer ones would shrink alone
        if (!satz.eineGroesse)
            TovLabel::shareTextScale(seatCells);
        figures.insert(figures.end(), seatCells.begin(), seatCells.end());
    }
    if (!satz.eineGroesse)
        return;
    // The whole list at one size: each text fits at the scale its widest fellows need.
    std::vector<TovLabel*> widest = breiteste(figures);
    for (TovLabel* l : breiteste(numbers))
        widest.push_back(l);
    for (std::vector<TovLabel*>* cells : {&figures, &numbers})
        for (TovLabel* l : *cells) {
            l->sameScaleAs.clear();
            for (TovLabel* w : widest)
                if (w != l)
                    l->sameScaleAs.push_back(w);
        }
}

void PunkteTabelleView::drawRoundSeparators(TovRenderContext& ctx, const TovRect& r) {
    // Drawn from the rows built, never from the table: the match may be gone.
    const int n = zeilen;
    if (n < 1 || !ctx.spriteRenderer)
        return;
    const double pitch = (double(r.bottom - r.top) + 0.2) / n;
    // One round: every seat deals once.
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
    if (visible.value() <= 0.0 || opacity.value() <= 0.0 || opac <= 0.0 || pass != int(drawPass.value()))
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
