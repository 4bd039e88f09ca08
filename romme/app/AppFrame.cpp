// The application's running work: the update and render ticks, the menu
// changes, the music of the two modes, the game screen's buttons and bubbles,
// and the language switch.

#include "QuendalRommeKiv.h"

#include "AppInfo.h"
#include "AppWindows.h"
#include "Clock.h"
#include "VelkorClock.h"
#include "DirectInputInterface.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "FontManager.h"
#include "FontText.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "IngameChatKiv.h"
#include "KarteKiv.h"
#include "KartensetKiv.h"
#include "StyleKiv.h"
#include "KartenstapelKiv.h"
#include "Language.h"
#include "LobbyKiv.h"
#include "Logger.h"
#include "MessageMenusKiv.h"
#include "MultiplayerControllerKiv.h"
#include "MusicManager.h"
#include "OptionenMenuKiv.h"
#include "PictureTexels.h"
#include "SpielParamsMenuKiv.h"
#include "MyGlobals.h"
#include "NamenManagerKiv.h"
#include "ProfilKiv.h"
#include "RenderDevice.h"
#include "RommeKiv.h"
#include "Sprite.h"
#include "SpriteLayout.h"
#include "Texture.h"

#include <malloc.h>

using namespace Velkor;

namespace {
const wchar_t* const kNoticeWindow = L"H_Hinweis";
const wchar_t* const kNoticeTexture = L"Hauptmenue_Hinweis";
const wchar_t* const kNoticeTextureEnglish = L"Hauptmenue_Hinweis_ENG";
FloatRect backBufferRect(platform::RenderDevice& device) {
    return FloatRect(0, 0, static_cast<float>(device.width()), static_cast<float>(device.height()));
}
} // namespace

void QuendalRommeKiv::onUpdate() {
    VelkorEngine& engine = VelkorEngine::instance();
    PerfTimer& clock = engine.getPerfTimer();
    gameStep = static_cast<float>(clock.getGameDelta());
    realStep = static_cast<float>(clock.getRealDelta());
    prepareTableStep();
    // Idle times of textures are measured on this clock.
    textureClock += static_cast<uint32_t>(clock.getRealDelta() * 1000.0);
    secondTimer += realStep;
    if (secondTimer > 1.0) {
        engine.onSuspendCheck.emit();
        secondTimer = 0;
    }
    if (appActive && activeMenuName() == L"OPTIONEN_MENU") optionMenu->updatePreview(realStep);
    GUISystem::instance().update(realStep);
    GUIMenuManagerN::instance().update(realStep);
    DirectInputInterface::instance().update();
    if (game) {
        game->update(isOnline() ? realStep : gameStep);
        if (!isOnline() && appActive) game->arrangeHandKarten();
    }
    if (lobby) lobby->update();
    if (controller && isOnline()) controller->update(realStep);
    if (chat && appActive) chat->age(realStep);
    refreshButtonBar();
    refreshDenkblasen();
    // A profile save that failed while playing (create, delete, settings) is told, not only logged.
    ProfilManagerKiv& profiles = ProfilManagerKiv::instance();
    if (profiles.didSaveFail()) {
        profiles.clearNotices();
        messageMenus->showOkNotice(L"PROFIL_NICHT_GESPEICHERT", activeMenuName());
    }
}

namespace {
// The table's preparation steps while the screen is still, one a look.
constexpr double kPreparationLook = 0.25;
// News over the network are looked for while the screen is still: this soon
// they are on screen. A look that finds none costs no tick.
constexpr double kNetworkLook = 0.1;
constexpr uint64_t kNetworkBusyMs = 2000;

bool tableMovesOnItsOwn(RommeKiv& game) {
    for (KarteKiv* card : game.karteList())
        if (card->isMoving()) return true;
    for (KartenstapelKiv* pile : {game.getStock(), game.getDiscardPile()})
        if (pile && pile->isWobbling()) return true;
    if (!game.isRunning() || game.isRoundOver()) return false;
    // The computer seats think and play on their own timers.
    PlayerKiv* current = game.getCurrentPlayer();
    return !current || !current->isHuman();
}
} // namespace

