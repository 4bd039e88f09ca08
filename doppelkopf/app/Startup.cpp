// Start-up in its fixed order, the resources it loads, and the tear-down.

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/SystemMeldung.h"

#include "app/NamenListen.h"
#include "app/TutorialManager.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovStillLayer.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "model/Partie.h"
#include "model/SpielAuswertung.h"
#include "profile/KartenTexturSet.h"
#include "profile/ProfilManager.h"
#include "sound/TovMusicPlayer.h"
#include "sound/TovSoundManager.h"
#include "view/PartieView.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace TovEngine;

namespace {

// Each word goes unchanged into a sound's name and, lower-cased, into its file name in
// registerVoiceOver, so a changed spelling here also changes the file that is looked for.
const char* const kSpielWoerter[] = {
    "KONTRA", "RE", "KLOPFEN", "KEINE90", "KEINE60", "KEINE30", "SCHWARZ", "GESUND", "VORBEHALT",
    "PFLICHTSOLO", "LUSTSOLO", "HOCHZEIT", "EINMISCHEN", "SCHWEIN", "SCHWEINE", "ERSTES", "ZWEITES",
    "BEIDE", "ALS", "NORMALES_SOLO", "SOLOK", "FLEISCHLOSER", "KOEHLER", "SOKRATES", "REINES", "JA", "NEIN"};
// The umlauts are written as UTF-8 bytes because voiceFileName replaces exactly these byte pairs:
// "König" leads to a file name starting with "koenig".
const char* const kKartenWoerter[] = {
    "Neun", "Bube", "Unter", "Jack", "Dame", "Ober", "Queen", "K\xC3\xB6nig", "King", "Zehn", "Ass", "Ace",
    "Neunen", "Buben", "Jacks", "Damen", "Queens", "K\xC3\xB6nige", "Kings", "Zehnen", "Asse", "Aces", "Karo",
    "Schellen", "Diamonds", "Herz", "Rot", "Hearts", "Pik", "Blatt", "Spades", "Kreuz", "Eichel", "Clubs"};

// What start-up cannot go on without: its texts, fonts and the menu and table art.
const char* const kUnverzichtbar[] = {"language/german.yaml", "language/english.yaml", "fonts/TT0541M.TTF",
                                      "textures/menu_design1.yaml", "textures/ingame.yaml"};

} // namespace

// Finds the first reason why the archive cannot be used: not opened, entries cut off, or an
// indispensable file not in it. With a reason it fills startupError, logs it and returns false;
// with none it leaves startupError alone and returns true.
bool QuendalDoppelkopfNeuApplication::archiveUsable() {
    const std::string archiv = fileSystem->archivePath();
    std::string grund;
    if (!fileSystem->hasArchive()) {
        // The archive did not open: a file at that path counts as damaged, no file as missing.
        grund = isRegularFile(archiv) ? "damaged / beschädigt" : "missing / fehlt";
    } else if (fileSystem->damagedArchiveEntries() > 0) {
        grund = "damaged, " + std::to_string(fileSystem->damagedArchiveEntries()) + " entries cut off / beschädigt";
    } else {
        for (const char* name : kUnverzichtbar)
            if (!fileSystem->findGobEntry(name)) {
                // The first absent file is enough for the message, so the search stops here.
                grund = std::string("incomplete, no ") + name + " / unvollständig";
                break;
            }
    }
    if (grund.empty())
        return true;
    // Both languages stand in one text because the language tables are loaded only later in
    // start-up.
    startupError = "Doppelkopf kann nicht starten: das Datenarchiv \"" + archiv + "\" im Arbeitsordner ist nicht " +
                   "brauchbar (" + grund + "). Bitte das Spiel neu installieren oder mit scripts/play.sh neu bauen." +
                   "\n\nDoppelkopf cannot start: its data archive \"" + archiv +
                   "\" in the working folder cannot be used. Please reinstall the game or rebuild it with " +
                   "scripts/play.sh.";
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Archive %s unusable: %s", archiv.c_str(), grund.c_str());
    return false;
}

