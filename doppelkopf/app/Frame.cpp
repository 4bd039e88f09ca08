// One pass of the program: update, render, mouse, and the exit.

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/SystemMeldung.h"

#include "app/TutorialManager.h"
#include "core/TovClock.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovStillLayer.h"
#include "view/StillBackground.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "model/HumanPlayer.h"
#include "model/KartenStapel.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include "profile/ProfilManager.h"
#include "view/PartieView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

using namespace TovEngine;

bool QuendalDoppelkopfNeuApplication::cardsAheadMayList() const {
    const TovMenu* current = menuManager->getCurrentMenu();
    return kartenTexturSet && !inGame && (current == menuMain || current == menuOptions) &&
           !menuManager->isSwitching();
}

void QuendalDoppelkopfNeuApplication::update(double dt) {
    if (!active)
        return;
    updateStartedAt = tovTicks();
    // The table's background is decoded on first need, before it is drawn.
    if (inGame || optionsOpen)
        ensureIngameBackground();
    if (inGame && !paused && !optionsOpen && !helpOpen)
        stepMatch(dt);
    menuManager->update(dt);
    cardsAhead.step(kartenTexturSet, model::KartenStapel::kKartenIdAnzahl, cardsAheadMayList());
    if (!pendingProblemText.empty() && menuManager->getCurrentMenu() == menuMain && !menuManager->isSwitching()) {
        // a path may take several lines: the larger window holds them at the text's size
        showHintBig("", menuMain, false, pendingProblemText);
        pendingProblemText.clear();
    }
    tutorialManager->update(dt);
    updateSoundVolume();
    updateMusic(dt);
}

bool QuendalDoppelkopfNeuApplication::matchWaitsForTheUsersCard() const {
    model::Spiel* spiel = partie ? partie->getSpiel() : nullptr;
    model::SpielStateMachine* machine = spiel ? spiel->getStateMachine() : nullptr;
    if (!machine || machine->getCurrentIndex() != model::SpielStateMachine::Stechen)
        return false;
    const auto* stechen = dynamic_cast<const model::StechenState*>(machine->getCurrentState());
    const auto* human = dynamic_cast<const model::HumanPlayer*>(spiel->getAktuellerSpieler());
    // No delay set: the state only asks the seat again on the next pass.
    return stechen && !stechen->done && stechen->delay < 0.0 && stechen->subState >= 0 && stechen->subState <= 3 &&
           human && !human->karteGesperrt && !human->gewaehlteKarte && !(partieView && partieView->anyMoving());
}

bool QuendalDoppelkopfNeuApplication::matchWaitsForTheUsersAnswer() const {
    model::Spiel* spiel = partie ? partie->getSpiel() : nullptr;
    model::SpielStateMachine* machine = spiel ? spiel->getStateMachine() : nullptr;
    if (!machine)
        return false;
    // Only the phases that ask the user stand still on an open question.
    const int phase = machine->getCurrentIndex();
    if (phase != model::SpielStateMachine::VorbehalteNennen && phase != model::SpielStateMachine::Einmischen &&
        phase != model::SpielStateMachine::Stechen)
        return false;
    if (partieView && partieView->anyMoving())
        return false;
    for (int seat = 0; seat < 4; ++seat) {
        const auto* human = dynamic_cast<const model::HumanPlayer*>(partie->getPlayer(seat));
        if (!human)
            continue;
        for (int frage = 0; frage < model::HumanPlayer::FRAGEN_ANZAHL; ++frage) {
            const auto f = model::HumanPlayer::Frage(frage);
            if (human->isAsked(f) && !human->isAnswered(f))
                return true;
        }
    }
    return false;
}

namespace {

// The deal is over and its evaluation waits for the user to close it, nothing at the table
// moving: its last step stands until then.
bool matchWaitsForTheEvaluation(const QuendalDoppelkopfNeuApplication& app) {
    model::Spiel* spiel = app.partie ? app.partie->getSpiel() : nullptr;
    model::SpielStateMachine* machine = spiel ? spiel->getStateMachine() : nullptr;
    if (!app.auswertungShown || !machine || machine->getCurrentIndex() != model::SpielStateMachine::Stechen)
        return false;
    const auto* stechen = dynamic_cast<const model::StechenState*>(machine->getCurrentState());
    return stechen && !stechen->done && stechen->subState == 5 && !app.partie->isAuswertungBestaetigt() &&
           !(app.partieView && app.partieView->anyMoving());
}

} // namespace

