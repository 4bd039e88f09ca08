#pragma once
// The in-game extras: pause, restart and save-override overlays, the hint overlays,
// the score table, the last-trick window and the chat window, with their button
// handlers. One object per application, installed before start-up through the
// application's screen installer; it lives as long as the application's hooks.

#include "core/TovGeometry.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QuendalDoppelkopfNeuApplication;

namespace TovEngine {
class TovMenu;
class TovMenuManager;
class TovWindow;
class TovLabel;
class TovButton;
} // namespace TovEngine
namespace model {
class Partie;
class Player;
}
namespace profile {
class Spielstand;
}
namespace view {
class PartieView;
struct DkKartenModell;
template <class M> class BasicKarteView;
} // namespace view

namespace ingame_extras {

// What a save request did.
enum class Speichern {
    KeinePartie,       // no match: nothing
    NichtInAuswertung, // refused with a hint
    KeinProfil,        // no current profile: nothing
    UeberschreibenFragen, // the override question is shown
    Gespeichert,       // written; success hint
    Fehlgeschlagen     // the profile write failed; failure hint
};

class IngameExtras {
public:
    explicit IngameExtras(QuendalDoppelkopfNeuApplication& app);
    ~IngameExtras();
    IngameExtras(const IngameExtras&) = delete;
    IngameExtras& operator=(const IngameExtras&) = delete;

    // Creates the object for the application, fills its builders, hooks and button
    // handlers, and wraps the match start and end hooks set before it.
    static IngameExtras& install(QuendalDoppelkopfNeuApplication& app);
    // Chains install() into the application's screen installer (after those set before).
    static void registerInstaller();
    static IngameExtras* of(const QuendalDoppelkopfNeuApplication& app);

    // --- builders ---
    void buildPauseOverlay();
    void buildRestartOverlay();
    void buildSaveOverrideOverlay();
    void buildHintOverlay();
    void buildHintBigOverlay();
    void buildPunkteTabelleWindow();
    void buildLetzterStichWindow();
    void buildChatWindow();

    // --- hints ---
    void showHint(const std::string& text, TovEngine::TovMenu* menu, bool isKey, const std::string& literal);
    void showHintBig(const std::string& text, TovEngine::TovMenu* menu, bool isKey, const std::string& literal);
    void closeHint(TovEngine::TovMenu* menu);

    // --- panels ---
    void refreshChatScroll();
    void refreshLetzterStich();
    void togglePunkteTabelle();
    void closePunkteTabelle();
    void toggleLetzterStich();
    void closeLetzterStich();
    void toggleChat();
    void closeChat();

    // --- the match ---
    // After a match was set up: the score table and the chat follow it.
    void bindPartie();
    // Before a match goes: no view keeps anything of it.
    void unbindPartie();
    Speichern saveMatch();
    Speichern overwriteSave();
    void restartDeal();
    // sameShuffles: the new match deals the same cards (restart, repeat).
    void restartMatch(bool sameShuffles);
    void openPause();
    // paused = a holding window (score table, last trick) is open.
    void resume();
    void leaveMatch();

    // The card views shown in the last-trick panel (not owned) with their cards'
    // earlier face-up states.
    std::array<view::BasicKarteView<view::DkKartenModell>*, 4> letzterStichViews{};
    std::array<bool, 4> letzterStichAufgedeckt{};
    // Whether the stored views may be drawn above the panel now.
    bool letzterStichZeichnen() const;
    // The extras show the running match and its table.
    bool gebunden() const;

    QuendalDoppelkopfNeuApplication& app;

private:
    void registerButtons();
    void fillHooks();
    TovEngine::TovMenuManager* menus() const;
    TovEngine::TovMenu* ingameMenu() const;
    TovEngine::TovWindow* find(const std::string& name) const;
    TovEngine::TovLabel* label(const std::string& name) const;
    // A seat's name in the shown language.
    std::string shownName(const model::Player& player) const;
    std::string text(const std::string& key) const;
    void showOverlay(TovEngine::TovMenu* menu, const std::string& name);
    void hideOverlay(TovEngine::TovMenu* menu);
    void move(const std::string& window, const std::string& design);
    void refreshBars();
    void hideIngamePanels();
    void clearLetzterStichSlots(bool restore);
    Speichern writeSave(bool replace);
    void buildHint(const std::string& overlayName, const std::string& panelName, const std::string& labelName,
                   const std::string& buttonName, const TovEngine::TovRect& panelP, const TovEngine::TovRect& panelL,
                   const char* const* menuNames, int menuCount);
    void showHintIn(const std::string& overlay, const std::string& labelName, const std::string& text,
                    TovEngine::TovMenu* menu, bool isKey, const std::string& literal);

    // A connection to the match shown; it ends when the match goes, however it goes,
    // and a dead one means every card view of its table is gone too.
    model::Partie* gebundenePartie = nullptr;
    boost::signals2::scoped_connection partieWatch;
    view::PartieView* gebundenerTisch = nullptr;
    bool inRefreshBars = false;
    // The profile's saved match the running one was started from (none for a new one).
    std::weak_ptr<const profile::Spielstand> herkunft;
    std::vector<boost::signals2::scoped_connection> partieConnections;
};

} // namespace ingame_extras
