// The in-game screens at run time: installing, starting and ending a match,
// markers and speech bubbles, the button bars, the questions and their answers.

#include "ingame/IngameScreens.h"
#include "ingame/KartenTisch.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/TutorialManager.h"
#include "model/GameEvent.h"
#include "model/SpielerBasis.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "model/HumanPlayer.h"
#include "model/Partie.h"
#include "model/Spiel.h"
#include "model/SpielAuswertung.h"
#include "model/SpielState.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"

#include <SDL_log.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>

using namespace TovEngine;

namespace ingame {

namespace {
std::unordered_map<const QuendalDoppelkopfNeuApplication*, IngameScreens*>& registry() {
    static std::unordered_map<const QuendalDoppelkopfNeuApplication*, IngameScreens*> r;
    return r;
}

profile::ProfilDaten* currentProfil() {
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    return pm ? pm->current : nullptr;
}

int seatOf(model::Partie* partie, const model::Player* p) {
    if (!partie || !p)
        return -1;
    for (int s = 0; s < 4; ++s)
        if (partie->getPlayer(s) == p)
            return s;
    return -1;
}
} // namespace

IngameScreens::IngameScreens(QuendalDoppelkopfNeuApplication& a) : app(a) { registry()[&app] = this; }

view::IngameSetup& IngameScreens::setup() {
    // Made once the card pictures are loaded (after the screens were installed).
    if (!ingameSetup || (setupTexturSet != app.kartenTexturSet && !ingameSetup->getPartie())) {
        ingameSetup = std::make_unique<view::IngameSetup>(*this, app.getMenuManager(), app.kartenTexturSet,
                                                          app.getSoundManager(), app.getLocalization());
        setupTexturSet = app.kartenTexturSet;
    }
    return *ingameSetup;
}

IngameScreens::~IngameScreens() {
    registry().erase(&app);
    // The application's exit deletes a running match itself; the set-up must not again.
    if (ingameSetup && ingameSetup->getPartie() && app.partie != ingameSetup->getPartie())
        (void)ingameSetup.release();
}

IngameScreens* IngameScreens::of(const QuendalDoppelkopfNeuApplication& a) {
    auto it = registry().find(&a);
    return it == registry().end() ? nullptr : it->second;
}

IngameScreens& IngameScreens::install(QuendalDoppelkopfNeuApplication& a) {
    if (IngameScreens* s = of(a))
        return *s;
    // The hooks keep the object alive exactly as long as the application.
    auto owner = std::make_shared<IngameScreens>(a);
    IngameScreens& s = *owner;
    s.fillHooks();
    s.registerButtons();
    a.hooks.builders["buildIngameMenu"] = [owner] { owner->buildIngameMenu(); };
    return s;
}

void IngameScreens::registerInstaller() {
    auto& installer = QuendalDoppelkopfNeuApplication::screenInstaller();
    auto previous = installer;
    installer = [previous](QuendalDoppelkopfNeuApplication& a) {
        if (previous)
            previous(a);
        install(a);
    };
}

void IngameScreens::fillHooks() {
    ScreenHooks& h = app.hooks;
    h.builders["buildJaNeinQuestionWindow"] = [this] { buildJaNeinQuestionWindow(); };
    h.builders["build123QuestionWindow"] = [this] { build123QuestionWindow(); };
    h.builders["buildSpielwahlWindow"] = [this] { buildSpielwahlWindow(); };
    h.builders["buildAuswertungWindow"] = [this] { buildAuswertungWindow(); };
    h.builders["buildPartyFinishedWindow"] = [this] { buildPartyFinishedWindow(); };
    h.startIngame = [this](const profile::Spielstand* saved, bool fresh) { startPartie(saved, fresh); };
    h.endMatch = [this] { endPartie(); };
    h.refreshIngameMarkers = [this] {
        if (app.partie)
            setup().refreshIngameMarkers();
    };
    h.refreshSpielartPanel = [this] { refreshSpielartPanel(); };
    h.fillAuswertungTexts = [this] { fillAuswertungTexts(); };
    h.closeSpeechBubble = [this](int seat, bool big) { closeSpeechBubble(seat, big); };
    h.refitSpeechBubbles = [this] { refitOpenBubbles(); };
    h.refreshPlayerPanels = [this] { refreshPlayerPanels(); };
    h.resetIngameOverlays = [this] { resetOverlays(); };
    auto previousTexts = h.refreshIngameTexts;
    h.refreshIngameTexts = [this, previousTexts] {
        if (previousTexts)
            previousTexts();
        refreshMenubarText();
        refreshAnnouncementButtons();
        fillAuswertungTexts();
        if (app.partie)
            setup().showPlayerNames();
    };
}

// --- small helpers ---------------------------------------------------------------------

TovMenuManager* IngameScreens::menus() const { return app.getMenuManager(); }

TovWindow* IngameScreens::find(const std::string& name) const {
    return menus() ? menus()->findWindow(name) : nullptr;
}

TovLabel* IngameScreens::label(const std::string& name) const { return dynamic_cast<TovLabel*>(find(name)); }

bool IngameScreens::landscape() const { return menus() && menus()->isLandscape(); }

std::string IngameScreens::hori(const std::string& design) const {
    return landscape() ? design + "_hori" : design;
}

void IngameScreens::setNow(const std::string& window, const std::string& design) {
    if (TovWindow* w = find(window))
        w->setDesign(design);
}

void IngameScreens::change(const std::string& window, const std::string& design) {
    if (TovWindow* w = find(window))
        w->changeDesign(animate(), hori(design));
}

void IngameScreens::setText(const std::string& name, const std::string& t) {
    if (TovLabel* l = label(name)) {
        l->setUseLiteralText(true);
        l->setText(t);
    }
}

std::string IngameScreens::text(const std::string& key) const {
    return app.getLocalization() ? app.getLocalization()->getText(key) : key;
}

bool IngameScreens::animate() const {
    profile::ProfilDaten* p = currentProfil();
    return p && p->allgemeineOptionen.animateMenus;
}

bool IngameScreens::showProfilBilder() const {
    profile::ProfilDaten* p = currentProfil();
    return p && p->spielerOptionen.showProfilBilder;
}

std::string IngameScreens::kartenStil() const {
    profile::ProfilDaten* p = currentProfil();
    const int set = p ? p->kartenOptionen.KartenSetIndex : 5;
    const std::string deck = (set >= 0 && set <= 3) || (set >= 9 && set <= 11) ? "_deu" : "_frz";
    // the face letters on the symbols follow the language, the suits the cards
    const bool english = app.getLocalization() && app.getLocalization()->getLanguage() == 1;
    return english ? deck + "_eng" : deck;
}

void IngameScreens::refreshBars() {
    refreshLastTrickButtons();
    refreshAnnouncementButtons();
}

void IngameScreens::tutorial(const std::string& sequence) {
    if (app.tutorialManager)
        app.tutorialManager->startTutorial(sequence);
}

model::HumanPlayer* IngameScreens::human() const {
    model::Player* p = app.partie ? app.partie->getPlayer(0) : nullptr;
    return p && p->isHuman() ? dynamic_cast<model::HumanPlayer*>(p) : nullptr;
}

// --- match --------------------------------------------------------------------------

void IngameScreens::startPartie(const profile::Spielstand* saved, bool restart) {
    app.grabbedKarteView = nullptr;
    app.redealCountdown = -1.0;
    // The views of the old match go before the set-up replaces it.
    app.partieView = nullptr;
    app.partie = nullptr;
    setup().startPartie(saved, restart);
    app.partie = setup().getPartie();
    app.partieView = setup().getPartieView();
    app.inGame = true;
    app.paused = false;
    refreshMenubarText();
    refreshBars();
}

void IngameScreens::endPartie() {
    app.partieView = nullptr;
    app.partie = nullptr;
    app.grabbedKarteView = nullptr;
    app.inGame = false;
    resetOverlays();
    setup().endPartie();
}

// The one routine that takes every in-game panel, question and bubble off the table
// and clears their open and pending flags with them.
void IngameScreens::resetOverlays() {
    static const char* const kPanels[] = {
        "PANEL_INGAME_SPIELABFRAGE_JANEIN", "PANEL_INGAME_SPIELABFRAGE_123", "PANEL_INGAME_SPIELWAHL",
        "PANEL_INGAME_AUSWERTUNG",          "PANEL_INGAME_PUNKTETABELLE",    "PANEL_INGAME_CHAT",
        "PANEL_INGAME_LETZTERSTICH",        "PANEL_INGAME_PARTY_FINISHED"};
    for (const char* name : kPanels)
        setNow(name, hori("outside"));
    setNow("LABEL_INGAME_SCREEN_CENTER_MESSAGE0", hori("hidden"));
    for (int n = 0; n < 4; ++n) {
        closeSpeechBubble(n, true);
        closeSpeechBubble(n, false);
    }
    app.speechBubbleTimers = {{{-1.0, -1.0, -1.0, -1.0}, {-1.0, -1.0, -1.0, -1.0}}};
    const bool heldByPanel = app.letzterStichShown || app.punkteTabelleShown;
    app.spielwahlShown = app.auswertungShown = app.punkteTabelleShown = app.letzterStichShown = false;
    app.chatShown = false;
    app.pendingFrageJaNein = app.pendingFrage123 = 0;
    // A pause held only by a closed panel ends with it; the pause menu keeps its own.
    const TovMenu* menu = app.menuIngame;
    if (heldByPanel && !(menu && menu->getShownWindow()))
        app.paused = false;
    if (app.partieView)
        app.partieView->evaluationAvailable = false;
    if (app.hooks.onOverlaysReset)
        app.hooks.onOverlaysReset();
    refreshBars();
}

void IngameScreens::resortHumanHand() {
    setup().sortRequested = true;
    setup().resortHumanHand();
}

// --- menu bar -------------------------------------------------------------------------

std::string IngameScreens::menubarText() const {
    model::Partie* partie = app.partie;
    if (!partie)
        return std::string();
    const int games = partie->getSpieleGesamt() > 0 ? partie->getSpieleGesamt() : partie->getRunden() * 4;
    std::string caption = text("TEXT_GAME") + " " + std::to_string(partie->getSpieleGespielt() + 1) + "/" +
                          std::to_string(games);
    if (model::Spiel* spiel = partie->getSpiel()) {
        int offen = 0;
        for (int s = 0; s < 4; ++s)
            if (!partie->isPflichtSoloGespielt(s))
                ++offen;
        const int left = games - partie->getSpieleGespielt();
        if (spiel->getVertrag().vorgefuehrt || (offen > 0 && offen >= left))
            caption += "  ( " + text("TEXT_VORFUEHRUNG") + " ) ";
    }
    return caption;
}

void IngameScreens::refreshMenubarText() {
    if (!app.partie)
        return;
    if (TovLabel* l = label("LABEL_INGAME_MENUBAR")) {
        l->setUseLiteralText(true);
        l->setText(menubarText());
    }
}

// --- button bar -------------------------------------------------------------------------

void IngameScreens::refreshLastTrickButtons() {
    const bool ok = app.buttonBarOpen && app.pendingFrageJaNein == 0 && app.pendingFrage123 == 0 &&
                    !app.spielwahlShown && !app.punkteTabelleShown && !app.auswertungShown;
    setNow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1_WRAP", hori(ok ? "normal" : "disabled"));
}

void IngameScreens::refreshAnnouncementButtons() {
    model::Partie* partie = app.partie;
    if (!partie)
        return;
    model::Player* user = partie->getPlayer(0);
    model::Spiel* spiel = partie->getSpiel();
    const bool free = app.buttonBarOpen && !app.punkteTabelleShown && !app.auswertungShown &&
                      !app.letzterStichShown && app.pendingFrageJaNein == 0 && app.pendingFrage123 == 0;
    const bool english = app.getLocalization() && app.getLocalization()->getLanguage() == 1;
    for (int i = 2; i <= 7; ++i) {
        const std::string name = "BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON" + std::to_string(i);
        if (TovWindow* wrap = find(name + "_WRAP")) {
            wrap->setDesign(hori("disabled"));
            if (user && user->isHuman() && free && spiel && spiel->isGestartet()) {
                const bool allowed = i == 2 ? user->canAnsagen(2) : i == 3 ? user->canAnsagen(1) : user->canAbsagen(i - 3);
                if (allowed)
                    wrap->setDesign(hori("normal"));
            }
        }
        if (TovWindow* b = find(name)) {
            const std::string tex = "BUTTON_INGAME_PLAYER_BUTTONBAR_BUTTON" + std::to_string(i) + (english ? "_ENG" : "");
            for (const char* d : {"normal", "normal_hori", "pressed", "pressed_hori"})
                if (TovWindowDesign* design = b->findDesign(d))
                    layer(*design, tex);
            b->reapplyDesign(animate());
        }
    }
}

void IngameScreens::onPlayerAnnouncementsChanged(model::Player&) { refreshBars(); }

void IngameScreens::refreshLetzterStich() {
    if (app.hooks.refreshLetzterStich)
        app.hooks.refreshLetzterStich();
}

void IngameScreens::registerVoiceOver() { app.registerVoiceOver(); }

// --- markers and bubbles ---------------------------------------------------------------

void IngameScreens::showDealerMarker(model::Player* dealer) {
    if (menus())
        for (int n = 0; n < 4; ++n)
            for (const char* m : {"", "_MINI"})
                setNow("PANEL_INGAME_PLAYER" + std::to_string(n) + m + "_GEBER", hori("hidden"));
    if (!dealer)
        return;
    const int seat = seatOf(app.partie, dealer);
    if (seat >= 0)
        for (const char* m : {"", "_MINI"})
            setNow("PANEL_INGAME_PLAYER" + std::to_string(seat) + m + "_GEBER", hori("normal"));
    tutorial("TUTSEQ_INGAMEMENU5");
}

void IngameScreens::refreshSpielMarkers() {
    model::Partie* partie = app.partie;
    model::Spiel* spiel = partie ? partie->getSpiel() : nullptr;
    if (!spiel || !menus())
        return;
    for (int n = 0; n < 4; ++n)
        for (const char* m : {"", "_MINI"})
            setNow("PANEL_INGAME_PLAYER" + std::to_string(n) + m + "_SPIEL", "hidden");
    const std::string set = showProfilBilder() ? "" : "_MINI";
    const int active = seatOf(partie, spiel->getAktuellerSpieler());
    if (active >= 0)
        setNow("WND_INGAME_PLAYER" + std::to_string(active) + set, hori("active"));
    const int t = spiel->getSpielart();
    const int n = seatOf(partie, spiel->getVertrag().spieler);
    if (spiel->isGestartet() && n >= 0 && t != 0 && t != 1 && t != 3) {
        std::string design = "spielart" + std::to_string(t) + kartenStil();
        if (n != 0 && landscape())
            design += "_hori";
        for (const char* m : {"", "_MINI"})
            setNow("PANEL_INGAME_PLAYER" + std::to_string(n) + m + "_SPIEL", design);
    }
}

void IngameScreens::onSpielartFestgelegt() {
    if (menus()) {
        refreshSpielMarkers();
        refreshBars();
        refreshMenubarText();
    }
    if (app.partie && app.partie->getSpiel() && app.partie->getSpiel()->isGestartet())
        tutorial("TUTSEQ_INGAMEMENU4");
    if (model::HumanPlayer* h = human())
        if (h->sortOnPickup)
            resortHumanHand();
}

void IngameScreens::onParteienGeklaert() {
    if (menus()) {
        refreshSpielMarkers();
        refreshBars();
        refreshMenubarText();
    }
    if (model::HumanPlayer* h = human())
        if (h->sortOnPickup)
            resortHumanHand();
}

void IngameScreens::setActivePlayer(model::Player* player) {
    if (!menus())
        return;
    const std::string set = showProfilBilder() ? "" : "_MINI";
    for (int n = 0; n < 4; ++n)
        setNow("WND_INGAME_PLAYER" + std::to_string(n) + set, hori("manual_normal"));
    if (!player)
        return;
    const int seat = seatOf(app.partie, player);
    if (seat >= 0)
        setNow("WND_INGAME_PLAYER" + std::to_string(seat) + set, hori("active"));
    refreshBars();
    // How to play a card: when the user first has to play one, not after the fact.
    model::Spiel* spiel = app.partie ? app.partie->getSpiel() : nullptr;
    if (player == human() && spiel && spiel->getStateMachine() &&
        spiel->getStateMachine()->getCurrentIndex() == model::SpielStateMachine::Stechen)
        tutorial("TUTSEQ_INGAMEMENU8");
}

void IngameScreens::onGameEvent(const model::GameEvent* event) {
    auto* msg = dynamic_cast<const model::TextMessageGameEvent*>(event);
    if (!msg)
        return;
    const model::SpielerBasis* sender = msg->getSender();
    if (!sender || sender->getSeat() < 0 || sender->getSeat() > 3)
        return;
    openSpeechBubble(sender->getSeat(), msg->getText(), msg->isOffen(), msg->getAnzeigeDauer());
}

void IngameScreens::openSpeechBubble(int n, const std::string& t, bool small, double seconds) {
    if (n < 0 || n > 3)
        return;
    const std::string s = std::to_string(n);
    const std::string m = showProfilBilder() ? "" : "_MINI";
    if (!small)
        fitBigBubble(n, m, t);
    else if (n == 0)
        fitUsersSmallBubble(m);
    if (n == 0) {
        if (small)
            keepUsersBubbleClosedAtTail(find("WND_INGAME_PLAYER0" + m + "_SPEACHBUBBLE_SMALL"),
                                        smallBubbleOpened(0, !m.empty(), landscape()),
                                        smallBubbleClosed(0, !m.empty(), landscape()));
        else
            keepUsersBubbleClosedAtTail(find("FRAME_INGAME_PLAYER0" + m + "_SPEACHBUBBLE_BIG"),
                                        bigBubbleOpened(0, !m.empty(), landscape()),
                                        bigBubbleClosed(0, !m.empty(), landscape()));
    }
    change("WND_INGAME_PLAYER" + s + m + "_SPEACHBUBBLE_SMALL", small ? "opened" : "closed");
    change("FRAME_INGAME_PLAYER" + s + m + "_SPEACHBUBBLE_BIG", small ? "closed" : "opened");
    setText("LABEL_INGAME_PLAYER" + s + m + "_SPEACHBUBBLE_BIG", t);
    setText("LABEL_INGAME_PLAYER" + s + m + "_SPEACHBUBBLE_SMALL", t);
    if (n == 1 || n == 3)
        refitTopBubble();
    // the user's open bubble keeps clear of the one that opened
    if (n != 0) {
        refitUsersSmallBubble();
        refitBigBubble(0);
    }
    app.speechBubbleTimers[0][size_t(n)] = seconds;
    app.speechBubbleTimers[1][size_t(n)] = seconds * 1.5;
    app.speechBubbleUnshownTime[0][size_t(n)] = HUGE_VAL;
    app.speechBubbleUnshownTime[1][size_t(n)] = HUGE_VAL;
}

namespace {

// Lines the text takes when wrapped at word boundaries to the given width (window pixels).
int wrappedLines(TTF_Font* font, const std::string& text, double width) {
    int lines = 1;
    std::string line;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::string tried = line.empty() ? word : line + " " + word;
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, tried.c_str(), &w, &h) == 0 && w > width && !line.empty()) {
            ++lines;
            line = word;
        } else {
            line = tried;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace

namespace {

// The parts of `area` above, below, left and right of `q`, `air` away from it.
std::array<TovRect, 4> partsAround(const TovRect& area, const TovRect& q, float air) {
    return {TovRect(area.left, area.top, area.right, std::max(area.top, q.top - air)),
            TovRect(area.left, std::min(area.bottom, q.bottom + air), area.right, area.bottom),
            TovRect(area.left, area.top, std::max(area.left, q.left - air), area.bottom),
            TovRect(std::min(area.right, q.right + air), area.top, area.right, area.bottom)};
}

} // namespace

// Where a seat's big bubble may reach, in screen pixels. The four areas never meet, so
// open bubbles cannot cover each other whatever they say and in which order they open:
// the side seats keep to their half of the table between the top seat's band and the
// bottom seat's bubble; the top seat's bubble stays above the side seats' bubbles and the
// bottom seat's below them; none leaves the screen.
TovRect IngameScreens::bigBubbleArea(int seat, const std::string& mini, const TovPoint& line) const {
    const TovRect root(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight()));
    auto designed = [&](int n) {
        TovWindow* frame = find("FRAME_INGAME_PLAYER" + std::to_string(n) + mini + "_SPEACHBUBBLE_BIG");
        TovWindow* panel = frame ? frame->getParent() : nullptr;
        const TovRect p = panel ? panel->screenContentRect(root) : TovRect(0.f, 0.f, 0.f, 0.f);
        const TovRect f = bigBubbleOpened(n, !mini.empty(), landscape());
        return TovRect(p.left + f.left * p.width(), p.top + f.top * p.height(), p.left + f.right * p.width(),
                       p.top + f.bottom * p.height());
    };
    const float air = 0.01f * root.width();
    const float centre = 0.5f * root.width();
    const TovRect bottom = designed(0), left = designed(1), top = designed(2), right = designed(3);
    // The top seat's bubble yields only to side bubbles that are open.
    float sidesTop = root.bottom;
    for (int side : {1, 3})
        if (bigBubbleOpen(side, mini))
            sidesTop = std::min(sidesTop, side == 1 ? left.top : right.top);
    // The user's bubble stays above his hand, keeping room for a line at full size; the
    // side seats' bubbles end above it.
    const float userBottom = std::min({bottom.bottom, root.bottom, userHandTop() - air});
    const float userTop = std::min(bottom.top, userBottom - 0.5f * bottom.height());
    const float sidesBottom = userTop - air;
    TovRect area;
    switch (seat) {
    case 0:
        area = TovRect(std::max(air, bottom.left), userTop, root.right - air, userBottom);
        break;
    case 1:
        area = TovRect(std::max(air, left.left), left.top, std::min(left.right, centre - air), sidesBottom);
        break;
    case 2:
        area = TovRect(air, std::max(0.f, top.top), std::min(top.right, root.right - air),
                       std::min(top.bottom, sidesTop - air));
        break;
    case 3:
        area = TovRect(std::max(right.left, centre + air), right.top, std::min(right.right, root.right - air),
                       sidesBottom);
        break;
    default:
        return TovRect(0.f, 0.f, 0.f, 0.f);
    }
    // An open question keeps its place: the bubble takes the larger part of its area beside
    // or above (below) the panel that still holds the corner the bubble grows from.
    const TovRect designedRect = designed(seat);
    const TovRect f = bigBubbleOpened(seat, !mini.empty(), landscape());
    TovPoint corner(f.left >= 0.f ? designedRect.left : designedRect.right,
                    f.top >= 0.f ? designedRect.top : designedRect.bottom);
    for (const TovRect& q : openQuestionRects()) {
        if (!(area.left < q.right && q.left < area.right && area.top < q.bottom && q.top < area.bottom))
            continue;
        const std::array<TovRect, 4> parts = partsAround(area, q, air);
        TovRect best(area.left, area.top, area.left, area.top);
        for (const TovRect& part : parts) {
            const bool holdsCorner = corner.x >= part.left - 1.f && corner.x <= part.right + 1.f &&
                                     corner.y >= part.top - 1.f && corner.y <= part.bottom + 1.f;
            if (holdsCorner && part.width() * part.height() > best.width() * best.height())
                best = part;
        }
        area = best;
    }
    // The game chooser's controls and the game it shows stay free the same way, and for the
    // user's bubble the centre message and the others' open bubbles; of the parts that hold
    // the corner, one where a line of the text fits at full size comes first. A corner the
    // area has moved away from (the user's, above his hand) moves with it.
    corner.x = std::max(double(area.left), std::min(corner.x, double(area.right)));
    corner.y = std::max(double(area.top), std::min(corner.y, double(area.bottom)));
    std::vector<TovRect> controls = chooserControlRects();
    if (seat == 0)
        for (const std::vector<TovRect>& more : {centreMessageRects(), othersOpenBubbleRects(mini)})
            controls.insert(controls.end(), more.begin(), more.end());
    for (const TovRect& q : controls) {
        if (!(area.left < q.right && q.left < area.right && area.top < q.bottom && q.top < area.bottom))
            continue;
        const std::array<TovRect, 4> parts = partsAround(area, q, air);
        TovRect best(area.left, area.top, area.left, area.top);
        bool bestFits = false;
        // where what is kept free lies on the corner itself, the corner moves up or down
        // into the part it still stands beside
        for (bool besideOnly : {false, true}) {
            for (const TovRect& part : parts) {
                const bool beside = corner.x >= part.left - 1.f && corner.x <= part.right + 1.f;
                const bool holdsCorner =
                    beside && (besideOnly || (corner.y >= part.top - 1.f && corner.y <= part.bottom + 1.f));
                const bool fits = part.width() >= line.x && part.height() >= line.y;
                if (holdsCorner && (fits > bestFits || (fits == bestFits && part.width() * part.height() >
                                                                                 best.width() * best.height()))) {
                    best = part;
                    bestFits = fits;
                }
            }
            if (best.width() * best.height() > 0.f)
                break;
        }
        area = best;
        corner.y = std::max(double(area.top), std::min(corner.y, double(area.bottom)));
    }
    return area;
}

float IngameScreens::userHandTop() const {
    float handTop = float(app.getLogicalHeight());
    model::Player* user = app.partie ? app.partie->getPlayer(0) : nullptr;
    const TovRenderContext* ctx = app.getRenderContext();
    if (!user || !app.partieView || !ctx)
        return handTop;
    for (model::Karte* k : user->getHand().karteListe())
        if (const view::KarteView* v = app.partieView->getKarteView(k)) {
            const TovRect box = v->restingBox(*ctx);
            if (box.height() > 0.f)
                handTop = std::min(handTop, box.top);
        }
    return handTop;
}

void IngameScreens::fitUsersSmallBubble(const std::string& mini) {
    TovWindow* bubble = find("WND_INGAME_PLAYER0" + mini + "_SPEACHBUBBLE_SMALL");
    TovWindowDesign* design = bubble ? bubble->findDesign(hori("opened")) : nullptr;
    TovWindow* panel = bubble ? bubble->getParent() : nullptr;
    if (!design || !panel)
        return;
    const TovRect designed = smallBubbleOpened(0, !mini.empty(), landscape());
    design->rect = designed;
    drawUsersSmallBubble(mini, UsersCallDrawn::OverTheWindows);
    model::Player* user = app.partie ? app.partie->getPlayer(0) : nullptr;
    const TovRenderContext* ctx = app.getRenderContext();
    if (!user || !app.partieView || !ctx)
        return;
    const TovRect root(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight()));
    const TovRect p = panel->screenContentRect(root);
    if (p.width() <= 0.f || p.height() <= 0.f)
        return;
    const float left = p.left + designed.left * p.width(), right = p.left + designed.right * p.width();
    const float bottom = p.top + designed.bottom * p.height();
    const float air = 0.01f * root.width();
    // The highest card a span of the screen meets, where the cards come to rest.
    std::vector<TovRect> cards;
    for (model::Karte* k : user->getHand().karteListe())
        if (const view::KarteView* v = app.partieView->getKarteView(k)) {
            const TovRect box = v->restingBox(*ctx);
            if (box.height() > 0.f)
                cards.push_back(box);
        }
    auto handTopUnder = [&](float from, float to) {
        float top = root.bottom;
        for (const TovRect& c : cards)
            if (c.right > from && c.left < to)
                top = std::min(top, c.top);
        return top;
    };
    const float lift = bottom - (handTopUnder(left, right) - air);
    if (lift > 0.f) {
        design->rect.top -= lift / p.height();
        design->rect.bottom -= lift / p.height();
    }
    // What the user reads while it is open comes before the designed place: the chooser's
    // controls, the question asking him, the message in the table's middle and the others'
    // open bubbles; the others' name panels and the top bar if there is room. The bubble
    // takes the place nearest the designed one, moved left or right and up, that covers
    // least of them, staying above the hand and on the screen, and only where it reads as
    // his call: its tail points down at his hand or name and it stands nearer to them than
    // to another seat's name or cards. Beside another seat it read as that player's call.
    const std::vector<TovRect> message = centreMessageRects();
    std::vector<TovRect> must = chooserControlRects();
    for (const std::vector<TovRect>& more : {openQuestionRects(), message, othersOpenBubbleRects(mini)})
        must.insert(must.end(), more.begin(), more.end());
    std::vector<TovRect> rather, othersPlaces;
    for (int seat = 1; seat < 4; ++seat) {
        if (TovWindow* w = find("WND_INGAME_PLAYER" + std::to_string(seat) + mini))
            rather.push_back(w->screenContentRect(root));
        if (model::Player* other = app.partie->getPlayer(seat))
            for (model::Karte* k : other->getHand().karteListe())
                if (const view::KarteView* v = app.partieView->getKarteView(k)) {
                    const TovRect box = v->restingBox(*ctx);
                    if (box.height() > 0.f)
                        othersPlaces.push_back(box);
                }
    }
    othersPlaces.insert(othersPlaces.end(), rather.begin(), rather.end());
    std::vector<TovRect> usersPlaces = cards;
    usersPlaces.push_back(p);
    if (TovWindow* bar = find("WND_INGAME_MENUBAR"))
        rather.push_back(bar->screenContentRect(root));
    auto covered = [](const std::vector<TovRect>& rects, const TovRect& b) {
        double area = 0.0;
        for (const TovRect& r : rects) {
            const double w = std::min(b.right, r.right) - std::max(b.left, r.left);
            const double h = std::min(b.bottom, r.bottom) - std::max(b.top, r.top);
            if (w > 0.0 && h > 0.0)
                area += w * h;
        }
        return area;
    };
    // Places are tried for the bubble's rectangle (x its left, y its bottom) and judged by
    // the picture drawn in it.
    const float w = right - left, h = designed.height() * p.height();
    const float lowest = p.top + design->rect.bottom * p.height();
    const TovRect shape = bubble->contentBounds(TovRect(left, lowest - h, right, lowest));
    auto picture = [&](float x, float y) {
        return TovRect(x + shape.left * w, y - h + shape.top * h, x + shape.right * w, y - h + shape.bottom * h);
    };
    std::vector<float> lefts = {left};
    for (const std::vector<TovRect>* rects : {&must, &rather})
        for (const TovRect& r : *rects) {
            lefts.push_back(r.left - air - shape.right * w);
            lefts.push_back(r.right + air - shape.left * w);
        }
    auto gap = [](const TovRect& r, float x, float y) {
        return std::hypot(std::max({r.left - x, 0.f, x - r.right}), std::max({r.top - y, 0.f, y - r.bottom}));
    };
    // The tail comes out of the picture's lower left corner, where the closed bubble sits.
    const TovRect closed = smallBubbleClosed(0, !mini.empty(), landscape());
    const float tailAt = std::clamp((closed.left - designed.left) / std::max(designed.width(), 1e-6f), 0.f, 1.f);
    auto readsAsHis = [&](const TovRect& b) {
        const float tip = b.left + tailAt * b.width();
        bool pointsAtHim = false;
        for (const TovRect& r : usersPlaces)
            pointsAtHim = pointsAtHim || (tip >= r.left - air && tip <= r.right + air && r.bottom >= b.bottom);
        if (!pointsAtHim)
            return false;
        const float x = 0.5f * (b.left + b.right), y = 0.5f * (b.top + b.bottom);
        float own = std::numeric_limits<float>::max();
        for (const TovRect& r : usersPlaces)
            own = std::min(own, gap(r, x, y));
        for (const TovRect& r : othersPlaces)
            if (gap(r, x, y) < own)
                return false;
        return true;
    };
    struct Place {
        float left, bottom;
        double must, rather, distance;
    };
    const TovRect partsPlace = picture(left, lowest);
    const Place own{left, lowest, covered(must, partsPlace), covered(rather, partsPlace), 0.0};
    Place best = own;
    bool found = readsAsHis(partsPlace);
    for (float x : lefts) {
        const TovRect across = picture(x, lowest);
        if (across.left < air || across.right > root.right - air)
            continue;
        const float low = std::min(lowest, handTopUnder(x, x + w) - air);
        std::vector<float> bottoms = {low};
        for (const std::vector<TovRect>* rects : {&must, &rather})
            for (const TovRect& r : *rects) {
                bottoms.push_back(r.top - air + (1.f - shape.bottom) * h);
                bottoms.push_back(r.bottom + air + (1.f - shape.top) * h);
            }
        for (float y : bottoms) {
            const TovRect b = picture(x, y);
            if (y > low || b.top < 0.f || !readsAsHis(b))
                continue;
            const Place place{x, y, covered(must, b), covered(rather, b),
                              std::fabs(double(x) - left) + std::fabs(double(y) - lowest)};
            if (!found || std::tie(place.must, place.rather, place.distance) <
                              std::tie(best.must, best.rather, best.distance))
                best = place;
            found = true;
        }
    }
    // Where no place by him leaves free what he reads, the call keeps its own place above
    // his hand and is drawn under the window there. The message in the table's middle lies
    // under every window, so where that place lies on it the call is not drawn while the
    // message stands (it comes back at the same place when the message goes).
    UsersCallDrawn how = UsersCallDrawn::OverTheWindows;
    if (!found || best.must > 0.0) {
        best = own;
        how = covered(message, partsPlace) > 0.0 ? UsersCallDrawn::UnderTheMessage : UsersCallDrawn::UnderTheWindows;
    }
    drawUsersSmallBubble(mini, how);
    design->rect.left += (best.left - left) / p.width();
    design->rect.right += (best.left - left) / p.width();
    design->rect.top += (best.bottom - lowest) / p.height();
    design->rect.bottom += (best.bottom - lowest) / p.height();
}

