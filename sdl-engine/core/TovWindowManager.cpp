#include "core/TovWindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(TOV_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace TovEngine {

#if defined(TOV_HAVE_X11)
namespace {

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The window a property names, or None.
Window windowProperty(Display* display, Window owner, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                           &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return named;
}

// A running window manager names its check window on the root, and the check window names
// itself; a manager that exited leaves the root's entry pointing at a window that is gone.
bool windowManagerRunning(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const Window checkWindow = windowProperty(display, DefaultRootWindow(display), check);
    if (checkWindow == None) return false;
    XSync(display, False);
    auto previous = XSetErrorHandler(ignoreXError);
    const Window self = windowProperty(display, checkWindow, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return self == checkWindow;
}

} // namespace
#endif

bool tovFullscreenHonoured(SDL_Window* window) {
    if (!window) return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return true;
#if defined(TOV_HAVE_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) return windowManagerRunning(info.info.x11.display);
#endif
    return true;
}

} // namespace TovEngine
