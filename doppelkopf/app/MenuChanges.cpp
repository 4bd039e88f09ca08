// Reactions to menu changes, the GUI design and in-game background, focus,
// sound volume and music.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "app/TutorialManager.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/Spiel.h"
#include "profile/KartenTexturSet.h"
#include "profile/ProfilManager.h"
#include "sound/TovMusicPlayer.h"
#include "sound/TovSoundManager.h"
#include "view/PartieView.h"

#include <SDL_mixer.h>

#include <cstdlib>

using namespace TovEngine;

// Prepares the textures and window designs of the menu switched to, while onMenuEntered starts its
// tour and settles the menu left behind. Either pointer may be null; a change to the same menu
// does nothing. The old menu's texture group is unloaded before the new one is loaded: leaving
// MENU_MAIN for MENU_HELP drops TG_MENU_MAIN, then loads TG_MENU_HELP.
void QuendalDoppelkopfNeuApplication::onMenuChanged(const TovMenu* from, const TovMenu* to) {
    if (from == to)
        return;
    if (from && currentDesignSheet)
        currentDesignSheet->unloadTextureGroup("TG_" + from->getName());
    if (to) {
        if (currentDesignSheet)
            currentDesignSheet->loadTextureGroup("TG_" + to->getName());
        const std::string name = to->getName();
        if (name == "MENU_INGAME" || name == "MENU_OPTIONS")
            ensureIngameBackground();
        if (name == "MENU_OPTIONS") {
            // The options open on their first page with the matching tab, whichever page was
            // showing when they were last left.
            for (size_t i = 0; i < optionsPages.size(); ++i)
                if (optionsPages[i])
                    optionsPages[i]->setDesign(hori(i == 0 ? "normal" : "hidden"));
            if (optionsTabWindow)
                optionsTabWindow->setDesign(hori("general"));
        } else if (name == "MENU_INGAME") {
            menuManager->setHorizontalLayout(renderContext->landscape);
            // The language may have changed in the options or the help meanwhile.
            if (inGame && hooks.refreshIngameTexts)
                hooks.refreshIngameTexts();
            // Stays -1 without a match or a current player, and then no seat is marked active.
            int seatToMove = -1;
            if (partie && partie->getSpiel())
                if (model::Player* p = partie->getSpiel()->getAktuellerSpieler())
                    for (int s = 0; s < 4; ++s)
                        if (partie->getPlayer(s) == p)
                            seatToMove = s;
            profile::ProfilDaten* prof = currentProfil();
            const bool pictures = prof && prof->spielerOptionen.showProfilBilder;
            for (int i = 0; i < 4; ++i) {
                const std::string full = "WND_INGAME_PLAYER" + std::to_string(i);
                const std::string mini = full + "_MINI";
                // A seat has a full panel and a _MINI one, and the profile option decides which is
                // used; without a profile it is the small one. With pictures off and seat 2 to
                // move, WND_INGAME_PLAYER2_MINI becomes active and WND_INGAME_PLAYER2 is blended
                // out. Seat 0 is never marked active here.
                const std::string& used = pictures ? full : mini;
                const std::string& other = pictures ? mini : full;
                if (TovWindow* w = menuManager->findWindow(used))
                    w->changeDesign(animateMenus(), hori(i == seatToMove && i != 0 ? "active" : "manual_normal"));
                if (TovWindow* w = menuManager->findWindow(other))
                    w->changeDesign(animateMenus(), hori("blendout"));
            }
        } else if (name == "MENU_CREDITS") {
            if (TovWindow* logo = menuManager->findWindow("WND_CREDITS_LOGO"))
                logo->changeDesign(animateMenus(),
                                   hori(std::string("normal") + (localization->getLanguage() == 0 ? "_ger" : "_eng")));
        }
    }
    // Loading texture groups can take long, and that time must not count as animation time.
    skipFrameTime();
}

