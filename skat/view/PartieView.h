#pragma once
// The Skat card table of one match: the stacks of three seats, the trick, the
// Skat and the deck laid out for both orientations, the Skat in its three
// display modes, kept in step with the match's card moves, and the deal's
// progress forwarded to the application.

#include "view/SkatKartenModell.h"

#include <boost/signals2/connection.hpp>

namespace TovEngine {
class TovSoundManager;
}
namespace model {
inline namespace skat {
class SkatPartie;
class Player;
} // namespace skat
} // namespace model

namespace view {
inline namespace skat {

// What the table tells the application while a deal runs.
class IPartieViewHandler {
public:
    virtual ~IPartieViewHandler() = default;
    virtual void refreshMenuBar() = 0;
    virtual void showDealerMarker(model::Player* dealer) = 0;
    virtual void showActivePlayer(model::Player* player) = 0;
    virtual void onDeclarerFixed(model::Player* declarer) = 0;
};

// Where the stacks lie; kept apart from the view so it can be checked alone.
struct SkatTischOptionen {
    bool geradeStiche = false; // "StichAusrichung" 0
    bool geradeHand = false;   // "KartenAusrichtung" 0
};
// Places every stack but the Skat (index = stack number; missing entries are skipped).
void applySkatTischLayout(const std::vector<KartenStapelLayout*>& stapel, const SkatTischOptionen& o);
// Places the Skat: table mode wins over fan mode; scale and angle follow the orientation now.
void applySkatSkatLayout(KartenStapelLayout& skat, bool tableMode, bool fanMode, bool landscapeNow);

class PartieView : public BasicKartenTischView<SkatKartenModell> {
public:
    static constexpr int kStapelAnzahl = 23;
    static constexpr int kHand = 0;
    static constexpr int kStich = 20;
    static constexpr int kSkat = 21;

    PartieView(IPartieViewHandler* application, model::SkatPartie* partie, profile::KartenTexturSet* texturSet,
               TovEngine::TovSoundManager* soundManager);
    ~PartieView() override;
    // The cards' flattened pictures and turned copies (benchmarks and tests).
    const TovEngine::TovFlatLayers& flatPictures() const { return flatLayers; }

    // Every stack from the profile's options, then the Skat in its default mode.
    void applySkatLayout();
    void layoutSkatStapel(bool tableMode, bool fanMode);
    // The stored arrangements: the game choice (Skat in its slots) and the evaluation (fan).
    void setGameChoiceArrangement(bool on);
    void setEvaluationArrangement(bool on);
    bool gameChoiceArrangement() const { return tableMode; }
    bool evaluationArrangement() const { return fanMode; }
    // Re-applies the layout with the stored arrangements and lays every stack out.
    void relayout();

    static SkatTischOptionen profilOptionen();
    // Whether the screen is in landscape now (set by the application).
    bool landscape = false;

    model::SkatPartie* getPartie() const { return partie; }

    // One stack's cards; the frame draws the layers stack by stack when some rest in its
    // still part.
    void drawStapelNummer(const TovEngine::TovRenderContext& ctx, int nr);
    // No card of the stack in flight or shaking.
    bool stapelResting(int nr);

private:
    void connectSpiel();
    void onNewSpiel();
    void onSpielerWechsel(model::Player* next);

    IPartieViewHandler* application;
    model::SkatPartie* partie;
    TovEngine::TovSoundManager* soundManager;
    bool tableMode = false;
    bool fanMode = false;
    std::vector<boost::signals2::scoped_connection> partieConnections;
    std::vector<boost::signals2::scoped_connection> spielConnections;
};

} // namespace skat
} // namespace view