void QuendalDoppelkopfNeuApplication::showSystemMessage(const std::string& text) const {
    app::zeigeSystemMeldung(window, "Doppelkopf", text);
}

void QuendalDoppelkopfNeuApplication::showProfileProblems() {
    // Entering a menu clears its overlays: the hint waits until the main menu is in (update).
    pendingProblemText = app::ladeHinweisText(*localization, profile::ProfilManager::instance()->lademeldungen());
}

// The static lives inside the function, so it is constructed on first use and can be set from any
// other file's static initialisation. The returned reference is what callers assign their
// installer to.
std::function<void(QuendalDoppelkopfNeuApplication&)>& QuendalDoppelkopfNeuApplication::screenInstaller() {
    static std::function<void(QuendalDoppelkopfNeuApplication&)> installer;
    return installer;
}

// Runs the whole start-up in numbered steps, where later steps use what earlier ones made:
// profiles before languages, languages before the splash, sheets before menus, menus before the
// options are applied. Each finished stage adds its name to startupSteps, so the last entry tells
// how far start-up came.
QuendalDoppelkopfNeuApplication::QuendalDoppelkopfNeuApplication(const TovApplicationSettings& settings)
    : TovApplication(settings) {
    // 2. members
    radioGroup1 = std::make_unique<TovRadioGroup>();
    radioGroup2 = std::make_unique<TovRadioGroup>();
    lastAuswertung = std::make_unique<model::SimpleSpielAuswertung>();
    // The program's own buttons go first: the first registration of a name wins, so a screen
    // installed below cannot replace one of these handlers.
    registerCoreButtons();
    // The installer gets an object whose sheets, menus and tutorial manager are still null. It can
    // fill hooks and register buttons here, but anything that needs those objects has to wait
    // inside a callback.
    if (screenInstaller())
        screenInstaller()(*this);
    startupSteps.push_back("members");

    // 3. archive
    fileSystem->setAppFolderName("Doppelkopf");
    fileSystem->setArchivePath("doppelkopf.gob");
    fileSystem->openGobArchive(fileSystem->archivePath());
    if (!archiveUsable()) {
        // Without its data the program would show a black window: say why and stop.
        showSystemMessage(startupError);
        // Leaves the object half built: startupSteps ends at "members", startupError is set, and
        // the sheets, match and tutorial manager stay null. The destructor has to cope with that
        // state.
        return;
    }
    startupSteps.push_back("archive");

    // 4. title, 5. user folder
    SDL_SetWindowTitle(window, "Doppelkopf");
    const std::string userFolder = fileSystem->userDataFolder();
    if (!isDirectory(userFolder))
        createDirectory(userFolder);
    startupSteps.push_back("userFolder");

    // 6. drop zones
    dropZone = TovRect(0.1f, 0.3f, 0.9f, 0.6f);
    dropZoneHori = TovRect(0.27f, 0.15f, 0.73f, 0.48f);

    // 7. design sheet
    currentDesignIndex = 0;
    designSheetCount = 1;
    designSheets[0] = new TovTextureManager(fileSystem, renderer, "textures/menu_design1.yaml");
    designSheets[1] = nullptr;
    // A second pointer to the same sheet, not a second owner; the destructor deletes it through
    // designSheets only.
    currentDesignSheet = designSheets[0];
    startupSteps.push_back("designSheet");

    // 8. tutorial manager
    tutorialManager = new TutorialManager(menuManager, currentDesignSheet);
    // These four handlers look at the hook when the signal fires, so a hook set or replaced later
    // still takes effect. The connections are kept in the list so that the destructor can cut them
    // all at once.
    connections.emplace_back(tutorialManager->windowShown.connect([this](TovWindow* w) {
        if (hooks.onTutorialWindowShown) hooks.onTutorialWindowShown(w);
    }));
    connections.emplace_back(tutorialManager->tutorialStarted.connect([this](const std::string& s) {
        if (hooks.onTutorialStarted) hooks.onTutorialStarted(s);
    }));
    connections.emplace_back(tutorialManager->stepShown.connect([this](const std::string& s) {
        if (hooks.onTutorialStep) hooks.onTutorialStep(s);
    }));
    connections.emplace_back(tutorialManager->tutorialEnded.connect([this](const std::string& s) {
        if (hooks.onTutorialEnded) hooks.onTutorialEnded(s);
    }));
    tutorialManager->landscape = renderContext->landscape;
    // A swinging arrow redraws the table around it at each place: four places a second keep
    // a tour's screen near the cost of a still one.
    tutorialManager->arrowStepsPerSecond = 4;
    // The arrow's texture is created here if its region has one that is not created yet. A sheet
    // without the region leaves the manager's arrowRegion as it was.
    if (TovTextureRegion* arrow = currentDesignSheet->findRegion("TUTORIAL_ARROW")) {
        if (arrow->texture && !arrow->texture->isCreated())
            arrow->texture->create();
        tutorialManager->arrowRegion = arrow;
    }
    // Called only now because the tutorial manager has to exist before tours can be registered
    // with it.
    if (hooks.registerTutorials)
        hooks.registerTutorials();
    else
        logMissing("registerTutorials");
    startupSteps.push_back("tutorials");

    // 9. profiles
    profile::verbindeModellMitProfil();
    profile::ProfilManager* pm = profile::ProfilManager::instance();
    if (pm->current)
        pm->current->tutorialManager = tutorialManager;
    pm->loadAll(*fileSystem);
    startupSteps.push_back("profiles");

    // 10. full screen
    if (profile::ProfilDaten* p = currentProfil()) {
        // The call toggles rather than sets, so it is made only when the stored wish differs from
        // the present state; calling it unconditionally would leave full screen for a user who
        // wants it.
        const bool isFull = isFullscreen();
        // Test windows have a fixed size and stay windowed.
        const bool fixedSize = this->settings.initialWidth > 0 && this->settings.initialHeight > 0;
        if (p->allgemeineOptionen.fullscreen != isFull && !fixedSize)
            toggleFullscreen();
    }

    // 11. languages
    localization->loadTable(0, "language/german.yaml");
    localization->loadTable(1, "language/english.yaml");
    // A stored language other than 1 falls back to table 0, German. Without a profile the language
    // is left as it is.
    if (profile::ProfilDaten* p = currentProfil())
        localization->setLanguage(p->allgemeineOptionen.language == 1 ? 1 : 0);
    startupSteps.push_back("languages");

    // 12. splash
    // Only the one splash this window shows is decoded (showSplash makes it ready).
    splashSheet = new TovTextureManager(fileSystem, renderer, "textures/splash.yaml");
    // The name is put together from the window's shape and the language, so the language has to be
    // set before: a wide window in English looks for "TEX_SPLASH_HORI_ENG", a tall one in German
    // for "TEX_SPLASH". A name the sheet lacks just shows no splash.
    std::string splashName = "TEX_SPLASH";
    if (windowWidth > windowHeight)
        splashName += "_HORI";
    if (localization->getLanguage() == 1)
        splashName += "_ENG";
    if (TovTextureRegion* splash = splashSheet->findRegion(splashName))
        showSplash(splash);
    startupSteps.push_back("splash");

    // 13. music player (started by the first frames)
    musicPlayer = &TovMusicPlayer::instance();
    musicPlayer->setFileSystem(fileSystem);

    // 14. window icon
    {
        // This sheet lives only for this block. SDL copies the icon's surface, so the texture can
        // be unloaded right after the icon is set.
        TovTextureManager icons(fileSystem, renderer, "textures/msc.yaml");
        icons.loadTexture("APPICON");
        TovTexture* icon = icons.findTexture("APPICON");
        if (icon && icon->getSurface())
            SDL_SetWindowIcon(window, icon->getSurface());
        icons.unloadTexture("APPICON");
    }

    // 15. in-game sheet
    ingameSheet = new TovTextureManager(fileSystem, renderer, "textures/ingame.yaml");

    // 16. fonts, sounds, spoken keywords
    loadFonts();
    loadSounds();
    // Reads the current profile's sound options, so it has to come after the profiles are loaded.
    registerVoiceOver();
    startupSteps.push_back("fontsSounds");

    // 17. in-game background 0
    backgroundIndex = 0;
    backgroundCount = 13;
    ingameBackgroundRegion = ingameSheet->findRegion("INGAME_BG0", true);
    ingameBackgroundRegionHori = ingameSheet->findRegion("INGAME_BG0_HORI", true);
    // Decoded when the table or the options first show them (ensureIngameBackground).

    // 18. rules, 19. card textures, 20. name lists
    ruleCount = 49;
    // Built on the in-game sheet by reference, so the sheet must outlive it; the destructor
    // deletes the two in that order.
    kartenTexturSet = new profile::KartenTexturSet(*ingameSheet);
    kartenTexturSet->load();
    // Other card pictures make the list of cards to decode ahead out of date, so it is dropped on
    // each change.
    connections.emplace_back(kartenTexturSet->changed.connect([this] { cardsAhead.forget(); }));
    loadNameLists();
    startupSteps.push_back("cardsNames");

    // 21. menus
    buildAllMenus();
    startupSteps.push_back("menus");

    // 22. first start of a profile
    if (profile::ProfilDaten* p = currentProfil()) {
        // Runs once for a profile, as the flag is cleared at the end whatever the language. It
        // stands before applyOptions, so the card setting made here for English is already in the
        // profile when that reads it.
        if (p->firstAppStart) {
            if (localization->getLanguage() == 1)
                p->kartenOptionen.setBezeichnerStd(2);
            p->clearFirstAppStart();
        }
    }

    // 23. orientation
    connections.emplace_back(landscapeChanged.connect([this](bool l) { onOrientationChanged(l); }));

    // 24. options of the current profile
    if (profile::ProfilDaten* p = currentProfil())
        applyOptions(*p);
    startupSteps.push_back("options");

    // 25. splash gone
    splashSheet->unloadAllTextures();
    delete splashSheet;
    // Nulled because the destructor deletes this pointer too; deleting null does nothing.
    splashSheet = nullptr;

    showProfileProblems();

    // 26., 27.
    skipFrameTime();
    // Connected last, so focus changes signalled during start-up do not reach onFocusChanged while
    // things are still being built.
    connections.emplace_back(eventSource->activitySignal().connect([this](int type) { onFocusChanged(type); }));
    startupSteps.push_back("focus");
}

