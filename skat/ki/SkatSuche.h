// Card search of the Skat computer player: alpha-beta over all three hands,
// cards as 32-bit masks, twelve cards ahead ending at a trick boundary.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace model {
inline namespace skat {

class Karte;
class SkatSpiel;

// Bit layout of the search. Suit games, Grand and Ramsch: 7 bits a suit
// (7 8 9 Dame Koenig Zehn Ass) from Karo at bit 0, the jacks at 28..31.
// Null: 8 bits a suit in Null order (7 8 9 Zehn Bube Dame Koenig Ass), the
// jack inside its suit, so legality and trick winners equal the deal's.
struct SuchRegeln {
    uint32_t trumpf = 0;
    // the cards a bit obliges to follow: the trumps for a trump, else its suit
    std::array<uint32_t, 32> folge{};
    std::array<int8_t, 32> augen{};
    std::array<int8_t, 32> kartenId{}; // -1 for a bit no card uses
    std::array<int8_t, 32> bitVonId{};
    // points of the cards in each byte of a mask
    std::array<std::array<uint8_t, 256>, 4> augenVonByte{};

    int augenVon(uint32_t m) const
    {
        return augenVonByte[0][m & 0xFFu] + augenVonByte[1][(m >> 8) & 0xFFu] + augenVonByte[2][(m >> 16) & 0xFFu] +
               augenVonByte[3][m >> 24];
    }

    // spielart 0..3 suit, 4 Grand (also Ramsch), 5 Null
    static const SuchRegeln& fuer(int spielart);
    // the position of the trick's winner among a, b, c (led first): 0, 1 or 2
    int stichGewinner(uint32_t a, uint32_t b, uint32_t c) const;
};

// A position to search, by position in the deal (0 Vorhand, 1 Mittelhand,
// 2 Hinterhand); the search reads nothing else.
struct SuchStellung {
    int spielart = 4;
    bool ramsch = false;
    std::array<uint32_t, 3> haende{};
    // cards of the unfinished trick in play order, led by `ausspieler`
    std::array<uint32_t, 2> stich{};
    int stichKarten = 0;
    int ausspieler = 0;
    int kartenGespielt = 0;
    int ich = 0;
    int partner = -1;
    int alleinspieler = -1;
    // points ich's side has in complete tricks, signed as the search scores them
    int bonus = 0;

    int amZug() const { return (ausspieler + stichKarten) % 3; }
    // false when the hands cannot belong to this point of the deal
    bool stimmig() const;
};

// What one search found.
struct SuchErgebnis {
    int bit = -1;      // the card chosen, -1 for none
    int wert = 0;      // its value for ich's side, bonus included
    uint64_t knoten = 0;
    bool gekuerzt = false; // the deepest pass ran into the node bound
};

class KISuche {
public:
    static constexpr int kTiefe = 12;
    static constexpr int kUnendlich = 1000;
    // Nodes one decision may visit: a deeper pass that would need more is given up
    // and the last finished one decides (counted, so the same cards on every machine).
    static constexpr uint64_t kKnotenGrenze = 400000;

    KISuche();
    KISuche(const KISuche&) = delete;
    KISuche& operator=(const KISuche&) = delete;

    // the position of the deal's current player; false for a deal that
    // cannot be searched (none, an empty hand, hands that do not fit)
    static bool stellungAus(SkatSpiel& spiel, SuchStellung& stellung);
    // the node bound of later searches (kKnotenGrenze unless set)
    void setKnotenGrenze(uint64_t grenze) { knotenGrenzeDerSuche = grenze; }
    SuchErgebnis suche(const SuchStellung& stellung);
    // the card for the deal's current player, or none; reports to the debug log
    Karte* kiSucheKarte(SkatSpiel* spiel);

    const SuchErgebnis& letztes() const { return ergebnis; }
    // milliseconds of a monotonic clock; replaceable in tests
    using Uhr = double (*)();
    static Uhr& uhr();
    // the transposition table all searches share (one main thread)
    static size_t tabellenBytes();

    // one slot of the shared table: a position at a trick boundary and its bounds
    struct Eintrag;

private:
    int knoten(int platz, int zieher, int alpha, int beta);
    int wurzelZug(int bit, int alpha, int beta);
    int setzeKarte(int platz, int zieher, int bit, int alpha, int beta, bool& endgueltig);
    int ordne(int platz, int zieher, uint32_t erlaubt, int* zuege);

    const SuchRegeln* regeln = nullptr;
    std::array<uint32_t, 3> haende{};
    std::array<uint32_t, 3> stich{};
    int ausspieler = 0;
    // cards in the hands or on the table, and their points
    uint32_t lebend = 0;
    int lebendAugen = 0;
    int ende = 30;
    int startPlatz = 0;
    int bonus = 0;
    int ich = 0;
    std::array<bool, 3> maximiert{};
    int vorzeichen = 1;
    bool nullVerlust = false;
    uint16_t generation = 0;
    uint64_t knotenGrenzeDerSuche = kKnotenGrenze;
    // the bound of the running pass (none for the first); once a pass goes past it,
    // every node returns at once
    uint64_t knotenGrenze = ~uint64_t(0);
    bool abgebrochen = false;
    // cards that cut off or proved best, by side: the order of later nodes
    std::array<std::array<int32_t, 32>, 2> geschichte{};
    Eintrag* tabelle = nullptr;
    SuchErgebnis ergebnis;
};

} // namespace skat
} // namespace model
