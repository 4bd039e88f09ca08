// The relay client against the relay server and against a hand-driven server.
#include "ClientIdentity.h"
#include "Logger.h"
#include "RelayKeyStore.h"
#include "TestFiles.h"
#include "UserFile.h"
#include "RelayTestSupport.h"
#include "TCPRelayClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace relaytest;
using Velkor::ServerInfo;
using Velkor::TCPRelayClient;

namespace {

// Records what a client's signals report.
struct Listener : sigslot::has_slots {
    // Sender and payload of each relayed message, in order of arrival, so tests can check order as
    // well as content.
    std::vector<std::pair<std::string, std::string>> data;
    std::vector<std::vector<ServerInfo>> lists;
    int authenticated = 0, closed = 0, refused = 0, dialUpTimeouts = 0, shutdownReady = 0;
    // Call it before connectToRelay, as signals raised before the slots are connected go
    // uncounted.
    void attach(TCPRelayClient& client) {
        client.onDataReceived.connect(this, &Listener::onData);
        client.onServerList.connect(this, &Listener::onList);
        client.onAuthenticated.connect(this, &Listener::onAuthenticated);
        client.onClosed.connect(this, &Listener::onClosed);
        client.onConnectionRefused.connect(this, &Listener::onRefused);
        client.onDialUpTimeout.connect(this, &Listener::onDialUp);
        client.onShutdownReady.connect(this, &Listener::onReady);
    }
    // Copies by size, so a payload with zero bytes stays whole and nothing points into the
    // client's buffer after the call.
    void onData(const std::string& sender, const char* bytes, unsigned int size) { data.emplace_back(sender, std::string(bytes, size)); }
    void onList(const std::vector<ServerInfo>& list) { lists.push_back(list); }
    void onAuthenticated() { ++authenticated; }
    void onClosed() { ++closed; }
    void onRefused() { ++refused; }
    void onDialUp() { ++dialUpTimeouts; }
    void onReady() { ++shutdownReady; }
};

// Builds a payload of 26 repeating characters beginning at first. With 'c' the last of them is 'c'
// + 25 = '|', so no run of '@', which ends a frame, can turn up in it.
std::string text(size_t size, char first = 'a') {
    std::string out(size, ' ');
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>(first + i % 26);
    return out;
}

struct ClientTest : RelayFixture, ::testing::Test {
    std::wstring logText;
    // The logger keeps a pointer to logText, a member of this fixture. The destructor takes it
    // back in its body, which runs before the members are destroyed.
    ClientTest() { Velkor::Logger::instance().setCapture(&logText); }
    ~ClientTest() override { Velkor::Logger::instance().setCapture(nullptr); }
    // Widens part byte by byte, so it suits plain ASCII text. It searches all that was captured
    // since logText was last cleared, not just the newest line.
    bool logged(const char* part) const { return logText.find(std::wstring(part, part + std::strlen(part))) != std::wstring::npos; }

    // Pumps the clients, and the hand-driven server if one is given, until done holds or limitMs
    // has passed. Leaving raw null while a client talks to a hand-driven server makes that server
    // fall silent. A done that returns false turns the call into a plain wait of limitMs, and the
    // result is then ignored.
    bool run(const std::function<bool()>& done, std::initializer_list<TCPRelayClient*> clients, RawPeer* raw = nullptr, int limitMs = 3000) {
        return runUntil(done, [&] {
            if (raw) {
                raw->acceptOne();
                raw->step();
            }
            for (TCPRelayClient* c : clients) c->update();
        }, limitMs);
    }
    // Leaves the client logged in at the fixture's own server. A failed ASSERT in here returns
    // from this helper, not from the test that called it.
    void authenticate(TCPRelayClient& client, Listener& listener) {
        listener.attach(client);
        ASSERT_TRUE(client.connectToRelay("127.0.0.1", port()));
        ASSERT_TRUE(run([&] { return client.isAuthenticated(); }, {&client}));
    }
};

} // namespace

