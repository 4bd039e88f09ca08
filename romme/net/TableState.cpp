/*
 * Flattens a card table into one list of 32-bit integers so that two copies of it can be compared.
 * tableState() writes sections opened by negative markers: turn, players, piles, cards.
 * tableDigest() hashes that list without the hand details, and describeTableDifference() takes two
 * full lists and names the section where they part. The order and number of the values pushed are
 * the format, so both sides must build them alike.
 */
#include "TableState.h"

#include "RommeKiv.h"

namespace {

// Section markers keep a short pile from shifting the rest into a match.
enum Section : int32_t { kTurn = -1000, kPlayers = -1001, kPile = -1002, kCards = -1003 };

void appendPile(std::vector<int32_t>& state, const KartenstapelKiv* pile, int32_t pileId) {
    state.push_back(kPile);
    state.push_back(pileId);
    // -1 stands for a pile that is absent and 0 for one that is empty, so the two do not compare
    // equal.
    state.push_back(pile ? static_cast<int32_t>(pile->size()) : -1);
    if (pile)
        for (const KarteKiv* card : pile->karteList()) state.push_back(card->getId());
}

int32_t idOf(const KarteKiv* card) { return card ? card->getId() : -1; }

} // namespace

std::vector<int32_t> tableState(RommeKiv& game, bool withHands) {
    std::vector<int32_t> state;
    state.reserve(16 + 8 * game.karteList().size());
    state.push_back(kTurn);
    state.push_back(game.getRoundNumber());
    state.push_back(game.getCurrentIndex());
    state.push_back(game.isRoundOver() ? 1 : 0);
    state.push_back(kPlayers);
    for (int i = 0; i < game.getPlayerCount(); ++i) {
        const PlayerKiv* player = game.getPlayer(i);
        PlayerFlags flags;
        player->saveFlags(flags);
        // A player that is no RommePlayerKiv gives a null cast and total 0, so each player still
        // takes five values.
        const auto* rummy = dynamic_cast<const RommePlayerKiv*>(player);
        state.insert(state.end(), {player->getPlayerId(), flags.hasDrawn, flags.hasComeOut, flags.turnFinished,
                                   rummy ? rummy->getTotal() : 0});
    }
    appendPile(state, game.getStock(), 100);
    appendPile(state, game.getDiscardPile(), 200);
    appendPile(state, game.getFinishedPile(), 300);
    state.push_back(kCards);
    for (const KarteKiv* card : game.karteList()) {
        const int32_t owner = card->getOwnerId();
        state.push_back(card->getId());
        state.push_back(owner);
        // A card held by a player stops at two values here, the others take six.
        if (owner >= 0 && !withHands) continue;
        // In a pile the links follow the pile's order, compared above for the
        // shared piles; a hand pile's order is its owner's screen's.
        const KartenstapelKiv* pile = card->getStapel();
        state.push_back(pile ? pile->getId() : -1);
        state.push_back(pile ? -1 : idOf(card->getPrevKarte()));
        state.push_back(pile ? -1 : idOf(card->getNextKarte()));
        state.push_back(card->isMarked() ? 1 : 0);
    }
    return state;
}

uint64_t tableDigest(RommeKiv& game) {
    uint64_t hash = 1469598103934665603ull;
    for (int32_t value : tableState(game, false)) {
        // Unsigned bits, fed lowest byte first, give the same hash whatever the machine's byte
        // order; -1 goes in as four 0xff bytes.
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

std::string describeTableDifference(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    if (at == a.size() && at == b.size()) return {};
    // The section and the card the difference lies in.
    std::string where = "at value " + std::to_string(at);
    // Walks back from the difference, itself included, to the nearest marker in `a`: with at = 5
    // it tries 5, 4 and so on down to 0. If `a` ended first, the index one past its end is
    // skipped.
    for (size_t i = at + 1; i-- > 0;) {
        if (i >= a.size()) continue;
        const int32_t v = a[i];
        if (v == kTurn) { where += " (round, turn, round over)"; break; }
        if (v == kPlayers) { where += " (players: id, drawn, come out, turn finished, total)"; break; }
        if (v == kPile && i + 1 < a.size()) { where += " (pile " + std::to_string(a[i + 1]) + ")"; break; }
        if (v == kCards) { where += " (cards: id, owner[, pile, prev, next, marked])"; break; }
    }
    auto around = [&](const std::vector<int32_t>& s) {
        std::string text;
        // Six values before and seven after: at = 10 shows 4 to 17. Near the start the test keeps
        // the unsigned subtraction from wrapping.
        const size_t from = at >= 6 ? at - 6 : 0;
        for (size_t i = from; i < s.size() && i < at + 8; ++i)
            text += (i == at ? "[" : "") + std::to_string(s[i]) + (i == at ? "] " : " ");
        return text;
    };
    return where + ": " + around(a) + "| " + around(b);
}