// The user's small bubble and its text in the pass of the table's windows (drawn under a
// question that opens over it), over them, or hidden.
void IngameScreens::drawUsersSmallBubble(const std::string& mini, UsersCallDrawn how) {
    const int pass = how == UsersCallDrawn::OverTheWindows ? kBubblesPass : kWindowsPass;
    const bool shown = how != UsersCallDrawn::UnderTheMessage;
    for (const std::string& name :
         {"WND_INGAME_PLAYER0" + mini + "_SPEACHBUBBLE_SMALL", "LABEL_INGAME_PLAYER0" + mini + "_SPEACHBUBBLE_SMALL"})
        if (TovWindow* w = find(name)) {
            std::vector<TovWindowDesign*> designs;
            w->collectDesigns(designs);
            for (TovWindowDesign* d : designs) {
                d->drawPass = pass;
                d->visible = shown;
            }
            // at once, wherever its rectangle is on its way
            w->drawPass.restartFrom(uint32_t(pass));
            w->drawPass.stop();
            w->visible.restartFrom(shown ? 1.0 : 0.0);
            w->visible.stop();
        }
}

// The message in the table's middle as its text stands, while it is shown.
std::vector<TovRect> IngameScreens::centreMessageRects() const {
    auto* centre = dynamic_cast<TovLabel*>(find("LABEL_INGAME_SCREEN_CENTER_MESSAGE0"));
    TovRenderContext* ctx = app.getRenderContext();
    if (!centre || !ctx || centre->getDesignName() != hori("normal") || centre->getText().empty())
        return {};
    const TovRect root(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight()));
    const TovRect text = centre->measureText(root, *ctx);
    if (text.width() <= 0.f || text.height() <= 0.f)
        return {};
    return {text};
}

