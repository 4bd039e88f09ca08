#pragma once
// Short sound effects: every "SOUND" entry of the sound list is decoded once
// into a sample with a fixed number of voices, so the same sound can be heard
// several times at once. Several entries may share a name; playing the name
// picks one of them at random.

#include "sigslot.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velkor {

struct SoundConfig;
class XMLNode;
namespace platform {
class VoiceBackend;
}

// Linear volume (0..1, clamped) in hundredths of a decibel, -10000..0.
long volumeToCentibels(double volume);

class SoundSample {
public:
    SoundSample(const std::wstring& name, const std::wstring& fileName, unsigned bufferCount,
                platform::VoiceBackend* voices);
    ~SoundSample();
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;

    // A free voice slot taken, or -1.
    int takeSlot();
    void freeSlot(int slot);
    int freeSlots() const;

    std::wstring name;
    std::wstring fileName;
    unsigned bufferCount;
    std::vector<bool> bufferFree;
    bool loaded = false;
    int pcm_ = -1; // the backend's sample, shared by every voice
    platform::VoiceBackend* voices;
};

class PlayingSound {
public:
    explicit PlayingSound(const std::shared_ptr<SoundSample>& sample);
    ~PlayingSound();
    PlayingSound(const PlayingSound&) = delete;
    PlayingSound& operator=(const PlayingSound&) = delete;

    void start(double volume, bool loop);
    bool hasBuffer() const { return slot >= 0; }
    bool isPlaying() const;
    long volume() const;
    void setVolume(long centibels);

    int slot = -1;  // the sample's voice slot, -1 without one
    int voice = -1; // the backend's voice once started
    std::weak_ptr<SoundSample> sample;
    bool finished = false;
    bool started = false;
    bool looping = false;
    bool muted = false;
    long savedVolume = 0;
    sigslot::signal0 onRemoved;
    sigslot::signal0 onPlaybackEnded;
};

class SoundManager : public sigslot::has_slots {
public:
    static SoundManager& instance();
    ~SoundManager() override;

    bool init(SoundConfig* config);
    bool init(SoundConfig& config) { return init(&config); }
    void loadSounds(const XMLNode& root);
    std::shared_ptr<PlayingSound> playSound(const std::wstring& name);
    void update();
    void setSoundVolume(double volume);
    void setMusicVolume(double volume);
    double getMusicVolume() const;
    double getSoundVolume() const;
    // Slot on the engine's activation signal: inactive sounds go silent.
    void setAppActive(const bool& active) { appActive_ = active; }

    bool isInitialised() const { return initialised; }
    const std::vector<std::shared_ptr<SoundSample>>& samples() const { return samples_; }
    size_t playingCount() const { return playing_.size(); }
    // Picks among entries of one name; rand() unless a test sets another.
    std::function<unsigned()> random;
    // Closes everything (exit, and tests between cases).
    void shutdown();

    bool initialised = false;

private:
    SoundManager();

    SoundConfig* config_ = nullptr;
    std::unique_ptr<platform::VoiceBackend> voices_;
    std::vector<std::shared_ptr<SoundSample>> samples_;
    std::unordered_map<std::wstring, std::vector<std::shared_ptr<SoundSample>>> samplesByName_;
    std::list<std::shared_ptr<PlayingSound>> playing_;
    bool appActive_ = true;
};

} // namespace Velkor
