#pragma once
// The renderer a window draws with: SDL's accelerated one where a graphics card draws,
// its software one where GL itself is rasterised by the processor.

#include <SDL.h>

namespace TovEngine {

// True for the GL renderer strings of Mesa's processor rasterisers (llvmpipe, softpipe,
// swrast). There SDL's GL path rasterises every draw, then copies the frame once more at
// present; the software renderer draws into the window's shared image at once.
bool tovGLRastersOnTheProcessor(const char* glRenderer);

// Whether the device folder (/dev) holds a graphics card's node: a DRM card or render
// node, NVIDIA's device or WSL's GPU. Without one GL can only run on the processor.
bool tovGraphicsDevicePresent(const char* devFolder = "/dev");

// The accelerated renderer with the given flags, replaced by the software one when GL
// runs on the processor, unless the user names a driver (SDL_RENDER_DRIVER). Without a
// graphics device GL is never loaded: a GL context once made keeps its library, some
// 50 MB, in the process for good. Null when none could be made. software tells which
// one the window got.
SDL_Renderer* tovCreateWindowRenderer(SDL_Window* window, Uint32 flags, bool& software,
                                      const char* devFolder = "/dev");

} // namespace TovEngine