double QuendalRommeKiv::stillSeconds() const {
    VelkorEngine& engine = VelkorEngine::instance();
    const int music = MusicManager::instance().state();
    if (music == MusicManager::FadingIn || music == MusicManager::FadingOut) return 0;
    // The trial's countdown is told every second.
    if (engine.getInitParams().display.trialActive) return 0;
    const std::wstring menu = activeMenuName();
    const bool networked = networkLookSeconds() > 0;
    // A game's moves come as chains of packets, each answered at once: while data
    // flows, every tick looks, so a turn is not held a look's time per packet.
    if (networked && lobby && lobby->heardWithin(platform::tickCount(), kNetworkBusyMs)) return 0;
    if (chat && !chat->lines().empty()) return 0;
    if (game && tableMovesOnItsOwn(*game)) return 0;
    // Nothing else is polled: the end of a music track wakes the loop, and a
    // failed profile save comes from work done awake.
    double still = GUIMenuManagerN::instance().stillSeconds();
    if (tablePreparation != TablePreparation::None || !picturesAhead.empty() || heapToTrim)
        still = std::min(still, kPreparationLook);
    if (still > 0) still = std::min(still, GUISystem::instance().stillSeconds());
    // The card-set preview steps once a second.
    if (appActive && menu == L"OPTIONEN_MENU") still = std::min(still, std::max(0.0, 1.0 - optionMenu->previewTimer));
    return still;
}

// Online the news come over the network, not as input: the sockets are looked at often.
double QuendalRommeKiv::networkLookSeconds() const {
    const bool networked =
        isOnline() || (lobby && lobby->pollsNetwork()) || activeMenuName().rfind(L"MULTIPLAYER", 0) == 0;
    return networked ? kNetworkLook : 0.0;
}

void QuendalRommeKiv::onRender() {
    if (VelkorEngine::instance().frameUnchanged([this] { drawFrame(); })) return;
    drawFrame();
}

void QuendalRommeKiv::drawFrame() {
    D3DInterface& graphics = D3DInterface::instance();
    platform::RenderDevice* device = graphics.getDevice();
    if (!device) return;
    ProfilKiv* profile = ProfilManagerKiv::instance().getActiveProfil();
    Texture2D* background = inGame ? tableBackground() : backgroundTextures[0];
    const BackgroundAtScreen* shownBackground =
        background ? backgroundAtScreen(background, device->width(), device->height()) : nullptr;
    // An opaque background stretched over the screen paints every pixel: the
    // colour needs no clear, which a software rasteriser pays for per pixel.
    const unsigned clearColour = shownBackground && shownBackground->opaque ? 0u : platform::CLEAR_TARGET;
    device->clear(clearColour | platform::CLEAR_ZBUFFER | platform::CLEAR_STENCIL, 0xFF808080u, 1.0f, 0);
    D3DXSprite& sprite = graphics.getSprite();
    const FloatRect screen = backBufferRect(*device);
    // What the game and the GUI leave set (clipping) must not reach the next frame's background.
    const platform::DrawState frameStart = device->state();
    CardDrawOptions cardOptions;
    cardOptions.shadows = !profile || profile->getSchatten();
    cardOptions.german = !globals || globals->isGerman();
    const bool table = inGame && game;
    // Below the lowest moving card the table stays as it is while cards fly:
    // the device keeps a copy of it, where it can and nothing shows through
    // the background.
    const bool keepStill = keepStillTable && table && clearColour == 0 && device->canKeepPicture();
    const size_t stillCards = table ? game->prepareDraw(cardOptions, keepStill) : 0;
    const auto drawStill = [&] {
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        if (fitBackgroundOnce && shownBackground && shownBackground->fitted) {
            const NativeTexturePtr& fitted = shownBackground->fitted;
            const RECT whole{0, 0, fitted->width, fitted->height};
            const D3DXVECTOR2 corner(0, 0);
            sprite.DrawSprite2D(&fitted, &whole, nullptr, nullptr, nullptr, &corner, nullptr);
        } else if (background) {
            const unsigned stretch = SDP_SCALE;
            sprite.DrawTextureInRect(background, nullptr, &screen, &stretch, &stretch, nullptr);
        }
        sprite.End();
        if (table) {
            game->drawStill(sprite, cardOptions, stillCards);
            device->setState(frameStart);
        }
    };
    if (keepStill && !device->isSigning())
        stillPicture.show(*device, drawStill, VelkorEngine::instance().drawingArea());
    else
        drawStill();
    if (table) {
        game->drawChanging(sprite, cardOptions, stillCards);
        if (!game->isRunning() && globals) {
            sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
            globals->drawBox(sprite, screen, 0, 0xA0000000u, 0, 0, 0, 0, 0, 0);
            sprite.End();
        }
        device->setState(frameStart);
    }
    GUISystem::instance().draw();
    if (inGame && game) {
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        game->drawCarried(sprite, cardOptions);
        sprite.End();
        device->setState(frameStart);
    }
    if (!appActive) {
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        if (globals) globals->drawBox(sprite, screen, 0, 0xA0000000u, 0, 0, 0, 0, 0, 0);
        RECT whole{0, 0, device->width(), device->height()};
        FontManager::instance().drawTextByFontName(
            L"PauseFont", VelkorEngine::instance().getLanguageManager().getText(L"PAUSE"), whole, DT_CENTER | DT_VCENTER,
            L"PauseText");
        sprite.End();
    }
    device->setState(frameStart);
    device->present();
}

