#pragma once
// The body of the score-table panel: one label per cell of the attached score
// table and a separator line above every round (one deal per seat). The
// evaluation window uses the same class without a table as a plain content window.
// Shared by both card games; the seat count comes from the table.

#include "gui/TovWindow.h"

#include <string>

namespace TovEngine {
class TovFontManager;
}
namespace model {
class PunkteTabelle;
}

namespace view {

class PunkteTabelleView : public TovEngine::TovWindow {
public:
    // spaltenBreite: width of one seat column as a fraction of the view.
    PunkteTabelleView(const std::string& name, TovEngine::TovFontManager* fontManager,
                      double spaltenBreite = 0.2266875, const std::string& fontName = "FONT_TEXT2_NORMAL_DESIGN0");
    ~PunkteTabelleView() override;

    void render(TovEngine::TovRenderContext& ctx, int pass, const TovEngine::TovRect& parentRect,
                const TovEngine::TovColor& colour, double opacity) override;

    // Not owned; none detaches (the rows stay until the next rebuild).
    void setPunkteTabelle(const model::PunkteTabelle* tabelle) { this->tabelle = tabelle; }
    const model::PunkteTabelle* getPunkteTabelle() const { return tabelle; }
    int rowCount() const;

    void rebuildRows();
    void drawRoundSeparators(TovEngine::TovRenderContext& ctx, const TovEngine::TovRect& viewRect);

    // Air before each seat's figures, as a fraction of the view's width (0: the figures may
    // reach the deal's number). Takes effect at the next rebuildRows.
    void setZellenAbstand(double abstand) { zellenAbstand = abstand; }

    // "-" for 0 points, else "(points) total".
    static std::string zellenText(int punkte, int summe);

private:
    TovEngine::TovFontManager* fontManager;
    const model::PunkteTabelle* tabelle = nullptr;
    double spaltenBreite;
    std::string fontName;
    double zellenAbstand = 0.0;
};

} // namespace view