// Handles the entered menu first and the left one second, so optionsResult and the open flags
// still hold their old values while the new menu's hooks and tour start.
void QuendalDoppelkopfNeuApplication::onMenuEntered(const TovMenu* from, const TovMenu* to) {
    if (from == to)
        return;
    if (to) {
        const std::string name = to->getName();
        if (name == "MENU_MAIN") {
            // What went wrong at start-up comes first; the tour starts another time.
            if (pendingProblemText.empty())
                tutorialManager->startTutorial("TUTSEQ_INTRO");
        } else if (name == "MENU_OPTIONS") {
            if (hooks.refreshOptionsTexts)
                hooks.refreshOptionsTexts(true);
            tutorialManager->startTutorial("TUTSEQ_OPTIONSMENU");
        } else if (name == "MENU_ACCOUNT") {
            refreshAccountPlayersPanel();
            tutorialManager->startTutorial("TUTSEQ_PROFILMENU");
        } else if (name == "MENU_STATISTICS") {
            refreshStatisticsText();
            tutorialManager->startTutorial("TUTSEQ_STATSMENU");
        } else if (name == "MENU_HELP") {
            if (hooks.showHelpImagePage)
                hooks.showHelpImagePage();
            tutorialManager->startTutorial("TUTSEQ_HELPMENU");
        } else if (name == "MENU_INGAME") {
            if (hooks.refreshIngameMarkers)
                hooks.refreshIngameMarkers();
            // Worked out anew rather than restored: the match goes on unless the last trick or the
            // points table is still open.
            paused = letzterStichShown || punkteTabelleShown;
            tutorialManager->startTutorial("TUTSEQ_INGAMEMENU0");
        }
    }
    if (from && from->getName() == "MENU_OPTIONS") {
        // A result of 2 saves the profiles and, during a match, applies the options to the table;
        // 1 discards the edits. Other values do neither.
        if (optionsResult == 2) {
            saveProfiles();
            if (inGame) {
                if (profile::ProfilDaten* p = currentProfil())
                    applyOptions(*p);
                if (partieView) {
                    partieView->applyLayout();
                    partieView->syncAllStapel();
                    partieView->layoutAllStapel();
                    if (hooks.refreshLetzterStich) hooks.refreshLetzterStich();
                }
                if (spielwahlShown && hooks.refreshSpielartPanel)
                    hooks.refreshSpielartPanel();
                if (hooks.refreshPlayerPanels)
                    hooks.refreshPlayerPanels();
            }
        } else if (optionsResult == 1) {
            if (hooks.discardEditedOptions)
                hooks.discardEditedOptions();
        }
        // The result is used up here, so the next visit to the options cannot inherit it.
        // optionsOpen falls last: until then update() holds the match and updateMusic() does not
        // count the table as open.
        optionsResult = 0;
        optionsOpen = false;
    } else if (from && from->getName() == "MENU_HELP") {
        helpOpen = false;
    }
}

// The order matters: the sheet is exchanged first, then the windows' layers are bound to its
// regions, and then the variant is applied and the help page laid out with the new look.
void QuendalDoppelkopfNeuApplication::applyGuiDesign() {
    currentDesignIndex = 0;
    TovTextureManager* next = designSheets[size_t(currentDesignIndex)];
    // Moving the loaded textures to another sheet means decoding them there; when the
    // sheet stays the same they are already what it would load.
    if (next != currentDesignSheet) {
        std::vector<TovTexture*> loaded;
        if (currentDesignSheet) {
            // The list must be gathered before the unloading, which would leave nothing to
            // collect. Without a former sheet it stays empty.
            currentDesignSheet->collectLoadedTextures(loaded);
            currentDesignSheet->unloadAllTextures();
        }
        currentDesignSheet = next;
        if (currentDesignSheet)
            currentDesignSheet->loadLayerTextures(loaded);
    }
    rebindDesignTextures();
    menuManager->applyDesignVariant(currentDesignIndex);
    // The look's help panel is wider than the one its texts were measured in.
    if (hooks.layOutHelpPage)
        hooks.layOutHelpPage();
    skipFrameTime();
}

