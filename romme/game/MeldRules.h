#pragma once
// Legality of melds: sets and runs, the jokers' assigned values, where an ace
// may stand, how full a meld is. Groups are judged in chain order.

#include <vector>

class KarteKiv;

// Fewer than two cards pass with all three flags set.
bool checkSequence(const std::vector<KarteKiv*>& cards, bool& isSet, bool& isRunUp, bool& isRunDown, int aceMode);
// Whether the ace test applies; allowed tells whether the ace's place is.
bool checkAceRule(const std::vector<KarteKiv*>& cards, bool& aceLow, bool& aceHigh, bool& aceCorner, bool isSet,
                  bool isRunUp, bool isRunDown, int aceMode, bool& allowed);
// Assigns the jokers' values on success.
bool checkMeld(const std::vector<KarteKiv*>& cards, bool& isSet, bool& isRunUp, bool& isRunDown,
               bool moreJokersAllowed, bool consecutiveJokersAllowed, int aceMode, bool duplicatePrecheck);
bool assignJokers(const std::vector<int>& jokerIndexes, int depth, const std::vector<KarteKiv*>& cards, bool& isSet,
                  bool& isRunUp, bool& isRunDown, int aceMode);
// Gives the same values and flags as assignJokers from depth 0, success or not,
// without trying every value of every joker.
bool assignJokersDirect(const std::vector<int>& jokerIndexes, const std::vector<KarteKiv*>& cards, bool& isSet,
                        bool& isRunUp, bool& isRunDown, int aceMode);
// -1 unusable, 0 open, 1 full, 2 over-full.
int rateMeldFullness(const std::vector<KarteKiv*>& cards, bool noJokers, bool runsLimited);
