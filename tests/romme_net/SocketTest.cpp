// Host and client game sockets through the relay server.
#include "Engine.h"
#include "GamePackets.h"
#include "RelayTestSupport.h"
#include "TCPRelaySocket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace relaytest;
using namespace Velkor;

namespace {

struct Events : sigslot::has_slots {
    std::vector<std::string> seen;
    std::vector<std::wstring> chat;
    void watchHost(TCPRelayServerSocket& host) {
        host.onJoinRequest.connect(this, &Events::joinRequest);
        host.onClientJoined.connect(this, &Events::joined);
        host.onClientLeft.connect(this, &Events::left);
        host.onFull.connect(this, &Events::full);
        host.onHostClosed.connect(this, &Events::hostClosed);
        watchPackets(host);
    }
    void watchClient(TCPRelayClientSocket& client) {
        client.onHostGone.connect(this, &Events::hostGone);
        client.onJoinAccepted.connect(this, &Events::accepted);
        client.onJoinRefused.connect(this, &Events::refused);
        watchPackets(client);
    }
    void watchPackets(TCPRelaySocket& socket) {
        socket.onUserPacket.connect(this, &Events::userPacket);
        socket.onPeerSilent.connect(this, &Events::silent);
    }
    void joinRequest(TCPRelayServerSocket&, const std::string& id, const std::string& name) { seen.push_back("request " + id.substr(0, 1) + " " + name); }
    void joined(TCPRelayServerSocket&, const std::string& id, int count) { seen.push_back("joined " + id.substr(0, 1) + " " + std::to_string(count)); }
    void left(TCPRelayServerSocket&, const std::string& id, int count, bool goodbye) {
        seen.push_back("left " + id.substr(0, 1) + " " + std::to_string(count) + (goodbye ? " goodbye" : ""));
    }
    void full(TCPRelayServerSocket&) { seen.push_back("full"); }
    void hostClosed() { seen.push_back("host closed"); }
    void hostGone(const TCPRelayClientSocket&, bool kicked, bool own, bool lost) {
        seen.push_back(std::string("gone") + (kicked ? " kicked" : "") + (own ? " left" : "") + (lost ? " lost" : ""));
    }
    void accepted(const TCPRelayClientSocket&, const std::string& id) { seen.push_back("accepted by " + id.substr(0, 1)); }
    void refused(const TCPRelayClientSocket&, bool closed) { seen.push_back(closed ? "refused closed" : "refused"); }
    void silent(TCPRelaySocket*, const std::string& id, unsigned int) { seen.push_back("silent " + id.substr(0, 1)); }
    void userPacket(const std::string&, const RelayUserDatenPaket_OLD* header, const char* data, unsigned int length) {
        if (header->getPacketType() != PaketString) return;
        StringDatenPaketKiv packet;
        if (packet.read(data, static_cast<int>(length)) > 0) chat.push_back(packet.text);
    }
    bool has(const std::string& event) const { return std::find(seen.begin(), seen.end(), event) != seen.end(); }
};

const RelayGameInfo kGame(L"QDK", 1, 5, 0, 0);

struct SocketTest : RelayFixture, ::testing::Test {
    std::vector<TCPRelaySocket*> sockets;
    bool pump(const std::function<bool()>& done, int limitMs = 3000) {
        return runUntil(done, [&] { for (TCPRelaySocket* s : sockets) s->update(); }, limitMs);
    }
    void settle() { pump([] { return false; }, 300); }
    void online(TCPRelaySocket& socket) {
        sockets.push_back(&socket);
        socket.connect("127.0.0.1", port());
        ASSERT_TRUE(pump([&] { return socket.isAuthenticated(); }));
    }
    void askToJoin(TCPRelayClientSocket& client, const std::string& hostId, const RelayGameInfo* info = nullptr) {
        RelayConnectionDatenPaket_OLD join(client.getPeerId(), hostId, client.getName(), VerbindungJoinRequest);
        client.send(&join, false, false);
        (void)info;
    }
    void sendAs(TCPRelaySocket& from, const std::string& to, int32_t type) {
        RelayConnectionDatenPaket_OLD packet(from.getPeerId(), to, from.getName(), type);
        from.send(&packet, false, false);
    }
};

} // namespace

