#pragma once
// The body of the score-table panel: one label per cell of the attached score
// table and a separator line above every round (one deal per seat). The
// evaluation window uses the same class without a table as a plain content window.
// Shared by both card games; the seat count comes from the table.

#include "gui/TovWindow.h"
#include "model/PunkteTabelle.h"

#include <string>

namespace TovEngine {
class TovFontManager;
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
    bool drawsOwnPicture() const override { return true; }

    // Not owned: the match owns it, and once the match is gone the view holds none. None
    // detaches. The rows built stay, and are drawn, until the next rebuild.
    void setPunkteTabelle(const model::PunkteTabelle* tabelle) { this->tabelle = model::Verweis(tabelle); }
    const model::PunkteTabelle* getPunkteTabelle() const { return tabelle.get(); }
    // Rows built at the last rebuild.
    int rowCount() const { return zeilen; }

    void rebuildRows();
    void drawRoundSeparators(TovEngine::TovRenderContext& ctx, const TovEngine::TovRect& viewRect);

    // "-" for 0 points, else "(points) total".
    static std::string zellenText(int punkte, int summe);

    // How a program sets its list (taken at the next rebuild): the row numbers' column
    // width, the free part at the left of each seat column (a share of the column), and
    // whether all figures and row numbers share one text size (else each row's figures do).
    // A seat column's width above 0 replaces the one given at construction.
    struct Satz {
        double nummernBreite = 0.025;
        double luecke = 0.0;
        bool eineGroesse = false;
        double spaltenBreite = 0.0;
    };
    const Satz& getSatz() const { return satz; }
    double getSpaltenBreite() const { return spaltenBreite; }
    void setSatz(const Satz& s) {
        satz = s;
        if (s.spaltenBreite > 0.0)
            spaltenBreite = s.spaltenBreite;
    }

private:
    TovEngine::TovFontManager* fontManager;
    model::Verweis<model::PunkteTabelle> tabelle;
    // What the last rebuild built: rows, and deals per round (one per seat).
    int zeilen = 0;
    int runde = 1;
    double spaltenBreite;
    std::string fontName;
    Satz satz;
};

} // namespace view
