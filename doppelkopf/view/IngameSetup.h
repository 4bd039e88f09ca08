#pragma once
// Starting and ending a match on the screen: the match and its table view, the names
// and pictures in the player panels, the in-game overlays slid out, the deferred
// marker refresh, and the re-sort of the user's hand. The application owns one and
// supplies its refreshers and handlers through IIngameAnwendung.

#include "view/PartieView.h"

#include <boost/signals2/connection.hpp>
#include <memory>
#include <string>
#include <vector>

namespace TovEngine {
class TovMenuManager;
class TovLocalization;
} // namespace TovEngine
namespace model {
class GameEvent;
class HumanPlayer;
class SimpleSpielAuswertung;
} // namespace model
namespace profile {
class Spielstand;
}

namespace view {

// The application's in-game refreshers and slots that the set-up calls or connects.
// Every operation does nothing unless the application overrides it.
class IIngameAnwendung : public IPartieViewHandler {
public:
    void setActivePlayer(model::Player*) override {}
    void showDealerMarker(model::Player*) override {}
    void onSpielartFestgelegt() override {}
    void onParteienGeklaert() override {}
    void resetForNewDeal() override {}

    virtual void registerVoiceOver() {}
    virtual void refreshMenubarText() {}
    // binds the score-table and chat windows to the new match and rebuilds them
    virtual void bindPunkteTabelleUndChat(model::Partie&) {}
    virtual void refreshAnnouncementButtons() {}
    virtual void refreshLastTrickButtons() {}
    virtual void refreshSpielMarkers() {}
    virtual void refreshLetzterStich() {}
    virtual void closeSpeechBubble(int seat, bool big) {}
    // Takes every in-game panel and question off the table (a match starts).
    virtual void resetOverlays() {}

    virtual void onGameEvent(const model::GameEvent*) {}
    virtual void onSpielAuswertung(const model::SimpleSpielAuswertung&) {}
    virtual void onCardsPickedUp() {}
    virtual void onTutorialKarteMoved(model::Karte*, model::KartenStapel*, model::KartenStapel*) {}
    // one per question of model::HumanPlayer::Frage, in that order
    virtual void onHumanQuestion(int frage, model::HumanPlayer&) {}
    virtual void onPlayerAnnouncementsChanged(model::Player&) {}
    virtual void onPlayerState(model::Player&) {}
};

class IngameSetup {
public:
    IngameSetup(IIngameAnwendung& application, TovEngine::TovMenuManager* menus, profile::KartenTexturSet* texturSet,
                TovEngine::TovSoundManager* soundManager, TovEngine::TovLocalization* localization);
    ~IngameSetup();
    IngameSetup(const IngameSetup&) = delete;
    IngameSetup& operator=(const IngameSetup&) = delete;

    void startPartie(const profile::Spielstand* saved, bool restart);
    void refreshIngameMarkers();
    // The seats' names on their panels, in the shown language.
    void showPlayerNames();
    void endPartie();
    // Sorts the user's hand when a sort was requested and lays it out again.
    void resortHumanHand();

    model::Partie* getPartie() const { return partie.get(); }
    PartieView* getPartieView() const { return partieView.get(); }

    // The open and pending flags of the screens live in the application, once.
    bool pendingMarkerRefresh = false;
    bool sortRequested = false;   // set by the sort button before resortHumanHand

private:
    bool landscape() const;
    std::string suffixed(const std::string& design) const;
    void setLabelText(const std::string& name, const std::string& text);
    void setDesignNow(const std::string& window, const std::string& design);
    void connectHandlers();

    IIngameAnwendung& application;
    TovEngine::TovMenuManager* menus;
    profile::KartenTexturSet* texturSet;
    TovEngine::TovSoundManager* soundManager;
    TovEngine::TovLocalization* localization;
    std::unique_ptr<model::Partie> partie;
    std::unique_ptr<PartieView> partieView;
    std::vector<boost::signals2::scoped_connection> connections;
};

} // namespace view
