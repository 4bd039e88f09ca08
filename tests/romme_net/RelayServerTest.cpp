// The relay server in-process against hand-driven peers.
#include "RelayTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <set>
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

std::string numberedId(int number) {
    char id[101];
    std::snprintf(id, sizeof id, "%0100d", number);
    return id;
}

// Gone without a goodbye: the peer's side answers with a reset.
void resetConnection(RawPeer& peer) {
    const linger abort{1, 0};
    setsockopt(peer.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(peer.fd);
    peer.fd = -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

uint32_t today() { return static_cast<uint32_t>(std::time(nullptr) / 86400); }

struct ServerTest : RelayFixture, ::testing::Test {
    bool until(const std::function<bool()>& done, std::initializer_list<RawPeer*> peers, int limitMs = 3000) {
        return runUntil(done, [&] { for (RawPeer* p : peers) p->step(); }, limitMs);
    }
    // Connects and authenticates a raw peer.
    void join(RawPeer& peer, const std::string& id, const std::string& name, char role, const char* from = nullptr) {
        ASSERT_TRUE(peer.connectTo(port(), from));
        ASSERT_TRUE(until([&] { return peer.hasMessage("toauthent"); }, {&peer}));
        peer.transfer.enqueue(peer.login(id, name, role));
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
    ASSERT_TRUE(until([&] { return host.messages.size() >= 5; }, {&guest, &host}));
    const auto& first = host.messages[3];
    EXPECT_EQ(std::string(first.begin() + 10, first.begin() + 110), peerId('2'));
    EXPECT_EQ(std::string(first.begin() + 110, first.end()), "relay     " + peerId('9') + "payload");
    EXPECT_EQ(std::string(host.messages[4].begin() + 110, host.messages[4].end()), "second");
    EXPECT_TRUE(otherHost.messages.size() == 3); // challenge, toauthent, authentic: nothing else
}


TEST_F(ServerTest, MalformedAuthenticationsCloseThePeer) {
    struct Case { const char* what; std::vector<uint8_t> message; };
    std::string letters = peerId('1');
    letters[50] = 'x';
    const RawPeer maker;
    std::vector<uint8_t> shortOne = maker.login(peerId('1'), "n", 'C');
    shortOne.pop_back();
    std::vector<uint8_t> longOne = maker.login(peerId('1'), "n", 'C');
    longOne.push_back('0');
    const Case cases[] = {
        {"letter in the id", maker.login(letters, "n", 'C')},
        {"role X", maker.login(peerId('1'), "n", 'X')},
        {"one byte short", shortOne},
        {"one byte long", longOne},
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

// An id belongs to the key that first proved it: no other key takes it while
// its owner is online, offline or after the relay restarted; the owner's own
// program, restarted with its stored key, always gets in, also before the
// relay noticed that the old connection is gone.
TEST_F(ServerTest, AnIdIsUsedOnlyWithTheKeyThatOwnsIt) {
    const std::string owners = ::testing::TempDir() + "/relay-owners-" + std::to_string(::getpid());
    std::remove(owners.c_str());
    restartWith([&](Velkor::relay::RelayServerOptions& options) { options.ownersFile = owners; });
    const Velkor::relay::RelayKey ownerKey = Velkor::relay::makeRelayKey();
    RawPeer first, sender;
    first.key = ownerKey;
    join(first, peerId('1'), "Erster", 'S');
    join(sender, peerId('2'), "Sender", 'C');
    // the list shows public ids and names only
    sender.transfer.enqueue(command("listserver"));
    ASSERT_TRUE(until([&] { return sender.hasMessage("list"); }, {&sender}));
    const std::string list(sender.messages.back().begin(), sender.messages.back().end());
    EXPECT_EQ(list.find(Velkor::relay::toHex(ownerKey.publicKey.data(), 32)), std::string::npos);

    const auto tryTake = [&](const Velkor::relay::RelayKey& key, const char* from, const char* name) {
        auto peer = std::make_unique<RawPeer>();
        peer->key = key;
        EXPECT_TRUE(peer->connectTo(port(), from));
        until([&] { return peer->hasMessage("toauthent"); }, {peer.get()});
        peer->transfer.enqueue(peer->login(peerId('1'), name, 'S'));
        until([&] { return peer->closedByPeer || peer->hasMessage("authentic"); }, {peer.get(), &first, &sender});
        return peer;
    };
    // a stranger's key, from elsewhere and from the owner's address: refused, told why
    for (const char* from : {"127.0.0.2", static_cast<const char*>(nullptr)}) {
        auto hostile = tryTake(Velkor::relay::makeRelayKey(), from, "Fremder");
        EXPECT_FALSE(hostile->hasMessage("authentic"));
        EXPECT_TRUE(hostile->hasMessage("refused     ") || hostile->hasMessage("refused")) << "a reason is sent";
        EXPECT_TRUE(logHas("belongs to another installation"));
    }
    // a signature over another challenge proves nothing
    {
        RawPeer replay;
        replay.key = ownerKey;
        ASSERT_TRUE(replay.connectTo(port()));
        replay.transfer.enqueue(first.login(peerId('1'), "Wieder", 'S')); // the first peer's challenge
        EXPECT_TRUE(until([&] { return replay.closedByPeer; }, {&replay}));
        EXPECT_FALSE(replay.hasMessage("authentic"));
    }
    // the owner's program restarted after a crash: its old connection still
    // open, the new one takes the id over at once
    auto restarted = tryTake(ownerKey, nullptr, "Wieder da");
    ASSERT_TRUE(restarted->hasMessage("authentic"));
    sender.transfer.enqueue(relayMessage(peerId('1'), "for the new one"));
    ASSERT_TRUE(until([&] { return restarted->countOf("relay") == 1; }, {&sender, restarted.get(), &first}));
    EXPECT_EQ(first.countOf("relay"), 0u);
    // everybody leaves; long after, the id is still the owner's ...
    ::close(first.fd);
    first.fd = -1;
    ::close(restarted->fd);
    restarted->fd = -1;
    ASSERT_TRUE(until([&] { return server->authenticatedCount() == 1; }, {&sender}));
    clock.now += 10 * Velkor::relay::kIdReservationMs;
    server->update(0);
    EXPECT_FALSE(tryTake(Velkor::relay::makeRelayKey(), "127.0.0.3", "Nachfolger")->hasMessage("authentic"));
    // ... also when the relay started anew, reading who owns what
    server->saveOwners();
    restartWith([&](Velkor::relay::RelayServerOptions& options) { options.ownersFile = owners; });
    EXPECT_EQ(server->ownerCount(), 2u);
    EXPECT_FALSE(tryTake(Velkor::relay::makeRelayKey(), "127.0.0.3", "Nach Neustart")->hasMessage("authentic"));
    EXPECT_TRUE(tryTake(ownerKey, nullptr, "Besitzer")->hasMessage("authentic"));
    std::remove(owners.c_str());
}

// Fresh ids by the thousand bind no more than an address's hourly share for
// good; the rest are forgotten two minutes after they left, a few at each
// login, so no login walks what went before.
TEST_F(ServerTest, FreshIdsAreForgottenWithoutAWalk) {
    constexpr int kFresh = Velkor::relay::kNewOwnersPerAddressHour + 12;
    for (int i = 0; i < kFresh; ++i) {
        RawPeer fresh;
        char id[101];
        std::snprintf(id, sizeof id, "%0100d", i);
        join(fresh, id, "Neu", 'C');
        ::close(fresh.fd);
        fresh.fd = -1;
        ASSERT_TRUE(until([&] { return server->authenticatedCount() == 0; }, {}));
    }
    EXPECT_EQ(server->ownerCount(), static_cast<size_t>(kFresh));
    clock.now += Velkor::relay::kIdReservationMs;
    server->update(0);
    EXPECT_EQ(server->ownerCount(), static_cast<size_t>(Velkor::relay::kNewOwnersPerAddressHour));
}

// Two addresses that a table of 1024 slots counted in one slot take turns
// binding fresh ids: each binds its hourly share, and no more.
TEST_F(ServerTest, AnAddressesBindingCountCannotBeReset) {
    const auto slot = [](uint32_t address) { return (address * 2654435761u) >> 22; };
    in_addr first{};
    inet_pton(AF_INET, "127.0.0.11", &first);
    std::string second;
    for (uint32_t host = 12; second.empty() && host < (1u << 24); ++host) {
        const in_addr candidate{htonl(0x7f000000u | host)};
        char text[INET_ADDRSTRLEN] = {};
        if (slot(candidate.s_addr) == slot(first.s_addr)) second = inet_ntop(AF_INET, &candidate, text, sizeof text);
    }
    ASSERT_FALSE(second.empty());
    constexpr int kEach = Velkor::relay::kNewOwnersPerAddressHour + 10;
    for (int i = 0; i < 2 * kEach; ++i) {
        RawPeer fresh;
        join(fresh, numberedId(9000 + i), "Neu", 'C', i % 2 ? second.c_str() : "127.0.0.11");
        ::close(fresh.fd);
        fresh.fd = -1;
        ASSERT_TRUE(until([&] { return server->authenticatedCount() == 0; }, {}));
    }
    clock.now += Velkor::relay::kIdReservationMs;
    server->update(0);
    EXPECT_EQ(server->ownerCount(), 2u * Velkor::relay::kNewOwnersPerAddressHour);
}

// A full owner table takes a new binding in place of the longest unused
// one, but never in place of one used within the last week.
TEST_F(ServerTest, AFullOwnerTableGivesWayOnlyForLongUnusedBindings) {
    const std::string owners = ::testing::TempDir() + "/relay-owners-full-" + std::to_string(::getpid());
    std::vector<Velkor::relay::OwnerRecord> records;
    for (const auto& [digit, age] : {std::pair{'7', 30u}, {'8', 10u}, {'9', 2u}})
        records.push_back({Velkor::relay::idKeyOf(peerId(digit)), Velkor::relay::makeRelayKey().publicKey, today() - age});
    writeFile(owners, Velkor::relay::formatOwners(records));
    restartWith([&](Velkor::relay::RelayServerOptions& options) {
        options.ownersFile = owners;
        options.maxOwners = 3;
    });
    ASSERT_EQ(server->ownerCount(), 3u);
    for (const char digit : {'1', '2', '3'}) {
        RawPeer fresh;
        join(fresh, peerId(digit), "Neu", 'C');
        ::close(fresh.fd);
        fresh.fd = -1;
        ASSERT_TRUE(until([&] { return server->authenticatedCount() == 0; }, {}));
    }
    clock.now += 10 * Velkor::relay::kIdReservationMs;
    server->update(0);
    server->saveOwners();
    const Velkor::relay::OwnersContent content = Velkor::relay::parseOwners(readFile(owners));
    std::set<Velkor::relay::IdKey> kept;
    for (const auto& record : content.records) kept.insert(record.id);
    const std::set<Velkor::relay::IdKey> expected = {Velkor::relay::idKeyOf(peerId('1')), Velkor::relay::idKeyOf(peerId('2')),
                                                     Velkor::relay::idKeyOf(peerId('9'))};
    EXPECT_EQ(kept, expected) << "the two oldest gave way, the one of two days ago did not";
    EXPECT_TRUE(logHas("owner table full"));
    std::remove(owners.c_str());
}

// A program from before keys logs in as it always did, one from before
// logins named their relay in its own form, and both are told why they may not.
TEST_F(ServerTest, AnOlderProgramIsToldItMustBeUpdated) {
    RawPeer old;
    ASSERT_TRUE(old.connectTo(port()));
    ASSERT_TRUE(until([&] { return old.hasMessage("toauthent"); }, {&old}));
    old.transfer.enqueue(RawPeer::authent(peerId('1'), "Alt", 'C'));
    ASSERT_TRUE(until([&] { return old.closedByPeer; }, {&old}));
    ASSERT_TRUE(old.hasMessage("refused"));
    const auto& refusal = old.messages.back();
    EXPECT_NE(std::string(refusal.begin(), refusal.end()).find("update the program"), std::string::npos);
    for (const uint32_t version : {2u, Velkor::relay::kRelayProtocolVersion + 1}) {
        RawPeer other;
        ASSERT_TRUE(other.connectTo(port()));
        ASSERT_TRUE(until([&] { return other.hasMessage("toauthent"); }, {&other}));
        std::vector<uint8_t> login = other.login(peerId('1'), "Anders", 'C', version);
        if (version == 2) login.resize(login.size() - other.relayName.size()); // it named no relay
        other.transfer.enqueue(login);
        ASSERT_TRUE(until([&] { return other.closedByPeer; }, {&other}));
        ASSERT_TRUE(other.hasMessage("refused"));
        const auto& told = other.messages.back();
        EXPECT_NE(std::string(told.begin(), told.end()).find("update the program"), std::string::npos) << version;
    }
    EXPECT_EQ(server->authenticatedCount(), 0u);
}

// The owners file goes through the user-file layer: one that is no owners
// file is set aside and the relay starts without owners; one it cannot read
// stays as it is and is never written over.
TEST_F(ServerTest, TheOwnersFileIsNeverLostOrWrittenOver) {
    const std::string folder = ::testing::TempDir() + "/relay-owners-dir-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string owners = folder + "/owners.txt";
    writeFile(owners, "not an owners file\n");
    restartWith([&](Velkor::relay::RelayServerOptions& options) { options.ownersFile = owners; });
    EXPECT_EQ(server->ownerCount(), 0u);
    EXPECT_EQ(readFile(owners + ".broken"), "not an owners file\n");
    RawPeer peer;
    join(peer, peerId('1'), "Eins", 'C');
    server->saveOwners();
    const Velkor::relay::OwnersContent content = Velkor::relay::parseOwners(readFile(owners));
    EXPECT_FALSE(content.cut);
    EXPECT_TRUE(content.badLines.empty());
    const auto& records = content.records;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].key, peer.key.publicKey);
    EXPECT_EQ(records[0].id, Velkor::relay::idKeyOf(peerId('1')));
    // a file that cannot be read (a folder in its place) stays as it is
    const std::string blocked = folder + "/blocked";
    std::filesystem::create_directory(blocked);
    restartWith([&](Velkor::relay::RelayServerOptions& options) { options.ownersFile = blocked; });
    RawPeer second;
    join(second, peerId('2'), "Zwei", 'C');
    server->saveOwners();
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_TRUE(logHas("cannot be read"));
    std::filesystem::remove_all(folder);
}

// The owners file, damaged in each way: every readable line is kept, a line
// that is no owner is set aside alone and said, a file cut short (also
// exactly at a line end) is noticed and copied aside, a file that cannot be
// read is left as it is, and what a killed relay left half-way goes.
TEST_F(ServerTest, OwnersFileDamage) {
    std::vector<Velkor::relay::OwnerRecord> records;
    for (const char digit : {'1', '2', '3'})
        records.push_back({Velkor::relay::idKeyOf(peerId(digit)), Velkor::relay::makeRelayKey().publicKey, today()});
    const std::string whole = Velkor::relay::formatOwners(records);
    const size_t secondLine = whole.find('\n', whole.find('\n') + 1) + 1;
    const size_t thirdLine = whole.find('\n', secondLine) + 1;
    std::string firstVersion = "romme-relay owners 1" + whole.substr(whole.find('\n'), whole.rfind("end ") - whole.find('\n'));
    std::string badLine = whole;
    badLine[secondLine] = 'z';
    const std::string bad = badLine.substr(secondLine, thirdLine - secondLine);
    const std::string zeros(300, '\0');
    struct Case {
        const char* damage;
        std::string content; // empty: a folder in the file's place
        size_t owners;
        const char* logged;
        std::string aside; // what lies beside it afterwards
    };
    const Case cases[] = {
        {"Intact", whole, 3, nullptr, ""},
        {"FirstVersion", firstVersion, 3, nullptr, ""},
        {"BadLine", badLine, 2, "is no owner", bad},
        {"Garbage", "not an owners file\n", 0, "is no owner", "not an owners file\n"},
        {"Truncated", whole.substr(0, thirdLine + 40), 2, "cut short", whole.substr(0, thirdLine + 40)},
        {"CutAtLineEnd", whole.substr(0, thirdLine), 2, "cut short", whole.substr(0, thirdLine)},
        {"AllZeros", zeros, 0, "cut short", zeros},
        {"FolderInPlace", "", 0, "cannot be read", ""},
        {"LeftoverTemporaries", whole, 3, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        const std::string folder = ::testing::TempDir() + "/relay-owners-damage-" + std::to_string(::getpid());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string owners = folder + "/owners.txt";
        if (c.content.empty()) std::filesystem::create_directory(owners);
        else writeFile(owners, c.content);
        const std::vector<std::string> leftovers = {owners + ".tmp999999999", owners + ".broken.tmp999999999"};
        if (std::string(c.damage) == "LeftoverTemporaries")
            for (const auto& leftover : leftovers) writeFile(leftover, "half");
        restartWith([&](Velkor::relay::RelayServerOptions& options) { options.ownersFile = owners; });
        EXPECT_EQ(server->ownerCount(), c.owners);
        if (c.logged) EXPECT_TRUE(logHas(c.logged));
        else EXPECT_FALSE(logHas("owners file"));
        EXPECT_EQ(readFile(owners + ".broken"), c.aside);
        for (const auto& leftover : leftovers) EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
        server->saveOwners();
        if (c.content.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(owners));
        } else {
            // what was read is written back whole, the bad line not with it
            const Velkor::relay::OwnersContent again = Velkor::relay::parseOwners(readFile(owners));
            EXPECT_EQ(again.records.size(), c.owners);
            EXPECT_TRUE(again.badLines.empty());
            EXPECT_FALSE(again.cut);
        }
        server.reset();
        std::filesystem::remove_all(folder);
    }
}

TEST_F(ServerTest, BadInputIsDroppedOrClosed) {
    RawPeer target;
    join(target, peerId('1'), "Ziel", 'S');
    struct Case { const char* what; std::function<void(RawPeer&)> act; bool closes; const char* logged; };
    const Case cases[] = {
        {"stream without delimiter", [](RawPeer& p) { p.sendRaw(std::vector<uint8_t>(70000, 'x')); }, true, "without delimiter"},
        {"garbage frames", [](RawPeer& p) { for (int i = 0; i < 40; ++i) p.sendFrame(command("garbage")); }, true, "too many protocol faults"},
        {"begin of 0 bytes", [](RawPeer& p) { std::vector<uint8_t> f = command("begin"); f.resize(18, 0); p.sendFrame(f); }, false, "refused size"},
        {"relay to an unknown id", [this, &target](RawPeer& p) {
             until([&] { return p.hasMessage("toauthent"); }, {&p, &target});
             p.transfer.enqueue(p.login(peerId('5'), "x", 'C'));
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
    EXPECT_EQ(target.messages.size(), 3u); // nothing reached the target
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
    EXPECT_TRUE(logHas("client Gast[31m")); // the name without its control bytes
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
    }
    auto stepFlood = [&] { for (auto& peer : flood) peer->step(); };
    runUntil([&] {
        for (auto& peer : flood)
            if (!peer->closedByPeer && !peer->hasMessage("toauthent")) return false;
        return true;
    }, stepFlood, 3000);
    for (size_t i = 0; i < flood.size(); ++i)
        if (!flood[i]->closedByPeer) flood[i]->transfer.enqueue(flood[i]->login(peerId(static_cast<char>('0' + i)), "f", 'S'));
    runUntil([&] { return server->authenticatedCount() == 4; }, stepFlood, 3000);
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

// One sender floods a host while another sends it a few messages: the
// few come in their turn, not behind the flood, and every message the relay
// acknowledged reaches the host; the flooder is held back, not served.
TEST_F(ServerTest, AFlooderCannotDelayOrDropAnotherSendersMessages) {
    RawPeer host, flooder, guest;
    join(host, peerId('1'), "Tisch", 'S');
    join(flooder, peerId('6'), "Flut", 'C');
    join(guest, peerId('2'), "Gast", 'C');
    const std::string block(1000, 'f');
    constexpr int kFlood = 700; // more than the old 512 KB queue
    for (int i = 0; i < kFlood; ++i) flooder.transfer.enqueue(relayMessage(peerId('1'), block));
    // the host reads nothing while the flood comes in
    runUntil([] { return false; }, [&] { flooder.step(); }, 1500);
    for (int i = 0; i < 5; ++i) guest.transfer.enqueue(relayMessage(peerId('1'), "zug " + std::to_string(i)));
    runUntil([&] { return !guest.transfer.hasOutgoing(); }, [&] { guest.step(); flooder.step(); }, 3000);
    EXPECT_FALSE(guest.transfer.hasOutgoing()) << "the guest's messages were taken while the host was flooded";
    const auto fromGuest = [&] {
        size_t count = 0;
        for (const auto& m : host.messages)
            count += startsWith(m.data(), m.size(), "relay") && std::string(m.begin() + 10, m.begin() + 110) == peerId('2');
        return count;
    };
    ASSERT_TRUE(until([&] { return fromGuest() == 5; }, {&host, &guest, &flooder}, 10000));
    size_t floodBefore = 0;
    size_t guestSeen = 0;
    for (const auto& m : host.messages) {
        if (!startsWith(m.data(), m.size(), "relay")) continue;
        if (std::string(m.begin() + 10, m.begin() + 110) == peerId('2')) ++guestSeen;
        else if (guestSeen < 5) ++floodBefore;
    }
    EXPECT_EQ(guestSeen, 5u);
    EXPECT_LE(floodBefore * 1110, 2 * Velkor::relay::kPairShare + 65536u) << "the guest's messages waited behind the flood";
    // nothing acknowledged is lost: every flood message arrives in the end
    ASSERT_TRUE(until([&] { return !flooder.transfer.hasOutgoing(); }, {&host, &flooder}, 20000));
    until([&] { return host.countOf("relay") == static_cast<size_t>(kFlood) + 5; }, {&host, &flooder}, 5000);
    EXPECT_EQ(host.countOf("relay"), static_cast<size_t>(kFlood) + 5);
    EXPECT_FALSE(logHas("dropped"));
}

// A receiver that reads nothing holds up only those who send to it, with
// the relay's memory for it bounded by their shares.
TEST_F(ServerTest, AReceiverThatNeverAnswersCostsBoundedMemory) {
    RawPeer stalled, sender, other, bystander;
    join(stalled, peerId('1'), "Steht", 'C');
    join(sender, peerId('2'), "Sender", 'C');
    join(other, peerId('3'), "Andere", 'C');
    join(bystander, peerId('4'), "Dabei", 'C');
    const std::string block(1000, 'b');
    for (int i = 0; i < 300; ++i) sender.transfer.enqueue(relayMessage(peerId('1'), block));
    for (int i = 0; i < 300; ++i) other.transfer.enqueue(relayMessage(peerId('1'), block));
    runUntil([] { return false; }, [&] { sender.step(); other.step(); }, 1500);
    EXPECT_LE(server->relayedBytes(), 2 * Velkor::relay::kPairShare + 2 * 1110u);
    EXPECT_TRUE(sender.transfer.hasOutgoing());
    // others still talk to each other
    bystander.transfer.enqueue(relayMessage(peerId('4'), "selbst"));
    EXPECT_TRUE(until([&] { return bystander.countOf("relay") == 1; }, {&bystander, &sender, &other}));
    EXPECT_EQ(server->connectionCount(), 4u);
}

// Peers that ask for the list again and again and never answer get one list
// each, not one per question.
TEST_F(ServerTest, RepeatedListQuestionsKeepOneAnswerEach) {
    std::vector<std::unique_ptr<RawPeer>> hosts;
    for (char digit = '1'; digit <= '8'; ++digit) {
        hosts.push_back(std::make_unique<RawPeer>());
        join(*hosts.back(), peerId(digit), std::string("Tisch mit Namen") + digit, 'S');
    }
    std::vector<std::unique_ptr<RawPeer>> askers;
    for (int i = 0; i < 6; ++i) {
        askers.push_back(std::make_unique<RawPeer>());
        join(*askers.back(), std::string(99, '9') + static_cast<char>('0' + i), "Frager", 'C');
    }
    // each question as its own transfer, sent without waiting; what comes
    // back is read and thrown away, never acknowledged
    const std::vector<uint8_t> question = command("listserver");
    std::vector<uint8_t> begin = command("begin");
    begin.resize(18);
    Velkor::relay::putU32(begin.data() + 10, Velkor::relay::crc32(question.data(), question.size()));
    Velkor::relay::putU32(begin.data() + 14, static_cast<uint32_t>(question.size()));
    std::vector<uint8_t> segment = command("segm");
    segment.insert(segment.end(), question.begin(), question.end());
    const auto discard = [&] {
        uint8_t buffer[65536];
        for (auto& a : askers)
            while (::recv(a->fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {}
    };
    for (int q = 0; q < 200; ++q) {
        for (auto& a : askers) {
            a->sendFrame(begin);
            a->sendFrame(segment);
            a->sendFrame(command("end"));
        }
        server->update(0);
        discard();
    }
    runUntil([] { return false; }, discard, 500);
    EXPECT_LE(server->queuedBytes(), askers.size() * 2 * 2000u);
    EXPECT_EQ(server->connectionCount(), hosts.size() + askers.size());
}

// Names reach nobody with control bytes: not the list, not the log raw.
TEST_F(ServerTest, NamesCarryNoControlBytes) {
    RawPeer host, guest;
    join(host, peerId('1'), "Ti\nsch\x1b[2J\x07\x85!", 'S');
    join(guest, peerId('2'), "Gast", 'C');
    guest.transfer.enqueue(command("listserver"));
    ASSERT_TRUE(until([&] { return guest.hasMessage("list"); }, {&guest}));
    const auto& list = guest.messages.back();
    EXPECT_EQ(std::string(list.begin() + 10, list.end()), peerId('1') + ",Tisch[2J!;");
}

// The peers a host exchanged data with hear that it left, however many
// strangers wrote to it since.
TEST_F(ServerTest, AHostsPartnersAreToldItLeftWhateverStrangersDid) {
    RawPeer host, partner;
    join(host, peerId('1'), "Tisch", 'S');
    join(partner, peerId('2'), "Gast", 'C');
    // the host's connection notice to its partner (kind 0), as the game sockets send it
    std::string notice(280, '\0');
    std::memcpy(notice.data(), peerId('1').data(), 100);
    std::memcpy(notice.data() + 100, peerId('2').data(), 100);
    notice[213] = 3; // accepted
    host.transfer.enqueue(relayMessage(peerId('2'), notice));
    ASSERT_TRUE(until([&] { return partner.countOf("relay") == 1; }, {&host, &partner}));
    std::vector<std::unique_ptr<RawPeer>> strangers;
    for (int i = 0; i < 20; ++i) {
        strangers.push_back(std::make_unique<RawPeer>());
        const char* from = i < 10 ? "127.0.0.5" : "127.0.0.6";
        ASSERT_TRUE(strangers.back()->connectTo(port(), from));
        RawPeer& s = *strangers.back();
        ASSERT_TRUE(until([&] { return s.hasMessage("toauthent"); }, {&s}));
        s.transfer.enqueue(s.login(std::string(98, '7') + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10), "x", 'C'));
        s.transfer.enqueue(relayMessage(peerId('1'), "hallo"));
        ASSERT_TRUE(until([&] { return !s.transfer.hasOutgoing(); }, {&s, &host}));
    }
    ::close(host.fd);
    host.fd = -1;
    ASSERT_TRUE(runUntil([&] { return partner.countOf("relay") == 2; }, [&] { partner.step(); for (auto& s : strangers) s->step(); }, 3000));
    const auto& left = partner.messages.back();
    EXPECT_EQ(std::string(left.begin() + 10, left.begin() + 110), peerId('1'));
    EXPECT_EQ(left[110 + 213], 11) << "told that the host left";
}

// Connections from one address log in, park a large message at a receiver
// that reads nothing and reset, again and again, more than the relay's whole
// budget: the address holds no more than its share while they come and
// nothing once they are gone, and other senders are served all along, also
// at that same receiver.
TEST_F(ServerTest, OneAddressCannotFillTheRelayByResetting) {
    RawPeer slow, host, guest;
    join(slow, peerId('1'), "Langsam", 'C', "127.0.0.7");
    join(host, peerId('2'), "Tisch", 'S');
    join(guest, peerId('3'), "Gast", 'C');
    const std::string large(60000, 'x');
    const int resets = static_cast<int>(Velkor::relay::kRelayedBudget / large.size()) + 20;
    size_t mostWaiting = 0;
    for (int i = 0; i < resets; ++i) {
        RawPeer attacker;
        join(attacker, numberedId(5000 + i), "Wieder", 'C', "127.0.0.8");
        attacker.transfer.enqueue(relayMessage(peerId('1'), large));
        until([&] { return !attacker.transfer.hasOutgoing(); }, {&attacker}, 100);
        mostWaiting = std::max(mostWaiting, server->relayedBytes());
        resetConnection(attacker);
    }
    ASSERT_TRUE(until([&] { return server->connectionCount() == 3; }, {&host, &guest}));
    EXPECT_LE(mostWaiting, Velkor::relay::kAddressShareAtReceiver);
    EXPECT_EQ(server->relayedBytes(), 0u) << "what the departed senders parked is released";
    const std::string move(8000, 'z'); // more than a nearly full budget would take
    guest.transfer.enqueue(relayMessage(peerId('2'), move));
    EXPECT_TRUE(until([&] { return host.countOf("relay") == 1; }, {&host, &guest}));
    host.transfer.enqueue(relayMessage(peerId('1'), move));
    EXPECT_TRUE(until([&] { return !host.transfer.hasOutgoing(); }, {&host, &guest})) << "taken for the slow receiver";
}

// Peers by the hundred write to one receiver that reads nothing and leave:
// what they sent and the relay's notices that they left cost their
// address's share at that receiver, no more.
TEST_F(ServerTest, SendersThatComeAndGoCostTheirAddressesShare) {
    RawPeer receiver;
    join(receiver, peerId('1'), "Tisch", 'S');
    // a connection notice (kind 0) as the game sockets send it
    std::string notice(280, '\0');
    std::memcpy(notice.data() + 100, peerId('1').data(), 100);
    notice[213] = 1;
    constexpr int kSenders = 900;
    for (int i = 0; i < kSenders; ++i) {
        RawPeer sender;
        join(sender, numberedId(7000 + i), "Kommt", 'C', "127.0.0.9");
        sender.transfer.enqueue(relayMessage(peerId('1'), notice));
        until([&] { return !sender.transfer.hasOutgoing(); }, {&sender}, 10);
        ::close(sender.fd);
        sender.fd = -1;
    }
    ASSERT_TRUE(until([&] { return server->connectionCount() == 1; }, {}));
    EXPECT_LE(server->queuedBytes(), Velkor::relay::kAddressShareAtReceiver + 2000);
}

// Whether a message from the guest reaches the host of an honest table now,
// without the relay's clock moving on.
bool tableTalks(ServerTest& test, RawPeer& host, RawPeer& guest, std::initializer_list<RawPeer*> others, const std::string& text) {
    const size_t before = host.countOf("relay");
    guest.transfer.enqueue(relayMessage(peerId('1'), text));
    return test.runUntil([&] { return host.countOf("relay") > before; }, [&] {
        host.step();
        guest.step();
        for (RawPeer* other : others) other->step();
    }, 5000);
}

// One more sender writes small messages to `targets` until the relay takes
// no more of them: what is left of the room is less than one of them.
void fillTheRest(ServerTest& test, RawPeer& filler, const std::vector<std::string>& targets) {
    const std::string small(300, 'k');
    for (int i = 0; i < 400; ++i) filler.transfer.enqueue(relayMessage(targets[static_cast<size_t>(i) % targets.size()], small));
    uint64_t progress = 0;
    for (int quiet = 0; quiet < 300 && filler.transfer.hasOutgoing(); ++quiet) {
        test.server->update(0);
        filler.step();
        if (filler.transfer.outgoingProgress() != progress) quiet = 0;
        progress = filler.transfer.outgoingProgress();
    }
}

// `count` receivers that take one transfer and never acknowledge it: the i-th
// logs in as numberedId(firstId + i) from the address `from(i)`.
std::vector<std::unique_ptr<RawPeer>> joinNonAcknowledging(ServerTest& test, int count, int firstId,
                                                           const std::function<std::string(int)>& from) {
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < count; ++i) {
        peers.push_back(std::make_unique<RawPeer>());
        test.join(*peers.back(), numberedId(firstId + i), "Senke", 'C', from(i).c_str());
        peers.back()->acknowledges = false;
    }
    return peers;
}

// Each of the peers writes `each` of the largest messages to the next; the relay
// runs until what it holds has stopped growing. The most it held.
size_t holdTheLargest(ServerTest& test, std::vector<std::unique_ptr<RawPeer>>& peers, int firstId, int each) {
    const int count = static_cast<int>(peers.size());
    const std::string large(60000, 'H');
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < each; ++k) peers[i]->transfer.enqueue(relayMessage(numberedId(firstId + (i + 1) % count), large));
    size_t most = 0;
    for (int settled = 0, rounds = 0; settled < 200 && rounds < 20000; ++rounds) {
        test.server->update(0);
        for (auto& peer : peers) peer->step();
        const size_t held = test.server->heldBytes();
        settled = held > most ? 0 : settled + 1;
        most = std::max(most, held);
        if (rounds % 20 == 19) usleep(100);
    }
    return most;
}

// Three hundred addresses, each a connection that takes one transfer and
// never acknowledges it, send the next the largest messages: every one holds
// a message under way to it, one waiting for it and one held back. An honest
// table still talks at once, and once they stalled for a while the relay
// closes the biggest holders until it holds no more than its budget.
TEST_F(ServerTest, ReceiversThatNeverAcknowledgeCannotStallATable) {
    restartWith([](Velkor::relay::RelayServerOptions& options) { options.maxConnections = 400; });
    RawPeer host, guest;
    join(host, peerId('1'), "Tisch", 'S');
    join(guest, peerId('2'), "Gast", 'C');
    constexpr int kHostile = 300;
    std::vector<std::unique_ptr<RawPeer>> hostile = joinNonAcknowledging(*this, kHostile, 20000, [](int i) {
        return "127.0." + std::to_string(20 + i / 100) + "." + std::to_string(1 + i % 100);
    });
    const auto stepHostile = [&] { for (auto& peer : hostile) peer->step(); };
    EXPECT_GT(holdTheLargest(*this, hostile, 20000, 3), Velkor::relay::kRelayedBudget) << "the relay ran short";
    RawPeer filler;
    join(filler, numberedId(29999), "Rest", 'C', "127.0.25.1");
    fillTheRest(*this, filler, {numberedId(20000), numberedId(20001), numberedId(20002), numberedId(20003)});
    ASSERT_TRUE(tableTalks(*this, host, guest, {}, std::string(2000, 'z'))) << "the table's message was taken and delivered while the relay is short";
    // Those left take the room the closed ones made and stall in their turn: a second later
    // they go as well.
    for (int pass = 0; pass < 2; ++pass) {
        clock.now += Velkor::relay::kStallMs + 1;
        runUntil([] { return false; }, stepHostile, 300);
    }
    EXPECT_LE(server->heldBytes(), Velkor::relay::kEvictionMark) << "the stalled holders were closed";
    EXPECT_LT(server->connectionCount(), static_cast<size_t>(kHostile) + 2);
    EXPECT_TRUE(tableTalks(*this, host, guest, {}, "weiter"));
    EXPECT_FALSE(host.closedByPeer || guest.closedByPeer);
}

// Many connections from few addresses, each sending the largest messages to one that
// never acknowledges: once the relay is short, an address's connections take in about
// one message beyond its share, not one each, also within a single round.
TEST_F(ServerTest, AnAddressTakesInNoMoreThanItsShareWhileTheRelayIsShort) {
    restartWith([](Velkor::relay::RelayServerOptions& options) { options.maxConnections = 400; });
    constexpr int kAddresses = 24, kPerAddress = 12, kHostile = kAddresses * kPerAddress;
    std::vector<std::unique_ptr<RawPeer>> hostile = joinNonAcknowledging(*this, kHostile, 40000, [](int i) {
        return "127.0.40." + std::to_string(1 + i / kPerAddress);
    });
    const size_t most = holdTheLargest(*this, hostile, 40000, 2);
    EXPECT_GT(most, Velkor::relay::kRelayedBudget) << "the relay ran short";
    // What waits and goes out stays near the budget; per address come its share and the
    // messages under way when it was reached. It was a message for each connection.
    const size_t bound = Velkor::relay::kRelayedBudget + kAddresses * (Velkor::relay::kAddressTakenShare + 2 * Velkor::relay::kMaxMessage);
    EXPECT_LE(most, bound) << "held at most " << most << " bytes";
}

// Senders from many addresses park messages at receivers that never
// acknowledge, say they are connected, and leave: what they left behind
// counts against those receivers and cannot stall an honest table.
TEST_F(ServerTest, DepartedSendersCannotStallATable) {
    RawPeer host, guest;
    join(host, peerId('1'), "Tisch", 'S');
    join(guest, peerId('2'), "Gast", 'C');
    constexpr int kSinks = 8;
    std::vector<std::unique_ptr<RawPeer>> sinks =
        joinNonAcknowledging(*this, kSinks, 30000, [](int i) { return "127.0.30." + std::to_string(1 + i); });
    const std::string part(15800, 'p');
    constexpr int kAddresses = 40, kPerAddress = 5;
    for (int a = 0; a < kAddresses; ++a)
        for (int k = 0; k < kPerAddress; ++k) {
            RawPeer sender;
            join(sender, numberedId(31000 + a * kPerAddress + k), "Geht", 'C', ("127.0.31." + std::to_string(1 + a)).c_str());
            std::string notice(280, '\0');
            std::memcpy(notice.data() + 100, numberedId(30000 + k).data(), 100);
            notice[213] = 3;
            sender.transfer.enqueue(relayMessage(numberedId(30000 + k), notice));
            for (int s = 0; s < 6; ++s) sender.transfer.enqueue(relayMessage(numberedId(30000 + (k + s) % kSinks), part));
            runUntil([&] { return !sender.transfer.hasOutgoing(); }, [&] { sender.step(); for (auto& sink : sinks) sink->step(); }, 50);
            resetConnection(sender);
        }
    ASSERT_TRUE(until([&] { return server->connectionCount() == kSinks + 2u; }, {&host, &guest}));
    for (auto& sink : sinks) sink->step();
    EXPECT_GT(server->relayedBytes(), Velkor::relay::kRelayedBudget / 2);
    RawPeer filler;
    join(filler, numberedId(39999), "Rest", 'C', "127.0.35.1");
    fillTheRest(*this, filler, {numberedId(30000), numberedId(30001), numberedId(30002), numberedId(30003)});
    ASSERT_TRUE(tableTalks(*this, host, guest, {}, std::string(2000, 'z'))) << "the table's message was taken and delivered";
    clock.now += Velkor::relay::kStallMs + 1;
    runUntil([] { return false; }, [&] { for (auto& sink : sinks) sink->step(); }, 200);
    EXPECT_LE(server->heldBytes(), Velkor::relay::kEvictionMark);
    EXPECT_TRUE(tableTalks(*this, host, guest, {}, "weiter"));
}

// A refused login hears why before its connection closes, also when the
// clock moves on while the relay reads it.
TEST_F(ServerTest, ARefusedLoginAlwaysHearsWhy) {
    uint64_t ticks = clock.now;
    Velkor::relay::RelayServerOptions options;
    options.port = 0;
    server = std::make_unique<Velkor::relay::RelayServer>(options, [&ticks] { return ++ticks; }, [](int, const std::string&) {});
    ASSERT_TRUE(server->start());
    for (int i = 0; i < 5; ++i) {
        RawPeer old;
        ASSERT_TRUE(old.connectTo(port()));
        ASSERT_TRUE(until([&] { return old.hasMessage("toauthent"); }, {&old}));
        old.transfer.enqueue(RawPeer::authent(peerId('1'), "Alt", 'C'));
        ASSERT_TRUE(until([&] { return old.closedByPeer; }, {&old}));
        EXPECT_TRUE(old.hasMessage("refused")) << i;
    }
    server.reset();
}

// An owner whose binding is held in memory only (its address bound its
// hourly count) keeps its id after it left, while others fill the table:
// another key is refused it, and the owner gets back in.
TEST_F(ServerTest, AnOwnerKeepsItsIdWhileOthersFillTheTable) {
    restartWith([](Velkor::relay::RelayServerOptions& options) { options.maxOwners = 40; });
    for (int i = 0; i < Velkor::relay::kNewOwnersPerAddressHour; ++i) {
        RawPeer fresh;
        join(fresh, numberedId(40000 + i), "Neu", 'C', "127.0.0.21");
        resetConnection(fresh);
        ASSERT_TRUE(until([&] { return server->authenticatedCount() == 0; }, {}));
    }
    RawPeer host;
    join(host, peerId('5'), "Tisch", 'S', "127.0.0.21");
    const auto hostKey = host.key;
    resetConnection(host);
    ASSERT_TRUE(until([&] { return server->authenticatedCount() == 0; }, {}));
    for (int i = 0; i < 20; ++i) {
        clock.now += 6000;
        RawPeer filler;
        join(filler, numberedId(41000 + i), "Voll", 'C', "127.0.0.22");
        resetConnection(filler);
        ASSERT_TRUE(until([&] { return server->authenticatedCount() == 0; }, {}));
    }
    EXPECT_EQ(server->ownerCount(), 40u);
    clock.now += 3600000;
    server->update(0);
    RawPeer thief;
    ASSERT_TRUE(thief.connectTo(port(), "127.0.0.23"));
    ASSERT_TRUE(until([&] { return thief.hasMessage("toauthent"); }, {&thief}));
    thief.transfer.enqueue(thief.login(peerId('5'), "Dieb", 'S'));
    ASSERT_TRUE(until([&] { return thief.closedByPeer || thief.hasMessage("authentic"); }, {&thief}));
    EXPECT_FALSE(thief.hasMessage("authentic")) << "another key took the id an hour after its owner left";
    RawPeer back;
    back.key = hostKey;
    join(back, peerId('5'), "Tisch", 'S', "127.0.0.21");
}

// Connections that never log in, one from each of `from`, each announce the
// largest transfer and send nothing more; stepped, they read what the relay
// tells them. Returned once every announcement is closed for or counted.
std::vector<std::unique_ptr<RawPeer>> announceLargest(ServerTest& test, const std::vector<std::string>& from) {
    std::vector<uint8_t> announcement = command("begin");
    announcement.resize(18, 0);
    Velkor::relay::putU32(announcement.data() + 14, Velkor::relay::kMaxMessage);
    std::vector<std::unique_ptr<RawPeer>> announcing;
    for (const std::string& address : from) {
        announcing.push_back(std::make_unique<RawPeer>());
        EXPECT_TRUE(announcing.back()->connectTo(test.port(), address.c_str())) << address;
        announcing.back()->sendFrame(announcement);
        test.server->update(0); // the listener's backlog is shorter than the line
    }
    const size_t announced = announcing.size() * Velkor::relay::kMaxMessage;
    EXPECT_TRUE(test.runUntil([&] {
        size_t closed = 0;
        for (auto& peer : announcing) closed += peer->closedByPeer;
        return closed == announcing.size() || test.server->heldBytes() >= announced;
    }, [&] { for (auto& peer : announcing) peer->step(); }, 10000));
    return announcing;
}

std::vector<std::string> announcingAddresses(int count) {
    std::vector<std::string> from;
    for (int i = 0; i < count; ++i) from.push_back("127.0.91." + std::to_string(i + 1));
    return from;
}

// The guest writes `count` messages to the host, 0.1 s apart on the relay's
// clock, the others stepped meanwhile; whether each was taken.
bool guestWrites(ServerTest& test, RawPeer& guest, int count, const std::function<void()>& stepOthers) {
    const auto step = [&] {
        guest.step();
        stepOthers();
    };
    for (int i = 0; i < count; ++i) {
        guest.transfer.enqueue(relayMessage(peerId('1'), std::string(252, static_cast<char>('a' + i))));
        test.runUntil([&] { return !guest.transfer.hasOutgoing(); }, step, 2000);
        test.clock.now += 100;
    }
    for (int i = 0; i < 20; ++i) {
        test.server->update(0);
        step();
    }
    return !guest.transfer.hasOutgoing();
}

// 150 addresses announce: an announcement is no holding. The host stops
// answering for 1.5 s while its guest writes on; it is not closed, and every
// message arrives once it answers again.
TEST_F(ServerTest, AnnouncedTransfersCannotGetAPausedPlayerClosed) {
    // closes only: the lines of 150 accepted connections would use up the peers' log budget
    restartWith([](Velkor::relay::RelayServerOptions& options) { options.logLevel = 2; });
    RawPeer host, guest;
    join(host, peerId('1'), "Tisch", 'S');
    join(guest, peerId('2'), "Gast", 'C', "127.0.0.2");
    auto announcing = announceLargest(*this, announcingAddresses(150));
    constexpr int kMessages = 15;
    EXPECT_TRUE(guestWrites(*this, guest, kMessages, [&] { for (auto& peer : announcing) peer->step(); }))
        << "the guest was read while the host paused";
    EXPECT_TRUE(until([&] { return host.countOf("relay") == kMessages || host.closedByPeer; }, {&host, &guest}));
    EXPECT_FALSE(host.closedByPeer) << "the host was closed for a 1.5 s pause";
    EXPECT_EQ(host.countOf("relay"), static_cast<size_t>(kMessages));
    EXPECT_TRUE(logHas("announced a transfer of 65534 bytes before logging in"));
    EXPECT_FALSE(logHas("no authentication")) << "announcements are closed for what they are";
}

// Two of the 150 announcing connections share the guest's address, as behind
// one home router: the guest is read on, and the host hears every message
// without the relay's clock moving on.
TEST_F(ServerTest, AnnouncementsFromAPlayersAddressDoNotStopReadingHim) {
    RawPeer host, guest;
    join(host, peerId('1'), "Tisch", 'S');
    join(guest, peerId('2'), "Gast", 'C', "127.0.0.2");
    std::vector<std::string> from = announcingAddresses(148);
    from.insert(from.end(), 2, "127.0.0.2");
    auto announcing = announceLargest(*this, from);
    constexpr int kMessages = 15;
    for (int i = 0; i < kMessages; ++i) guest.transfer.enqueue(relayMessage(peerId('1'), std::string(252, static_cast<char>('a' + i))));
    EXPECT_TRUE(runUntil([&] { return host.countOf("relay") == kMessages; }, [&] {
        guest.step();
        host.step();
        for (auto& peer : announcing) peer->step();
    }, 5000)) << "the guest's messages were read and delivered";
}

namespace {
// `count` fresh ids log in from `from(i)`, `batch` at a time, and leave at
// once, as fast as the relay takes them; how many got in.
int loginsThatLeave(ServerTest& test, int count, int firstId, int batch, const std::function<std::string(int)>& from) {
    int in = 0;
    for (int start = 0; start < count; start += batch) {
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = start; i < std::min(count, start + batch); ++i) {
            peers.push_back(std::make_unique<RawPeer>());
            if (!peers.back()->connectTo(test.port(), from(i).c_str())) return in;
        }
        const auto stepAll = [&] { for (auto& peer : peers) peer->step(); };
        const auto all = [&](const char* what) {
            for (auto& peer : peers)
                if (!peer->closedByPeer && !peer->hasMessage(what)) return false;
            return true;
        };
        test.runUntil([&] { return all("toauthent"); }, stepAll);
        for (int i = 0; i < static_cast<int>(peers.size()); ++i)
            peers[static_cast<size_t>(i)]->transfer.enqueue(peers[static_cast<size_t>(i)]->login(numberedId(firstId + start + i), "Voll", 'C'));
        test.runUntil([&] { return all("authentic"); }, stepAll);
        for (auto& peer : peers) {
            in += peer->hasMessage("authentic");
            resetConnection(*peer);
        }
        test.runUntil([&] { return test.server->connectionCount() == 0; }, [] {});
    }
    return in;
}
} // namespace

// Ids an address binds beyond its hourly count are held for the evening
// after they left, not for days.
TEST_F(ServerTest, IdsBeyondAnAddressesCountAreGoneADayAfterTheyLeft) {
    constexpr int kCount = Velkor::relay::kNewOwnersPerAddressHour;
    ASSERT_EQ(loginsThatLeave(*this, kCount + 20, 400000, 16, [](int) { return std::string("127.0.95.1"); }), kCount + 20);
    EXPECT_EQ(server->ownerCount(), kCount + 20u);
    clock.now += 3600000;
    server->update(0);
    EXPECT_EQ(server->ownerCount(), kCount + 20u) << "held while their owners may come back";
    clock.now += 23 * 3600000;
    server->update(0);
    EXPECT_EQ(server->ownerCount(), static_cast<size_t>(kCount)) << "only the ids the address's count kept";
}

// One address, then 200 addresses, fill a table of 2,000 ids at full speed
// and go on. A new player from elsewhere logs in and leaves: his id stays
// his, another key is refused it a second later, and he gets back in.
TEST_F(ServerTest, AFewAddressesCannotTakeANewPlayersId) {
    constexpr int kTable = 2000, kAddresses = 200;
    restartWith([](Velkor::relay::RelayServerOptions& options) { options.maxOwners = kTable; });
    ASSERT_EQ(loginsThatLeave(*this, kTable, 100000, 16, [](int) { return std::string("127.0.92.1"); }), kTable);
    EXPECT_EQ(server->ownerCount(), static_cast<size_t>(kTable));
    const auto fromMany = [](int i) { return "127.0.93." + std::to_string(1 + i % kAddresses); };
    ASSERT_EQ(loginsThatLeave(*this, kTable, 200000, 50, fromMany), kTable);
    EXPECT_EQ(server->ownerCount(), static_cast<size_t>(kTable));
    RawPeer player;
    join(player, peerId('5'), "Neu", 'S', "127.0.94.1");
    const auto playerKey = player.key;
    resetConnection(player);
    ASSERT_TRUE(until([&] { return server->connectionCount() == 0; }, {}));
    ASSERT_EQ(loginsThatLeave(*this, kAddresses, 300000, 50, fromMany), kAddresses);
    clock.now += 1000;
    RawPeer thief;
    ASSERT_TRUE(thief.connectTo(port(), "127.0.93.7"));
    ASSERT_TRUE(until([&] { return thief.hasMessage("toauthent"); }, {&thief}));
    thief.transfer.enqueue(thief.login(peerId('5'), "Dieb", 'S'));
    ASSERT_TRUE(until([&] { return thief.closedByPeer || thief.hasMessage("authentic"); }, {&thief}));
    EXPECT_FALSE(thief.hasMessage("authentic")) << "another key took a new player's id a second after he left";
    RawPeer back;
    back.key = playerKey;
    join(back, peerId('5'), "Neu", 'S', "127.0.94.1");
    EXPECT_EQ(server->ownerCount(), static_cast<size_t>(kTable));
}

// An owners file edited on another system ends its lines with CR LF.
TEST_F(ServerTest, AnOwnersFileWithCrLfLineEndsKeepsEveryId) {
    std::vector<Velkor::relay::OwnerRecord> records;
    for (const char digit : {'1', '2', '3'})
        records.push_back({Velkor::relay::idKeyOf(peerId(digit)), Velkor::relay::makeRelayKey().publicKey, today()});
    std::string text;
    for (const char c : Velkor::relay::formatOwners(records)) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const Velkor::relay::OwnersContent content = Velkor::relay::parseOwners(text);
    EXPECT_EQ(content.records.size(), 3u);
    EXPECT_TRUE(content.badLines.empty());
    EXPECT_FALSE(content.cut);
    const std::string owners = ::testing::TempDir() + "/relay-owners-crlf-" + std::to_string(::getpid());
    writeFile(owners, text);
    restartWith([&](Velkor::relay::RelayServerOptions& options) { options.ownersFile = owners; });
    EXPECT_EQ(server->ownerCount(), 3u);
    server.reset();
    std::filesystem::remove(owners);
    for (const auto& entry : std::filesystem::directory_iterator(::testing::TempDir()))
        if (entry.path().filename().string().rfind("relay-owners-crlf-" + std::to_string(::getpid()), 0) == 0) std::filesystem::remove(entry.path());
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

namespace {

// The relay program started with `args` (its path first), its error output on
// the pipe `output` (the write end closed here); `inChild` runs in the child
// before the program starts. -1 where it did not start.
pid_t startRelayProgram(std::vector<std::string> args, int (&output)[2], void (*inChild)() = nullptr) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (pipe(output) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDERR_FILENO);
        if (inChild) inChild();
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(output[1]);
    if (pid < 0) ::close(output[0]);
    return pid;
}

} // namespace

TEST(RelayServerProgram, SignalsEndItCleanly) {
    const std::string program = CG_BINARY_DIR "/bin/romme-relay/romme-relay";
    const std::string owners = ::testing::TempDir() + "/relay-signals-owners-" + std::to_string(::getpid());
    for (int signal : {SIGINT, SIGTERM}) {
        int output[2];
        const pid_t pid = startRelayProgram({program, "--port", "0", "--log-level", "0", "--owners", owners}, output);
        ASSERT_GE(pid, 0);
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
        const pid_t pid = startRelayProgram({program, "--port", "0", "--max-connections", "100000"}, output, [] {
            const rlimit files{64, 64};
            setrlimit(RLIMIT_NOFILE, &files);
        });
        ASSERT_GE(pid, 0);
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
