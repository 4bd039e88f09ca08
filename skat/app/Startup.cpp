// Start-up in its fixed order, the fonts, and the tear-down.

#include "app/LurvenkoApplication.h"

#include "app/NamenListen.h"
#include "app/SystemMeldung.h"
#include "core/TovEventSource.h"
#include "core/TovEvents.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gfx/TovStillLayer.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "profile/KartenTexturSet.h"
#include "view/PartieView.h"
#include "model/SkatProfil.h"
#include "sound/TovMusicPlayer.h"
#include "sound/TovSoundManager.h"

#include <SDL.h>

#include <cmath>

using namespace TovEngine;

namespace {

// The effects both card programs register under the same names.
const std::pair<const char*, const char*> kSounds[] = {
    {"SOUND_MISCHEN", "sounds/mischen.ogg"},          {"SOUND_MISCHEN2", "sounds/karten_move.ogg"},
    {"SOUND_KARTEMOVED", "sounds/bonuscardplay.ogg"}, {"SOUND_BUTTONCLICK", "sounds/klick_menu.ogg"},
    {"SOUND_BUTTONCLICK2", "sounds/sound111.ogg"},    {"SOUND_HINT", "sounds/paper.ogg"}};

// Drawn into the target as a fraction of it, blended.
void drawRegion(SDL_Renderer* renderer, TovTextureRegion* region, const SDL_Rect* target, bool blend) {
    if (!region || !region->texture)
        return;
    TovTexture* texture = region->texture;
    texture->create();
    if (!texture->isReady() || texture->getWidth() <= 0 || texture->getHeight() <= 0)
        return;
    SDL_Texture* t = texture->getSDLTexture();
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, t, nullptr, target);
}

} // namespace

LurvenkoApplication::LurvenkoApplication(const TovApplicationSettings& settings) : TovApplication(settings) {
    menuManager->settings = TovMenuSettings::lurvenko();
    // 2. members
    for (auto& group : optionGroups)
        group = std::make_unique<TovRadioGroup>();
    registerMenuButtons();
    matchRunning = [this] { return inGame; };
    tableRelayout = [this] {
        if (partieView)
            partieView->relayout();
    };
    startupSteps.push_back("members");

    // 3. full screen (test windows have a fixed size and stay windowed)
    const bool fixedSize = this->settings.initialWidth > 0 && this->settings.initialHeight > 0;
    if (!fixedSize && !(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)))
        toggleFullscreen();

    // 4. folder, archive, title
    fileSystem->setAppFolderName("Lurvenko");
    fileSystem->setArchivePath("skat.gob");
    fileSystem->openGobArchive(fileSystem->archivePath());
    SDL_SetWindowTitle(window, "Lurvanta");
    startupSteps.push_back("archive");

    // 5. user folder, 6. profiles
    const std::string userFolder = fileSystem->userDataFolder();
    if (!isDirectory(userFolder))
        createDirectory(userFolder);
    profile::SkatProfilManager* store = profile::SkatProfilManager::instance();
    store->loadAll(*fileSystem);
    startupSteps.push_back("profiles");

    // 7. drag regions
    trickRegion = TovRect(0.1f, 0.3f, 0.9f, 0.6f);
    trickRegionHori = TovRect(0.27f, 0.15f, 0.73f, 0.48f);
    skatRegion = TovRect(457.f / 768, 373.f / 1024, 676.f / 768, 581.f / 1024);
    skatRegionHori = TovRect(562.f / 1024, 182.f / 768, 726.f / 1024, 370.f / 768);

    // 8. languages; the program always starts in German
    localization->loadTable(0, "language/german.yaml");
    localization->loadTable(1, "language/english.yaml");
    localization->setLanguage(0);
    startupSteps.push_back("languages");

    // 9. splash
    showSplash();
    startupSteps.push_back("splash");

    // 10. music player
    musicPlayer = &TovMusicPlayer::instance();
    musicPlayer->setFileSystem(fileSystem);
    musicPlayer->setVolume(100);

    // 11. pointer and window icon
    miscSheet = new TovTextureManager(fileSystem, renderer, "textures/msc.yaml");
    mouseRegion = miscSheet->findRegion("MOUSE", true);
    miscSheet->loadTexture("APPICON");
    if (TovTexture* icon = miscSheet->findTexture("APPICON"))
        if (icon->getSurface())
            SDL_SetWindowIcon(window, icon->getSurface());
    miscSheet->unloadTexture("APPICON");

    // 12. both looks; the second is current
    designSheets[0] = new TovTextureManager(fileSystem, renderer, "textures/menu_design1.yaml");
    designSheets[1] = new TovTextureManager(fileSystem, renderer, "textures/menu_design2.yaml");
    currentDesignIndex = 1;
    currentDesignSheet = designSheets[1];
    startupSteps.push_back("designSheets");

    // 13. in-game sheet, 14. fonts and sounds
    ingameSheet = new TovTextureManager(fileSystem, renderer, "textures/ingame.yaml");
    createFonts();
    for (const auto& s : kSounds)
        soundManager->loadSound(s.first, s.second);
    startupSteps.push_back("fontsSounds");

    // 15. table background 0, 16. card pictures, 17. name lists
    ingameBackgroundRegion = ingameSheet->findRegion("INGAME_BG0", true);
    ingameBackgroundRegionHori = ingameSheet->findRegion("INGAME_BG0_HORI", true);
    kartenTexturSet = new profile::KartenTexturSet(*ingameSheet, profile::ProfilVariante::Skat);
    kartenTexturSet->load();
    // another set, back or wear: what is decoding is dropped and the new choice listed
    connections.emplace_back(kartenTexturSet->changed.connect([this] { cardsAhead.forget(); }));
    std::string text;
    if (fileSystem->readAssetText("names_men.txt", text))
        menNames = app::parseNameList(text);
    text.clear();
    if (fileSystem->readAssetText("names_women.txt", text))
        womenNames = app::parseNameList(text);
    startupSteps.push_back("cardsNames");

    // 18. every menu
    buildAllMenus();
    startupSteps.push_back("menus");

    // 19. first start: English players get English card names
    if (profile::SkatProfilDaten* p = currentProfil())
        if (p->FirstAppStart) {
            if (localization->getLanguage() == 1)
                p->kartenOptionen.setBezeichnerStd(6);
            p->FirstAppStart = false;
        }

    // 20. orientation, 21. the profile's settings
    connections.emplace_back(landscapeChanged.connect([this](bool l) { menuManager->setHorizontalLayout(l); }));
    if (profile::SkatProfilDaten* p = currentProfil())
        applyProfileSettings(*p);
    startupSteps.push_back("options");

    // What loading the profiles found waits for the main menu.
    pendingProblemText = app::ladeHinweisText(*localization, store->lademeldungen());

    // 23. the first frame reports 0 s, 24. activity, 25. orientation
    skipFrameTime();
    // The music stops while the program is in the background and plays on when it is
    // back; the focus moving to another window changes nothing.
    connections.emplace_back(eventSource->activitySignal().connect([this](int type) {
        if (!musicPlayer)
            return;
        if (type == TOV_ACTIVITY_WILL_ENTER_BACKGROUND) {
            if (!musicInBackground && !musicPlayer->disabled && !musicPlayer->isStopped()) {
                musicInBackground = true;
                musicPlayer->pause();
            }
            if (soundManager)
                soundManager->stopAllSounds();
        } else if (type == TOV_ACTIVITY_DID_ENTER_FOREGROUND && musicInBackground) {
            musicInBackground = false;
            musicPlayer->play();
        }
    }));
    landscape = windowWidth > windowHeight;
    applyLogicalSize();
    landscapeChanged(landscape);
    startupSteps.push_back("orientation");
}

