#pragma once
// The Rummy application: loads the program's data behind the splash, wires
// itself into the engine's, the game's and the menus' signals, advances and
// draws the game on the engine's ticks, dispatches every click on a window
// and writes the name lists when it goes.

#include "StillPicture.h"
#include "Win32Types.h"
#include "sigslot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkor {
class GUIMenuN;
class GUIWindow;
class MouseState;
class Texture2D;
struct NativeTexture;
enum VelkorMouseButton : int;
enum VelkorAchse : int;
} // namespace Velkor

class GameKiv;
class IngameChatKiv;
class LobbyKiv;
class MessageMenusKiv;
class MultiplayerControllerKiv;
class MyGlobals;
class OptionenMenuKiv;
class PlayerKiv;
class ProfilKiv;
class ProfilMenuKiv;
class RommeKiv;
class SpielParamsMenuKiv;

// Test switches of the application (the program passes none).
struct RommeAppOptions {
    // Milliseconds each branding picture is shown; 5000 normally.
    unsigned slideshowMs = 5000;
    // Seed of the card generator; 0 seeds from the clock.
    unsigned seed = 0;
    // Seed of every online deal this machine hosts; 0 takes the clock.
    unsigned onlineSeed = 0;
};

class QuendalRommeKiv : public sigslot::has_slots {
public:
    explicit QuendalRommeKiv(const RommeAppOptions& options = {});
    ~QuendalRommeKiv() override;
    QuendalRommeKiv(const QuendalRommeKiv&) = delete;
    QuendalRommeKiv& operator=(const QuendalRommeKiv&) = delete;

    // --- start-up ---
    void showSplashProgress(float progress);
    int countSpielKarten(bool solo) const;
    void storeKartenPositions();
    void restoreKartenPositions();

    // --- the engine's ticks and the menus ---
    void onUpdate();
    // Draws and presents the frame, unless it would equal the one on screen.
    void onRender();
    // Seconds in which nothing but input changes the picture (0: something moves).
    double stillSeconds() const;
    // How often a still screen looks for news over the network (0: it need not).
    double networkLookSeconds() const;
    void drawFrame();
    void onMenuChanged(Velkor::GUIMenuN& now, Velkor::GUIMenuN* previous);
    void onAppActivate(const bool& active);
    void onMouseButtonDown(Velkor::MouseState& mouse, const Velkor::VelkorMouseButton& button);
    void onMouseButtonUp(Velkor::MouseState& mouse, const Velkor::VelkorMouseButton& button);
    void onMouseAxis(Velkor::MouseState& mouse, const Velkor::VelkorAchse& axis);
    void playModeMusic();
    void refreshButtonBar();
    void refreshAutoLayoutButton();
    void refreshDenkblasen();
    void applyLanguage();

    // --- clicks ---
    void connectMenuButtons();
    void onButtonClicked(Velkor::GUIWindow& window);
    void showAuswertung(GameKiv& game, std::vector<PlayerKiv*> players);
    void startSoloGame();
    void nextSoloRound();
    void endGame();
    void startOnlineGame();
    void nextOnlineRound();
    void sendChatFrom(const std::wstring& inputLabel);

    // --- the menus' own logic, owned here ---
    MessageMenusKiv& messages() { return *messageMenus; }
    SpielParamsMenuKiv& rules() { return *ruleMenus; }
    ProfilMenuKiv& profiles() { return *profilMenu; }
    OptionenMenuKiv& options() { return *optionMenu; }
    IngameChatKiv& ingameChat() { return *chat; }

    // --- read by tests and the menus ---
    RommeKiv* getGame() const { return game.get(); }
    bool isInGame() const { return inGame; }
    bool isAppActive() const { return appActive; }
    const std::string& getClientId() const { return clientId; }
    LobbyKiv* getLobby() const { return lobby.get(); }
    MultiplayerControllerKiv* getController() const { return controller.get(); }
    bool isOnline() const;
    std::string getActiveProfilNameAnsi() const;
    std::string getHostServerName() const;
    // Fills the empty table-name field with the profile's name.
    void suggestTableName();
    // A background of another size than the screen is stretched once into a
    // picture of the screen's size and drawn texel for texel; off, every
    // frame stretches it (tests compare the two).
    static bool fitBackgroundOnce;
    // While cards move, the table below the lowest of them is kept as a copy
    // and copied back; off, every frame draws it (tests compare the two).
    static bool keepStillTable;
    const StillPicture& stillTable() const { return stillPicture; }

private:
    void loadDataFiles();
    void storeSoloSettings();
    void storeOnlineRules();
    void hideOnlineNotices();
    void leaveMultiplayer(const std::wstring& returnMenu);
    void onOnlinePlayStarted();
    void onOnlineWaitMenu();
    void onEvaluationsPending(int pending);
    std::wstring activeMenuName() const;

    RommeAppOptions startOptions;
    std::string clientId;
    MyGlobals* globals = nullptr;
    float gameStep = 0;
    float realStep = 0;
    bool appActive = true;
    Velkor::Texture2D* backgroundTextures[11] = {};
    // A background as the screen shows it: whether all its pixels are opaque,
    // and the picture stretched to the screen (null where it is drawn as it
    // is: its own size, or a picture that cannot be read). Kept for the last
    // two backgrounds shown, the menu's and the table's, so that going from
    // one to the other decodes and stretches nothing, and a background let go
    // while unused is not decoded again. Null when it cannot be read.
    struct BackgroundAtScreen {
        Velkor::Texture2D* source = nullptr;
        Velkor::RECT rect{};
        int width = 0, height = 0;
        bool opaque = false;
        std::shared_ptr<Velkor::NativeTexture> fitted;
    };
    const BackgroundAtScreen* backgroundAtScreen(Velkor::Texture2D* background, int width, int height);
    std::vector<BackgroundAtScreen> backgroundsAtScreen;
    Velkor::Texture2D* tableBackground() const;
    StillPicture stillPicture;
    bool inGame = false;
    // A screen that leads to a table is up (or the first menu): once a frame
    // of it was shown and nothing moves, one step a pass, the table's first
    // frame is prepared (the deck decoded, its covers found and on the
    // device, the table's background stretched), so that Start draws the
    // table at once.
    enum class TablePreparation { None, DecodeDeck, DeckOnDevice, Background };
    TablePreparation tablePreparation = TablePreparation::None;
    // The pictures of the options' look tab, decoded and on the device one a
    // pass once the options rest, so that the tab shows at once.
    std::vector<Velkor::Texture2D*> picturesAhead;
    // The main menu or a round's evaluation is up: once it rests, the free
    // heap pages go back to the system.
    bool heapToTrim = false;
    // Nothing is prepared before a frame after this one was presented: the
    // click that asked for it shows first.
    uint64_t prepareAfterFrame = 0;
    void prepareAfterNextFrame(TablePreparation table);
    void prepareTableStep();
    std::unique_ptr<RommeKiv> game;
    std::unique_ptr<MessageMenusKiv> messageMenus;
    std::unique_ptr<SpielParamsMenuKiv> ruleMenus;
    std::unique_ptr<ProfilMenuKiv> profilMenu;
    std::unique_ptr<OptionenMenuKiv> optionMenu;
    std::unique_ptr<MultiplayerControllerKiv> controller;
    std::unique_ptr<LobbyKiv> lobby;
    std::unique_ptr<IngameChatKiv> chat;
    int pendingEvaluations = 0;
    // The text id of the host's waiting line, kept while the line shows its end text.
    std::wstring waitingFormatId;
    double secondTimer = 0;
};
