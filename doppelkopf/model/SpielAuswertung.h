// The evaluation of a finished deal, in German and English at once.
#pragma once
#include <array>
#include <string>

namespace TovEngine { class TovLocalization; }

namespace model {

class Spiel;
class Player;

class SimpleSpielAuswertung {
public:
    SimpleSpielAuswertung();
    SimpleSpielAuswertung(Spiel* spiel, const TovEngine::TovLocalization* loc);

    std::string getText(int item, int sprache) const;
    std::string getHeader(int i, int sprache) const;
    // A seat outside 0 to 3 gives 0 and not an error.
    int getPunkte(int seat) const { return (seat >= 0 && seat < 4) ? punkte[seat] : 0; }

    std::array<Player*, 3> gewinner{};
    // One slot more than for the winners, because both parties can lose the same deal.
    std::array<Player*, 4> verlierer{};
    int kontraAugen = 0;
    int reAugen = 0;
    int kontraScore = 0;
    int reScore = 0;
    std::array<int, 4> punkte{};
    int reStiche = 0;
    int kontraStiche = 0;
    bool reGewonnen = false;
    bool kontraGewonnen = false;
    int reSonderpunkte = 0;
    int kontraSonderpunkte = 0;
    // Eight texts in two languages, indexed as 2 * text + language: five items first, then three
    // headers.
    std::array<std::string, 16> texte;
    Spiel* spiel = nullptr;

private:
    void auswerten(const TovEngine::TovLocalization* loc);
};

} // namespace model