// The other seats' open bubbles, where they come to rest.
std::vector<TovRect> IngameScreens::othersOpenBubbleRects(const std::string& mini) const {
    std::vector<TovRect> out;
    const TovRect root(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight()));
    for (int seat = 1; seat < 4; ++seat) {
        const std::string n = std::to_string(seat);
        for (const std::string& name : {"WND_INGAME_PLAYER" + n + mini + "_SPEACHBUBBLE_SMALL",
                                        "FRAME_INGAME_PLAYER" + n + mini + "_SPEACHBUBBLE_BIG"}) {
            TovWindow* bubble = find(name);
            TovWindow* panel = bubble ? bubble->getParent() : nullptr;
            if (!panel || bubble->getDesignName() != hori("opened"))
                continue;
            const TovWindowDesign* d = bubble->findDesign(hori("opened"));
            const TovRect p = panel->screenContentRect(root);
            if (!d)
                continue;
            const TovRect r(p.left + d->rect.left * p.width(), p.top + d->rect.top * p.height(),
                            p.left + d->rect.right * p.width(), p.top + d->rect.bottom * p.height());
            // a small bubble's picture keeps its shape inside its rectangle
            const TovRect f = bubble->keepAspect ? bubble->contentBounds(r) : TovRect(0.f, 0.f, 1.f, 1.f);
            out.emplace_back(r.left + f.left * r.width(), r.top + f.top * r.height(), r.left + f.right * r.width(),
                             r.top + f.bottom * r.height());
        }
    }
    return out;
}

