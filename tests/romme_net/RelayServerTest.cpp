// The relay server in-process against hand-driven peers.
#include "RelayTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/resource.h>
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

TEST_F(ServerTest, AnIdIsUsedOnlyWithTheTokenTheRelayGaveForIt) {
    RawPeer first, sender;
    join(first, peerId('1'), "Erster", 'S');
    join(sender, peerId('2'), "Sender", 'C');
    const auto& answer = first.messages[1];
    ASSERT_EQ(answer.size(), 10u + Velkor::relay::kRelayTokenLength);
    const std::string token(answer.begin() + 10, answer.end());
    // the token is secret: the list shows public ids only
    sender.transfer.enqueue(command("listserver"));
    ASSERT_TRUE(until([&] { return sender.hasMessage("list"); }, {&sender}));
    const std::string list(sender.messages.back().begin(), sender.messages.back().end());
    EXPECT_EQ(list.find(token), std::string::npos);
    // hostile claims of the live id: another address, the same address (one
    // router), and the same address with a made-up token
    struct Claim { const char* what; const char* from; std::string token; };
    const Claim claims[] = {
        {"another address", "127.0.0.2", ""},
        {"the same address", nullptr, ""},
        {"a wrong token", nullptr, std::string(Velkor::relay::kRelayTokenLength, '0')},
    };
    for (const Claim& c : claims) {
        RawPeer hostile;
        ASSERT_TRUE(hostile.connectTo(port(), c.from)) << c.what;
        hostile.transfer.enqueue(RawPeer::authent(peerId('1'), "Fremder", 'S', c.token));
        EXPECT_TRUE(until([&] { return hostile.closedByPeer; }, {&hostile})) << c.what;
        EXPECT_FALSE(hostile.hasMessage("authentic")) << c.what;
    }
    sender.transfer.enqueue(relayMessage(peerId('1'), "for the first"));
    ASSERT_TRUE(until([&] { return first.messages.size() == 3; }, {&sender, &first}));
    // the same machine's second socket shows the token and takes the id over
    RawPeer sameMachine;
    ASSERT_TRUE(sameMachine.connectTo(port()));
    sameMachine.transfer.enqueue(RawPeer::authent(peerId('1'), "Zweiter", 'S', token));
    ASSERT_TRUE(until([&] { return sameMachine.hasMessage("authentic"); }, {&sameMachine}));
    EXPECT_EQ(std::string(sameMachine.messages.back().begin() + 10, sameMachine.messages.back().end()), token);
    sender.transfer.enqueue(relayMessage(peerId('1'), "for the second"));
    ASSERT_TRUE(until([&] { return sameMachine.messages.size() == 3; }, {&sender, &sameMachine, &first}));
    EXPECT_EQ(first.messages.size(), 3u);
    // the host leaves: its id is not free for whoever asks next
    ::close(first.fd);
    first.fd = -1;
    ::close(sameMachine.fd);
    sameMachine.fd = -1;
    ASSERT_TRUE(until([&] { return server->authenticatedCount() == 1; }, {&sender}));
    RawPeer taker;
    ASSERT_TRUE(taker.connectTo(port()));
    taker.transfer.enqueue(RawPeer::authent(peerId('1'), "Nachfolger", 'S'));
    EXPECT_TRUE(until([&] { return taker.closedByPeer; }, {&taker}));
    EXPECT_FALSE(taker.hasMessage("authentic"));
    // its owner comes back with the token; once long gone, the id is free again
    RawPeer returning;
    ASSERT_TRUE(returning.connectTo(port()));
    returning.transfer.enqueue(RawPeer::authent(peerId('1'), "Wieder", 'S', token));
    ASSERT_TRUE(until([&] { return returning.hasMessage("authentic"); }, {&returning}));
    ::close(returning.fd);
    returning.fd = -1;
    ASSERT_TRUE(until([&] { return server->authenticatedCount() == 1; }, {&sender}));
    clock.now += Velkor::relay::kIdReservationMs;
    RawPeer later;
    join(later, peerId('1'), "Neu", 'S');
    EXPECT_NE(std::string(later.messages.back().begin() + 10, later.messages.back().end()), token);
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

TEST_F(ServerTest, PeerBytesReachTheLogEscaped) {
    RawPeer raw, named;
    ASSERT_TRUE(raw.connectTo(port()));
    std::vector<uint8_t> frame = command("x\n\x1b[2J\\");
    raw.sendFrame(frame);
    join(named, peerId('1'), "Ga\nst\r\x1b[31m", 'C');
    named.transfer.enqueue(command("\x07hi\n\"q"));
    ASSERT_TRUE(until([&] { return logHas("unknown frame") && logHas("unknown message"); }, {&raw, &named}));
    for (const std::string& line : serverLog)
        for (const char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
    EXPECT_TRUE(logHas("unknown frame \"x\\x0a\\x1b[2J\\x5c\""));
    EXPECT_TRUE(logHas("client Ga\\x0ast\\x0d\\x1b[31m"));
    EXPECT_TRUE(logHas("unknown message \"\\x07hi\\x0a\\x22q\""));
    EXPECT_EQ(Velkor::relay::loggable("Gäst \x7f"), "G\\xc3\\xa4st \\x7f");
}

TEST_F(ServerTest, RefusedAndChurningPeersCannotFloodTheLog) {
    restartWith([](Velkor::relay::RelayServerOptions& options) { options.maxConnections = 2; });
    RawPeer first, second;
    ASSERT_TRUE(first.connectTo(port()));
    ASSERT_TRUE(second.connectTo(port()));
    ASSERT_TRUE(until([&] { return server->connectionCount() == 2; }, {&first, &second}));
    // refused connects, then connections that come and go inside the limit
    const int attempts = 150;
    for (int i = 0; i < attempts; ++i) {
        RawPeer refused;
        ASSERT_TRUE(refused.connectTo(port()));
        ASSERT_TRUE(until([&] { return refused.closedByPeer; }, {&refused}));
    }
    second.step();
    ::close(second.fd);
    second.fd = -1;
    for (int i = 0; i < attempts; ++i) {
        RawPeer churn;
        ASSERT_TRUE(churn.connectTo(port()));
        ASSERT_TRUE(until([&] { return server->connectionCount() == 2; }, {&churn}));
        ::close(churn.fd);
        churn.fd = -1;
        ASSERT_TRUE(until([&] { return server->connectionCount() == 1; }, {}));
    }
    EXPECT_LE(serverLog.size(), static_cast<size_t>(Velkor::relay::kPeerLogLinesPerWindow) + 3);
    // the next window tells how much was held back
    clock.now += 10000;
    server->update(0);
    ASSERT_FALSE(serverLog.empty());
    const std::string& summary = serverLog.back();
    EXPECT_NE(summary.find("held back"), std::string::npos) << summary;
    EXPECT_GT(std::stoul(summary), 2u * attempts - Velkor::relay::kPeerLogLinesPerWindow) << summary;
}

TEST_F(ServerTest, OutOfDescriptorsTheListenerBacksOffAndSaysSoOnce) {
    RawPeer waiting;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 512);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    std::vector<int> filler{::open("/dev/null", O_RDONLY | O_CLOEXEC)};
    ASSERT_GE(filler[0], 0);
    for (int fd; (fd = ::dup(filler[0])) >= 0;) filler.push_back(fd);
    ::close(filler.back());
    filler.pop_back();
    const bool connected = waiting.connectTo(port()); // takes the last descriptor
    // the peer waits in the backlog; polling the listener now would spin
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) server->update(20);
    const auto waited = std::chrono::steady_clock::now() - start;
    for (int fd : filler) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(connected);
    EXPECT_GE(waited, std::chrono::milliseconds(80));
    EXPECT_EQ(server->connectionCount(), 0u);
    int complaints = 0;
    for (const auto& line : serverLog) complaints += line.find("cannot accept peers") != std::string::npos;
    EXPECT_EQ(complaints, 1);
    // descriptors back: after the pause the peer is taken
    clock.now += Velkor::relay::kAcceptBackoffMs;
    ASSERT_TRUE(until([&] { return waiting.hasMessage("toauthent"); }, {&waiting}));
    EXPECT_TRUE(logHas("accepting peers again"));
}

