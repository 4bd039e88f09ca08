// Packet sequences against a dealt online game, at the host and at a client,
// mixed with the games' own steps and the local player's undo: whatever the
// peers send, every card stays in at most one pile, links stay mutual and
// ring-free, piles link their cards in their own order, and move targets
// stay finite. Table checks (digests, reports, the table's end) come too.
#include "GamePackets.h"
#include "HumanRommePlayerKiv.h"
#include "Logger.h"
#include "MultiplayerControllerKiv.h"
#include "Random.h"
#include "RommeKiv.h"
#include "StyleKiv.h"
#include "TCPRelaySocket.h"

#include "../romme_online/CardInvariants.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Velkor;

namespace {

const RelayGameInfo kGame(L"QDK", 1, 5, 0, 0);
const std::string kHost(100, '1'), kAnna(100, '2'), kBert(100, '3'), kStranger(100, '9');

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
    int32_t small(int range, int offset) { return static_cast<int32_t>(next() % range) + offset; }
    float anyFloat() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= uint32_t(next()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    bool done() const { return at >= size; }
};

// A packet of the given type; card, start and undo payloads are built from
// small values so that they hit real ids and ranges.
std::vector<char> makePacket(Bytes& in, int32_t type, const std::string& sender, const std::string& receiver,
                             int cardCount) {
    std::unique_ptr<RelayUserDatenPaket_OLD> packet;
    switch (type) {
    case PaketKarte: {
        static const int32_t piles[] = {-1, 0, 1, 2, 3, 100, 200, 300, 55};
        KartenZustand card;
        card.cardId = in.small(cardCount + 2, -1);
        card.ownerId = in.small(6, -1);
        card.prevCardId = in.small(cardCount + 2, -1);
        card.nextCardId = in.small(cardCount + 2, -1);
        card.marked = in.next() & 1;
        card.pileId = piles[in.next() % 9];
        card.faceUp = in.next() & 1;
        card.groupDistance = in.small(256, -128);
        const uint8_t position = in.next();
        card.targetX = position & 1 ? in.anyFloat() : static_cast<float>(in.next()) / 255.0f;
        card.targetY = position & 2 ? in.anyFloat() : static_cast<float>(in.next()) / 255.0f;
        card.vertical = in.next() & 1;
        packet = std::make_unique<KartenDatenpaketKiv>(sender, receiver, card);
        break;
    }
    case PaketStartParams: {
        auto start = std::make_unique<StartParamsDatenpaketKiv>(sender, receiver, std::vector<StartSeat>{}, StartRules{},
                                                                false);
        start->seed = in.small(256, 0);
        start->humanPlayers = in.small(6, 0);
        start->computerPlayers = in.small(3, 0);
        start->isYou[in.next() % 4] = 1;
        start->rules.anzDecks = in.small(2, 0);
        start->rules.anzJoker = in.small(12, -1);
        start->rules.anzStartkarten = in.small(20, 3);
        start->rules.rankLow = in.small(14, 6);
        start->rules.suitHigh = in.small(5, 0);
        start->compatibilityMode = in.next() & 1;
        const std::string ids[] = {kHost, kAnna, kBert, ""};
        for (int i = 0; i < 4; ++i) {
            start->peerIds[static_cast<size_t>(i)] = ids[i];
            start->names[static_cast<size_t>(i)] = L"P";
        }
        packet = std::move(start);
        break;
    }
    case PaketUseUndo:
        packet = std::make_unique<UseUndoDatenPaketKiv>(sender, receiver, in.small(40, -5));
        break;
    case PaketResetUndo:
        packet = std::make_unique<ResetUndoDatenPaketKiv>(sender, receiver, in.small(40, -5));
        break;
    case PaketPlayer: {
        auto player = std::make_unique<PlayerDatenPaketKiv>(sender, receiver, in.small(6, -1));
        player->setFlags({static_cast<uint8_t>(in.next() & 1), static_cast<uint8_t>(in.next() & 1),
                          static_cast<uint8_t>(in.next() & 1)});
        packet = std::move(player);
        break;
    }
    case PaketNextRound:
        packet = std::make_unique<NextRoundPaketKiv>(sender, receiver, in.small(256, 0), 0);
        break;
    case PaketString:
        packet = std::make_unique<StringDatenPaketKiv>(sender, receiver, std::wstring(in.next() % 40, L'@'));
        break;
    case PaketTableCheck: {
        auto check = std::make_unique<TableCheckPaketKiv>(sender, receiver,
                                                          static_cast<TableCheckPaketKiv::Kind>(in.small(5, -1)));
        check->round = in.small(4, -1);
        check->turn = in.small(12, -2);
        check->digest = in.next() & 1 ? 0 : (uint64_t(in.next()) << 40 | in.next());
        check->reason = in.small(6, -1);
        check->playerName = std::wstring(in.next() % 8, static_cast<wchar_t>(in.next()));
        packet = std::move(check);
        break;
    }
    default:
        packet = std::make_unique<RelayUserDatenPaket_OLD>(sender, receiver, type);
        break;
    }
    std::vector<char> bytes(static_cast<size_t>(packet->wireSize()));
    packet->write(bytes.data(), static_cast<int>(bytes.size()));
    // Sometimes cut short.
    if (in.next() % 8 == 0) bytes.resize(in.next() % (bytes.size() + 1));
    return bytes;
}

void deliver(MultiplayerControllerKiv& to, const std::string& relaySender, const std::vector<char>& bytes) {
    RelayUserDatenPaket_OLD header;
    if (header.read(bytes.data(), static_cast<int>(bytes.size())) < 0) return;
    to.onUserPaket(relaySender, &header, bytes.data(), static_cast<unsigned int>(bytes.size()));
}

} // namespace

