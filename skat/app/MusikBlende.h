#pragma once
// The table music: one of three background tracks while a match runs, faded in
// on entering the match and out on leaving it, at the profile's music volume.

#include <array>
#include <functional>

namespace TovEngine {
class TovMusicPlayer;
}

namespace skattisch {

class MusikBlende {
public:
    static constexpr double kFadePerSecond = 0.4;

    static constexpr int kTracks = 3;

    // Once per frame. musicVolume: the profile's music volume in percent (the
    // options' working copy while it is open); values outside 0-100 act as the
    // nearer end. randomNumber picks the next track. A track that does not load
    // is logged once and not tried again; with none left the table stays quiet.
    void update(double dt, bool inGame, int musicVolume, TovEngine::TovMusicPlayer& player,
                const std::function<int()>& randomNumber);

    double fade() const { return level; }
    double fadeSpeed() const { return speed; }

private:
    double level = 0.0;
    double speed = 0.0;
    bool inGameKnown = false;
    bool lastInGame = false;
    std::array<bool, kTracks> unloadable{};
};

} // namespace skattisch