// The rectangles of the question panels that are asking now, where they come to rest.
std::vector<TovRect> IngameScreens::openQuestionRects() const {
    std::vector<TovRect> out;
    const float w = float(app.getLogicalWidth()), h = float(app.getLogicalHeight());
    const struct {
        const char* panel;
        bool asking;
    } questions[] = {{"PANEL_INGAME_SPIELABFRAGE_123", app.pendingFrage123 != 0},
                     {"PANEL_INGAME_SPIELABFRAGE_JANEIN", app.pendingFrageJaNein != 0}};
    for (const auto& q : questions) {
        TovWindow* panel = q.asking ? find(q.panel) : nullptr;
        if (const TovWindowDesign* d = panel ? panel->findDesign(hori("inside")) : nullptr)
            out.emplace_back(d->rect.left * w, d->rect.top * h, d->rect.right * w, d->rect.bottom * h);
    }
    return out;
}

// What the user reads and works with on the open game chooser, where it comes to rest: its
// title, the arrows, the game shown with its name, and the start button.
std::vector<TovRect> IngameScreens::chooserControlRects() const {
    std::vector<TovRect> out;
    TovWindow* chooser = app.spielwahlShown ? find("PANEL_INGAME_SPIELWAHL") : nullptr;
    const TovWindowDesign* inside = chooser ? chooser->findDesign(hori("inside")) : nullptr;
    if (!inside)
        return out;
    const float w = float(app.getLogicalWidth()), h = float(app.getLogicalHeight());
    const TovRect c(inside->rect.left * w, inside->rect.top * h, inside->rect.right * w, inside->rect.bottom * h);
    for (const char* name : {"LABEL_INGAME_SPIELWAHL_HEADLINE", "BUTTON_INGAME_SPIELWAHL_LEFT",
                             "BUTTON_INGAME_SPIELWAHL_RIGHT", "PANEL_INGAME_SPIELWAHL_SPIELART",
                             "LABEL_INGAME_SPIELWAHL_SPIELART", "BUTTON_INGAME_SPIELWAHL_START"}) {
        TovWindow* control = find(name);
        if (!control)
            continue;
        // the picture's designs are the games, all at one place
        const TovWindowDesign* d = control->hasDesign(hori("normal")) ? control->findDesign(hori("normal"))
                                                                       : control->findDesign(control->getDesignName());
        if (d)
            out.emplace_back(c.left + d->rect.left * c.width(), c.top + d->rect.top * c.height(),
                             c.left + d->rect.right * c.width(), c.top + d->rect.bottom * c.height());
    }
    return out;
}

