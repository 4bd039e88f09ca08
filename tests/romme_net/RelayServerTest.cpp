// The relay server in-process against hand-driven peers.
#include "RelayTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using namespace relaytest;
using Velkor::relay::startsWith;

namespace {

std::vector<uint8_t> relayMessage(const std::string& target, const std::string& data) {
    std::vector<uint8_t> m(10 + 100);
    std::memcpy(m.data(), "relay     ", 10);
    std::memcpy(m.data() + 10, target.data(), 100);
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

std::vector<uint8_t> command(const char* text) {
    std::vector<uint8_t> m(10, 0);
    std::memcpy(m.data(), text, std::strlen(text));
    return m;
}

struct ServerTest : RelayFixture, ::testing::Test {
    bool until(const std::function<bool()>& done, std::initializer_list<RawPeer*> peers, int limitMs = 3000) {
        return runUntil(done, [&] { for (RawPeer* p : peers) p->step(); }, limitMs);
    }
    // Connects and authenticates a raw peer.
    void join(RawPeer& peer, const std::string& id, const std::string& name, char role, const char* from = nullptr) {
        ASSERT_TRUE(peer.connectTo(port(), from));
        ASSERT_TRUE(until([&] { return peer.hasMessage("toauthent"); }, {&peer}));
        peer.transfer.enqueue(RawPeer::authent(id, name, role));
        ASSERT_TRUE(until([&] { return peer.hasMessage("authentic"); }, {&peer}));
    }
};

} // namespace

TEST_F(ServerTest, ListsHostsAndRelaysWithTheRegisteredSender) {
    RawPeer host, guest, otherHost;
    join(host, peerId('1'), "Tisch, eins;", 'S');
    join(otherHost, peerId('3'), "Zweiter", 'S');
    join(guest, peerId('2'), "Gast", 'C');
    EXPECT_EQ(server->authenticatedCount(), 3u);

    guest.transfer.enqueue(command("listserver"));
    ASSERT_TRUE(until([&] { return guest.hasMessage("list"); }, {&guest}));
    const auto& list = guest.messages.back();
    EXPECT_EQ(std::string(list.begin() + 10, list.end()), peerId('1') + ",Tisch eins;" + peerId('3') + ",Zweiter;");

    // the data claims another sender; the server stamps the guest's id
    guest.transfer.enqueue(relayMessage(peerId('1'), "relay     " + peerId('9') + "payload"));
    guest.transfer.enqueue(relayMessage(peerId('1'), "second"));
    ASSERT_TRUE(until([&] { return host.messages.size() >= 4; }, {&guest, &host}));
    const auto& first = host.messages[2];
    EXPECT_EQ(std::string(first.begin() + 10, first.begin() + 110), peerId('2'));
    EXPECT_EQ(std::string(first.begin() + 110, first.end()), "relay     " + peerId('9') + "payload");
    EXPECT_EQ(std::string(host.messages[3].begin() + 110, host.messages[3].end()), "second");
    EXPECT_TRUE(otherHost.messages.size() == 2); // toauthent, authentic: nothing else
}


TEST_F(ServerTest, MalformedAuthenticationsCloseThePeer) {
    struct Case { const char* what; std::vector<uint8_t> message; };
    std::string letters = peerId('1');
    letters[50] = 'x';
    std::vector<uint8_t> shortOne = RawPeer::authent(peerId('1'), "n", 'C');
    shortOne.pop_back();
    const Case cases[] = {
        {"letter in the id", RawPeer::authent(letters, "n", 'C')},
        {"role X", RawPeer::authent(peerId('1'), "n", 'X')},
        {"125 bytes", shortOne},
    };
    for (const Case& c : cases) {
        RawPeer peer;
        ASSERT_TRUE(peer.connectTo(port()));
        peer.transfer.enqueue(c.message);
        EXPECT_TRUE(until([&] { return peer.closedByPeer; }, {&peer})) << c.what;
        EXPECT_EQ(server->authenticatedCount(), 0u) << c.what;
    }
    EXPECT_TRUE(logHas("malformed authentication"));
}

TEST_F(ServerTest, AnIdIsTakenOverOnlyFromTheSameAddress) {
    RawPeer first, stranger, sameMachine, sender;
    join(first, peerId('1'), "Erster", 'S');
    join(sender, peerId('2'), "Sender", 'C');
    // another address asks for the same id: refused, and it gets no traffic
    ASSERT_TRUE(stranger.connectTo(port(), "127.0.0.2"));
    stranger.transfer.enqueue(RawPeer::authent(peerId('1'), "Fremder", 'S'));
    EXPECT_TRUE(until([&] { return stranger.closedByPeer; }, {&stranger}));
    sender.transfer.enqueue(relayMessage(peerId('1'), "for the first"));
    ASSERT_TRUE(until([&] { return first.messages.size() == 3; }, {&sender, &first}));
    EXPECT_FALSE(stranger.hasMessage("relay"));
    // the same machine's second socket takes the id over
    join(sameMachine, peerId('1'), "Zweiter", 'S');
    sender.transfer.enqueue(relayMessage(peerId('1'), "for the second"));
    ASSERT_TRUE(until([&] { return sameMachine.messages.size() == 3; }, {&sender, &sameMachine, &first}));
    EXPECT_EQ(first.messages.size(), 3u);
}

TEST_F(ServerTest, BadInputIsDroppedOrClosed) {
    RawPeer target;
    join(target, peerId('1'), "Ziel", 'S');
    struct Case { const char* what; std::function<void(RawPeer&)> act; bool closes; const char* logged; };
    const Case cases[] = {
        {"stream without delimiter", [](RawPeer& p) { p.sendRaw(std::vector<uint8_t>(70000, 'x')); }, true, "without delimiter"},
        {"garbage frames", [](RawPeer& p) { for (int i = 0; i < 40; ++i) p.sendFrame(command("garbage")); }, true, "too many protocol faults"},
        {"begin of 0 bytes", [](RawPeer& p) { std::vector<uint8_t> f = command("begin"); f.resize(18, 0); p.sendFrame(f); }, false, "refused size"},
        {"relay to an unknown id", [](RawPeer& p) {
             p.transfer.enqueue(RawPeer::authent(peerId('5'), "x", 'C'));
             p.transfer.enqueue(relayMessage(peerId('7'), "lost"));
         }, false, "unknown id"},
        {"relay before authentication", [](RawPeer& p) { p.transfer.enqueue(relayMessage(peerId('1'), "early")); }, false, "before authentication"},
    };
    for (const Case& c : cases) {
        RawPeer peer;
        ASSERT_TRUE(peer.connectTo(port()));
        c.act(peer);
        EXPECT_TRUE(until([&] { return logHas(c.logged); }, {&peer, &target})) << c.what;
        until([&] { return peer.closedByPeer; }, {&peer, &target}, c.closes ? 3000 : 100);
        EXPECT_EQ(peer.closedByPeer, c.closes) << c.what;
    }
    EXPECT_EQ(target.messages.size(), 2u); // nothing reached the target
}

TEST_F(ServerTest, AReceiverThatNeverAnswersHasItsQueueCapped) {
    RawPeer stalled, sender;
    join(stalled, peerId('1'), "Steht", 'C');
    join(sender, peerId('2'), "Sender", 'C');
    const std::string block(1000, 'b');
    const size_t messages = Velkor::relay::kOutQueueCap / 1110 + 20;
    for (size_t i = 0; i < messages; ++i) sender.transfer.enqueue(relayMessage(peerId('1'), block));
    // the stalled peer reads nothing and answers nothing
    ASSERT_TRUE(until([&] { return !sender.transfer.hasOutgoing(); }, {&sender}, 20000));
    EXPECT_TRUE(logHas("receiver's queue is full"));
    EXPECT_EQ(server->connectionCount(), 2u);
}

TEST_F(ServerTest, KeepAliveAndTimeouts) {
    RawPeer silent, member;
    ASSERT_TRUE(silent.connectTo(port()));
    join(member, peerId('1'), "Mitglied", 'C');
    ASSERT_TRUE(until([&] { return server->connectionCount() == 2; }, {&silent, &member}));
    clock.now += 10001; // no authentication within 10 s
    ASSERT_TRUE(until([&] { return silent.closedByPeer; }, {&silent, &member}));
    clock.now += 10000; // 20 s since the member's last alive
    ASSERT_TRUE(until([&] { return member.hasMessage("alive"); }, {&member}));
    member.transfer.enqueue(command("alive"));
    until([&] { return !member.transfer.hasPendingWork(); }, {&member});
    clock.now += 59000;
    for (int i = 0; i < 20; ++i) server->update(0);
    EXPECT_FALSE(member.closedByPeer);
    clock.now += 2000; // over 60 s without a frame
    EXPECT_TRUE(until([&] { return member.closedByPeer; }, {&member}));
    EXPECT_EQ(server->connectionCount(), 0u);
}

TEST(RelayServerOptions, CommandLine) {
    struct Case { std::vector<std::string> args; bool ok; uint16_t port; int max; };
    const Case cases[] = {
        {{}, true, Velkor::relay::kDefaultRelayPort, 256},
        {{"--port", "5000", "--max-connections", "8", "--address", "0.0.0.0", "--log-level", "3"}, true, 5000, 8},
        {{"--port", "70000"}, false, 0, 0},
        {{"--port"}, false, 0, 0},
        {{"--address", "relay.example"}, false, 0, 0},
        {{"--max-connections", "0"}, false, 0, 0},
        {{"--verbose", "1"}, false, 0, 0},
    };
    for (const Case& c : cases) {
        Velkor::relay::RelayServerOptions options;
        std::string message;
        EXPECT_EQ(Velkor::relay::parseRelayOptions(c.args, options, message), c.ok) << message;
        if (c.ok) {
            EXPECT_EQ(options.port, c.port);
            EXPECT_EQ(options.maxConnections, c.max);
        } else {
            EXPECT_FALSE(message.empty());
        }
    }
}

TEST(RelayServerProgram, SignalsEndItCleanly) {
    const std::string program = CG_BINARY_DIR "/bin/romme-relay/romme-relay";
    for (int signal : {SIGINT, SIGTERM}) {
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(output[1], STDERR_FILENO);
            execl(program.c_str(), program.c_str(), "--port", "0", "--log-level", "0", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(output[1]);
        // signalled once it says it listens, so its handlers are in place
        std::string said;
        char buffer[256];
        for (ssize_t n; said.find("listening") == std::string::npos && (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(n));
        ::close(output[0]);
        EXPECT_NE(said.find("listening"), std::string::npos);
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0) << signal;
    }
    // a bad option is refused with a message and status 2
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), "--port", "99999", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}
