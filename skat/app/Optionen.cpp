// The options' working copy: opened, committed or discarded, the previews put
// back, and the rule toggles with their couplings. The option pages' windows are
// filled where they exist.

#include "app/LurvenkoApplication.h"

#include "gui/TovButton.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "model/SkatProfil.h"
#include "profile/KartenTexturSet.h"
#include "sound/TovMusicPlayer.h"

#include <algorithm>

using namespace TovEngine;

namespace {

std::string hori(bool landscape, const std::string& design) { return landscape ? design + "_hori" : design; }

} // namespace

// Makes a copy of the profile the working copy and loads the controls from it. editedProfile is
// set before the refreshers run, because they read it and return at once without it.
void LurvenkoApplication::openOptions() {
    // A second call (click, then the menu entered) replaces the copy: one copy at a time.
    auto copy = std::make_unique<profile::SkatProfilDaten>();
    copy->copyConstruct(profile::aktuellesSkatProfil());
    editedProfile = std::move(copy);
    for (int rule = 0; rule < model::SkatRegelOptionen::kAnzahlSchalter; ++rule) {
        const std::string name = "TOGGLEBUTTON_OPTIONS_RULE_" + std::to_string(rule);
        auto* toggle = dynamic_cast<TovButton*>(menuManager->findWindow(name));
        TovWindow* wrap = menuManager->findWindow(name + "_WRAP");
        if (!toggle || !wrap)
            continue;
        wrap->blendToDesign(hori(landscape, "normal"));
        toggle->checked = editedProfile->regelOptionen.getOption(rule);
        toggle->applyStateDesign();
    }
    // Runs after the loop, which has put each row it found back to "normal": this call greys rows
    // 5 and 6 again when the Skat does not count.
    refreshRamschSkatToggles();
    refreshSpritzeToggles();
    refreshOptionsPages();
}

void LurvenkoApplication::commitOptions() {
    if (!editedProfile)
        return;
    // The manager gets a raw pointer to the copy, so the copy is released only afterwards. The
    // table's background comes last: setBackgroundIndex holds it back for as long as a working
    // copy exists.
    profile::SkatProfilManager::instance()->setCurrentSettings(editedProfile.get());
    editedProfile.reset();
    showIngameBackground();
}

void LurvenkoApplication::discardOptions() {
    if (!editedProfile)
        return;
    profile::SkatProfilDaten& current = profile::aktuellesSkatProfil();
    // Compared before the copy goes, applied after it has gone: with a copy still alive,
    // setBackgroundIndex would write into it and leave the table's picture alone.
    const bool differed = !editedProfile->equals(current);
    editedProfile.reset();
    // The previews showed the copy: put the profile's own values back.
    if (differed)
        applyProfileSettings(current);
}

// Stores one toggle by its row number and keeps dependent rules consistent: Spritzen off also
// clears SpritzeBock and SpritzeZippe, and SpritzeBock off clears SpritzeZippe. An unknown number
// changes nothing.
void LurvenkoApplication::setRuleOption(int rule, bool checked) {
    if (!editedProfile)
        return;
    model::SkatRegelOptionen& r = editedProfile->regelOptionen;
    switch (rule) {
    case 0: r.RamschNachAlleWeg = checked; break;
    case 1: r.RamschRundeNachGrandHand = checked; break;
    case 2: r.RamschRundeNach6060 = checked; break;
    case 3: r.RamschRundeNachSpritzeErfolg = checked; break;
    case 4: r.RamschSkatZaehltMit = checked; break;
    // 5 and 6 are the two choices of one option, open only while the Skat counts in Ramsch.
    case 5:
        // While the option is closed the press is ignored, and the refresh at the end sets the
        // button back to the stored value. Unchecking row 5 stores false, which checks row 6.
        if (r.RamschSkatZaehltMit)
            r.RamschSkatEmpfaengerMode = checked;
        break;
    case 6:
        if (r.RamschSkatZaehltMit)
            r.RamschSkatEmpfaengerMode = !checked;
        break;
    case 7:
        r.Spritzen = checked;
        if (!checked)
            r.SpritzeBock = r.SpritzeZippe = false;
        break;
    case 8:
        r.SpritzeBock = checked;
        if (!checked)
            r.SpritzeZippe = false;
        break;
    case 9: r.setSpritzeZippe(checked); break;
    case 10: r.SpritzenFairness = checked; break;
    case 11: r.BockRundeNachGrandHand = checked; break;
    case 12: r.BockRundeNach6060 = checked; break;
    case 13: r.BockRundeNachSpritzeErfolg = checked; break;
    default: return;
    }
    // Only these rows have others that follow them, so only they are redrawn from the copy.
    if (rule >= 4 && rule <= 6)
        refreshRamschSkatToggles();
    else if (rule >= 7 && rule <= 9)
        refreshSpritzeToggles();
}

