#include "app/TischFenster.h"

#include "ingame/PunkteTabelleView.h"

#include "app/LurvenkoApplication.h"
#include "app/LurvenkoBau.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "ingame/IngameFenster.h"
#include "menu/ScreenBuilder.h"
#include "view/PartieView.h"

using namespace TovEngine;

namespace skattisch {

namespace {

// The last trick's cards above its panel. The deal is held while they show, so
// their flight is advanced here.
class LetzterStichKarten : public TovWindow {
public:
    explicit LetzterStichKarten(LurvenkoApplication& app) : TovWindow("WND_INGAME_LETZTERSTICH_KARTEN"), app(app) {
        TovWindowDesign d;
        d.drawPass = 3;
        d.inputEnabled = false;
        addDesign(d, "normal");
        addDesign(d, "normal_hori");
        setDesign("normal");
    }
    void update(double dt) override {
        TovWindow::update(dt);
        if (shows())
            for (auto* v : app.lastTrickCards)
                if (v)
                    v->update(dt);
    }
    bool drawsOwnPicture() const override { return true; }
    void render(TovRenderContext& ctx, int pass, const TovRect& parentRect, const TovColor& c, double o) override {
        TovWindow::render(ctx, pass, parentRect, c, o);
        if (pass != 3 || !shows())
            return;
        for (auto* v : app.lastTrickCards)
            if (v)
                v->draw(ctx);
    }

private:
    bool shows() const { return app.inGame && app.partieView && app.lastTrickOpen && !app.scoreTableOpen; }
    LurvenkoApplication& app;
};

} // namespace

TovPoint letzterStichPlatz(int seat, bool landscape) {
    // Left, own and right card side by side; the own one a band lower, as at the table.
    static const int kPlatz[3] = {1, 0, 2};
    const int s = seat < 0 ? 0 : seat > 2 ? 2 : seat;
    const double u = (kPlatz[s] - 1) * 0.25;
    const double d = s == 0 ? 0.04 : 0.0;
    if (landscape)
        return TovPoint(u * 0.6 + 0.5, d * 1.2 + 0.465);
    return TovPoint(u * 0.75 + 0.5, d + 0.42);
}

// Reference pixels (768 x 1024 upright, 1024 x 768 lying). Upright the evaluation lies
// below the fanned Skat; lying, left of it, and low enough for its headline to end
// before its buttons.
ingame::PanelPlatz auswertungPlatz() {
    // landscape: the whole width between the opponents' name panels; the Skat lies below
    return {menu::pxP(8, 350, 753, 819), menu::pxL(196, 72, 828, 548)};
}

ingame::PanelPlatz tabellenPlatz() { return {menu::pxP(8, 272, 753, 834), menu::pxL(196, 72, 828, 672)}; }

bool buildTischFenster(LurvenkoApplication& app) {
    TovMenuManager* menus = app.getMenuManager();
    TovMenu* ingame = menus ? menus->findMenu("MENU_INGAME") : nullptr;
    TovWindow* root = menus ? menus->findWindow("WND_INGAME") : nullptr;
    if (!ingame || !root)
        return false;
    LurvenkoBau bau(app);
    ingame::buildPunkteTabelleWindow(bau, *root, 3, "TEXT_ROUND_SHORTCUT", tabellenPlatz());
    // The names: the user's row below the others'.
    TovWindow* letzterStich =
        ingame::buildLetzterStichWindow(bau, *root, ingame::LetzterStichSitze{3, letzterStichPlatz, {1, 0, 0}});
    letzterStich->addChild(new LetzterStichKarten(app));
    ingame::buildChatWindow(bau, *root);
    ingame::buildSaveOverrideOverlay(bau, *ingame);
    ingame::buildPauseOverlay(bau, *ingame);
    ingame::buildRestartOverlay(bau, *ingame);
    return true;
}

} // namespace skattisch
