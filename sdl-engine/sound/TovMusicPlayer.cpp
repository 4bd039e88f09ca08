/*
 * Plays a single track on SDL_mixer's music stream. Loading halts and frees the old track before
 * the new one is opened, and playing either resumes a paused track or starts the loaded one. The
 * end of a track arrives through a hook that raises an atomic flag, which isStopped() combines
 * with the player's own stopped state.
 */
#include "sound/TovMusicPlayer.h"

#include "core/TovFileSystem.h"
#include "MixerIdle.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

namespace TovEngine {

namespace {
TovMusicPlayer* g_player = nullptr;
// Set from the audio thread when the track has ended.
std::atomic<bool> g_finished{false};
} // namespace

TovMusicPlayer& TovMusicPlayer::instance() {
    if (!g_player) g_player = new TovMusicPlayer();
    return *g_player;
}

bool TovMusicPlayer::hasInstance() { return g_player != nullptr; }

void TovMusicPlayer::destroyInstance() {
    delete g_player;
    g_player = nullptr;
}

TovMusicPlayer::TovMusicPlayer() {
    g_finished = false;
    Mix_VolumeMusic(128);
}

TovMusicPlayer::~TovMusicPlayer() {
    if (!disabled) stop();
    if (m_track) Mix_FreeMusic(m_track);
    m_track = nullptr;
    if (g_player == this) g_player = nullptr;
}

void TovMusicPlayer::musicFinishedHook() { g_finished = true; }

bool TovMusicPlayer::loadMusic(const std::string& path) {
    if (disabled || path.empty()) return false;
    Mix_HaltMusic();
    m_stopped = true;
    Mix_HookMusicFinished(nullptr);
    if (m_track) Mix_FreeMusic(m_track);
    m_track = nullptr;
    m_path.clear();
    if (!m_fileSystem) return false;
    SDL_RWops* rw = m_fileSystem->openAsset(path);
    if (!rw) return false;
    // The 1 hands the stream to SDL_mixer, which closes it even when decoding fails.
    m_track = Mix_LoadMUS_RW(rw, 1);
    if (m_track) m_path = path;
    return m_track != nullptr;
}

bool TovMusicPlayer::play() {
    if (disabled || !m_track) return false;
    // SDL_mixer keeps its paused flag across a halt; only a loaded, paused track resumes.
    if (Mix_PausedMusic() && Mix_PlayingMusic()) {
        Mix_ResumeMusic();
    } else if (Mix_PlayMusic(m_track, 0) != 0) {
        return false;
    }
    m_stopped = false;
    // A flag left over from the previous run would make isStopped() report true while this one
    // plays.
    g_finished = false;
    Mix_HookMusicFinished(&TovMusicPlayer::musicFinishedHook);
    mixeridle::pauseWhileSilent();
    return true;
}

void TovMusicPlayer::stop() {
    Mix_HaltMusic();
    m_stopped = true;
    Mix_HookMusicFinished(nullptr);
}

void TovMusicPlayer::pause() {
    if (Mix_PlayingMusic()) Mix_PauseMusic();
}

void TovMusicPlayer::rewind() { Mix_RewindMusic(); }

void TovMusicPlayer::setVolume(uint16_t percent) {
    // The starting value of 100 matches the 128 set in the constructor, so skipping an equal value
    // leaves the mixer in step.
    if (percent == m_volume) return;
    m_volume = percent;
    // Maps percent to the mixer's 0 to 128 and truncates: 50 gives 64, 33 gives 42.24 and so 42.
    Mix_VolumeMusic(static_cast<int>(percent / 100.0 * 128.0));
    mixeridle::pauseWhileSilent();
}

bool TovMusicPlayer::isStopped() const { return m_stopped || g_finished.load(); }

} // namespace TovEngine
