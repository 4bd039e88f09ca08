#pragma once
// What every machine's cards must keep whatever peers send and whatever is
// undone: each card in at most one pile and known to it, links mutual and
// ring-free, move targets finite.
#include "RommeKiv.h"

#include <cmath>
#include <map>
#include <vector>

namespace onlinetest {

inline bool cardsWhole(RommeKiv& game, size_t cardCount) {
    const std::vector<KarteKiv*>& cards = game.karteList();
    if (cards.size() != cardCount) return false;
    std::map<const KarteKiv*, int> seen;
    std::vector<KartenstapelKiv*> piles{game.getStock(), game.getDiscardPile(), game.getFinishedPile()};
    for (int i = 0; i < game.getPlayerCount(); ++i) piles.push_back(game.getPlayer(i)->getHandPile());
    for (KartenstapelKiv* pile : piles) {
        if (!pile) continue;
        for (KarteKiv* card : pile->karteList()) {
            if (card->getStapel() != pile) return false;
            ++seen[card];
        }
    }
    for (KarteKiv* card : cards) {
        if (seen[card] != (card->getStapel() ? 1 : 0)) return false;
        if (KarteKiv* next = card->getNextKarte(); next && next->getPrevKarte() != card) return false;
        if (KarteKiv* prev = card->getPrevKarte(); prev && prev->getNextKarte() != card) return false;
        const KarteKiv* walk = card;
        size_t steps = 0;
        while (walk && steps <= cards.size()) walk = walk->getNextKarte(), ++steps;
        if (walk) return false;
        const D3DXVECTOR2 target = card->getPosition(false);
        if (!std::isfinite(target.x) || !std::isfinite(target.y)) return false;
    }
    return true;
}

} // namespace onlinetest
