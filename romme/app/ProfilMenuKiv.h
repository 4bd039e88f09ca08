#pragma once
// The profile menus: PROFILE_MENU lists the profiles in "P_ProfilePanel" with
// buttons to create, delete and confirm; NEUES_PROFILE_MENU takes the name of
// a new profile. At most five profiles are created through the menu.

#include "sigslot.h"

#include <string>
#include <vector>

namespace Velkor {
class GUIButton;
class GUIMenuManagerN;
class GUISystem;
class GUIWindow;
class LanguageManager;
} // namespace Velkor

class ProfilKiv;
class ProfilManagerKiv;
class SpielParamsMenuKiv;
class StyleManagerKiv;

class ProfilMenuKiv : public sigslot::has_slots {
public:
    static constexpr int kMaxProfiles = 5;

    ProfilMenuKiv(Velkor::GUISystem& gui, Velkor::GUIMenuManagerN& menus, const Velkor::LanguageManager& language,
                  ProfilManagerKiv& profiles, StyleManagerKiv& styles, SpielParamsMenuKiv& rules);
    ~ProfilMenuKiv() override;
    ProfilMenuKiv(const ProfilMenuKiv&) = delete;
    ProfilMenuKiv& operator=(const ProfilMenuKiv&) = delete;

    // The profile being created; this menu holds its reference until the store takes it.
    ProfilKiv* pendingProfil = nullptr;
    // One entry per profile in the store's order; each holds a reference.
    std::vector<Velkor::GUIButton*> profilEntries;

    // The store's list and active-profile signals to their slots.
    void connectStore();
    // The working copies and names go through the rules menu when a profile
    // becomes active.
    // Start-up: without any profile NEUES_PROFILE_MENU opens with a pending
    // profile (returns false); otherwise a profile is made active and applied.
    bool selectStartProfil();

    void buildProfilPanel();
    void onProfilEntryClicked(Velkor::GUIWindow& entry);
    void onActiveProfilChanged(ProfilKiv* previous, ProfilKiv* current);
    void beginNewProfil();
    void discardNewProfil();
    std::wstring makeUniqueProfilName() const;

    // P_NEUButton, P_DELButton, P_OKButton, NP_CancelButton, NP_OKButton.
    void onNeuButton();
    void onDelButton();
    void onOkButton();
    void onNewProfilCancelButton();
    void onNewProfilOkButton();

private:
    void releaseEntries();
    void styleEntries();
    void updateDeleteButton();
    void addAndActivate(ProfilKiv* profile);

    Velkor::GUISystem& gui;
    Velkor::GUIMenuManagerN& menus;
    const Velkor::LanguageManager& language;
    ProfilManagerKiv& profiles;
    StyleManagerKiv& styles;
    SpielParamsMenuKiv& rules;
};
