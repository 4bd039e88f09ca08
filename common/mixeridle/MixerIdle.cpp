#include "MixerIdle.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace mixeridle {

namespace {

// SDL_mixer does not tell its device; it is the one output device this process opens.
// SDL numbers opened devices from 2 (1 is its legacy one); the few first are looked at.
SDL_AudioDeviceID mixerDevice() {
    static SDL_AudioDeviceID found = 0;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) return 0;
    if (found && SDL_GetAudioDeviceStatus(found) != SDL_AUDIO_STOPPED) return found;
    found = 0;
    for (SDL_AudioDeviceID id = 1; id <= 8 && !found; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) found = id;
    return found;
}

bool g_holdPaused = false;

bool audible() {
    if (Mix_Playing(-1) > 0) return true;
    return Mix_PlayingMusic() && !Mix_PausedMusic() && Mix_VolumeMusic(-1) > 0;
}

} // namespace

void pauseWhileSilent() {
    const SDL_AudioDeviceID device = mixerDevice();
    if (!device) return;
    const bool wanted = g_holdPaused || !audible();
    if (wanted != (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PAUSED)) SDL_PauseAudioDevice(device, wanted ? 1 : 0);
}

bool devicePaused() {
    const SDL_AudioDeviceID device = mixerDevice();
    return device && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PAUSED;
}

void holdPaused(bool hold) {
    g_holdPaused = hold;
    pauseWhileSilent();
}

bool heldPaused() { return g_holdPaused; }

} // namespace mixeridle
