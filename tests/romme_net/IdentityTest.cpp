// The installation's relay id file, the relay endpoint settings and the
// network registry the engine creates.
#include "ClientIdentity.h"
#include "EngineManagers.h"
#include "RelayKeyStore.h"
#include "RelayNetRegistry.h"
#include "RelaySettings.h"
#include "Random.h"
#include "TestFiles.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Velkor;
namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(ClientIdentity, FirstStartWritesAndLaterStartsRead) {
    const fs::path folder = TovTest::makeTempDir("romme_id");
    const std::string first = loadOrCreateClientId(folder);
    EXPECT_TRUE(isClientId(first)) << first;
    EXPECT_EQ(fileText(folder / "_2mm3x.g"), first); // 100 digits, nothing else
    EXPECT_EQ(loadOrCreateClientId(folder), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1); // no temporary left
}

TEST(ClientIdentity, IdsComeFromTheSystemAndLeaveTheGameGeneratorAlone) {
    // online play deals from the engine's generator: making an id must not reseed it
    kissSeed(4711);
    const uint32_t expected = kissRandom();
    kissSeed(4711);
    const std::string first = makeClientId(kClientIdLength);
    EXPECT_EQ(kissRandom(), expected);
    // and the generator's state does not decide the id
    kissSeed(4711);
    const std::string second = makeClientId(kClientIdLength);
    EXPECT_TRUE(isClientId(first) && isClientId(second));
    EXPECT_NE(first, second);
}

TEST(ClientIdentity, DamagedFilesGetANewId) {
    struct Case { const char* what; std::string content; };
    const Case cases[] = {
        {"five digits", "12345"},
        {"150 digits", std::string(150, '7')},
        {"a letter among 100", std::string(99, '1') + "x"},
        {"100 digits and a line end", std::string(100, '3') + "\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        const fs::path folder = TovTest::makeTempDir("romme_id_bad");
        writeText(folder / "_2mm3x.g", c.content);
        const std::string id = loadOrCreateClientId(folder);
        EXPECT_TRUE(isClientId(id)) << c.what;
        EXPECT_EQ(fileText(folder / "_2mm3x.g"), id) << c.what;
    }
}

TEST(ClientIdentity, AnUnusableFolderGivesNoId) {
    const fs::path folder = TovTest::makeTempDir("romme_id_none");
    // the id file's place is taken by a folder: nothing readable, nothing overwritten
    fs::create_directory(folder / "_2mm3x.g");
    EXPECT_EQ(loadOrCreateClientId(folder), "");
    EXPECT_TRUE(fs::is_directory(folder / "_2mm3x.g"));
    EXPECT_EQ(loadOrCreateClientId(folder / "missing" / "deeper"), "");
}

// The relay key's secret half lives in the user folder, readable by the user
// alone: a program started again proves its id with the same key; with a
// damaged key file (set aside) or a deleted one the id goes with the new key;
// a file that cannot be read is left as it is and the run uses a key of its own.
TEST(ClientIdentity, TheRelayKeyIsKeptAcrossStarts) {
    const relay::RelayKey before = installationRelayKey();
    const fs::path folder = TovTest::makeTempDir("romme_key");
    const std::string id = loadOrCreateRelayIdentity(folder);
    ASSERT_TRUE(isClientId(id));
    const relay::RelayKey first = installationRelayKey();
    EXPECT_EQ(fileText(folder / "relay.key"), relay::toHex(first.secret.data(), first.secret.size()));
    struct stat info {};
    ASSERT_EQ(::stat((folder / "relay.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // started again (after a crash, say): the same key and the same id
    setInstallationRelayKey(relay::makeRelayKey());
    EXPECT_EQ(loadOrCreateRelayIdentity(folder), id);
    EXPECT_EQ(installationRelayKey().publicKey, first.publicKey);
    // a damaged key: kept aside, a new key and with it a new id
    writeText(folder / "relay.key", "zz" + std::string(62, '0'));
    const std::string renewed = loadOrCreateRelayIdentity(folder);
    EXPECT_TRUE(isClientId(renewed));
    EXPECT_NE(renewed, id);
    EXPECT_NE(installationRelayKey().publicKey, first.publicKey);
    EXPECT_EQ(fileText(folder / "relay.key.broken"), "zz" + std::string(62, '0'));
    // a deleted key beside the kept id: as lost as a damaged one
    const relay::RelayKey second = installationRelayKey();
    fs::remove(folder / "relay.key");
    const std::string afterDeletion = loadOrCreateRelayIdentity(folder);
    EXPECT_TRUE(isClientId(afterDeletion));
    EXPECT_NE(afterDeletion, renewed);
    EXPECT_EQ(fileText(folder / "_2mm3x.g"), afterDeletion);
    EXPECT_NE(installationRelayKey().publicKey, second.publicKey);
    EXPECT_EQ(loadOrCreateRelayIdentity(folder), afterDeletion);
    // a key file that cannot be read stays as it is
    const fs::path blocked = TovTest::makeTempDir("romme_key_blocked");
    fs::create_directory(blocked / "relay.key");
    EXPECT_EQ(loadOrCreateRelayKey(blocked), RelayKeyLoad::InMemory);
    EXPECT_TRUE(fs::is_directory(blocked / "relay.key"));
    setInstallationRelayKey(before);
}

TEST(ClientIdentity, IdsDiffer) {
    EXPECT_NE(makeClientId(100), makeClientId(100));
    EXPECT_EQ(makeClientId(100).size(), 100u);
}

TEST(RelaySettings, ReadAndWrite) {
    struct Case { const wchar_t* address; const wchar_t* port; std::string wantAddress; int wantPort; };
    const Case cases[] = {
        {L"10.0.0.7", L"5000", "10.0.0.7", 5000},
        {L"relay.example.org", L"0", "127.0.0.1", relay::kDefaultRelayPort},
        {L"10.0.0.7; rm -rf /", L"70000", "127.0.0.1", relay::kDefaultRelayPort},
        {L"1.2.3", L"80x", "127.0.0.1", relay::kDefaultRelayPort},
        {L"10.0.0.8", L"77777777777777777777777777777777", "10.0.0.8", relay::kDefaultRelayPort},
    };
    for (const Case& c : cases) {
        XMLNode params(L"API_PARAMS");
        params.addAttribute(new XMLAttribute(L"RELAY_ADDRESS", c.address));
        params.addAttribute(new XMLAttribute(L"RELAY_PORT", c.port));
        RelaySettings settings;
        settings.read(params);
        EXPECT_EQ(settings.address, c.wantAddress);
        EXPECT_EQ(settings.port, c.wantPort);
        XMLNode written(L"API_PARAMS");
        settings.write(written);
        RelaySettings back;
        back.address = "1.1.1.1";
        back.read(written);
        EXPECT_EQ(back.address, settings.address);
        EXPECT_EQ(back.port, settings.port);
    }
}

TEST(RelayNetRegistry, MadeThroughTheEngineHook) {
    RelayNetRegistry::installEngineHook();
    createNetworkRegistry();
    EXPECT_TRUE(RelayNetRegistry::exists());
}