TEST_F(ClientTest, AuthenticationBytes) {
    // sentName is the name as the wire must carry it: 15 characters, a longer name cut and a
    // shorter one filled with spaces. The role is 'S' for a host and 'C' for a guest.
    struct Case { std::string name; bool host; std::string sentName; char role; };
    const Case cases[] = {
        {"Annabelle-Sophie-M", false, "Annabelle-Sophi", 'C'},
        {"Ole", true, "Ole            ", 'S'},
    };
    for (const Case& c : cases) {
        RawPeer fakeServer;
        const int fakePort = fakeServer.listen();
        TCPRelayClient client(peerId('4'), c.name, c.host, 3);
        ASSERT_TRUE(client.connectToRelay("127.0.0.1", fakePort));
        const auto challenge = Velkor::relay::makeChallenge();
        // Nine letters and a zero byte make up the ten-byte command; the challenge follows as hex
        // text.
        const std::string challengeText = "challenge" + std::string(1, '\0') + Velkor::relay::toHex(challenge.data(), challenge.size());
        ASSERT_TRUE(fakeServer.transfer.enqueue(std::vector<uint8_t>(challengeText.begin(), challengeText.end())));
        // Queued after the challenge, so the client already holds what it has to sign when it is
        // asked to log in.
        ASSERT_TRUE(fakeServer.transfer.enqueue({'t', 'o', 'a', 'u', 't', 'h', 'e', 'n', 't', 0}));
        ASSERT_TRUE(run([&] { return !fakeServer.messages.empty(); }, {&client}, &fakeServer));
        // id, name and role as before; then the version, the public key and the
        // signature of the challenge, in hex: no secret on the wire; last the
        // relay the login is for, as dialled, which the signature covers
        const std::string sent(fakeServer.messages[0].begin(), fakeServer.messages[0].end());
        // 10 bytes of command, 100 of id, 15 of name, 1 of role and 4 of version: 130 in all. The
        // length is passed for the last part because the literal holds zero bytes, at which a
        // plain conversion would stop.
        const std::string expected = "authent   " + peerId('4') + c.sentName + c.role + std::string("\x03\0\0\0", 4);
        const std::string relayName = "127.0.0.1:" + std::to_string(fakePort);
        // The 32-byte key takes 64 hex digits and the 64-byte signature 128, so the relay name
        // begins at 130 + 64 + 128 = 322.
        ASSERT_EQ(sent.size(), expected.size() + 64 + 128 + relayName.size());
        EXPECT_EQ(sent.substr(0, expected.size()), expected);
        EXPECT_EQ(sent.substr(expected.size() + 64 + 128), relayName);
        Velkor::relay::PublicKey key{};
        uint8_t signature[64];
        ASSERT_TRUE(Velkor::relay::parseHex(sent.substr(expected.size(), 64), key.data(), key.size()));
        ASSERT_TRUE(Velkor::relay::parseHex(sent.substr(expected.size() + 64, 128), signature, sizeof signature));
        EXPECT_EQ(key, Velkor::installationRelayKey().publicKey);
        EXPECT_TRUE(Velkor::relay::checkLogin(key, challenge.data(), relayName, peerId('4'), c.role, signature));
        // The same signature must fail for another relay name. This proves that the name is
        // covered by the signature and not merely sent beside it.
        EXPECT_FALSE(Velkor::relay::checkLogin(key, challenge.data(), "127.0.0.2:" + std::to_string(fakePort), peerId('4'), c.role,
                                               signature));
        EXPECT_EQ(sent.find(Velkor::relay::toHex(Velkor::installationRelayKey().secret.data(), 32)), std::string::npos);
    }
}

// A hostile relay (or proxy) takes the program's login and shows it to the
// real relay with the real relay's challenge passed through: the login names
// the relay the program dialled, so the real relay refuses it. Dialled
// directly, or by a name the relay was given, the same program gets in.
TEST_F(ClientTest, ALoginSeenAtAnotherRelayIsRefused) {
    // hostile plays the server the program dials; forwarder is a separate connection to the real
    // relay. The program itself has no connection to the real one in this part.
    RawPeer hostile, forwarder;
    const int hostilePort = hostile.listen();
    TCPRelayClient client(peerId('4'), "Opfer", false, 3);
    Listener seen;
    seen.attach(client);
    ASSERT_TRUE(client.connectToRelay("127.0.0.1", hostilePort));
    ASSERT_TRUE(forwarder.connectTo(port()));
    // toauthent comes after the challenge, so once it is here both messages can be passed on.
    ASSERT_TRUE(runUntil([&] { return forwarder.hasMessage("toauthent"); }, [&] { forwarder.step(); }));
    // the real relay's challenge, handed to the program as the hostile relay's own
    for (const auto& m : forwarder.messages)
        if (Velkor::relay::startsWith(m.data(), m.size(), "challenge") || Velkor::relay::startsWith(m.data(), m.size(), "toauthent")) hostile.transfer.enqueue(m);
    ASSERT_TRUE(run([&] { return !hostile.messages.empty(); }, {&client}, &hostile));
    // The login goes on byte for byte, with its valid signature over the real relay's challenge.
    // The relay name in it is the one thing that does not fit.
    forwarder.transfer.enqueue(hostile.messages[0]);
    ASSERT_TRUE(runUntil([&] { return forwarder.closedByPeer; }, [&] { forwarder.step(); }));
    EXPECT_FALSE(forwarder.hasMessage("authentic"));
    ASSERT_TRUE(forwarder.hasMessage("refused"));
    // The refusal is the last message before the relay closes. Its text must name the relay the
    // login was made for, here the one with the hostile port.
    const auto& refusal = forwarder.messages.back();
    EXPECT_NE(std::string(refusal.begin(), refusal.end()).find("127.0.0.1:" + std::to_string(hostilePort)), std::string::npos);
    EXPECT_EQ(server->authenticatedCount(), 0u);

    // The same id, name and key get in when the real relay is dialled, so the refusal above hung
    // on the relay name alone.
    TCPRelayClient direct(peerId('4'), "Opfer", false, 3);
    Listener directSeen;
    authenticate(direct, directSeen);
    EXPECT_EQ(server->authenticatedCount(), 1u);

    // behind a forwarded port the relay goes by the name it was given
    restartWith([](Velkor::relay::RelayServerOptions& options) { options.relayNames = {"192.0.2.7:80"}; });
    for (const char* name : {"192.0.2.7:80", "192.0.2.8:80"}) {
        RawPeer peer;
        ASSERT_TRUE(peer.connectTo(port()));
        // Set before login() is called, since the login is built for this name. The socket goes to
        // the same server in both rounds.
        peer.relayName = name;
        ASSERT_TRUE(runUntil([&] { return peer.hasMessage("toauthent"); }, [&] { peer.step(); }));
        peer.transfer.enqueue(peer.login(peerId('5'), "Weiter", 'C'));
        // Either outcome ends the wait, so the refused round does not have to run into the time
        // limit.
        ASSERT_TRUE(runUntil([&] { return peer.hasMessage("authentic") || peer.closedByPeer; }, [&] { peer.step(); }));
        EXPECT_EQ(peer.hasMessage("authentic"), std::string(name) == "192.0.2.7:80") << name;
    }
}

