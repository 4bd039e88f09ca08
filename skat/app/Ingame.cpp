// A match at the table: set-up and tear-down, markers, bubbles, the questions,
// the game choice, the evaluation, the button bar and the cards under the mouse.

#include "app/LurvenkoApplication.h"

#include "app/DrawnAreas.h"

#include "core/TovEvents.h"
#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTexture.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "ki/SkatKIPlayer.h"
#include "model/GameEvent.h"
#include "model/SkatAuswertung.h"
#include "model/SkatKarte.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"
#include "model/SkatSpiel.h"
#include "model/SkatSpielState.h"
#include "profile/KartenTexturSet.h"
#include "sound/TovSoundManager.h"
#include "view/PartieView.h"

#include <SDL_log.h>

#include <cmath>
#include <cstdlib>

using namespace TovEngine;

namespace {

// Forwards the table's news of the deal to the application.
class TischAnbindung : public view::IPartieViewHandler {
public:
    explicit TischAnbindung(LurvenkoApplication& app) : app(app) {}
    void refreshMenuBar() override { app.refreshMenuBar(); }
    void showDealerMarker(model::Player* p) override { app.showDealerMarker(p); }
    void showActivePlayer(model::Player* p) override { app.showActivePlayer(p); }
    void onDeclarerFixed(model::Player* p) override { app.onDeclarerFixed(p); }

private:
    // Held by reference, so the application has to outlive this object. startIngame creates it
    // before the view that calls it, and endIngame deletes it after that view.
    LurvenkoApplication& app;
};

// Compares addresses, not card values, and gives -1 when the card is not in the stack. Callers
// have to deal with -1 themselves: tableMove raises it to 0 before inserting.
int indexIn(const model::KartenStapel& s, const model::Karte* k) {
    const auto& karten = s.getKarten();
    for (size_t i = 0; i < karten.size(); ++i)
        if (karten[i] == k)
            return int(i);
    return -1;
}

// Gives -1 for a null view, for a view without a card and for a card that lies in no stack. The
// result of a hit test, or a null draggedCard, can therefore be passed in unchecked.
int stapelOf(const view::KarteView* v) {
    return v && v->getKarte() && v->getKarte()->stapel ? v->getKarte()->stapel->getId() : -1;
}

// The 48.0 matters: as a double division it gives about 0.19, while 48 / 255 in integers would be
// 0. refreshSpielwahl paints labels brown when their choice is open to the user and grey when it
// is locked.
const TovColor kBraun(48.0 / 255, 13.0 / 255, 1.0 / 255);
const TovColor kGrau(0.3, 0.3, 0.3);

} // namespace

// On a landscape screen "inside" becomes "inside_hori"; in portrait the name stays as it is. The
// orientation is read at the moment of the call, so ask again for each change of design instead of
// keeping the result.
std::string LurvenkoApplication::designFor(const std::string& design) const {
    return isLandscape() ? design + "_hori" : design;
}

// Null without a match, and also while seat 0 is a computer or plays automatically. Callers use
// that to skip the user's part altogether, so every result needs a null check. A non-null result
// in turn proves that partie exists.
model::HumanPlayer* LurvenkoApplication::humanPlayer() const {
    model::Player* p = partie ? partie->getPlayer(0) : nullptr;
    if (!p || p->isComputer() || p->isAutomatic())
        return nullptr;
    return dynamic_cast<model::HumanPlayer*>(p);
}

// --- set-up and tear-down ---

void LurvenkoApplication::startIngame(const profile::SkatSpielstand* saved) {
    // A match still running is torn down first; otherwise its model, view and handler would leak
    // when the pointers are overwritten below, and its connections would still fire.
    if (partie)
        endIngame();
    // The match starts paused, and tableTakesInput refuses the mouse until gamePaused is lifted;
    // newMatch does that right after this call. markersPending makes the next refreshIngameMarkers
    // clear the markers of the match before.
    inGame = gamePaused = markersPending = true;
    dragMoved = false;
    draggedCard = nullptr;
    pointerPosition = TovPoint(-1.0, -1.0);
    switchToMenu("MENU_INGAME");
    profile::SkatProfilDaten& profil = profile::aktuellesSkatProfil();
    // This changes the current profile itself, not a copy, and is done before the match is built.
    // tableTakesInput later reads seat 0 from the same place and lets the mouse reach the cards
    // only while it holds 1.
    profil.spielerOptionen.seatKind[0] = 1;
    profil.spielerOptionen.seatKind[1] = profil.spielerOptionen.seatKind[2] = 0;
    for (int seat = 0; seat < 3; ++seat) {
        std::string name = profil.spielerOptionen.getPlayerName(seat);
        int bild = profil.spielerOptionen.playerImageIndex[size_t(seat)];
        // A resumed match shows the names and pictures stored with it, even where the profile's
        // own entries differ by now.
        if (saved) {
            name = saved->getPlayerName(seat);
            bild = saved->PlayerImageIndex[size_t(seat)];
        }
        const std::string s = std::to_string(seat);
        if (auto* label = dynamic_cast<TovLabel*>(menuManager->findWindow("LABEL_INGAME_PLAYER" + s + "_NAME")))
            label->setText(name);
        if (TovWindow* face = menuManager->findWindow("PANEL_INGAME_PLAYER" + s + "_FACE"))
            face->setDesign("IMAGE_PROFILBILD" + std::to_string(bild));
    }
    // At this point there is no partie yet, so refreshSpritzeButton returns at once inside. What
    // remains is putting the windows and their flags back to the start, which must happen before
    // the new match can open one of them.
    resetIngamePanels();

    partie = new model::SkatPartie(saved);
    partie->setLocalization(localization);
    // Without these the match never plays a Ramsch, a Bock deal or a Spritze; the
    // profile's rules still decide whether each happens.
    partie->ramschRundenAktiv = partie->bockRundenAktiv = partie->spritzenAktiv = true;
    // The match already holds its first deal when the flags above are set, so that deal gets its
    // Bock mark here, from the number of Bock deals still to be played.
    if (model::SkatSpiel* spiel = partie->getSpiel())
        spiel->bock = partie->bockSpieleZuSpielen > 0;
    // The view is given the handler and the model in its constructor, so both have to exist before
    // it; endIngame deletes in the opposite order. The orientation is set before relayout, as in
    // the landscapeChanged handler below, so that the table is laid out for the screen as it
    // stands.
    tableHandler = new TischAnbindung(*this);
    partieView = new view::PartieView(tableHandler, partie, kartenTexturSet, soundManager);
    partieView->landscape = isLandscape();
    partieView->relayout();
    // Decoded before the deal, not by its first frames; mostly done already while the main
    // menu stood. The faces are flattened a few a frame from here on.
    cardsAhead.forget();
    partieView->decodeKartenBilder();

    if (auto* label = dynamic_cast<TovLabel*>(menuManager->findWindow("LABEL_INGAME_MENUBAR")))
        label->setText(menuBarText());
    refreshLetzterStichButton();
    refreshSpritzeButton();
    // Comes after the menu switch and the panel reset, because the walk inside skips windows that
    // are hidden or clear and would otherwise judge them by their old state.
    startIngameDecodeAhead();

    // The handlers below capture this and reach into partie and partieView. They are gathered in
    // one list so that endIngame can drop them together before those objects are deleted; a new
    // connection to the match belongs in here too.
    matchConnections.clear();
    // a turned screen lays the table out anew and drops a held card
    matchConnections.emplace_back(landscapeChanged.connect([this](bool landscapeNow) {
        if (!partieView)
            return;
        partieView->landscape = landscapeNow;
        partieView->relayout();
        if (lastTrickOpen)
            refreshLetzterStich();
        if (draggedCard && !lastTrickOpen) {
            draggedCard = nullptr;
            partieView->syncAllStapel();
            partieView->layoutAllStapel();
        }
    }));
    matchConnections.emplace_back(
        partie->getGameEventSignal().connect([this](const model::GameEvent* e) { onGameEvent(e); }));
    matchConnections.emplace_back(
        partie->auswertungReady.connect([this](const model::SimpleSpielAuswertung& a) { showEvaluation(a); }));
    // Decided once, at the start of the match: if seat 0 is not a human playing for himself at
    // this moment, neither the bidding questions nor the game choice are connected for this match.
    if (model::HumanPlayer* human = humanPlayer()) {
        matchConnections.emplace_back(
            human->reizFrage.connect([this](model::HumanPlayer&, int value) { showBidQuestion(value, false); }));
        matchConnections.emplace_back(
            human->haltenFrage.connect([this](model::HumanPlayer&, int value) { showBidQuestion(value, true); }));
        matchConnections.emplace_back(human->amZug.connect([this](model::HumanPlayer&) {
            // the declarer's turn before the trick play is the game choice
            model::SkatSpiel* spiel = partie ? partie->getSpiel() : nullptr;
            if (spiel && spiel->getStateIndex() == model::SkatSpielStateMachine::SpielAnsage)
                showSpielwahl();
        }));
    }
    // Seats 1 and 2 are examined one by one, and a seat without a computer player is passed over.
    // An accepted Spritze changes the count that refreshSpritzeButton turns into the button's
    // picture, hence the refresh on that signal.
    for (int seat = 1; seat < 3; ++seat) {
        model::Player* p = partie->getPlayer(seat);
        auto* ki = p && p->isComputer() && !p->isAutomatic() ? dynamic_cast<model::KIPlayer*>(p) : nullptr;
        if (!ki)
            continue;
        matchConnections.emplace_back(ki->karteGespielt.connect([this](model::KIPlayer&) { skipFrameTime(); }));
        matchConnections.emplace_back(
            ki->spritzeAngenommen.connect([this](model::KIPlayer&) { refreshSpritzeButton(); }));
    }
}

