#pragma once
// Starting SDL's video system on a screen the user can see.

#include <cstdint>
#include <string>

namespace videostart {

// Starts SDL's video system (one more reference, as SDL_InitSubSystem does).
// SDL falls back to an invisible driver (offscreen, dummy) when the real ones
// fail to open, also now and then when video starts again in one process while
// a display is there; an invisible driver is kept only when asked for by name
// (SDL_VIDEODRIVER, tests). Returns an empty text when video runs, otherwise the
// message for the user (video is not running then).
std::string startVisibleVideo();

// Sleeps until an event of the running video system is pending or ms have
// passed. The invisible drivers cannot block for input; there it looks now and
// then instead of SDL's look every millisecond.
void waitForEvent(uint32_t ms);

} // namespace videostart
