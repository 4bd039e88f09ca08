/*
 * Builds the running card game around the engine and takes it down again. The constructor creates
 * the menus, connects the engine and mouse signals, loads the data files behind a splash screen
 * and then opens the first menu, with a notice over it if user files were in trouble. The order
 * matters: textures, texts and menus are loaded before the steps that look them up, and the game
 * exists before the controller, lobby and chat that refer to it. The destructor releases these
 * objects with the users before what they use. Mouse events go to the GUI and, while a game is
 * showing, on to the table.
 */
#include "QuendalRommeKiv.h"

#include "AppInfo.h"
#include "AppWindows.h"
#include "ClientIdentity.h"
#include "Clock.h"
#include "DirectInputInterface.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "FontManager.h"
#include "GUIDrawer.h"
#include "GUILabel.h"
#include "GUIProgressBar.h"
#include "GUIRecords.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "GameTexts.h"
#include "HumanRommePlayerKiv.h"
#include "IngameChatKiv.h"
#include "LobbyKiv.h"
#include "MessageMenusKiv.h"
#include "MultiplayerControllerKiv.h"
#include "OptionenMenuKiv.h"
#include "ProfilMenuKiv.h"
#include "SpielParamsMenuKiv.h"
#include "InputStates.h"
#include "Logger.h"
#include "MusicManager.h"
#include "MyGlobals.h"
#include "NamenManagerKiv.h"
#include "ProfilKiv.h"
#include "Random.h"
#include "RenderDevice.h"
#include "RommeKiv.h"
#include "Slideshow.h"
#include "SoundManager.h"
#include "Sprite.h"
#include "StyleKiv.h"
#include "TastaturLayout.h"
#include "TextCodec.h"
#include "Texture.h"
#include "TextureManager.h"
#include "UserFile.h"
#include "VelkorClock.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include "GUIMenu.h"

using namespace Velkor;

namespace {

// Steps over the unnamed node that wraps a file's content; a named or empty tree is returned as it
// is. The result refers into the argument, so a tree passed as a temporary lasts only until the
// end of the calling statement, which is enough for the loaders called that way below.
const XMLNode& topOf(const XMLNode& file) {
    return file.name.empty() && !file.children.empty() ? *file.children.front() : file;
}

// Reads a data file; a missing one reads as an empty tree, logged by name.
XMLNode readDataFile(const std::wstring& path) {
    XMLNode file;
    if (!loadXMLNode(file, path, 0)) logError(L"Data file " + path + L" missing");
    return file;
}

// Gives "Namen.nam" for "user/Namen.nam", and the whole path when it has no forward slash.
std::wstring baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return utf8ToWide(slash == std::string::npos ? path : path.substr(slash + 1));
}

// One sentence for each kind of trouble, naming the files it concerns: the
// copy set aside, or the file itself where it was left alone.
std::wstring userFileNoticeText(const LanguageManager& texts) {
    // The language decides only the quotation marks here: curly ones for ENG, angled ones for
    // every other language.
    const bool english = texts.getLanguageName() == L"ENG";
    const std::wstring open = english ? L"\u201C" : L"\u00BB", close = english ? L"\u201D" : L"\u00AB";
    // The order of this table is the order of the sentences in the notice. Unreadable files and
    // those that could not be set aside share one sentence.
    const struct {
        const wchar_t* id;
        bool (*concerns)(UserFileState);
    } kinds[] = {
        {L"DATEI_BESCHAEDIGT", [](UserFileState state) { return state == UserFileState::Damaged; }},
        {L"DATEI_UNVOLLSTAENDIG", [](UserFileState state) { return state == UserFileState::Incomplete; }},
        {L"DATEI_UNLESBAR",
         [](UserFileState state) { return state == UserFileState::Unreadable || state == UserFileState::NotSetAside; }},
        {L"DATEI_WERTE_ERSETZT", [](UserFileState state) { return state == UserFileState::ValuesRefused; }},
        {L"ORDNER_NICHT_BESCHREIBBAR", [](UserFileState state) { return state == UserFileState::FolderNotWritable; }},
    };
    std::wstring all;
    for (const auto& kind : kinds) {
        std::wstring names;
        // Collects the quoted names of this kind, separated by commas. A folder is named by its
        // full path, a file by its last part, and the copy set aside is preferred to the original
        // where there is one.
        for (const UserFileNotice& notice : userFileNotices())
            if (kind.concerns(notice.state))
                names += (names.empty() ? L"" : L", ") + open +
                         (notice.state == UserFileState::FolderNotWritable
                              ? utf8ToWide(notice.path)
                              : baseName(notice.aside.empty() ? notice.path : notice.aside)) +
                         close;
        // A kind that no notice concerns adds no sentence, so the result is empty when there is
        // nothing to tell. The constructor tests for that before it shows the notice.
        if (names.empty()) continue;
        std::wstring text = texts.getText(kind.id);
        // Without the text the names still tell what happened.
        if (text.find(L"%s") == std::wstring::npos) text = std::wstring(kind.id) + L": %s";
        // The placeholder is two characters long and is surely there after the line above. With
        // two damaged files and no usable text, the German form reads: DATEI_BESCHAEDIGT: »a«,
        // »b«.
        text.replace(text.find(L"%s"), 2, names);
        all += (all.empty() ? L"" : L" ") + text;
    }
    return all;
}

