// The one click handler of the application and the start-up wiring that
// brings every window's click to it; the solo game's start, next round and
// end; storing the edited settings into the active profile.

#include "QuendalRommeKiv.h"

#include "AppWindows.h"
#include "Engine.h"
#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "IngameChatKiv.h"
#include "Language.h"
#include "HumanRommePlayerKiv.h"
#include "LobbyKiv.h"
#include "Logger.h"
#include "MultiplayerControllerKiv.h"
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
#include "TCPRelaySocket.h"
#include "TextCodec.h"
#include "VelkorClock.h"

#include <functional>
#include <unordered_map>

using namespace Velkor;

namespace {
void activate(const wchar_t* menu) { GUIMenuManagerN::instance().activateMenu(menu, -1); }

// getHostServerName reads this label and suggestTableName fills it, so both must use the same id.
const wchar_t* const kTableNameField = L"MPH_ServerNameButton";

// Works in two passes. The first drops the control characters 0 to 31, 127 and 128 to 159 wherever
// they stand, the second cuts plain blanks at both ends. A tab inside the text vanishes without
// leaving a gap: from "  Tisch\t1 " the first pass makes "  Tisch1 ", then first is 2, the last
// non-blank is 7, and six characters from 2 on give "Tisch1". Blanks between words stay.
std::wstring printableTrimmed(const std::wstring& text) {
    std::wstring printable;
    for (wchar_t c : text)
        if (c >= 32 && c != 127 && !(c >= 128 && c < 160)) printable.push_back(c);
    const size_t first = printable.find_first_not_of(L' ');
    // Empty text, or text of blanks and control characters alone, ends here; substr with npos as
    // its start would throw.
    if (first == std::wstring::npos) return std::wstring();
    return printable.substr(first, printable.find_last_not_of(L' ') - first + 1);
}

} // namespace

// Connects every window of the GUI, not just those with an entry in the handler table, because
// onButtonClicked also plays the click sound for the rest. The windows are gathered after
// removeHumanPlayerRow has run, so the list reflects whatever that call changed.
void QuendalRommeKiv::connectMenuButtons() {
    GUISystem& gui = GUISystem::instance();
    ruleMenus->removeHumanPlayerRow();
    std::vector<GUIWindow*> windows;
    gui.collectAllWindows(windows);
    for (GUIWindow* window : windows) {
        // Disconnecting first lets this run more than once. With two connections a single click
        // would run its handler twice, and a toggle such as I_IngameAutoLayoutButton would undo
        // itself.
        window->leftClicked.disconnect(this);
        window->leftClicked.connect(this, &QuendalRommeKiv::onButtonClicked);
    }
    ruleMenus->connectSoloRows();
    optionMenu->connectOptionRows();
    ruleMenus->connectOnlineRows();
}