// Takes things down users first: whatever points at an object goes before that object. It also
// runs after a start-up that stopped at the archive, where most of these pointers are still null
// and deleting them has no effect.
QuendalDoppelkopfNeuApplication::~QuendalDoppelkopfNeuApplication() {
    // Cuts every stored signal connection first, so that nothing signalled during the tear-down
    // calls back into this half-destroyed object.
    connections.clear();
    // 1. tutorial manager (its windows go with it)
    // After exit() the profile manager is gone; asking for it would make a default one.
    if (profile::ProfilManager* pm = profile::ProfilManager::hasInstance() ? profile::ProfilManager::instance() : nullptr)
        for (auto& p : pm->profiles)
            if (p && p->tutorialManager == tutorialManager)
                p->tutorialManager = nullptr;
    delete tutorialManager;
    tutorialManager = nullptr;

    // 2. music
    if (TovMusicPlayer::hasInstance())
        TovMusicPlayer::destroyInstance();
    musicPlayer = nullptr;

    // 3. shared hint windows: the main menu alone deletes them
    if (menuManager) {
        // One hint window is registered with several menus. It is taken out of the others here,
        // before deleteAllMenus below, so that it is not deleted more than once.
        for (const char* m : {"MENU_OPTIONS", "MENU_INGAME", "MENU_HELP"})
            if (TovMenu* menu = menuManager->findMenu(m))
                menu->unregisterWindow("WND_OVERLAY_HINT");
        for (const char* m : {"MENU_OPTIONS", "MENU_INGAME"})
            if (TovMenu* menu = menuManager->findMenu(m))
                menu->unregisterWindow("WND_OVERLAY_HINTBIG");
    }

    // 4. card textures, table view, match
    cardsAhead.forget();
    delete kartenTexturSet;
    kartenTexturSet = nullptr;
    // The view goes before the match, as a view must not outlive what it shows.
    delete partieView;
    partieView = nullptr;
    delete partie;
    partie = nullptr;
    delete editedProfil;
    editedProfil = nullptr;

    // 5. sheets; the menus' windows still hold regions of them, so the menus go first
    if (menuManager)
        menuManager->deleteAllMenus();
    // Covers both slots; the unused second one is null. currentDesignSheet pointed into this array
    // and is therefore only reset, not deleted.
    for (auto& sheet : designSheets) {
        delete sheet;
        sheet = nullptr;
    }
    currentDesignSheet = nullptr;
    delete ingameSheet;
    ingameSheet = nullptr;
    delete splashSheet;
    splashSheet = nullptr;
}