void LurvenkoApplication::refreshRamschSkatToggles() {
    if (!editedProfile)
        return;
    auto* toggle5 = dynamic_cast<TovButton*>(menuManager->findWindow("TOGGLEBUTTON_OPTIONS_RULE_5"));
    auto* toggle6 = dynamic_cast<TovButton*>(menuManager->findWindow("TOGGLEBUTTON_OPTIONS_RULE_6"));
    TovWindow* wrap5 = menuManager->findWindow("TOGGLEBUTTON_OPTIONS_RULE_5_WRAP");
    TovWindow* wrap6 = menuManager->findWindow("TOGGLEBUTTON_OPTIONS_RULE_6_WRAP");
    if (!toggle5 || !toggle6 || !wrap5 || !wrap6)
        return;
    const model::SkatRegelOptionen& r = editedProfile->regelOptionen;
    for (TovWindow* wrap : {wrap5, wrap6})
        wrap->blendToDesign(hori(landscape, r.RamschSkatZaehltMit ? "normal" : "disabled"));
    // Both rows show one bool from opposite sides, so exactly one of them is checked, even while
    // both are greyed.
    toggle5->checked = r.RamschSkatEmpfaengerMode;
    toggle6->checked = !r.RamschSkatEmpfaengerMode;
    toggle5->applyStateDesign();
    toggle6->applyStateDesign();
}

void LurvenkoApplication::refreshSpritzeToggles() {
    if (!editedProfile)
        return;
    const model::SkatRegelOptionen& r = editedProfile->regelOptionen;
    const std::pair<const char*, bool> rows[] = {{"TOGGLEBUTTON_OPTIONS_RULE_7", r.Spritzen},
                                                 {"TOGGLEBUTTON_OPTIONS_RULE_8", r.SpritzeBock},
                                                 {"TOGGLEBUTTON_OPTIONS_RULE_9", r.SpritzeZippe}};
    // All three buttons are looked up first, so the rows are updated together or not at all.
    for (const auto& [name, on] : rows)
        if (!dynamic_cast<TovButton*>(menuManager->findWindow(name)))
            return;
    for (const auto& [name, on] : rows) {
        auto* toggle = dynamic_cast<TovButton*>(menuManager->findWindow(name));
        toggle->checked = on;
        toggle->applyStateDesign();
    }
}

void LurvenkoApplication::applyProfileSettings(const profile::SkatProfilDaten& profil) {
    setDesignVariant(profil.allgemeineOptionen.guiDesign);
    const double percent = profil.allgemeineOptionen.virtualResolutionPercent;
    // A percentage of 0 or less, above 100 or not a number fails these comparisons and leaves the
    // current resolution as it is.
    if (percent > 0.0 && percent <= 100.0 && !fixedLogicalSize) {
        virtualResolutionPercent = percent;
        applyLogicalSize();
    }
    if (kartenTexturSet) {
        kartenTexturSet->selectDeckblatt(profil.kartenOptionen.DeckblattIndex);
        kartenTexturSet->selectKartenSet(profil.kartenOptionen.KartenSetIndex);
        kartenTexturSet->setAlterStufe(profil.kartenOptionen.KartenAlter);
    }
    setBackgroundIndex(profil.allgemeineOptionen.bgIndex);
    // Clamped before the cast: -5 would turn into 65531 as uint16_t.
    if (musicPlayer)
        musicPlayer->setVolume(uint16_t(std::clamp(profil.soundOptionen.musikVolume, 0, 100)));
}
