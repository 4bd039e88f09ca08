// The GL device on Mesa's software rasteriser through SDL's offscreen driver,
// for pixel tests. Tests keep one for the whole run: the driver stays loaded,
// so what it keeps is attributed.
#pragma once

#include "RenderDevice.h"

#include <SDL.h>

#include <cstdlib>

namespace TestGL {

// Leaves window and device null when there is no video; the caller asserts.
inline void openOffscreenGL(const char* title, int width, int height, SDL_Window*& window,
                            Velkor::platform::RenderDevice*& device, int samples = 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    Velkor::platform::setGLWindowAttributes();
    window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL);
    if (window) device = Velkor::platform::createGLDevice(window, false, samples).release();
}

// Makes the device the one in use, at the given size and in the default state.
inline void useDevice(Velkor::platform::RenderDevice* device, int width, int height) {
    Velkor::platform::setRenderDevice(device);
    device->reset(width, height, false);
    device->setState(Velkor::platform::DrawState());
}

} // namespace TestGL
