/*
 * Lets the user choose, create and delete profiles in two menus, and hands the active profile's
 * settings to the rules menu and the card styles. The button handlers change the profile store,
 * whose two signals come back to this class to rebuild the panel and apply the settings, so
 * connectStore has to run before the menus are used. A profile being created waits in
 * pendingProfil, which owns one reference, until OK passes it to the store or cancelling releases
 * it. The panel's entries are copies of a template button, each carrying its profile as user data.
 */
#include "ProfilMenuKiv.h"

#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "Language.h"
#include "Logger.h"
#include "MenuWindowsKiv.h"
#include "PlayerNames.h"
#include "ProfilKiv.h"
#include "SpielParamsMenuKiv.h"
#include "StyleKiv.h"

#include <algorithm>

namespace {

// Also true for an empty text, since all_of finds nothing that breaks the condition. Spaces and
// tabs alone count as blank.
bool isBlank(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c == L' ' || c == L'\t'; });
}

} // namespace

ProfilMenuKiv::ProfilMenuKiv(Velkor::GUISystem& gui, Velkor::GUIMenuManagerN& menus,
                             const Velkor::LanguageManager& language, ProfilManagerKiv& profiles,
                             StyleManagerKiv& styles, SpielParamsMenuKiv& rules)
    : gui(gui), menus(menus), language(language), profiles(profiles), styles(styles), rules(rules) {}

// The store's signals let go of this menu by themselves, whichever goes first.
ProfilMenuKiv::~ProfilMenuKiv() {
    // Two kinds of references are still held here: the unfinished profile and the panel's entries.
    discardNewProfil();
    releaseEntries();
}

void ProfilMenuKiv::connectStore() {
    profiles.listChanged.connect(this, &ProfilMenuKiv::buildProfilPanel);
    profiles.activeChanged.connect(this, &ProfilMenuKiv::onActiveProfilChanged);
}

bool ProfilMenuKiv::selectStartProfil() {
    if (!profiles.getActiveProfil() && profiles.getProfilCount() == 0) {
        // The pointer is overwritten below, so a profile still pending from an earlier call is
        // released first.
        discardNewProfil();
        std::wstring name = language.getText(L"NEUES_PROFIL");
        if (Velkor::GUILabel* label = menuwindows::findLabel(gui, L"NP_ProfilNameLabel")) {
            label->setTextId(L"NEUES_PROFIL");
            // The label's text wins over the language lookup above, which serves only when the
            // layout has no such label.
            name = label->getText();
        }
        pendingProfil = new ProfilKiv(name);
        menus.activateMenu(L"NEUES_PROFILE_MENU", kMenuSpeed);
        return false;
    }
    if (!profiles.getActiveProfil()) profiles.setActiveProfil(profiles.getProfil(0));
    // Called directly because a profile that was active before connectStore sent no signal to this
    // menu.
    onActiveProfilChanged(nullptr, profiles.getActiveProfil());
    // Only the start menu is left for the main menu; if another menu is already showing, it stays.
    if (Velkor::GUIMenuN* active = menus.getActiveMenu(); active && active->getName() == L"STARTMENU")
        menus.activateMenu(L"HAUPTMENU", kMenuSpeed);
    return true;
}

void ProfilMenuKiv::releaseEntries() {
    for (Velkor::GUIButton* entry : profilEntries)
        entry->decRefCount();
    // Emptied after the release, so a second call cannot give the same references back twice.
    profilEntries.clear();
}

// Gives the active profile's entry its own fonts and colours by comparing each entry's user data
// with the active pointer. Nothing is read through the user data here.
void ProfilMenuKiv::styleEntries() {
    const ProfilKiv* active = profiles.getActiveProfil();
    for (Velkor::GUIButton* entry : profilEntries) {
        Velkor::GUILabel* label = entry->getLabel();
        if (!label) continue;
        const bool isActive = active && entry->getUserData() == active;
        label->setFontStyle(isActive ? L"ACTIVE_PROFIL_NORMAL" : L"INACTIVE_PROFIL_NORMAL", kStyleNormal);
        label->setFontStyle(isActive ? L"ACTIVE_PROFIL_MARKED" : L"INACTIVE_PROFIL_MARKED", kStyleMarked);
        label->setFont(isActive ? L"ActiveProfilFont" : L"ProfilFont");
    }
}