TEST_F(SocketTest, JoiningAHost) {
    TCPRelayServerSocket host(peerId('1'), "Tisch", &kGame);
    TCPRelayClientSocket anna(peerId('2'), "Anna", &kGame), bert(peerId('3'), "Bert", &kGame), cleo(peerId('4'), "Cleo", &kGame);
    Events hostEvents, annaEvents, bertEvents, cleoEvents;
    hostEvents.watchHost(host);
    annaEvents.watchClient(anna);
    bertEvents.watchClient(bert);
    cleoEvents.watchClient(cleo);
    host.setMaxClients(2);
    host.setAutoAccept(false);
    online(host);

    // queued before the authentication, delivered after it in order
    askToJoin(anna, host.getPeerId());
    for (const wchar_t* line : {L"eins", L"zwei", L"drei"}) {
        StringDatenPaketKiv chat(anna.getPeerId(), host.getPeerId(), line);
        anna.send(&chat, false, false);
    }
    EXPECT_EQ(anna.queuedPackets(), 4u);
    online(anna);
    ASSERT_TRUE(pump([&] { return hostEvents.chat.size() == 3; }));
    EXPECT_EQ(hostEvents.chat, (std::vector<std::wstring>{L"eins", L"zwei", L"drei"}));
    EXPECT_TRUE(hostEvents.has("request 2 Anna"));
    host.answerJoinRequest(anna.getPeerId(), true);
    ASSERT_TRUE(pump([&] { return annaEvents.has("accepted by 1"); }));
    EXPECT_TRUE(anna.isJoined());
    EXPECT_TRUE(hostEvents.has("joined 2 1"));

    // the host player says no
    online(bert);
    askToJoin(bert, host.getPeerId());
    ASSERT_TRUE(pump([&] { return hostEvents.has("request 3 Bert"); }));
    host.answerJoinRequest(bert.getPeerId(), false);
    ASSERT_TRUE(pump([&] { return bertEvents.has("refused"); }));
    EXPECT_FALSE(bert.isJoined());

    // the second place fills the table; the next request is refused unasked
    online(cleo);
    askToJoin(cleo, host.getPeerId());
    ASSERT_TRUE(pump([&] { return hostEvents.has("request 4 Cleo"); }));
    host.answerJoinRequest(cleo.getPeerId(), true);
    host.answerJoinRequest(cleo.getPeerId(), true); // already a client: nothing
    ASSERT_TRUE(pump([&] { return cleoEvents.has("accepted by 1"); }));
    EXPECT_TRUE(hostEvents.has("full"));
    EXPECT_EQ(std::count(hostEvents.seen.begin(), hostEvents.seen.end(), "joined 4 2"), 1);
    askToJoin(bert, host.getPeerId());
    ASSERT_TRUE(pump([&] { return std::count(bertEvents.seen.begin(), bertEvents.seen.end(), "refused") == 2; }));
    // an accept past the maximum refuses
    host.answerJoinRequest(bert.getPeerId(), true);
    ASSERT_TRUE(pump([&] { return std::count(bertEvents.seen.begin(), bertEvents.seen.end(), "refused") == 3; }));
    EXPECT_EQ(host.clientCount(), 2);

    // a locked table refuses as well
    host.removeClient(cleo.getPeerId(), false);
    ASSERT_TRUE(pump([&] { return cleoEvents.has("gone"); }));
    host.setOpen(false);
    askToJoin(bert, host.getPeerId());
    ASSERT_TRUE(pump([&] { return bertEvents.has("refused closed"); }));
    EXPECT_EQ(host.clientCount(), 1);
}

