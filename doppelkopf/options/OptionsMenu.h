#pragma once
// The options menu MENU_OPTIONS: frame and tabs, the general, graphics, rules and
// players pages, and the logic that edits a copy of the current profile (the
// application's editedProfil) until OK hands it to the profile manager.
// One object per application, installed through the application's screen installer.

#include "options/OptionZeilen.h"

#include <functional>
#include <string>

class QuendalDoppelkopfNeuApplication;

namespace TovEngine {
class TovButton;
class TovInputLabel;
class TovLabel;
class TovMenuManager;
class TovSlider;
class TovWindow;
} // namespace TovEngine
namespace profile {
class ProfilDaten;
}

namespace options {

class OptionsMenu {
public:
    explicit OptionsMenu(QuendalDoppelkopfNeuApplication& app);
    OptionsMenu(const OptionsMenu&) = delete;
    OptionsMenu& operator=(const OptionsMenu&) = delete;

    // Creates the object for the application (owned by a static registry keyed by
    // the application), fills the hooks and registers the buttons.
    static OptionsMenu& install(QuendalDoppelkopfNeuApplication& app);
    // Chains install() into the application's screen installer.
    static void registerInstaller();
    static OptionsMenu* of(const QuendalDoppelkopfNeuApplication& app);
    // Drops the object of a destroyed application.
    static void forget(const QuendalDoppelkopfNeuApplication& app);

    // --- builders ---
    void buildOptionsMenu();
    void buildGeneralOptionsPage();
    void buildGfxOptionsPage();
    void buildRulesOptionsPage();
    void buildPlayersOptionsPage();
    TovEngine::TovSlider* createSliderRow(const std::string& name, double p, double q, double s, double t);
    TovEngine::TovWindow* createSpinnerRow(const std::string& name, double p, double q, double s, double t);

    // --- logic ---
    void refreshOptionsTexts(bool reset);
    void refreshRuleToggles();
    void onOptionsSliderChanged(const TovEngine::TovSlider& slider);
    void saveEditedOptions();
    void discardEditedOptions();
    void onPlayerNameInput(TovEngine::TovInputLabel& label);
    void showPage(int page);

    // The edited copy (none outside a visit of the menu).
    profile::ProfilDaten* edited() const;
    // Value text key of a spinner for a stored value; empty when the value has none.
    static std::string spinnerTextKey(const std::string& spinner, const profile::ProfilDaten& p);

    // Replaceable for tests: switching the window mode, and the random numbers.
    std::function<void(bool)> setFullscreen;
    std::function<int()> zufall;

    QuendalDoppelkopfNeuApplication& app;

private:
    void registerButtons();
    void fillHooks();
    void stepSpinner(const std::string& spinner, int d);
    void writeSpinnerText(const std::string& spinner);
    void onGfxFrame(const std::string& which, int d);
    void onPlayerFrame(int seat, int d);
    void onRandomPlayers();
    void onRuleToggle(TovEngine::TovButton& button);
    bool matchLocked(const char* hintKey);

    TovEngine::TovMenuManager* menus() const;
    TovEngine::TovWindow* find(const std::string& name) const;
    void setLiteral(const std::string& label, const std::string& text);
    std::string text(const std::string& key) const;
    TovEngine::TovLabel* titleLabel(TovEngine::TovWindow* parent, const std::string& name, const std::string& key,
                                    const TovEngine::TovRect& p, const TovEngine::TovRect& l);
    void addToggle(TovEngine::TovWindow* parent, const std::string& name, const TovEngine::TovRect& p,
                   const TovEngine::TovRect& l);
    TovEngine::TovWindow* scrollPage(const std::string& view, const std::string& content, double heightP,
                                     double heightL, bool visible);

    ZeilenUmgebung env;
};

} // namespace options