// Shared by the start of a match, the closing of the evaluation and the leaving of a match. The
// open flags are cleared first because the two button refreshes at the end read them; the other
// way round the buttons would still be set for windows that have just gone.
void LurvenkoApplication::resetIngamePanels() {
    lastTrickOpen = chatOpen = gameChoiceOpen = evaluationOpen = scoreTableOpen = bidQuestionOpen = false;
    // cards the last-trick window showed turn back and return to their stacks
    if (lastTrickCards != decltype(lastTrickCards){})
        refreshLetzterStich();
    for (const char* name : {"PANEL_INGAME_REIZENFRAGE", "PANEL_INGAME_SPIELWAHL", "PANEL_INGAME_AUSWERTUNG",
                             "PANEL_INGAME_PUNKTETABELLE", "PANEL_INGAME_CHAT", "PANEL_INGAME_LETZTERSTICH"})
        if (TovWindow* w = menuManager->findWindow(name))
            w->setDesign(designFor("outside"));
    // Hidden just for now: while a deal exists, updateMatch sets both messages again from the
    // deal's ramsch and bock flags.
    for (const char* name : {"LABEL_INGAME_SCREEN_CENTER_MESSAGE0", "LABEL_INGAME_SCREEN_CENTER_MESSAGE1"})
        if (TovWindow* w = menuManager->findWindow(name))
            w->setDesign(designFor("hidden"));
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_PARTY_FINISHED"))
        w->setDesign(designFor("outside"));
    for (int seat = 0; seat < 3; ++seat) {
        closeSpeechBubble(seat, false);
        closeSpeechBubble(seat, true);
    }
    if (partieView) {
        partieView->setEvaluationArrangement(false);
        partieView->setGameChoiceArrangement(false);
    }
    refreshLetzterStichButton();
    refreshSpritzeButton();
}

// The clearing runs once per match start; later calls refresh just the two buttons.
void LurvenkoApplication::refreshIngameMarkers() {
    if (markersPending) {
        markersPending = false;
        // The order counts. showActivePlayer(nullptr) sets the three player windows to normal,
        // while onDeclarerFixed(nullptr) may light one of them, when a Ramsch is already
        // announced. Called the other way round, that light would go out again at once.
        showActivePlayer(nullptr);
        showDealerMarker(nullptr);
        onDeclarerFixed(nullptr);
    }
    refreshLetzterStichButton();
    refreshSpritzeButton();
}

// Gathers the pictures the table is about to draw for the first time, by walking down from the
// menu's root window. It just makes the list; stepIngameDecodeAhead does the decoding in small
// portions.
void LurvenkoApplication::startIngameDecodeAhead() {
    // made now rather than when the table's windows start blending in (their pixels wait
    // for the first draw or the steps below)
    if (currentDesignSheet && menuIngame)
        currentDesignSheet->loadTextureGroup("TG_" + menuIngame->getName());
    // the chosen background is not among the table's pictures named in the look
    for (TovTextureRegion* bg : {ingameBackgroundRegion, ingameBackgroundRegionHori})
        if (bg && bg->getTexture() && !bg->getTexture()->isCreated())
            bg->getTexture()->create();
    std::vector<TovTexture*> ahead;
    // The windows still to visit, starting with the root. It may hold a null pointer when there is
    // no in-game menu; the check at the top of the loop drops it and the list stays empty.
    std::vector<const TovWindow*> open{menuIngame ? menuIngame->getRootWindow() : nullptr};
    // Looks at the present value and at the target. A window at 0 on its way to 1 counts as shown
    // because its pictures are needed soon, and one fading from 1 to 0 still counts until it is
    // gone. Skipped is what stands at 0 and stays there.
    auto shown = [](const TovTweenValue& v) { return v.value() > 0.0 || v.target() > 0.0; };
    while (!open.empty()) {
        const TovWindow* w = open.back();
        open.pop_back();
        // what is hidden or clear is not drawn, nor are its children
        if (!w || !shown(w->visible) || !shown(w->opacity))
            continue;
        for (const auto& [unused, region] : w->layers)
            // only pictures waiting for their first draw: one never made is not drawn
            if (TovTexture* t = region.getTexture(); t && t->isCreated() && !t->isDecoded() &&
                                                     std::find(ahead.begin(), ahead.end(), t) == ahead.end())
                ahead.push_back(t);
        open.insert(open.end(), w->getChildren().begin(), w->getChildren().end());
    }
    // The previous list is replaced, not extended. Pictures are taken from the back, so those of
    // the windows visited last are decoded first. The pointers are not owned; endIngame empties
    // the list.
    ingameAhead = std::move(ahead);
}

void LurvenkoApplication::stepIngameDecodeAhead() {
    // About a millisecond's worth of pixels a frame, on this thread: a worker would take its
    // time from the drawing where only one core is free. Counted in pixels, not read off a
    // clock, so that every run decodes the same pictures in the same frames.
    constexpr int64_t kStepPixels = 1 << 16;
    // The budget of 1 << 16 is 65536 pixels, as many as one picture of 256 x 256. It is checked
    // before a picture is taken, so at least one is handled per call however large it is. Four of
    // 128 x 128 (16384 pixels each) fill one call; a single one of 1024 x 1024 overshoots the
    // budget and ends the call.
    int64_t pixels = 0;
    while (!ingameAhead.empty() && pixels < kStepPixels) {
        TovTexture* next = ingameAhead.back();
        ingameAhead.pop_back();
        // Widened before the multiplication, so that the product of two large sides cannot
        // overflow an int. A picture no longer created by the time its turn comes is counted but
        // not decoded; the check below leaves it alone.
        pixels += int64_t(next->getWidth()) * next->getHeight();
        if (next->isCreated())
            next->createAndDecode();
    }
}

void LurvenkoApplication::stepFlatPicturesAhead() {
    // about a millisecond a frame
    constexpr std::size_t kCardsPerFrame = 3;
    if (!partieView || partieView->flatPicturesPrepared())
        return;
    if (const TovRenderContext* ctx = getRenderContext()) {
        // A copy, because the orientation is set on it for the preparation and the application's
        // own context must keep its values.
        TovRenderContext table = *ctx;
        table.landscape = isLandscape();
        partieView->prepareSomeFlatPictures(table, kCardsPerFrame);
    }
}

// Ends the match without touching windows or menus; callers who want those put back call
// resetIngamePanels first. It can be called without a match: deleting null does nothing, and the
// pointers are null again afterwards.
void LurvenkoApplication::endIngame() {
    ingameAhead.clear();
    inGame = markersPending = false;
    // no card view pointer outlives the table
    draggedCard = nullptr;
    lastTrickCards = {};
    playZoneHighlight = skatZoneHighlight = false;
    pointerPosition = TovPoint(-1.0, -1.0);
    // Handlers go first, so that no signal sent during the destruction reaches a half-deleted
    // table. Then the view goes before the model it shows and before the handler it reports to.
    // Each pointer is nulled because the rest of the code takes null to mean that there is no
    // match.
    matchConnections.clear();
    delete partieView;
    partieView = nullptr;
    delete partie;
    partie = nullptr;
    delete tableHandler;
    tableHandler = nullptr;
}

// --- menu bar, markers and bubbles ---

std::string LurvenkoApplication::menuBarText() const {
    if (!partie)
        return "";
    // a finished match shows its last deal, not the one after it
    const bool finished = int(partie->runde) >= partie->maxRunden && partie->anzSpieleGespielt > 0;
    // Three deals make a round, and the count starts at 0. After 7 finished deals the text shows
    // round 7 / 3 + 1 = 3 and game 7 % 3 + 1 = 2. In a finished match of 12 rounds 36 deals are
    // played; taking off one gives 35, thus round 12/12 and game 3/3, where 36 would give 13/12
    // and 1/3.
    const unsigned deal = finished ? partie->anzSpieleGespielt - 1 : partie->anzSpieleGespielt;
    return localization->getText("TEXT_ROUND") + " " + std::to_string(deal / 3 + 1) + "/" +
           std::to_string(partie->maxRunden) + "   " + localization->getText("TEXT_GAME") + " " +
           std::to_string(deal % 3 + 1) + "/3";
}

// Called by the table view through its handler. A card held at that moment is let go, since the
// deal it belonged to may be over.
void LurvenkoApplication::refreshMenuBar() {
    draggedCard = nullptr;
    // A negative timer means that no countdown runs. updateMatch leaves such timers alone, so a
    // countdown from before cannot close a bubble later on.
    smallBubbleTimer.fill(-1.0);
    bigBubbleTimer.fill(-1.0);
    if (auto* label = dynamic_cast<TovLabel*>(menuManager->findWindow("LABEL_INGAME_MENUBAR")))
        label->setText(menuBarText());
    refreshLetzterStichButton();
    refreshSpritzeButton();
}

void LurvenkoApplication::showDealerMarker(model::Player* dealer) {
    // The three markers are hidden before one is shown, so at most one seat carries it. With null
    // the method just clears them.
    for (int seat = 0; seat < 3; ++seat)
        if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_PLAYER" + std::to_string(seat) + "_GEBER"))
            w->setDesign(designFor("hidden"));
    if (dealer && dealer->getSitz() >= 0 && dealer->getSitz() < 3)
        if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_PLAYER" + std::to_string(dealer->getSitz()) + "_GEBER"))
            w->setDesign(designFor("normal"));
}

