#pragma once
// Short sound effects by name on SDL_mixer channels.

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

struct Mix_Chunk;

namespace TovEngine {

class TovFileSystem;

struct TovSound {
    Mix_Chunk* chunk = nullptr;   // owned by the manager
    std::string name;
    std::string path;
};

struct TovPlayingSound {
    TovSound* sound = nullptr;
    int channel = -1;
    std::string playId;
    uint32_t startedAt = 0;  // engine ticks
};

class TovSoundManager {
public:
    using FinishedSignal = boost::signals2::signal<void(const std::string&)>;

    // Made on first use; the application base deletes it at exit.
    static TovSoundManager& instance();
    static bool hasInstance();
    static void destroyInstance();

    ~TovSoundManager();
    TovSoundManager(const TovSoundManager&) = delete;
    TovSoundManager& operator=(const TovSoundManager&) = delete;

    void setFileSystem(TovFileSystem* fileSystem) { m_fileSystem = fileSystem; }
    TovFileSystem* fileSystem() const { return m_fileSystem; }

    // First registration of a name wins; the WAV data comes from the archive.
    bool loadSound(const std::string& name, const std::string& path);
    // Remembers a sound that exists but is decoded only when first played (start-up does
    // not pay for hundreds of rarely heard voices). False when the asset is missing.
    bool registerSound(const std::string& name, const std::string& path);
    // Loaded, or registered to load on first play.
    bool isLoaded(const std::string& name) const { return m_sounds.count(name) != 0 || m_deferred.count(name) != 0; }
    // Play id of the started sound, "" when nothing was started.
    std::string playSound(const std::string& name, double volume);
    void stopSound(const std::string& name);
    void stopAllSounds();
    void unloadSound(const std::string& name);
    // Main thread, once a pass: forgets finished sounds and emits finished for each.
    void processFinishedChannels();

    const std::list<TovPlayingSound>& playing() const { return m_playing; }
    FinishedSignal& finishedSignal() { return m_finished; }

    // Every effective volume is multiplied by it.
    double masterVolume = 1.0;
    // The Skat program's effect switches: while either is set nothing plays.
    bool effectsOff = false;
    bool audioOff = false;
    // The Skat program's bookkeeping: no play ids, no finished signal, no channel volume.
    bool simpleBookkeeping = false;

    // Tests: the device stays paused and a sound ends when its length has passed on the
    // engine clock. Free channels and the order of what follows a sound's end (the voices'
    // next words, the play ids drawn from rand()) then do not depend on the machine's speed.
    static void setPlaybackOnEngineClock(bool on);

    // Called by SDL_mixer, possibly on its audio thread: only queues the channel.
    static void channelFinishedHook(int channel);

private:
    TovSoundManager();
    bool takeFinishedChannel(int& channel);
    // With playback on the engine clock: halts the channels whose sound has had its length.
    void haltSoundsPlayedOut();

    std::unordered_map<std::string, TovSound*> m_sounds;
    std::unordered_map<std::string, std::string> m_deferred;  // name -> path, not yet decoded
    std::list<TovPlayingSound> m_playing;
    TovFileSystem* m_fileSystem = nullptr;
    FinishedSignal m_finished;
    std::deque<int> m_finishedChannels;   // guarded by the queue lock
};

} // namespace TovEngine
