#include "platform/sdl/SdlBackend.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kesta {

std::unique_ptr<IBackend> CreateSdlBackend(bool* failed)
{
    if (failed != nullptr)
        *failed = false;
    auto backend = std::make_unique<SdlBackend>();
    std::string error;
    bool reached = false;
    if (!backend->Start(&error, &reached)) {
        if (reached || failed == nullptr)
            std::fprintf(stderr, "kesta: cannot open a window: %s\n", error.c_str());
        if (failed != nullptr)
            *failed = reached;
        return nullptr;
    }
    return backend;
}

bool SdlBackend::Start(std::string* error, bool* reached)
{
    *reached = true;
    // Hints are read when the video subsystem starts or a window is made, so they go first.
    // The plain shared-memory present; SDL's environment variable may still ask for another.
    // SDL reads this one when the first window surface is made, after the driver is known.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // X11 only (see SdlBackend.h), unless SDL_VIDEODRIVER names a driver that draws nowhere,
    // which the check below lets through for tools that ask for it.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!(asked && (std::strcmp(asked, "offscreen") == 0 || std::strcmp(asked, "dummy") == 0)))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // What the input must look like is not a matter of taste: these win over the environment.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "4", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_AUTO_CAPTURE, "1", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1", SDL_HINT_OVERRIDE);
    // The framework decides what closing a window means.
    SDL_SetHintWithPriority(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0", SDL_HINT_OVERRIDE);
    // SIGINT and SIGTERM are the program's: SDL's handlers would only queue a quit behind all
    // other input, and none would be there while SDL still connects to the display.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // A desktop program, not a game: leave the compositor and the screen saver alone.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL keeps the X error handler it finds at start and puts it back when it stops, before it
    // closes its connections, so the filter has to be there first.
    InstallX11ErrorFilter();
    // Only video: the other subsystems open audio and input devices that nothing here uses.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        RemoveX11ErrorFilter();
        // Only a display that opens, and on which SDL still fails, is more than no display.
        *reached = X11DisplayOpens();
        return false;
    }
    m_started = true;
    // Without a display SDL falls back on drivers that draw nowhere; a program nobody can see
    // would then run on for ever. They serve only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        *error = "no display (DISPLAY leads to none)";
        *reached = false;
        return false;
    }
    // There is no text entry, and with text input on Alt+N also produces a text event.
    SDL_StopTextInput();
    m_mainThread = SDL_ThreadID();
    if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) == 0)
        SDL_AddEventWatch(OnEventQueued, this);
    else
        m_wake[0] = m_wake[1] = -1;
    return true;
}

