// A player whose relay key file was deleted while his id file stayed: the
// program, started again on its packed data, still reaches the multiplayer
// menu through a relay that holds the old id for the old key.
#include "../romme_app/TableMouse.h"
#include "ClientIdentity.h"
#include "RelayKeyStore.h"
#include "RelayServer.h"

#include <chrono>

namespace {

using namespace RommeAppTest;
using namespace Velkor;
namespace fs = std::filesystem;

class LostRelayKey : public TableMouse {
protected:
    std::unique_ptr<relay::RelayServer> relayServer;
    relay::RelayKey keyBefore;

    void SetUp() override {
        TableMouse::SetUp();
        keyBefore = installationRelayKey();
        if (!usePackedData()) GTEST_SKIP() << "built without data";
        relay::RelayServerOptions options;
        options.port = 0; // any free port; which key owns which id is kept in memory
        relayServer = std::make_unique<relay::RelayServer>(options, [this] { return clock.now; },
                                                           [](int, const std::string&) {});
        ASSERT_TRUE(relayServer->start());
        writeProfile("Erika");
        writeMarkup(userFolder + "/config.cfg", "<MyEngineParams><API_PARAMS RELAY_ADDRESS=\"127.0.0.1\" RELAY_PORT=\"" +
                                                    std::to_string(relayServer->port()) + "\"/></MyEngineParams>");
    }
    void TearDown() override {
        relayServer.reset();
        setInstallationRelayKey(keyBefore);
        TableMouse::TearDown();
    }

    // The relay runs beside the program, a round per pass.
    void step(int count = 1) override {
        for (int i = 0; i < count; ++i) {
            relayServer->update(0);
            pass();
        }
    }
    struct Start {
        std::string id;
        std::wstring menu, told;
    };
    // One start of the program: from the main menu the player opens online
    // play, which signs in at the relay; where that ends and with which id.
    Start startAndGoOnline() {
        Start start;
        prepareRestart();
        runProgram([&](QuendalRommeKiv& running) {
            start.id = running.getClientId();
            for (int i = 0; i < 200 && activeMenu() != L"HAUPTMENU"; ++i) step();
            ASSERT_EQ(activeMenu(), L"HAUPTMENU");
            clickNamed(L"H_Multiplayer");
            const auto began = std::chrono::steady_clock::now();
            while (activeMenu() != L"MULTIPLAYERMENU" && activeMenu() != L"GENERALOKMENU" &&
                   std::chrono::steady_clock::now() - began < std::chrono::seconds(20))
                step();
            start.menu = activeMenu();
            start.told = labelText(L"MPGO_Label");
        });
        return start;
    }
};

TEST_F(LostRelayKey, AKeptIdGoesWithTheNewKeyAndThePlayerSignsIn) {
    const Start first = startAndGoOnline();
    ASSERT_TRUE(isClientId(first.id));
    ASSERT_EQ(first.menu, L"MULTIPLAYERMENU") << wideToUtf8(first.told);
    const std::string keyFile = userFolder + "/" + kRelayKeyFileName;
    ASSERT_TRUE(fs::exists(keyFile));

    fs::remove(keyFile);
    const Start again = startAndGoOnline();
    EXPECT_EQ(again.menu, L"MULTIPLAYERMENU") << wideToUtf8(again.told);
    EXPECT_TRUE(isClientId(again.id));
    EXPECT_NE(again.id, first.id) << "the relay holds the old id for the lost key";
    EXPECT_EQ(readFile(userFolder + "/" + kClientIdFileName), again.id);
    EXPECT_TRUE(fs::exists(keyFile));
}

} // namespace
