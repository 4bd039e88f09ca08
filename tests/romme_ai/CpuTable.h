/*
 * Sets up a complete game whose seats are computer players, moves it on one update at a time and
 * reports the first inconsistency in how cards, piles and players refer to each other. start() has
 * to run before any other CpuTable method, because it creates the game they all dereference. After
 * that, stepNow() advances play and checkTable() can be asked between steps. With reference
 * players seated, the three trial hooks switch together between whole-game save and restore and
 * the inherited trial, so both can be run from the same seed. ruleVariants() supplies parameter
 * sets that start() accepts.
 */
#pragma once
// A Rummy table of computer players for the tests and the search benchmark:
// seeded deal, one think step per frame, checks of where every card lies.

#include "CPURommePlayerKiv.h"
#include "Random.h"
#include "StyleKiv.h"

#include <memory>
#include <string>
#include <vector>

// The search as first written: every trial on the live game, saved and
// rolled back through the whole game's undo history. The player's own
// trials must give exactly what this gives.
class ReferenceCpu : public CPURommePlayerKiv {
public:
    using CPURommePlayerKiv::CPURommePlayerKiv;
    // Read afresh in each hook, so it must not change between beginTrial() and endTrial(): a token
    // from save() would then reach the inherited endTrial(), or the other way round.
    bool reference = true;

protected:
    int beginTrial(KarteKiv* start, KarteKiv* card) override {
        return reference ? save() : CPURommePlayerKiv::beginTrial(start, card);
    }
    void trialLinks(int token) override {
        if (!reference)
            CPURommePlayerKiv::trialLinks(token);
    }
    void endTrial(int token) override {
        if (reference)
            restore(token);
        else
            CPURommePlayerKiv::endTrial(token);
    }
};

class CpuTable {
public:
    void start(const GameParams& params, int seats, unsigned seed, bool referencePlayers = false) {
        StyleManagerKiv::instance().clear();
        // Seeding comes before the game is built, so whatever is drawn from this generator during
        // setup and dealing repeats for the same seed.
        Velkor::kissSeed(seed);
        game = std::make_unique<RommeKiv>();
        if (referencePlayers)
            game->setPlayerFactory([](RommeKiv* owner, int seat, KartenstapelKiv* pile, bool) -> RommePlayerKiv* {
                return new ReferenceCpu(owner, seat, pile);
            });
        // The parameters go in before the players are created and the round is dealt, so both
        // steps see the variant being played.
        game->setGameParams(params);
        game->createPlayers(0, seats);
        game->clearRoundStarted();
        game->newRound(true);
        game->setRoundStarted();
        game->setRunning(true);
    }
    CPURommePlayerKiv* cpu(int index) const { return static_cast<CPURommePlayerKiv*>(game->getPlayer(index)); }
    // Valid only after start() with referencePlayers set, since the cast to ReferenceCpu is
    // unchecked.
    void setReference(bool on) {
        for (int i = 0; i < game->getPlayerCount(); ++i)
            static_cast<ReferenceCpu*>(game->getPlayer(i))->reference = on;
    }
    CPURommePlayerKiv* current() const { return static_cast<CPURommePlayerKiv*>(game->getCurrentPlayer()); }

    // One frame in which the current player thinks at once.
    void stepNow() {
        current()->setThinkTimer(0.0f);
        game->update(0.05f);
    }

    // "" when every card lies in one place, links are mutual and every
    // history is in step with the game's; otherwise what is wrong.
    std::string checkTable() const {
        // Indexed by card id, so ids must run from 0 to one less than the number of cards.
        std::vector<int> inPiles(game->karteList().size(), 0);
        std::vector<KartenstapelKiv*> piles{game->getStock(), game->getDiscardPile(), game->getFinishedPile()};
        for (int i = 0; i < game->getPlayerCount(); ++i)
            piles.push_back(game->getPlayer(i)->getHandPile());
        for (KartenstapelKiv* pile : piles) {
            for (KarteKiv* card : pile->karteList()) {
                if (card->getStapel() != pile)
                    return "card " + std::to_string(card->getId()) + " not linked to its pile";
                ++inPiles[static_cast<size_t>(card->getId())];
            }
            if (pile->getUndoIndex() != game->getUndoIndex())
                return "pile history out of step";
        }
        for (KarteKiv* card : game->karteList()) {
            const int id = card->getId();
            // A card naming a pile must be listed exactly once, a card naming none not at all.
            // Listed twice in its pile it gives 2 against 1; naming a pile that does not list it
            // gives 0 against 1.
            if (inPiles[static_cast<size_t>(id)] != (card->getStapel() ? 1 : 0))
                return "card " + std::to_string(id) + " in " + std::to_string(inPiles[static_cast<size_t>(id)]) +
                       " piles";
            // Both directions are tested, because a card whose previous link points to a neighbour
            // without a next link would pass the first test alone.
            if (card->getNextKarte() && card->getNextKarte()->getPrevKarte() != card)
                return "card " + std::to_string(id) + " next link not mutual";
            if (card->getPrevKarte() && card->getPrevKarte()->getNextKarte() != card)
                return "card " + std::to_string(id) + " prev link not mutual";
            if (card->getUndoIndex() != game->getUndoIndex())
                return "card history out of step";
            int holders = 0;
            for (int i = 0; i < game->getPlayerCount(); ++i)
                for (KarteKiv* held : game->getPlayer(i)->getKarten())
                    if (held == card)
                        ++holders;
            const bool owned = card->getOwnerId() >= 0;
            if (holders != (owned ? 1 : 0))
                return "card " + std::to_string(id) + " held by " + std::to_string(holders) + " players";
            if (card->getStapel() && card->getStapel()->getId() < 4 && !owned)
                return "card " + std::to_string(id) + " in a hand pile without owner";
        }
        for (int i = 0; i < game->getPlayerCount(); ++i)
            if (game->getPlayer(i)->getUndoIndex() != game->getUndoIndex())
                return "player history out of step";
        // With five history entries the index may be 0 to 4.
        if (game->getUndoIndex() < 0 || game->getUndoIndex() >= game->getHistorySize())
            return "undo index " + std::to_string(game->getUndoIndex()) + " names no entry of " +
                   std::to_string(game->getHistorySize());
        return "";
    }

    std::unique_ptr<RommeKiv> game;
};

// The menus' extremes and the defaults the seeded rounds are played under.
inline std::vector<GameParams> ruleVariants(int startCards) {
    std::vector<GameParams> variants;
    GameParams defaults;
    // Set before the copies are taken, so every variant deals the same number of cards.
    defaults.ANZ_STARTKARTEN = startCards;
    variants.push_back(defaults);
    GameParams wide = defaults;
    wide.ANZ_DECKS = 2;
    wide.ANZ_JOKER = 10;
    variants.push_back(wide);
    GameParams bare = defaults;
    bare.ANZ_DECKS = 1;
    bare.ANZ_JOKER = 0;
    variants.push_back(bare);
    GameParams several = defaults;
    several.ERSTMELDUNG_MIT_EINEM_STAPEL = false;
    variants.push_back(several);
    GameParams noJokerFirst = defaults;
    // Differs from the variant before it only in this switch.
    noJokerFirst.USE_JOKER_AT_START = false;
    noJokerFirst.ERSTMELDUNG_MIT_EINEM_STAPEL = false;
    variants.push_back(noJokerFirst);
    return variants;
}