void ProfilMenuKiv::updateDeleteButton() {
    menuwindows::setUsable(gui.findWindow(L"P_DELButton"),
                           profiles.getProfilCount() > 0 && profiles.getActiveProfil() != nullptr);
}

// Rebuilds the list from nothing: the old entries are released even if the panel is missing, then
// one copy of the template is made per profile, in the store's order. Styles and button states are
// refreshed last because they depend on the new entries and count.
void ProfilMenuKiv::buildProfilPanel() {
    releaseEntries();
    if (Velkor::GUIWindow* panel = gui.findWindow(L"P_ProfilePanel")) {
        panel->removeAllChildren();
        panel->getOptions().setLayoutManager(L"DEFAULT");
        // The template may be a live window or a stored template; the cast gives null both when
        // neither exists and when the one found is no button.
        Velkor::GUIWindow* source = gui.findWindow(L"P_ProfilNameVorlage");
        if (!source) source = gui.findTemplate(L"P_ProfilNameVorlage");
        if (auto* vorlage = dynamic_cast<Velkor::GUIButton*>(source)) {
            for (int i = 0; i < profiles.getProfilCount(); ++i) {
                ProfilKiv* profile = profiles.getProfil(i);
                // clone returns a copy of a button, so the static cast holds. The copy's reference
                // is kept in profilEntries until releaseEntries.
                auto* entry = static_cast<Velkor::GUIButton*>(vorlage->clone());
                if (Velkor::GUILabel* label = entry->getLabel()) label->setText(profile->getName());
                // A plain pointer that counts no reference, which is why the panel must be rebuilt
                // whenever the list changes.
                entry->setUserData(profile);
                entry->getOptions().visible = true;
                entry->getOptions().layoutParam = L"TOP";
                entry->getOptions().usableForLayoutManager = true;
                entry->leftClicked.connect(this, &ProfilMenuKiv::onProfilEntryClicked);
                profilEntries.push_back(entry);
                panel->addChild(entry, false, true);
            }
        } else {
            Velkor::logWarning(L"Profile panel: no button P_ProfilNameVorlage to copy entries from");
        }
        styleEntries();
        updateDeleteButton();
        // With four profiles a fifth can still be made; with five the button is switched off.
        menuwindows::setUsable(gui.findWindow(L"P_NEUButton"), profiles.getProfilCount() < kMaxProfiles);
    }
}

void ProfilMenuKiv::onProfilEntryClicked(Velkor::GUIWindow& entry) {
    auto* profile = static_cast<ProfilKiv*>(entry.getUserData());
    if (!profile) return;
    // The entries' look and the settings follow through the store's activeChanged signal, not from
    // here.
    profiles.setActiveProfil(profile);
    updateDeleteButton();
}

void ProfilMenuKiv::onActiveProfilChanged(ProfilKiv*, ProfilKiv* current) {
    // The first profile added becomes active only after the list rebuilt
    // the panel, which then found none active and disabled Delete.
    updateDeleteButton();
    // With no active profile left, the rules and styles applied last stay in force.
    if (!current) return;
    styleEntries();
    rules.loadFromProfil(*current);
    styles.setKartenset(current->getKartenset());
    styles.setBackType(current->getDeckblatt());
    styles.setStyle(current->getKartenanordnung());
}

// The label shows the placeholder text while the profile itself stays nameless; the real name is
// set in onNewProfilOkButton.
void ProfilMenuKiv::beginNewProfil() {
    discardNewProfil();
    if (Velkor::GUILabel* label = menuwindows::findLabel(gui, L"NP_ProfilNameLabel")) label->setTextId(L"NEUES_PROFIL");
    pendingProfil = new ProfilKiv(L"");
}