namespace {
// Seat 0's window does not follow the naming of the other two, hence a table and not a composed
// name. A seat outside 0 to 2 gives null, and showActivePlayer checks for that before it looks the
// window up.
const char* playerWindow(int seat) {
    static const char* names[3] = {"WND_INGAME_PLAYER0_PANEL", "WND_INGAME_PLAYER1", "WND_INGAME_PLAYER2"};
    return seat >= 0 && seat < 3 ? names[seat] : nullptr;
}
} // namespace

void LurvenkoApplication::showActivePlayer(model::Player* player) {
    // The light is taken from the three seats first, so it never stands at two of them after a
    // change of turn. Null ends the method there and leaves no seat lit.
    for (int seat = 0; seat < 3; ++seat)
        if (TovWindow* w = menuManager->findWindow(playerWindow(seat)))
            w->setDesign(designFor("normal"));
    if (!player)
        return;
    if (const char* name = playerWindow(player->getSitz()))
        if (TovWindow* w = menuManager->findWindow(name))
            w->setDesign(designFor("active"));
    refreshSpritzeButton();
}

// The symbol follows the suits of the set this build packs: only its German-suited deck
// shows German suit symbols.
LurvenkoApplication::SymbolStil LurvenkoApplication::symbolStil(int set, int bezeichner) {
    // Asked before the labelling: a German-suited deck keeps its own symbols even when the
    // labelling is 2 or 3, which would otherwise choose the four-colour ones.
    if (profile::KartenTexturSet::deutschesBlatt(set, profile::ProfilVariante::Skat))
        return SymbolStil::Deutsch;
    if (bezeichner == 2 || bezeichner == 3)
        return SymbolStil::Vierfarben;
    return SymbolStil::Franzoesisch;
}

// The position in the tables is the game: 0 to 3 are the suits, followed by Grand, Null and no
// symbol. Game 1, for example, gives "herz2" for the German deck and "herz" for the other two.
// Outside 0 to 6 the name is empty, and showGameMarker then leaves the marker as it is. The three
// tables must keep the same order and length.
std::string LurvenkoApplication::spielSymbol(int spielart, SymbolStil stil) {
    static const char* deutsch[] = {"schellen", "herz2", "blatt", "eichel", "grand", "null", "hidden"};
    static const char* vier[] = {"karo_gelb", "herz", "pik_gruen", "kreuz", "grand", "null", "hidden"};
    static const char* plain[] = {"karo", "herz", "pik", "kreuz", "grand", "null", "hidden"};
    if (spielart < 0 || spielart > 6)
        return "";
    const char** table = stil == SymbolStil::Deutsch ? deutsch : stil == SymbolStil::Vierfarben ? vier : plain;
    return table[spielart];
}

// With a player given, that player's own game is shown at once. Without one the mark goes to the
// declarer, and just during the trick play. A Ramsch gets no marker in either case.
void LurvenkoApplication::showGameMarker(model::Player* player) {
    model::SkatSpiel* spiel = partie ? partie->getSpiel() : nullptr;
    if (!spiel || spiel->ramsch)
        return;
    model::Player* marked = player;
    if (!marked) {
        if (spiel->getStateIndex() != model::SkatSpielStateMachine::Stechen)
            return;
        marked = spiel->getAlleinspieler();
    }
    if (!marked)
        return;
    const profile::KartenOptionen& k = profile::aktuellesSkatProfil().kartenOptionen;
    const std::string design = spielSymbol(marked->spielart, symbolStil(k.KartenSetIndex, k.KartenBezeichnerIndex));
    if (design.empty())
        return;
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_PLAYER" + std::to_string(marked->getSitz()) + "_SPIEL"))
        w->setDesign(design);
}

// Clears game symbol and bid at the three seats and then fills in those of the declarer, so that
// nothing of the previous deal remains. Null means that there is no declarer, as at the start of a
// match or in a Ramsch.
void LurvenkoApplication::onDeclarerFixed(model::Player* declarer) {
    for (int seat = 0; seat < 3; ++seat) {
        const std::string s = std::to_string(seat);
        if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_PLAYER" + s + "_SPIEL"))
            w->setDesign("hidden");
        if (auto* l = dynamic_cast<TovLabel*>(menuManager->findWindow("PANEL_INGAME_PLAYER" + s + "_REIZWERT")))
            l->setText("");
    }
    model::SkatSpiel* spiel = partie ? partie->getSpiel() : nullptr;
    if (!declarer) {
        // Ramsch is announced with no declarer: Vorhand leads all the same
        if (spiel && spiel->angesagt && spiel->geber)
            if (TovWindow* w = menuManager->findWindow(playerWindow((spiel->geber->getSitz() + 1) % 3)))
                w->setDesign(designFor("active"));
        return;
    }
    showGameMarker(declarer);
    const std::vector<int>& liste = model::reizwertListe();
    // This is a position in the list of bid values, not the value itself. It is checked against
    // both ends of the list; a position outside it, such as -1, or a declarer who is weg shows 0.
    const int index = declarer->letzterReizIndex;
    const int wert = !declarer->weg && index >= 0 && index < int(liste.size()) ? liste[size_t(index)] : 0;
    if (auto* l = dynamic_cast<TovLabel*>(
            menuManager->findWindow("PANEL_INGAME_PLAYER" + std::to_string(declarer->getSitz()) + "_REIZWERT")))
        l->setText(std::to_string(wert));
    // The seat after the dealer leads. The remainder closes the circle: with the dealer at seat 2
    // it is (2 + 1) % 3 = 0, the user.
    if (spiel && spiel->geber)
        if (TovWindow* w = menuManager->findWindow(playerWindow((spiel->geber->getSitz() + 1) % 3)))
            w->setDesign(designFor("active"));
    refreshSpritzeButton();
    // Either 1 or 2 seconds, picked at random. updateMatch counts it down and then asks the
    // computer players whether they want a Spritze, so their answer does not come the instant the
    // declarer is known.
    spritzePollTimer = (std::rand() % 2) + 1.0;
}

// Of the match's events just text messages are handled, and of those the ones whose sender sits at
// seat 0 to 2; the others are passed over silently.
void LurvenkoApplication::onGameEvent(const model::GameEvent* event) {
    const auto* text = dynamic_cast<const model::TextMessageGameEvent*>(event);
    if (!text || !text->getSender())
        return;
    const int seat = text->getSender()->getSeat();
    if (seat < 0 || seat > 2)
        return;
    showSpeechBubble(seat, text->getText(), text->getAnzeigeDauer());
}

void LurvenkoApplication::showSpeechBubble(int seat, const std::string& text, double seconds) {
    if (seat < 0 || seat > 2)
        return;
    const std::string pre = "PLAYER" + std::to_string(seat);
    // Measured in bytes: up to 9 go into the small bubble, from 10 on the big one is used. A
    // character stored in several bytes counts more than once, so a short word with umlauts can
    // already need the big one.
    const bool small = text.size() < 10;
    // The chosen bubble is first set to closed without a blend, so it opens visibly even if the
    // previous message still stands in it. The other one blends away, which keeps a seat from
    // showing two messages.
    if (TovWindow* w = menuManager->findWindow("WND_INGAME_" + pre + "_SPEACHBUBBLE_SMALL")) {
        if (small) {
            w->setDesign("closed");
            w->blendToDesign("opened");
        } else {
            w->blendToDesign("closed");
        }
    }
    if (TovWindow* w = menuManager->findWindow("FRAME_INGAME_" + pre + "_SPEACHBUBBLE_BIG")) {
        if (!small) {
            w->setDesign("closed");
            w->blendToDesign("opened");
        } else {
            w->blendToDesign("closed");
        }
    }
    for (const char* which : {"BIG", "SMALL"})
        if (auto* l = dynamic_cast<TovLabel*>(
                menuManager->findWindow("LABEL_INGAME_" + pre + "_SPEACHBUBBLE_" + which)))
            l->setText(text);
    // Both countdowns start although one bubble is open; the other just closes once more when its
    // time is up. The big bubble holds longer texts and stays half as long again: 2 seconds become
    // 3.
    smallBubbleTimer[size_t(seat)] = seconds;
    bigBubbleTimer[size_t(seat)] = seconds * 1.5;
}

// Starts the blend but leaves the countdown alone. Who closes a bubble early has to set its timer
// negative too, as updateMatch does, or it will be closed a second time.
void LurvenkoApplication::closeSpeechBubble(int seat, bool big) {
    const std::string pre = "PLAYER" + std::to_string(seat);
    if (TovWindow* w = menuManager->findWindow(big ? "FRAME_INGAME_" + pre + "_SPEACHBUBBLE_BIG"
                                                   : "WND_INGAME_" + pre + "_SPEACHBUBBLE_SMALL"))
        w->blendToDesign("closed");
}

// --- evaluation ---

void LurvenkoApplication::showEvaluation(const model::SimpleSpielAuswertung& auswertung) {
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_AUSWERTUNG"))
        w->blendToDesign(designFor("inside"));
    // This flag reaches far: it disables both bar buttons, stops the clock of watchTrickPlay and
    // is what allows saveMatch to store the match. It has to be set before the button refreshes
    // below.
    evaluationOpen = true;
    if (partieView)
        partieView->setEvaluationArrangement(true);
    // One loop serves two sets of labels: five text lines, and for the first three passes the
    // headlines as well.
    if (partie && partie->getSpiel())
        for (int i = 0; i < 5; ++i) {
            if (i < 3)
                if (auto* l = dynamic_cast<TovLabel*>(
                        menuManager->findWindow("LABEL_INGAME_AUSWERTUNG_HEADLINE" + std::to_string(i))))
                    l->setText(auswertung.getHeadline(i));
            if (auto* l =
                    dynamic_cast<TovLabel*>(menuManager->findWindow("LABEL_INGAME_AUSWERTUNG_TEXT" + std::to_string(i))))
                l->setText(auswertung.getTextLine(i));
        }
    refreshLetzterStichButton();
    refreshSpritzeButton();
}

