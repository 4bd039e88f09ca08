/*
 * Plays named sound effects on SDL_mixer channels and keeps a list of what is sounding. A name is
 * either decoded at once or kept as a path until its first play. When a channel ends, the hook
 * queues its number under a lock; processFinishedChannels() later drains that queue, drops the
 * matching entries and emits the finished signal. While the mixer is held paused, ends come from
 * engine ticks instead: channels whose sound has had its length are halted, which feeds the same
 * queue.
 */
#include "sound/TovSoundManager.h"

#include "core/TovClock.h"
#include "core/TovFileSystem.h"
#include "MixerIdle.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace TovEngine {

namespace {
// Guards the instance pointer as seen by the hook and the finished-channel queue.
std::mutex g_queueLock;
TovSoundManager* g_instance = nullptr;

// Length of a chunk at the opened device's format; 0 without a device.
uint32_t playedLengthMs(const Mix_Chunk* chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!chunk || !Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    const uint64_t frameBytes = uint64_t(SDL_AUDIO_BITSIZE(format) / 8) * uint64_t(channels);
    if (frameBytes == 0) return 0;
    // Rounded up: a sound has not ended before its last sample.
    const uint64_t frames = uint64_t(chunk->alen) / frameBytes;
    // Adding frequency - 1 before dividing rounds up: at 44100 Hz with 4-byte frames, 404 bytes
    // are 101 frames or 2.29 ms, and the result is 3.
    return uint32_t((frames * 1000u + uint64_t(frequency) - 1) / uint64_t(frequency));
}
} // namespace

// The mixer's held pause is the one record of it: the device and the sounds' ends agree.
void TovSoundManager::setPlaybackOnEngineClock(bool on) { mixeridle::holdPaused(on); }

void TovSoundManager::haltSoundsPlayedOut() {
    if (!mixeridle::heldPaused()) return;
    const uint32_t now = tovTicks();
    // Only a channel's newest entry is what it plays; older ones wait for their report.
    std::vector<int> seen;
    // New entries are appended, so walking backwards meets each channel's newest entry first.
    for (auto it = m_playing.rbegin(); it != m_playing.rend(); ++it) {
        if (std::find(seen.begin(), seen.end(), it->channel) != seen.end()) continue;
        seen.push_back(it->channel);
        // Halting runs the finished hook, which takes the queue lock, so this must not be called
        // with that lock held. The entry itself stays until the report is processed.
        if (now - it->startedAt >= playedLengthMs(it->sound->chunk) && Mix_Playing(it->channel))
            Mix_HaltChannel(it->channel);
    }
}

TovSoundManager& TovSoundManager::instance() {
    if (!g_instance) {
        auto* manager = new TovSoundManager();
        // Only publishing the pointer needs the lock, because the hook may read it on the audio
        // thread. A report arriving before this point finds no instance and is dropped.
        std::lock_guard<std::mutex> lock(g_queueLock);
        g_instance = manager;
    }
    return *g_instance;
}

bool TovSoundManager::hasInstance() { return g_instance != nullptr; }

void TovSoundManager::destroyInstance() {
    // The destructor clears g_instance itself, under the lock.
    delete g_instance;
}

TovSoundManager::TovSoundManager() {
    Mix_ChannelFinished(&TovSoundManager::channelFinishedHook);
}

TovSoundManager::~TovSoundManager() {
    // Halts everything before the chunks are freed. Finished signals can still be emitted from
    // here, so listeners may be called during destruction.
    stopAllSounds();
    for (auto& entry : m_sounds) {
        if (entry.second->chunk) Mix_FreeChunk(entry.second->chunk);
        delete entry.second;
    }
    m_sounds.clear();
    m_deferred.clear();
    // Detached before the queue lock is taken: SDL_mixer locks its audio here, and the audio
    // thread may hold that lock while its hook waits for ours.
    Mix_ChannelFinished(nullptr);
    std::lock_guard<std::mutex> lock(g_queueLock);
    if (g_instance == this) g_instance = nullptr;
}

void TovSoundManager::channelFinishedHook(int channel) {
    std::lock_guard<std::mutex> lock(g_queueLock);
    if (g_instance) g_instance->m_finishedChannels.push_back(channel);
}

// Takes one report per call so the lock is free again before listeners run; they may halt
// channels, and the hook then needs this non-recursive lock.
bool TovSoundManager::takeFinishedChannel(int& channel) {
    std::lock_guard<std::mutex> lock(g_queueLock);
    if (m_finishedChannels.empty()) return false;
    channel = m_finishedChannels.front();
    m_finishedChannels.pop_front();
    return true;
}

