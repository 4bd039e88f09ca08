// What the options controls do to the edited profile, and the refresh that shows it.

#include "options/OptionsMenu.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "core/TovLocalization.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovSlider.h"
#include "gui/TovWindow.h"
#include "app/NamenListen.h"
#include "options/ZufallsGegner.h"
#include "profile/KartenTexturSet.h"
#include "profile/ProfilManager.h"

#include <algorithm>
#include <cmath>

using namespace TovEngine;

namespace options {

namespace {

// In these tables the position is the stored option value, so reordering entries changes what
// existing profiles show. The limits passed in stepSpinner must be kept in line with the table
// lengths.
const char* const kSpeed[] = {"TEXT_SPEED_SLOW", "TEXT_SPEED_NORMAL", "TEXT_SPEED_FAST", "TEXT_SPEED_VERYFAST"};
// Differs from kSpeed only in the last entry, so value 3 reads as immediate here.
const char* const kFlug[] = {"TEXT_SPEED_SLOW", "TEXT_SPEED_NORMAL", "TEXT_SPEED_FAST", "TEXT_SPEED_IMMEDIATE"};
const char* const kAusrichtung[] = {"TEXT_STRAIGHT", "TEXT_FAN", "TEXT_STRAIGHT_SMALL", "TEXT_FAN_SMALL",
                                    "TEXT_UNORDERED"};
const char* const kStich[] = {"TEXT_STRAIGHT", "TEXT_UNORDERED"};
const char* const kAlter[] = {"TEXT_NEW", "TEXT_USED", "TEXT_WORNOUT"};

template <size_t N>
std::string aus(const char* const (&table)[N], int v) {
    // The negative test comes first because the cast to size_t would turn -1 into a huge number.
    // An empty result tells writeSpinnerText to leave the label alone.
    return v >= 0 && size_t(v) < N ? table[v] : "";
}

// Compares after applyValue, so an adjustment made there counts too. Refreshing with the value
// already shown does not call changed.
void setSlider(TovSlider* s, double v) {
    const double before = s->value;
    s->value = v;
    s->applyValue();
    if (s->value != before)
        s->changed(*s);
}

void setToggle(TovWindow* w, bool checked) {
    // The cast gives null both for a missing window and for one that is no button, so callers can
    // pass the result of find unchecked.
    if (auto* b = dynamic_cast<TovButton*>(w)) {
        b->checked = checked;
        b->applyStateDesign();
    }
}

} // namespace

// Returns a text key, not the translated text. Unknown spinner names and stored values outside a
// table both give an empty string.
std::string OptionsMenu::spinnerTextKey(const std::string& spinner, const profile::ProfilDaten& p) {
    const auto& a = p.allgemeineOptionen;
    const auto& k = p.kartenOptionen;
    if (spinner == "SPINNER_OPTIONS_FULLSCREEN")
        return a.fullscreen ? "TEXT_ON" : "TEXT_OFF";
    // Any value other than 0 shows as English, while stepSpinner stores only 0 or 1.
    if (spinner == "SPINNER_OPTIONS_LANGUAGE")
        return a.language != 0 ? "TEXT_LANGUAGE_ENGLISH" : "TEXT_LANGUAGE_GERMAN";
    if (spinner == "SPINNER_OPTIONS_GAMEPLAYSPEED")
        return aus(kSpeed, a.gameplaySpeed);
    if (spinner == "SPINNER_OPTIONS_CARDALIGNMENT")
        return aus(kAusrichtung, k.KartenAusrichtung);
    if (spinner == "SPINNER_OPTIONS_TRICKALIGNMENT")
        return aus(kStich, k.StichAusrichung);
    if (spinner == "SPINNER_OPTIONS_CARDLOOK")
        return aus(kAlter, k.KartenAlter);
    // The key is built from the number, so 3 gives TEXT_CARDNAMES_3. The range check keeps a bad
    // stored value from producing a key outside the numbered set.
    if (spinner == "SPINNER_OPTIONS_CARDNAMES")
        return k.KartenBezeichnerStd >= 0 && k.KartenBezeichnerStd < profile::KartenOptionen::kAnzahlBezeichnerStd
                   ? "TEXT_CARDNAMES_" + std::to_string(k.KartenBezeichnerStd)
                   : "";
    if (spinner == "SPINNER_OPTIONS_CARDFLYSPEED")
        return aus(kFlug, k.KartenFlugGeschwindigkeit);
    if (spinner == "SPINNER_OPTIONS_CARDSPREAD")
        return k.KartenAnzahlAbhSpreizen ? "TEXT_CARDS_SPREAD_MAX" : "TEXT_CARDS_SPREAD_FIXED";
    return "";
}

void OptionsMenu::writeSpinnerText(const std::string& spinner) {
    if (!edited())
        return;
    const std::string key = spinnerTextKey(spinner, *edited());
    if (!key.empty()) // a value outside the list keeps the old text
        setLiteral("LABEL_" + spinner, text(key));
}

// Changes one field of the edited profile, applies it at once where something visible depends on
// it, then rewrites that spinner's label. The on/off spinners and the language ignore d, since
// both arrows lead to the other value. An unknown name changes nothing.
void OptionsMenu::stepSpinner(const std::string& spinner, int d) {
    profile::ProfilDaten* p = edited();
    if (!p)
        return;
    auto& a = p->allgemeineOptionen;
    auto& k = p->kartenOptionen;
    // The language has to be set before the refresh, which fetches the texts again. Passing false
    // matters: true would discard the edited profile and with it the language just chosen. The
    // refresh rewrites this spinner too, hence the early return.
    if (spinner == "SPINNER_OPTIONS_LANGUAGE") {
        a.language = a.language == 0 ? 1 : 0;
        if (app.getLocalization())
            app.getLocalization()->setLanguage(a.language);
        app.refreshMainBackground();
        refreshOptionsTexts(false);
        return;
    }
    if (spinner == "SPINNER_OPTIONS_FULLSCREEN") {
        a.fullscreen = !a.fullscreen;
        // The callback may be unset; the choice is then still stored in the profile.
        if (setFullscreen)
            setFullscreen(a.fullscreen);
    } else if (spinner == "SPINNER_OPTIONS_GAMEPLAYSPEED") {
        a.gameplaySpeed = spinnerSchritt(a.gameplaySpeed, d, 0, 3);
    } else if (spinner == "SPINNER_OPTIONS_CARDALIGNMENT") {
        // A stored 4 (unordered) is shown but not offered: stepping leaves it for 0..3.
        k.KartenAusrichtung = spinnerSchritt(std::min(k.KartenAusrichtung, 4), d, 0, 3);
    } else if (spinner == "SPINNER_OPTIONS_TRICKALIGNMENT") {
        k.StichAusrichung = spinnerSchritt(k.StichAusrichung, d, 0, 1);
    } else if (spinner == "SPINNER_OPTIONS_CARDLOOK") {
        k.KartenAlter = spinnerSchritt(k.KartenAlter, d, 0, profile::KartenOptionen::kAnzahlAlterStufen - 1);
        // The texture set is optional. When it exists it gets the new wear level right away, so
        // the stored value and the cards stay in step.
        if (app.kartenTexturSet)
            app.kartenTexturSet->setAlterStufe(k.KartenAlter);
    } else if (spinner == "SPINNER_OPTIONS_CARDNAMES") {
        k.setBezeichnerStd(
            spinnerSchritt(k.KartenBezeichnerStd, d, 0, profile::KartenOptionen::kAnzahlBezeichnerStd - 1));
    } else if (spinner == "SPINNER_OPTIONS_CARDFLYSPEED") {
        k.KartenFlugGeschwindigkeit = spinnerSchritt(k.KartenFlugGeschwindigkeit, d, 0, 3);
    } else if (spinner == "SPINNER_OPTIONS_CARDSPREAD") {
        k.KartenAnzahlAbhSpreizen = !k.KartenAnzahlAbhSpreizen;
    }
    writeSpinnerText(spinner);
}

// Copies a slider's position into the edited profile. The games limit slider counts games, four to
// a round: 50 gives 50 / 4 = 12 rounds, and 3 gives 0, which is raised to 1. The upper end is 25
// rounds.
void OptionsMenu::onOptionsSliderChanged(const TovSlider& slider) {
    profile::ProfilDaten* p = edited();
    if (!p)
        return;
    const std::string name = slider.getName();
    // Converting a double that does not fit into an int is undefined behaviour, so NaN and
    // infinities become 0 and the rest is clamped before the int casts below.
    const double v = std::isfinite(slider.value) ? std::clamp(slider.value, -1e6, 1e6) : 0.0;
    if (name == "SLIDER_OPTIONS_MUSIC")
        p->soundOptionen.musikVolume = int(v);
    else if (name == "SLIDER_OPTIONS_SOUND")
        p->soundOptionen.soundVolume = int(v);
    else if (name == "SLIDER_OPTIONS_GAMESLIMIT")
        p->regelOptionen.MaxRunden = std::clamp(int(v) / 4, 1, 25);
}

// Brings every control on the page in line with the edited profile. With reset, the edits made so
// far are thrown away and a fresh copy of the current profile takes their place; without it, they
// are kept and only shown again.
void OptionsMenu::refreshOptionsTexts(bool reset) {
    if (reset) {
        delete app.editedProfil;
        // Cleared right after the delete so that no dangling pointer remains when there is no
        // current profile to copy.
        app.editedProfil = nullptr;
        if (profile::ProfilDaten* current = app.currentProfil()) {
            app.editedProfil = new profile::ProfilDaten();
            app.editedProfil->copyConstruct(*current);
        }
    }
    // Fetched only after the reset, which may have replaced the object. For the same reason a
    // caller must not go on using a profile pointer it took before calling with reset true.
    profile::ProfilDaten* p = edited();
    if (!p)
        return;
    const bool animate = app.animateMenus();

    setLiteral("LABEL_OPTIONS_HEADLINE_SUBTITLE", text("TEXT_OPTIONS_SUBHEADLINE0"));
    writeSpinnerText("SPINNER_OPTIONS_FULLSCREEN");
    writeSpinnerText("SPINNER_OPTIONS_LANGUAGE");
    if (auto* s = dynamic_cast<TovSlider*>(find("SLIDER_OPTIONS_MUSIC")))
        setSlider(s, p->soundOptionen.musikVolume);
    if (auto* s = dynamic_cast<TovSlider*>(find("SLIDER_OPTIONS_SOUND")))
        setSlider(s, p->soundOptionen.soundVolume);
    if (auto* s = dynamic_cast<TovSlider*>(find("SLIDER_OPTIONS_GAMESLIMIT"))) {
        // The reverse of the division in onOptionsSliderChanged: 12 rounds put the slider at 48.
        setSlider(s, double(p->regelOptionen.MaxRunden) * 4.0);
        // The number of rounds is fixed during a match, so the slider is shown disabled then.
        s->changeDesign(animate, app.hori(app.inGame ? "disabled" : "normal"));
    }
    writeSpinnerText("SPINNER_OPTIONS_GAMEPLAYSPEED");
    setToggle(find("TOGGLEBUTTON_OPTIONS_SKIP_CARD_SHUFFLE_DEAL"), p->allgemeineOptionen.skipKartenMischenGebenAnimation);
    setToggle(find("TOGGLEBUTTON_OPTIONS_PLAYER_SPEECH"), p->soundOptionen.useVertonung);
    // Set to normal even during a match, unlike the games limit and the rules: speech may be
    // switched while playing.
    if (TovWindow* w = find("WINDOW_OPTIONS_PLAYER_SPEECH_WRAP"))
        w->changeDesign(animate, app.hori("normal"));
    for (const char* s : {"SPINNER_OPTIONS_CARDALIGNMENT", "SPINNER_OPTIONS_TRICKALIGNMENT", "SPINNER_OPTIONS_CARDLOOK",
                          "SPINNER_OPTIONS_CARDNAMES", "SPINNER_OPTIONS_CARDFLYSPEED", "SPINNER_OPTIONS_CARDSPREAD"})
        writeSpinnerText(s);
    setToggle(find("TOGGLEBUTTON_OPTIONS_GFX_CARDHALVES"), p->kartenOptionen.KartenZurHaelfteAnzeigen);
    setToggle(find("TOGGLEBUTTON_OPTIONS_GFX_MENUANIS"), p->allgemeineOptionen.animateMenus);
    // Applies the stored background as well, so a reset also takes back a background that was only
    // being tried out.
    app.applyIngameBackground(p->allgemeineOptionen.bgIndex);
    refreshRuleToggles();
    setToggle(find("TOGGLEBUTTON_OPTIONS_PLAYERS_SHOW_PROFILE_IMAGES"), p->spielerOptionen.showProfilBilder);
    // Seats 1 to 3 are the opponents; seat 0 has no picture or name field in this refresh.
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        if (TovWindow* w = find("WND_OPTIONS_PLAYERS_PLAYER" + n + "_IMAGE"))
            w->setDesign("IMAGE_PROFILBILD" + std::to_string(p->spielerOptionen.playerImageIndex[size_t(i)]));
        if (auto* l = dynamic_cast<TovInputLabel*>(find("INPUTLABEL_OPTIONS_PLAYERS_PLAYER" + n)))
            l->setText(p->spielerOptionen.getPlayerName(i));
    }
}

