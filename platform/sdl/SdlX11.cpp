// X11 only: SDL 2.26 wakes its event wait by sending a message to one of our windows over a
// second connection to the X server. When that window is destroyed on the main connection just
// after, the server may see the destruction first and answer the message with BadWindow, and
// Xlib's default error handler then ends the program. A wakeup for a window that is gone is
// harmless, so that one error is dropped; every other error goes to the handler before ours.

//
// A connection to the X server that breaks (the server ends, or the window manager has the
// client killed) cannot be mended: Xlib calls its I/O error handler and the program must end.
// Xlib's own handler would call exit(), whose teardown talks to the display it has just lost and
// destroys objects other threads still use; ours says what happened and ends the process there.

// Xlib's macros (None, Bool, ...) clash with our names, so its headers come last.
#include "platform/sdl/SdlBackend.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace kesta {

namespace {

XErrorHandler g_previousHandler = nullptr;
XIOErrorHandler g_previousIOHandler = nullptr;
bool g_filtering = false;

void WriteAll(const char* text)
{
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t n = write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Any thread may meet the broken connection (the main loop, or SDL's wakeup from another thread);
// whichever does ends the process without running anything more of it.
[[noreturn]] int OnXIOError(Display* display)
{
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    std::string line = "kesta: lost the connection to the display ";
    line += name != nullptr ? name : "";
    line += "\n";
    WriteAll(line.c_str());
    _exit(1);
}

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
    if (g_filtering)
        return;
    g_filtering = true;
    g_previousHandler = XSetErrorHandler(OnXError);
    g_previousIOHandler = XSetIOErrorHandler(OnXIOError);
}

void RemoveX11ErrorFilter()
{
    if (!g_filtering)
        return;
    g_filtering = false;
    XSetErrorHandler(g_previousHandler);
    XSetIOErrorHandler(g_previousIOHandler);
    g_previousHandler = nullptr;
    g_previousIOHandler = nullptr;
}

} // namespace kesta