// Loads twelve fonts, six sizes for each of two name families, all from the same font file. A
// font's name is family, size word and "_DESIGN0", for example "FONT_TEXT_SMALL2_DESIGN0".
void QuendalDoppelkopfNeuApplication::loadFonts() {
    const int w = windowWidth, h = windowHeight;
    // The window's diagonal in pixels, cut to a whole number: 800 by 600 gives 1000. Multiplying
    // as double keeps the squares from overflowing an int.
    const int diagonal = int(std::sqrt(double(w) * w + double(h) * h));
    static const std::pair<const char*, int> kSizes[] = {{"LARGE", 90}, {"NORMAL", 50}, {"SMALL2", 35},
                                                         {"SMALL3", 21}, {"SMALL4", 19}, {"SMALL", 24}};
    for (const char* family : {"FONT_TEXT_", "FONT_TEXT2_"})
        for (const auto& s : kSizes)
            fontManager->loadFont(std::string(family) + s.first + "_DESIGN0", "fonts/TT0541M.TTF", s.second,
                                  diagonal);
}

void QuendalDoppelkopfNeuApplication::loadSounds() {
    static const std::pair<const char*, const char*> kSounds[] = {
        {"SOUND_MISCHEN", "sounds/mischen.ogg"},        {"SOUND_MISCHEN2", "sounds/karten_move.ogg"},
        {"SOUND_KARTEMOVED", "sounds/bonuscardplay.ogg"}, {"SOUND_BUTTONCLICK", "sounds/klick_menu.ogg"},
        {"SOUND_BUTTONCLICK2", "sounds/sound111.ogg"},  {"SOUND_HINT", "sounds/paper.ogg"}};
    for (const auto& s : kSounds)
        soundManager->loadSound(s.first, s.second);
}

