#include "core/TovApplication.h"
#include "core/TovFileSystem.h"
#include "sound/TovMusicPlayer.h"
#include "sound/TovSoundManager.h"

#include "TestHarness.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

using namespace TovEngine;

namespace {

// The state of the one audio device the program opened (SDL_mixer's).
SDL_AudioStatus mixerDeviceStatus() {
    for (SDL_AudioDeviceID id = 1; id <= 8; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return SDL_GetAudioDeviceStatus(id);
    return SDL_AUDIO_STOPPED;
}

class CoreSound : public testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TovApplication>(TovTest::headlessSettings(320, 240));
        std::string dir = TovTest::makeTempDir("sound");
        std::string gob = dir + "/sound.gob";
        ASSERT_TRUE(TovTest::writeGobArchive(gob, {{"sounds\\long.wav", TovTest::makeWav(3000)},
                                                   {"sounds\\short.wav", TovTest::makeWav(30)},
                                                   {"sounds\\bad.wav", "RIFF but not really"}}));
        ASSERT_TRUE(app->getFileSystem()->openGobArchive(gob));
        sm = app->getSoundManager();
        ASSERT_NE(sm, nullptr);
        ASSERT_TRUE(sm->loadSound("LONG", "sounds/long.wav"));
        ASSERT_TRUE(sm->loadSound("SHORT", "sounds/short.wav"));
        sm->finishedSignal().connect([this](const std::string& name) {
            finished.push_back(name);
            finishedOnMainThread = finishedOnMainThread && std::this_thread::get_id() == mainThread;
        });
    }
    void TearDown() override { app.reset(); }

    // Waits (real time) until SDL_mixer reports the channel idle.
    static bool waitUntilSilent(int channel) {
        for (int i = 0; i < 300 && Mix_Playing(channel); ++i) SDL_Delay(10);
        return !Mix_Playing(channel);
    }
    static int channelOf(const std::string& playId) {
        return std::stoi(playId.substr(7, playId.size() - 17));
    }

    std::unique_ptr<TovApplication> app;
    TovSoundManager* sm = nullptr;
    std::vector<std::string> finished;
    std::thread::id mainThread = std::this_thread::get_id();
    bool finishedOnMainThread = true;
};

} // namespace

TEST_F(CoreSound, LoadingRules) {
    EXPECT_FALSE(sm->loadSound("LONG", "sounds/short.wav"));   // first registration wins
    EXPECT_FALSE(sm->loadSound("BAD", "sounds/bad.wav"));
    EXPECT_FALSE(sm->loadSound("MISSING", "sounds/missing.wav"));
    EXPECT_FALSE(sm->loadSound("", "sounds/short.wav"));
    EXPECT_FALSE(sm->loadSound("X", ""));
    EXPECT_EQ(sm->playSound("MISSING", 1.0), "");
}

// A registered sound is decoded when first played; a missing one is refused at once, a
// damaged one plays nothing, and unloading forgets the registration.
TEST_F(CoreSound, RegisteredSoundsLoadOnFirstPlay) {
    EXPECT_TRUE(sm->registerSound("LATER", "sounds/short.wav"));
    EXPECT_TRUE(sm->isLoaded("LATER"));
    EXPECT_FALSE(sm->registerSound("LONG", "sounds/short.wav"));  // already loaded
    EXPECT_FALSE(sm->registerSound("GONE", "sounds/missing.wav"));
    EXPECT_FALSE(sm->isLoaded("GONE"));
    EXPECT_FALSE(sm->playSound("LATER", 1.0).empty());
    EXPECT_TRUE(sm->isLoaded("LATER"));
    EXPECT_FALSE(sm->loadSound("LATER", "sounds/long.wav"));  // now loaded for real
    EXPECT_TRUE(sm->registerSound("BROKEN", "sounds/bad.wav"));
    EXPECT_TRUE(sm->playSound("BROKEN", 1.0).empty());
    EXPECT_FALSE(sm->isLoaded("BROKEN"));
    EXPECT_TRUE(sm->registerSound("DROPPED", "sounds/short.wav"));
    sm->unloadSound("DROPPED");
    EXPECT_FALSE(sm->isLoaded("DROPPED"));
    EXPECT_TRUE(sm->playSound("DROPPED", 1.0).empty());
}

