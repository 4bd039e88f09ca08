// The one click handler of the application and the start-up wiring that
// brings every window's click to it; the solo game's start, next round and
// end; storing the edited settings into the active profile.

#include "QuendalRommeKiv.h"

#include "AppWindows.h"
#include "Engine.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "HumanRommePlayerKiv.h"
#include "Logger.h"
#include "MessageMenusKiv.h"
#include "MyGlobals.h"
#include "OptionenMenuKiv.h"
#include "ProfilMenuKiv.h"
#include "SpielParamsMenuKiv.h"
#include "NamenManagerKiv.h"
#include "ProfilKiv.h"
#include "RommeKiv.h"
#include "SoundManager.h"
#include "StyleKiv.h"

#include <functional>
#include <unordered_map>

using namespace Velkor;

namespace {
void activate(const wchar_t* menu) { GUIMenuManagerN::instance().activateMenu(menu, -1); }

} // namespace

void QuendalRommeKiv::connectMenuButtons() {
    GUISystem& gui = GUISystem::instance();
    ruleMenus->removeHumanPlayerRow();
    std::vector<GUIWindow*> windows;
    gui.collectAllWindows(windows);
    for (GUIWindow* window : windows) {
        window->leftClicked.disconnect(this);
        window->leftClicked.connect(this, &QuendalRommeKiv::onButtonClicked);
    }
    ruleMenus->connectSoloRows();
    optionMenu->connectOptionRows();
    ruleMenus->connectOnlineRows();
}