// Registers or unloads the spoken keywords as the current profile's switch says; without a profile
// they count as off. Each of the 61 words comes in two voices and two languages, which makes 244
// names. Both branches build the same names, so a later call with the switch off removes what an
// earlier one registered.
void QuendalDoppelkopfNeuApplication::registerVoiceOver() {
    profile::ProfilDaten* p = currentProfil();
    const bool on = p && p->soundOptionen.useVertonung;
    for (const char* gender : {"_M", "_W"})
        for (const char* language : {"_ENG", ""}) {
            auto one = [&](const char* word) {
                const std::string suffix = std::string(word) + gender + language;
                // The sound's name keeps case and umlauts, and only the path is converted: "König"
                // with "_M" and "_ENG" is registered as "SOUND_König_M_ENG" with the file
                // "sounds/vertonung/koenig_m_eng.ogg".
                const std::string name = "SOUND_" + suffix;
                if (on)
                    soundManager->registerSound(name, voiceFileName("sounds/vertonung/" + suffix + ".ogg"));
                else
                    soundManager->unloadSound(name);
            };
            for (const char* w : kSpielWoerter)
                one(w);
            for (const char* w : kKartenWoerter)
                one(w);
        }
}

std::string QuendalDoppelkopfNeuApplication::voiceFileName(const std::string& path) {
    // The namespace has to be written out: the bare name would find this method again and recurse
    // without end.
    return app::voiceFileName(path);
}