bool QuendalRommeKiv::fitBackgroundOnce = true;
bool QuendalRommeKiv::keepStillTable = true;

Texture2D* QuendalRommeKiv::tableBackground() const {
    const ProfilKiv* profile = ProfilManagerKiv::instance().getActiveProfil();
    const unsigned index = profile ? profile->getBG() : 0u;
    return index < 10 ? backgroundTextures[index + 1] : nullptr;
}

// A stretched background is filtered at every pixel of every frame, which a
// software rasteriser pays for; a picture of the screen's size is a copy.
const QuendalRommeKiv::BackgroundAtScreen* QuendalRommeKiv::backgroundAtScreen(Texture2D* background, int width,
                                                                                 int height) {
    const RECT area = background->getRect();
    for (const BackgroundAtScreen& known : backgroundsAtScreen)
        if (known.source == background && known.rect.left == area.left && known.rect.top == area.top &&
            known.rect.right == area.right && known.rect.bottom == area.bottom && known.width == width &&
            known.height == height)
            return &known;
    const NativeTexturePtr* native = background->getNativeTexture();
    if (!native || !*native) return nullptr;
    BackgroundAtScreen made;
    made.source = background;
    made.rect = area;
    made.width = width;
    made.height = height;
    made.opaque = texelsOpaque(**native, area);
    if (area.right - area.left != width || area.bottom - area.top != height)
        made.fitted = stretchedPicture(**native, area, width, height);
    std::erase_if(backgroundsAtScreen, [background](const BackgroundAtScreen& known) { return known.source == background; });
    constexpr size_t kBackgroundsKept = 2;
    if (backgroundsAtScreen.size() >= kBackgroundsKept) backgroundsAtScreen.erase(backgroundsAtScreen.begin());
    backgroundsAtScreen.push_back(std::move(made));
    return &backgroundsAtScreen.back();
}

void QuendalRommeKiv::prepareAfterNextFrame(TablePreparation table) {
    if (table != TablePreparation::None) tablePreparation = table;
    prepareAfterFrame = VelkorEngine::instance().presentedFrames();
}

