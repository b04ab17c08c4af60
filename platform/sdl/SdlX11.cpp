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

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
    if (!g_filtering)
        return;
    g_filtering = false;
    XSetErrorHandler(g_previousHandler);
    XSetIOErrorHandler(g_previousIOHandler);
    g_previousHandler = nullptr;
    g_previousIOHandler = nullptr;
}

bool X11DisplayOpens()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

bool PutPixelsX11(SDL_Window* window, const BackendPixels& pixels, const SDL_Rect* rects, int count)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (pixels.pixels == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const ::Window target = info.info.x11.window;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, target, &attributes) == 0 || attributes.visual == nullptr)
        return false;
    const Visual* visual = attributes.visual;
    if ((attributes.depth != 24 && attributes.depth != 32) || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF)
        return false;
    // The image only borrows the pixels: they are words of this machine's byte order.
    XImage* image =
        XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                     reinterpret_cast<char*>(pixels.pixels), static_cast<unsigned>(pixels.width),
                     static_cast<unsigned>(pixels.height), 32, pixels.pitch * 4);
    if (image == nullptr)
        return false;
    image->byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
    GC gc = XCreateGC(display, target, 0, nullptr);
    for (int i = 0; i < count; ++i)
        XPutImage(display, target, gc, image, rects[i].x, rects[i].y, rects[i].x, rects[i].y,
                  static_cast<unsigned>(rects[i].w), static_cast<unsigned>(rects[i].h));
    XFreeGC(display, gc);
    image->data = nullptr;
    XDestroyImage(image);
    XFlush(display);
    return true;
}

bool ScreenSizeX11(SDL_Window* window, int* width, int* height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0 ||
        attributes.screen == nullptr)
        return false;
    ::Window root = 0;
    int x = 0;
    int y = 0;
    unsigned w = 0;
    unsigned h = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (XGetGeometry(info.info.x11.display, RootWindowOfScreen(attributes.screen), &root, &x, &y, &w, &h,
                     &border, &depth) == 0)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool WorkAreaX11(SDL_Window* window, BackendRect* area)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 || attributes.screen == nullptr)
        return false;
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
    if (workArea == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The first desktop's area: x, y, width, height.
    const bool read =
        XGetWindowProperty(display, RootWindowOfScreen(attributes.screen), workArea, 0, 4, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4 && data != nullptr;
    if (read) {
        const long* v = reinterpret_cast<const long*>(data);
        *area = BackendRect {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                             static_cast<int>(v[3])};
    }
    if (data != nullptr)
        XFree(data);
    return read && area->width > 0 && area->height > 0;
}

bool SetIconsX11(SDL_Window* window, const BackendWindowSpec& spec)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (spec.icon == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    // Each image is its width, its height and its pixels 0xAARRGGBB; Xlib takes 32-bit items as
    // longs.
    std::vector<long> items;
    const auto add = [&items](const std::uint32_t* pixels, int size) {
        if (pixels == nullptr || size <= 0)
            return;
        items.push_back(size);
        items.push_back(size);
        for (std::size_t i = 0; i < static_cast<std::size_t>(size) * static_cast<std::size_t>(size); ++i)
            items.push_back(static_cast<long>(pixels[i]));
    };
    add(spec.icon, spec.iconSize);
    for (int i = 0; i < spec.moreIconCount; ++i)
        add(spec.moreIcons[i], spec.moreIconSizes[i]);
    Display* display = info.info.x11.display;
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, info.info.x11.window, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
    XFlush(display);
    return true;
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
