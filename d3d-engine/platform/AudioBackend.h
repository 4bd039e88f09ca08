#pragma once
// Sound output under the engine's sound and music managers: voices (one PCM
// buffer per sample, shared by all its voices, one mixer channel per playing
// voice) and one music stream. SDL_mixer is the real backend; the fakes record
// what they are asked and let tests end voices and tracks.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velkor::platform {

struct PcmFormat {
    uint16_t formatTag = 1; // 1 PCM
    uint16_t channels = 1;
    uint32_t samplesPerSecond = 44100;
    uint16_t bitsPerSample = 16;
};

// Hundredths of a decibel (-10000..0) as the mixer's 0..128.
int mixerVolume(long centibels);

class VoiceBackend {
public:
    virtual ~VoiceBackend() = default;
    virtual bool open() = 0;
    // A sample from PCM bytes; negative when the format cannot be played.
    virtual int createSample(const std::vector<uint8_t>& pcm, const PcmFormat& format) = 0;
    virtual void releaseSample(int sample) = 0;
    // Starts a voice of the sample; negative when it cannot play.
    virtual int play(int sample, bool loop) = 0;
    virtual void setVolume(int voice, long centibels) = 0;
    virtual long volume(int voice) const = 0;
    virtual bool isPlaying(int voice) const = 0;
    virtual void stop(int voice) = 0;
};

class MusicStream {
public:
    virtual ~MusicStream() = default;
    virtual bool open(const std::string& path) = 0;
    virtual void close() = 0;
    virtual bool play() = 0; // from where it stands
    virtual void pause() = 0;
    virtual void stop() = 0;   // holds the position
    virtual void rewind() = 0; // back to the start
    virtual void setVolume(long centibels) = 0;
    // The track played to its end since the last play.
    virtual bool hasEnded() = 0;
};

class AudioFactory {
public:
    virtual ~AudioFactory() = default;
    virtual std::unique_ptr<VoiceBackend> createVoices() = 0;
    virtual std::unique_ptr<MusicStream> createMusic() = 0;
};

// Closes the mixer device (at exit, and so a recording is complete).
void closeAudio();

// The mixer device paused while nothing is heard; once a tick.
void pauseAudioWhileSilent();

// SDL_mixer unless a test installed another factory.
AudioFactory& audioFactory();
void setAudioFactory(std::unique_ptr<AudioFactory> factory);
std::unique_ptr<AudioFactory> createSdlAudioFactory();

class FakeVoices : public VoiceBackend {
public:
    struct Voice {
        int sample = -1;
        bool loop = false;
        bool playing = true;
        long volume = 0;
    };
    bool open() override { return !failOpen; }
    int createSample(const std::vector<uint8_t>& pcm, const PcmFormat& format) override;
    void releaseSample(int sample) override { samples.erase(sample); }
    int play(int sample, bool loop) override;
    void setVolume(int voice, long centibels) override;
    long volume(int voice) const override;
    bool isPlaying(int voice) const override;
    void stop(int voice) override;
    // Every voice started without looping comes to its end.
    void finishAll();

    bool failOpen = false;
    bool failPlay = false;
    std::map<int, size_t> samples; // id -> PCM bytes
    std::map<int, Voice> voices;
    int nextId = 1;
};

class FakeMusic : public MusicStream {
public:
    bool open(const std::string& path) override;
    void close() override { opened.clear(); }
    bool play() override;
    void pause() override { playing = false; }
    void stop() override { playing = false; }
    void rewind() override { ++rewinds; }
    void setVolume(long centibels) override { volume = centibels; }
    bool hasEnded() override { return ended; }

    std::string opened;
    bool playing = false;
    bool ended = false;
    long volume = 0;
    int plays = 0;
    int rewinds = 0;
    const std::vector<std::string>* missingFiles = nullptr;
};

// Hands out fakes and keeps pointers to them for the test.
class FakeAudioFactory : public AudioFactory {
public:
    std::unique_ptr<VoiceBackend> createVoices() override;
    std::unique_ptr<MusicStream> createMusic() override;
    FakeVoices* voices = nullptr;
    std::vector<FakeMusic*> streams;
    bool failVoices = false;
    std::vector<std::string> missingFiles; // open() fails for these
};

} // namespace Velkor::platform