void QuendalRommeKiv::prepareTableStep() {
    if (tablePreparation == TablePreparation::None && picturesAhead.empty() && !heapToTrim) return;
    // The screen asked for shows first, and what the click set moving comes
    // to rest: a step is long enough to hold a frame back.
    if (VelkorEngine::instance().presentedFrames() <= prepareAfterFrame || !(stillSeconds() > 0)) return;
    const KartensetKiv* deck = nullptr;
    switch (tablePreparation) {
    case TablePreparation::None:
        if (picturesAhead.empty()) {
            // What a round or a table's screen let go lies free in the heap;
            // the pages go back to the system, so that the next round starts
            // from what is in use.
            heapToTrim = false;
            malloc_trim(0);
            return;
        }
        if (Texture2D* picture = picturesAhead.back()) {
            const NativeTexturePtr* native = picture->getNativeTexture();
            if (native && *native) (*native)->deviceTexture();
        }
        picturesAhead.pop_back();
        return;
    case TablePreparation::DecodeDeck:
        if (globals) globals->ensureKartensets();
        if ((deck = StyleManagerKiv::instance().getKartenset())) deck->decodePictures();
        tablePreparation = TablePreparation::DeckOnDevice;
        return;
    case TablePreparation::DeckOnDevice:
        if ((deck = StyleManagerKiv::instance().getKartenset())) deck->prepareForTable();
        tablePreparation = TablePreparation::Background;
        return;
    case TablePreparation::Background:
        tablePreparation = TablePreparation::None;
        if (!fitBackgroundOnce) return;
        platform::RenderDevice* device = D3DInterface::instance().getDevice();
        Texture2D* background = tableBackground();
        if (!device || !background) return;
        if (const BackgroundAtScreen* shown = backgroundAtScreen(background, device->width(), device->height());
            shown && shown->fitted)
            shown->fitted->deviceTexture();
        return;
    }
}

void QuendalRommeKiv::onMenuChanged(GUIMenuN& now, GUIMenuN* previous) {
    refreshAutoLayoutButton();
    refreshDenkblasen();
    const bool wasInGame = inGame;
    const std::wstring name = now.getName();
    const std::wstring previousName = previous ? previous->getName() : std::wstring();
    messageMenus->onMenuChanged(name, previousName);
    ProfilKiv* profile = ProfilManagerKiv::instance().getActiveProfil();
    if (name == L"HAUPTMENU" || name.rfind(L"AUSWERTUNGSMENUE", 0) == 0) {
        heapToTrim = true;
        prepareAfterNextFrame(TablePreparation::None);
    }
    if (name == L"STATISITKEN_MENU") {
        inGame = false;
        if (GUILabel* label = findLabel(L"ST_StatsLabel"))
            label->setText(profile ? profile->getStatistikText() : std::wstring());
    }
    if (name == L"HAUPTMENU") {
        inGame = false;
        if (game) game->clearRoundStarted();
        leaveMultiplayer(L"HAUPTMENU");
    } else if (name == L"INGAMEMENU") {
        inGame = true;
        if (globals) globals->ensureKartensets();
        if (game) game->setRunning(true);
        refreshAutoLayoutButton();
        refreshDenkblasen();
    } else if (name == L"MULTIPLAYER_INGAME_MENU") {
        inGame = true;
        if (globals) globals->ensureKartensets();
        if (game) game->setRunning(true);
    } else if (previousName == L"MULTIPLAYER_INGAME_MENU" || previousName == L"INGAMEMENU") {
        if (game) game->setRunning(false);
    }
    NamenManagerKiv& names = NamenManagerKiv::instance();
    LanguageManager& texts = VelkorEngine::instance().getLanguageManager();
    if (name == L"CHANGE_NAME_CPU_MENU" || name == L"CHANGE_NAME_HUMAN_MENU") {
        const bool cpu = name == L"CHANGE_NAME_CPU_MENU";
        if (cpu) inGame = false;
        for (unsigned i = 0; i < 3; ++i)
            if (GUILabel* label = findLabel((cpu ? L"CNC_NameLabel" : L"CNH_NameLabel") + std::to_wstring(i)))
                label->setText(cpu ? names.getCpuName(i) : names.getHumanName(i));
    } else if (name == L"CREDITS_MENU") {
        inGame = false;
        if (GUILabel* label = findLabel(L"C_CreditsLabel")) {
            std::wstring text = texts.getText(label->getTextId());
            if (const Text* version = texts.findText(L"VERSION")) {
                int major = 0, minor = 0, build = 0, revision = 0;
                AppInfo::instance().getProductVersion(major, minor, build, revision);
                text += L"\n\n" + version->formatText(2, major, minor);
            }
            label->setText(text);
        }
    } else if (name == L"MULTIPLAYERMENU") {
        inGame = false;
        leaveMultiplayer(L"MULTIPLAYERMENU");
    } else if (name == L"MULTIPLAYER_HOST_CREATE_MENU" || name == L"MULTIPLAYER_HOST_WAITCLIENTS_MENU" ||
               name == L"MULTIPLAYER_CLIENT_WAITSTART_MENU") {
        inGame = false;
        if (name == L"MULTIPLAYER_HOST_CREATE_MENU") suggestTableName();
        else prepareAfterNextFrame(TablePreparation::DecodeDeck);
    }
    if (name == L"OPTIONEN_MENU") {
        if (globals) globals->ensureKartensets();
        optionMenu->refreshOptionLabels();
        picturesAhead = optionMenu->lookTabPictures();
        prepareAfterNextFrame(TablePreparation::DecodeDeck);
    }
    else if (name == L"EINZELSPIELER_MENU") {
        inGame = false;
        prepareAfterNextFrame(TablePreparation::DecodeDeck);
        ruleMenus->showSpielParams();
    } else if (name == L"MEHRSPIELER_MENU") {
        inGame = false;
        ruleMenus->showMpSpielParams();
    }
    if (inGame != wasInGame) {
        MusicManager::instance().pause();
        playModeMusic();
    }
}

