#include "app/MusikBlende.h"

#include "sound/TovMusicPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace skattisch {

void MusikBlende::update(double dt, bool inGame, int musicVolume, TovEngine::TovMusicPlayer& player,
                         const std::function<int()>& randomNumber) {
    if (!inGameKnown) {
        inGameKnown = true;
        lastInGame = inGame;
    }
    if (inGame != lastInGame) {
        speed = inGame ? kFadePerSecond : -kFadePerSecond;
        lastInGame = inGame;
    }
    const double volume = std::clamp(musicVolume, 0, 100) / 100.0;
    const int percent = int(std::clamp(level * volume * 100.0, 0.0, 100.0));
    if (percent <= 0) {
        if (!player.disabled && !player.isStopped())
            player.stop();
    } else {
        if (inGame && player.isStopped()) {
            // A new track whenever the last one has ended.
            const int pick = randomNumber ? randomNumber() : 0;
            player.loadMusic("musik/hintergrundkulisse" + std::to_string(((pick % 3) + 3) % 3) + ".mp3");
            if (!player.disabled)
                player.rewind();
            player.play();
        }
        if (!player.disabled && percent != player.volume())
            player.setVolume(uint16_t(percent));
    }
    // A frame time that is not a number must not stop the fade for good.
    if (std::isfinite(dt))
        level = std::clamp(level + speed * dt, 0.0, 1.0);
}

} // namespace skattisch