TEST_F(SocketTest, LeavingKickingAndStrangers) {
    TCPRelayServerSocket host(peerId('1'), "Tisch", &kGame);
    TCPRelayClientSocket anna(peerId('2'), "Anna", &kGame), bert(peerId('3'), "Bert", &kGame), mallory(peerId('6'), "Mallory", &kGame);
    Events hostEvents, annaEvents, bertEvents;
    hostEvents.watchHost(host);
    annaEvents.watchClient(anna);
    bertEvents.watchClient(bert);
    online(host);
    online(anna);
    online(bert);
    online(mallory);
    askToJoin(anna, host.getPeerId());
    ASSERT_TRUE(pump([&] { return anna.isJoined(); }));

    // a third peer's kick, close or accept changes nothing
    sendAs(mallory, anna.getPeerId(), VerbindungKick);
    sendAs(mallory, anna.getPeerId(), VerbindungLeave);
    sendAs(mallory, bert.getPeerId(), VerbindungAccepted);
    // a chat line behind them shows they have all been handled
    annaEvents.chat.clear();
    bertEvents.chat.clear();
    StringDatenPaketKiv toAnna(mallory.getPeerId(), anna.getPeerId(), L"hallo"), toBert(mallory.getPeerId(), bert.getPeerId(), L"hallo");
    mallory.send(&toAnna, false, false);
    mallory.send(&toBert, false, false);
    ASSERT_TRUE(pump([&] { return annaEvents.chat.size() == 1 && bertEvents.chat.size() == 1; }));
    EXPECT_TRUE(anna.isJoined());
    EXPECT_FALSE(bert.isJoined());
    EXPECT_TRUE(annaEvents.seen == std::vector<std::string>{"accepted by 1"});
    EXPECT_TRUE(bertEvents.seen.empty());

    // a kick from the host
    host.removeClient(anna.getPeerId(), true);
    ASSERT_TRUE(pump([&] { return annaEvents.has("gone kicked"); }));
    EXPECT_TRUE(hostEvents.has("left 2 0"));
    EXPECT_FALSE(anna.isJoined());

    // leaving before any answer tells the host that was asked
    host.setAutoAccept(false);
    askToJoin(bert, host.getPeerId());
    ASSERT_TRUE(pump([&] { return hostEvents.has("request 3 Bert"); }));
    bert.leave(false);
    ASSERT_TRUE(pump([&] { return hostEvents.has("left 3 0 goodbye") && bertEvents.has("gone left"); }));
    EXPECT_TRUE(bert.isUsable()); // without shutting down the connection stays

    // a joined client leaves with shutting down
    host.setAutoAccept(true);
    askToJoin(anna, host.getPeerId());
    ASSERT_TRUE(pump([&] { return anna.isJoined(); }));
    anna.leave(true);
    ASSERT_TRUE(pump([&] { return hostEvents.has("left 2 0 goodbye") && !anna.isUsable(); }));
    EXPECT_TRUE(annaEvents.has("gone left"));

    // the host closes: every client hears of it, then the host
    askToJoin(bert, host.getPeerId());
    ASSERT_TRUE(pump([&] { return bert.isJoined() || bertEvents.has("refused"); }));
    host.closeAll(false, true);
    ASSERT_TRUE(pump([&] { return hostEvents.has("host closed") && !host.isUsable(); }));
    ASSERT_TRUE(pump([&] { return std::count(bertEvents.seen.begin(), bertEvents.seen.end(), "gone") == 1; }));
}

// A peer's own goodbye and a connection that ended without a word (the
// relay tells the peer's contacts) are told apart, at the host and at a guest.
TEST_F(SocketTest, AGoodbyeAndALostConnectionAreToldApart) {
    auto host = std::make_unique<TCPRelayServerSocket>(peerId('1'), "Tisch", &kGame);
    auto anna = std::make_unique<TCPRelayClientSocket>(peerId('2'), "Anna", &kGame);
    auto bert = std::make_unique<TCPRelayClientSocket>(peerId('3'), "Bert", &kGame);
    Events hostEvents, annaEvents;
    hostEvents.watchHost(*host);
    annaEvents.watchClient(*anna);
    online(*host);
    online(*anna);
    online(*bert);
    askToJoin(*anna, host->getPeerId());
    askToJoin(*bert, host->getPeerId());
    ASSERT_TRUE(pump([&] { return anna->isJoined() && bert->isJoined(); }));

    // Bert's program ends without a word.
    std::erase(sockets, bert.get());
    bert.reset();
    ASSERT_TRUE(pump([&] { return hostEvents.has("left 3 1"); }));
    EXPECT_FALSE(hostEvents.has("left 3 1 goodbye"));
    // So does the host's: Anna hears the connection was lost, not that the table closed.
    std::erase(sockets, host.get());
    host.reset();
    ASSERT_TRUE(pump([&] { return annaEvents.has("gone lost"); }));
    EXPECT_FALSE(annaEvents.has("gone"));
}