TEST_F(ClientTest, ListAndRelayThroughTheServer) {
    TCPRelayClient host(peerId('1'), "Tisch, Ole", true, 3), guest(peerId('2'), "Gast", false, 3);
    Listener hostSeen, guestSeen;
    authenticate(host, hostSeen);
    authenticate(guest, guestSeen);
    guest.requestServerList();
    ASSERT_TRUE(run([&] { return !guestSeen.lists.empty(); }, {&host, &guest}));
    // The guest is not listed, as it is no host. The comma is gone from the host's name because a
    // comma separates id and name in the list text.
    EXPECT_EQ(guestSeen.lists[0], (std::vector<ServerInfo>{{peerId('1'), "Tisch Ole"}}));

    // one segment, two segments, the largest relay
    const std::vector<std::string> payloads = {text(904), text(905, 'b'), text(TCPRelayClient::kMaxRelayData, 'c')};
    // The payloads begin with 'a', 'b' and 'c', so a swapped order would show. Command and id put
    // 110 bytes before the data: 904 bytes make a message of 1014 and 905 one of 1015, the two
    // sides of the segment limit.
    for (const auto& payload : payloads) ASSERT_TRUE(guest.relayToPeer(peerId('1'), payload.data(), static_cast<unsigned>(payload.size())));
    ASSERT_TRUE(host.relayToPeer(peerId('2'), "answer", 6));
    // The largest payload needs many rounds, hence a longer limit than the usual three seconds.
    ASSERT_TRUE(run([&] { return hostSeen.data.size() == 3 && guestSeen.data.size() == 1; }, {&host, &guest}, nullptr, 10000));
    for (size_t i = 0; i < payloads.size(); ++i) {
        EXPECT_EQ(hostSeen.data[i].first, peerId('2'));
        EXPECT_EQ(hostSeen.data[i].second, payloads[i]);
    }
    EXPECT_EQ(guestSeen.data[0], std::make_pair(peerId('1'), std::string("answer")));
}

TEST_F(ClientTest, TheProbeAndTheGameSocketOfOneProgramShareItsId) {
    // probe and game are two connections with one id. Data for that id must reach the one that
    // logged in last, so the order of the authenticate calls below matters.
    TCPRelayClient probe(peerId('1'), "Ole", true, 3), game(peerId('1'), "Ole", true, 3), guest(peerId('2'), "Gast", false, 3);
    Listener probeSeen, gameSeen, guestSeen;
    authenticate(probe, probeSeen);
    authenticate(game, gameSeen); // proves the id with the same key
    authenticate(guest, guestSeen);
    ASSERT_TRUE(guest.relayToPeer(peerId('1'), "move", 4));
    ASSERT_TRUE(run([&] { return gameSeen.data.size() == 1; }, {&probe, &game, &guest}));
    EXPECT_TRUE(probeSeen.data.empty());
}