// Replaces the texture regions in the windows' designs with those of the current sheet. A layer
// without a name, or whose name the sheet does not know, keeps the region it has.
void QuendalDoppelkopfNeuApplication::rebindDesignTextures() {
    if (!currentDesignSheet)
        return;
    std::vector<TovWindow*> windows;
    menuManager->collectWindows(windows);
    for (TovWindow* w : windows) {
        std::vector<TovWindowDesign*> designs;
        w->collectDesigns(designs);
        for (TovWindowDesign* d : designs)
            for (auto& layer : d->layers) {
                const std::string& lookup =
                    layer.second.getLookupName().empty() ? layer.second.getName() : layer.second.getLookupName();
                if (lookup.empty())
                    continue;
                if (TovTextureRegion* found = currentDesignSheet->findRegion(lookup, false)) {
                    TovTextureRegion copy = *found;
                    // The found region may carry a different name. Keeping the lookup name in the
                    // copy lets the next rebinding search for the same thing again.
                    copy.setLookupName(lookup);
                    layer.second = copy;
                }
            }
    }
}

// Returns null without a sheet as well as for a region that is not found, so callers test the
// result before drawing.
TovTextureRegion* QuendalDoppelkopfNeuApplication::findDesignTexture(const std::string& name) {
    return currentDesignSheet ? currentDesignSheet->findRegion(name, true) : nullptr;
}

void QuendalDoppelkopfNeuApplication::ensureIngameBackground() {
    // The flag stays set from the first need on. applyIngameBackground reads it to decide whether
    // a newly chosen picture is decoded at once or left until it is needed.
    ingameBackgroundShown = true;
    for (TovTextureRegion* r : {ingameBackgroundRegion, ingameBackgroundRegionHori})
        if (r && r->texture && !r->texture->isCreated())
            r->texture->create();
}

// An unchanged or out-of-range index leaves the present background alone. Otherwise the old pair
// of textures is unloaded before the members are pointed at the new one: n = 3 looks up INGAME_BG3
// and INGAME_BG3_HORI.
void QuendalDoppelkopfNeuApplication::applyIngameBackground(int n) {
    if (n == backgroundIndex || n < 0 || n >= backgroundCount || !ingameSheet)
        return;
    for (TovTextureRegion* r : {ingameBackgroundRegion, ingameBackgroundRegionHori})
        if (r && r->texture)
            ingameSheet->unloadTexture(r->texture->getName());
    backgroundIndex = n;
    ingameBackgroundRegion = ingameSheet->findRegion("INGAME_BG" + std::to_string(n), true);
    ingameBackgroundRegionHori = ingameSheet->findRegion("INGAME_BG" + std::to_string(n) + "_HORI", true);
    if (ingameBackgroundShown)
        ensureIngameBackground();
    for (const char* name : {"WND_INGAME", "WND_OPTIONS_GFX_BACKGROUND"}) {
        TovWindow* w = menuManager->findWindow(name);
        if (!w)
            continue;
        std::vector<TovWindowDesign*> designs;
        w->collectDesigns(designs);
        for (TovWindowDesign* d : designs) {
            // The size test keeps the subtraction from wrapping around on short names. For
            // "normal_hori", 11 characters long, the comparison starts at 6 and finds "_hori", so
            // the design gets the landscape picture.
            const bool isHori = d->name.size() >= 5 && d->name.compare(d->name.size() - 5, 5, "_hori") == 0;
            TovTextureRegion* r = isHori ? ingameBackgroundRegionHori : ingameBackgroundRegion;
            if (r)
                d->layers["normal"] = *r;
        }
        // The designs hold copies of the regions, so the window has to take up its design again
        // after the exchange.
        w->reapplyDesign(animateMenus());
    }
}

void QuendalDoppelkopfNeuApplication::applyOptions(const profile::ProfilDaten& profil) {
    const double percent = profil.allgemeineOptionen.virtualResolutionPercent;
    // Accepts values above 0 up to and including 100; 0 or 120 leaves the resolution as it is. An
    // unchanged value skips applyLogicalSize().
    if (percent > 0.0 && percent <= 100.0 && percent != virtualResolutionPercent) {
        virtualResolutionPercent = percent;
        applyLogicalSize();
    }
    applyIngameBackground(profil.allgemeineOptionen.bgIndex);
    if (kartenTexturSet)
        kartenTexturSet->applyOptions(profil.kartenOptionen);
}