SdlBackend::~SdlBackend()
{
    m_text.reset();
    for (auto& entry : m_windows)
        SDL_DestroyWindow(entry.second.sdl);
    m_windows.clear();
    if (m_wake[0] >= 0) {
        SDL_DelEventWatch(OnEventQueued, this);
        close(m_wake[0]);
        close(m_wake[1]);
    }
    if (m_started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    // After SDL has closed its connections, nothing can report that error any more.
    RemoveX11ErrorFilter();
}

void SdlBackend::GetDisplaySize(int* width, int* height)
{
    SDL_Rect bounds {0, 0, 0, 0};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        bounds = SDL_Rect {0, 0, 0, 0};
    *width = std::max(bounds.w, m_screenWidth);
    *height = std::max(bounds.h, m_screenHeight);
}

BackendScaleHint SdlBackend::GetScaleHint()
{
    BackendScaleHint hint;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        hint.dpi = ReadX11Dpi();
    return hint;
}

BackendRect SdlBackend::GetWorkArea()
{
    // Once the screen has grown beyond what SDL knows of it, SDL's work area (cut to that) is
    // stale too: the window manager's own is asked, or without one the screen is the work area.
    if ((m_screenWidth > 0 || m_screenHeight > 0) && !m_windows.empty()) {
        BackendRect live;
        if (WorkAreaX11(m_windows.begin()->second.sdl, &live))
            return live;
        int width = 0;
        int height = 0;
        GetDisplaySize(&width, &height);
        return BackendRect {0, 0, width, height};
    }
    SDL_Rect area {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0)
        area = SDL_Rect {0, 0, 0, 0};
    return BackendRect {area.x, area.y, area.w, area.h};
}

SdlBackend::Window* SdlBackend::Find(int window)
{
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

int SdlBackend::IdOf(Uint32 sdlWindowId) const
{
    SDL_Window* sdl = SDL_GetWindowFromID(sdlWindowId);
    if (!sdl)
        return 0;
    for (const auto& entry : m_windows)
        if (entry.second.sdl == sdl)
            return entry.first;
    return 0;
}

int SdlBackend::CreateWindow(const BackendWindowSpec& spec)
{
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    // A window manager, where there is one, keeps a maximized window on the work area; without
    // one the window stays where it is put, which is the work area too.
    if (spec.maximized) {
        // Resizable, so that SDL gives the window manager no fixed size (minimum = maximum):
        // it keeps the window on the work area as that changes, and may unmaximise or tile it.
        flags |= SDL_WINDOW_MAXIMIZED | SDL_WINDOW_RESIZABLE;
    }
    if (spec.owner)
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    int width = std::max(1, spec.rect.width);
    int height = std::max(1, spec.rect.height);
    SDL_Window* sdl =
        SDL_CreateWindow(spec.title ? spec.title : "", spec.rect.x, spec.rect.y, width, height, flags);
    if (!sdl) {
        std::fprintf(stderr, "kesta: cannot create a window: %s\n", SDL_GetError());
        return 0;
    }
    // Without pixels to draw in (a display whose format SDL cannot give a window surface, such
    // as an 8-bit visual, or no memory for one) the screen would stay black: that is a failure,
    // said now.
    Window made;
    made.sdl = sdl;
    if (!RefreshPixels(made)) {
        const char* why = SDL_GetError();
        const char* display = SDL_getenv("DISPLAY");
        const char* driver = SDL_GetCurrentVideoDriver();
        std::fprintf(stderr, "kesta: cannot draw on display %s (%s, %dx%d window): %s\n",
                     display ? display : "", driver ? driver : "no driver", width, height, why);
        SDL_DestroyWindow(sdl);
        return 0;
    }
    if (spec.icon != nullptr && spec.iconSize > 0) {
        // The window manager's icon (_NET_WM_ICON on X11); SDL copies the pixels.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(spec.icon),
                                                               spec.iconSize, spec.iconSize, 32,
                                                               spec.iconSize * 4, SDL_PIXELFORMAT_ARGB8888);
        if (icon) {
            SDL_SetWindowIcon(sdl, icon);
            SDL_FreeSurface(icon);
        }
        // SDL hands on one image; on X11 the larger ones join it in the same property.
        if (spec.moreIconCount > 0)
            SetIconsX11(sdl, spec);
    }
    int id = m_nextWindow++;
    m_windows[id] = std::move(made);
    if (spec.owner)
        SetModalFor(id, spec.owner);
    return id;
}

void SdlBackend::DestroyWindow(int window)
{
    Window* w = Find(window);
    if (!w)
        return;
    SDL_DestroyWindow(w->sdl);
    // Queued events of the window now name an SDL id that no window has; Translate drops them.
    m_windows.erase(window);
}

void SdlBackend::ShowWindow(int window, bool show)
{
    Window* w = Find(window);
    if (!w)
        return;
    if (!show) {
        SDL_HideWindow(w->sdl);
        return;
    }
    SDL_ShowWindow(w->sdl);
}

BackendRect SdlBackend::GetWindowRect(int window)
{
    Window* w = Find(window);
    if (!w)
        return BackendRect {};
    BackendRect r;
    SDL_GetWindowPosition(w->sdl, &r.x, &r.y);
    SDL_GetWindowSize(w->sdl, &r.width, &r.height);
    return r;
}

void SdlBackend::MoveWindow(int window, int x, int y)
{
    if (Window* w = Find(window))
        SDL_SetWindowPosition(w->sdl, x, y);
}

void SdlBackend::GetPointerPosition(int* x, int* y) { SDL_GetGlobalMouseState(x, y); }

bool SurfaceCanHold(int width, int height)
{
    constexpr long long kMost = std::numeric_limits<int>::max();
    return width > 0 && height > 0 && static_cast<long long>(width) * 4 <= kMost &&
        static_cast<long long>(width) * 4 * height <= kMost;
}

bool SdlBackend::RefreshPixels(Window& w)
{
    // A size no surface can have is never handed to SDL, whose arithmetic would overflow on it.
    // The window keeps the pixels it has, and says once which size it could not take.
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(w.sdl, &width, &height);
    if (!SurfaceCanHold(width, height)) {
        if (w.surface != nullptr && w.pixels.pixels != nullptr) {
            if (!w.oversize)
                std::fprintf(stderr,
                             "kesta: a %dx%d window is larger than a window surface can be; drawing "
                             "its top-left %dx%d\n",
                             width, height, w.pixels.width, w.pixels.height);
            w.oversize = true;
            w.valid = true;
            return true;
        }
        SDL_SetError("a %dx%d window is larger than a window surface can be", width, height);
        w.pixels = BackendPixels {};
        w.surface = nullptr;
        w.valid = false;
        return false;
    }
    w.oversize = false;
    SDL_Surface* surface = SDL_GetWindowSurface(w.sdl);
    if (!surface) {
        w.pixels = BackendPixels {};
        w.surface = nullptr;
        w.valid = false;
        return false;
    }
    w.surface = surface;
    // SDL_PIXELFORMAT_RGB888 is SDL's name for 0x00RRGGBB in a 32-bit word. A surface with alpha
    // goes through the shadow image, whose copy makes every pixel opaque.
    w.direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
    if (w.direct && surface->pitch % 4 == 0) {
        w.shadow.clear();
        w.shadow.shrink_to_fit();
        w.pixels = BackendPixels {static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                                  surface->pitch / 4};
    } else {
        w.direct = false;
        w.shadow.assign(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h), 0);
        w.pixels = BackendPixels {w.shadow.data(), surface->w, surface->h, surface->w};
    }
    w.valid = true;
    return true;
}