// A list whose file cannot be read stays empty and start-up goes on; drawRandomOpponents then
// gives out numbered names instead.
void QuendalDoppelkopfNeuApplication::loadNameLists() {
    std::string text;
    menNames.clear();
    womenNames.clear();
    if (fileSystem->readAssetText("names_men.txt", text))
        menNames = app::parseNameList(text);
    text.clear();
    if (fileSystem->readAssetText("names_women.txt", text))
        womenNames = app::parseNameList(text);
}

// Throws away the menus there are and builds all of them anew, then connects the menu signals,
// enters the main menu and applies the design. The connections are added on each call and not
// removed here, so the method is meant to run once, from the constructor.
void QuendalDoppelkopfNeuApplication::buildAllMenus() {
    menuManager->deleteAllMenus();
    currentDesignSheet->loadTextureGroup("TG_BG");

    // The order is fixed by this array because the two maps of builders are unordered and would
    // give none. A new screen's builder runs only if its name is listed here.
    static const char* const kOrder[] = {
        "buildMainMenu", "buildOptionsMenu", "buildAccountMenu", "buildAccountDeleteOverlay", "buildCreditsMenu",
        "buildStatisticsMenu", "buildStatisticsDeleteOverlay", "buildHelpMenu", "buildIngameMenu",
        "buildJaNeinQuestionWindow", "build123QuestionWindow", "buildSpielwahlWindow", "buildAuswertungWindow",
        "buildLetzterStichWindow", "buildPartyFinishedWindow", "buildPunkteTabelleWindow", "buildChatWindow",
        "buildSaveOverrideOverlay", "buildPauseOverlay", "buildRestartOverlay", "buildHintOverlay",
        "buildHintBigOverlay"};
    // The builders that are methods of this class. They are looked up before the hooks, so a hook
    // with one of these names is not called.
    const std::unordered_map<std::string, std::function<void()>> own = {
        {"buildMainMenu", [this] { buildMainMenu(); }},
        {"buildAccountMenu", [this] { buildAccountMenu(); }},
        {"buildAccountDeleteOverlay", [this] { buildAccountDeleteOverlay(); }},
        {"buildCreditsMenu", [this] { buildCreditsMenu(); }},
        {"buildStatisticsMenu", [this] { buildStatisticsMenu(); }},
        {"buildStatisticsDeleteOverlay", [this] { buildStatisticsDeleteOverlay(); }}};
    for (const char* name : kOrder) {
        auto o = own.find(name);
        if (o != own.end()) {
            o->second();
            continue;
        }
        auto h = hooks.builders.find(name);
        // An entry that exists but holds an empty function counts as missing too; calling it would
        // throw. A missing builder is logged and the rest are still built.
        if (h != hooks.builders.end() && h->second)
            h->second();
        else
            logMissing(name);
    }
    // The menus of other screens are kept by their builders; find them by name as well.
    if (!menuOptions) menuOptions = menuManager->findMenu("MENU_OPTIONS");
    if (!menuHelp) menuHelp = menuManager->findMenu("MENU_HELP");
    if (!menuIngame) menuIngame = menuManager->findMenu("MENU_INGAME");
    buildTutorialWindows();

    for (int i = 0; i < designSheetCount; ++i)
        if (designSheets[size_t(i)])
            menuManager->buildTextureGroups(designSheets[size_t(i)]);
    menuManager->setHorizontalLayout(windowWidth > windowHeight);
    // Both signals are connected before the switch to the main menu below, so that this first
    // change is handled like later ones.
    connections.emplace_back(menuManager->menuChanged.connect(
        [this](const TovMenu* from, const TovMenu* to) { onMenuChanged(from, to); }));
    connections.emplace_back(menuManager->menuEntered.connect(
        [this](const TovMenu* from, const TovMenu* to) { onMenuEntered(from, to); }));
    switchToMenu("MENU_MAIN");
    applyGuiDesign();
}

