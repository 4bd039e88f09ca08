// The relay server started as its operator starts it: it says where it
// listens, lets one client authenticate and answers its host list, and ends
// with status 0 on SIGTERM.
#include "../romme_net/RelayTestSupport.h"
#include "TestFiles.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <cstdlib>

namespace {

using relaytest::RawPeer;

TEST(RelayProgram, ListensAnswersOneClientAndEndsCleanlyOnSigterm) {
    const std::string folder = TovTest::makeTempDir("programs-relay");
    TovTest::ChildProgram relay;
    // Port 0 lets the system pick a free port, so the number has to be read from the relay's
    // output.
    ASSERT_TRUE(relay.start(CG_BINARY_DIR "/bin/romme-relay/romme-relay", {"--port", "0", "--log-level", "3", "--owners", folder + "/owners.txt"}, folder,
                            {}, folder + "/output.txt"));
    // "... listening on 127.0.0.1:<port>"
    int port = 0;
    ASSERT_TRUE(TovTest::waitUntil(
        [&] {
            const std::string said = relay.output();
            const size_t listening = said.find("listening");
            // A relay that has already ended stops the wait at once; port is then still 0 and the
            // check after the wait fails with the output shown.
            if (listening == std::string::npos) return !relay.running();
            const size_t end = said.find('\n', listening);
            // Output may be read while a line is half written, so the port is taken only once the
            // line end is there; otherwise 40123 could be read as 401.
            if (end == std::string::npos) return false;
            // Searching backwards from the line end finds the last colon, the one before the port,
            // whatever colons come earlier in the line.
            port = std::atoi(said.c_str() + said.rfind(':', end) + 1);
            return true;
        },
        std::chrono::seconds(20)))
        << relay.output();
    ASSERT_GT(port, 0) << relay.output();

    RawPeer client;
    ASSERT_TRUE(client.connectTo(port));
    const auto receive = [&](const char* prefix) {
        // The client is stepped on each poll, so its connection is served from this thread while
        // the test waits.
        return TovTest::waitUntil(
            [&] {
                client.step();
                return client.hasMessage(prefix);
            },
            std::chrono::seconds(10));
    };
    // The relay speaks first: the login goes out only after its request has arrived.
    ASSERT_TRUE(receive("toauthent")) << relay.output();
    client.transfer.enqueue(client.login(relaytest::peerId('4'), "Gast", 'C'));
    ASSERT_TRUE(receive("authentic")) << relay.output();
    // Ten bytes hold exactly the word, with no terminating zero.
    std::vector<uint8_t> listRequest(10, 0);
    std::memcpy(listRequest.data(), "listserver", 10);
    client.transfer.enqueue(listRequest);
    ASSERT_TRUE(receive("list")) << relay.output();
    EXPECT_EQ(client.messages.back().size(), 10u) << "no host has registered";

    // The owners file and the sanitizer report are read only after the process has exited, when
    // its shutdown work is done.
    relay.signal(SIGTERM);
    EXPECT_EQ(relay.waitForExit(std::chrono::seconds(10)), 0) << relay.output();
    // who owns the id is written down for the relay's next start
    std::ifstream ownersFile(folder + "/owners.txt", std::ios::binary);
    const std::string owners((std::istreambuf_iterator<char>(ownersFile)), {});
    const Velkor::relay::OwnersContent content = Velkor::relay::parseOwners(owners);
    EXPECT_FALSE(content.cut) << owners;
    EXPECT_TRUE(content.badLines.empty()) << owners;
    const auto& records = content.records;
    ASSERT_EQ(records.size(), 1u);
    // The record must tie the id used at login to the public key of the same client.
    EXPECT_EQ(records[0].id, Velkor::relay::idKeyOf(relaytest::peerId('4')));
    EXPECT_EQ(records[0].key, client.key.publicKey);
    EXPECT_EQ(relay.sanitizerReport(), "");
}

} // namespace