TEST_F(SocketTest, PingSilenceAndClocks) {
    TCPRelayServerSocket host(peerId('1'), "Tisch", &kGame);
    TCPRelayClientSocket anna(peerId('2'), "Anna", &kGame);
    Events hostEvents, annaEvents;
    hostEvents.watchHost(host);
    annaEvents.watchClient(anna);
    online(host);
    online(anna);
    askToJoin(anna, host.getPeerId());
    ASSERT_TRUE(pump([&] { return anna.isJoined(); }));

    // time request and answer: half the round trip on the engine clock
    PerfTimer& timer = VelkorEngine::instance().getPerfTimer();
    timer.setRealTime(10.0);
    host.requestTime();
    ASSERT_TRUE(pump([&] { return host.queuedPackets() == 0 && !host.hasPendingWork(); }));
    timer.setRealTime(10.4);
    ASSERT_TRUE(pump([&] { return host.getLatency(anna.getPeerId()) > 0; }));
    EXPECT_NEAR(host.getLatency(anna.getPeerId()), 0.2, 1e-9);
    // clock sync: the client takes the host's time (its own latency estimate is 0)
    timer.setRealTime(100.0);
    host.sendClockSync();
    pump([&] { return host.queuedPackets() == 0; });
    timer.setRealTime(5.0);
    ASSERT_TRUE(pump([&] { return timer.getRealTime() == 100.0; }));

    // at 30 s the host pings and the client answers; then the client falls silent
    const size_t before = hostEvents.seen.size();
    clock.now += 30001;
    settle();
    EXPECT_EQ(hostEvents.seen.size(), before); // answered: not silent
    sockets = {&host};
    clock.now += 30001;
    settle();
    clock.now += 30001;
    ASSERT_TRUE(pump([&] { return hostEvents.has("silent 2"); }));
}

// A program of another version is never let in: an older one is told no
// in its own version, which it understands.
TEST_F(SocketTest, OtherVersionsAreRefused) {
    TCPRelayServerSocket host(peerId('1'), "Tisch", &kGame);
    const RelayGameInfo patch(L"QDK", 1, 5, 0, 9), older(L"QDK", 1, 4, 0, 0);
    TCPRelayClientSocket patched(peerId('2'), "Neu", &patch), old(peerId('3'), "Alt", &older);
    Events hostEvents, oldEvents;
    hostEvents.watchHost(host);
    oldEvents.watchClient(old);
    host.setAutoAccept(false);
    online(host);
    online(patched);
    online(old);
    askToJoin(patched, host.getPeerId());
    askToJoin(old, host.getPeerId());
    StringDatenPaketKiv behind(old.getPeerId(), host.getPeerId(), L"danach");
    old.send(&behind, false, false);
    ASSERT_TRUE(pump([&] { return hostEvents.has("request 2 Neu") && hostEvents.chat.size() == 1; }));
    EXPECT_FALSE(hostEvents.has("request 3 Alt"));
    ASSERT_TRUE(pump([&] { return oldEvents.has("refused"); }));
    EXPECT_FALSE(old.isJoined());
}

