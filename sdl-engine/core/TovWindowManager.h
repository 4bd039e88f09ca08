#pragma once
// Asks the windowing system whether anyone will honour a full-screen request.

struct SDL_Window;

namespace TovEngine {

// False on a bare X server (no window manager): SDL then reports the screen's size for a
// window that keeps its old one, so the picture is cut and every click lands off. True
// where nothing tells otherwise (other systems, offscreen test windows).
bool tovFullscreenHonoured(SDL_Window* window);

} // namespace TovEngine