BackendPixels SdlBackend::GetWindowPixels(int window)
{
    Window* w = Find(window);
    if (!w)
        return BackendPixels {};
    if (!w->valid)
        RefreshPixels(*w);
    return w->pixels;
}

void SdlBackend::Present(int window, const BackendRect* rects, int count)
{
    Window* w = Find(window);
    if (!w || !w->valid || !w->pixels.pixels)
        return;
    std::vector<SDL_Rect> clipped;
    SDL_Rect whole {0, 0, w->pixels.width, w->pixels.height};
    if (count <= 0 || !rects) {
        clipped.push_back(whole);
    } else {
        for (int i = 0; i < count; ++i) {
            BackendRect out;
            if (ClipToWindow(rects[i], w->pixels.width, w->pixels.height, &out))
                clipped.push_back(SDL_Rect {out.x, out.y, out.width, out.height});
        }
        if (clipped.empty())
            return;
    }
    if (w->oversize) {
        // SDL's surface of the window is no longer valid for it; Xlib takes the pixels.
        PutPixelsX11(w->sdl, w->pixels, clipped.data(), static_cast<int>(clipped.size()));
        return;
    }
    if (!w->direct) {
        SDL_Surface* shadow =
            SDL_CreateRGBSurfaceWithFormatFrom(w->shadow.data(), w->pixels.width, w->pixels.height, 32,
                                               w->pixels.pitch * 4, SDL_PIXELFORMAT_RGB888);
        if (!shadow)
            return;
        for (SDL_Rect r : clipped) {
            SDL_Rect dst = r;
            SDL_BlitSurface(shadow, &r, w->surface, &dst);
        }
        SDL_FreeSurface(shadow);
    }
    // After a resize that the framework has not yet seen SDL refuses the update, which is right:
    // a repaint into the new pixels follows.
    if (count <= 0 || !rects)
        SDL_UpdateWindowSurface(w->sdl);
    else
        SDL_UpdateWindowSurfaceRects(w->sdl, clipped.data(), static_cast<int>(clipped.size()));
}

void SdlBackend::FocusWindow(int window)
{
    Window* w = Find(window);
    if (!w)
        return;
    SDL_RaiseWindow(w->sdl);
    // Without a window manager raising does not move the keyboard; this does.
    SDL_SetWindowInputFocus(w->sdl);
}