TEST_F(SocketTest, ImplausibleTimesAndMisplacedPackets) {
    TCPRelayServerSocket host(peerId('1'), "Tisch", &kGame);
    TCPRelayClientSocket anna(peerId('2'), "Anna", &kGame);
    Events hostEvents, annaEvents;
    hostEvents.watchHost(host);
    annaEvents.watchClient(anna);
    online(host);
    online(anna);
    // nothing to ask yet: a host without clients and a client without a host send nothing
    host.requestTime();
    anna.requestTime();
    anna.sendClockSync();
    EXPECT_EQ(anna.queuedPackets(), 0u);
    settle();
    EXPECT_FALSE(host.hasPendingWork());
    EXPECT_FALSE(anna.hasPendingWork());

    askToJoin(anna, host.getPeerId());
    ASSERT_TRUE(pump([&] { return anna.isJoined(); }));
    PerfTimer& timer = VelkorEngine::instance().getPerfTimer();
    timer.setRealTime(50.0);
    for (double bad : {std::nan(""), -1.0, 1e300, std::numeric_limits<double>::infinity()}) {
        RelayConnectionDatenPaket_OLD sync(anna.getPeerId(), host.getPeerId(), "Anna", VerbindungClockSync);
        sync.setSendTime(bad);
        anna.send(&sync, false, false);
        RelayConnectionDatenPaket_OLD answer(anna.getPeerId(), host.getPeerId(), "Anna", VerbindungTimeAnswer);
        answer.setSendTime(bad);
        anna.send(&answer, false, false);
    }
    // a kick sent to a host means nothing to it
    sendAs(anna, host.getPeerId(), VerbindungKick);
    // nor does its own table state, as a relay that does not know it hands it back
    RelayConnectionDatenPaket_OLD state(host.getPeerId(), host.getPeerId(), "Tisch", VerbindungTableState);
    state.setGameInfo(kGame);
    std::vector<char> stateBytes(RelayConnectionDatenPaket_OLD::kWireSize);
    state.write(stateBytes.data(), static_cast<int>(stateBytes.size()));
    const std::vector<std::string> before = hostEvents.seen;
    host.onRelayedData(host.getPeerId(), stateBytes.data(), static_cast<unsigned int>(stateBytes.size()));
    EXPECT_EQ(hostEvents.seen, before);
    EXPECT_EQ(host.queuedPackets(), 0u);
    StringDatenPaketKiv behind(anna.getPeerId(), host.getPeerId(), L"danach");
    anna.send(&behind, false, false);
    ASSERT_TRUE(pump([&] { return hostEvents.chat.size() == 1; }));
    EXPECT_EQ(timer.getRealTime(), 50.0);
    EXPECT_EQ(host.getLatency(anna.getPeerId()), 0.0);
    EXPECT_EQ(host.clientCount(), 1);
}

// A stranger's time requests cannot make a host fill its own link with
// answers (which would hold up its game traffic behind them): the host
// answers its own clients only.
TEST_F(SocketTest, AStrangerCannotMakeTheHostFloodItsOwnLink) {
    TCPRelayServerSocket host(peerId('1'), "Tisch", &kGame);
    TCPRelayClientSocket mallory(peerId('6'), "Mallory", &kGame);
    online(host);
    online(mallory);
    struct Answers : sigslot::has_slots {
        std::map<int32_t, int> byType;
        void onPacket(const std::string&, const RelayBaseDatenpaket_OLD* packet, const char*, unsigned int) {
            if (const auto* connection = dynamic_cast<const RelayConnectionDatenPaket_OLD*>(packet)) ++byType[connection->getType()];
        }
    } answers;
    mallory.onPacket.connect(&answers, &Answers::onPacket);
    for (int i = 0; i < 30; ++i) sendAs(mallory, host.getPeerId(), VerbindungTimeRequest);
    // a chat line behind them shows every request was handled
    StringDatenPaketKiv last(mallory.getPeerId(), host.getPeerId(), L"zuletzt");
    mallory.send(&last, false, false);
    Events hostEvents;
    hostEvents.watchPackets(host);
    ASSERT_TRUE(pump([&] { return !hostEvents.chat.empty(); }, 10000));
    settle();
    EXPECT_EQ(answers.byType[VerbindungTimeAnswer], 0);
}