void QuendalRommeKiv::onButtonClicked(GUIWindow& window) {
    using Handler = std::function<void(QuendalRommeKiv&, GUIWindow&)>;
    static const std::unordered_map<std::wstring, Handler> handlers = [] {
        std::unordered_map<std::wstring, Handler> table;
        // Main menu, help pages, general messages.
        table[L"H_SpracheDeutsch"] = [](QuendalRommeKiv& app, GUIWindow&) {
            if (app.globals) app.globals->lang = L"GER";
            app.applyLanguage();
        };
        table[L"H_SpracheEnglisch"] = [](QuendalRommeKiv& app, GUIWindow&) {
            if (app.globals) app.globals->lang = L"ENG";
            app.applyLanguage();
        };
        table[L"H_Multiplayer"] = [](QuendalRommeKiv& app, GUIWindow&) {
            app.messageMenus->showCancelMessage(L"WARTE_AUF_RELAY", L"", true);
            app.messageMenus->cancelTarget = MessageMenusKiv::CANCEL_TO_MAIN_MENU;
        };
        table[L"B_BeendenButton"] = [](QuendalRommeKiv&, GUIWindow&) { VelkorEngine::instance().requestExit(0); };
        table[L"H_NextButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.messageMenus->onHelpNextButton(); };
        table[L"H_PrevButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.messageMenus->onHelpPrevButton(); };
        table[L"MPGC_CancelButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.messageMenus->onCancelButton(); };
        table[L"MPGO_OKButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.messageMenus->onOkButton(); };
        table[L"MPGOB_OKButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.messageMenus->onOkButton(); };
        // Solo rules and the name menus.
        table[L"E_Start"] = [](QuendalRommeKiv& app, GUIWindow&) { app.startSoloGame(); };
        table[L"E_Abbrechen"] = [](QuendalRommeKiv& app, GUIWindow&) {
            if (app.ruleMenus->soloParamsChanged) app.storeSoloSettings();
        };
        for (int i = 0; i < 3; ++i) {
            const std::wstring digit = std::to_wstring(i);
            for (const wchar_t* prefix : {L"CNC_", L"CNH_"})
                table[prefix + std::wstring(L"Zufall") + digit] = [label = prefix + std::wstring(L"NameLabel") + digit](
                                                                      QuendalRommeKiv&, GUIWindow&) {
                    if (GUILabel* shown = findLabel(label)) shown->setText(NamenManagerKiv::instance().randomName());
                };
        }
        for (const bool cpu : {true, false})
            table[cpu ? L"CNC_OKButton" : L"CNH_OKButton"] = [cpu](QuendalRommeKiv& app, GUIWindow&) {
                NamenManagerKiv& names = NamenManagerKiv::instance();
                for (unsigned i = 0; i < 3; ++i) {
                    GUILabel* label = findLabel((cpu ? L"CNC_NameLabel" : L"CNH_NameLabel") + std::to_wstring(i));
                    if (!label) continue;
                    if (cpu) names.setCpuName(i, label->getText());
                    else names.setHumanName(i, label->getText());
                }
                GUIMenuManagerN::instance().stepHistory(-1, -1);
                app.ruleMenus->soloParamsChanged = true;
            };
        // The game screen and the evaluation.
        table[L"I_IngameAutoLayoutButton"] = [](QuendalRommeKiv& app, GUIWindow&) {
            ProfilKiv* profile = ProfilManagerKiv::instance().getActiveProfil();
            if (!profile) return;
            profile->setAutoLayoutCards(!profile->getAutoLayoutCards());
            app.refreshAutoLayoutButton();
        };
        for (const wchar_t* id : {L"I_ButtonUndo_Hori", L"I_ButtonUndo_Vert"})
            table[id] = [](QuendalRommeKiv& app, GUIWindow&) {
                if (app.game) app.game->executeCommand(COMMAND_UNDO);
            };
        const std::pair<const wchar_t*, int> handCommands[] = {{L"Sort", COMMAND_REVERSE},
                                                               {L"Arrange", COMMAND_GATHER},
                                                               {L"Split", COMMAND_SPLIT}};
        for (const auto& [name, command] : handCommands)
            for (const wchar_t* bar : {L"_Hori", L"_Vert"})
                table[L"I_Button" + std::wstring(name) + bar] = [command = command](QuendalRommeKiv& app, GUIWindow&) {
                    if (!app.game) return;
                    PlayerKiv* local = app.isOnline ? app.game->findLocalNetPlayer() : app.game->getFirstPlayer();
                    app.game->executeCommandFor(command, local);
                };
        table[L"A_WeiterButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.nextSoloRound(); };
        for (const wchar_t* id : {L"PB_BeendenButton", L"MPPB_BeendenButton", L"MPAH_OKButton", L"MPAC_OKButton"})
            table[id] = [](QuendalRommeKiv& app, GUIWindow&) { app.endGame(); };
        // Online play: without a relay connection these leave the online menus safely.
        table[L"MPAH_WeiterButton"] = [](QuendalRommeKiv& app, GUIWindow&) {
            app.returnMenu = L"HAUPTMENU";
            app.leaveMultiplayer();
        };
        table[L"MPAC_WeiterButton"] = [](QuendalRommeKiv&, GUIWindow&) { activate(L"MULTIPLAYER_WAIT_MENU"); };
        // The lobby's rows need a relay connection, which is not built: they stay inert.
        for (const wchar_t* id :
             {L"MPH_CreateServerButton", L"MP_ClientButton", L"MPC_FindServerButton", L"MPC_ConnectButton",
              L"MPCWC_AbbrechenButton", L"MPHW_KickClientButton", L"MPHW_SperreHostButton", L"MPHW_ZurueckButton",
              L"MPHW_StartButton", L"MPHW_SendChatNachrichtButton", L"MPIC_SendChatNachrichtButton",
              L"MPCW_SendChatNachrichtButton", L"MPI_ShowHideChat", L"MPIC_CloseChatButton"})
            table[id] = [](QuendalRommeKiv&, GUIWindow&) {};
        for (const wchar_t* id : {L"MPHWC_OKButton", L"MPHWC_NeinButton"})
            table[id] = [](QuendalRommeKiv&, GUIWindow&) { activate(L"MULTIPLAYER_HOST_WAITCLIENTS_MENU"); };
        for (const wchar_t* id : {L"MPI_ServerClientIsBlockingIgnoreButton", L"MPI_ServerClientIsBlockingInformButton"})
            table[id] = [](QuendalRommeKiv&, GUIWindow&) {
                if (GUIWindow* notice = findWindow(L"MPI_ServerClientIsBlockingMessage"))
                    notice->blendToGoal(L"AUS", 0.5, false);
            };
        table[L"MPHW_SpielParamsHostButton"] = [](QuendalRommeKiv&, GUIWindow&) { activate(L"MEHRSPIELER_MENU"); };
        table[L"MP_SpielParamsBack"] = [](QuendalRommeKiv& app, GUIWindow&) {
            if (app.ruleMenus->onlineParamsChanged) app.storeOnlineRules();
            activate(L"MULTIPLAYER_HOST_WAITCLIENTS_MENU");
        };
        // Options and the display-mode question.
        table[L"O_OKButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.optionMenu->applyDisplayMode(); };
        table[L"US_OK"] = [](QuendalRommeKiv& app, GUIWindow&) { app.optionMenu->endModeTrial(true); };
        table[L"US_CANCEL"] = [](QuendalRommeKiv& app, GUIWindow&) { app.optionMenu->endModeTrial(false); };
        // Profiles.
        table[L"P_NEUButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.profilMenu->onNeuButton(); };
        table[L"P_DELButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.profilMenu->onDelButton(); };
        table[L"P_OKButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.profilMenu->onOkButton(); };
        table[L"NP_CancelButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.profilMenu->onNewProfilCancelButton(); };
        table[L"NP_OKButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.profilMenu->onNewProfilOkButton(); };
        return table;
    }();
    const auto found = handlers.find(window.getUserId());
    if (found != handlers.end()) found->second(*this, window);
    if (window.getOptions().inputIgnore == 0)
        if (auto sound = SoundManager::instance().playSound(L"klick_game")) sound->start(1.0, false);
}

// Without an active profile nothing is stored: the edits stay marked.
void QuendalRommeKiv::storeSoloSettings() {
    if (!ruleMenus->storeSoloSettings(ProfilManagerKiv::instance().getActiveProfil()))
        logWarning(L"Solo settings not stored: no active profile");
}

void QuendalRommeKiv::storeOnlineRules() {
    if (!ruleMenus->storeOnlineParams(ProfilManagerKiv::instance().getActiveProfil()))
        logWarning(L"Online rules not stored: no active profile");
}

void QuendalRommeKiv::startSoloGame() {
    if (ruleMenus->soloParamsChanged) storeSoloSettings();
    if (!game) return;
    if (globals) globals->ensureKartensets(); // the deal's hit tests read the faces
    game->clearRoundStarted();
    game->setHost(false);
    game->setGameParams(ruleMenus->soloSpielParams);
    const std::vector<PlayerKiv*> players =
        game->createPlayers(ruleMenus->soloHumanPlayers, ruleMenus->soloCpuPlayers);
    for (PlayerKiv* player : players)
        if (player && player->isHuman()) {
            player->setProfil(ProfilManagerKiv::instance().getActiveProfil());
            break;
        }
    game->newRound(true);
    game->setRoundStarted();
    if (StyleKiv* style = StyleManagerKiv::instance().getStyle()) style->applyBaseValues();
    game->setRunning(true);
    activate(L"INGAMEMENU");
    hideOnlineNotices();
}

void QuendalRommeKiv::nextSoloRound() {
    if (!game) return;
    game->clearRoundStarted();
    game->newRound(false);
    game->setRoundStarted();
    activate(L"INGAMEMENU");
    hideOnlineNotices();
}

void QuendalRommeKiv::endGame() {
    if (isOnline) {
        returnMenu = L"HAUPTMENU";
        leaveMultiplayer();
    }
    if (game) {
        game->clearRoundStarted();
        game->setRunning(false);
    }
    activate(L"HAUPTMENU");
}

void QuendalRommeKiv::hideOnlineNotices() {
    for (const wchar_t* name : {L"MPI_ServerClientIsBlockingMessage", L"MPI_ClientDontBlockMessage"})
        if (GUIWindow* window = findWindow(name)) window->blendToGoal(L"AUS", 0.5, false);
}

// Online play has no relay connection yet: leaving only resets the flags and
// returns to the menu asked for.
void QuendalRommeKiv::leaveMultiplayer() {
    isOnline = false;
    isHost = false;
    if (game) game->setOnline(false);
    if (!returnMenu.empty() && returnMenu != activeMenuName()) activate(returnMenu.c_str());
    returnMenu.clear();
}

void QuendalRommeKiv::showAuswertung(GameKiv& finished, std::vector<PlayerKiv*> players) {
    if (&finished != game.get()) return;
    activate(L"AUSWERTUNGSMENUE");
    GUILabel* label = findLabel(L"A_AuswertungsLabel");
    if (!label) return;
    std::wstring text;
    for (PlayerKiv* player : players)
        if (auto* rummy = dynamic_cast<RommePlayerKiv*>(player))
            text += rummy->getAuswertungText(rummy->getPenalty()) + L"\n";
    label->setText(text);
}
