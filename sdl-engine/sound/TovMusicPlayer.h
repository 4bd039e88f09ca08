#pragma once
// One streamed music track (MP3 or OGG from the archive).

#include <cstdint>
#include <string>

typedef struct _Mix_Music Mix_Music;

namespace TovEngine {

class TovFileSystem;

class TovMusicPlayer {
public:
    static TovMusicPlayer& instance();
    static bool hasInstance();
    // Stops and frees the track and clears the instance.
    static void destroyInstance();

    ~TovMusicPlayer();
    TovMusicPlayer(const TovMusicPlayer&) = delete;
    TovMusicPlayer& operator=(const TovMusicPlayer&) = delete;

    void setFileSystem(TovFileSystem* fileSystem) { m_fileSystem = fileSystem; }

    // Replaces the track; a missing or undecodable asset leaves no track at all.
    bool loadMusic(const std::string& path);
    // Resumes a paused track, else starts it from the beginning (once).
    bool play();
    void stop();
    void pause();
    void rewind();
    void setVolume(uint16_t percent);
    uint16_t volume() const { return m_volume; }
    // True when stopped or when the track has ended.
    bool isStopped() const;
    bool hasTrack() const { return m_track != nullptr; }
    // The asset path of the loaded track ("" without one).
    const std::string& trackPath() const { return m_path; }

    // No audio device: nothing is loaded or played.
    bool disabled = false;

    // Called by SDL_mixer on its audio thread: only sets the finished flag.
    static void musicFinishedHook();

private:
    TovMusicPlayer();

    Mix_Music* m_track = nullptr;
    bool m_stopped = true;
    uint16_t m_volume = 100;
    std::string m_path;
    TovFileSystem* m_fileSystem = nullptr;
};

} // namespace TovEngine
