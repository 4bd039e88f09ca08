// The computer seat: answers every question of the deal at once and chooses its
// cards by a Monte-Carlo tree search over the rest of the deal.
#pragma once
#include "ki/KISuche.h"
#include "model/Player.h"

#include <memory>
#include <string>
#include <vector>

namespace model {

class Karte;

class KIPlayer : public Player {
public:
    KIPlayer(int seat, Partie* partie, bool male, TovEngine::TovSoundManager* soundManager, std::string name);
    ~KIPlayer() override;

    void scheduleRefresh() override {}
    void resetForNewSpiel() override;
    bool isHuman() const override { return false; }
    bool isComputer() const override { return true; }
    bool isAutomatic() const override { return false; }
    void beginVorbehaltPhase() override;
    void chooseSpielart(bool& waiting) override;
    void announceGesundOderVorbehalt(bool& waiting, double speed) override;
    void announceVorbehaltArt(bool& waiting, double speed) override;
    void announceSpielart(bool& waiting, double speed) override;
    void answerPflichtsoloAbfrage(bool& waiting, int& declined, double speed) override;
    void answerLustsoloAbfrage(bool& waiting, int& declined, double speed) override;
    void answerHochzeitAbfrage(bool& waiting, int& declined, double speed) override;
    void answerEinmischenAbfrage(bool& waiting) override;
    void askSchweineAnsagenVorbehalt(bool& waiting) override;
    bool askSchweinAnsagen(bool& waiting) override;
    void onSpielartFestgelegt() override;
    void onParteienGeklaert() override;
    void playKarte(bool& waiting) override;
    void followKarte(int position, bool& waiting) override;

    KISuche* getSuche() const { return suche.get(); }

    // The weakest card with the most (or fewest) points; none when all cards are
    // equally strong, none has points, or there is no deal.
    Karte* chooseCard(const std::vector<Karte*>& karten, bool mostPoints) const;
    // A legal card of the own hand, none when the hand holds none.
    Karte* randomLegalCard() const;
    // The legal cards of the hand, in hand order.
    std::vector<Karte*> legalCards() const;

protected:
    // The search's card; none makes the seat play a random legal card.
    virtual Karte* searchCard();

private:
    bool passes(double score) const;
    bool isOwnLegal(const Karte* k) const;
    void rebuildSearch();
    void lay(Karte* k);

    // Before the search: the search is rebuilt every deal, the seat's memory for it stays.
    SuchSpeicherHalter suchSpeicher;
    std::unique_ptr<KISuche> suche;
};

}  // namespace model