// Each input deals two tables and drops them again: a few hundred kilobytes of
// cards and players. ASan's default quarantine hands out fresh pages for all
// of it, and the page faults cost more than the game. A small quarantine
// reuses warm memory; a use after free within one input is still caught.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Logger::instance().setQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) return 0;
    Bytes in{data, size};

    RommeKiv hostGame, annaGame;
    TCPRelayServerSocket hostSocket(kHost, "Host", &kGame);
    TCPRelayClientSocket annaSocket(kAnna, "Anna", &kGame);
    MultiplayerControllerKiv host(hostGame), anna(annaGame);
    host.attach(&hostSocket, true);
    anna.attach(&annaSocket, false);
    anna.selectedServer = kHost;
    host.clientEntries = {{kAnna, L"Anna"}, {kBert, L"Bert"}};
    // A short deck keeps each run quick: dealing and clearing the table
    // cost the square of the card count.
    host.onlineSpielParams.ANZ_STARTKARTEN = 5;
    host.onlineSpielParams.ANZ_DECKS = 1;
    host.onlineSpielParams.ANZ_JOKER = in.next() % 3;
    host.onlineSpielParams.KARTENWERT_MIN = 6;
    const uint32_t seed = in.next();
    // The opener seat is drawn before the deal's seed is set: from the input
    // too, not from what the last input left in the random stream.
    kissSeed(seed);
    if (!host.startGame(seed, L"Host", nullptr)) __builtin_trap();

    // Anna is dealt as the host's start parameters say.
    std::vector<PlayerKiv*> players;
    for (int i = 0; i < hostGame.getPlayerCount(); ++i) players.push_back(hostGame.getPlayer(i));
    StartParamsDatenpaketKiv start(kHost, kAnna, players, host.onlineSpielParams);
    start.isYou[1] = 1;
    start.seed = static_cast<int32_t>(seed);
    std::vector<char> startBytes(static_cast<size_t>(start.wireSize()));
    start.write(startBytes.data(), static_cast<int>(startBytes.size()));
    deliver(anna, kHost, startBytes);
    const size_t cardCount = hostGame.karteList().size();
    if (annaGame.karteList().size() != cardCount) __builtin_trap();

    while (!in.done()) {
        const uint8_t route = in.next();
        const int32_t type = in.small(15, 0);
        static const std::string* peers[] = {&kHost, &kAnna, &kBert, &kStranger};
        const std::string& relaySender = *peers[route & 3];
        const std::string& headerSender = route & 4 ? *peers[(route >> 3) & 3] : relaySender;
        const bool toHost = route & 0x80;
        const std::vector<char> bytes =
            makePacket(in, type, headerSender, toHost ? kHost : kAnna, static_cast<int>(cardCount));
        deliver(toHost ? host : anna, relaySender, bytes);
        if (route & 0x40) {
            host.update(0.05f);
            anna.update(0.05f);
        }
        // What the machines do themselves between packets.
        const uint8_t local = in.next();
        if (local & 1) {
            RommeKiv& undoing = local & 2 ? hostGame : annaGame;
            undoing.executeCommandFor(COMMAND_UNDO, undoing.findLocalNetPlayer());
        }
        if (local & 4) {
            hostGame.update(0.05f);
            annaGame.update(0.05f);
        }
        if (!onlinetest::cardsWhole(hostGame, cardCount) ||
            !onlinetest::cardsWhole(annaGame, annaGame.karteList().size()))
            __builtin_trap();
    }
    return 0;
}
