// The score table, the last-trick window and the chat window of the card table.

#include "ingame_extras/IngameExtras.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovWindow.h"
#include "ingame/ChatView.h"
#include "ingame/PunkteTabelleView.h"
#include "menu/DoppelkopfBau.h"
#include "menu/HinweisOverlay.h"
#include "menu/ScreenBuilder.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/SimpleChat.h"
#include "model/Spiel.h"
#include "view/PartieView.h"

#include <algorithm>

using namespace TovEngine;
using menu::px;
using menu::pxL;
using menu::pxP;

namespace ingame_extras {

namespace {

const TovColor kSchwarz(0, 0, 0);

// The four cards of the last trick drawn above the panel, and the watch that lets
// go of a match that went without the extras being told.
class LetzterStichKarten : public TovWindow {
public:
    LetzterStichKarten(IngameExtras& e) : TovWindow("WND_INGAME_LETZTERSTICH_KARTEN"), extras(e) {
        TovWindowDesign d;
        d.drawPass = 3;
        d.inputEnabled = false;
        addDesign(d, "normal");
        addDesign(d, "normal_hori");
        setDesign("normal");
    }
    void update(double dt) override {
        TovWindow::update(dt);
        extras.bindPartie();
        // The held table does not move its cards; the shown trick flies in all the same.
        if (extras.app.paused && extras.app.letzterStichShown && extras.gebunden())
            for (auto* v : extras.letzterStichViews)
                if (v)
                    v->update(dt);
    }
    void render(TovRenderContext& ctx, int pass, const TovRect& parentRect, const TovColor& c,
                double o) override {
        TovWindow::render(ctx, pass, parentRect, c, o);
        if (pass != 3 || !extras.letzterStichZeichnen())
            return;
        for (auto* v : extras.letzterStichViews)
            if (v)
                v->draw(ctx);
    }

private:
    IngameExtras& extras;
};

// A panel that slides down from one parent height above.
TovWindow* panelInOut(QuendalDoppelkopfNeuApplication& app, TovWindow* parent, const std::string& name,
                      const TovRect& p, const TovRect& l, int layer, const char* initial) {
    auto* panel = new TovWindow(name);
    TovWindowDesign d;
    d.drawPass = layer;
    app.setLayer(d, "normal", "PANEL_INGAME_OVERLAY");
    d.rect = p;
    panel->addDesign(d, "inside");
    d.rect = l;
    panel->addDesign(d, "inside_hori");
    d.rect = menu::moved(p, 0.f, -1.f);
    panel->addDesign(d, "outside");
    d.rect = menu::moved(l, 0.f, -1.f);
    panel->addDesign(d, "outside_hori");
    panel->setDesign(initial);
    parent->addChild(panel);
    return panel;
}

TovWindow* container(TovWindow* parent, const std::string& name, int layer) {
    auto* w = new TovWindow(name);
    TovWindowDesign d;
    d.drawPass = layer;
    w->addDesign(d, "normal");
    w->addDesign(d, "normal_hori");
    w->setDesign("normal");
    parent->addChild(w);
    return w;
}

void line(QuendalDoppelkopfNeuApplication& app, TovWindow* parent, const std::string& name, const TovRect& r,
          int layer, const TovRect* landscape = nullptr) {
    auto* f = new TovFrame(name, 0.3, 0, 0.3, 0);
    TovWindowDesign d;
    d.drawPass = layer;
    app.setLayer(d, "normal", "LINE");
    d.rect = r;
    f->addDesign(d, "normal");
    if (landscape)
        d.rect = *landscape;
    f->addDesign(d, "normal_hori");
    f->setDesign("normal");
    parent->addChild(f);
}

TovButton* button(QuendalDoppelkopfNeuApplication& app, TovWindow* parent, const std::string& name,
                  const TovRect& p, const TovRect& l, const std::string& texture, int layer) {
    menu::DoppelkopfBau bau(app);
    return menu::roundButton(bau, parent, name, p, l, texture, layer);
}

TovLabel* textLabel(QuendalDoppelkopfNeuApplication& app, TovWindow* parent, const std::string& name,
                    const TovRect& r, int layer, const std::string& key, const char* font, int flags, bool literal,
                    bool shrink, const TovRect* landscape = nullptr) {
    TovLabel* l = app.createIngameTextLabel(r, landscape ? *landscape : r, kSchwarz, layer, name, key);
    if (font)
        l->font = app.getFontManager()->findFont(font);
    if (flags)
        l->flags = flags;
    l->shrinkOnly = shrink;
    if (literal) {
        l->setUseLiteralText(true);
        l->setText("");
    }
    parent->addChild(l);
    return l;
}

} // namespace

// --- score table ---

void IngameExtras::buildPunkteTabelleWindow() {
    TovWindow* root = find("WND_INGAME");
    if (!root)
        return;
    const int L = 3;
    TovWindow* wnd = container(root, "WND_INGAME_PUNKTETABELLE", L);
    TovWindow* panel = panelInOut(app, wnd, "PANEL_INGAME_PUNKTETABELLE", pxP(8, 238, 753, 800),
                                  pxL(155, 70, 868, 768), L, "inside");
    auto r = [](double l, double t, double rr, double b) { return px(l, t, rr, b, 112, 440); };
    line(app, panel, "FRAME_INGAME_PUNKTETABELLE_LINE_HEADLINE", r(12, 60, 88, 68), L);
    textLabel(app, panel, "LABEL_INGAME_PUNKTETABELLE_HEADLINE", r(12, 30, 100, 60), L, "TEXT_PUNKTESTAND",
              "FONT_TEXT_NORMAL_DESIGN0", 0, false, false);
    const int mitte = menu::kMitteH | menu::kMitteV;
    textLabel(app, panel, "LABEL_INGAME_PUNKTETABELLE_HEADLINE0", r(12, 90, 16, 110), L, "TEXT_GAME_SHORTCUT",
              "FONT_TEXT2_NORMAL_DESIGN0", mitte, false, true);
    for (int i = 0; i < 4; ++i)
        textLabel(app, panel, "LABEL_INGAME_PUNKTETABELLE_HEADLINE" + std::to_string(i + 1),
                  r(16 + 21 * i, 90, 37 + 21 * i, 110), L, "", "FONT_TEXT2_NORMAL_DESIGN0", mitte, true, true);
    line(app, panel, "FRAME_INGAME_PUNKTETABELLE_LINE_TABLE", r(14, 120, 98, 125), L);
    button(app, panel, "BUTTON_INGAME_PUNKTETABELLE_CLOSE", r(86, 30, 104, 80), r(86, 30, 104, 80),
           "BUTTON_INGAME_YES", L);

    auto* scroll = new TovScrollView("SCROLLVIEW_INGAME_PUNKTETABELLE");
    {
        TovWindowDesign d;
        d.drawPass = L;
        d.clipChildren = true;
        d.rect = TovRect(1.f / 8, 2.f / 7, 31.f / 36, 129.f / 140);
        scroll->addDesign(d, "normal");
        d.rect = TovRect(5.f / 37, 33.f / 112, 32.f / 37, 15.f / 16);
        scroll->addDesign(d, "normal_hori");
        scroll->setDesign("normal");
    }
    panel->addChild(scroll);
    auto* tabelle = new view::PunkteTabelleView("SCROLLABLE_INGAME_PUNKTETABELLE", app.getFontManager());
    {
        TovWindowDesign d;
        d.drawPass = L;
        d.clipChildren = true;
        d.clipMouse = true;
        tabelle->addDesign(d, "normal");
        tabelle->addDesign(d, "normal_hori");
        tabelle->setDesign("normal");
    }
    scroll->addChild(tabelle);
}

void IngameExtras::togglePunkteTabelle() {
    if (!find("PANEL_INGAME_PUNKTETABELLE"))
        return;
    const bool open = !app.punkteTabelleShown;
    move("PANEL_INGAME_PUNKTETABELLE", open ? "inside" : "outside");
    app.punkteTabelleShown = open;
    app.paused = app.letzterStichShown || open;
    if (open && app.partie) {
        model::Partie& p = *app.partie;
        if (auto* v = dynamic_cast<view::PunkteTabelleView*>(find("SCROLLABLE_INGAME_PUNKTETABELLE"))) {
            v->setPunkteTabelle(&p.getPunkteTabelle());
            v->rebuildRows();
            const float h = float(v->rowCount() * 0.07 * 1.3);
            for (const char* n : {"normal", "normal_hori"})
                if (TovWindowDesign* d = v->findDesign(n))
                    d->rect = TovRect(0.f, 0.f, 1.f, h);
            v->setDesign(app.hori("normal"));
        }
        if (auto* s = dynamic_cast<TovScrollView*>(find("SCROLLVIEW_INGAME_PUNKTETABELLE")))
            s->placeChildren();
        for (int i = 0; i < 4; ++i)
            if (TovLabel* l = label("LABEL_INGAME_PUNKTETABELLE_HEADLINE" + std::to_string(i + 1)))
                l->setText(p.getPlayer(i) ? p.getPlayer(i)->getName() : std::string());
        app.skipFrameTime();
    }
    refreshBars();
}

void IngameExtras::closePunkteTabelle() {
    if (!find("PANEL_INGAME_PUNKTETABELLE"))
        return;
    move("PANEL_INGAME_PUNKTETABELLE", "outside");
    app.punkteTabelleShown = false;
    app.paused = app.letzterStichShown;
    refreshBars();
}

// --- last trick ---

namespace {

// The last trick's row of cards: place 0 to 3 from the left (seat 1, 0, 2, 3), the own card a
// band lower and the partner's a band higher, as they sit at the table. Screen fractions.
TovPoint letzterStichPlatz(int seat, bool landscape) {
    static const int kPlatz[4] = {1, 0, 2, 3};
    const double u = kPlatz[seat] * 0.25 - 0.5;
    const double d = seat == 0 ? 0.04 : seat == 2 ? -0.04 : 0.0;
    if (landscape)
        return TovPoint(u * 0.5 + 0.5625, d * 1.2 + 0.465);
    return TovPoint(u * 0.56 + 0.57, d + 0.42);
}

// The panel and its parts in screen pixels of one orientation's reference screen, laid
// around the four cards: the title above them, each name centred under its card, one row per
// band (partner, left and right, own) below the lowest card.
struct LetzterStichLayout {
    double refW, refH;
    TovRect panel;
    TovRect title, line, close, warning, names[4];

