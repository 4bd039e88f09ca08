#pragma once
// The rules one Rummy game is played with. A plain value record: every holder
// keeps its own copy.

#include <vector>


// Who opens the next round.
enum OpenerRule : int { OPENER_WINNER = 0, OPENER_LOOSER = 1, OPENER_CLOCKWISE = 2, OPENER_RANDOM = 3 };

struct GameParams {
    GameParams(); // the start seat is drawn from the engine's random stream

    int ANZ_JOKER = 6;
    int ANZ_DECKS = 2;
    int MIN_SIZE_STAPEL_TISCH = 3;
    int KARTENWERT_MIN = 0;
    int KARTENWERT_MAX = 12;
    std::vector<int> KARTENWERT_AUSGESCHLOSSEN;
    int FARBE_MIN = 0;
    int FARBE_MAX = 3;
    std::vector<int> FARBE_AUSGESCHLOSSEN;
    float MISCHFAKTOR = 10.0f;
    int MIN_PUNKTE_FUER_RAUS = 40;
    int ANZ_STARTKARTEN = 12;
    bool USE_JOKER_AT_START = true;
    int SPIELEROEFFNER = OPENER_WINNER;
    int STARTSPIELER_SITZ = 0;
    int MP_MAX_TIME_PER_PLAYER = 180;
    bool JOKER_ABWERFEN_ERLAUBT = true;
    bool MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT = true;
    bool AUFEINANDERFOLGENDE_JOKER_ERLAUBT = true;
    int ASS_MODUS = 2;
    int ASS_HOCHWERT = 11;
    bool ASS_UM_DIE_ECKE_NIEDRIG = false;
    bool ERSTMELDUNG_MIT_EINEM_STAPEL = true;
    bool SEQUENZEN_BEGRENZT = true;
    bool MP_COMPABILITY_MODE = false;
    int KI_DIFFICULTY = 0;
};

// Rank and suit of one generated card, in generation order (ids are indexes).
struct CardIdentity {
    int rank;
    int suit;
};
constexpr int JOKER_RANK = 13;
constexpr int ACE_RANK = 12;

// Decks, then ranks, then suits, honouring both exclusion lists; jokers last.
std::vector<CardIdentity> generateCardIdentities(const GameParams& params);

// Random moves of one shuffle of a pile of cardCount cards.
int shuffleMoves(const GameParams& params, int cardCount);

// Index of the first round's opener: online the start seat decides, offline
// the random value does.
int firstOpenerIndex(int playerCount, bool online, int startSeat, unsigned randomValue);

// Index of the next round's opener by the opener rule. totals are the running
// penalty totals in turn order; randomValue is used for RANDOM and for a
// LOOSER without other players. An unknown rule returns previousIndex.
int nextOpenerIndex(int rule, int winnerIndex, const std::vector<int>& totals, int roundNumber, int startSeat,
                    unsigned randomValue, int previousIndex);

