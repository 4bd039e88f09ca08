// One update tick of a dealt four-seat Rummy table (the game's update and the
// table arrangement), a game undo point made and used, and the undo
// history's peak over a round of scripted turns; and how many allocations a
// tick and a move make (counted by replacing the global operator new).
#include "HumanRommePlayerKiv.h"
#include "ProfilKiv.h"
#include "Random.h"
#include "RommeKiv.h"
#include "StyleKiv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
size_t allocations = 0;
} // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {
using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Entries of every history of the game, its cards, players and piles.
int historyEntries(RommeKiv& game) {
    int entries = game.getHistorySize();
    for (KarteKiv* card : game.karteList())
        entries += card->getHistorySize();
    for (int i = 0; i < game.getPlayerCount(); ++i) {
        entries += game.getPlayer(i)->getHistorySize();
        entries += game.getPlayer(i)->getHandPile()->getHistorySize();
    }
    for (KartenstapelKiv* pile : {game.getStock(), game.getDiscardPile(), game.getFinishedPile()})
        entries += pile->getHistorySize();
    return entries;
}

void start(RommeKiv& game) {
    game.createPlayers(4, 0);
    game.clearRoundStarted();
    game.newRound(true);
    game.setRoundStarted();
    game.setRunning(true);
}

// Lays three runs of the stock's cards loose on the table, as melds lie.
void layGroups(RommeKiv& game) {
    KartenstapelKiv* stock = game.getStock();
    for (int group = 0; group < 6; ++group) {
        KarteKiv* previous = nullptr;
        for (int i = 0; i < 3; ++i) {
            KarteKiv* card = stock->getTopKarte();
            stock->removeTopKarte();
            card->setMoveTarget({200.0f + 90.0f * static_cast<float>(group), 300.0f + 40.0f * static_cast<float>(group % 3)}, 0.0f);
            if (previous)
                previous->setNextKarte(card);
            previous = card;
        }
    }
}
} // namespace

int main() {
    StyleManagerKiv::instance().setScreenSize({1024.0f, 768.0f});
    Velkor::kissSeed(2026);
    RommeKiv game;
    start(game);
    layGroups(game);

    const float dt = 1.0f / 600.0f;
    std::vector<double> ticks;
    for (int i = 0; i < 3000; ++i) {
        game.setRearrange(); // the worst case: the table is laid out every tick
        const auto begin = Clock::now();
        game.update(dt);
        game.arrangeHandKarten();
        ticks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    }
    size_t before = allocations;
    for (int i = 0; i < 100; ++i) {
        game.setRearrange();
        game.update(dt);
        game.arrangeHandKarten();
    }
    const size_t tickAllocations = allocations - before;
    std::vector<double> quietTicks;
    for (int i = 0; i < 3000; ++i) {
        const auto begin = Clock::now();
        game.update(dt);
        game.arrangeHandKarten();
        quietTicks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    }

    std::vector<double> creates, uses;
    for (int i = 0; i < 200; ++i) {
        auto begin = Clock::now();
        game.createUndoPoint(true, true);
        creates.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        begin = Clock::now();
        game.useUndo(game.getUndoIndex());
        uses.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        game.resetUndo(game.getTurnUndoBase());
    }

    // a new round dealt at a table that has played one: the old cards go, the new are stacked, shuffled and dealt
    RommeKiv dealt;
    start(dealt);
    std::vector<double> deals;
    for (int i = 0; i < 200; ++i) {
        dealt.clearRoundStarted();
        const auto begin = Clock::now();
        dealt.newRound(false);
        deals.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
    }

    // a round of turns: draw, discard the highest card, let the game change turns
    RommeKiv round;
    start(round);
    int peak = historyEntries(round);
    size_t drawDiscardAllocations = 0, mouseMoveAllocations = 0, mouseMoves = 0;
    for (int turn = 0; turn < 200; ++turn) {
        auto* player = static_cast<RommePlayerKiv*>(round.getCurrentPlayer());
        before = allocations;
        if (!round.hasDrawn())
            round.drawFromStock();
        drawDiscardAllocations += allocations - before;
        // a player's draw replaces the turn's start point
        round.resetUndo(round.getTurnUndoBase() - 1);
        round.createUndoPoint(true, true);
        peak = std::max(peak, historyEntries(round));
        player->collectKarten();
        std::vector<KarteKiv*> hand = player->getKarten();
        if (player == round.getFirstPlayer() && !hand.empty()) {
            // the user picks a hand card up and drops it back into the hand
            KarteKiv* card = player->getHandPile()->getKarten().front();
            const IntRect bounds = card->getBounds(true, false);
            const MousePoint grab{static_cast<float>(bounds.left) + 6.0f, card->getPosition(true).y};
            before = allocations;
            round.onMouseDown(grab, 0);
            round.onMouseMove({grab.x + 40.0f, grab.y});
            round.onMouseUp({grab.x + 40.0f, grab.y}, 0);
            mouseMoveAllocations += allocations - before;
            ++mouseMoves;
        }
        KarteKiv* highest = *std::max_element(hand.begin(), hand.end(),
                                              [](KarteKiv* a, KarteKiv* b) { return a->getValue(11) < b->getValue(11); });
        before = allocations;
        round.discard(highest);
        drawDiscardAllocations += allocations - before;
        player->removeKarte(highest);
        player->setTurnFinished(true);
        round.update(dt);
        peak = std::max(peak, historyEntries(round));
    }

    std::printf("bench_romme_model: four seats, %zu cards, 18 loose cards in 6 groups on the table\n",
                game.karteList().size());
    std::printf("  tick (update + table arrangement, re-arranged every tick): median %.1f us, %.0f ticks/s\n",
                median(ticks), 1e6 / median(ticks));
    std::printf("  tick (update + table arrangement, nothing to re-arrange): median %.1f us\n", median(quietTicks));
    std::printf("  a new round dealt (cards made, stacked, shuffled, dealt, laid out): median %.1f us\n", median(deals));
    std::printf("  game undo point: create median %.1f us, use median %.1f us\n", median(creates), median(uses));
    std::printf("  undo history over 200 turns: peak %d entries (game, cards, players, piles)\n", peak);
    std::printf("  allocations: %zu in 100 ticks, %zu in 200 draws and discards, %zu in %zu mouse moves of a hand card\n",
                tickAllocations, drawDiscardAllocations, mouseMoveAllocations, mouseMoves);
    return 0;
}