void ProfilMenuKiv::discardNewProfil() {
    if (pendingProfil) pendingProfil->decRefCount();
    pendingProfil = nullptr;
}

// Starts at the number after the current count. With two profiles it tries 3, 4 and 5: three
// different names cannot all be taken by two profiles, so one of them is free.
std::wstring ProfilMenuKiv::makeUniqueProfilName() const {
    const Velkor::Text* pattern = language.findText(L"PLAYERNAME");
    const auto nameFor = [pattern](int number, bool usePattern) {
        return usePattern && pattern ? pattern->formatText(1, number) : L"Player" + std::to_wstring(number);
    };
    int number = profiles.getProfilCount() + 1;
    // A pattern that ignores its number names every try alike: after as many
    // tries as there are profiles the plain form takes over, which always ends.
    for (int tries = 0; tries <= profiles.getProfilCount(); ++tries, ++number) {
        const std::wstring name = nameFor(number, true);
        if (!profiles.findProfil(name)) return name;
    }
    number = profiles.getProfilCount() + 1;
    while (profiles.findProfil(nameFor(number, false)))
        ++number;
    return nameFor(number, false);
}

// Passes the caller's reference on to the store. Callers clear pendingProfil beforehand, or a
// later discardNewProfil would release a profile the store still uses.
void ProfilMenuKiv::addAndActivate(ProfilKiv* profile) {
    profiles.addProfil(profile);
    profiles.setActiveProfil(profile);
}

void ProfilMenuKiv::onNeuButton() {
    // Keeps the limit even if the click arrives while the button is still usable.
    if (profiles.getProfilCount() >= kMaxProfiles) return;
    beginNewProfil();
    menus.activateMenu(L"NEUES_PROFILE_MENU", kMenuSpeed);
}

void ProfilMenuKiv::onDelButton() {
    ProfilKiv* active = profiles.getActiveProfil();
    if (!active) return;
    profiles.removeProfil(active);
    profiles.save();
}

// With an active profile this leads to the main menu; with no profiles at all it first creates one
// under a generated name. If profiles exist but none is active, the menu stays open and only the
// save happens.
void ProfilMenuKiv::onOkButton() {
    if (profiles.getActiveProfil()) {
        menus.activateMenu(L"HAUPTMENU", kMenuSpeed);
    } else if (profiles.getProfilCount() == 0) {
        discardNewProfil();
        pendingProfil = new ProfilKiv(makeUniqueProfilName());
        ProfilKiv* created = pendingProfil;
        pendingProfil = nullptr; // the store holds it now
        addAndActivate(created);
        menus.activateMenu(L"HAUPTMENU", kMenuSpeed);
    }
    profiles.save();
}

// After a cancelled first start the store is still empty, and OK in the profile menu then creates
// a profile by itself.
void ProfilMenuKiv::onNewProfilCancelButton() {
    discardNewProfil();
    menus.activateMenu(L"PROFILE_MENU", kMenuSpeed);
}

void ProfilMenuKiv::onNewProfilOkButton() {
    // A second OK after the profile was handed over finds nothing pending and does nothing.
    if (!pendingProfil) return;
    std::wstring name;
    if (Velkor::GUILabel* label = menuwindows::findLabel(gui, L"NP_ProfilNameLabel")) name = label->getText();
    // Cleaned before the tests below, because the cleaning may leave nothing of what was typed.
    name = cleanPlayerName(name);
    if (name.empty() || isBlank(name) || name == language.getText(L"NEUES_PROFIL")) name = makeUniqueProfilName();
    ProfilKiv* created = pendingProfil;
    pendingProfil = nullptr; // the store holds it now
    // Named before it enters the store, so the panel rebuilt by the list signal shows the final
    // name.
    created->setName(name);
    addAndActivate(created);
    profiles.save();
    menus.activateMenu(L"PROFILE_MENU", kMenuSpeed);
}