TEST_F(CoreSound, VolumesAndPlayIds) {
    struct Case {
        double master, volume;
        int level;   // -1: nothing plays
    } cases[] = {{1, 1.7, 128}, {1, 0.5, 64}, {0.5, 1.0, 64}, {1, 0.0, -1}, {1, -0.3, -1}};
    std::set<std::string> ids;
    const std::regex idForm("TOV_PS_[0-9]+[0-9]{10}");
    for (const Case& c : cases) {
        sm->masterVolume = c.master;
        std::string id = sm->playSound("LONG", c.volume);
        SCOPED_TRACE(testing::Message() << c.master << " x " << c.volume);
        if (c.level < 0) {
            EXPECT_EQ(id, "");
            continue;
        }
        ASSERT_TRUE(std::regex_match(id, idForm)) << id;
        EXPECT_EQ(Mix_Volume(channelOf(id), -1), c.level);
        EXPECT_TRUE(ids.insert(id).second);
    }
    EXPECT_EQ(sm->playing().size(), 3u);
    // Stopping a name halts every channel it plays on and reports each once.
    sm->stopSound("LONG");
    EXPECT_TRUE(sm->playing().empty());
    EXPECT_EQ(finished, (std::vector<std::string>{"LONG", "LONG", "LONG"}));
    sm->stopSound("LONG");
    EXPECT_EQ(finished.size(), 3u);
}

TEST_F(CoreSound, ChannelExhaustion) {
    for (int i = 0; i < 16; ++i) ASSERT_NE(sm->playSound("LONG", 1.0), "") << i;
    EXPECT_EQ(sm->playSound("SHORT", 1.0), "");
    EXPECT_EQ(sm->playing().size(), 16u);
    sm->stopAllSounds();
    EXPECT_TRUE(sm->playing().empty());
    EXPECT_EQ(finished.size(), 16u);
    EXPECT_NE(sm->playSound("SHORT", 1.0), "");
}

TEST_F(CoreSound, FinishedSoundsAreHandedToTheMainLoop) {
    TovTest::TestHarness h(*app);
    std::string id = sm->playSound("SHORT", 1.0);
    ASSERT_NE(id, "");
    int channel = channelOf(id);
    ASSERT_TRUE(waitUntilSilent(channel));
    // The audio thread only queued the report; nothing changed yet.
    EXPECT_EQ(sm->playing().size(), 1u);
    EXPECT_TRUE(finished.empty());
    h.frame();
    EXPECT_TRUE(sm->playing().empty());
    EXPECT_EQ(finished, std::vector<std::string>{"SHORT"});
    EXPECT_TRUE(finishedOnMainThread);

    // A sound started on the channel of an unprocessed report survives that report.
    id = sm->playSound("SHORT", 1.0);
    channel = channelOf(id);
    ASSERT_TRUE(waitUntilSilent(channel));
    std::string next = sm->playSound("LONG", 1.0);
    ASSERT_EQ(channelOf(next), channel);
    ASSERT_EQ(sm->playing().size(), 1u);
    EXPECT_EQ(sm->playing().front().playId, next);
    h.frame();
    EXPECT_EQ(sm->playing().size(), 1u);
    EXPECT_EQ(finished.size(), 2u);
}

