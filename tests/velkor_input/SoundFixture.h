/*
 * Runs the real sound and music managers against a fake audio factory, inside a temporary working
 * folder. The managers, the file registry and the folder information are singletons shared by all
 * tests in the process, so SetUp and TearDown both clear them. A derived fixture calls this SetUp
 * first, writes its files by relative name and then loads its lists through list() or
 * startSounds().
 */
#pragma once
// The sound and music managers on fake audio, in a folder of their own.

#include "AppInfo.h"
#include "AudioBackend.h"
#include "Files.h"
#include "EngineConfig.h"
#include "Logger.h"
#include "MusicManager.h"
#include "SoundManager.h"
#include "TestFiles.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace VelkorInputTest {

using namespace Velkor;

// Puts the low byte first whatever the machine's own order: 0x1234 is appended as 34 12.
inline void putLE16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}
inline void putLE32(std::string& out, uint32_t value) {
    putLE16(out, static_cast<uint16_t>(value & 0xFFFF));
    putLE16(out, static_cast<uint16_t>(value >> 16));
}

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previousFolder = cwd;
        folder = TovTest::makeTempDir("velkor_sound");
        ASSERT_EQ(chdir(folder.c_str()), 0);
        // The working folder is remembered by AppInfo, so it has to be read again after each
        // chdir.
        AppInfo::instance().refreshWorkingFolder();
        GOBRegistry::instance().reset();
        GOBRegistry::instance().rebuildDefaultOrder(1); // the file system alone
        auto fake = std::make_unique<platform::FakeAudioFactory>();
        // The factory's ownership passes on in the next line; this pointer is for inspecting the
        // fakes and is stale after TearDown.
        audio = fake.get();
        platform::setAudioFactory(std::move(fake));
        MusicManager::instance().clear();
        SoundManager::instance().shutdown();
    }
    void TearDown() override {
        MusicManager::instance().clear();
        SoundManager::instance().shutdown();
        // A test may have installed a function that captures its fixture, so the default goes back
        // in before the fixture is destroyed.
        SoundManager::instance().random = [] { return static_cast<unsigned>(std::rand()); };
        MusicManager::instance().random = [] { return static_cast<unsigned>(std::rand()); };
        platform::setAudioFactory(nullptr);
        GOBRegistry::instance().reset();
        EXPECT_EQ(chdir(previousFolder.c_str()), 0);
        AppInfo::instance().refreshWorkingFolder();
        Logger::instance().setQuiet(false);
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    XMLNode list(const std::wstring& text) {
        XMLNode root;
        EXPECT_TRUE(loadXMLNode(root, text, 1));
        return root;
    }
    // Starts the sound manager on the fakes and loads a sound list.
    void startSounds(const std::wstring& soundList) {
        ASSERT_TRUE(SoundManager::instance().init(&config));
        SoundManager::instance().loadSounds(list(soundList));
    }

    platform::FakeAudioFactory* audio = nullptr;
    SoundConfig config;
    std::string folder;
    std::string previousFolder;
};

} // namespace VelkorInputTest