// The GUI draws with the engine's sprite, textures and texts, on a screen of
// the back buffer's size.
void bindGuiToDevice() {
    // Runs at start-up and again after each device reset. Without a device the sprite, textures
    // and texts are still set, while the screen sizes keep their former values.
    D3DInterface& graphics = D3DInterface::instance();
    setGuiSprite(&graphics.getSprite());
    setGuiTextureManager(&graphics.getTextureManager());
    setGuiLanguage(&VelkorEngine::instance().getLanguageManager());
    setGameLanguages(&VelkorEngine::instance().getLanguageManager());
    if (platform::RenderDevice* device = graphics.getDevice()) {
        guiScreen() = GUIScreen{static_cast<float>(device->width()), static_cast<float>(device->height())};
        StyleManagerKiv::instance().setScreenSize(
            D3DXVECTOR2(static_cast<float>(device->width()), static_cast<float>(device->height())));
    }
}

// A screen-size change: the GUI and the card layout follow the new back buffer.
struct DeviceResetListener : sigslot::has_slots {
    // The new sizes are set first, so the GUI handles the reset with the new back buffer's
    // measures already in place.
    void onReset() {
        bindGuiToDevice();
        GUISystem::instance().onDeviceReset();
    }
};
// Lives until the program ends and so outlasts the application object, whose destructor has to
// disconnect it by hand.
DeviceResetListener& deviceResetListener() {
    static DeviceResetListener listener;
    return listener;
}

} // namespace