TEST_F(ClientTest, DebugLevelPrintsTheBytes) {
    // Level 5 in place of the 3 used by the other tests makes the client log the bytes themselves.
    TCPRelayClient client(peerId('1'), "Ole", false, 5);
    Listener seen;
    authenticate(client, seen);
    EXPECT_TRUE(logged("(98 101 103 105 110 0 0 0 0 0 ")); // the first "begin" as it arrived
    // The numbers are ASCII codes: "segm" filled with zeros to ten bytes, then "toauthent" with
    // its zero byte, then ten times 64, the '@' that closes a frame.
    EXPECT_TRUE(logged("115 101 103 109 0 0 0 0 0 0 116 111 97 117 116 104 101 110 116 0 64 64 64 64 64 64 64 64 64 64 ")); // its segment
}

TEST_F(ClientTest, RelayLimits) {
    TCPRelayClient client(peerId('1'), "Ole", false, 3);
    Listener seen;
    // Data handed over before the connection stands is turned down, not kept for later.
    EXPECT_FALSE(client.relayToPeer(peerId('2'), "x", 1)); // not connected yet
    authenticate(client, seen);
    const std::string largest = text(TCPRelayClient::kMaxRelayData);
    struct Case { const char* what; std::string target; size_t size; bool queued; };
    const Case cases[] = {
        {"largest", peerId('2'), largest.size(), true},
        {"one byte more", peerId('2'), largest.size() + 1, false},
        {"99-character id", std::string(99, '2'), 5, false},
        {"no data", peerId('2'), 0, false},
    };
    // One byte longer than the limit, so that the "one byte more" case still reads from memory the
    // test owns.
    std::string buffer = largest + "x";
    for (const Case& c : cases)
        EXPECT_EQ(client.relayToPeer(c.target, buffer.data(), static_cast<unsigned>(c.size)), c.queued) << c.what;
    // Ten '@' in a row mark the end of a frame. Data containing them would cut its own frame
    // short, so the client must refuse it at any size.
    const std::string framing = "ten@@@@@@@@@@in a row";
    EXPECT_FALSE(client.relayToPeer(peerId('2'), framing.data(), static_cast<unsigned>(framing.size())));
}

TEST_F(ClientTest, UnusableWithAWrongIdLength) {
    // One character below and one above the 100 that an id must have.
    for (size_t length : {size_t(99), size_t(101)}) {
        TCPRelayClient client(std::string(length, '1'), "Ole", false, 3);
        EXPECT_FALSE(client.connectToRelay("127.0.0.1", port()));
        // Updating an unusable client must do no harm; it has no socket to work on.
        client.update();
        EXPECT_FALSE(client.isUsable());
    }
    EXPECT_TRUE(logged("Wrong peerid length. This relay client wont be usable."));
    // Each of its lines ends its line: the next one starts on a line of its own.
    EXPECT_TRUE(logged("wont be usable.\n[TCPRelayClient]  Info: Client shuts down.\nERROR [TCPRelayClient]"));
}

TEST_F(ClientTest, RefusedConnectionIsReported) {
    RawPeer closedPort;
    // Listening for a moment yields a free port number. Once the listener is closed nobody answers
    // there, and a dial is refused.
    const int unused = closedPort.listen();
    ::close(closedPort.listenFd);
    // The descriptor number is closed and may be handed out again by the system, so it must not
    // stay in closedPort.
    closedPort.listenFd = -1;
    TCPRelayClient client(peerId('1'), "Ole", false, 3);
    Listener seen;
    seen.attach(client);
    // Dialling does not block: the call succeeds, and the refusal is reported by a later update,
    // through both the refused and the closed signal.
    ASSERT_TRUE(client.connectToRelay("127.0.0.1", unused));
    EXPECT_TRUE(run([&] { return seen.refused == 1 && seen.closed == 1; }, {&client}));
    EXPECT_FALSE(client.isUsable());
}

TEST_F(ClientTest, DialUpTimesOutAfterSixtySeconds) {
    // A listener whose accept queue is full drops further connection attempts,
    // so the dial stays pending.
    RawPeer stuck;
    const int stuckPort = stuck.listen();
    ::listen(stuck.listenFd, 0);
    // These connections fill the accept queue. They are non-blocking, so the ones that stay
    // pending do not hold up the test, and their results do not matter.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(stuckPort));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    // Real time, not the test clock: the kernel needs a moment to finish the handshakes that fill
    // the queue.
    usleep(100 * 1000);
    TCPRelayClient client(peerId('1'), "Ole", false, 3);
    Listener seen;
    seen.attach(client);
    ASSERT_TRUE(client.connectToRelay("127.0.0.1", stuckPort));
    usleep(50 * 1000);
    client.update();
    // Whether the dial hangs is up to the kernel. If it did not, there is no timeout to test and
    // the test is skipped.
    const bool pending = !client.isConnected() && client.isUsable();
    if (pending) {
        // 59000 ms is within the sixty seconds; 1001 more make 60001, just past them. The test
        // clock is moved by hand, so nobody waits a minute.
        clock.now += 59000;
        client.update();
        EXPECT_EQ(seen.dialUpTimeouts, 0);
        clock.now += 1001;
        client.update();
        EXPECT_EQ(seen.dialUpTimeouts, 1);
        EXPECT_FALSE(client.isUsable());
        EXPECT_TRUE(logged("Cannot connect to server. Connection dial up timeout."));
    }
    // Comes before GTEST_SKIP, which returns from the test and would leave the descriptors open.
    for (int fd : fillers) ::close(fd);
    if (!pending) GTEST_SKIP() << "the kernel took the connection at once";
}

