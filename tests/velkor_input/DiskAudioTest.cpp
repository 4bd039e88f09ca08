// Real output through SDL_mixer, recorded by SDL's disk audio driver: an
// effect is heard, and the music fades from one name to the other.
#include "SoundFixture.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace Velkor;
using namespace VelkorInputTest;

namespace {

constexpr int kRate = 44100; // the mixer's rate; two channels of 16 bits

class DiskAudio : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        recording = folder + "/output.raw";
        // SDL looks at these variables when the audio driver starts and the device opens, so both
        // must be set before init().
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        platform::setAudioFactory(platform::createSdlAudioFactory());
        audio = nullptr;
        ASSERT_TRUE(SoundManager::instance().init(&config)) << SDL_GetError();
        // Second 0 of the tests is taken right after the device opened. window() uses the same
        // seconds as offsets into the recording, so the two agree only roughly, and the tests
        // leave margins of 50 ms or more around what they measure.
        start = std::chrono::steady_clock::now();
    }
    void TearDown() override {
        // Music and effects are let go before the device closes, and the driver variable returns
        // to dummy so that later tests in the same process do not write a recording.
        MusicManager::instance().clear();
        SoundManager::instance().shutdown();
        platform::closeAudio();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SoundFixture::TearDown();
    }
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Runs the managers' updates in real time until the given second.
    void runUntil(double second) {
        double last = elapsed();
        while (elapsed() < second) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const double now = elapsed();
            SoundManager::instance().update();
            // The music fades by the time really passed since the last round, not by a fixed 10
            // ms, because sleep_for may take longer than asked.
            MusicManager::instance().update(now - last);
            last = now;
        }
    }
    // The left channel of the recording from second a to b.
    std::vector<int16_t> window(double a, double b) {
        std::ifstream file(recording, std::ios::binary);
        std::vector<int16_t> left;
        // A frame is 4 bytes, two channels of 2 bytes. The cast rounds to whole frames before the
        // multiplication, so the read never starts in the middle of a frame and takes the right
        // channel for the left: a = 0.5 gives frame 22050, byte 88200.
        file.seekg(static_cast<std::streamoff>(a * kRate) * 4);
        const size_t frames = static_cast<size_t>((b - a) * kRate);
        std::vector<int16_t> frame(2);
        // The loop also stops at the end of the file, so a window past the recording comes back
        // shorter or empty.
        for (size_t i = 0; i < frames && file.read(reinterpret_cast<char*>(frame.data()), 4); ++i)
            left.push_back(frame[0]);
        return left;
    }
    static double rms(const std::vector<int16_t>& samples) {
        double sum = 0;
        for (int16_t s : samples) sum += double(s) * s;
        // An empty window counts as silence instead of dividing by zero.
        return samples.empty() ? 0 : std::sqrt(sum / samples.size());
    }
    // A sine crosses zero twice per period, so half the crossings over the window's length is the
    // pitch: 132 crossings in 0.15 s are 66 periods, or 440 Hz. An empty window gives NaN, which
    // EXPECT_NEAR rejects.
    static double frequency(const std::vector<int16_t>& samples) {
        int crossings = 0;
        for (size_t i = 1; i < samples.size(); ++i)
            if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
        return crossings / 2.0 / (double(samples.size()) / kRate);
    }

    std::string recording;
    std::chrono::steady_clock::time_point start;
};

TEST_F(DiskAudio, AnEffectPlayedIsInTheRecording) {
    writeFile("ton.wav", TovTest::makeWav(300, 440));
    SoundManager::instance().loadSounds(list(L"<S><SOUND NAME=\"TON\" FILENAME=\"ton.wav\"/></S>"));
    // Leaves a stretch without sound at the head of the recording for the silence check below.
    runUntil(0.2);
    std::shared_ptr<PlayingSound> sound = SoundManager::instance().playSound(L"TON");
    ASSERT_NE(sound, nullptr);
    const double startedAt = elapsed();
    sound->start(1.0, false);
    bool ended = false;
    struct Ended : sigslot::has_slots {
        bool* flag = nullptr;
        void ended() { *flag = true; }
    } watcher;
    watcher.flag = &ended;
    sound->onPlaybackEnded.connect(&watcher, &Ended::ended);
    // The tone lasts 0.3 s. The rest of the time lets the updates notice its end and emit the
    // signal.
    runUntil(startedAt + 0.7);
    EXPECT_TRUE(ended);
    // The device is closed before the file is read, so the recording is complete. TearDown makes
    // the same two calls again, so both must bear being repeated.
    SoundManager::instance().shutdown();
    platform::closeAudio();
    EXPECT_LT(rms(window(0.0, 0.15)), 50.0); // silence before
    // This window lies inside the 300 ms tone: 50 ms are left at the front for a late start and
    // 100 ms at the back.
    const std::vector<int16_t> tone = window(startedAt + 0.05, startedAt + 0.2);
    EXPECT_GT(rms(tone), 2000.0);
    EXPECT_NEAR(frequency(tone), 440.0, 30.0);
}