QuendalRommeKiv::QuendalRommeKiv(const RommeAppOptions& appOptions) : startOptions(appOptions) {
    VelkorEngine& engine = VelkorEngine::instance();
    // 1. Looking the store up reads profile.prf; none of our slots hears that load.
    ProfilManagerKiv& profiles = ProfilManagerKiv::instance();
    globals = myGlobals();
    GUISystem& gui = GUISystem::instance();
    GUIMenuManagerN& menus = GUIMenuManagerN::instance();
    LanguageManager& texts = engine.getLanguageManager();
    TextureManager& textureManager = D3DInterface::instance().getTextureManager();
    StyleManagerKiv& styles = StyleManagerKiv::instance();
    // Built in the order of use: the rules menu takes the message menus and the profile menu takes
    // the rules menu, each by reference. The destructor releases them the other way round.
    messageMenus = std::make_unique<MessageMenusKiv>(gui, menus, texts, textureManager);
    ruleMenus = std::make_unique<SpielParamsMenuKiv>(gui, texts, *messageMenus, NamenManagerKiv::instance());
    profilMenu = std::make_unique<ProfilMenuKiv>(gui, menus, texts, profiles, styles, *ruleMenus);
    optionMenu = std::make_unique<OptionenMenuKiv>(gui, menus, texts, textureManager,
                                                   D3DInterface::instance().getDisplay(), styles, profiles);
    // The lobby and the game are created later, in loadDataFiles, and are gone again before the
    // message menus are. These actions therefore test for them at each call instead of capturing
    // them.
    messageMenus->actions.onlineHasTrace = [this] { return lobby && lobby->hasTrace(); };
    messageMenus->actions.leaveMultiplayer = [this](const std::wstring& menu) { leaveMultiplayer(menu); };
    messageMenus->actions.resetServerSelection = [this] {
        if (lobby) lobby->resetServerSelection();
    };
    messageMenus->actions.refreshServerList = [this] {
        if (lobby) lobby->refreshServerList();
    };
    messageMenus->actions.giveUpGameScreen = [this] {
        if (game) game->clearRoundStarted();
        inGame = false;
    };
    optionMenu->storeKartenPositions = [this] { storeKartenPositions(); };
    optionMenu->restoreKartenPositions = [this] { restoreKartenPositions(); };
    // 2. The relay identity.
    clientId = loadOrCreateRelayIdentity(wideToUtf8(AppInfo::instance().getUserFolder()));
    // Only logged; the start goes on with an empty id.
    if (clientId.empty()) logError(L"Client id: the identity file cannot be read or written");
    // 3. All drawing goes through the device's sprite.
    bindGuiToDevice();
    textureDeviceReset().connect(&deviceResetListener(), &DeviceResetListener::onReset);
    // 4. Branding, 5. splash.
    playSlideshow(L"branding\\", startOptions.slideshowMs, startOptions.slideshowMs / 10, startOptions.slideshowMs / 10);
    // Loaded ahead of the other data, because showSplashProgress looks its windows up by name.
    gui.loadLayout(topOf(readDataFile(L"data\\GUI\\Splash.gui")));
    showSplashProgress(0.0f);
    // 6. No time measures while playing.
    MeasureManager::measuringEnabled() = false;
    // 7. Slots.
    engine.onUpdate.connect(this, &QuendalRommeKiv::onUpdate);
    engine.onRender.connect(this, &QuendalRommeKiv::onRender);
    // These callbacks capture this object, so the destructor has to take them back from the
    // engine.
    engine.setStillSeconds([this] { return stillSeconds(); });
    engine.setNewsCheck([this] { return lobby && lobby->hasNewsWaiting(); }, [this] { return networkLookSeconds(); });
    MouseState& mouse = DirectInputInterface::instance().getInputStates().mouse;
    mouse.onButtonPressed.connect(this, &QuendalRommeKiv::onMouseButtonDown);
    mouse.onButtonReleased.connect(this, &QuendalRommeKiv::onMouseButtonUp);
    mouse.onAxis.connect(this, &QuendalRommeKiv::onMouseAxis);
    engine.onActivate.connect(this, &QuendalRommeKiv::onAppActivate);
    optionMenu->connectTrialSignals();
    // Connected after the store has read its file, so profiles that were loaded then reach the
    // panel through the explicit buildProfilPanel call at the end of loadDataFiles.
    profilMenu->connectStore();
    engine.setRenderRate(50.0);
    // 8.-21. The data files, the menus and the game.
    loadDataFiles();
    // 22.
    playModeMusic();
    refreshButtonBar();
    // 23. The active profile's settings.
    if (ProfilKiv* active = profiles.getActiveProfil()) {
        // The menus and styles exist and the data files are loaded by now, so the settings can be
        // applied. The language and the buttons are refreshed afterwards.
        ruleMenus->loadFromProfil(*active);
        styles.setKartenset(active->getKartenset());
        styles.setBackType(active->getDeckblatt());
        styles.setStyle(active->getKartenanordnung());
    }
    // 24.
    applyLanguage();
    refreshAutoLayoutButton();
    refreshDenkblasen();
    refreshButtonBar();
    // 25. The first menu: a new profile on the first start, else the main menu.
    // Damaged or unreadable user files are told over the first menu, which OK then shows.
    const std::wstring notice = userFileNoticeText(texts);
    // The text was put together above; clearing the lists now keeps the same trouble from being
    // told a second time.
    userFileNotices().clear();
    profiles.clearNotices();
    const bool mainMenu = profilMenu->selectStartProfil();
    // Shown after the first menu was chosen. The menu named here is the one OK leads to: the main
    // menu with a profile, or the menu for a new one without.
    if (!notice.empty()) messageMenus->showOkNoticeText(notice, mainMenu ? L"HAUPTMENU" : L"NEUES_PROFILE_MENU");
    // The deck that a table and the options' look tab show is decoded while
    // the first menu rests, not after the click that leads there.
    prepareAfterNextFrame(TablePreparation::DecodeDeck);
}

