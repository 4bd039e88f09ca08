/*
 * Hands out a function that copies a rectangle of an X11 window's back buffer to the screen
 * through GLX, or an empty one where the window or the GLX extension does not allow it.
 */
#include "GLWindowAreaCopy.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/glx.h>

namespace Velkor::platform {

WindowAreaCopy windowAreaCopy(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL needs the version filled in before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* display = info.info.x11.display;
    const ::Window drawable = info.info.x11.window;
    if (!display || !drawable || !epoxy_has_glx(display) ||
        !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer"))
        return {};
    // Holds the raw handles, so it is usable only while the window exists.
    return [display, drawable](int x, int y, int width, int height) {
        glXCopySubBufferMESA(display, drawable, x, y, width, height);
    };
}

} // namespace Velkor::platform