// Open bubbles are laid out again when a question, the chooser or the centre message
// opens or closes beside them.
void IngameScreens::refitOpenBubbles() {
    refitUsersSmallBubble();
    for (int seat : {0, 1, 3, 2})
        refitBigBubble(seat);
}

void IngameScreens::refitBigBubble(int seat) {
    const std::string mini = showProfilBilder() ? "" : "_MINI";
    if (!bigBubbleOpen(seat, mini))
        return;
    TovLabel* l = label("LABEL_INGAME_PLAYER" + std::to_string(seat) + mini + "_SPEACHBUBBLE_BIG");
    fitBigBubble(seat, mini, l ? l->getText() : std::string());
    TovWindow* frame = find("FRAME_INGAME_PLAYER" + std::to_string(seat) + mini + "_SPEACHBUBBLE_BIG");
    if (!frame)
        return;
    if (seat != 0) {
        frame->reapplyDesign(animate());
        return;
    }
    // The user's bubble steps to its new place at once: sliding there it would cross what
    // the move keeps free.
    keepUsersBubbleClosedAtTail(frame, bigBubbleOpened(0, !mini.empty(), landscape()),
                                bigBubbleClosed(0, !mini.empty(), landscape()));
    frame->reapplyDesign(false);
}

// The user's open small bubble is laid out again when the game chooser, a question, the
// centre message or another seat's bubble opens or closes.
void IngameScreens::refitUsersSmallBubble() {
    const std::string mini = showProfilBilder() ? "" : "_MINI";
    TovWindow* bubble = find("WND_INGAME_PLAYER0" + mini + "_SPEACHBUBBLE_SMALL");
    if (!bubble || bubble->getDesignName() != hori("opened"))
        return;
    fitUsersSmallBubble(mini);
    keepUsersBubbleClosedAtTail(bubble, smallBubbleOpened(0, !mini.empty(), landscape()),
                                smallBubbleClosed(0, !mini.empty(), landscape()));
    // at once: sliding to its new place it would cross what the move keeps free
    bubble->reapplyDesign(false);
}