void SdlBackend::SetModalFor(int window, int owner)
{
    Window* w = Find(window);
    if (!w)
        return;
    Window* o = Find(owner);
    w->owner = o ? owner : 0;
    // Only a hint for a window manager: without one it changes nothing.
    if (o)
        SDL_SetWindowModalFor(w->sdl, o->sdl);
}

// On X11 the events SDL has queued go first, with no read, and the connection is pumped only
// when it has input (or Xlib holds some), or when the last pump is more than a few milliseconds
// old, for what SDL works out on its own clock (a focus change it holds back). Elsewhere SDL's
// own poll serves.
bool SdlBackend::PollEvent(BackendEvent* event)
{
    SDL_Event in;
    void* display =
        m_wake[0] >= 0 && !m_windows.empty() ? X11DisplayOf(m_windows.begin()->second.sdl) : nullptr;
    if (!display) {
        while (SDL_PollEvent(&in))
            if (Translate(in, event))
                return true;
        return false;
    }
    for (;;) {
        while (SDL_PeepEvents(&in, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
            if (Translate(in, event))
                return true;
        pollfd fd = {X11Descriptor(display), POLLIN, 0};
        const bool input = X11EventsQueued(display) || poll(&fd, 1, 0) > 0;
        const Uint64 now = SDL_GetTicks64();
        if (!input && now - m_lastPump < kPumpAtLeastEveryMs)
            return false;
        m_lastPump = now;
        SDL_PumpEvents();
        if (SDL_PeepEvents(&in, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1)
            return false;
    }
}

// SDL_WaitEvent reads the X connection several times before it blocks, and again for every
// event it hands out (about 30 reads a pointer move of a drag, nearly all finding nothing).
// Here events SDL has queued go first, with no read; with none left, the wait is on the X
// connection's socket itself, and one pump then takes in all it holds. The events and their
// order are SDL's own. Where there is no X connection, or another thread has pushed an event,
// SDL's own wait serves.
bool SdlBackend::WaitEvent(BackendEvent* event)
{
    SDL_Event in;
    for (;;) {
        if (SDL_PeepEvents(&in, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            if (Translate(in, event))
                return true;
            continue;
        }
        if (WaitForInput()) {
            m_lastPump = SDL_GetTicks64();
            SDL_PumpEvents();
            continue;
        }
        if (!SDL_WaitEvent(&in))
            return false;
        if (Translate(in, event))
            return true;
    }
}

// SDL's queue takes events from any thread; OnEventQueued then wakes a wait on the X connection.
void SdlBackend::PostQuit()
{
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool SdlBackend::WaitForInput()
{
    if (m_wake[0] < 0 || m_windows.empty())
        return false;
    void* display = X11DisplayOf(m_windows.begin()->second.sdl);
    if (!display)
        return false;
    if (X11EventsQueued(display))
        return true;
    pollfd fds[2] = {{X11Descriptor(display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    while (poll(fds, 2, -1) < 0)
        if (errno != EINTR)
            return false;
    if (fds[1].revents == 0)
        return true;
    char drained[64];
    while (read(m_wake[0], drained, sizeof drained) > 0) {}
    return false; // SDL's wait then finds the pushed event, or is woken when it lands
}

// Runs in the thread that queues the event, before it is queued.
int SDLCALL SdlBackend::OnEventQueued(void* backend, SDL_Event* /*event*/)
{
    auto* self = static_cast<SdlBackend*>(backend);
    if (SDL_ThreadID() != self->m_mainThread) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(self->m_wake[1], &byte, 1);
    }
    return 0;
}

bool SdlBackend::IsKeyDown(int key) { return IsVirtualKeyDown(key); }

int SdlBackend::OpenFont(const BackendFontSpec& spec) { return m_text->OpenFont(spec); }

BackendFontMetrics SdlBackend::GetFontMetrics(int font) { return m_text->GetFontMetrics(font); }

int SdlBackend::MeasureText(int font, const char* text) { return m_text->MeasureText(font, text); }

void SdlBackend::DrawText(int font, const char* text, int x, int y, std::uint32_t color,
                          const BackendPixels& target, const BackendRect& clip)
{
    m_text->DrawText(font, text, x, y, color, target, clip);
}

} // namespace kesta