// Under a test clock the device stays paused and a sound ends when its length has passed on
// that clock, however long the machine takes meanwhile: what follows (a voice's next word,
// a free channel for the next sound) comes at the same pass on every run.
TEST_F(CoreSound, UnderATestClockSoundsEndOnThatClock) {
    TovTest::FakeClock clock;
    TovTest::TestHarness h(*app, &clock);
    h.frame(0);
    const std::string id = sm->playSound("SHORT", 1.0);  // 30 ms
    ASSERT_NE(id, "");
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PAUSED);
    SDL_Delay(200);
    h.frame(29);
    EXPECT_TRUE(finished.empty()) << "ended on the machine's time";
    EXPECT_EQ(sm->playing().size(), 1u);
    h.frame(1);
    EXPECT_EQ(finished, std::vector<std::string>{"SHORT"});
    EXPECT_TRUE(sm->playing().empty());

    // Every channel busy: a sound is refused until the clock frees one, then takes it.
    for (int i = 0; i < 15; ++i) ASSERT_NE(sm->playSound("LONG", 1.0), "") << i;
    ASSERT_NE(sm->playSound("SHORT", 1.0), "");
    EXPECT_EQ(sm->playSound("SHORT", 1.0), "");
    clock.advance(30);
    EXPECT_NE(sm->playSound("SHORT", 1.0), "") << "the played-out channel is free again";
    EXPECT_EQ(sm->playing().size(), 16u);
    EXPECT_EQ(finished.size(), 2u);
}

TEST_F(CoreSound, SkatBookkeepingHasNoIdsAndNoSignal) {
    sm->simpleBookkeeping = true;
    EXPECT_EQ(sm->playSound("LONG", 1.0), "");
    EXPECT_EQ(sm->playing().size(), 1u);
    sm->stopSound("LONG");
    EXPECT_TRUE(sm->playing().empty());
    EXPECT_TRUE(finished.empty());
    sm->effectsOff = true;
    sm->playSound("LONG", 1.0);
    EXPECT_TRUE(sm->playing().empty());
}

TEST_F(CoreSound, MusicPlayer) {
    TovMusicPlayer& music = TovMusicPlayer::instance();
    EXPECT_TRUE(music.isStopped());
    ASSERT_TRUE(music.loadMusic("sounds/long.wav"));
    EXPECT_TRUE(music.play());
    EXPECT_FALSE(music.isStopped());
    music.pause();
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_TRUE(music.play());   // resumes
    EXPECT_FALSE(Mix_PausedMusic());
    music.setVolume(50);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    music.stop();
    EXPECT_TRUE(music.isStopped());
    // A missing track replaces the old one with none.
    EXPECT_FALSE(music.loadMusic("music/missing.mp3"));
    EXPECT_FALSE(music.play());
    // A track that ends is reported through the finished flag.
    ASSERT_TRUE(music.loadMusic("sounds/short.wav"));
    ASSERT_TRUE(music.play());
    for (int i = 0; i < 300 && !music.isStopped(); ++i) SDL_Delay(10);
    EXPECT_TRUE(music.isStopped());
}


// With nothing to hear, SDL's audio thread has nothing to mix: the device waits paused and
// runs again the moment a sound or music starts.
TEST_F(CoreSound, TheDeviceIsPausedWhileNothingIsHeard) {
    TovTest::TestHarness h(*app);
    h.frame();
    ASSERT_NE(mixerDeviceStatus(), SDL_AUDIO_STOPPED) << "no audio device open";
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PAUSED) << "silent at start";

    const std::string id = sm->playSound("SHORT", 1.0);
    ASSERT_NE(id, "");
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PLAYING) << "a sound plays";
    ASSERT_TRUE(waitUntilSilent(channelOf(id)));
    h.frame();
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PAUSED) << "the sound ended";

    TovMusicPlayer& music = TovMusicPlayer::instance();
    ASSERT_TRUE(music.loadMusic("sounds/long.wav"));
    ASSERT_TRUE(music.play());
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PLAYING) << "music plays";
    music.setVolume(0);
    h.frame();
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PAUSED) << "music at no volume";
    music.setVolume(80);
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PLAYING) << "music heard again";
    music.stop();
    h.frame();
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PAUSED) << "music stopped";
}
