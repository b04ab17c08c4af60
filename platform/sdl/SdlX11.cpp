// X11 only: SDL 2.26 wakes its event wait by sending a message to one of our windows over a
// second connection to the X server. When that window is destroyed on the main connection just
// after, the server may see the destruction first and answer the message with BadWindow, and
// Xlib's default error handler then ends the program. A wakeup for a window that is gone is
// harmless, so that one error is dropped; every other error goes to the handler before ours.

// Xlib's macros (None, Bool, ...) clash with our names, so its headers come last.
#include "platform/sdl/SdlBackend.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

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

void* X11DisplayOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

int X11Descriptor(void* display) { return ConnectionNumber(static_cast<Display*>(display)); }

bool X11EventsQueued(void* display)
{
    return XEventsQueued(static_cast<Display*>(display), QueuedAlready) > 0;
}

void RemoveX11ErrorFilter()
{
    if (!g_previousHandler)
        return;
    XSetErrorHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

} // namespace kesta
