// X11 only: SDL 2.26 wakes its event wait by sending a message to one of our windows over a
// second connection to the X server. When that window is destroyed on the main connection just
// after, the server may see the destruction first and answer the message with BadWindow, and
// Xlib's default error handler then ends the program. A wakeup for a window that is gone is
// harmless, so that one error is dropped; every other error goes to the handler before ours.

// Xlib's macros (None, Bool, ...) clash with our names, so its headers come last.
#include "platform/sdl/SdlBackend.h"

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>

namespace kesta {

namespace {

XErrorHandler g_previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

} // namespace

void InstallX11ErrorFilter()
{
    // Without an X connection the handler is never called, so it can go in before SDL has
    // chosen its video driver.
    if (g_previousHandler)
        return;
    g_previousHandler = XSetErrorHandler(OnXError);
}

void RemoveX11ErrorFilter()
{
    if (!g_previousHandler)
        return;
    XSetErrorHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

// The desktop's dots per inch as its settings put them in the X resource database (xrdb's
// Xft.dpi), read over a connection of its own; 0 when the server or the database has none.
double ReadX11Dpi()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 0;
    double dpi = 0;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase db = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value {};
            if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
                char* end = nullptr;
                const double parsed = std::strtod(value.addr, &end);
                if (end != value.addr && parsed > 0 && parsed < 10000)
                    dpi = parsed;
            }
            XrmDestroyDatabase(db);
        }
    }
    XCloseDisplay(display);
    return dpi;
}

} // namespace kesta
