/*
 * Derives from a rule record what a round needs: the list of cards, the length of a shuffle and
 * the index of the player who opens. The functions keep no state and take random values as
 * arguments; only the constructor draws one itself.
 */
#include "GameParams.h"

#include "Random.h"

#include <algorithm>
#include <cmath>


// The mask keeps the two lowest bits, so the seat lies between 0 and 3.
GameParams::GameParams() : STARTSPIELER_SITZ(static_cast<int>(Velkor::kissRandom() & 3u)) {}

static bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::vector<CardIdentity> generateCardIdentities(const GameParams& params) {
    std::vector<CardIdentity> cards;
    for (int deck = 0; deck < params.ANZ_DECKS; ++deck)
        for (int rank = params.KARTENWERT_MIN; rank <= params.KARTENWERT_MAX; ++rank) {
            if (contains(params.KARTENWERT_AUSGESCHLOSSEN, rank))
                continue;
            for (int suit = params.FARBE_MIN; suit <= params.FARBE_MAX; ++suit)
                if (!contains(params.FARBE_AUSGESCHLOSSEN, suit))
                    cards.push_back({rank, suit});
        }
    for (int joker = 0; joker < params.ANZ_JOKER; ++joker)
        cards.push_back({JOKER_RANK, 0});
    return cards;
}

int shuffleMoves(const GameParams& params, int cardCount) {
    return static_cast<int>(static_cast<float>(cardCount) * params.MISCHFAKTOR);
}

int firstOpenerIndex(int playerCount, bool online, int startSeat, unsigned randomValue) {
    if (playerCount <= 0)
        return -1;
    // The second remainder lifts a negative seat into range: -1 with 4 players gives -1, then 3.
    if (online)
        return ((startSeat % playerCount) + playerCount) % playerCount;
    return static_cast<int>(randomValue % static_cast<unsigned>(playerCount));
}

int nextOpenerIndex(int rule, int winnerIndex, const std::vector<int>& totals, int roundNumber, int startSeat,
                    unsigned randomValue, int previousIndex) {
    const int playerCount = static_cast<int>(totals.size());
    if (playerCount == 0)
        return previousIndex;
    const unsigned randomIndex = randomValue % static_cast<unsigned>(playerCount);
    switch (rule) {
    case OPENER_WINNER:
        return winnerIndex;
    case OPENER_LOOSER: {
        // The highest total among the other players is taken; on a tie the lower index stays,
        // because the comparison is strict.
        int looser = -1;
        for (int i = 0; i < playerCount; ++i)
            if (i != winnerIndex && (looser < 0 || totals[i] > totals[looser]))
                looser = i;
        return looser >= 0 ? looser : static_cast<int>(randomIndex);
    }
    case OPENER_CLOCKWISE:
        // Round 5 with start seat 2 and 4 players: 7 % 4 is 3, and one further wraps to 0.
        return (((roundNumber + startSeat) % playerCount + playerCount) % playerCount + 1) % playerCount;
    case OPENER_RANDOM:
        return static_cast<int>(randomIndex);
    default:
        return previousIndex;
    }
}