// Sets each rule's tick and its enabled look from the profile. It also serves as the undo for a
// refused click, since it overwrites whatever the button shows.
void OptionsMenu::refreshRuleToggles() {
    profile::ProfilDaten* p = edited();
    if (!p)
        return;
    const bool animate = app.animateMenus();
    for (int i = 0; i < app.ruleCount; ++i) {
        const std::string n = std::to_string(i);
        TovWindow* row = find("TOGGLEBUTTON_OPTIONS_RULE_" + n + "_WRAP");
        // A rule without a row on the page is skipped, so ruleCount may be larger than the number
        // of rows present.
        if (!row)
            continue;
        const bool v = p->regelOptionen.getOption(i);
        row->changeDesign(animate, app.hori(app.inGame ? "disabled" : "normal"));
        setToggle(find("TOGGLEBUTTON_OPTIONS_RULE_" + n), v);
        // Rules 11 to 16 depend on rule 10 and are greyed out while it is off. This replaces the
        // look set just above, so it has to come second. In a match it is skipped, leaving the
        // rows disabled even when rule 10 is on.
        if (i >= 11 && i <= 16 && !app.inGame)
            row->changeDesign(animate, app.hori(p->regelOptionen.getOption(10) ? "normal" : "disabled"));
    }
}

// Expects a button whose name starts with the rule prefix; the rest of the name is the rule index.
void OptionsMenu::onRuleToggle(TovButton& button) {
    if (matchLocked("TEXT_NOACCESS_WARNING2")) {
        // The button already carries the clicked state, so the refresh puts the stored value back.
        refreshRuleToggles();
        return;
    }
    const std::string rest = button.getName().substr(std::string("TOGGLEBUTTON_OPTIONS_RULE_").size());
    // Only plain decimal indices; anything else ("7_WRAP", "x", overlong) changes nothing.
    const bool digits = !rest.empty() && rest.size() <= 3 &&
                        std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    profile::ProfilDaten* p = edited();
    if (digits && p) {
        // At most three digits get this far, so std::stoi sees no more than 999 and can neither
        // fail nor overflow.
        const int i = std::stoi(rest);
        // The same dependency as in refreshRuleToggles, repeated because a click can arrive on a
        // greyed-out row. Keep the two ranges equal.
        const bool criterionLocked = i >= 11 && i <= 16 && !p->regelOptionen.getOption(10);
        if (i >= 0 && i < app.ruleCount && !criterionLocked)
            p->regelOptionen.setOption(i, button.checked);
    }
    // Needed after a stored change as well: switching rule 10 alters the look of 11 to 16, and a
    // click that was not stored has to be taken back.
    refreshRuleToggles();
}