void LurvenkoApplication::closeEvaluation() {
    // The panels go first, so evaluationOpen is already false when the match finds the
    // confirmation in its next update.
    resetIngamePanels();
    if (partie)
        partie->auswertungBestaetigt = true;
}

// --- bidding question ---

void LurvenkoApplication::showBidQuestion(int value, bool hold) {
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_REIZENFRAGE"))
        w->blendToDesign(designFor("inside"));
    if (auto* l = dynamic_cast<TovLabel*>(menuManager->findWindow("LABEL_INGAME_REIZENFRAGE"))) {
        // the checked formatter: a text from the data with a wrong conversion never reaches printf
        const std::string key = hold ? "TEXT_HALTEN_SIE__" : "TEXT_WOLLEN_SIE__SAGEN";
        l->setText(partie ? partie->textMitZahl(key, value) : std::to_string(value));
    }
    // Set before the refresh, which reads it: while a question is open the last-trick button is
    // disabled.
    bidQuestionOpen = true;
    refreshLetzterStichButton();
}

void LurvenkoApplication::answerBidQuestion(bool yes) {
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_REIZENFRAGE"))
        w->blendToDesign(designFor("outside"));
    // an answer only counts for a question that is open
    const bool wasOpen = bidQuestionOpen;
    // The panel is still blending out and can be hit again. A second click finds the flag false
    // and cannot overwrite the answer given first.
    bidQuestionOpen = false;
    // Two conditions have to meet: the question was open on the screen, and the player is really
    // being asked. Otherwise the answer could be left behind and count for a later question.
    if (model::HumanPlayer* human = humanPlayer())
        if (wasOpen && human->gefragt) {
            human->antwortJa = yes;
            human->beantwortet = true;
        }
    refreshLetzterStichButton();
}

// --- game choice ---

void LurvenkoApplication::showSpielwahl() {
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_SPIELWAHL"))
        w->blendToDesign(designFor("inside"));
    gameChoiceOpen = true;
    // Start of the waiting time during which pressOnFreshGameChoice swallows presses. Both values
    // have to be set anew at each opening, or the state of the previous choice would let clicks
    // through at once.
    gameChoiceShownAt = runSeconds;
    gameChoiceSettled = false;
    if (partieView)
        partieView->setGameChoiceArrangement(true);
    refreshSpielwahl();
    refreshLetzterStichButton();
}

// The one place where the dialog is brought in line with the player's choice. The buttons write
// into the player's fields and then call this, which first corrects impossible combinations and
// then sets symbol, toggles, labels and the order of the hand. It changes the player as well as
// the picture, because the correction works on the fields by reference.
void LurvenkoApplication::refreshSpielwahl() {
    model::HumanPlayer* human = humanPlayer();
    if (!human)
        return;
    const bool skatBeruehrt = human->skatNehmen || human->skatGenommen;
    normalisiereSpielwahl(human->stufe, human->ouvert, human->spielart, skatBeruehrt);
    const profile::KartenOptionen& k = profile::aktuellesSkatProfil().kartenOptionen;
    const SymbolStil stil = symbolStil(k.KartenSetIndex, k.KartenBezeichnerIndex);
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_SPIELWAHL_SPIELART"))
        if (human->spielart >= 0 && human->spielart <= 6)
            // no game yet shows the Karo symbol beside an empty name
            w->setDesign(spielSymbol(human->spielart == model::SpielartKeine ? 0 : human->spielart, stil));
    // The colour is written into the portrait and the landscape design, so that a turned screen
    // keeps it. Setting the design afterwards is what brings the new colour into the label.
    auto colourLabel = [&](const std::string& name, const TovColor& colour) {
        auto* l = dynamic_cast<TovLabel*>(menuManager->findWindow(name));
        if (!l)
            return;
        for (const char* d : {"normal", "normal_hori"})
            if (TovWindowDesign* design = l->findDesign(d))
                design->colour = colour;
        l->setDesign(designFor("normal"));
    };
    // The levels build on each other, so a higher one ticks the lower ones too: a stufe of 5 ticks
    // HAND, SCHNEIDER and SCHWARZ. OUVERT has a second source, the flag used when the Skat was
    // taken up.
    const std::pair<const char*, bool> toggles[] = {{"HAND", human->stufe > 1},
                                                    {"SCHNEIDER", human->stufe > 2},
                                                    {"SCHWARZ", human->stufe > 4},
                                                    {"OUVERT", human->stufe > 6 || human->ouvert}};
    for (const auto& [which, checked] : toggles) {
        if (auto* b = dynamic_cast<TovButton*>(menuManager->findWindow(std::string("BUTTON_INGAME_SPIELWAHL_") + which))) {
            b->checked = checked;
            b->applyStateDesign();
        }
        // OUVERT is left out of the greying because it can still be announced after the Skat has
        // been taken; the three others need a hand that never touched it.
        if (std::string(which) != "OUVERT")
            colourLabel(std::string("LABEL_INGAME_SPIELWAHL_") + which, skatBeruehrt ? kGrau : kBraun);
    }
    if (auto* l = dynamic_cast<TovLabel*>(menuManager->findWindow("LABEL_INGAME_SPIELWAHL_SPIELART"))) {
        if (human->spielart >= 0 && human->spielart <= 3)
            l->setText(model::KartenBezeichner().getFarbName(human->spielart, k.KartenBezeichnerIndex));
        else if (human->spielart == model::SpielartGrand)
            l->setText(localization->getText("TEXT_GRAND"));
        else if (human->spielart == model::SpielartNull)
            l->setText(localization->getText("TEXT_NULL"));
        else if (human->spielart == model::SpielartKeine)
            l->setText("");
    }
    // Without the Skat the game can start at once; with it, two discards have to be chosen. The
    // colour just shows this. startSpielwahl makes its own checks when the button is pressed.
    const bool startBereit = !skatBeruehrt || (human->drueckKarte1 && human->drueckKarte2);
    colourLabel("LABEL_INGAME_SPIELWAHL_START", startBereit ? kBraun : kGrau);
    human->reclassifyHand();
    // Off as soon as the user has moved a card within the hand himself, so that changing the game
    // does not undo his order. The sort button of the bar switches it on again.
    if (human->autoSortieren) {
        human->hand.sortForSpielart(human->spielart);
        partie->moveAllKarten(&human->hand, &human->hand);
    }
}

// Brings level and Ouvert flag into a combination the rules allow, changing both in place. Once
// the Skat is touched, StufeOuvert becomes StufeNormal with the flag set, and StufeSchwarz becomes
// StufeNormal with the flag cleared. StufeNormal keeps its flag, so a second call changes nothing
// more.
void LurvenkoApplication::normalisiereSpielwahl(int& stufe, bool& ouvert, int spielart, bool skatBeruehrt) {
    if (skatBeruehrt) {
        // Hand is gone once the Skat is asked for; Ouvert survives as the flag
        if (stufe == model::StufeOuvert) {
            stufe = model::StufeNormal;
            ouvert = true;
        } else if (stufe != model::StufeNormal) {
            stufe = model::StufeNormal;
            ouvert = false;
        }
    } else if (stufe == model::StufeNormal) {
        // Who leaves the Skat alone plays Hand. Unticking HAND before the Skat is taken therefore
        // has no lasting effect: the button sets StufeNormal, and the refresh turns it back to
        // StufeHand here.
        stufe = model::StufeHand;
    }
    // Null knows no Schneider or Schwarz
    if (spielart == model::SpielartNull && stufe > model::StufeHand) {
        // The flag has to be worked out before the level is lowered, since it depends on the old
        // level. StufeOuvert becomes Hand with the flag set; Schneider and Schwarz become Hand
        // without it.
        ouvert = stufe == model::StufeOuvert;
        stufe = model::StufeHand;
    }
}

void LurvenkoApplication::startSpielwahl() {
    model::HumanPlayer* human = humanPlayer();
    // The flag also catches a second click while the panel is still blending out, which would
    // otherwise confirm the announcement again.
    if (!human || !gameChoiceOpen)
        return;
    if (human->skatGenommen && !human->drueckKartenGelegt())
        return;
    // a click on the Skat still waiting to be taken is not a Hand game
    if (human->skatNehmen && !human->skatGenommen)
        return;
    // The one button answers the remaining questions together: what happens with the Skat, the
    // discards, the choice of the game and its confirmation. In a Hand game the Skat is decided
    // here for the first time; otherwise tableRelease has already done so when the Skat was taken.
    human->skatEntschieden = true;
    human->drueckenBestaetigt = human->ansageGewaehlt = human->ansageBestaetigt = true;
    if (partieView)
        partieView->setGameChoiceArrangement(false);
    gameChoiceOpen = false;
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_SPIELWAHL"))
        w->blendToDesign(designFor("outside"));
    refreshLetzterStichButton();
}

// --- button bar ---

