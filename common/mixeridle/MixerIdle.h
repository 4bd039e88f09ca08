#pragma once
// SDL_mixer keeps its device running while nothing plays: SDL's audio thread wakes for
// every buffer and the mixer fills it with silence. Paused, the device asks for nothing.

namespace mixeridle {

// Pauses the mixer's device while no channel plays and no music is heard, resumes it as
// soon as one does. Called after starting a sound or music and once a pass.
void pauseWhileSilent();

// True while the mixer's device is open and paused.
bool devicePaused();

// Keeps the device paused whatever plays (tests, whose sounds end on the engine clock).
void holdPaused(bool hold);

// True while holdPaused holds the device: sounds then end on the engine clock.
bool heldPaused();

} // namespace mixeridle