    explicit LetzterStichLayout(bool landscape) : refW(landscape ? 1024 : 768), refH(landscape ? 768 : 1024) {
        const double cardW = 0.15 * 768, cardH = cardW * 1.5;
        const double nameW = 190, rowH = 26, pad = 40;
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (int seat = 0; seat < 4; ++seat) {
            const TovPoint c = letzterStichPlatz(seat, landscape);
            const double x = c.x * refW, y = c.y * refH;
            left = std::min(left, x - nameW / 2);
            right = std::max(right, x + nameW / 2);
            top = std::min(top, y - cardH / 2);
            bottom = std::max(bottom, y + cardH / 2);
        }
        const double panelTop = top - 100, rowsTop = bottom + 8;
        panel = TovRect(float(left - 20), float(panelTop), float(right + 20), float(rowsTop + 3 * rowH + 32));
        const float l = panel.left, r = panel.right, t = panel.top;
        title = TovRect(l + float(pad), t + 26, r - 110, t + 72);
        line = TovRect(l + float(pad), t + 78, r - 100, t + 84);
        close = TovRect(r - 92, t + 24, r - 40, t + 76);
        warning = TovRect(l + float(pad), float(top), r - float(pad), float(bottom));
        static const int kRow[4] = {2, 1, 0, 1};
        for (int seat = 0; seat < 4; ++seat) {
            const double x = letzterStichPlatz(seat, landscape).x * refW;
            const double y = rowsTop + kRow[seat] * rowH;
            names[seat] = TovRect(float(x - nameW / 2), float(y), float(x + nameW / 2), float(y + rowH));
        }
    }
    // A part's rectangle as fractions of the panel.
    TovRect inPanel(const TovRect& a) const {
        const float w = panel.right - panel.left, h = panel.bottom - panel.top;
        return TovRect((a.left - panel.left) / w, (a.top - panel.top) / h, (a.right - panel.left) / w,
                       (a.bottom - panel.top) / h);
    }
    TovRect onScreen(const TovRect& a) const {
        return menu::px(a.left, a.top, a.right, a.bottom, refW, refH);
    }
};

} // namespace

void IngameExtras::buildLetzterStichWindow() {
    TovWindow* root = find("WND_INGAME");
    if (!root)
        return;
    const int L = 3;
    const LetzterStichLayout p(false), l(true);
    TovWindow* wnd = container(root, "WND_INGAME_LETZTERSTICH", L);
    TovWindow* panel = panelInOut(app, wnd, "PANEL_INGAME_LETZTERSTICH", p.onScreen(p.panel), l.onScreen(l.panel),
                                  L, "outside");
    const TovRect lineL = l.inPanel(l.line);
    line(app, panel, "FRAME_INGAME_LETZTERSTICH_LINE_HEADLINE", p.inPanel(p.line), L, &lineL);
    const TovRect titleL = l.inPanel(l.title);
    textLabel(app, panel, "LABEL_INGAME_LETZTERSTICH_HEADLINE", p.inPanel(p.title), L, "TEXT_LASTTRICK",
              "FONT_TEXT_NORMAL_DESIGN0", 0, false, false, &titleL);
    button(app, panel, "BUTTON_INGAME_LETZTERSTICH_CLOSE", p.inPanel(p.close), l.inPanel(l.close),
           "BUTTON_INGAME_YES", L);
    const int mitte = menu::kMitteH | menu::kMitteV;
    for (int i = 0; i < 4; ++i) {
        const TovRect nameL = l.inPanel(l.names[i]);
        TovLabel* label = textLabel(app, panel, "LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(i),
                                    p.inPanel(p.names[i]), L, "", "FONT_TEXT2_SMALL_DESIGN0", mitte, true, true,
                                    &nameL);
        label->setText("Test" + std::to_string(i + 1));
    }
    // Where the cards would lie, so the note reads at the panel's text size.
    const TovRect warningL = l.inPanel(l.warning);
    textLabel(app, panel, "LABEL_INGAME_LETZTERSTICH_EMPTYWARNING", p.inPanel(p.warning), L, "",
              "FONT_TEXT2_NORMAL_DESIGN0", mitte, true, false, &warningL);
    wnd->addChild(new LetzterStichKarten(*this));
}

bool IngameExtras::letzterStichZeichnen() const {
    return app.inGame && gebunden() && app.letzterStichShown &&
           app.paused && !app.punkteTabelleShown && !app.auswertungShown && app.pendingFrageJaNein == 0 &&
           app.pendingFrage123 == 0 && !app.optionsOpen && !app.helpOpen;
}

void IngameExtras::clearLetzterStichSlots(bool restore) {
    for (size_t i = 0; i < 4; ++i) {
        auto* v = letzterStichViews[i];
        letzterStichViews[i] = nullptr;
        if (restore && v && v->getKarte())
            v->getKarte()->setAufgedeckt(letzterStichAufgedeckt[i]);
        letzterStichAufgedeckt[i] = false;
    }
}

void IngameExtras::refreshLetzterStich() {
    bindPartie();
    if (!app.inGame || !gebunden())
        return;
    clearLetzterStichSlots(true);
    for (int i = 0; i < 4; ++i)
        if (TovLabel* l = label("LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(i)))
            l->setText("");
    if (TovLabel* l = label("LABEL_INGAME_LETZTERSTICH_EMPTYWARNING"))
        l->setText(text("TEXT_LASTTRICK_EMPTY_WARNING"));
    app.partieView->layoutAllStapel();

    model::Spiel* spiel = app.partie->getSpiel();
    const model::Stich* stich = spiel ? spiel->getLetzterVollerStich() : nullptr;
    if (!app.letzterStichShown || !stich)
        return;
    bool placed = false;
    for (unsigned i = 0; i < 4 && i < stich->size(); ++i) {
        model::Karte* k = stich->getKarte(i);
        model::Player* owner = k ? k->getBesitzer() : nullptr;
        if (!owner)
            continue;
        view::KarteView* v = app.partieView->getKarteView(k);
        if (!v)
            continue;
        letzterStichViews[i] = v;
        const int s = owner->getSeat();
        if (s < 0 || s > 3)
            continue;
        // Turned first: the stacks may lay out anew on the change, the flight comes after.
        letzterStichAufgedeckt[i] = k->isAufgedeckt();
        k->setAufgedeckt(true);
        v->position[1].animateTo(letzterStichPlatz(s, false));
        v->position[0].animateTo(letzterStichPlatz(s, true));
        for (int o = 0; o < 2; ++o) {
            v->scale[o].animateTo(1.0);
            v->rotation[o].animateTo(0.0);
        }
        if (TovLabel* l = label("LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(s)))
            l->setText(owner->getName() + "  (" + std::to_string(i + 1) + ".)");
        placed = true;
    }
    if (placed)
        if (TovLabel* l = label("LABEL_INGAME_LETZTERSTICH_EMPTYWARNING"))
            l->setText("");
}

void IngameExtras::toggleLetzterStich() {
    const bool frei = app.buttonBarOpen && app.pendingFrageJaNein == 0 && app.pendingFrage123 == 0 &&
                      !app.spielwahlShown && !app.punkteTabelleShown && !app.auswertungShown;
    if (!frei)
        return;
    app.letzterStichShown = !app.letzterStichShown;
    app.paused = app.letzterStichShown;
    refreshLetzterStich();
    move("PANEL_INGAME_LETZTERSTICH", app.letzterStichShown ? "inside" : "outside");
    refreshBars();
}

void IngameExtras::closeLetzterStich() {
    app.letzterStichShown = false;
    app.paused = app.punkteTabelleShown;
    refreshLetzterStich();
    move("PANEL_INGAME_LETZTERSTICH", "outside");
    refreshBars();
}

// --- chat ---

void IngameExtras::buildChatWindow() {
    TovWindow* root = find("WND_INGAME");
    if (!root)
        return;
    const int L = 4;
    TovWindow* wnd = container(root, "WND_INGAME_CHAT", L);
    auto* panel = new TovWindow("PANEL_INGAME_CHAT");
    {
        TovWindowDesign d;
        d.drawPass = L;
        app.setLayer(d, "normal", "BLACK_PIXEL");
        d.opacity = 0.7;
        d.rect = pxP(0, 130, 768, 830);
        panel->addDesign(d, "inside");
        d.rect = pxL(0, 125, 1024, 580);
        panel->addDesign(d, "inside_hori");
        d.opacity = 0.0;
        d.visible = false;
        panel->addDesign(d, "outside_hori");
        d.rect = pxP(0, 130, 768, 830);
        panel->addDesign(d, "outside");
        panel->disableCrossfade();
        panel->setDesign("outside");
    }
    wnd->addChild(panel);

    auto* scroll = new TovScrollView("SCROLLVIEW_INGAME_CHAT");
    {
        TovWindowDesign d;
        d.drawPass = L;
        d.clipChildren = true;
        d.rect = TovRect(0.05f, 0.05f, 0.95f, 0.95f);
        scroll->addDesign(d, "normal");
        d.rect = TovRect(0.025f, 0.05f, 0.975f, 0.95f);
        scroll->addDesign(d, "normal_hori");
        scroll->setDesign("normal");
        scroll->indicatorColour = TovColor(1, 1, 1);
        scroll->indicatorAlpha = 0.5;
    }
    panel->addChild(scroll);
    auto* chat = new view::ChatView("SCROLLABLE_INGAME_CHAT", app.getFontManager());
    {
        TovWindowDesign d;
        d.drawPass = L;
        d.clipChildren = true;
        d.clipMouse = true;
        chat->addDesign(d, "normal");
        chat->addDesign(d, "normal_hori");
        chat->setDesign("normal");
    }
    scroll->addChild(chat);
    button(app, panel, "BUTTON_INGAME_CHAT_CLOSE", TovRect(0.841146f, 0.0000223f, 0.932292f, 0.116809f),
           TovRect(0.888672f, 0.026726f, 0.957031f, 0.182628f), "BUTTON_INGAME_CHAT_CLOSE", L);
}

void IngameExtras::refreshChatScroll() {
    // The chat is reachable only at the table; without a match there is nothing to show.
    if (!app.partie)
        return;
    if (auto* v = dynamic_cast<view::ChatView*>(find("SCROLLABLE_INGAME_CHAT"))) {
        const model::SimpleChat* chat = app.partie->getChat();
        v->setChat(chat);
        v->rebuildText();
        const int n = chat ? int(chat->getEntries().size()) : 0;
        if (TovWindowDesign* d = v->findDesign("normal"))
            d->rect = TovRect(0.f, 0.f, 1.f, std::max(0.f, float(n * 0.07 * 0.8)));
        if (TovWindowDesign* d = v->findDesign("normal_hori"))
            d->rect = TovRect(0.f, 0.f, 1.f, std::max(0.f, float(n * 0.07 * 2 * 0.8)));
        v->setDesign(app.hori("normal"));
    }
    if (auto* s = dynamic_cast<TovScrollView*>(find("SCROLLVIEW_INGAME_CHAT")))
        s->placeChildren();
}

void IngameExtras::toggleChat() {
    app.chatShown = !app.chatShown;
    move("PANEL_INGAME_CHAT", app.chatShown ? "inside" : "outside");
    if (app.chatShown)
        refreshChatScroll();
}

void IngameExtras::closeChat() {
    move("PANEL_INGAME_CHAT", "outside");
    app.chatShown = false;
}

} // namespace ingame_extras
