#pragma once
// An online table in one process: the relay server, a host and clients,
// each with its own game, socket and controller; scripted peers are bare
// sockets the test sends packets through by hand.
#include "../romme_net/RelayTestSupport.h"
#include "GamePackets.h"
#include "MultiplayerControllerKiv.h"
#include "Random.h"
#include "RommeKiv.h"
#include "StyleKiv.h"
#include "TCPRelaySocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace onlinetest {

inline const Velkor::RelayGameInfo kGame(L"QDK", 1, 5, 0, 0);

struct Machine : sigslot::has_slots {
    RommeKiv game;
    std::unique_ptr<Velkor::TCPRelaySocket> socket;
    std::unique_ptr<MultiplayerControllerKiv> controller;
    std::vector<std::wstring> chat;
    int playStarts = 0;
    int pendingEvaluations = -1;
    std::map<int, int> received; // user packet type -> count

    Machine(char digit, const std::string& name, bool host) {
        const std::string id = relaytest::peerId(digit);
        if (host) socket = std::make_unique<Velkor::TCPRelayServerSocket>(id, name, &kGame);
        else socket = std::make_unique<Velkor::TCPRelayClientSocket>(id, name, &kGame);
        controller = std::make_unique<MultiplayerControllerKiv>(game);
        controller->attach(socket.get(), host);
        controller->chatLine.connect(this, &Machine::onChat);
        controller->playStarted.connect(this, &Machine::onPlay);
        controller->evaluationsPending.connect(this, &Machine::onPending);
        socket->onUserPacket.connect(this, &Machine::onPacket);
    }
    ~Machine() override { controller.reset(); }
    std::string id() const { return socket->getPeerId(); }
    void onChat(const std::wstring& line) { chat.push_back(line); }
    void onPlay() { ++playStarts; }
    void onPending(int count) { pendingEvaluations = count; }
    void onPacket(const std::string&, const Velkor::RelayUserDatenPaket_OLD* header, const char*, unsigned int) {
        ++received[header->getPacketType()];
    }
};

// Everything a machine knows about one card.
using CardState = std::tuple<int, int, int, int, int, bool, bool>;
inline std::map<int, CardState> cardStates(const GameKiv& game) {
    std::map<int, CardState> states;
    for (KarteKiv* card : game.karteList())
        states[card->getId()] = {card->getStapel() ? card->getStapel()->getId() : -1, card->getOwnerId(),
                                 card->getPrevKarte() ? card->getPrevKarte()->getId() : -1,
                                 card->getNextKarte() ? card->getNextKarte()->getId() : -1, card->getGroupDistance(),
                                 card->isMarked(), card->isVertical()};
    return states;
}

// The deal as every machine must see it: each pile's cards bottom to top.
inline std::map<int, std::vector<int>> pileContents(const RommeKiv& game) {
    std::map<int, std::vector<int>> piles;
    std::vector<KartenstapelKiv*> all{game.getStock(), game.getDiscardPile()};
    for (int i = 0; i < game.getPlayerCount(); ++i) all.push_back(game.getPlayer(i)->getHandPile());
    for (KartenstapelKiv* pile : all)
        if (pile)
            for (KarteKiv* card : pile->karteList()) piles[pile->getId()].push_back(card->getId());
    return piles;
}

// The player on turn plays on its own machine: draws from the stock unless it
// has drawn (as the human player does, the card is a changed one), discards
// its highest card, so nobody goes out, and reports its turn over. Returns
// that player's index, -1 when no machine has it on turn.
inline int playDrawAndDiscard(const std::vector<Machine*>& machines) {
    Machine* owner = nullptr;
    for (Machine* m : machines)
        if (m->game.getCurrentPlayer() == m->game.findLocalNetPlayer()) owner = m;
    if (!owner) return -1;
    RommeKiv& game = owner->game;
    auto* player = static_cast<RommePlayerKiv*>(game.getCurrentPlayer());
    if (!game.hasDrawn()) {
        KarteKiv* drawn = game.getStock()->getTopKarte();
        if (!game.drawFromStock()) return -1;
        player->setHasDrawn();
        addKartenToList(*game.getChangedKarten(), drawn, false, player, &game);
    }
    player->collectKarten();
    std::vector<KarteKiv*> hand = player->getKarten();
    KarteKiv* highest = *std::max_element(hand.begin(), hand.end(), [](KarteKiv* a, KarteKiv* b) {
        return a->getValue(11) < b->getValue(11);
    });
    if (!game.discard(highest)) return -1;
    player->removeKarte(highest);
    player->setTurnFinished(true);
    owner->controller->sendPlayerDaten(*player);
    return game.getCurrentIndex();
}

struct OnlineFixture : relaytest::RelayFixture, ::testing::Test {
    std::vector<Velkor::TCPRelaySocket*> sockets;

    void SetUp() override {
        StyleManagerKiv::instance().clear();
        StyleManagerKiv::instance().setScreenSize({1024.0f, 768.0f});
    }
    bool pump(const std::function<bool()>& done, int limitMs = 5000) {
        return runUntil(done, [&] {
            for (Velkor::TCPRelaySocket* s : sockets) s->update();
        }, limitMs);
    }
    void settle() { pump([] { return false; }, 200); }
    void online(Velkor::TCPRelaySocket& socket) {
        sockets.push_back(&socket);
        socket.connect("127.0.0.1", port());
        ASSERT_TRUE(pump([&] { return socket.isAuthenticated(); }));
    }
    // A client joins the host (auto accept) and is entered at its table.
    void join(Machine& host, Velkor::TCPRelayClientSocket& client, const std::wstring& name) {
        online(client);
        Velkor::RelayConnectionDatenPaket_OLD request(client.getPeerId(), host.id(), client.getName(),
                                                      Velkor::VerbindungJoinRequest);
        client.send(&request, false, false);
        ASSERT_TRUE(pump([&] { return client.isJoined(); }));
        host.controller->clientEntries.push_back({client.getPeerId(), name});
    }
    void join(Machine& host, Machine& client, const std::wstring& name) {
        join(host, static_cast<Velkor::TCPRelayClientSocket&>(*client.socket), name);
        client.controller->selectedServer = host.id();
    }
};

} // namespace onlinetest
