#pragma once
// Sample cards on the graphics options page, drawn with the current card textures:
// four random face-up cards in a fan, dealt anew every 5 to 7 seconds, or one
// face-down card showing the back.

#include "gui/TovWindow.h"
#include "view/DkKartenModell.h"

#include <memory>
#include <vector>

namespace view {

class OptionsKartenView : public TovEngine::TovWindow, public IKartenViewContainer {
public:
    static constexpr int kStapelNummer = 23;

    OptionsKartenView(const std::string& name, profile::KartenTexturSet* texturSet, bool singleCard);
    ~OptionsKartenView() override;

    // A new deal from a fresh deck.
    void rebuild();
    KarteView* getKarteView(model::Karte* karte) override;
    void render(TovEngine::TovRenderContext& ctx, int pass, const TovEngine::TovRect& parentRect,
                const TovEngine::TovColor& colour, double opacity) override;
    bool drawsOwnPicture() const override { return true; }
    void update(double dt) override;

    bool isSingleCard() const { return singleCard; }
    double getNextDeal() const { return nextDeal; }
    const model::KartenStapel* getSample() const { return sample.get(); }
    KartenStapelView* getStapelView() const { return stapelView.get(); }

private:
    void clear();

    std::unique_ptr<model::KartenStapel> deck;
    std::unique_ptr<model::KartenStapel> sample;
    std::vector<model::Karte*> karten; // every card made here, wherever it lies
    std::vector<std::unique_ptr<KarteView>> karteViews;
    std::unique_ptr<KartenStapelView> stapelView;
    profile::KartenTexturSet* texturSet;
    bool singleCard;
    double nextDeal;
};

} // namespace view
