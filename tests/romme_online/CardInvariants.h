#pragma once
// What every machine's cards must keep whatever peers send and whatever is
// undone: each card in at most one pile and known to it, each pile's cards
// linked in its order, links mutual and ring-free, move targets finite.
#include "RommeKiv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace onlinetest {

// Runs after every packet in the fuzzer: one sorted list of what the piles
// hold, and each chain walked once, keep it linear in the cards.
inline bool cardsWhole(RommeKiv& game, size_t cardCount) {
    const std::vector<KarteKiv*>& cards = game.karteList();
    if (cards.size() != cardCount) return false;
    std::vector<const KarteKiv*> listed;
    listed.reserve(cards.size());
    std::vector<KartenstapelKiv*> piles{game.getStock(), game.getDiscardPile(), game.getFinishedPile()};
    for (int i = 0; i < game.getPlayerCount(); ++i) piles.push_back(game.getPlayer(i)->getHandPile());
    for (KartenstapelKiv* pile : piles) {
        if (!pile) continue;
        const std::vector<KarteKiv*>& held = pile->karteList();
        for (size_t i = 0; i < held.size(); ++i) {
            KarteKiv* card = held[i];
            if (card->getStapel() != pile) return false;
            // A pile links its cards in its own order, bottom to top.
            if (card->getPrevKarte() != (i > 0 ? held[i - 1] : nullptr) ||
                card->getNextKarte() != (i + 1 < held.size() ? held[i + 1] : nullptr))
                return false;
            listed.push_back(card);
        }
    }
    std::sort(listed.begin(), listed.end());
    // the steps from each card of the game to its chain's end, once known
    std::vector<const KarteKiv*> sortedCards(cards.begin(), cards.end());
    std::sort(sortedCards.begin(), sortedCards.end());
    std::vector<size_t> stepsToEnd(sortedCards.size(), SIZE_MAX);
    auto positionOf = [&](const KarteKiv* card) {
        const auto at = std::lower_bound(sortedCards.begin(), sortedCards.end(), card);
        return at != sortedCards.end() && *at == card ? size_t(at - sortedCards.begin()) : SIZE_MAX;
    };
    std::vector<size_t> path;
    for (KarteKiv* card : cards) {
        const auto [first, last] = std::equal_range(listed.begin(), listed.end(), card);
        if (last - first != (card->getStapel() ? 1 : 0)) return false;
        if (KarteKiv* next = card->getNextKarte(); next && next->getPrevKarte() != card) return false;
        if (KarteKiv* prev = card->getPrevKarte(); prev && prev->getNextKarte() != card) return false;
        // ring-free: the chain from here holds at most one card more than the game
        path.clear();
        const KarteKiv* walk = card;
        size_t steps = 0;
        while (walk && steps <= cards.size()) {
            const size_t position = positionOf(walk);
            if (position != SIZE_MAX && stepsToEnd[position] != SIZE_MAX) {
                steps += stepsToEnd[position];
                walk = nullptr;
                break;
            }
            path.push_back(position);
            walk = walk->getNextKarte(), ++steps;
        }
        if (walk || steps > cards.size() + 1) return false;
        for (size_t i = 0; i < path.size(); ++i)
            if (path[i] != SIZE_MAX) stepsToEnd[path[i]] = steps - i;
        const D3DXVECTOR2 target = card->getPosition(false);
        if (!std::isfinite(target.x) || !std::isfinite(target.y)) return false;
    }
    return true;
}

} // namespace onlinetest