void OptionsMenu::onGfxFrame(const std::string& which, int d) {
    profile::ProfilDaten* p = edited();
    if (!p)
        return;
    auto& k = p->kartenOptionen;
    if (which == "CARDSETS") {
        const int n = profile::KartenOptionen::kAnzahlKartenSets;
        if (app.kartenTexturSet) {
            app.kartenTexturSet->selectKartenSet(k.KartenSetIndex + d);
            // Read back instead of computed, so the profile records the set that was really
            // selected, whatever the request was.
            k.KartenSetIndex = app.kartenTexturSet->getSelectedSetIndex();
        } else {
            // The remainder of a negative number is negative in C++, hence the added n: with n =
            // 4, stepping back from 0 gives (-1 + 4) % 4 = 3.
            k.KartenSetIndex = ((k.KartenSetIndex + d) % n + n) % n;
        }
    } else if (which == "CARDBACK") {
        const int wanted = k.DeckblattIndex + d;
        if (app.kartenTexturSet) {
            app.kartenTexturSet->selectDeckblatt(wanted);
            k.DeckblattIndex = app.kartenTexturSet->getSelectedDeckblattIndex();
        } else if (wanted >= 0 && wanted < profile::KartenOptionen::kAnzahlDeckblaetter) {
            k.DeckblattIndex = wanted;
        }
    } else if (which == "BACKGROUND") {
        // Round the list like the card sets: from the last background the right arrow goes on to the first.
        const int count = std::max(1, app.backgroundCount);
        // Steps from the background on screen, not from the stored bgIndex. count is at least 1,
        // so an empty list cannot cause a division by zero.
        const int n = ((app.backgroundIndex + d) % count + count) % count;
        app.applyIngameBackground(n);
        p->allgemeineOptionen.bgIndex = n;
    }
}

