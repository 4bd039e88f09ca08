#pragma once
// The Doppelkopf card table of one match: the 23 stacks laid out for both
// orientations, kept in step with the match's card moves, the table sounds, and the
// deal's progress forwarded to the application's in-game handlers.

#include "view/DkKartenModell.h"
#include "view/TischLayout.h"

#include <boost/signals2/connection.hpp>

namespace TovEngine {
class TovSoundManager;
}
namespace model {
class Partie;
class Player;
} // namespace model

namespace view {

// The application's in-game handlers that the table forwards the deal's progress to.
class IPartieViewHandler {
public:
    virtual ~IPartieViewHandler() = default;
    virtual void setActivePlayer(model::Player* player) = 0;
    virtual void showDealerMarker(model::Player* dealer) = 0;
    virtual void onSpielartFestgelegt() = 0;
    virtual void onParteienGeklaert() = 0;
    virtual void resetForNewDeal() = 0;
    // The screen's size in logical pixels, when known: the hand is fitted into its width.
    virtual bool bildschirmGroesse(int& breite, int& hoehe) const {
        (void)breite;
        (void)hoehe;
        return false;
    }
};

class PartieView : public BasicKartenTischView<DkKartenModell> {
public:
    static constexpr int kStapelAnzahl = 23;

    PartieView(IPartieViewHandler* application, model::Partie* partie, profile::KartenTexturSet* texturSet,
               TovEngine::TovSoundManager* soundManager);
    ~PartieView() override;

    // Lays the stacks out from the current profile's options.
    void applyLayout();
    void applyLayout(const TischLayoutOptionen& optionen);
    // The layout options of the current profile (defaults without one).
    static TischLayoutOptionen profilOptionen();

    // The card under p in the hand, else the trick, else the revealed hand.
    KarteView* findKarteViewAt(const TovPoint& p, const KarteView* excluded);

    void onNewSpiel();
    void onSpielerWechsel(model::Player* previous, model::Player* next);
    void onGeberBestimmt(model::Player* dealer);
    void onSpielartFestgelegt();
    void onParteienGeklaert();
    void onMischen();
    void onProfilChanged();

    model::Partie* getPartie() const { return partie; }

    bool evaluationAvailable = false;

private:
    void connectSpiel();

    IPartieViewHandler* application;
    model::Partie* partie;
    TovEngine::TovSoundManager* soundManager;
    std::vector<boost::signals2::scoped_connection> partieConnections;
    std::vector<boost::signals2::scoped_connection> spielConnections;
    boost::signals2::scoped_connection profileConnection;
};

} // namespace view