TEST_F(ServerTest, OneAddressCannotTakeEverySlot) {
    restartWith([](Velkor::relay::RelayServerOptions& options) {
        options.maxConnections = 12;
        options.maxPerAddress = 4;
    });
    // one address opens many connections and authenticates them all
    std::vector<std::unique_ptr<RawPeer>> flood;
    for (int i = 0; i < 10; ++i) {
        flood.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(flood.back()->connectTo(port(), "127.0.0.3"));
        flood.back()->transfer.enqueue(RawPeer::authent(peerId(static_cast<char>('0' + i)), "f", 'S'));
    }
    auto stepFlood = [&] { for (auto& peer : flood) peer->step(); };
    runUntil([&] { return server->connectionCount() == 4 && logHas("127.0.0.3 holds 4"); }, stepFlood, 3000);
    size_t refused = 0;
    runUntil([&] {
        refused = 0;
        for (auto& peer : flood) refused += peer->closedByPeer;
        return refused == 6;
    }, stepFlood, 3000);
    EXPECT_EQ(refused, 6u);
    EXPECT_EQ(server->connectionCount(), 4u);
    // a peer from elsewhere still gets in
    RawPeer elsewhere;
    join(elsewhere, std::string(99, '9') + "8", "Anderer", 'C', "127.0.0.4");
    EXPECT_EQ(server->authenticatedCount(), 5u);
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
    struct Case { std::vector<std::string> args; bool ok; uint16_t port; int max; int perAddress; };
    const Case cases[] = {
        {{}, true, Velkor::relay::kDefaultRelayPort, 256, 16},
        {{"--port", "5000", "--max-connections", "8", "--address", "0.0.0.0", "--log-level", "3", "--max-per-address", "3"}, true, 5000, 8, 3},
        {{"--port", "70000"}, false, 0, 0, 0},
        {{"--port"}, false, 0, 0, 0},
        {{"--address", "relay.example"}, false, 0, 0, 0},
        {{"--max-connections", "0"}, false, 0, 0, 0},
        {{"--max-per-address", "0"}, false, 0, 0, 0},
        {{"--verbose", "1"}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Velkor::relay::RelayServerOptions options;
        std::string message;
        EXPECT_EQ(Velkor::relay::parseRelayOptions(c.args, options, message), c.ok) << message;
        if (c.ok) {
            EXPECT_EQ(options.port, c.port);
            EXPECT_EQ(options.maxConnections, c.max);
            EXPECT_EQ(options.maxPerAddress, c.perAddress);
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
    // a connection limit the process cannot hold descriptors for is refused
    {
        int output[2];
        ASSERT_EQ(pipe(output), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(output[1], STDERR_FILENO);
            const rlimit files{64, 64};
            setrlimit(RLIMIT_NOFILE, &files);
            execl(program.c_str(), program.c_str(), "--port", "0", "--max-connections", "100000", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(output[1]);
        // it must end by itself; one that listens instead is stopped after a while
        std::string said;
        char buffer[256];
        pollfd readable{output[0], POLLIN, 0};
        for (ssize_t n; ::poll(&readable, 1, 5000) > 0 && (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(n));
        ::close(output[0]);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid) {
            kill(pid, SIGKILL);
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
        EXPECT_NE(said.find("file descriptors"), std::string::npos) << said;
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