TEST_F(ClientTest, DelayedShutdown) {
    TCPRelayClient client(peerId('1'), "Ole", false, 3), partner(peerId('2'), "Partner", false, 3);
    Listener seen, partnerSeen;
    authenticate(client, seen);
    authenticate(partner, partnerSeen);
    // Lets the login exchange finish, so that the shutdown below really starts with an empty
    // queue.
    run([&] { return !client.hasPendingWork(); }, {&client, &partner});
    // an empty queue: ready at the next update, closed at the one after
    client.requestShutdown(true, 2.0);
    client.update();
    EXPECT_EQ(seen.shutdownReady, 1);
    EXPECT_TRUE(client.isUsable());
    client.update();
    EXPECT_FALSE(client.isUsable());
    EXPECT_TRUE(logged("Safe shutdown."));

    // a message that is never answered keeps it waiting up to the delay
    RawPeer silentServer;
    const int silentPort = silentServer.listen();
    // The client that has just shut down is dialled again, so its shutdown state must not carry
    // over to the new connection.
    ASSERT_TRUE(client.connectToRelay("127.0.0.1", silentPort));
    // The client counts as authenticated on this message alone; no challenge and no login are
    // needed to get it there.
    ASSERT_TRUE(silentServer.transfer.enqueue({'a', 'u', 't', 'h', 'e', 'n', 't', 'i', 'c', 0}));
    ASSERT_TRUE(run([&] { return client.isAuthenticated(); }, {&client}, &silentServer));
    ASSERT_TRUE(client.relayToPeer(peerId('2'), "late", 4));
    run([&] { return false; }, {&client}, nullptr, 50); // sent whole, never answered
    client.requestShutdown(true, 2.0);
    // The delay of 2.0 seconds is 2000 ms: 1999 is still inside it, and 2 more make 2001. The
    // counter stands at 1 from the first half, so the second signal makes it 2.
    clock.now += 1999;
    client.update();
    EXPECT_EQ(seen.shutdownReady, 1);
    clock.now += 2;
    client.update();
    EXPECT_EQ(seen.shutdownReady, 2);
    client.update();
    EXPECT_FALSE(client.isUsable());
}

TEST_F(ClientTest, GoodbyeWaitFollowsTheOwnDataNotTheClock) {
    TCPRelayClient client(peerId('1'), "Ole", false, 3), partner(peerId('2'), "Partner", false, 3);
    Listener seen, partnerSeen;
    authenticate(client, seen);
    authenticate(partner, partnerSeen);
    run([&] { return !client.hasPendingWork(); }, {&client, &partner});

    // A pass seconds long right after the goodbye was queued: it still goes
    // out and is acknowledged before the wait ends.
    ASSERT_TRUE(client.relayToPeer(peerId('2'), "bye", 3));
    client.requestShutdown(true, 2.0);
    // Far beyond the two seconds asked for. The message has not gone out yet, so the elapsed time
    // alone must not end the wait.
    clock.now += 5000;
    client.update();
    EXPECT_EQ(seen.shutdownReady, 0);
    ASSERT_TRUE(run([&] { return seen.shutdownReady == 1; }, {&client, &partner}));
    EXPECT_FALSE(client.hasOutgoingWork());
    // Only the partner is updated here: the client has its acknowledgement, and the message now
    // has to come from the relay.
    ASSERT_TRUE(run([&] { return !partnerSeen.data.empty(); }, {&partner}));
    EXPECT_EQ(partnerSeen.data[0], std::make_pair(peerId('1'), std::string("bye")));

    // Data that keeps moving holds the wait open up to the overall limit only.
    TCPRelayClient talker(peerId('3'), "Viel", false, 3);
    Listener talkerSeen;
    authenticate(talker, talkerSeen);
    // Enough messages that, at the slow pace below, some are still queued when the overall limit
    // is reached.
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(talker.relayToPeer(peerId('2'), "more", 4));
    talker.waitForPendingWork(2.0);
    uint64_t waited = 0;
    // Stops at twice the limit, so a wait that does not end fails the checks below instead of
    // hanging the test.
    while (talkerSeen.shutdownReady == 0 && waited <= 2 * TCPRelayClient::kGoodbyeLimitMs) {
        // A slow machine: two updates a quarter second, each moving a frame.
        for (int i = 0; i < 2; ++i) {
            // Driven by hand and not through run, so that the number of updates for each step of
            // the clock is fixed.
            server->update(0);
            talker.update();
            partner.update();
        }
        clock.now += 250;
        waited += 250;
    }
    EXPECT_EQ(talkerSeen.shutdownReady, 1);
    // waited grows in steps of 250, so the moment of the signal is known only to a step. The range
    // allows for that on both sides of the limit.
    EXPECT_GT(waited, TCPRelayClient::kGoodbyeLimitMs - 250);
    EXPECT_LE(waited, TCPRelayClient::kGoodbyeLimitMs + 500);
    EXPECT_TRUE(talker.hasOutgoingWork());
    EXPECT_TRUE(logged("Closing with data still unsent"));
}