void QuendalDoppelkopfNeuApplication::onFocusChanged(int type) {
    if (!musicPlayer)
        return;
    if (type == TOV_ACTIVITY_FOCUS_GAINED) {
        // Music resumes only if the loss of focus paused it, so music that was already stopped
        // stays silent.
        if (musicPausedByFocus) {
            musicPlayer->play();
            musicPausedByFocus = false;
        }
        active = true;
    } else if (type == TOV_ACTIVITY_FOCUS_LOST) {
        // Mix_PlayingMusic also reports paused music as playing, so a repeated loss of focus keeps
        // the flag set and the music still resumes later.
        if (!musicPlayer->disabled && Mix_PlayingMusic()) {
            Mix_PauseMusic();
            musicPausedByFocus = true;
        }
        soundManager->stopAllSounds();
        // While inactive, update() returns at once and render() lays the dark veil over the
        // picture.
        active = false;
    }
}

void QuendalDoppelkopfNeuApplication::onPlayerCardPlayed(model::Player& player) {
    if (player.isComputer())
        skipFrameTime();
}

void QuendalDoppelkopfNeuApplication::updateSoundVolume() {
    // The profile stores a percentage, so 80 becomes 0.8. Without a profile the last volume stays
    // in force.
    if (profile::ProfilDaten* p = currentProfil())
        soundManager->masterVolume = p->soundOptionen.soundVolume / 100.0;
}

// Runs the music as a cycle of musicFadeState: 0 fades in, 1 holds, 2 fades out, and 3 is silent
// and ready for the next track. The level moves by 0.4 a second, so a full fade takes 2.5 seconds.
void QuendalDoppelkopfNeuApplication::updateMusic(double dt) {
    if (!musicPlayer)
        return;
    const bool situation = inGame && !optionsOpen && !helpOpen;
    // The first pass just records the situation; otherwise the comparison at the end could take
    // the start for a change and fade out.
    if (!musicSituationKnown) {
        musicSituationKnown = true;
        musicSituation = situation;
    }
    // While options are being edited, the edited profile's volume counts, so a change is heard
    // before it is saved.
    profile::ProfilDaten* p = editedProfil ? editedProfil : currentProfil();
    const double v = p ? p->soundOptionen.musikVolume / 100.0 : 0.5;
    if (musicFadeState == 0) {
        musicLevel += dt * 0.4;
        if (musicLevel >= 1.0) {
            musicLevel = 1.0;
            musicFadeState = 1;
        }
    } else if (musicFadeState == 2) {
        musicLevel -= dt * 0.4;
        if (musicLevel <= 0.0) {
            musicLevel = 0.0;
            musicFadeState = 3;
            musicPlayer->stop();
        }
    }
    const int percent = int(musicLevel * v * 100.0);
    // At zero volume the player is stopped, but fading goes on. Once the volume rises again, the
    // branch below finds the player stopped and loads a track.
    if (v <= 0.0) {
        if (!musicPlayer->isStopped())
            musicPlayer->stop();
    } else {
        // A stopped player is restarted in states 0 and 1 but not in 2, where the fade must first
        // run out. Reaching 3 above leads here in the same pass, so the new track starts at level
        // 0.
        if (musicFadeState == 3 || ((musicFadeState == 0 || musicFadeState == 1) && musicPlayer->isStopped())) {
            const std::string track = musicTrack == 1
                                          ? "musik/hintergrundkulisse" + std::to_string(std::rand() % 3) + ".mp3"
                                          : std::string("musik/menumusik.mp3");
            musicPlayer->loadMusic(track);
            musicPlayer->rewind();
            musicPlayer->play();
            if (musicFadeState == 3)
                musicFadeState = 0;
        }
        // The level is scaled by the profile's volume: level 0.5 at 80 percent gives 40.
        musicPlayer->setVolume(uint16_t(percent < 0 ? 0 : percent));
    }
    // Checked last, so the fade-out begins with the next pass, from whatever level was reached. A
    // change back during the fade just swaps musicTrack, which is read when the fade has ended.
    if (situation != musicSituation) {
        musicFadeState = 2;
        musicTrack = situation ? 1 : 2;
        musicSituation = situation;
    }
}
