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
#include "ingame/IngameFenster.h"
#include "ingame/PunkteTabelleView.h"
#include "menu/DoppelkopfBau.h"
#include "menu/HinweisOverlay.h"
#include "menu/ScreenBuilder.h"
#include "model/EngineBruecke.h"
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
    // Input stays off so that the cards lying over the panel take no clicks. The draw pass set
    // here is the one render() tests for; keep the two the same.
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
        // Runs before any card view is touched, so that gebunden() and the held views below refer
        // to the match of this frame.
        extras.bindPartie();
        // The held table does not move its cards; the shown trick flies in all the same.
        if (extras.app.paused && extras.app.letzterStichShown && extras.gebunden())
            for (auto* v : extras.letzterStichViews)
                if (v)
                    v->update(dt);
    }
    bool drawsOwnPicture() const override { return true; }
    void render(TovRenderContext& ctx, int pass, const TovRect& parentRect, const TovColor& c,
                double o) override {
        TovWindow::render(ctx, pass, parentRect, c, o);
        // The slots stay filled while a question or another panel lies over the table, so whether
        // to draw is asked anew at each call.
        if (pass != 3 || !extras.letzterStichZeichnen())
            return;
        for (auto* v : extras.letzterStichViews)
            if (v)
                v->draw(ctx);
    }

private:
    IngameExtras& extras;
};

} // namespace

// Resolves the name for the language in use at the time of the call. Labels filled with the result
// hold plain text and keep it until a caller sets them again.
std::string IngameExtras::shownName(const model::Player& player) const {
    TovLocalization* loc = app.getLocalization();
    return model::engineSpielerName(loc, player.getName(), model::engineSprache(loc));
}

// --- score table ---

void IngameExtras::buildPunkteTabelleWindow() {
    if (TovWindow* root = find("WND_INGAME")) {
        menu::DoppelkopfBau bau(app);
        // clear of every seat's name panel and of the user's button-bar opener
        ingame::buildPunkteTabelleWindow(bau, *root, 4, "TEXT_GAME_SHORTCUT",
                                         {menu::pxP(8, 246, 753, 808), menu::pxL(196, 118, 828, 690)});
    }
}

// Flips the score table. Its contents are fetched from the match at each opening and left alone on
// closing. Without a match the panel still slides and the flags still change, but rows and
// headlines stay as they were.
void IngameExtras::togglePunkteTabelle() {
    if (!find("PANEL_INGAME_PUNKTETABELLE"))
        return;
    const bool open = !app.punkteTabelleShown;
    move("PANEL_INGAME_PUNKTETABELLE", open ? "inside" : "outside");
    if (open)
        find("PANEL_INGAME_PUNKTETABELLE")->skipUnseenPartOfSlide();
    app.punkteTabelleShown = open;
    // The table and the last trick each hold the game, which may run on only when neither is open.
    // The close methods keep the same rule from their side.
    app.paused = app.letzterStichShown || open;
    if (open && app.partie) {
        model::Partie& p = *app.partie;
        if (auto* v = dynamic_cast<view::PunkteTabelleView*>(find("SCROLLABLE_INGAME_PUNKTETABELLE"))) {
            v->setPunkteTabelle(&p.getPunkteTabelle());
            v->rebuildRows();
            // A row takes 0.07 * 1.3 = 0.091, so ten rows give a height of 0.91 and twelve give
            // 1.092. The count is valid only after rebuildRows(), and the design and the scroll
            // view's placing come after the new height.
            const float h = float(v->rowCount() * 0.07 * 1.3);
            for (const char* n : {"normal", "normal_hori"})
                if (TovWindowDesign* d = v->findDesign(n))
                    d->rect = TovRect(0.f, 0.f, 1.f, h);
            v->setDesign(app.hori("normal"));
        }
        if (auto* s = dynamic_cast<TovScrollView*>(find("SCROLLVIEW_INGAME_PUNKTETABELLE")))
            s->placeChildren();
        // Headlines count from 1 and seats from 0: seat 0 stands in HEADLINE1. An empty seat gets
        // an empty text, or an earlier name would remain.
        for (int i = 0; i < 4; ++i)
            if (TovLabel* l = label("LABEL_INGAME_PUNKTETABELLE_HEADLINE" + std::to_string(i + 1)))
                l->setText(p.getPlayer(i) ? shownName(*p.getPlayer(i)) : std::string());
        app.skipFrameTime();
    }
    refreshBars();
}

// Closes whatever the state was, so a second call changes nothing more. The game stays held if the
// last trick is still shown.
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
    // u runs from -0.5 to 0.25 in steps of a quarter. Seat 0 has place 1, so u = -0.25 and d =
    // 0.04: in landscape that gives x = -0.125 + 0.5625 = 0.4375 and y = 0.048 + 0.465 = 0.513,
    // otherwise x = 0.43 and y = 0.46.
    const double u = kPlatz[seat] * 0.25 - 0.5;
    const double d = seat == 0 ? 0.04 : seat == 2 ? -0.04 : 0.0;
    if (landscape)
        return TovPoint(u * 0.5 + 0.5625, d * 1.2 + 0.465);
    return TovPoint(u * 0.56 + 0.57, d + 0.42);
}

} // namespace