TEST_F(ClientTest, DamagedAndOddlyCutStreams) {
    RawPeer fakeServer;
    const int fakePort = fakeServer.listen();
    TCPRelayClient client(peerId('1'), "Ole", false, 3);
    Listener seen;
    seen.attach(client);
    ASSERT_TRUE(client.connectToRelay("127.0.0.1", fakePort));
    ASSERT_TRUE(run([&] { return fakeServer.acceptOne() && client.isConnected(); }, {&client}, &fakeServer));

    // A frame is the command filled with zeros to ten bytes, then the body, then ten '@'.
    auto frame = [](const std::string& command, const std::string& body = {}) {
        std::string f = command;
        f.resize(10, '\0');
        return f + body + std::string(10, '@');
    };
    // A whole transfer: begin with the checksum and the length, the message in one segment, and
    // end. The bit is flipped after the checksum is taken, so the two no longer match. With flipAt
    // 3, "toauthent" goes out as "toatthent" under the checksum of the intact text.
    auto transfer = [&](const std::string& message, int flipAt = -1) {
        std::string begin(8, '\0');
        Velkor::relay::putU32(reinterpret_cast<uint8_t*>(begin.data()), Velkor::relay::crc32(reinterpret_cast<const uint8_t*>(message.data()), message.size()));
        Velkor::relay::putU32(reinterpret_cast<uint8_t*>(begin.data()) + 4, static_cast<uint32_t>(message.size()));
        std::string body = message;
        if (flipAt >= 0) body[static_cast<size_t>(flipAt)] ^= 1;
        return frame("begin", begin) + frame("segm", body) + frame("end");
    };
    // Sends the bytes in pieces and updates the client after each one. A piece of 1 makes it meet
    // every possible cut inside commands, lengths and end marks; 4096 hands it several frames at
    // once.
    auto sendBytes = [&](const std::string& bytes, size_t piece) {
        for (size_t at = 0; at < bytes.size(); at += piece) {
            fakeServer.sendRaw(reinterpret_cast<const uint8_t*>(bytes.data()) + at, std::min(piece, bytes.size() - at));
            client.update();
        }
    };
    // a flipped byte is refused, the whole transfer coalesced with its resend
    sendBytes(transfer(std::string("toauthent") + '\0', 3) + transfer(std::string("toauthent") + '\0'), 4096);
    // Two answers are due: one for the damaged transfer and one for the good one that follows it
    // in the same bytes.
    ASSERT_TRUE(run([&] { return fakeServer.results.size() >= 2; }, {&client}, &fakeServer));
    EXPECT_TRUE(logged("Crc check failed."));
    // the authentication request answered, byte by byte this time
    sendBytes(transfer(std::string("authentic") + '\0'), 1);
    ASSERT_TRUE(run([&] { return client.isAuthenticated() && !fakeServer.messages.empty(); }, {&client}, &fakeServer));

    // out-of-place input: logged, nothing else happens
    struct Case { std::string bytes; const char* logged; };
    // A null text means that no particular log line is expected.
    const Case cases[] = {
        {frame("begin", std::string(8, '\0')), nullptr},
        {frame("acksucc   "), "unknown short command (acksucc"},
        {transfer("relay     " + peerId('2')), "unknown long command"},
        {transfer(std::string("toauthent") + '\0'), "unknown long command"},
    };
    for (const Case& c : cases) {
        // The last two cases expect the same text. Without clearing, the fourth would pass on the
        // line the third left behind.
        logText.clear();
        sendBytes(c.bytes, 4096);
        run([&] { return false; }, {&client}, &fakeServer, 50);
        if (c.logged) EXPECT_TRUE(logged(c.logged)) << c.logged;
        EXPECT_TRUE(seen.data.empty());
        EXPECT_TRUE(client.isAuthenticated());
    }
    // the server refuses one message 51 times: the client gives up
    run([&] { return !client.hasPendingWork(); }, {&client}, &fakeServer, 1000);
    // The queue was emptied above, so the end frames counted from here on belong to this message
    // and its repeats.
    ASSERT_TRUE(client.relayToPeer(peerId('2'), "never", 5));
    const std::string endFrame = frame("end");
    std::string received;
    size_t endsSeen = 0;
    // Each round waits for the message to come in whole once more and then refuses it. Refusals 1
    // to 50 lead to another sending; the 51st closes the client.
    for (int refusal = 1; refusal <= 51 && client.isUsable(); ++refusal) {
        ASSERT_TRUE(run([&] {
            char buffer[4096];
            // Reads the socket directly and leaves fakeServer out of run, so that the hand-written
            // ackfail is the one answer the client gets.
            for (ssize_t n; (n = ::recv(fakeServer.fd, buffer, sizeof buffer, 0)) > 0;) received.append(buffer, static_cast<size_t>(n));
            size_t count = 0;
            // Counts again from the start each time, because an end frame may arrive split over
            // two reads.
            for (size_t at = received.find(endFrame); at != std::string::npos; at = received.find(endFrame, at + 1)) ++count;
            return count > endsSeen;
        }, {&client}, nullptr, 2000)) << refusal;
        ++endsSeen;
        sendBytes(frame("ackfail   "), 64);
        EXPECT_EQ(client.isUsable(), refusal < 51) << refusal;
    }
    EXPECT_FALSE(client.isUsable());
    EXPECT_EQ(seen.closed, 1);
}

