// The menus' own logic in its simplest working form: profiles are made,
// chosen and deleted, messages are shown and answered, help pages are
// counted. The rules and options rows keep their layout's labels.

#include "QuendalRommeKiv.h"

#include "AppWindows.h"
#include "Engine.h"
#include "Language.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "Logger.h"
#include "ProfilKiv.h"

using namespace Velkor;

namespace {
// Five is checked when a new profile is started: with five already there, onProfilNeuButton
// returns before making anything.
constexpr int kMaxProfiles = 5;
constexpr int kHelpPages = 34;

// The -1 is the value MenuWindowsKiv.h calls kMenuSpeed, a change at the speed the menu's own file
// gives.
void activate(const wchar_t* menu) { GUIMenuManagerN::instance().activateMenu(menu, -1); }

void saveProfiles() {
    ProfilManagerKiv& profiles = ProfilManagerKiv::instance();
    if (!profiles.save()) logError(L"Profiles could not be saved");
}

// The label is filled before the menu opens. A missing label costs only the text; the menu still
// comes up.
void showMessage(const wchar_t* menu, const wchar_t* labelName, const std::wstring& textId) {
    if (GUILabel* label = findLabel(labelName)) label->setTextId(textId);
    activate(menu);
}
} // namespace

void QuendalRommeKiv::buildProfilPanel() {}

void QuendalRommeKiv::onActiveProfilChanged(ProfilKiv*, ProfilKiv* now) {
    // Without a new active profile the last copied parameters stay in place.
    if (!now) return;
    soloSpielParams = now->soloParams;
    onlineSpielParams = now->onlineParams;
    soloCpuPlayers = now->getCpuCount();
    soloHumanPlayers = 1;
    // Both parameter sets were just replaced by the profile's, so changes noted against the old
    // ones no longer count.
    soloParamsChanged = onlineParamsChanged = false;
    now->applyVolumes();
}

void QuendalRommeKiv::showSpielParams() {}
void QuendalRommeKiv::showMpSpielParams() {}
void QuendalRommeKiv::changeSpielParam(GUIWindow&) {}
void QuendalRommeKiv::changeMpSpielParam(GUIWindow&) {}
void QuendalRommeKiv::onOptionsButton(GUIWindow&) {}
void QuendalRommeKiv::refreshOptionLabels() {}

void QuendalRommeKiv::showHelpPage(int page) {
    if (page < 0) page = 0;
    // Pages count from 0, so the last index is 33: a request for 40 ends at 33, one for -3 at 0.
    if (page >= kHelpPages) page = kHelpPages - 1;
    helpPage = page;
}

void QuendalRommeKiv::showCancelMessage(const std::wstring& textId, const std::wstring&) {
    showMessage(L"GENERALCANCELMENU", L"MPGC_Label", textId);
}

void QuendalRommeKiv::showWaitMessage(const std::wstring& textId, const std::wstring&) {
    showMessage(L"GENERALWAITMENU", L"MPGW_Label", textId);
}

void QuendalRommeKiv::showOkMessage(const std::wstring& textId) {
    showMessage(L"GENERALOKMENU", L"MPGO_Label", textId);
}

void QuendalRommeKiv::onMessageCancelButton() {
    switch (cancelTarget) {
    case 0: activate(L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU"); break;
    case 1: activate(L"HAUPTMENU"); break;
    case 2: activate(L"MULTIPLAYERMENU"); break;
    default: break;
    }
}

void QuendalRommeKiv::onMessageOkButton() {
    // Target 4 opens the online rules; every other value goes one step back in the menu history.
    if (okTarget == 4) activate(L"MEHRSPIELER_MENU");
    else GUIMenuManagerN::instance().stepHistory(-1, -1);
}

void QuendalRommeKiv::onProfilNeuButton() {
    if (ProfilManagerKiv::instance().getProfilCount() >= kMaxProfiles) return;
    // A profile left pending by an earlier press is released first, since overwriting the pointer
    // would lose its reference.
    if (pendingProfil) pendingProfil->decRefCount();
    pendingProfil = new ProfilKiv(VelkorEngine::instance().getLanguageManager().getText(L"NEUES_PROFIL"));
    if (GUILabel* label = findLabel(L"NP_ProfilNameLabel")) label->setTextId(L"NEUES_PROFIL");
    activate(L"NEUES_PROFILE_MENU");
}

void QuendalRommeKiv::onProfilDeleteButton() {
    ProfilManagerKiv& profiles = ProfilManagerKiv::instance();
    if (ProfilKiv* active = profiles.getActiveProfil()) profiles.removeProfil(active);
    saveProfiles();
}

void QuendalRommeKiv::onProfilOkButton() {
    ProfilManagerKiv& profiles = ProfilManagerKiv::instance();
    // An empty list gets one profile with the default name, so the save that follows has something
    // to write.
    if (profiles.getProfilCount() == 0)
        profiles.addProfil(new ProfilKiv(VelkorEngine::instance().getLanguageManager().getText(L"NEUES_PROFIL")));
    saveProfiles();
    if (profiles.getActiveProfil()) activate(L"HAUPTMENU");
}

void QuendalRommeKiv::onNeuesProfilCancelButton() {
    if (pendingProfil) pendingProfil->decRefCount();
    // Cleared after the release, so a later OK stops at its null check instead of using a released
    // profile.
    pendingProfil = nullptr;
    activate(L"PROFILE_MENU");
}

void QuendalRommeKiv::onNeuesProfilOkButton() {
    if (!pendingProfil) return;
    if (GUILabel* label = findLabel(L"NP_ProfilNameLabel")) pendingProfil->setName(label->getText());
    ProfilManagerKiv& profiles = ProfilManagerKiv::instance();
    ProfilKiv* made = pendingProfil;
    // The pointer moves to a local and the member is emptied before the manager takes the profile;
    // otherwise a later Cancel or New would release a profile the manager is using.
    pendingProfil = nullptr;
    profiles.addProfil(made);
    profiles.setActiveProfil(made);
    saveProfiles();
    activate(L"PROFILE_MENU");
}

void QuendalRommeKiv::onOptionsOkButton() { GUIMenuManagerN::instance().stepHistory(-1, -1); }

void QuendalRommeKiv::onUseSettingsButton(bool) {}
