#pragma once
// The Rummy application: loads the program's data behind the splash, wires
// itself into the engine's, the game's and the menus' signals, advances and
// draws the game on the engine's ticks, dispatches every click on a window
// and writes the name lists when it goes.

#include "GameParams.h"
#include "sigslot.h"

#include <memory>
#include <string>
#include <vector>

namespace Velkor {
class GUIMenuN;
class GUIWindow;
class MouseState;
class Texture2D;
enum VelkorMouseButton : int;
enum VelkorAchse : int;
} // namespace Velkor

class GameKiv;
class MyGlobals;
class PlayerKiv;
class ProfilKiv;
class RommeKiv;

// Test switches of the application (the program passes none).
struct RommeAppOptions {
    // Milliseconds each branding picture is shown; 5000 normally.
    unsigned slideshowMs = 5000;
    // Seed of the card generator; 0 seeds from the clock.
    unsigned seed = 0;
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
    void onRender();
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

    // --- the menus' own logic (profile, rules, options, messages, help) ---
    void buildProfilPanel();
    void onActiveProfilChanged(ProfilKiv* previous, ProfilKiv* now);
    void showSpielParams();
    void showMpSpielParams();
    void changeSpielParam(Velkor::GUIWindow& window);
    void changeMpSpielParam(Velkor::GUIWindow& window);
    void onOptionsButton(Velkor::GUIWindow& window);
    void refreshOptionLabels();
    void showHelpPage(int page);
    void showCancelMessage(const std::wstring& textId, const std::wstring& extra);
    void showWaitMessage(const std::wstring& textId, const std::wstring& extra);
    void showOkMessage(const std::wstring& textId);
    void onProfilNeuButton();
    void onProfilDeleteButton();
    void onProfilOkButton();
    void onNeuesProfilCancelButton();
    void onNeuesProfilOkButton();
    void onMessageCancelButton();
    void onMessageOkButton();
    void onOptionsOkButton();
    void onUseSettingsButton(bool keep);

    // --- read by tests and the menus ---
    RommeKiv* getGame() const { return game.get(); }
    bool isInGame() const { return inGame; }
    bool isAppActive() const { return appActive; }
    int getCancelTarget() const { return cancelTarget; }
    int getOkTarget() const { return okTarget; }
    ProfilKiv* getPendingProfil() const { return pendingProfil; }
    const std::string& getClientId() const { return clientId; }

    GameParams soloSpielParams;
    GameParams onlineSpielParams;
    int soloHumanPlayers = 1;
    int soloCpuPlayers = 1;
    bool soloParamsChanged = false;
    bool onlineParamsChanged = false;

private:
    void loadDataFiles();
    void chooseFirstMenu();
    void storeSoloSettings();
    void storeOnlineRules();
    void hideOnlineNotices();
    void leaveMultiplayer();
    std::wstring activeMenuName() const;

    RommeAppOptions options;
    std::string clientId;
    MyGlobals* globals = nullptr;
    float gameStep = 0;
    float realStep = 0;
    bool appActive = true;
    int helpPage = 0;
    Velkor::Texture2D* backgroundTextures[11] = {};
    bool inGame = false;
    std::unique_ptr<RommeKiv> game;
    ProfilKiv* pendingProfil = nullptr;
    bool isOnline = false;
    bool isHost = false;
    int cancelTarget = -1;
    int okTarget = -1;
    std::wstring returnMenu;
    double secondTimer = 0;
    int previewValue = 0;
    int previewSuit = 0;
    float previewTimer = 0;
};
