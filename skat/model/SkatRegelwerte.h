// The fixed arithmetic of Skat: bid list, base values, matadors, game values
// and the hand strengths the computer player bids by.
#pragma once
#include <vector>

namespace model {
inline namespace skat {

class KarteSortierer;

enum Spielart : int {
    SpielartKaro = 0,
    SpielartHerz = 1,
    SpielartPik = 2,
    SpielartKreuz = 3,
    SpielartGrand = 4,
    SpielartNull = 5,
    SpielartKeine = 6
};

// announcement levels; rules test thresholds (Hand > 1, Schneider > 2, Schwarz > 4, Ouvert > 6)
enum Stufe : int { StufeNormal = 1, StufeHand = 2, StufeSchneider = 3, StufeSchwarz = 5, StufeOuvert = 7 };

// A declaration: game type, level, Ouvert and the matador counts.
struct Spielwahl {
    int spielart = SpielartKeine;
    int stufe = StufeNormal;
    bool ouvert = false;
    int mit = -1;
    int ohne = -1;
    int spielt = -1;
};

// the 63 legal bid values ascending, built once
const std::vector<int>& reizwertListe();
// position in the bid list, -1 when absent
int reizwertIndex(int wert);
// value at a bid-list position, 0 outside it
int reizwertAn(int index);
int grundwert(int spielart, bool hand, bool ouvert);
// from the jacks alone
void zaehleMatadore(const KarteSortierer& sortierer, int& mit, int& ohne, int& spielt);
// bid-list position of the declaration's value, -1 for no game
int spielwert(const Spielwahl& wahl);
void farbspielStaerke(const KarteSortierer& sortierer, int& farbe, double& staerke);
void grandStaerke(const KarteSortierer& sortierer, double& staerke);

} // namespace skat
} // namespace model