TEST(RelayServerList, Parsing) {
    const std::string a(100, '1'), b(100, '2');
    struct Case { std::string text; std::vector<ServerInfo> entries; };
    // A record needs a comma to count, fields after the second are dropped, and empty records are
    // passed over. ",;;,," splits into ",", an empty record and ",,", which gives two entries with
    // empty id and name. In the last case the line feed, 0x1b, 0x07 and 0x9b go, while the
    // printable "[2J" stays.
    const Case cases[] = {
        {"", {}},
        {"lonely;single;", {}},
        {a + ",Ole,extra;" + b + ";", {{a, "Ole"}}},
        {a + ",Ole;" + b + ",Anna;", {{a, "Ole"}, {b, "Anna"}}},
        {a + ",Ole;" + b + ",Anna", {{a, "Ole"}, {b, "Anna"}}}, // the last record needs no ";"
        {",;;,,", {{"", ""}, {"", ""}}},
        // a relay that let control bytes through: none reaches the screen
        {a + ",Ti\nsch\x1b[2J\x07\x9b;", {{a, "Tisch[2J"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(TCPRelayClient::parseServerList(c.text), c.entries) << c.text;
}

TEST_F(ClientTest, AMessageUnansweredForSixtySecondsCloses) {
    RawPeer silentServer;
    const int silentPort = silentServer.listen();
    TCPRelayClient client(peerId('1'), "Ole", false, 3);
    Listener seen;
    seen.attach(client);
    ASSERT_TRUE(client.connectToRelay("127.0.0.1", silentPort));
    ASSERT_TRUE(silentServer.transfer.enqueue({'a', 'u', 't', 'h', 'e', 'n', 't', 'i', 'c', 0}));
    ASSERT_TRUE(run([&] { return client.isAuthenticated(); }, {&client}, &silentServer));
    ASSERT_TRUE(client.relayToPeer(peerId('2'), "unanswered", 10));
    // The server is not stepped, so the message leaves the client but no acknowledgement comes
    // back.
    run([&] { return false; }, {&client}, nullptr, 50);
    // Exactly 60000 ms is still allowed; at 60002 the client closes.
    clock.now += 60000;
    client.update();
    EXPECT_TRUE(client.isUsable());
    clock.now += 2;
    client.update();
    EXPECT_FALSE(client.isUsable());
    EXPECT_EQ(seen.closed, 1);
}

// A peer that floods a host delays the host's other messages by a few
// updates at most: the client takes in one update all that has come, and the
// relay sends many messages in one transfer.
TEST_F(ClientTest, AFloodIsTakenInAFewUpdates) {
    TCPRelayClient host(peerId('1'), "Tisch", true, 3), guest(peerId('2'), "Gast", false, 3);
    Listener hostSeen, guestSeen;
    authenticate(host, hostSeen);
    authenticate(guest, guestSeen);
    RawPeer flooder;
    ASSERT_TRUE(flooder.connectTo(port()));
    ASSERT_TRUE(runUntil([&] { return flooder.hasMessage("toauthent"); }, [&] { flooder.step(); }));
    flooder.transfer.enqueue(flooder.login(peerId('6'), "Flut", 'C'));
    ASSERT_TRUE(runUntil([&] { return flooder.hasMessage("authentic"); }, [&] { flooder.step(); }));
    constexpr size_t kFlood = 400;
    // 10 bytes of command, 100 of target id and 200 of filler: a relay message of 310 bytes,
    // addressed to the host.
    std::vector<uint8_t> flood(110, 'f');
    std::memcpy(flood.data(), "relay     ", 10);
    std::memcpy(flood.data() + 10, peerId('1').data(), 100);
    flood.resize(110 + 200, 'f');
    for (size_t i = 0; i < kFlood; ++i) flooder.transfer.enqueue(flood);
    ASSERT_TRUE(guest.relayToPeer(peerId('1'), "zug", 3));
    int hostUpdates = 0;
    // Real time, as a guard against a hang; the test clock does not move in this loop.
    const auto start = std::chrono::steady_clock::now();
    while (hostSeen.data.size() < kFlood + 1 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        // Twenty rounds for the others to one update of the host, so that messages pile up at it.
        for (int i = 0; i < 20; ++i) {
            flooder.step();
            guest.update();
            server->update(0);
        }
        host.update();
        ++hostUpdates;
    }
    ASSERT_EQ(hostSeen.data.size(), kFlood + 1);
    // 401 messages taken one at a time would need 401 updates.
    EXPECT_LE(hostUpdates, 60) << "the host took the flood message by message";
    // The guest's single message must come through the flood, neither lost nor doubled.
    EXPECT_EQ(std::count_if(hostSeen.data.begin(), hostSeen.data.end(), [](const auto& d) { return d.first == peerId('2'); }), 1);
}

// A key file that holds nothing, or cannot be read, proves nothing: the
// program takes a new key and with it a new id, which the relay lets in
// while it still holds the old id for the lost key; the user is told.
TEST_F(ClientTest, AnEmptyOrUnreadableKeyGoesWithANewIdTheRelayTakes) {
    namespace fs = std::filesystem;
    // The key belongs to the whole process and loading an identity replaces it. It is put back at
    // the end, so that later tests log in with the key they expect.
    const Velkor::relay::RelayKey before = Velkor::installationRelayKey();
    const fs::path folder = TovTest::makeTempDir("romme_key_relay");
    // Logs in with the given id and whichever key was loaded last. A closed connection also ends
    // the wait, so a refusal is reported without running into the time limit.
    auto login = [&](const std::string& id) {
        TCPRelayClient client(id, "Ole", false, 3);
        Listener seen;
        seen.attach(client);
        if (!client.connectToRelay("127.0.0.1", port())) return false;
        return run([&] { return client.isAuthenticated() || seen.closed > 0; }, {&client}) && client.isAuthenticated();
    };
    std::string id = Velkor::loadOrCreateRelayIdentity(folder);
    ASSERT_TRUE(login(id));
    struct Case {
        const char* what;
        std::function<void()> damage;
        Velkor::UserFileState told;
    };
    // The folder case has to be last: relay.key stays a folder after it, and the other two could
    // not open a file of that name.
    const Case cases[] = {
        {"empty", [&] { std::ofstream(folder / "relay.key", std::ios::trunc); }, Velkor::UserFileState::Damaged},
        {"a line end only", [&] { std::ofstream(folder / "relay.key", std::ios::trunc) << "\n"; }, Velkor::UserFileState::Damaged},
        {"a folder in its place", [&] {
             // The file has to go first, as a directory cannot be created over it.
             fs::remove(folder / "relay.key");
             fs::create_directory(folder / "relay.key");
         }, Velkor::UserFileState::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what an earlier round set aside, so that the check below speaks for this round.
        fs::remove(folder / "relay.key.broken");
        c.damage();
        Velkor::userFileNotices().clear();
        const std::string renewed = Velkor::loadOrCreateRelayIdentity(folder);
        EXPECT_TRUE(Velkor::isClientId(renewed));
        EXPECT_NE(renewed, id);
        EXPECT_TRUE(login(renewed));
        // The old id stays its old key's.
        EXPECT_FALSE(login(id));
        // An ASSERT, because the next lines read entry 0.
        ASSERT_EQ(Velkor::userFileNotices().size(), 1u);
        EXPECT_EQ(Velkor::userFileNotices()[0].path, (folder / "relay.key").string());
        EXPECT_EQ(Velkor::userFileNotices()[0].state, c.told);
        // A damaged file is set aside as relay.key.broken; something unreadable stays where it is.
        if (c.told == Velkor::UserFileState::Damaged) EXPECT_TRUE(fs::exists(folder / "relay.key.broken"));
        else EXPECT_TRUE(fs::is_directory(folder / "relay.key")); // left as it is
        // The next round damages this key, so this id becomes the old one that must then be
        // refused.
        id = renewed;
    }
    Velkor::userFileNotices().clear();
    Velkor::setInstallationRelayKey(before);
}