void QuendalRommeKiv::playModeMusic() { MusicManager::instance().playTrack(inGame ? L"Ingame" : L"Menu", false); }

void QuendalRommeKiv::refreshButtonBar() {
    const std::wstring menu = activeMenuName();
    const bool gameScreen = menu == L"INGAMEMENU" || menu == L"MULTIPLAYER_INGAME_MENU";
    if (!gameScreen) {
        setWindowVisible(L"I_ButtonBar_Vert", false);
        setWindowVisible(L"I_ButtonBar_Hori", false);
        return;
    }
    setWindowVisible(L"I_ButtonBar_Vert", true);
    setWindowVisible(L"I_ButtonBar_Hori", true);
    if (game) game->placeButtonBar();
}

void QuendalRommeKiv::refreshAutoLayoutButton() {
    GUIWindow* button = findWindow(L"I_IngameAutoLayoutButton");
    if (!button) return;
    button->getOptions().visible = activeMenuName() == L"INGAMEMENU";
    if (ProfilKiv* profile = ProfilManagerKiv::instance().getActiveProfil()) {
        const bool on = profile->getAutoLayoutCards();
        setNormalTexture(*button, on ? L"CO_Ingame_ButtonAutoLayout_P" : L"CO_Ingame_ButtonAutoLayout");
        setMarkTexture(*button, on ? L"CO_Ingame_ButtonAutoLayout_PM" : L"CO_Ingame_ButtonAutoLayout_M");
    }
}

void QuendalRommeKiv::refreshDenkblasen() {
    const bool inIngameMenu = activeMenuName() == L"INGAMEMENU";
    PlayerKiv* thinker = game ? game->getCurrentPlayer() : nullptr;
    if (thinker && (thinker->isHuman() || thinker->isNetPlayer() || thinker->isRemote())) thinker = nullptr;
    const int seat = thinker ? thinker->getSeat() : -1;
    setWindowVisible(L"I_IngameKIDenkblase_left", inIngameMenu && seat == 2);
    setWindowVisible(L"I_IngameKIDenkblase_right", inIngameMenu && seat == 3);
    setWindowVisible(L"I_IngameKIDenkblase_top", inIngameMenu && seat == 1);
}

void QuendalRommeKiv::applyLanguage() {
    const bool german = !globals || globals->isGerman();
    VelkorEngine::instance().getLanguageManager().setLanguage(german ? L"GER" : L"ENG");
    if (GUIWindow* background = findWindow(L"H_Hauptmenue2"))
        setNormalTextureInGoals(*background, german ? L"Hauptmenue_BG" : L"Hauptmenue_BG_ENG");
    if (GUIWindow* notice = findWindow(kNoticeWindow))
        setNormalTextureInGoals(*notice, german ? kNoticeTexture : kNoticeTextureEnglish);
}

void QuendalRommeKiv::onAppActivate(const bool& active) {
    appActive = active;
    PerfTimer& clock = VelkorEngine::instance().getPerfTimer();
    if (active) {
        // The time spent away is no step of the game.
        clock.update();
        clock.update();
    }
    clock.setPauseFlag(21, !active);
}