void IngameScreens::keepUsersBubbleClosedAtTail(TovWindow* bubble, const TovRect& designedOpened,
                                                const TovRect& designedClosed) {
    TovWindowDesign* opened = bubble ? bubble->findDesign(hori("opened")) : nullptr;
    TovWindowDesign* closed = bubble ? bubble->findDesign(hori("closed")) : nullptr;
    if (!opened || !closed || designedOpened.width() <= 0.f || designedOpened.height() <= 0.f)
        return;
    // the closed point keeps its place within the opened rectangle
    const TovRect& o = opened->rect;
    auto x = [&](float v) { return o.left + (v - designedOpened.left) / designedOpened.width() * o.width(); };
    auto y = [&](float v) { return o.top + (v - designedOpened.top) / designedOpened.height() * o.height(); };
    closed->rect = TovRect(x(designedClosed.left), y(designedClosed.top), x(designedClosed.right), y(designedClosed.bottom));
    // a closed bubble waits at its new point
    if (bubble->getDesignName() == hori("closed"))
        bubble->reapplyDesign(false);
}

bool IngameScreens::bigBubbleOpen(int seat, const std::string& mini) const {
    TovWindow* frame = find("FRAME_INGAME_PLAYER" + std::to_string(seat) + mini + "_SPEACHBUBBLE_BIG");
    return frame && frame->getDesignName() == hori("opened");
}

// An open top bubble is laid out again when a side bubble opens or closes below it.
void IngameScreens::refitTopBubble() {
    refitBigBubble(2);
}

void IngameScreens::fitBigBubble(int seat, const std::string& mini, const std::string& t) {
    const std::string s = std::to_string(seat);
    TovWindow* frame = find("FRAME_INGAME_PLAYER" + s + mini + "_SPEACHBUBBLE_BIG");
    TovLabel* l = label("LABEL_INGAME_PLAYER" + s + mini + "_SPEACHBUBBLE_BIG");
    TovWindowDesign* design = frame ? frame->findDesign(hori("opened")) : nullptr;
    if (!design)
        return;
    const TovRect full = bigBubbleOpened(seat, !mini.empty(), landscape());
    design->rect = full;
    TovWindow* panel = frame->getParent();
    const TovRect root(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight()));
    const TovRect panelRect = panel ? panel->screenContentRect(root) : TovRect(0.f, 0.f, 0.f, 0.f);
    const double panelW = panelRect.width(), panelH = panelRect.height();
    if (panelW <= 0.0 || panelH <= 0.0 || app.getWindowWidth() <= 0 || app.getWindowHeight() <= 0)
        return;
    // A line of the text at full size in the bubble (logical pixels), see below.
    int textW = 0, textH = 0;
    const bool measured =
        l && l->font && l->font->font && !t.empty() && TTF_SizeUTF8(l->font->font, t.c_str(), &textW, &textH) == 0;
    const double toLogicalX = double(app.getLogicalWidth()) / app.getWindowWidth();
    const double toLogicalY = double(app.getLogicalHeight()) / app.getWindowHeight();
    const TovPoint line = measured ? TovPoint((textW + textH) * toLogicalX / 0.9,
                                              (TTF_FontLineSkip(l->font->font) + textH * 0.5) * toLogicalY / 0.6)
                                   : TovPoint(0.0, 0.0);
    // The bubble's area in the panel's fractions. The tail sits at the panel's side of the
    // bubble; that side stays put and the bubble grows away from it.
    const TovRect area = bigBubbleArea(seat, mini, line);
    const double areaLeft = (area.left - panelRect.left) / panelW, areaRight = (area.right - panelRect.left) / panelW;
    const double areaTop = (area.top - panelRect.top) / panelH, areaBottom = (area.bottom - panelRect.top) / panelH;
    const bool growsRight = full.left >= 0.f, growsDown = full.top >= 0.f;
    // An area that ends before that side (above the user's hand) moves the side with it.
    const double fromTop = std::max(double(full.top), areaTop), fromBottom = std::min(double(full.bottom), areaBottom);
    const double widest = std::max(0.0, growsRight ? areaRight - full.left : full.right - areaLeft);
    const double tallest = std::max(0.0, growsDown ? areaBottom - fromTop : fromBottom - areaTop);
    auto setHeight = [&](double height) {
        if (growsDown) {
            design->rect.top = float(fromTop);
            design->rect.bottom = float(fromTop + height);
        } else {
            design->rect.bottom = float(fromBottom);
            design->rect.top = float(fromBottom - height);
        }
    };
    setHeight(std::min(double(full.height()), tallest));
    if (!measured)
        return;
    // The text is drawn in window pixels; the label spans the middle 0.9 of the bubble's width
    // and 0.6 of its height, and half a line of air stays on either side of the text.
    const double wanted = (textW + textH) * toLogicalX / 0.9 / panelW;
    const double width = std::min(wanted, widest);
    if (growsRight)
        design->rect.right = float(full.left + width);
    else
        design->rect.left = float(full.right - width);
    // Too long for its area: the text wraps, and the bubble grows until every line fits at
    // full size or it fills its area (the label then shrinks the text to fit).
    const double lineWidth = width * panelW * 0.9 / toLogicalX - textH;
    const int lines = wanted <= widest ? 1 : wrappedLines(l->font->font, t, lineWidth);
    const double lineSkip = TTF_FontLineSkip(l->font->font) * toLogicalY / panelH;
    const double needed = (lines * lineSkip + (textH * toLogicalY / panelH) * 0.5) / 0.6;
    setHeight(std::min(std::max(needed, double(full.height())), tallest));
}

