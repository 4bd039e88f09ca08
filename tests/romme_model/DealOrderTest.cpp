// Online peers deal from one shared seed: a seed must deal the same cards in
// the same order, with the same links and places, on every build. The
// fingerprints below were taken from the deal as it stood when it was made
// faster; a change to them breaks every online game with an older peer.
#include "Random.h"
#include "RommeKiv.h"
#include "StyleKiv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Every pile in order, every card's place, links and target, and the random
// state the deal leaves behind.
std::string dealFingerprint(RommeKiv& game) {
    std::ostringstream out;
    auto pile = [&](const char* name, const KartenstapelKiv* stapel) {
        out << name << ':';
        for (const KarteKiv* card : stapel->karteList())
            out << ' ' << card->getId();
        out << '\n';
    };
    pile("stock", game.getStock());
    pile("discard", game.getDiscardPile());
    pile("finished", game.getFinishedPile());
    for (int i = 0; i < game.getPlayerCount(); ++i) {
        PlayerKiv* player = game.getPlayer(i);
        pile("hand pile", player->getHandPile());
        out << "hand:";
        for (const KarteKiv* card : player->getKarten())
            out << ' ' << card->getId();
        out << (player->isDran() ? " on turn\n" : "\n");
    }
    for (const KarteKiv* card : game.karteList()) {
        const D3DXVECTOR2 target = card->getPosition(false);
        out << card->getId() << ' ' << card->getRank() << '/' << card->getSuit() << " owner " << card->getOwnerId()
            << " links " << (card->getPrevKarte() ? card->getPrevKarte()->getId() : -1) << ','
            << (card->getNextKarte() ? card->getNextKarte()->getId() : -1) << " group " << card->getGroupIndex() << ','
            << card->getGroupDistance() << (card->isFaceUp() ? " up" : " down") << " at " << std::lround(target.x)
            << ',' << std::lround(target.y) << ',' << std::lround(card->getRotation(false) * 100.0f) << '\n';
    }
    out << "next random " << Velkor::kissRandom() << '\n';
    return out.str();
}

uint64_t fnv1a(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

struct DealCase {
    uint32_t seed;
    int humans, cpus;
    int decks, jokers, lowestRank, startCards;
    bool online;
    uint64_t fingerprint;
};

} // namespace

TEST(DealOrder, ASeedDealsTheSameCards) {
    const DealCase cases[] = {
        // the full table: two decks and six jokers
        {4711, 1, 2, 2, 6, 0, 12, false, 8942800572711907717ull},
        {1, 2, 2, 2, 6, 0, 12, true, 6769031642286641574ull},
        {0xdeadbeefu, 1, 1, 2, 6, 0, 12, true, 18232948187484739307ull},
        // one short deck, as the online fuzzer deals it
        {77, 3, 0, 1, 2, 6, 5, true, 12271796404865804220ull},
    };
    for (const DealCase& c : cases) {
        StyleManagerKiv::instance().clear();
        Velkor::kissSeed(c.seed);
        RommeKiv game;
        GameParams rules;
        rules.ANZ_DECKS = c.decks;
        rules.ANZ_JOKER = c.jokers;
        rules.KARTENWERT_MIN = c.lowestRank;
        rules.ANZ_STARTKARTEN = c.startCards;
        ASSERT_TRUE(game.setGameParams(rules));
        game.setOnline(c.online);
        game.createPlayers(c.humans, c.cpus);
        game.clearRoundStarted();
        Velkor::kissSeed(c.seed);
        game.newRound(true);
        const std::string fingerprint = dealFingerprint(game);
        EXPECT_EQ(fnv1a(fingerprint), c.fingerprint) << "seed " << c.seed << "\n" << fingerprint;
    }
}
