// The computer seat of a Skat match: bids by its hand strength, takes the
// Skat, pushes for the strongest suit game, decides on Spritze and plays the
// card its search finds. It answers every question at once.
#pragma once
#include <boost/signals2/signal.hpp>
#include <vector>

#include "ki/SkatSuche.h"
#include "model/SkatPlayer.h"

namespace model {
inline namespace skat {

class KIPlayer : public Player {
public:
    // the random fallback draws this often before it scans the hand
    static constexpr int kZufallsVersuche = 64;

    KIPlayer(int sitz, SkatPartie* partie, const std::string& name);

    bool isComputer() const override { return true; }
    void prepareReizen() override;
    void reizen(int reizIndex, bool& wait) override;
    void antworten(int reizIndex, bool& wait) override;
    void notifyTurn() override {}
    void skatAufnehmen(bool& wait) override;
    void spielAnsagen(bool& wait) override;
    void skatDruecken(bool& wait) override;
    void playKarte(bool& wait) override;
    void followKarte(int position, bool& wait) override;
    bool wantsSpritze() override;

    KISuche& getSuche() { return suche; }

    boost::signals2::signal<void(KIPlayer&)> karteGespielt;
    boost::signals2::signal<void(KIPlayer&)> spritzeAngenommen;

    // cards played without the search's choice (none in a sound deal)
    int ersatzKarten = 0;

private:
    void sortiereUndMelde(int art);
    void spieleKarte(Karte* karte);

    KISuche suche;
    // scratch for the push choice, sized once
    std::vector<Karte*> rest;
    KarteSortierer restSortierer;
};

} // namespace skat
} // namespace model