void IngameExtras::buildLetzterStichWindow() {
    TovWindow* root = find("WND_INGAME");
    if (!root)
        return;
    menu::DoppelkopfBau bau(app);
    // One row per band: partner, left and right, own.
    ingame::LetzterStichSitze sitze{4, letzterStichPlatz, {2, 1, 0, 1}};
    TovWindow* wnd = ingame::buildLetzterStichWindow(bau, *root, sitze);
    // Placeholders only: refreshLetzterStich() empties all four before it writes real names.
    for (int i = 0; i < 4; ++i)
        if (TovLabel* l = label("LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(i)))
            l->setText("Test" + std::to_string(i + 1));
    // The new window is handed to its parent as a child, and no pointer to it is kept here.
    wnd->addChild(new LetzterStichKarten(*this));
}

// The cards are drawn above the panel, so whatever can open over them needs its own term here, or
// the cards would show through it.
bool IngameExtras::letzterStichZeichnen() const {
    return app.inGame && gebunden() && app.letzterStichShown &&
           app.paused && !app.punkteTabelleShown && !app.auswertungShown && app.pendingFrageJaNein == 0 &&
           app.pendingFrage123 == 0 && !app.optionsOpen && !app.helpOpen;
}

// With `restore` each held card gets back the face it had before it was shown. Without it the
// views are only forgotten and never dereferenced.
void IngameExtras::clearLetzterStichSlots(bool restore) {
    for (size_t i = 0; i < 4; ++i) {
        auto* v = letzterStichViews[i];
        // Emptied before the card is turned, so that anything set off by the turn finds no held
        // view in this slot.
        letzterStichViews[i] = nullptr;
        if (restore && v && v->getKarte())
            v->getKarte()->setAufgedeckt(letzterStichAufgedeckt[i]);
        letzterStichAufgedeckt[i] = false;
    }
}

// Brings slots, labels and cards in line with app.letzterStichShown, which callers must set first.
// It serves opening and closing alike: when closing, it stops after the old cards are turned back
// and the stacks are laid out.
void IngameExtras::refreshLetzterStich() {
    bindPartie();
    if (!app.inGame || !gebunden())
        return;
    // Must come before the faces are read below. Otherwise a card still held from the last call
    // would be remembered as face up merely because this method had turned it.
    clearLetzterStichSlots(true);
    for (int i = 0; i < 4; ++i)
        if (TovLabel* l = label("LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(i)))
            l->setText("");
    if (TovLabel* l = label("LABEL_INGAME_LETZTERSTICH_EMPTYWARNING"))
        l->setText(text("TEXT_LASTTRICK_EMPTY_WARNING"));
    // Laid out before the flights start, so that it does not replace their targets. On closing, no
    // flights follow.
    app.partieView->layoutAllStapel();

    model::Spiel* spiel = app.partie->getSpiel();
    const model::Stich* stich = spiel ? spiel->getLetzterVollerStich() : nullptr;
    if (!app.letzterStichShown || !stich)
        return;
    bool placed = false;
    // i is the order of play and picks the slot, while the owner's seat picks place and label. If
    // seat 1 played the third card, its view goes into slot 2 and PLAYERNAME1 reads the name
    // followed by "(3.)".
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
        // Index 0 takes the landscape place and index 1 the other. Both are set, so the row is
        // right whichever way the screen is turned.
        v->position[1].animateTo(letzterStichPlatz(s, false));
        v->position[0].animateTo(letzterStichPlatz(s, true));
        for (int o = 0; o < 2; ++o) {
            v->scale[o].animateTo(1.0);
            v->rotation[o].animateTo(0.0);
        }
        if (TovLabel* l = label("LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(s)))
            l->setText(shownName(*owner) + "  (" + std::to_string(i + 1) + ".)");
        placed = true;
    }
    // The warning was set above and goes only once a card really got a place, so a trick without
    // usable views still shows it.
    if (placed)
        if (TovLabel* l = label("LABEL_INGAME_LETZTERSTICH_EMPTYWARNING"))
            l->setText("");
}

void IngameExtras::toggleLetzterStich() {
    // The test also holds back closing by this way; closeLetzterStich() has no such condition.
    const bool frei = app.buttonBarOpen && app.pendingFrageJaNein == 0 && app.pendingFrage123 == 0 &&
                      !app.spielwahlShown && !app.punkteTabelleShown && !app.auswertungShown;
    if (!frei)
        return;
    app.letzterStichShown = !app.letzterStichShown;
    // The score table needs no mention here, since the test above let us through only with it
    // closed.
    app.paused = app.letzterStichShown;
    // Reads the flag just flipped, so it cannot move above it.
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
    if (TovWindow* root = find("WND_INGAME")) {
        menu::DoppelkopfBau bau(app);
        ingame::buildChatWindow(bau, *root);
    }
}

// Hands over the chat of the current match each time, since the view may still hold that of an
// earlier one. The list is fitted after the text is rebuilt, and only once there is a render
// context.
void IngameExtras::refreshChatScroll() {
    // The chat is reachable only at the table; without a match there is nothing to show.
    if (!app.partie)
        return;
    if (auto* v = dynamic_cast<view::ChatView*>(find("SCROLLABLE_INGAME_CHAT"))) {
        const model::SimpleChat* chat = app.partie->getChat();
        v->setChat(chat);
        v->rebuildText();
    }
    if (TovWindow* w = find("WND_INGAME_CHAT"); w && app.getRenderContext())
        ingame::fitChatList(*w, *app.getRenderContext());
}

// Unlike the score table and the last trick, the chat leaves app.paused alone, so the game goes on
// behind it.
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
