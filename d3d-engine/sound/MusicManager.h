#pragma once
// Background music: the "MUSIC" entries of the sound list, played by name
// with fades; several files may share a name and each time a track ends
// another of them is chosen at random. Paused while the window is inactive.

#include "sigslot.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velkor {

class XMLNode;
namespace platform {
class MusicStream;
}

using HRESULT = long;

// One music file and its stream: 0 closed, 1 stopped, 2 paused, 3 playing.
class MusicPlayer {
public:
    enum State { Closed = 0, Stopped = 1, Paused = 2, Playing = 3 };
    static constexpr HRESULT kNotStoppedOrPaused = static_cast<HRESULT>(0x80000000L);
    static constexpr HRESULT kNotPlayingOrStopped = static_cast<HRESULT>(0x80000001L);
    static constexpr HRESULT kClosed = static_cast<HRESULT>(0x80000002L);
    static constexpr HRESULT kNotPlayingOrPaused = static_cast<HRESULT>(0x80000003L);
    static constexpr HRESULT kNoVolume = static_cast<HRESULT>(0x80000004L);

    MusicPlayer();
    ~MusicPlayer();
    HRESULT open(const std::wstring& file);
    HRESULT close();
    HRESULT play();
    HRESULT pause();
    HRESULT stop();
    HRESULT rewind();
    HRESULT setVolume(long centibels);
    bool hasEnded();

    std::wstring fileName;
    int state = Closed;

private:
    std::unique_ptr<platform::MusicStream> stream_;
};

class MusicManager : public sigslot::has_slots {
public:
    enum State { Stopped = 0, Paused = 1, FadingIn = 2, FadingOut = 3, Playing = 4 };
    enum Request { RequestPause = 1, RequestPlay = 2 };

    static MusicManager& instance();
    ~MusicManager() override;

    void loadMusicList(const XMLNode& root);
    void playTrack(const std::wstring& name, bool restart);
    void pause();
    void setMusicVolume(double volume);
    void update(double realStep);
    void setAppActive(const bool& active) { appActive_ = active; }

    int state() const { return state_; }
    double fadeLevel() const { return fadeLevel_; }
    const std::wstring& currentName() const { return currentName_; }
    const std::wstring& queuedName() const { return queuedName_; }
    MusicPlayer* currentPlayer() const { return current_; }
    MusicPlayer* playerFor(const std::wstring& file) const;
    // Picks among files of one name; rand() unless a test sets another.
    std::function<unsigned()> random;
    // Stops, closes and drops every player and entry (exit, tests).
    void clear();

private:
    MusicManager();
    bool startTrack(const std::wstring& name);
    void applyVolume();
    void resume();

    struct Entry {
        std::wstring name;
        std::wstring fileName;
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::wstring, std::vector<size_t>> entriesByName_;
    std::map<std::wstring, std::unique_ptr<MusicPlayer>> playersByFile_;
    std::wstring currentName_;
    MusicPlayer* current_ = nullptr;
    int state_ = Stopped;
    int requested_ = RequestPlay;
    std::wstring queuedName_;
    double fadeLevel_ = 0.0;
    double fadeSpeed_ = 1.0;
    bool appActive_ = true;
};

} // namespace Velkor
