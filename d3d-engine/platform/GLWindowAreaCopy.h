#pragma once
// Showing part of a GL window's back buffer without a swap, so the back
// buffer keeps the whole picture for the next frame.

#include <functional>

struct SDL_Window;

namespace Velkor::platform {

// Copies the rectangle (GL's window coordinates, rows bottom first) of the
// window's back buffer to the screen and leaves the back buffer as it was.
using WindowAreaCopy = std::function<void(int x, int y, int width, int height)>;

// Empty where the window system offers no such copy.
WindowAreaCopy windowAreaCopy(SDL_Window* window);

} // namespace Velkor::platform