uint32_t QuendalDoppelkopfNeuApplication::idleWaitMs() const {
    // A window on its way (a panel sliding in) may change no pixel in its first passes:
    // the loop keeps its pace until it stands.
    if (menuManager->isMoving() || musicFadeState == 0 || musicFadeState == 2 ||
        cardsAhead.pending(cardsAheadMayList()))
        return 0;
    // Menus wait for input; a finished sound or music track is seen within a quarter second.
    uint32_t wait = 250;
    // A swinging tutorial arrow says when it next moves a pixel: sleeping longer would make
    // it jump.
    const double tourChange = tutorialManager->secondsToNextChange();
    if (tourChange < wait / 1000.0)
        wait = uint32_t(std::ceil(tourChange * 1000.0));
    if (wait == 0)
        return 0;
    // A tutorial window holds the match (its cards still land, which draws every pass).
    const bool matchRunning = inGame && !paused && !optionsOpen && !helpOpen && !tutorialManager->isShowing();
    if (matchRunning) {
        // A running match advances on its own timers (thinking seats, the state machine's
        // waits): keep the pacing, unless only the user's card, answer or his closing of the
        // evaluation is awaited. Then the next speech bubble or the redeal is the nearest timer.
        if (!(matchWaitsForTheUsersCard() || matchWaitsForTheUsersAnswer() || matchWaitsForTheEvaluation(*this)) ||
            redealCountdown > 0.0)
            return 0;
        for (const auto& timers : speechBubbleTimers)
            for (double t : timers)
                if (t >= 0.0)
                    wait = std::min(wait, uint32_t(t * 1000.0));
    }
    return wait;
}

void QuendalDoppelkopfNeuApplication::stepMatch(double dt) {
    // The table's tour comes first: nothing of the match happens before its menu stands.
    const bool tutorial = tutorialManager->holdsMatch() || menuManager->isSwitching();
    if (partie && !tutorial)
        partie->update(dt);
    if (partieView)
        partieView->update(dt);
    if (!tutorial) {
        if (redealCountdown > 0.0)
            redealCountdown -= dt;
        countSpeechBubbleTimers(dt);
    }
    if (partie && partie->getRundenGespielt() >= partie->getRunden() && !auswertungShown)
        if (TovWindow* w = menuManager->findWindow("PANEL_INGAME_PARTY_FINISHED"))
            if (w->getDesignName().rfind("inside", 0) != 0)
                w->changeDesign(animateMenus(), hori("inside"));
    if (partie && partie->getSpiel() && partie->getSpiel()->getStateMachine()) {
        model::SpielStateMachine* sm = partie->getSpiel()->getStateMachine();
        if (sm->getCurrentIndex() == 4) {
            auto* state = dynamic_cast<model::VorbehalteNennenState*>(sm->getState(4));
            const int sub = state ? state->subState : 0;
            showCentreMessage(sub == 5   ? "TEXT_PFLICHTSOLO_ABFRAGE"
                              : sub == 6 ? "TEXT_LUSTSOLO_ABFRAGE"
                              : sub == 7 ? "TEXT_HOCHZEIT_ABFRAGE"
                                         : nullptr);
        }
    }
}

void QuendalDoppelkopfNeuApplication::countSpeechBubbleTimers(double dt) {
    // The frame drawn after this update is the first to show a bubble opened in this pass.
    const double beforeTheDraw = (tovTicks() - updateStartedAt) / 1000.0;
    for (int big = 0; big < 2; ++big)
        for (int seat = 0; seat < 4; ++seat) {
            double& t = speechBubbleTimers[size_t(big)][size_t(seat)];
            if (t < 0.0)
                continue;
            double& unshown = speechBubbleUnshownTime[size_t(big)][size_t(seat)];
            t -= std::max(0.0, dt - unshown);
            unshown = std::isinf(unshown) ? beforeTheDraw : 0.0;
            if (t < 0.0 && hooks.closeSpeechBubble)
                hooks.closeSpeechBubble(seat, big == 1);
        }
}

void QuendalDoppelkopfNeuApplication::showCentreMessage(const char* key) {
    TovWindow* w = menuManager->findWindow("LABEL_INGAME_SCREEN_CENTER_MESSAGE0");
    if (!w)
        return;
    const std::string before = w->getDesignName();
    auto* label = dynamic_cast<TovLabel*>(w);
    const std::string said = label ? label->getText() : std::string();
    if (key) {
        if (label)
            label->setText(localization->getText(key));
        w->setDesign(hori("normal"));
    } else {
        w->setDesign(hori("hidden"));
    }
    // the user's bubbles keep clear of the message
    if ((w->getDesignName() != before || (label && label->getText() != said)) && hooks.refitSpeechBubbles)
        hooks.refitSpeechBubbles();
}

void QuendalDoppelkopfNeuApplication::renderMenuLayer(TovRenderContext& ctx, int layer, const TovRect& screen) {
    for (TovMenu* m : {menuManager->getCurrentMenu(), menuManager->getNextMenu()})
        if (m && m->isActive())
            m->render(ctx, layer, screen);
}

