/*
 * Fades the background music with a level between 0 and 1 and starts, stops and sets the player
 * from it. Each update first turns a change of inGame into a signed fade speed, then acts on the
 * player with the level reached so far, and only then moves the level on by speed times dt.
 * Nothing else advances the fade, so it depends on being called every frame.
 */
#include "app/MusikBlende.h"

#include "sound/TovMusicPlayer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace skattisch {

void MusikBlende::update(double dt, bool inGame, int musicVolume, TovEngine::TovMusicPlayer& player,
                         const std::function<int()>& randomNumber) {
    // The first call only records the state; a fade starts when a later call sees it change.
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
        const bool trackLeft = std::find(unloadable.begin(), unloadable.end(), false) != unloadable.end();
        if (inGame && player.isStopped() && !player.disabled && trackLeft) {
            // A new track whenever the last one has ended; one that failed is passed over.
            const int pick = randomNumber ? randomNumber() : 0;
            // The second remainder lifts negative picks: -1 % 3 is -1, plus 3 gives 2. The loop
            // below ends because trackLeft found a free slot.
            int track = ((pick % kTracks) + kTracks) % kTracks;
            while (unloadable[size_t(track)])
                track = (track + 1) % kTracks;
            const std::string path = "musik/hintergrundkulisse" + std::to_string(track) + ".mp3";
            if (player.loadMusic(path)) {
                player.rewind();
                player.play();
            } else {
                unloadable[size_t(track)] = true;
                SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Table music %s does not load; it is left out", path.c_str());
            }
        }
        if (!player.disabled && percent != player.volume())
            player.setVolume(uint16_t(percent));
    }
    // A frame time that is not a number must not stop the fade for good.
    if (std::isfinite(dt))
        level = std::clamp(level + speed * dt, 0.0, 1.0);
}

} // namespace skattisch