// Loads everything in the order the later steps rely on, and redraws the splash after the slower
// groups, at 0.25, 0.5 and 1. A missing file is logged and the start goes on, so look-ups made
// later have to cope with absent entries.
void QuendalRommeKiv::loadDataFiles() {
    GUISystem& gui = GUISystem::instance();
    D3DInterface& graphics = D3DInterface::instance();
    // 8. The display choices.
    optionMenu->readDisplayState();
    // 9. Keyboard layouts.
    TastaturLayoutManager::instance().loadLayouts(topOf(readDataFile(L"tastaturlayout.lay")));
    // 10. Shipped names, then the user's own.
    NamenManagerKiv& names = NamenManagerKiv::instance();
    // The shipped names are read before the user's file, whose path is the same one the destructor
    // saves the lists to.
    names.read(topOf(readDataFile(L"data\\Namen.nam")));
    names.loadUserFile(AppInfo::instance().getUserFolder() + L"/Namen.nam");
    showSplashProgress(0.25f);
    // 11. Textures.
    if (!graphics.getTextureManager().loadTextureListFile(L"data\\Textures\\textures.tex"))
        logError(L"Data file data\\Textures\\textures.tex missing");
    showSplashProgress(0.5f);
    // 12. Texts.
    LanguageManager& texts = VelkorEngine::instance().getLanguageManager();
    // Both languages are loaded whichever one is in use.
    texts.loadLanguageFile(topOf(readDataFile(L"data\\texte.lng")));
    texts.loadLanguageFile(topOf(readDataFile(L"data\\texte_eng.lng")));
    // 13. Fonts (created at once: the device exists).
    FontManager& fonts = FontManager::instance();
    fonts.loadFontFile(topOf(readDataFile(L"data\\fonts.fnt")));
    fonts.createAllFonts();
    // 14. One tree for sounds and music.
    {
        // Kept in a local variable because two managers read the same tree; the block frees it
        // once both are done.
        const XMLNode sounds = readDataFile(L"data\\Sounds\\sounds.snd");
        SoundManager::instance().loadSounds(topOf(sounds));
        MusicManager::instance().loadMusicList(topOf(sounds));
    }
    // 15. Menus and their layouts.
    GUIMenuManagerN& menus = GUIMenuManagerN::instance();
    menus.loadMenus(topOf(readDataFile(L"data\\GUI\\menus.mnu")));
    // Connected after the menus are loaded, so onMenuChanged hears only the changes from here on.
    menus.menuChanged.connect(this, &QuendalRommeKiv::onMenuChanged);
    // 16. Every window's click.
    ruleMenus->soloHumanPlayers = 1;
    ruleMenus->soloCpuPlayers = 1;
    connectMenuButtons();
    // 17. Backgrounds.
    TextureManager& textures = graphics.getTextureManager();
    // Slot 0 holds the texture BG and slots 1 to 10 the ingame ones, shifted by one: Ingame3_HG
    // lands in slot 4.
    backgroundTextures[0] = textures.findTexture2D(L"BG");
    for (int i = 0; i < 10; ++i)
        backgroundTextures[i + 1] = textures.findTexture2D(L"Ingame" + std::to_wstring(i) + L"_HG");
    // The option menu gets a copy of the table, so it must be filled before this line.
    optionMenu->backgroundTextures.assign(std::begin(backgroundTextures), std::end(backgroundTextures));
    // 18. A fresh random sequence.
    kissSeed(startOptions.seed ? startOptions.seed : static_cast<unsigned>(platform::tickCount()));
    // 19. The game.
    game = std::make_unique<RommeKiv>();
    // A new game starts in solo mode.
    game->setOnline(false);
    game->roundOver.connect(this, &QuendalRommeKiv::showAuswertung);
    // Online play: the controller keeps the games equal, the lobby brings the players together.
    controller = std::make_unique<MultiplayerControllerKiv>(*game);
    // The controller was built on the game above, so the game has to outlive it.
    controller->playStarted.connect(this, &QuendalRommeKiv::onOnlinePlayStarted);
    controller->waitMenuRequested.connect(this, &QuendalRommeKiv::onOnlineWaitMenu);
    controller->evaluationsPending.connect(this, &QuendalRommeKiv::onEvaluationsPending);
    lobby = std::make_unique<LobbyKiv>(gui, GUIMenuManagerN::instance(), VelkorEngine::instance().getLanguageManager(),
                                       *messageMenus, *controller);
    // Without the globals the lobby keeps the relay setting it was created with.
    if (globals) lobby->relay = globals->relay;
    lobby->clientId = clientId;
    // Through these hooks the lobby asks for the profile name, the server name and the game state
    // when it needs them, so it sees the current values and not those of the start.
    lobby->hooks.profileNameAnsi = [this] { return getActiveProfilNameAnsi(); };
    lobby->hooks.hostServerName = [this] { return getHostServerName(); };
    lobby->hooks.inGame = [this] { return inGame; };
    lobby->hooks.freeChatLines = [this] {
        if (chat) chat->freeChatLines();
    };
    // The chat and the notices over the online game.
    chat = std::make_unique<IngameChatKiv>(gui, GUIMenuManagerN::instance(), texts, *game);
    // The chat is told of the controller by plain pointer, and the destructor therefore releases
    // the chat first.
    chat->attach(controller.get());
    chat->gameScreenShown = [this] { return inGame; };
    KeyState& keys = DirectInputInterface::instance().getKeyState();
    keys.onKeyReleased.connect(chat.get(), &IngameChatKiv::onChatKey);
    keys.onKeyTyped.connect(chat.get(), &IngameChatKiv::onChatInputDone);
    // 20. Online inputs and notices start hidden.
    if (auto* chatInput = findLabel(L"MPIC_ChatNachrichtEingabe")) chatInput->setText(L"");
    // A name the layouts do not contain is skipped.
    for (const wchar_t* name : {L"MPHW_EingabeOverlay", L"MPCW_EingabeOverlay", L"MPI_ServerClientIsBlockingMessage",
                                L"MPI_ClientDontBlockMessage"})
        if (GUIWindow* window = gui.findWindow(name)) window->blendToGoal(L"AUS", 0.5, false);
    // 21.
    profilMenu->buildProfilPanel();
    showSplashProgress(1.0f);
}