void LurvenkoApplication::showSplash() {
    TovTextureManager splash(fileSystem, renderer, "textures/splash.yaml");
    const bool hori = windowWidth > windowHeight;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    drawRegion(renderer, splash.findRegion(hori ? "TEX_SPLASH_HORI" : "TEX_SPLASH"), nullptr, false);
    // The logo's corner fractions are taken against the other orientation's size, as they always were.
    const double w = windowWidth, h = windowHeight;
    const double refW = hori ? 768.0 : 1024.0, refH = hori ? 1024.0 : 768.0;
    SDL_Rect logo{int(w * 35 / refW), int(h * 25 / refH), 0, 0};
    logo.w = int(w * 280 / refW) - logo.x;
    logo.h = int(h * 309 / refH) - logo.y;
    drawRegion(renderer, splash.findRegion(localization->getLanguage() == 1 ? "TEX_SPLASH_LOGO_ENG"
                                                                            : "TEX_SPLASH_LOGO_GER"),
               &logo, true);
    SDL_RenderPresent(renderer);
    splash.unloadAllTextures();
}

void LurvenkoApplication::createFonts() {
    const int diagonal = int(std::sqrt(double(windowWidth) * windowWidth + double(windowHeight) * windowHeight));
    static const std::pair<const char*, int> kSizes[] = {{"LARGE", 90}, {"NORMAL", 50}, {"SMALL2", 35}, {"SMALL", 24}};
    static const std::pair<const char*, const char*> kFamilies[] = {{"FONT_TEXT_", "fonts/CHAPARRALPRO-BOLD.OTF"},
                                                                     {"FONT_TEXT2_", "fonts/TT0541M.TTF"}};
    for (const auto& family : kFamilies)
        for (const auto& size : kSizes)
            for (const char* design : {"_DESIGN0", "_DESIGN1"})
                fontManager->loadFont(std::string(family.first) + size.first + design, family.second, size.second,
                                      diagonal);
}

LurvenkoApplication::~LurvenkoApplication() {
    endIngame();
    connections.clear();
    if (TovMusicPlayer::hasInstance())
        TovMusicPlayer::destroyInstance();
    musicPlayer = nullptr;
    // The hint windows are shared: the main menu alone deletes them.
    if (menuManager)
        for (const char* m : {"MENU_OPTIONS", "MENU_INGAME"})
            if (TovMenu* menu = menuManager->findMenu(m))
                for (const char* w : {"WND_OVERLAY_HINT", "WND_OVERLAY_HINTBIG"})
                    menu->unregisterWindow(w);
    delete kartenTexturSet;
    kartenTexturSet = nullptr;
    // The menus' windows hold regions of the sheets: the menus go first.
    if (menuManager)
        menuManager->deleteAllMenus();
    for (auto& sheet : designSheets) {
        delete sheet;
        sheet = nullptr;
    }
    currentDesignSheet = nullptr;
    delete ingameSheet;
    ingameSheet = nullptr;
    delete miscSheet;
    miscSheet = nullptr;
    if (!exited)
        profile::SkatProfilManager::destroyInstance();
}