void QuendalDoppelkopfNeuApplication::renderStillPart(TovRenderContext& ctx, const TovRect& screen) {
    // Background and the lowest windows hold still also while cards fly.
    view::renderBackgroundAndLowestWindows(
        stillLayer->lower().lower(), ctx, screen, settings.reuseStillLayers,
        [&] { return findDesignTexture(ctx.landscape ? "BG_HORI" : "BG"); },
        [&] { renderMenuLayer(ctx, 0, screen); });
    TovSpriteRenderer* sr = ctx.spriteRenderer;
    // the table's lower layer (the seats' hands, the stacks) mostly rests while a trick is played
    if (tableShown()) {
        if (overDropZone && !spielwahlShown) {
            const TovRect& z = ctx.landscape ? dropZoneHori : dropZone;
            sr->fillRect(float(int(z.left * screen.right)), float(int(z.top * screen.bottom)),
                         float(int((z.right - z.left) * screen.right)), float(int((z.bottom - z.top) * screen.bottom)),
                         255, 255, 255, 50);
        }
        if (partieView) {
            sr->beginBatch();
            partieView->drawStapel(ctx, 0);
            sr->endBatch();
        }
    }
}

bool QuendalDoppelkopfNeuApplication::tableShown() const { return inGame && !optionsOpen && !helpOpen; }

void QuendalDoppelkopfNeuApplication::render(TovRenderContext* context) {
    if (!context)
        return;
    TovRenderContext& ctx = *context;
    const TovRect screen(0.f, 0.f, float(std::max(0, ctx.logicalWidth)), float(std::max(0, ctx.logicalHeight)));
    TovSpriteRenderer* sr = ctx.spriteRenderer;
    // Background, the lowest windows and the resting stacks rarely change from frame to frame;
    // the trick and the user's hand above them hold still while the user thinks (resting
    // turned cards are SDL's dearest copies).
    if (!stillLayer)
        stillLayer = std::make_unique<TovStillLayer>();
    stillLayer->render(ctx, screen, settings.reuseStillLayers, [&] {
        stillLayer->lower().render(ctx, screen, settings.reuseStillLayers, [&] { renderStillPart(ctx, screen); });
        renderMenuLayer(ctx, 1, screen);
        if (tableShown() && partieView) {
            sr->beginBatch();
            partieView->drawStapel(ctx, 1);
            sr->endBatch();
        }
    });
    renderMenuLayer(ctx, 2, screen);
    renderMenuLayer(ctx, 3, screen);
    renderMenuLayer(ctx, 4, screen);
    renderMenuLayer(ctx, 5, screen);
    if (tutorialManager->currentStep())
        tutorialManager->drawArrows(context, screen);
    if (!active)
        if (TovTextureRegion* veil = findDesignTexture("BLACK_TRANSP_PIXEL"))
            if (veil->texture) {
                if (!veil->texture->isCreated())
                    veil->texture->create();
                sr->drawTexture(veil->texture, &screen, &veil->rect);
            }
    sr->endFrame();
}

bool QuendalDoppelkopfNeuApplication::handleMouseEvent(const TovMouseEvent& event, const TovMouseState& state) {
    if (TovApplication::handleMouseEvent(event, state))
        return true;
    // Tutorials swallow what their window did not take. The hand's cards are
    // handled by the card table inside the in-game menu, so help, options and
    // every overlay above the table keep their clicks.
    return tutorialManager && tutorialManager->isShowing();
}

void QuendalDoppelkopfNeuApplication::exit() {
    // The running match goes first: the profiles are written without it. The
    // in-game screens own a running match when they are installed, so they end it.
    if (partie && hooks.endMatch)
        hooks.endMatch();
    delete partieView;
    partieView = nullptr;
    delete partie;
    partie = nullptr;
    inGame = false;
    if (profile::ProfilManager* pm = profile::ProfilManager::instance()) {
        if (!pm->saveAll(*fileSystem)) {
            exitSaveFailed = true;
            showSystemMessage(app::speicherFehlerText(*localization, pm->speicherFehler()));
        }
        for (auto& prof : pm->profiles)
            if (prof)
                prof->tutorialManager = nullptr;
    }
    profile::ProfilManager::destroyInstance();
    exited = true;
}

void QuendalDoppelkopfNeuApplication::onOrientationChanged(bool isLandscape) {
    if (partieView) {
        // the hand follows the screen's proportions, which a resize changes also without a turn
        partieView->applyLayout();
        partieView->layoutAllStapel();
        if (grabbedKarteView && !letzterStichShown) {
            grabbedKarteView = nullptr;
            partieView->syncAllStapel();
            partieView->layoutAllStapel();
        }
        if (hooks.fillAuswertungTexts) hooks.fillAuswertungTexts();
        if (hooks.refreshLetzterStich) hooks.refreshLetzterStich();
    }
    if (tutorialManager)
        tutorialManager->landscape = isLandscape;
}