void LurvenkoApplication::refreshSpritzeButton() {
    // Works out two separate things: which word the button shows, from the side the user plays on
    // and the number of Spritzen so far, and whether it can be pressed. Before the game is
    // announced the number counts as 0.
    if (!partie)
        return;
    model::SkatSpiel* spiel = partie->getSpiel();
    const bool begonnen = spiel && spiel->angesagt;
    const int anzahl = begonnen ? spiel->spritzenAnzahl : 0;
    auto* button = menuManager->findWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON2");
    model::HumanPlayer* human = humanPlayer();
    if (button && human) {
        const bool declarer = begonnen && spiel->getAlleinspieler() == human;
        // The sides take turns in raising. A defender starts with "!kontra" and sees "!bock" once
        // one Spritze stands; the declarer sees "!re" and, from two on, "!zippe".
        const char* layer = declarer ? (anzahl >= 2 ? "!zippe" : "!re") : (anzahl >= 1 ? "!bock" : "!kontra");
        std::vector<TovWindowDesign*> designs;
        // The chosen picture is copied over the normal layer of each of the button's designs, so
        // the right word stays when the button changes its design. Blending to the design it
        // already has then makes the exchange visible.
        button->collectDesigns(designs);
        for (TovWindowDesign* d : designs)
            d->layers["normal"] = d->layers[layer];
        button->blendToDesign(button->getDesignName());
    }
    // Three consents are needed besides an announced game: a human at seat 0, his own maySpritzen
    // and that of the deal. The windows that can lie over the table are checked separately below.
    const bool enabled = human && begonnen && human->maySpritzen() && spiel->canPlayerSpritzen(human);
    if (TovWindow* wrap = menuManager->findWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON2_WRAP"))
        wrap->setDesign(buttonBarOpen && !scoreTableOpen && !evaluationOpen && !lastTrickOpen && enabled
                            ? designFor("normal")
                            : designFor("disabled"));
}

// Unlike for the Spritze button, an open last-trick window does not disable this one. Whoever
// changes one of the flags read here has to call this afterwards, since nothing polls them.
void LurvenkoApplication::refreshLetzterStichButton() {
    if (TovWindow* wrap = menuManager->findWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1_WRAP"))
        wrap->setDesign(buttonBarOpen && !bidQuestionOpen && !gameChoiceOpen && !scoreTableOpen && !evaluationOpen
                            ? designFor("normal")
                            : designFor("disabled"));
}

// The checks stand before spritzen, which makes the announcement. The || stops at the first
// refusal, so nothing is announced unless the player and the deal both agree.
void LurvenkoApplication::announceSpritze() {
    model::SkatSpiel* spiel = partie ? partie->getSpiel() : nullptr;
    model::HumanPlayer* human = humanPlayer();
    if (!spiel || !human || !human->maySpritzen() || !spiel->canPlayerSpritzen(human) || !spiel->spritzen(human))
        return;
    refreshSpritzeButton();
    // Again 1 or 2 seconds, after which updateMatch gives the computer players their chance to
    // reply.
    spritzePollTimer = 1.0 + (std::rand() % 2 == 1 ? 1 : 0);
}

// --- cards under the mouse ---

bool LurvenkoApplication::tableTakesInput() const {
    // Also guarantees the table view to the three mouse methods below, which use partieView
    // without a check of their own.
    return inGame && !gamePaused && partieView &&
           profile::aktuellesSkatProfil().spielerOptionen.seatKind[0] == 1;
}

// The caller passes two rectangles, portrait first and landscape second. They are given in
// fractions of the screen, and the edges belong to the zone.
bool LurvenkoApplication::inZone(const TovRect* zones, const TovPoint& p) const {
    const TovRect& z = zones[isLandscape() ? 1 : 0];
    return p.x >= z.left && p.x <= z.right && p.y >= z.top && p.y <= z.bottom;
}

// The game choice and its Skat come up where the last bid's answer was clicked: clicks
// still meant for that answer must not take the Skat or touch the dialog. Both take
// presses once they have come to rest.
void LurvenkoApplication::watchGameChoiceSettling() {
    // Once settled, it stays so until the next showSpielwahl. The minimum time comes first because
    // right after opening the blend may not have begun, and a panel that does not move yet would
    // already look at rest.
    if (!gameChoiceOpen || gameChoiceSettled || runSeconds - gameChoiceShownAt < kFreshWindowSeconds)
        return;
    TovWindow* panel = menuManager->findWindow("PANEL_INGAME_SPIELWAHL");
    // A missing panel or view counts as resting; otherwise the choice could stay locked for the
    // whole deal.
    gameChoiceSettled =
        (!panel || panel->isIdle(true)) && (!partieView || partieView->stapelResting(view::PartieView::kSkat));
}

bool LurvenkoApplication::pressOnFreshGameChoice(const TovMouseEvent& event) const {
    // Only presses are held back, whichever button they come from. Moves and releases pass, so a
    // drag or click begun earlier can still come to its end.
    if (!gameChoiceOpen || gameChoiceSettled || event.type != TOV_MOUSE_DOWN)
        return false;
    const TovPoint p(event.nx, event.ny);
    if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_SPIELWAHL"))
        if (w->containsPoint(p))
            return true;
    return partieView && stapelOf(partieView->findKarteViewAt(p, nullptr)) == view::PartieView::kSkat;
}

bool LurvenkoApplication::handleMouseEvent(const TovMouseEvent& event, const TovMouseState& state) {
    // The order decides who gets the event. The fresh game choice is asked before the windows,
    // because its buttons would otherwise take the press; the windows come before the cards, so a
    // click on a panel never picks up a card below it.
    if (pressOnFreshGameChoice(event))
        return true;
    if (TovApplication::handleMouseEvent(event, state))
        return true;
    if (!tableTakesInput()) {
        // A point outside the screen stands for no pointer over the table; tableRelease and
        // endIngame set the same.
        pointerPosition = TovPoint(-1.0, -1.0);
        return false;
    }
    // the event's own point: a press may come without a move before it
    const TovPoint p(event.nx, event.ny);
    // A press picks up, a move with the left button held drags, a release plays or drops. The
    // result stays false even then, so the caller sees the event as not consumed.
    if (event.type == TOV_MOUSE_DOWN && event.button == TOV_MOUSE_LEFT)
        tablePress(p);
    else if (event.type == TOV_MOUSE_MOVE && state.buttonDown[TOV_MOUSE_LEFT])
        tableMove(p);
    else if (event.type == TOV_MOUSE_UP && event.button == TOV_MOUSE_LEFT)
        tableRelease(p);
    return false;
}

void LurvenkoApplication::tablePress(const TovPoint& p) {
    // A press on the user's own panel or on the button bar is not meant for the cards, even when
    // no control there has taken it.
    for (const char* name : {"WND_INGAME_PLAYER0", "PANEL_INGAME_PLAYER0_BUTTONBAR"})
        if (TovWindow* w = menuManager->findWindow(name))
            if (w->containsPoint(p))
                return;
    pointerPosition = pressPoint = p;
    pointerHeld = true;
    view::KarteView* v = partieView->findKarteViewAt(p, nullptr);
    const int stapel = stapelOf(v);
    // Only cards of the user's hand and of the Skat react. With one of those two stacks matched,
    // the view, its card and the card's stack are known to exist, which the lines below rely on.
    if (stapel != view::PartieView::kHand && stapel != view::PartieView::kSkat) {
        draggedCard = nullptr;
        return;
    }
    draggedCard = v;
    dragStartStapel = stapel;
    dragMoved = false;
    cardStartPoint = v->getPosition(isLandscape());
    const model::KartenStapel& s = *v->getKarte()->stapel;
    const int i = indexIn(s, v->getKarte());
    // The last position is stored as -1, meaning at the end. In a hand of ten, position 9 becomes
    // -1 and position 4 stays 4. putDraggedCardBack can then append the card even if the hand has
    // changed its size, and tableRelease compares against the last position of that moment.
    dragStartIndex = i == s.size() - 1 ? -1 : i;
}

void LurvenkoApplication::putDraggedCardBack() {
    model::KartenStapel* hand = partie ? partie->getStapel(view::PartieView::kHand) : nullptr;
    model::Karte* k = draggedCard ? draggedCard->getKarte() : nullptr;
    // a card that left the hand meanwhile (a discard gone into the Skat) stays where it is
    if (!hand || !k || k->stapel != hand)
        return;
    // Taken out first, because the stored position counts in a hand without this card. From A B C
    // D with B held (position 1), removing gives A C D, and inserting at 1 gives A B C D again,
    // wherever the drag had put B meanwhile. A position beyond the end appends.
    hand->removeKarte(k);
    if (dragStartIndex < 0 || dragStartIndex >= hand->size())
        hand->addKarte(k);
    else
        hand->insertKarte(dragStartIndex, k);
}

void LurvenkoApplication::tableMove(const TovPoint& p) {
    pointerPosition = p;
    // Cards in the Skat can be clicked but not dragged, so they stay where they are during a move.
    if (!draggedCard || stapelOf(draggedCard) != view::PartieView::kHand)
        return;
    const bool land = isLandscape();
    // Placed by the way covered since the press, not at the pointer itself, so the card does not
    // jump and stays held at the point where it was gripped.
    draggedCard->setPositionNow(land, cardStartPoint + (p - pressPoint));
    // A small tremble is still a click. The limit is 0.02 of the screen: a move of 0.015 in one
    // direction stays below it, 0.015 in both gives about 0.021 and counts as a drag. Once set, it
    // stays set until the next press, even if the card comes back.
    if (std::hypot(p.x - pressPoint.x, p.y - pressPoint.y) > 0.02)
        dragMoved = true;
    playZoneHighlight = skatZoneHighlight = false;
    model::KartenStapel* hand = partie->getStapel(view::PartieView::kHand);
    view::KartenStapelView* sv = partieView->getStapelView(view::PartieView::kHand);
    if (!hand || !sv)
        return;
    const TovRect playZones[2] = {trickRegion, trickRegionHori};
    const TovRect skatZones[2] = {skatRegion, skatRegionHori};
    bool reordered = false;
    // The two targets exclude each other: the trick can be reached while no game choice is open,
    // the Skat while it is. Over a target the card goes back to its old place in the hand, so
    // merely passing by does not change the order.
    if (inZone(playZones, p) && !gameChoiceOpen) {
        putDraggedCardBack();
        playZoneHighlight = true;
    } else if (inZone(skatZones, p) && gameChoiceOpen) {
        putDraggedCardBack();
        skatZoneHighlight = true;
    } else if (p.y > playZones[land ? 1 : 0].bottom) {
        view::KarteView* left = nullptr;
        view::KarteView* right = nullptr;
        // Below the trick region the pointer is over the hand, and the card moves between the
        // neighbours found there. With none on either side the hand stays as it is.
        sv->findNeighbours(p, land, draggedCard, left, right);
        if (!left && !right)
            return;
        model::Karte* k = draggedCard->getKarte();
        // Removed before the neighbour's position is looked up, as the removal can shift it. From
        // A B C D with A held between C and D: the rest is B C D, D stands at 2, and inserting
        // there gives B C A D.
        hand->removeKarte(k);
        if (left && right)
            hand->insertKarte(std::max(0, indexIn(*hand, right->getKarte())), k);
        else if (left)
            hand->addKarte(k);
        else
            hand->insertKarte(0, k);
        reordered = true;
    } else {
        // Neither over a target nor over the hand: the order from before the drag is restored, so
        // a release here leaves the sorting untouched.
        putDraggedCardBack();
    }
    // The views take over the order of the model first and are laid out afterwards; the other way
    // round they would move to the places of the old order.
    sv->syncKarten();
    sv->layoutKarten(draggedCard, true);
    if (reordered)
        sv->layoutKarten(nullptr, false);
}

// Decides by where the card lies now, where it was picked up and whether the game choice is open:
// choose a discard, take the Skat or give it back, or play to the trick. Whatever happens, the
// hand is laid out again and the hold is released at the end.
void LurvenkoApplication::tableRelease(const TovPoint& p) {
    pointerHeld = false;
    view::KarteView* v = draggedCard;
    model::Karte* k = v ? v->getKarte() : nullptr;
    if (v && k && partie) {
        const TovRect playZones[2] = {trickRegion, trickRegionHori};
        const TovRect skatZones[2] = {skatRegion, skatRegionHori};
        model::HumanPlayer* human = humanPlayer();
        bool skatClick = false;
        if (stapelOf(v) == view::PartieView::kHand && inZone(skatZones, p) && gameChoiceOpen) {
            // A card already chosen as a discard is neither taken a second time nor shaken when it
            // is dropped there again.
            const bool chosen = human && (k == human->drueckKarte1 || k == human->drueckKarte2);
            // The first free of the two places is filled and the other one kept. A third card, or
            // a card offered before the Skat has been taken, is refused with a shake.
            if (human && human->skatGenommen && !chosen && !(human->drueckKarte1 && human->drueckKarte2)) {
                if (!human->drueckKarte1)
                    human->setDrueckKarten(k, human->drueckKarte2);
                else
                    human->setDrueckKarten(human->drueckKarte1, k);
            } else if (!chosen) {
                v->startShake();
            }
            refreshSpielwahl();
        }
        // a discard that went into the Skat while held only ends its drag
        if (stapelOf(v) == view::PartieView::kSkat && dragStartStapel == view::PartieView::kSkat && gameChoiceOpen) {
            skatClick = true;
            // The first click on the Skat asks for it, which also decides against a Hand game. A
            // click after it was taken brings what lies there back into the hand and clears both
            // choices together with their laid marks, so that the user can choose his discards
            // afresh.
            if (human) {
                if (!human->skatGenommen) {
                    human->skatNehmen = true;
                    human->skatEntschieden = true;
                } else {
                    partie->moveAllKarten(&partie->getSkat(), &human->hand);
                    human->drueckKarte1 = human->drueckKarte2 = nullptr;
                    human->drueckKarte1Gelegt = human->drueckKarte2Gelegt = false;
                }
            }
            refreshSpielwahl();
        }
        if (!skatClick && stapelOf(v) == view::PartieView::kHand && !gameChoiceOpen) {
            // Looks for a card below the pointer while leaving out the held one, which would
            // otherwise always be found itself.
            view::KarteView* under = partieView->findKarteViewAt(p, v);
            model::Player* owner = partie->findHandOwner(k->stapel);
            model::SkatSpiel* spiel = partie->getSpiel();
            // A plain click plays from anywhere in the hand. After a real drag the card has to be
            // let go over a card of the trick or inside the trick region; elsewhere the drag was
            // just a sorting of the hand.
            const bool offered = !dragMoved || stapelOf(under) == view::PartieView::kStich || inZone(playZones, p);
            // The card's owner has to be both on turn and the human at seat 0, during the trick
            // play. A click out of turn does nothing at all, while a card the rules forbid shakes.
            if (offered && spiel && owner && spiel->aktuellerSpieler == owner && owner == human &&
                spiel->getStateIndex() == model::SkatSpielStateMachine::Stechen) {
                if (human->isKarteErlaubt(k))
                    human->selectKarte(k);
                else
                    v->startShake();
            }
        }
        if (k->stapel)
            if (model::Player* owner = partie->findHandOwner(k->stapel)) {
                // Compares the place with that at the press, -1 standing for the last one. A card
                // moved from 4 to 6 switches automatic sorting off, so the order made by hand
                // survives the next refresh; a card that ends where it began leaves it on.
                const int now = indexIn(*k->stapel, k);
                const bool same = dragStartIndex == -1 ? now == k->stapel->size() - 1 : now == dragStartIndex;
                if (!same && k->stapel == &owner->hand)
                    owner->autoSortieren = false;
            }
    }
    // Runs on each release, even when no card was held, and so brings a card dropped in some odd
    // place back into the row.
    if (view::KartenStapelView* sv = partieView->getStapelView(view::PartieView::kHand)) {
        sv->syncKarten();
        sv->layoutKarten(nullptr, true);
    }
    draggedCard = nullptr;
    playZoneHighlight = skatZoneHighlight = false;
    pointerPosition = TovPoint(-1.0, -1.0);
}

// --- the frame at the table ---

// A full trick is collected after a short pause, and the user on turn holds a card to
// play; anything else that lasts means the deal hangs, and the log must say so. The
// evaluation waits for the user as long as he likes: no time counts while it is shown.
void LurvenkoApplication::watchTrickPlay(double dt) {
    model::SkatSpiel* spiel = partie ? partie->getSpiel() : nullptr;
    model::HumanPlayer* human = humanPlayer();
    const bool trickPlay =
        spiel && !evaluationOpen && spiel->getStateIndex() == model::SkatSpielStateMachine::Stechen;
    // Three cards in the trick are a full one. The second case needs fewer than three, so the two
    // never hold together, and the log can tell them apart by this flag alone.
    const bool fullTrick = trickPlay && partie->getStich().size() >= 3;
    const bool emptyHanded = trickPlay && human && spiel->aktuellerSpieler == human && human->hand.empty() &&
                             partie->getStich().size() < 3;
    // Both time and mark start afresh as soon as the table moves on. Short pauses therefore never
    // add up, and a later stall in the same match is logged again.
    if (!fullTrick && !emptyHanded) {
        stuckTrickSeconds = 0.0;
        stuckTrickLogged = false;
        return;
    }
    stuckTrickSeconds += dt;
    if (stuckTrickLogged || stuckTrickSeconds < kStuckTrickSeconds)
        return;
    stuckTrickLogged = true;
    // Written once per stall, when the time first passes the limit. The deal is counted from 1,
    // like in the menu bar; a seat of -1 means that nobody is on turn, and a hand of -1 that no
    // human sits at seat 0.
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION,
                "deal %u: trick %zu stays %s for %.0f s (trick holds %d cards, seat %d on turn, user holds %d)",
                partie->anzSpieleGespielt + 1, spiel->getStiche().size(), fullTrick ? "uncollected" : "without a card",
                stuckTrickSeconds, partie->getStich().size(),
                spiel->aktuellerSpieler ? spiel->aktuellerSpieler->getSitz() : -1, human ? human->hand.size() : -1);
}

// The model moves first and the view follows, so that the watchers after them judge the state of
// this very step. The order of the rest matters little, except that bubbles cut short here must be
// dealt with before the countdown.
void LurvenkoApplication::updateMatch(double dt) {
    if (partie)
        partie->update(dt);
    if (partieView)
        partieView->update(dt);
    watchTrickPlay(dt);
    watchGameChoiceSettling();
    // The user plays a card now: what was announced before gives the table and the hand
    // back (a big bubble lies over the middle of the table or over the user's cards).
    const model::SkatSpiel* spiel = partie ? partie->getSpiel() : nullptr;
    if (spiel && spiel->getStateIndex() == model::SkatSpielStateMachine::Stechen && spiel->aktuellerSpieler &&
        spiel->aktuellerSpieler == humanPlayer())
        for (int seat = 0; seat < 3; ++seat)
            if (bigBubbleTimer[size_t(seat)] >= 0.0) {
                // Made negative so that the countdown below does not close the same bubble a
                // second time.
                bigBubbleTimer[size_t(seat)] = -1.0;
                closeSpeechBubble(seat, true);
            }
    for (int seat = 0; seat < 3; ++seat) {
        for (bool big : {false, true}) {
            double& timer = big ? bigBubbleTimer[size_t(seat)] : smallBubbleTimer[size_t(seat)];
            // Works like an alarm that rings once: at 0.01 left and a step of 0.016 the timer
            // falls to -0.006, the bubble closes, and from then on the negative value is skipped.
            if (timer >= 0.0) {
                timer -= dt;
                if (timer < 0.0)
                    closeSpeechBubble(seat, big);
            }
        }
    }
    if (spritzePollTimer > 0.0) {
        spritzePollTimer -= dt;
        // a wait that ends exactly on zero asks too: the timer is not looked at again
        if (spritzePollTimer <= 0.0) {
            model::SkatSpiel* spiel = partie ? partie->getSpiel() : nullptr;
            model::Player* declarer = spiel ? spiel->getAlleinspieler() : nullptr;
            // Asks for the type of seat 0 directly and not through humanPlayer, so the computer
            // players also get their turn while the user's seat plays automatically.
            if (dynamic_cast<model::HumanPlayer*>(partie ? partie->getPlayer(0) : nullptr) && declarer) {
                // With the user as declarer the two defenders are asked one after the other, the
                // second just when the first declines. With the user as defender the declarer
                // alone is asked, not the user's partner.
                if (declarer == partie->getPlayer(0)) {
                    model::Player* first = spiel->getGegenspieler(0);
                    if (!(first && first->wantsSpritze()))
                        if (model::Player* second = spiel->getGegenspieler(1))
                            second->wantsSpritze();
                } else {
                    declarer->wantsSpritze();
                }
            }
            spritzePollTimer = -1.0;
            refreshSpritzeButton();
        }
    }
    // The test for the beginning of the name matches "inside" as well as "inside_hori". Without it
    // the blend would be asked for anew at each update for as long as the finished match stays on
    // the table.
    if (partie && int(partie->runde) >= partie->maxRunden)
        if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_PARTY_FINISHED"))
            if (w->getDesignName().rfind("inside", 0) != 0)
                w->blendToDesign(designFor("inside"));
    if (model::SkatSpiel* spiel = partie ? partie->getSpiel() : nullptr) {
        if (TovWindow* w = menuManager->findWindow("LABEL_INGAME_SCREEN_CENTER_MESSAGE0"))
            w->setDesign(designFor(spiel->ramsch ? "normal" : "hidden"));
        if (TovWindow* w = menuManager->findWindow("LABEL_INGAME_SCREEN_CENTER_MESSAGE1"))
            w->setDesign(designFor(spiel->bock ? "normal" : "hidden"));
    }
}

// Sorts the stacks into those drawn with the still part and those drawn afterwards. It has to run
// before renderTable, which draws the list made here. The aim is to keep as many resting stacks as
// possible in the still part without changing what covers what.
void LurvenkoApplication::chooseStillStapel(TovRenderContext& ctx, const TovRect& screen, bool cardsBelowWindows) {
    partieView->landscape = ctx.landscape;
    stillStapel.clear();
    const std::vector<int>& lower = partieView->drawLayers[0];
    const std::vector<int>& upper = partieView->drawLayers[1];
    if (!settings.reuseStillLayers) {
        // each layer in its place: the lower one with the still part, the upper one above the windows
        stillStapel = lower;
        return;
    }
    // A stack is drawn with the still part when it rests and nothing drawn before it but
    // after the still part reaches its cards this frame; the rest follows in its order.
    const int held = draggedCard ? stapelOf(draggedCard) : -1;
    // Takes the place of the sprite renderer in a copy of the context: the usual drawing code
    // runs, but what arrives here is noted as areas. The measurement thus follows the real drawing
    // without a second set of formulas.
    skattisch::DrawnAreas drawn(screen.right, screen.bottom);
    TovRenderContext measure = ctx;
    measure.spriteRenderer = &drawn;
    // Cards measured layer by layer: their turned rectangles, not the bounds of a kept copy,
    // and no picture made for a draw that shows nothing.
    TovRenderContext measureCards = measure;
    measureCards.renderer = nullptr;
    // The areas of what is already known to be drawn after the still part. Say stacks 1, 2 and 3
    // are drawn in that order and 2 is moving: 2 goes in here. If 3 rests but touches 2, it has to
    // come later too, or 2 would suddenly lie on top of it. Stack 1 remains still.
    std::vector<skattisch::DrawnArea> later;
    auto place = [&](int nr) {
        drawn.forget();
        partieView->drawStapelNummer(measureCards, nr);
        // the held card's stack changes every frame
        if (nr != held && partieView->stapelResting(nr) && !skattisch::areasMeet(drawn.areas(), later))
            stillStapel.push_back(nr);
        else
            later.insert(later.end(), drawn.areas().begin(), drawn.areas().end());
    };
    for (int nr : lower)
        place(nr);
    // Windows and the Skat highlight are drawn between the lower and the upper stacks, so their
    // areas have to be added before the upper ones are judged. With cardsBelowWindows the windows
    // are left out, and a resting stack below one can still join the still part.
    drawn.forget();
    if (!cardsBelowWindows) {
        renderMenuLayer(measure, 1, screen);
        renderMenuLayer(measure, 2, screen);
    }
    renderSkatZone(measure, screen);
    later.insert(later.end(), drawn.areas().begin(), drawn.areas().end());
    for (int nr : upper)
        place(nr);
}

// Used for drawing as well as for measuring in chooseStillStapel, so both follow the same
// condition and the highlight is never drawn where it was not measured.
void LurvenkoApplication::renderSkatZone(TovRenderContext& ctx, const TovRect& screen) {
    if (gameChoiceOpen && skatZoneHighlight)
        fillZone(ctx, screen, ctx.landscape ? skatRegionHori : skatRegion);
}

// The zone comes in fractions of the screen and is cut to whole pixels: a left edge of 0.3335 on a
// screen 1000 wide lies at 333. Position and size are cut separately.
void LurvenkoApplication::fillZone(TovRenderContext& ctx, const TovRect& screen, const TovRect& z) {
    ctx.spriteRenderer->fillRect(float(int(z.left * screen.right)), float(int(z.top * screen.bottom)),
                                 float(int((z.right - z.left) * screen.right)),
                                 float(int((z.bottom - z.top) * screen.bottom)), 255, 255, 255, 50);
}

// Draws one of three parts per call, so that the caller can put windows between them. It relies on
// chooseStillStapel having sorted the stacks for this frame; a stack drawn with the still part is
// left out of the two moving ones.
void LurvenkoApplication::renderTable(TovRenderContext& ctx, const TovRect& screen, TablePart part) {
    partieView->landscape = ctx.landscape;
    auto drawMoving = [&](const std::vector<int>& layer) {
        for (int nr : layer)
            if (!stapelDrawnStill(nr))
                partieView->drawStapelNummer(ctx, nr);
    };
    switch (part) {
    case TablePart::Still:
        // Comes before the stacks, so the cards of the trick lie on top of the highlight.
        if (playZoneHighlight && !gameChoiceOpen)
            fillZone(ctx, screen, ctx.landscape ? trickRegionHori : trickRegion);
        for (int nr : stillStapel)
            partieView->drawStapelNummer(ctx, nr);
        break;
    case TablePart::LowerMoving:
        drawMoving(partieView->drawLayers[0]);
        break;
    case TablePart::Upper:
        renderSkatZone(ctx, screen);
        drawMoving(partieView->drawLayers[1]);
        // the dragged card above everything of the table
        if (draggedCard)
            draggedCard->draw(ctx);
        break;
    }
}

void LurvenkoApplication::leaveMatch() {
    if (menuIngame)
        menuIngame->hideWindow();
    // Has to run while the table still exists: the cards of the last-trick window go back to their
    // stacks here, and the view's arrangements are undone. After endIngame there would be nothing
    // left to put back.
    resetIngamePanels();
    endIngame();
    switchToMenu("MENU_MAIN");
}

void LurvenkoApplication::newMatch(bool sameDeals) {
    if (menuIngame)
        menuIngame->hideWindow();
    if (partie) {
        // Copied before endIngame, which deletes the match that holds them. They are handed to the
        // new match after startIngame has built it, and before the markers are refreshed.
        const std::vector<model::KartenMischung> deals = partie->copyKartenMischungen();
        endIngame();
        startIngame(nullptr);
        if (sameDeals)
            partie->setKartenMischungen(deals);
        refreshIngameMarkers();
    }
    // After a fresh start both flags are false, cleared by resetIngamePanels, so this lifts the
    // pause that startIngame had set. Without a match the flags keep their values and the pause
    // follows them.
    gamePaused = lastTrickOpen || scoreTableOpen;
}

void LurvenkoApplication::saveMatch(bool overwrite) {
    if (!partie)
        return;
    // A match can be stored just while the evaluation is shown, thus between two deals; at other
    // times the user gets a hint and nothing is written.
    if (!evaluationOpen) {
        showHint("TEXT_CANNOT_SAVE_WHILE_NOT_AUSWERTUNG", menuIngame, true);
        return;
    }
    profile::SkatProfilDaten* profil = currentProfil();
    if (!profil)
        return;
    // An existing saved match is not replaced right away: the question comes up and the method
    // ends. Its YES button calls again with overwrite set, which passes over this block.
    if (profil->spielstand && !overwrite) {
        if (menuIngame && menuIngame->hasWindow("WND_OVERLAY_SAVE_OVERRIDE")) {
            menuIngame->hideWindow();
            menuIngame->blendInWindow("WND_OVERLAY_SAVE_OVERRIDE");
            return;
        }
    }
    profil->storeSpielstand(*partie);
    // success only when the profiles were written; a failure shows its own hint
    if (saveProfiles(menuIngame))
        showHint("TEXT_SAVE_SUCESS", menuIngame, true);
}

// The handlers look up the match and the player when they are clicked, not when they are
// registered. They therefore work for whichever match is running and have to cope with there being
// none.
void LurvenkoApplication::registerIngameButtons() {
    for (const char* name : {"BUTTON_INGAME_PAUSE_BUTTON2", "BUTTON_INGAME_AUSWERTUNG_SAVE"})
        registerButton(name, [this](TovButton&) { saveMatch(false); });
    registerButton("BUTTON_SAVE_OVERRIDE_YES", [this](TovButton&) {
        if (menuIngame)
            menuIngame->hideWindow();
        // The question had replaced the pause overlay. It is brought back if the save was begun
        // from there; a save from the evaluation is not paused and returns to the table.
        if (gamePaused && menuIngame && menuIngame->hasWindow("WND_OVERLAY_INGAME_PAUSE"))
            menuIngame->blendInWindow("WND_OVERLAY_INGAME_PAUSE");
        saveMatch(true);
    });
    registerButton("BUTTON_SAVE_OVERRIDE_NO", [this](TovButton&) {
        if (menuIngame)
            menuIngame->hideWindow();
        if (gamePaused && menuIngame && menuIngame->hasWindow("WND_OVERLAY_INGAME_PAUSE"))
            menuIngame->blendInWindow("WND_OVERLAY_INGAME_PAUSE");
    });
    // Both buttons share one handler, and the name of the one clicked makes the answer: YES is
    // true, NO false.
    for (const char* name : {"BUTTON_INGAME_REIZENFRAGE_YES", "BUTTON_INGAME_REIZENFRAGE_NO"})
        registerButton(name, [this](TovButton& b) { answerBidQuestion(b.getName() == "BUTTON_INGAME_REIZENFRAGE_YES"); });
    // the toggle has already changed its state when the click arrives
    registerButton("BUTTON_INGAME_SPIELWAHL_HAND", [this](TovButton& b) {
        if (model::HumanPlayer* h = humanPlayer()) {
            // Once the Skat is touched the level stays locked. The refresh follows all the same,
            // because the toggle has already flipped itself and has to be set back to what really
            // holds.
            if (!(h->skatNehmen || h->skatGenommen))
                h->stufe = b.checked ? model::StufeHand : model::StufeNormal;
            refreshSpielwahl();
        }
    });
    registerButton("BUTTON_INGAME_SPIELWAHL_SCHNEIDER", [this](TovButton& b) {
        if (model::HumanPlayer* h = humanPlayer()) {
            // Ticking goes to this level, unticking to the one just below it, here Hand; for
            // SCHWARZ it is Schneider. The lower toggles therefore stay ticked.
            if (!(h->skatNehmen || h->skatGenommen))
                h->stufe = b.checked ? model::StufeSchneider : model::StufeHand;
            refreshSpielwahl();
        }
    });
    registerButton("BUTTON_INGAME_SPIELWAHL_SCHWARZ", [this](TovButton& b) {
        if (model::HumanPlayer* h = humanPlayer()) {
            if (!(h->skatNehmen || h->skatGenommen))
                h->stufe = b.checked ? model::StufeSchwarz : model::StufeSchneider;
            refreshSpielwahl();
        }
    });
    registerButton("BUTTON_INGAME_SPIELWAHL_OUVERT", [this](TovButton& b) {
        model::HumanPlayer* h = humanPlayer();
        if (!h || !gameChoiceOpen)
            return;
        // Ouvert is kept in two ways: as the highest level in a Hand game and as a flag once the
        // Skat is taken. For Null the refresh mixes them: ticking sets StufeOuvert, which
        // normalisiereSpielwahl turns into Hand plus the flag. Unticking sets StufeSchwarz and
        // clears the flag, and the correction brings that back to plain Hand.
        if (b.checked) {
            if (h->stufe >= model::StufeHand) {
                h->stufe = model::StufeOuvert;
                h->ouvert = false;
            } else {
                h->ouvert = true;
            }
        } else {
            if (h->stufe >= model::StufeHand)
                h->stufe = model::StufeSchwarz;
            h->ouvert = false;
        }
        refreshSpielwahl();
    });
    for (const char* name : {"BUTTON_INGAME_SPIELWAHL_LEFT", "BUTTON_INGAME_SPIELWAHL_RIGHT"})
        registerButton(name, [this](TovButton& b) {
            model::HumanPlayer* h = humanPlayer();
            if (!h)
                return;
            // The limits also catch values outside the real games. From anything above
            // SpielartNull, LEFT lands on SpielartNull; from anything below 0, RIGHT lands on 0.
            // Within the range both go one step, and at the ends they stop without wrapping round.
            if (b.getName() == "BUTTON_INGAME_SPIELWAHL_LEFT" && h->spielart > 0)
                h->spielart = std::min(h->spielart, int(model::SpielartNull) + 1) - 1;
            else if (b.getName() == "BUTTON_INGAME_SPIELWAHL_RIGHT" && h->spielart < model::SpielartNull)
                h->spielart = std::max(h->spielart, -1) + 1;
            refreshSpielwahl();
        });
    registerButton("BUTTON_INGAME_SPIELWAHL_START", [this](TovButton&) { startSpielwahl(); });
    registerButton("BUTTON_INGAME_AUSWERTUNG_CLOSE", [this](TovButton&) { closeEvaluation(); });

    registerButton("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN", [this](TovButton&) {
        if (TovWindow* w = menuManager->findWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN"))
            w->setDesign(designFor("hidden"));
        if (TovWindow* w = menuManager->findWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_CLOSE"))
            w->setDesign(designFor("normal"));
        if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_PLAYER0_BUTTONBAR"))
            w->blendToDesign(designFor("shifted"));
        // Set before the two refreshes, which show their buttons as usable just while the bar is
        // open.
        buttonBarOpen = true;
        refreshLetzterStichButton();
        refreshSpritzeButton();
    });
    registerButton("BUTTON_INGAME_PLAYER0_BUTTONBAR_CLOSE", [this](TovButton&) {
        if (TovWindow* w = menuManager->findWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN"))
            w->setDesign(designFor("normal"));
        if (TovWindow* w = menuManager->findWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_CLOSE"))
            w->setDesign(designFor("hidden"));
        if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_PLAYER0_BUTTONBAR"))
            w->blendToDesign(designFor("nonshifted"));
        buttonBarOpen = false;
    });
    registerButton("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON0", [this](TovButton&) {
        model::Player* p = partie ? partie->getPlayer(0) : nullptr;
        // The bar can still be clicked while it blends away, so the flag is checked here and not
        // just the look of the button.
        if (!buttonBarOpen || !inGame || !p)
            return;
        p->autoSortieren = true;
        if (model::SkatSpiel* spiel = partie->getSpiel()) {
            // While the deal has no game yet, the hand is sorted for the one the user has in mind;
            // after the announcement the game of the deal counts, even if another player made it.
            p->hand.sortForSpielart(spiel->spielart == model::SpielartKeine ? p->spielart : spiel->spielart);
            if (partieView)
                if (view::KartenStapelView* sv = partieView->getStapelView(view::PartieView::kHand)) {
                    sv->syncKarten();
                    sv->layoutKarten(nullptr, true);
                }
        }
    });
    registerButton("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON2", [this](TovButton&) {
        if (buttonBarOpen && !lastTrickOpen && !scoreTableOpen && !evaluationOpen)
            announceSpritze();
    });
    registerButton("BUTTON_INGAME_MENUBAR_HELP", [this](TovButton&) {
        helpFromGame = true;
        switchToMenu("MENU_HELP");
    });
    // The pause overlay comes with the shared in-game windows; without it the menu
    // button leaves the match.
    registerButton("BUTTON_INGAME_MENUBAR_MENU", [this](TovButton&) {
        if (menuIngame && menuIngame->hasWindow("WND_OVERLAY_INGAME_PAUSE")) {
            menuIngame->blendInWindow("WND_OVERLAY_INGAME_PAUSE");
            gamePaused = true;
        } else {
            leaveMatch();
        }
    });
    for (const char* name : {"BUTTON_INGAME_PAUSE_BUTTON6", "BUTTON_INGAME_PARTY_FINISHED_MAINMENU"})
        registerButton(name, [this](TovButton& b) {
            // With the score table open the button of the finished match does nothing; the one of
            // the pause overlay leaves the match regardless.
            if (b.getName() == "BUTTON_INGAME_PARTY_FINISHED_MAINMENU" && scoreTableOpen)
                return;
            leaveMatch();
        });
    for (const char* name :
         {"BUTTON_INGAME_RESTART_BUTTON1", "BUTTON_INGAME_PARTY_FINISHED_REPEAT", "BUTTON_INGAME_PARTY_FINISHED_NEW"})
        registerButton(name, [this](TovButton& b) {
            if (scoreTableOpen)
                return;
            // Restart and repeat deal the same cards again, so the match can be compared with the
            // last one; NEW alone gets fresh deals.
            newMatch(b.getName() != "BUTTON_INGAME_PARTY_FINISHED_NEW");
        });
}
