// The evaluation of a finished Skat deal: winners, card points, score and texts.
#pragma once
#include <array>
#include <string>

namespace model {
inline namespace skat {

class Player;
class SkatSpiel;
class SkatPartie;

class SimpleSpielAuswertung {
public:
    static constexpr int kTextZeilen = 5;
    static constexpr int kUeberschriften = 3;

    explicit SimpleSpielAuswertung(SkatSpiel& spiel);

    std::string getHeadline(int i) const;
    std::string getTextLine(int i) const;
    // the score-table row
    int getPunkte(int sitz) const { return sitz >= 0 && sitz < 3 ? punkteProSitz[static_cast<size_t>(sitz)] : 0; }
    const SkatSpiel& getSpiel() const { return spiel; }

    // Unused slots are null and slot 0 is filled first: SkatPartie::spritzeErfolgreich reads a
    // null second slot as a single winner.
    std::array<Player*, 2> gewinner{};
    std::array<Player*, 3> verlierer{};
    // SkatPartie::unentschieden compares both totals with 60, half of the 120 card points in the
    // deck.
    int augenGegenspieler = 0;
    int augenAlleinspieler = 0;
    std::array<int, 3> augenProSitz{};
    int punkteGegner = 0;
    int spielwertPunkte = 0;
    std::array<int, 3> punkteProSitz{};
    bool nullStichGenommen = false;
    // The default lies outside the seats 0..2 of the per-seat arrays, so test it before using it
    // as an index.
    int alleinspielerSitz = -1;
    bool ueberreizt = false;
    std::array<std::string, kTextZeilen> texte;
    std::array<std::string, kUeberschriften> ueberschriften;

private:
    void evaluateSpiel();
    void evaluateRamsch();
    std::string text(const std::string& key) const;

    // Refers to the deal without owning it, so an evaluation must not be used once
    // SkatPartie::startSpiel has dropped that deal.
    SkatSpiel& spiel;
    SkatPartie& partie;
};

} // namespace skat
} // namespace model