// The state of the one audio device the mixer opened.
SDL_AudioStatus mixerDeviceStatus() {
    // SDL numbers devices from 1 and reports an unused id as stopped, so the first one that is
    // playing or paused is taken to be the mixer's.
    for (SDL_AudioDeviceID id = 1; id <= 8; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return SDL_GetAudioDeviceStatus(id);
    return SDL_AUDIO_STOPPED;
}

// Nothing to hear, nothing to mix: the device waits paused until an effect starts.
TEST_F(DiskAudio, TheDeviceIsPausedWhileNothingIsHeard) {
    writeFile("ton.wav", TovTest::makeWav(200, 440));
    SoundManager::instance().loadSounds(list(L"<S><SOUND NAME=\"TON\" FILENAME=\"ton.wav\"/></S>"));
    runUntil(0.1);
    // Checked first so that a device which never opened gets its own message instead of failing as
    // not paused.
    ASSERT_NE(mixerDeviceStatus(), SDL_AUDIO_STOPPED) << "no audio device open";
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PAUSED) << "silent at start";
    std::shared_ptr<PlayingSound> sound = SoundManager::instance().playSound(L"TON");
    ASSERT_NE(sound, nullptr);
    sound->start(1.0, false);
    // No update runs between start() and this check, so start() itself must wake the device.
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PLAYING) << "the effect plays";
    runUntil(elapsed() + 0.6);
    EXPECT_EQ(mixerDeviceStatus(), SDL_AUDIO_PAUSED) << "the effect ended";
}

TEST_F(DiskAudio, MusicFadesFromOneNameToTheOther) {
    // Both tracks last 4 s and the whole run takes about 3.7 s, so neither reaches its end. A drop
    // in level therefore comes from the fade.
    writeFile("tief.wav", TovTest::makeWav(4000, 300));
    writeFile("hoch.wav", TovTest::makeWav(4000, 1200));
    MusicManager::instance().loadMusicList(
        list(L"<S><MUSIC NAME=\"TIEF\" FILENAME=\"tief.wav\"/><MUSIC NAME=\"HOCH\" FILENAME=\"hoch.wav\"/></S>"));
    MusicManager& music = MusicManager::instance();
    music.playTrack(L"TIEF", false);
    const double firstAt = elapsed();
    runUntil(firstAt + 1.3);
    music.playTrack(L"HOCH", false);
    const double changeAt = elapsed();
    runUntil(changeAt + 2.4);
    EXPECT_EQ(music.currentName(), L"HOCH");
    EXPECT_EQ(music.state(), MusicManager::Playing);
    // The music goes before the device it plays on, and the device closes before the windows are
    // read.
    music.clear();
    platform::closeAudio();

    // Four windows follow the change: early in the fade in, at full level, late in the fade out,
    // and after the second track has come up. The levels are compared with each other rather than
    // with fixed values, so the test does not depend on the volume setting.
    const double rising = rms(window(firstAt + 0.1, firstAt + 0.25));
    const std::vector<int16_t> full = window(firstAt + 1.05, firstAt + 1.25);
    EXPECT_GT(rms(full), 2.0 * rising); // faded in
    EXPECT_NEAR(frequency(full), 300.0, 30.0);
    const double falling = rms(window(changeAt + 0.75, changeAt + 0.9));
    EXPECT_LT(falling, rms(full) / 2.0); // faded out
    const std::vector<int16_t> next = window(changeAt + 2.1, changeAt + 2.3);
    // The second track is measured against the tail of the first. The pitch check after it proves
    // that the sound is the new track and not the old one grown loud again.
    EXPECT_GT(rms(next), 2.0 * falling);
    EXPECT_NEAR(frequency(next), 1200.0, 60.0);
}

} // namespace
