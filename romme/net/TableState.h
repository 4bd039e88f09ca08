#pragma once
// What every machine of an online table must agree on, whatever its screen
// shows: the shared piles in their order, who holds each card, the melds on
// the table, the players' turn flags and totals, and whose turn it is. How a
// player arranges the cards in its own hand (in the hand pile or loose,
// grouped or not) is left out unless asked for: it changes at any time, also
// while another player's turn ends.

#include <cstdint>
#include <string>
#include <vector>

class RommeKiv;

std::vector<int32_t> tableState(RommeKiv& game, bool withHands);
// FNV-1a over tableState(game, false).
uint64_t tableDigest(RommeKiv& game);
// Where two states first differ, in words; empty when they are equal.
std::string describeTableDifference(const std::vector<int32_t>& a, const std::vector<int32_t>& b);