QuendalRommeKiv::~QuendalRommeKiv() {
    // Taken back before anything else, because the callbacks use this object and its lobby.
    VelkorEngine::instance().setStillSeconds(nullptr);
    VelkorEngine::instance().setNewsCheck(nullptr, nullptr);
    // 1. The name lists.
    const std::wstring path = AppInfo::instance().getUserFolder() + L"/Namen.nam";
    // A failed save is logged and does not stop the shutdown.
    if (!NamenManagerKiv::instance().save(path)) logError(L"Name lists: " + path + L" cannot be written");
    // 2.-3. The profile being made goes with the profile menu.
    // 3.-4. Online play leaves: the chat lines, then the sockets before the game they play.
    chat.reset();
    // Shut down while the controller, the message menus and the game still exist, since the lobby
    // holds references to the first two and the controller plays on the game.
    if (lobby) lobby->shutdown();
    lobby.reset();
    controller.reset();
    optionMenu.reset();
    // Goes before the rules menu it refers to, which in turn goes before the message menus. Its
    // own destructor releases a profile still being created.
    profilMenu.reset();
    ruleMenus.reset();
    messageMenus.reset();
    game.reset();
    // 5.
    MusicManager::instance().pause();
    // The listener is a static object that would otherwise stay connected after the application is
    // gone.
    textureDeviceReset().disconnect(&deviceResetListener());
    GUIMenuManagerN::instance().menuChanged.disconnect(this);
}