// Steps an opponent's picture. The list does not wrap: at either end the picture stays as it is.
void OptionsMenu::onPlayerFrame(int seat, int d) {
    if (matchLocked("TEXT_NOACCESS_WARNING1"))
        return;
    profile::ProfilDaten* p = edited();
    if (!p || seat < 1 || seat > 3)
        return;
    auto& s = p->spielerOptionen;
    const int bild = s.playerImageIndex[size_t(seat)] + d;
    if (bild >= 0 && bild < profile::SpielerOptionen::kAnzahlBilder) {
        s.playerImageIndex[size_t(seat)] = bild;
        // Pictures 0 to 5 are the male ones, so the flag follows the picture. It is set together
        // with the index, and only when the step was accepted.
        s.playerGeschlecht[size_t(seat)] = bild <= 5;
    }
    // Runs after a refused step too and then names the unchanged picture again.
    if (TovWindow* w = find("WND_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_IMAGE"))
        w->changeDesign(app.animateMenus(), "IMAGE_PROFILBILD" + std::to_string(s.playerImageIndex[size_t(seat)]));
}

void OptionsMenu::onRandomPlayers() {
    if (matchLocked("TEXT_NOACCESS_WARNING1"))
        return;
    profile::ProfilDaten* p = edited();
    if (!p)
        return;
    // Without usable name lists the opponents are numbered ("Spieler 2").
    std::string basis = text("TEXT_OPTIONS_PLAYER_NUMBERED");
    // Getting the key itself back counts as no translation, just like an empty text.
    if (basis.empty() || basis == "TEXT_OPTIONS_PLAYER_NUMBERED")
        basis = "Spieler";
    // The lambda holds basis by reference, so it must not outlive this call.
    const auto gegner = zieheGegner(3, app.menNames, app.womenNames, zufall,
                                    [&basis](int seat) { return basis + " " + std::to_string(seat); });
    for (int seat = 1; seat <= 3; ++seat) {
        // gegner counts from 0 and the seats from 1, so entry 0 goes to seat 1. Name, picture and
        // gender flag are taken from the same entry to keep them matching.
        const Gegner& g = gegner[size_t(seat - 1)];
        p->spielerOptionen.setPlayerName(seat, g.name);
        p->spielerOptionen.playerImageIndex[size_t(seat)] = g.bild;
        p->spielerOptionen.playerGeschlecht[size_t(seat)] = g.maennlich;
        const std::string n = std::to_string(seat);
        if (auto* l = dynamic_cast<TovInputLabel*>(find("INPUTLABEL_OPTIONS_PLAYERS_PLAYER" + n)))
            l->setText(g.name);
        if (TovWindow* w = find("WND_OPTIONS_PLAYERS_PLAYER" + n + "_IMAGE"))
            w->setDesign("IMAGE_PROFILBILD" + std::to_string(g.bild));
    }
}

// Stores a typed opponent name. Labels whose name is not the prefix plus exactly one character
// from 1 to 3 are ignored, so other input fields may safely reach this handler.
void OptionsMenu::onPlayerNameInput(TovInputLabel& label) {
    const std::string prefix = "INPUTLABEL_OPTIONS_PLAYERS_PLAYER";
    const std::string name = label.getName();
    if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0)
        return;
    const int seat = name.back() - '0';
    if (seat < 1 || seat > 3)
        return;
    profile::ProfilDaten* p = edited();
    // During a match the typed text is replaced by the stored name before the hint appears;
    // otherwise the field would show a name that was never taken over. The hint is shown even
    // without an edited profile.
    if (app.inGame) {
        if (p)
            label.setText(p->spielerOptionen.getPlayerName(seat));
        app.showHint("TEXT_NOACCESS_WARNING1", app.menuOptions, true, "");
        return;
    }
    if (!p)
        return;
    const std::string typed = label.getText();
    // Input of nothing but blanks keeps the stored name, so an opponent cannot lose its name this
    // way.
    if (app::trimmed(typed).empty())
        return;
    p->spielerOptionen.setPlayerName(seat, namenFeldText(typed));
}

} // namespace options