// Has the same hook build the four tutorial windows, once for each row. Without the hook the
// windows are skipped and the lack is logged.
void QuendalDoppelkopfNeuApplication::buildTutorialWindows() {
    if (!hooks.buildTutorialOverlays) {
        logMissing("buildTutorialOverlays");
        return;
    }
    struct Row {
        const char* suffix;
        double portraitHeight, landscapeWidth, landscapeHeight;
        TovPoint portrait, landscape;
    };
    // Sizes and centre points for both orientations; portrait has only a height. The points are
    // fractions, so "WND_UP" at 0.25 and "WND_BOTTOM" at 0.75 differ in nothing but their vertical
    // place.
    static const Row kRows[] = {{"WND_CENTER", 400, 600, 500, {0.5, 0.5}, {0.5, 0.5}},
                                {"WND_CENTER_SMALL", 300, 600, 400, {0.5, 0.5}, {0.5, 0.5}},
                                {"WND_BOTTOM", 300, 750, 300, {0.5, 0.75}, {0.5, 0.75}},
                                {"WND_UP", 300, 750, 300, {0.5, 0.25}, {0.5, 0.25}}};
    for (const Row& r : kRows)
        hooks.buildTutorialOverlays(r.suffix, r.portraitHeight, r.landscapeWidth, r.landscapeHeight, r.portrait,
                                    r.landscape);
}

// Runs at the very start of the constructor, when the tutorial manager and the menus are still
// null. The handlers therefore capture only this and read those members at the click.
void QuendalDoppelkopfNeuApplication::registerCoreButtons() {
    registerButton("BUTTON_HELP_OK", [this](TovButton&) { switchToMenu(inGame ? "MENU_INGAME" : "MENU_MAIN"); });
    // Five switches for one setting: the one on the help page and one in each tutorial window.
    // They share a handler, and the help page is shown again afterwards so that it can follow a
    // change made elsewhere.
    for (const char* name : {"TOGGLEBUTTON_HELP_TUTORIAL_ENABLE", "TOGGLEBUTTON_TUTORIAL_WND_CENTER_ENABLE",
                             "TOGGLEBUTTON_TUTORIAL_WND_CENTER_SMALL_ENABLE", "TOGGLEBUTTON_TUTORIAL_WND_BOTTOM_ENABLE",
                             "TOGGLEBUTTON_TUTORIAL_WND_UP_ENABLE"})
        registerButton(name, [this](TovButton& b) {
            tutorialManager->enabled = b.checked;
            saveProfiles();
            if (hooks.showHelpImagePage)
                hooks.showHelpImagePage();
        });
    registerButton("BUTTON_HELP_TUTORIAL_RESET", [this](TovButton&) {
        tutorialManager->resetSeen();
        // The confirmation appears only if the profiles were written; on a failure saveProfiles
        // has already shown its own message in the help menu.
        if (saveProfiles(menuHelp))
            showHint("TEXT_TUTORIALS_RESETTED", menuHelp, true, "");
    });
    for (const char* name : {"BUTTON_TUTORIAL_WND_CENTER_OK", "BUTTON_TUTORIAL_WND_CENTER_SMALL_OK",
                             "BUTTON_TUTORIAL_WND_BOTTOM_OK", "BUTTON_TUTORIAL_WND_UP_OK"})
        // Also a window no step holds any more (the tours reset under it): the manager
        // starts its tour over on it or takes it away.
        registerButton(name, [this](TovButton&) { tutorialManager->closeTutorialWindow(); });
    registerButton("BUTTON_HINT_OK", [this](TovButton&) { closeHint(nullptr); });
}