// Draws and presents one complete frame by itself, because the data is loaded inside the
// constructor and not from the engine's render signal. Without a device there is nothing to draw
// on and it returns.
void QuendalRommeKiv::showSplashProgress(float progress) {
    D3DInterface& graphics = D3DInterface::instance();
    platform::RenderDevice* device = graphics.getDevice();
    if (!device) return;
    device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER | platform::CLEAR_STENCIL, 0xFF808080u, 1.0f, 0);
    GUISystem& gui = GUISystem::instance();
    // A layout without this bar, or with another kind of window under its name, still gets its
    // frame.
    if (auto* bar = dynamic_cast<GUIProgressBar*>(gui.findWindow(L"LS_SplashProgress"))) bar->setProgress(progress);
    if (GUIWindow* splash = gui.findWindow(L"L_SplashScreen")) {
        // German is assumed as long as there are no globals.
        const bool german = !globals || globals->isGerman();
        setNormalTexture(*splash, german ? L"SPLASH_SCREEN" : L"SPLASH_SCREEN_ENG");
        // The window's clipping must not outlive the splash frame.
        const platform::DrawState before = device->state();
        graphics.getSprite().Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        splash->drawTree(false);
        graphics.getSprite().End();
        device->setState(before);
    }
    device->present();
}

int QuendalRommeKiv::countSpielKarten(bool solo) const { return ruleMenus->countSpielKarten(solo); }

// Does nothing before the game exists. The option menu reaches this and restoreKartenPositions
// through the two hooks set in the constructor.
void QuendalRommeKiv::storeKartenPositions() {
    if (!game) return;
    for (KarteKiv* card : game->getKarten()) card->storeRelativePosition();
}

void QuendalRommeKiv::restoreKartenPositions() {
    if (!game) return;
    for (KarteKiv* card : game->getKarten()) card->restoreRelativePosition();
}

// The GUI takes every mouse event; the table's cards get those the GUI leaves.
void QuendalRommeKiv::onMouseButtonDown(MouseState& mouse, const VelkorMouseButton& button) {
    GUISystem& gui = GUISystem::instance();
    // Asked before the GUI handles the click, because the handling may close the window under the
    // pointer; asked afterwards, the same click could fall through to the cards.
    const bool overWindow = gui.windowAt(mouse.x, mouse.y, QUERY_INPUT) != nullptr;
    gui.onMouseButtonDown(mouse, button);
    if (game && inGame && !overWindow) game->onMouseDown(MousePoint{mouse.x, mouse.y}, button);
}

void QuendalRommeKiv::onMouseButtonUp(MouseState& mouse, const VelkorMouseButton& button) {
    GUISystem::instance().onMouseButtonUp(mouse, button);
    // Unlike the press, the release reaches the table even over a window, so a card pressed on the
    // table also hears of its release there.
    if (game && inGame) game->onMouseUp(MousePoint{mouse.x, mouse.y}, button);
}

void QuendalRommeKiv::onMouseAxis(MouseState& mouse, const VelkorAchse& axis) {
    GUISystem::instance().onMouseAxis(mouse, axis);
    // Only movement along the two pointer axes is passed on; the GUI alone sees the other axes.
    if (game && inGame && (axis == ACHSE_X || axis == ACHSE_Y)) game->onMouseMove(MousePoint{mouse.x, mouse.y});
}

// An empty name stands for no active menu, so callers can compare names without testing for null.
std::wstring QuendalRommeKiv::activeMenuName() const {
    GUIMenuN* menu = GUIMenuManagerN::instance().getActiveMenu();
    return menu ? menu->getName() : std::wstring();
}
