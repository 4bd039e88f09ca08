// The X server's keyboard (also XWayland's): the rules names it was set up
// with and the group in use. Apart from the tables: X11 defines None.
#include "SystemKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Velkor::platform {

KeyboardLayoutName readX11Layout() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return {};
    Display* connection = XOpenDisplay(nullptr);
    if (!connection) return {};
    KeyboardLayoutName name;
    const Atom rules = XInternAtom(connection, "_XKB_RULES_NAMES", True);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (rules != None &&
        XGetWindowProperty(connection, DefaultRootWindow(connection), rules, 0, 1024, False, XA_STRING, &type, &format,
                           &items, &after, &data) == Success &&
        data && format == 8) {
        // rules, model, layouts, variants, options: each ends in a NUL
        std::vector<std::string> fields(1);
        for (unsigned long i = 0; i < items; ++i) {
            if (data[i] == 0) fields.emplace_back();
            else fields.back().push_back(static_cast<char>(data[i]));
        }
        XkbStateRec state{};
        const int group = XkbGetState(connection, XkbUseCoreKbd, &state) == Success ? state.group : 0;
        if (fields.size() > 2) name = pickLayout(fields[2], fields.size() > 3 ? fields[3] : std::string(), group);
    }
    if (data) XFree(data);
    XCloseDisplay(connection);
    return name;
}

} // namespace Velkor::platform