void IngameScreens::closeSpeechBubble(int n, bool big) {
    if (n < 0 || n > 3)
        return;
    const std::string s = std::to_string(n);
    for (const char* m : {"", "_MINI"}) {
        if (big)
            change("FRAME_INGAME_PLAYER" + s + m + "_SPEACHBUBBLE_BIG", "closed");
        else
            change("WND_INGAME_PLAYER" + s + m + "_SPEACHBUBBLE_SMALL", "closed");
    }
    if (big && (n == 1 || n == 3))
        refitTopBubble();
    // and goes back towards its place when another seat's bubble closes
    if (n != 0) {
        refitUsersSmallBubble();
        refitBigBubble(0);
    }
}

bool IngameScreens::bildschirmGroesse(int& breite, int& hoehe) const {
    breite = app.getLogicalWidth();
    hoehe = app.getLogicalHeight();
    return breite > 0 && hoehe > 0;
}

void IngameScreens::resetForNewDeal() {
    app.grabbedKarteView = nullptr;
    for (int n = 0; n < 4; ++n) {
        closeSpeechBubble(n, true);
        closeSpeechBubble(n, false);
        app.speechBubbleTimers[0][size_t(n)] = -1.0;
        app.speechBubbleTimers[1][size_t(n)] = -1.0;
    }
    refreshMenubarText();
    refreshBars();
}

// After the options changed mid-match: markers in the chosen picture style on the
// chosen panel set, the dealer and the active seat shown again.
void IngameScreens::refreshPlayerPanels() {
    model::Partie* partie = app.partie;
    model::Spiel* spiel = partie ? partie->getSpiel() : nullptr;
    if (!spiel || !menus())
        return;
    showDealerMarker(spiel->getGeber());
    setActivePlayer(spiel->getAktuellerSpieler());
    refreshSpielMarkers();
    refreshMenubarText();
}

// --- questions -------------------------------------------------------------------------

void IngameScreens::showJaNeinQuestion(int id, const std::string& t) {
    if (app.pendingFrageJaNein != 0)
        SDL_Log("yes/no question %d replaces the pending question %d", id, app.pendingFrageJaNein);
    change("PANEL_INGAME_SPIELABFRAGE_JANEIN", "inside");
    app.pendingFrageJaNein = id;
    refitOpenBubbles();
    setText("LABEL_INGAME_SPIELABFRAGE_JANEIN", t);
    refreshBars();
}

void IngameScreens::show123Question(int id, bool e1, bool e2, bool e3, const std::string& t, const std::string& a1,
                                    const std::string& a2, const std::string& a3) {
    if (app.pendingFrage123 != 0)
        SDL_Log("three-answer question %d replaces the pending question %d", id, app.pendingFrage123);
    change("PANEL_INGAME_SPIELABFRAGE_123", "inside");
    app.pendingFrage123 = id;
    refitOpenBubbles();
    setText("LABEL_INGAME_SPIELABFRAGE_123", t);
    const bool enabled[3] = {e1, e2, e3};
    const std::string* answers[3] = {&a1, &a2, &a3};
    for (int n = 0; n < 3; ++n) {
        setText("LABEL_INGAME_SPIELABFRAGE_123_" + std::to_string(n + 1), *answers[n]);
        setNow("BUTTON_INGAME_SPIELABFRAGE_123_" + std::to_string(n + 1) + "WRAP",
               hori(enabled[n] ? "manual_normal" : "disabled"));
    }
    refreshBars();
}

void IngameScreens::onHumanQuestion(int frage, model::HumanPlayer& h) {
    using F = model::HumanPlayer;
    model::Partie* partie = h.getPartie();
    const bool played = partie && partie->isPflichtSoloGespielt(h.getSeat());
    auto answers = [this](const char* base) {
        std::array<std::string, 3> a;
        for (int i = 0; i < 3; ++i)
            a[size_t(i)] = text(std::string(base) + std::to_string(i + 1));
        return a;
    };
    switch (frage) {
    case F::SpielartWahlFrage:
    case F::SpielartAnsageFrage: {
        change("PANEL_INGAME_SPIELWAHL", "inside");
        app.spielwahlShown = true;
        app.spielwahlForChoose = frage == F::SpielartWahlFrage;
        refitOpenBubbles();
        refreshSpielartPanel();
        refreshBars();
        if (frage == F::SpielartWahlFrage)
            refreshMenubarText();
        else
            tutorial("TUTSEQ_INGAMEMENU1");
        break;
    }
    case F::PflichtsoloFrage:
        showJaNeinQuestion(1, text("TEXT_ABFRAGE_PFLICHTSOLO"));
        break;
    case F::LustsoloFrage:
        showJaNeinQuestion(2, text("TEXT_ABFRAGE_LUSTSOLO"));
        break;
    case F::HochzeitFrage:
        showJaNeinQuestion(3, text("TEXT_ABFRAGE_HOCHZEIT"));
        break;
    case F::SchweinFrage:
        showJaNeinQuestion(4, text("TEXT_ABFRAGE_SCHWEIN_ANSAGEN"));
        break;
    case F::GesundOderVorbehaltFrage: {
        const auto a = answers("TEXT_ABFRAGE_ANTWORT_VORBEHALTSMELDUNG_");
        show123Question(1, true, true, h.isSoloSofortErlaubt(), text("TEXT_ABFRAGE_VORBEHALTSMELDUNG"), a[0], a[1],
                        a[2]);
        break;
    }
    case F::SchweineVorbehaltFrage: {
        profile::ProfilDaten* p = currentProfil();
        const bool s = p ? p->regelOptionen.BeideKaroAesserSindSchweine : true;
        const auto a = answers("TEXT_ABFRAGE_ANTWORT_SCHWEINE_ANSAGEN_VORBEHALT_");
        show123Question(2, !s, !s, s, text("TEXT_ABFRAGE_SCHWEINE_ANSAGEN_VORBEHALT"), a[0], a[1], a[2]);
        break;
    }
    case F::VorbehaltArtFrage: {
        const bool f = h.soloSofort;
        const bool e1 = !f || h.isVorbehaltAntwortErlaubt(played ? 2 : 1);
        const bool e2 = (!f || h.isVorbehaltAntwortErlaubt(3)) && h.countKreuzDamen() == 2;
        const bool e3 = (!f || h.isVorbehaltAntwortErlaubt(4)) && h.mayEinmischen();
        const auto a = answers("TEXT_ABFRAGE_ANTWORT_VORBEHALT_");
        show123Question(3, e1, e2, e3, text("TEXT_ABFRAGE_VORBEHALT"), a[0], a[1], a[2]);
        break;
    }
    case F::EinmischenFrage:
        app.redealCountdown = 2.0;
        break;
    default:
        SDL_Log("question %d of the user has no panel", frage);
    }
}

void IngameScreens::onRevealedCardReleased() {
    model::HumanPlayer* h = human();
    if (!h || app.redealCountdown > 0.0)
        return;
    // Only an Einmischen query that is still waiting takes this answer.
    if (h->isAsked(model::HumanPlayer::EinmischenFrage) && !h->isAnswered(model::HumanPlayer::EinmischenFrage))
        h->setAnswered(model::HumanPlayer::EinmischenFrage);
}