bool TovSoundManager::loadSound(const std::string& name, const std::string& path) {
    if (name.empty() || path.empty() || m_sounds.count(name) || !m_fileSystem) return false;
    SDL_RWops* rw = m_fileSystem->openAsset(path);
    if (!rw) return false;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) return false;
    m_sounds.emplace(name, new TovSound{chunk, name, path});
    return true;
}

bool TovSoundManager::registerSound(const std::string& name, const std::string& path) {
    if (name.empty() || path.empty() || m_sounds.count(name) || !m_fileSystem) return false;
    if (!m_fileSystem->assetExists(path)) return false;
    m_deferred[name] = path;
    return true;
}

std::string TovSoundManager::playSound(const std::string& name, double volume) {
    if (effectsOff || audioOff) return std::string();
    auto it = m_sounds.find(name);
    if (it == m_sounds.end()) {
        auto deferred = m_deferred.find(name);
        if (deferred == m_deferred.end()) return std::string();
        const std::string path = deferred->second;
        // The path was copied first because erasing destroys it. With the entry gone, a sound that
        // fails to decode is not tried again on later plays.
        m_deferred.erase(deferred);
        if (!loadSound(name, path)) return std::string();
        it = m_sounds.find(name);
    }
    if (volume > 1.0) volume = 1.0;
    if (!(volume > 0.0)) return std::string();   // also NaN
    double effective = masterVolume * volume;
    // With masterVolume 0.5 and volume 0.8 this is 51.2, cut to 51. The clamps below are needed
    // because masterVolume has no range check.
    int level = static_cast<int>(effective * 128.0);
    if (level < 0) level = 0;
    if (level > 128) level = 128;

    TovSound* sound = it->second;
    // Frees channels whose sound is over on the engine clock, so the play call below can pick
    // them.
    haltSoundsPlayedOut();
    // The volume belongs to the shared chunk, so it also changes earlier plays of this sound that
    // are still running.
    Mix_VolumeChunk(sound->chunk, level);
    int channel = Mix_PlayChannelTimed(-1, sound->chunk, 0, -1);
    if (channel < 0) return std::string();
    mixeridle::pauseWhileSilent();
    // SDL_mixer multiplies chunk and channel volume, so a level of 64 in both comes out at a
    // quarter of full loudness.
    if (!simpleBookkeeping) Mix_Volume(channel, level);

    // A report of whatever played on this channel before must not remove the new entry.
    processFinishedChannels();

    std::string id;
    if (!simpleBookkeeping) {
        id = "TOV_PS_" + std::to_string(channel);
        // Ten rand() draws per play: changing their number shifts the sequence for other users of
        // rand().
        for (int i = 0; i < 10; ++i) id += static_cast<char>('0' + std::rand() % 10);
    }
    m_playing.push_back(TovPlayingSound{sound, channel, id, tovTicks()});
    return id;
}

void TovSoundManager::processFinishedChannels() {
    haltSoundsPlayedOut();
    int channel;
    while (takeFinishedChannel(channel)) {
        std::vector<std::string> removed;
        for (auto it = m_playing.end(); it != m_playing.begin();) {
            --it;
            if (it->channel == channel) {
                removed.push_back(it->sound->name);
                // erase returns the element after the removed one, so the next --it lands on the
                // one before it.
                it = m_playing.erase(it);
            }
        }
        if (simpleBookkeeping) continue;
        // Emitted after the list walk, from copied names, so a listener that starts or stops
        // sounds cannot invalidate the iterator.
        for (const std::string& name : removed) m_finished(name);
    }
}

void TovSoundManager::stopSound(const std::string& name) {
    for (auto it = m_playing.rbegin(); it != m_playing.rend(); ++it)
        if (it->sound->name == name) Mix_HaltChannel(it->channel);
    // The halts above have already queued their reports, so this emits the signals; entries of the
    // name still left are then dropped without one.
    processFinishedChannels();
    for (auto it = m_playing.end(); it != m_playing.begin();) {
        --it;
        if (it->sound->name == name) it = m_playing.erase(it);
    }
}

void TovSoundManager::stopAllSounds() {
    std::vector<std::string> names;
    // Names are copied because stopSound() erases entries from m_playing. A name listed twice is
    // harmless: the second call finds nothing to stop.
    for (const TovPlayingSound& p : m_playing) names.push_back(p.sound->name);
    for (const std::string& n : names) stopSound(n);
    m_playing.clear();
}

void TovSoundManager::unloadSound(const std::string& name) {
    m_deferred.erase(name);
    // Playing entries point at the TovSound, so they must be gone before it and its chunk are
    // freed.
    stopSound(name);
    auto it = m_sounds.find(name);
    if (it == m_sounds.end()) return;
    if (it->second->chunk) Mix_FreeChunk(it->second->chunk);
    delete it->second;
    m_sounds.erase(it);
}

} // namespace TovEngine
