// The buttons of the table's shared windows: the score table, the last trick,
// the chat and the pause and restart overlays.

#include "app/LurvenkoApplication.h"
#include "app/TischFenster.h"

#include "core/TovLocalization.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovWindow.h"
#include "ingame/ChatView.h"
#include "ingame/IngameFenster.h"
#include "ingame/PunkteTabelleView.h"
#include "model/SimpleChat.h"
#include "model/SkatPartie.h"
#include "model/SkatKarte.h"
#include "model/SkatPlayer.h"
#include "model/SkatSpiel.h"
#include "model/SkatSpielState.h"
#include "view/PartieView.h"

#include <algorithm>

using namespace TovEngine;

namespace skattisch {

namespace {

// Callers pass the plain design name, such as "inside", and designFor turns it into the one to
// blend to. A missing window is skipped.
void blend(LurvenkoApplication& app, const std::string& window, const std::string& design) {
    if (TovWindow* w = app.getMenuManager()->findWindow(window))
        w->blendToDesign(app.designFor(design));
}

void refreshBar(LurvenkoApplication& app) {
    app.refreshLetzterStichButton();
    app.refreshSpritzeButton();
}

// Sizes a scrolled content view to rows of the given height and re-places it.
void fitScrollContent(LurvenkoApplication& app, TovWindow* content, const std::string& scrollView, float portrait,
                      float landscape) {
    if (content) {
        // Both designs are resized, not just the current one, so the other orientation has its
        // height ready too. A negative height becomes 0.
        if (TovWindowDesign* d = content->findDesign("normal"))
            d->rect = TovRect(0.f, 0.f, 1.f, std::max(0.f, portrait));
        if (TovWindowDesign* d = content->findDesign("normal_hori"))
            d->rect = TovRect(0.f, 0.f, 1.f, std::max(0.f, landscape));
        content->setDesign(app.designFor("normal"));
    }
    // Placing comes after the resize and setDesign, so that it works with the new height.
    if (auto* s = dynamic_cast<TovScrollView*>(app.getMenuManager()->findWindow(scrollView)))
        s->placeChildren();
}

} // namespace

// Without a match or the panel it returns before any flag changes, so the deal is not left paused
// with no table on screen.
void openScoreTable(LurvenkoApplication& app) {
    TovMenuManager& menus = *app.getMenuManager();
    if (!app.partie || !menus.findWindow("PANEL_INGAME_PUNKTETABELLE"))
        return;
    blend(app, "PANEL_INGAME_PUNKTETABELLE", "inside");
    menus.findWindow("PANEL_INGAME_PUNKTETABELLE")->skipUnseenPartOfSlide();
    app.scoreTableOpen = true;
    app.gamePaused = true;
    if (auto* v = dynamic_cast<view::PunkteTabelleView*>(menus.findWindow("SCROLLABLE_INGAME_PUNKTETABELLE"))) {
        // The view is given the address of the match's own table, and its rows are rebuilt before
        // rowCount is read for the height.
        v->setPunkteTabelle(&app.partie->getPunkteTabelle());
        v->rebuildRows();
        // Ten rows give 10 x 0.07 x 1.3 = 0.91 and twenty give 1.82; the same height serves both
        // orientations.
        const float h = float(v->rowCount() * 0.07 * 1.3);
        fitScrollContent(app, v, "SCROLLVIEW_INGAME_PUNKTETABELLE", h, h);
    }
    // Seats count from 0 but the labels from 1, so seat 0 fills HEADLINE1. An empty seat clears
    // its label.
    for (int seat = 0; seat < 3; ++seat)
        if (auto* l = dynamic_cast<TovLabel*>(menus.findWindow("LABEL_INGAME_PUNKTETABELLE_HEADLINE" +
                                                                std::to_string(seat + 1))))
            l->setText(app.partie->getPlayer(seat) ? app.partie->getPlayer(seat)->getName() : std::string());
    app.skipFrameTime();
    refreshBar(app);
}

void closeScoreTable(LurvenkoApplication& app) {
    blend(app, "PANEL_INGAME_PUNKTETABELLE", "outside");
    app.scoreTableOpen = false;
    // The score table can be opened over the last trick, so closing it lifts the pause only if
    // that window is not open as well.
    app.gamePaused = app.lastTrickOpen;
    refreshBar(app);
}

// Unlike the score table and the last trick, the chat leaves gamePaused alone. The text is filled
// on opening, and only with a match; closing just blends the panel out.
void toggleChat(LurvenkoApplication& app) {
    app.chatOpen = !app.chatOpen;
    blend(app, "PANEL_INGAME_CHAT", app.chatOpen ? "inside" : "outside");
    if (!app.chatOpen || !app.partie)
        return;
    TovMenuManager& menus = *app.getMenuManager();
    if (auto* v = dynamic_cast<view::ChatView*>(menus.findWindow("SCROLLABLE_INGAME_CHAT"))) {
        const model::SimpleChat* chat = app.partie->getChat();
        v->setChat(chat);
        v->rebuildText();
        // The list is fitted after rebuildText, so it is fitted to the current messages; without a
        // render context this step is left out.
        if (TovWindow* w = menus.findWindow("WND_INGAME_CHAT"); w && app.getRenderContext())
            ingame::fitChatList(*w, *app.getRenderContext());
    }
}

void registerTischKnoepfe(LurvenkoApplication& app) {
    LurvenkoApplication* a = &app;
    // The points button, and the match-finished window's while the table is closed.
    for (const char* name : {"BUTTON_INGAME_MENUBAR_POINTS", "BUTTON_INGAME_PARTY_FINISHED_EVALUATION"})
        app.registerButton(name, [a](TovButton& b) {
            // Two buttons share this handler. While the table is open the menu bar's button closes
            // it, and the other one does nothing.
            if (a->scoreTableOpen) {
                if (b.getName() == "BUTTON_INGAME_MENUBAR_POINTS")
                    closeScoreTable(*a);
            } else {
                openScoreTable(*a);
            }
        });
    app.registerButton("BUTTON_INGAME_PUNKTETABELLE_CLOSE", [a](TovButton&) { closeScoreTable(*a); });
    app.registerButton("BUTTON_INGAME_MENUBAR_CHAT", [a](TovButton&) { toggleChat(*a); });
    // toggleChat flips the flag, so without this check a press during the closing blend would open
    // the chat again.
    app.registerButton("BUTTON_INGAME_CHAT_CLOSE", [a](TovButton&) {
        if (a->chatOpen)
            toggleChat(*a);
    });
    app.registerButton("BUTTON_INGAME_PAUSE_BUTTON0", [a](TovButton&) {
        if (a->menuIngame)
            a->menuIngame->hideWindow();
        // Leaving the pause overlay does not resume the deal while the score table or the last
        // trick still holds it.
        a->gamePaused = a->scoreTableOpen || a->lastTrickOpen;
    });
    app.registerButton("BUTTON_INGAME_PAUSE_BUTTON1", [a](TovButton&) {
        if (a->menuIngame)
            a->menuIngame->blendInWindow("WND_OVERLAY_INGAME_RESTART");
    });
    app.registerButton("BUTTON_INGAME_PAUSE_BUTTON4", [a](TovButton&) {
        a->helpFromGame = true;
        a->switchToMenu("MENU_HELP");
    });
    app.registerButton("BUTTON_INGAME_PAUSE_BUTTON5", [a](TovButton&) { a->openOptionsFromGame(); });
    app.registerButton("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1", [a](TovButton&) { a->toggleLetzterStich(); });
    app.registerButton("BUTTON_INGAME_LETZTERSTICH_CLOSE", [a](TovButton&) { a->closeLetzterStich(); });
    app.registerButton("BUTTON_INGAME_RESTART_BUTTON0", [a](TovButton&) { a->restartDeal(); });
    // Backing out of the restart question returns to the pause overlay; gamePaused is not touched,
    // so the deal stays held.
    app.registerButton("BUTTON_INGAME_RESTART_BUTTON2", [a](TovButton&) {
        if (a->menuIngame)
            a->menuIngame->blendInWindow("WND_OVERLAY_INGAME_PAUSE");
    });
}

} // namespace skattisch

