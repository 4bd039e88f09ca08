#pragma once
// Every name the Rummy program looks up in its data, in one place: menus,
// windows (their user ids are their names), textures, fonts, styles, sounds,
// music and text ids. Add a name here when the code starts looking it up.

#include <string>
#include <vector>

namespace rommedata {

inline const std::vector<std::wstring> menus = {
    L"STARTMENU", L"HAUPTMENU", L"EINZELSPIELER_MENU", L"CHANGE_NAME_CPU_MENU", L"CHANGE_NAME_HUMAN_MENU",
    L"INGAMEMENU", L"AUSWERTUNGSMENUE", L"OPTIONEN_MENU", L"USE_SETTINGS_MENU", L"WARNINGMENU",
    L"STATISITKEN_MENU", L"HILFE_MENU", L"CREDITS_MENU", L"PROFILE_MENU", L"NEUES_PROFILE_MENU", L"GENERALOKMENU",
    L"GENERALOKMENUBIG", L"GENERALCANCELMENU", L"GENERALWAITMENU", L"MEHRSPIELER_MENU"};
inline const std::vector<std::wstring> onlineMenus = {
    L"MULTIPLAYERMENU", L"MULTIPLAYER_HOST_CREATE_MENU", L"MULTIPLAYER_HOST_WAITCLIENTS_MENU",
    L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU", L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU",
    L"MULTIPLAYER_CLIENT_WAITSTART_MENU", L"MULTIPLAYER_INGAME_MENU", L"AUSWERTUNGSMENUE_SERVER",
    L"AUSWERTUNGSMENUE_CLIENT", L"MULTIPLAYER_WAIT_MENU", L"MULTIPLAYER_CONNECTION_LOST_MENU"};

// The lobby titles' names are spelled so in the program.
inline const std::wstring hostLobbyTitle = L"MPH_\u00c3\u0153berschrift";
inline const std::wstring clientLobbyTitle = L"MPCW_\u00c3\u0153berschrift";

// Windows the program shows and hides itself over the online game, outside any menu.
inline const std::vector<std::wstring> onlineOverlays = {L"MPIC_IngameChatMenu", L"MPI_ServerClientIsBlockingMessage",
                                                         L"MPI_ClientDontBlockMessage"};

// The rule rows: the solo menu's windows carry the prefix E_, the online
// menu's MP_; each row has X, X_LEFT, X_RIGHT, XFrame and X_Titel.
inline const std::vector<std::wstring> soloRows = {
    L"HumanPlayer", L"CPUPlayer", L"Decks", L"Joker", L"MinPunkteFuerRaus", L"MinStapelSize", L"AnzStartKarten",
    L"UseJokerAtStart", L"ActivePlayerIfRoundStart", L"KIDifficulty", L"ErstmeldungAufEinenStapelBeschraenkt",
    L"SequenzenBegrenzt", L"JokerAbwerfenErlaubt", L"MehrJokerAlsReineKartenErlaubt",
    L"AufeinanderFolgendeJokerErlaubt", L"AssModus", L"AssHochWert", L"AssUmDieEckeWert"};
inline const std::vector<std::wstring> onlineRows = {
    L"Decks", L"Joker", L"MinPunkteFuerRaus", L"MinStapelSize", L"AnzStartKarten", L"UseJokerAtStart",
    L"ActivePlayerIfRoundStart", L"MPNotifications", L"ErstmeldungAufEinenStapelBeschraenkt", L"SequenzenBegrenzt",
    L"JokerAbwerfenErlaubt", L"MehrJokerAlsReineKartenErlaubt", L"AufeinanderFolgendeJokerErlaubt", L"AssModus",
    L"AssHochWert", L"AssUmDieEckeWert", L"CompabilityMode"};
// Option rows with two arrows; O_Vollbild and O_Schatten have no value window.
inline const std::vector<std::wstring> optionRows = {L"Vollbild", L"Resolution", L"KartenSet", L"Kartenstyle",
                                                     L"Backtype", L"Background", L"Sound", L"Music", L"Schatten"};

// Windows by name (the rows above come on top), from the splash, the menu
// layouts and the table.
inline const std::vector<std::wstring> windows = {
    // splash
    L"L_SplashScreen", L"LS_SplashProgress",
    // main menu
    L"H_Hauptmenue2", L"H_Hinweis", L"H_SpracheDeutsch", L"H_SpracheEnglisch", L"H_Multiplayer", L"B_BeendenButton",
    // solo rules and names
    L"E_EinzelspielerMenue", L"E_Start", L"E_Abbrechen", L"CNC_NameLabel0", L"CNC_NameLabel1", L"CNC_NameLabel2",
    L"CNC_Zufall0", L"CNC_Zufall1", L"CNC_Zufall2", L"CNC_OKButton", L"CNH_NameLabel0", L"CNH_NameLabel1",
    L"CNH_NameLabel2", L"CNH_Zufall0", L"CNH_Zufall1", L"CNH_Zufall2", L"CNH_OKButton",
    // game screen and evaluation
    L"I_ButtonBar_Vert", L"I_ButtonBar_Hori", L"I_ButtonUndo_Hori", L"I_ButtonUndo_Vert", L"I_ButtonSort_Hori",
    L"I_ButtonSort_Vert", L"I_ButtonArrange_Hori", L"I_ButtonArrange_Vert", L"I_ButtonSplit_Hori",
    L"I_ButtonSplit_Vert", L"I_IngameAutoLayoutButton", L"I_IngameKIDenkblase_left", L"I_IngameKIDenkblase_right",
    L"I_IngameKIDenkblase_top", L"PB_BeendenButton",
    L"A_AuswertungsLabel", L"A_WeiterButton",
    // options and the display-mode trial
    L"O_Resolution_Label", L"O_KartenSet_Nr", L"O_ReiterAllgButton", L"O_ReiterOptikButton", L"O_ReiterAllgemein",
    L"O_ReiterOptik", L"O_OKButton", L"US_LABEL", L"US_OK", L"US_CANCEL",
    // statistics, help, credits
    L"ST_StatsLabel", L"H_HilfeLabel", L"H_HilfeSeiteLabel", L"H_NextButton", L"H_PrevButton", L"C_CreditsLabel",
    // profiles
    L"P_ProfilePanel", L"P_ProfilNameVorlage", L"P_NEUButton", L"P_DELButton", L"P_OKButton", L"NP_ProfilNameLabel",
    L"NP_OKButton", L"NP_CancelButton",
    // messages and the online rules
    L"MPGC_Label", L"MPGC_CancelButton", L"MPGO_Label", L"MPGO_OKButton", L"MPGOB_OKButton", L"MPGW_Label",
    L"MP_SpielParamsBack",
    // online lobby
    L"MP_ClientButton", L"MPH_ServerNameButton", L"MPH_CreateServerButton", hostLobbyTitle, L"MPHW_ClientPanel",
    L"MPC_ClientVorlage", L"MPHW_StartButton", L"MPHW_KickClientButton", L"MPHW_SperreHostButton",
    L"MPHW_ZurueckButton", L"MPHW_SpielParamsHostButton", L"MPHWC_ClientNameButton", L"MPHWC_OKButton",
    L"MPHWC_NeinButton", L"MPC_ServerPanel", L"MPC_ServerVorlage", L"MPC_FindServerButton", L"MPC_ConnectButton",
    clientLobbyTitle, L"MPCW_ConnectedWithLabel", L"MPCWC_AbbrechenButton", L"MPCL_Label",
    // chat in the lobbies and over the game
    L"MPHW_ChatNachrichtEingabe", L"MPHW_ChatPanel", L"MPHW_ChatVorlage", L"MPHW_SendChatNachrichtButton",
    L"MPHW_EingabeOverlay", L"MPCW_ChatNachrichtEingabe", L"MPCW_ChatPanel", L"MPCW_ChatVorlage",
    L"MPCW_SendChatNachrichtButton", L"MPCW_EingabeOverlay", L"MPIC_IngameChatMenu", L"MPIC_ChatNachrichtEingabe",
    L"MPIC_ChatPanel", L"MPI_ChatVorlage", L"MPIC_SendChatNachrichtButton", L"MPIC_CloseChatButton",
    L"MPI_ShowHideChat",
    // notices, the online game's bar and evaluations
    L"MPI_ServerClientIsBlockingMessage", L"MPI_ServerClientIsBlockingLabel",
    L"MPI_ServerClientIsBlockingIgnoreButton", L"MPI_ServerClientIsBlockingInformButton",
    L"MPI_ClientDontBlockMessage", L"MPI_ClientDontBlockLabel", L"MPPB_BeendenButton", L"MPAH_AuswertungsLabel",
    L"MPAH_WarteAufLabel", L"MPAH_WeiterButton", L"MPAH_OKButton", L"MPAC_AuswertungsLabel", L"MPAC_WeiterButton",
    L"MPAC_OKButton"};

// The players' windows on the table, copied per player.
inline const std::vector<std::wstring> hudTemplates = {
    L"PlayerNDranTransp", L"PlayerDranTransp", L"PlayerNDranTranspVert", L"PlayerDranTranspVert",
    L"PlayerDataNDranNRausHori", L"PlayerDataNDranRausHori", L"PlayerDataDranNRausHori", L"PlayerDataDranRausHori",
    L"PlayerDataNDranNRausVert", L"PlayerDataNDranRausVert", L"PlayerDataDranNRausVert", L"PlayerDataDranRausVert",
    L"PlayerUndo"};

inline std::vector<std::wstring> textures() {
    std::vector<std::wstring> names = {
        L"BG", L"Hauptmenue_BG", L"Hauptmenue_BG_ENG", L"Hauptmenue_Hinweis", L"Hauptmenue_Hinweis_ENG",
        L"SPLASH_SCREEN", L"SPLASH_SCREEN_ENG", L"CO_Checkbutton", L"CO_Checkbutton_M", L"CO_Ingame_ButtonAutoLayout",
        L"CO_Ingame_ButtonAutoLayout_M", L"CO_Ingame_ButtonAutoLayout_P", L"CO_Ingame_ButtonAutoLayout_PM", L"RECTS"};
    for (int i = 0; i < 10; ++i) names.push_back(L"Ingame" + std::to_wstring(i) + L"_HG");
    for (int i = 1; i <= 6; ++i) {
        names.push_back(L"KARTENSTYLE_" + std::to_wstring(i));
        names.push_back(L"KARTENSTYLE_" + std::to_wstring(i) + L"_eng");
    }
    for (int i = 1; i <= 34; ++i) {
        names.push_back(L"Hilfe_Seite_" + std::to_wstring(i));
        names.push_back(L"Hilfe_Seite_" + std::to_wstring(i) + L"_eng");
    }
    return names;
}

inline const std::vector<std::wstring> fonts = {L"PauseFont", L"ActiveProfilFont", L"ProfilFont", L"INGAME_KNOPF",
                                                L"INGAME_PLAYER_SENKRECHT", L"Spielername", L"ActiveServerFont",
                                                L"ServerFont"};
inline const std::vector<std::wstring> fontStyles = {
    L"PauseText", L"ACTIVE_PROFIL_NORMAL", L"ACTIVE_PROFIL_MARKED", L"INACTIVE_PROFIL_NORMAL",
    L"INACTIVE_PROFIL_MARKED", L"INGAME_PLAYER", L"INGAME_PLAYER_AKTIV", L"INGAME_KNOPF", L"INGAME_KNOPF_MARK",
    L"ACTIVE_SERVER_NORMAL", L"ACTIVE_SERVER_MARKED", L"INACTIVE_SERVER_NORMAL", L"INACTIVE_SERVER_MARKED"};
inline const std::vector<std::wstring> sounds = {L"klick_game", L"karten_move", L"karten_fehler"};
inline const std::vector<std::wstring> music = {L"Menu", L"Ingame"};

// Text ids the code formats or shows; the layouts' own ids are checked from the layouts.
inline std::vector<std::wstring> textIds() {
    std::vector<std::wstring> ids = {
        L"PAUSE", L"NEUES_PROFIL", L"PLAYERNAME", L"VERSION", L"TABLE", L"SERVERMENU", L"CLIENTMENU2", L"JA",
        L"NEIN", L"WINNER", L"LOOSER", L"CLOCKWISE", L"RANDOM", L"KI_SCHWIERIGKEIT_0", L"KI_SCHWIERIGKEIT_1",
        L"DEACTIVATED", L"EINHEIT_MINUTE", L"EINHEIT_SEKUNDE", L"ERLAUBT", L"VERBOTEN", L"ASS_MODUS_0",
        L"ASS_MODUS_1", L"ASS_MODUS_2", L"NIEDRIG", L"HOCH", L"AN", L"AUS",
        L"TEXT_WARNING_CANNOT_CHANGE_PARAMS_IN_COMPABILITY_MODE", L"KARTEN_SET_NR", L"WARTE_AUF_RELAY",
        L"NO_CONNECTION_TO_RELAY", L"WAIT_FOR_CLIENTS", L"STARTE_NEUE_RUNDE", L"CONNECTING", L"FETCH_SERVERLIST",
        L"WIRD_VERBUNDEN_MIT_BUTTON", L"WIRD_VERBUNDEN_MIT_HINWEIS", L"OEFFNE_HOST_BUTTON", L"SPERRE_HOST_BUTTON",
        L"STATISTIKEN", L"AUSWERTUNG", L"ANZEIGE_HORIZ", L"ANZEIGE_VERT", L"I_KNOPF_UNDO", L"I_KNOPF_SORT",
        L"I_KNOPF_ARRANGE", L"I_KNOPF_SPLIT", L"HILFE_SEITE", L"US_LABEL", L"CREDITS_TEXT",
        // the lobby's messages and the online game's labels
        L"NO_INTERNET", L"CONNECTION_TO_RELAY_HALT", L"VERBINDUNG_VERLOREN_SERVER", L"VERBINDUNG_VERLOREN_CLIENT",
        L"NO_SERVERS_AVAILABLE", L"CONNECTION_REFUSED_BY_SERVER", L"KICKED_BY_SERVER", L"SERVER_CLOSED", L"TISCHNAME_FEHLT",
        L"RELAY_REFUSED", L"RUNDE_ABGEBROCHEN",
        L"DISCONNECTING", L"VERBUNDEN_MIT", L"CHATZEIGEN", L"CHATVERBERGEN", L"SERVER_YOU_BLOCK", L"CLIENT_YOU_BLOCK",
        L"WARTEN_AUF_CLIENTS_ENDE",
        // the notices of a damaged user file and of a failed profile save
        L"DATEI_BESCHAEDIGT", L"DATEI_UNVOLLSTAENDIG", L"DATEI_UNLESBAR", L"PROFIL_NICHT_GESPEICHERT", L"DATEI_WERTE_ERSETZT",
        L"ORDNER_NICHT_BESCHREIBBAR", L"DATENTRAEGER_VOLL"};
    for (int i = 0; i < 4; ++i) ids.push_back(L"SERVER_DO_NOT_BLOCK_CLIENT" + std::to_wstring(i));
    return ids;
}

// Conversions the code passes, per format id: the language texts must hold exactly these.
struct Format {
    const wchar_t* id;
    const wchar_t* conversions;
};
inline const std::vector<Format> formats = {
    {L"PLAYERNAME", L"d"}, {L"VERSION", L"dd"}, {L"KARTEN_SET_NR", L"d"}, {L"HILFE_SEITE", L"dd"},
    {L"US_LABEL", L"f"}, {L"STATISTIKEN", L"sdddddd"}, {L"AUSWERTUNG", L"sdd"}, {L"ANZEIGE_HORIZ", L"sd"},
    {L"ANZEIGE_VERT", L"sd"}, {L"OPTION_PROZENT", L"d"}, {L"WERT_ANZAHL", L"d"}, {L"WERT_KARTEN", L"d"},
    {L"WERT_PUNKTE", L"d"}, {L"WERT_TEXT", L"s"}, {L"WERT_ASS_ECKE", L"sd"},
    // the time limit; the waiting player's name and the limit; the guests still reading their scores
    {L"SERVER_YOU_BLOCK", L"d"}, {L"CLIENT_YOU_BLOCK", L"d"}, {L"SERVER_CLIENT_BLOCKIERT", L"sd"},
    {L"WARTEN_AUF_CLIENTS", L"d"},
    // sent as chat lines, never formatted
    {L"SERVER_DO_NOT_BLOCK_CLIENT0", L""}, {L"SERVER_DO_NOT_BLOCK_CLIENT1", L""},
    {L"SERVER_DO_NOT_BLOCK_CLIENT2", L""}, {L"SERVER_DO_NOT_BLOCK_CLIENT3", L""}, {L"VERBUNDEN_MIT", L""}};

}  // namespace rommedata