void IngameScreens::answerJaNein(bool yes) {
    change("PANEL_INGAME_SPIELABFRAGE_JANEIN", "outside");
    model::HumanPlayer* h = human();
    model::Partie* partie = app.partie;
    if (h && partie) {
        const bool played = partie->isPflichtSoloGespielt(0);
        switch (app.pendingFrageJaNein) {
        case 1:
            h->setPflichtsoloAntwort(!(yes && !played));
            break;
        case 2:
            h->setLustsoloAntwort(!(yes && played));
            break;
        case 3:
            h->setHochzeitAntwort(!yes);
            break;
        case 4:
            h->schweinJa = yes;
            h->setAnswered(model::HumanPlayer::SchweinFrage);
            break;
        default:
            break;
        }
    }
    app.pendingFrageJaNein = 0;
    refitOpenBubbles();
    refreshBars();
}

bool IngameScreens::answer123(int n) {
    model::HumanPlayer* h = human();
    model::Partie* partie = app.partie;
    if (h && partie) {
        const bool played = partie->isPflichtSoloGespielt(0);
        switch (app.pendingFrage123) {
        case 1:
            h->vorbehalt = n == 1 ? 0 : 1;
            h->soloSofort = n == 3 && h->isSoloSofortErlaubt();
            h->setAnswered(model::HumanPlayer::GesundOderVorbehaltFrage);
            break;
        case 2:
            h->schweineWahl = n;
            h->setAnswered(model::HumanPlayer::SchweineVorbehaltFrage);
            break;
        case 3: {
            const bool f = h->soloSofort;
            int art = 0;
            if (n == 1 && (!f || h->isVorbehaltAntwortErlaubt(played ? 2 : 1)))
                art = played ? 2 : 1;
            else if (n == 2 && (!f || h->isVorbehaltAntwortErlaubt(3)) && h->countKreuzDamen() == 2)
                art = 3;
            else if (n == 3 && (!f || h->isVorbehaltAntwortErlaubt(4)) && h->mayEinmischen())
                art = 4;
            if (art == 0) {
                // A refused answer keeps the question open, so the deal can go on.
                SDL_Log("answer %d to the reservation kind is not possible; the question stays", n);
                return false;
            }
            h->setVorbehaltArtAntwort(art);
            break;
        }
        default:
            break;
        }
    }
    change("PANEL_INGAME_SPIELABFRAGE_123", "outside");
    app.pendingFrage123 = 0;
    refitOpenBubbles();
    refreshBars();
    return true;
}

// --- game-type chooser -----------------------------------------------------------------

void IngameScreens::refreshSpielartPanel() {
    model::HumanPlayer* h = human();
    if (!h)
        return;
    const int t = h->spielart;
    if (t >= 4)
        setNow("PANEL_INGAME_SPIELWAHL_SPIELART", "spielart" + std::to_string(t) + kartenStil());
    setText("LABEL_INGAME_SPIELWAHL_SPIELART", "");
    if (app.partie && app.partie->getSpiel() && t >= 4)
        setText("LABEL_INGAME_SPIELWAHL_SPIELART", app.partie->getSpiel()->getSpielartText(t));
    h->reclassifyHand();
    resortHumanHand();
}

void IngameScreens::stepSpielart(int d) {
    model::HumanPlayer* h = human();
    if (!h)
        return;
    profile::ProfilDaten* p = currentProfil();
    auto wrap = [](int v) { return v < 4 ? 21 : v > 21 ? 4 : v; };
    int t = wrap((h->spielart < 4 ? 4 : h->spielart) + d);
    for (int guard = 0; guard < 18 && p && !p->regelOptionen.isSpielArtErlaubt(t); ++guard)
        t = wrap(t + d);
    h->spielart = t;
    refreshSpielartPanel();
}

void IngameScreens::startSpielart() {
    model::HumanPlayer* h = human();
    if (!h)
        return;
    h->setAnswered(app.spielwahlForChoose ? model::HumanPlayer::SpielartWahlFrage
                                          : model::HumanPlayer::SpielartAnsageFrage);
    app.spielwahlShown = false;
    change("PANEL_INGAME_SPIELWAHL", "outside");
    refitOpenBubbles();
    refreshBars();
}

// --- buttons ---------------------------------------------------------------------------

void IngameScreens::registerButtons() {
    auto reg = [this](const std::string& name, std::function<void(TovButton&)> f) {
        app.registerButton(name, std::move(f));
    };
    reg("BUTTON_INGAME_SPIELABFRAGE_JANEIN_YES", [this](TovButton&) { answerJaNein(true); });
    reg("BUTTON_INGAME_SPIELABFRAGE_JANEIN_NO", [this](TovButton&) { answerJaNein(false); });
    for (int n = 1; n <= 3; ++n)
        reg("BUTTON_INGAME_SPIELABFRAGE_123_" + std::to_string(n), [this, n](TovButton&) { answer123(n); });
    reg("BUTTON_INGAME_SPIELWAHL_LEFT", [this](TovButton&) { stepSpielart(-1); });
    reg("BUTTON_INGAME_SPIELWAHL_RIGHT", [this](TovButton&) { stepSpielart(1); });
    reg("BUTTON_INGAME_SPIELWAHL_START", [this](TovButton&) { startSpielart(); });
    reg("BUTTON_INGAME_AUSWERTUNG_CLOSE", [this](TovButton&) { closeAuswertung(); });

    reg("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN", [this](TovButton&) {
        tutorial("TUTSEQ_INGAMEMENU2");
        setNow("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN", hori("hidden"));
        setNow("BUTTON_INGAME_PLAYER0_BUTTONBAR_CLOSE", hori("normal"));
        change("PANEL_INGAME_PLAYER0_BUTTONBAR", "shifted");
        app.buttonBarOpen = true;
        refreshBars();
    });
    auto close = [this](TovButton&) {
        setNow("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN", hori("normal"));
        setNow("BUTTON_INGAME_PLAYER0_BUTTONBAR_CLOSE", hori("hidden"));
        change("PANEL_INGAME_PLAYER0_BUTTONBAR", "nonshifted");
        app.buttonBarOpen = false;
        refreshBars();
    };
    reg("BUTTON_INGAME_PLAYER0_BUTTONBAR_CLOSE", close);
    reg("BUTTON_INGAME_PLAYER0_MINI_BUTTONBAR_CLOSE", close);
    reg("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON0", [this](TovButton&) {
        if (!app.buttonBarOpen || !app.inGame || !app.partie)
            return;
        if (model::Player* p = app.partie->getPlayer(0))
            p->sortOnPickup = true;
        resortHumanHand();
        refreshLetzterStich();
    });
    for (int i = 2; i <= 7; ++i)
        reg("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON" + std::to_string(i), [this, i](TovButton&) {
            const bool free = app.buttonBarOpen && app.pendingFrageJaNein == 0 && app.pendingFrage123 == 0 &&
                              !app.spielwahlShown && !app.punkteTabelleShown && !app.auswertungShown &&
                              !app.letzterStichShown;
            model::Player* user = app.partie ? app.partie->getPlayer(0) : nullptr;
            if (free && user && user->isHuman() && app.partie->getSpiel()) {
                if (i <= 3) {
                    const int partei = i == 2 ? 2 : 1;
                    if (user->canAnsagen(partei))
                        user->announceReKontra(partei);
                } else if (user->canAbsagen(i - 3)) {
                    user->announceAbsage(i - 3);
                }
            }
            refreshBars();
        });

    reg("BUTTON_INGAME_MENUBAR_HELP", [this](TovButton&) {
        if (!app.getMenuManager()->findMenu("MENU_HELP"))
            return;
        app.helpOpen = true;
        app.switchToMenu("MENU_HELP");
    });
}

} // namespace ingame