// Brings the cards, names and warning in line with lastTrickOpen, which callers must set first. It
// undoes the previous display completely and then, if the window is open and a last trick exists,
// builds the new one, so calling it repeatedly is harmless to the cards' saved state.
void LurvenkoApplication::refreshLetzterStich() {
    for (size_t i = 0; i < lastTrickCards.size(); ++i) {
        // The cards were turned face up for the window and get their own state back here. Doing
        // this before the slots are refilled also keeps a second refresh from saving the forced
        // face-up state as the original.
        if (lastTrickCards[i] && lastTrickCards[i]->getKarte())
            lastTrickCards[i]->getKarte()->setAufgedeckt(lastTrickFaceUp[i]);
        lastTrickCards[i] = nullptr;
        lastTrickFaceUp[i] = false;
    }
    for (int seat = 0; seat < 3; ++seat)
        if (auto* l = dynamic_cast<TovLabel*>(
                menuManager->findWindow("LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(seat))))
            l->setText("");
    auto* warning = dynamic_cast<TovLabel*>(menuManager->findWindow("LABEL_INGAME_LETZTERSTICH_EMPTYWARNING"));
    if (warning)
        warning->setText(localization->getText("TEXT_LASTTRICK_EMPTY_WARNING"));
    if (!partie || !partieView)
        return;
    // the cards shown before fly back to their stacks
    partieView->layoutAllStapel();
    model::SkatSpiel* spiel = partie->getSpiel();
    const model::Stich* stich = spiel ? spiel->getLetzterStich() : nullptr;
    // On closing, the work ends here: the cards are on their way back and the name labels are
    // empty.
    if (!lastTrickOpen || !stich)
        return;
    for (size_t i = 0; i < lastTrickCards.size() && int(i) < stich->anzahl; ++i) {
        model::Karte* k = stich->karten[i];
        model::Player* owner = k ? k->getBesitzer() : nullptr;
        view::KarteView* v = k ? partieView->getKarteView(k) : nullptr;
        // Places and name labels exist for seats 0 to 2, so a card without an owner in that range,
        // or without a view, is left out.
        if (!owner || !v || owner->getSitz() < 0 || owner->getSitz() > 2)
            continue;
        lastTrickCards[i] = v;
        // The state must be saved before the next line overwrites it.
        lastTrickFaceUp[i] = k->isAufgedeckt();
        k->setAufgedeckt(true);
        // Index 0 is the landscape placement and index 1 the upright one; both are animated, so a
        // change of orientation finds the cards in place.
        for (int o = 0; o < 2; ++o) {
            v->position[o].animateTo(skattisch::letzterStichPlatz(owner->getSitz(), o == 0));
            v->scale[o].animateTo(1.0);
            v->rotation[o].animateTo(0.0);
        }
        // The number is the card's index in the trick plus one: the owner of karten[1] is shown
        // with "(2.)".
        if (auto* l = dynamic_cast<TovLabel*>(menuManager->findWindow("LABEL_INGAME_LETZTERSTICH_PLAYERNAME" +
                                                                       std::to_string(owner->getSitz()))))
            l->setText(owner->getName() + "  (" + std::to_string(i + 1) + ".)");
        // One card shown is enough to clear the warning; if none was, the text set above stays.
        if (warning)
            warning->setText("");
    }
}

// The guard applies to closing too, so the button does nothing while one of these windows is open;
// closeLetzterStich has no such condition.
void LurvenkoApplication::toggleLetzterStich() {
    if (!buttonBarOpen || bidQuestionOpen || gameChoiceOpen || scoreTableOpen || evaluationOpen || !partie)
        return;
    lastTrickOpen = !lastTrickOpen;
    // scoreTableOpen is known to be false here, so the pause depends on this window alone.
    gamePaused = lastTrickOpen;
    // a card held when the deal stops goes back to the hand
    if (draggedCard) {
        // The card is put back while draggedCard still points to it, and before
        // refreshLetzterStich sends cards to new places.
        putDraggedCardBack();
        draggedCard = nullptr;
        playZoneHighlight = skatZoneHighlight = false;
        if (partieView)
            partieView->syncAllStapel();
    }
    refreshLetzterStich();
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_LETZTERSTICH"))
        w->blendToDesign(designFor(lastTrickOpen ? "inside" : "outside"));
    refreshSpritzeButton();
}

void LurvenkoApplication::closeLetzterStich() {
    lastTrickOpen = false;
    // The score table may lie open over this window and then keeps the deal paused.
    gamePaused = scoreTableOpen;
    refreshLetzterStich();
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_LETZTERSTICH"))
        w->blendToDesign(designFor("outside"));
    refreshSpritzeButton();
}

// Hides the overlay in any case, but restarts only a deal whose result has not been recorded yet.
void LurvenkoApplication::restartDeal() {
    if (menuIngame)
        menuIngame->hideWindow();
    // a deal already counted stands: the table goes on to the next one
    if (partie && partie->getSpiel() && !partie->getSpiel()->ergebnisErfasst) {
        // a held card goes back before the cards are gathered in
        if (draggedCard)
            putDraggedCardBack();
        draggedCard = nullptr;
        playZoneHighlight = skatZoneHighlight = false;
        partie->getSpiel()->getStateMachine().switchTo(model::SkatSpielStateMachine::SpielNeustart);
        resetIngamePanels();
    }
    // Computed last, after the panels were reset, so that it uses the flags as they stand then. It
    // also ends the overlay's pause when nothing was restarted.
    gamePaused = lastTrickOpen || scoreTableOpen;
}