// Looks the window's user id up in a table from id to handler and runs what it finds. A new button
// needs only an entry there, as long as its window existed when connectMenuButtons ran. An id
// without an entry is no error: the click then leads to the sound alone.
void QuendalRommeKiv::onButtonClicked(GUIWindow& window) {
    using Handler = std::function<void(QuendalRommeKiv&, GUIWindow&)>;
    // Built once, at the first click, and kept until the program ends. The handlers therefore get
    // the application as an argument and capture nothing but copies of strings, flags and command
    // numbers; a captured reference to a loop variable would dangle by the time of the click.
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
            // The message goes up before the probe starts; the other way round it could cover a
            // screen that a quick answer has already opened.
            app.messageMenus->showCancelMessage(L"WARTE_AUF_RELAY", L"", true);
            app.lobby->probeRelayConnection();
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
        // Leaving by this button keeps the edits: changed solo settings go into the active profile
        // here just as they do on E_Start.
        table[L"E_Abbrechen"] = [](QuendalRommeKiv& app, GUIWindow&) {
            if (app.ruleMenus->soloParamsChanged) app.storeSoloSettings();
        };
        // Two prefixes times three digits make six buttons, each tied to the label with its own
        // prefix and digit: CNC_Zufall1 writes a random name into CNC_NameLabel1. Only the label
        // changes; the name manager hears of it when the OK button of that menu is clicked.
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
                    // A missing label skips just its own slot, so the name manager is not told
                    // anything new for that index.
                    if (!label) continue;
                    if (cpu) names.setCpuName(i, label->getText());
                    else names.setHumanName(i, label->getText());
                }
                GUIMenuManagerN::instance().stepHistory(-1, -1);
                // Marks the solo settings as edited, so that the next E_Start or E_Abbrechen calls
                // storeSoloSettings.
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
        // Three names times two bars give six ids. Sort, for instance, becomes I_ButtonSort_Hori
        // and I_ButtonSort_Vert, and both send COMMAND_REVERSE.
        const std::pair<const wchar_t*, int> handCommands[] = {{L"Sort", COMMAND_REVERSE},
                                                               {L"Arrange", COMMAND_GATHER},
                                                               {L"Split", COMMAND_SPLIT}};
        for (const auto& [name, command] : handCommands)
            for (const wchar_t* bar : {L"_Hori", L"_Vert"})
                table[L"I_Button" + std::wstring(name) + bar] = [command = command](QuendalRommeKiv& app, GUIWindow&) {
                    if (!app.game) return;
                    // Online the player at this machine has to be looked up among the seats; in a
                    // solo game the command goes to the first player.
                    PlayerKiv* local = app.isOnline() ? app.game->findLocalNetPlayer() : app.game->getFirstPlayer();
                    app.game->executeCommandFor(command, local);
                };
        table[L"A_WeiterButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.nextSoloRound(); };
        // Solo and online ends share one way out, because endGame itself checks whether a
        // connection has to be closed first.
        for (const wchar_t* id : {L"PB_BeendenButton", L"MPPB_BeendenButton", L"MPAH_OKButton", L"MPAC_OKButton"})
            table[id] = [](QuendalRommeKiv& app, GUIWindow&) { app.endGame(); };
        // The online rounds.
        table[L"MPAH_WeiterButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.nextOnlineRound(); };
        table[L"MPAC_WeiterButton"] = [](QuendalRommeKiv& app, GUIWindow&) {
            if (app.lobby->socket()) {
                app.controller->finishEvaluation();
                // Keeps a guest from reporting the same evaluation as finished twice.
                // showAuswertung enables the button again for the next round.
                if (GUIWindow* button = findWindow(L"MPAC_WeiterButton")) button->getOptions().enabled = false;
            }
            activate(L"MULTIPLAYER_WAIT_MENU");
        };
        // The lobby. Each button does nothing without the socket it needs.
        table[L"MPH_CreateServerButton"] = [](QuendalRommeKiv& app, GUIWindow&) {
            // A table without a name cannot be found in the list.
            if (app.getHostServerName().empty()) {
                logWarning(L"Table not opened: its name is empty");
                app.messageMenus->showOkNotice(L"TISCHNAME_FEHLT", L"MULTIPLAYER_HOST_CREATE_MENU");
                return;
            }
            app.messageMenus->showCancelMessage(L"CONNECTING", L"", true);
            app.messageMenus->cancelTarget = MessageMenusKiv::CANCEL_TO_MULTIPLAYER;
            app.lobby->openRelayHost();
        };
        table[L"MP_ClientButton"] = [](QuendalRommeKiv& app, GUIWindow&) {
            app.inGame = false;
            app.messageMenus->showCancelMessage(L"CONNECTING", L"", true);
            app.messageMenus->cancelTarget = MessageMenusKiv::CANCEL_TO_MULTIPLAYER;
            app.lobby->connectRelayAsClient();
        };
        table[L"MPC_FindServerButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.lobby->onFindServerButton(); };
        table[L"MPC_ConnectButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.lobby->onConnectButton(); };
        table[L"MPCWC_AbbrechenButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.lobby->onClientCancelButton(); };
        table[L"MPHWC_OKButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.lobby->onAcceptButton(); };
        table[L"MPHWC_NeinButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.lobby->onRefuseButton(); };
        table[L"MPHW_KickClientButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.lobby->onKickButton(); };
        table[L"MPHW_SperreHostButton"] = [](QuendalRommeKiv& app, GUIWindow& button) { app.lobby->onLockButton(button); };
        table[L"MPHW_ZurueckButton"] = [](QuendalRommeKiv&, GUIWindow&) {};
        table[L"MPHW_StartButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.startOnlineGame(); };
        // The chat and the notices over the online game.
        for (const wchar_t* prefix : {L"MPHW", L"MPIC", L"MPCW"})
            table[prefix + std::wstring(L"_SendChatNachrichtButton")] =
                [input = prefix + std::wstring(L"_ChatNachrichtEingabe")](QuendalRommeKiv& app, GUIWindow&) {
                    // Each button sends from the input of its own window:
                    // MPIC_SendChatNachrichtButton reads MPIC_ChatNachrichtEingabe.
                    app.sendChatFrom(input);
                };
        table[L"MPI_ShowHideChat"] = [](QuendalRommeKiv& app, GUIWindow&) { app.chat->onShowHideButton(); };
        table[L"MPIC_CloseChatButton"] = [](QuendalRommeKiv& app, GUIWindow&) { app.chat->onCloseButton(); };
        table[L"MPI_ServerClientIsBlockingIgnoreButton"] = [](QuendalRommeKiv& app, GUIWindow&) {
            app.chat->onIgnoreButton();
        };
        table[L"MPI_ServerClientIsBlockingInformButton"] = [](QuendalRommeKiv& app, GUIWindow&) {
            app.chat->onInformButton();
        };
        table[L"MPHW_SpielParamsHostButton"] = [](QuendalRommeKiv&, GUIWindow&) { activate(L"MEHRSPIELER_MENU"); };
        table[L"MP_SpielParamsBack"] = [](QuendalRommeKiv& app, GUIWindow&) {
            // The rules are stored only when something was edited. The way back to the waiting
            // screen is taken in either case, even if storing fails for want of a profile.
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
    // The host's next round waits for every client's evaluation, silently.
    const bool silent = window.getUserId() == L"MPAH_WeiterButton" && lobby->socket() && pendingEvaluations > 0;
    // Whether the click is silent was settled above, before the handler runs, since the handler
    // may close the socket or change the number of pending evaluations. The window must outlive
    // its handler, because its options are read right afterwards.
    if (found != handlers.end()) found->second(*this, window);
    if (window.getOptions().inputIgnore == 0 && !silent)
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
    // Comes before the check for a game, so the edits reach the profile even when no game can be
    // started.
    if (ruleMenus->soloParamsChanged) storeSoloSettings();
    if (!game) return;
    if (globals) globals->ensureKartensets(); // the deal's hit tests read the faces
    // The round counts as not started while rules, players and cards are being set up;
    // setRoundStarted follows once newRound has returned. nextSoloRound puts the same bracket
    // around its deal.
    game->clearRoundStarted();
    game->setHost(false);
    // The rules must be in the game before the players are created and the first round is dealt.
    game->setGameParams(ruleMenus->soloSpielParams);
    const std::vector<PlayerKiv*> players =
        game->createPlayers(ruleMenus->soloHumanPlayers, ruleMenus->soloCpuPlayers);
    for (PlayerKiv* player : players)
        if (player && player->isHuman()) {
            player->setProfil(ProfilManagerKiv::instance().getActiveProfil());
            // Only the first human player gets the active profile. With two humans and one
            // computer player the second human is left without it, and with no human at all nobody
            // gets it.
            break;
        }
    game->newRound(true);
    game->setRoundStarted();
    if (StyleKiv* style = StyleManagerKiv::instance().getStyle()) style->applyBaseValues();
    game->setRunning(true);
    activate(L"INGAMEMENU");
    hideOnlineNotices();
}

// Goes on with the players and rules set by startSoloGame; newRound gets false here, where the
// start of a game passes true.
void QuendalRommeKiv::nextSoloRound() {
    if (!game) return;
    game->clearRoundStarted();
    game->newRound(false);
    game->setRoundStarted();
    activate(L"INGAMEMENU");
    hideOnlineNotices();
}

void QuendalRommeKiv::endGame() {
    // Online, the lobby gets the menu to show once its close is finished. The game below is
    // stopped at once and does not wait for that.
    if (isOnline()) leaveMultiplayer(L"HAUPTMENU");
    if (game) {
        game->clearRoundStarted();
        game->setRunning(false);
    }
    // A graceful close keeps DISCONNECTING up and shows the main menu when it is done.
    if (!lobby || !lobby->isDisconnecting()) activate(L"HAUPTMENU");
}

// Called when a solo round or an online game begins, so that a notice from earlier online play
// does not stay over the new table.
void QuendalRommeKiv::hideOnlineNotices() {
    for (const wchar_t* name : {L"MPI_ServerClientIsBlockingMessage", L"MPI_ClientDontBlockMessage"})
        if (GUIWindow* window = findWindow(name)) window->blendToGoal(L"AUS", 0.5, false);
}

// With a lobby the whole departure is its business, including the moment the menu appears. The
// lines after it serve only a program without one, where there is no connection to close and the
// menu can change at once.
void QuendalRommeKiv::leaveMultiplayer(const std::wstring& menu) {
    if (lobby) {
        lobby->leaveMultiplayer(menu);
        return;
    }
    if (game) game->setOnline(false);
    // An empty name means the screen stays as it is, and a menu already shown is not activated a
    // second time.
    if (!menu.empty() && menu != activeMenuName()) activate(menu.c_str());
}

bool QuendalRommeKiv::isOnline() const { return lobby && lobby->isOnline(); }

std::string QuendalRommeKiv::getActiveProfilNameAnsi() const {
    ProfilKiv* profile = ProfilManagerKiv::instance().getActiveProfil();
    return profile ? textcodec::wideToAnsi(profile->getName()) : std::string();
}

// The table's name as typed, without control keys and outer blanks; empty
// when nothing is left. Without the field the profile's name serves.
std::string QuendalRommeKiv::getHostServerName() const {
    ProfilKiv* profile = ProfilManagerKiv::instance().getActiveProfil();
    std::wstring name = profile ? profile->getName() : std::wstring();
    // An existing field wins even when it is blank. Clearing it therefore gives an empty name,
    // which MPH_CreateServerButton turns down, and not the profile's name.
    if (GUILabel* label = findLabel(kTableNameField)) name = label->getText();
    return textcodec::wideToAnsi(printableTrimmed(name));
}

// Fills the field only when nothing printable is in it, judged by the same trimming as
// getHostServerName, so a name the player typed is kept.
void QuendalRommeKiv::suggestTableName() {
    GUILabel* label = findLabel(kTableNameField);
    ProfilKiv* profile = ProfilManagerKiv::instance().getActiveProfil();
    if (label && profile && printableTrimmed(label->getText()).empty()) label->setText(profile->getName());
}

namespace {
// Zero stands for "not pinned", so a seed of 0 cannot be pinned. A pinned seed is handed out
// unchanged at the start and again for each following round. Otherwise the low 32 bits of the tick
// count serve: 4294967301 would give 5.
uint32_t dealSeed(unsigned pinned) { return pinned ? pinned : static_cast<uint32_t>(platform::tickCount()); }
} // namespace

void QuendalRommeKiv::startOnlineGame() {
    if (!lobby->isHost() || !lobby->socket()) return;
    const std::wstring ownName = utf8ToWide(getActiveProfilNameAnsi());
    // The controller needs the edited rules before onStartButton runs, as that call starts the
    // table.
    controller->onlineSpielParams = ruleMenus->onlineSpielParams;
    // Without a socket or clients onStartButton does nothing and returns false; the notices then
    // stay as they are.
    if (lobby->onStartButton(dealSeed(startOptions.onlineSeed), ownName,
                             ProfilManagerKiv::instance().getActiveProfil()))
        hideOnlineNotices();
}

void QuendalRommeKiv::nextOnlineRound() {
    // Without a socket no round can be dealt to anyone, so the host goes back to the main menu.
    if (!lobby->socket()) {
        leaveMultiplayer(L"HAUPTMENU");
        return;
    }
    // The same condition makes the click silent in onButtonClicked, so a click that comes too
    // early has no effect and no sound. Change both together.
    if (pendingEvaluations > 0) return;
    if (controller->startNextRound(dealSeed(startOptions.onlineSeed)))
        messageMenus->showWaitMessage(L"STARTE_NEUE_RUNDE", L"", true);
}

void QuendalRommeKiv::sendChatFrom(const std::wstring& inputLabel) {
    if (chat) chat->sendChatNachricht(inputLabel);
}

void QuendalRommeKiv::onOnlinePlayStarted() {
    if (StyleKiv* style = StyleManagerKiv::instance().getStyle()) style->applyBaseValues();
    activate(L"MULTIPLAYER_INGAME_MENU");
}

void QuendalRommeKiv::onOnlineWaitMenu() { activate(L"MULTIPLAYER_WAIT_MENU"); }

// The host's evaluation: how many clients still look at theirs, and Weiter
// only once nobody does.
void QuendalRommeKiv::onEvaluationsPending(int pending) {
    // Stored before the check for the host, because onButtonClicked and nextOnlineRound read the
    // number whatever this method shows.
    pendingEvaluations = pending;
    if (!isOnline() || !lobby->isHost()) return;
    setButtonEnabled(L"MPAH_WeiterButton", pending <= 0);
    GUILabel* waiting = findLabel(L"MPAH_WarteAufLabel");
    if (!waiting) return;
    const LanguageManager& texts = VelkorEngine::instance().getLanguageManager();
    if (pending <= 0) {
        if (texts.findText(L"WARTEN_AUF_CLIENTS_ENDE")) waiting->setTextId(L"WARTEN_AUF_CLIENTS_ENDE");
        return;
    }
    // The layout's own text id is the format; the last evaluation's end replaced it.
    const std::wstring shownId = waiting->getTextId();
    // Remembers the format id while the label still carries it. In the first round the layout's id
    // is saved and the number is filled in; at 0 pending the label gets WARTEN_AUF_CLIENTS_ENDE.
    // When the next evaluation reports 2, that id is passed over and the saved one is used again.
    // An empty id is passed over as well.
    if (!shownId.empty() && shownId != L"WARTEN_AUF_CLIENTS_ENDE") waitingFormatId = shownId;
    if (const Text* format = texts.findText(waitingFormatId)) waiting->setText(format->formatText(1, pending));
}

void QuendalRommeKiv::showAuswertung(GameKiv& finished, std::vector<PlayerKiv*> players) {
    // A result from a game that is no longer the current one is ignored, or its evaluation would
    // appear over the new game.
    if (&finished != game.get()) return;
    const bool online = isOnline();
    const bool host = online && lobby->isHost();
    activate(!online ? L"AUSWERTUNGSMENUE" : host ? L"AUSWERTUNGSMENUE_SERVER" : L"AUSWERTUNGSMENUE_CLIENT");
    if (host) controller->beginEvaluation();
    // Undoes the disabling done by MPAC_WeiterButton in the round before; without this a guest
    // could finish only one evaluation.
    if (online && !host)
        if (GUIWindow* button = findWindow(L"MPAC_WeiterButton")) button->getOptions().enabled = true;
    GUILabel* label =
        findLabel(!online ? L"A_AuswertungsLabel" : host ? L"MPAH_AuswertungsLabel" : L"MPAC_AuswertungsLabel");
    // Without the label only the text is missing: the menu has changed and the host's evaluation
    // has begun by now.
    if (!label) return;
    std::wstring text;
    auto* rummyGame = dynamic_cast<RommeKiv*>(&finished);
    // The cast gives null for another kind of game, and the line about a called-off round is then
    // left out. Where it applies, it stands above the players' results.
    if (rummyGame && rummyGame->wasRoundCalledOff())
        if (const Text* calledOff = VelkorEngine::instance().getLanguageManager().findText(L"RUNDE_ABGEBROCHEN"))
            text += calledOff->formatText(0) + L"\n";
    for (PlayerKiv* player : players)
        if (auto* rummy = dynamic_cast<RommePlayerKiv*>(player))
            text += rummy->getAuswertungText(rummy->getPenalty()) + L"\n";
    label->setText(text);
}
